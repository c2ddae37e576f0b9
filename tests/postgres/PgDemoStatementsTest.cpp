// The demo builder's statements for PostgreSQL, without a server: lower-case
// names behind the schema, citext text, and schema names that are refused
// before any statement is built. The SQLite and Access forms stay as they were.
#include "PgTestServer.h"

#include "generaldb/GeneralDBError.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// One builder is shared by every test here and built on first use as a function-local static. The
// options are passed as they stand.
const TQuarexDemoBuilder& Builder()
{
    static const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, 5, TQuarexDemoVariant::Level2});
    return builder;
}

TEST(PgDemoStatementsTest, TablesInLowerCaseBehindTheSchemaWithCitextText)
{
    // The schema is given as "Dbo", yet the expected statements name "dbo": the builder folds the
    // schema to lower case and quotes it before it writes any statement.
    const QStringList statements = Builder().CreateStatements(TQuarexDemoDialect::PostgreSQL, S("Dbo"));
    EXPECT_TRUE(statements.contains(
        S("CREATE TABLE \"dbo\".quarex_loc_locreg (prj_id citext, locid integer, loctype citext, invid citext, "
          "locname citext, CONSTRAINT quarex_loc_locreg_pk PRIMARY KEY (prj_id, locid))")));
    EXPECT_TRUE(statements.contains(S("CREATE INDEX quarex_mes_gwsval01_param_desc ON \"dbo\".quarex_mes_gwsval01 "
                                      "(param_desc)")));
    // These are the keywords the builder writes in upper case. Once they are removed as whole
    // words, only names, types and punctuation remain, and those must equal their own lower-case
    // form.
    static const QRegularExpression keywords(S("\\b(CREATE|TABLE|INDEX|ON|CONSTRAINT|PRIMARY|KEY)\\b"));
    for (const QString& s : statements) {
        EXPECT_TRUE(s.contains(S("\"dbo\"."))) << s.toStdString();
        QString names = s;
        names.remove(keywords);
        EXPECT_EQ(names, names.toLower()) << s.toStdString();  // keywords aside, everything is lower case
    }
    // Without a schema argument the PostgreSQL statements go to "public". The expected text is
    // exactly 30 characters long, so left(30) compares just the head of the first statement.
    EXPECT_EQ(Builder().CreateStatements(TQuarexDemoDialect::PostgreSQL).first().left(30),
              S("CREATE TABLE \"public\".locprmgr"));
    const TQuarexDemoTable* mesreg = Builder().Table(S("quarex_mes_mesreg"));
    ASSERT_NE(mesreg, nullptr);
    // InsertStatement is static and takes the table, the dialect and the schema. Each column keeps
    // its ":?" placeholder; only the names change to lower case and gain the quoted schema.
    EXPECT_EQ(TQuarexDemoBuilder::InsertStatement(*mesreg, TQuarexDemoDialect::PostgreSQL, S("dbo")),
              S("INSERT INTO \"dbo\".quarex_mes_mesreg (smpid, dat_type, invid, mesdate) VALUES (:?, :?, :?, :?)"));
}

TEST(PgDemoStatementsTest, UnusableSchemaNamesAreRefused)
{
    // Each name must raise EGeneralDBError: one has a space, one a quote followed by a second
    // statement, one a leading digit, one a dot.
    for (const char* bad : {"a b", "dbo\"; drop schema public; --", "1x", "dbo.x"})
        EXPECT_THROW(Builder().CreateStatements(TQuarexDemoDialect::PostgreSQL, S(bad)), EGeneralDBError) << bad;
}

TEST(PgDemoStatementsTest, OtherDialectsAreUnchanged)
{
    // The bool overload stands for the dialects: true must give the SQLite statements and false
    // the Access ones.
    EXPECT_EQ(Builder().CreateStatements(true), Builder().CreateStatements(TQuarexDemoDialect::SQLite));
    EXPECT_EQ(Builder().CreateStatements(false), Builder().CreateStatements(TQuarexDemoDialect::Access));
    // SQLite keeps upper-case column names with COLLATE NOCASE and gets no schema prefix.
    EXPECT_TRUE(Builder().CreateStatements(true).contains(
        S("CREATE TABLE locprmgr (PRJ_ID VARCHAR(6) COLLATE NOCASE, PRJ_NAME VARCHAR(255) COLLATE NOCASE, "
          "PRJ_ALIAS VARCHAR(100) COLLATE NOCASE, CONSTRAINT locprmgr_PK PRIMARY KEY (PRJ_ID))")));
    const TQuarexDemoTable* mesreg = Builder().Table(S("quarex_mes_mesreg"));
    ASSERT_NE(mesreg, nullptr);
    EXPECT_EQ(TQuarexDemoBuilder::InsertStatement(*mesreg),
              S("INSERT INTO quarex_mes_mesreg (SMPID, DAT_TYPE, INVID, MESDATE) VALUES (:?, :?, :?, :?)"));
}

}  // namespace
