// A table data record: the values of one row as text, tagged with their
// column numbers. Sparse: only non-empty values are held, at most one per
// column, in the order in which their columns were first set; an absent
// column reads as the empty text. The record owns its values.
#pragma once

#include "common/SystemTypes.h"
#include "objects/COLL_OBJ.h"
#include "objects/Obj_TableDataField.h"

#include <QString>

class TQXO_DF_DataRecord;

class TDBO_TableDataRecord : public TObject {
public:
    TDBO_TableDataRecord();
    ~TDBO_TableDataRecord() override;
    TDBO_TableDataRecord(const TDBO_TableDataRecord&) = delete;
    TDBO_TableDataRecord& operator=(const TDBO_TableDataRecord&) = delete;

    // The values (TDBO_TableDataField), owned by the record.
    TColl* Data() const { return FData; }
    TDBO_TableDataField* Value(int Index) const { return static_cast<TDBO_TableDataField*>(FData->At(Index)); }

    // Replaces the own values by copies of ASource's. Assigning a record to
    // itself leaves it unchanged; a null source empties the record.
    void Assign(const TDBO_TableDataRecord* ASource);
    // Replaces the values of Dest by copies of the own ones; Dest.RecID stays.
    void AssignToDFRecord(TQXO_DF_DataRecord* Dest) const;
    // Position in Data of the first value of column AIdx, or -1.
    int GetIdxOfIdx(int AIdx) const;
    // The text of the column, or the empty text.
    QString GetStringValue(int FieldNr) const;
    // Sets, changes or (with the empty text) removes the value of a column.
    void SetStringValue(int FieldNr, const QString& S);
    // The column read as a 32-bit integer; 0 when absent or not an integer.
    int GetIntValue(int FieldNr) const;
    // The column read as a DD.MM.YYYY date; 0 when absent or no valid date.
    TDateTime GetDate(int DateFieldNr) const;

private:
    TColl* FData;  // owned
};
