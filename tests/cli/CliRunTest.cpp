// Runs the built schichtwart-cli (path in SW_CLI) on real databases: SQLite
// demo databases it writes itself, and copies of the shared Access files.
// Asserts what a script sees: stdout lines, stderr, exit status, files.
#include "jet/Database.h"
#include "jet/Journal.h"
#include "jet/WriteTransaction.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

// Takes the SHA-256 of the whole file. An unreadable or missing file gives an empty array, so two
// missing files compare equal; absence is therefore checked with QFileInfo::exists.
QByteArray FileHash(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

// Whole output lines of check and fix, which the tests compare line for line.
const QString NotNeeded = QStringLiteral("Die Korrektur der Objektart SEP3 ist NICHT notwendig!");
const QString Needed = QStringLiteral("Die Korrektur der Objektart SEP3 ist notwendig!");
const QString FoundMBericht = QStringLiteral("Die Tabelle S3SNDREG enthält das Feld MBERICHT.");
const QString FoundGuid = QStringLiteral("Die Tabelle S3SNDREG enthält das Feld QUAREXGUID.");
const QString Done = QStringLiteral("Die Korrektur der Objektart SEP3 wurde ausgeführt!");

// Number of rows of ATable whose AColumn equals AValue (texts without regard to case).
int RowsWith(const TQuarexDemoTable& ATable, const QString& AColumn, const QString& AValue)
{
    // The column index is looked up once. QList::value yields an empty QVariant for an index out
    // of range, so a row without the column never matches.
    const int c = ATable.ColumnIndex(AColumn);
    int n = 0;
    for (const QVariantList& row : ATable.Rows)
        if (row.value(c).toString().compare(AValue, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

// Fixture giving each test its own temporary directory, so the databases and backups of different
// tests never meet.
class CliDemoTest : public ::testing::Test {
protected:
    // Writes a demo database through the CLI and returns its path.
    QString Demo(int ALevel, int ASize = 24, const QString& AName = QStringLiteral("demo.sqlite"))
    {
        const QString path = Str(Dir.path() / AName.toStdString());
        const TRun run = RunCli({QStringLiteral("demo"), path, QStringLiteral("--level"), QString::number(ALevel),
                                 QStringLiteral("--size"), QString::number(ASize)});
        // Uses EXPECT rather than ASSERT, so a failed run still returns the path and the test goes
        // on to fail on its own checks.
        EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_TRUE(run.Out.isEmpty());
        return path;
    }
    // Builds, in the test process, the demo that the CLI writes for the same size and variant.
    // Tests take their expected values from its tables, so both must produce the same rows for the
    // same options.
    TQuarexDemoBuilder Builder(TQuarexDemoVariant AVariant, int ASize = 24) const
    {
        TQuarexDemoOptions options;
        options.Size = ASize;
        options.Variant = AVariant;
        return TQuarexDemoBuilder(options);
    }

    testsupport::TempDir Dir;
};

}  // namespace

TEST_F(CliDemoTest, TypesListNameDescriptorAndObjectCount)
{
    // Level 2 on the command line pairs with TQuarexDemoVariant::Level2 below, both at the default
    // size of 24.
    const QString db = Demo(2);
    const TQuarexDemoBuilder builder = Builder(TQuarexDemoVariant::Level2);
    const TQuarexDemoTable* types = builder.Table(QStringLiteral("quarex_sys_loctypes"));
    const TQuarexDemoTable* reg = builder.Table(QStringLiteral("quarex_loc_locreg"));
    ASSERT_TRUE(types && reg);
    QStringList expected;
    // One expected line per type, in table order: name, descriptor, and the number of registered
    // objects whose LOCTYPE equals the descriptor without regard to case.
    for (const QVariantList& row : types->Rows) {
        const QString desc = row.value(types->ColumnIndex(QStringLiteral("GEN_DESC"))).toString();
        expected << row.value(types->ColumnIndex(QStringLiteral("GEN_NAME"))).toString() + QLatin1Char('\t') + desc +
                        QLatin1Char('\t') + QString::number(RowsWith(*reg, QStringLiteral("LOCTYPE"), desc));
    }
    const TRun run = RunCli({QStringLiteral("types"), db});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines(), expected);
    // A successful read prints nothing to stderr.
    EXPECT_TRUE(run.Err.isEmpty()) << qPrintable(run.Err);
}

TEST_F(CliDemoTest, TablesAndFieldsWithCounts)
{
    const QString db = Demo(2);
    const TQuarexDemoBuilder builder = Builder(TQuarexDemoVariant::Level2);
    const TQuarexDemoTable* reg = builder.Table(QStringLiteral("quarex_loc_s3sndreg"));
    ASSERT_TRUE(reg);

    // Type and table names are given in lower case to check that they are matched without regard
    // to case.
    TRun run = RunCli({QStringLiteral("tables"), db, QStringLiteral("abdbsep3")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    const QStringList tables = run.Lines();
    ASSERT_EQ(tables.size(), 3);
    // Picks the S3SNDREG line by its second cell, so the test does not depend on the order of the
    // three tables.
    QStringList first;
    for (const QString& line : tables)
        if (line.split(QLatin1Char('\t')).value(1) == QLatin1String("S3SNDREG"))
            first = line.split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1], QStringLiteral("S3SNDREG"));
    // The third cell must equal the row count of the builder's table, and the fourth is expected
    // to be "1".
    EXPECT_EQ(first[2], QString::number(reg->Rows.size()));
    EXPECT_EQ(first[3], QStringLiteral("1"));

    run = RunCli({QStringLiteral("fields"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("s3sndreg")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    const QStringList fields = run.Lines();
    // Expects one line per column of the table, each with six cells. The third cell is the
    // column's non-null count and the fourth contains a '|'.
    ASSERT_EQ(fields.size(), reg->Columns.size());
    QMap<QString, QString> counts;
    for (const QString& line : fields) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 6) << qPrintable(line);
        EXPECT_EQ(cells[2].toInt(), reg->NonNullCount(cells[1])) << qPrintable(line);
        EXPECT_TRUE(cells[3].contains(QLatin1Char('|'))) << qPrintable(line);
        // Keeps the counts of the plain run, keyed by field name, to compare the re-sorted runs
        // against.
        counts.insert(cells[1], cells[2]);
    }

    // A re-sort by a header keeps the counts of the count pass.
    for (const bool desc : {false, true}) {
        QStringList args = {QStringLiteral("fields"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"),
                            QStringLiteral("--sort"), QStringLiteral("Deskriptor")};
        if (desc)
            args << QStringLiteral("--desc");
        run = RunCli(args);
        ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
        QStringList names;
        for (const QString& line : run.Lines()) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            names << cells[1];
            EXPECT_EQ(cells[2], counts.value(cells[1])) << qPrintable(line);
        }
        QStringList sorted = names;
        // The expected order sorts the names without regard to case and is reversed for --desc.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (desc)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
        EXPECT_EQ(names.size(), fields.size());
    }
}

TEST_F(CliDemoTest, CheckFixCheckPerLevel)
{
    struct TCase {
        int Level;
        QStringList Check;
        QStringList Fix;
    };
    // Fix repeats the check lines, then prints that no correction is needed any more and that it
    // was done. Level 0 needs nothing, so there fix prints the same single line as check.
    const TCase cases[] = {
        {2, {FoundMBericht, FoundGuid, Needed}, {FoundMBericht, FoundGuid, Needed, NotNeeded, Done}},
        {1, {FoundMBericht, Needed}, {FoundMBericht, Needed, NotNeeded, Done}},
        {0, {NotNeeded}, {NotNeeded}},
    };
    for (const TCase& c : cases) {
        // Each level gets its own file, so one case's fix cannot change the next case.
        const QString db = Demo(c.Level, 24, QStringLiteral("level%1.sqlite").arg(c.Level));
        TRun run = RunCli({QStringLiteral("check"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_EQ(run.Lines(), c.Check) << "level " << c.Level;
        run = RunCli({QStringLiteral("fix"), db});
        EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_EQ(run.Lines(), c.Fix) << "level " << c.Level;
        run = RunCli({QStringLiteral("check"), db});
        EXPECT_EQ(run.Lines(), QStringList{NotNeeded}) << "level " << c.Level;
        // The type name expected after the fix: levels 2 and 0 end on 3.3.1, level 1 on 3.2.2.
        const QString name = c.Level == 2   ? QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1")
                             : c.Level == 1 ? QStringLiteral("Aufschluß Bohrdatenbank SEP 3.2.2")
                                            : QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1");
        run = RunCli({QStringLiteral("sql"), db,
                      QStringLiteral("select gen_name from quarex_sys_loctypes where gen_desc='ABDBSEP3'")});
        // The header shows GEN_NAME in capitals, although the query writes it in lower case.
        EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("GEN_NAME"), name})) << "level " << c.Level;
    }
}

TEST_F(CliDemoTest, FixWithBackupCopiesOnlyWhenDueAndNumbersATakenName)
{
    // The backup name puts ".bak" before the ending, so demo.sqlite gives demo.bak.sqlite.
    const QString db = Demo(2);
    const QByteArray before = FileHash(db);
    const QString backup = Str(Dir.path() / "demo.bak.sqlite");
    TRun run = RunCli({QStringLiteral("fix"), db, QStringLiteral("--backup")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    // The first output line names the backup, ahead of the check and fix lines.
    EXPECT_EQ(run.Lines().value(0), QStringLiteral("Sicherung angelegt: ") + backup);
    // The backup holds the database as it was before the fix, and a check on it still reports the
    // correction as needed.
    EXPECT_EQ(FileHash(backup), before);
    EXPECT_NE(FileHash(db), before);
    EXPECT_EQ(RunCli({QStringLiteral("check"), backup}).Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));

    // Nothing due: no copy.
    const QByteArray fixed = FileHash(db);
    run = RunCli({QStringLiteral("fix"), db, QStringLiteral("--backup")});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines(), QStringList{NotNeeded});
    // With nothing to correct, no backup is made under any name, and the database stays unchanged.
    EXPECT_FALSE(QFileInfo::exists(Str(Dir.path() / "demo.bak2.sqlite")));
    EXPECT_EQ(FileHash(backup), before);
    EXPECT_EQ(FileHash(db), fixed);

    // A taken backup name gets a number; the old backup stays.
    const QString other = Demo(1, 24, QStringLiteral("other.sqlite"));
    const QByteArray otherBefore = FileHash(other);
    // Fills other.bak.sqlite with a copy of the fixed database, so the next backup needs another
    // name.
    QFile::copy(db, Str(Dir.path() / "other.bak.sqlite"));
    run = RunCli({QStringLiteral("fix"), other, QStringLiteral("--backup")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    // The existing backup keeps its contents, and the new one goes to other.bak2.sqlite.
    EXPECT_EQ(FileHash(Str(Dir.path() / "other.bak.sqlite")), fixed);
    EXPECT_EQ(FileHash(Str(Dir.path() / "other.bak2.sqlite")), otherBefore);
}

TEST_F(CliDemoTest, SqlPrintsHeaderRowsAndEscapedValues)
{
    // Level 0 at size 5 keeps the database small, since only the type table is used.
    const QString db = Demo(0, 5);
    // Selects an integer, a real, a null, a text with tab, newline and backslash, a blob and
    // non-ASCII text, so every value form appears in one row under a header of the aliases.
    TRun run = RunCli({QStringLiteral("sql"), db,
                       QStringLiteral("select 42 as i, 0.1 as r, null as n, 'a' || char(9) || 'b' || char(10) || "
                                      "'c\\d' as t, x'00ff' as b, 'Süd' as u")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    // Null prints as an empty cell between tabs, the blob as lowercase hex, and tab, newline and
    // backslash as backslash pairs.
    EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("i\tr\tn\tt\tb\tu"),
                                        QStringLiteral("42\t0.1\t\ta\\tb\\nc\\\\d\t00ff\tSüd")}));

    run = RunCli({QStringLiteral("sql"), db, QStringLiteral("update quarex_sys_loctypes set gen_opt=7 where gen_desc='LEER'")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    // A statement without a result set prints nothing, not even a header.
    EXPECT_TRUE(run.Out.isEmpty());
    run = RunCli({QStringLiteral("sql"), db, QStringLiteral("select gen_opt from quarex_sys_loctypes where gen_desc='LEER'")});
    EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("GEN_OPT"), QStringLiteral("7")}));

    run = RunCli({QStringLiteral("sql"), db, QStringLiteral("select * from no_such_table")});
    // A failing statement ends with status 2, an empty stdout and an error naming the table.
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains(QStringLiteral("no_such_table"))) << qPrintable(run.Err);
}

TEST_F(CliDemoTest, ProjectFilterAndUnknownNames)
{
    const QString db = Demo(2);
    // --project may stand before the command.
    TRun run = RunCli({QStringLiteral("--project"), QStringLiteral("P1"), QStringLiteral("types"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    const TRun all = RunCli({QStringLiteral("types"), db});
    // The filter keeps every type line but changes the counts, so the lines differ while their
    // number stays the same.
    EXPECT_EQ(run.Lines().size(), all.Lines().size());
    EXPECT_NE(run.Lines(), all.Lines());

    struct TCase {
        QStringList Args;
        QString InError;
    };
    // Unknown project, type, table and sort caption each end with status 2 and an error that
    // repeats the unknown name.
    const TCase cases[] = {
        {{QStringLiteral("--project"), QStringLiteral("PX"), QStringLiteral("types"), db}, QStringLiteral("PX")},
        {{QStringLiteral("tables"), db, QStringLiteral("NOPE")}, QStringLiteral("NOPE")},
        {{QStringLiteral("fields"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("GWSTAMM")}, QStringLiteral("GWSTAMM")},
        {{QStringLiteral("fields"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"), QStringLiteral("--sort"),
          QStringLiteral("Menge")},
         QStringLiteral("Menge")},
    };
    for (const TCase& c : cases) {
        run = RunCli(c.Args);
        EXPECT_EQ(run.Exit, 2) << qPrintable(c.Args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(c.InError)) << qPrintable(run.Err);
    }
}

TEST_F(CliDemoTest, ErrorsEndWithStatusTwoAndNothingOnStdout)
{
    const QString missing = Str(Dir.path() / "missing.sqlite");
    // Level 0 at size 3, used by the read commands and as the target of a refused demo.
    const QString existing = Demo(0, 3);
    const QByteArray existingHash = FileHash(existing);
    struct TCase {
        QStringList Args;
        QString InError;
    };
    // Covers no arguments, an unknown command, too few values arguments, an unknown type, an
    // unknown ending, a missing file, an existing demo target and an unknown provider.
    const TCase cases[] = {
        {{}, QStringLiteral("Befehl")},
        {{QStringLiteral("launch"), existing}, QStringLiteral("launch")},
        {{QStringLiteral("values"), existing, QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("values")},
        {{QStringLiteral("values"), existing, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         QStringLiteral("Objektart A")},
        {{QStringLiteral("types"), Str(Dir.path() / "x.txt")}, QStringLiteral("x.txt")},
        {{QStringLiteral("types"), missing}, QStringLiteral("missing.sqlite")},
        {{QStringLiteral("demo"), existing}, QStringLiteral("demo.sqlite")},
        {{QStringLiteral("types"), QStringLiteral("Provider=Nowhere;Data Source=x")}, QStringLiteral("Nowhere")},
    };
    for (const TCase& c : cases) {
        const TRun run = RunCli(c.Args);
        EXPECT_EQ(run.Exit, 2) << qPrintable(c.Args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
        EXPECT_TRUE(run.Err.contains(c.InError)) << qPrintable(run.Err);
    }
    // A read command on a missing SQLite file must not create it, and the existing file must keep
    // its hash through all the failed runs.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(FileHash(existing), existingHash);
    const TRun help = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(help.Exit, 0);
    // Help goes to stdout with status 0 and contains the usage line of fields.
    EXPECT_TRUE(help.Out.contains(QStringLiteral("fields DATABASE LOCTYPE TABLE")));
}

// ---------------------------------------------------------------------------
// Copies of the shared Access files

TEST(CliAccessTest, ReadCommandsOnTheDemoFixture)
{
    testsupport::TempDir dir;
    // Works on a copy in a temporary directory, so the shared fixture itself is never changed.
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    TRun run = RunCli({QStringLiteral("types"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    QStringList descs;
    int objects = 0;
    for (const QString& line : run.Lines()) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 3) << qPrintable(line);
        descs << cells[1];
        objects += cells[2].toInt();
    }
    EXPECT_EQ(descs, (QStringList{QStringLiteral("ABDBSEP3"), QStringLiteral("GWMESS"), QStringLiteral("PEGEL"),
                                  QStringLiteral("LEER")}));
    // The object counts of all types add up to 231, the same number that count(*) over
    // quarex_loc_locreg returns below.
    EXPECT_EQ(objects, 231);

    run = RunCli({QStringLiteral("tables"), db, QStringLiteral("ABDBSEP3")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    QStringList tableCounts;
    for (const QString& line : run.Lines()) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        tableCounts << cells.value(1) + QLatin1Char('=') + cells.value(2);
    }
    // Here the table order is compared as printed, unlike the sorted comparison with SQLite.
    EXPECT_EQ(tableCounts, (QStringList{QStringLiteral("S3SNDREG=180"), QStringLiteral("S3SNDDAT=1800"),
                                        QStringLiteral("S3DOKU=40")}));

    run = RunCli({QStringLiteral("fields"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_FALSE(run.Lines().isEmpty());

    run = RunCli({QStringLiteral("check"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));

    run = RunCli({QStringLiteral("sql"), db, QStringLiteral("select count(*) as n from quarex_loc_locreg")});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines(), (QStringList{QStringLiteral("n"), QStringLiteral("231")}));
}

TEST(CliAccessTest, LevelOneFixtureChecksAtLevelOne)
{
    testsupport::TempDir dir;
    // The level 1 fixture reports only MBERICHT, as the level 1 demo does.
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_level1_v2003.mdb")));
    const TRun run = RunCli({QStringLiteral("check"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, Needed}));
}

TEST(CliAccessTest, FixOnAnAccessCopyEitherCorrectsOrFailsCleanly)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    const QByteArray before = FileHash(db);
    // Both outcomes are accepted, depending on whether the engine writes, and each is then checked
    // in full.
    const TRun run = RunCli({QStringLiteral("fix"), db});
    if (run.Exit == 0) {
        // An engine that writes: the full correction, checked again from the file.
        EXPECT_EQ(run.Lines(), (QStringList{FoundMBericht, FoundGuid, Needed, NotNeeded, Done}));
        EXPECT_EQ(RunCli({QStringLiteral("check"), db}).Lines(), QStringList{NotNeeded});
        return;
    }
    // An engine that refuses writes: status 2, the refusal on stderr, nothing
    // printed as if done, and the file as it was.
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
    EXPECT_FALSE(run.Err.isEmpty());
    EXPECT_EQ(FileHash(db), before);
    EXPECT_EQ(RunCli({QStringLiteral("check"), db}).Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));
}

// The renaming statement fails after the column drops ran (a unique index on
// the name, and another type already carries the new name): the correction
// is one transaction, so the Access file stays as it was and still asks for it.
TEST(CliAccessTest, FixFailingHalfWayLeavesTheAccessFileAsItWas)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    // Prepares the failure: a unique index on gen_name, and another type that already carries the
    // name the fix would rename to.
    for (const char* statement :
         {"CREATE UNIQUE INDEX gen_name_once ON quarex_sys_loctypes (gen_name)",
          "INSERT INTO quarex_sys_loctypes (gen_desc, gen_name) VALUES ('ANDERS', 'Aufschluß Bohrdatenbank SEP 3.3.1')"}) {
        const TRun run = RunCli({QStringLiteral("sql"), db, QString::fromUtf8(statement)});
        ASSERT_EQ(run.Exit, 0) << statement << ": " << qPrintable(run.Err);
    }
    // Takes the hash after the preparation, since that is the state the failed fix must leave
    // behind.
    const QByteArray before = FileHash(db);
    const TRun run = RunCli({QStringLiteral("fix"), db});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
    // The error names the index that blocked the rename.
    EXPECT_TRUE(run.Err.contains(QStringLiteral("gen_name_once"))) << qPrintable(run.Err);
    EXPECT_EQ(FileHash(db), before);
    // Neither a rollback journal beside the file nor an .ldb lock file may remain after the
    // failure.
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(QString(db).replace(QStringLiteral(".mdb"), QStringLiteral(".ldb"))));
    EXPECT_EQ(RunCli({QStringLiteral("check"), db}).Lines(), (QStringList{FoundMBericht, FoundGuid, Needed}));
    // The file must still pass verify after the rollback.
    EXPECT_EQ(RunCli({QStringLiteral("verify"), db}).Exit, 0);
}

// ---------------------------------------------------------------------------
// Field values, data types, measurement fields, the Access checker

namespace {

// The grouped values of a column as the sql command prints them, with the
// order clause AOrder (the header line dropped).
QStringList GroupedBySql(const QString& ADb, const QString& AColumn, const QString& AOrder)
{
    // count(column) skips nulls, so a group of null values is listed with count 0. The order
    // clause is appended as given, so an empty AOrder leaves the order to SQLite.
    const TRun run = RunCli({QStringLiteral("sql"), ADb,
                             QStringLiteral("select %1, count(%1) from quarex_loc_s3sndreg group by %1 %2")
                                 .arg(AColumn, AOrder)});
    EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
    QStringList lines = run.Lines();
    // The header line is dropped only when there is output, so a failed run yields an empty list.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

}  // namespace

TEST_F(CliDemoTest, ValuesListEachValueWithItsCountThenDuplicatesAndApostrophes)
{
    const QString db = Demo(2);
    struct TCase {
        QString Field;
        int Sort;
        QString Order;  // the same order as a clause; empty: compared as a set
    };
    // Sort codes 0 and 1 order by value ascending and descending, and 3 by count descending. For 2
    // and 7 only the set of lines is compared.
    const TCase cases[] = {
        {QStringLiteral("SNAME"), 0, QStringLiteral("order by SNAME")},
        {QStringLiteral("SNAME"), 1, QStringLiteral("order by SNAME desc")},
        {QStringLiteral("ZWECK"), 0, QStringLiteral("order by ZWECK")},
        {QStringLiteral("ZWECK"), 2, QString()},
        {QStringLiteral("PRJ_ID"), 3, QStringLiteral("order by count(PRJ_ID) desc")},
        {QStringLiteral("ZWECK"), 7, QString()},
    };
    for (const TCase& c : cases) {
        const QString what = c.Field + QStringLiteral(" --sort ") + QString::number(c.Sort);
        const TRun run = RunCli({QStringLiteral("values"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("s3sndreg"),
                                 c.Field, QStringLiteral("--sort"), QString::number(c.Sort)});
        ASSERT_EQ(run.Exit, 0) << qPrintable(what) << qPrintable(run.Err);
        QStringList lines = run.Lines();
        ASSERT_GE(lines.size(), 2) << qPrintable(what);
        // The last two lines are the summaries, Duplikate then Klartexte. Taking them off leaves
        // only the value lines.
        const QString klar = lines.takeLast();
        const QString dbl = lines.takeLast();
        QStringList expected = GroupedBySql(db, c.Field, c.Order);
        int expectedDbl = 0;
        int expectedKlar = 0;
        for (const QString& line : expected) {
            // A value counts as a duplicate when its count exceeds 1, and as a Klartext when it
            // contains an apostrophe. For example, values counted 3, 1 and 2 give "Duplikate: 2".
            expectedDbl += line.section(QLatin1Char('\t'), 1).toInt() > 1 ? 1 : 0;
            expectedKlar += line.section(QLatin1Char('\t'), 0, 0).contains(QLatin1Char('\'')) ? 1 : 0;
        }
        if (c.Order.isEmpty()) {
            expected.sort();
            lines.sort();
        }
        EXPECT_EQ(lines, expected) << qPrintable(what);
        EXPECT_EQ(dbl, QStringLiteral("Duplikate: %1").arg(expectedDbl)) << qPrintable(what);
        EXPECT_EQ(klar, QStringLiteral("Klartexte: %1").arg(expectedKlar)) << qPrintable(what);
        // Ensures the demo data exercises both counters: SNAME must contain apostrophes and PRJ_ID
        // must repeat values.
        if (c.Field == QLatin1String("SNAME")) {
            EXPECT_GT(expectedKlar, 0);
        }
        if (c.Field == QLatin1String("PRJ_ID")) {
            EXPECT_GT(expectedDbl, 0);
        }
    }

    // The project filter narrows the rows counted.
    const TRun p1 = RunCli({QStringLiteral("--project"), QStringLiteral("P1"), QStringLiteral("values"), db,
                            QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"), QStringLiteral("PRJ_ID")});
    ASSERT_EQ(p1.Exit, 0) << qPrintable(p1.Err);
    // Under P1 one value line remains, plus the two summary lines, and that value is P1.
    ASSERT_EQ(p1.Lines().size(), 3);
    EXPECT_TRUE(p1.Lines().first().startsWith(QStringLiteral("P1\t")));
}

TEST_F(CliDemoTest, DataTypesAndMeasurementFields)
{
    const QString db = Demo(2);
    TRun run = RunCli({QStringLiteral("datatypes"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    QStringList types;
    for (const QString& line : run.Lines()) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Each datatypes line has five cells, the first being the type code.
        ASSERT_EQ(cells.size(), 5) << qPrintable(line);
        types << cells[0];
    }
    EXPECT_TRUE(types.contains(QStringLiteral("GWS")));
    EXPECT_TRUE(types.contains(QStringLiteral("WQA")));
    // A type without fields still appears, with zero counts.
    EXPECT_TRUE(run.Lines().contains(QStringLiteral("LER\tDatentyp ohne Felder\t0\t0\t0")));

    struct TCase {
        QString DatTyp;
        int Parts;  // tab01 and value table: 7; value table only: 6
    };
    const TCase cases[] = {{QStringLiteral("GWS"), 7}, {QStringLiteral("WQA"), 6}, {QStringLiteral("LER"), 0}};
    for (const TCase& c : cases) {
        run = RunCli({QStringLiteral("mesfields"), db, c.DatTyp});
        ASSERT_EQ(run.Exit, 0) << qPrintable(c.DatTyp) << qPrintable(run.Err);
        // Finds the type's datatypes line. If it is absent, the empty string makes the expected
        // count 0 below.
        const QString typeLine = [&] {
            for (const QString& line : RunCli({QStringLiteral("datatypes"), db}).Lines())
                if (line.startsWith(c.DatTyp + QLatin1Char('\t')))
                    return line;
            return QString();
        }();
        // The fifth cell of the datatypes line must equal the number of lines mesfields prints for
        // that type.
        EXPECT_EQ(run.Lines().size(), typeLine.section(QLatin1Char('\t'), 4).toInt()) << qPrintable(c.DatTyp);
        for (const QString& line : run.Lines()) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            EXPECT_EQ(parts.size(), c.Parts) << qPrintable(line);
            // The last cell of each field line starts with the type code, for example GWSABST for
            // GWS.
            EXPECT_TRUE(parts.last().startsWith(c.DatTyp)) << qPrintable(line);
        }
    }
    run = RunCli({QStringLiteral("mesfields"), db, QStringLiteral("GWS")});
    EXPECT_TRUE(run.Lines().contains(QStringLiteral("Abstich\tABSTICH\tm u. MP\t72\t72\tN\tGWSABST"))) << qPrintable(run.Out);
    run = RunCli({QStringLiteral("--project"), QStringLiteral("P1"), QStringLiteral("mesfields"), db, QStringLiteral("GWS")});
    // Under P1 both counts of Abstich fall from 72 to 36.
    EXPECT_TRUE(run.Lines().contains(QStringLiteral("Abstich\tABSTICH\tm u. MP\t36\t36\tN\tGWSABST"))) << qPrintable(run.Out);
}

TEST_F(CliDemoTest, UnknownNamesOfTheNewCommandsAndVerifyOnSQLite)
{
    const QString db = Demo(0, 5);
    struct TCase {
        QStringList Args;
        QString InError;
    };
    // Each unknown table, field, type and data type must appear in the error. verify refuses a
    // SQLite database given as a path or as a connection string, and it names a missing .mdb.
    const TCase cases[] = {
        {{QStringLiteral("values"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("NOTAB"), QStringLiteral("X")},
         QStringLiteral("NOTAB")},
        {{QStringLiteral("values"), db, QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"), QStringLiteral("NOFIELD")},
         QStringLiteral("NOFIELD")},
        {{QStringLiteral("values"), db, QStringLiteral("NOTYPE"), QStringLiteral("S3SNDREG"), QStringLiteral("SNAME")},
         QStringLiteral("NOTYPE")},
        {{QStringLiteral("mesfields"), db, QStringLiteral("XYZ")},
         QStringLiteral("Den Datentyp XYZ gibt es in der Datenbank nicht.")},
        {{QStringLiteral("verify"), db}, QStringLiteral("SQLite")},
        {{QStringLiteral("verify"), QStringLiteral("Provider=SQLite;Data Source=") + db}, QStringLiteral("SQLite")},
        {{QStringLiteral("verify"), Str(Dir.path() / "missing.mdb")}, QStringLiteral("missing.mdb")},
    };
    for (const TCase& c : cases) {
        const TRun run = RunCli(c.Args);
        EXPECT_EQ(run.Exit, 2) << qPrintable(c.Args.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
        EXPECT_TRUE(run.Err.contains(c.InError)) << qPrintable(run.Err);
    }
}

TEST(CliAccessTest, VerifyPassesOnTheFixtureAndAfterAFix)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    TRun run = RunCli({QStringLiteral("verify"), db});
    ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
    // A sound file gives exactly one line, starting with "OK: ", and nothing on stderr.
    ASSERT_EQ(run.Lines().size(), 1);
    EXPECT_TRUE(run.Lines().first().startsWith(QStringLiteral("OK: "))) << qPrintable(run.Out);
    EXPECT_TRUE(run.Err.isEmpty()) << qPrintable(run.Err);

    // The fix's status is not asserted, because verify must pass either way. The status is shown
    // only when verify fails.
    const TRun fix = RunCli({QStringLiteral("fix"), db});
    run = RunCli({QStringLiteral("verify"), db});
    EXPECT_EQ(run.Exit, 0) << "fix exit " << fix.Exit << ": " << qPrintable(run.Err);
}

TEST(CliAccessTest, VerifyReportsDamageOnStderrAndUnreadableFiles)
{
    testsupport::TempDir dir;
    const QString db = Str(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")));
    {
        QFile file(db);
        // Grants the owner write permission in case the copy kept read-only bits, so the file can
        // be opened for writing.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Scribble over the middle of one page that holds index entries.
        ASSERT_TRUE(file.seek(40 * 2048 + 20));
        // Overwrites 200 bytes in place with 0xFF, so the file keeps its size.
        file.write(QByteArray(200, '\xff'));
    }
    TRun run = RunCli({QStringLiteral("verify"), db});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
    // The summary must follow a newline. At least two newlines in stderr mean at least one detail
    // line comes before it.
    EXPECT_TRUE(run.Err.contains(QRegularExpression(QStringLiteral("\\n\\d+ Problem(e)? in \\d+ Tabellen gefunden"))))
        << qPrintable(run.Err);
    EXPECT_GE(run.Err.count(QLatin1Char('\n')), 2) << qPrintable(run.Err);

    const QString junk = Str(dir.path() / "junk.mdb");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes a four-byte file with an Access ending that is not a database. verify must fail
        // and name it.
        file.write("junk");
    }
    run = RunCli({QStringLiteral("verify"), junk});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains(QStringLiteral("junk.mdb"))) << qPrintable(run.Err);
}

TEST(CliAccessTest, VerifyReportsAPendingJournal)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    {
        // A write interrupted after its journal was written and one page changed.
        auto db = jet::Database::Open(file.string(), false);
        jet::WriteTransaction tx(*db);
        // Flips every bit of byte 100 of page 3 within the transaction.
        tx.Modify(3)[100] ^= 0xFF;
        // The exception from the commit callback must come out of Commit. The block then closes
        // the database, so the CLI sees the file and journal as they were left.
        EXPECT_THROW(tx.Commit([](size_t) { throw std::runtime_error("simulated crash"); }), std::runtime_error);
    }
    const TRun run = RunCli({QStringLiteral("verify"), Str(file)});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << qPrintable(run.Out);
    // verify names the journal path and ends with status 2.
    EXPECT_TRUE(run.Err.contains(QString::fromStdString(jet::JournalPath(file.string())) + QStringLiteral(" is still there")))
        << qPrintable(run.Err);
    // verify only reports the journal and leaves it in place.
    EXPECT_TRUE(std::filesystem::exists(jet::JournalPath(file.string())));
}
