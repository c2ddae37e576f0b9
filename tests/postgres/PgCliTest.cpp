// schichtwart-cli (path in SW_CLI) against the PostgreSQL test server, the way
// a script uses it: the password only in PGPASSWORD, the demo written into a
// schema, check and fix with and without --schema, the same listings as from
// an SQLite file of the same content, and failures that never show the password.
#include "PgTestServer.h"

#include "generaldb/ADOPostgreSQLProvider.h"
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

using testsupport::TRun;

// Runs the CLI with PGPASSWORD set to APassword (removed when null).
TRun RunCli(const QStringList& AArgs, const QString& APassword)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(S("PGPASSWORD"));
    if (!APassword.isNull())
        env.insert(S("PGPASSWORD"), APassword);
    return testsupport::RunCli(AArgs, env);
}

const QString NotNeeded = S("Die Korrektur der Objektart SEP3 ist NICHT notwendig!");
const QString Needed = S("Die Korrektur der Objektart SEP3 ist notwendig!");
const QString FoundMBericht = S("Die Tabelle S3SNDREG enthält das Feld MBERICHT.");
const QString FoundGuid = S("Die Tabelle S3SNDREG enthält das Feld QUAREXGUID.");
const QString Done = S("Die Korrektur der Objektart SEP3 wurde ausgeführt!");

class PgCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PG_REQUIRE_SERVER();
        PgDropDemo(S("public"));
        PgDropDemo(S("dbo"));
    }
    void TearDown() override
    {
        if (PgServerProblem().isEmpty()) {
            PgDropDemo(S("public"));
            PgDropDemo(S("dbo"));
        }
    }
    // The CLI on the server, the password from PGPASSWORD.
    TRun Cli(QStringList AArgs)
    {
        AArgs.insert(1, Server);
        return RunCli(AArgs, PgPassword());
    }

    const QString Server = PgConnection(QString(), false);  // no password in it
};

TEST_F(PgCliTest, DemoCheckAndFixWithoutSchema)
{
    TRun run = Cli({S("demo"), S("--level"), S("2"), S("--size"), S("20")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM public.quarex_loc_s3sndreg")), S("20"));

    run = Cli({S("check")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));

    run = Cli({S("fix")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, FoundGuid, Needed, NotNeeded, Done}));

    run = Cli({S("check")});
    EXPECT_EQ(run.Lines(), QStringList{NotNeeded});
    run = Cli({S("types")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Lines().contains(S("Aufschluß Bohrdatenbank SEP 3.3.1\tABDBSEP3\t20"))) << run.Out.toStdString();
}

// Under a schema: --schema is the reader's prefix and the connection's search
// path, so check and fix see and change dbo while public keeps its own copy.
TEST_F(PgCliTest, DemoCheckAndFixUnderASchema)
{
    TRun run = Cli({S("demo"), S("--schema"), S("dbo"), S("--level"), S("1"), S("--size"), S("15")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    run = Cli({S("demo"), S("--level"), S("2"), S("--size"), S("5")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();

    run = Cli({S("check"), S("--schema"), S("dbo")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, Needed}));

    run = Cli({S("fix"), S("--schema"), S("dbo")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, Needed, NotNeeded, Done}));
    EXPECT_EQ(PgValue(S("SELECT gen_name FROM dbo.quarex_sys_loctypes WHERE gen_desc='ABDBSEP3'")),
              S("Aufschluß Bohrdatenbank SEP 3.2.2"));
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='dbo' "
                        "AND table_name='quarex_loc_s3sndreg' AND column_name='mbericht'")),
              S("0"));

    run = Cli({S("check"), S("--schema"), S("dbo")});
    EXPECT_EQ(run.Lines(), QStringList{NotNeeded});
    run = Cli({S("check")});  // public: untouched, level 2
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));
    run = Cli({S("types"), S("--schema"), S("dbo"), S("--project"), S("P'3")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Lines().size(), 5);
}

QStringList Sorted(QStringList ALines)
{
    ALines.sort();
    return ALines;
}

// The same demo content as an SQLite file and in PostgreSQL lists the same.
// Where no ORDER BY fixes the order, the engines may return rows in another
// order (SQLite walks a key index, PostgreSQL the table), and where values tie
// or are NULL they sort differently (PostgreSQL puts NULL last in ascending
// order, SQLite first): those listings are compared as sets of lines.
TEST_F(PgCliTest, ListingsEqualThoseOfTheSameContentInSQLite)
{
    testsupport::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "demo.sqlite").string());
    ASSERT_EQ(RunCli({S("demo"), file, S("--level"), S("1"), S("--size"), S("30")}, QString()).Exit, 0);
    ASSERT_EQ(Cli({S("demo"), S("--schema"), S("dbo"), S("--level"), S("1"), S("--size"), S("30")}).Exit, 0);
    const struct {
        QStringList Command;
        bool Ordered;  // the statements fix the order of the lines
    } cases[] = {
        {{S("types")}, true},
        {{S("tables"), S("ABDBSEP3")}, false},
        {{S("tables"), S("GWMESS"), S("--per-loctype"), S("--project"), S("P1")}, false},
        {{S("fields"), S("ABDBSEP3"), S("S3SNDREG")}, true},
        {{S("fields"), S("ABDBSEP3"), S("S3SNDDAT"), S("--sort"), S("Deskriptor"), S("--desc")}, true},
        {{S("fields"), S("GWMESS"), S("GWAUSBAU"), S("--per-loctype"), S("--project"), S("P2")}, true},
        {{S("values"), S("ABDBSEP3"), S("S3SNDDAT"), S("FARBE"), S("--sort"), S("2")}, false},
        {{S("values"), S("ABDBSEP3"), S("S3SNDREG"), S("ZWECK"), S("--sort"), S("1")}, false},
        {{S("values"), S("ABDBSEP3"), S("S3SNDDAT"), S("STRAT")}, true},
        {{S("datatypes")}, true},
        {{S("mesfields"), S("GWS")}, false},
        {{S("mesfields"), S("WQA"), S("--project"), S("P2")}, false},
        {{S("check")}, true},
    };
    for (const auto& c : cases) {
        QStringList sqliteArgs = c.Command;
        sqliteArgs.insert(1, file);
        const TRun fromFile = RunCli(sqliteArgs, QString());
        const TRun fromServer = Cli(c.Command + QStringList{S("--schema"), S("dbo")});
        const std::string what = c.Command.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(fromFile.Exit, 0) << what << ": " << fromFile.Err.toStdString();
        EXPECT_EQ(fromServer.Exit, 0) << what << ": " << fromServer.Err.toStdString();
        EXPECT_FALSE(fromFile.Lines().isEmpty()) << what;
        if (c.Ordered)
            EXPECT_EQ(fromServer.Lines(), fromFile.Lines()) << what;
        else
            EXPECT_EQ(Sorted(fromServer.Lines()), Sorted(fromFile.Lines())) << what;
    }
    // Values by value, descending: the NULL group comes first in PostgreSQL.
    const TRun zweck = Cli({S("values"), S("ABDBSEP3"), S("S3SNDREG"), S("ZWECK"), S("--sort"), S("1"), S("--schema"), S("dbo")});
    ASSERT_FALSE(zweck.Lines().isEmpty());
    EXPECT_EQ(zweck.Lines().first(), S("\t0"));
}

// A wrong password, from PGPASSWORD or in the connection string: exit 2 and
// an error naming the failed login, never the password itself.
TEST_F(PgCliTest, AWrongPasswordIsNeverPrinted)
{
    const QString wrong = S("Falsch-7f3a9c");
    const QList<QPair<QString, QString>> cases = {
        {Server, wrong},                                       // PGPASSWORD
        {Server + S(";Password=") + wrong, QString()},         // in the string
        {Server + S(";Password=\"") + wrong + S("\""), PgPassword()},  // the string wins
    };
    for (const auto& [connection, env] : cases) {
        const TRun run = RunCli({S("check"), connection}, env);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(S("password authentication failed"))) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(wrong)) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(PgPassword())) << run.Err.toStdString();
    }
    // A connection string that lacks its Provider is taken for a file name: masked too.
    const TRun noProvider = RunCli({S("types"), S("Host=h;Password=") + wrong}, QString());
    EXPECT_EQ(noProvider.Exit, 2);
    EXPECT_TRUE(noProvider.Err.contains(S("Password=***"))) << noProvider.Err.toStdString();
    EXPECT_FALSE(noProvider.Err.contains(wrong)) << noProvider.Err.toStdString();
    // Without any password the server asks for one; libpq says so.
    const TRun none = RunCli({S("types"), Server}, QString());
    EXPECT_EQ(none.Exit, 2);
    EXPECT_TRUE(none.Err.contains(S("password"))) << none.Err.toStdString();
}

TEST_F(PgCliTest, FileOnlyOptionsAndBadSchemasAreRefusedClearly)
{
    const struct {
        QStringList Args;
        const char* Expected;
    } cases[] = {
        {{S("fix"), S("--backup")}, "pg_dump"},
        {{S("verify")}, "nur Access-Dateien"},
        {{S("check"), S("--schema"), S("dbo;drop")}, "dbo;drop"},
        {{S("demo"), S("--schema"), S("a b")}, "a b"},
        {{S("types"), S("--schema"), S("dbo")}, "dbo.locprmgr"},
    };
    for (const auto& c : cases) {
        const TRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, 2) << c.Expected;
        EXPECT_TRUE(run.Err.contains(S(c.Expected))) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(PgPassword())) << run.Err.toStdString();
    }
    testsupport::TempDir dir;
    const TRun file = RunCli({S("demo"), QString::fromStdString((dir.path() / "x.sqlite").string()), S("--schema"),
                              S("dbo")},
                             QString());
    EXPECT_EQ(file.Exit, 2);
    EXPECT_TRUE(file.Err.contains(S("--schema"))) << file.Err.toStdString();
}

}  // namespace
