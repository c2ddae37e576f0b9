// The owning list under every list of objects: an ordered sequence of item
// pointers (any TObject) that owns its items. The freeing operations destroy
// what they remove, always through the virtual FreeItem; the others only
// unlink. Positions run from 0 to Count() - 1; a bad position raises EListError
// and leaves the list unchanged. Also the boxed integer TInt32Obj (a TColl of
// them is the system's list of integers) and the two enumeration callbacks.
#pragma once

#include "common/SystemTypes.h"
#include "objects/ObjectErrors.h"

#include <functional>
#include <vector>

// A test applied to one item (FirstThat, LastThat).
using TDCEnumFunc = std::function<bool(TObject* Item)>;
// A visit of one item (ForEach).
using TDCEnumProc = std::function<void(TObject* Item)>;

class TColl : public TObject {
public:
    // Create: an empty list.
    TColl();
    // Destroy: frees every item still held (as FreeAll).
    // Note: during destruction FreeItem resolves to TColl's version; a derived
    // class that overrides FreeItem must empty the list in its own destructor.
    ~TColl() override;

    TColl(const TColl&) = delete;
    TColl& operator=(const TColl&) = delete;

    // Gives the list a new, empty item sequence. Items still held are unlinked,
    // not freed: whoever held them before keeps them.
    void PrepareLoad();

    // --- access
    int Count() const { return static_cast<int>(FItems.size()); }
    TObject* At(int Index) const;
    // Position of the first entry that is the pointer Item (identity), or -1.
    virtual int IndexOf(TObject* Item) const;
    // First item (from position 0 upward) for which CallRoutine is true, or null.
    TObject* FirstThat(const TDCEnumFunc& CallRoutine) const;
    // The same from the last position downward.
    TObject* LastThat(const TDCEnumFunc& CallRoutine) const;
    // Calls CallRoutine for every item from position 0 upward.
    void ForEach(const TDCEnumProc& CallRoutine) const;

    // --- adding and replacing
    // Appends Item and returns true; never refuses. The list owns Item afterwards.
    virtual bool Insert(TObject* Item);
    // Inserts Item at Index (0..Count(); Count() appends).
    void AtInsert(int Index, TObject* Item);
    // Frees the item at Index, then stores Item there. Putting the item that
    // already stands at Index changes nothing (it is not freed).
    void AtPut(int Index, TObject* Item);

    // --- removing without freeing (the caller owns the removed items)
    void AtDelete(int Index);
    // Removes the first entry that is the pointer Item; nothing when absent.
    void Delete(TObject* Item);
    void DeleteAll();

    // --- removing and freeing
    // Destroys Item (null is ignored); does not touch the sequence.
    virtual void FreeItem(TObject* Item);
    // Removes the entry at Index, then frees its item.
    void AtFree(int Index);
    // Frees the item if this list holds the pointer; else nothing.
    void FreeI(TObject* Item);
    // Frees every item in position order and empties the list.
    void FreeAll();
    // Frees items from the end while Count() > NewCount.
    void Truncate(int NewCount);

    // --- reordering
    void Exchange(int Index1, int Index2);
    // Removes every null entry, keeping the order of the others.
    void Pack();
    // Moves the entries whose positions List names (a TColl of TInt32Obj) so
    // that they stand together, in List's order, in front of the entry now at
    // DestIndex, or at the end when DestIndex lies beyond the last position.
    // MovedIdx receives the new position of the first moved entry. Returns
    // false, changing nothing, for an empty List or list, a negative DestIndex
    // or when List names DestIndex itself. A position named twice is moved once
    // (at its first mention). A position outside the list raises EListError and
    // keeps the old order.
    bool ExchangeList(int DestIndex, const TColl* List, int& MovedIdx);

    // --- copying
    // Unlinks all own entries (DeleteAll), then adds every item of C in order
    // through Insert. The items are shared afterwards: exactly one of the two
    // lists may free them, the other must be emptied with DeleteAll first.
    void AssignColl(const TColl* C);

protected:
    // Direct read access to the sequence for derived lists.
    const std::vector<TObject*>& Items() const { return FItems; }

private:
    // True when an item of this list (read as TInt32Obj) has Wert == Value.
    bool ContainsInt(int Value) const;
    void CheckIndex(int Index) const;
    // Position of the pointer, looked up directly (not through IndexOf).
    int RawIndexOf(const TObject* Item) const;

    std::vector<TObject*> FItems;  // the owned item pointers, in order
};

// A boxed signed 32-bit integer; a TColl of them is a list of integers.
class TInt32Obj : public TObject {
public:
    explicit TInt32Obj(int AWert) : Wert(AWert) {}
    int Wert;
};
