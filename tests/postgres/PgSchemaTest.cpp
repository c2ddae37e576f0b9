// The reader and the borehole check and correction on a PostgreSQL database
// kept under a schema: the reader's schema prefix reaches the schema's tables
// (and only those), and the correction, whose statements carry no prefix,
// changes the schema the check looked at when the connection's search path
// names it.
#include "PgTestServer.h"

#include "analyser/SEP3Korrektur.h"
#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "quarexdb/ReaderExpectations.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }
std::string Str(const QString& AText) { return AText.toStdString(); }

constexpr int kSize = 40;

TExpect Expected(TQuarexDemoVariant AVariant)
{
    return ExpectFromBuilder(TQuarexDemoBuilder(TQuarexDemoOptions{1, kSize, AVariant}));
}

class PgSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PG_REQUIRE_SERVER();
        // The schema holds the borehole type at level 2; public holds nothing of it.
        PgDropDemo(S("public"));
        PgWriteDemo(S("dbo"), TQuarexDemoVariant::Level2, kSize);
        DB.ADOConnection()->OnTrace = [this](const TADOStatementTrace& ATrace) {
            if (ATrace.Kind != TADOTraceKind::Direct)
                Statements << ATrace.CommandText;
        };
    }
    void TearDown() override
    {
        DB.DBClose();
        if (PgServerProblem().isEmpty()) {
            PgDropDemo(S("dbo"));
            PgDropDemo(S("public"));
        }
    }
    TQX_Objekttyp* Type(const QString& ADesc) const
    {
        return static_cast<TQX_Objekttyp*>(DB.Objekttypen()->FindByPropertyValue(S("gen_desc"), ADesc));
    }
    QStringList Columns(const QString& ATable)
    {
        TStringList list;
        DB.TABLE_GetFields(ATable, &list);
        return list.ToStringList();
    }
    // Object types, tables and fields with all their counts, against AExpect.
    void ExpectCounts(const TExpect& AExpect, bool AP1)
    {
        DB.GetLocTypes();
        ASSERT_EQ(DB.Objekttypen()->Count(), AExpect.Types.size());
        for (const TExpectType& type : AExpect.Types) {
            ASSERT_NE(Type(type.Desc), nullptr) << Str(type.Desc);
            EXPECT_EQ(Type(type.Desc)->ObjCount(), AP1 ? type.ObjectsP1 : type.Objects) << Str(type.Desc);
            for (const bool related : {false, true}) {
                DB.ResetObjTypes();
                DB.GetLocTables(type.Desc, related);
                const QList<TExpectTable> tables = AExpect.Tables.value(type.Desc);
                ASSERT_EQ(DB.ObjektTabellen()->Count(), tables.size()) << Str(type.Desc);
                for (int i = 0; i < tables.size(); ++i) {
                    const TExpectTable& want = tables.at(i);
                    auto* table = static_cast<TQX_TabellenStruktur*>(DB.ObjektTabellen()->At(i));
                    EXPECT_EQ(table->TabDesc(), want.Desc);
                    const int rows = !AP1 ? want.Rows : related ? want.RowsRelatedP1 : want.RowsP1;
                    if (!related || AP1) {
                        EXPECT_EQ(table->TabCount(), rows) << Str(want.Desc) << " related " << related;
                    }
                    DB.GetLocFelder(want.Desc, S("field_cnt"), false);
                    DB.GetLocFelderCount(want.Desc, type.Desc, related);
                    QStringList names;
                    for (int f = 0; f < DB.ObjektFelder()->Count(); ++f) {
                        auto* field = static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(f));
                        names << field->FeldName();
                        const QPair<int, int> counts = AExpect.FieldCounts.value(want.Desc).value(field->FeldName());
                        if (!related || AP1) {
                            EXPECT_EQ(field->FeldCount(), AP1 ? counts.second : counts.first)
                                << Str(want.Desc) << "." << Str(field->FeldName()) << " related " << related;
                        }
                    }
                    // The reader leaves out the first field of a document table (type 33).
                    const QStringList fields = AExpect.Fields.value(want.Desc);
                    EXPECT_EQ(names, want.Typ == 33 ? fields.mid(1) : fields) << Str(want.Desc);
                }
            }
        }
    }

    TQuarexDB DB;
    QStringList Statements;
};

TEST_F(PgSchemaTest, ThePrefixLeadsEveryReadIntoTheSchema)
{
    DB.OpenDB(PgConnection(), S("dbo"));
    EXPECT_EQ(Statements, QStringList{S("SELECT *\n FROM dbo.locprmgr")});
    ExpectCounts(Expected(TQuarexDemoVariant::Level2), false);
    for (const QString& s : Statements)
        if (s.contains(S("FROM ")) && !s.contains(S("pg_"))) {
            EXPECT_TRUE(s.contains(S("dbo.")) || s.contains(S("DBO."))) << Str(s);
        }
    EXPECT_TRUE(Statements.contains(S("SELECT COUNT(*) FROM dbo.quarex_loc_locreg WHERE loctype='ABDBSEP3'")));
}

TEST_F(PgSchemaTest, ThePrefixWithTheProjectFilterAndAnyLetterCase)
{
    DB.OpenDB(PgConnection(), S("DBO"));
    DB.SetProjekt(S("P1"));
    ExpectCounts(Expected(TQuarexDemoVariant::Level2), true);
}

TEST_F(PgSchemaTest, WithoutThePrefixTheSchemaIsNotRead)
{
    // public has no Quarex tables: the plain names find nothing.
    TQuarexDB other;
    EXPECT_THROW(other.OpenDB(PgConnection(), QString()), EGeneralDBError);
    other.DBClose();
    // A schema that is missing fails at the projects, naming the table.
    try {
        DB.OpenDB(PgConnection(), S("gibtsnicht"));
        FAIL() << "opened a missing schema";
    } catch (const EGeneralDBError& e) {
        EXPECT_TRUE(e.Message().contains(S("gibtsnicht.locprmgr"))) << Str(e.Message());
    }
}

// The check reads through the prefix, the correction's statements go by the
// search path: both reach dbo, and public's copy stays as it was.
TEST_F(PgSchemaTest, CheckAndCorrectionChangeTheSchemaTheyLookAt)
{
    PgWriteDemo(S("public"), TQuarexDemoVariant::Level2, 5);
    DB.OpenDB(PgConnection(S("dbo")), S("dbo"));
    DB.GetLocTypes();
    DB.GetLocTables(SEP3LocType, false);
    QStringList report;
    ASSERT_EQ(SEP3Check(&DB, SEP3LocType, report), 2);
    EXPECT_EQ(report.size(), 3);
    QStringList executed;
    DB.ADOConnection()->OnTrace = [&executed](const TADOStatementTrace& ATrace) {
        if (ATrace.Kind != TADOTraceKind::Open)
            executed << ATrace.CommandText;
    };
    EXPECT_EQ(SEP3Correct(&DB, 2), SEP3NameLevel2);
    // The correction's texts reach the server unchanged, in one transaction.
    EXPECT_EQ(executed, QStringList{S("BEGIN")} + SEP3CorrectionStatements(2) + QStringList{S("COMMIT")});
    EXPECT_EQ(SEP3Check(&DB, SEP3LocType, report), 0);
    EXPECT_EQ(report, QStringList{S("Die Korrektur der Objektart SEP3 ist NICHT notwendig!")});

    EXPECT_FALSE(Columns(S("dbo.quarex_loc_s3sndreg")).contains(S("mbericht")));
    EXPECT_FALSE(Columns(S("dbo.quarex_loc_s3sndreg")).contains(S("quarexguid")));
    EXPECT_FALSE(Columns(S("dbo.quarex_loc_s3snddat")).contains(S("quarexguid")));
    EXPECT_EQ(PgValue(S("SELECT gen_name FROM dbo.quarex_sys_loctypes WHERE gen_desc='ABDBSEP3'")), SEP3NameLevel2);
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM dbo.quarex_sys_locstrs WHERE field_name IN ('MBERICHT','QUAREXGUID') "
                        "AND tab_desc IN ('S3SNDREG','S3SNDDAT')")),
              S("0"));
    // public is untouched.
    EXPECT_TRUE(Columns(S("public.quarex_loc_s3sndreg")).contains(S("mbericht")));
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM public.quarex_sys_locstrs WHERE field_name='QUAREXGUID'")), S("5"));
}

// Level 1 catalogues the field as "mbericht": the correction's delete, which
// names "MBERICHT", still finds it because text compares without regard to case.
TEST_F(PgSchemaTest, LevelOneCatalogueRowIsFoundWhateverItsCase)
{
    PgWriteDemo(S("dbo"), TQuarexDemoVariant::Level1, kSize);
    DB.OpenDB(PgConnection(S("dbo")), S("dbo"));
    DB.GetLocTypes();
    DB.GetLocTables(SEP3LocType, false);
    QStringList report;
    ASSERT_EQ(SEP3Check(&DB, SEP3LocType, report), 1);
    EXPECT_EQ(SEP3Correct(&DB, 1), SEP3NameLevel1);
    EXPECT_EQ(SEP3Check(&DB, SEP3LocType, report), 0);
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM dbo.quarex_sys_locstrs WHERE tab_desc='S3SNDREG'")), S("9"));
    // A correction of level 2 now finds every column gone and every row
    // deleted: those statements are skipped, only the renaming is left.
    TSEP3Outcome outcome;
    EXPECT_EQ(SEP3Correct(&DB, 2, {}, &outcome), SEP3NameLevel2);
    EXPECT_EQ(outcome.Done, QStringList{SEP3CorrectionStatements(2).last()});
    EXPECT_EQ(PgValue(S("SELECT gen_name FROM dbo.quarex_sys_loctypes WHERE gen_desc='ABDBSEP3'")), SEP3NameLevel2);
}

// An index on a column the correction drops: named before anything runs (the
// server would drop it silently with the column); removed only on request,
// in the same transaction; a failing statement rolls everything back.
TEST_F(PgSchemaTest, CorrectionIsAllOrNothing)
{
    DB.OpenDB(PgConnection(S("dbo")), S("dbo"));
    DB.QUERY_ExecSQL(S("CREATE INDEX ix_guid ON dbo.quarex_loc_s3snddat (quarexguid)"));
    const TSEP3Plan plan = SEP3PlanCorrection(&DB, 2);
    ASSERT_EQ(plan.BlockingIndexes.size(), 1);
    EXPECT_EQ(plan.BlockingIndexes[0].Name, S("ix_guid"));
    EXPECT_EQ(plan.BlockingIndexes[0].DropStatement, S("DROP INDEX dbo.ix_guid"));
    EXPECT_THROW(SEP3Correct(&DB, 2), ESEP3Blocked);
    EXPECT_TRUE(Columns(S("dbo.quarex_loc_s3sndreg")).contains(S("mbericht")));

    DB.QUERY_ExecSQL(S("CREATE FUNCTION dbo.no_rename() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'Umbenennen verboten'; END $$"));
    DB.QUERY_ExecSQL(S("CREATE TRIGGER no_rename BEFORE UPDATE ON dbo.quarex_sys_loctypes "
                       "FOR EACH ROW EXECUTE FUNCTION dbo.no_rename()"));
    EXPECT_THROW(SEP3Correct(&DB, 2, {}, nullptr, true), EGeneralDBError);
    EXPECT_TRUE(Columns(S("dbo.quarex_loc_s3sndreg")).contains(S("mbericht")));
    EXPECT_TRUE(Columns(S("dbo.quarex_loc_s3snddat")).contains(S("quarexguid")));
    EXPECT_EQ(SEP3PlanCorrection(&DB, 2).BlockingIndexes.size(), 1) << "the index is back too";

    DB.QUERY_ExecSQL(S("DROP TRIGGER no_rename ON dbo.quarex_sys_loctypes"));
    TSEP3Outcome outcome;
    EXPECT_EQ(SEP3Correct(&DB, 2, {}, &outcome, true), SEP3NameLevel2);
    EXPECT_EQ(outcome.Done.first(), S("DROP INDEX dbo.ix_guid"));
    EXPECT_FALSE(Columns(S("dbo.quarex_loc_s3snddat")).contains(S("quarexguid")));
}

TEST_F(PgSchemaTest, DemoIntoASchemaThatHasItsTablesFailsAndLeavesItAsItWas)
{
    const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, 3, TQuarexDemoVariant::Corrected});
    TGeneralDB db;
    db.DBOpen(PgConnection());
    EXPECT_THROW(builder.WriteTo(&db, S("dbo")), EGeneralDBError);
    EXPECT_THROW(builder.WriteTo(&db, S("dbo; drop table x")), EGeneralDBError);
    // Nothing of the failed write is left: no table of size 3 and the old rows.
    builder.WriteTo(&db, S("frisch"));
    db.DBClose();
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM dbo.quarex_loc_s3sndreg")), S("40"));
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM frisch.quarex_loc_s3sndreg")), S("3"));
    EXPECT_EQ(PgValue(S("SELECT COUNT(*) FROM pg_namespace WHERE nspname LIKE 'dbo;%'")), S("0"));
    PgDropDemo(S("frisch"));
}

}  // namespace
