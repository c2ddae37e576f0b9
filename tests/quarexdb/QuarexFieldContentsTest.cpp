// The distinct values of an object table field with their row counts, the
// Klartexte and Duplikate counts, the progress messages, cancelling through
// GlobalCancel, and replacing a value in every row. Builder-made SQLite
// databases carry the exact expectations; the shared Access files are read
// through the Access providers and checked against their known fill counts.
#include "ReaderExpectations.h"
#include "ReaderSources.h"

#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_FeldInhalt.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Converts UTF-8 literals, needed for texts such as "Datensätzen".
QString S(const char* AText) { return QString::fromUtf8(AText); }

// One value of the reader's list with its row count; equality and PrintTo let gtest compare and
// print whole lists.
struct TValue {
    QString Content;
    int Count;
    bool operator==(const TValue& AOther) const { return Content == AOther.Content && Count == AOther.Count; }
};

void PrintTo(const TValue& AValue, std::ostream* AOut) { *AOut << AValue.Content.toStdString() << ":" << AValue.Count; }

// One call of the progress handler, recorded so tests can check the first and last reports.
struct TProgress {
    int Progress;
    QString Message1;
    QString Message2;
};

// The groups the reader should list for a column of a builder table: every
// distinct value with its rows, NULL rows as one group of count 0.
QMap<QString, int> ExpectedGroups(const TQuarexDemoTable& ATable, const QString& AColumn, const QString& APrjId = {})
{
    // Mirrors what the reader must produce: a NULL adds 0, so NULL rows create one key with count
    // 0. For rows "GW", "GW", NULL the result is {"": 0, "GW": 2}.
    QMap<QString, int> groups;
    const int c = ATable.ColumnIndex(AColumn);
    const int p = ATable.ColumnIndex(S("PRJ_ID"));
    for (const QVariantList& row : ATable.Rows) {
        // With a project given, rows of other projects are skipped through the PRJ_ID column.
        if (!APrjId.isEmpty() && row.at(p).toString() != APrjId)
            continue;
        if (row.at(c).isNull())
            groups[QString()] += 0;
        else
            groups[row.at(c).toString()] += 1;
    }
    return groups;
}

class FieldContentsSQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GlobalCancel is a global shared by all tests, so it is reset before and after each one;
        // the cancel test sets it.
        GlobalCancel = false;
        Connection = PrepareDemoSQLite(Dir, TQuarexDemoVariant::Level2);
        // Tracing is attached before the database is opened so every statement the tests cause is
        // recorded.
        TraceStatements(DB, Statements);
        DB.OpenDB(Connection, QString());
        SelectTable(S("S3SNDREG"));
    }
    void TearDown() override
    {
        GlobalCancel = false;
        DB.DBClose();
    }
    // The reader needs object types, tables and a field list read in this order before
    // GetLocFieldInhalt does anything; Statements is cleared so each test sees only its own
    // statements.
    void SelectTable(const QString& ATable)
    {
        DB.GetLocTypes();
        DB.GetLocTables(S("ABDBSEP3"), false);
        DB.GetLocFelder(ATable, S("field_cnt"), false);
        Statements.clear();
    }
    QList<TValue> Values() const
    {
        QList<TValue> values;
        // A null list gives an empty result instead of a crash.
        for (int i = 0; DB.FieldContent() && i < DB.FieldContent()->Count(); ++i) {
            auto* v = static_cast<TQX_FeldInhalt*>(DB.FieldContent()->At(i));
            values << TValue{v->Content(), v->ContentCount()};
        }
        return values;
    }
    QMap<QString, int> ValueMap() const
    {
        QMap<QString, int> map;
        for (const TValue& v : Values()) {
            // A value appearing twice would be lost in the map, so it is reported as a failure
            // here.
            EXPECT_FALSE(map.contains(v.Content)) << "value listed twice: " << v.Content.toStdString();
            map.insert(v.Content, v.Count);
        }
        return map;
    }
    int Scalar(const QString& AStatement)
    {
        DB.QUERY_Open(AStatement);
        const int n = DB.Query()->Fields(0)->AsInteger();
        DB.QUERY_Close();
        return n;
    }

    // The expectations below treat this builder's rows as the content of the prepared file.
    TQuarexDemoBuilder Builder{TQuarexDemoOptions{1, 60, TQuarexDemoVariant::Level2}};
    testsupport::TempDir Dir;
    QString Connection;
    TQuarexDB DB;
    QStringList Statements;
};

TEST_F(FieldContentsSQLiteTest, StatementLinesForAPlainCountOrder)
{
    int klar = 0;
    int dbl = 0;
    // Sort 2 is count ascending; exactly one statement must be sent, and the query must be closed
    // afterwards.
    DB.GetLocFieldInhalt(2, S("S3SNDREG"), S("MBERICHT"), klar, dbl, S("ABDBSEP3"), false);
    ASSERT_EQ(Statements.size(), 1);
    EXPECT_EQ(Statements.at(0), S("SELECT quarex_loc_S3SNDREG.MBERICHT as field_cont,COUNT(quarex_loc_S3SNDREG.MBERICHT) "
                                  "as contcount FROM quarex_loc_S3SNDREG\n"
                                  "GROUP BY quarex_loc_S3SNDREG.MBERICHT\n"
                                  "ORDER BY COUNT(quarex_loc_S3SNDREG.MBERICHT)"));
    EXPECT_FALSE(DB.Query()->Active());
}

TEST_F(FieldContentsSQLiteTest, ValuesCountsAndDuplicatesMatchTheRows)
{
    const QMap<QString, int> expected = ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK"));
    // Without NULL rows the check for the count-0 group below would prove nothing.
    ASSERT_TRUE(expected.contains(QString())) << "the demo has NULL rows in ZWECK";
    int klar = 0;
    int dbl = 0;
    // The field is given in lower case; matching it to the field list ignores case.
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("zweck"), klar, dbl, S("ABDBSEP3"), false);
    ASSERT_NE(DB.FieldContent(), nullptr);
    EXPECT_EQ(ValueMap(), expected);
    EXPECT_EQ(ValueMap().value(QString(), -1), 0) << "NULL rows form one group of count 0";
    int duplicates = 0;
    // A duplicate is a group with more than one row; the NULL group counts 0 and never qualifies.
    for (int n : expected)
        duplicates += n > 1 ? 1 : 0;
    EXPECT_EQ(dbl, duplicates);
    // Klartexte counts distinct values with an apostrophe, and no ZWECK value has one.
    EXPECT_EQ(klar, 0);
}

TEST_F(FieldContentsSQLiteTest, CountsAreAddedToWhatTheCallerHolds)
{
    // Both counts start nonzero to show the reader adds to them: 10 + 1 Klartext gives 11, and 20
    // stays 20.
    int klar = 10;
    int dbl = 20;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("SNAME"), klar, dbl, S("ABDBSEP3"), false);
    // One borehole name carries an apostrophe; every name occurs once.
    EXPECT_EQ(klar, 11);
    EXPECT_EQ(dbl, 20);
}

TEST_F(FieldContentsSQLiteTest, KlartexteCountDistinctValuesNotRows)
{
    // Three more rows carry the one name with an apostrophe.
    DB.QUERY_ExecSQL(S("UPDATE quarex_loc_S3SNDREG SET SNAME='B 1000''a' WHERE LOCID IN (2,3,4)"));
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("SNAME"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_EQ(klar, 1);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(ValueMap().value(S("B 1000'a")), 4);
}

struct TSortCase {
    int Sort;
    const char* OrderLine;  // empty: no order line
};

class FieldContentsSortTest : public FieldContentsSQLiteTest, public ::testing::WithParamInterface<TSortCase> {};

TEST_P(FieldContentsSortTest, OrderLineAndOrderOfTheValues)
{
    const TSortCase c = GetParam();
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(c.Sort, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    ASSERT_EQ(Statements.size(), 1);
    const QStringList lines = Statements.at(0).split(QLatin1Char('\n'));
    // Sorts without an order line end the statement with the GROUP BY line.
    EXPECT_EQ(lines.last(), *c.OrderLine ? S(c.OrderLine) : S("GROUP BY quarex_loc_S3SNDREG.ZWECK")) << "sort " << c.Sort;
    const QList<TValue> values = Values();
    ASSERT_GT(values.size(), 2);
    for (int i = 1; i < values.size(); ++i) {
        const TValue& a = values.at(i - 1);
        const TValue& b = values.at(i);
        switch (c.Sort) {
        // Strictly ascending also shows every value appears once; the NULL group, read as empty
        // text, compares lowest and comes first.
        case 0:  // NULL first, then by text
            EXPECT_LT(a.Content.compare(b.Content, Qt::CaseInsensitive), 0) << i;
            break;
        case 1:
            EXPECT_GT(a.Content.compare(b.Content, Qt::CaseInsensitive), 0) << i;
            break;
        case 2:
            EXPECT_LE(a.Count, b.Count) << i;
            break;
        case 3:
            EXPECT_GE(a.Count, b.Count) << i;
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(ValueMap(), ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK")));
}

// Sort 4 and -1 are both outside 0..3 and give no ORDER BY line.
INSTANTIATE_TEST_SUITE_P(Sorts, FieldContentsSortTest,
                         ::testing::Values(TSortCase{0, "ORDER BY quarex_loc_S3SNDREG.ZWECK"},
                                           TSortCase{1, "ORDER BY quarex_loc_S3SNDREG.ZWECK DESC"},
                                           TSortCase{2, "ORDER BY COUNT(quarex_loc_S3SNDREG.ZWECK)"},
                                           TSortCase{3, "ORDER BY COUNT(quarex_loc_S3SNDREG.ZWECK) DESC"},
                                           TSortCase{4, ""}, TSortCase{-1, ""}));

TEST_F(FieldContentsSQLiteTest, ASecondCallSendsNothingAndKeepsTheCounts)
{
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    const QList<TValue> first = Values();
    const int dblAfterFirst = dbl;
    Statements.clear();
    // A second call for the same field sends nothing even with another sort and the per-type flag
    // set, and leaves the list and the counts unchanged instead of adding to them again.
    DB.GetLocFieldInhalt(3, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), true);
    EXPECT_TRUE(Statements.isEmpty());
    EXPECT_EQ(Values(), first);
    EXPECT_EQ(dbl, dblAfterFirst);
    EXPECT_EQ(klar, 0);
}

TEST_F(FieldContentsSQLiteTest, AnUnknownFieldChangesNothing)
{
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    TCollection_BasicObjects* current = DB.FieldContent();
    Statements.clear();
    // A field not in the field list sends no statement and keeps the previous value list object.
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("GIBTESNICHT"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_TRUE(Statements.isEmpty());
    EXPECT_EQ(DB.FieldContent(), current);
}

TEST(FieldContentsWithoutFieldList, NothingHappensBeforeAFieldListWasRead)
{
    // A fresh database has no field list, so the call leaves FieldContent null.
    TQuarexDB db;
    int klar = 0;
    int dbl = 0;
    db.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_EQ(db.FieldContent(), nullptr);
}

TEST_F(FieldContentsSQLiteTest, ProgressReportsEveryValueWithBothMessages)
{
    QList<TProgress> reports;
    // The handler receives the database as sender and a reference to GlobalCancel itself, so
    // setting Cancel sets the global.
    DB.OnDBProgress2Messages = [&](TObject* Sender, int P, const QString& M1, const QString& M2, bool& Cancel) {
        EXPECT_EQ(Sender, &DB);
        EXPECT_EQ(&Cancel, &GlobalCancel);
        reports << TProgress{P, M1, M2};
    };
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(2, S("S3SNDREG"), S("SNAME"), klar, dbl, S("ABDBSEP3"), false);
    const int n = DB.FieldContent()->Count();
    ASSERT_EQ(reports.size(), n);
    // Every value is counted once, so under sort 2 their order among equal counts is open; hence
    // the expected Klartexte count follows whether the first listed value has an apostrophe.
    EXPECT_EQ(reports.first().Progress, DBProgressPercent(1, n));
    EXPECT_EQ(reports.first().Message2, S("1 von %1 Datensätzen verarbeitet. Bisher %2 Klartexte gefunden!")
                                            .arg(n)
                                            .arg(DB.FieldContent()->At(0)->GetPropertyByName(S("field_cont")).contains(
                                                     QLatin1Char('\''))
                                                     ? 1
                                                     : 0));
    EXPECT_EQ(reports.last().Progress, 100);
    // Message1 carries the duplicate count, Message2 the rows done and the Klartexte found so far.
    EXPECT_EQ(reports.last().Message1, S("0 Duplikate gefunden!"));
    EXPECT_EQ(reports.last().Message2, S("%1 von %1 Datensätzen verarbeitet. Bisher 1 Klartexte gefunden!").arg(n));
}

TEST_F(FieldContentsSQLiteTest, CancelInTheFirstRowEmptiesTheListAndResetsTheFlag)
{
    int calls = 0;
    // Cancelling on the first report must stop after that single call.
    DB.OnDBProgress2Messages = [&](TObject*, int, const QString&, const QString&, bool& Cancel) {
        ++calls;
        Cancel = true;
    };
    int klar = 0;
    int dbl = 0;
    // By count descending the first group is a duplicate.
    DB.GetLocFieldInhalt(3, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(GlobalCancel);
    ASSERT_NE(DB.FieldContent(), nullptr);
    // The list still exists but is empty, and GlobalCancel is back to false.
    EXPECT_EQ(DB.FieldContent()->Count(), 0);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(klar, 0);
    EXPECT_FALSE(DB.Query()->Active());

    // The emptied list is read again by the next call.
    DB.OnDBProgress2Messages = nullptr;
    Statements.clear();
    // An emptied list does not count as already read: the next call sends its statement again and
    // lists every group.
    DB.GetLocFieldInhalt(3, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_EQ(Statements.size(), 1);
    EXPECT_EQ(ValueMap(), ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK")));
}

TEST_F(FieldContentsSQLiteTest, AHandlerCannotReplaceTheResultUnderTheLoop)
{
    bool refused = false;
    // Opening another query from inside the loop is refused with EGeneralDBError, and the loop's
    // result stays intact.
    DB.OnDBProgress2Messages = [&](TObject*, int, const QString&, const QString&, bool&) {
        try {
            DB.QUERY_Open(S("SELECT 1"));
        } catch (const EGeneralDBError&) {
            refused = true;
        }
    };
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    EXPECT_TRUE(refused);
    EXPECT_EQ(ValueMap(), ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK")));
}

TEST_F(FieldContentsSQLiteTest, PerObjectTypeWithAProjectJoinsTheRegister)
{
    // With both a project and the per-type flag the register is joined on LOCID and PRJ_ID and
    // filtered by object type and project.
    DB.SetProjekt(S("P1"));
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), true);
    ASSERT_EQ(Statements.size(), 1);
    EXPECT_EQ(Statements.at(0),
              S("SELECT quarex_loc_S3SNDREG.ZWECK as field_cont,COUNT(quarex_loc_S3SNDREG.ZWECK) as contcount FROM "
                "quarex_loc_S3SNDREG\n"
                "INNER JOIN QUAREX_LOC_LOCREG ON (QUAREX_LOC_S3SNDREG.LOCID = QUAREX_LOC_LOCREG.LOCID) AND "
                "(QUAREX_LOC_S3SNDREG.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)\n"
                "WHERE Loctype='ABDBSEP3'\n"
                " AND quarex_loc_locreg.prj_id='P1'\n"
                "GROUP BY quarex_loc_S3SNDREG.ZWECK\n"
                "ORDER BY quarex_loc_S3SNDREG.ZWECK"));
    EXPECT_EQ(ValueMap(), ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK"), S("P1")));
}

TEST_F(FieldContentsSQLiteTest, AProjectAloneIsAWhereLine)
{
    DB.SetProjekt(S("P2"));
    int klar = 0;
    int dbl = 0;
    // A project without the per-type flag adds only a WHERE on prj_id; sort 4 leaves out the order
    // line.
    DB.GetLocFieldInhalt(4, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    ASSERT_EQ(Statements.size(), 1);
    EXPECT_EQ(Statements.at(0).split(QLatin1Char('\n')).at(1), S(" Where prj_id='P2'"));
    EXPECT_EQ(ValueMap(), ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK"), S("P2")));
}

TEST_F(FieldContentsSQLiteTest, AFailingStatementClosesTheQueryAndReachesTheCaller)
{
    // A catalogued field the table does not have.
    DB.QUERY_ExecSQL(S("INSERT INTO quarex_sys_locstrs (TAB_DESC, FIELD_NAME, FIELD_TYPE, FIELD_CNT) "
                       "VALUES ('S3SNDREG', 'FEHLT', 'C', 99)"));
    SelectTable(S("S3SNDREG"));
    int klar = 0;
    int dbl = 0;
    // The engine error reaches the caller, the query is closed, and the list exists but stays
    // empty with both counts untouched.
    EXPECT_THROW(DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("FEHLT"), klar, dbl, S("ABDBSEP3"), false), EGeneralDBError);
    EXPECT_FALSE(DB.Query()->Active());
    ASSERT_NE(DB.FieldContent(), nullptr);
    EXPECT_EQ(DB.FieldContent()->Count(), 0);
    EXPECT_EQ(klar, 0);
    EXPECT_EQ(dbl, 0);
}

TEST_F(FieldContentsSQLiteTest, ANewFieldListDropsTheCurrentValueList)
{
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), false);
    // Reading a field list again discards the value list, so FieldContent becomes null.
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    EXPECT_EQ(DB.FieldContent(), nullptr);
}

struct TUpdateCase {
    const char* Name;
    const char* Field;
    const char* Old;
    const char* New;
};

class FieldUpdateTest : public FieldContentsSQLiteTest, public ::testing::WithParamInterface<TUpdateCase> {};

TEST_P(FieldUpdateTest, ReplacesExactlyTheRowsHoldingTheOldValue)
{
    const TUpdateCase c = GetParam();
    const QString field = S(c.Field);
    const QMap<QString, int> before = ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), field);
    // holding must be positive or the case would test nothing; alreadyNew covers the merge case,
    // where the new value already has rows.
    const int holding = before.value(S(c.Old));
    ASSERT_GT(holding, 0) << c.Name;
    const int alreadyNew = before.value(S(c.New));
    int klar = 0;
    int dbl = 0;
    DB.GetLocFieldInhalt(0, S("S3SNDREG"), field, klar, dbl, S("ABDBSEP3"), false);
    const QList<TValue> cached = Values();

    DB.FieldUpdate(S("S3SNDREG"), field, S(c.Old), S(c.New));

    // Doubles apostrophes so the check queries below can embed the old and new values.
    auto quoted = [](const char* AText) { return S(AText).replace(QLatin1Char('\''), S("''")); };
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE %1='%2'").arg(field, quoted(c.Old))), 0) << c.Name;
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE %1='%2'").arg(field, quoted(c.New))),
              holding + alreadyNew)
        << c.Name;
    // The total stays the builder's row count: rows change value, none are added or removed.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG")), Builder.Table(S("quarex_loc_S3SNDREG"))->Rows.size());
    // FieldUpdate leaves the already read value list as it was.
    EXPECT_EQ(Values(), cached) << "cached values stay";
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldUpdateTest,
                         ::testing::Values(TUpdateCase{"apostrophe in the old value", "SNAME", "B 1000'a", "B 1000-a"},
                                           TUpdateCase{"apostrophe in the new value", "SNAME", "B 1001", "B 1001'x"},
                                           TUpdateCase{"merge into another value", "ZWECK", "GW", "BAU"}),
                         [](const auto& AInfo) { return "Case" + std::to_string(AInfo.index); });

TEST_F(FieldContentsSQLiteTest, FieldUpdateOnAMissingColumnReachesTheCaller)
{
    // Both an unknown column and an unknown table must raise EGeneralDBError to the caller.
    EXPECT_THROW(DB.FieldUpdate(S("S3SNDREG"), S("FEHLT"), S("a"), S("b")), EGeneralDBError);
    EXPECT_THROW(DB.FieldUpdate(S("GIBTESNICHT"), S("SNAME"), S("a"), S("b")), EGeneralDBError);
}

TEST_F(FieldContentsSQLiteTest, FieldUpdateStatementUsesTheSchemaPrefixAndABoundValue)
{
    // With schema "main" the table gets that prefix, the new value is bound as :1, and the old
    // value is written into the statement quoted.
    DB.SetSchema(S("main"));
    DB.FieldUpdate(S("S3SNDREG"), S("ZWECK"), S("GW"), S("O'Neil"));
    ASSERT_EQ(Statements.size(), 1);
    EXPECT_EQ(Statements.at(0), S("UPDATE main.quarex_loc_S3SNDREG SET ZWECK=:1 WHERE ZWECK='GW'"));
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='O''Neil'")),
              ExpectedGroups(*Builder.Table(S("quarex_loc_S3SNDREG")), S("ZWECK")).value(S("GW")));
}

// ---- the shared Access files, read only

class FieldContentsAccessTest : public ::testing::TestWithParam<TReaderSource> {
protected:
    void SetUp() override
    {
        GlobalCancel = false;
        // Each source prepares its own Access file in Dir and supplies its known counts.
        DB.OpenDB(GetParam().Prepare(Dir), QString());
        Expect = GetParam().Expect();
        DB.GetLocTypes();
        DB.GetLocTables(S("ABDBSEP3"), false);
        DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    }
    void TearDown() override { DB.DBClose(); }

    testsupport::TempDir Dir;
    TQuarexDB DB;
    TExpect Expect;
};

TEST_P(FieldContentsAccessTest, GroupCountsAddUpToTheFilledRows)
{
    // The NULL group counts 0, so the sum of group counts equals the filled rows of the field, the
    // first number of its pair.
    for (const QString& field : {S("ZWECK"), S("SNAME"), S("ENDTEUFE"), S("BOHRDATUM")}) {
        int klar = 0;
        int dbl = 0;
        DB.GetLocFieldInhalt(0, S("S3SNDREG"), field, klar, dbl, S("ABDBSEP3"), false);
        ASSERT_NE(DB.FieldContent(), nullptr) << field.toStdString();
        int sum = 0;
        int duplicates = 0;
        int apostrophes = 0;
        for (int i = 0; i < DB.FieldContent()->Count(); ++i) {
            auto* v = static_cast<TQX_FeldInhalt*>(DB.FieldContent()->At(i));
            sum += v->ContentCount();
            duplicates += v->ContentCount() > 1 ? 1 : 0;
            apostrophes += v->Content().contains(QLatin1Char('\'')) ? 1 : 0;
        }
        EXPECT_EQ(sum, Expect.FieldCounts.value(S("S3SNDREG")).value(field).first) << field.toStdString();
        EXPECT_EQ(dbl, duplicates) << field.toStdString();
        // Klartexte must equal the number of distinct values containing an apostrophe.
        EXPECT_EQ(klar, apostrophes) << field.toStdString();
        if (field == S("SNAME")) {
            EXPECT_GE(klar, 1) << "the names with an apostrophe";
        }
    }
}

TEST_P(FieldContentsAccessTest, PerObjectTypeAndProjectMatchesTheProjectsFilledRows)
{
    DB.SetProjekt(S("P1"));
    int klar = 0;
    int dbl = 0;
    // Sort 3, per object type, with project P1: the sum must equal the second number of the pair,
    // the project's filled rows.
    DB.GetLocFieldInhalt(3, S("S3SNDREG"), S("ZWECK"), klar, dbl, S("ABDBSEP3"), true);
    int sum = 0;
    for (int i = 0; i < DB.FieldContent()->Count(); ++i)
        sum += static_cast<TQX_FeldInhalt*>(DB.FieldContent()->At(i))->ContentCount();
    EXPECT_EQ(sum, Expect.FieldCounts.value(S("S3SNDREG")).value(S("ZWECK")).second);
}

// Test names come from each source's Name.
INSTANTIATE_TEST_SUITE_P(Files, FieldContentsAccessTest, ::testing::ValuesIn(AccessReaderSources()),
                         [](const auto& AInfo) { return AInfo.param.Name; });

}  // namespace
