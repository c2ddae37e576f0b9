// TGeneralDB: connection, table catalogue with its probe and miss cache,
// statements on the main query, value lists, and result rows into data objects.
#include "GeneralDBTestSupport.h"

#include "common/StringList.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

using namespace gdbtest;

namespace {

// Checks TGeneralDB on SQLite files: opening and reopening, the table catalogue with its existence
// probe and miss cache, statements on the main query, value lists, and result rows copied into
// data objects. TSampleDB gives each test a fresh probe table of four rows, with NULLs placed so
// that empty values show up in the results. Most tests read the helper's statement trace to see
// which statements actually reached the database. They also check the lists, return values and
// object properties that come back. ListOf turns a TStrings into a QStringList so gtest can
// compare and print it.
QStringList ListOf(const TStrings& AList) { return AList.ToStringList(); }

// A field list: IDENT (N, identity), NAME (C, name field), WERT (N with 2 decimals), DATUM (D).
std::unique_ptr<TDBO_TableStructureEntries> SampleFields()
{
    // The field names are upper case, but the probe table declares "name", "Wert" and "Datum", so
    // the fetch tests also show that columns are matched to fields regardless of case.
    auto fields = std::make_unique<TDBO_TableStructureEntries>();
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("IDENT"), u'N', 10, 0, 1));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("NAME"), u'C', 50, 0, 2));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("WERT"), u'N', 10, 2, 0));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("DATUM"), u'D', 0, 0, 0));
    return fields;
}

// Builds on TOpenDB's open SQLite file (s.File), which some tests close and reopen, so the rows
// must live in the file and not only in the connection.
struct TSampleDB : TOpenDB {
    TSampleDB()
    {
        Exec(QStringLiteral("CREATE TABLE probe (IDENT INTEGER, name VARCHAR(50), Wert FLOAT, Datum DATE, Leer TEXT)"));
        // Alpha has no Leer, Beta has no date, Gamma has no Wert and Delta has only a name and a
        // Wert; the value-list and collection tests depend on where these NULLs sit.
        Exec(QStringLiteral("INSERT INTO probe VALUES (1, 'Alpha', 1.5, '2015-02-01 00:00:00', NULL), "
                            "(2, 'Beta', 2.25, NULL, 'x'), (3, 'Gamma', NULL, '2016-03-04 00:00:00', NULL), "
                            "(4, 'Delta', 4, NULL, NULL)"));
        // Cleared after setup so that a test's expected trace holds only the statements that the
        // test itself causes.
        Trace->Clear();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Connection

TEST(GeneralDBConnection, CreatedClosedAndConnectionStringSetWithoutOpening)
{
    // A new TGeneralDB already owns two distinct queries, the main one and the details one, before
    // any connection exists.
    TGeneralDB db;
    EXPECT_FALSE(db.Connected());
    EXPECT_NE(db.Query(), nullptr);
    EXPECT_NE(db.Details(), nullptr);
    EXPECT_NE(db.Query(), db.Details());
    // SetConnection only stores the string; it does not open anything.
    db.SetConnection(QStringLiteral("Provider=SQLite;Data Source=:memory:"));
    EXPECT_EQ(db.Connection(), QStringLiteral("Provider=SQLite;Data Source=:memory:"));
    EXPECT_FALSE(db.Connected());
}

TEST(GeneralDBConnection, DBOpenErrorPropagatesAndLeavesTheConnectionClosed)
{
    testsupport::TempDir dir;
    TGeneralDB db;
    // The first open succeeds, so the test shows that a failed open also closes a connection that
    // was live.
    db.DBOpen(QStringLiteral("Provider=SQLite;Data Source=:memory:"));
    EXPECT_TRUE(db.Connected());
    // The temporary folder is empty, so this file does not exist and the open must fail.
    const QString missing = QString::fromStdString((dir.path() / "none.sqlite").string());
    try {
        db.DBOpen(QStringLiteral("Provider=SQLite;Data Source=") + missing);
        FAIL() << "no error";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(missing));
    }
    // After the failure the database stays closed, and any further statement throws instead of
    // reaching the old database.
    EXPECT_FALSE(db.Connected());
    EXPECT_THROW(db.QUERY_Open(QStringLiteral("SELECT 1")), EGeneralDBError);
}

TEST(GeneralDBConnection, QueriesServeTheReopenedDatabase)
{
    TOpenDB first;
    first.Exec(QStringLiteral("CREATE TABLE eins (a INTEGER)"));
    testsupport::TempDir dir;
    const auto second = NewSQLiteFile(dir, "second.sqlite");
    // DBOpen on an open database switches over; the table list is empty because "eins" stays in
    // the first file.
    first.DB.DBOpen(SQLiteConnection(second));  // reopen without DBClose
    TStringList tables;
    first.DB.TABLE_GetList(&tables);
    EXPECT_TRUE(tables.Count() == 0);
    first.DB.QUERY_ExecSQL(QStringLiteral("CREATE TABLE zwei (b INTEGER)"));
    first.DB.TABLE_GetList(&tables);
    EXPECT_EQ(ListOf(tables), QStringList{QStringLiteral("zwei")});
    EXPECT_TRUE(first.DB.QUERY_Open(QStringLiteral("SELECT COUNT(*) FROM zwei")));
    // The details query follows the switch as well: SELECT 1 on the new database yields exactly
    // one record.
    EXPECT_NO_THROW(first.DB.Details()->SQL().SetText(QStringLiteral("SELECT 1")));
    first.DB.Details()->Open();
    EXPECT_EQ(first.DB.Details()->RecordCount(), 1);
}

// ---------------------------------------------------------------------------
// Table catalogue

TEST(GeneralDBTables, ListsTablesWithoutSystemTablesAndTheirFields)
{
    TSampleDB s;
    // AUTOINCREMENT makes SQLite create its sqlite_sequence system table, which TABLE_GetList must
    // leave out.
    s.Exec(QStringLiteral("CREATE TABLE auto (IDENT INTEGER PRIMARY KEY AUTOINCREMENT)"));
    TStringList list;
    // The stale entry disappears, so the list is cleared before it is filled.
    list.Add(QStringLiteral("old entry"));
    s.DB.TABLE_GetList(&list);
    // probe was created before auto, yet auto comes first, so the list is ordered by name rather
    // than by creation.
    EXPECT_EQ(ListOf(list), (QStringList{QStringLiteral("auto"), QStringLiteral("probe")}));
    // The lookup ignores the case of the table name, while the field names keep the case of their
    // declaration.
    s.DB.TABLE_GetFields(QStringLiteral("PROBE"), &list);
    EXPECT_EQ(ListOf(list), (QStringList{"IDENT", "name", "Wert", "Datum", "Leer"}));
    // An unknown table gives an empty list rather than an error.
    s.DB.TABLE_GetFields(QStringLiteral("missing"), &list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(GeneralDBTables, ProbeAndMissCache)
{
    TSampleDB s;
    // The probe asks for no rows (WHERE 1=2); the exact text, including its double spaces, is what
    // the trace must show.
    const QString probeMissing = QStringLiteral("SELECT  *  FROM missing WHERE 1=2");
    const QString probeExisting = QStringLiteral("SELECT  *  FROM probe WHERE 1=2");

    EXPECT_FALSE(s.DB.TABLE_Exist(QStringLiteral("missing")));
    EXPECT_EQ(s.Trace->Texts(), QStringList{probeMissing});
    s.Trace->Clear();
    // A miss is cached under the upper-cased name, so "Missing" is answered from the cache and
    // sends no statement.
    EXPECT_FALSE(s.DB.TABLE_Exist(QStringLiteral("Missing")));  // remembered, upper-cased
    EXPECT_TRUE(s.Trace->Texts().isEmpty());

    // Hits are never cached: each call sends the probe again.
    EXPECT_TRUE(s.DB.TABLE_Exist(QStringLiteral("probe")));
    EXPECT_TRUE(s.DB.TABLE_Exist(QStringLiteral("probe")));
    EXPECT_EQ(s.Trace->Texts(), (QStringList{probeExisting, probeExisting}));  // probed every time

    // A table created behind the cache's back stays "missing" until DBClose.
    s.Exec(QStringLiteral("CREATE TABLE missing (a INTEGER)"));
    s.Trace->Clear();
    EXPECT_FALSE(s.DB.TABLE_Exist(QStringLiteral("missing")));
    EXPECT_TRUE(s.Trace->Texts().isEmpty());

    // DBClose empties the miss cache, so after reopening the table is probed again and found.
    s.DB.DBClose();
    s.DB.DBOpen(SQLiteConnection(s.File));
    s.Trace->Clear();
    EXPECT_TRUE(s.DB.TABLE_Exist(QStringLiteral("missing")));
    EXPECT_EQ(s.Trace->Texts(), QStringList{QStringLiteral("SELECT  *  FROM missing WHERE 1=2")});
}

TEST(GeneralDBTables, DBOpenOfAnotherDatabaseForgetsTheMisses)
{
    TSampleDB s;
    // This records a miss against the first database.
    EXPECT_FALSE(s.DB.TABLE_Exist(QStringLiteral("later")));
    testsupport::TempDir dir;
    const auto other = NewSQLiteFile(dir, "other.sqlite");
    {
        TGeneralDB maker;
        maker.DBOpen(SQLiteConnection(other));
        maker.QUERY_ExecSQL(QStringLiteral("CREATE TABLE later (a INTEGER)"));
    }
    // Opening another database without DBClose must also drop the misses, or "later" would still
    // be reported as missing.
    s.DB.DBOpen(SQLiteConnection(other));
    EXPECT_TRUE(s.DB.TABLE_Exist(QStringLiteral("later")));
}

TEST(GeneralDBTables, ProbeSwallowsEveryErrorEvenWithoutConnection)
{
    TGeneralDB db;
    // Without a connection the probe swallows its error and answers false, and TABLE_GetFields
    // leaves an empty list; TABLE_GetList, by contrast, lets its error through.
    EXPECT_FALSE(db.TABLE_Exist(QStringLiteral("anything")));
    TStringList list;
    db.TABLE_GetFields(QStringLiteral("anything"), &list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(db.TABLE_GetList(&list), EGeneralDBError);
}

// ---------------------------------------------------------------------------
// Statements

TEST(GeneralDBStatements, QueryOpenLines)
{
    struct TCase {
        const char* Where;
        const char* Order;
        QStringList Lines;
        bool HasRows;
    };
    // The four-argument QUERY_Open builds the statement line by line and drops the WHERE or ORDER
    // BY line when its text is empty. The trace shows the lines joined by newlines as one
    // statement, and the return value tells whether any row came back.
    const TCase cases[] = {
        {"", "IDENT", {"SELECT *", " FROM probe", " ORDER BY IDENT"}, true},
        {"", "", {"SELECT *", " FROM probe"}, true},
        {"IDENT=2", "", {"SELECT *", " FROM probe", " WHERE IDENT=2"}, true},
        {"IDENT>2", "name DESC", {"SELECT *", " FROM probe", " WHERE IDENT>2", " ORDER BY name DESC"}, true},
        {"IDENT>99", "", {"SELECT *", " FROM probe", " WHERE IDENT>99"}, false},
    };
    TSampleDB s;
    for (const TCase& c : cases) {
        s.Trace->Clear();
        EXPECT_EQ(s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString::fromUtf8(c.Where),
                                  QString::fromUtf8(c.Order)),
                  c.HasRows)
            << c.Where;
        EXPECT_EQ(s.DB.Query()->SQL().Lines(), c.Lines) << c.Where;
        EXPECT_EQ(s.Trace->Texts(), QStringList{c.Lines.join(QLatin1Char('\n'))}) << c.Where;
    }
    // Ordered by IDENT DESC, the first row is Delta (4), and FieldByName finds the IDENT column
    // from "ident" as well.
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString(), QStringLiteral("IDENT DESC"));
    EXPECT_EQ(s.DB.Query()->RecordCount(), 4);
    EXPECT_EQ(s.DB.Query()->FieldByName(QStringLiteral("ident"))->AsInteger(), 4);
}

TEST(GeneralDBStatements, OneLineStatementsCloseAndErrors)
{
    TSampleDB s;
    // The one-argument form keeps the whole statement as a single line.
    EXPECT_TRUE(s.DB.QUERY_Open(QStringLiteral("SELECT name FROM probe WHERE IDENT=3")));
    EXPECT_EQ(s.DB.Query()->SQL().Count(), 1);
    EXPECT_EQ(s.DB.Query()->Fields(0)->AsString(), QStringLiteral("Gamma"));
    EXPECT_FALSE(s.DB.QUERY_Open(QStringLiteral("SELECT name FROM probe WHERE IDENT=30")));
    // Closing deactivates the query and also empties its statement text.
    s.DB.QUERY_Close();
    EXPECT_FALSE(s.DB.Query()->Active());
    EXPECT_EQ(s.DB.Query()->SQL().Count(), 0);

    // QUERY_ExecuteSQL returns the number of affected rows: IDENT 1 and 2 make 2, and no match
    // makes 0.
    EXPECT_EQ(s.DB.QUERY_ExecuteSQL(QStringLiteral("UPDATE probe SET Leer='y' WHERE IDENT<3")), 2);
    EXPECT_EQ(s.DB.QUERY_ExecuteSQL(QStringLiteral("UPDATE probe SET Leer='y' WHERE IDENT>30")), 0);
    // QUERY_ExecSQL returns nothing, so the count of 3 (down from 4) is the proof that the delete
    // ran.
    s.DB.QUERY_ExecSQL(QStringLiteral("DELETE FROM probe WHERE IDENT=4"));
    EXPECT_EQ(s.Rows(QStringLiteral("SELECT COUNT(*) FROM probe")), QStringList{QStringLiteral("3")});

    // Errors of the engine propagate; a failed open leaves the statement set.
    EXPECT_THROW(s.DB.QUERY_ExecSQL(QStringLiteral("DELETE FROM nowhere")), EGeneralDBError);
    // A failed open leaves the query inactive but keeps the statement text it built, here its
    // first line.
    EXPECT_THROW(s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("nocolumn"), QString(), QString()),
                 EGeneralDBError);
    EXPECT_FALSE(s.DB.Query()->Active());
    EXPECT_EQ(s.DB.Query()->SQL().Strings(0), QStringLiteral("SELECT nocolumn"));
}

// ---------------------------------------------------------------------------
// Value lists

TEST(GeneralDBValueLists, FirstColumnAndJoinedRows)
{
    TSampleDB s;
    TStringList list;
    list.Add(QStringLiteral("stale"));
    // The list is cleared first, only the first column is kept, and the main query is closed
    // afterwards.
    s.DB.FIELD_GetList(QStringLiteral("SELECT name, IDENT FROM probe ORDER BY IDENT"), &list);
    EXPECT_EQ(ListOf(list), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_FALSE(s.DB.Query()->Active());

    s.DB.FIELD_GetList(QStringLiteral("SELECT IDENT, name, Leer FROM probe WHERE IDENT<3 ORDER BY IDENT"),
                       QStringLiteral(";"), &list);
    // The last column is empty in row 1: no trailing separator.
    EXPECT_EQ(ListOf(list), (QStringList{"1;Alpha", "2;Beta;x"}));
    // No rows means an empty list, and the query is closed here too.
    s.DB.FIELD_GetList(QStringLiteral("SELECT IDENT FROM probe WHERE IDENT>10"), QStringLiteral(";"), &list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(s.DB.Query()->Active());
}

TEST(GeneralDBValueLists, ValuesOfTheSearchedRow)
{
    // FIELD_GetValues returns every column of one row: the first row whose Field equals Search.
    struct TCase {
        const char* Statement;
        const char* Field;
        const char* Search;
        QStringList Expected;
    };
    // With no match the walk ends on the last row, so Delta's values come back. With no field the
    // first row is taken without searching, a single row is returned as it is, and no rows give an
    // empty list.
    const TCase cases[] = {
        {"SELECT IDENT, name FROM probe ORDER BY IDENT", "name", "Gamma", {"3", "Gamma"}},
        {"SELECT IDENT, name FROM probe ORDER BY IDENT", "name", "gamma", {"4", "Delta"}},  // case-sensitive: no match
        {"SELECT IDENT, name FROM probe ORDER BY IDENT", "", "Gamma", {"1", "Alpha"}},      // no field: first row
        {"SELECT IDENT, name FROM probe WHERE IDENT=2", "name", "Gamma", {"2", "Beta"}},    // one row: no search
        {"SELECT IDENT, name FROM probe WHERE IDENT=99", "name", "Gamma", {}},
    };
    TSampleDB s;
    for (const TCase& c : cases) {
        TStringList list;
        s.DB.FIELD_GetValues(QString::fromUtf8(c.Statement), &list, QString::fromUtf8(c.Field),
                             QString::fromUtf8(c.Search));
        EXPECT_EQ(ListOf(list), c.Expected) << c.Statement << " / " << c.Field << " / " << c.Search;
    }
    TStringList list;
    // A search field that is not in the result throws rather than returning some row.
    EXPECT_THROW(s.DB.FIELD_GetValues(QStringLiteral("SELECT IDENT FROM probe"), &list, QStringLiteral("nope"),
                                      QStringLiteral("x")),
                 EGeneralDBError);
}

// ---------------------------------------------------------------------------
// Result rows into data objects

TEST(GeneralDBObjects, FetchCopiesMatchingColumnsAndTheName)
{
    TSampleDB s;
    const auto fields = SampleFields();
    // EXTRA has no column in probe, so the fetch must leave its value alone.
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("EXTRA"), u'C', 10, 0, 0));
    TKUO_BasicObj object(QStringLiteral("probe"), fields.get());
    object.SetPropertyByName(QStringLiteral("EXTRA"), QStringLiteral("keep"));
    ASSERT_TRUE(s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QStringLiteral("IDENT=1"), QString()));
    s.DB.QUERY_Fetch(&object);
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("IDENT")), QStringLiteral("1"));
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("NAME")), QStringLiteral("Alpha"));  // column "name"
    // Wert 1.5 is written with the field's two decimals, and the date comes out in day.month.year
    // form.
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("WERT")), QStringLiteral("1.50"));
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("DATUM")), QStringLiteral("01.02.2015"));
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("EXTRA")), QStringLiteral("keep"));
    // The object's Name takes the value of the NAME field.
    EXPECT_EQ(object.Name, QStringLiteral("Alpha"));
}

TEST(GeneralDBObjects, LoadCollectionMakesOneObjectPerRowWithProgress)
{
    TSampleDB s;
    const auto fields = SampleFields();
    TKUO_BasicObj templ(QStringLiteral("probe"), fields.get());
    TCollection_BasicObjects collection(QStringLiteral("rows"));
    QList<int> progress;
    // The handler is called with the database as sender. Setting cancel does not stop the load:
    // all four rows still arrive.
    s.DB.OnDBProgress = [&](TObject* sender, int p, bool& cancel) {
        EXPECT_EQ(sender, &s.DB);
        progress.append(p);
        cancel = true;  // not honoured
    };
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
    s.DB.QUERY_LoadCollection(&templ, &collection);
    s.DB.QUERY_Close();
    // One call per row of four, with the values DBProgressPercent gives for 0/4 through 3/4.
    EXPECT_EQ(progress, (QList<int>{0, 25, 50, 75}));
    ASSERT_EQ(collection.Count(), 4);
    QStringList names;
    for (int i = 0; i < collection.Count(); ++i)
        names.append(collection.At(i)->Name);
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(collection.At(2)->GetPropertyByName(QStringLiteral("DATUM")), QStringLiteral("04.03.2016"));
    // Beta's NULL date becomes an empty property.
    EXPECT_EQ(collection.At(1)->GetPropertyByName(QStringLiteral("DATUM")), QString());
    EXPECT_EQ(templ.GetPropertyByName(QStringLiteral("IDENT")), QString());  // the template stays untouched

    progress.clear();
    // An empty result makes no progress calls and does not clear the collection, which keeps its
    // four earlier objects.
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QStringLiteral("IDENT>10"), QString());
    s.DB.QUERY_LoadCollection(&templ, &collection);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(collection.Count(), 4);
}

TEST(GeneralDBObjects, LoadCollectionErrorKeepsTheObjectsInsertedSoFar)
{
    TSampleDB s;
    // SQLite stores the text in the FLOAT column, so the failure happens when row 3's Wert is
    // converted, not when the row is read.
    s.Exec(QStringLiteral("UPDATE probe SET Wert='kaputt' WHERE IDENT=3"));
    const auto fields = SampleFields();
    TKUO_BasicObj templ(QStringLiteral("probe"), fields.get());
    TCollection_BasicObjects collection(QStringLiteral("rows"));
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
    // The conversion error comes through as EConvertError, not wrapped as EGeneralDBError.
    EXPECT_THROW(s.DB.QUERY_LoadCollection(&templ, &collection), EConvertError);
    // Alpha and Beta, read before Gamma, stay in the collection.
    EXPECT_EQ(collection.Count(), 2);
    // The walk is over: the main query is free again.
    EXPECT_NO_THROW(s.DB.QUERY_Close());
}

TEST(GeneralDBObjects, AReadStartedInsideAProgressEventCannotDisturbTheLoad)
{
    TSampleDB s;
    const auto fields = SampleFields();
    TKUO_BasicObj templ(QStringLiteral("probe"), fields.get());
    TCollection_BasicObjects collection(QStringLiteral("rows"));
    QStringList refusals;
    // Any attempt to reuse the main query while a load walks it is refused with EGeneralDBError:
    // four refusals, one per progress call, and the load still completes.
    s.DB.OnDBProgress = [&](TObject*, int, bool&) {
        // What a window handler run from the message pump might try.
        try {
            s.DB.QUERY_Open(QStringLiteral("SELECT 1"));
        } catch (const EGeneralDBError& error) {
            refusals.append(error.Message());
        }
    };
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
    s.DB.QUERY_LoadCollection(&templ, &collection);
    EXPECT_EQ(refusals.size(), 4);
    ASSERT_EQ(collection.Count(), 4);
    EXPECT_EQ(collection.At(3)->Name, QStringLiteral("Delta"));
    // The details query stays free for such reads.
    s.DB.OnDBProgress = [&](TObject*, int, bool&) {
        s.DB.Details()->SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM probe"));
        s.DB.Details()->Open();
    };
    TCollection_BasicObjects second(QStringLiteral("again"));
    s.DB.QUERY_Open(QStringLiteral("probe"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
    s.DB.QUERY_LoadCollection(&templ, &second);
    EXPECT_EQ(second.Count(), 4);
}

TEST(GeneralDB, ProgressPercentRoundsHalvesToEven)
{
    struct TCase {
        qint64 Position;
        qint64 Total;
        int Expected;
    };
    // The result is position times 100 over total, with halves rounded to even. For example, 1/8
    // is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 1/200 is 0.5 and gives 0, and 3/200 is 1.5
    // and gives 2. A total of 0 gives 0.
    const TCase cases[] = {{0, 4, 0}, {1, 4, 25}, {1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2}, {5, 5, 100}, {1, 0, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(DBProgressPercent(c.Position, c.Total), c.Expected) << c.Position << "/" << c.Total;
}
