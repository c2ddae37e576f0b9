// The connection/query layer on its own: connection strings, providers and
// their errors, parameter marks, the materialised result and its fields, the
// statement trace and the column-by-column ALTER TABLE of the SQLite provider.
#include "GeneralDBTestSupport.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOProviders.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/ADOSQLiteProvider.h"
#include "generaldb/GeneralDBError.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <fstream>

using namespace gdbtest;

namespace {

// Wraps a connection to a private SQLite in-memory database, since ':memory:' gives each SQLite
// connection its own empty database; the constructor opens it, so Exec and query binding work
// straight away.
struct TMemoryConnection {
    TMemoryConnection()
    {
        // The connection string has to be set before Open; an empty or blank string makes Open
        // raise, as the open-failure cases below show.
        Connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=:memory:"));
        Connection.Open();
    }
    // Goes straight to the connection and not through a TADOQuery, so no parameter marks are
    // parsed; the trace test shows such statements reported with kind Direct.
    void Exec(const QString& ASQL) { Connection.Execute(ASQL); }
    // Public so tests can bind queries to it, attach OnTrace and call catalogue methods directly.
    TADOConnection Connection;
};

// Runs F and returns the message of the EGeneralDBError it raises (fails when none).
template <typename F>
QString ErrorOf(F AFunction)
{
    // Catches only EGeneralDBError; any other exception, such as EConvertError, passes through and
    // fails the test on its own.
    try {
        AFunction();
    } catch (const EGeneralDBError& error) {
        return error.Message();
    }
    // Reached only when the callable returned normally; ADD_FAILURE records a failure but lets the
    // test go on, and the empty string it returns makes the caller's contains() check fail as
    // well.
    ADD_FAILURE() << "no EGeneralDBError raised";
    return QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Connection strings

TEST(ADOConnectionString, ParsesKeysAndValues)
{
    // One row per connection string: the raw text, the key to look up and the value expected for
    // that key.
    struct TCase {
        const char* Text;
        const char* Key;
        const char* Expected;
    };
    // The cases show that keys match regardless of case, blanks around keys and values are trimmed
    // but inner blanks stay, and double or single quotes protect a semicolon. A doubled quote
    // inside quotes gives one quote, a repeated key keeps its last value (A then B gives B), a
    // missing key reads as empty, and a trailing semicolon is accepted.
    const TCase cases[] = {
        {"Provider=SQLite;Data Source=/tmp/a.db", "data source", "/tmp/a.db"},
        {" Provider = SQLite ; Data Source = /tmp/a b.db ;", "Data Source", "/tmp/a b.db"},
        {"Provider=SQLite;Data Source=\"/tmp/x;y.db\"", "Data Source", "/tmp/x;y.db"},
        {"Provider=SQLite;Data Source='/tmp/it''s.db'", "Data Source", "/tmp/it's.db"},
        {"Provider=SQLite;Data Source=\"say \"\"hi\"\"\"", "Data Source", "say \"hi\""},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a.mdb;Persist Security Info=False", "PROVIDER",
         "Microsoft.Jet.OLEDB.4.0"},
        {"Provider=A;Provider=B", "Provider", "B"},
        {"Provider=SQLite", "Data Source", ""},
    };
    // Each text is parsed on its own, and the text is streamed into the failure output so a broken
    // case can be told apart from the rest.
    for (const TCase& c : cases) {
        const TADOConnectionString parsed = TADOConnectionString::Parse(QString::fromUtf8(c.Text));
        EXPECT_EQ(parsed.Value(QString::fromUtf8(c.Key)), QString::fromUtf8(c.Expected)) << c.Text;
    }
}

// Parse errors must quote enough of the input to find the fault; the fragments checked are parts
// of the German messages.
TEST(ADOConnectionString, MalformedTextsAreRefusedWithTheirPart)
{
    struct TCase {
        const char* Text;
        const char* MessagePart;
    };
    // The three faults are a part without '=' (its text appears in the message), an opening quote
    // that is never closed, and an '=' with no key before it.
    const TCase cases[] = {
        {"Provider=SQLite;Nonsense", "Nonsense"},
        {"Provider=SQLite;Data Source=\"open", "schließendes"},
        {"Provider=SQLite;=value", "ohne Schlüssel"},
    };
    for (const TCase& c : cases) {
        // The parsed result is thrown away; only the message of the raised error is checked.
        const QString message = ErrorOf([&] { TADOConnectionString::Parse(QString::fromUtf8(c.Text)); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.MessagePart))) << c.Text << ": " << message.toStdString();
    }
}

// Access providers are recognised by name regardless of case, and only Jet 4.0 and ACE 12.0 and
// 16.0 count; neighbouring versions such as ACE 11.0 and Jet 3.51 are refused.
TEST(ADOProviders, AccessProviderNames)
{
    struct TCase {
        const char* Name;
        bool Access;
    };
    const TCase cases[] = {
        {"Microsoft.Jet.OLEDB.4.0", true}, {"microsoft.jet.oledb.4.0", true},  {"Microsoft.ACE.OLEDB.12.0", true},
        {"Microsoft.ACE.OLEDB.16.0", true}, {"Microsoft.ACE.OLEDB.11.0", false}, {"Microsoft.Jet.OLEDB.3.51", false},
        {"SQLite", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsAccessProviderName(QString::fromUtf8(c.Name)), c.Access) << c.Name;
    // ADOProviderKnown accepts SQLite in lower case as well as an Access name; MSDASQL is unknown
    // here, which matches the open failure expected for it below.
    EXPECT_TRUE(ADOProviderKnown(QStringLiteral("sqlite")));
    EXPECT_TRUE(ADOProviderKnown(QStringLiteral("Microsoft.ACE.OLEDB.12.0")));
    EXPECT_FALSE(ADOProviderKnown(QStringLiteral("MSDASQL")));
}

TEST(ADOConnection, OpenFailuresNameTheProblem)
{
    // The temporary directory supplies a real folder, a path that does not exist and a file that
    // exists but holds no database.
    testsupport::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string missing = (dir.path() / "missing.sqlite").string();
    const std::filesystem::path junk = dir.path() / "junk.sqlite";
    {
        // The inner block closes the stream, flushing the text to disk, before any Open reads the
        // file.
        std::ofstream out(junk);
        out << "this is no database file, just some text that is long enough to fill a header page .........";
    }
    struct TCase {
        std::string Text;
        QString MessagePart;
    };
    // The cases cover, in turn, empty or blank text, no provider, an unknown provider and no Data
    // Source, then the file checks: missing, a folder and an unreadable file. An Access provider
    // with a missing file gets the same not-found message as SQLite.
    const TCase cases[] = {
        {"", QStringLiteral("leer")},
        {"   ", QStringLiteral("leer")},
        {"Data Source=/tmp/x.db", QStringLiteral("keinen Provider")},
        {"Provider=MSDASQL;Data Source=x", QStringLiteral("\"MSDASQL\" ist unbekannt")},
        {"Provider=SQLite", QStringLiteral("Data Source")},
        {"Provider=SQLite;Data Source=" + missing, QStringLiteral("wurde nicht gefunden")},
        {"Provider=SQLite;Data Source=" + folder, QStringLiteral("ist ein Ordner")},
        {"Provider=SQLite;Data Source=" + junk.string(), QStringLiteral("keine lesbare SQLite-Datenbank")},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + missing, QStringLiteral("wurde nicht gefunden")},
    };
    // A new connection for each case keeps a failure from leaving state behind for the next one;
    // every failed Open must leave it unconnected.
    for (const TCase& c : cases) {
        TADOConnection connection;
        connection.SetConnectionString(QString::fromStdString(c.Text));
        const QString message = ErrorOf([&] { connection.Open(); });
        EXPECT_TRUE(message.contains(c.MessagePart)) << c.Text << ": " << message.toStdString();
        EXPECT_FALSE(connection.Connected()) << c.Text;
    }
    // A missing file is not created behind the user's back.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ADOConnection, OpenCloseAndCatalogue)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = NewSQLiteFile(dir);
    TADOConnection connection;
    // SQLiteConnection builds the Provider and Data Source string for the file made by
    // NewSQLiteFile.
    connection.SetConnectionString(SQLiteConnection(file));
    EXPECT_FALSE(connection.Connected());
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    // ProviderName is reported as "SQLite" no matter how the provider was written in the string.
    EXPECT_EQ(connection.ProviderName(), QStringLiteral("SQLite"));
    // AUTOINCREMENT makes SQLite create its internal sqlite_sequence table, which the catalogue
    // must hide by default.
    connection.Execute(QStringLiteral("CREATE TABLE zeta (IDENT INTEGER PRIMARY KEY AUTOINCREMENT, B TEXT)"));
    connection.Execute(QStringLiteral("CREATE TABLE Alpha (X INTEGER, y TEXT, Z DATE)"));
    QStringList tables;
    // The table list comes back sorted by name, not in creation order (zeta was created first),
    // and without sqlite_sequence.
    connection.GetTableNames(tables);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    // The true argument adds system tables to the list.
    connection.GetTableNames(tables, true);
    EXPECT_TRUE(tables.contains(QStringLiteral("sqlite_sequence")));
    QStringList columns;
    // The table is found although its name is given in a different case, and the column names keep
    // their declared case and order.
    connection.GetFieldNames(QStringLiteral("alpha"), columns);
    EXPECT_EQ(columns, (QStringList{QStringLiteral("X"), QStringLiteral("y"), QStringLiteral("Z")}));
    // An unknown table gives an empty list, not an error; the list is replaced, since it held
    // three names before this call.
    connection.GetFieldNames(QStringLiteral("nothere"), columns);
    EXPECT_TRUE(columns.isEmpty());
    // The connection string cannot be changed while the connection is open.
    EXPECT_TRUE(ErrorOf([&] { connection.SetConnectionString(QString()); }).contains(QStringLiteral("geöffnet")));

    // After Close both the catalogue and Execute refuse to run and raise the no-connection error
    // instead of failing inside the engine.
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(ErrorOf([&] { connection.GetTableNames(tables); }).contains(QStringLiteral("keine Verbindung")));
    EXPECT_TRUE(ErrorOf([&] { connection.Execute(QStringLiteral("SELECT 1")); }).contains(QStringLiteral("keine Verbindung")));
    // Reopening the same object works (its Qt connection name was released).
    connection.Open();
    // The table list is read again after reopening.
    connection.GetTableNames(tables);
    // Both tables are still in the file after Close and a new Open.
    EXPECT_EQ(tables.size(), 2);
}

TEST(ADOConnection, ReadOnlyModeRefusesWrites)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = NewSQLiteFile(dir);
    {
        TADOConnection writer;
        writer.SetConnectionString(SQLiteConnection(file));
        writer.Open();
        writer.Execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    }
    TADOConnection reader;
    // Mode=Read is added as one more key to the normal SQLite string.
    reader.SetConnectionString(SQLiteConnection(file) + QStringLiteral(";Mode=Read"));
    reader.Open();
    try {
        // The engine refuses the write; the error must carry both the engine's own text and the
        // exact statement that failed.
        reader.Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        // FAIL returns from the test, so the catch block runs only when Execute raised.
        FAIL() << "a read-only connection wrote";
    } catch (const EGeneralDBError& error) {
        EXPECT_FALSE(error.EngineText().isEmpty());
        EXPECT_EQ(error.Statement(), QStringLiteral("INSERT INTO t VALUES (1)"));
    }
}

// ---------------------------------------------------------------------------
// Parameters

TEST(ADOParameters, MarksBecomeQuestionMarksAndNothingElseChanges)
{
    // Each row gives the statement as written, the text sent to the engine and the parameter names
    // in order of appearance.
    struct TCase {
        const char* Text;
        const char* Engine;
        QStringList Names;
    };
    // ':?' is an unnamed mark named "?", and names may be words, digits or contain '_' or
    // non-ASCII letters. A colon inside '...', "..." or [...] is left alone, as are '#' literals,
    // '::' and a colon that follows a word or a blank. A doubled quote stays inside its string,
    // and empty text gives no marks.
    const TCase cases[] = {
        {"UPDATE T SET a=:? WHERE b=:?", "UPDATE T SET a=? WHERE b=?", {"?", "?"}},
        {"VALUES (:P0,:P1)", "VALUES (?,?)", {"P0", "P1"}},
        {"UPDATE t SET f=:1 WHERE g='x'", "UPDATE t SET f=? WHERE g='x'", {"1"}},
        {"SELECT ':no' , \":nor\", [a:b] FROM t WHERE x=:yes", "SELECT ':no' , \":nor\", [a:b] FROM t WHERE x=?", {"yes"}},
        {"WHERE s='it''s :x' AND t=:y", "WHERE s='it''s :x' AND t=?", {"y"}},
        {"WHERE t=#12:30:00# AND a::int=1", "WHERE t=#12:30:00# AND a::int=1", {}},
        {"SELECT a:b FROM t", "SELECT a:b FROM t", {}},
        {"SELECT 1 : 2", "SELECT 1 : 2", {}},
        {"X=:Name_1,Y=:Ä", "X=?,Y=?", {"Name_1", "Ä"}},
        {"", "", {}},
    };
    // Both the engine text and the name list are checked for every case, so a mark replaced
    // without its name being recorded, or the other way round, fails the test.
    for (const TCase& c : cases) {
        const TADOParsedSQL parsed = ParseADOParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(parsed.EngineText, QString::fromUtf8(c.Engine)) << c.Text;
        EXPECT_EQ(parsed.Names, c.Names) << c.Text;
    }
}

TEST(ADOParameters, PositionalBindingNullsAndIndexErrors)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (a TEXT, b INTEGER, c TEXT)"));
    // The query is bound to the in-memory connection and its statement is built line by line.
    TADOQuery query(&db.Connection);
    query.SQL().Add(QStringLiteral("INSERT INTO t (a, b, c)"));
    query.SQL().Add(QStringLiteral("VALUES (:x, :x, :?)"));
    // The two ':x' marks are two parameters, not one shared by name: binding is by position, so
    // the count is three.
    ASSERT_EQ(query.Parameters().Count(), 3);
    query.Parameters()[0].Value = QStringLiteral("eins");
    query.Parameters()[1].Value = QStringLiteral("2");  // text: the engine converts it
    EXPECT_EQ(query.ExecSQL(), 1);                       // parameter 2 unbound: NULL
    // Items refuses an index beyond the last (valid indexes here are 0 to 2), and the message
    // names the index.
    EXPECT_TRUE(ErrorOf([&] { query.Parameters().Items(3); }).contains(QStringLiteral("Parameterindex 3")));

    TADOQuery check(&db.Connection);
    // typeof shows how SQLite stored b: the text '2' was kept as an integer because the column has
    // INTEGER affinity.
    check.SQL().SetText(QStringLiteral("SELECT a, b, c, typeof(b) AS tb FROM t"));
    check.Open();
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.Fields(0)->AsString(), QStringLiteral("eins"));
    EXPECT_EQ(check.Fields(1)->AsInteger(), 2);
    EXPECT_TRUE(check.Fields(2)->IsNull());
    // FieldByName finds the alias tb although it is asked for as TB.
    EXPECT_EQ(check.FieldByName(QStringLiteral("TB"))->AsString(), QStringLiteral("integer"));

    // A colon word inside a literal is text, also for the engine's own parser.
    query.SQL().SetText(QStringLiteral("INSERT INTO t (a, b, c) VALUES (':lit', :?, 'a:b')"));
    // Only ':?' counts; ':lit' and 'a:b' are inside string literals.
    ASSERT_EQ(query.Parameters().Count(), 1);
    query.Parameters()[0].Value = 9;
    query.ExecSQL();
    // Opening again runs the SELECT once more, so the new row appears; Last moves to it.
    check.Open();
    check.Last();
    EXPECT_EQ(check.Fields(0)->AsString(), QStringLiteral(":lit"));
    EXPECT_EQ(check.Fields(1)->AsInteger(), 9);
    EXPECT_EQ(check.Fields(2)->AsString(), QStringLiteral("a:b"));
}

TEST(ADOParameters, ChangingTheStatementForgetsParametersAndPreparation)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("INSERT INTO t VALUES (:?)"));
    // Prepare works before any value is set; values are read when ExecSQL runs.
    query.Prepare();
    EXPECT_TRUE(query.Prepared());
    query.Parameters()[0].Value = 5;
    query.ExecSQL();
    query.Parameters()[0].Value = 6;  // the prepared statement is reused with new values
    query.ExecSQL();
    // Setting new text drops the preparation and the parameter list, so values from the INSERT
    // cannot leak into the SELECT.
    query.SQL().SetText(QStringLiteral("SELECT a FROM t ORDER BY a"));
    EXPECT_FALSE(query.Prepared());
    EXPECT_EQ(query.Parameters().Count(), 0);
    query.Open();
    // Both inserts from the prepared statement landed, with 5 and then 6.
    EXPECT_EQ(query.RecordCount(), 2);
    query.Last();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 6);

    TADOQuery bad(&db.Connection);
    bad.SQL().SetText(QStringLiteral("INSERT INTO nowhere VALUES (:?)"));
    // Prepare already compiles the statement in the engine, so the missing table is reported here
    // and not only at ExecSQL.
    const QString message = ErrorOf([&] { bad.Prepare(); });
    EXPECT_TRUE(message.contains(QStringLiteral("nowhere"))) << message.toStdString();
}

// ---------------------------------------------------------------------------
// Results

TEST(ADOQuery, NavigationFollowsTheDataSetRules)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    db.Exec(QStringLiteral("INSERT INTO t VALUES (1),(2),(3)"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("SELECT n FROM t ORDER BY n"));
    // Open runs the SELECT and keeps the whole result, so RecordCount is known at once.
    query.Open();
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 3);
    // Right after Open the cursor stands on the first row and Bof is already true, while Eof is
    // false because rows remain.
    EXPECT_TRUE(query.Bof());
    EXPECT_FALSE(query.Eof());
    QList<int> seen;
    // Eof turns true only when Next moves past the last row, so the loop reads all three values.
    while (!query.Eof()) {
        seen.append(query.Fields(0)->AsInteger());
        query.Next();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    // Past the end the current row stays the last one.
    EXPECT_EQ(query.Fields(0)->AsInteger(), 3);
    // RecNo counts from 1, so the last of three rows is 3.
    EXPECT_EQ(query.RecNo(), 3);
    query.First();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
    // Prior on the first row only sets Bof; the row stays the first one.
    query.Prior();
    EXPECT_TRUE(query.Bof());
    query.Close();
    EXPECT_FALSE(query.Active());
    // A closed query refuses RecordCount instead of reporting zero.
    EXPECT_TRUE(ErrorOf([&] { query.RecordCount(); }).contains(QStringLiteral("nicht geöffnet")));

    query.SQL().SetText(QStringLiteral("SELECT n FROM t WHERE n > 10"));
    query.Open();
    // An empty result sets both Bof and Eof; the field still exists from the column list and reads
    // as NULL, and NULL as text is empty.
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.Bof());
    EXPECT_TRUE(query.Fields(0)->IsNull());
    EXPECT_EQ(query.Fields(0)->AsString(), QString());
}

TEST(ADOQuery, FieldsByNameAndPositionWithTheirTypes)
{
    TMemoryConnection db;
    // Declared type names cover many spellings, including an unknown one (WHATEVER) and a type
    // with a COLLATE clause behind it.
    db.Exec(QStringLiteral("CREATE TABLE t (I INTEGER, S SMALLINT, F FLOAT, V VARCHAR(20), M MEMO, D DATE, "
                           "T DATETIME, B BIT, G IMAGE, X WHATEVER, L LONGTEXT COLLATE NOCASE, Y TINYINT, "
                           "C CURRENCY, N DECIMAL(10,2), BI BIGINT)"));
    db.Exec(QStringLiteral("INSERT INTO t VALUES (7, 3, 2.5, 'Text', 'lang', '2015-02-01 00:00:00', "
                           "'2015-02-01 13:05:09', 1, x'00ff', 'x', 'memo', 255, 1.25, 3.5, 5000000000)"));
    TADOQuery query(&db.Connection);
    // Next to t.* the query adds an aggregate, a literal and a NULL, so the type of a result
    // column is also found where no column type was declared.
    query.SQL().SetText(QStringLiteral("SELECT t.*, COUNT(*) AS cnt, 1.5 AS r, NULL AS nix FROM t"));
    query.Open();
    struct TCase {
        const char* Name;
        TFieldType Type;
    };
    // Expected mapping: DATE and DATETIME both give ftDateTime, TINYINT gives ftWord, CURRENCY and
    // DECIMAL give ftBCD, BIGINT gives ftLargeint, LONGTEXT with COLLATE is still ftWideMemo,
    // WHATEVER gives ftFloat, COUNT(*) gives ftInteger, 1.5 gives ftFloat and a bare NULL gives
    // ftWideString.
    const TCase cases[] = {
        {"i", ftInteger},     {"S", ftSmallint},  {"f", ftFloat},       {"v", ftWideString},
        {"m", ftWideMemo},    {"d", ftDateTime},  {"t", ftDateTime},    {"b", ftBoolean},
        {"g", ftBlob},        {"x", ftFloat},     {"cnt", ftInteger},   {"r", ftFloat},
        {"nix", ftWideString}, {"l", ftWideMemo},     {"y", ftWord},        {"c", ftBCD},
        {"n", ftBCD},          {"bi", ftLargeint},
    };
    for (const TCase& c : cases) {
        // Field lookup by name ignores case, so the lower-case names find the declared upper-case
        // columns.
        TField* field = query.FindField(QString::fromUtf8(c.Name));
        ASSERT_NE(field, nullptr) << c.Name;
        EXPECT_EQ(field->DataType(), c.Type) << c.Name;
    }
    // FindField returns nullptr for an unknown name, while FieldByName raises for the same name.
    EXPECT_EQ(query.FindField(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(ErrorOf([&] { query.FieldByName(QStringLiteral("missing")); })
                    .contains(QStringLiteral("Feld \"missing\" nicht gefunden")));
    // An out-of-range position raises, with the index in the message.
    EXPECT_TRUE(ErrorOf([&] { query.Fields(99); }).contains(QStringLiteral("Feldindex 99")));
    // FieldName keeps the declared spelling.
    EXPECT_EQ(query.Fields(0)->FieldName(), QStringLiteral("I"));

    // Dates come back as date-time values; Yes/No as Booleans.
    const Variant d = query.FieldByName(QStringLiteral("T"))->Value();
    // The stored text of a DATETIME column comes back as a QDateTime, not as a string.
    EXPECT_EQ(d.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(d.toDateTime(), QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9)));
    // AsDateTime gives a day number as a double; it is whole because D holds midnight.
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("D"))->AsDateTime(), 42036.0);
    // The BIT column holding 1 comes back as a Bool.
    EXPECT_EQ(query.FieldByName(QStringLiteral("B"))->Value().typeId(), QMetaType::Bool);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("B"))->AsBoolean());
    EXPECT_EQ(query.FieldByName(QStringLiteral("cnt"))->AsInteger(), 1);
}

TEST(ADOQuery, TextFormsFollowTheApplicationLocale)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (F FLOAT, D DATETIME, B BOOLEAN, S TEXT)"));
    db.Exec(QStringLiteral("INSERT INTO t VALUES (1234.5, '2015-02-01 13:05:09', 0, ' 12 ')"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("SELECT * FROM t"));
    query.Open();
    // The default locale is saved and put back below so later tests are unaffected; EXPECT rather
    // than ASSERT inside the loop makes sure the restore is reached.
    const QLocale saved;
    struct TCase {
        QLocale::Language Language;
        QLocale::Territory Territory;
        const char* Float;
    };
    const TCase cases[] = {{QLocale::German, QLocale::Germany, "1234,5"}, {QLocale::C, QLocale::AnyTerritory, "1234.5"}};
    for (const TCase& c : cases) {
        QLocale::setDefault(QLocale(c.Language, c.Territory));
        // AsString of a float uses the current default locale: a decimal comma under German, a
        // point under C.
        EXPECT_EQ(query.Fields(0)->AsString(), QString::fromUtf8(c.Float));
        // Only the time part is checked, since the date's text form differs between the two
        // locales.
        EXPECT_TRUE(query.Fields(1)->AsString().endsWith(QStringLiteral("13:05:09")));
    }
    QLocale::setDefault(saved);
    EXPECT_EQ(query.Fields(2)->AsString(), QStringLiteral("False"));
    // The blanks around ' 12 ' are ignored when the text is read as an integer.
    EXPECT_EQ(query.Fields(3)->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(query.Fields(0)->AsFloat(), 1234.5);
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1234);  // halves to the even neighbour
}

TEST(ADOQuery, ConversionsThatFailRaiseConvertErrors)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (S TEXT, BIGN INTEGER)"));
    db.Exec(QStringLiteral("INSERT INTO t VALUES ('abc', 5000000000)"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("SELECT * FROM t"));
    query.Open();
    // Text that is no number, date or Boolean raises EConvertError, not EGeneralDBError, so
    // ErrorOf would not catch it.
    EXPECT_THROW(query.Fields(0)->AsInteger(), EConvertError);
    EXPECT_THROW(query.Fields(0)->AsFloat(), EConvertError);
    EXPECT_THROW(query.Fields(0)->AsDateTime(), EConvertError);
    EXPECT_THROW(query.Fields(0)->AsBoolean(), EConvertError);
    // 5000000000 is beyond the 32-bit maximum of 2147483647, so AsInteger refuses it instead of
    // cutting it down, while AsLargeInt returns it whole.
    EXPECT_THROW(query.Fields(1)->AsInteger(), EConvertError);
    EXPECT_EQ(query.Fields(1)->AsLargeInt(), 5000000000LL);
}

TEST(ADOQuery, DateParametersTravelAsIsoText)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (D DATETIME)"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("INSERT INTO t VALUES (:?)"));
    // The 7 milliseconds must survive the trip, as ".007" in the stored text.
    query.Parameters()[0].Value = QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9, 7));
    query.ExecSQL();
    // A date without a time is stored with 00:00:00 added.
    query.Parameters()[0].Value = QDate(2016, 3, 4);
    query.ExecSQL();
    // CAST to TEXT shows the exact stored form, while D itself is read back through the date-time
    // type.
    query.SQL().SetText(QStringLiteral("SELECT D, CAST(D AS TEXT) AS txt FROM t"));
    query.Open();
    EXPECT_EQ(query.Fields(1)->AsString(), QStringLiteral("2015-02-01 13:05:09.007"));
    EXPECT_EQ(query.Fields(0)->Value().toDateTime(), QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9, 7)));
    query.Next();
    EXPECT_EQ(query.Fields(1)->AsString(), QStringLiteral("2016-03-04 00:00:00"));
}

TEST(ADOQuery, ErrorsCarryTheEngineTextAndLeaveTheQueryClosed)
{
    TMemoryConnection db;
    TADOQuery query(&db.Connection);
    // The statement is built from two lines; the error shows them joined by a newline.
    query.SQL().Add(QStringLiteral("SELECT *"));
    query.SQL().Add(QStringLiteral(" FROM nowhere"));
    try {
        query.Open();
        FAIL() << "no error";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.EngineText().contains(QStringLiteral("nowhere")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Die Abfrage konnte nicht geöffnet werden")));
        EXPECT_EQ(error.Statement(), QStringLiteral("SELECT *\n FROM nowhere"));
    }
    // A failed Open leaves the query inactive but keeps its two statement lines.
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.SQL().Count(), 2);

    // A query built without a connection raises its own error on Open instead of crashing.
    TADOQuery unbound;
    unbound.SQL().SetText(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(ErrorOf([&] { unbound.Open(); }).contains(QStringLiteral("an keine Verbindung gebunden")));
}

TEST(ADOQuery, ExecSQLReportsRowsAffected)
{
    TMemoryConnection db;
    db.Exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("INSERT INTO t VALUES (1),(2),(3)"));
    // One INSERT with three value rows counts as 3 affected rows.
    EXPECT_EQ(query.ExecSQL(), 3);
    query.SQL().SetText(QStringLiteral("UPDATE t SET n = n + 1 WHERE n >= :?"));
    query.Parameters()[0].Value = 2;
    // With 2 bound, n >= 2 matches the rows holding 2 and 3, so two rows change.
    EXPECT_EQ(query.ExecSQL(), 2);
    query.SQL().SetText(QStringLiteral("DELETE FROM t WHERE n > 100"));
    EXPECT_EQ(query.ExecSQL(), 0);
    // A schema change right after a write reports no rows, not the write's count.
    query.SQL().SetText(QStringLiteral("INSERT INTO t VALUES (:?),(:?)"));
    // Both parameters are left unbound, so two NULL rows go in and the count is 2.
    EXPECT_EQ(query.ExecSQL(), 2);
    query.SQL().SetText(QStringLiteral("CREATE TABLE u (a INTEGER)"));
    // SQLite's change counter still holds the 2 from the insert; the query must report 0 for the
    // CREATE.
    EXPECT_EQ(query.ExecSQL(), 0);
    query.SQL().SetText(QStringLiteral("UPDATE t SET n = 0"));
    // The table now holds five rows, three from the first insert and two NULL rows, and an UPDATE
    // without WHERE touches all of them.
    EXPECT_EQ(query.ExecSQL(), 5);
    query.SQL().SetText(QStringLiteral("CREATE INDEX t_i ON t (n)"));
    // The same zero holds when the schema change goes through a prepared statement.
    query.Prepare();
    EXPECT_EQ(query.ExecSQL(), 0);
}

TEST(ADOQuery, ClosingTheConnectionClosesTheQueriesAndReleasesTheName)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = NewSQLiteFile(dir);
    // Held in a unique_ptr so the connection can be destroyed while the query lives on.
    auto connection = std::make_unique<TADOConnection>();
    connection->SetConnectionString(SQLiteConnection(file));
    connection->Open();
    TADOQuery query(connection.get());
    query.SQL().SetText(QStringLiteral("SELECT 1 AS one"));
    query.Open();
    query.Prepare();
    // Closing the connection closes and unprepares every query bound to it.
    connection->Close();
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(query.Prepared());
    // After reopening, the same query opens again with no rebinding.
    connection->Open();
    query.Open();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
    connection.reset();  // the query outlives its connection without harm
    // Destroying the connection detaches the query, which then reports no connection and stays
    // closed.
    EXPECT_EQ(query.Connection(), nullptr);
    EXPECT_FALSE(query.Active());
}

TEST(ADOQuery, AHeldQueryRefusesStatementChanges)
{
    TMemoryConnection db;
    TADOQuery query(&db.Connection);
    query.SQL().SetText(QStringLiteral("SELECT 1"));
    query.Open();
    // Lock holds the query in its current state until Unlock; every change attempted in between
    // raises.
    query.Lock();
    // Even clearing the statement lines is refused while the query is held.
    EXPECT_TRUE(ErrorOf([&] { query.SQL().Clear(); }).contains(QStringLiteral("laufenden Lesevorgang")));
    EXPECT_THROW(query.Open(), EGeneralDBError);
    EXPECT_THROW(query.Close(), EGeneralDBError);
    EXPECT_THROW(query.ExecSQL(), EGeneralDBError);
    // The refused calls changed nothing: the query is still active with its text unchanged.
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.CommandText(), QStringLiteral("SELECT 1"));
    // Only after Unlock can the query be closed.
    query.Unlock();
    query.Close();
    EXPECT_FALSE(query.Active());
}

// ---------------------------------------------------------------------------
// Trace and the SQLite provider's column-by-column ALTER TABLE

TEST(ADOTrace, EveryStatementIsReportedBeforeItRuns)
{
    TMemoryConnection db;
    QList<TADOStatementTrace> traces;
    // The callback is called for each statement; traces is captured by reference and collects them
    // in order.
    db.Connection.OnTrace = [&](const TADOStatementTrace& t) { traces.append(t); };
    db.Exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
    TADOQuery query(&db.Connection);
    query.SQL().Add(QStringLiteral("INSERT INTO t"));
    query.SQL().Add(QStringLiteral("VALUES (:?)"));
    query.Parameters()[0].Value = QStringLiteral("v");
    query.ExecSQL();
    query.SQL().SetText(QStringLiteral("SELECT broken FROM t"));
    EXPECT_THROW(query.Open(), EGeneralDBError);
    // Three traces: the direct CREATE, the parameterised INSERT and the failing SELECT.
    ASSERT_EQ(traces.size(), 3);
    EXPECT_EQ(traces[0].Kind, TADOTraceKind::Direct);
    EXPECT_EQ(traces[1].Kind, TADOTraceKind::Execute);
    // CommandText keeps the marks and the newline that joins the lines, while EngineText has '?'
    // in their place.
    EXPECT_EQ(traces[1].CommandText, QStringLiteral("INSERT INTO t\nVALUES (:?)"));
    EXPECT_EQ(traces[1].EngineText, QStringLiteral("INSERT INTO t\nVALUES (?)"));
    // Params holds the values in the order they were bound.
    EXPECT_EQ(traces[1].Params, (QList<Variant>{QStringLiteral("v")}));
    EXPECT_EQ(traces[2].Kind, TADOTraceKind::Open);  // traced although it failed
}

TEST(SQLiteProvider, SplitsMultiColumnAlterStatements)
{
    struct TCase {
        const char* Text;
        QStringList Parts;
    };
    // Each extra column becomes its own statement with the same table name, and keywords are
    // written out in upper case with COLUMN added where it was missing. A comma inside
    // parentheses, as in DECIMAL(10,2) or a key list, does not split; a single column, a DROP with
    // no name and a non-ALTER statement give an empty list.
    const TCase cases[] = {
        {"ALTER TABLE _Datenbank ADD COLUMN SVZTable VARCHAR(50), DBName VARCHAR(100)",
         {"ALTER TABLE _Datenbank ADD COLUMN SVZTable VARCHAR(50)", "ALTER TABLE _Datenbank ADD COLUMN DBName VARCHAR(100)"}},
        {"alter table T add a DECIMAL(10,2),b INTEGER",
         {"ALTER TABLE T ADD COLUMN a DECIMAL(10,2)", "ALTER TABLE T ADD COLUMN b INTEGER"}},
        {"ALTER TABLE Ergebnis DROP COLUMN Anzahl,Ergebnis",
         {"ALTER TABLE Ergebnis DROP COLUMN Anzahl", "ALTER TABLE Ergebnis DROP COLUMN Ergebnis"}},
        {"ALTER TABLE T ADD COLUMN a INTEGER", {}},
        {"ALTER TABLE T DROP COLUMN", {}},
        {"ALTER TABLE T ADD CONSTRAINT pk PRIMARY KEY (a, b)", {}},
        {"SELECT a, b FROM t", {}},
    };
    // An empty list means the statement is sent as it is.
    for (const TCase& c : cases)
        EXPECT_EQ(SplitMultiColumnAlter(QString::fromUtf8(c.Text)), c.Parts) << c.Text;
}

TEST(SQLiteProvider, MultiColumnAlterIsAllOrNothing)
{
    TMemoryConnection db;
    QList<TADOStatementTrace> traces;
    db.Connection.OnTrace = [&](const TADOStatementTrace& t) { traces.append(t); };
    db.Exec(QStringLiteral("CREATE TABLE T (IDENT INTEGER, B TEXT)"));
    // The two-column ALTER is run as two single-column statements.
    db.Exec(QStringLiteral("ALTER TABLE T ADD COLUMN C VARCHAR(50), D VARCHAR(100)"));
    QStringList columns;
    db.Connection.GetFieldNames(QStringLiteral("T"), columns);
    EXPECT_EQ(columns, (QStringList{"IDENT", "B", "C", "D"}));
    // The trace after the CREATE and the statement as given is the first part, C, traced as Split.
    ASSERT_EQ(traces.size(), 4);
    EXPECT_EQ(traces[2].Kind, TADOTraceKind::Split);
    EXPECT_EQ(traces[2].CommandText, QStringLiteral("ALTER TABLE T ADD COLUMN C VARCHAR(50)"));

    // The second column exists already: the first one must not stay added.
    try {
        // E would be added first, then the already existing B fails; E must be taken back, so the
        // error says nothing was changed.
        db.Exec(QStringLiteral("ALTER TABLE T ADD COLUMN E INTEGER, B TEXT"));
        FAIL() << "no error";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.EngineText().contains(QStringLiteral("duplicate column")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("nichts wurde geändert")));
    }
    // The column list is read again to prove E was not left behind.
    db.Connection.GetFieldNames(QStringLiteral("T"), columns);
    EXPECT_EQ(columns, (QStringList{"IDENT", "B", "C", "D"}));

    // DROP with a list is split the same way and removes both columns.
    db.Exec(QStringLiteral("ALTER TABLE T DROP COLUMN C,D"));
    db.Connection.GetFieldNames(QStringLiteral("T"), columns);
    EXPECT_EQ(columns, (QStringList{"IDENT", "B"}));
}
