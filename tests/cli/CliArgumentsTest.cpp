// Command line parsing, database arguments and the plain output forms.
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "common/ListViewIntf.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QVariant>

#include <cmath>

namespace {

// Splits on single spaces and drops empty pieces. An empty text therefore yields an empty list,
// and no test argument can contain a space, since quoting is not understood.
QStringList Split(const char* AText) { return QString::fromUtf8(AText).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

TEST(CliArguments, AcceptedCommandLines)
{
    // One accepted command line, with the command, database and number of positional arguments
    // that parsing must yield for it.
    struct TCase {
        const char* Line;
        const char* Command;
        const char* Database;
        // Counts only the words after the database that are neither options nor option values.
        // "fields a.sqlite ABDBSEP3 S3SNDREG --sort Anz --desc" gives 2, and after "--" a word
        // such as "-x" still counts as an argument.
        int ArgCount;
    };
    // Global options may stand before the command and options may follow the positional arguments.
    // "--sort=Typ" is taken like "--sort Typ", and a lone "-" counts as one argument.
    const TCase cases[] = {
        {"types a.mdb", "types", "a.mdb", 0},
        {"--project P1 --schema dbo --per-loctype tables a.mdb ABDBSEP3", "tables", "a.mdb", 1},
        {"fields a.sqlite ABDBSEP3 S3SNDREG --sort Anz --desc", "fields", "a.sqlite", 2},
        {"fields --sort=Typ a.sqlite ABDBSEP3 S3SNDREG", "fields", "a.sqlite", 2},
        {"check a.db", "check", "a.db", 0},
        {"fix --backup a.accdb", "fix", "a.accdb", 0},
        {"sql a.db select", "sql", "a.db", 1},
        {"demo out.sqlite --level 1 --size 20", "demo", "out.sqlite", 0},
        {"sql a.db -- -x", "sql", "a.db", 1},
        {"tables a.mdb --system", "tables", "a.mdb", 0},
        {"schema a.accdb T --dialect PostgreSQL", "schema", "a.accdb", 1},
        {"export a.mdb T --format json", "export", "a.mdb", 1},
        {"sql a.mdb - --format csv --no-header --delimiter ;", "sql", "a.mdb", 1},
        {"sql a.mdb --script s.sql", "sql", "a.mdb", 0},
    };
    for (const TCase& c : cases) {
        const TCliArguments args = ParseCliArguments(Split(c.Line));
        EXPECT_EQ(args.Command, QString::fromUtf8(c.Command)) << c.Line;
        EXPECT_EQ(args.Database, QString::fromUtf8(c.Database)) << c.Line;
        EXPECT_EQ(args.Args.size(), c.ArgCount) << c.Line;
    }
    // Checks that the option values themselves are stored, not only that the line is accepted.
    const TCliArguments args = ParseCliArguments(Split("--project P1 --schema dbo --per-loctype fields x.db T S --sort Anz --desc"));
    EXPECT_EQ(args.Project, QStringLiteral("P1"));
    EXPECT_EQ(args.Schema, QStringLiteral("dbo"));
    EXPECT_TRUE(args.PerLoctype);
    EXPECT_EQ(args.SortCaption, QStringLiteral("Anz"));
    EXPECT_TRUE(args.SortDesc);
    const TCliArguments demo = ParseCliArguments(Split("demo out.sqlite --level 0 --size 7"));
    EXPECT_EQ(demo.Level, 0);
    EXPECT_EQ(demo.Size, 7);
    // "--help" alone needs neither a command nor a database.
    EXPECT_TRUE(ParseCliArguments(Split("--help")).Help);
}

TEST(CliArguments, RejectedCommandLinesNameTheProblem)
{
    struct TCase {
        const char* Line;
        const char* InMessage;
    };
    // Each line must throw ECliError whose message contains the given text. The messages are
    // German, so the texts are German fragments or the option that is at fault in the line.
    const TCase cases[] = {
        {"", "Befehl"},
        {"launch a.mdb", "Unbekannter Befehl: launch"},
        {"values a.mdb T S", "Argumenten"},
        {"values a.mdb T S F --sort Anz", "Anz"},
        {"values a.mdb T S F --desc", "--desc"},
        {"datatypes a.mdb GWS", "Argumenten"},
        {"mesfields a.mdb", "Argumenten"},
        {"verify a.mdb --project P1", "--project"},
        {"sql a.mdb select --project P1", "--project"},
        {"sql a.mdb select --per-loctype", "--per-loctype"},
        {"types", "Argumenten"},
        {"tables a.mdb LOC extra", "Argumenten"},
        {"tables a.mdb --project P1", "--project"},
        {"tables a.mdb LOC --system", "--system"},
        {"sql a.mdb", "entweder eine Anweisung"},
        {"sql a.mdb select --format xml", "--format"},
        {"sql a.mdb select --delimiter ;", "--delimiter"},
        {"export a.mdb T --delimiter ab", "--delimiter"},
        {"a.mdb tables", "Erst der Befehl"},
        {"types a.mdb extra", "Argumenten"},
        {"types a.mdb --sort Anz", "--sort"},
        {"check a.mdb --backup", "--backup"},
        {"demo x.sqlite --project P1", "--project"},
        {"fields a.mdb T S --desc", "--desc"},
        {"demo x.sqlite --level 3", "--level"},
        {"demo x.sqlite --size 0", "--size"},
        {"demo x.sqlite --size", "--size"},
        {"types a.mdb --verbose", "Unbekannte Option: --verbose"},
        {"types a.mdb --backup=1", "--backup"},
        {"types a.mdb --busy-timeout x", "--busy-timeout"},
        {"sql a.mdb select --busy-timeout -5", "--busy-timeout"},
    };
    // A line that parses without throwing is reported through ADD_FAILURE. Any exception other
    // than ECliError leaves the test and fails it.
    for (const TCase& c : cases) {
        try {
            ParseCliArguments(Split(c.Line));
            ADD_FAILURE() << "accepted: " << c.Line;
        } catch (const ECliError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.InMessage))) << c.Line << " -> " << e.what();
        }
    }
}

TEST(CliArguments, DatabaseArgumentsBecomeConnectionStrings)
{
    // Relative database paths are expected to be resolved against the current directory, as the
    // "rel.db" case shows.
    const QString dir = QDir::currentPath();
    struct TCase {
        QString Database;
        QString Expected;
    };
    // The provider follows the file ending regardless of case. A path holding ';' is put in double
    // quotes, and a text that already is a connection string passes through unchanged.
    const TCase cases[] = {
        {QStringLiteral("/d/a.mdb"),
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Persist Security Info=False")},
        {QStringLiteral("/d/a.accdb"), QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb")},
        {QStringLiteral("/d/a.sqlite"), QStringLiteral("Provider=SQLite;Data Source=/d/a.sqlite")},
        {QStringLiteral("/d/a.sqlite3"), QStringLiteral("Provider=SQLite;Data Source=/d/a.sqlite3")},
        {QStringLiteral("/d/a.db"), QStringLiteral("Provider=SQLite;Data Source=/d/a.db")},
        {QStringLiteral("rel.db"), QStringLiteral("Provider=SQLite;Data Source=") + dir + QStringLiteral("/rel.db")},
        {QStringLiteral("/d/a;b.mdb"),
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/d/a;b.mdb\";Persist Security Info=False")},
        {QStringLiteral("/d/a.MDB"),
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.MDB;Persist Security Info=False")},
        {QStringLiteral("/d/a.Accdb"), QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.Accdb")},
        {QStringLiteral("/d/A.SQLITE"), QStringLiteral("Provider=SQLite;Data Source=/d/A.SQLITE")},
        {QStringLiteral("/d/a;b.SQLite"), QStringLiteral("Provider=SQLite;Data Source=\"/d/a;b.SQLite\"")},
        {QStringLiteral("Provider=SQLite;Data Source=x"), QStringLiteral("Provider=SQLite;Data Source=x")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CliConnectStr(c.Database), c.Expected) << qPrintable(c.Database);
    // Refused cases: an unknown ending, no ending, "a.mdb.bak" whose last ending is ".bak", and
    // "a.mdb/x" whose last component has no ending.
    for (const char* bad : {"/d/a.txt", "/d/noext", "/d/a.mdb.bak", "/d/a.mdb/x"})
        EXPECT_THROW(CliConnectStr(QString::fromUtf8(bad)), ECliError) << bad;
    // CliDatabaseFile returns the Data Source with its quotes removed. A plain path comes back as
    // given.
    EXPECT_EQ(CliDatabaseFile(QStringLiteral("Provider=SQLite;Data Source=\"/x/y z.db\"")), QStringLiteral("/x/y z.db"));
    // --busy-timeout, for every command, reaches the engine through the connection string of an Access file.
    EXPECT_EQ(ParseCliArguments(Split("verify /d/a.mdb --busy-timeout 250")).BusyTimeout, 250);
    // The timeout parsed just before stays in effect for later CliConnectStr calls, although it
    // was given with an .mdb path. The .accdb string gains ";Busy Timeout=250", while the SQLite
    // string stays without it.
    EXPECT_EQ(CliConnectStr(QStringLiteral("/d/a.accdb")),
              QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb;Busy Timeout=250"));
    EXPECT_EQ(CliConnectStr(QStringLiteral("/d/a.db")), QStringLiteral("Provider=SQLite;Data Source=/d/a.db"));
    // Parsing again without --busy-timeout clears the value, so the next .accdb string has no
    // timeout part.
    ParseCliArguments(Split("verify /d/a.mdb"));
    EXPECT_EQ(CliConnectStr(QStringLiteral("/d/a.accdb")), QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb"));
    EXPECT_EQ(CliDatabaseFile(QStringLiteral("/x/a.mdb")), QStringLiteral("/x/a.mdb"));
}

TEST(CliOutput, FieldsAreEscapedAndJoinedByTabs)
{
    // Tab, newline, backslash and carriage return each become a backslash pair. Doubling the
    // backslash itself keeps "\t" in the data apart from an escaped tab.
    EXPECT_EQ(EscapeField(QStringLiteral("a\tb\nc\\d\re")), QStringLiteral("a\\tb\\nc\\\\d\\re"));
    // Non-ASCII letters pass through untouched.
    EXPECT_EQ(EscapeField(QStringLiteral("Aufschluß ä")), QStringLiteral("Aufschluß ä"));
    // An empty field still keeps its place, so three fields always give two tabs.
    EXPECT_EQ(RowLine({QStringLiteral("x"), QString(), QStringLiteral("y\tz")}), QStringLiteral("x\t\ty\\tz"));
}

TEST(CliOutput, ValuesInTheirTextForms)
{
    struct TCase {
        QVariant Value;
        QString Expected;
    };
    // Nulls, typed or untyped, print as empty. -9007199254740993 cannot be held exactly by a
    // double, so integers must not pass through floating point. Reals print as short text, 3.0 as
    // "3", and booleans as 1 and 0. Date-times drop milliseconds, a date gets 00:00:00 and bytes
    // print as lowercase hex.
    const TCase cases[] = {
        {QVariant(), QString()},
        {QVariant(QMetaType::fromType<qlonglong>()), QString()},
        {QVariant(qlonglong(-9007199254740993LL)), QStringLiteral("-9007199254740993")},
        {QVariant(42), QStringLiteral("42")},
        {QVariant(0.1), QStringLiteral("0.1")},
        {QVariant(2.5), QStringLiteral("2.5")},
        {QVariant(3.0), QStringLiteral("3")},
        {QVariant(1.0 / 3.0), QStringLiteral("0.3333333333333333")},
        {QVariant(1e300), QStringLiteral("1e+300")},
        {QVariant(true), QStringLiteral("1")},
        {QVariant(false), QStringLiteral("0")},
        {QVariant(QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9, 7))), QStringLiteral("2015-02-01 13:05:09")},
        {QVariant(QDate(2015, 2, 1)), QStringLiteral("2015-02-01 00:00:00")},
        {QVariant(QByteArray("\x01\xab\xff", 3)), QStringLiteral("01abff")},
        {QVariant(QStringLiteral("P'3")), QStringLiteral("P'3")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ValueText(c.Value), c.Expected) << qPrintable(c.Expected);
    // Reals read back exactly.
    for (double d : {0.1, 1.0 / 3.0, 123456.789e-10, -2.0e-308, 6.02214076e23}) {
        bool ok = false;
        EXPECT_EQ(ValueText(QVariant(d)).toDouble(&ok), d);
        EXPECT_TRUE(ok);
    }
}

TEST(CliOutput, ListViewRowsWithoutHeader)
{
    // Row captions form the first column and subitems the rest. The column widths do not appear in
    // the output.
    TMemoryListView view;
    view.AddColumn(QStringLiteral("Name"), 10);
    view.AddColumn(QStringLiteral("Anz"), 10);
    view.AddRow(QStringLiteral("a\tb"), {QStringLiteral("3")});
    // A row without subitems still ends with a tab for its empty second column, and no header line
    // is written.
    view.AddRow(QStringLiteral("c"), {});
    EXPECT_EQ(ListViewLines(view), (QStringList{QStringLiteral("a\\tb\t3"), QStringLiteral("c\t")}));
}

TEST(CliCommands, SortColumnsOfTheFieldList)
{
    // Captions map to column names without regard to case. An unknown caption such as "Anzahl", or
    // an empty one, maps to an empty string instead of throwing.
    const std::pair<const char*, const char*> cases[] = {
        {"Name", "field_long"}, {"Anz", "field_cnt"}, {"Deskriptor", "field_name"}, {"Typ", "field_type"},
        {"WB", "field_dic"},    {"OPT", "field_opt"}, {"name", "field_long"},       {"Anzahl", ""},
        {"anz", "field_cnt"},   {"opt", "field_opt"}, {"", ""},
    };
    for (const auto& [caption, column] : cases)
        EXPECT_EQ(FieldSortColumn(QString::fromUtf8(caption)), QString::fromUtf8(column)) << caption;
}
