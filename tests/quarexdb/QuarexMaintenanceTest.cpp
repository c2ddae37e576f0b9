// Record maintenance: rows without content, rows without a GUID and filling
// them, the ids of a row, the next free object number and the inventory
// number. Reading cases run against builder-made SQLite databases and the
// shared Access files; writing cases against SQLite copies.
#include "ReaderSources.h"

#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Converts a list for range-for loops and for comparison with a QStringList.
QStringList ToList(const TStringList& AList) { return AList.ToStringList(); }

// These are the expected results for one source: for builder-made SQLite databases they are
// computed from the builder's rows, and for Access files they are given as numbers.
struct TMaintFacts {
    int FreeP1 = 0;         // highest object number of P1 plus 1
    int FreeP2 = 0;
    int NullGuidStamm = 0;  // GWSTAMM rows without quarexguid (type 1)
    int NullGuidAusbau = 0; // GWAUSBAU rows without quarexguid (type 3)
};

// Holds one test parameter: its name, a function that prepares a database in the test's temporary
// directory and returns its connection string, and the facts that database must show.
struct TMaintSource {
    std::string Name;
    std::function<QString(const testsupport::TempDir&)> Prepare;
    TMaintFacts Facts;
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const TMaintSource& ASource, std::ostream* AOut) { *AOut << ASource.Name; }

// Counts the rows whose AColumn is null, as all rows minus those with a value.
int NullCount(const TQuarexDemoTable& ATable, const QString& AColumn)
{
    return ATable.Rows.size() - ATable.NonNullCount(AColumn);
}

// Builds the same demo data that the SQLite source is made from and derives the expected numbers
// from it, so the facts follow the builder's data.
TMaintFacts FactsFromBuilder(TQuarexDemoVariant AVariant)
{
    const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, 60, AVariant});
    TMaintFacts f;
    int maxP1 = 0;
    int maxP2 = 0;
    // Column 0 of locreg holds the project and column 1 the object number; the highest number of a
    // project plus one is its next free number, so a maximum of 231 gives 232.
    for (const QVariantList& row : builder.Table(S("quarex_loc_locreg"))->Rows) {
        if (row.at(0).toString() == S("P1"))
            maxP1 = std::max(maxP1, row.at(1).toInt());
        if (row.at(0).toString() == S("P2"))
            maxP2 = std::max(maxP2, row.at(1).toInt());
    }
    f.FreeP1 = maxP1 + 1;
    f.FreeP2 = maxP2 + 1;
    f.NullGuidStamm = NullCount(*builder.Table(S("quarex_loc_GWSTAMM")), S("QUAREXGUID"));
    f.NullGuidAusbau = NullCount(*builder.Table(S("quarex_loc_GWAUSBAU")), S("QUAREXGUID"));
    return f;
}

TMaintSource SQLiteSource(TQuarexDemoVariant AVariant)
{
    // The lambda captures the variant by value, so each test prepares a database of that variant
    // in its own directory.
    return {"SQLite_" + QuarexDemoVariantText(AVariant).toStdString(),
            [AVariant](const testsupport::TempDir& ADir) { return PrepareDemoSQLite(ADir, AVariant); },
            FactsFromBuilder(AVariant)};
}

// Facts of the shared files, read with an independent tool.
TMaintSource AccessSource(const std::string& AName, const std::string& AFile, TMaintFacts AFacts)
{
    return {AName,
            [AFile](const testsupport::TempDir& ADir) { return PrepareAccessCopy(ADir, AFile); },
            AFacts};
}

std::vector<TMaintSource> MaintSources()
{
    // The four numbers are FreeP1, FreeP2, NullGuidStamm and NullGuidAusbau, in the field order of
    // TMaintFacts; both demo files share one set.
    return {SQLiteSource(TQuarexDemoVariant::Level2),
            SQLiteSource(TQuarexDemoVariant::Level1),
            AccessSource("Access_demo_v2000", "quarex_demo_v2000.mdb", {232, 225, 12, 45}),
            AccessSource("Access_demo_v2007", "quarex_demo_v2007.accdb", {232, 225, 12, 45}),
            AccessSource("Access_level1_v2003", "quarex_level1_v2003.mdb", {82, 75, 4, 15}),
            AccessSource("Access_clean_v2010", "quarex_clean_v2010.accdb", {45, 39, 2, 8})};
}

class MaintenanceReadTest : public ::testing::TestWithParam<TMaintSource> {
protected:
    void SetUp() override
    {
        GlobalCancel = false;
        // TraceStatements collects each statement the database sends into Statements; clearing the
        // list after OpenDB drops the opening's statements, so index 0 is the first statement of
        // the test itself.
        TraceStatements(DB, Statements);
        DB.OpenDB(GetParam().Prepare(Dir), QString());
        Statements.clear();
    }
    void TearDown() override { DB.DBClose(); }

    testsupport::TempDir Dir;
    TQuarexDB DB;
    QStringList Statements;
};

TEST_P(MaintenanceReadTest, NextFreeObjectNumber)
{
    EXPECT_EQ(DB.GetFreeLocid(S("P1")), GetParam().Facts.FreeP1);
    EXPECT_EQ(DB.GetFreeLocid(S("P2")), GetParam().Facts.FreeP2);
    // GetFreeLocid answers MAX(LOCID)+1 for the project, so a project without objects gets 1.
    EXPECT_EQ(DB.GetFreeLocid(S("KEINS")), 1) << "a project without objects";
    // The first recorded statement shows that the project goes into the statement as a quoted
    // literal.
    EXPECT_EQ(Statements.at(0), S("SELECT MAX(LOCID) FROM quarex_loc_locreg WHERE prj_id='P1'"));
    // The query used for the answer is closed afterwards.
    EXPECT_FALSE(DB.Query()->Active());
}

TEST_P(MaintenanceReadTest, IdsOfTheFirstMatchingRow)
{
    QString prj = S("alt");
    QString loc = S("alt");
    // The condition goes into the statement as given, so its apostrophe is already doubled; the
    // row B 1000'a belongs to project P1, object 1.
    DB.GetIds(S("quarex_loc_S3SNDREG"), S("SNAME='B 1000''a'"), prj, loc);
    EXPECT_EQ(prj, S("P1"));
    EXPECT_EQ(loc, S("1"));
    // With no matching row, both outputs are emptied rather than left at "alt".
    DB.GetIds(S("quarex_loc_S3SNDREG"), S("SNAME='gibt es nicht'"), prj, loc);
    EXPECT_TRUE(prj.isEmpty());
    EXPECT_TRUE(loc.isEmpty());
}

// Type 1 keys a row by project and object number, as in "P1|17"; type 3 adds the record number, as
// in "P1|17|2".
TEST_P(MaintenanceReadTest, RowsWithoutGuidByTableType)
{
    TStringList list;
    EXPECT_EQ(DB.GetEmptyGuids(S("GWSTAMM"), 1, &list), GetParam().Facts.NullGuidStamm);
    ASSERT_EQ(list.Count(), GetParam().Facts.NullGuidStamm);
    const QRegularExpression objectKey(S("^P[12]\\|\\d+$"));
    for (const QString& line : ToList(list))
        EXPECT_TRUE(objectKey.match(line).hasMatch()) << line.toStdString();

    // The list is reused here; every line matching the three-part pattern shows that it was
    // refilled, not appended to.
    EXPECT_EQ(DB.GetEmptyGuids(S("GWAUSBAU"), 3, &list), GetParam().Facts.NullGuidAusbau);
    const QRegularExpression recordKey(S("^P[12]\\|\\d+\\|[1-3]$"));
    for (const QString& line : ToList(list))
        EXPECT_TRUE(recordKey.match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(DB.Query()->Active());
}

TEST_P(MaintenanceReadTest, TypesWithoutKeyColumnsListNothingAndSendNothing)
{
    // Types without key columns return 0, clear what the list held before, and send no statement
    // at all.
    for (int typ : {0, 2, 10, 17, 33}) {
        TStringList list;
        list.Add(S("vorher"));
        EXPECT_EQ(DB.GetEmptyGuids(S("GWSTAMM"), typ, &list), 0) << typ;
        EXPECT_EQ(list.Count(), 0) << typ;
    }
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_P(MaintenanceReadTest, EmptyRecordsOfARealTable)
{
    // GWAUSBAU: PRJ_ID, LOCID, RECID, VON, BIS, AUSBAU, QUAREXGUID; a row is
    // empty when its GUID is.
    TStringList list;
    // Each row comes back as five parts joined by ";", namely columns one and three to six, so the
    // project comes first and AUSBAU last.
    EXPECT_EQ(DB.GetEmptyRecords(S("quarex_loc_GWAUSBAU"), &list), GetParam().Facts.NullGuidAusbau);
    ASSERT_EQ(list.Count(), GetParam().Facts.NullGuidAusbau);
    for (const QString& line : ToList(list)) {
        const QStringList parts = line.split(QLatin1Char(';'));
        ASSERT_EQ(parts.size(), 5) << line.toStdString();
        EXPECT_TRUE(parts.at(0) == S("P1") || parts.at(0) == S("P2")) << line.toStdString();
        EXPECT_TRUE(parts.at(4) == S("Vollrohr") || parts.at(4) == S("Filterrohr") || parts.at(4) == S("Sumpfrohr"))
            << line.toStdString();
    }
}

TEST_P(MaintenanceReadTest, ATableOfFewerThanSixColumnsFailsAndListsNothing)
{
    TStringList list;
    list.Add(S("vorher"));
    // GWSTAMM has fewer than six columns; even so, the error still leaves the list emptied and the
    // query closed, and a missing table raises the same error type.
    EXPECT_THROW(DB.GetEmptyRecords(S("quarex_loc_GWSTAMM"), &list), EGeneralDBError);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(DB.Query()->Active());
    EXPECT_THROW(DB.GetEmptyRecords(S("gibt_es_nicht"), &list), EGeneralDBError);
}

INSTANTIATE_TEST_SUITE_P(Sources, MaintenanceReadTest, ::testing::ValuesIn(MaintSources()),
                         [](const auto& AInfo) { return AInfo.param.Name; });

// ---- without a database

struct TInvidCase {
    const char* Project;
    int Locid;
    const char* Expected;
};

class InvidTest : public ::testing::TestWithParam<TInvidCase> {};

TEST_P(InvidTest, ProjectPaddedNumberAndSuffix)
{
    const TInvidCase c = GetParam();
    // GetInvid builds its result from the arguments alone.
    TQuarexDB db;  // never opened: no statement is needed
    EXPECT_EQ(db.GetInvid(S(c.Project), c.Locid), S(c.Expected));
}

// The object number is padded with zeros to four characters, placed after the project unchanged,
// and followed by "G1L000": 7 gives "0007", 12345 keeps its five digits, and -5 becomes "00-5"
// because the sign counts as a character; an empty project leaves the number first, and an
// apostrophe is not doubled.
INSTANTIATE_TEST_SUITE_P(Cases, InvidTest,
                         ::testing::Values(TInvidCase{"P1", 7, "P10007G1L000"}, TInvidCase{"P1", 12345, "P112345G1L000"},
                                           TInvidCase{"P1", 0, "P10000G1L000"}, TInvidCase{"P1", 1234, "P11234G1L000"},
                                           TInvidCase{"", 42, "0042G1L000"}, TInvidCase{"P'3", 5, "P'30005G1L000"},
                                           TInvidCase{"P1", -5, "P100-5G1L000"}));

// ---- writing, on SQLite copies

class MaintenanceWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each writing test works on a fresh SQLite copy of the Level1 variant.
        GlobalCancel = false;
        TraceStatements(DB, Statements);
        DB.OpenDB(PrepareDemoSQLite(Dir, TQuarexDemoVariant::Level1), QString());
        Statements.clear();
    }
    void TearDown() override
    {
        // The flag is reset here too, because the progress handler in FillEmptyGuidsTest receives
        // GlobalCancel as its Cancel argument.
        GlobalCancel = false;
        DB.DBClose();
    }
    int Scalar(const QString& AStatement)
    {
        DB.QUERY_Open(AStatement);
        const int n = DB.Query()->Fields(0)->AsInteger();
        DB.QUERY_Close();
        return n;
    }
    // Collects the first column of each row as text.
    QStringList Column(const QString& AStatement)
    {
        TStringList list;
        DB.FIELD_GetList(AStatement, &list);
        return list.ToStringList();
    }

    TQuarexDemoBuilder Builder{TQuarexDemoOptions{1, 60, TQuarexDemoVariant::Level1}};
    testsupport::TempDir Dir;
    TQuarexDB DB;
    QStringList Statements;
};

struct TFillCase {
    const char* Table;
    int Typ;
};

class FillEmptyGuidsTest : public MaintenanceWriteTest, public ::testing::WithParamInterface<TFillCase> {};

TEST_P(FillEmptyGuidsTest, EveryListedRowGetsAGuidOfItsOwn)
{
    const TFillCase c = GetParam();
    const QString table = S("quarex_loc_") + S(c.Table);
    const QStringList before = Column(S("SELECT QUAREXGUID FROM %1 WHERE QUAREXGUID IS NOT NULL").arg(table));
    const int rows = Scalar(S("SELECT COUNT(*) FROM %1").arg(table));
    TStringList list;
    const int empty = DB.GetEmptyGuids(S(c.Table), c.Typ, &list);
    ASSERT_GT(empty, 0);
    QList<int> progress;
    // The handler records each percentage it gets, and checks that the database passes itself as
    // sender and the shared GlobalCancel as its cancel flag.
    DB.OnDBProgress = [&](TObject* Sender, int P, bool& Cancel) {
        EXPECT_EQ(Sender, &DB);
        EXPECT_EQ(&Cancel, &GlobalCancel);
        progress << P;
    };

    DB.FillEmptyGuids(S(c.Table), c.Typ, &list);

    EXPECT_EQ(DB.GetEmptyGuids(S(c.Table), c.Typ, &list), 0);
    const QStringList after = Column(S("SELECT QUAREXGUID FROM %1").arg(table));
    ASSERT_EQ(after.size(), rows);
    // All rows, including those that had a GUID before, now hold distinct GUIDs.
    EXPECT_EQ(QSet<QString>(after.begin(), after.end()).size(), rows) << "one GUID per row";
    // A GUID here is written as upper-case hexadecimal in braces, 38 characters in all.
    const QRegularExpression guid(S("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const QString& g : after)
        EXPECT_TRUE(guid.match(g).hasMatch()) << g.toStdString();
    // Only listed rows are written, so GUIDs that were already there stay.
    for (const QString& g : before)
        EXPECT_TRUE(after.contains(g)) << "a GUID that was there stays: " << g.toStdString();
    // There is one progress call per listed row, starting at 0 and ending at the last index; with
    // 12 rows the last call gets DBProgressPercent(11, 12).
    ASSERT_EQ(progress.size(), empty);
    EXPECT_EQ(progress.first(), 0);
    EXPECT_EQ(progress.last(), DBProgressPercent(empty - 1, empty));
}

// Type 19 on GWAUSBAU is listed and filled just like the other cases.
INSTANTIATE_TEST_SUITE_P(Types, FillEmptyGuidsTest,
                         ::testing::Values(TFillCase{"GWSTAMM", 1}, TFillCase{"GWAUSBAU", 3}, TFillCase{"PGSTAMM", 1},
                                           TFillCase{"GWAUSBAU", 19}));

TEST_F(MaintenanceWriteTest, AProjectWithAnApostropheIsMatched)
{
    // Moving the rows without a GUID to project P'3 makes each listed key start with that project.
    DB.QUERY_ExecSQL(S("UPDATE quarex_loc_GWSTAMM SET PRJ_ID='P''3' WHERE QUAREXGUID IS NULL"));
    TStringList list;
    const int empty = DB.GetEmptyGuids(S("GWSTAMM"), 1, &list);
    ASSERT_GT(empty, 0);
    // The list holds the apostrophe as stored, single.
    EXPECT_TRUE(list.Strings(0).startsWith(S("P'3|")));
    Statements.clear();
    DB.FillEmptyGuids(S("GWSTAMM"), 1, &list);
    EXPECT_EQ(Statements.size(), empty);
    EXPECT_EQ(Statements.at(0),
              S("UPDATE quarex_loc_GWSTAMM SET quarexguid=:1 WHERE prj_id='P''3' AND locid=") + list.Strings(0).mid(4));
    EXPECT_EQ(DB.GetEmptyGuids(S("GWSTAMM"), 1, &list), 0);
    EXPECT_EQ(DB.GetFreeLocid(S("P'3")), Scalar(S("SELECT MAX(LOCID) FROM quarex_loc_locreg WHERE PRJ_ID='P''3'")) + 1);
}

TEST_F(MaintenanceWriteTest, InventoryKeyedTables)
{
    DB.QUERY_ExecSQL(S("CREATE TABLE quarex_loc_INVTAB (INVID VARCHAR(20), WERT VARCHAR(10), QUAREXGUID VARCHAR(38))"));
    // Type 8 lists rows by INVID and counts an empty string as missing, just like NULL, so three
    // of the four rows are listed and '{X}' is left alone.
    DB.QUERY_ExecSQL(S("INSERT INTO quarex_loc_INVTAB VALUES ('P10001G1L000', 'a', NULL), ('P''30002G1L000', 'b', NULL), "
                       "('P10003G1L000', 'c', '{X}'), ('P10004G1L000', 'd', '')"));
    TStringList list;
    EXPECT_EQ(DB.GetEmptyGuids(S("INVTAB"), 8, &list), 3);
    EXPECT_EQ(ToList(list), (QStringList{S("P10001G1L000"), S("P'30002G1L000"), S("P10004G1L000")}));
    // A list made with type 8 is filled with type 9, and type 9 then finds no empty row.
    DB.FillEmptyGuids(S("INVTAB"), 9, &list);
    EXPECT_EQ(DB.GetEmptyGuids(S("INVTAB"), 9, &list), 0);
    EXPECT_EQ(Column(S("SELECT QUAREXGUID FROM quarex_loc_INVTAB WHERE INVID='P10003G1L000'")), QStringList{S("{X}")});
}

TEST_F(MaintenanceWriteTest, ANumberPartThatIsNoIntegerStopsBeforeItsStatement)
{
    TStringList list;
    DB.GetEmptyGuids(S("GWSTAMM"), 1, &list);
    ASSERT_GT(list.Count(), 1);
    const QString first = list.Strings(0);
    // The bad line sits second: the first line's UPDATE is sent and stays written, and the
    // exception comes before the second statement, so the third line is never reached.
    list.SetText(first + S("\nP1|12a\n") + list.Strings(1));
    Statements.clear();
    EXPECT_THROW(DB.FillEmptyGuids(S("GWSTAMM"), 1, &list), EConvertError);
    EXPECT_EQ(Statements.size(), 1) << "the line before the bad one was written";
    TStringList rest;
    DB.GetEmptyGuids(S("GWSTAMM"), 1, &rest);
    EXPECT_FALSE(rest.ToStringList().contains(first));

    TStringList records;
    records.Add(S("P1|1|x"));
    Statements.clear();
    // For type 3, both a non-numeric record number and a missing one throw before any statement is
    // sent.
    EXPECT_THROW(DB.FillEmptyGuids(S("GWAUSBAU"), 3, &records), EConvertError);
    records.SetText(S("P1|1"));  // the record number is missing
    EXPECT_THROW(DB.FillEmptyGuids(S("GWAUSBAU"), 3, &records), EConvertError);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_F(MaintenanceWriteTest, ATypeWithoutKeyColumnsRefusesANonEmptyList)
{
    TStringList list;
    DB.GetEmptyGuids(S("GWSTAMM"), 1, &list);
    ASSERT_GT(list.Count(), 0);
    Statements.clear();
    try {
        // Type 2 has no key columns, so a non-empty list is refused before any statement, with a
        // message naming the type and the full table name.
        DB.FillEmptyGuids(S("GWSTAMM"), 2, &list);
        ADD_FAILURE() << "no error for table type 2";
    } catch (const EGeneralDBError& e) {
        EXPECT_TRUE(e.Message().contains(S("Tabellentyp 2"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(S("quarex_loc_GWSTAMM"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Statements.isEmpty());
    TStringList empty;
    // An empty list with such a type raises no error and sends nothing.
    DB.FillEmptyGuids(S("GWSTAMM"), 33, &empty);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_F(MaintenanceWriteTest, TheSchemaPrefixNamesTheObjectTable)
{
    DB.SetSchema(S("main"));
    TStringList list;
    const int empty = DB.GetEmptyGuids(S("GWSTAMM"), 1, &list);
    // The SELECT has no WHERE, so the rows without a GUID are picked from all rows read; the
    // schema stands before the table name.
    EXPECT_EQ(Statements.at(0), S("SELECT quarexguid,prj_id,locid\n FROM main.quarex_loc_GWSTAMM"));
    Statements.clear();
    DB.FillEmptyGuids(S("GWSTAMM"), 1, &list);
    ASSERT_EQ(Statements.size(), empty);
    EXPECT_TRUE(Statements.at(0).startsWith(S("UPDATE main.quarex_loc_GWSTAMM SET quarexguid=:1 WHERE prj_id=")));
    // GetIds and GetFreeLocid name their tables without the prefix.
    Statements.clear();
    QString prj;
    QString loc;
    DB.GetIds(S("quarex_loc_GWSTAMM"), S("LOCID=61"), prj, loc);
    EXPECT_EQ(Statements.at(0), S("SELECT prj_id,locid FROM quarex_loc_GWSTAMM WHERE LOCID=61"));
    DB.GetFreeLocid(S("P1"));
    EXPECT_EQ(Statements.at(1), S("SELECT MAX(LOCID) FROM quarex_loc_locreg WHERE prj_id='P1'"));
}

TEST_F(MaintenanceWriteTest, ATableWithoutRowsHasNoEmptyGuids)
{
    // With the table emptied, the stale "vorher" entry is still removed from the list.
    DB.QUERY_ExecSQL(S("DELETE FROM quarex_loc_PGSTAMM"));
    TStringList list;
    list.Add(S("vorher"));
    EXPECT_EQ(DB.GetEmptyGuids(S("PGSTAMM"), 1, &list), 0);
    EXPECT_EQ(list.Count(), 0);
}

struct TEmptyCase {
    const char* Name;
    const char* Create;
    const char* Insert;
    int Expected;
    const char* FirstLine;
};

class EmptyRecordsTest : public MaintenanceWriteTest, public ::testing::WithParamInterface<TEmptyCase> {};

// A row counts as empty when every column from the seventh on is NULL or the empty string, and it
// is listed as columns one and three to six joined by ";"; a six-column table has no seventh
// column, so every row counts.
TEST_P(EmptyRecordsTest, RowsEmptyFromTheSeventhColumnOn)
{
    const TEmptyCase c = GetParam();
    DB.QUERY_ExecSQL(S(c.Create));
    DB.QUERY_ExecSQL(S(c.Insert));
    TStringList list;
    EXPECT_EQ(DB.GetEmptyRecords(S("T"), &list), c.Expected) << c.Name;
    ASSERT_EQ(list.Count(), c.Expected) << c.Name;
    if (c.Expected > 0) {
        EXPECT_EQ(list.Strings(0), S(c.FirstLine)) << c.Name;
    }
}

// With eight columns, rows one and three qualify, while row two has 'x' in G and row four has 'y'
// in H, which gives 2; the five-column table without rows gives 0 with no error, unlike GWSTAMM
// above.
INSTANTIATE_TEST_SUITE_P(
    Tables, EmptyRecordsTest,
    ::testing::Values(
        TEmptyCase{"six columns: every row", "CREATE TABLE T (A, B, C, D, E, F)",
                   "INSERT INTO T VALUES ('a','b','c','d','e','f'), ('1','2','3','4','5','6'), (NULL,'x',NULL,NULL,NULL,NULL)", 3,
                   "a;c;d;e;f"},
        TEmptyCase{"eight columns", "CREATE TABLE T (A, B, C, D, E, F, G, H)",
                   "INSERT INTO T VALUES ('a','b','c','d','e','f',NULL,NULL), ('1','2','3','4','5','6','x',NULL), "
                   "('7','8','9','10','11','12','',NULL), ('1','2','3','4','5','6',NULL,'y')",
                   2, "a;c;d;e;f"},
        TEmptyCase{"no empty row", "CREATE TABLE T (A, B, C, D, E, F, G)", "INSERT INTO T VALUES (1,2,3,4,5,6,7)", 0, ""},
        TEmptyCase{"no rows, five columns", "CREATE TABLE T (A, B, C, D, E)", "DELETE FROM T", 0, ""}),
    [](const auto& AInfo) { return "Case" + std::to_string(AInfo.index); });

}  // namespace
