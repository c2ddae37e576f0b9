/*
 * Tests the locale-aware text comparisons and the TStringList string container. LocaleGuard pins
 * German or C as the default locale, so comparisons, case mapping, case-insensitive look-ups and
 * sorted order are checked under both. Texts flattens a list to a QStringList for comparison. The
 * cases cover index errors, name=value pairs, CR LF joining and splitting, sorted insertion under
 * the three duplicate policies, stable and custom sorting, copying and moving entries with their
 * objects, and change notifications held back by nested updates.
 */
#include "common/LocaleText.h"
#include "common/StringList.h"
#include "LocaleGuard.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// TObject carrying a number, used for its address as the object attached to an entry.
struct Tagged : TObject {
    explicit Tagged(int v) : value(v) {}
    int value;
};

QStringList Texts(const TStrings& list)
{
    return list.ToStringList();
}

}  // namespace

// ---------------------------------------------------------------- locale

TEST(LocaleText, CompareUnderGermanAndC)
{
    // text and str hold the expected sign only, because the compare functions may return any
    // magnitude.
    struct Case { const char* locale; QString a; QString b; int text; int str; };
    // text = sign of AnsiCompareText, str = sign of AnsiCompareStr
    const std::vector<Case> cases = {
        {"de", "abc", "ABC", 0, -1},     // German: lower case sorts before upper case
        {"de", "Apfel", "äpfel", -1, -1},
        {"de", "äpfel", "Banane", -1, -1},  // umlauts sort with their base letter
        {"de", "a", "B", -1, -1},
        {"de", "", "a", -1, -1},
        {"C", "abc", "ABC", 0, 1},       // C: code unit order, "A" before "a"
        {"C", "äpfel", "Zebra", 1, 1},   // C: umlauts after z
        {"C", "a", "B", -1, 1},
        {"C", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Each case pins its own locale, and the guard restores the previous default when the loop
        // iteration ends.
        LocaleGuard guard(QString::fromLatin1(c.locale) == "de" ? LocaleGuard::German()
                                                                  : LocaleGuard::C());
        auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.text) << c.locale << " " << c.a.toStdString() << " / " << c.b.toStdString();
        // Swapping the arguments must flip the sign, and AnsiSameText must agree with a zero
        // result of AnsiCompareText.
        EXPECT_EQ(sign(AnsiCompareText(c.b, c.a)), -c.text) << c.locale;
        EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.str) << c.locale << " " << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.text == 0);
    }
}

TEST(LocaleText, CaseMapping)
{
    for (const QLocale& locale : {LocaleGuard::German(), LocaleGuard::C()}) {
        LocaleGuard guard(locale);
        // Upper-casing follows full case rules in both locales: the sharp s becomes two letters,
        // so the 10-character input gives an 11-character result.
        EXPECT_EQ(AnsiUpperCase("äöü straße"), "ÄÖÜ STRASSE");
        EXPECT_EQ(AnsiLowerCase("ÄÖÜ ABC"), "äöü abc");
    }
}

// ------------------------------------------------------ basic list access

TEST(StringList, AddInsertDeleteAndObjects)
{
    Tagged one(1), two(2);
    TStringList list;
    EXPECT_EQ(list.Count(), 0);
    // Add and AddObject return the index of the new entry, which in an unsorted list is the end.
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.AddObject("c", &two), 1);
    list.Insert(0, "a");
    // Inserting at index Count appends, so position 3 is valid in a three-entry list.
    list.InsertObject(3, "d", &one);
    EXPECT_EQ(Texts(list), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(list[2], "c");
    EXPECT_EQ(list.Strings(3), "d");
    EXPECT_EQ(list.Objects(0), nullptr);
    EXPECT_EQ(list.Objects(2), &two);
    EXPECT_EQ(list.IndexOfObject(&one), 3);
    // At this point a and b both have no object, and IndexOfObject returns the first of them.
    EXPECT_EQ(list.IndexOfObject(nullptr), 0);
    list.SetObject(0, &one);
    EXPECT_EQ(list.IndexOfObject(&one), 0);
    list.SetStrings(1, "B2");
    // Deleting entry 2 drops c together with its object, so d and its object move to index 2.
    list.Delete(2);
    EXPECT_EQ(Texts(list), QStringList({"a", "B2", "d"}));
    EXPECT_EQ(list.Objects(2), &one);  // objects move with their texts
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexErrorsRaise)
{
    TStringList list;
    list.Add("a");
    // Each lambda makes one out-of-range call on the one-entry list; Insert accepts 0 to Count, so
    // 2 is the first bad insert position, and Exchange(0, 1) fails on its second index.
    const std::vector<std::function<void()>> bad = {
        [&] { list.Get(1); },          [&] { list.Get(-1); },
        [&] { list.Objects(1); },      [&] { list.SetObject(5, nullptr); },
        [&] { list.Delete(1); },       [&] { list.Insert(2, "x"); },
        [&] { list.Insert(-1, "x"); }, [&] { list.SetStrings(1, "x"); },
        [&] { list.Exchange(0, 1); },  [&] { list.Names(3); },
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(bad[i](), EStringListError) << "case " << i;
    // None of the failing calls changed the list.
    EXPECT_EQ(Texts(list), QStringList({"a"}));
    try {
        list.Get(7);
    } catch (const EStringListError& e) {
        // The error message contains the bad index.
        EXPECT_TRUE(e.Message().contains("7")) << e.what();
    }
}

// ------------------------------------------------------------ look-ups

TEST(StringList, IndexOfIgnoresCaseByDefault)
{
    for (const QLocale& locale : {LocaleGuard::German(), LocaleGuard::C()}) {
        LocaleGuard guard(locale);
        TStringList list;
        // IndexOf returns the first match, so the second beta at index 3 is never reported.
        list.AddStrings(QStringList{"Alpha", "beta", "ÄRGER", "beta"});
        EXPECT_EQ(list.IndexOf("ALPHA"), 0);
        EXPECT_EQ(list.IndexOf("Beta"), 1);  // the first of equal texts
        EXPECT_EQ(list.IndexOf("ärger"), 2);
        EXPECT_EQ(list.IndexOf("gamma"), -1);
        EXPECT_EQ(list.IndexOf(""), -1);
        EXPECT_EQ(list.IndexOf("Arger"), -1);  // an umlaut is not its base letter
        // With case sensitivity on, only exact texts match, umlauts included.
        list.SetCaseSensitive(true);
        EXPECT_EQ(list.IndexOf("ALPHA"), -1);
        EXPECT_EQ(list.IndexOf("Alpha"), 0);
        EXPECT_EQ(list.IndexOf("ärger"), -1);
    }
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // Names cut at the first equals sign and keep blanks, and a line without one has an empty
    // name; ValueFromIndex gives everything after the first equals sign, so x=a=b has the value
    // a=b.
    list.AddStrings(QStringList{"Name=Wert", "Tiefe = 12", "ohne", "leer=", "x=a=b"});
    EXPECT_EQ(list.Names(0), "Name");
    EXPECT_EQ(list.Names(1), "Tiefe ");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(4), "a=b");
    EXPECT_EQ(list.IndexOfName("NAME"), 0);  // names compare like IndexOf
    EXPECT_EQ(list.IndexOfName("Tiefe"), -1);  // the blank belongs to the name
    EXPECT_EQ(list.IndexOfName("ohne"), -1);
    EXPECT_EQ(list.Values("name"), "Wert");
    EXPECT_EQ(list.Values("leer"), "");
    EXPECT_EQ(list.Values("fehlt"), "");
    EXPECT_EQ(list.Values("x"), "a=b");

    // SetValue replaces the value of an existing name in place, appends name=value when the name
    // is missing, and deletes the line when the value is empty, so after adding Neu=1 and removing
    // x the count is back at 5.
    list.SetValue("Name", "Neu");
    EXPECT_EQ(list[0], "Name=Neu");
    list.SetValue("Neu", "1");
    EXPECT_EQ(list[list.Count() - 1], "Neu=1");
    list.SetValue("x", "");
    EXPECT_EQ(list.IndexOfName("x"), -1);
    EXPECT_EQ(list.Count(), 5);
}

// --------------------------------------------------------------- text

TEST(StringList, TextJoinsWithCrLf)
{
    // Every line, the last included, ends with CR LF by default, so an empty list gives an empty
    // text.
    struct Case { QStringList lines; QString text; };
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a\r\n"},
        {{"a", "b"}, "a\r\nb\r\n"},
        {{"", ""}, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.AddStrings(c.lines);
        EXPECT_EQ(list.Text(), c.text);
    }
    TStringList list;
    list.AddStrings(QStringList{"a", "b"});
    // Switching the trailing break off drops only the final CR LF.
    list.SetTrailingLineBreak(false);
    EXPECT_EQ(list.Text(), "a\r\nb");
}

TEST(StringList, SetTextSplitsAtEveryLineBreakKind)
{
    struct Case { QString text; QStringList lines; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n", {"a"}},            // a final break adds no empty line
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {"x\r\n\r\ny\n", {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // The old entry must vanish, because SetText replaces the whole content.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(Texts(list), c.lines) << ::testing::PrintToString(c.text);
    }
}

// ----------------------------------------------------- sorted and sorting

TEST(StringList, SortedOrderFollowsLocaleIgnoringCase)
{
    struct Case { QLocale locale; QStringList expected; };
    // A sorted list compares without case, so Apfel and äpfel are ordered by the locale: German
    // places äpfel among the a words, while C places it after every ASCII letter.
    const QStringList input = {"Zebra", "äpfel", "banane", "Apfel", "apfel2"};
    const Case cases[] = {
        {LocaleGuard::German(), {"Apfel", "äpfel", "apfel2", "banane", "Zebra"}},
        {LocaleGuard::C(), {"Apfel", "apfel2", "banane", "Zebra", "äpfel"}},
    };
    for (const Case& c : cases) {
        LocaleGuard guard(c.locale);
        TStringList list;
        // Sorted is set before adding, so each text goes straight to its sorted place.
        list.SetSorted(true);
        list.AddStrings(input);
        EXPECT_EQ(Texts(list), c.expected) << c.locale.name().toStdString();

        TStringList later;  // sorting afterwards gives the same order
        later.AddStrings(input);
        later.Sort();
        EXPECT_EQ(Texts(later), c.expected) << c.locale.name().toStdString();
    }
}

TEST(StringList, SortedDuplicates)
{
    LocaleGuard guard(LocaleGuard::German());
    Tagged first(1), second(2), third(3);

    // Under dupIgnore, adding an equal text returns the index of the one already held and leaves
    // that entry and its object unchanged; B counts as equal to b because case is ignored.
    TStringList ignore;  // the default
    EXPECT_EQ(ignore.Duplicates(), dupIgnore);
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.AddObject("b", &first), 0);
    // Adding a shifts b to index 1.
    EXPECT_EQ(ignore.AddObject("a", nullptr), 0);
    EXPECT_EQ(ignore.AddObject("B", &second), 1);  // index of the text already held
    EXPECT_EQ(Texts(ignore), QStringList({"a", "b"}));
    EXPECT_EQ(ignore.Objects(1), &first);          // the first entry stays untouched

    TStringList accept;
    accept.SetSorted(true);
    // dupAccept keeps every duplicate, and each new one goes before the equal texts already held,
    // so the last k added ends up first among them.
    accept.SetDuplicates(dupAccept);
    accept.AddObject("k", &first);
    accept.AddObject("K", &second);
    accept.AddObject("k", &third);
    accept.Add("a");
    accept.Add("z");
    // a new text goes in front of the texts equal to it
    EXPECT_EQ(Texts(accept), QStringList({"a", "k", "K", "k", "z"}));
    EXPECT_EQ(accept.Objects(1), &third);
    EXPECT_EQ(accept.Objects(2), &second);
    EXPECT_EQ(accept.Objects(3), &first);
    // IndexOf in a sorted list returns the first of the equal texts.
    EXPECT_EQ(accept.IndexOf("K"), 1);

    TStringList error;
    error.SetSorted(true);
    error.SetDuplicates(dupError);
    error.Add("x");
    // dupError throws and leaves the list as it was.
    EXPECT_THROW(error.Add("X"), EStringListError);
    EXPECT_EQ(Texts(error), QStringList({"x"}));

    // duplicates only count while sorted
    TStringList unsorted;
    unsorted.SetDuplicates(dupError);
    unsorted.Add("x");
    EXPECT_NO_THROW(unsorted.Add("x"));
    EXPECT_EQ(unsorted.Count(), 2);
}

TEST(StringList, SortedListRefusesPositionalChanges)
{
    TStringList list;
    list.SetSorted(true);
    list.Add("b");
    // A sorted list rejects calls that choose a position or change a text, since either could
    // break the order; replacing an object is still allowed.
    EXPECT_THROW(list.Insert(0, "a"), EStringListError);
    EXPECT_THROW(list.InsertObject(0, "a", nullptr), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "c"), EStringListError);
    EXPECT_NO_THROW(list.SetObject(0, nullptr));
    EXPECT_EQ(Texts(list), QStringList({"b"}));
}

TEST(StringList, FindGivesPositionOfTextOrPlaceForIt)
{
    LocaleGuard guard(LocaleGuard::C());
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    // With duplicates accepted, the list holds b d d f at indexes 0 to 3.
    list.AddStrings(QStringList{"b", "d", "d", "f"});
    struct Case { QString text; bool found; int index; };
    // Find reports whether the text exists and sets index to its first occurrence or to the place
    // where it would be inserted: c belongs at 1 between b and d, e at 3 between d and f, and g at
    // 4 after the end.
    const Case cases[] = {
        {"a", false, 0}, {"b", true, 0}, {"B", true, 0}, {"c", false, 1},
        {"d", true, 1}, {"e", false, 3}, {"f", true, 3}, {"g", false, 4},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(c.text, index), c.found) << c.text.toStdString();
        EXPECT_EQ(index, c.index) << c.text.toStdString();
    }
    // IndexOf gives -1 for a missing text instead of the insertion place.
    EXPECT_EQ(list.IndexOf("e"), -1);
    EXPECT_EQ(list.IndexOf("D"), 1);
}

TEST(StringList, SortKeepsObjectsWithTextsAndIsStable)
{
    LocaleGuard guard(LocaleGuard::German());
    Tagged o0(0), o1(1), o2(2), o3(3);
    TStringList list;
    list.AddObject("m", &o0);
    list.AddObject("B", &o1);
    list.AddObject("a", &o2);
    list.AddObject("b", &o3);
    // Sort ignores case and is stable: B and b compare equal, so B, which was added first, stays
    // before b.
    list.Sort();
    EXPECT_EQ(Texts(list), QStringList({"a", "B", "b", "m"}));  // B before b: added first
    EXPECT_EQ(list.Objects(0), &o2);
    EXPECT_EQ(list.Objects(1), &o1);
    EXPECT_EQ(list.Objects(2), &o3);
    EXPECT_EQ(list.Objects(3), &o0);
    EXPECT_FALSE(list.Sorted());  // Sort alone does not keep the list sorted
}

TEST(StringList, CaseSensitiveSortedListResorts)
{
    LocaleGuard guard(LocaleGuard::C());
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    list.AddStrings(QStringList{"b", "B", "a", "A"});
    EXPECT_EQ(list.Count(), 4);
    // Switching on case sensitivity re-sorts a sorted list; under C, upper-case letters come
    // before lower-case ones.
    list.SetCaseSensitive(true);
    EXPECT_EQ(Texts(list), QStringList({"A", "B", "a", "b"}));
    EXPECT_EQ(list.IndexOf("a"), 2);
}

TEST(StringList, CustomSort)
{
    TStringList list;
    Tagged a(1);
    list.AddStrings(QStringList{"10", "9", "100"});
    list.SetObject(1, &a);
    // The callback gets the list and two indexes and returns a negative, zero or positive number;
    // numeric order here replaces text order, which would put 10 and 100 before 9.
    list.CustomSort([](const TStringList& l, int i, int j) {
        return l[i].toInt() - l[j].toInt();
    });
    EXPECT_EQ(Texts(list), QStringList({"9", "10", "100"}));
    // The object set on 9 at index 1 moved with it to index 0.
    EXPECT_EQ(list.Objects(0), &a);
}

// ------------------------------------------------- copy, move, exchange

TEST(StringList, AssignAddStringsExchangeMove)
{
    Tagged o(7);
    TStringList source;
    source.AddObject("x", &o);
    source.Add("y");
    TStringList target;
    target.Add("old");
    // Assign replaces the previous content and copies the objects along with the texts.
    target.Assign(source);
    EXPECT_EQ(Texts(target), QStringList({"x", "y"}));
    EXPECT_EQ(target.Objects(0), &o);
    target.AddStrings(target);  // appending itself doubles the list once
    EXPECT_EQ(Texts(target), QStringList({"x", "y", "x", "y"}));
    // Exchange swaps texts and objects, so the object of x moves to index 1.
    target.Exchange(0, 1);
    EXPECT_EQ(Texts(target), QStringList({"y", "x", "x", "y"}));
    EXPECT_EQ(target.Objects(1), &o);
    // Move takes the entry out of index 1 and inserts it at 3, so y x x y becomes y x y x and the
    // object goes along.
    target.Move(1, 3);
    EXPECT_EQ(Texts(target), QStringList({"y", "x", "y", "x"}));
    EXPECT_EQ(target.Objects(3), &o);
}

// -------------------------------------------------------- notifications

TEST(StringList, UpdatesHoldChangeNotifications)
{
    TStringList list;
    int changes = 0;
    int changing = 0;
    // OnChange receives the list itself as sender.
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.OnChanging = [&](TObject*) { ++changing; };
    list.Add("a");
    // Outside an update, each change fires OnChanging and OnChange once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(changes, 1);  // still held by the outer BeginUpdate
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    // The held batch also produced a single OnChanging.
    EXPECT_EQ(changing, 2);
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changes, 2);  // nothing changed, nothing reported
    list.EndUpdate();       // unbalanced: ignored
    // The extra EndUpdate left the count at 0 instead of going below it.
    EXPECT_EQ(list.UpdateCount(), 0);
    list.SetText("x\r\ny");
    EXPECT_EQ(changes, 3);  // one report for the whole text
}

TEST(StringList, UpdateHoldEndsAlsoOnError)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    try {
        // The hold ends the update when the exception leaves the block, so the added entry is
        // reported once.
        TStringsUpdateHold hold(list);
        list.Add("a");
        list.Delete(5);  // raises
    } catch (const EStringListError&) {
    }
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(changes, 1);
    // The failed Delete removed nothing.
    EXPECT_EQ(list.Count(), 1);
}
