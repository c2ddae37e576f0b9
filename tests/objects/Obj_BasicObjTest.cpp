// The generic data object: construction from a structure, values by name and
// position, Changed, copies with sub-collections (class kept, freed once),
// comparisons, condition lines, format slots, SQL fragments and the
// user-locale helpers.
#include "Obj_BasicObjTestSupport.h"

#include "common/DateUtils.h"
#include "objects/DBO_CORE.h"
#include "objects/Obj_TableDataRecord.h"
#include "objects/ObjectErrors.h"

#include <typeinfo>

using namespace objtest;

namespace {

// Fixture for most tests here: each test gets the German locale pinned by the base class and a
// fresh seven-column standard structure (IDENT, KIND, COUNT, AMOUNT, DATUM, STAMP, FLAG), so
// expected texts such as "1.234,50" and "01.02.15" below depend on that locale.
class BasicObj : public GermanLocale {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the locale is already German when the structure and any
        // object are built; the base TearDown restores the previous default.
        GermanLocale::SetUp();
        FStructure = StandardStructure();
    }
    // Objects get only a raw pointer to FStructure, which the fixture owns, so every object made
    // here must be gone before the fixture is torn down; returning a unique_ptr frees it at the
    // end of the test body.
    std::unique_ptr<TKUO_BasicObj> NewObj() const
    {
        return std::make_unique<TKUO_BasicObj>(QStringLiteral("tab"), FStructure.get());
    }
    std::unique_ptr<TDBO_TableStructureEntries> FStructure;
};

// ---------------------------------------------------------------- construction

TEST_F(BasicObj, CreateMirrorsTheStructure)
{
    // Column B carries decimals 2, option bits 3 and default "X"; MakeStructure derives the long
    // name "Lang B" from the short one.
    auto s = MakeStructure({{"A", 'C'}, {"B", 'N', 2, 3, "X"}});
    TKUO_BasicObj obj(QStringLiteral("T1"), s.get());
    ASSERT_EQ(obj.Properties()->Count(), 2);
    const TKUO_Property* b = obj.Properties()->At(1);
    EXPECT_EQ(b->Desc, "B");
    // Name comes from the structure's long name, Desc from the short one.
    EXPECT_EQ(b->Name, "Lang B");
    EXPECT_EQ(b->Typ, "N");
    EXPECT_EQ(b->Dec, 2);
    EXPECT_EQ(b->Opt, 3);
    EXPECT_EQ(b->Value, "X");  // the default text is the starting value
    EXPECT_EQ(obj.Properties()->At(0)->Value, "");
    // A freshly built object counts as unchanged, has no Name of its own and takes TabDesc from
    // the constructor argument.
    EXPECT_FALSE(obj.Changed);
    EXPECT_TRUE(obj.Name.isEmpty());
    EXPECT_EQ(obj.TabDesc(), "T1");
    // A plain object owns no sub-collections, so both the list and a lookup by name yield null.
    EXPECT_EQ(obj.Collections(), nullptr);
    EXPECT_EQ(obj.GetCollection(QStringLiteral("kids")), nullptr);
}

TEST_F(BasicObj, NullStructureGivesAnEmptyBag)
{
    // A null structure is accepted and yields an object with no properties, whose SQL set fragment
    // is the empty string.
    TKUO_BasicObj obj(QStringLiteral("T"), nullptr);
    EXPECT_EQ(obj.Properties()->Count(), 0);
    EXPECT_EQ(obj.SQLSet(), "");
}

TEST_F(BasicObj, InitStructureEmptyAndClear)
{
    auto obj = NewObj();
    obj->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("x"));
    obj->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("5"));
    obj->SetPropertyByName(QStringLiteral("FLAG"), QStringLiteral("true"));
    // Clear resets each value by its type: the text KIND "x" becomes "", the number COUNT "5"
    // becomes "0", and the boolean FLAG keeps "true".
    obj->Clear();
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("KIND")), "");
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("COUNT")), "0");
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("FLAG")), "true");

    auto other = MakeStructure({{"Z", 'C'}});
    // InitStructure drops the previous properties and builds one per column of the new structure,
    // so only Z remains and KIND is gone.
    obj->InitStructure(other.get());
    EXPECT_EQ(obj->Properties()->Count(), 1);
    EXPECT_FALSE(obj->HasProperty(QStringLiteral("KIND")));
    // Empty removes every property, leaving a count of zero.
    obj->Empty();
    EXPECT_EQ(obj->Properties()->Count(), 0);
}

// ---------------------------------------------------------------- values

TEST_F(BasicObj, SetPropertyByNameSetsChangedOnlyOnChange)
{
    auto obj = NewObj();
    // A null QString equals KIND's empty starting text, so nothing changes and Changed stays
    // false.
    obj->SetPropertyByName(QStringLiteral("KIND"), QString());
    EXPECT_FALSE(obj->Changed) << "same text stored again";
    // An unknown name is silently ignored rather than raising an error.
    obj->SetPropertyByName(QStringLiteral("NOPE"), QStringLiteral("x"));
    EXPECT_FALSE(obj->Changed) << "unknown name";
    // ValueList joins one "Desc=Value" line per property in structure order with CRLF and no
    // trailing separator; all seven are still empty, so neither call above stored anything.
    EXPECT_EQ(obj->ValueList(), QStringLiteral("IDENT=\r\nKIND=\r\nCOUNT=\r\nAMOUNT=\r\nDATUM=\r\nSTAMP=\r\nFLAG="));
    obj->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("abc"));
    EXPECT_TRUE(obj->Changed);
    // The first real change sets Changed and stores the text.
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("KIND")), "abc");
    // Stored unchanged, no conversion by type.
    obj->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("x1"));
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("COUNT")), "x1");
}

TEST_F(BasicObj, GetPropertyByNameWithType)
{
    auto obj = NewObj();
    QString typ = QStringLiteral("keep");
    // The two-argument overload writes the type code only for a known name; for an unknown one the
    // caller's string keeps its previous content.
    obj->GetPropertyByName(QStringLiteral("NOPE"), typ);
    EXPECT_EQ(typ, "keep");
    obj->GetPropertyByName(QStringLiteral("AMOUNT"), typ);
    EXPECT_EQ(typ, "N");
    EXPECT_TRUE(obj->HasProperty(QStringLiteral("AMOUNT")));
    EXPECT_FALSE(obj->HasProperty(QStringLiteral("amount"))) << "names compare case-sensitively";
    // PropertyHasValue is false for AMOUNT because its starting value is the empty default text.
    EXPECT_FALSE(obj->PropertyHasValue(QStringLiteral("AMOUNT")));
}

TEST_F(BasicObj, SetPropertyByIndex)
{
    auto obj = NewObj();
    // Positions are zero-based in structure order, so index 1 is KIND; setting by index marks the
    // object changed just as setting by name does.
    obj->SetPropertyByIndex(1, QStringLiteral("k"));
    EXPECT_TRUE(obj->Changed);
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("KIND")), "k");
    // The bag has seven properties, so 7 is one past the end; both it and -1 raise EListError.
    EXPECT_THROW(obj->SetPropertyByIndex(7, QStringLiteral("x")), EListError);
    EXPECT_THROW(obj->SetPropertyByIndex(-1, QStringLiteral("x")), EListError);
}

TEST_F(BasicObj, AssignCopiesValuesByPosition)
{
    auto a = NewObj();
    auto b = NewObj();
    b->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("B"));
    b->Name = QStringLiteral("bee");
    // Assign copies values only: Changed stays false and Name stays empty on the target.
    a->Assign(b.get());
    EXPECT_EQ(a->GetPropertyByName(QStringLiteral("KIND")), "B");
    EXPECT_FALSE(a->Changed);
    EXPECT_TRUE(a->Name.isEmpty());
    // A null source leaves the target as it was.
    a->Assign(nullptr);
    EXPECT_EQ(a->GetPropertyByName(QStringLiteral("KIND")), "B");

    auto shortStructure = MakeStructure({{"X", 'C'}});
    TKUO_BasicObj small(QStringLiteral("tab"), shortStructure.get());
    small.SetPropertyByName(QStringLiteral("X"), QStringLiteral("first"));
    // The source has one property and the target seven; copying goes position by position, so
    // IDENT receives "first" before the missing second position raises EListError.
    EXPECT_THROW(a->Assign(&small), EListError);
    EXPECT_EQ(a->GetPropertyByName(QStringLiteral("IDENT")), "first") << "values before the error stay copied";
}

TEST_F(BasicObj, RecordsInAndOut)
{
    auto obj = NewObj();
    obj->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("k"));
    obj->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("1.50"));
    // The argument 3 is the record id; the record starts with no data entries.
    TQXO_DF_DataRecord out(3);
    // Only non-empty values are written, each under its column index in the structure: KIND at 1
    // and AMOUNT at 3, giving two entries.
    obj->SetObj2Liste(FStructure.get(), &out);
    EXPECT_EQ(out.Data()->Count(), 2) << "empty values leave no entry";
    EXPECT_EQ(out.GetStringValue(1), "k");
    EXPECT_EQ(out.GetStringValue(3), "1.50");

    TDBO_TableDataRecord in;
    in.SetStringValue(2, QStringLiteral("42"));
    // Every property is read from its column index; COUNT sits at column 2, and KIND at column 1
    // has no entry, so its earlier "k" is replaced by "".
    obj->SetListe2Obj(FStructure.get(), &in);
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("COUNT")), "42");
    EXPECT_EQ(obj->GetPropertyByName(QStringLiteral("KIND")), "") << "absent columns read empty";
}

// ---------------------------------------------------------------- copies and sub-collections

TEST_F(BasicObj, CreateAssignKeepsClassAndCopiesSubCollections)
{
    TCounter counter;
    // InitRuntimeCalls is a static shared across tests and must be reset before counting here.
    TTestDomain::InitRuntimeCalls = 0;
    TTestDomain source(QStringLiteral("dom"), FStructure.get());
    // The TTestDomain constructor calls InitRuntime once, creating the "kids" and "other"
    // collections.
    ASSERT_EQ(TTestDomain::InitRuntimeCalls, 1);
    source.Name = QStringLiteral("src");
    source.SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("K"));
    source.Kids()->Insert(new TCountedObj(&counter, FStructure.get()));
    source.Kids()->At(0)->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("child"));
    source.Kids()->Insert(new TCountedObj(&counter, FStructure.get()));
    // Each TCountedObj raises Alive on construction, including copies, and lowers it on
    // destruction, which lets the test count clones and frees.
    ASSERT_EQ(counter.Alive, 2);

    // CreateAssign returns a new object the caller owns; it goes through Clone, so the copy has
    // the source's dynamic class.
    std::unique_ptr<TKUO_BasicObj> copy(TKUO_BasicObj::CreateAssign(&source));
    // The copy comes from the defaulted copy constructor, which does not call InitRuntime; the
    // sub-collections arrive by copying instead.
    EXPECT_EQ(TTestDomain::InitRuntimeCalls, 1) << "a copy does not run InitRuntime";
    ASSERT_EQ(typeid(*copy), typeid(TTestDomain));
    auto* dom = static_cast<TTestDomain*>(copy.get());
    EXPECT_EQ(dom->Kind(), "K");
    EXPECT_TRUE(copy->Name.isEmpty());
    EXPECT_FALSE(copy->Changed);
    // Name and Changed are not carried over, but TabDesc is.
    EXPECT_EQ(copy->TabDesc(), "dom");
    ASSERT_EQ(copy->Collections()->Count(), 2);
    EXPECT_NE(copy->GetCollection(QStringLiteral("other")), nullptr);
    EXPECT_EQ(copy->GetCollection(QStringLiteral("Other")), nullptr) << "names compare exactly";
    ASSERT_EQ(dom->Kids()->Count(), 2);
    // The copy's collections and their children are new objects, not shared pointers, and each
    // child is cloned with its own class, so Alive rises from 2 to 4.
    EXPECT_NE(dom->Kids(), source.Kids());
    EXPECT_NE(dom->Kids()->At(0), source.Kids()->At(0));
    EXPECT_EQ(typeid(*dom->Kids()->At(0)), typeid(TCountedObj));
    EXPECT_EQ(dom->Kids()->At(0)->GetPropertyByName(QStringLiteral("KIND")), "child");
    EXPECT_EQ(counter.Alive, 4);
    // Equal values and equal children on both sides mean no change.
    EXPECT_FALSE(copy->HasChanges(&source));

    dom->Kids()->At(0)->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("changed"));
    EXPECT_EQ(source.Kids()->At(0)->GetPropertyByName(QStringLiteral("KIND")), "child");
    // Editing a copied child leaves the source child at "child" and is enough to make the parents
    // differ.
    EXPECT_TRUE(copy->HasChanges(&source)) << "a change inside a sub-collection counts";

    copy.reset();
    EXPECT_EQ(counter.Alive, 2);
    // Destroying the copy frees only its own two children: Alive falls from 4 back to 2 and
    // Destroyed is 2.
    EXPECT_EQ(counter.Destroyed, 2) << "each copied child freed exactly once";
    EXPECT_EQ(source.Kids()->Count(), 2);
    // The source's children survive the copy's destruction and stay usable.
    EXPECT_EQ(source.Kids()->At(1)->GetPropertyByName(QStringLiteral("KIND")), "");
}

TEST_F(BasicObj, DestroyingFreesTheWholeTreeOnce)
{
    TCounter counter;
    {
        // Tree: top's "kids" holds a nested domain whose own "kids" holds a counted object, and
        // top's "other" holds a second one; copying top clones both, giving Alive 4.
        TTestDomain top(QStringLiteral("dom"), FStructure.get());
        auto* child = new TTestDomain(QStringLiteral("dom"), FStructure.get());
        child->Kids()->Insert(new TCountedObj(&counter, FStructure.get()));
        top.Kids()->Insert(child);
        top.GetCollection(QStringLiteral("other"))->Insert(new TCountedObj(&counter, FStructure.get()));
        // Leaving the block destroys copy, then top, in reverse order of declaration; every
        // counted object, including those two levels down, must be destroyed exactly once.
        std::unique_ptr<TKUO_BasicObj> copy(TKUO_BasicObj::CreateAssign(&top));
        EXPECT_EQ(counter.Alive, 4);
    }
    EXPECT_EQ(counter.Alive, 0);
    EXPECT_EQ(counter.Destroyed, 4);
}

// Inherits the constructors but not Clone, so a copy made through the base would lose the class.
class TForgetfulDomain : public TKUO_BasicObj {
public:
    using TKUO_BasicObj::TKUO_BasicObj;  // no Clone override
};

TEST_F(BasicObj, CreateAssignRefusesAClassWithoutClone)
{
    TForgetfulDomain obj(QStringLiteral("forget"), FStructure.get());
    // CreateAssign raises EObjectError both for such a class and for a null source instead of
    // returning an object.
    EXPECT_THROW(TKUO_BasicObj::CreateAssign(&obj), EObjectError);
    EXPECT_THROW(TKUO_BasicObj::CreateAssign(nullptr), EObjectError);
    TKUO_BasicObj plain(QStringLiteral("p"), FStructure.get());
    std::unique_ptr<TKUO_BasicObj> copy(TKUO_BasicObj::CreateAssign(&plain));
    // A plain TKUO_BasicObj copies as its own exact class and still has no sub-collections.
    EXPECT_EQ(typeid(*copy), typeid(TKUO_BasicObj));
    EXPECT_EQ(copy->Collections(), nullptr);
}

// A descendant that frees its list in FreeRuntime, as a domain class may.
class TEarlyFreeing : public TTestDomain {
public:
    using TTestDomain::TTestDomain;
    // The destructor frees the runtime lists before the base destructor runs.
    ~TEarlyFreeing() override { FreeRuntime(); }
    // FreeRuntimeCollections frees the lists here, so the base must find nothing left to free
    // again.
    void FreeRuntime() override { FreeRuntimeCollections(); }
};

TEST_F(BasicObj, ListFreedInFreeRuntimeIsNotFreedAgain)
{
    TCounter counter;
    {
        TEarlyFreeing obj(QStringLiteral("e"), FStructure.get());
        obj.Kids()->Insert(new TCountedObj(&counter, FStructure.get()));
    }
    // One child was inserted and Destroyed equals 1, so the base destructor did not free it a
    // second time.
    EXPECT_EQ(counter.Destroyed, 1);
}

// ---------------------------------------------------------------- comparisons

TEST_F(BasicObj, HasChanges)
{
    auto a = NewObj();
    auto b = NewObj();
    // Two fresh objects on the same structure have equal values.
    EXPECT_FALSE(a->HasChanges(b.get()));
    // On the object, comparing with null reports no change; the property bag on its own reports a
    // change for null, as its test shows.
    EXPECT_FALSE(a->HasChanges(nullptr));
    // COUNT "1" against the empty default is a difference.
    b->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("1"));
    EXPECT_TRUE(a->HasChanges(b.get()));

    TTestDomain withLists(QStringLiteral("tab"), FStructure.get());
    // Sub-collections on one side only count as a change, whichever side calls.
    EXPECT_TRUE(withLists.HasChanges(a.get())) << "only one has sub-collections";
    EXPECT_TRUE(a->HasChanges(&withLists));
    TTestDomain other(QStringLiteral("tab"), FStructure.get());
    // Two domains with matching, empty collections compare equal.
    EXPECT_FALSE(withLists.HasChanges(&other));
    other.Kids()->Insert(new TKUO_BasicObj(QStringLiteral("tab"), FStructure.get()));
    // One extra child in the other object's "kids" is a length difference and thus a change.
    EXPECT_TRUE(withLists.HasChanges(&other)) << "sub-collections differ in length";
}

TEST_F(BasicObj, SameTypIdent)
{
    auto a = NewObj();
    auto b = NewObj();
    // SameTypIdent needs equal TabDesc and equal IDENT text.
    a->SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("4"));
    b->SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("4"));
    EXPECT_TRUE(a->SameTypIdent(b.get()));
    b->SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("5"));
    EXPECT_FALSE(a->SameTypIdent(b.get()));
    // TabDesc "TAB" differs from "tab" only in case and still fails, so the table comparison is
    // exact.
    TKUO_BasicObj otherTable(QStringLiteral("TAB"), FStructure.get());
    otherTable.SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("4"));
    EXPECT_FALSE(a->SameTypIdent(&otherTable));
    auto noIdent = MakeStructure({{"X", 'C'}});
    TKUO_BasicObj x1(QStringLiteral("T"), noIdent.get()), x2(QStringLiteral("T"), noIdent.get());
    // With no IDENT column in the structure, two objects of the same TabDesc compare as the same.
    EXPECT_TRUE(x1.SameTypIdent(&x2));
    // A null argument yields false.
    EXPECT_FALSE(x1.SameTypIdent(nullptr));
}

TEST_F(BasicObj, MatchesByExample)
{
    // Each row fills a pattern object and a target object and states whether the target matches.
    struct Case {
        const char* Kind;     // pattern text for KIND ("" = not set)
        const char* Count;    // pattern for COUNT
        const char* Value;    // object's KIND
        const char* ObjCount; // object's COUNT
        bool Expected;
    };
    // Empty pattern values are ignored; "*" stands for any run and "_" for exactly one character;
    // text matching ignores case but is anchored at the start, so "ab*" matches "ABC" but not
    // "xab"; COUNT matches only the same text, so "12" does not match "012".
    const Case cases[] = {
        {"ab*", "", "ABC", "", true},   {"ab*", "", "ab", "", true},    {"ab*", "", "xab", "", false},
        {"a_c", "", "abc", "", true},   {"a_c", "", "ac", "", false},   {"", "12", "x", "12", true},
        {"", "12", "x", "012", false},  {"", "", "anything", "9", true}, {"*", "3", "q", "3", true},
    };
    for (const Case& c : cases) {
        auto pattern = NewObj();
        auto obj = NewObj();
        pattern->SetPropertyByName(QStringLiteral("KIND"), QString::fromUtf8(c.Kind));
        pattern->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(c.Count));
        obj->SetPropertyByName(QStringLiteral("KIND"), QString::fromUtf8(c.Value));
        obj->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(c.ObjCount));
        EXPECT_EQ(obj->Matches(pattern.get()), c.Expected)
            << "pattern " << c.Kind << "/" << c.Count << " object " << c.Value << "/" << c.ObjCount;
    }
    // A pattern with only IDENT set acts like an empty pattern.
    auto identOnly = NewObj();
    identOnly->SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("99"));
    auto obj = NewObj();
    obj->SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("1"));
    EXPECT_TRUE(obj->Matches(identOnly.get())) << "IDENT is never compared";
    auto datePattern = NewObj();
    datePattern->SetPropertyByName(QStringLiteral("DATUM"), QStringLiteral("01.01.2000"));
    // A DATUM pattern is ignored although obj's DATUM is empty.
    EXPECT_TRUE(obj->Matches(datePattern.get())) << "dates are not compared";
}

// ---------------------------------------------------------------- conditions

TEST_F(BasicObj, SatisfiesConditionsTable)
{
    // One row per condition set; every line must hold for SatisfiesConditions to return true, and
    // no lines at all means true.
    struct Case {
        std::initializer_list<const char*> Lines;
        const char* Kind;
        const char* Count;
        const char* Amount;
        const char* Datum;
        bool Expected;
    };
    // Lines read "NAME op value" with op "=", "=<>" (not equal), ">=" or "<=". Numbers accept a
    // decimal comma ("99,5") and read empty or unreadable values as 0; text compares
    // case-sensitively and orders ("C" >= "B"); dates are read in the short German form, so
    // "01.02.15" equals 01.02.2015; %DATE_YEAR(name) compares the year and tolerates a space
    // before ")"; an unknown name reads as empty.
    const Case cases[] = {
        {{}, "A", "1", "1.00", "01.02.2015", true},
        {{"KIND=A", "COUNT=<>0"}, "A", "1", "", "01.02.2015", true},
        {{"KIND=A", "COUNT=<>0"}, "A", "0", "", "01.02.2015", false},
        {{"KIND=A", "COUNT=<>0"}, "B", "1", "", "01.02.2015", false},
        {{"KIND=a"}, "A", "1", "", "01.02.2015", false},  // text is case-sensitive
        {{"AMOUNT>=100"}, "A", "1", "100.00", "01.02.2015", true},
        {{"AMOUNT>=100"}, "A", "1", "150.00", "01.02.2015", true},
        {{"AMOUNT>=100"}, "A", "1", "99.50", "01.02.2015", false},
        {{"AMOUNT<=99,5"}, "A", "1", "99.50", "01.02.2015", true},
        {{"AMOUNT=0"}, "A", "1", "", "01.02.2015", true},  // empty real reads 0
        {{"COUNT<=3"}, "A", "3", "", "01.02.2015", true},
        {{"COUNT<=3"}, "A", "4", "", "01.02.2015", false},
        {{"COUNT=10"}, "A", "10", "", "01.02.2015", true},
        {{"COUNT=0"}, "A", "zz", "", "01.02.2015", true},  // unreadable integer reads 0
        {{"%DATE_YEAR(DATUM)=2015"}, "A", "1", "", "01.02.2015", true},
        {{"%DATE_YEAR(DATUM)=2015"}, "A", "1", "", "31.12.2014", false},
        {{"%DATE_YEAR(DATUM )=<>2015"}, "A", "1", "", "31.12.2014", true},
        {{"%DATE_YEAR(DATUM)>=2015"}, "A", "1", "", "31.12.2014", false},
        {{"%DATE_YEAR(DATUM)<=2015"}, "A", "1", "", "31.12.2014", true},
        {{"DATUM=01.02.15"}, "A", "1", "", "01.02.2015", true},
        {{"DATUM>=01.01.2015"}, "A", "1", "", "01.02.2015", true},
        {{"DATUM<=31.12.2014"}, "A", "1", "", "01.02.2015", false},
        {{"KIND>=B"}, "C", "1", "", "01.02.2015", true},
        {{"KIND<=B"}, "C", "1", "", "01.02.2015", false},
        {{"NOPE="}, "C", "1", "", "01.02.2015", true},  // unknown name: empty value
        {{"NOPE=x"}, "C", "1", "", "01.02.2015", false},
    };
    for (const Case& c : cases) {
        auto obj = NewObj();
        obj->SetPropertyByName(QStringLiteral("KIND"), QString::fromUtf8(c.Kind));
        obj->SetPropertyByName(QStringLiteral("COUNT"), QString::fromUtf8(c.Count));
        obj->SetPropertyByName(QStringLiteral("AMOUNT"), QString::fromUtf8(c.Amount));
        obj->SetPropertyByName(QStringLiteral("DATUM"), QString::fromUtf8(c.Datum));
        // Lines turns the row's texts into a TStringList the caller owns.
        auto lines = Lines(c.Lines);
        EXPECT_EQ(obj->SatisfiesConditions(lines.get()), c.Expected)
            << lines->Text().toStdString() << " on " << c.Kind << "/" << c.Count << "/" << c.Amount << "/"
            << c.Datum;
    }
}

TEST_F(BasicObj, SatisfiesConditionsErrors)
{
    auto obj = NewObj();
    obj->SetPropertyByName(QStringLiteral("DATUM"), QStringLiteral("01.02.2015"));
    // A null list counts as satisfied.
    EXPECT_TRUE(obj->SatisfiesConditions(nullptr));
    // A line with no operator is an EObjectError.
    EXPECT_THROW(obj->SatisfiesConditions(Lines({"KIND"}).get()), EObjectError);
    // A date value that cannot be read raises EConvertError, as does an empty date value.
    EXPECT_THROW(obj->SatisfiesConditions(Lines({"DATUM=gestern"}).get()), EConvertError);
    EXPECT_THROW(obj->SatisfiesConditions(Lines({"DATUM="}).get()), EConvertError);
    // A number value that cannot be read raises EConvertError too.
    EXPECT_THROW(obj->SatisfiesConditions(Lines({"AMOUNT>=viel"}).get()), EConvertError);
    obj->SetPropertyByName(QStringLiteral("DATUM"), QString());
    // The error can also come from the object's side: an empty DATUM property is not readable as a
    // short date.
    EXPECT_THROW(obj->SatisfiesConditions(Lines({"DATUM=01.02.2015"}).get()), EConvertError)
        << "an empty date is no date in the short format";
    // The first failing line ends the test before a bad line is read.
    EXPECT_FALSE(obj->SatisfiesConditions(Lines({"KIND=x", "DATUM=gestern"}).get()));
}

// ---------------------------------------------------------------- format slots

TEST_F(BasicObj, GetFormatstring)
{
    // Values for the slot cases below; AMOUNT has two decimals in the standard structure.
    auto obj = NewObj();
    obj->SetPropertyByName(QStringLiteral("KIND"), QStringLiteral("K1"));
    obj->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("12"));
    obj->SetPropertyByName(QStringLiteral("AMOUNT"), QStringLiteral("1234.5"));
    obj->SetPropertyByName(QStringLiteral("DATUM"), QStringLiteral("01.02.2015"));
    obj->SetPropertyByName(QStringLiteral("FLAG"), QStringLiteral("true"));
    struct Case {
        const char* Format;
        std::initializer_list<const char*> Names;
        const char* Expected;
    };
    // Each lowercase "%s" takes the next named value in order; surplus names are ignored and
    // surplus slots stay "%s". Numbers are shown in the user locale with the column's decimals, so
    // 1234.5 becomes "1.234,50"; dates appear as "01.02.15"; booleans as stored; an empty integer
    // as "0"; an unknown name as empty; "%S" is no slot.
    const Case cases[] = {
        {"%s / %s", {"KIND", "COUNT"}, "K1 / 12"},
        {"%s / %s", {"KIND"}, "K1 / %s"},
        {"%s", {"KIND", "COUNT"}, "K1"},
        {"[%s]", {"AMOUNT"}, "[1.234,50]"},
        {"%s", {"DATUM"}, "01.02.15"},
        {"%s|%s", {"FLAG", "IDENT"}, "true|0"},  // empty integer gives 0
        {"<%s>", {"NOPE"}, "<>"},
        {"%S %s", {"KIND"}, "%S K1"},  // case-sensitive slot
    };
    for (const Case& c : cases) {
        auto names = Lines(c.Names);
        EXPECT_EQ(obj->GetFormatstring(QString::fromUtf8(c.Format), names.get()), QString::fromUtf8(c.Expected))
            << c.Format;
    }
    // Without a name list the format comes back untouched.
    EXPECT_EQ(obj->GetFormatstring(QStringLiteral("%s"), nullptr), "%s");
    obj->SetPropertyByName(QStringLiteral("COUNT"), QStringLiteral("12x"));
    // An integer that cannot be read raises EConvertError when it is placed in a slot.
    EXPECT_THROW(obj->GetFormatstring(QStringLiteral("%s"), Lines({"COUNT"}).get()), EConvertError);
}

// ---------------------------------------------------------------- SQL fragments

TEST_F(BasicObj, SqlFragments)
{
    // Option bits 1 mark the identifying column; here it is the numeric IDENT.
    auto s = MakeStructure({{"IDENT", 'N', 0, 1}, {"NAME", 'C'}});
    TKUO_BasicObj obj(QStringLiteral("T"), s.get());
    obj.SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("7"));
    obj.SetPropertyByName(QStringLiteral("NAME"), QStringLiteral("A'B"));
    EXPECT_EQ(obj.IdentField(), "IDENT");
    // A numeric ident goes into the WHERE fragment unquoted.
    EXPECT_EQ(obj.SQLWhere(), "IDENT=7");
    // SQLSet, SQLFields and SQLPlaceHolders list every property in structure order, separated by
    // ", ", with ":?" as placeholder.
    EXPECT_EQ(obj.SQLSet(), "IDENT=:?, NAME=:?");
    EXPECT_EQ(obj.SQLFields(), "IDENT, NAME");
    EXPECT_EQ(obj.SQLPlaceHolders(), ":?, :?");

    auto s2 = MakeStructure({{"IDENT", 'N'}, {"NAME", 'C', 0, 1}});
    TKUO_BasicObj named(QStringLiteral("T"), s2.get());
    named.SetPropertyByName(QStringLiteral("NAME"), QStringLiteral("A'B"));
    EXPECT_EQ(named.IdentField(), "NAME");
    // A text ident is quoted and its apostrophe doubled: A'B gives 'A''B'.
    EXPECT_EQ(named.SQLWhere(), "NAME='A''B'");

    auto s3 = MakeStructure({{"IDENT", 'N'}, {"NAME", 'C'}});
    TKUO_BasicObj unmarked(QStringLiteral("T"), s3.get());
    // With no marked column there is no ident field and the WHERE fragment is empty.
    EXPECT_EQ(unmarked.IdentField(), "");
    EXPECT_EQ(unmarked.SQLWhere(), "");

    auto s4 = MakeStructure({{"WHEN", 'D', 0, 1}});
    TKUO_BasicObj dated(QStringLiteral("T"), s4.get());
    dated.SetPropertyByName(QStringLiteral("WHEN"), QStringLiteral("01.02.2015"));
    // A date ident is quoted as its stored text.
    EXPECT_EQ(dated.SQLWhere(), "WHEN='01.02.2015'");

    TKUO_BasicObj empty(QStringLiteral("T"), nullptr);
    // An object without properties yields empty field and placeholder lists.
    EXPECT_EQ(empty.SQLFields(), "");
    EXPECT_EQ(empty.SQLPlaceHolders(), "");
}

TEST_F(BasicObj, SqlWhereRefusesANumericIdentThatIsNoNumber)
{
    auto s = MakeStructure({{"IDENT", 'N', 0, 1}});
    TKUO_BasicObj obj(QStringLiteral("T"), s.get());
    // A numeric ident that is not a plain number, including the empty text, raises EObjectError
    // instead of producing a fragment.
    for (const char* bad : {"", "1 OR 1=1", "7;", "abc"}) {
        obj.SetPropertyByName(QStringLiteral("IDENT"), QString::fromUtf8(bad));
        EXPECT_THROW(obj.SQLWhere(), EObjectError) << '"' << bad << '"';
    }
    obj.SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("-12"));
    // A leading minus is accepted and stays unquoted.
    EXPECT_EQ(obj.SQLWhere(), "IDENT=-12");
}

TEST(BasicObjHelpers, SqlValueLiteral)
{
    struct Case {
        const char* Value;
        bool IsText;
        const char* Expected;
    };
    // Non-text values stay bare only as plain decimal numbers such as "12" or "-3.50"; anything
    // else, including empty text, dates and the exponent form "1e5", is quoted; text is always
    // quoted with apostrophes doubled.
    const Case cases[] = {
        {"12", false, "12"},         {"-3.50", false, "-3.50"}, {"12", true, "'12'"},
        {"1 OR 1=1", false, "'1 OR 1=1'"}, {"O'Brien", true, "'O''Brien'"}, {"", false, "''"},
        {"01.02.2015", false, "'01.02.2015'"}, {"1e5", false, "'1e5'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLValueLiteral(QString::fromUtf8(c.Value), c.IsText), QString::fromUtf8(c.Expected)) << c.Value;
}

// ---------------------------------------------------------------- user-locale helpers

TEST_F(BasicObj, FormatFloatUserGerman)
{
    struct Case {
        double Value;
        bool Thousands;
        const char* Expected;
    };
    // Two decimals always; the flag only adds the thousands dot. The expected values follow six
    // significant digits: 12345.678 gives 12345.7 and so "12.345,70", while 1234567 switches to
    // "1,23457E+06". Tiny negatives show "0,00" without a sign.
    const Case cases[] = {
        {3.5, true, "3,50"},          {1234.5, true, "1.234,50"},     {1234.5, false, "1234,50"},
        {12345.678, true, "12.345,70"}, {999999.0, true, "999.999,00"}, {1234567.0, true, "1,23457E+06"},
        {0.001, true, "0,00"},        {-2.5, true, "-2,50"},          {-0.001, true, "0,00"},
        {0, false, "0,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatUser(c.Value, c.Thousands), QString::fromUtf8(c.Expected)) << c.Value;
}

TEST_F(BasicObj, UserDatesGerman)
{
    // A single-digit day and month, a two-digit year and surrounding spaces are all accepted;
    // output always uses the two-digit year.
    EXPECT_EQ(UserTextToDate(QStringLiteral("01.02.2015")), EncodeDate(2015, 2, 1));
    EXPECT_EQ(UserTextToDate(QStringLiteral(" 1.2.15 ")), EncodeDate(2015, 2, 1));
    EXPECT_EQ(DateToUserText(EncodeDate(2015, 2, 1)), "01.02.15");
    // Empty text, the impossible 31 February, a missing year and a trailing time all raise
    // EConvertError.
    for (const char* bad : {"", "31.02.2015", "abc", "01.02", "01.02.2015 10:00"})
        EXPECT_THROW(UserTextToDate(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST(BasicObjLocale, UserDatesFollowTheLocaleOrder)
{
    // This test has no fixture, so it saves and restores the default locale itself.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under the US locale the order is month/day, so "2/1/2015" is 1 February, and grouping uses a
    // comma with a decimal point.
    EXPECT_EQ(UserTextToDate(QStringLiteral("2/1/2015")), EncodeDate(2015, 2, 1));
    EXPECT_EQ(FormatFloatUser(1234.5, true), "1,234.50");
    QLocale::setDefault(QLocale::c());
    // The C locale accepts a day, month name, year form and uses no thousands separator.
    EXPECT_EQ(UserTextToDate(QStringLiteral("1 Feb 2015")), EncodeDate(2015, 2, 1));
    EXPECT_EQ(FormatFloatUser(1234.5, true), "1234.50");
    QLocale::setDefault(saved);
}

TEST(BasicObjHelpers, VariantToNumber)
{
    // Text is trimmed and read with a decimal comma.
    EXPECT_EQ(VariantToDouble(Variant(QStringLiteral(" 1,5 "))), 1.5);
    EXPECT_EQ(VariantToDouble(Variant(2)), 2.0);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    EXPECT_EQ(VariantToInt(Variant(2.5)), 2);
    EXPECT_EQ(VariantToInt(Variant(3.5)), 4);
    // An empty string, a non-number and an invalid Variant all raise EConvertError.
    EXPECT_THROW(VariantToDouble(Variant(QString())), EConvertError);
    EXPECT_THROW(VariantToDouble(Variant(QStringLiteral("x"))), EConvertError);
    EXPECT_THROW(VariantToDouble(Variant()), EConvertError);
}

}  // namespace
