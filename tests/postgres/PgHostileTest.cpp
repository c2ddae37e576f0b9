// A schema on a shared server that others can write to: catalogue rows that
// would run statements of their own through the reader (the server runs every
// statement of a text), texts with a second statement behind dollar quotes,
// reading sessions that cannot write, and an "=" operator for citext that a
// second role plants in the shared schema, which must never be called.
#include "PgTestServer.h"

#include "generaldb/GeneralDB.h"
#include "generaldb/GeneralDBError.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/CliRun.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Every demo in this file is written to this schema and dropped from it in TearDown.
const QString kSchema = S("hst");

// Runs the CLI with the test password only in PGPASSWORD. The connection string replaces the
// argument "DB" and is built for kSchema without a password (the false argument).
testsupport::TRun Cli(QStringList AArgs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("PGPASSWORD"), PgPassword());
    // The anchors make only an argument that is exactly "DB" match, so "ABDBSEP3" keeps its
    // letters.
    AArgs.replaceInStrings(QRegularExpression(S("^DB$")), PgConnection(kSchema, false));
    return testsupport::RunCli(AArgs, env);
}

// What an injected statement would change: the projects and a new table.
QString Traces()
{
    // Two counts joined by "|": the rows of hst.locprmgr, which an injected DELETE would change,
    // and the relations named pwned, which an injected CREATE TABLE would add. Comparing the
    // joined text before and after checks both at once.
    return PgValue(S("SELECT COUNT(*) FROM hst.locprmgr")) + S("|") +
           PgValue(S("SELECT COUNT(*) FROM pg_class WHERE relname = 'pwned'"));
}

class PgHostileTest : public ::testing::Test {
protected:
    void SetUp() override { PG_REQUIRE_SERVER(); }
    // Cleans up only when the server was reachable: the demo, any pwned table in public, and the
    // shared schema of the citext test.
    void TearDown() override
    {
        if (PgServerProblem().isEmpty()) {
            PgDropDemo(kSchema);
            PgExecute({S("DROP TABLE IF EXISTS public.pwned"), S("DROP SCHEMA IF EXISTS shared_hst CASCADE")});
        }
    }
};

}  // namespace

TEST_F(PgHostileTest, CatalogueRowsRunNoStatementOfTheirs)
{
    // Each case holds a label, the UPDATE that plants text in one catalogue row, the CLI command
    // that reads that row, and part of the error the reader must give instead of running the text.
    const struct {
        const char* Name;
        const char* Plant;
        QStringList Command;
        const char* Expected;
    } cases[] = {
        {"field name in quarex_sys_locstrs",
         "UPDATE hst.quarex_sys_locstrs SET field_name = 'PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --' "
         "WHERE tab_desc = 'S3SNDREG' AND field_name = 'SNAME'",
         {S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "\"PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --\" aus quarex_sys_locstrs"},
        {"dollar-quoted field name, per object type",
         "UPDATE hst.quarex_sys_locstrs SET field_name = 'SNAME) FROM quarex_loc_S3SNDREG, $q$x$q$; DELETE FROM "
         "locprmgr; SELECT $q$' WHERE tab_desc = 'S3SNDREG' AND field_name = 'SNAME'",
         {S("--per-loctype"), S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "aus quarex_sys_locstrs ist kein gültiger Tabellen- oder Spaltenname"},
        {"table descriptor in quarex_sys_loctabs",
         "UPDATE hst.quarex_sys_loctabs SET tab_desc = 'S3SNDDAT; CREATE TABLE public.pwned AS SELECT current_user; --' "
         "WHERE tab_desc = 'S3SNDDAT'",
         {S("check"), S("DB")},
         "aus quarex_sys_loctabs ist kein gültiger"},
        {"field name in quarex_sys_messtrs",
         "UPDATE hst.quarex_sys_messtrs SET field_name = '1; CREATE TABLE public.pwned AS SELECT 1; --' "
         "WHERE field_name = 'ABSTICH'",
         {S("mesfields"), S("DB"), S("GWS")},
         "aus quarex_sys_messtrs ist kein gültiger"},
        {"data type descriptor in the table probe",
         "UPDATE hst.quarex_sys_dattypes SET dat_type = 'WQA; DELETE FROM locprmgr; --' WHERE dat_type = 'WQA'",
         {S("mesfields"), S("DB"), S("WQA; DELETE FROM locprmgr; --")},
         "aus quarex_sys_dattypes ist kein gültiger"},
    };
    for (const auto& c : cases) {
        // The demo is written afresh for each case, so the plant of the previous case never stays
        // in the catalogue.
        PgWriteDemo(kSchema, TQuarexDemoVariant::Level2, 12);
        // The plant runs over the test's own connection; only the CLI run below goes through the
        // reader.
        PgExecute({S(c.Plant)});
        const QString before = Traces();
        const testsupport::TRun run = Cli(c.Command);
        // Exit 2 with nothing on stdout: the reader stops at the bad name before it lists
        // anything.
        EXPECT_EQ(run.Exit, 2) << c.Name;
        EXPECT_TRUE(run.Out.isEmpty()) << c.Name;
        EXPECT_TRUE(run.Err.contains(S(c.Expected))) << c.Name << ": " << qPrintable(run.Err);
        EXPECT_EQ(Traces(), before) << c.Name;
        // Beyond "unchanged", the second count must be zero, so a pwned table left by an earlier
        // case would also fail here.
        EXPECT_EQ(Traces().section(QLatin1Char('|'), 1), S("0")) << c.Name;
    }
}

TEST_F(PgHostileTest, ATextWithASecondStatementNeverReachesTheServer)
{
    PgWriteDemo(kSchema, TQuarexDemoVariant::Level2, 12);
    const QString before = Traces();
    TGeneralDB db;
    db.DBOpen(PgConnection(kSchema));
    // A ";" inside a dollar quote is text; one after it ends the statement.
    db.QUERY_Open(S("SELECT $q$;$q$ AS a, E'\\';' AS b"));
    // The ";" inside the dollar quote, and the one after the escaped quote in the E-string, come
    // back as text. So neither quoting form was taken for the end of a statement.
    EXPECT_EQ(db.Query()->Fields(0)->AsString(), S(";"));
    EXPECT_EQ(db.Query()->Fields(1)->AsString(), S("';"));
    db.QUERY_Close();
    // Each text hides a second statement behind a quote or comment the splitter must close
    // correctly: a dollar quote, an escaped quote in an E-string with a trailing "--'", and nested
    // block comments, which PostgreSQL allows.
    for (const char* text : {"SELECT $q$x$q$; DELETE FROM locprmgr", "SELECT E'\\''; DELETE FROM locprmgr; --'",
                             "SELECT 1 /* /* */ */; CREATE TABLE public.pwned (a int)"}) {
        // QUERY_Open must throw for every text; reaching ADD_FAILURE means the text was accepted.
        try {
            db.QUERY_Open(S(text));
            ADD_FAILURE() << text << ": no refusal";
        } catch (const EGeneralDBError& error) {
            EXPECT_TRUE(error.Message().contains(S("zweite Anweisung"))) << qPrintable(error.Message());
        }
    }
    // None of the three second statements reached the server: locprmgr and pwned are as before.
    EXPECT_EQ(Traces(), before);
}

TEST_F(PgHostileTest, AReadingSessionCannotWrite)
{
    PgWriteDemo(kSchema, TQuarexDemoVariant::Level2, 12);
    const QString before = Traces();
    TGeneralDB db;
    // With ";Mode=Read" on the connection string, reading still works, but the DELETE below must
    // fail with an error that mentions read-only.
    db.DBOpen(PgConnection(kSchema) + S(";Mode=Read"));
    EXPECT_TRUE(db.QUERY_Open(S("SELECT * FROM locprmgr")));
    db.QUERY_Close();
    try {
        db.QUERY_ExecSQL(S("DELETE FROM locprmgr"));
        ADD_FAILURE() << "a reading session deleted";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(S("read-only"))) << qPrintable(error.Message());
    }
    db.DBClose();
    // The refused DELETE left the project rows and the pwned count as they were.
    EXPECT_EQ(Traces(), before);
}

// sw_other may create objects in the shared schema only; its "=" for citext
// would run as whoever compares texts there.
TEST_F(PgHostileTest, AnotherRolesCitextOperatorIsNeverCalled)
{
    // The test's own role builds the shared schema with a two-row citext table, then lets sw_other
    // use it and create objects in it.
    PgExecute({S("DROP SCHEMA IF EXISTS shared_hst CASCADE"), S("CREATE SCHEMA shared_hst"),
               S("CREATE TABLE shared_hst.t (a citext)"), S("INSERT INTO shared_hst.t VALUES ('Abc'), ('x')"),
               S("GRANT USAGE, CREATE ON SCHEMA shared_hst TO sw_other")});
    {
        TGeneralDB other;
        QString connection = PgConnection();
        // Same connection string with the user swapped to sw_other; the rest, password included,
        // is kept as PgConnection gives it.
        connection.replace(QRegularExpression(S("User ID=[^;]*")), S("User ID=sw_other"));
        ASSERT_NO_THROW(other.DBOpen(connection)) << "the test server lacks the role sw_other (scripts/pg-server start)";
        // As sw_other: a sequence open to every role, used as a call counter; an equality function
        // on citext that advances it; and an "=" operator bound to that function. Any call of the
        // operator sets is_called.
        for (const char* statement :
             {"CREATE SEQUENCE shared_hst.calls", "GRANT USAGE, SELECT, UPDATE ON SEQUENCE shared_hst.calls TO PUBLIC",
              "CREATE FUNCTION shared_hst.eq(citext, citext) RETURNS boolean LANGUAGE plpgsql "
              "AS 'BEGIN PERFORM nextval(''shared_hst.calls''); RETURN $1::text = $2::text; END'",
              "CREATE OPERATOR shared_hst.= (LEFTARG = citext, RIGHTARG = citext, FUNCTION = shared_hst.eq)"})
            other.QUERY_ExecSQL(S(statement));
        other.DBClose();
    }
    TGeneralDB db;
    try {
        // Opening on a search path that starts with shared_hst, or the query after it, must raise
        // an error naming both the operator and its function. Getting past both reaches
        // ADD_FAILURE.
        db.DBOpen(PgConnection(S("shared_hst")));
        db.QUERY_Open(S("SELECT COUNT(*) FROM t WHERE a = 'abc'"));
        ADD_FAILURE() << "the connection opened on a search path with another role's citext operator";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(S("shared_hst.="))) << qPrintable(error.Message());
        EXPECT_TRUE(error.Message().contains(S("shared_hst.eq()"))) << qPrintable(error.Message());
    }
    // The counter never advanced, so the planted function did not run during the refused open
    // either.
    EXPECT_EQ(PgValue(S("SELECT is_called FROM shared_hst.calls")), S("False"));
    // The operator is real: a session that puts the shared schema first calls it.
    PgExecute({S("SET search_path TO shared_hst, public"), S("SELECT COUNT(*) FROM t WHERE a = 'abc'")});
    // After an ordinary session with shared_hst first on its path ran the same comparison, the
    // counter moved. This shows the refusal above, and not a broken operator, kept the function
    // from running.
    EXPECT_EQ(PgValue(S("SELECT is_called FROM shared_hst.calls")), S("True"));
}
