/*
 * TStrings builds searching, name=value access, text joining and splitting, moving and bulk adds
 * on a few virtual storage primitives. TStringList supplies those primitives over a QList of
 * text/object pairs. Each TStringList edit runs Changing, then the change, then Changed; both
 * consult the count kept by BeginUpdate/EndUpdate, so a held list fires OnChanging once, and
 * OnChange once at the outermost EndUpdate. Bulk operations take a TStringsUpdateHold for that
 * reason. A sorted TStringList keeps its order through Find's binary search and refuses positioned
 * inserts; CompareStrings decides both equality and order.
 */
#include "common/StringList.h"

#include "common/LocaleText.h"
#include "common/String_Extended.h"

#include <algorithm>

// ---------------------------------------------------------------- TStrings

TStrings::~TStrings() = default;

void TStrings::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Base version of replacing a text: the object is read first because Delete drops it, then text
// and object are re-inserted at the same index, with the hold grouping both steps into one update.
void TStrings::Put(int Index, const QString& S)
{
    TObject* obj = GetObject(Index);
    TStringsUpdateHold hold(*this);
    Delete(Index);
    InsertObject(Index, S, obj);
}

// Lists that store no objects inherit this and PutObject: reads give nullptr and writes are
// dropped, so AddObject or InsertObject on such a list keeps only the text.
TObject* TStrings::GetObject(int Index) const
{
    return nullptr;
}

void TStrings::PutObject(int Index, TObject* AObject)
{
}

void TStrings::InsertObject(int Index, const QString& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

int TStrings::Add(const QString& S)
{
    const int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const QString& S, TObject* AObject)
{
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(const TStrings& AStrings)
{
    TStringsUpdateHold hold(*this);
    // Read the count first: AStrings may be this very list.
    const int n = AStrings.Count();
    for (int i = 0; i < n; ++i)
        AddObject(AStrings.Get(i), AStrings.GetObject(i));
}

void TStrings::AddStrings(const QStringList& AStrings)
{
    TStringsUpdateHold hold(*this);
    for (const QString& s : AStrings)
        Add(s);
}

// The self check matters: Clear would empty the source before AddStrings could read it, leaving an
// empty list.
void TStrings::Assign(const TStrings& ASource)
{
    if (&ASource == this)
        return;
    TStringsUpdateHold hold(*this);
    Clear();
    AddStrings(ASource);
}

int TStrings::IndexOf(const QString& S) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

QString TStrings::Names(int Index) const
{
    const QString s = Get(Index);
    const int p = s.indexOf(QLatin1Char('='));
    return p >= 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int Index) const
{
    const QString s = Get(Index);
    const int p = s.indexOf(QLatin1Char('='));
    return p >= 0 ? s.mid(p + 1) : QString();
}

// A line without "=" is skipped, so it never matches even when its whole text equals Name; "=x"
// has the empty name and matches an empty Name.
int TStrings::IndexOfName(const QString& Name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        const int p = s.indexOf(QLatin1Char('='));
        if (p >= 0 && CompareStrings(s.left(p), Name) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Values(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

// Example: on ["a=1"], SetValue("a","2") replaces the line with "a=2" through Put,
// SetValue("b","3") appends "b=3", and SetValue("a","") deletes the line; an empty value for an
// unknown name changes nothing.
void TStrings::SetValue(const QString& Name, const QString& Value)
{
    int i = IndexOfName(Name);
    if (!Value.isEmpty()) {
        const QString line = Name + QLatin1Char('=') + Value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

QString TStrings::Text() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString result;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        result += Get(i);
        if (FTrailingLineBreak || i + 1 < n)
            result += crlf;
    }
    return result;
}

// Lines go in through the virtual Add, so a sorted TStringList sorts them and applies its
// duplicate rule rather than keeping the text's order.
void TStrings::SetText(const QString& S)
{
    TStringsUpdateHold hold(*this);
    Clear();
    for (const QString& line : SplitLines(S))
        Add(line);
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    // The count is lowered before SetUpdateState(false) runs, so TStringList's Changed sees
    // UpdateCount() == 0 and really fires OnChange.
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    if (Index1 != Index2)
        ExchangeItems(Index1, Index2);
}

void TStrings::ExchangeItems(int Index1, int Index2)
{
    TStringsUpdateHold hold(*this);
    const QString s1 = Get(Index1);
    TObject* o1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s1);
    PutObject(Index2, o1);
}

// NewIndex is a position in the list after the removal: on [a,b,c], Move(0,2) deletes a to get
// [b,c] and inserts it at 2, giving [b,c,a]. Text and object are read before Delete discards them.
void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    TStringsUpdateHold hold(*this);
    const QString s = Get(CurIndex);
    TObject* obj = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, obj);
}

QStringList TStrings::ToStringList() const
{
    QStringList result;
    const int n = Count();
    result.reserve(n);
    for (int i = 0; i < n; ++i)
        result.append(Get(i));
    return result;
}

int TStrings::CompareStrings(const QString& S1, const QString& S2) const
{
    return AnsiCompareText(S1, S2);
}

// ------------------------------------------------------------- TStringList

TStringList::~TStringList() = default;

// While updates are held, only the first change of the block fires OnChanging; SetUpdateState
// clears the flag again when the outermost BeginUpdate starts.
void TStringList::Changing()
{
    if (UpdateCount() > 0) {
        if (!FChangedWhileUpdating) {
            FChangedWhileUpdating = true;
            if (OnChanging)
                OnChanging(this);
        }
        return;
    }
    if (OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

// Clearing the flag on entry makes each held block start fresh; on leaving, it is cleared before
// Changed so one held block reports exactly one OnChange, and none if nothing changed.
void TStringList::SetUpdateState(bool Updating)
{
    if (Updating) {
        FChangedWhileUpdating = false;
    } else if (FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        Changed();
    }
}

QString TStringList::Get(int Index) const
{
    CheckIndex(Index);
    return FItems[Index].FString;
}

void TStringList::Put(int Index, const QString& S)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(Index);
    Changing();
    FItems[Index].FString = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const
{
    CheckIndex(Index);
    return FItems[Index].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index);
    Changing();
    FItems[Index].FObject = AObject;
    Changed();
}

void TStringList::Insert(int Index, const QString& S)
{
    InsertObject(Index, S, nullptr);
}

// Unlike CheckIndex, Index == Count() is accepted here and appends.
void TStringList::InsertObject(int Index, const QString& S, TObject* AObject)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (Index < 0 || Index > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const QString& S, TObject* AObject)
{
    Changing();
    FItems.insert(Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    Changing();
    FItems.removeAt(Index);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.isEmpty())
        return;
    Changing();
    FItems.clear();
    Changed();
}

// Find yields the lower bound, so with dupAccept the new text goes in front of its equals: adding
// "b" to [a,b,c] inserts at 1. With dupIgnore the existing index 1 is returned and nothing
// changes.
int TStringList::AddSorted(const QString& S, TObject* AObject)
{
    int index = 0;
    if (Find(S, index)) {
        switch (FDuplicates) {
        case dupIgnore:
            return index;
        case dupError:
            throw EStringListError(
                QStringLiteral("String list does not allow duplicates (\"%1\")").arg(S));
        case dupAccept:
            break;
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

int TStringList::Add(const QString& S)
{
    return AddObject(S, nullptr);
}

// The inherited AddObject is not used because its Insert would throw on a sorted list.
int TStringList::AddObject(const QString& S, TObject* AObject)
{
    if (FSorted)
        return AddSorted(S, AObject);
    const int index = Count();
    InsertItem(index, S, AObject);
    return index;
}

int TStringList::IndexOf(const QString& S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

bool TStringList::Find(const QString& S, int& Index) const
{
    // Lower bound: the first position whose text is not less than S.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(FItems[mid].FString, S) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Example: on [a,b,b,d], "b" ends with lo = 1 and returns true; "c" ends with lo = 3 and
    // returns false; a text after d gives Count().
    Index = lo;
    return lo < Count() && CompareStrings(FItems[lo].FString, S) == 0;
}

void TStringList::Sort()
{
    if (Count() < 2)
        return;
    Changing();
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const TStringItem& a, const TStringItem& b) {
                         return CompareStrings(a.FString, b.FString) < 0;
                     });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& Compare)
{
    const int n = Count();
    if (n < 2)
        return;
    // Sort positions, so Compare always sees the list as it was.
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Compare(*this, a, b) < 0; });
    // Items are copied into the new order only after sorting, and Changing fires only once every
    // Compare call has run.
    QList<TStringItem> sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.append(FItems[i]);
    Changing();
    FItems = std::move(sorted);
    Changed();
}

// Turning sorting off keeps the current order; turning it on sorts first so Find and AddSorted can
// rely on the order.
void TStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

// A sorted list is re-sorted because Find needs the order to match the new comparison; texts
// differing only in case may compare differently now.
void TStringList::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    if (FSorted)
        Sort();
}

int TStringList::CompareStrings(const QString& S1, const QString& S2) const
{
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Swaps text and object in one QList step with one notification pair, instead of the base
// version's four Put/PutObject calls.
void TStringList::ExchangeItems(int Index1, int Index2)
{
    Changing();
    FItems.swapItemsAt(Index1, Index2);
    Changed();
}
