/*
 * Stores a sparse record as a list of column-number and text pairs, holding only non-empty texts.
 * Lookups search that list linearly by column number.
 */
#include "objects/Obj_TableDataRecord.h"

#include "common/String_Extended.h"
#include "objects/DBO_CORE.h"

TDBO_TableDataRecord::TDBO_TableDataRecord() : FData(new TColl())
{
}

TDBO_TableDataRecord::~TDBO_TableDataRecord()
{
    delete FData;
}

void TDBO_TableDataRecord::Assign(const TDBO_TableDataRecord* ASource)
{
    if (ASource == this)
        return;  // freeing first would destroy the source
    // The copy is built in a fresh list before the old one is deleted, and null entries are
    // dropped. A null source leaves the record empty.
    auto* data = new TColl();
    if (ASource) {
        for (int i = 0; i < ASource->FData->Count(); ++i) {
            const TDBO_TableDataField* v = ASource->Value(i);
            if (v)
                data->Insert(new TDBO_TableDataField(v->Idx, v->HDat));
        }
    }
    delete FData;
    FData = data;
}

void TDBO_TableDataRecord::AssignToDFRecord(TQXO_DF_DataRecord* Dest) const
{
    if (!Dest)
        return;
    // The destination's existing entries are freed first, so it ends with exactly this record's
    // values.
    Dest->Data()->FreeAll();
    for (int i = 0; i < FData->Count(); ++i) {
        const TDBO_TableDataField* v = Value(i);
        if (v)
            Dest->Data()->Insert(new TQXO_DF_ColEntry(v->Idx, v->HDat));
    }
}

int TDBO_TableDataRecord::GetIdxOfIdx(int AIdx) const
{
    for (int i = 0; i < FData->Count(); ++i) {
        const TDBO_TableDataField* v = Value(i);
        if (v && v->Idx == AIdx)
            return i;
    }
    return -1;
}

QString TDBO_TableDataRecord::GetStringValue(int FieldNr) const
{
    // A column without an entry reads as the empty text.
    const int p = GetIdxOfIdx(FieldNr);
    return p < 0 ? QString() : Value(p)->HDat;
}

void TDBO_TableDataRecord::SetStringValue(int FieldNr, const QString& S)
{
    const int p = GetIdxOfIdx(FieldNr);
    // Empty texts are never stored: setting one removes the entry, and a new entry is made only
    // for a non-empty text.
    if (p < 0) {
        if (!S.isEmpty())
            FData->Insert(new TDBO_TableDataField(FieldNr, S));
    } else if (S.isEmpty()) {
        FData->AtFree(p);
    } else {
        Value(p)->HDat = S;
    }
}

int TDBO_TableDataRecord::GetIntValue(int FieldNr) const
{
    return TextToInt(GetStringValue(FieldNr));
}

TDateTime TDBO_TableDataRecord::GetDate(int DateFieldNr) const
{
    return TextToDate(GetStringValue(DateFieldNr));
}
