/*
 * Implements the compact field descriptor, its owning field list and the sparse record of column
 * values. Both Assign methods free their own entries and rebuild from new copies, so a source and
 * its copy never share an entry. The record's setters all go through SetValue. SetValue uses
 * GetIdxOfIdx to find a column's position, which keeps at most one non-empty value per column.
 */
#include "objects/DBO_CORE.h"

#include "common/String_Extended.h"

// --- TQXO_DF_FldEntry

TQXO_DF_FldEntry::TQXO_DF_FldEntry(const QString& AFldName, QChar AFldType, int AFldUnits1, int AFldUnits2,
                                   int AFldOpt, TFieldType AFldBDETyp)
    : FldName(AFldName),
      FldType(AFldType),
      FldUnits1(static_cast<quint8>(AFldUnits1 & 0xFF)),
      FldUnits2(static_cast<quint8>(AFldUnits2 & 0xFF)),
      FldOpt(AFldOpt),
      FldBDETyp(AFldBDETyp)
{
}

bool TQXO_DF_FldEntry::UnitConversion() const
{
    return BitIsSet(static_cast<quint32>(FldOpt), FLDOPT_BIT_UNITCONVERSION);
}

int TQXO_DF_FldEntry::PhysicalFldUnits2() const
{
    // With the unit-conversion bit set, the physical scale is 4 whatever FldUnits2 says. For
    // example, FldUnits2 = 2 with bit 19 set gives 4, and with the bit clear it gives 2.
    return UnitConversion() ? 4 : FldUnits2;
}

// --- TQXO_DF_TabDef

void TQXO_DF_TabDef::Assign(const TQXO_DF_TabDef* ASource)
{
    if (ASource == this)
        return;  // freeing first would destroy the source
    FreeAll();
    if (!ASource)
        return;
    for (int i = 0; i < ASource->Count(); ++i) {
        const TQXO_DF_FldEntry* e = ASource->At(i);
        // A null slot is copied as null, so each entry keeps the position it has in the source.
        Insert(e ? new TQXO_DF_FldEntry(e->FldName, e->FldType, e->FldUnits1, e->FldUnits2, e->FldOpt,
                                        e->FldBDETyp)
                 : nullptr);
    }
}

// --- TQXO_DF_ColEntry

TQXO_DF_ColEntry::TQXO_DF_ColEntry(int AnIdx, const QString& AnHDat)
    : Idx(static_cast<qint16>(AnIdx)), HDat(AnHDat)
{
}

// --- TQXO_DF_DataRecord

TQXO_DF_DataRecord::TQXO_DF_DataRecord(int ARecID)
    : RecID(static_cast<qint16>(ARecID)), FData(new TColl())
{
}

TQXO_DF_DataRecord::~TQXO_DF_DataRecord()
{
    delete FData;
}

void TQXO_DF_DataRecord::Assign(const TQXO_DF_DataRecord* ASource)
{
    if (ASource == this)
        return;  // freeing first would destroy the source
    if (!ASource) {
        FData->FreeAll();
        return;
    }
    RecID = ASource->RecID;
    FData->FreeAll();
    for (int i = 0; i < ASource->FData->Count(); ++i) {
        const TQXO_DF_ColEntry* v = ASource->Value(i);
        // Null values are skipped, so the copy can be shorter than the source. Values are found by
        // column number, not by position, so the lookups still work.
        if (v)
            FData->Insert(new TQXO_DF_ColEntry(v->Idx, v->HDat));
    }
}

int TQXO_DF_DataRecord::GetIdxOfIdx(int AIdx) const
{
    for (int i = 0; i < FData->Count(); ++i) {
        const TQXO_DF_ColEntry* v = Value(i);
        if (v && v->Idx == AIdx)
            return i;
    }
    return -1;
}

void TQXO_DF_DataRecord::SetValue(int FieldNr, const QString& NewValue)
{
    const int p = GetIdxOfIdx(FieldNr);
    // There are three cases. A new column with non-empty text is appended. An existing column set
    // to the empty text is freed and removed, so no empty value is ever held. An existing column
    // set to non-empty text is replaced at its old position.
    if (p < 0) {
        if (!NewValue.isEmpty())
            FData->Insert(new TQXO_DF_ColEntry(FieldNr, NewValue));
    } else if (NewValue.isEmpty()) {
        FData->AtFree(p);
    } else {
        FData->AtPut(p, new TQXO_DF_ColEntry(FieldNr, NewValue));  // frees the old value
    }
}

void TQXO_DF_DataRecord::SetStringValue(int FieldNr, const QString& AString)
{
    SetValue(FieldNr, AString);
}

void TQXO_DF_DataRecord::SetIntValue(int FieldNr, int IntValue)
{
    // Zero becomes "0", which is not empty, so SetIntValue(3, 0) keeps column 3 instead of
    // removing it.
    SetValue(FieldNr, QString::number(IntValue));
}

QString TQXO_DF_DataRecord::GetStringValue(int FieldNr) const
{
    const int p = GetIdxOfIdx(FieldNr);
    // Value(p) is non-null here, because GetIdxOfIdx only returns positions of non-null entries.
    return p < 0 ? QString() : Value(p)->HDat;
}

int TQXO_DF_DataRecord::GetIntValue(int FieldNr) const
{
    return TextToInt(GetStringValue(FieldNr));
}
