// Object collections: copies and comparison, ownership of shared entries,
// sorting, lookups, text lists, formatted lines, list views, identifiers,
// linking, conditions, sums and the category report (German locale pinned).
#include "Obj_BasicObjTestSupport.h"

#include "common/DateUtils.h"
#include "common/ListViewIntf.h"
#include "objects/ObjectErrors.h"

using namespace objtest;

namespace {

// SetUp pins the German locale first, since several expectations below depend on German number and
// date formats.
class BasicObjects : public GermanLocale {
protected:
    void SetUp() override
    {
        GermanLocale::SetUp();
        // Every object made by Obj keeps a pointer to this structure, so the structure must
        // outlive them. As a fixture member it is destroyed after each test body's own
        // collections.
        FStructure = StandardStructure();
    }

    // A new object with the given KIND (and optionally other values).
    TKUO_BasicObj* Obj(const QString& AKind, std::initializer_list<std::pair<const char*, const char*>> AValues = {})
    {
        // With FCounter set, objects are TCountedObj, so tests can count how many are destroyed.
        // Otherwise they are plain objects of table "tab".
        auto* obj = FCounter ? new TCountedObj(FCounter, FStructure.get())
                             : new TKUO_BasicObj(QStringLiteral("tab"), FStructure.get());
        obj->SetPropertyByName(QStringLiteral("KIND"), AKind);
        for (const auto& [name, value] : AValues)
            obj->SetPropertyByName(QString::fromUtf8(name), QString::fromUtf8(value));
        // Cleared after the values are set, so Changed reflects only changes a test makes later.
        obj->Changed = false;
        return obj;
    }

    // A collection of objects with these KIND texts.
    std::unique_ptr<TCollection_BasicObjects> Coll(std::initializer_list<const char*> AKinds)
    {
        // Each object goes in through Insert, so the collection owns it.
        auto c = std::make_unique<TCollection_BasicObjects>(QStringLiteral("coll"));
        for (const char* k : AKinds)
            c->Insert(Obj(QString::fromUtf8(k)));
        return c;
    }

    // Reads the named property of each entry in order, with "<null>" for a null entry, so one call
    // shows both order and values.
    static QStringList Kinds(const TCollection_BasicObjects& AColl, const char* AProperty = "KIND")
    {
        QStringList out;
        for (int i = 0; i < AColl.Count(); ++i)
            out << (AColl.At(i) ? AColl.At(i)->GetPropertyByName(QString::fromUtf8(AProperty)) : QStringLiteral("<null>"));
        return out;
    }

    static QStringList Texts(const TStrings& AList) { return AList.ToStringList(); }

    std::unique_ptr<TDBO_TableStructureEntries> FStructure;
    // A test that sets it must clear it before its counter goes out of scope, or later Obj calls
    // would use a destroyed counter.
    TCounter* FCounter = nullptr;  // when set, Obj() makes counted objects
};

// ---------------------------------------------------------------- core

TEST_F(BasicObjects, CreateAssignCopiesObjectsNotState)
{
    auto src = Coll({"a", "b"});
    src->Name = QStringLiteral("X");
    src->TabDesc = QStringLiteral("tab");
    src->SortOnProperty(QStringLiteral("KIND"), true);
    // CreateAssign copies Name but neither TabDesc nor the sort state. It copies each object anew
    // in the source's current order, here b,a after the descending sort. A null source raises
    // EObjectError.
    std::unique_ptr<TCollection_BasicObjects> copy(TCollection_BasicObjects::CreateAssign(src.get()));
    EXPECT_EQ(copy->Name, "X");
    EXPECT_EQ(copy->TabDesc, "");
    EXPECT_EQ(copy->SortField, "");
    EXPECT_FALSE(copy->SortDown);
    EXPECT_EQ(Kinds(*copy), QStringList({"b", "a"}));
    EXPECT_NE(copy->At(0), src->At(0));
    EXPECT_THROW(TCollection_BasicObjects::CreateAssign(nullptr), EObjectError);
}

TEST_F(BasicObjects, HasChanges)
{
    auto a = Coll({"a", "b"});
    // A null comparison reports no changes. A copy differs once one of its properties changes, or
    // when the other collection has a different count.
    EXPECT_FALSE(a->HasChanges(nullptr));
    std::unique_ptr<TCollection_BasicObjects> copy(TCollection_BasicObjects::CreateAssign(a.get()));
    EXPECT_FALSE(a->HasChanges(copy.get()));
    copy->At(1)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("3"));
    EXPECT_TRUE(a->HasChanges(copy.get()));
    auto longer = Coll({"a", "b", "c"});
    EXPECT_TRUE(a->HasChanges(longer.get()));
}

TEST_F(BasicObjects, CopyOfObjectsWithSubCollectionsLeavesTheSourceIntact)
{
    TCounter counter;
    auto src = std::make_unique<TCollection_BasicObjects>(QStringLiteral("X"));
    auto* parent = new TTestDomain(QStringLiteral("tab"), FStructure.get());
    parent->Kids()->Insert(new TCountedObj(&counter, FStructure.get()));
    src->Insert(parent);
    // The copy is deep: the child in the sub-collection is copied too, giving two alive, and the
    // copy keeps the TTestDomain class. Destroying the copy frees only its own child.
    std::unique_ptr<TCollection_BasicObjects> copy(TCollection_BasicObjects::CreateAssign(src.get()));
    auto* copied = dynamic_cast<TTestDomain*>(copy->At(0));
    ASSERT_NE(copied, nullptr) << "the copy keeps the domain class";
    ASSERT_EQ(copied->Kids()->Count(), 1);
    EXPECT_EQ(counter.Alive, 2);
    copy.reset();
    EXPECT_EQ(counter.Alive, 1);
    EXPECT_EQ(parent->Kids()->Count(), 1);
    src.reset();
    EXPECT_EQ(counter.Alive, 0);
    EXPECT_EQ(counter.Destroyed, 2);
}

// ---------------------------------------------------------------- shared entries

TEST_F(BasicObjects, SelectionSharesObjectsAndEachIsFreedOnceInEitherOrder)
{
    // Runs once per deletion order. Objects a selection merely shares must be destroyed exactly
    // once, by their source, whichever collection goes first.
    for (bool sourceFirst : {true, false}) {
        TCounter counter;
        FCounter = &counter;
        // Released to raw pointers so the test decides the order of deletion.
        auto* src = Coll({"A", "B", "A"}).release();
        auto* sel = new TCollection_BasicObjects(QStringLiteral("sel"));
        // KIND=A matches the first and third objects. The selection holds the same pointers but
        // marks them as not owned.
        src->GetObjectCollectionForCondition(QStringLiteral("KIND=A"), sel);
        ASSERT_EQ(sel->Count(), 2);
        EXPECT_EQ(sel->At(0), src->At(0));
        EXPECT_EQ(sel->At(1), src->At(2));
        EXPECT_FALSE(sel->OwnsItem(sel->At(0)));
        EXPECT_TRUE(src->OwnsItem(src->At(0)));
        if (sourceFirst) {
            delete src;
            EXPECT_EQ(counter.Destroyed, 3);
            // Deleting the selection after its source must not touch its entries, which are
            // already destroyed.
            delete sel;  // never touches the freed objects
        } else {
            delete sel;
            EXPECT_EQ(counter.Destroyed, 0);
            delete src;
        }
        EXPECT_EQ(counter.Destroyed, 3) << (sourceFirst ? "source first" : "selection first");
        EXPECT_EQ(counter.Alive, 0);
        // Cleared inside the loop because the counter ends with each pass.
        FCounter = nullptr;
    }
}

TEST_F(BasicObjects, SelectionAppendsAfterExistingEntries)
{
    TCounter counter;
    FCounter = &counter;
    auto src = Coll({"A", "B"});
    auto sel = Coll({"own"});
    // The matches are appended after "own", which stays owned, while the appended B is only
    // shared.
    src->GetObjectCollectionForCondition(Lines({"KIND=B"}).get(), sel.get());
    EXPECT_EQ(Kinds(*sel), QStringList({"own", "B"}));
    EXPECT_TRUE(sel->OwnsItem(sel->At(0)));
    EXPECT_FALSE(sel->OwnsItem(sel->At(1)));
    // Removing shared entries by condition unlinks them; owned ones are freed.
    sel->DeleteForCondition(QStringLiteral("KIND=B"));
    EXPECT_EQ(counter.Destroyed, 0);
    EXPECT_EQ(src->Count(), 2);
    // Destroying the selection frees only its own object. The source then frees its two.
    sel.reset();
    EXPECT_EQ(counter.Destroyed, 1);
    src.reset();
    EXPECT_EQ(counter.Destroyed, 3);
}

TEST_F(BasicObjects, SharedEntryInsertedAgainIsOwned)
{
    TCounter counter;
    FCounter = &counter;
    auto src = Coll({"A"});
    TCollection_BasicObjects other(QStringLiteral("o"));
    // Unlinking a shared entry with DeleteAll leaves the object with src.
    other.InsertShared(src->At(0));
    other.DeleteAll();
    TKUO_BasicObj* moved = src->At(0);
    // DeleteAll unlinks without freeing, so the object has no owner until Insert makes other its
    // owner. After that, src frees nothing.
    src->DeleteAll();  // hand the object over
    other.Insert(moved);
    EXPECT_TRUE(other.OwnsItem(moved));
    src.reset();
    EXPECT_EQ(counter.Destroyed, 0);
    other.FreeAll();
    EXPECT_EQ(counter.Destroyed, 1);

    // AtPut frees an owned entry it replaces but only unlinks a shared one.
    auto owner = Coll({"a", "b"});
    TCollection_BasicObjects mixed(QStringLiteral("m"));
    // Trace: mixed holds the shared a and the owned "own". AtPut(0) replaces the shared a without
    // freeing it, so the count stays 1, and the new object is owned.
    mixed.InsertShared(owner->At(0));
    mixed.AtInsert(1, Obj(QStringLiteral("own")));
    mixed.AtPut(0, Obj(QStringLiteral("new")));
    EXPECT_EQ(counter.Destroyed, 1);
    EXPECT_TRUE(mixed.OwnsItem(mixed.At(0)));
    TKUO_BasicObj* borrowed = owner->At(1);
    // Replacing the owned "own" frees it, bringing the count to 2.
    mixed.AtPut(1, borrowed);
    EXPECT_EQ(counter.Destroyed, 2) << "the owned entry that was replaced";
    mixed.AtDelete(1);  // unlinked again before anyone frees it twice
    EXPECT_EQ(Kinds(mixed), QStringList({"new"}));
    EXPECT_EQ(Kinds(*owner), QStringList({"a", "b"}));
}

TEST_F(BasicObjects, SetObjectCollectionLinksWithoutTakingOver)
{
    // Runs for both deletion orders.
    for (bool childrenFirst : {true, false}) {
        TCounter counter;
        auto* parents = new TCollection_BasicObjects(QStringLiteral("parents"));
        for (const char* id : {"1", "2"}) {
            auto* p = new TTestDomain(QStringLiteral("tab"), FStructure.get());
            p->SetPropertyByName(QStringLiteral("IDENT"), QString::fromUtf8(id));
            parents->Insert(p);
        }
        // A parent without a sub-collection, which linking passes over.
        parents->Insert(Obj(QStringLiteral("no sub-collection")));
        // An object the first parent's sub-collection owned before linking.
        static_cast<TTestDomain*>(parents->At(0))->Kids()->Insert(new TCountedObj(&counter, FStructure.get()));

        FCounter = &counter;
        // The counter is set only while the children are made. It counts them plus the one child
        // inserted above: four in all.
        auto* children = Coll({"x", "y", "z"}).release();
        FCounter = nullptr;
        children->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("2"));
        children->At(1)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
        children->At(2)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("2"));

        // Each child goes to the parent whose IDENT equals the child's COUNT: y (1) to parent 1,
        // and x and z (2) to parent 2, in child order. The sub-collections only share the
        // children, and what they owned before is freed.
        parents->SetObjectCollection(QStringLiteral("kids"), QStringLiteral("IDENT"), QStringLiteral("COUNT"),
                                     children);
        EXPECT_EQ(counter.Destroyed, 1) << "what the sub-collection owned is freed, not lost";
        auto* first = static_cast<TTestDomain*>(parents->At(0));
        auto* second = static_cast<TTestDomain*>(parents->At(1));
        EXPECT_EQ(Kinds(*first->Kids()), QStringList({"y"}));
        EXPECT_EQ(Kinds(*second->Kids()), QStringList({"x", "z"}));
        EXPECT_EQ(second->Kids()->At(0), children->At(0));

        // Linking again replaces the shared entries without freeing them.
        children->At(1)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("2"));
        // y's COUNT is now 2, so parent 1 ends up empty and parent 2 gets x, y and z. The old
        // shared entries are unlinked, not freed.
        parents->SetObjectCollection(QStringLiteral("kids"), QStringLiteral("IDENT"), QStringLiteral("COUNT"),
                                     children);
        EXPECT_EQ(first->Kids()->Count(), 0);
        EXPECT_EQ(second->Kids()->Count(), 3);
        EXPECT_EQ(counter.Destroyed, 1);

        // Only the children collection frees x, y and z. Deleting the parents frees none of them,
        // so the count reaches 4 in either order.
        if (childrenFirst) {
            delete children;
            delete parents;
        } else {
            delete parents;
            EXPECT_EQ(counter.Destroyed, 1);
            delete children;
        }
        EXPECT_EQ(counter.Destroyed, 4);
        EXPECT_EQ(counter.Alive, 0);
    }
}

// ---------------------------------------------------------------- sorting

TEST_F(BasicObjects, SortOnPropertyTable)
{
    struct Case {
        std::initializer_list<const char*> Kinds;
        bool Down;
        QStringList Expected;
    };
    // The text compare ignores case ("A" before "b"), puts the empty value first and "10" before
    // "9". Under the German locale it places "apfel" before "Äpfel" before "Zebra".
    const Case cases[] = {
        {{"b", "A", "c"}, false, {"A", "b", "c"}},
        {{"b", "A", "c"}, true, {"c", "b", "A"}},
        {{"10", "9", ""}, false, {"", "10", "9"}},
        {{"Äpfel", "Zebra", "apfel"}, false, {"apfel", "Äpfel", "Zebra"}},
    };
    for (const Case& c : cases) {
        auto coll = Coll(c.Kinds);
        // Each sort records its field and direction in SortField and SortDown.
        coll->SortOnProperty(QStringLiteral("KIND"), c.Down);
        EXPECT_EQ(Kinds(*coll), c.Expected);
        EXPECT_EQ(coll->SortField, "KIND");
        EXPECT_EQ(coll->SortDown, c.Down);
    }
}

TEST_F(BasicObjects, SortOnPropertyIsStableAndReversesWhenDescending)
{
    auto coll = Coll({"x", "X", "x"});
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("COUNT"), QString::number(i + 1));
    // "x", "X" and "x" are equal when case is ignored. Ascending keeps their order 1,2,3, and
    // descending yields the exact reverse 3,2,1.
    coll->SortOnProperty(QStringLiteral("KIND"), false);
    EXPECT_EQ(Kinds(*coll, "COUNT"), QStringList({"1", "2", "3"}));
    coll->SortOnProperty(QStringLiteral("KIND"), true);
    EXPECT_EQ(Kinds(*coll, "COUNT"), QStringList({"3", "2", "1"}));
}

TEST_F(BasicObjects, SortKeepsNullEntriesLastAndOwnershipMarks)
{
    TCounter counter;
    FCounter = &counter;
    auto src = Coll({"s"});
    auto coll = Coll({"b", "a"});
    coll->Insert(nullptr);
    coll->InsertShared(src->At(0));
    coll->AtInsert(0, nullptr);
    // Trace: null,b,a,null,s sorts to a,b,s, with both null entries last.
    coll->SortOnProperty(QStringLiteral("KIND"), false);
    EXPECT_EQ(Kinds(*coll), QStringList({"a", "b", "s", "<null>", "<null>"}));
    coll->SortByPropertyNumeric(QStringLiteral("KIND"), true);
    // Destroying the collection frees a and b but not s, so the shared mark moved with s through
    // both sorts. src frees s at the end of the test.
    coll.reset();
    EXPECT_EQ(counter.Destroyed, 2) << "the shared object survives sorting and freeing";
}

TEST_F(BasicObjects, SortOnPropertyAutoAlternates)
{
    auto coll = Coll({"b", "a", "c"});
    const bool expected[] = {false, true, false};
    for (bool down : expected) {
        // Sorting the same field again flips the direction, starting ascending: false, true,
        // false. A new field starts ascending again.
        coll->SortOnPropertyAuto(QStringLiteral("KIND"));
        EXPECT_EQ(coll->SortDown, down);
    }
    EXPECT_EQ(Kinds(*coll), QStringList({"a", "b", "c"}));
    coll->SortOnPropertyAuto(QStringLiteral("COUNT"));
    EXPECT_EQ(coll->SortField, "COUNT");
    EXPECT_FALSE(coll->SortDown);
}

TEST_F(BasicObjects, SortByPropertyNumeric)
{
    auto coll = Coll({"a", "b", "c"});
    const char* counts[] = {"10", "9", ""};
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(counts[i]));
    // Values compare as numbers, so 9 comes before 10. The empty value sorts first ascending and
    // last descending.
    coll->SortByPropertyNumeric(QStringLiteral("COUNT"), false);
    EXPECT_EQ(Kinds(*coll, "COUNT"), QStringList({"", "9", "10"}));
    coll->SortByPropertyNumeric(QStringLiteral("COUNT"), true);
    EXPECT_EQ(Kinds(*coll, "COUNT"), QStringList({"10", "9", ""}));

    const char* dates[] = {"05.03.2015", "01.02.2015", "31.12.2014"};
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("DATUM"), QString::fromUtf8(dates[i]));
    // German dates (day.month.year) compare as dates, so 31.12.2014 comes first.
    coll->SortByPropertyNumeric(QStringLiteral("DATUM"), false);
    EXPECT_EQ(Kinds(*coll, "DATUM"), QStringList({"31.12.2014", "01.02.2015", "05.03.2015"}));

    coll->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("x"));
    // A value that is not a number raises EConvertError.
    EXPECT_THROW(coll->SortByPropertyNumeric(QStringLiteral("COUNT"), false), EConvertError);
}

TEST_F(BasicObjects, SortByPropertyNumericExchangesEqualNeighbours)
{
    // Equal values are exchanged too: the pass order decides where they end.
    auto coll = Coll({"p", "q", "r"});
    // COUNT is unset on all three objects, so every pair is equal. The exchanges still happen, and
    // p,q,r comes out as r,q,p.
    coll->SortByPropertyNumeric(QStringLiteral("COUNT"), false);
    EXPECT_EQ(Kinds(*coll), QStringList({"r", "q", "p"}));
}

// ---------------------------------------------------------------- lookups

TEST_F(BasicObjects, LookupsByPropertyValue)
{
    auto coll = Coll({"ABC", "", "Ärger", "B12"});
    struct Case {
        const char* Value;
        int Index;
    };
    // Matching ignores the case of A to Z only: "abc" finds "ABC", but "ärger" does not find
    // "Ärger". The empty value finds the entry with an empty KIND.
    const Case cases[] = {{"abc", 0}, {"ABC", 0}, {"", 1}, {"ärger", -1}, {"Ärger", 2}, {"b12", 3}, {"zz", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(coll->IndexByPropertyValue(QStringLiteral("KIND"), QString::fromUtf8(c.Value)), c.Index) << c.Value;
        EXPECT_EQ(coll->HasItemWithProperty(QStringLiteral("KIND"), QString::fromUtf8(c.Value)), c.Index >= 0);
        EXPECT_EQ(coll->FindByPropertyValue(QStringLiteral("KIND"), QString::fromUtf8(c.Value)),
                  c.Index >= 0 ? coll->At(c.Index) : nullptr);
    }
    // An object without the property behaves as one with the empty value.
    EXPECT_EQ(coll->IndexByPropertyValue(QStringLiteral("NOPE"), QString()), 0);
    coll->At(3)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("7"));
    // Returns the other property of the first match, or the empty text when no object matches.
    EXPECT_EQ(coll->GetPropertyTextByPropertyValue(QStringLiteral("KIND"), QStringLiteral("b12"), QStringLiteral("COUNT")), "7");
    EXPECT_EQ(coll->GetPropertyTextByPropertyValue(QStringLiteral("KIND"), QStringLiteral("none"), QStringLiteral("COUNT")), "");
    EXPECT_EQ(coll->PropertyValueByIndex(QStringLiteral("KIND"), 2), "Ärger");
    // An index equal to Count raises EListError.
    EXPECT_THROW(coll->PropertyValueByIndex(QStringLiteral("KIND"), 4), EListError);
    TCollection_BasicObjects empty(QStringLiteral("e"));
    EXPECT_EQ(empty.IndexByPropertyValue(QStringLiteral("KIND"), QStringLiteral("x")), -1);
}

TEST_F(BasicObjects, CheckTextInProperty)
{
    auto coll = Coll({"", "B12"});
    // True when a non-empty property value of some entry occurs in the text. The search keeps
    // case, so "b12" is not found in "Bohrung B12". The empty KIND of the first entry matches
    // nothing, and an empty text matches nothing either.
    EXPECT_TRUE(coll->CheckTextInProperty(QStringLiteral("Bohrung B12"), QStringLiteral("KIND")));
    auto lower = Coll({"", "b12"});
    EXPECT_FALSE(lower->CheckTextInProperty(QStringLiteral("Bohrung B12"), QStringLiteral("KIND")));
    EXPECT_FALSE(lower->CheckTextInProperty(QString(), QStringLiteral("KIND")));
}

// ---------------------------------------------------------------- text lists

TEST_F(BasicObjects, ListsFromOneProperty)
{
    auto coll = Coll({"Alpha", "beta", "ALPHA", "Gämse"});
    // Each value ends with CR LF, the last one included. An empty collection gives the empty text.
    EXPECT_EQ(coll->GetListStringOnProperty(QStringLiteral("KIND")), "Alpha\r\nbeta\r\nALPHA\r\nGämse\r\n");
    TCollection_BasicObjects empty(QStringLiteral("e"));
    EXPECT_EQ(empty.GetListStringOnProperty(QStringLiteral("KIND")), "");

    TStringList list;
    list.Add(QStringLiteral("old"));
    // The list is cleared first, so "old" is gone, and each line carries its object.
    coll->GetListOnProperty(QStringLiteral("KIND"), &list);
    EXPECT_EQ(Texts(list), QStringList({"Alpha", "beta", "ALPHA", "Gämse"}));
    EXPECT_EQ(list.Objects(2), coll->At(2));

    // The filter is a case-insensitive substring test that also folds Ä and ä, so "GÄ" finds
    // "Gämse". An empty filter yields nothing.
    coll->GetListOnProperty(QStringLiteral("KIND"), QStringLiteral("LPH"), &list);
    EXPECT_EQ(Texts(list), QStringList({"Alpha", "ALPHA"}));
    coll->GetListOnProperty(QStringLiteral("KIND"), QStringLiteral("GÄ"), &list);
    EXPECT_EQ(Texts(list), QStringList({"Gämse"}));
    EXPECT_EQ(list.Objects(0), coll->At(3));
    coll->GetListOnProperty(QStringLiteral("KIND"), QString(), &list);
    EXPECT_EQ(list.Count(), 0);

    // Values that differ only in case are listed once, in their first spelling, and no objects are
    // attached.
    coll->GetUniqueListOnProperty(QStringLiteral("KIND"), &list);
    EXPECT_EQ(Texts(list), QStringList({"Alpha", "beta", "Gämse"}));
    EXPECT_EQ(list.Objects(0), nullptr);
}

TEST_F(BasicObjects, ListOfSubObjectsAndChangedTexts)
{
    TCollection_BasicObjects coll(QStringLiteral("c"));
    for (const char* kid : {"k1", "k2"}) {
        auto* parent = new TTestDomain(QStringLiteral("tab"), FStructure.get());
        parent->Kids()->Insert(Obj(QString::fromUtf8(kid)));
        coll.Insert(parent);
    }
    coll.Insert(Obj(QStringLiteral("plain")));
    TStringList list;
    list.Add(QStringLiteral("kept"));
    // Appends after existing lines, one per object in each sub-collection, and skips objects that
    // have none. Each line carries the sub-object.
    coll.GetListOnPropertyOfSubObject(QStringLiteral("kids"), QStringLiteral("KIND"), &list);
    EXPECT_EQ(Texts(list), QStringList({"kept", "k1", "k2"}));
    EXPECT_EQ(list.Objects(1), static_cast<TTestDomain*>(coll.At(0))->Kids()->At(0));

    auto codes = Coll({"a", "b"});
    codes->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
    TStringList names;
    names.AddObject(QStringLiteral("A"), codes->At(1));
    names.Add(QStringLiteral("z"));
    // The entry "A" matches the object with KIND "a", ignoring case, so its text becomes that
    // object's COUNT. "z" matches nothing and stays. Entries keep their own objects.
    codes->ChangeListOnProperty(QStringLiteral("KIND"), QStringLiteral("COUNT"), &names);
    EXPECT_EQ(Texts(names), QStringList({"1", "z"}));
    EXPECT_EQ(names.Objects(0), codes->At(1)) << "the entry keeps its object";
}

TEST_F(BasicObjects, GetItems)
{
    struct Case {
        std::initializer_list<const char*> Kinds;
        bool DupIgnore;
        bool Sort;
        QStringList Expected;
        bool WithObjects;
    };
    // DupIgnore drops duplicates ignoring case and keeps the first spelling. With Sort, duplicates
    // go even when DupIgnore is false, and no objects are attached. In each case the old line is
    // dropped and the updates are balanced.
    const Case cases[] = {
        {{"x", "x", "y"}, true, false, {"x", "y"}, true},
        {{"x", "X", "y"}, true, false, {"x", "y"}, true},  // the list compares case-insensitively
        {{"x", "x", "y"}, false, false, {"x", "x", "y"}, true},
        {{"b", "a", "B"}, false, true, {"a", "b"}, false},
        {{}, true, true, {}, false},
    };
    for (const Case& c : cases) {
        auto coll = Coll(c.Kinds);
        TStringList items;
        items.Add(QStringLiteral("old"));
        coll->GetItems(&items, QStringLiteral("KIND"), c.DupIgnore, c.Sort);
        EXPECT_EQ(Texts(items), c.Expected);
        EXPECT_EQ(items.UpdateCount(), 0);
        if (items.Count() > 0) {
            EXPECT_EQ(items.Objects(0) != nullptr, c.WithObjects);
        }
    }
    auto coll = Coll({"x"});
    TStringList items;
    coll->GetItems(&items, QStringLiteral("NOPE"), false, false);
    EXPECT_EQ(items.Count(), 0) << "objects without the property add nothing";
}

TEST_F(BasicObjects, GetPropertyContentQuery)
{
    auto coll = Coll({"a'b", "", "c"});
    const char* counts[] = {"3", "", "5"};
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(counts[i]));
    // Objects are visited from last to first and empty values are skipped, so COUNT values 3, ""
    // and 5 give IDENT=5 OR IDENT=3. Text values are quoted, with each ' doubled.
    EXPECT_EQ(coll->GetPropertyContentQuery(QStringLiteral("COUNT")), "IDENT=5 OR IDENT=3");
    EXPECT_EQ(coll->GetPropertyContentQuery(QStringLiteral("KIND")), "IDENT='c' OR IDENT='a''b'");
    // A value that does not read as a number is quoted as text, whatever it contains.
    coll->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1 OR 1=1"));
    EXPECT_EQ(coll->GetPropertyContentQuery(QStringLiteral("COUNT")), "IDENT=5 OR IDENT='1 OR 1=1'");
    // A missing property or an empty collection gives the empty text.
    EXPECT_EQ(coll->GetPropertyContentQuery(QStringLiteral("NOPE")), "");
    TCollection_BasicObjects empty(QStringLiteral("e"));
    EXPECT_EQ(empty.GetPropertyContentQuery(QStringLiteral("COUNT")), "");
}

// ---------------------------------------------------------------- formatted lines

TEST_F(BasicObjects, GetListFormatString)
{
    auto coll = Coll({"a", "bb"});
    coll->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
    coll->At(1)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("2"));
    TStringList list;
    // Each call replaces the list, one line per object, and each line carries its object.
    coll->GetListFormatString(QStringLiteral("<%s>"), QStringLiteral("KIND"), &list);
    EXPECT_EQ(Texts(list), QStringList({"<a>", "<bb>"}));
    EXPECT_EQ(list.Objects(1), coll->At(1));
    // Width and "-" pad as in printf: %-3s gives "a  " and "bb ".
    coll->GetListFormatString(QStringLiteral("%-3s|%s"), QStringLiteral("KIND"), QStringLiteral("COUNT"), &list);
    EXPECT_EQ(Texts(list), QStringList({"a  |1", "bb |2"}));
    // "%n:s" picks the nth property by index, so the third property, IDENT, comes first and is
    // empty here. %% yields a single %.
    coll->GetListFormatString(QStringLiteral("%2:s %1:s %0:s %%"), QStringLiteral("KIND"), QStringLiteral("COUNT"),
                              QStringLiteral("IDENT"), &list);
    EXPECT_EQ(Texts(list), QStringList({" 1 a %", " 2 bb %"}));
    // Width pads on the left and precision cuts: %3s gives "  a", and %.1s gives "b" from "bb".
    coll->GetListFormatString(QStringLiteral("%3s.%.1s"), QStringLiteral("KIND"), QStringLiteral("KIND"), &list);
    EXPECT_EQ(Texts(list), QStringList({"  a.a", " bb.b"}));

    // Each of these is refused with EConvertError: a type other than s, more placeholders than
    // properties, a lone %, a * width, and a width without a type.
    for (const char* bad : {"%d", "%s %s", "%", "%*s", "%5"})
        EXPECT_THROW(coll->GetListFormatString(QString::fromUtf8(bad), QStringLiteral("KIND"), &list), EConvertError)
            << bad;
}

TEST_F(BasicObjects, GetFormatstringList)
{
    auto coll = Coll({"a", "b"});
    coll->At(0)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("1.50"));
    coll->At(1)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("2000.00"));
    TStringList list;
    list.Add(QStringLiteral("old"));
    // AMOUNT is printed in German notation (1,50 and 2.000,00). After a blank line, the sum line
    // gets the sum of AMOUNT and the KIND of the last object. The sum 1.5 + 2000.0 = 2001.5 is
    // also returned.
    const double sum = coll->GetFormatstringList(QStringLiteral("%s: %s"), Lines({"KIND", "AMOUNT"}).get(), &list,
                                                 QStringLiteral("Summe %s (%s)"), QStringLiteral("AMOUNT"),
                                                 QStringLiteral("KIND"));
    EXPECT_DOUBLE_EQ(sum, 2001.5);
    EXPECT_EQ(Texts(list), QStringList({"a: 1,50", "b: 2.000,00", "", "Summe 2.001,50 (b)"}));

    TCollection_BasicObjects empty(QStringLiteral("e"));
    // With no objects the sum is 0 and the KIND part is empty. The old lines are replaced by the
    // blank line and "0,00|".
    EXPECT_EQ(empty.GetFormatstringList(QStringLiteral("%s"), nullptr, &list, QStringLiteral("%s|%s"),
                                        QStringLiteral("AMOUNT"), QStringLiteral("KIND")),
              0);
    EXPECT_EQ(Texts(list), QStringList({"", "0,00|"}));
    // With no property named for the second placeholder, it stays in the text as %s.
    empty.GetFormatstringList(QStringLiteral("%s"), nullptr, &list, QStringLiteral("%s|%s"),
                              QStringLiteral("AMOUNT"), QString());
    EXPECT_EQ(Texts(list), QStringList({"", "0,00|%s"}));
}

// ---------------------------------------------------------------- list view

TEST_F(BasicObjects, GetListviewFillsColumnsByCaption)
{
    auto coll = Coll({"a", "b"});
    coll->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
    coll->At(1)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("2.00"));
    TMemoryListView view;
    for (const char* caption : {"KIND", "", "NOPE", "COUNT", "AMOUNT"})
        view.AddColumn(QString::fromUtf8(caption), 50);
    view.AddRow(QStringLiteral("old"));
    // Column captions name the properties. The first column gives each row's caption, and the new
    // rows replace "old".
    coll->GetListview(&view);
    ASSERT_EQ(view.ItemCount(), 2);
    EXPECT_EQ(view.ItemCaption(0), "a");
    // Skipped columns add no sub-item: later values move left.
    ASSERT_EQ(view.SubItemCount(0), 2);
    // COUNT lands in sub-item 0 and AMOUNT in 1, since the empty and unknown captions were
    // skipped. A missing property reads as "", and AMOUNT keeps its stored text "2.00".
    EXPECT_EQ(view.SubItem(0, 0), "1");
    EXPECT_EQ(view.SubItem(0, 1), "");
    EXPECT_EQ(view.SubItem(1, 1), "2.00");
    EXPECT_EQ(view.ItemData(1), coll->At(1));
    // The whole fill runs in one update batch, and the update count returns to 0.
    EXPECT_EQ(view.UpdateBatches(), 1);
    EXPECT_EQ(view.UpdateCount(), 0);

    TMemoryListView noCaption;
    noCaption.AddColumn(QString(), 10);
    noCaption.AddColumn(QStringLiteral("KIND"), 10);
    // The first column stays the caption column even with an empty caption, so the caption is
    // empty and KIND becomes sub-item 0.
    coll->GetListview(&noCaption);
    EXPECT_EQ(noCaption.ItemCaption(0), "");
    EXPECT_EQ(noCaption.SubItem(0, 0), "a");
}

// ---------------------------------------------------------------- identifiers

TEST_F(BasicObjects, GetFirstFreeIdent)
{
    struct Case {
        std::initializer_list<const char*> Idents;
        const char* Mask;
        int Expected;
    };
    // Identifiers that match the mask, ignoring case and allowing ? and *, yield the next number
    // after the highest one found. Here 03 and 11x give 12, while BP_2015_08_40 and XX_1 do not
    // match. An empty collection gives 1.
    const Case cases[] = {
        {{"BP_2015_07_03", "BP_2015_07_11x", "BP_2015_08_40"}, "BP_2015_07_*", 12},
        {{"bp_2015_07_05_extra"}, "BP_2015_07_*", 6},
        {{"BP_2015_07_05"}, "BP_2015_0?_*", 6},
        {{"XX_1", "BP_2015_07_09"}, "BP_*", 10},
        {{}, "*", 1},
        {{"a_b_c_1"}, "a*", 2},
    };
    for (const Case& c : cases) {
        auto coll = Coll(c.Idents);
        EXPECT_EQ(coll->GetFirstFreeIdent(QStringLiteral("KIND"), QString::fromUtf8(c.Mask)), c.Expected) << c.Mask;
    }
    auto bad = Coll({"BP_2015_07"});
    // This matching identifier raises EConvertError instead of yielding a number.
    EXPECT_THROW(bad->GetFirstFreeIdent(QStringLiteral("KIND"), QStringLiteral("BP*")), EConvertError);
}

TEST_F(BasicObjects, GetNextIDPerDate)
{
    auto coll = Coll({"a", "b", "c"});
    const char* stamps[] = {"01.02.2015 10:00:00:000", "01.02.2015 10:00:00:000", "01.02.2015 11:00:00:000"};
    const char* counts[] = {"4", "7", "9"};
    for (int i = 0; i < 3; ++i) {
        coll->At(i)->SetPropertyByName(QStringLiteral("STAMP"), QString::fromUtf8(stamps[i]));
        coll->At(i)->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(counts[i]));
    }
    const TDateTime ten = EncodeDateTime(2015, 2, 1, 10, 0, 0, 0);
    // Only the two objects stamped exactly 10:00 count, so the higher of COUNT 4 and 7 gives 8.
    // Midnight of the same day matches none and gives 1.
    EXPECT_EQ(coll->GetNextIDPerDate(QStringLiteral("STAMP"), QStringLiteral("COUNT"), ten), 8);
    EXPECT_EQ(coll->GetNextIDPerDate(QStringLiteral("STAMP"), QStringLiteral("COUNT"), EncodeDate(2015, 2, 1)), 1)
        << "the time of day counts";
}

// ---------------------------------------------------------------- conditions

TEST_F(BasicObjects, FindingByCondition)
{
    auto coll = Coll({"A", "B", "A"});
    coll->At(0)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
    coll->At(2)->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("3"));
    TStringList none;
    // An empty or null condition list matches every object, and GetObjectForCondition then returns
    // the first.
    EXPECT_EQ(coll->CountForCondition(&none), 3);
    EXPECT_EQ(coll->CountForCondition(nullptr), 3);
    EXPECT_EQ(coll->CountForCondition(Lines({"KIND=A"}).get()), 2);
    EXPECT_EQ(coll->GetObjectForCondition(&none), coll->At(0));
    EXPECT_EQ(coll->GetObjectForCondition(QStringLiteral("KIND=B")), coll->At(1));
    EXPECT_EQ(coll->GetObjectForCondition(QStringLiteral("KIND=C")), nullptr);
    EXPECT_EQ(coll->GetLastObjectForCondition(Lines({"KIND=A"}).get()), coll->At(2));
    EXPECT_EQ(coll->GetLastObjectForCondition(Lines({"KIND=Q"}).get()), nullptr);
    EXPECT_TRUE(coll->HasObjectForCondition(QStringLiteral("KIND=B")));
    // Every line must hold. B has no COUNT of 1, so nothing matches.
    EXPECT_FALSE(coll->HasObjectForCondition(Lines({"KIND=B", "COUNT=1"}).get()));
    // Gives the value of the first match, or an invalid QVariant when nothing matches.
    EXPECT_EQ(coll->GetValueForCondition(QStringLiteral("KIND=A"), QStringLiteral("COUNT")).toInt(), 1);
    EXPECT_FALSE(coll->GetValueForCondition(QStringLiteral("KIND=Z"), QStringLiteral("COUNT")).isValid());

    coll->At(0)->Changed = false;
    coll->At(2)->Changed = false;
    // Only the matching object changes and is marked Changed. A condition that matches nothing
    // changes no object.
    coll->ChangeValueForCondition(QStringLiteral("COUNT=3"), QStringLiteral("KIND"), QStringLiteral("Z"));
    EXPECT_EQ(coll->At(2)->GetPropertyByName(QStringLiteral("KIND")), "Z");
    EXPECT_TRUE(coll->At(2)->Changed);
    EXPECT_FALSE(coll->At(0)->Changed);
    coll->ChangeValueForCondition(QStringLiteral("COUNT=99"), QStringLiteral("KIND"), QStringLiteral("Y"));

    TCollection_BasicObjects empty(QStringLiteral("e"));
    EXPECT_EQ(empty.GetObjectForCondition(&none), nullptr);
}

TEST_F(BasicObjects, DeleteForConditionFreesMatches)
{
    TCounter counter;
    FCounter = &counter;
    auto coll = Coll({"A", "A", "B", "A"});
    // The three matches are owned, so each is freed, and only B is left.
    coll->DeleteForCondition(QStringLiteral("KIND=A"));
    EXPECT_EQ(Kinds(*coll), QStringList({"B"}));
    EXPECT_EQ(counter.Destroyed, 3);
}

TEST_F(BasicObjects, ConditionErrorStopsWhereItIs)
{
    auto coll = Coll({"A", "B", "C"});
    coll->At(0)->SetPropertyByName(QStringLiteral("DATUM"), QStringLiteral("01.02.2015"));
    coll->At(2)->SetPropertyByName(QStringLiteral("DATUM"), QStringLiteral("01.02.2015"));
    // The second object has no date: the condition raises there.
    EXPECT_THROW(coll->DeleteForCondition(QStringLiteral("DATUM=01.02.2015")), EConvertError);
    EXPECT_EQ(Kinds(*coll), QStringList({"B", "C"}));
    TCollection_BasicObjects sel(QStringLiteral("sel"));
    // B is now first and raises at once, so the selection stays empty.
    EXPECT_THROW(coll->GetObjectCollectionForCondition(QStringLiteral("DATUM=01.02.2015"), &sel), EConvertError);
    EXPECT_EQ(sel.Count(), 0);
}

// ---------------------------------------------------------------- sums

TEST_F(BasicObjects, SummaryForCondition)
{
    auto coll = Coll({"A", "B", "A"});
    const char* amounts[] = {"1.50", "", "2"};
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("AMOUNT"), QString::fromUtf8(amounts[i]));
    // An empty AMOUNT counts as 0: 1.50 + 0 + 2 = 3.5. The B object alone sums to 0.
    EXPECT_DOUBLE_EQ(coll->SummaryForCondition(nullptr, QStringLiteral("AMOUNT")), 3.5);
    EXPECT_DOUBLE_EQ(coll->SummaryForCondition(Lines({"KIND=B"}).get(), QStringLiteral("AMOUNT")), 0);
    EXPECT_DOUBLE_EQ(coll->SummaryForCondition(Lines({"KIND=A"}).get(), QStringLiteral("AMOUNT")), 3.5);
    // A value that is not a number, or a property the objects lack, raises EConvertError.
    EXPECT_THROW(coll->SummaryForCondition(nullptr, QStringLiteral("KIND")), EConvertError);
    EXPECT_THROW(coll->SummaryForCondition(nullptr, QStringLiteral("NOPE")), EConvertError);
}

TEST_F(BasicObjects, NestedSummaryOverSubCollections)
{
    TCollection_BasicObjects coll(QStringLiteral("c"));
    auto* parent = new TTestDomain(QStringLiteral("tab"), FStructure.get());
    parent->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("P"));
    const std::pair<const char*, const char*> rows[] = {{"2", "10.00"}, {"3", "0.50"}};
    for (const auto& [count, amount] : rows)
        parent->Kids()->Insert(Obj(QStringLiteral("k"), {{"COUNT", count}, {"AMOUNT", amount}}));
    coll.Insert(parent);
    coll.Insert(Obj(QStringLiteral("P")));  // no sub-collection: contributes nothing
    const QString kids = QStringLiteral("kids");
    // For each outer match, the sub-objects add COUNT times AMOUNT: 2 × 10.00 + 3 × 0.50 = 21.5.
    // The inner condition COUNT=3 leaves 1.5. A parent without a sub-collection adds nothing.
    EXPECT_DOUBLE_EQ(coll.SummaryForCondition(Lines({"KIND=P"}).get(), nullptr, kids, QStringLiteral("COUNT"),
                                              QStringLiteral("AMOUNT")),
                     21.5);
    EXPECT_DOUBLE_EQ(coll.SummaryForCondition(Lines({"KIND=P"}).get(), Lines({"COUNT=3"}).get(), kids,
                                              QStringLiteral("COUNT"), QStringLiteral("AMOUNT")),
                     1.5);
    EXPECT_DOUBLE_EQ(coll.SummaryForCondition(nullptr, nullptr, kids, QStringLiteral("COUNT"), QStringLiteral("AMOUNT")),
                     21.5);
    // An outer condition that matches nothing gives 0.
    EXPECT_DOUBLE_EQ(coll.SummaryForCondition(Lines({"KIND=Q"}).get(), nullptr, kids, QStringLiteral("COUNT"),
                                              QStringLiteral("AMOUNT")),
                     0);
}

TEST_F(BasicObjects, SummaryForCategoryAddsOntoTheCategories)
{
    auto data = Coll({"x", "Y", "x", "unknown"});
    const char* amounts[] = {"1.25", "2.00", "3.00", "100.00"};
    for (int i = 0; i < 4; ++i)
        data->At(i)->SetPropertyByName(QStringLiteral("AMOUNT"), QString::fromUtf8(amounts[i]));
    auto categories = Coll({"X", "y"});
    for (int i = 0; i < 2; ++i)
        categories->At(i)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("0.00"));
    // Each data object adds its AMOUNT to the category whose KIND equals its own, ignoring case. X
    // gets 1.25 + 3.00 = 4.25, y gets 2.00, and "unknown" is dropped.
    data->SummaryForCategory(QStringLiteral("KIND"), QStringLiteral("AMOUNT"), categories.get());
    EXPECT_EQ(Kinds(*categories, "AMOUNT"), QStringList({"4.25", "2.00"}));
    // The sums add onto the categories' current values, so a second call doubles them to 8.50 and
    // 4.00.
    data->SummaryForCategory(QStringLiteral("KIND"), QStringLiteral("AMOUNT"), categories.get());
    EXPECT_EQ(Kinds(*categories, "AMOUNT"), QStringList({"8.50", "4.00"}));
}

TEST_F(BasicObjects, FirstLastDate)
{
    auto coll = Coll({"a", "b", "c"});
    const char* dates[] = {"05.03.2015", "01.02.2015", "31.12.2015"};
    for (int i = 0; i < 3; ++i)
        coll->At(i)->SetPropertyByName(QStringLiteral("DATUM"), QString::fromUtf8(dates[i]));
    TDateTime first = -1, last = -1;
    // Gives the earliest and latest dates: 01.02.2015 and 31.12.2015.
    coll->FirstLastDate(QStringLiteral("DATUM"), first, last);
    EXPECT_EQ(first, EncodeDate(2015, 2, 1));
    EXPECT_EQ(last, EncodeDate(2015, 12, 31));

    coll->At(1)->SetPropertyByName(QStringLiteral("DATUM"), QString());
    // An empty date reads as 0 and thus becomes the earliest.
    coll->FirstLastDate(QStringLiteral("DATUM"), first, last);
    EXPECT_EQ(first, 0) << "an empty date reads 0";

    TCollection_BasicObjects empty(QStringLiteral("e"));
    // With no objects both results are set to 0, replacing the -1 passed in.
    empty.FirstLastDate(QStringLiteral("DATUM"), first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

// ---------------------------------------------------------------- report

TEST_F(BasicObjects, GetReportList2)
{
    auto coll = Coll({"a", "b", "c"});
    const std::pair<const char*, const char*> rows[] = {{"Neuerwerb", "100"}, {"Wartung", "50"}, {"neuerwerb", "50"}};
    for (int i = 0; i < 3; ++i) {
        coll->At(i)->SetPropertyByName(QStringLiteral("KIND"), QString::fromUtf8(rows[i].first));
        coll->At(i)->SetPropertyByName(QStringLiteral("AMOUNT"), QString::fromUtf8(rows[i].second));
    }
    TStringList report;
    report.Add(QStringLiteral("Kopf"));
    double JS = 1, JN = 0, JU = 0, JW = 0, JL = 0, JO = 0;
    // Trace: Neuerwerb 100 goes to the first column, Wartung 50 to the third, and neuerwerb 50 to
    // the fifth. The sum is 200, and the shares are 50, 0, 25, 0 and 25 %. The line is appended
    // after "Kopf".
    coll->GetReportList2(&report, QStringLiteral("AMOUNT"), QStringLiteral("KIND"), JS, JN, JU, JW, JL, JO);
    const QString line = QStringLiteral("100,00|0,00|50,00|0,00|50,00|200,00|50,00 %|0,00 %|25,00 %|0,00 %|25,00 %");
    EXPECT_EQ(Texts(report), QStringList({"Kopf", line}));
    // The six totals passed by reference grow by this call's column values. JS, for example, grows
    // from 1 to 201 by the sum.
    EXPECT_EQ(JS, 201);
    EXPECT_EQ(JN, 100);
    EXPECT_EQ(JU, 0);
    EXPECT_EQ(JW, 50);
    EXPECT_EQ(JL, 0);
    EXPECT_EQ(JO, 50) << "lower-case neuerwerb counts as other";

    // A second call appends the same line again and adds to the totals once more.
    coll->GetReportList2(&report, QStringLiteral("AMOUNT"), QStringLiteral("KIND"), JS, JN, JU, JW, JL, JO);
    EXPECT_EQ(Texts(report), QStringList({"Kopf", line, line}));
    EXPECT_EQ(JS, 401);
    EXPECT_EQ(JO, 100);

    TCollection_BasicObjects empty(QStringLiteral("e"));
    empty.GetReportList2(&report, QStringLiteral("AMOUNT"), QStringLiteral("KIND"), JS, JN, JU, JW, JL, JO);
    // With a sum of 0, the percentage fields stay empty.
    EXPECT_EQ(report.Strings(3), "0,00|0,00|0,00|0,00|0,00|0,00|||||");
    EXPECT_EQ(JS, 401);

    auto big = Coll({"Update", "Leistung"});
    big->At(0)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("1234.5"));
    big->At(1)->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("1234567"));
    big->GetReportList2(&report, QStringLiteral("AMOUNT"), QStringLiteral("KIND"), JS, JN, JU, JW, JL, JO);
    // Update goes to the second column and Leistung to the fourth. 1234567 and the sum 1235801.5
    // are printed in exponent form, while 1234,50 is not. The shares are 0,10 and 99,90 %.
    EXPECT_EQ(report.Strings(4),
              "0,00|1234,50|0,00|1,23457E+06|0,00|1,23580E+06|0,00 %|0,10 %|0,00 %|99,90 %|0,00 %");
}

}  // namespace
