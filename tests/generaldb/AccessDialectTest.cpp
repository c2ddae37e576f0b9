// The Access SQL dialect as text: each form of the table rewritten to what
// SQLite reads, statements without Access forms unchanged character for
// character, and malformed forms refused with a message naming them.
#include "generaldb/AccessDialect.h"
#include "generaldb/GeneralDBError.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* Access;
    const char* SQLite;
};

std::string S(const QString& AText) { return AText.toStdString(); }

}  // namespace

TEST(AccessDialect, FormsBecomeSQLite)
{
    // Access forms rewritten: bare expression columns get aliases Expr1000, Expr1001 in column
    // order, while named, aliased, starred and bracketed columns get none. Date literals become
    // quoted 'yyyy-MM-dd HH:mm:ss' text, and a time alone falls on 1899-12-30. Operators become
    // access_* calls carrying the quoted source text with its quotes doubled. Null leaves an In
    // list. Or binds tighter than Xor, and unary minus after ^. PERCENT counts the statement
    // without TOP and rounds up: 10 percent of 5 rows gives (5 * 10 + 99) / 100 = 1.
    const TCase cases[] = {
        {"SELECT TOP 3 * FROM t", "SELECT * FROM t LIMIT 3"},
        {"select distinct top 2 a from t order by a desc;", "select distinct a from t order by a desc LIMIT 2;"},
        {"SELECT a FROM t WHERE a IN (SELECT TOP 1 b FROM u ORDER BY b)",
         "SELECT a FROM t WHERE a IN (SELECT b FROM u ORDER BY b LIMIT 1)"},
        {"SELECT TOP 10 PERCENT a FROM t ORDER BY a",
         "SELECT a FROM t ORDER BY a LIMIT (SELECT (count(*) * 10 + 99) / 100 FROM (SELECT a FROM t ORDER BY a))"},
        {"SELECT * FROM t WHERE d = #01/02/2000#", "SELECT * FROM t WHERE d = '2000-01-02 00:00:00'"},
        {"SELECT * FROM t WHERE d BETWEEN #2000-1-2# AND #12/31/99 11:30:05 PM#",
         "SELECT * FROM t WHERE d BETWEEN '2000-01-02 00:00:00' AND '1999-12-31 23:30:05'"},
        {"SELECT #13:45#", "SELECT '1899-12-30 13:45:00' AS Expr1000"},
        {"SELECT a & b FROM t", "SELECT access_concat(a, b) AS Expr1000 FROM t"},
        {"SELECT t.a & ', ' & [b c] AS x, c FROM t", "SELECT access_concat(t.a, ', ', [b c]) AS x, c FROM t"},
        {"SELECT a + 1 & 'x' = 'y'", "SELECT access_concat(access_add(a, 1, 'a + 1'), 'x') = 'y' AS Expr1000"},
        {"SELECT UCase(a & b) FROM t WHERE (a & 'x') LIKE 'q%'",
         "SELECT UCase(access_concat(a, b)) AS Expr1000 FROM t WHERE (access_concat(a, 'x')) LIKE 'q%'"},
        {"SELECT f(a, b) & ? FROM t", "SELECT access_concat(f(a, b), ?) AS Expr1000 FROM t"},
        {"SELECT a Mod 3 FROM t", "SELECT access_mod(a, 3, 'a Mod 3') AS Expr1000 FROM t"},
        {"SELECT TOP 2 UCase(a) & '!' FROM t", "SELECT access_concat(UCase(a), '!') AS Expr1000 FROM t LIMIT 2"},
        {"SELECT DISTINCT TOP 5 PERCENT a & b FROM t WHERE d > #1/2/2003#",
         "SELECT DISTINCT access_concat(a, b) AS Expr1000 FROM t WHERE d > '2003-01-02 00:00:00' LIMIT (SELECT "
         "(count(*) * 5 + 99) / 100 FROM (SELECT DISTINCT access_concat(a, b) AS Expr1000 FROM t WHERE d > "
         "'2003-01-02 00:00:00'))"},
        {"SELECT Left(a, 2), RIGHT (a, 1) FROM t LEFT JOIN u ON IsNull(u.x)",
         "SELECT access_left(a, 2) AS Expr1000, access_right (a, 1) AS Expr1001 FROM t LEFT JOIN u ON access_isnull(u.x)"},
        // Operators as Access evaluates them; the expression's text goes along for errors.
        {"SELECT 7 / 2", "SELECT access_div(7, 2, '7 / 2') AS Expr1000"},
        {"SELECT 30--7", "SELECT access_sub(30, -7, '30--7') AS Expr1000"},
        {"SELECT -2 ^ 2, 2 ^ -1", "SELECT access_neg(access_pow(2, 2, '2 ^ 2')) AS Expr1000, access_pow(2, -1, '2 ^ -1') AS Expr1001"},
        {"SELECT a * b + c \\ 2 FROM t",
         "SELECT access_add(access_mul(a, b, 'a * b'), access_idiv(c, 2, 'c \\ 2'), 'a * b + c \\ 2') AS Expr1000 FROM t"},
        {"SELECT #1/1/2017# + 27", "SELECT access_add('2017-01-01 00:00:00', 27, '''2017-01-01 00:00:00'' + 27') AS Expr1000"},
        {"SELECT a FROM t WHERE a Xor b Or c", "SELECT a FROM t WHERE access_xor((a), (b Or c), 'a Xor b Or c')"},
        {"SELECT a Imp b AS x FROM t", "SELECT access_imp((a), (b), 'a Imp b') AS x FROM t"},
        {"SELECT 37 In (23, Null, 45)", "SELECT 37 In (23, 45) AS Expr1000"},
        {"SELECT a FROM t WHERE a ALike 'x[a-c]%'", "SELECT a FROM t WHERE a LIKE 'x[a-c]%'"},
        {"SELECT COUNT(*), t.*, [x], t.a FROM t", "SELECT COUNT(*) AS Expr1000, t.*, [x], t.a FROM t"},
        {"SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE LOCID IN (SELECT LOCID FROM quarex_loc_locreg WHERE "
         "LOCTYPE='ABDBSEP3')",
         "SELECT COUNT(*) AS Expr1000 FROM quarex_loc_S3SNDREG WHERE LOCID IN (SELECT LOCID FROM quarex_loc_locreg WHERE "
         "LOCTYPE='ABDBSEP3')"},
        {"UPDATE t SET a = a * 2 WHERE b = -1", "UPDATE t SET a = access_mul(a, 2, 'a * 2') WHERE b = -1"},
        {"INSERT INTO t (a, b) VALUES (-1, 'x' & 'y')", "INSERT INTO t (a, b) VALUES (-1, access_concat('x', 'y'))"},
        {"TRANSFORM Sum(n) SELECT k FROM t GROUP BY k PIVOT p IN ('a', 'b')",
         "SELECT k, Sum(CASE WHEN (p) = 'a' THEN n END) AS [a], Sum(CASE WHEN (p) = 'b' THEN n END) AS [b] "
         "FROM t GROUP BY k"},
        {"TRANSFORM Count(*) SELECT k, Count(*) AS total FROM t GROUP BY k PIVOT Year(d) IN (2000, 2001)",
         "SELECT k, Count(*) AS total, Count(CASE WHEN (Year(d)) = 2000 THEN 1 END) AS [2000], "
         "Count(CASE WHEN (Year(d)) = 2001 THEN 1 END) AS [2001] FROM t GROUP BY k"},
    };
    // Streaming c.Access names the failing case, since EXPECT_EQ alone shows only the two outputs.
    for (const TCase& c : cases)
        EXPECT_EQ(S(AccessToSQLite(QString::fromUtf8(c.Access))), c.SQLite) << c.Access;
}

// Without PIVOT ... IN, the pivot values come from a callback that runs a DISTINCT query built
// from the statement.
TEST(AccessDialect, CrosstabColumnsComeFromTheData)
{
    // Receives the statement the converter hands to the callback, so the test can check which
    // query would fetch the columns.
    QString asked;
    const QString result = AccessToSQLite(
        QStringLiteral("TRANSFORM Max(v) SELECT k FROM t WHERE v > 0 GROUP BY k ORDER BY k PIVOT c"),
        [&asked](const QString& AStatement) {
            asked = AStatement;
            // A null, a text holding ']' and a number, to cover how each kind of value becomes a
            // condition and a column name.
            return QList<QVariant>{QVariant(), QStringLiteral("x]y"), 3};
        });
    // The query keeps FROM and WHERE, drops GROUP BY and the outer ORDER BY, and sorts by its only
    // column.
    EXPECT_EQ(S(asked), "SELECT DISTINCT c FROM t WHERE v > 0 ORDER BY 1");
    // A null gives an IS NULL test and the column [<>]. 'x]y' stays a quoted literal, while its
    // bracketed name doubles the ']'. The number 3 is compared unquoted. The columns follow the
    // callback's order.
    EXPECT_EQ(S(result), "SELECT k, Max(CASE WHEN (c) IS NULL THEN v END) AS [<>], "
                         "Max(CASE WHEN (c) = 'x]y' THEN v END) AS [x]]y], Max(CASE WHEN (c) = 3 THEN v END) AS [3] "
                         "FROM t WHERE v > 0 GROUP BY k ORDER BY k");
}

TEST(AccessDialect, StatementsWithoutAccessFormsStayAsTheyAre)
{
    // Quotes, brackets, comments and SQLite's own || shield &, TOP and # from rewriting. Runs of
    // spaces and a trailing newline must also survive.
    const char* const statements[] = {
        "SELECT * FROM quarex_sys_loctypes ORDER BY gen_desc",
        "SELECT a, b FROM quarex_loc_S3SNDREG WHERE LOCID IN (SELECT LOCID FROM quarex_loc_locreg WHERE "
        "LOCTYPE='ABDBSEP3')",
        "CREATE TABLE t (a INTEGER DEFAULT -1, b TEXT CHECK (b <> 'x' || 'y'))",
        "ALTER TABLE quarex_loc_S3SNDREG DROP COLUMN MBERICHT",
        "UPDATE quarex_sys_loctypes SET gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' WHERE gen_desc='ABDBSEP3'",
        "INSERT INTO t (a, b) VALUES (?, ?)",
        "SELECT 'a & b' AS p, \"x & y\", [c & d], a || b AS q, 'TOP 3' AS r, '#1/1/2000#' AS s FROM t -- TOP & # here\n",
        "SELECT a /* & TOP 1 */ FROM t",
        "SELECT  *  FROM t WHERE 1=2",
        "",
    };
    // Compared character for character, so any normalising of whitespace or case would fail here.
    for (const char* statement : statements)
        EXPECT_EQ(S(AccessToSQLite(QString::fromUtf8(statement))), statement);
}

TEST(AccessDialect, MalformedFormsAreRefusedWithTheirName)
{
    // The second member is text the error message must contain. It is either the form's name or
    // the malformed literal as written; an unclosed # literal runs to the end of the statement.
    const TCase cases[] = {
        {"SELECT TOP x a FROM t", "TOP"},
        {"SELECT TOP 1.5 a FROM t", "TOP"},
        {"SELECT * FROM t WHERE d = #2000-13-01#", "#2000-13-01#"},
        {"SELECT * FROM t WHERE d = #31/31/2000#", "#31/31/2000#"},
        {"SELECT * FROM t WHERE d = #1/1/2000", "#1/1/2000"},
        {"SELECT a & FROM t", "&"},
        {"TRANSFORM Sum(n) SELECT k FROM t GROUP BY k", "PIVOT"},
        {"TRANSFORM n SELECT k FROM t GROUP BY k PIVOT p IN (1)", "Aggregatfunktion"},
        {"TRANSFORM Sum(n) SELECT k FROM t GROUP BY k PIVOT p", "PIVOT ... IN"},
    };
    // Each case must throw EGeneralDBError; any other exception type escapes the loop and fails
    // the whole test.
    for (const TCase& c : cases) {
        try {
            AccessToSQLite(QString::fromUtf8(c.Access));
            // Reached only when the conversion returned normally, so a statement accepted by
            // mistake is reported with its text.
            ADD_FAILURE() << "accepted: " << c.Access;
        } catch (const EGeneralDBError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.SQLite))) << c.Access << ": " << S(e.Message());
            // The message must also quote the whole input statement, not just the offending form.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Access))) << "names the statement: " << c.Access;
        }
    }
}
