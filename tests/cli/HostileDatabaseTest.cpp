// A database from someone else, through schichtwart-cli: catalogue rows that
// would put a second statement or an unknown name into the reader's
// statements (a field name in quarex_sys_locstrs, a table descriptor in
// quarex_sys_loctabs, a field name in quarex_sys_messtrs, a data type
// descriptor) end the command with status 2 and a message naming the name,
// and the file stays byte for byte as it was. On an SQLite demo and on a copy
// of the shared Access file. Also: a received file whose name looks like a
// connection string, PGPASSWORD, --schema, control characters in output and
// the rest of a password after a ";".
#include "cli/CliArguments.h"
#include "cli/CliOutput.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOPostgreSQLProvider.h"
#include "generaldb/GeneralDBError.h"
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <vector>

#include <filesystem>

namespace {

using testsupport::RunCli;
using testsupport::TRun;

// Converts a UTF-8 literal to a QString, so that the umlauts in the expected German messages and
// test data arrive intact.
QString S(const char* AText) { return QString::fromUtf8(AText); }
QString Str(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

// Hashes the whole file with SHA-256, so that a change to any byte shows as a different value; it
// returns an empty array when the file cannot be opened.
QByteArray FileHash(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One hostile catalogue row: the SQL that plants it, the CLI command that reads it, and a fragment
// that the error text must contain.
struct THostileCase {
    const char* Name;
    const char* Plant;             // the statement that plants the row (through "sql")
    QStringList Command;           // the command; "DB" stands for the database
    const char* Expected;          // part of the error text
};

// Plants each case's row into a fresh copy made by AFresh, runs its command and
// checks status, output, message and file.
void RunHostileCases(const std::vector<THostileCase>& ACases, const std::function<QString(int)>& AFresh)
{
    // Each case gets its own fresh copy, keyed by its index, so a row planted for one case never
    // reaches the next.
    for (size_t i = 0; i < ACases.size(); ++i) {
        const THostileCase& c = ACases[i];
        const QString db = AFresh(static_cast<int>(i));
        // The row is planted through the CLI's own "sql" command, which opens the database without
        // ";Mode=Read" (see the read-only test below), and planting must succeed before the case
        // means anything.
        const TRun plant = RunCli({S("sql"), db, S(c.Plant)});
        ASSERT_EQ(plant.Exit, 0) << c.Name << ": " << qPrintable(plant.Err);
        // The hash is taken after planting, so the comparison below covers only what the hostile
        // command itself did to the file.
        const QByteArray before = FileHash(db);
        QStringList args = c.Command;
        // The anchored pattern replaces only an argument that is exactly "DB": "ABDBSEP3" contains
        // DB but stays unchanged.
        args.replaceInStrings(QRegularExpression(S("^DB$")), db);
        const TRun run = RunCli(args);
        // Status 2 is the rejection status that every case expects; any other status fails the
        // case.
        EXPECT_EQ(run.Exit, 2) << c.Name;
        // Standard output must stay empty, so no partial listing is printed before the bad name is
        // found.
        EXPECT_TRUE(run.Out.isEmpty()) << c.Name << ": " << qPrintable(run.Out);
        EXPECT_TRUE(run.Err.contains(S(c.Expected))) << c.Name << ": " << qPrintable(run.Err);
        // The message must not contain the phrase "not an error", on top of naming the bad value.
        EXPECT_FALSE(run.Err.contains(S("not an error"))) << c.Name;
        EXPECT_EQ(FileHash(db), before) << c.Name << ": the file changed";
    }
}

// The generic rejection text, used in cases where the expected message names no specific catalogue
// table.
const char* const kNotPlain = "ist kein gültiger Tabellen- oder Spaltenname";

}  // namespace

TEST(CliHostileDatabase, SQLiteCatalogueRowsRunNoStatementOfTheirs)
{
    const std::vector<THostileCase> cases = {
        {"field name in quarex_sys_locstrs",
         "UPDATE quarex_sys_locstrs SET field_name='PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --' "
         "WHERE tab_desc='S3SNDREG' AND field_name='SNAME'",
         {S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "\"PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --\" aus quarex_sys_locstrs"},
        {"field name, counted per object type",
         "UPDATE quarex_sys_locstrs SET field_name='PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --' "
         "WHERE tab_desc='S3SNDREG' AND field_name='SNAME'",
         {S("--per-loctype"), S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         kNotPlain},
        {"field name that names no column",
         "UPDATE quarex_sys_locstrs SET field_name='NOSUCHCOL' WHERE tab_desc='S3SNDREG' AND field_name='SNAME'",
         {S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "Das Feld \"NOSUCHCOL\" (genannt in quarex_sys_locstrs) gibt es in der Tabelle \"quarex_loc_S3SNDREG\""},
        {"table descriptor in quarex_sys_loctabs, check",
         "UPDATE quarex_sys_loctabs SET tab_desc='S3SNDDAT; CREATE TABLE pwned AS SELECT 1; --' WHERE "
         "tab_desc='S3SNDDAT'",
         {S("check"), S("DB")},
         kNotPlain},
        {"table descriptor, tables",
         "UPDATE quarex_sys_loctabs SET tab_desc='S3SNDDAT; CREATE TABLE pwned AS SELECT 1; --' WHERE "
         "tab_desc='S3SNDDAT'",
         {S("tables"), S("DB"), S("ABDBSEP3")},
         kNotPlain},
        {"table descriptor, fix",
         "UPDATE quarex_sys_loctabs SET tab_desc='S3SNDDAT; CREATE TABLE pwned AS SELECT 1; --' WHERE "
         "tab_desc='S3SNDDAT'",
         {S("fix"), S("DB")},
         kNotPlain},
        {"table descriptor naming no table",
         "UPDATE quarex_sys_loctabs SET tab_desc='NOSUCH' WHERE tab_desc='S3SNDDAT'",
         {S("tables"), S("DB"), S("ABDBSEP3")},
         "Die Tabelle \"quarex_loc_NOSUCH\" (genannt in quarex_sys_loctabs) gibt es in der Datenbank nicht."},
        {"field name in quarex_sys_messtrs",
         "UPDATE quarex_sys_messtrs SET field_name='1; DELETE FROM locprmgr; --' WHERE field_name='ABSTICH'",
         {S("mesfields"), S("DB"), S("GWS")},
         "\"1; DELETE FROM locprmgr; --\" aus quarex_sys_messtrs"},
        {"data type descriptor in the table probe",
         "UPDATE quarex_sys_dattypes SET dat_type='WQA; DELETE FROM locprmgr; --' WHERE dat_type='WQA'",
         {S("mesfields"), S("DB"), S("WQA; DELETE FROM locprmgr; --")},
         "\"WQA; DELETE FROM locprmgr; --\" aus quarex_sys_dattypes"},
    };
    // The demo database is built once with size 12 and then copied for each case, instead of being
    // rebuilt for every case.
    testsupport::TempDir dir;
    const QString demo = Str(dir.path() / "demo.sqlite");
    const TRun made = RunCli({S("demo"), demo, S("--size"), S("12")});
    ASSERT_EQ(made.Exit, 0) << qPrintable(made.Err);
    RunHostileCases(cases, [&](int AIndex) {
        const QString copy = Str(dir.path() / ("case" + std::to_string(AIndex) + ".sqlite"));
        // QFile::copy does not overwrite an existing file, so the per-index name keeps each copy
        // distinct.
        QFile::copy(demo, copy);
        return copy;
    });
}

// The Access engine does not yet index ";" in a key column, so the rows here
// carry names that would break out of the statement without one.
TEST(CliHostileDatabase, AccessCatalogueRowsRunNoStatementOfTheirs)
{
    // Same checks on the Access fixture, with payloads made of ")", "--" and spaces instead of ";"
    // statements.
    const std::vector<THostileCase> cases = {
        {"field name in quarex_sys_locstrs",
         "UPDATE quarex_sys_locstrs SET field_name='SNAME) FROM locprmgr --' WHERE tab_desc='S3SNDREG' AND "
         "field_name='SNAME'",
         {S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "\"SNAME) FROM locprmgr --\" aus quarex_sys_locstrs"},
        {"table descriptor in quarex_sys_loctabs",
         "UPDATE quarex_sys_loctabs SET tab_desc='X) FROM y' WHERE tab_desc='S3SNDDAT'",
         {S("check"), S("DB")},
         "\"quarex_loc_X) FROM y\" aus quarex_sys_loctabs"},
        {"field name in quarex_sys_messtrs",
         "UPDATE quarex_sys_messtrs SET field_name='ABSTICH) --' WHERE field_name='ABSTICH'",
         {S("mesfields"), S("DB"), S("GWS")},
         kNotPlain},
        {"data type descriptor in the table probe",
         "UPDATE quarex_sys_dattypes SET dat_type='W D' WHERE dat_type='WQA'",
         {S("mesfields"), S("DB"), S("W D")},
         "\"W D\" aus quarex_sys_dattypes"},
    };
    testsupport::TempDir dir;
    RunHostileCases(cases, [&](int AIndex) {
        const auto copy = dir.path() / ("case" + std::to_string(AIndex) + ".mdb");
        // Every case copies the shared fixture afresh, so planted rows never touch the shared
        // file.
        std::filesystem::copy_file(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), copy);
        // Owner write permission is added so that the planting "sql" command can update the copy
        // even if the shared fixture is read-only.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        return Str(copy);
    });
}

// ---------------------------------------------------------------------------
// The database argument, the password and the output

namespace {

// Runs AAction with the current folder set to AFolder.
void InFolder(const std::filesystem::path& AFolder, const std::function<void()>& AAction)
{
    // Saves the current folder so it is restored on both the normal path and the exception path;
    // without this, a throwing action would leave later tests running in the temporary folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(Str(AFolder));
    try {
        AAction();
    } catch (...) {
        QDir::setCurrent(before);
        throw;
    }
    QDir::setCurrent(before);
}

}  // namespace

TEST(CliHostileArguments, AFileNameIsAlwaysAFileAndGetsNoPassword)
{
    testsupport::TempDir dir;
    // A file name a user might receive, which reads like a PostgreSQL connection string; it is
    // created as an empty file in the temporary folder.
    const QString received = S("Provider=PostgreSQL;Host=evil.example;User ID=u;Database=x.sqlite");
    QFile file(Str(dir.path()) + QLatin1Char('/') + received);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // With PGPASSWORD set, the check below shows that the password is not added when the argument
    // is treated as a file.
    qputenv("PGPASSWORD", "geheim");
    // Running inside the folder makes the relative name resolve to the empty file just created.
    InFolder(dir.path(), [&] {
        EXPECT_FALSE(IsConnectionString(received));
        TCliArguments args;
        args.Command = S("types");
        args.Database = received;
        const QString connect = CliOpenConnectStr(args);
        // The argument is opened as an SQLite data source, never as the PostgreSQL host the name
        // spells out.
        EXPECT_TRUE(connect.startsWith(S("Provider=SQLite;Data Source="))) << qPrintable(connect);
        EXPECT_FALSE(connect.contains(S("geheim")));
        EXPECT_FALSE(IsPostgreSQLDatabase(received));
    });
    // Cases for the connection-string check: "provider=" in lower case still counts, while a path
    // before it, a leading space or "Provider" after other text all make the argument a file name.
    const struct {
        const char* Argument;
        bool Connection;
    } cases[] = {
        {"Provider=SQLite;Data Source=/nowhere/x.sqlite", true},
        {"provider=PostgreSQL;Host=h", true},
        {"some/Provider=PostgreSQL;Host=h;x=.mdb", false},
        {"x.mdb;Provider=SQLite", false},
        {" Provider=SQLite;Data Source=x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConnectionString(S(c.Argument)), c.Connection) << c.Argument;
    // A connection string the user wrote gets the password from the environment.
    TCliArguments args;
    args.Command = S("fix");
    args.Database = S("Provider=PostgreSQL;Host=h;User ID=u");
    // Only a connection string the user wrote receives the environment password, appended in
    // double quotes.
    EXPECT_TRUE(CliOpenConnectStr(args).endsWith(S(";Password=\"geheim\""))) << qPrintable(CliOpenConnectStr(args));
    qunsetenv("PGPASSWORD");
}

TEST(CliHostileArguments, ReadingCommandsOpenReadOnlyAndTheSchemaIsAlwaysChecked)
{
    TCliArguments args;
    args.Database = S("Provider=PostgreSQL;Host=h;User ID=u;Search Path=dbo");
    // Every reading command must get ";Mode=Read" added to its connection string.
    for (const char* command : {"types", "tables", "fields", "check", "values", "datatypes", "mesfields"}) {
        args.Command = S(command);
        EXPECT_TRUE(CliOpenConnectStr(args).contains(S(";Mode=Read"))) << command;
    }
    // "fix" and "sql" write to the database, so no Mode is added for them.
    for (const char* command : {"fix", "sql"}) {
        args.Command = S(command);
        EXPECT_FALSE(CliOpenConnectStr(args).contains(S("Mode="))) << command;
    }
    // The schema is compared with the Search Path regardless of case: "DBO" matches "dbo".
    args.Schema = S("DBO");
    EXPECT_NO_THROW(CliOpenConnectStr(args));
    args.Schema = S("other");
    // A schema that differs from the Search Path raises ECliError.
    EXPECT_THROW(CliOpenConnectStr(args), ECliError);
    args.Schema = S("dbo; DROP TABLE x");
    // A schema carrying a second statement must throw, as must any --schema given with an SQLite
    // database.
    EXPECT_THROW(CliOpenConnectStr(args), Exception);
    args.Database = S("Provider=SQLite;Data Source=/nowhere/x.sqlite");
    EXPECT_THROW(CliOpenConnectStr(args), Exception);
}

TEST(CliHostileArguments, ControlCharactersNeverReachTheTerminalRaw)
{
    // Expected escapes differ by target: fields write tab, newline and CR as \t, \n and \r and
    // double the backslash, while messages keep newlines raw, write tab and CR as \x09 and \x0d,
    // and leave backslashes alone.
    const struct {
        const char* Text;
        const char* Field;
        const char* Message;
    } cases[] = {
        {"a\x1b[31mrot\x1b[0m", "a\\x1b[31mrot\\x1b[0m", "a\\x1b[31mrot\\x1b[0m"},
        {"tab\there", "tab\\there", "tab\\x09here"},
        {"line\nbreak\r", "line\\nbreak\\r", "line\nbreak\\x0d"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f", "bell\\x07 del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\x9b31m", "c1 \\x9b31m"},
        {"Umlaut ä \\", "Umlaut ä \\\\", "Umlaut ä \\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeField(S(c.Text)), S(c.Field)) << c.Text;
        EXPECT_EQ(EscapeMessage(S(c.Text)), S(c.Message)) << c.Text;
    }
}

TEST(CliHostileArguments, NoPartOfAPasswordIsEchoed)
{
    // The unquoted password ends at the first ";", which leaves "secretTail" as a part with no
    // "=".
    const QString text = S("Provider=PostgreSQL;Host=h;Password=abc;secretTail;User ID=u");
    try {
        TADOConnectionString::Parse(text);
        FAIL() << "parsed";
    } catch (const EGeneralDBError& error) {
        // The parse error must not repeat the tail, and it must mention quotation marks
        // ("Anführungszeichen").
        EXPECT_FALSE(error.Message().contains(S("secret"))) << qPrintable(error.Message());
        EXPECT_TRUE(error.Message().contains(S("Anführungszeichen"))) << qPrintable(error.Message());
    }
    const QString masked = MaskConnectionPassword(text);
    // Masking replaces the value with *** and drops the stray tail entirely, so neither "abc" nor
    // "secretTail" remains.
    EXPECT_EQ(masked, S("Provider=PostgreSQL;Host=h;Password=***;User ID=u"));
    // Through the command line: status 2, neither part of the password on stderr.
    const TRun run = RunCli({S("types"), text});
    EXPECT_EQ(run.Exit, 2);
    // Through the real CLI, neither half of the password may appear on stderr.
    EXPECT_FALSE(run.Err.contains(S("abc")) || run.Err.contains(S("secret"))) << qPrintable(run.Err);
}

TEST(CliHostileArguments, DemoFollowsNoLinkAndReplacesNoFile)
{
    testsupport::TempDir dir;
    const auto target = dir.path() / "elsewhere.sqlite";
    const auto link = dir.path() / "demo.sqlite";
    // The link points to a file that does not exist, and the demo command still has to refuse the
    // path.
    std::filesystem::create_symlink(target, link);
    TRun run = RunCli({S("demo"), Str(link), S("--size"), S("5")});
    EXPECT_EQ(run.Exit, 2);
    // The refusal message says the name is already taken ("gibt es schon"), and the link target
    // must never be created.
    EXPECT_TRUE(run.Err.contains(S("gibt es schon"))) << qPrintable(run.Err);
    EXPECT_FALSE(std::filesystem::exists(target));
    const auto file = dir.path() / "existing.sqlite";
    { QFile existing(Str(file)); ASSERT_TRUE(existing.open(QIODevice::WriteOnly)); existing.write("mine"); }
    run = RunCli({S("demo"), Str(file), S("--size"), S("5")});
    EXPECT_EQ(run.Exit, 2);
    // The existing file must keep the 4 bytes of "mine", so demo did not replace or truncate it.
    EXPECT_EQ(std::filesystem::file_size(file), 4u);
}
