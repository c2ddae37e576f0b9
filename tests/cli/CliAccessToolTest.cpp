// schichtwart-cli as a general Access tool, run as a script runs it: file
// names in any letter case and with ";", files without the Quarex catalogue,
// sql results against SQLite holding the same data (loaded by mdbtools, an
// independent reader), streamed output and write errors on stdout.
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

// Str turns a std::filesystem::path into a QString through its native string, the form RunCli,
// Shell and QDir take the TempDir paths in.
QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

// Only this fragment of the message is checked, together with the file name, so wording around it
// may change without breaking the test.
const QString NoQuarex = QStringLiteral("ist keine Quarex-Datenbank");

// Runs a shell command line; returns its exit status (-1 when it did not end normally).
int Shell(const QString& ACommand, QString* AErr = nullptr)
{
    // bash -c runs the whole command line, so the write-error cases can use redirections, pipes,
    // trap and PIPESTATUS.
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), ACommand});
    // A run longer than 600000 ms (ten minutes) or one that ends by a signal gives -1, a status no
    // test expects, so it fails instead of passing by chance.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    // Stderr is read only after the process has ended, and only when the caller passes AErr.
    if (AErr)
        *AErr = QString::fromUtf8(process.readAllStandardError());
    // This is bash's exit code: the status of the last command, unless the script calls exit
    // itself, as the pipe case does.
    return process.exitCode();
}

// Quoted makes one bash word: it wraps the text in single quotes and turns each ' inside into '\''
// (close, escaped quote, reopen). For example, a'b becomes 'a'\''b', and a path with ";" stays a
// single argument.
QString Quoted(const QString& AText) { return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''); }

// An SQLite file with the tables of an Access file as mdbtools reads them.
QString SQLiteCopyByMdbTools(const testsupport::TempDir& ADir, const QString& AAccess, const QStringList& ATables)
{
    // The target is always oracle.sqlite in ADir; each source below gets its own TempDir, so two
    // sources never share one.
    const QString target = Str(ADir.path() / "oracle.sqlite");
    // set -e stops the script at the first failing step. mdb-schema's sqlite DDL creates the
    // tables before any rows are loaded into them.
    QString script = QStringLiteral("set -e; mdb-schema %1 sqlite | sqlite3 %2").arg(Quoted(AAccess), Quoted(target));
    // Each listed table is loaded as INSERT statements, with dates as text in the form 'YYYY-MM-DD
    // HH:MM:SS'. Only these tables reach SQLite, so the statements compared later may use no
    // others.
    for (const QString& table : ATables)
        script += QStringLiteral("; mdb-export -I sqlite -D '%Y-%m-%d %H:%M:%S' %1 %2 | sqlite3 %3")
                      .arg(Quoted(AAccess), Quoted(table), Quoted(target));
    QString err;
    // EXPECT rather than ASSERT because this helper returns a value. A missing tool still shows
    // here with its stderr, and the comparisons that follow then fail as well.
    EXPECT_EQ(Shell(script, &err), 0) << "mdbtools (Debian package mdbtools) and sqlite3 are needed: "
                                      << qPrintable(err);
    return target;
}

}  // namespace

// One copy sits in a folder whose name has ";" and ends in upper-case .MDB; the other ends in
// .Accdb. Both must still be taken as Access files by types and verify.
TEST(CliAccessToolTest, UpperCaseExtensionsAndSemicolonsInPaths)
{
    testsupport::TempDir dir;
    QDir().mkpath(Str(dir.path() / "geo;alt"));
    const QString mdb =
        Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "geo;alt/DEMO.MDB"));
    const QString accdb = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_clean_v2010.accdb"), "Clean.Accdb"));
    // The same two checks run on the 2000 .mdb and on the 2010 .accdb.
    for (const QString& db : {mdb, accdb}) {
        TRun run = RunCli({QStringLiteral("types"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(db) << ": " << qPrintable(run.Err);
        // The tabs on both sides make this match a whole column value, not part of a longer name.
        EXPECT_TRUE(run.Out.contains(QStringLiteral("\tABDBSEP3\t"))) << qPrintable(db);
        run = RunCli({QStringLiteral("verify"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(db) << ": " << qPrintable(run.Err);
    }
}

TEST(CliAccessToolTest, AnyAccessFileTakesSqlAndVerifyQuarexCommandsSayItIsNoQuarexDatabase)
{
    testsupport::TempDir dir;
    // testV2000.mdb has no Quarex catalogue, yet sql and verify must work on it as on any Access
    // file.
    const QString db = Str(dir.Copy(testsupport::SharedFile("jet-samples/testV2000.mdb")));
    TRun run = RunCli({QStringLiteral("sql"), db, QStringLiteral("SELECT A, C FROM Table1 ORDER BY A")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines().value(0), QStringLiteral("A\tC"));
    // The header plus the two data rows this sample's Table1 is expected to hold.
    EXPECT_EQ(run.Lines().size(), 3);
    run = RunCli({QStringLiteral("verify"), db});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);

    // Each Quarex-only command with just enough arguments to get past argument parsing. The
    // database is inserted later, right after the command name.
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
    // args is taken by value, so insert(1, db) changes only this copy. For example, {fields,
    // ABDBSEP3, S3SNDREG} becomes fields DB ABDBSEP3 S3SNDREG.
    for (QStringList args : quarexCommands) {
        args.insert(1, db);
        run = RunCli(args);
        // Status 2 is the error status throughout these tests. Stdout must stay empty, so a script
        // reading it gets nothing partial.
        EXPECT_EQ(run.Exit, 2) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(args.join(QLatin1Char(' ')));
        // The message must also name the file, so the user sees which database was refused.
        EXPECT_TRUE(run.Err.contains(NoQuarex) && run.Err.contains(db)) << qPrintable(run.Err);
    }
}

TEST(CliAccessToolTest, SqlAgreesWithSQLiteOnTheSameData)
{
    // TSource: a shared Access file, the tables mdbtools copies into SQLite, and the statements
    // run against both.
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
        // The CLI reads both the Access copy and the SQLite file mdbtools made from it. Equal
        // output therefore checks the CLI's Access reader against mdbtools.
        const QString sqlite = SQLiteCopyByMdbTools(dir, access, source.Tables);
        for (const QString& statement : source.Statements) {
            const TRun fromAccess = RunCli({QStringLiteral("sql"), access, statement});
            const TRun fromSQLite = RunCli({QStringLiteral("sql"), sqlite, statement});
            ASSERT_EQ(fromAccess.Exit, 0) << qPrintable(statement) << ": " << qPrintable(fromAccess.Err);
            ASSERT_EQ(fromSQLite.Exit, 0) << qPrintable(statement) << ": " << qPrintable(fromSQLite.Err);
            // At least one row besides the header, so two empty results cannot agree vacuously.
            EXPECT_GT(fromAccess.Lines().size(), 1) << qPrintable(statement);
            // Lines are compared whole, so column names, value formatting and row order must all
            // agree.
            EXPECT_EQ(fromAccess.Lines(), fromSQLite.Lines()) << source.File << ": " << qPrintable(statement);
        }
    }
}

TEST(CliAccessToolTest, SqlPrintsRowsAsItReadsThemAndStillFailsOnALateError)
{
    testsupport::TempDir dir;
    // row_number() numbers the rows in GEN_DESC order, and CASE gives NULL for n up to 2. NULL
    // prints as an empty field, which is why the expected rows end in a tab.
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // json() fails on the third row only, after two rows went out.
    const TRun run = RunCli({QStringLiteral("sql"), db,
                             QStringLiteral("SELECT GEN_DESC, CASE WHEN n > 2 THEN json('{') END AS j FROM "
                                            "(SELECT GEN_DESC, row_number() OVER (ORDER BY GEN_DESC) AS n "
                                            "FROM quarex_sys_loctypes)")});
    // The status is still 2 even though rows were already written, so an error found late is not
    // lost after streaming.
    EXPECT_EQ(run.Exit, 2);
    // Exactly the header and the first two rows in GEN_DESC order came out before the failing
    // third row.
    EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("GEN_DESC\tj"), QStringLiteral("ABDBSEP3\t"),
                                        QStringLiteral("GWMESS\t")}));
    EXPECT_TRUE(run.Err.contains(QStringLiteral("JSON"), Qt::CaseInsensitive)) << qPrintable(run.Err);
}

TEST(CliAccessToolTest, WriteErrorsOnStdoutEndWithAMessage)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // SW_CLI holds the path of the CLI under test; it is quoted because it goes into a bash line.
    const QString cli = Quoted(qEnvironmentVariable("SW_CLI"));
    // The recursive CTE yields 2,000,000 rows, far more than any pipe or device buffer takes. The
    // failing write therefore comes while rows are still being produced.
    const QString many = Quoted(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                               "WHERE x < 2000000) SELECT x FROM c"));
    struct TCase {
        const char* Name;
        QString Script;
    };
    // Writes to /dev/full fail with ENOSPC. The types case checks that a short output reports it
    // too. In the pipe case, trap '' PIPE makes bash ignore SIGPIPE, and the CLI inherits that
    // across exec. Once head exits, writes fail with EPIPE instead of killing the CLI, and exit
    // ${PIPESTATUS[0]} returns the CLI's status, not head's.
    const TCase cases[] = {
        {"sql into a full device", QStringLiteral("%1 sql %2 %3 > /dev/full").arg(cli, Quoted(db), many)},
        {"types into a full device", QStringLiteral("%1 types %2 > /dev/full").arg(cli, Quoted(db))},
        {"sql into a pipe closed early, SIGPIPE ignored",
         QStringLiteral("trap '' PIPE; %1 sql %2 %3 | head -1 > /dev/null; exit ${PIPESTATUS[0]}").arg(cli, Quoted(db), many)},
    };
    for (const TCase& c : cases) {
        QString err;
        // Each case must end with status 2 and the write-error message on stderr.
        EXPECT_EQ(Shell(c.Script, &err), 2) << c.Name;
        EXPECT_TRUE(err.contains(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden"))) << c.Name << ": "
                                                                                               << qPrintable(err);
    }
}

TEST(CliAccessToolTest, AnEmptyStatementOrSeveralAreClearErrors)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // A null QString and a whitespace-only text both count as empty. Stderr must be exactly the
    // one message line.
    for (const QString& statement : {QString(), QStringLiteral("   \n ")}) {
        const TRun run = RunCli({QStringLiteral("sql"), db, statement});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err, QStringLiteral("Die SQL-Anweisung ist leer.\n"));
    }
    // Two statements separated by ";" are refused before either runs. The second pair puts a write
    // first, to show it is not run either.
    for (const char* statements : {"SELECT 1; SELECT 2", "UPDATE quarex_sys_loctypes SET GEN_OPT = 9; SELECT 2"}) {
        const TRun run = RunCli({QStringLiteral("sql"), db, QString::fromUtf8(statements)});
        EXPECT_EQ(run.Exit, 2) << statements;
        EXPECT_TRUE(run.Out.isEmpty()) << statements;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("zweite Anweisung"))) << qPrintable(run.Err);
    }
    // Zero rows with GEN_OPT = 9 after the refused pair, which holds only if the fixture had none
    // before.
    EXPECT_EQ(RunCli({QStringLiteral("sql"), db, QStringLiteral("SELECT count(*) AS n FROM quarex_sys_loctypes WHERE "
                                                                "GEN_OPT = 9")})
                  .Lines(),
              (QStringList{QStringLiteral("n"), QStringLiteral("0")}))
        << "the refused update did not run";
}

TEST(CliAccessToolTest, AccessSqlAgreesWithItsSQLiteForm)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // Each case pairs an Access-dialect statement with a plain SQLite one. Both run on the same
    // Access file and must print the same lines.
    struct TCase {
        const char* Access;
        const char* SQLite;
    };
    // The cases cover TOP n and TOP n PERCENT, where LIMIT is the row count the percentage must
    // give on this fixture. They also cover #m/d/y# and #y-m-d# date literals compared as
    // 'YYYY-MM-DD 00:00:00' text, & as ||, the functions IIf, Nz, Len, Left, Year and Format, and
    // TRANSFORM ... PIVOT, which becomes one count column per LOCTYPE value present.
    const TCase cases[] = {
        {"SELECT TOP 3 LOCID FROM quarex_loc_locreg ORDER BY LOCID",
         "SELECT LOCID FROM quarex_loc_locreg ORDER BY LOCID LIMIT 3"},
        {"SELECT TOP 10 PERCENT LOCID FROM quarex_loc_locreg ORDER BY LOCID",
         "SELECT LOCID FROM quarex_loc_locreg ORDER BY LOCID LIMIT 24"},
        {"SELECT count(*) AS n FROM quarex_loc_S3SNDREG WHERE BOHRDATUM >= #6/15/1990# AND BOHRDATUM < #2000-01-01#",
         "SELECT count(*) AS n FROM quarex_loc_S3SNDREG WHERE BOHRDATUM >= '1990-06-15 00:00:00' AND "
         "BOHRDATUM < '2000-01-01 00:00:00'"},
        {"SELECT [LOCID] & ' / ' & LOCTYPE AS k FROM quarex_loc_locreg ORDER BY 1",
         "SELECT LOCID || ' / ' || LOCTYPE AS k FROM quarex_loc_locreg ORDER BY 1"},
        {"SELECT IIf(LOCTYPE = 'PEGEL', 'P', 'X') AS p, Nz(NULL, 0) AS z, Len(LOCTYPE) AS l, Left(LOCTYPE, 2) AS a, "
         "Year(BOHRDATUM) AS y, Format(BOHRDATUM, 'yyyy-mm-dd') AS f FROM quarex_loc_locreg r JOIN quarex_loc_S3SNDREG s "
         "ON s.LOCID = r.LOCID ORDER BY r.LOCID",
         "SELECT iif(LOCTYPE = 'PEGEL', 'P', 'X') AS p, 0 AS z, length(LOCTYPE) AS l, substr(LOCTYPE, 1, 2) AS a, "
         "CAST(substr(BOHRDATUM, 1, 4) AS INTEGER) AS y, substr(BOHRDATUM, 1, 10) AS f FROM quarex_loc_locreg r "
         "JOIN quarex_loc_S3SNDREG s ON s.LOCID = r.LOCID ORDER BY r.LOCID"},
        {"TRANSFORM Count(*) SELECT PRJ_ID FROM quarex_loc_locreg GROUP BY PRJ_ID PIVOT LOCTYPE",
         "SELECT PRJ_ID, count(CASE WHEN LOCTYPE = 'ABDBSEP3' THEN 1 END) AS ABDBSEP3, "
         "count(CASE WHEN LOCTYPE = 'GWMESS' THEN 1 END) AS GWMESS, count(CASE WHEN LOCTYPE = 'PEGEL' THEN 1 END) "
         "AS PEGEL FROM quarex_loc_locreg GROUP BY PRJ_ID"},
    };
    for (const TCase& c : cases) {
        const TRun access = RunCli({QStringLiteral("sql"), db, QString::fromUtf8(c.Access)});
        const TRun sqlite = RunCli({QStringLiteral("sql"), db, QString::fromUtf8(c.SQLite)});
        ASSERT_EQ(access.Exit, 0) << c.Access << ": " << qPrintable(access.Err);
        ASSERT_EQ(sqlite.Exit, 0) << c.SQLite << ": " << qPrintable(sqlite.Err);
        // At least one row besides the header, so an empty result on both sides does not count as
        // agreement.
        EXPECT_GT(access.Lines().size(), 1) << c.Access;
        EXPECT_EQ(access.Lines(), sqlite.Lines()) << c.Access;
    }
    // Month 13 and day 45 make an impossible date, and the error must quote the literal as
    // written.
    const TRun bad = RunCli({QStringLiteral("sql"), db, QStringLiteral("SELECT * FROM quarex_loc_locreg WHERE x = #13/45/2000#")});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_TRUE(bad.Err.contains(QStringLiteral("#13/45/2000#"))) << qPrintable(bad.Err);
}

TEST(CliAccessToolTest, HelpVersionAndCheckStatusForScripts)
{
    // The general help must mention every command and option listed below.
    TRun run = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(run.Exit, 0);
    for (const char* word : {"types", "tables", "fields", "check", "--status", "fix", "sql", "values", "datatypes",
                             "mesfields", "verify", "demo", "--project", "--schema", "--per-loctype", "--version"})
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(word))) << word;
    // "help fix" and "fix --help" must both give the same fix usage, which mentions the .bak2
    // name.
    for (const QStringList& args : {QStringList{QStringLiteral("help"), QStringLiteral("fix")},
                                    QStringList{QStringLiteral("fix"), QStringLiteral("--help")}}) {
        run = RunCli(args);
        EXPECT_EQ(run.Exit, 0);
        EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Aufruf: schichtwart-cli fix DATABASE [--backup]"))) << qPrintable(run.Out);
        EXPECT_TRUE(run.Out.contains(QStringLiteral(".bak2"))) << qPrintable(run.Out);
    }
    // Help for an unknown command is an error with status 2, not a general help page.
    run = RunCli({QStringLiteral("help"), QStringLiteral("launch")});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Unbekannter Befehl: launch")));
    run = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(run.Exit, 0);
    // Only the major version is pinned.
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("schichtwart-cli 1."))) << qPrintable(run.Out);

    testsupport::TempDir dir;
    struct TCase {
        const char* File;
        int Status;
    };
    // check --status exits 1 for the demo and level1 fixtures and 0 for the clean one. Plain check
    // exits 0 in every case, so the status is opt-in for scripts.
    for (const TCase& c : {TCase{"fixtures/quarex_demo_v2000.mdb", 1}, TCase{"fixtures/quarex_level1_v2003.mdb", 1},
                           TCase{"fixtures/quarex_clean_v2010.accdb", 0}}) {
        const QString db = Str(dir.Copy(testsupport::SharedFile(c.File)));
        run = RunCli({QStringLiteral("check"), db, QStringLiteral("--status")});
        EXPECT_EQ(run.Exit, c.Status) << c.File << ": " << qPrintable(run.Err);
        EXPECT_FALSE(run.Out.isEmpty()) << c.File;
        EXPECT_EQ(RunCli({QStringLiteral("check"), db}).Exit, 0) << "without --status: " << c.File;
    }
}

TEST(CliAccessToolTest, FixBackupComesAfterTheLockFileCheck)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // The lock file has the database's base name with .ldb next to it; an empty file is enough to
    // trigger the check.
    const QString lock = Str(dir.path() / "quarex_demo_v2000.ldb");
    QFile lockFile(lock);
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.close();
    // fix --backup must refuse because of the lock, with status 2, nothing on stdout, and the lock
    // path in the message.
    const TRun run = RunCli({QStringLiteral("fix"), db, QStringLiteral("--backup")});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains(lock)) << qPrintable(run.Err);
    // No backup file exists afterwards, which shows the lock check comes before the backup is
    // made.
    EXPECT_FALSE(QFileInfo::exists(Str(dir.path() / "quarex_demo_v2000.bak.mdb")));
}
