// The reader on builder-made SQLite databases that a test changes first: the
// schema prefix, failures and what survives them, descriptors with
// apostrophes, progress with halves, types and tables without rows.
#include "ReaderSources.h"

#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "quarexdb/QuarexStrukturen.h"

#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal to QString, as the expected statements are compared as QString.
QString S(const char* AText) { return QString::fromUtf8(AText); }

// Builds a Level1 SQLite database and its expectations but does not open DB. Each test can first
// change the file and then open it; File holds the path so a test can attach it under another
// name.
class QuarexReaderChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GlobalCancel is reset here and in TearDown so that a cancel in one test cannot leak into
        // the next.
        GlobalCancel = false;
        Connection = PrepareDemoSQLite(Dir, TQuarexDemoVariant::Level1, &File);
        Expect = ExpectDemoSQLite(TQuarexDemoVariant::Level1);
        TraceStatements(DB, Statements);
    }
    void TearDown() override
    {
        GlobalCancel = false;
        DB.DBClose();
    }

    // Changes the database through a connection of its own.
    void Change(const QStringList& AStatements)
    {
        TGeneralDB db;
        db.DBOpen(Connection);
        for (const QString& s : AStatements)
            db.QUERY_ExecSQL(s);
        db.DBClose();
    }
    void Open()
    {
        // Statements is cleared after opening so only reads made by the test remain.
        DB.OpenDB(Connection, QString());
        Statements.clear();
    }
    TQX_Objekttyp* Type(const QString& ADesc) const
    {
        return static_cast<TQX_Objekttyp*>(DB.Objekttypen()->FindByPropertyValue(S("gen_desc"), ADesc));
    }
    TQX_TabellenStruktur* Table(const QString& ADesc) const
    {
        return static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->FindByPropertyValue(S("tab_desc"), ADesc));
    }
    // Indexes ObjektFelder, which stays null until GetLocFelder has run.
    TQX_TabellenFeld* Field(int AIndex) const { return static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(AIndex)); }

    testsupport::TempDir Dir;
    QString File;
    QString Connection;
    TExpect Expect;
    TQuarexDB DB;
    QStringList Statements;
};

// The schema is stored with one trailing period, for example "dbo" becomes "dbo."; an empty schema
// stays empty.
TEST_F(QuarexReaderChangesTest, SchemaIsStoredWithOnePeriod)
{
    const struct {
        const char* Written;
        const char* Read;
    } cases[] = {{"", ""}, {"dbo", "dbo."}, {"main", "main."}};
    for (const auto& c : cases) {
        DB.SetSchema(S(c.Written));
        EXPECT_EQ(DB.Schema(), S(c.Read)) << c.Written;
    }
}

// SQLite knows every database under the schema name "main".
TEST_F(QuarexReaderChangesTest, SchemaPrefixStandsBeforeEveryTable)
{
    // The second argument of OpenDB sets the schema. Opening reads only the project table
    // locprmgr.
    DB.OpenDB(Connection, S("main"));
    EXPECT_EQ(DB.Schema(), S("main."));
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM main.locprmgr")});
    DB.GetLocTypes();
    EXPECT_TRUE(Statements.contains(S("SELECT *\n FROM main.quarex_sys_loctypes")));
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM main.quarex_loc_locreg WHERE loctype='ABDBSEP3'")));
    EXPECT_EQ(Type(S("ABDBSEP3"))->ObjCount(), Expect.Type(S("ABDBSEP3"))->Objects);

    // With a project, table counts join locreg and filter on prj_id. The schema prefix appears
    // only in FROM and JOIN, not in the filter's quarex_loc_locreg.prj_id.
    DB.SetProjekt(S("P1"));
    DB.GetLocTables(S("ABDBSEP3"), true);
    EXPECT_EQ(Table(S("S3SNDREG"))->TabCount(), Expect.Table(S("S3SNDREG"))->RowsRelatedP1);
    EXPECT_TRUE(Statements.contains(
        S("SELECT COUNT(*) FROM main.quarex_loc_S3SNDREG\n"
          "INNER JOIN main.QUAREX_LOC_LOCREG ON (main.quarex_loc_S3SNDREG.LOCID = main.QUAREX_LOC_LOCREG.LOCID) AND "
          "(main.quarex_loc_S3SNDREG.PRJ_ID = main.QUAREX_LOC_LOCREG.PRJ_ID) where loctype='ABDBSEP3'\n"
          " AND quarex_loc_locreg.prj_id='P1'\n"
          "group by loctype")));
    // The third argument false gives ASC ordering by the named column.
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    EXPECT_TRUE(Statements.contains(S("SELECT *\n FROM main.quarex_sys_locstrs\n WHERE tab_desc='S3SNDREG'\n ORDER BY field_cnt ASC")));
    DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), true);
    // FieldCounts gives, per table and field, a pair: first without a project and second with one.
    EXPECT_EQ(Field(2)->FeldCount(), Expect.FieldCounts.value(S("S3SNDREG")).value(Field(2)->FeldName()).second);
    EXPECT_TRUE(Statements.contains(
        S("SELECT Count(QUAREX_LOC_S3SNDREG.SNAME) FROM main.QUAREX_LOC_S3SNDREG\n"
          "INNER JOIN main.QUAREX_LOC_LOCREG ON (QUAREX_LOC_S3SNDREG.LOCID = QUAREX_LOC_LOCREG.LOCID) AND "
          "(QUAREX_LOC_S3SNDREG.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)\n"
          "WHERE QUAREX_LOC_S3SNDREG.SNAME is not NULL AND Loctype='ABDBSEP3'\n"
          " AND quarex_loc_locreg.prj_id='P1'")));
    // Without a project the field count is a plain COUNT over the table, with no join.
    DB.SetProjekt(QString());
    DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), false);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(SNAME) FROM main.quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL")));
}

// A schema the database does not know: the projects cannot be read, the
// connection stays open with the new schema; once the schema exists the
// reads go there.
TEST_F(QuarexReaderChangesTest, UnknownSchemaFailsAtTheProjects)
{
    // The open connects first, fails on the projects, and keeps the connection and the new schema
    // while the project list stays empty.
    EXPECT_THROW(DB.OpenDB(Connection, S("dbo")), EGeneralDBError);
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM dbo.locprmgr")});
    EXPECT_TRUE(DB.Connected());
    EXPECT_EQ(DB.Schema(), S("dbo."));
    EXPECT_EQ(DB.Projekte()->Count(), 0);

    // Attaching the same file as dbo makes the schema exist, and reads then succeed without
    // reopening.
    DB.QUERY_ExecSQL(S("ATTACH DATABASE '%1' AS dbo").arg(File));
    Statements.clear();
    DB.GetLocTypes();
    EXPECT_EQ(Statements.first(), S("SELECT *\n FROM dbo.quarex_sys_loctypes"));
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM dbo.quarex_loc_locreg WHERE loctype='GWMESS'")));
    EXPECT_EQ(Type(S("GWMESS"))->ObjCount(), Expect.Type(S("GWMESS"))->Objects);
}

TEST_F(QuarexReaderChangesTest, ObjectTypeWithApostropheIsCounted)
{
    // Two locations of type O'TYP, one in project P'3. The apostrophes are doubled here as SQL
    // requires, and the reader must double them too.
    Change({S("INSERT INTO quarex_loc_locreg (PRJ_ID, LOCID, LOCTYPE, INVID, LOCNAME) VALUES ('P''3', 9001, 'O''TYP', 'X1', 'A')"),
            S("INSERT INTO quarex_loc_locreg (PRJ_ID, LOCID, LOCTYPE, INVID, LOCNAME) VALUES ('P1', 9002, 'O''TYP', 'X2', 'B')")});
    Open();
    DB.GetLocTypes();
    EXPECT_EQ(Type(S("O'TYP"))->ObjCount(), 2);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_loc_locreg WHERE loctype='O''TYP'")));
    // Reset clears the type list, so the next GetLocTypes reads again under the new project and
    // counts 1.
    DB.Reset();
    DB.SetProjekt(S("P'3"));
    DB.GetLocTypes();
    EXPECT_EQ(Type(S("O'TYP"))->ObjCount(), 1);
    // Its table list is read with the descriptor as one literal.
    DB.GetLocTables(S("O'TYP"), true);
    EXPECT_TRUE(Statements.contains(S("SELECT *\n FROM quarex_sys_loctabs\n WHERE gen_desc='O''TYP'")));
    // No loctabs rows exist for O'TYP, so the table list is empty.
    EXPECT_EQ(DB.ObjektTabellen()->Count(), 0);
}

// An empty type list is not remembered as read: each call queries again, one statement each.
TEST_F(QuarexReaderChangesTest, DatabaseWithoutObjectTypesIsAskedAgain)
{
    Change({S("DELETE FROM quarex_sys_loctypes")});
    Open();
    DB.GetLocTypes();
    EXPECT_EQ(DB.Objekttypen()->Count(), 0);
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM quarex_sys_loctypes")});
    DB.GetLocTypes();
    EXPECT_EQ(Statements.size(), 2);
}

// A failed open empties the lists, leaves ObjektTabellen null, names the missing file in the
// message and keeps the schema from the earlier open.
TEST_F(QuarexReaderChangesTest, FailedOpenLeavesListsEmptyAndSchemaAsItWas)
{
    DB.OpenDB(Connection, S("main"));
    DB.GetLocTypes();
    ASSERT_GT(DB.Objekttypen()->Count(), 0);
    const QString missing = S("%1/fehlt.sqlite").arg(QString::fromStdString(Dir.path().string()));
    try {
        DB.OpenDB(TQuarexDemoBuilder::SQLiteConnection(missing), QString());
        FAIL() << "no error";
    } catch (const EGeneralDBError& e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.Message().toStdString();
    }
    EXPECT_EQ(DB.Schema(), S("main."));
    EXPECT_EQ(DB.Objekttypen()->Count(), 0);
    EXPECT_EQ(DB.Projekte()->Count(), 0);
    EXPECT_EQ(DB.ObjektTabellen(), nullptr);
}

// Dropping locprmgr makes only the open fail; the connection stays usable for other reads.
TEST_F(QuarexReaderChangesTest, MissingProjectTableFailsAfterConnecting)
{
    Change({S("DROP TABLE locprmgr")});
    EXPECT_THROW(DB.OpenDB(Connection, S("main")), EGeneralDBError);
    EXPECT_TRUE(DB.Connected());
    EXPECT_EQ(DB.Schema(), S("main."));
    // The rest of the database can still be read.
    DB.GetLocTypes();
    EXPECT_EQ(DB.Objekttypen()->Count(), Expect.Types.size());
}

// The type rows are read before the counting fails, so the types remain with count 0. A non-empty
// list is not read again, and after Reset the same failure recurs.
TEST_F(QuarexReaderChangesTest, FailedCountKeepsTheTypesUncounted)
{
    Change({S("DROP TABLE quarex_loc_locreg")});
    Open();
    EXPECT_THROW(DB.GetLocTypes(), EGeneralDBError);
    ASSERT_EQ(DB.Objekttypen()->Count(), Expect.Types.size());
    for (int i = 0; i < DB.Objekttypen()->Count(); ++i)
        EXPECT_EQ(static_cast<TQX_Objekttyp*>(DB.Objekttypen()->At(i))->ObjCount(), 0);
    Statements.clear();
    DB.GetLocTypes();  // the list is not empty: nothing is read again
    EXPECT_TRUE(Statements.isEmpty());
    DB.Reset();
    EXPECT_THROW(DB.GetLocTypes(), EGeneralDBError);
}

// Names and types of all tables are set before any counting. Counting stops at the dropped table,
// and a later call does not reread because the list is not empty.
TEST_F(QuarexReaderChangesTest, FailedTableCountKeepsTheTablesReadSoFar)
{
    Change({S("DROP TABLE quarex_loc_S3SNDDAT")});
    Open();
    DB.GetLocTypes();
    EXPECT_THROW(DB.GetLocTables(S("ABDBSEP3"), false), EGeneralDBError);
    ASSERT_EQ(DB.ObjektTabellen()->Count(), 3);
    // All tables got their names and types before the counting started.
    EXPECT_EQ(Table(S("S3DOKU"))->TabTyp(), 33);
    EXPECT_EQ(Table(S("S3SNDDAT"))->TabName(), S("Schichtdaten"));
    EXPECT_EQ(Table(S("S3SNDDAT"))->TabCount(), 0);
    // Tables before the failing one are counted, those after it are not.
    const int failing = DB.ObjektTabellen()->IndexOf(Table(S("S3SNDDAT")));
    for (int i = 0; i < DB.ObjektTabellen()->Count(); ++i) {
        auto* t = static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->At(i));
        EXPECT_EQ(t->TabCount(), i < failing ? Expect.Table(t->TabDesc())->Rows : 0) << t->TabDesc().toStdString();
    }
    Statements.clear();
    DB.GetLocTables(S("ABDBSEP3"), false);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_F(QuarexReaderChangesTest, FailedFieldListLeavesItEmpty)
{
    Open();
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    ASSERT_GT(DB.ObjektFelder()->Count(), 0);
    // An unknown order column makes the read fail and leaves an existing but empty list, not the
    // previous fields.
    EXPECT_THROW(DB.GetLocFelder(S("S3SNDREG"), S("gibtsnicht"), false), EGeneralDBError);
    ASSERT_NE(DB.ObjektFelder(), nullptr);
    EXPECT_EQ(DB.ObjektFelder()->Count(), 0);
}

TEST_F(QuarexReaderChangesTest, FailedFieldCountKeepsEarlierCounts)
{
    // Shifts fields from position 4 up by one and inserts GEISTERFELD at 4, a column the table
    // does not have, so it sorts to index 3 and its count fails.
    Change({S("UPDATE quarex_sys_locstrs SET FIELD_CNT = FIELD_CNT + 1 WHERE TAB_DESC='S3SNDREG' AND FIELD_CNT >= 4"),
            S("INSERT INTO quarex_sys_locstrs (TAB_DESC, FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_OPT, FIELD_CNT) "
              "VALUES ('S3SNDREG', 'GEISTERFELD', 'C', 10, 0, 4)")});
    Open();
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    ASSERT_EQ(Field(3)->FeldName(), S("GEISTERFELD"));
    // Field 5 is preset to 77 to show that fields after the failing one are not touched.
    Field(5)->SetFeldCount(77);
    EXPECT_THROW(DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), false), EGeneralDBError);
    const auto want = Expect.FieldCounts.value(S("S3SNDREG"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Field(i)->FeldCount(), want.value(Field(i)->FeldName()).first) << i;
    EXPECT_EQ(Field(3)->FeldCount(), 0);
    EXPECT_EQ(Field(5)->FeldCount(), 77);
}

// Without field rows the list is empty but not null, and the count issues no statement.
TEST_F(QuarexReaderChangesTest, DocumentTableWithoutFieldRowsListsNothing)
{
    Change({S("DELETE FROM quarex_sys_locstrs WHERE TAB_DESC='S3DOKU'")});
    Open();
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    DB.GetLocFelder(S("S3DOKU"), S("field_cnt"), false);
    ASSERT_NE(DB.ObjektFelder(), nullptr);
    EXPECT_EQ(DB.ObjektFelder()->Count(), 0);
    Statements.clear();
    DB.GetLocFelderCount(S("S3DOKU"), S("ABDBSEP3"), false);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_F(QuarexReaderChangesTest, FieldEmptyInEveryRowCountsZero)
{
    // COUNT over a column that is NULL in every row gives 0.
    Change({S("UPDATE quarex_loc_S3SNDDAT SET FARBE = NULL")});
    Open();
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    DB.GetLocFelder(S("S3SNDDAT"), S("field_cnt"), false);
    DB.GetLocFelderCount(S("S3SNDDAT"), S("ABDBSEP3"), false);
    auto* farbe = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->FindByPropertyValue(S("field_name"), S("FARBE")));
    ASSERT_NE(farbe, nullptr);
    EXPECT_EQ(farbe->FeldCount(), 0);
}

// With eight fields the progress passes 12.5, 37.5, 62.5 and 87.5: halves go
// to the even neighbour.
TEST_F(QuarexReaderChangesTest, FieldProgressRoundsHalvesToEven)
{
    // Keeps the fields with FIELD_CNT up to 8; each percentage is i*100/8 for i = 0..7.
    Change({S("DELETE FROM quarex_sys_locstrs WHERE TAB_DESC='S3SNDREG' AND FIELD_CNT > 8")});
    Open();
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    ASSERT_EQ(DB.ObjektFelder()->Count(), 8);
    QList<int> reported;
    // OnDBProgress is the plain progress event and is attached after the field list is read, so
    // only the counting is recorded.
    DB.OnDBProgress = [&](TObject*, int DBProgress, bool&) { reported << DBProgress; };
    DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), false);
    EXPECT_EQ(reported, (QList<int>{0, 12, 25, 38, 50, 62, 75, 88}));
}

// A handle that was never opened starts with six structures, an empty but existing type list, null
// table, field and content lists, and no handler, and deleting it must not throw.
TEST(QuarexDBLifeTest, HandleThatWasNeverOpenedIsFreedQuietly)
{
    auto* db = new TQuarexDB();
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->Schema(), QString());
    EXPECT_EQ(db->Projekt(), QString());
    EXPECT_EQ(db->Strukturen()->Count(), 6);
    EXPECT_EQ(db->Objekttypen()->Count(), 0);
    EXPECT_EQ(db->ObjektTabellen(), nullptr);
    EXPECT_EQ(db->ObjektFelder(), nullptr);
    EXPECT_EQ(db->FieldContent(), nullptr);
    EXPECT_FALSE(static_cast<bool>(db->OnQuarexDBProgress));
    delete db;
}

// Reading without a connection throws and leaves the type list empty.
TEST(QuarexDBLifeTest, ReadingWithoutAConnectionIsAnError)
{
    TQuarexDB db;
    EXPECT_THROW(db.GetLocTypes(), EGeneralDBError);
    EXPECT_EQ(db.Objekttypen()->Count(), 0);
}

}  // namespace
