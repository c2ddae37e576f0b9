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
        {"SELECT #13:45#", "SELECT '1899-12-30 13:45:00'"},
        {"SELECT a & b FROM t", "SELECT access_concat(a, b) FROM t"},
        {"SELECT t.a & ', ' & [b c] AS x, c FROM t", "SELECT access_concat(t.a, ', ', [b c]) AS x, c FROM t"},
        {"SELECT a + 1 & 'x' = 'y'", "SELECT access_concat(a + 1, 'x') = 'y'"},
        {"SELECT UCase(a & b) FROM t WHERE (a & 'x') LIKE 'q%'",
         "SELECT UCase(access_concat(a, b)) FROM t WHERE (access_concat(a, 'x')) LIKE 'q%'"},
        {"SELECT f(a, b) & ? FROM t", "SELECT access_concat(f(a, b), ?) FROM t"},
        {"SELECT a Mod 3 FROM t", "SELECT a % 3 FROM t"},
        {"SELECT TOP 2 UCase(a) & '!' FROM t", "SELECT access_concat(UCase(a), '!') FROM t LIMIT 2"},
        {"SELECT DISTINCT TOP 5 PERCENT a & b FROM t WHERE d > #1/2/2003#",
         "SELECT DISTINCT access_concat(a, b) FROM t WHERE d > '2003-01-02 00:00:00' LIMIT (SELECT (count(*) * 5 + 99) "
         "/ 100 FROM (SELECT DISTINCT access_concat(a, b) FROM t WHERE d > '2003-01-02 00:00:00'))"},
        {"SELECT Left(a, 2), RIGHT (a, 1) FROM t LEFT JOIN u ON IsNull(u.x)",
         "SELECT access_left(a, 2), access_right (a, 1) FROM t LEFT JOIN u ON access_isnull(u.x)"},
        {"TRANSFORM Sum(n) SELECT k FROM t GROUP BY k PIVOT p IN ('a', 'b')",
         "SELECT k, Sum(CASE WHEN (p) = 'a' THEN n END) AS [a], Sum(CASE WHEN (p) = 'b' THEN n END) AS [b] "
         "FROM t GROUP BY k"},
        {"TRANSFORM Count(*) SELECT k, Count(*) AS total FROM t GROUP BY k PIVOT Year(d) IN (2000, 2001)",
         "SELECT k, Count(*) AS total, Count(CASE WHEN (Year(d)) = 2000 THEN 1 END) AS [2000], "
         "Count(CASE WHEN (Year(d)) = 2001 THEN 1 END) AS [2001] FROM t GROUP BY k"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(S(AccessToSQLite(QString::fromUtf8(c.Access))), c.SQLite) << c.Access;
}

TEST(AccessDialect, CrosstabColumnsComeFromTheData)
{
    QString asked;
    const QString result = AccessToSQLite(
        QStringLiteral("TRANSFORM Max(v) SELECT k FROM t WHERE v > 0 GROUP BY k ORDER BY k PIVOT c"),
        [&asked](const QString& AStatement) {
            asked = AStatement;
            return QList<QVariant>{QVariant(), QStringLiteral("x]y"), 3};
        });
    EXPECT_EQ(S(asked), "SELECT DISTINCT c FROM t WHERE v > 0 ORDER BY 1");
    EXPECT_EQ(S(result), "SELECT k, Max(CASE WHEN (c) IS NULL THEN v END) AS [<>], "
                         "Max(CASE WHEN (c) = 'x]y' THEN v END) AS [x]]y], Max(CASE WHEN (c) = 3 THEN v END) AS [3] "
                         "FROM t WHERE v > 0 GROUP BY k ORDER BY k");
}

TEST(AccessDialect, StatementsWithoutAccessFormsStayAsTheyAre)
{
    const char* const statements[] = {
        "SELECT * FROM quarex_sys_loctypes ORDER BY gen_desc",
        "SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE LOCID IN (SELECT LOCID FROM quarex_loc_locreg WHERE "
        "LOCTYPE='ABDBSEP3')",
        "ALTER TABLE quarex_loc_S3SNDREG DROP COLUMN MBERICHT",
        "UPDATE quarex_sys_loctypes SET gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' WHERE gen_desc='ABDBSEP3'",
        "INSERT INTO t (a, b) VALUES (?, ?)",
        "SELECT 'a & b', \"x & y\", [c & d], a || b, 'TOP 3', '#1/1/2000#' FROM t -- TOP & # here\n",
        "SELECT a /* & TOP 1 */ FROM t",
        "SELECT  *  FROM t WHERE 1=2",
        "",
    };
    for (const char* statement : statements)
        EXPECT_EQ(S(AccessToSQLite(QString::fromUtf8(statement))), statement);
}

TEST(AccessDialect, MalformedFormsAreRefusedWithTheirName)
{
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
    for (const TCase& c : cases) {
        try {
            AccessToSQLite(QString::fromUtf8(c.Access));
            ADD_FAILURE() << "accepted: " << c.Access;
        } catch (const EGeneralDBError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.SQLite))) << c.Access << ": " << S(e.Message());
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Access))) << "names the statement: " << c.Access;
        }
    }
}
