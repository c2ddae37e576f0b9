// The PostgreSQL provider of the access layer on the test server: connection
// strings it refuses and why, passwords that never reach an error text, the
// catalogue (tables by search path, columns as statements find them), the
// Access forms it rewrites, and text that compares without regard to case.
#include "PgTestServer.h"

#include "common/StringList.h"
#include "generaldb/ADOPostgreSQLProvider.h"
#include "generaldb/GeneralDB.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// The message of the error that opening AConnection raises (empty when it opens).
QString OpenError(const QString& AConnection)
{
    // Closes the database only when DBOpen succeeded; on an error the message is returned at once.
    TGeneralDB db;
    try {
        db.DBOpen(AConnection);
    } catch (const EGeneralDBError& e) {
        return e.Message();
    }
    db.DBClose();
    return QString();
}

TEST(PgProviderTest, PasswordsAreMaskedInConnectionStrings)
{
    // Masking finds the key in any case and with spaces around "=". It takes a double-quoted value
    // whole even with ";" inside, reads '' as a quote within single quotes, and runs an
    // unterminated quote to the end. A key that only starts with "Password" is left alone, and PWD
    // counts as a password key.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"Provider=PostgreSQL;Host=h;Password=geheim;User ID=u", "Provider=PostgreSQL;Host=h;Password=***;User ID=u"},
        {"Password=geheim", "Password=***"},
        {"Host=h; password = \"ge;heim\" ;Port=1", "Host=h; password = *** ;Port=1"},
        {"Host=h;PWD='a''b'", "Host=h;PWD=***"},
        {"Host=h;Password=\"unterminated", "Host=h;Password=***"},
        {"Host=h;Passwordless=1", "Host=h;Passwordless=1"},
        {"Host=h", "Host=h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskConnectionPassword(S(c.In)), S(c.Out)) << c.In;
}

// Connection strings that fail before or at the server; none of the texts
// may show the password, every one names what is wrong.
TEST(PgProviderTest, RefusedConnectionStringsNameTheProblemNotThePassword)
{
    // Some of these strings fail only at the server, so it is needed.
    PG_REQUIRE_SERVER();
    const QString secret = S("Xq7-geheim-9");
    // The base string has no password, so each case adds the secret itself.
    const QString base = PgConnection(QString(), false);
    // The cases cover an unknown key, a port out of range, a search path cut by ";", a quoted
    // schema with a space, the wrong password, an unknown database, a missing Provider, text after
    // a closing quote, and a key without "=" whose rest must show as "Password ***".
    const struct {
        QString Connection;
        const char* Expected;
    } cases[] = {
        {base + S(";Password=") + secret + S(";Colour=blue"), "Colour"},
        {base + S(";Port=70000;Password=") + secret, "70000"},
        {base + S(";Search Path=dbo;drop;Password=") + secret, "drop"},
        {base + S(";Search Path=\"my schema\";Password=") + secret, "my schema"},
        {base + S(";Password=") + secret, "password authentication failed"},
        {base + S(";Password=\"") + secret + S("\";Database=gibtsnicht"), "gibtsnicht"},
        {S("Host=h;Password=") + secret, "nennt keinen Provider"},
        {S("Provider=PostgreSQL;Password=\"") + secret + S("\"x;Host=h"), "Password"},
        {S("Provider=PostgreSQL;Password ") + secret, "Password ***"},
    };
    for (const auto& c : cases) {
        const QString message = OpenError(c.Connection);
        // The failure text of this expectation is the masked string, so even a failing run never
        // prints the secret.
        EXPECT_FALSE(message.isEmpty()) << MaskConnectionPassword(c.Connection).toStdString();
        EXPECT_TRUE(message.contains(S(c.Expected))) << message.toStdString();
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
        // Checking part of the secret as well catches a message that shows only part of it.
        EXPECT_FALSE(message.contains(S("geheim"))) << message.toStdString();
    }
}

TEST(PgProviderTest, SchemaNamesFoldOrAreRefused)
{
    // A plain identifier comes back in lower case: "Quarex_2" becomes "quarex_2", and a leading
    // underscore is kept.
    EXPECT_EQ(PostgreSQLFoldedName(S("dbo"), S("Das Schema")), S("dbo"));
    EXPECT_EQ(PostgreSQLFoldedName(S("Quarex_2"), S("Das Schema")), S("quarex_2"));
    EXPECT_EQ(PostgreSQLFoldedName(S("_x"), S("Das Schema")), S("_x"));
    // Refused: empty, leading digit, space, dot, quote, semicolon, a non-ASCII letter, hyphen.
    for (const char* bad : {"", "2x", "a b", "a.b", "a\"b", "dbo;drop", "schöne", "a-b"})
        EXPECT_THROW(PostgreSQLFoldedName(S(bad), S("Das Schema")), EGeneralDBError) << bad;
    // 64 characters is one more than the 63 bytes PostgreSQL keeps of an identifier, so the name
    // is refused rather than cut.
    EXPECT_THROW(PostgreSQLFoldedName(QString(64, QLatin1Char('a')), S("Das Schema")), EGeneralDBError);
    // The inner quote is doubled and the whole wrapped in quotes: a"b becomes "a""b".
    EXPECT_EQ(QuotePostgreSQLIdentifier(S("a\"b")), S("\"a\"\"b\""));
}

TEST(PgProviderTest, AccessColumnTypesInPostgreSQLWords)
{
    // Access types are rewritten: TEXT(n) and MEMO to citext, LONG to integer, DOUBLE to double
    // precision, DATE and DATETIME to timestamp, IMAGE to bytea, CURRENCY to numeric(19,4). Left
    // as they are: types PostgreSQL knows, TEXT without a length, a quoted "long", column names
    // equal to type words, a SELECT, and words inside a string literal.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"CREATE TABLE t (A TEXT(20), B MEMO, C LONG, D DOUBLE, E DATETIME, F IMAGE)",
         "CREATE TABLE t (A citext, B citext, C integer, D double precision, E timestamp, F bytea)"},
        {"CREATE TABLE t (A VARCHAR(20), B DOUBLE PRECISION, C INTEGER)",
         "CREATE TABLE t (A VARCHAR(20), B DOUBLE PRECISION, C INTEGER)"},
        {"ALTER TABLE t ADD COLUMN memo MEMO", "ALTER TABLE t ADD COLUMN memo citext"},
        {"ALTER TABLE t ADD x CURRENCY", "ALTER TABLE t ADD x numeric(19,4)"},
        {"CREATE TABLE t (d DATE, e date)", "CREATE TABLE t (d timestamp, e timestamp)"},
        {"CREATE TABLE t (\"long\" LONG, note TEXT)", "CREATE TABLE t (\"long\" integer, note TEXT)"},
        {"CREATE TABLE t (a integer, CONSTRAINT t_pk PRIMARY KEY (a))",
         "CREATE TABLE t (a integer, CONSTRAINT t_pk PRIMARY KEY (a))"},
        {"SELECT memo FROM t", "SELECT memo FROM t"},
        {"UPDATE t SET a='LONG MEMO'", "UPDATE t SET a='LONG MEMO'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgreSQLColumnTypes(S(c.In)), S(c.Out)) << c.In;
}

class PgCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PG_REQUIRE_SERVER();
        // cat_a goes on the search path and holds Kunden, which is unquoted and so stored as
        // kunden; cat_b stays off the path. The names and places differ only in case and umlauts
        // (Müller/MÜLLER, Köln/köln).
        PgExecute({S("DROP SCHEMA IF EXISTS cat_a CASCADE"), S("DROP SCHEMA IF EXISTS cat_b CASCADE"),
                   S("CREATE SCHEMA cat_a"), S("CREATE SCHEMA cat_b"),
                   S("CREATE TABLE cat_a.Kunden (Nr integer, Name citext, Ort citext)"),
                   S("CREATE TABLE cat_b.andere (x integer)"),
                   S("INSERT INTO cat_a.kunden VALUES (1, 'Müller', 'Köln'), (2, 'MÜLLER', 'Bonn'), (3, 'Schulz', 'köln')")});
        DB.DBOpen(PgConnection(S("cat_a")));
        // Each statement trace of the connection is collected, so tests can see the text that
        // reached the server and whether it was split or sent as it is.
        DB.ADOConnection()->OnTrace = [this](const TADOStatementTrace& ATrace) { Traces << ATrace; };
    }
    void TearDown() override
    {
        DB.DBClose();
        if (PgServerProblem().isEmpty())
            PgExecute({S("DROP SCHEMA IF EXISTS cat_a CASCADE"), S("DROP SCHEMA IF EXISTS cat_b CASCADE")});
    }
    QStringList Columns(const QString& ATable)
    {
        TStringList list;
        DB.TABLE_GetFields(ATable, &list);
        return list.ToStringList();
    }
    // Returns the first column of the first row as an integer; meant for COUNT(*) statements.
    int Count(const QString& AStatement)
    {
        DB.QUERY_Open(AStatement);
        const int n = DB.Query()->Fields(0)->AsInteger();
        DB.QUERY_Close();
        return n;
    }

    TGeneralDB DB;
    QList<TADOStatementTrace> Traces;
};

// TABLE_GetList names a table on the search path without its schema, others with it, and leaves
// out the system catalogue. TABLE_Exist finds a table the way a statement would, so "andere"
// without cat_b is missing.
TEST_F(PgCatalogueTest, TablesOnTheSearchPathByNameOthersWithTheirSchema)
{
    TStringList list;
    DB.TABLE_GetList(&list);
    const QStringList names = list.ToStringList();
    EXPECT_TRUE(names.contains(S("kunden")));
    EXPECT_TRUE(names.contains(S("cat_b.andere")));
    EXPECT_FALSE(names.contains(S("pg_class")));
    EXPECT_FALSE(names.contains(S("pg_catalog.pg_class")));
    for (const char* present : {"kunden", "KUNDEN", "cat_a.Kunden", "cat_b.andere"})
        EXPECT_TRUE(DB.TABLE_Exist(S(present))) << present;
    for (const char* missing : {"andere", "cat_a.andere", "gibtsnicht"})
        EXPECT_FALSE(DB.TABLE_Exist(S(missing))) << missing;
}

// Columns come back in lower case and in table order. An unqualified table off the path gives an
// empty list, not an error.
TEST_F(PgCatalogueTest, ColumnsInTableOrderAsAStatementFindsTheTable)
{
    const QStringList want = {S("nr"), S("name"), S("ort")};
    EXPECT_EQ(Columns(S("Kunden")), want);
    EXPECT_EQ(Columns(S("cat_a.KUNDEN")), want);
    EXPECT_EQ(Columns(S("cat_b.andere")), QStringList{S("x")});
    EXPECT_EQ(Columns(S("andere")), QStringList());
    EXPECT_TRUE(DB.TABLE_FieldExists(S("kunden"), S("ORT")));
    EXPECT_FALSE(DB.TABLE_FieldExists(S("kunden"), S("plz")));
}

TEST_F(PgCatalogueTest, TextComparesWithoutRegardToCaseUmlautsIncluded)
{
    // 'müller' matches Müller and MÜLLER, giving 2; 'KÖ%' matches Köln and köln, giving 2; '%ll%'
    // leaves out only Schulz; and GROUP BY merges the two Müllers into one group, so two groups
    // remain.
    const struct {
        const char* Statement;
        int Rows;
    } cases[] = {
        {"SELECT COUNT(*) FROM kunden WHERE name='müller'", 2},
        {"SELECT COUNT(*) FROM kunden WHERE ort LIKE 'KÖ%'", 2},
        {"SELECT COUNT(*) FROM kunden WHERE name LIKE '%ll%'", 2},
        {"SELECT COUNT(*) FROM (SELECT name FROM kunden GROUP BY name) g", 2},
        {"SELECT COUNT(*) FROM kunden WHERE ort='Bonn' AND nr=2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Count(S(c.Statement)), c.Rows) << c.Statement;
}

TEST_F(PgCatalogueTest, WritesReportTheRowsTheyChanged)
{
    // QUERY_ExecuteSQL returns the rows changed: both spellings of Müller, then 0 for a DELETE
    // that matches nothing.
    EXPECT_EQ(DB.QUERY_ExecuteSQL(S("UPDATE kunden SET ort='Berlin' WHERE name='MÜLLER'")), 2);
    EXPECT_EQ(DB.QUERY_ExecuteSQL(S("DELETE FROM kunden WHERE nr=99")), 0);
    // QUERY_CountContent also compares without regard to case: 'berlin' finds both 'Berlin' rows.
    EXPECT_EQ(DB.QUERY_CountContent(S("kunden"), S("ort"), S("berlin")), 2);
    // The value with an apostrophe is stored intact, and the lookup below finds it with the quote
    // doubled in the literal.
    DB.FIELD_Update(S("kunden"), S("ort"), S("nr=3"), S("O'Hara"));
    EXPECT_EQ(Count(S("SELECT COUNT(*) FROM kunden WHERE ort='o''hara'")), 1);
}

// PostgreSQL sorts NULLs first when descending: a row without an identity
// must not make the next identity 1 again.
TEST_F(PgCatalogueTest, LastIdentityPassesOverRowsWithoutOne)
{
    // A NULL nr would sort first in a descending order. TABLE_GetLastIdent still returns the
    // highest number, 3, and 0 once only the NULL row is left.
    DB.QUERY_ExecSQL(S("INSERT INTO kunden (nr, name) VALUES (NULL, 'Ohne')"));
    EXPECT_EQ(DB.TABLE_GetLastIdent(S("kunden"), S("nr")), 3);
    DB.QUERY_ExecSQL(S("DELETE FROM kunden WHERE nr IS NOT NULL"));
    EXPECT_EQ(DB.TABLE_GetLastIdent(S("kunden"), S("nr")), 0);
}

// Several columns in one ALTER TABLE, with Access types: one statement in
// PostgreSQL's form, so either all columns change or none.
TEST_F(PgCatalogueTest, SeveralColumnsInOneAlterTable)
{
    // Access writes ADD COLUMN once before a comma list. The provider repeats it for each column
    // and rewrites the types, and the trace records the statement as Split.
    DB.QUERY_ExecSQL(S("ALTER TABLE kunden ADD COLUMN bemerkung MEMO, plz TEXT(5), seit DATETIME"));
    ASSERT_FALSE(Traces.isEmpty());
    EXPECT_EQ(Traces.last().Kind, TADOTraceKind::Split);
    EXPECT_EQ(Traces.last().CommandText,
              S("ALTER TABLE kunden ADD COLUMN bemerkung citext, ADD COLUMN plz citext, ADD COLUMN seit timestamp"));
    EXPECT_EQ(Columns(S("kunden")), (QStringList{S("nr"), S("name"), S("ort"), S("bemerkung"), S("plz"), S("seit")}));
    TStringList drop;
    drop.Add(S("plz"));
    drop.Add(S("seit"));
    DB.TABLE_DropFields(S("kunden"), &drop);
    EXPECT_EQ(Columns(S("kunden")), (QStringList{S("nr"), S("name"), S("ort"), S("bemerkung")}));
    // One of the two columns to drop does not exist, so the single statement fails and bemerkung
    // stays.
    EXPECT_THROW(DB.QUERY_ExecSQL(S("ALTER TABLE kunden DROP COLUMN bemerkung, gibtsnicht")), EGeneralDBError);
    EXPECT_EQ(Columns(S("kunden")), (QStringList{S("nr"), S("name"), S("ort"), S("bemerkung")}));
    // A statement PostgreSQL takes as it is reaches it unchanged.
    Traces.clear();
    // This statement is already in PostgreSQL's form, so exactly one trace of kind Execute is
    // expected.
    DB.QUERY_ExecSQL(S("alter table kunden drop bemerkung"));
    ASSERT_EQ(Traces.size(), 1);
    EXPECT_EQ(Traces.first().Kind, TADOTraceKind::Execute);
    EXPECT_EQ(Columns(S("kunden")), (QStringList{S("nr"), S("name"), S("ort")}));
}

TEST_F(PgCatalogueTest, ValuesComeBackWithTheirTypes)
{
    DB.QUERY_ExecSQL(S("CREATE TABLE werte (i integer, b bigint, d double precision, t citext, z timestamp, j boolean)"));
    DB.QUERY_ExecSQL(S("INSERT INTO werte VALUES (7, 5000000000, 2.5, 'Text', '2015-02-01 13:05:09', true)"));
    DB.QUERY_Open(S("SELECT * FROM werte"));
    TADOQuery* q = DB.Query();
    EXPECT_EQ(q->FieldByName(S("I"))->AsInteger(), 7);
    EXPECT_EQ(q->FieldByName(S("b"))->AsLargeInt(), 5000000000LL);
    EXPECT_DOUBLE_EQ(q->FieldByName(S("d"))->AsFloat(), 2.5);
    EXPECT_EQ(q->FieldByName(S("t"))->AsString(), S("Text"));
    // The timestamp has no time zone and compares equal to a QDateTime built from the same date
    // and time.
    EXPECT_EQ(q->FieldByName(S("z"))->Value().toDateTime(), QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9)));
    EXPECT_TRUE(q->FieldByName(S("j"))->AsBoolean());
    DB.QUERY_Close();
    // The kinds come from the server's description of the columns, so an
    // empty result has them too.
    DB.QUERY_ExecSQL(S("CREATE TABLE arten (s SMALLINT, d DATE, t DATETIME, m MEMO, v VARCHAR(5), f FLOAT, b IMAGE)"));
    DB.QUERY_Open(S("SELECT * FROM arten"));
    // SMALLINT stays smallint; DATE and DATETIME both became timestamp; MEMO (citext) and VARCHAR
    // are wide strings; FLOAT is a float; IMAGE became bytea, a blob.
    const TFieldType kinds[] = {ftSmallint, ftDateTime, ftDateTime, ftWideString, ftWideString, ftFloat, ftBlob};
    ASSERT_EQ(DB.Query()->FieldCount(), int(std::size(kinds)));
    for (int i = 0; i < DB.Query()->FieldCount(); ++i)
        EXPECT_EQ(DB.Query()->Fields(i)->DataType(), kinds[i]) << DB.Query()->Fields(i)->FieldName().toStdString();
    DB.QUERY_Close();
}

}  // namespace
