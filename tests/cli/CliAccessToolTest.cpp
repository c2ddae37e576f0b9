// schichtwart-cli as a general Access tool, run as a script runs it: file
// names in any letter case and with ";", files without the Quarex catalogue,
// sql results against SQLite holding the same data (loaded by mdbtools, an
// independent reader), streamed output and write errors on stdout.
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

const QString NoQuarex = QStringLiteral("ist keine Quarex-Datenbank");

// Runs a shell command line; returns its exit status (-1 when it did not end normally).
int Shell(const QString& ACommand, QString* AErr = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), ACommand});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (AErr)
        *AErr = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

QString Quoted(const QString& AText) { return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''); }

// An SQLite file with the tables of an Access file as mdbtools reads them.
QString SQLiteCopyByMdbTools(const testsupport::TempDir& ADir, const QString& AAccess, const QStringList& ATables)
{
    const QString target = Str(ADir.path() / "oracle.sqlite");
    QString script = QStringLiteral("set -e; mdb-schema %1 sqlite | sqlite3 %2").arg(Quoted(AAccess), Quoted(target));
    for (const QString& table : ATables)
        script += QStringLiteral("; mdb-export -I sqlite -D '%Y-%m-%d %H:%M:%S' %1 %2 | sqlite3 %3")
                      .arg(Quoted(AAccess), Quoted(table), Quoted(target));
    QString err;
    EXPECT_EQ(Shell(script, &err), 0) << "mdbtools (Debian package mdbtools) and sqlite3 are needed: "
                                      << qPrintable(err);
    return target;
}

}  // namespace

TEST(CliAccessToolTest, UpperCaseExtensionsAndSemicolonsInPaths)
{
    testsupport::TempDir dir;
    QDir().mkpath(Str(dir.path() / "geo;alt"));
    const QString mdb =
        Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "geo;alt/DEMO.MDB"));
    const QString accdb = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_clean_v2010.accdb"), "Clean.Accdb"));
    for (const QString& db : {mdb, accdb}) {
        TRun run = RunCli({QStringLiteral("types"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(db) << ": " << qPrintable(run.Err);
        EXPECT_TRUE(run.Out.contains(QStringLiteral("\tABDBSEP3\t"))) << qPrintable(db);
        run = RunCli({QStringLiteral("verify"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(db) << ": " << qPrintable(run.Err);
    }
}

TEST(CliAccessToolTest, AnyAccessFileTakesSqlAndVerifyQuarexCommandsSayItIsNoQuarexDatabase)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("jet-samples/testV2000.mdb")));
    TRun run = RunCli({QStringLiteral("sql"), db, QStringLiteral("SELECT A, C FROM Table1 ORDER BY A")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines().value(0), QStringLiteral("A\tC"));
    EXPECT_EQ(run.Lines().size(), 3);
    run = RunCli({QStringLiteral("verify"), db});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);

    const QList<QStringList> quarexCommands = {
        {QStringLiteral("types")},
        {QStringLiteral("tables"), QStringLiteral("ABDBSEP3")},
        {QStringLiteral("fields"), QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG")},
        {QStringLiteral("check")},
        {QStringLiteral("fix")},
        {QStringLiteral("values"), QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"), QStringLiteral("LOCID")},
        {QStringLiteral("datatypes")},
        {QStringLiteral("mesfields"), QStringLiteral("GWS")},
    };
    for (QStringList args : quarexCommands) {
        args.insert(1, db);
        run = RunCli(args);
        EXPECT_EQ(run.Exit, 2) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Err.contains(NoQuarex) && run.Err.contains(db)) << qPrintable(run.Err);
    }
}

TEST(CliAccessToolTest, SqlAgreesWithSQLiteOnTheSameData)
{
    struct TSource {
        const char* File;
        QStringList Tables;
        QStringList Statements;
    };
    const TSource sources[] = {
        {"jet-samples/testV2000.mdb",
         {QStringLiteral("Table1")},
         {QStringLiteral("SELECT A, B, C, D, E FROM Table1 ORDER BY A"),
          QStringLiteral("SELECT count(*) AS n, sum(C) AS c, max(B) AS b FROM Table1")}},
        {"fixtures/quarex_demo_v2000.mdb",
         {QStringLiteral("quarex_loc_S3SNDDAT"), QStringLiteral("quarex_loc_locreg")},
         {QStringLiteral("SELECT STRAT, count(*) AS n FROM quarex_loc_S3SNDDAT GROUP BY STRAT ORDER BY STRAT"),
          QStringLiteral("SELECT LOCID, RECID, PETRO FROM quarex_loc_S3SNDDAT WHERE RECID < 3 ORDER BY LOCID, RECID"),
          QStringLiteral("SELECT r.LOCTYPE, count(*) AS n FROM quarex_loc_locreg r JOIN quarex_loc_S3SNDDAT d "
                         "ON d.LOCID = r.LOCID GROUP BY r.LOCTYPE ORDER BY 1"),
          QStringLiteral("SELECT PRJ_ID, count(DISTINCT LOCTYPE) AS t FROM quarex_loc_locreg GROUP BY PRJ_ID ORDER BY 1")}},
    };
    for (const TSource& source : sources) {
        testsupport::TempDir dir;
        const QString access = Str(dir.Copy(testsupport::SharedFile(source.File)));
        const QString sqlite = SQLiteCopyByMdbTools(dir, access, source.Tables);
        for (const QString& statement : source.Statements) {
            const TRun fromAccess = RunCli({QStringLiteral("sql"), access, statement});
            const TRun fromSQLite = RunCli({QStringLiteral("sql"), sqlite, statement});
            ASSERT_EQ(fromAccess.Exit, 0) << qPrintable(statement) << ": " << qPrintable(fromAccess.Err);
            ASSERT_EQ(fromSQLite.Exit, 0) << qPrintable(statement) << ": " << qPrintable(fromSQLite.Err);
            EXPECT_GT(fromAccess.Lines().size(), 1) << qPrintable(statement);
            EXPECT_EQ(fromAccess.Lines(), fromSQLite.Lines()) << source.File << ": " << qPrintable(statement);
        }
    }
}

TEST(CliAccessToolTest, SqlPrintsRowsAsItReadsThemAndStillFailsOnALateError)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // json() fails on the third row only, after two rows went out.
    const TRun run = RunCli({QStringLiteral("sql"), db,
                             QStringLiteral("SELECT GEN_DESC, CASE WHEN n > 2 THEN json('{') END AS j FROM "
                                            "(SELECT GEN_DESC, row_number() OVER (ORDER BY GEN_DESC) AS n "
                                            "FROM quarex_sys_loctypes)")});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("GEN_DESC\tj"), QStringLiteral("ABDBSEP3\t"),
                                        QStringLiteral("GWMESS\t")}));
    EXPECT_TRUE(run.Err.contains(QStringLiteral("JSON"), Qt::CaseInsensitive)) << qPrintable(run.Err);
}

TEST(CliAccessToolTest, WriteErrorsOnStdoutEndWithAMessage)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    const QString cli = Quoted(qEnvironmentVariable("SW_CLI"));
    const QString many = Quoted(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                               "WHERE x < 2000000) SELECT x FROM c"));
    struct TCase {
        const char* Name;
        QString Script;
    };
    const TCase cases[] = {
        {"sql into a full device", QStringLiteral("%1 sql %2 %3 > /dev/full").arg(cli, Quoted(db), many)},
        {"types into a full device", QStringLiteral("%1 types %2 > /dev/full").arg(cli, Quoted(db))},
        {"sql into a pipe closed early, SIGPIPE ignored",
         QStringLiteral("trap '' PIPE; %1 sql %2 %3 | head -1 > /dev/null; exit ${PIPESTATUS[0]}").arg(cli, Quoted(db), many)},
    };
    for (const TCase& c : cases) {
        QString err;
        EXPECT_EQ(Shell(c.Script, &err), 2) << c.Name;
        EXPECT_TRUE(err.contains(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden"))) << c.Name << ": "
                                                                                               << qPrintable(err);
    }
}

TEST(CliAccessToolTest, AnEmptyStatementIsAClearError)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    for (const QString& statement : {QString(), QStringLiteral("   \n ")}) {
        const TRun run = RunCli({QStringLiteral("sql"), db, statement});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err, QStringLiteral("Die SQL-Anweisung ist leer.\n"));
    }
}
