// Measurement data types: the data type list with its fields and
// registration counts, the per-field count lines of one data type, and the
// grouped values of one measurement field in both table layouts, with the
// project filter on the inventory number. The same cases run against
// builder-made SQLite databases and, read only, the shared Access files
// (GWS has a tab01 table and value tables, WQA value tables only, LER no fields).
#include "ReaderSources.h"

#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXDatentyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Converts a UTF-8 literal to QString, so expected texts with non-ASCII characters such as "°C"
// compare correctly; every literal in this file goes through it.
QString S(const char* AText) { return QString::fromUtf8(AText); }

// Expected registration counts that one source must reproduce. SQLite sources compute them from
// the builder, and Access sources carry fixed numbers.
struct TMesCounts {
    int Gws = 0;    // registrations of GWS, all projects
    int Wqa = 0;
    // Counts rows whose inventory number starts with "P1", the same prefix that the project filter
    // matches with like 'P1%'.
    int GwsP1 = 0;  // of project P1 (inventory number starting with P1)
    int WqaP1 = 0;
};

// One parameter of MeasurementTest. Name becomes the test-name suffix and the printed value,
// Prepare creates the database inside the test's TempDir and returns the connection string for
// OpenDB, and Counts holds the expectations.
struct TMesSource {
    std::string Name;
    std::function<QString(const testsupport::TempDir&)> Prepare;
    TMesCounts Counts;
};

// Lets gtest print a source by its name in failure messages instead of dumping its bytes.
void PrintTo(const TMesSource& ASource, std::ostream* AOut) { *AOut << ASource.Name; }

// Walks the builder's registration rows, where column 1 holds the data type and column 2 the
// inventory number. For example, a GWS row with inventory number "P1-07" raises both Gws and
// GwsP1, and rows of other types are skipped.
TMesCounts CountsFromBuilder(TQuarexDemoVariant AVariant)
{
    const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, 60, AVariant});
    TMesCounts c;
    for (const QVariantList& row : builder.Table(S("quarex_mes_mesreg"))->Rows) {
        const bool p1 = row.at(2).toString().startsWith(S("P1"));
        if (row.at(1).toString() == S("GWS")) {
            ++c.Gws;
            c.GwsP1 += p1 ? 1 : 0;
        } else if (row.at(1).toString() == S("WQA")) {
            ++c.Wqa;
            c.WqaP1 += p1 ? 1 : 0;
        }
    }
    return c;
}

TMesSource SQLiteSource(TQuarexDemoVariant AVariant)
{
    // The lambda captures the variant by value, so it stays valid after this returns. The counts
    // are computed once, when the parameter list is built.
    return {"SQLite_" + QuarexDemoVariantText(AVariant).toStdString(),
            [AVariant](const testsupport::TempDir& ADir) { return PrepareDemoSQLite(ADir, AVariant); },
            CountsFromBuilder(AVariant)};
}

// Registration counts of the shared files, read with an independent tool.
TMesSource AccessSource(const std::string& AName, const std::string& AFile, TMesCounts ACounts)
{
    // The file name is captured by value, and each test prepares its own copy of the shared file
    // inside its own TempDir.
    return {AName,
            [AFile](const testsupport::TempDir& ADir) { return PrepareAccessCopy(ADir, AFile); },
            ACounts};
}

// Two SQLite variants and four Access files. The braces follow the field order of TMesCounts, so
// for demo_v2000 GWS has 540 registrations, 276 of them in P1.
std::vector<TMesSource> MesSources()
{
    return {SQLiteSource(TQuarexDemoVariant::Level2),
            SQLiteSource(TQuarexDemoVariant::Level1),
            AccessSource("Access_demo_v2000", "quarex_demo_v2000.mdb", {540, 180, 276, 92}),
            AccessSource("Access_demo_v2007", "quarex_demo_v2007.accdb", {540, 180, 276, 92}),
            AccessSource("Access_level1_v2003", "quarex_level1_v2003.mdb", {180, 60, 96, 32}),
            AccessSource("Access_clean_v2010", "quarex_clean_v2010.accdb", {96, 32, 48, 16})};
}

// One call of OnQuarexDBProgress, kept for later assertions. Message2 carries the '|'-separated
// line that the helpers below parse.
struct TReport {
    int Progress;
    TQXActionType Action;
    QString Message1;
    QString Message2;
};

class MeasurementTest : public ::testing::TestWithParam<TMesSource> {
protected:
    // The order matters. GlobalCancel is reset because the handler checks that the Cancel
    // reference is that global flag. Tracing starts before OpenDB. The handler is attached after
    // opening and Statements is cleared, so only what the test body causes is recorded.
    void SetUp() override
    {
        GlobalCancel = false;
        TraceStatements(DB, Statements);
        DB.OpenDB(GetParam().Prepare(Dir), QString());
        DB.OnQuarexDBProgress = [this](TObject* Sender, int P, TQXActionType A, const QString& M1, const QString& M2,
                                       bool& Cancel) {
            // Checks that progress is reported from this DB and that cancelling runs through the
            // shared GlobalCancel flag.
            EXPECT_EQ(Sender, &DB);
            EXPECT_EQ(&Cancel, &GlobalCancel);
            Reports << TReport{P, A, M1, M2};
        };
        Statements.clear();
    }
    // Closes the connection while Dir still exists; DB is declared after Dir and is destroyed
    // before it.
    void TearDown() override { DB.DBClose(); }

    // Looks a data type up by its dat_type property in the list that GetDatTypes fills, so it is
    // only meaningful after that call.
    TQX_Datentyp* Type(const QString& ADesc) const
    {
        return static_cast<TQX_Datentyp*>(DB.Datentypen()->FindByPropertyValue(S("dat_type"), ADesc));
    }
    // Returns the FeldName of each entry of the type's Struktur collection, in collection order.
    // Callers sort the result where the order is not part of the check.
    QStringList FieldNames(const QString& ADesc) const
    {
        QStringList names;
        TCollection_BasicObjects* fields = Type(ADesc)->Struktur();
        for (int i = 0; i < fields->Count(); ++i)
            names << static_cast<TQX_TabellenFeld*>(fields->At(i))->FeldName();
        return names;
    }
    // The lines reported, in the order of the data type's fields (which is
    // the order the database returns them in).
    QStringList Lines() const
    {
        QStringList lines;
        for (const TReport& r : Reports)
            lines << r.Message2;
        return lines;
    }
    // Sorted copy for comparisons that must not depend on the order in which the database returns
    // the fields.
    QStringList SortedLines() const
    {
        QStringList lines = Lines();
        lines.sort();
        return lines;
    }
    // The reported line of the field with the long name ALong.
    QString LineOf(const QString& ALong) const
    {
        // Matches the long name followed by '|', so "Abstich" cannot match a longer name that
        // begins with it. No match returns an empty string, which makes the comparison fail
        // visibly.
        for (const TReport& r : Reports)
            if (r.Message2.startsWith(ALong + QLatin1Char('|')))
                return r.Message2;
        return QString();
    }
    // Grouped values of the last GetMesFieldInhalt: value -> count.
    QMap<QString, int> Groups() const
    {
        QMap<QString, int> groups;
        for (const TReport& r : Reports) {
            EXPECT_EQ(r.Action, qxa_MesFieldInhalt);
            const int bar = r.Message2.lastIndexOf(QLatin1Char('|'));
            groups.insert(r.Message2.left(bar), r.Message2.mid(bar + 1).toInt());
        }
        return groups;
    }
    // Total of the group counts, which the tests compare with a registration count.
    static int Sum(const QMap<QString, int>& AGroups)
    {
        int sum = 0;
        for (int n : AGroups)
            sum += n;
        return sum;
    }

    testsupport::TempDir Dir;
    TQuarexDB DB;
    QStringList Statements;
    QList<TReport> Reports;
};

// Expects three data types. LER has neither registrations nor fields, ABSTICH carries its table
// descriptor, type, long name and unit, and listing the types reports no progress.
TEST_P(MeasurementTest, DataTypesWithFieldsAndRegistrationCounts)
{
    DB.GetDatTypes();
    ASSERT_EQ(DB.Datentypen()->Count(), 3);
    EXPECT_EQ(Type(S("GWS"))->MesCount(), GetParam().Counts.Gws);
    EXPECT_EQ(Type(S("WQA"))->MesCount(), GetParam().Counts.Wqa);
    EXPECT_EQ(Type(S("LER"))->MesCount(), 0);
    EXPECT_EQ(Type(S("GWS"))->DatName(), S("Grundwasserstand"));
    EXPECT_EQ(Type(S("WQA"))->DatOpt(), 2);
    QStringList gws = FieldNames(S("GWS"));
    gws.sort();
    EXPECT_EQ(gws, (QStringList{S("ABSTICH"), S("BEMERK"), S("MESSDAT"), S("WSPNN")}));
    QStringList wqa = FieldNames(S("WQA"));
    wqa.sort();
    EXPECT_EQ(wqa, (QStringList{S("GERUCH"), S("NITRAT"), S("PH")}));
    EXPECT_TRUE(FieldNames(S("LER")).isEmpty());
    // Fields are searched by the field_name property, which is what FeldName returns.
    auto* abstich = static_cast<TQX_TabellenFeld*>(
        Type(S("GWS"))->Struktur()->FindByPropertyValue(S("field_name"), S("ABSTICH")));
    ASSERT_NE(abstich, nullptr);
    EXPECT_EQ(abstich->TabDesc(), S("GWSABST"));
    EXPECT_EQ(abstich->FeldTyp(), S("N"));
    EXPECT_EQ(abstich->FeldLong(), S("Abstich"));
    EXPECT_EQ(abstich->GetPropertyByName(S("field_unit")), S("m u. MP"));
    EXPECT_TRUE(Reports.isEmpty()) << "no progress while listing data types";
}

// A second GetDatTypes must not append: the type list and GWS's field list keep their sizes.
TEST_P(MeasurementTest, ReadingTwiceGivesTheSameListNotADoubledOne)
{
    DB.GetDatTypes();
    DB.GetDatTypes();
    EXPECT_EQ(DB.Datentypen()->Count(), 3);
    EXPECT_EQ(FieldNames(S("GWS")).size(), 4);
}

// Once a project is set, the count statement gains the inventory-number filter. The comparison is
// exact, including the newline and the double space before INVID.
TEST_P(MeasurementTest, TheProjectFilterMatchesTheInventoryNumber)
{
    DB.SetProjekt(S("P1"));
    DB.GetDatTypes();
    EXPECT_EQ(Type(S("GWS"))->MesCount(), GetParam().Counts.GwsP1);
    EXPECT_EQ(Type(S("WQA"))->MesCount(), GetParam().Counts.WqaP1);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(smpid) FROM quarex_mes_mesreg WHERE dat_type='GWS'\n"
                                      " AND  INVID like 'P1%'")))
        << Statements.join(S(" / ")).toStdString();
}

// The apostrophe must be doubled inside the SQL literal. No inventory number matches, so the
// counts are zero instead of the statement failing, and both counts in the field line are 0.
TEST_P(MeasurementTest, AProjectWithAnApostropheStaysOneLiteral)
{
    DB.SetProjekt(S("P'3"));
    DB.GetDatTypes();
    EXPECT_EQ(Type(S("GWS"))->MesCount(), 0);
    DB.GetMesswertBelegung(S("GWS"));
    // GetMesswertBelegung reports one line per field, four for GWS.
    ASSERT_EQ(Reports.size(), 4);
    // Line layout: long name|field name|unit|count|count|type|table descriptor, with two counts
    // because GWS stores values in both layouts.
    EXPECT_EQ(LineOf(S("Abstich")), S("Abstich|ABSTICH|m u. MP|0|0|N|GWSABST"));
}

TEST_P(MeasurementTest, CountLinesOfADataTypeWithBothLayouts)
{
    DB.GetDatTypes();
    // The lowercase "gws" still finds the type, so the lookup ignores case.
    DB.GetMesswertBelegung(S("gws"));
    ASSERT_EQ(Reports.size(), 4);
    const int n = GetParam().Counts.Gws;
    // QString::arg replaces both %1 with the same n.
    EXPECT_EQ(LineOf(S("Abstich")), S("Abstich|ABSTICH|m u. MP|%1|%1|N|GWSABST").arg(n));
    // An empty unit shows up as two adjacent bars.
    EXPECT_EQ(LineOf(S("Messdatum")), S("Messdatum|MESSDAT||%1|%1|D|GWSMDAT").arg(n));
    // Each report carries the percentage of fields finished before it: i*100/4 for fields i =
    // 0..3.
    const QList<int> progress = {0, 25, 50, 75};
    for (int i = 0; i < Reports.size(); ++i) {
        const TReport& r = Reports.at(i);
        EXPECT_EQ(r.Progress, progress.at(i)) << i;
        EXPECT_EQ(r.Action, qxa_MesFieldCount) << i;
        EXPECT_TRUE(r.Message1.isEmpty()) << i;
        // Every value is stored in both layouts: the two counts agree.
        const QStringList parts = r.Message2.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 7) << r.Message2.toStdString();
        EXPECT_EQ(parts.at(3), parts.at(4)) << r.Message2.toStdString();
    }
    // mid(5) keeps the type and table descriptor: Bemerkung is a text field ("C") in GWSBEM.
    EXPECT_EQ(LineOf(S("Bemerkung")).split(QLatin1Char('|')).mid(5), (QStringList{S("C"), S("GWSBEM")}));
}

TEST_P(MeasurementTest, CountLinesWithTheProjectFilter)
{
    DB.SetProjekt(S("P1"));
    DB.GetDatTypes();
    DB.GetMesswertBelegung(S("GWS"));
    ASSERT_EQ(Reports.size(), 4);
    // With project P1 both counts shrink to the P1 registrations.
    EXPECT_EQ(LineOf(S("Abstich")), S("Abstich|ABSTICH|m u. MP|%1|%1|N|GWSABST").arg(GetParam().Counts.GwsP1));
}

// WQA has no tab01 table, so each line has a single count and six parts instead of seven.
TEST_P(MeasurementTest, ADataTypeWithValueTablesOnlyHasOneCount)
{
    DB.GetDatTypes();
    DB.GetMesswertBelegung(S("WQA"));
    const int n = GetParam().Counts.Wqa;
    EXPECT_EQ(SortedLines(), (QStringList{S("Geruch|GERUCH||%1|C|WQAGER").arg(n), S("Nitrat|NITRAT|mg/l|%1|N|WQANO3").arg(n),
                                          S("pH-Wert|PH||%1|N|WQAPH").arg(n)}));
}

// An unknown type issues no statement and throws nothing; LER, which has no fields, reports
// nothing.
TEST_P(MeasurementTest, ADataTypeWithoutFieldsOrUnknownRaisesNothing)
{
    DB.GetDatTypes();
    Statements.clear();
    DB.GetMesswertBelegung(S("XYZ"));
    EXPECT_TRUE(Statements.isEmpty());
    DB.GetMesswertBelegung(S("LER"));
    EXPECT_TRUE(Reports.isEmpty());
}

// Before GetDatTypes the type list is empty, so GWS is not found and nothing is queried or
// reported.
TEST_P(MeasurementTest, NothingIsFoundBeforeTheDataTypesWereRead)
{
    DB.GetMesswertBelegung(S("GWS"));
    EXPECT_TRUE(Reports.isEmpty());
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_P(MeasurementTest, GroupedValuesFromTheValueTable)
{
    // The arguments are the sort choice, the data type, "field|type|table descriptor" and a flag
    // that selects the value table, and the call returns the statement it ran. Sort 3 orders by
    // count descending, and PARAM_DESC is the third part of the spec.
    const QString statement = DB.GetMesFieldInhalt(3, S("GWS"), S("ABSTICH|N|GWSABST"), true);
    EXPECT_EQ(statement, S("SELECT MESVALUE,COUNT(MESVALUE) FROM quarex_mes_GWSval01 WHERE PARAM_DESC='GWSABST' "
                           "GROUP BY MESVALUE ORDER BY COUNT(MESVALUE) DESC\r\n"));
    ASSERT_FALSE(Reports.isEmpty());
    // The grouped counts add up to all GWS registrations.
    EXPECT_EQ(Sum(Groups()), GetParam().Counts.Gws);
    EXPECT_EQ(Reports.last().Progress, 100);
    // The first of n reports carries DBProgressPercent(1, n) and the last carries 100, so each
    // percentage includes the group just reported.
    EXPECT_EQ(Reports.first().Progress, DBProgressPercent(1, Reports.size()));
    // With sort 3 each group's count is at least the next one's.
    for (int i = 1; i < Reports.size(); ++i)
        EXPECT_GE(Reports.at(i - 1).Message2.section(QLatin1Char('|'), -1).toInt(),
                  Reports.at(i).Message2.section(QLatin1Char('|'), -1).toInt());
    // The query is closed after the groups have been read.
    EXPECT_FALSE(DB.Query()->Active());
}

TEST_P(MeasurementTest, TextValuesAgreeInBothLayouts)
{
    DB.GetMesFieldInhalt(0, S("GWS"), S("BEMERK|C|GWSBEM"), true);
    const QMap<QString, int> values = Groups();
    // Reports are cleared so that Groups() sees only the second call.
    Reports.clear();
    const QString statement = DB.GetMesFieldInhalt(0, S("GWS"), S("BEMERK|C|GWSBEM"), false);
    // The tab01 form groups the field's own column, and sort 0 orders by the value ascending.
    EXPECT_EQ(statement, S("SELECT BEMERK,COUNT(BEMERK) FROM quarex_mes_GWStab01 GROUP BY BEMERK ORDER BY BEMERK\r\n"));
    QMap<QString, int> fromTab01 = Groups();
    // COUNT(column) skips NULLs, so rows with no remark form a group with an empty key and count
    // 0; it is removed before comparing the two layouts.
    ASSERT_TRUE(fromTab01.contains(QString())) << "NULL rows form a group of count 0";
    EXPECT_EQ(fromTab01.take(QString()), 0);
    EXPECT_EQ(fromTab01, values);
    // QMap keys come out sorted, so the three remarks appear in alphabetical order.
    EXPECT_EQ(values.keys(), (QStringList{S("Messung ok"), S("Pumpe lief"), S("trocken")}));
}

TEST_P(MeasurementTest, Tab01FormWithAProjectReadsWhereAndTheFilter)
{
    DB.SetProjekt(S("P1"));
    const QString statement = DB.GetMesFieldInhalt(2, S("GWS"), S("ABSTICH|N|GWSABST"), false);
    // In the tab01 form the project filter comes as "Where  INVID like" before GROUP BY, and sort
    // 2 orders by count ascending.
    EXPECT_EQ(statement, S("SELECT ABSTICH,COUNT(ABSTICH) FROM quarex_mes_GWStab01 Where  INVID like 'P1%' "
                           "GROUP BY ABSTICH ORDER BY COUNT(ABSTICH)\r\n"));
    EXPECT_EQ(Sum(Groups()), GetParam().Counts.GwsP1);
}

TEST_P(MeasurementTest, ValueTableFormWithAProject)
{
    DB.SetProjekt(S("P1"));
    const QString statement = DB.GetMesFieldInhalt(7, S("WQA"), S("NITRAT|N|WQANO3"), true);
    // In the value-table form the filter is appended with "AND  INVID", and sort 7 adds no ORDER
    // BY at all.
    EXPECT_EQ(statement, S("SELECT MESVALUE,COUNT(MESVALUE) FROM quarex_mes_WQAval01 WHERE PARAM_DESC='WQANO3' AND  "
                           "INVID like 'P1%' GROUP BY MESVALUE\r\n"));
    EXPECT_EQ(Sum(Groups()), GetParam().Counts.WqaP1);
}

// A sort choice and the exact text expected after GROUP BY.
struct TOrderCase {
    int Sort;
    const char* Ending;
};

// The order clauses, on one SQLite database.
class MeasurementOrderCases : public ::testing::TestWithParam<TOrderCase> {
protected:
    // The order clause depends only on the sort choice, so one SQLite database without tracing or
    // a handler is enough.
    void SetUp() override { DB.OpenDB(PrepareDemoSQLite(Dir, TQuarexDemoVariant::Level2), QString()); }
    testsupport::TempDir Dir;
    TQuarexDB DB;
};

TEST_P(MeasurementOrderCases, OrderClauseBySortChoice)
{
    const TOrderCase c = GetParam();
    const QString statement = DB.GetMesFieldInhalt(c.Sort, S("GWS"), S("WSPNN|N|GWSWSP"), false);
    EXPECT_EQ(statement, S("SELECT WSPNN,COUNT(WSPNN) FROM quarex_mes_GWStab01 GROUP BY WSPNN") + S(c.Ending))
        << c.Sort;
}

// Sorts 0 and 1 order by value, 2 and 3 by count, and 4 and 5 add no clause; every statement ends
// in \r\n.
INSTANTIATE_TEST_SUITE_P(Sorts, MeasurementOrderCases,
                         ::testing::Values(TOrderCase{0, " ORDER BY WSPNN\r\n"}, TOrderCase{1, " ORDER BY WSPNN DESC\r\n"},
                                           TOrderCase{2, " ORDER BY COUNT(WSPNN)\r\n"},
                                           TOrderCase{3, " ORDER BY COUNT(WSPNN) DESC\r\n"}, TOrderCase{4, "\r\n"},
                                           TOrderCase{5, "\r\n"}));

TEST_P(MeasurementTest, MissingTablesAndUnknownTypeCodesReachTheCaller)
{
    // WQA has no tab01 table; "X" names neither a value table nor a value column.
    EXPECT_THROW(DB.GetMesFieldInhalt(0, S("WQA"), S("NITRAT|N|WQANO3"), false), EGeneralDBError);
    // After the failure the query is left inactive.
    EXPECT_FALSE(DB.Query()->Active());
    // Neither an unknown type code nor a spec without type and table parts is skipped: both throw,
    // and nothing is reported.
    EXPECT_THROW(DB.GetMesFieldInhalt(0, S("GWS"), S("ABSTICH|X|GWSABST"), true), EGeneralDBError);
    EXPECT_THROW(DB.GetMesFieldInhalt(0, S("GWS"), S("ABSTICH"), true), EGeneralDBError);
    EXPECT_TRUE(Reports.isEmpty());
}

// The source Name becomes the test name, so it may only contain letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Sources, MeasurementTest, ::testing::ValuesIn(MesSources()),
                         [](const auto& AInfo) { return AInfo.param.Name; });

// ---- changed SQLite databases

class MeasurementChangedTest : public ::testing::Test {
protected:
    // Each test here changes the Level2 database through DB itself before reading. The handler
    // keeps only the field lines.
    void SetUp() override
    {
        TraceStatements(DB, Statements);
        DB.OpenDB(PrepareDemoSQLite(Dir, TQuarexDemoVariant::Level2), QString());
        DB.OnQuarexDBProgress = [this](TObject*, int, TQXActionType, const QString&, const QString& M2, bool&) {
            Lines << M2;
        };
    }
    testsupport::TempDir Dir;
    TQuarexDB DB;
    QStringList Statements;
    QStringList Lines;
};

TEST_F(MeasurementChangedTest, ADataTypeWithoutMeasurementTablesListsItsFieldsWithoutCounts)
{
    // The new type has fields but no measurement tables. Its lines carry no count parts, and the
    // field inserted without FIELD_UNIT gets an empty unit.
    DB.QUERY_ExecSQL(S("INSERT INTO quarex_sys_dattypes (DAT_TYPE, DAT_NAME, DAT_OPT) VALUES ('NEU', 'Neu', 0)"));
    DB.QUERY_ExecSQL(S("INSERT INTO quarex_sys_messtrs (TAB_DESC, FIELD_NAME, FIELD_TYPE, FIELD_LONG, FIELD_UNIT, "
                       "FIELD_CNT) VALUES ('NEUTEMP', 'TEMP', 'N', 'Temperatur', '°C', 1)"));
    DB.QUERY_ExecSQL(S("INSERT INTO quarex_sys_messtrs (TAB_DESC, FIELD_NAME, FIELD_TYPE, FIELD_LONG, FIELD_CNT) "
                       "VALUES ('NEUBEM', 'BEM', 'C', 'Bemerkung', 2)"));
    DB.GetDatTypes();
    DB.GetMesswertBelegung(S("NEU"));
    Lines.sort();
    EXPECT_EQ(Lines, (QStringList{S("Bemerkung|BEM||C|NEUBEM"), S("Temperatur|TEMP|°C|N|NEUTEMP")}));
}

// Dropping the text table makes the call throw instead of giving that field no count, while lines
// for fields before Bemerkung were already delivered.
TEST_F(MeasurementChangedTest, OnlyTheValueTableOfNumbersIsProbed)
{
    // GWS without its text table: the text field's count fails; the fields
    // before it were reported.
    DB.QUERY_ExecSQL(S("DROP TABLE quarex_mes_GWStxt01"));
    DB.GetDatTypes();
    EXPECT_THROW(DB.GetMesswertBelegung(S("GWS")), EGeneralDBError);
    EXPECT_LT(Lines.size(), 4);
    for (const QString& line : Lines)
        EXPECT_FALSE(line.startsWith(S("Bemerkung|"))) << line.toStdString();
}

TEST_F(MeasurementChangedTest, AMissingFieldTableLeavesTheTypesReadSoFar)
{
    DB.QUERY_ExecSQL(S("DROP TABLE quarex_sys_messtrs"));
    // The types are read before the field table; when the field table is missing the call throws
    // and the three types stay in the list.
    EXPECT_THROW(DB.GetDatTypes(), EGeneralDBError);
    EXPECT_EQ(DB.Datentypen()->Count(), 3);
}

TEST_F(MeasurementChangedTest, TheSchemaPrefixNamesEveryTable)
{
    // SetSchema appends the period, and "main." then stands before every table in counts and in
    // GetMesFieldInhalt.
    DB.SetSchema(S("main"));
    DB.GetDatTypes();
    Statements.clear();
    DB.GetMesswertBelegung(S("WQA"));
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM main.quarex_mes_WQAval01 WHERE PARAM_DESC='WQANO3'")))
        << Statements.join(S(" / ")).toStdString();
    const QString statement = DB.GetMesFieldInhalt(4, S("GWS"), S("ABSTICH|N|GWSABST"), false);
    EXPECT_EQ(statement, S("SELECT ABSTICH,COUNT(ABSTICH) FROM main.quarex_mes_GWStab01 GROUP BY ABSTICH\r\n"));
}

}  // namespace
