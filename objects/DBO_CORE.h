// Compact table descriptions and records: TQXO_DF_FldEntry (name, type code,
// sizes, option bits, data-access type of one field) in the owning list
// TQXO_DF_TabDef, and the sparse compact record TQXO_DF_DataRecord holding
// TQXO_DF_ColEntry text values by column number. Each list owns its entries;
// every copy builds new entries, nothing is shared between two owners.
#pragma once

#include "common/SystemTypes.h"
#include "objects/COLL_OBJ.h"
#include "objects/FieldTypes.h"

#include <QChar>
#include <QString>

// Option bit of a field: the value is stored with 4 decimal places.
constexpr int FLDOPT_BIT_UNITCONVERSION = 19;

// Compact field descriptor.
class TQXO_DF_FldEntry : public TObject {
public:
    // The two sizes are stored as their low 8 bits.
    TQXO_DF_FldEntry(const QString& AFldName, QChar AFldType, int AFldUnits1, int AFldUnits2,
                     int AFldOpt, TFieldType AFldBDETyp);

    // Bit 19 of FldOpt.
    bool UnitConversion() const;
    // Decimal places of the stored value: 4 with UnitConversion, else FldUnits2.
    int PhysicalFldUnits2() const;

    QString FldName;
    QChar FldType;         // type code "C", "M", "N", "D", "S", "B" (others carried)
    quint8 FldUnits1;      // size: length of a text, digits of a number
    quint8 FldUnits2;      // decimal places of a number
    qint32 FldOpt;         // option bits
    TFieldType FldBDETyp;  // data-access field type, ftUnknown for none
};

// Owned, ordered list of TQXO_DF_FldEntry of one table.
class TQXO_DF_TabDef : public TColl {
public:
    TQXO_DF_TabDef() = default;
    TQXO_DF_FldEntry* At(int Index) const { return static_cast<TQXO_DF_FldEntry*>(TColl::At(Index)); }
    // Frees all own entries, then appends a copy of each entry of ASource.
    // Assigning a list to itself leaves it unchanged. A null source empties the list.
    void Assign(const TQXO_DF_TabDef* ASource);
};

// One value of a compact record: column number and text.
class TQXO_DF_ColEntry : public TObject {
public:
    TQXO_DF_ColEntry(int AnIdx, const QString& AnHDat);
    qint16 Idx;    // column number (position of the field in the field list)
    QString HDat;  // the value, never empty while held by a record
};

// Sparse compact record: non-empty text values by column number, in the
// order in which their columns were first set, at most one per column.
class TQXO_DF_DataRecord : public TObject {
public:
    explicit TQXO_DF_DataRecord(int ARecID);
    ~TQXO_DF_DataRecord() override;
    TQXO_DF_DataRecord(const TQXO_DF_DataRecord&) = delete;
    TQXO_DF_DataRecord& operator=(const TQXO_DF_DataRecord&) = delete;

    // The values (TQXO_DF_ColEntry), owned by the record.
    TColl* Data() const { return FData; }
    TQXO_DF_ColEntry* Value(int Index) const { return static_cast<TQXO_DF_ColEntry*>(FData->At(Index)); }

    // Copies RecID and replaces the own values by copies of ASource's.
    // Assigning a record to itself leaves it unchanged.
    void Assign(const TQXO_DF_DataRecord* ASource);
    // Position in Data of the first value of column AIdx, or -1.
    int GetIdxOfIdx(int AIdx) const;
    // Sets, replaces or (with the empty text) removes the value of a column.
    void SetValue(int FieldNr, const QString& NewValue);
    void SetStringValue(int FieldNr, const QString& AString);
    // SetValue with the decimal text of IntValue ("0" is a value).
    void SetIntValue(int FieldNr, int IntValue);
    // The text of the column, or the empty text.
    QString GetStringValue(int FieldNr) const;
    // The column read as a 32-bit integer; 0 when absent or not an integer.
    int GetIntValue(int FieldNr) const;

    qint16 RecID;  // record number, carried only

private:
    TColl* FData;  // owned
};
