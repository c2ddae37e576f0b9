// The analyser store operations on an SQLite store file: preparing the
// configuration and result tables and loading the configured databases, and
// the object type report written from a builder-made geo database.
#include "analyser/Obj_DBAnalyser.h"
#include "analyser/Obj_DatabaseConfig.h"
#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Each test gets its own temporary folder holding an empty store file, and SetUp connects the
// fixture's analyser A to that file.
class AnalyserStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreFile = QString::fromStdString((Dir.path() / "store.sqlite").string());
        QFile file(StoreFile);  // an empty file is an empty SQLite database
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The store is connected but Open is not called, so a test can prepare tables first, as
        // OpenAddsMissingColumnsAndKeepsTheRows does.
        A.AnalyserDB->DBOpen(TQuarexDemoBuilder::SQLiteConnection(StoreFile));
    }
    // Runs AStatement on the store and returns one string per row with the columns joined by ";",
    // e.g. "Ergebnis_I1;Ergebnis".
    QStringList Rows(const QString& AStatement)
    {
        TStringList list;
        A.AnalyserDB->FIELD_GetList(AStatement, S(";"), &list);
        return list.ToStringList();
    }
    QStringList Columns(const QString& ATable)
    {
        TStringList list;
        A.AnalyserDB->TABLE_GetFields(ATable, &list);
        return list.ToStringList();
    }
    // Opens a builder-made geo database in the reader and lists its object types.
    void OpenGeoDatabase()
    {
        const QString file = QString::fromStdString((Dir.path() / "geo.sqlite").string());
        TQuarexDemoBuilder::CreateSQLiteFile(file, TQuarexDemoOptions{1, 30, TQuarexDemoVariant::Level2});
        GeoConnection = TQuarexDemoBuilder::SQLiteConnection(file);
        A.QuarexDB->OpenDB(GeoConnection, QString());
        A.QuarexDB->GetLocTypes();
    }
    // Lists the reader's object types in the same "type;name;opt;count" form as the report rows,
    // so the two can be compared directly. The static_cast takes each entry of Objekttypen to be a
    // TQX_Objekttyp.
    QStringList ReaderTypes() const
    {
        QStringList types;
        for (int i = 0; i < A.QuarexDB->Objekttypen()->Count(); ++i) {
            auto* t = static_cast<TQX_Objekttyp*>(A.QuarexDB->Objekttypen()->At(i));
            types << S("%1;%2;%3;%4").arg(t->ObjTyp(), t->ObjName()).arg(t->ObjOpt()).arg(t->ObjCount());
        }
        return types;
    }

    testsupport::TempDir Dir;
    QString StoreFile;
    QString GeoConnection;
    // A is declared after Dir, so A is destroyed first and its connections end before the
    // temporary folder is removed.
    TDB_Analyser A;
};

TEST_F(AnalyserStoreTest, OpenOnAnEmptyStoreCreatesBothTablesWithTheirIndexes)
{
    // On an empty store, Open creates _Datenbank and Ergebnis with these columns and one index
    // each, and it loads no configuration.
    A.Open();
    EXPECT_EQ(A.DBConnections()->Count(), 0);
    EXPECT_EQ(Columns(S("_Datenbank")), (QStringList{S("IDENT"), S("DBConnect"), S("SVZTable"), S("DBOwner"), S("DBName")}));
    EXPECT_EQ(Columns(S("Ergebnis")), (QStringList{S("IDENT"), S("Ergebnis"), S("Anzahl")}));
    // The index names are sorted by SQLite's byte order, where "E" (69) comes before "_" (95), so
    // Ergebnis_I1 is listed first.
    EXPECT_EQ(Rows(S("SELECT name, tbl_name FROM sqlite_master WHERE type='index' ORDER BY name")),
              (QStringList{S("Ergebnis_I1;Ergebnis"), S("_Datenbank_I1;_Datenbank")}));
}

TEST_F(AnalyserStoreTest, OpenLoadsTheConfiguredDatabasesByIdent)
{
    A.Open();
    // The rows are inserted with idents in descending order, so the checks below show that Open
    // loads them by IDENT.
    A.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO _Datenbank (IDENT, DBConnect, DBName) VALUES (2, 'zwei.mdb', 'Zwei')"));
    A.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO _Datenbank (IDENT, DBConnect, DBName) VALUES (1, 'eins.mdb', 'Eins')"));

    // A second analyser on the same file sees only what A wrote to the store, not A's loaded list.
    TDB_Analyser other;
    other.AnalyserDB->DBOpen(TQuarexDemoBuilder::SQLiteConnection(StoreFile));
    other.Open();
    ASSERT_EQ(other.DBConnections()->Count(), 2);
    auto* first = dynamic_cast<TCA_DatabaseConfig*>(other.DBConnections()->At(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Ident(), 1);
    EXPECT_EQ(first->DBConnect(), S("eins.mdb"));
    EXPECT_EQ(first->DBName(), S("Eins"));
    EXPECT_TRUE(first->SVZTable().isEmpty());
    // The generic property lookup by column name gives the same ident as the typed accessor would.
    EXPECT_EQ(other.DBConnections()->At(1)->GetPropertyByName(S("IDENT")).toInt(), 2);

    // A second Open appends the rows again.
    other.Open();
    EXPECT_EQ(other.DBConnections()->Count(), 4);
    other.AnalyserDB->DBClose();
}

TEST_F(AnalyserStoreTest, OpenAddsMissingColumnsAndKeepsTheRows)
{
    // The store holds a _Datenbank table without DBName that has one row, and no Ergebnis table.
    // Open must add the column, keep the row and create Ergebnis.
    A.AnalyserDB->QUERY_ExecSQL(S("CREATE TABLE _Datenbank (IDENT INTEGER, DBConnect VARCHAR(255), SVZTable VARCHAR(50), "
                                  "DBOwner VARCHAR(50))"));
    A.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO _Datenbank (IDENT, DBConnect) VALUES (5, 'alt.mdb')"));
    A.Open();
    EXPECT_TRUE(Columns(S("_Datenbank")).contains(S("DBName")));
    ASSERT_EQ(A.DBConnections()->Count(), 1);
    EXPECT_EQ(static_cast<TCA_DatabaseConfig*>(A.DBConnections()->At(0))->DBConnect(), S("alt.mdb"));
    EXPECT_TRUE(A.AnalyserDB->TABLE_Exist(S("Ergebnis")));
}

TEST(AnalyserStoreUnconnected, OpenReportsTheAccessErrorAndLoadsNothing)
{
    TDB_Analyser a;
    // Without DBOpen the store access fails inside Open, and the exception reaches the caller with
    // the configuration list still empty.
    EXPECT_THROW(a.Open(), EGeneralDBError);
    EXPECT_EQ(a.DBConnections()->Count(), 0);
}

TEST_F(AnalyserStoreTest, ReportHoldsOneRowPerObjectTypeWithItsDescriptor)
{
    OpenGeoDatabase();
    const QStringList before = ReaderTypes();
    ASSERT_GE(before.size(), 4);

    A.CreateTab4Report(S("Objektarten"));

    EXPECT_EQ(Columns(S("Objektarten")), (QStringList{S("gen_desc"), S("gen_name"), S("gen_opt"), S("objcount")}));
    QStringList expected = before;
    // The report is read back ordered by gen_desc, so a sorted copy is compared. The reader's own
    // list is then checked against the unsorted original.
    expected.sort();
    EXPECT_EQ(Rows(S("SELECT gen_desc, gen_name, gen_opt, objcount FROM Objektarten ORDER BY gen_desc")), expected);
    EXPECT_EQ(ReaderTypes(), before) << "the reader's object types stay as they were";
    EXPECT_EQ(Rows(S("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Objektarten'")),
              QStringList{S("Objektarten_I1")});

    // The reader goes on working with its descriptors.
    A.QuarexDB->GetLocTables(S("ABDBSEP3"), false);
    ASSERT_NE(A.QuarexDB->ObjektTabellen(), nullptr);
    EXPECT_EQ(A.QuarexDB->ObjektTabellen()->Count(), 3);
    A.QuarexDB->DBClose();
}

TEST_F(AnalyserStoreTest, ASecondReportReplacesTheRowsOfAnExistingTable)
{
    OpenGeoDatabase();
    // A table already exists with an extra column "notiz" and a foreign row 'ALT'. Two reports
    // must keep the column, drop the foreign row and leave one row per object type, not two.
    A.AnalyserDB->QUERY_ExecSQL(S("CREATE TABLE Objektarten (gen_desc VARCHAR(10), gen_name VARCHAR(255), gen_opt INTEGER, "
                                  "objcount INTEGER, notiz VARCHAR(20))"));
    A.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO Objektarten (gen_desc, notiz) VALUES ('ALT', 'weg')"));
    A.CreateTab4Report(S("Objektarten"));
    A.CreateTab4Report(S("Objektarten"));
    EXPECT_TRUE(Columns(S("Objektarten")).contains(S("notiz")));
    EXPECT_EQ(Rows(S("SELECT COUNT(*) FROM Objektarten")), QStringList{QString::number(ReaderTypes().size())});
    EXPECT_TRUE(Rows(S("SELECT gen_desc FROM Objektarten WHERE gen_desc='ALT'")).isEmpty());
    A.QuarexDB->DBClose();
}

TEST_F(AnalyserStoreTest, ManyObjectTypesKeepDistinctDescriptors)
{
    const QString file = QString::fromStdString((Dir.path() / "geo.sqlite").string());
    TQuarexDemoBuilder::CreateSQLiteFile(file, TQuarexDemoOptions{1, 10, TQuarexDemoVariant::Corrected});
    A.QuarexDB->OpenDB(TQuarexDemoBuilder::SQLiteConnection(file), QString());
    // Twelve types T1 to T12 are added straight into the geo database before GetLocTypes. The
    // report must still hold n distinct descriptors, including two-digit ones such as T12.
    for (int i = 1; i <= 12; ++i)
        A.QuarexDB->QUERY_ExecSQL(
            S("INSERT INTO quarex_sys_loctypes (GEN_DESC, GEN_NAME, GEN_OPT) VALUES ('T%1', 'Typ %1', 0)").arg(i));
    A.QuarexDB->GetLocTypes();
    const int n = A.QuarexDB->Objekttypen()->Count();
    A.CreateTab4Report(S("Objektarten"));
    EXPECT_EQ(Rows(S("SELECT COUNT(DISTINCT gen_desc) FROM Objektarten")), QStringList{QString::number(n)});
    EXPECT_EQ(Rows(S("SELECT gen_name FROM Objektarten WHERE gen_desc='T12'")), QStringList{S("Typ 12")});
    A.QuarexDB->DBClose();
}

TEST_F(AnalyserStoreTest, AReportWithoutObjectTypesLeavesAnEmptyTable)
{
    // No geo database is open, so the reader has no object types, yet the report table is still
    // created and left empty.
    A.CreateTab4Report(S("Objektarten"));
    EXPECT_EQ(Rows(S("SELECT COUNT(*) FROM Objektarten")), QStringList{S("0")});
}

TEST(AnalyserStoreUnconnected, AReportOnAnUnconnectedStoreReachesTheCaller)
{
    TDB_Analyser a;
    // Without a store connection, the report's database error is not caught inside
    // CreateTab4Report.
    EXPECT_THROW(a.CreateTab4Report(S("Objektarten")), EGeneralDBError);
}

}  // namespace
