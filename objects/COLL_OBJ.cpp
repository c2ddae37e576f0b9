/*
 * Keeps the items as a vector of TObject pointers and carries out the list operations on it. The
 * freeing operations first take an entry out of the vector and only then destroy its item through
 * the virtual FreeItem; the unlinking operations just erase. Each position is checked (CheckIndex,
 * or the AtInsert range test) before anything changes. Derived lists hook in through the virtual
 * Insert, IndexOf and FreeItem: Delete, AssignColl and every freeing path call these, while FreeI
 * and ContainsInt read the vector directly. ExchangeList builds the new order as a list of old
 * positions and swaps it in whole.
 */
#include "objects/COLL_OBJ.h"

#include <algorithm>
#include <utility>

TColl::TColl() = default;

TColl::~TColl()
{
    FreeAll();
}

void TColl::PrepareLoad()
{
    // The old vector is dropped without FreeItem, so its pointers are neither freed nor reachable
    // from this list any more.
    FItems = std::vector<TObject*>();
}

void TColl::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError::OutOfRange(Index, Count());
}

int TColl::RawIndexOf(const TObject* Item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)] == Item)
            return i;
    return -1;
}

TObject* TColl::At(int Index) const
{
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
}

int TColl::IndexOf(TObject* Item) const
{
    return RawIndexOf(Item);
}

TObject* TColl::FirstThat(const TDCEnumFunc& CallRoutine) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        // n is taken once. If CallRoutine removes items, At raises EListError at a position that
        // no longer exists.
        TObject* item = At(i);
        if (CallRoutine(item))
            return item;
    }
    return nullptr;
}

TObject* TColl::LastThat(const TDCEnumFunc& CallRoutine) const
{
    const int n = Count();
    for (int i = n - 1; i >= 0; --i) {
        TObject* item = At(i);
        if (CallRoutine(item))
            return item;
    }
    return nullptr;
}

void TColl::ForEach(const TDCEnumProc& CallRoutine) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        CallRoutine(At(i));
}

bool TColl::Insert(TObject* Item)
{
    FItems.push_back(Item);
    return true;
}

void TColl::AtInsert(int Index, TObject* Item)
{
    // Index may equal Count(), which appends; any larger value raises before the vector changes.
    if (Index < 0 || Index > Count())
        throw EListError::OutOfRange(Index, Count());
    FItems.insert(FItems.begin() + Index, Item);
}

void TColl::AtPut(int Index, TObject* Item)
{
    CheckIndex(Index);
    TObject* old = FItems[static_cast<size_t>(Index)];
    if (old == Item)
        return;  // the item stays where it is and is not freed
    // Store first, free afterwards: the list never holds a destroyed item.
    FItems[static_cast<size_t>(Index)] = Item;
    FreeItem(old);
}

void TColl::AtDelete(int Index)
{
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

void TColl::Delete(TObject* Item)
{
    const int i = IndexOf(Item);
    if (i >= 0)
        AtDelete(i);
}

void TColl::DeleteAll()
{
    FItems.clear();
}

void TColl::FreeItem(TObject* Item)
{
    delete Item;
}

void TColl::AtFree(int Index)
{
    CheckIndex(Index);
    TObject* item = FItems[static_cast<size_t>(Index)];
    // The entry is erased before FreeItem runs, so the item's destructor never finds the item in
    // the list.
    FItems.erase(FItems.begin() + Index);
    FreeItem(item);
}

void TColl::FreeI(TObject* Item)
{
    // The lookup is direct, so an override of IndexOf does not decide which entry is freed.
    const int i = RawIndexOf(Item);
    if (i >= 0)
        AtFree(i);
}

void TColl::FreeAll()
{
    // Unlink first, then free: an item's destructor never sees itself (or an
    // already destroyed neighbour) in this list.
    std::vector<TObject*> items;
    items.swap(FItems);
    for (TObject* item : items)
        FreeItem(item);
}

void TColl::Truncate(int NewCount)
{
    // A negative NewCount empties the list; the second test stops the loop once the list is empty.
    while (Count() > NewCount && Count() > 0)
        AtFree(Count() - 1);
}

void TColl::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TColl::Pack()
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}

bool TColl::ContainsInt(int Value) const
{
    for (TObject* item : FItems) {
        // Null entries and items of other types fail the dynamic_cast and never match.
        const auto* boxed = dynamic_cast<const TInt32Obj*>(item);
        if (boxed && boxed->Wert == Value)
            return true;
    }
    return false;
}

bool TColl::ExchangeList(int DestIndex, const TColl* List, int& MovedIdx)
{
    if (!List || List->Count() == 0 || Count() == 0 || DestIndex < 0)
        return false;
    bool movedToEnd = false;
    if (DestIndex > Count() - 1) {
        DestIndex = Count() - 1;
        movedToEnd = true;
    }
    // This is tested after the clamp, so when DestIndex lies past the end, a List naming the last
    // position is refused.
    if (List->ContainsInt(DestIndex))
        return false;

    // The new order as plain positions; `taken` guards against a position
    // appearing twice (an item must never be held twice).
    std::vector<int> order;
    order.reserve(FItems.size());
    std::vector<bool> taken(FItems.size(), false);
    auto take = [&](int p) {
        order.push_back(p);
        taken[static_cast<size_t>(p)] = true;
    };

    // Validate every named position before anything changes.
    std::vector<int> named;
    named.reserve(static_cast<size_t>(List->Count()));
    for (TObject* item : List->FItems) {
        const auto* boxed = dynamic_cast<const TInt32Obj*>(item);
        if (!boxed)
            throw EListError(QStringLiteral("Positionsliste enthält einen Eintrag, der keine Position ist"));
        CheckIndex(boxed->Wert);
        named.push_back(boxed->Wert);
    }

    // Worked example: items A B C D E, List {3, 1}, DestIndex 2. Position 0 goes first, then 3 and
    // 1 (MovedIdx 1), then the rest, 2 and 4, giving A D B C E. With DestIndex 9 and List {1},
    // DestIndex becomes 4, the order is A C D E B and MovedIdx is 4.
    for (int p = 0; p < DestIndex; ++p)
        if (!List->ContainsInt(p))
            take(p);
    if (movedToEnd)
        take(DestIndex);
    const int movedIdx = static_cast<int>(order.size());
    for (int p : named)
        if (!taken[static_cast<size_t>(p)])
            take(p);
    for (int p = 0; p < Count(); ++p)
        if (!taken[static_cast<size_t>(p)])
            take(p);

    std::vector<TObject*> items;
    items.reserve(order.size());
    for (int p : order)
        items.push_back(FItems[static_cast<size_t>(p)]);
    // Each old position was taken exactly once, so the new vector holds every item once and no
    // item is freed.
    FItems.swap(items);
    MovedIdx = movedIdx;
    return true;
}

void TColl::AssignColl(const TColl* C)
{
    if (C == this)
        return;  // unlinking first would lose every item
    DeleteAll();
    if (!C)
        return;
    // Insert is virtual, so a derived list's ownership rules apply to each item added.
    for (TObject* item : C->FItems)
        Insert(item);
}
