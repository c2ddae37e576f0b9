// The table browser on copies of real Access files: the table list with counts,
// linked tables and saved queries; structure; the row window (blocks, bounded
// cache, order, filter, find, cancel); Access SQL; writes in one transaction;
// CSV and SQLite export.
#include "GeneralDBTestSupport.h"
#include "generaldb/GeneralDB.h"
#include "generaldb/TableBrowser.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using testsupport::SharedFile;
using testsupport::TempDir;

QString AccessConnection(const std::filesystem::path& AFile)
{
    const QString path = QString::fromStdString(AFile.string());
    return path.endsWith(QLatin1String(".accdb"))
               ? QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1").arg(path)
               : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
}

class TableBrowser : public ::testing::Test {
protected:
    void Open(const std::string& ASample)
    {
        DB.DBOpen(AccessConnection(Temp.Copy(SharedFile(ASample))));
        Browser = std::make_unique<TTableBrowser>(DB.ADOConnection());
    }
    // A table "big" of ARows rows (id, txt, val) in a copy of an empty sample.
    void OpenWithRows(int ARows)
    {
        Open("jet-samples/delColTestV2000.mdb");
        DB.QUERY_ExecSQL(QStringLiteral("CREATE TABLE big (id INTEGER, txt VARCHAR(20), val DOUBLE)"));
        DB.QUERY_ExecSQL(QStringLiteral("INSERT INTO big (id, txt, val) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                        "SELECT i + 1 FROM n WHERE i < %1) SELECT i, 'Zeile ' || i, i * 0.5 FROM n")
                             .arg(ARows - 1));
    }
    QStringList Texts(TRowWindow& AWindow, int AColumn)
    {
        QStringList texts;
        for (qint64 r = 0; r < AWindow.RowCount(); ++r)
            texts << AWindow.Value(r, AColumn).toString();
        return texts;
    }

    TempDir Temp;
    TGeneralDB DB;
    std::unique_ptr<TTableBrowser> Browser;
};

TEST_F(TableBrowser, ListsTablesWithCountsAndMarksSavedQueriesAndLinkedTables)
{
    Open("jet-samples/queryTestV2007.accdb");
    QStringList tables, queries;
    for (const TBrowserTable& t : Browser->Tables()) {
        if (t.Kind == TBrowserTable::Table) {
            tables << QStringLiteral("%1=%2").arg(t.Name).arg(t.Rows);
        } else {
            EXPECT_EQ(t.Kind, TBrowserTable::SavedQuery) << t.Name.toStdString();
            queries << t.Name;
        }
    }
    for (const char* table : {"Table1=0", "Table2=0", "Table3=0"})
        EXPECT_TRUE(tables.contains(QString::fromUtf8(table))) << tables.join(' ').toStdString();
    EXPECT_TRUE(queries.contains(QStringLiteral("SelectQuery"))) << queries.join(' ').toStdString();
    EXPECT_TRUE(queries.contains(QStringLiteral("UpdateQuery")));

    Open("jet-samples/linkerTestV2007.accdb");
    const QList<TBrowserTable> linked = Browser->Tables();
    const auto it = std::find_if(linked.begin(), linked.end(), [](const auto& t) { return t.Name == "Table2"; });
    ASSERT_NE(it, linked.end());
    EXPECT_EQ(it->Kind, TBrowserTable::LinkedTable);
    EXPECT_TRUE(it->Source.contains(QStringLiteral("linkeeTest.accdb"))) << it->Source.toStdString();
    EXPECT_EQ(it->Rows, -1);
}

TEST_F(TableBrowser, StructureShowsTypesAndKey)
{
    OpenWithRows(3);
    DB.QUERY_ExecSQL(QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON big (id)"));
    const QList<TBrowserColumn> columns = Browser->Columns(QStringLiteral("big"));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].Name, "id");
    EXPECT_EQ(columns[1].Type, "VARCHAR(20)");
    EXPECT_EQ(columns[2].Type, "DOUBLE");
    EXPECT_TRUE(columns[0].Key);
    EXPECT_FALSE(columns[1].Key);
    EXPECT_EQ(Browser->RowKey(QStringLiteral("big")), QStringList{QStringLiteral("id")});
    EXPECT_EQ(Browser->RowKey(QStringLiteral("Table1")).size(), 4) << "no key: every column";
}

TEST_F(TableBrowser, RowWindowReadsBlocksAndKeepsItsCacheBounded)
{
    const int rows = TRowWindow::BlockRows * (TRowWindow::MaxBlocks + 8) + 17;
    OpenWithRows(rows);
    auto window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"));
    EXPECT_EQ(window->ColumnNames(), (QStringList{"id", "txt", "val"}));
    EXPECT_EQ(window->RowCount(), rows);
    // Forward, backward and a jump: each row where it belongs.
    for (qint64 r : {qint64(0), qint64(rows - 1), qint64(300), qint64(5), qint64(rows / 2), qint64(rows / 2 + 1)})
        EXPECT_EQ(window->Value(r, 0).toLongLong(), r) << r;
    for (qint64 r = 0; r < rows; ++r)
        ASSERT_EQ(window->Value(r, 1).toString(), QStringLiteral("Zeile %1").arg(r));
    EXPECT_LE(window->CachedRows(), TRowWindow::BlockRows * TRowWindow::MaxBlocks);
    EXPECT_FALSE(window->Value(rows, 0).isValid()) << "beyond the end";
}

TEST_F(TableBrowser, OrderFilterAndFind)
{
    OpenWithRows(600);
    auto sorted = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), QString(), {}, QStringLiteral("id"), true);
    EXPECT_EQ(sorted->Value(0, 0).toInt(), 599);
    EXPECT_EQ(sorted->Value(599, 0).toInt(), 0);
    auto filtered = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), QStringLiteral("\"txt\" LIKE ?"),
                                         {QStringLiteral("%zeile 5_")});
    EXPECT_EQ(Texts(*filtered, 0), (QStringList{"50", "51", "52", "53", "54", "55", "56", "57", "58", "59"}));
    EXPECT_EQ(filtered->Find(QStringLiteral("ZEILE 57"), 0), 7);
    EXPECT_EQ(filtered->Find(QStringLiteral("Zeile 5"), 9), 9);
    EXPECT_EQ(filtered->Find(QStringLiteral("Zeile 51"), 3), 1) << "wraps to the start";
    EXPECT_EQ(filtered->Find(QStringLiteral("nirgends"), 0), -1);
    EXPECT_EQ(filtered->Find(QStringLiteral("100%"), 0), -1) << "% is no wildcard";
}

TEST_F(TableBrowser, AccessSQLRunsAndBadStatementsSayWhy)
{
    OpenWithRows(20);
    auto top = TRowWindow::FromAccessSQL(DB.ADOConnection(), QStringLiteral("SELECT TOP 3 id, txt & '!' AS t FROM big ORDER BY id DESC;"));
    EXPECT_EQ(top->ColumnNames(), (QStringList{"id", "t"}));
    EXPECT_EQ(Texts(*top, 1), (QStringList{"Zeile 19!", "Zeile 18!", "Zeile 17!"}));

    struct TCase {
        const char* Statement;
        const char* Says;
    };
    const TCase cases[] = {
        {"SELECT nix FROM big", "nix"},
        {"DELETE FROM big", "SELECT"},
        {"SELECT 1; SELECT 2", "Anweisung"},
    };
    for (const TCase& c : cases) {
        try {
            TRowWindow::FromAccessSQL(DB.ADOConnection(), QString::fromUtf8(c.Statement));
            ADD_FAILURE() << c.Statement;
        } catch (const EGeneralDBError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << c.Statement << ": " << e.Message().toStdString();
        }
    }
}

TEST_F(TableBrowser, TellsReadingFromWritingStatements)
{
    OpenWithRows(2);
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM big", true},          {"select top 1 * from big;", true},
        {"UPDATE big SET val = 1", false},    {"DELETE FROM big", false},
        {"CREATE TABLE x (a INTEGER)", false}, {"ALTER TABLE big DROP COLUMN val", false},
        {"BEGIN", false},                     {"", false},
        {"SELEKT 1", false},                  {"SELECT nix FROM big", true},
    };
    for (const auto& [statement, readOnly] : cases)
        EXPECT_EQ(Browser->IsReadOnlyStatement(QString::fromUtf8(statement)), readOnly) << statement;
}

TEST_F(TableBrowser, EditsAreOneTransactionEachAndRefuseAmbiguousRows)
{
    OpenWithRows(3);
    auto key = [](int AId) { return QHash<QString, QVariant>{{QStringLiteral("id"), AId}}; };
    Browser->UpdateCell(QStringLiteral("big"), key(1), QStringLiteral("txt"), QStringLiteral("geändert"));
    Browser->InsertRow(QStringLiteral("big"), {{QStringLiteral("id"), 7}, {QStringLiteral("txt"), QStringLiteral("neu")}});
    Browser->DeleteRows(QStringLiteral("big"), {key(0)});
    auto window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), QString(), {}, QStringLiteral("id"));
    EXPECT_EQ(Texts(*window, 1), (QStringList{"geändert", "Zeile 2", "neu"}));

    // Two rows alike: a change by that key would hit both, so nothing changes.
    Browser->InsertRow(QStringLiteral("big"), {{QStringLiteral("id"), 7}, {QStringLiteral("txt"), QStringLiteral("neu")}});
    EXPECT_THROW(Browser->UpdateCell(QStringLiteral("big"), key(7), QStringLiteral("txt"), QStringLiteral("x")),
                 EGeneralDBError);
    // A delete of several rows is all or nothing: the second key finds no row.
    EXPECT_THROW(Browser->DeleteRows(QStringLiteral("big"), {key(2), key(99)}), EGeneralDBError);
    window->Reset();
    window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), QString(), {}, QStringLiteral("id"));
    EXPECT_EQ(Texts(*window, 1), (QStringList{"geändert", "Zeile 2", "neu", "neu"}));
    // The engine's refusal comes back as it is: a text too long for the column.
    EXPECT_THROW(Browser->UpdateCell(QStringLiteral("big"), key(2), QStringLiteral("txt"), QString(30, QLatin1Char('x'))),
                 EGeneralDBError);
    EXPECT_EQ(Browser->ExecuteWrite(QStringLiteral("UPDATE big SET val = 1 WHERE id = 7")), 2);
}

TEST_F(TableBrowser, ARunningStatementCanBeCancelled)
{
    OpenWithRows(2000);
    auto window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), QString(), {}, QStringLiteral("txt"));
    int asked = 0;
    window->OnProgress = [&asked] { return ++asked >= 1; };
    EXPECT_THROW(window->Value(1500, 0), EStatementCancelled);
    EXPECT_GE(asked, 1);
    window->OnProgress = {};
    EXPECT_EQ(window->Value(0, 1).toString(), QStringLiteral("Zeile 0")) << "usable after a cancel";
}

TEST_F(TableBrowser, ExportsCSVWithOrWithoutBomAndIntoSQLite)
{
    OpenWithRows(3);
    DB.QUERY_ExecSQL(QStringLiteral("UPDATE big SET txt = 'a;\"b\"' WHERE id = 1"));
    auto window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"));
    const QString csv = QString::fromStdString((Temp.path() / "big.csv").string());
    for (bool bom : {false, true}) {
        EXPECT_EQ(ExportCSV(*window, csv, QLatin1Char(';'), bom), 3);
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), bom);
        EXPECT_EQ(bytes.mid(bom ? 3 : 0), QByteArray("id;txt;val\r\n0;Zeile 0;0\r\n1;\"a;\"\"b\"\"\";0.5\r\n2;Zeile 2;1\r\n"));
    }
    const QString sqlite = QString::fromStdString((Temp.path() / "export.sqlite").string());
    EXPECT_EQ(ExportSQLite(*window, sqlite, QStringLiteral("big"), {"INTEGER", "TEXT", "REAL"}), 3);
    EXPECT_THROW(ExportSQLite(*window, sqlite, QStringLiteral("big")), Exception) << "an existing table is kept";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check-export"));
        db.setDatabaseName(sqlite);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*), SUM(val), MAX(txt) FROM big")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 3);
        EXPECT_DOUBLE_EQ(query.value(1).toDouble(), 1.5);
        EXPECT_EQ(query.value(2).toString(), QStringLiteral("a;\"b\""));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check-export"));
}

}  // namespace

namespace {

TEST_F(TableBrowser, FilterTextsSelectTheRowsTheySay)
{
    OpenWithRows(30);
    DB.QUERY_ExecSQL(QStringLiteral("UPDATE big SET txt = NULL WHERE id = 3"));
    DB.QUERY_ExecSQL(QStringLiteral("UPDATE big SET txt = '50% _x' WHERE id = 4"));
    struct TCase {
        const char* Column;
        const char* Text;
        qint64 Rows;
    };
    const TCase cases[] = {
        {"id", "", 30},         {"id", "=7", 1},          {"id", ">= 25", 5},     {"id", "<>0", 29},
        {"val", "<1,5", 3},     {"txt", "NULL", 1},       {"txt", "not null", 29}, {"txt", "zeile 2", 11},
        {"txt", "50%", 1},      {"txt", "_x", 1},         {"id", "2", 12},
    };
    for (const TCase& c : cases) {
        QList<QVariant> values;
        const QString where = FilterCondition(QString::fromUtf8(c.Column), QString::fromUtf8(c.Text), values);
        auto window = TRowWindow::ForTable(DB.ADOConnection(), QStringLiteral("big"), where, values);
        EXPECT_EQ(window->RowCount(), c.Rows) << c.Column << " " << c.Text << ": " << where.toStdString();
    }
}

TEST_F(TableBrowser, CellTextsBecomeValuesOfTheColumnsType)
{
    struct TCase {
        const char* Type;
        const char* Text;
        QVariant Value;  // invalid: refused
    };
    const TCase cases[] = {
        {"INTEGER", "42", qlonglong(42)},  {"SMALLINT", "x", QVariant()},   {"DOUBLE", "1,5", 1.5},
        {"CURRENCY", "2.25", 2.25},        {"DOUBLE", "eins", QVariant()},  {"BOOLEAN", "ja", 1},
        {"BOOLEAN", "False", 0},           {"BOOLEAN", "vielleicht", QVariant()},
        {"VARCHAR(20)", " a ", QStringLiteral(" a ")},
    };
    for (const TCase& c : cases) {
        QString error;
        const QVariant value = ValueForColumn(QString::fromUtf8(c.Type), QString::fromUtf8(c.Text), error);
        EXPECT_EQ(value.isValid(), c.Value.isValid()) << c.Type << " " << c.Text;
        EXPECT_EQ(error.isEmpty(), c.Value.isValid()) << c.Type << " " << c.Text;
        if (c.Value.isValid())
            EXPECT_EQ(value.toString(), c.Value.toString()) << c.Type << " " << c.Text;
    }
    QString error;
    EXPECT_TRUE(ValueForColumn(QStringLiteral("INTEGER"), QString(), error).isNull()) << "empty is NULL";
}

TEST_F(TableBrowser, AQueryResultSortsByAnyOfItsColumns)
{
    OpenWithRows(5);
    auto result = TRowWindow::FromAccessSQL(DB.ADOConnection(), QStringLiteral("SELECT id, -val AS neg FROM big"));
    auto sorted = TRowWindow::Ordered(*result, 1, false);
    EXPECT_EQ(Texts(*sorted, 0), (QStringList{"4", "3", "2", "1", "0"}));
}

}  // namespace

namespace {

// Every shared Access file: its table list, and of each table the structure,
// the count and the first and last rows; every failure named.
TEST(TableBrowserSamples, EverySharedFileListsItsTablesAndShowsTheirRows)
{
    QStringList failures;
    int tables = 0;
    for (const auto& sample : testsupport::SharedAccessFiles()) {
        TempDir temp;
        const QString name = QString::fromStdString(sample.filename().string());
        try {
            TGeneralDB db;
            db.DBOpen(AccessConnection(temp.Copy(sample)));
            TTableBrowser browser(db.ADOConnection());
            for (const TBrowserTable& table : browser.Tables()) {
                if (table.Kind != TBrowserTable::Table)
                    continue;
                ++tables;
                try {
                    const QList<TBrowserColumn> columns = browser.Columns(table.Name);
                    auto window = TRowWindow::ForTable(db.ADOConnection(), table.Name);
                    if (window->ColumnNames().size() != columns.size())
                        failures << QStringLiteral("%1/%2: %3 columns in the rows, %4 in the structure")
                                        .arg(name, table.Name)
                                        .arg(window->ColumnNames().size())
                                        .arg(columns.size());
                    if (window->RowCount() != table.Rows)
                        failures << QStringLiteral("%1/%2: counted %3, listed %4")
                                        .arg(name, table.Name)
                                        .arg(window->RowCount())
                                        .arg(table.Rows);
                    if (table.Rows > 0 && (window->Row(0).isEmpty() || window->Row(table.Rows - 1).isEmpty()))
                        failures << QStringLiteral("%1/%2: first or last row missing").arg(name, table.Name);
                } catch (const Exception& e) {
                    failures << QStringLiteral("%1/%2: %3").arg(name, table.Name, e.Message());
                }
            }
        } catch (const Exception& e) {
            failures << QStringLiteral("%1: %2").arg(name, e.Message());
        }
    }
    EXPECT_GT(tables, 40);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
