// Access SQL through the data layer: a query on an Access connection reads
// the dialect and the Access functions, an SQLite connection does not; and a
// streamed query hands its rows one by one, converted like an opened one.
#include "GeneralDBTestSupport.h"

#include "generaldb/ADOAccessProvider.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

using namespace gdbtest;

namespace {

QString AccessConnection(const std::filesystem::path& AFile)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(QString::fromStdString(AFile.string()));
}

// The first column of every row of a statement, as text.
QStringList Column(TGeneralDB& ADB, const QString& AStatement)
{
    QStringList values;
    ADB.Query()->SQL().SetText(AStatement);
    ADB.Query()->Stream({}, [&values](const std::vector<Variant>& ARow) { values << ARow.at(0).toString(); });
    return values;
}

}  // namespace

TEST(AccessSql, AnAccessConnectionReadsTheDialectAndItsFunctions)
{
    testsupport::TempDir dir;
    TGeneralDB db;
    db.DBOpen(AccessConnection(dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"))));
    EXPECT_EQ(Column(db, QStringLiteral("SELECT TOP 2 UCase(GEN_DESC) & '!' FROM quarex_sys_loctypes ORDER BY GEN_DESC")),
              (QStringList{QStringLiteral("ABDBSEP3!"), QStringLiteral("GWMESS!")}));
    // Every date is before 2100, none before 1800: the literals compare as dates.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT count(*) FROM quarex_loc_S3SNDREG WHERE BOHRDATUM < #1/1/2100#")),
              Column(db, QStringLiteral("SELECT count(BOHRDATUM) FROM quarex_loc_S3SNDREG")));
    EXPECT_EQ(Column(db, QStringLiteral("SELECT count(*) FROM quarex_loc_S3SNDREG WHERE BOHRDATUM < #12/31/1799 23:59#")),
              QStringList{QStringLiteral("0")});
    // The rewritten statement reached the engine through ExecSQL too.
    EXPECT_NO_THROW(db.QUERY_ExecSQL(QStringLiteral("UPDATE quarex_sys_loctypes SET GEN_NAME = GEN_NAME & '' WHERE "
                                                    "Left(GEN_DESC, 1) = 'Z'")));
    db.DBClose();
}

TEST(AccessSql, AnSQLiteConnectionKeepsSQLiteMeanings)
{
    TOpenDB open;
    // "&" stays SQLite's bitwise and; no Access functions there.
    EXPECT_EQ(Column(open.DB, QStringLiteral("SELECT 6 & 3")), QStringList{QStringLiteral("2")});
    EXPECT_THROW(Column(open.DB, QStringLiteral("SELECT UCase('a')")), EGeneralDBError);
}

TEST(AccessSql, StreamHandsRowsOneByOneAndKeepsThoseBeforeAnError)
{
    TOpenDB open;
    open.DB.QUERY_ExecSQL(QStringLiteral("CREATE TABLE t (n INTEGER, d DATETIME, b BOOLEAN)"));
    open.DB.QUERY_ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, '2024-03-05 14:07:09', 1), (2, NULL, 0), (3, 'x', 1)"));
    TADOQuery* query = open.DB.Query();
    QStringList names;
    std::vector<std::vector<Variant>> rows;
    query->SQL().SetText(QStringLiteral("SELECT n, d, b FROM t ORDER BY n"));
    query->Stream([&names](const QStringList& ANames) { names = ANames; },
                  [&rows](const std::vector<Variant>& ARow) { rows.push_back(ARow); });
    EXPECT_EQ(names, (QStringList{QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("b")}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_EQ(rows[2][1].toString(), QStringLiteral("x"));
    EXPECT_EQ(rows[0][2].typeId(), QMetaType::Bool);
    EXPECT_FALSE(query->Active());

    // An error on the third row: two rows were handed, then the error.
    rows.clear();
    query->SQL().SetText(QStringLiteral("SELECT CASE WHEN n > 2 THEN json('{') ELSE n END FROM t"));
    EXPECT_THROW(query->Stream({}, [&rows](const std::vector<Variant>& ARow) { rows.push_back(ARow); }), EGeneralDBError);
    EXPECT_EQ(rows.size(), 2u);

    // An empty statement is refused before it reaches the engine.
    query->SQL().SetText(QStringLiteral("  "));
    EXPECT_THROW(query->Stream({}, [](const std::vector<Variant>&) {}), EGeneralDBError);
    EXPECT_THROW(query->ExecSQL(), EGeneralDBError);
}
