// `demo` with an Access file name, run as the built schichtwart-cli: a new
// Access 2000 (.mdb) or Access 2007 (.accdb) file with the demo in it, read
// like the same demo in SQLite by the reading commands, checked and corrected,
// passed by `verify` and read by mdbtools. Other endings and existing files
// are refused and nothing is written.
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

// Converts a std::filesystem path into the QString form the CLI arguments take.
QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

// Returns at most ABytes from the start of the file, or an empty array if the file cannot be
// opened. A missing file thus compares as empty instead of stopping the test.
QByteArray Head(const QString& AFile, int ABytes)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.read(ABytes) : QByteArray();
}

// Standard output of an mdbtools program.
QString Mdb(const QString& AProgram, const QStringList& AArgs)
{
    QProcess process;
    process.start(AProgram, AArgs);
    // Waits up to 60 seconds. If the program is missing or too slow, the trimmed output is empty
    // or partial and the caller's comparison fails.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TRun Demo(const QString& APath, int ALevel)
{
    // Size 30 is the row count the mdb-count check later expects for quarex_loc_S3SNDREG.
    return RunCli({QStringLiteral("demo"), APath, QStringLiteral("--level"), QString::number(ALevel),
                   QStringLiteral("--size"), QStringLiteral("30")});
}

}  // namespace

TEST(CliDemoAccessTest, DemoWritesARealAccessFileReadAsTheSQLiteDemo)
{
    struct TCase {
        const char* Name;
        int Level;
        const char* Signature;
        QStringList Check;
    };
    const QString mbericht = QStringLiteral("Die Tabelle S3SNDREG enthält das Feld MBERICHT.");
    const QString needed = QStringLiteral("Die Korrektur der Objektart SEP3 ist notwendig!");
    const QString notNeeded = QStringLiteral("Die Korrektur der Objektart SEP3 ist NICHT notwendig!");
    // "DEMO.ACCDB" in capitals checks that the ending is recognised regardless of case. Level 2
    // reports both fields, level 1 only MBERICHT.
    const TCase cases[] = {
        {"demo.mdb", 2, "Standard Jet DB",
         {mbericht, QStringLiteral("Die Tabelle S3SNDREG enthält das Feld QUAREXGUID."), needed}},
        {"DEMO.ACCDB", 1, "Standard ACE DB", {mbericht, needed}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir dir;
        const QString access = Str(dir.path() / c.Name);
        const QString sqlite = Str(dir.path() / "demo.sqlite");
        TRun run = Demo(access, c.Level);
        ASSERT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_TRUE(run.Out.isEmpty());
        // A SQLite demo of the same level and size is the reference the Access file must read
        // like.
        ASSERT_EQ(Demo(sqlite, c.Level).Exit, 0);
        // Bytes 4 through 18 of the header hold the 15-character signature, hence reading 19 bytes
        // and dropping the first 4.
        EXPECT_EQ(Head(access, 19).mid(4), QByteArray(c.Signature));

        run = RunCli({QStringLiteral("verify"), access});
        EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_TRUE(run.Out.startsWith(QStringLiteral("OK: "))) << qPrintable(run.Out);
        for (const QStringList& command :
             {QStringList{QStringLiteral("types")}, QStringList{QStringLiteral("tables"), QStringLiteral("ABDBSEP3")},
              QStringList{QStringLiteral("datatypes")}}) {
            const TRun ours = RunCli(QStringList{command.first(), access} + command.mid(1));
            const TRun reference = RunCli(QStringList{command.first(), sqlite} + command.mid(1));
            EXPECT_EQ(ours.Exit, 0) << qPrintable(ours.Err);
            EXPECT_FALSE(ours.Out.isEmpty());
            // Same lines; the order of `tables` follows each database's own order, as for the shared .mdb.
            QStringList oursSorted = ours.Lines(), referenceSorted = reference.Lines();
            oursSorted.sort();
            referenceSorted.sort();
            EXPECT_EQ(oursSorted, referenceSorted) << qPrintable(command.join(QLatin1Char(' ')));
        }
        // Check, fix, check again: after the fix the file must report the correction as no longer
        // needed and still pass verify.
        run = RunCli({QStringLiteral("check"), access});
        EXPECT_EQ(run.Lines(), c.Check);
        run = RunCli({QStringLiteral("fix"), access});
        EXPECT_EQ(run.Exit, 0) << qPrintable(run.Err);
        EXPECT_EQ(RunCli({QStringLiteral("check"), access}).Lines(), QStringList{notNeeded});
        EXPECT_EQ(RunCli({QStringLiteral("verify"), access}).Exit, 0);

        // mdbtools, which works apart from the CLI, must read the row count, the table list and
        // the schema of the written file.
        EXPECT_EQ(Mdb(QStringLiteral("mdb-count"), {access, QStringLiteral("quarex_loc_S3SNDREG")}), QStringLiteral("30"));
        EXPECT_TRUE(Mdb(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), access})
                        .split(QLatin1Char('\n'))
                        .contains(QStringLiteral("quarex_sys_loctypes")));
        EXPECT_TRUE(Mdb(QStringLiteral("mdb-schema"), {access})
                        .contains(QStringLiteral("CREATE TABLE [quarex_loc_S3SNDREG]")));
    }
}

TEST(CliDemoAccessTest, OtherEndingsAndExistingPathsAreRefused)
{
    testsupport::TempDir dir;
    const QString existing = Str(dir.path() / "da.accdb");
    ASSERT_EQ(Demo(existing, 0).Exit, 0);
    // Hashes up to the first 16 MiB (1 << 24 bytes) of the file made just before. The hash is
    // compared at the end to show the refused run left the file unchanged.
    const QByteArray before = QCryptographicHash::hash(Head(existing, 1 << 24), QCryptographicHash::Sha256);
    const QString link = Str(dir.path() / "link.mdb");
    // Creates a link to a target.mdb that does not exist yet. It counts as an existing path, and
    // the demo must refuse it without creating the target.
    QFile::link(Str(dir.path() / "target.mdb"), link);
    struct TCase {
        QString Path;
        QString InError;
    };
    const TCase cases[] = {
        {Str(dir.path() / "demo.txt"), QStringLiteral("keine bekannte Endung")},
        {Str(dir.path() / "demo"), QStringLiteral("keine bekannte Endung")},
        {Str(dir.path() / "demo.mdbx"), QStringLiteral("keine bekannte Endung")},
        {existing, QStringLiteral("nicht überschrieben")},
        {link, QStringLiteral("nicht überschrieben")},
        {Str(dir.path() / "missing" / "demo.mdb"), QStringLiteral("demo.mdb")},
    };
    for (const TCase& c : cases) {
        const TRun run = Demo(c.Path, 2);
        EXPECT_EQ(run.Exit, 2) << qPrintable(c.Path);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(c.InError)) << qPrintable(run.Err);
    }
    // No refused run may leave a file or directory behind.
    for (const char* name : {"demo.txt", "demo", "demo.mdbx", "target.mdb", "missing"})
        EXPECT_FALSE(QFileInfo::exists(Str(dir.path() / name))) << name;
    EXPECT_EQ(QCryptographicHash::hash(Head(existing, 1 << 24), QCryptographicHash::Sha256), before);
}
