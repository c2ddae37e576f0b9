/*
 * Implements the field descriptor, the owning field list and the table structure declared in the
 * header. Name and label searches go through one helper that compares texts with only A-Z folded,
 * so "Feld" finds "FELD" but "ä" never finds "Ä". Copying between lists, and to and from the
 * compact TQXO_DF_TabDef, keeps null slots in place, because a field's position is its column
 * number. A TDBO_TableStructure always holds a field list, and deleting the structure deletes the
 * list.
 */
#include "objects/Obj_TableStructure.h"

#include "objects/DBO_CORE.h"
#include "objects/ObjectErrors.h"

namespace {

// Equality that folds only the letters A-Z (a German umlaut keeps its case).
bool SameTextAsciiFold(const QString& A, const QString& B)
{
    // Folding maps each code unit to exactly one code unit, so texts of different length can never
    // be equal.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode();
        char16_t b = B.at(i).unicode();
        // Only a-z are shifted, each by the distance from 'a' to 'A'; for example 'e' becomes 'E',
        // while 'ä' and any other non-ASCII unit are compared unchanged.
        if (a >= u'a' && a <= u'z')
            a = static_cast<char16_t>(a - u'a' + u'A');
        if (b >= u'a' && b <= u'z')
            b = static_cast<char16_t>(b - u'a' + u'A');
        if (a != b)
            return false;
    }
    return true;
}

bool OptBitSet(qint32 Opt, int Bit)
{
    // The value is cast to unsigned first so that a negative Opt (bit 31 set) shifts without sign
    // extension. For example, Opt 3 has bit 0 and bit 1 set, so HasIndex and HasUniqueIndex are
    // both true. Bit must lie in 0..31.
    return (static_cast<quint32>(Opt) >> Bit) & 1u;
}

}  // namespace

// --- TDBO_TableStructureField

TDBO_TableStructureField::TDBO_TableStructureField(const QString& AFldName, QChar AFldType, int AFldUnits1,
                                                   int AFldUnits2, int AFldCnt, int AFldOpt,
                                                   const QString& AFldLong, const QString& AFldDict,
                                                   const QString& AFldGroup, const QString& AFldUnit,
                                                   const QString& AFldFormat, const QString& AFldDefault,
                                                   TFieldType AFldBDETyp)
    : FldName(AFldName),
      FldType(AFldType),
      FldUnits1(static_cast<quint8>(AFldUnits1 & 0xFF)),
      FldUnits2(static_cast<quint8>(AFldUnits2 & 0xFF)),
      FldCnt(static_cast<quint8>(AFldCnt & 0xFF)),
      FldOpt(AFldOpt),
      FldLong(AFldLong),
      FldDict(AFldDict),
      FldGroup(AFldGroup),
      FldUnit(AFldUnit),
      FldFormat(AFldFormat),
      FldDefault(AFldDefault),
      FldBDETyp(AFldBDETyp)
{
}

TDBO_TableStructureField* TDBO_TableStructureField::CreateSimpleLong(const QString& AFldName,
                                                                     const QString& AFldLong, QChar AFldType,
                                                                     int AFldUnits1, int AFldUnits2,
                                                                     int AFldOpt)
{
    // FldCnt 0 and ftUnknown mark a field that was not taken from a compact description.
    return new TDBO_TableStructureField(AFldName, AFldType, AFldUnits1, AFldUnits2, 0, AFldOpt, AFldLong,
                                        QString(), QString(), QString(), QString(), QString(), ftUnknown);
}

TDBO_TableStructureField* TDBO_TableStructureField::CreateSimple(const QString& AFldName, QChar AFldType,
                                                                 int AFldUnits1, int AFldUnits2, int AFldOpt)
{
    return CreateSimpleLong(AFldName, AFldName, AFldType, AFldUnits1, AFldUnits2, AFldOpt);
}

void TDBO_TableStructureField::Assign(const TDBO_TableStructureField* ASource)
{
    // A null source leaves the field unchanged; the list's Assign treats a null source differently
    // and empties the list.
    if (!ASource || ASource == this)
        return;
    FldName = ASource->FldName;
    FldType = ASource->FldType;
    FldUnits1 = ASource->FldUnits1;
    FldUnits2 = ASource->FldUnits2;
    FldCnt = ASource->FldCnt;
    FldOpt = ASource->FldOpt;
    FldLong = ASource->FldLong;
    FldDict = ASource->FldDict;
    FldGroup = ASource->FldGroup;
    FldUnit = ASource->FldUnit;
    FldFormat = ASource->FldFormat;
    FldDefault = ASource->FldDefault;
    FldBDETyp = ASource->FldBDETyp;
}

bool TDBO_TableStructureField::HasIndex() const
{
    return OptBitSet(FldOpt, FLDOPT_BIT_INDEX);
}

bool TDBO_TableStructureField::HasUniqueIndex() const
{
    return OptBitSet(FldOpt, FLDOPT_BIT_UNIQUEINDEX);
}

// --- TDBO_TableStructureEntries

TDBO_TableStructureEntries* TDBO_TableStructureEntries::CreateAssign(const TDBO_TableStructureEntries* Source)
{
    // A null Source yields an empty list. The caller owns the returned list.
    auto* list = new TDBO_TableStructureEntries();
    list->Assign(Source);
    return list;
}

// The first field whose text member equals AText (A-Z folded); its position in AIndex.
static TDBO_TableStructureField* FindByText(const TDBO_TableStructureEntries& AList,
                                            QString TDBO_TableStructureField::*AMember, const QString& AText,
                                            int& AIndex)
{
    // AIndex is reset before anything else, so every miss reports -1, including an empty search
    // text.
    AIndex = -1;
    if (AText.isEmpty())
        return nullptr;
    // This is a linear scan in position order, so the first match wins and a later field with an
    // equal name is never found. Null slots are skipped.
    for (int i = 0; i < AList.Count(); ++i) {
        TDBO_TableStructureField* field = AList.At(i);
        // The pointer to member chooses FldName or FldLong, so both searches share this one loop.
        if (field && SameTextAsciiFold(field->*AMember, AText)) {
            AIndex = i;
            return field;
        }
    }
    return nullptr;
}

TDBO_TableStructureField* TDBO_TableStructureEntries::FindField(const QString& FieldName, int& FldIndex) const
{
    return FindByText(*this, &TDBO_TableStructureField::FldName, FieldName, FldIndex);
}

TDBO_TableStructureField* TDBO_TableStructureEntries::FindField(const QString& FieldName) const
{
    int index = -1;
    return FindField(FieldName, index);
}

TDBO_TableStructureField* TDBO_TableStructureEntries::FindLong(const QString& FieldLong, int& FldIndex) const
{
    return FindByText(*this, &TDBO_TableStructureField::FldLong, FieldLong, FldIndex);
}

TDBO_TableStructureField* TDBO_TableStructureEntries::FindLong(const QString& FieldLong) const
{
    int index = -1;
    return FindLong(FieldLong, index);
}

int TDBO_TableStructureEntries::HasField(const QString& FieldName) const
{
    int index = -1;
    // Only the position is kept; for example, "ident" in a list whose third entry is "IDENT"
    // returns 2.
    FindField(FieldName, index);
    return index;
}

int TDBO_TableStructureEntries::HasFieldLong(const QString& FieldLong) const
{
    int index = -1;
    FindLong(FieldLong, index);
    return index;
}

void TDBO_TableStructureEntries::Assign(const TDBO_TableStructureEntries* ASource)
{
    if (ASource == this)
        return;  // freeing first would destroy the source
    // The own fields are freed before the copy, so pointers that callers still hold to them become
    // invalid.
    FreeAll();
    if (!ASource)
        return;
    for (int i = 0; i < ASource->Count(); ++i) {
        const TDBO_TableStructureField* src = ASource->At(i);
        if (!src) {
            Insert(nullptr);  // keep the column numbers of the fields after it
            continue;
        }
        // Every member of the blank field is overwritten by Assign, so nothing of the CreateSimple
        // arguments survives.
        auto* field = TDBO_TableStructureField::CreateSimple(QString(), QChar(), 0, 0, 0);
        field->Assign(src);
        Insert(field);
    }
}

void TDBO_TableStructureEntries::AssignToDFTabDef(TQXO_DF_TabDef* Dest) const
{
    if (!Dest)
        return;
    // Dest is emptied even when this list has no fields.
    Dest->FreeAll();
    for (int i = 0; i < Count(); ++i) {
        const TDBO_TableStructureField* f = At(i);
        if (!f) {
            Dest->Insert(nullptr);  // positions stay aligned
            continue;
        }
        // The compact entry keeps only the name, type, both sizes, options and data-access type.
        // Labels, FldCnt, dictionary, group, unit, format and default are dropped.
        Dest->Insert(new TQXO_DF_FldEntry(f->FldName, f->FldType, f->FldUnits1, f->FldUnits2, f->FldOpt,
                                          f->FldBDETyp));
    }
}

void TDBO_TableStructureEntries::AppendFieldsFromDFTabDef(const TQXO_DF_TabDef* DFTabDef)
{
    if (!DFTabDef)
        return;
    const int n = Count();
    const int m = DFTabDef->Count();
    // Only entries past the own length are taken. With 3 own fields and 5 entries, positions 3 and
    // 4 are appended with FldCnt 4 and 5 and the long names "EF_1" and "EF_2".
    if (m <= n)
        return;
    for (int i = n; i < m; ++i) {
        const TQXO_DF_FldEntry* e = DFTabDef->At(i);
        if (!e) {
            Insert(nullptr);  // positions stay aligned
            continue;
        }
        Insert(new TDBO_TableStructureField(e->FldName, e->FldType, e->FldUnits1, e->FldUnits2, i + 1,
                                            e->FldOpt, QStringLiteral("EF_%1").arg(i - n + 1), QString(),
                                            QString(), QString(), QString(), QString(), e->FldBDETyp));
    }
}

void TDBO_TableStructureEntries::GetBDETypesFromDFTabDef(const TQXO_DF_TabDef* DFTabDef, bool AdjustCFields)
{
    // The loop runs over the own count. An empty list therefore returns without error even when
    // DFTabDef is null.
    for (int i = 0; i < Count(); ++i) {
        TDBO_TableStructureField* f = At(i);
        // A null DFTabDef raises on the first position, with a count of 0.
        if (!DFTabDef)
            throw EListError::OutOfRange(i, 0);
        const TQXO_DF_FldEntry* e = DFTabDef->At(i);  // raises past its end
        if (!f || !e)
            continue;
        f->FldBDETyp = e->FldBDETyp;
        // Only "C" fields take the length; other fields keep their FldUnits1.
        if (AdjustCFields && f->FldType == QLatin1Char('C'))
            f->FldUnits1 = e->FldUnits1;
    }
}

// --- TDBO_TableStructure

TDBO_TableStructure::TDBO_TableStructure(const QString& ADescriptor, const QString& ADisplayName, int AOptions,
                                         int AType, int ATRC, const QString& AInv,
                                         TDBO_TableStructureEntries* AStrDes)
    : Descriptor(ADescriptor),
      DisplayName(ADisplayName),
      StrOptions(AOptions),
      StrTyp(AType),
      StrTrc(static_cast<quint8>(ATRC & 0xFF)),
      StrCheckOK(false),
      FStructure(AStrDes)
{
    // Refusing a null list keeps FStructure non-null, which Assign and the destructor rely on.
    if (!AStrDes)
        throw EObjectError(
            QStringLiteral("Tabellenstruktur \"%1\" ohne Feldliste angelegt").arg(ADescriptor));
}

TDBO_TableStructure::TDBO_TableStructure()
    : StrOptions(0), StrTyp(0), StrTrc(0), StrCheckOK(false), FStructure(new TDBO_TableStructureEntries())
{
}

TDBO_TableStructure* TDBO_TableStructure::CreateEmpty()
{
    return new TDBO_TableStructure();
}

TDBO_TableStructure::~TDBO_TableStructure()
{
    // The structure owns the list, and by the header's ownership rule the list frees its fields.
    delete FStructure;
}

void TDBO_TableStructure::Assign(const TDBO_TableStructure* ASource)
{
    if (!ASource || ASource == this)
        return;
    // A null source returns above and leaves the list intact, whereas the list's own Assign would
    // empty it on null.
    FStructure->Assign(ASource->FStructure);
    StrCheckOK = ASource->StrCheckOK;
}
