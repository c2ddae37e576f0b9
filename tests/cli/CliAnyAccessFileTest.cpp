// schichtwart-cli on Access files without the Quarex catalogue, as people
// used to mdbtools and the sqlite3 shell use it: tables, schema, export and
// sql in several formats, statements from standard input and scripts. The
// results are checked against mdbtools (an independent reader), the sqlite3
// shell and Python's csv and json readers.
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

// Str turns a std::filesystem::path into a QString through its native string, the form the CLI and
// the other programs take as arguments.
QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

// A program with its arguments and AInput on stdin.
TRun RunProgram(const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput = {})
{
    // The default TRun is returned as it stands when the program does not start or does not finish
    // in time.
    TRun run;
    QProcess process;
    process.start(AProgram, AArgs);
    // A program that cannot start, such as mdb-tables or sqlite3 missing from PATH, is reported as
    // a test failure.
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << qPrintable(AProgram);
        return run;
    }
    // The input is written in full and then the write channel is closed. sqlite3, python3 and the
    // CLI read stdin until end of file and would otherwise wait until the timeout.
    process.write(AInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000))
        return run;
    // A program killed by a signal gets -1, a status no test expects.
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are decoded as UTF-8 only after the process has ended.
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TRun RunCliWithInput(const QStringList& AArgs, const QByteArray& AInput)
{
    // SW_CLI holds the CLI's path; this variant lets it read a statement or a script from stdin
    // given as "-".
    return RunProgram(qEnvironmentVariable("SW_CLI"), AArgs, AInput);
}

QByteArray ReadFile(const QString& AFile)
{
    QFile file(AFile);
    // An unreadable file gives an empty array instead of an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WritableCopy(const testsupport::TempDir& ADir, const char* AShared, const char* AName)
{
    const QString path = Str(ADir.Copy(testsupport::SharedFile(AShared), AName));
    // The copy gets owner write permission, so the scripts below can change it whatever the shared
    // file's permissions were.
    QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    return path;
}

}  // namespace

// tables lists what mdb-tables lists, with mdb-count's row counts; queries and
// linked tables carry their kind, system tables come with --system only.
TEST(CliAnyAccessFileTest, TablesListsNamesCountsAndKindsAsMdbtools)
{
    // The shared file is read in place, as only reading commands run on it.
    const QString demo = Str(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    // mdb-tables -1 prints one table name per line, the same form as the first column of the CLI's
    // tables output.
    TRun mdb = RunProgram(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), demo});
    ASSERT_EQ(mdb.Exit, 0) << "mdbtools (Debian package mdbtools) is needed: " << qPrintable(mdb.Err);
    TRun run = RunCli({QStringLiteral("tables"), demo});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    QStringList names;
    for (const QString& line : run.Lines()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Each line has three tab-separated fields: name, row count and kind. Every table this
        // demo lists without --system is a plain table.
        ASSERT_EQ(fields.size(), 3) << qPrintable(line);
        EXPECT_EQ(fields[2], QStringLiteral("Tabelle"));
        names << fields[0];
        // mdb-count gives each table's row count independently of the CLI.
        TRun count = RunProgram(QStringLiteral("mdb-count"), {demo, fields[0]});
        EXPECT_EQ(fields[1], count.Out.trimmed()) << qPrintable(fields[0]);
    }
    // The names must match mdb-tables' list in the same order.
    EXPECT_EQ(names, mdb.Lines());

    // --system adds the MSys tables with kind System; the plain listing above must contain none.
    TRun system = RunCli({QStringLiteral("tables"), demo, QStringLiteral("--system")});
    EXPECT_TRUE(system.Out.contains(QStringLiteral("MSysObjects\t"))) << qPrintable(system.Out);
    EXPECT_TRUE(system.Out.contains(QStringLiteral("\tSystem\n")));
    EXPECT_FALSE(run.Out.contains(QStringLiteral("MSys")));

    const QString linked = Str(testsupport::SharedFile("jet-samples/linkerTestV2007.accdb"));
    // A linked table and a query have an empty row-count field, hence the two tabs, and carry
    // their own kind.
    EXPECT_TRUE(RunCli({QStringLiteral("tables"), linked}).Lines().contains(QStringLiteral("Table2\t\tverknüpft")));
    const QString queries = Str(testsupport::SharedFile("jet-samples/queryTestV2000.mdb"));
    EXPECT_TRUE(RunCli({QStringLiteral("tables"), queries}).Lines().contains(QStringLiteral("SelectQuery\t\tAbfrage")));
}

// schema's SQLite DDL builds the same tables and columns in the sqlite3 shell;
// the Access DDL names keys, indexes and relationships.
TEST(CliAnyAccessFileTest, SchemaGivesDdlThatSqliteAccepts)
{
    testsupport::TempDir dir;
    for (const char* shared : {"fixtures/quarex_demo_v2000.mdb", "jet-samples/indexTestV2007.accdb"}) {
        SCOPED_TRACE(shared);
        const QString file = Str(testsupport::SharedFile(shared));
        TRun ddl = RunCli({QStringLiteral("schema"), file, QStringLiteral("--dialect"), QStringLiteral("sqlite")});
        ASSERT_EQ(ddl.Exit, 0) << qPrintable(ddl.Err);
        // The target is named after the shared path minus its first folder. For example,
        // jet-samples/indexTestV2007.accdb becomes <dir>/indexTestV2007.accdb.sqlite, so the two
        // files never clash.
        const QString target = Str(dir.path()) + QStringLiteral("/") + QString::fromLatin1(shared).section(QLatin1Char('/'), 1) +
                               QStringLiteral(".sqlite");
        // The DDL is fed to the sqlite3 shell on stdin, and the load must end with status 0.
        TRun loaded = RunProgram(QStringLiteral("sqlite3"), {target}, ddl.Out.toUtf8());
        ASSERT_EQ(loaded.Exit, 0) << qPrintable(loaded.Err);
        // The sqlite_schema query lists the tables the DDL actually created.
        TRun tables = RunProgram(QStringLiteral("sqlite3"), {target, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'")});
        QStringList expected;
        for (const QString& line : RunCli({QStringLiteral("tables"), file}).Lines())
            expected << line.section(QLatin1Char('\t'), 0, 0);
        // They must be the CLI's own table list, in the same order.
        EXPECT_EQ(tables.Lines(), expected);
    }
    const QString related = Str(testsupport::SharedFile("jet-samples/indexTestV2000.mdb"));
    TRun access = RunCli({QStringLiteral("schema"), related});
    // Without --dialect the DDL is Access SQL: it has a primary key and the named foreign key with
    // its cascade rule.
    EXPECT_TRUE(access.Out.contains(QStringLiteral("PRIMARY KEY"))) << qPrintable(access.Out);
    EXPECT_TRUE(access.Out.contains(QStringLiteral("ALTER TABLE [Table1] ADD CONSTRAINT [Table2Table1] FOREIGN KEY "
                                                   "([otherfk1]) REFERENCES [Table2] ([id]) ON DELETE CASCADE;")))
        << qPrintable(access.Out);
    // With a table name, only that table's DDL is printed; the PostgreSQL dialect quotes names
    // with double quotes.
    TRun one = RunCli({QStringLiteral("schema"), related, QStringLiteral("Table2"), QStringLiteral("--dialect"),
                       QStringLiteral("postgresql")});
    EXPECT_TRUE(one.Out.startsWith(QStringLiteral("CREATE TABLE \"Table2\" ("))) << qPrintable(one.Out);
    EXPECT_FALSE(one.Out.contains(QStringLiteral("\"Table1\" (")));
    // An unknown table name is an error with status 2.
    TRun unknown = RunCli({QStringLiteral("schema"), related, QStringLiteral("Nope")});
    EXPECT_EQ(unknown.Exit, 2);
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("Die Tabelle Nope gibt es"))) << qPrintable(unknown.Err);
}

// csv (read back by Python's csv module), tsv and json (read back by Python's
// json module) keep NULL apart from empty text and carry every awkward value.
TEST(CliAnyAccessFileTest, FormatsKeepNullApartFromEmptyText)
{
    const QString file = Str(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    // The row holds NULL, empty text, text with ";" and ",", a double quote, a newline made by
    // char(10), a real and an integer.
    const QString select = QStringLiteral("SELECT NULL AS n, '' AS e, 'a;b,c' AS d, 'x\"y' AS q, 'eins' || char(10) || "
                                          "'zwei' AS l, 1.5 AS r, 7 AS i");
    struct TCase {
        QStringList Options;
        QString Expected;  // what the reader prints
        const char* Reader;  // Python reading stdin
    };
    // Each row prints as Python's repr of a list, so the reader's output shows exactly how each
    // field was parsed.
    const char* csvReader = "import csv,sys\nfor row in csv.reader(sys.stdin): print(repr(row))";
    // Python's csv reader gives '' for both NULL and empty text, so the CSV quoting is checked
    // separately below; JSON tells them apart as None and ''. The second case drops the header and
    // uses ";" as delimiter, so 'a;b,c' must be quoted to survive.
    const QList<TCase> cases = {
        {{QStringLiteral("--format"), QStringLiteral("csv")},
         QStringLiteral("['n', 'e', 'd', 'q', 'l', 'r', 'i']\n['', '', 'a;b,c', 'x\"y', 'eins\\nzwei', '1.5', '7']\n"),
         csvReader},
        {{QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--no-header"), QStringLiteral("--delimiter"),
          QStringLiteral(";")},
         QStringLiteral("['', '', 'a;b,c', 'x\"y', 'eins\\nzwei', '1.5', '7']\n"),
         "import csv,sys\nfor row in csv.reader(sys.stdin, delimiter=';'): print(repr(row))"},
        {{QStringLiteral("--format"), QStringLiteral("json")},
         QStringLiteral("[{'n': None, 'e': '', 'd': 'a;b,c', 'q': 'x\"y', 'l': 'eins\\nzwei', 'r': 1.5, 'i': 7}]\n"),
         "import json,sys\nprint(repr(json.load(sys.stdin)))"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.Options.join(QLatin1Char(' '))));
        TRun run = RunCli(QStringList{QStringLiteral("sql"), file, select} + c.Options);
        ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
        // python3 runs the reader script given with -c and takes the CLI's output on stdin.
        TRun read = RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(c.Reader)},
                               run.Out.toUtf8());
        EXPECT_EQ(read.Out, c.Expected) << qPrintable(run.Out) << qPrintable(read.Err);
    }
    // The CSV of the Python reader: the empty text is quoted, NULL is not.
    EXPECT_TRUE(RunCli({QStringLiteral("sql"), file, select, QStringLiteral("--format"), QStringLiteral("csv")})
                    .Out.contains(QStringLiteral("\n,\"\",")));
    // In TSV, NULL is written as \N and empty text as nothing. The newline becomes the two
    // characters \n, so each row stays on one line.
    TRun tsv = RunCli({QStringLiteral("sql"), file, select, QStringLiteral("--format"), QStringLiteral("tsv"),
                       QStringLiteral("--no-header")});
    EXPECT_EQ(tsv.Out, QStringLiteral("\\N\t\ta;b,c\tx\"y\teins\\nzwei\t1.5\t7\n"));

    // export is a table's csv; its rows agree with mdb-export's in number.
    TRun exported = RunCli({QStringLiteral("export"), file, QStringLiteral("quarex_loc_S3SNDREG")});
    ASSERT_EQ(exported.Exit, 0) << qPrintable(exported.Err);
    // csv.reader counts records, not lines, so a quoted newline inside a value does not add to the
    // count.
    TRun rows = RunProgram(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), QStringLiteral("import csv,sys\nprint(len(list(csv.reader(sys.stdin))))")},
                           exported.Out.toUtf8());
    TRun mdb = RunProgram(QStringLiteral("mdb-count"), {file, QStringLiteral("quarex_loc_S3SNDREG")});
    // The export has a header row, hence one more than mdb-count's rows.
    EXPECT_EQ(rows.Out.trimmed().toInt(), mdb.Out.trimmed().toInt() + 1);
    // --delimiter together with --format tsv is refused with status 2.
    TRun refused = RunCli({QStringLiteral("export"), file, QStringLiteral("quarex_loc_S3SNDREG"), QStringLiteral("--format"),
                           QStringLiteral("tsv"), QStringLiteral("--delimiter"), QStringLiteral(";")});
    EXPECT_EQ(refused.Exit, 2);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("--delimiter gilt nur mit --format csv"))) << qPrintable(refused.Err);
}

// A statement from standard input; a script runs as one transaction: a failing
// statement leaves the file as it was, byte for byte; changes are reported on stderr.
TEST(CliAnyAccessFileTest, StandardInputAndScriptsInOneTransaction)
{
    testsupport::TempDir dir;
    const QString file = WritableCopy(dir, "fixtures/quarex_demo_v2000.mdb", "demo.mdb");
    // "-" in place of the statement makes the CLI read it from stdin.
    TRun stdinRun = RunCliWithInput({QStringLiteral("sql"), file, QStringLiteral("-")},
                                    "SELECT count(*) AS n FROM quarex_loc_S3SNDREG WHERE LOCID < 3");
    // The count of 2 is what this fixture holds for LOCID < 3.
    EXPECT_EQ(stdinRun.Out, QStringLiteral("n\n2\n")) << qPrintable(stdinRun.Err);

    // The file's bytes are kept so the failed script can be checked against them.
    const QByteArray before = ReadFile(file);
    // The ";" after the comment marker must not split the script. The second statement names a
    // missing table, so the first statement's UPDATE must be rolled back as well, and the error
    // names statement 2.
    TRun failed = RunCliWithInput({QStringLiteral("sql"), file, QStringLiteral("--script"), QStringLiteral("-")},
                                  "UPDATE quarex_loc_S3SNDREG SET ZWECK = 'a;b' WHERE LOCID = 2; -- erst das;\n"
                                  "INSERT INTO gibtesnicht VALUES (1);\n");
    EXPECT_EQ(failed.Exit, 2);
    EXPECT_TRUE(failed.Err.contains(QStringLiteral("Anweisung 2 des Skripts"))) << qPrintable(failed.Err);
    EXPECT_TRUE(ReadFile(file) == before) << "the failed script changed the file";

    const QString script = Str(dir.path() / "script.sql");
    {
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The ";" inside the block comment and the empty statement ";" at the end must not count
        // as statements. The UPDATE changes 2 rows and the DELETE removes LOCID 1, so the SELECT
        // returns one row with 'a;b'.
        out.write("/* zwei Änderungen; eine Abfrage */\n"
                  "UPDATE quarex_loc_S3SNDREG SET ZWECK = 'a;b' WHERE LOCID < 3;\n"
                  "DELETE FROM quarex_loc_S3SNDREG WHERE LOCID = 1;\n"
                  "SELECT ZWECK FROM quarex_loc_S3SNDREG WHERE LOCID < 3;\n;\n");
    }
    TRun run = RunCli({QStringLiteral("sql"), file, QStringLiteral("--script"), script});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Out, QStringLiteral("ZWECK\na;b\n"));
    // Change counts go to stderr in script order, keeping stdout for the query's rows alone.
    EXPECT_EQ(run.Err, QStringLiteral("2 Zeilen geändert\n1 Zeile geändert\n"));
    // verify confirms the written file is still a sound database.
    EXPECT_EQ(RunCli({QStringLiteral("verify"), file}).Exit, 0);

    // A statement and --script together are refused with status 2.
    TRun both = RunCli({QStringLiteral("sql"), file, QStringLiteral("SELECT 1"), QStringLiteral("--script"), script});
    EXPECT_EQ(both.Exit, 2);
    EXPECT_TRUE(both.Err.contains(QStringLiteral("entweder eine Anweisung"))) << qPrintable(both.Err);
}

// No arguments print the usage; a file named first gets a hint; generic
// commands come first in --help, each summary a whole sentence.
TEST(CliAnyAccessFileTest, UsageAndHintsForMisplacedArguments)
{
    // No arguments print the usage on stderr with status 2.
    TRun none = RunCli({});
    EXPECT_EQ(none.Exit, 2);
    EXPECT_TRUE(none.Err.startsWith(QStringLiteral("Aufruf: schichtwart-cli"))) << qPrintable(none.Err);
    struct TCase {
        QStringList Args;
        QString Expected;
    };
    // The cases are: a database named before the command, which gets the corrected order; a file
    // alone; an option that does not belong to the chosen form of tables; a missing file; and an
    // unknown dialect. Each has status 2 and its message on stderr.
    const QList<TCase> cases = {
        {{QStringLiteral("x.mdb"), QStringLiteral("tables")},
         QStringLiteral("Erst der Befehl, dann die Datenbank: schichtwart-cli tables x.mdb")},
        {{QStringLiteral("x.accdb")}, QStringLiteral("Vor der Datenbank x.accdb fehlt der Befehl")},
        {{QStringLiteral("tables"), QStringLiteral("x.mdb"), QStringLiteral("--system"), QStringLiteral("--project"),
          QStringLiteral("P")},
         QStringLiteral("Die Option --project gilt nicht für tables DATEI")},
        {{QStringLiteral("tables"), QStringLiteral("x.mdb"), QStringLiteral("LOC"), QStringLiteral("--system")},
         QStringLiteral("Die Option --system gilt nicht für tables DATABASE LOCTYPE")},
        {{QStringLiteral("tables"), QStringLiteral("/nirgends/x.mdb")},
         QStringLiteral("Die Datenbankdatei \"/nirgends/x.mdb\" wurde nicht gefunden.")},
        {{QStringLiteral("schema"), QStringLiteral("x.mdb"), QStringLiteral("--dialect"), QStringLiteral("oracle")},
         QStringLiteral("Der Wert \"oracle\" der Option --dialect ist ungültig")},
    };
    for (const TCase& c : cases) {
        TRun run = RunCli(c.Args);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Err.contains(c.Expected)) << qPrintable(run.Err);
    }
    const QString help = RunCli({QStringLiteral("--help")}).Out;
    // The general "tables DATEI" form must come before "types DATABASE", and the Quarex "tables
    // DATABASE LOCTYPE" form after it.
    EXPECT_LT(help.indexOf(QStringLiteral("  tables DATEI")), help.indexOf(QStringLiteral("  types DATABASE")));
    EXPECT_GT(help.indexOf(QStringLiteral("  tables DATABASE LOCTYPE")), help.indexOf(QStringLiteral("  types DATABASE")));
    // Each command's summary (its indented lines) ends with a whole sentence.
    QString summary;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // Lines indented exactly six spaces, with no space at index 6, are summary lines and are
        // joined into one summary. Any other line closes the collected summary, which must end
        // with a period.
        if (line.startsWith(QStringLiteral("      ")) && !line.at(6).isSpace()) {
            summary += line;
            continue;
        }
        EXPECT_TRUE(summary.isEmpty() || summary.endsWith(QLatin1Char('.'))) << "cut mid-sentence: " << qPrintable(summary);
        summary.clear();
    }
    // The help must also name the copy targets, the SQLite endings or a PostgreSQL schema.
    EXPECT_TRUE(help.contains(QStringLiteral("(.sqlite/.sqlite3/.db) oder ein PostgreSQL-Schema.")));
}

// The first Ctrl-C stops a statement that would never end, as in the sqlite3
// shell: status 130 and a message. The signal goes out once the header shows
// the statement runs.
TEST(CliAnyAccessFileTest, CtrlCInterruptsARunningStatement)
{
    const QString file = Str(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    QProcess process;
    // The CTE has no bound, so the statement never ends on its own. The subquery makes each row
    // read the Access table.
    process.start(qEnvironmentVariable("SW_CLI"),
                  {QStringLiteral("sql"), file,
                   QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, "
                                  "(SELECT count(*) FROM quarex_loc_S3SNDREG) FROM c")});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    // Reading stops at the first newline, the header, which shows the statement is running before
    // the signal is sent.
    while (!out.contains('\n') && process.waitForReadyRead(600000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("x\t")) << out.constData();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(600000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // 130 is 128 + 2, the shell's status for a process ended by SIGINT, here returned as a normal
    // exit.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Abgebrochen (Strg-C)")));
}

// --header puts the column captions first, for the file's tables as for the
// Quarex lists; without it the output stays as it was.
TEST(CliAnyAccessFileTest, HeaderLineOnRequest)
{
    const QString demo = Str(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    struct TCase {
        QStringList Args;
        QString Header;
    };
    // Headers for the general table list, the Quarex types list and the Quarex table list of one
    // loctype.
    const QList<TCase> cases = {
        {{QStringLiteral("tables"), demo}, QStringLiteral("Name\tZeilen\tArt")},
        {{QStringLiteral("types"), demo}, QStringLiteral("Name\tDeskriptor\tAnz")},
        {{QStringLiteral("tables"), demo, QStringLiteral("ABDBSEP3")}, QStringLiteral("Name\tDeskriptor\tAnz\tTyp")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.Args.join(QLatin1Char(' '))));
        const TRun plain = RunCli(c.Args);
        const TRun headed = RunCli(c.Args + QStringList{QStringLiteral("--header")});
        ASSERT_EQ(headed.Exit, 0) << qPrintable(headed.Err);
        // The headed output must be exactly the header line followed by the plain output, so
        // nothing else changes with --header.
        EXPECT_EQ(headed.Out, c.Header + QLatin1Char('\n') + plain.Out);
    }
}

// copy makes a new SQLite file holding every table with the rows the Access
// file gives (compared through the sqlite3 shell's counts and the CLI's own
// reading of both); an existing target is never overwritten.
TEST(CliAnyAccessFileTest, CopyWritesEveryTableIntoANewSqliteFile)
{
    testsupport::TempDir dir;
    const QString demo = Str(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const QString target = Str(dir.path() / "kopie.sqlite");
    TRun run = RunCli({QStringLiteral("copy"), demo, target});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    const QStringList tables = RunCli({QStringLiteral("tables"), demo}).Lines();
    // copy prints one line per table of the Access file.
    EXPECT_EQ(run.Lines().size(), tables.size());
    for (const QString& line : tables) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        // Each table's count in the new SQLite file must equal the row count the tables command
        // gives for it.
        TRun count = RunProgram(QStringLiteral("sqlite3"), {target, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)});
        EXPECT_EQ(count.Out.trimmed(), line.section(QLatin1Char('\t'), 1, 1)) << qPrintable(name);
    }
    const QString select = QStringLiteral("SELECT * FROM quarex_loc_S3SNDREG ORDER BY PRJ_ID, LOCID");
    // The same query read by the CLI from both files must print identical text.
    EXPECT_EQ(RunCli({QStringLiteral("sql"), target, select}).Out, RunCli({QStringLiteral("sql"), demo, select}).Out);
    // A second copy to the now existing target is refused with status 2.
    TRun again = RunCli({QStringLiteral("copy"), demo, target});
    EXPECT_EQ(again.Exit, 2);
    EXPECT_TRUE(again.Err.contains(QStringLiteral("wird nicht überschrieben"))) << qPrintable(again.Err);
    // A target with an Access ending is refused with status 2, and no file is created.
    TRun wrongEnding = RunCli({QStringLiteral("copy"), demo, Str(dir.path() / "kopie.mdb")});
    EXPECT_EQ(wrongEnding.Exit, 2);
    EXPECT_FALSE(QFile::exists(Str(dir.path() / "kopie.mdb")));
}

// Messages follow the locale: German (the source texts) when LC_ALL, else
// LC_MESSAGES, else LANG names German, English otherwise; every text of the
// translation file has its English form.
TEST(CliAnyAccessFileTest, MessagesInTheLanguageOfTheLocale)
{
    struct TCase {
        const char* LcAll;
        const char* LcMessages;
        const char* Lang;
        QString Expected;
    };
    // The first line of stderr is compared: the missing-file message in German and in English.
    const QString german = QStringLiteral("Die Datenbankdatei \"/nirgends/x.mdb\" wurde nicht gefunden.");
    const QString english = QStringLiteral("The database file \"/nirgends/x.mdb\" was not found.");
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. For
    // example, LC_ALL=C with German in the other two gives English, and all three empty gives
    // English.
    const QList<TCase> cases = {
        {"", "", "de_DE.UTF-8", german},         {"", "", "en_US.UTF-8", english},
        {"", "", "C.UTF-8", english},            {"", "", "", english},
        {"", "de_AT.UTF-8", "en_US.UTF-8", german}, {"de_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", german},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", english},
    };
    for (const TCase& c : cases) {
        // The run starts from the system environment, and all three variables are always set,
        // possibly empty, so the caller's locale cannot leak into a case.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.LcAll));
        env.insert(QStringLiteral("LC_MESSAGES"), QString::fromLatin1(c.LcMessages));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.Lang));
        const TRun run = RunCli({QStringLiteral("tables"), QStringLiteral("/nirgends/x.mdb")}, env);
        EXPECT_EQ(run.Err.section(QLatin1Char('\n'), 0, 0), c.Expected) << c.LcAll << "/" << c.LcMessages << "/" << c.Lang;
    }
    // SW_SOURCE_DIR gives the source tree. The translation file must have source texts and none
    // marked unfinished, meaning without an English form.
    QFile ts(QStringLiteral(SW_SOURCE_DIR "/translations/schichtwart_en.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    const QByteArray text = ts.readAll();
    EXPECT_TRUE(text.contains("<source>"));
    EXPECT_FALSE(text.contains("type=\"unfinished\"")) << "texts without their English form";
}

// fix --backup copies the file only when the correction will run: an index in
// its way blocks it (no copy, nothing changed); --drop-index removes that index
// in the correction's transaction, and then the copy is made first.
TEST(CliAnyAccessFileTest, FixBacksUpOnlyARunningCorrectionAndDropsBlockingIndexes)
{
    testsupport::TempDir dir;
    const QString file = Str(dir.path() / "demo.mdb");
    // demo builds a new Quarex database of size 20, so the test does not depend on a shared
    // fixture.
    ASSERT_EQ(RunCli({QStringLiteral("demo"), file, QStringLiteral("--size"), QStringLiteral("20")}).Exit, 0);
    // This index on (PRJ_ID, QUAREXGUID) is what blocks the correction in the next step.
    TRun index = RunCli({QStringLiteral("sql"), file,
                         QStringLiteral("CREATE INDEX ix_sndreg_guid ON quarex_loc_S3SNDREG (PRJ_ID, QUAREXGUID)")});
    ASSERT_EQ(index.Exit, 0) << qPrintable(index.Err);
    const QByteArray before = ReadFile(file);
    // Without --drop-index, fix refuses: status 2, the index named in the message, no backup
    // reported or written, and the file byte for byte as before.
    TRun blocked = RunCli({QStringLiteral("fix"), file, QStringLiteral("--backup")});
    EXPECT_EQ(blocked.Exit, 2);
    EXPECT_TRUE(blocked.Err.contains(QStringLiteral("ix_sndreg_guid"))) << qPrintable(blocked.Err);
    EXPECT_FALSE(blocked.Out.contains(QStringLiteral("Sicherung")));
    EXPECT_FALSE(QFile::exists(Str(dir.path() / "demo.bak.mdb")));
    EXPECT_TRUE(ReadFile(file) == before);

    // With --drop-index the first output line reports the backup, which holds the bytes from
    // before the fix.
    TRun fixed = RunCli({QStringLiteral("fix"), file, QStringLiteral("--backup"), QStringLiteral("--drop-index")});
    ASSERT_EQ(fixed.Exit, 0) << qPrintable(fixed.Err);
    EXPECT_TRUE(fixed.Lines().value(0).startsWith(QStringLiteral("Sicherung angelegt: "))) << qPrintable(fixed.Out);
    EXPECT_TRUE(ReadFile(Str(dir.path() / "demo.bak.mdb")) == before);
    // The index is gone from the schema, check --status now exits 0, and verify still passes.
    EXPECT_FALSE(RunCli({QStringLiteral("schema"), file}).Out.contains(QStringLiteral("ix_sndreg_guid")));
    EXPECT_EQ(RunCli({QStringLiteral("check"), file, QStringLiteral("--status")}).Exit, 0);
    EXPECT_EQ(RunCli({QStringLiteral("verify"), file}).Exit, 0);
}
