// The owning list: which operations free, which only unlink, index errors,
// reordering (ExchangeList) and shared items after AssignColl.
#include "objects/COLL_OBJ.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// An item that writes its name into a shared log when it is destroyed.
class Tracked : public TObject {
public:
    // The log pointer is only borrowed. The log must outlive every Tracked item, because the
    // destructor writes to it.
    Tracked(const QString& AName, QStringList* ALog) : Name(AName), FLog(ALog) {}
    // Appending on destruction makes the log record which items were freed and in what order,
    // which most tests below compare.
    ~Tracked() override { FLog->append(Name); }
    QString Name;

private:
    QStringList* FLog;
};

// Yields "-" both for a null entry and for an item that is not a Tracked, such as a TInt32Obj.
QString NameOf(TObject* Item)
{
    auto* t = dynamic_cast<Tracked*>(Item);
    return t ? t->Name : QStringLiteral("-");
}

// The names of the items in list order, "-" for a null entry.
QString Names(const TColl& List)
{
    // Reads through At for each index from 0 to Count()-1, so "A,B" followed by a null entry reads
    // "A,B,-".
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
        names << NameOf(List.At(i));
    return names.join(u',');
}

// A list of "A", "B", ... whose destruction is logged.
void Fill(TColl& List, const QString& Names, QStringList* Log)
{
    // Empty parts are skipped, so an empty text adds nothing. Every item goes in through Insert
    // and is owned by the list.
    for (const QString& n : Names.split(u',', Qt::SkipEmptyParts))
        List.Insert(new Tracked(n, Log));
}

// A list that only refers to its items: FreeItem frees nothing.
class TRefColl : public TColl {
public:
    // Unlinks every remaining entry before the base destructor runs, so the base frees nothing and
    // only calls to FreeItem are seen.
    ~TRefColl() override { DeleteAll(); }
    // Records each item instead of deleting it, so a test can check which items a freeing
    // operation hands to FreeItem and in what order. The test then owns and deletes them.
    void FreeItem(TObject* Item) override { Unfreed.push_back(Item); }
    std::vector<TObject*> Unfreed;
};

// Insert appends at the end and reports true even for a null item, which is stored as a null
// entry.
TEST(TColl, InsertAppendsAndAlwaysSucceeds)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B", &log);
    auto* c = new Tracked("C", &log);
    EXPECT_TRUE(list.Insert(c));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(list.Count() - 1), c);
    EXPECT_TRUE(list.Insert(nullptr));
    EXPECT_EQ(list.At(3), nullptr);
}

TEST(TColl, AtFreeDestroysAtDeleteOnlyUnlinks)
{
    QStringList log;
    {
        TColl list;
        Fill(list, "A,B,C", &log);
        list.AtFree(0);
        EXPECT_EQ(log, QStringList{"A"});
        EXPECT_EQ(Names(list), "B,C");
    }
    log.clear();
    TColl list;
    Fill(list, "A,B,C", &log);
    // The unique_ptr takes the item before AtDelete removes it, so it is destroyed exactly once,
    // at reset.
    std::unique_ptr<TObject> a(list.At(0));
    list.AtDelete(0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(Names(list), "B,C");
    a.reset();  // the caller owns what AtDelete removed
    EXPECT_EQ(log, QStringList{"A"});
}

TEST(TColl, AtPutFreesTheReplacedItem)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    auto* x = new Tracked("X", &log);
    // Replacing position 1 frees only the old item B. X takes its place and is owned by the list.
    list.AtPut(1, x);
    EXPECT_EQ(log, QStringList{"B"});
    EXPECT_EQ(list.At(1), x);
    EXPECT_EQ(Names(list), "A,X,C");
}

TEST(TColl, AtPutOfTheHeldItemChangesNothing)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    TObject* b = list.At(1);
    // Putting the item already held at that position must not free it, or the list would keep a
    // pointer to a destroyed object.
    list.AtPut(1, b);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(list.At(1), b);
    EXPECT_EQ(NameOf(list.At(1)), "B");  // still alive (ASan would report a use after free)
    // Putting null frees C and leaves a null entry in its place.
    list.AtPut(2, nullptr);
    EXPECT_EQ(log, QStringList{"C"});
    EXPECT_EQ(Names(list), "A,B,-");
}

TEST(TColl, TruncateFreesFromTheEnd)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    // A count beyond the current size changes nothing. Truncate(1) then frees C before B, working
    // back from the end.
    list.Truncate(5);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(log.isEmpty());
    list.Truncate(1);
    EXPECT_EQ(log, (QStringList{"C", "B"}));
    list.Truncate(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log, (QStringList{"C", "B", "A"}));
}

TEST(TColl, PackRemovesNullEntries)
{
    QStringList log;
    TColl list;
    list.Insert(new Tracked("A", &log));
    list.Insert(nullptr);
    list.Insert(new Tracked("B", &log));
    list.Insert(nullptr);
    // Null entries are removed without freeing anything, and the other items keep their order.
    list.Pack();
    EXPECT_EQ(Names(list), "A,B");
    EXPECT_TRUE(log.isEmpty());
}

TEST(TColl, FreeAllSkipsNullAndEmpties)
{
    QStringList log;
    TColl list;
    list.Insert(new Tracked("A", &log));
    list.Insert(nullptr);
    list.Insert(new Tracked("B", &log));
    // The null entry is passed over and the items are freed in list order.
    list.FreeAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log, (QStringList{"A", "B"}));
}

TEST(TColl, DestroyFreesEveryItemHeld)
{
    QStringList log;
    {
        // Leaving the scope destroys the list, which frees A, B and C in list order.
        TColl list;
        Fill(list, "A,B,C", &log);
    }
    EXPECT_EQ(log, (QStringList{"A", "B", "C"}));
}

TEST(TColl, WalksInOrderAndStopAtTheFirstMatch)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C,B2", &log);
    QStringList visited;
    // ForEach visits in list order. FirstThat returns the first match (B), LastThat searches from
    // the end (B2), and each gives nullptr when nothing matches.
    list.ForEach([&](TObject* item) { visited << NameOf(item); });
    EXPECT_EQ(visited, (QStringList{"A", "B", "C", "B2"}));

    auto startsWithB = [](TObject* item) { return NameOf(item).startsWith(u'B'); };
    EXPECT_EQ(NameOf(list.FirstThat(startsWithB)), "B");
    EXPECT_EQ(NameOf(list.LastThat(startsWithB)), "B2");
    EXPECT_EQ(list.FirstThat([](TObject*) { return false; }), nullptr);
    EXPECT_EQ(list.LastThat([](TObject*) { return false; }), nullptr);
}

TEST(TColl, LastThatOnAnEmptyListCallsNothing)
{
    TColl list;
    int calls = 0;
    // On an empty list none of the three walkers calls its function.
    EXPECT_EQ(list.LastThat([&](TObject*) { ++calls; return true; }), nullptr);
    EXPECT_EQ(list.FirstThat([&](TObject*) { ++calls; return true; }), nullptr);
    list.ForEach([&](TObject*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(TColl, LookupsByPointerIdentity)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    TObject* b = list.At(1);
    // A stack object with the same name. Lookups compare pointers, so it is never found. The list
    // must leave it alone, since its own destructor runs at the end of the test.
    Tracked stranger("B", &log);  // equal name, different object
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.IndexOf(&stranger), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);

    // Delete and FreeI of an item not in the list leave both the list and the log as they were.
    list.Delete(&stranger);  // absent: nothing happens
    list.FreeI(&stranger);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(log.isEmpty());

    list.FreeI(b);
    EXPECT_EQ(log, QStringList{"B"});
    EXPECT_EQ(Names(list), "A,C");

    TObject* a = list.At(0);
    // Delete only unlinks A, so the test deletes it itself.
    list.Delete(a);
    EXPECT_EQ(Names(list), "C");
    delete a;
}

TEST(TColl, AtInsertAndExchange)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B", &log);
    // Trace: A,B becomes X,A,B. Inserting at Count() appends, giving X,A,B,Y. Inserting at 2 then
    // gives X,A,Z,B,Y.
    list.AtInsert(0, new Tracked("X", &log));
    list.AtInsert(list.Count(), new Tracked("Y", &log));
    list.AtInsert(2, new Tracked("Z", &log));
    EXPECT_EQ(Names(list), "X,A,Z,B,Y");
    list.Exchange(0, 4);
    EXPECT_EQ(Names(list), "Y,A,Z,B,X");
    // Exchanging a position with itself changes nothing.
    list.Exchange(2, 2);
    EXPECT_EQ(Names(list), "Y,A,Z,B,X");
}

TEST(TColl, DeleteAllUnlinksWithoutFreeing)
{
    QStringList log;
    // Stack objects that the list must not free, so DeleteAll unlinks both before the list is
    // destroyed.
    Tracked a("A", &log), b("B", &log);
    {
        TColl list;
        list.Insert(&a);
        list.Insert(&b);
        list.DeleteAll();
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST(TColl, PrepareLoadGivesAnEmptySequenceWithoutFreeing)
{
    QStringList log;
    Tracked a("A", &log);
    TColl list;
    list.Insert(&a);
    // PrepareLoad empties the list without freeing a, which lives on the stack.
    list.PrepareLoad();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(log.isEmpty());
}

// One call to make with an index outside the list, named by its operation.
struct BadIndexCase {
    const char* Operation;
    int Index;
};

TEST(TColl, PositionsOutsideTheListRaiseAndChangeNothing)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    // With three items the valid positions are 0 to 2, and 0 to 3 for AtInsert, whose bad indexes
    // are therefore 4 and -1. Exchange is called with a valid first position of 0.
    const BadIndexCase cases[] = {
        {"At", -1},      {"At", 3},        {"AtDelete", 3}, {"AtDelete", -1}, {"AtFree", 3},
        {"AtFree", -1},  {"AtPut", 3},     {"AtPut", -1},   {"AtInsert", 4},  {"AtInsert", -1},
        {"Exchange", 3}, {"Exchange", -1},
    };
    for (const BadIndexCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1(%2)").arg(c.Operation).arg(c.Index).toStdString());
        // A fresh item per case for AtPut and AtInsert. Since the list refuses it, the test
        // deletes it, and the log then holds only X.
        auto* spare = new Tracked("X", &log);
        const QString op = QString::fromLatin1(c.Operation);
        try {
            if (op == "At")
                list.At(c.Index);
            else if (op == "AtDelete")
                list.AtDelete(c.Index);
            else if (op == "AtFree")
                list.AtFree(c.Index);
            else if (op == "AtPut")
                list.AtPut(c.Index, spare);
            else if (op == "AtInsert")
                list.AtInsert(c.Index, spare);
            else if (op == "Exchange")
                list.Exchange(0, c.Index);
            ADD_FAILURE() << "no error raised";
        } catch (const EListError& e) {
            // The message names both the bad index and the list's count of 3.
            EXPECT_TRUE(e.Message().contains(QString::number(c.Index))) << e.what();
            EXPECT_TRUE(e.Message().contains(u'3')) << e.what();
        }
        delete spare;  // the list did not take it
        EXPECT_EQ(Names(list), "A,B,C");
        EXPECT_EQ(log, QStringList{"X"});
        log.clear();
    }
}

TEST(TColl, IndexErrorIsAnExceptionOfTheSystem)
{
    TColl list;
    try {
        list.At(0);
        FAIL();
    } catch (const Exception& e) {
        // The system message gives the index and the count, here both 0.
        EXPECT_EQ(e.Message(), QStringLiteral("Listenindex 0 außerhalb des gültigen Bereichs (Anzahl 0)"));
    }
}

// --- ExchangeList

TColl* Positions(std::initializer_list<int> Values)
{
    // The caller owns the returned list. The list owns its TInt32Obj positions and frees them when
    // it is destroyed.
    auto* list = new TColl();
    for (int v : Values)
        list->Insert(new TInt32Obj(v));
    return list;
}

struct ExchangeCase {
    std::initializer_list<int> Moved;
    int DestIndex;
    bool Result;
    const char* Order;
    // The expected value of the out parameter. The test presets it to -99, so -99 means
    // ExchangeList did not set it.
    int MovedIdx;  // -99: left untouched
};

TEST(TColl, ExchangeListMovesGroups)
{
    // The moved positions go before the item at DestIndex in the order listed, and MovedIdx is
    // where the first of them ends up. For example, moving 4 and 0 before C turns A,B,C,D,E into
    // B,E,A,C,D with E at 1. A destination past the end appends.
    const ExchangeCase cases[] = {
        {{3}, 1, true, "A,D,B,C,E", 1},
        {{0, 1}, 3, true, "C,A,B,D,E", 1},
        {{1}, 4, true, "A,C,D,B,E", 3},
        {{1}, 10, true, "A,C,D,E,B", 4},
        {{4, 0}, 2, true, "B,E,A,C,D", 1},
        {{2}, 2, false, "A,B,C,D,E", -99},
        {{4}, 10, false, "A,B,C,D,E", -99},  // the end is the last entry itself
        {{1}, -1, false, "A,B,C,D,E", -99},  // negative destination
        {{}, 1, false, "A,B,C,D,E", -99},    // nothing to move
        {{0}, 0, false, "A,B,C,D,E", -99},
        {{3, 0}, 0, false, "A,B,C,D,E", -99},
        // one position named twice is moved once, at its first mention
        {{3, 3}, 1, true, "A,D,B,C,E", 1},
        {{4, 1, 4}, 0, true, "E,B,A,C,D", 0},
    };
    for (const ExchangeCase& c : cases) {
        // The position list is owned here and freed when the case ends.
        std::unique_ptr<TColl> moved(Positions(c.Moved));
        SCOPED_TRACE(QStringLiteral("dest %1, expected %2").arg(c.DestIndex).arg(c.Order).toStdString());
        QStringList log;
        TColl list;
        Fill(list, "A,B,C,D,E", &log);
        int movedIdx = -99;
        EXPECT_EQ(list.ExchangeList(c.DestIndex, moved.get(), movedIdx), c.Result);
        EXPECT_EQ(Names(list), c.Order);
        EXPECT_EQ(movedIdx, c.MovedIdx);
        // Reordering only moves pointers, so no item of the list is freed.
        EXPECT_TRUE(log.isEmpty());  // no item is freed by reordering
    }
}

TEST(TColl, ExchangeListOnAnEmptyListRefuses)
{
    TColl list;
    std::unique_ptr<TColl> moved(Positions({0}));
    int movedIdx = 7;
    // An empty list refuses, and so does a null list of positions. In both cases the out parameter
    // keeps its value.
    EXPECT_FALSE(list.ExchangeList(0, moved.get(), movedIdx));
    EXPECT_EQ(movedIdx, 7);
    EXPECT_FALSE(list.ExchangeList(0, nullptr, movedIdx));
    EXPECT_EQ(movedIdx, 7);
}

TEST(TColl, ExchangeListWithAPositionOutsideTheListKeepsTheOrder)
{
    for (int bad : {5, -2}) {
        QStringList log;
        TColl list;
        Fill(list, "A,B,C,D,E", &log);
        std::unique_ptr<TColl> moved(Positions({1, bad}));
        int movedIdx = -99;
        // A position outside the list raises EListError, and both the order and the out parameter
        // stay as they were.
        EXPECT_THROW(list.ExchangeList(3, moved.get(), movedIdx), EListError);
        EXPECT_EQ(Names(list), "A,B,C,D,E");
        EXPECT_EQ(movedIdx, -99);
    }
}

TEST(TColl, ExchangeListRejectsAnEntryThatIsNoPosition)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B,C", &log);
    TColl moved;
    // An entry that is not a TInt32Obj is refused with EListError, and the list keeps its order.
    moved.Insert(new Tracked("not a position", &log));
    int movedIdx = -99;
    EXPECT_THROW(list.ExchangeList(1, &moved, movedIdx), EListError);
    EXPECT_EQ(Names(list), "A,B,C");
}

// --- AssignColl

TEST(TColl, AssignCollSharesTheItems)
{
    QStringList log;
    TColl source;
    Fill(source, "A,B,C", &log);
    {
        TColl copy;
        Fill(copy, "X", &log);
        TObject* x = copy.At(0);
        // AssignColl unlinks X without freeing it, then holds the very pointers the source holds.
        copy.AssignColl(&source);
        ASSERT_EQ(copy.Count(), source.Count());
        for (int i = 0; i < source.Count(); ++i)
            EXPECT_EQ(copy.At(i), source.At(i));
        EXPECT_TRUE(log.isEmpty());  // X was unlinked, not freed
        // X belongs to nobody after AssignColl, so the test frees it. DeleteAll below keeps the
        // copy from freeing items the source still owns.
        delete x;
        copy.DeleteAll();  // the source frees the shared items
    }
    EXPECT_EQ(log, QStringList{"X"});
    EXPECT_EQ(Names(source), "A,B,C");
}

TEST(TColl, AssignCollFromItselfKeepsTheItems)
{
    QStringList log;
    TColl list;
    Fill(list, "A,B", &log);
    list.AssignColl(&list);
    EXPECT_EQ(Names(list), "A,B");
}

TEST(TColl, AssignCollAddsThroughInsert)
{
    // A list that keeps its items sorted by name through Insert.
    class TSortedColl : public TColl {
    public:
        // Walks to the first item whose name is not less than the new one and inserts there.
        // Because AssignColl adds through this virtual Insert, C,A,B comes out as A,B,C.
        bool Insert(TObject* Item) override
        {
            int i = 0;
            while (i < Count() && NameOf(At(i)) < NameOf(Item))
                ++i;
            AtInsert(i, Item);
            return true;
        }
    };
    QStringList log;
    TColl source;
    Fill(source, "C,A,B", &log);
    TSortedColl sorted;
    sorted.AssignColl(&source);
    EXPECT_EQ(Names(sorted), "A,B,C");
    // The source owns the items, so the sorted list only unlinks them.
    sorted.DeleteAll();
}

TEST(TColl, EveryFreeingOperationGoesThroughFreeItem)
{
    QStringList log;
    TRefColl list;
    Fill(list, "A,B,C,D,E", &log);
    std::vector<TObject*> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list.At(i));
    // Trace of what reaches FreeItem: AtFree(0) gives A, FreeI gives B, AtPut(0) replaces C,
    // Truncate(1) gives E then D from the end, and FreeAll gives X.
    auto* x = new Tracked("X", &log);
    list.AtFree(0);
    list.FreeI(items[1]);
    list.AtPut(0, x);  // replaces C
    list.Truncate(1);  // D, E
    list.FreeAll();    // X
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(list.Unfreed, (std::vector<TObject*>{items[0], items[1], items[2], items[4], items[3], x}));
    // FreeItem only recorded these items, so the test deletes them.
    for (TObject* item : list.Unfreed)
        delete item;
}

TEST(TInt32Obj, HoldsItsValue)
{
    TInt32Obj n(-42);
    // Wert holds the value given to the constructor, negative values included.
    EXPECT_EQ(n.Wert, -42);
}

}  // namespace
