/*
 * Builds a collection of TKUO_BasicObj on TColl in which an entry may be owned by another
 * collection. FShared marks such pointers: FreeItem only unmarks them instead of freeing them, and
 * Insert, AtInsert and AtPut drop the mark so that the list owns what it receives. Condition
 * queries and SetObjectCollection fill other collections through InsertShared, so the objects stay
 * owned by their first list. The remaining methods read entries by property, as text through
 * GetPropertyByName or as typed values through Typed. They use these to sort, look up and sum, and
 * to fill string lists, formatted lines and list views, and each checks an entry for null before
 * reading it.
 */
#include "objects/Collection_BasicObjects.h"

#include "common/DateUtils.h"
#include "common/ListViewIntf.h"
#include "common/LocaleText.h"
#include "common/StringList.h"
#include "common/String_Extended.h"
#include "objects/ObjectErrors.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_Property.h"

#include <exception>

namespace {

// This is the placeholder that GetFormatstringList replaces in its sum line, first with the sum
// and then with the additional text.
const QString kSlot = QStringLiteral("%s");

// Equal texts when only the letters a-z and A-Z are folded.
bool SameTextAZ(const QString& A, const QString& B)
{
    // Texts of different lengths never match. Only ASCII letters are folded, by moving a-z down 32
    // code points to A-Z, so abc equals ABC but accented letters must match exactly.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        QChar a = A[i], b = B[i];
        if (a == b)
            continue;
        const auto up = [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
        };
        if (up(a) != up(b))
            return false;
    }
    return true;
}

bool IsNumberVariant(const Variant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Char:
    // Bool counts as a number here, so true compares as 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsDateVariant(const Variant& V)
{
    return V.typeId() == QMetaType::QDateTime || V.typeId() == QMetaType::QDate;
}

// Orders two typed values: numbers as numbers, date-times as date-time
// values, texts as texts; mixed kinds are compared as numbers (a text that is
// no number raises EConvertError).
int CompareTyped(const Variant& A, const Variant& B)
{
    const auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    // The checks run in order: two dates, then two texts (an invalid Variant counts as text), then
    // two integers, then every other pair through doubles. An Int 2 against the text 10 thus
    // compares 2 with 10 and gives -1.
    if (IsDateVariant(A) && IsDateVariant(B))
        return sign(VariantToDateTime(A) - VariantToDateTime(B));
    const bool textA = A.typeId() == QMetaType::QString || !A.isValid();
    const bool textB = B.typeId() == QMetaType::QString || !B.isValid();
    if (textA && textB)
        return QString::compare(A.toString(), B.toString(), Qt::CaseSensitive);
    if (IsNumberVariant(A) && IsNumberVariant(B) && A.typeId() != QMetaType::Double &&
        B.typeId() != QMetaType::Double) {
        // Integers compare as 64-bit values, so values above 2^53, which a double would round
        // together, still order correctly.
        const qint64 a = A.toLongLong(), b = B.toLongLong();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return sign(VariantToDouble(A) - VariantToDouble(B));
}

// The platform's format routine restricted to text arguments: "%%", and
// "%[index:][-][width][.precision]s". Any other directive, a "*" (which
// takes a number), or a missing argument raises EConvertError.
QString FormatTexts(const QString& AFormat, const QStringList& AArgs)
{
    // Worked example: %1:-5s| with arguments a and b reads index 1, left alignment and width 5. It
    // takes b and gives b followed by four spaces and |; a following directive would take argument
    // 2.
    const auto bad = [&AFormat]() {
        return EConvertError(
            QStringLiteral("Format '%1' ungültig oder nicht mit den Argumenten verträglich").arg(AFormat));
    };
    QString out;
    int next = 0;
    qsizetype i = 0;
    const qsizetype n = AFormat.size();
    while (i < n) {
        const QChar c = AFormat[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && AFormat[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Only ASCII digits count. A value above 100000 raises, which keeps the int from
        // overflowing on long digit runs.
        const auto readNumber = [&](int& AValue) {
            const qsizetype start = i;
            AValue = 0;
            while (i < n && AFormat[i].isDigit() && AFormat[i].unicode() < 128) {
                AValue = AValue * 10 + (AFormat[i].unicode() - '0');
                if (AValue > 100000)
                    throw bad();
                ++i;
            }
            if (i < n && AFormat[i] == QLatin1Char('*'))
                throw bad();  // "*" takes a number argument
            return i > start;
        };
        int num = 0;
        bool hasNum = readNumber(num);
        if (hasNum && i < n && AFormat[i] == QLatin1Char(':')) {
            // The index resets the argument counter, so directives after this one continue from
            // num + 1.
            next = num;
            ++i;
            hasNum = false;
        }
        bool left = false;
        if (!hasNum && i < n && AFormat[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        // Digits read before any '-' are the width, so a '-' after them, as in %5-s, makes the
        // next test find no s, and the directive raises.
        if (!hasNum)
            readNumber(width);
        else
            width = num;
        int precision = -1;
        if (i < n && AFormat[i] == QLatin1Char('.')) {
            ++i;
            int p = 0;
            readNumber(p);
            precision = p;
        }
        // toLower lets %S pass as well as %s.
        if (i >= n || AFormat[i].toLower() != QLatin1Char('s'))
            throw bad();
        ++i;
        if (next >= AArgs.size())
            throw bad();
        QString arg = AArgs[next++];
        // Precision truncates before width pads: %.2s of abcd gives ab, and %4s of ab gives two
        // spaces followed by ab.
        if (precision >= 0 && arg.size() > precision)
            arg.truncate(precision);
        if (arg.size() < width)
            arg = left ? arg.leftJustified(width) : arg.rightJustified(width);
        out += arg;
    }
    return out;
}

// A one-line condition list.
class TSingleCondition {
public:
    // Wraps one condition line as a TStrings so that the QString overloads can call the list
    // overloads.
    explicit TSingleCondition(const QString& ALine) { FList.Add(ALine); }
    const TStrings* List() const { return &FList; }

private:
    TStringList FList;
};

Variant Typed(const TKUO_BasicObj* AObj, const QString& AProperty)
{
    return AObj->Properties()->GetProperty(AProperty);
}

}  // namespace

// ---------------------------------------------------------------- core

TCollection_BasicObjects::TCollection_BasicObjects(const QString& AName) : Name(AName) {}

TCollection_BasicObjects* TCollection_BasicObjects::CreateAssign(const TCollection_BasicObjects* ACollection_BasicObjects)
{
    if (!ACollection_BasicObjects)
        throw EObjectError(QStringLiteral("Kopie einer Objektsammlung: keine Quellsammlung angegeben"));
    // Each non-null source entry is copied with TKUO_BasicObj::CreateAssign, and the new
    // collection owns the copy; null entries stay null at the same position.
    auto* copy = new TCollection_BasicObjects(ACollection_BasicObjects->Name);
    try {
        for (int i = 0; i < ACollection_BasicObjects->Count(); ++i) {
            const TKUO_BasicObj* src = ACollection_BasicObjects->At(i);
            copy->Insert(src ? TKUO_BasicObj::CreateAssign(src) : nullptr);
        }
    } catch (...) {
        // A failing copy deletes the partly built collection, which frees the copies made so far,
        // and then rethrows.
        delete copy;
        throw;
    }
    return copy;
}

TCollection_BasicObjects::~TCollection_BasicObjects()
{
    // TColl's destructor would reach only TColl::FreeItem; free here so that
    // shared entries are left alone.
    FreeAll();
    FShared.clear();
}

bool TCollection_BasicObjects::HasChanges(const TCollection_BasicObjects* ABasicObjColl) const
{
    // A null argument counts as no change and a different count as a change. Entry by entry, null
    // against non-null differs, and a non-null entry decides through its own HasChanges, even
    // against a null partner.
    if (!ABasicObjColl)
        return false;
    if (Count() != ABasicObjColl->Count())
        return true;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* a = At(i);
        const TKUO_BasicObj* b = ABasicObjColl->At(i);
        if (!a) {
            if (b)
                return true;
            continue;
        }
        if (a->HasChanges(b))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- ownership

bool TCollection_BasicObjects::Insert(TObject* Item)
{
    // Removing the mark makes this collection the owner, so FreeItem will destroy Item later.
    FShared.remove(Item);
    return TColl::Insert(Item);
}

void TCollection_BasicObjects::AtInsert(int Index, TObject* Item)
{
    // The base call comes first so that a bad Index raises before the mark is touched.
    TColl::AtInsert(Index, Item);
    FShared.remove(Item);
}

void TCollection_BasicObjects::AtPut(int Index, TObject* Item)
{
    // Putting the entry already at Index returns here, before the mark is removed. Otherwise a
    // shared object put onto itself would become owned and later be freed.
    if (TColl::At(Index) == Item)
        return;
    // The base frees the old entry through the override below, so an old shared object is only
    // unmarked.
    TColl::AtPut(Index, Item);
    FShared.remove(Item);
}

void TCollection_BasicObjects::InsertShared(TKUO_BasicObj* AObject)
{
    TColl::Insert(AObject);
    // A null is appended but never marked.
    if (AObject)
        FShared.insert(AObject);
}

void TCollection_BasicObjects::FreeItem(TObject* Item)
{
    if (!Item)
        return;
    // remove both tests and consumes the mark, so the shared object leaves the set and stays
    // alive.
    if (FShared.remove(Item))
        return;  // owned by another collection
    TColl::FreeItem(Item);
}

void TCollection_BasicObjects::AtDelete(int Index)
{
    TObject* item = TColl::At(Index);
    TColl::AtDelete(Index);
    // The mark goes only when no other entry holds the same pointer, since the mark belongs to the
    // pointer, not to the entry.
    if (TColl::IndexOf(item) < 0)
        FShared.remove(item);
}

void TCollection_BasicObjects::Delete(TObject* Item)
{
    // This goes through this class's AtDelete so that the mark is handled as above.
    const int i = IndexOf(Item);
    if (i >= 0)
        AtDelete(i);
}

void TCollection_BasicObjects::DeleteAll()
{
    TColl::DeleteAll();
    FShared.clear();
}

// ---------------------------------------------------------------- sorting

void TCollection_BasicObjects::SortOnProperty(const QString& AProperty, bool Down)
{
    TStringList keys;
    keys.SetSorted(true);
    keys.SetDuplicates(dupAccept);
    // Keys are gathered from the end. A null entry gets ZZZ followed by its position as its key,
    // so it still takes a place in the sorted list.
    for (int i = Count() - 1; i >= 0; --i) {
        TKUO_BasicObj* obj = At(i);
        const QString key = obj ? obj->GetPropertyByName(AProperty) : QStringLiteral("ZZZ") + QString::number(i);
        keys.AddObject(key, obj);
    }
    // Reordering keeps every entry's ownership mark.
    TColl::DeleteAll();
    // Descending order reads the sorted keys from the last one. SortField and SortDown record the
    // order for SortOnPropertyAuto.
    if (Down) {
        for (int i = keys.Count() - 1; i >= 0; --i)
            TColl::Insert(keys.Objects(i));
    } else {
        for (int i = 0; i < keys.Count(); ++i)
            TColl::Insert(keys.Objects(i));
    }
    SortField = AProperty;
    SortDown = Down;
}

void TCollection_BasicObjects::SortOnPropertyAuto(const QString& AProperty)
{
    // Sorting on the same property again flips the direction; a new property starts ascending.
    if (AProperty != SortField)
        SortOnProperty(AProperty, false);
    else
        SortOnProperty(AProperty, !SortDown);
}

void TCollection_BasicObjects::SortByPropertyNumeric(const QString& AProperty, bool Down)
{
    // Values are read anew for each comparison, and a null entry compares as an empty text.
    const auto value = [this, &AProperty](int AIndex) {
        const TKUO_BasicObj* obj = At(AIndex);
        return obj ? Typed(obj, AProperty) : Variant(QString());
    };
    const int n = Count() - 1;
    // This is a bubble sort over adjacent pairs with Exchange. Pass p moves the largest remaining
    // value (ascending) or the smallest (descending) to position n - p + 1.
    for (int p = 1; p <= n; ++p) {
        for (int j = 0; j <= n - p; ++j) {
            const int cmp = CompareTyped(value(j), value(j + 1));
            if (Down ? cmp <= 0 : cmp >= 0)
                Exchange(j, j + 1);
        }
    }
    SortField = AProperty;
    SortDown = Down;
}

// ---------------------------------------------------------------- lookups

TKUO_BasicObj* TCollection_BasicObjects::FindByPropertyValue(const QString& AProperty, const QString& AValue) const
{
    const int i = IndexByPropertyValue(AProperty, AValue);
    return i >= 0 ? At(i) : nullptr;
}

int TCollection_BasicObjects::IndexByPropertyValue(const QString& AProperty, const QString& AValue) const
{
    // The first entry whose property text equals AValue under SameTextAZ wins; -1 when none does.
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (obj && SameTextAZ(obj->GetPropertyByName(AProperty), AValue))
            return i;
    }
    return -1;
}

bool TCollection_BasicObjects::HasItemWithProperty(const QString& AProperty, const QString& AValue) const
{
    return IndexByPropertyValue(AProperty, AValue) >= 0;
}

QString TCollection_BasicObjects::GetPropertyTextByPropertyValue(const QString& ASearchProperty,
                                                                 const QString& ASearchValue,
                                                                 const QString& ATextProperty) const
{
    const TKUO_BasicObj* obj = FindByPropertyValue(ASearchProperty, ASearchValue);
    return obj ? obj->GetPropertyByName(ATextProperty) : QString();
}

QString TCollection_BasicObjects::PropertyValueByIndex(const QString& AProperty, int AIndex) const
{
    const TKUO_BasicObj* obj = At(AIndex);
    return obj ? obj->GetPropertyByName(AProperty) : QString();
}

bool TCollection_BasicObjects::CheckTextInProperty(const QString& AText, const QString& AProperty) const
{
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const QString t = obj->GetPropertyByName(AProperty);
        // Tests whether the property text occurs inside AText, case-sensitively. Empty values are
        // skipped, since every text contains them.
        if (!t.isEmpty() && AText.contains(t, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- lists

QString TCollection_BasicObjects::GetListStringOnProperty(const QString& AProperty) const
{
    QString result;
    for (int i = 0; i < Count(); ++i) {
        // Each line ends in CR LF, the last one too; an empty collection gives an empty text.
        if (const TKUO_BasicObj* obj = At(i))
            result += obj->GetPropertyByName(AProperty) + QStringLiteral("\r\n");
    }
    return result;
}

void TCollection_BasicObjects::GetListOnProperty(const QString& AProperty, TStrings* AList) const
{
    AList->Clear();
    for (int i = 0; i < Count(); ++i) {
        if (TKUO_BasicObj* obj = At(i))
            AList->AddObject(obj->GetPropertyByName(AProperty), obj);
    }
}

void TCollection_BasicObjects::GetListOnProperty(const QString& AProperty, const QString& AMatch,
                                                 TStrings* AList) const
{
    AList->Clear();
    if (AMatch.isEmpty())
        return;
    // Both sides are lowered with AnsiLowerCase, so the match is a case-insensitive substring
    // test.
    const QString match = AnsiLowerCase(AMatch);
    for (int i = 0; i < Count(); ++i) {
        TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const QString t = obj->GetPropertyByName(AProperty);
        if (AnsiLowerCase(t).contains(match))
            AList->AddObject(t, obj);
    }
}

void TCollection_BasicObjects::GetUniqueListOnProperty(const QString& AProperty, TStrings* AList) const
{
    AList->Clear();
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const QString t = obj->GetPropertyByName(AProperty);
        // A value already in AList is not added again, and lines are added with no object; AList's
        // own IndexOf judges what counts as a duplicate.
        if (AList->IndexOf(t) < 0)
            AList->Add(t);
    }
}

void TCollection_BasicObjects::GetListOnPropertyOfSubObject(const QString& ASubCollection, const QString& AProperty,
                                                            TStrings* AList) const
{
    // AList is not cleared: the lines of every sub-collection are appended after what it already
    // held.
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        const TCollection_BasicObjects* sub = obj ? obj->GetCollection(ASubCollection) : nullptr;
        if (!sub)
            continue;
        for (int j = 0; j < sub->Count(); ++j) {
            if (TKUO_BasicObj* s = sub->At(j))
                AList->AddObject(s->GetPropertyByName(AProperty), s);
        }
    }
}

void TCollection_BasicObjects::ChangeListOnProperty(const QString& APropertyFind, const QString& APropertySet,
                                                    TStrings* AList) const
{
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        // Each object rewrites the first line equal to its APropertyFind text with its
        // APropertySet text; lines that no object names stay as they were.
        const int idx = AList->IndexOf(obj->GetPropertyByName(APropertyFind));
        if (idx >= 0)
            AList->Put(idx, obj->GetPropertyByName(APropertySet));
    }
}

void TCollection_BasicObjects::GetItems(TStrings* AItems, const QString& AProperty, bool ADupIgnore,
                                        bool ASort) const
{
    // The hold object spans the whole fill, including the sort below.
    const TStringsUpdateHold hold(*AItems);
    AItems->Clear();
    for (int i = 0; i < Count(); ++i) {
        TKUO_BasicObj* obj = At(i);
        // Objects without the property are left out entirely, not listed as empty lines.
        if (!obj || !obj->HasProperty(AProperty))
            continue;
        const QString v = obj->GetPropertyByName(AProperty);
        if (ADupIgnore && AItems->IndexOf(v) >= 0)
            continue;
        AItems->AddObject(v, obj);
    }
    if (ASort) {
        // Sorting rebuilds AItems from a sorted copy that ignores duplicates. The lines therefore
        // lose their objects, and each text appears once even when ADupIgnore is false.
        TStringList sorted;
        sorted.SetSorted(true);
        sorted.SetDuplicates(dupIgnore);
        for (int i = 0; i < AItems->Count(); ++i)
            sorted.Add(AItems->Strings(i));
        AItems->Clear();
        for (int i = 0; i < sorted.Count(); ++i)
            AItems->Add(sorted.Strings(i));
    }
}

QString TCollection_BasicObjects::GetPropertyContentQuery(const QString& AProperty) const
{
    QStringList parts;
    // Entries are visited from the last, so the terms appear in reverse list order. Empty values
    // are skipped, type C or M makes the value a text literal, and no usable object gives an empty
    // text.
    for (int i = Count() - 1; i >= 0; --i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        QString typ;
        const QString v = obj->GetPropertyByName(AProperty, typ);
        if (v.isEmpty())
            continue;
        const bool isText = typ == QLatin1String("C") || typ == QLatin1String("M");
        parts << QStringLiteral("IDENT=") + SQLValueLiteral(v, isText);
    }
    return parts.join(QStringLiteral(" OR "));
}

// ---------------------------------------------------------------- formatted lines

void TCollection_BasicObjects::GetListFormatString(const QString& AFormatstring, const QString& AField1,
                                                   TStrings* AList) const
{
    AList->Clear();
    for (int i = 0; i < Count(); ++i) {
        if (TKUO_BasicObj* obj = At(i))
            AList->AddObject(FormatTexts(AFormatstring, {obj->GetPropertyByName(AField1)}), obj);
    }
}

void TCollection_BasicObjects::GetListFormatString(const QString& AFormatstring, const QString& AField1,
                                                   const QString& AField2, TStrings* AList) const
{
    AList->Clear();
    for (int i = 0; i < Count(); ++i) {
        if (TKUO_BasicObj* obj = At(i))
            AList->AddObject(
                FormatTexts(AFormatstring, {obj->GetPropertyByName(AField1), obj->GetPropertyByName(AField2)}),
                obj);
    }
}

void TCollection_BasicObjects::GetListFormatString(const QString& AFormatstring, const QString& AField1,
                                                   const QString& AField2, const QString& AField3,
                                                   TStrings* AList) const
{
    AList->Clear();
    for (int i = 0; i < Count(); ++i) {
        if (TKUO_BasicObj* obj = At(i))
            AList->AddObject(FormatTexts(AFormatstring, {obj->GetPropertyByName(AField1),
                                                         obj->GetPropertyByName(AField2),
                                                         obj->GetPropertyByName(AField3)}),
                             obj);
    }
}

double TCollection_BasicObjects::GetFormatstringList(const QString& AFormatstring, const TStrings* APropertyList,
                                                     TStrings* AList, const QString& ASumFormatString,
                                                     const QString& ASumProperty,
                                                     const QString& AAdditionalProperty) const
{
    AList->Clear();
    double sum = 0;
    const TKUO_BasicObj* last = nullptr;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        // The lines are the objects' own formatted texts. The sum reads each object's ASumProperty
        // as a typed value converted to double.
        AList->Add(obj->GetFormatstring(AFormatstring, APropertyList));
        sum += VariantToDouble(Typed(obj, ASumProperty));
        last = obj;
    }
    // After the object lines come an empty line and the sum line. Worked example: amounts 10 and
    // 5.5 with the sum format Total %s for %s fill the first %s with 15.5, as FormatFloatUser
    // writes it, and the second with the last object's AAdditionalProperty text.
    AList->Add(QString());
    QString line = ASumFormatString;
    qsizetype slot = line.indexOf(kSlot);
    if (slot >= 0)
        line.replace(slot, kSlot.size(), FormatFloatUser(sum, true));
    if (!AAdditionalProperty.isEmpty()) {
        // Without objects there is no last object: its text counts as empty.
        const QString extra = last ? last->GetPropertyByName(AAdditionalProperty) : QString();
        slot = line.indexOf(kSlot);
        if (slot >= 0)
            line.replace(slot, kSlot.size(), extra);
    }
    AList->Add(line);
    return sum;
}

// ---------------------------------------------------------------- list view

void TCollection_BasicObjects::GetListview(TListViewIntf* AListView) const
{
    // Column captions name the properties. Each non-null object adds a row that carries the object
    // as data; the value for column 0 becomes the row caption and later values become sub-items.
    const TListViewUpdateHold hold(*AListView);
    AListView->Clear();
    for (int i = 0; i < Count(); ++i) {
        TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const int row = AListView->AddItem();
        AListView->SetItemData(row, obj);
        for (int c = 0; c < AListView->ColumnCount(); ++c) {
            try {
                const QString caption = AListView->ColumnCaption(c);
                if (caption.isEmpty() || !obj->HasProperty(caption))
                    continue;
                const QString value = obj->GetPropertyByName(caption);
                if (c == 0)
                    AListView->SetItemCaption(row, value);
                else
                    AListView->AddSubItem(row, value);
            } catch (const std::exception&) {
                // One column's failure leaves the others to be filled.
            }
        }
    }
}

// ---------------------------------------------------------------- identifiers

int TCollection_BasicObjects::GetFirstFreeIdent(const QString& AProperty, const QString& AMatchStr) const
{
    int maximum = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const QString ident = obj->GetPropertyByName(AProperty);
        if (!MatchWildcard(ident, AMatchStr, QLatin1Char('*'), QLatin1Char('?'), false))
            continue;
        // The candidate number is the first two characters of the field TextField returns for 3
        // when the identifier is split at '_', so 07 gives 7. The result is one above the largest
        // match, so no match gives 1.
        maximum = qMax(maximum, StrToInt(TextField(ident, QLatin1Char('_'), 3).left(2)));
    }
    return maximum + 1;
}

int TCollection_BasicObjects::GetNextIDPerDate(const QString& ADateProperty, const QString& AIdentProperty,
                                               TDateTime ADate) const
{
    qint64 maximum = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        // Dates must be equal as TDateTime values, time of day included; no object on ADate gives
        // 1.
        if (VariantToDateTime(Typed(obj, ADateProperty)) == ADate)
            maximum = qMax(maximum, VariantToInt(Typed(obj, AIdentProperty)));
    }
    return static_cast<int>(maximum + 1);
}

// ---------------------------------------------------------------- linking

void TCollection_BasicObjects::SetObjectCollection(const QString& ADstCollection, const QString& ADstProperty,
                                                   const QString& ASrcProperty,
                                                   TCollection_BasicObjects* ASrcCollection)
{
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        TCollection_BasicObjects* sub = obj ? obj->GetCollection(ADstCollection) : nullptr;
        // A sub-collection that is the source itself is left alone, since emptying it would empty
        // the source.
        if (!sub || sub == ASrcCollection)
            continue;
        // Entries shared before are unlinked; objects the sub-collection
        // owned would be lost otherwise, so they are freed.
        sub->FreeAll();
        if (!ASrcCollection)
            continue;
        // Keys compare exactly and case-sensitively, unlike in FindByPropertyValue. Matching
        // source objects join as shared entries, so the source still owns them and a later
        // SetObjectCollection only unlinks them.
        const QString key = obj->GetPropertyByName(ADstProperty);
        for (int j = 0; j < ASrcCollection->Count(); ++j) {
            TKUO_BasicObj* s = ASrcCollection->At(j);
            if (s && s->GetPropertyByName(ASrcProperty) == key)
                sub->InsertShared(s);
        }
    }
}

// ---------------------------------------------------------------- conditions

void TCollection_BasicObjects::GetObjectCollectionForCondition(const TStrings* ACondition,
                                                               TCollection_BasicObjects* ACollection) const
{
    const int n = Count();
    // ACollection is appended to, not cleared, and receives the matches as shared entries that it
    // will never free.
    for (int i = 0; i < n; ++i) {
        TKUO_BasicObj* obj = At(i);
        if (obj && obj->SatisfiesConditions(ACondition))
            ACollection->InsertShared(obj);
    }
}

void TCollection_BasicObjects::GetObjectCollectionForCondition(const QString& ACondition,
                                                               TCollection_BasicObjects* ACollection) const
{
    const TSingleCondition cond(ACondition);
    GetObjectCollectionForCondition(cond.List(), ACollection);
}

int TCollection_BasicObjects::CountForCondition(const TStrings* ACondition) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (obj && obj->SatisfiesConditions(ACondition))
            ++n;
    }
    return n;
}

TKUO_BasicObj* TCollection_BasicObjects::GetObjectForCondition(const TStrings* ACondition) const
{
    for (int i = 0; i < Count(); ++i) {
        TKUO_BasicObj* obj = At(i);
        if (obj && obj->SatisfiesConditions(ACondition))
            return obj;
    }
    return nullptr;
}

TKUO_BasicObj* TCollection_BasicObjects::GetObjectForCondition(const QString& ACondition) const
{
    const TSingleCondition cond(ACondition);
    return GetObjectForCondition(cond.List());
}

TKUO_BasicObj* TCollection_BasicObjects::GetLastObjectForCondition(const TStrings* ACondition) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        TKUO_BasicObj* obj = At(i);
        if (obj && obj->SatisfiesConditions(ACondition))
            return obj;
    }
    return nullptr;
}

bool TCollection_BasicObjects::HasObjectForCondition(const TStrings* ACondition) const
{
    return GetObjectForCondition(ACondition) != nullptr;
}

bool TCollection_BasicObjects::HasObjectForCondition(const QString& ACondition) const
{
    return GetObjectForCondition(ACondition) != nullptr;
}

void TCollection_BasicObjects::DeleteForCondition(const TStrings* ACondition)
{
    int i = 0;
    while (i < Count()) {
        const TKUO_BasicObj* obj = At(i);
        // After AtFree the next entry moves down to i, so i advances only when nothing was
        // removed. Shared entries are only unlinked, through the FreeItem override.
        if (obj && obj->SatisfiesConditions(ACondition))
            AtFree(i);
        else
            ++i;
    }
}

void TCollection_BasicObjects::DeleteForCondition(const QString& ACondition)
{
    const TSingleCondition cond(ACondition);
    DeleteForCondition(cond.List());
}

Variant TCollection_BasicObjects::GetValueForCondition(const TStrings* ACondition, const QString& AProperty) const
{
    const TKUO_BasicObj* obj = GetObjectForCondition(ACondition);
    // No matching object gives an invalid Variant.
    return obj ? Typed(obj, AProperty) : Variant();
}

Variant TCollection_BasicObjects::GetValueForCondition(const QString& ACondition, const QString& AProperty) const
{
    const TSingleCondition cond(ACondition);
    return GetValueForCondition(cond.List(), AProperty);
}

void TCollection_BasicObjects::ChangeValueForCondition(const QString& ACondition, const QString& AProperty,
                                                       const QString& AValue)
{
    // Only the first matching object is changed.
    if (TKUO_BasicObj* obj = GetObjectForCondition(ACondition))
        obj->SetPropertyByName(AProperty, AValue);
}

// ---------------------------------------------------------------- sums

double TCollection_BasicObjects::SummaryForCondition(const TStrings* ACondition, const QString& AValueField) const
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (obj && obj->SatisfiesConditions(ACondition))
            sum += VariantToDouble(Typed(obj, AValueField));
    }
    return sum;
}

double TCollection_BasicObjects::SummaryForCondition(const TStrings* ACondition, const TStrings* ASubCondition,
                                                     const QString& AValueCollection, const QString& AAmountField,
                                                     const QString& AValueField) const
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj || !obj->SatisfiesConditions(ACondition))
            continue;
        const TCollection_BasicObjects* sub = obj->GetCollection(AValueCollection);
        if (!sub)
            continue;
        for (int j = 0; j < sub->Count(); ++j) {
            const TKUO_BasicObj* s = sub->At(j);
            if (s && s->SatisfiesConditions(ASubCondition))
                sum += VariantToDouble(Typed(s, AAmountField)) * VariantToDouble(Typed(s, AValueField));
        }
    }
    return sum;
}

void TCollection_BasicObjects::SummaryForCategory(const QString& ACategoryField, const QString& ASummaryField,
                                                  TCollection_BasicObjects* ACategoryCollection) const
{
    if (!ACategoryCollection)
        return;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        TKUO_BasicObj* category =
            ACategoryCollection->FindByPropertyValue(ACategoryField, obj->GetPropertyByName(ACategoryField));
        if (!category)
            continue;
        const double value =
            VariantToDouble(Typed(category, ASummaryField)) + VariantToDouble(Typed(obj, ASummaryField));
        category->Properties()->SetProperty(ASummaryField, value);
    }
}

void TCollection_BasicObjects::FirstLastDate(const QString& ADateField, TDateTime& AFirstDate,
                                             TDateTime& ALastDate) const
{
    AFirstDate = 0;
    ALastDate = 0;
    // Both dates stay 0 when there is no non-null object; otherwise the first object seeds both
    // and later ones widen the range.
    bool first = true;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const TDateTime d = VariantToDateTime(Typed(obj, ADateField));
        if (first) {
            AFirstDate = d;
            ALastDate = d;
            first = false;
            continue;
        }
        if (d < AFirstDate)
            AFirstDate = d;
        if (d > ALastDate)
            ALastDate = d;
    }
}

// ---------------------------------------------------------------- report

void TCollection_BasicObjects::GetReportList2(TStrings* AReportList, const QString& ASummaryField,
                                              const QString& ATypField, double& JS, double& JN, double& JU,
                                              double& JW, double& JL, double& JO) const
{
    // Buckets in line order: new acquisition, update, maintenance, service, other.
    static const QString kinds[4] = {QStringLiteral("Neuerwerb"), QStringLiteral("Update"),
                                     QStringLiteral("Wartung"), QStringLiteral("Leistung")};
    double* totals[5] = {&JN, &JU, &JW, &JL, &JO};
    double sums[5] = {0, 0, 0, 0, 0};
    double total = 0;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_BasicObj* obj = At(i);
        if (!obj)
            continue;
        const double amount = VariantToDouble(Typed(obj, ASummaryField));
        const QString kind = obj->GetPropertyByName(ATypField);
        // A kind that matches none of the four texts exactly goes to the last bucket.
        int bucket = 4;
        for (int k = 0; k < 4; ++k) {
            if (kind == kinds[k]) {
                bucket = k;
                break;
            }
        }
        sums[bucket] += amount;
        *totals[bucket] += amount;
        total += amount;
        JS += amount;
    }
    QStringList texts;
    for (double s : sums)
        texts << FormatFloatUser(s, false);
    texts << FormatFloatUser(total, false);
    for (double s : sums)
        texts << (total > 0 ? FormatFloatUser(s * 100 / total, false) + QStringLiteral(" %") : QString());
    AReportList->Add(texts.join(QLatin1Char('|')));
}
