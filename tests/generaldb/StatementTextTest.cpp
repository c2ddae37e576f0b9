// One statement per call: the tokenizer that finds a second statement behind
// quotes, brackets, dollar quotes and comments as each engine reads them, the
// refusal through every way a statement reaches SQLite and an Access copy
// (nothing runs, the database stays as it was, the message says why), and the
// short form of long statements in error messages.
#include "GeneralDBTestSupport.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLStatementText.h"
#include "common/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace gdbtest;
namespace fs = std::filesystem;

namespace {

struct TSplitCase {
    const char* Name;
    TSQLDialect Dialect;
    const char* Text;
    int Second;  // 0-based start of the second statement, -1 for none
};

constexpr TSQLDialect S = TSQLDialect::Standard;
constexpr TSQLDialect P = TSQLDialect::PostgreSQL;

const TSplitCase kSplitCases[] = {
    {"empty", S, "", -1},
    {"one statement", S, "SELECT 1", -1},
    {"trailing semicolon", S, "SELECT 1;", -1},
    {"trailing semicolons, blanks, comments", S, "SELECT 1; ; -- done\n /* end */ ", -1},
    {"second statement", S, "SELECT 1; DELETE FROM t", 10},
    {"second statement without blank", S, "SELECT 1;DELETE FROM t", 9},
    {"second after comment", S, "SELECT 1; /* x */ DROP TABLE t", 18},
    {"semicolon in literal", S, "SELECT 'a;b' FROM t", -1},
    {"doubled quote in literal", S, "SELECT 'it''s; ok' FROM t", -1},
    {"literal then statement", S, "SELECT 'it''s'; DROP TABLE t", 16},
    {"semicolon in double quotes", S, "SELECT \"a;\"\"b\" FROM t", -1},
    {"semicolon in brackets", S, "SELECT [a;b] FROM t", -1},
    {"bracket ends at first ]", S, "SELECT [a]; DROP TABLE t", 12},
    {"semicolon in backticks", S, "SELECT `a;b` FROM t", -1},
    {"semicolon in line comment", S, "SELECT 1 -- ; DROP TABLE t\n", -1},
    {"line comment ends at line end", S, "SELECT 1 -- x\n; DROP TABLE t", 16},
    {"semicolon in block comment", S, "SELECT 1 /* ; DROP */", -1},
    {"block comments do not nest in SQLite", S, "SELECT 1 /* /* */ ; DROP TABLE t */", 20},
    {"dollar is no quote in SQLite", S, "SELECT $a$; DROP TABLE t; $a$", 12},
    {"backslash is no escape in SQLite", S, "SELECT 'a\\'; DROP TABLE t", 13},
    {"field name injection", S, "SELECT COUNT(PRJ_ID) FROM quarex_loc_S3SNDREG; DELETE FROM locprmgr; --) FROM x", 47},
    {"unterminated literal", S, "SELECT 'a; DROP TABLE t", -1},
    {"trigger body", S, "CREATE TRIGGER x AFTER UPDATE ON t BEGIN DELETE FROM u; SELECT 1; END;", -1},
    {"temporary trigger body", S, "create temp trigger x after update on t begin delete from u; end", -1},
    {"statement after a trigger", S, "CREATE TRIGGER x AFTER UPDATE ON t BEGIN SELECT 1; END; DROP TABLE t", 56},
    {"PG: no trigger bodies", P, "CREATE TRIGGER x BEGIN; DROP TABLE t; END", 24},
    {"PG: dollar quote", P, "SELECT $$a; DROP TABLE t$$", -1},
    {"PG: tagged dollar quote", P, "SELECT $x$a;$$ DROP$x$ FROM t", -1},
    {"PG: dollar quote then statement", P, "SELECT $x$a$x$; DROP TABLE t", 16},
    {"PG: parameter is no dollar quote", P, "SELECT $1; DROP TABLE t; $1", 11},
    {"PG: dollar inside an identifier", P, "SELECT a$b$; DROP TABLE t; $b$", 13},
    {"PG: escape string", P, "SELECT E'\\''; DELETE FROM t; --'", 14},
    {"PG: escape string hiding nothing", P, "SELECT E'a\\';b' FROM t", -1},
    {"PG: plain string has no escapes", P, "SELECT 'a\\'; DROP TABLE t", 13},
    {"PG: word ending in E is no escape prefix", P, "SELECT NONE'a\\'; DROP TABLE t", 17},
    {"PG: nested block comments", P, "SELECT 1 /* /* */ ; DROP TABLE t */", -1},
    {"PG: brackets are no quotes", P, "SELECT a[1]; DROP TABLE t", 13},
    {"PG: semicolon in quoted name", P, "SELECT \"a;b\" FROM t", -1},
    // Line ends and blanks exactly as each lexer reads them.
    {"line comment runs on past a carriage return in SQLite", S, "SELECT 1 --x\r; COMMIT; CREATE TABLE t (a)", -1},
    {"PG: line comment ends at a carriage return", P, "SELECT 1 --x\r; COMMIT; CREATE TABLE t (a)", 15},
    {"PG: line comment ends at a line feed", P, "SELECT 1 --x\n; DROP TABLE t", 15},
    {"vertical tab is no blank", S, "SELECT 1;\v", 9},
    {"PG: vertical tab is no blank", P, "SELECT 1;\v", 9},
    {"no-break space is no blank", S, "SELECT 1;\xc2\xa0", 9},
    {"PG: no-break space is no blank", P, "SELECT 1;\xc2\xa0", 9},
    {"PG: a non-ASCII character starts a name, not a dollar quote", P, "SELECT \xe2\x82\xac$a$; DROP TABLE t; --$a$", 13},
    {"a non-ASCII character starts a name in SQLite", S, "SELECT \xc3\xa4$a$; DROP TABLE t", 13},
};

}  // namespace

TEST(StatementText, FindsTheSecondStatement)
{
    for (const TSplitCase& c : kSplitCases)
        EXPECT_EQ(SecondStatementStart(QString::fromUtf8(c.Text), c.Dialect), c.Second) << c.Name;
}

TEST(StatementText, RefusalNamesTheSecondStatementAndShortensLongTexts)
{
    try {
        CheckSingleStatement(QStringLiteral("SELECT 1; DROP TABLE t"), TSQLDialect::Standard);
        FAIL() << "no refusal";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("zweite Anweisung (ab Zeichen 11: \"DROP TABLE t\")")))
            << error.Message().toStdString();
        EXPECT_FALSE(error.Message().contains(QStringLiteral("not an error")));
    }
    const QString longText = QStringLiteral("SELECT ") + QString(100000, QLatin1Char('x')) + QStringLiteral(" FROM t");
    const QString shortText = ShortStatementText(longText);
    EXPECT_LT(shortText.size(), 400);
    EXPECT_TRUE(shortText.startsWith(QStringLiteral("SELECT xxx")));
    EXPECT_TRUE(shortText.contains(QStringLiteral("x FROM t (insgesamt 100014 Zeichen)"))) << shortText.toStdString();
    EXPECT_EQ(ShortStatementText(QStringLiteral("SELECT 1")), QStringLiteral("SELECT 1"));
}

namespace {

// Every way a statement reaches the engine, with a text holding two statements.
void ExpectEveryPathRefusesTwoStatements(TGeneralDB& ADB, const QString& ATable)
{
    const QString two = QStringLiteral("SELECT COUNT(*) FROM %1; DELETE FROM %1").arg(ATable);
    const auto refused = [&](const char* AWhat, const std::function<void()>& ACall) {
        try {
            ACall();
            ADD_FAILURE() << AWhat << ": no refusal";
        } catch (const EGeneralDBError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("zweite Anweisung"))) << AWhat << ": "
                                                                                      << error.Message().toStdString();
        }
    };
    refused("QUERY_ExecSQL", [&] { ADB.QUERY_ExecSQL(QStringLiteral("DELETE FROM %1; DROP TABLE %1").arg(ATable)); });
    refused("QUERY_Open", [&] { ADB.QUERY_Open(two); });
    refused("FIELD_GetList", [&] {
        TStringList list;
        ADB.FIELD_GetList(two, &list);
    });
    refused("Prepare", [&] {
        ADB.Query()->SQL().Clear();
        ADB.Query()->SQL().Add(QStringLiteral("SELECT * FROM %1 WHERE 1=:p; DELETE FROM %1").arg(ATable));
        ADB.Query()->Prepare();
    });
    refused("direct", [&] { ADB.ADOConnection()->Execute(QStringLiteral("DELETE FROM %1; DROP TABLE %1").arg(ATable)); });
    ADB.Query()->SQL().Clear();
}

int RowCount(TGeneralDB& ADB, const QString& ATable)
{
    ADB.QUERY_Open(QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
    const int count = ADB.Query()->Fields(0)->AsInteger();
    ADB.QUERY_Close();
    return count;
}

}  // namespace

TEST(StatementText, SQLiteRunsNothingOfATextWithTwoStatements)
{
    TOpenDB db;
    db.Exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    db.Exec(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    ExpectEveryPathRefusesTwoStatements(db.DB, QStringLiteral("t"));
    EXPECT_EQ(RowCount(db.DB, QStringLiteral("t")), 2);
}

TEST(StatementText, AHugeNameGivesAShortMessage)
{
    TOpenDB db;
    db.Exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    const QString name = QString(1000000, QLatin1Char('x'));
    try {
        db.DB.QUERY_Open(QStringLiteral("t"), name, QString(), QString());
        FAIL() << "opened";
    } catch (const EGeneralDBError& error) {
        EXPECT_LT(error.Message().size(), 2000);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Zeichen)"))) << error.Message().left(500).toStdString();
    }
}

TEST(StatementText, AccessCopyRunsNothingOfATextWithTwoStatements)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "copy.mdb";
    fs::copy_file(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), file);
    TGeneralDB db;
    db.DBOpen(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QString::fromStdString(file.string()));
    const int before = RowCount(db, QStringLiteral("quarex_loc_locreg"));
    ASSERT_GT(before, 0);
    ExpectEveryPathRefusesTwoStatements(db, QStringLiteral("quarex_loc_locreg"));
    EXPECT_EQ(RowCount(db, QStringLiteral("quarex_loc_locreg")), before);
    db.DBClose();
}
