// The geo database reader against real databases: object types, tables and
// fields with their counts, the caches, the statement texts, the project
// filter and the progress reports. The same cases run against every source:
// SQLite databases made by the demo builder (three variants) and, through the
// Access providers, the shared Access files.
#include "ReaderExpectations.h"
#include "ReaderSources.h"

#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXProjekt.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexDB.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// S turns UTF-8 literals into QString, so texts such as "P'3" or "Süd" compare correctly with the
// values the reader returns.
QString S(const char* AText) { return QString::fromUtf8(AText); }

// Str converts to std::string so a failed EXPECT can stream the name of the type, table or field
// it was checking.
std::string Str(const QString& AText) { return AText.toStdString(); }

// Each test runs once per entry of ReaderSources(); Expect holds the known contents of that
// source, so one set of assertions fits every database.
class QuarexReaderTest : public ::testing::TestWithParam<TReaderSource> {
protected:
    // The order matters: GlobalCancel is cleared first because the progress test leaves it set.
    // The database is prepared inside Dir. Tracing is attached before OpenDB and the list is then
    // cleared, so every test starts with an empty Statements list and never sees the project query
    // sent at opening.
    void SetUp() override
    {
        GlobalCancel = false;
        Connection = GetParam().Prepare(Dir);
        Expect = GetParam().Expect();
        TraceStatements(DB, Statements);
        DB.OpenDB(Connection, QString());
        Statements.clear();
    }
    // GlobalCancel is cleared again so that a flag raised by a progress handler does not carry
    // into the next test.
    void TearDown() override
    {
        GlobalCancel = false;
        DB.DBClose();
    }

    // Searches only the types already loaded and dereferences nothing, but callers use the result
    // directly, so GetLocTypes must have run and ADesc must exist in the source.
    TQX_Objekttyp* Type(const QString& ADesc) const
    {
        return static_cast<TQX_Objekttyp*>(DB.Objekttypen()->FindByPropertyValue(S("gen_desc"), ADesc));
    }
    // The statement texts whose first line starts with APrefix.
    QStringList StatementsStartingWith(const QString& APrefix) const
    {
        // The prefix may span several lines, since it is matched against the whole text; the field
        // test uses "SELECT *\n FROM quarex_sys_locstrs".
        QStringList found;
        for (const QString& s : Statements)
            if (s.startsWith(APrefix))
                found << s;
        return found;
    }
    // Makes ATabName of ALocType the current table and reads its fields in field_cnt order.
    void ReadFields(const QString& ALocType, const QString& ATabName)
    {
        // GetLocTypes comes first because GetLocTables ignores types it does not know.
        // GetLocFelder only acts on a table in the current table list. false asks for ascending
        // order; true reverses it.
        DB.GetLocTypes();
        DB.GetLocTables(ALocType, false);
        DB.GetLocFelder(ATabName, S("field_cnt"), false);
    }
    QStringList FieldNames() const
    {
        // Names are collected in list order, so comparing them with Expect.Fields checks the order
        // as well as the contents.
        QStringList names;
        for (int i = 0; i < DB.ObjektFelder()->Count(); ++i)
            names << static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i))->FeldName();
        return names;
    }

    // Dir is declared before DB, so it is destroyed after it and the database files outlive the
    // connection.
    testsupport::TempDir Dir;
    QString Connection;
    TExpect Expect;
    TQuarexDB DB;
    QStringList Statements;  // command texts sent since the last clear
};

TEST_P(QuarexReaderTest, OpeningReadsTheProjectsAndNothingElse)
{
    // A fresh reader is needed because the fixture's DB is already open and its opening statements
    // were discarded.
    TQuarexDB fresh;
    QStringList sent;
    TraceStatements(fresh, sent);
    fresh.OpenDB(Connection, QString());
    // Comparing against a one-element list fails on any extra statement sent during opening.
    EXPECT_EQ(sent, QStringList{S("SELECT *\n FROM locprmgr")});
    QStringList ids;
    for (int i = 0; i < fresh.Projekte()->Count(); ++i)
        ids << static_cast<TQX_Projekt*>(fresh.Projekte()->At(i))->PrjId();
    EXPECT_EQ(ids, Expect.Projects);
    // Opening loads no object types, data types or schema; each needs its own later call.
    EXPECT_EQ(fresh.Objekttypen()->Count(), 0);
    EXPECT_EQ(fresh.Datentypen()->Count(), 0);
    EXPECT_EQ(fresh.Schema(), QString());
    fresh.DBClose();
}

TEST_P(QuarexReaderTest, ObjectTypesCarryTheirObjectCounts)
{
    DB.GetLocTypes();
    ASSERT_EQ(DB.Objekttypen()->Count(), Expect.Types.size());
    QStringList counts;
    for (int i = 0; i < Expect.Types.size(); ++i) {
        auto* t = static_cast<TQX_Objekttyp*>(DB.Objekttypen()->At(i));
        EXPECT_EQ(t->ObjTyp(), Expect.Types.at(i).Desc);
        EXPECT_EQ(t->ObjCount(), Expect.Types.at(i).Objects) << Str(t->ObjTyp());
        // The description becomes an SQL literal with each apostrophe doubled; a type O'X would be
        // written as 'O''X'.
        QString lit = Expect.Types.at(i).Desc;
        lit.replace(S("'"), S("''"));
        counts << S("SELECT COUNT(*) FROM quarex_loc_locreg WHERE loctype='") + lit + S("'");
    }
    // The type list query must come before all counts, and the counts must follow in list order,
    // one per type.
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM quarex_sys_loctypes")} + counts);
    EXPECT_FALSE(Type(S("ABDBSEP3"))->ObjName().isEmpty());
}

TEST_P(QuarexReaderTest, ProjectFilterCountsOneProject)
{
    // The project is set before the first GetLocTypes, so the filter "\n AND prj_id='P1'" is
    // appended to every count query.
    DB.SetProjekt(S("P1"));
    DB.GetLocTypes();
    for (const TExpectType& want : Expect.Types)
        EXPECT_EQ(Type(want.Desc)->ObjCount(), want.ObjectsP1) << Str(want.Desc);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_loc_locreg WHERE loctype='ABDBSEP3'\n AND prj_id='P1'")));
}

TEST_P(QuarexReaderTest, ProjectThatOccursNowhereCountsNothing)
{
    // No source has project PX: every type stays listed and each count comes out 0.
    DB.SetProjekt(S("PX"));
    DB.GetLocTypes();
    ASSERT_EQ(DB.Objekttypen()->Count(), Expect.Types.size());
    for (int i = 0; i < DB.Objekttypen()->Count(); ++i)
        EXPECT_EQ(static_cast<TQX_Objekttyp*>(DB.Objekttypen()->At(i))->ObjCount(), 0);
}

TEST_P(QuarexReaderTest, ProjectWithApostropheStaysOneLiteral)
{
    // P'3 must be written as 'P''3'. Only some sources contain that project, so the expected count
    // depends on Expect.Projects.
    DB.SetProjekt(S("P'3"));
    DB.GetLocTypes();
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_loc_locreg WHERE loctype='ABDBSEP3'\n AND prj_id='P''3'")));
    if (Expect.Projects.contains(S("P'3")))
        EXPECT_GT(Type(S("ABDBSEP3"))->ObjCount(), 0);
    else
        EXPECT_EQ(Type(S("ABDBSEP3"))->ObjCount(), 0);
}

TEST_P(QuarexReaderTest, ObjectTypesStayCachedUntilReset)
{
    DB.GetLocTypes();
    const int all = Type(S("ABDBSEP3"))->ObjCount();
    // Once loaded, types are not re-read. A later SetProjekt changes no cached count, and no
    // statement is sent.
    Statements.clear();
    DB.SetProjekt(S("P1"));
    DB.GetLocTypes();
    EXPECT_TRUE(Statements.isEmpty());
    EXPECT_EQ(Type(S("ABDBSEP3"))->ObjCount(), all);

    // Reset empties the types and the projects but keeps the project filter: the reload below
    // yields the P1 counts.
    DB.Reset();
    EXPECT_EQ(DB.Objekttypen()->Count(), 0);
    EXPECT_EQ(DB.Projekte()->Count(), 0);
    DB.GetLocTypes();
    EXPECT_EQ(Type(S("ABDBSEP3"))->ObjCount(), Expect.Type(S("ABDBSEP3"))->ObjectsP1);
}

TEST_P(QuarexReaderTest, TablesOfEveryTypeWithRowCounts)
{
    DB.GetLocTypes();
    for (const TExpectType& type : Expect.Types) {
        SCOPED_TRACE(Str(type.Desc));
        // The table list becomes current as the type's own ObjektTabellen collection (same
        // pointer), not as a copy.
        DB.GetLocTables(type.Desc, false);
        ASSERT_NE(DB.ObjektTabellen(), nullptr);
        EXPECT_EQ(DB.ObjektTabellen(), Type(type.Desc)->ObjektTabellen());
        // The tables come in the order the database returns them.
        const QList<TExpectTable> want = Expect.Tables.value(type.Desc);
        ASSERT_EQ(DB.ObjektTabellen()->Count(), want.size());
        for (const TExpectTable& w : want) {
            auto* t = static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->FindByPropertyValue(S("tab_desc"), w.Desc));
            ASSERT_NE(t, nullptr) << Str(w.Desc);
            EXPECT_EQ(t->TabDesc(), w.Desc);
            EXPECT_EQ(t->TabName(), w.Name);
            EXPECT_EQ(t->TabTyp(), w.Typ);
            EXPECT_EQ(t->TabCount(), w.Rows) << Str(w.Desc);
        }
    }
    // Each table is read in three steps: its entry in loctabs by gen_desc, its details in loctabty
    // by tab_desc, and its row count from quarex_loc_<desc>.
    EXPECT_TRUE(Statements.contains(S("SELECT *\n FROM quarex_sys_loctabs\n WHERE gen_desc='ABDBSEP3'")));
    EXPECT_TRUE(Statements.contains(S("SELECT *\n FROM quarex_sys_loctabty\n WHERE tab_desc='S3SNDREG'")));
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG")));
    // The documents (type 33) are stored under "quarex_adc_".
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_adc_S3DOKU")));
}

TEST_P(QuarexReaderTest, TableCountsWithProjectFilter)
{
    DB.GetLocTypes();
    // The filter is set after the types were counted but before this type's tables are first read,
    // so only the table counts carry "\n Where prj_id='P1'".
    DB.SetProjekt(S("P1"));
    DB.GetLocTables(S("ABDBSEP3"), false);
    for (const TExpectTable& want : Expect.Tables.value(S("ABDBSEP3")))
        EXPECT_EQ(static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->FindByPropertyValue(S("tab_desc"), want.Desc))
                      ->TabCount(),
                  want.RowsP1)
            << Str(want.Desc);
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG\n Where prj_id='P1'")));
}

TEST_P(QuarexReaderTest, TableCountsPerObjectTypeAndProject)
{
    DB.GetLocTypes();
    DB.SetProjekt(S("P1"));
    for (const TExpectType& type : Expect.Types) {
        // true counts only rows whose LOCID and PRJ_ID match a locreg row of this type and
        // project, giving RowsRelatedP1 rather than RowsP1.
        DB.GetLocTables(type.Desc, true);
        for (const TExpectTable& want : Expect.Tables.value(type.Desc))
            EXPECT_EQ(static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->FindByPropertyValue(S("tab_desc"), want.Desc))
                          ->TabCount(),
                      want.RowsRelatedP1)
                << Str(want.Desc);
    }
    EXPECT_TRUE(Statements.contains(
        S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG\n"
          "INNER JOIN QUAREX_LOC_LOCREG ON (quarex_loc_S3SNDREG.LOCID = QUAREX_LOC_LOCREG.LOCID) AND "
          "(quarex_loc_S3SNDREG.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID) where loctype='ABDBSEP3'\n"
          " AND quarex_loc_locreg.prj_id='P1'\n"
          "group by loctype")));
    // Documents are joined under the name they are stored as.
    EXPECT_TRUE(Statements.contains(
        S("SELECT COUNT(*) FROM quarex_adc_S3DOKU\n"
          "INNER JOIN QUAREX_LOC_LOCREG ON (quarex_adc_S3DOKU.LOCID = QUAREX_LOC_LOCREG.LOCID) AND "
          "(quarex_adc_S3DOKU.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID) where loctype='ABDBSEP3'\n"
          " AND quarex_loc_locreg.prj_id='P1'\n"
          "group by loctype")));
}

TEST_P(QuarexReaderTest, CountPerObjectTypeWithoutRegisteredRowsIsZero)
{
    DB.GetLocTypes();
    DB.SetProjekt(S("PX"));
    // With GROUP BY and no matching rows the query returns no row at all. The test requires each
    // table to be listed and reported as 0.
    DB.GetLocTables(S("ABDBSEP3"), true);
    ASSERT_GT(DB.ObjektTabellen()->Count(), 0);
    for (int i = 0; i < DB.ObjektTabellen()->Count(); ++i)
        EXPECT_EQ(static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->At(i))->TabCount(), 0);
}

TEST_P(QuarexReaderTest, UnknownObjectTypeChangesNothing)
{
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    TCollection_BasicObjects* current = DB.ObjektTabellen();
    Statements.clear();
    // An unknown type leaves the current table list in place and sends no query.
    DB.GetLocTables(S("NIX"), false);
    EXPECT_EQ(DB.ObjektTabellen(), current);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_P(QuarexReaderTest, TablesAreReadOncePerObjectType)
{
    DB.GetLocTypes();
    DB.GetLocTables(S("ABDBSEP3"), false);
    ASSERT_GT(DB.ObjektTabellen()->Count(), 0);
    const int rows = static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->At(0))->TabCount();
    Statements.clear();
    DB.SetProjekt(S("P1"));
    // Tables are cached per type: the lowercase name still finds ABDBSEP3, and neither the new
    // filter nor join mode forces a reread, so the unfiltered count stays.
    DB.GetLocTables(S("abdbsep3"), true);  // other case, other mode: still cached
    EXPECT_TRUE(Statements.isEmpty());
    EXPECT_EQ(static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->At(0))->TabCount(), rows);
}

TEST_P(QuarexReaderTest, ObjectTypeWithoutTablesIsAskedAgain)
{
    DB.GetLocTypes();
    // LEER is a type with no tables in every source.
    DB.GetLocTables(S("LEER"), false);
    ASSERT_NE(DB.ObjektTabellen(), nullptr);
    EXPECT_EQ(DB.ObjektTabellen()->Count(), 0);
    Statements.clear();
    // An empty table list is not treated as cached, so asking again sends the loctabs query once
    // more. Nothing else is sent, because there are no tables to detail or count.
    DB.GetLocTables(S("LEER"), false);
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM quarex_sys_loctabs\n WHERE gen_desc='LEER'")});
}

TEST_P(QuarexReaderTest, FieldsInCatalogueOrderBothWays)
{
    ReadFields(S("ABDBSEP3"), S("S3SNDREG"));
    const QStringList want = Expect.Fields.value(S("S3SNDREG"));
    EXPECT_EQ(FieldNames(), want);
    EXPECT_EQ(StatementsStartingWith(S("SELECT *\n FROM quarex_sys_locstrs")),
              QStringList{S("SELECT *\n FROM quarex_sys_locstrs\n WHERE tab_desc='S3SNDREG'\n ORDER BY field_cnt ASC")});
    // These values come from the first catalogue row of S3SNDREG.
    auto* first = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(0));
    EXPECT_EQ(first->TabDesc(), S("S3SNDREG"));
    EXPECT_EQ(first->FeldTyp(), S("C"));
    EXPECT_EQ(first->FeldLen(), 6);
    EXPECT_EQ(first->FeldLong(), S("Projekt"));

    // true sorts by field_cnt descending, so the list is the exact reverse.
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), true);
    QStringList reversed = want;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(FieldNames(), reversed);

    // Read again: the same list, not a doubled one.
    DB.GetLocFelder(S("s3sndreg"), S("field_cnt"), false);
    EXPECT_EQ(FieldNames(), want);
}

TEST_P(QuarexReaderTest, DocumentTableListsAllButItsFirstField)
{
    // The first field in the chosen order is dropped. For fields [a,b,c], ascending gives [b,c];
    // descending sorts to [c,b,a] and gives [b,a].
    ReadFields(S("ABDBSEP3"), S("S3DOKU"));
    QStringList all = Expect.Fields.value(S("S3DOKU"));
    ASSERT_GT(all.size(), 1);
    EXPECT_EQ(FieldNames(), all.mid(1));
    DB.GetLocFelder(S("S3DOKU"), S("field_cnt"), true);
    std::reverse(all.begin(), all.end());
    EXPECT_EQ(FieldNames(), all.mid(1));
}

TEST_P(QuarexReaderTest, FieldCountsOfEveryTable)
{
    DB.GetLocTypes();
    for (const TExpectType& type : Expect.Types) {
        DB.GetLocTables(type.Desc, false);
        for (const TExpectTable& table : Expect.Tables.value(type.Desc)) {
            // GetLocFelderCount fills FeldCount of the fields that are currently loaded, so
            // GetLocFelder must run first for the same table.
            DB.GetLocFelder(table.Desc, S("field_cnt"), false);
            DB.GetLocFelderCount(table.Desc, type.Desc, false);
            // want maps each field name to a pair: first is the unfiltered count, second the P1
            // count.
            const auto want = Expect.FieldCounts.value(table.Desc);
            for (int i = 0; i < DB.ObjektFelder()->Count(); ++i) {
                auto* f = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i));
                EXPECT_EQ(f->FeldCount(), want.value(f->FeldName()).first) << Str(table.Desc) << "." << Str(f->FeldName());
            }
        }
    }
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(SNAME) FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL")));
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(ADC_NAME) FROM quarex_adc_S3DOKU WHERE ADC_NAME IS NOT NULL")));
    // MBERICHT exists only in some sources, so its query is checked only where the catalogue lists
    // it.
    if (Expect.Fields.value(S("S3SNDREG")).contains(S("MBERICHT"))) {
        EXPECT_TRUE(Statements.contains(S("SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL")));
    }
}

TEST_P(QuarexReaderTest, FieldCountsWithProjectFilter)
{
    ReadFields(S("ABDBSEP3"), S("S3SNDDAT"));
    DB.SetProjekt(S("P1"));
    DB.GetLocFelderCount(S("S3SNDDAT"), S("ABDBSEP3"), false);
    const auto want = Expect.FieldCounts.value(S("S3SNDDAT"));
    ASSERT_GT(DB.ObjektFelder()->Count(), 0);
    for (int i = 0; i < DB.ObjektFelder()->Count(); ++i) {
        auto* f = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i));
        EXPECT_EQ(f->FeldCount(), want.value(f->FeldName()).second) << Str(f->FeldName());
    }
    // Field counts take the filter as a separate line "\n AND prj_id='P1'" after the IS NOT NULL
    // test.
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(STRAT) FROM quarex_loc_S3SNDDAT WHERE STRAT IS NOT NULL\n AND prj_id='P1'")));
}

TEST_P(QuarexReaderTest, FieldCountsPerObjectTypeAndProject)
{
    ReadFields(S("ABDBSEP3"), S("S3SNDREG"));
    DB.SetProjekt(S("P1"));
    DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), true);
    // Every borehole row is registered as ABDBSEP3, so the counts are those of P1.
    const auto want = Expect.FieldCounts.value(S("S3SNDREG"));
    for (int i = 0; i < DB.ObjektFelder()->Count(); ++i) {
        auto* f = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i));
        EXPECT_EQ(f->FeldCount(), want.value(f->FeldName()).second) << Str(f->FeldName());
    }
    // Join mode builds a differently shaped query: uppercase table names, a qualified column and a
    // Loctype condition next to the project filter.
    EXPECT_TRUE(Statements.contains(
        S("SELECT Count(QUAREX_LOC_S3SNDREG.SNAME) FROM QUAREX_LOC_S3SNDREG\n"
          "INNER JOIN QUAREX_LOC_LOCREG ON (QUAREX_LOC_S3SNDREG.LOCID = QUAREX_LOC_LOCREG.LOCID) AND "
          "(QUAREX_LOC_S3SNDREG.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)\n"
          "WHERE QUAREX_LOC_S3SNDREG.SNAME is not NULL AND Loctype='ABDBSEP3'\n"
          " AND quarex_loc_locreg.prj_id='P1'")));

    // Documents (type 33) under the name they are stored as.
    DB.GetLocFelder(S("S3DOKU"), S("field_cnt"), false);
    DB.GetLocFelderCount(S("S3DOKU"), S("ABDBSEP3"), true);
    const auto docs = Expect.FieldCounts.value(S("S3DOKU"));
    for (int i = 0; i < DB.ObjektFelder()->Count(); ++i) {
        auto* f = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i));
        EXPECT_EQ(f->FeldCount(), docs.value(f->FeldName()).second) << Str(f->FeldName());
    }
}

TEST_P(QuarexReaderTest, FieldCallsForAnUnknownTableDoNothing)
{
    // Before any table list is current, the call leaves ObjektFelder null.
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);  // no current table list yet
    EXPECT_EQ(DB.ObjektFelder(), nullptr);
    ReadFields(S("ABDBSEP3"), S("S3SNDREG"));
    TCollection_BasicObjects* fields = DB.ObjektFelder();
    Statements.clear();
    // An unknown table is rejected before any SQL is built, so its apostrophe never reaches a
    // statement, and the loaded fields stay.
    DB.GetLocFelder(S("S3'X"), S("field_cnt"), false);
    DB.GetLocFelderCount(S("S3'X"), S("ABDBSEP3"), false);
    EXPECT_EQ(DB.ObjektFelder(), fields);
    EXPECT_TRUE(Statements.isEmpty());
}

TEST_P(QuarexReaderTest, ProgressIsReportedPerTableAndPerField)
{
    DB.GetLocTypes();
    QList<int> reported;
    int flagged = 0;
    // The handler counts only the reports that pass GlobalCancel itself, and it raises the flag on
    // each one. The last field still getting its count (checked below) shows that raising it does
    // not stop the loop.
    DB.OnDBProgress = [&](TObject* Sender, int DBProgress, bool& Cancel) {
        EXPECT_EQ(Sender, &DB);
        if (&Cancel != &GlobalCancel)
            return;  // a collection load reports with a flag of its own
        reported << DBProgress;
        Cancel = true;  // the counting loops do not stop on it
        ++flagged;
    };
    DB.GetLocTables(S("ABDBSEP3"), false);
    // ABDBSEP3 has three tables here, and one report is made before each, giving 0, 33 and 67; no
    // report reaches 100.
    EXPECT_EQ(reported, (QList<int>{0, 33, 67}));
    reported.clear();
    DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
    const int n = DB.ObjektFelder()->Count();
    DB.GetLocFelderCount(S("S3SNDREG"), S("ABDBSEP3"), false);
    QList<int> want;
    for (int i = 0; i < n; ++i)
        want << DBProgressPercent(i, n);
    EXPECT_EQ(reported, want);
    EXPECT_EQ(static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(n - 1))->FeldCount(),
              Expect.FieldCounts.value(S("S3SNDREG")).value(FieldNames().last()).first);
    // The flag stays raised after the loop, which is why SetUp and TearDown clear it.
    EXPECT_TRUE(GlobalCancel);
}

TEST_P(QuarexReaderTest, ResetObjTypesForgetsTablesButKeepsTypes)
{
    ReadFields(S("ABDBSEP3"), S("S3SNDREG"));
    TCollection_BasicObjects* tables = DB.ObjektTabellen();
    const int objects = Type(S("ABDBSEP3"))->ObjCount();
    // ResetObjTypes drops the fields and the field contents, and empties the current table
    // collection in place (same pointer). The types and their counts are kept.
    DB.ResetObjTypes();
    EXPECT_EQ(DB.ObjektFelder(), nullptr);
    EXPECT_EQ(DB.FieldContent(), nullptr);
    EXPECT_EQ(DB.ObjektTabellen(), tables);
    EXPECT_EQ(tables->Count(), 0);
    EXPECT_EQ(Type(S("ABDBSEP3"))->ObjCount(), objects);
    Statements.clear();
    // The emptied collection counts as unread, so the tables are queried again and refill that
    // same collection.
    DB.GetLocTables(S("ABDBSEP3"), false);
    EXPECT_FALSE(Statements.isEmpty());
    EXPECT_EQ(tables->Count(), Expect.Tables.value(S("ABDBSEP3")).size());

    // Reset goes further and clears the pointers themselves.
    DB.Reset();
    EXPECT_EQ(DB.ObjektTabellen(), nullptr);
    EXPECT_EQ(DB.ObjektFelder(), nullptr);
    EXPECT_EQ(DB.FieldContent(), nullptr);
}

// The last argument names each instance after its source; gtest requires these names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, QuarexReaderTest, ::testing::ValuesIn(ReaderSources()),
                         [](const ::testing::TestParamInfo<TReaderSource>& info) { return info.param.Name; });

}  // namespace
