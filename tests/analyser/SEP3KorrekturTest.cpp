// The check and correction of the borehole object type on SQLite databases
// made by the demo builder: levels, report lines, the statements run in one
// transaction, what blocks a correction before anything runs, a correction
// that fails part way and leaves nothing done, and a half-done one completed.
#include "analyser/SEP3Korrektur.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/GeneralDBError.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The four report lines the check writes. Tests compare whole reports against them, so their
// wording and their order matter: the MBERICHT finding, then the QUAREXGUID finding, then the
// verdict.
const QString FoundMBericht = QStringLiteral("Die Tabelle S3SNDREG enthält das Feld MBERICHT.");
const QString FoundGuid = QStringLiteral("Die Tabelle S3SNDREG enthält das Feld QUAREXGUID.");
const QString Needed = QStringLiteral("Die Korrektur der Objektart SEP3 ist notwendig!");
const QString NotNeeded = QStringLiteral("Die Korrektur der Objektart SEP3 ist NICHT notwendig!");

// Each test builds its own demo SQLite file in a temporary directory. DB holds the open
// connection. Executed collects the text of every statement the connection traces, except traces
// of kind Open.
class SEP3KorrekturTest : public ::testing::Test {
protected:
    // A demo database of that variant, opened; ASetup runs on it before the
    // reader reads anything.
    void Open(TQuarexDemoVariant AVariant, const QStringList& ASetup = {})
    {
        // The variant sets how much of the SEP3 correction the demo still needs. The tests show
        // this: Check returns 2 for Level2, 1 for Level1 and 0 for Corrected.
        TQuarexDemoOptions options;
        options.Size = 12;
        options.Variant = AVariant;
        File = QString::fromStdString((Dir.path() / "demo.sqlite").string());
        TQuarexDemoBuilder::CreateSQLiteFile(File, options);
        DB = std::make_unique<TQuarexDB>();
        DB->OpenDB(TQuarexDemoBuilder::SQLiteConnection(File), QString());
        // The setup statements run before the trace hook is installed, so they never reach
        // Executed. Tests compare Executed with exact statement lists.
        for (const QString& statement : ASetup)
            DB->QUERY_ExecSQL(statement);
        // Once the hook is installed, every statement the code under test runs is appended in
        // order, including BEGIN, COMMIT and ROLLBACK.
        DB->ADOConnection()->OnTrace = [this](const TADOStatementTrace& ATrace) {
            if (ATrace.Kind != TADOTraceKind::Open)
                Executed << ATrace.CommandText;
        };
    }

    // The object types and then ALocType's tables are loaded into DB before SEP3Check runs, as in
    // the test that calls these steps by hand. The return value is the needed level, 0 to 2 in
    // these tests.
    int Check(const QString& ALocType, QStringList& AReport)
    {
        DB->GetLocTypes();
        DB->GetLocTables(ALocType, false);
        return SEP3Check(DB.get(), ALocType, AReport);
    }

    // gen_name of ABDBSEP3 as stored.
    QString StoredName()
    {
        // A second, separate TQuarexDB on the same file reads the name back, so the result shows
        // what reached the file rather than what DB holds in memory. It is empty when no type has
        // gen_desc ABDBSEP3.
        TQuarexDB reader;
        reader.OpenDB(TQuarexDemoBuilder::SQLiteConnection(File), QString());
        reader.GetLocTypes();
        auto* type = static_cast<TQX_Objekttyp*>(
            reader.Objekttypen()->FindByPropertyValue(QStringLiteral("gen_desc"), QStringLiteral("ABDBSEP3")));
        return type ? type->ObjName() : QString();
    }

    testsupport::TempDir Dir;
    QString File;
    std::unique_ptr<TQuarexDB> DB;
    QStringList Executed;
};

// The statements between BEGIN and COMMIT.
QStringList InTransaction(const QStringList& AStatements)
{
    // For example, {"a", "b"} gives {"BEGIN", "a", "b", "COMMIT"}.
    return QStringList{QStringLiteral("BEGIN")} + AStatements + QStringList{QStringLiteral("COMMIT")};
}

}  // namespace

TEST_F(SEP3KorrekturTest, StatementsPerLevel)
{
    // Level 0 yields no statements. Level 2 repeats level 1's three statements and adds five for
    // QUAREXGUID in both tables plus a second rename, eight statements in all.
    EXPECT_TRUE(SEP3CorrectionStatements(0).isEmpty());
    const QStringList level1 = {
        QStringLiteral("alter table quarex_loc_s3sndreg drop mbericht"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'"),
        QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' where gen_desc='ABDBSEP3'"),
    };
    const QStringList level2 = level1 + QStringList{
        QStringLiteral("alter table quarex_loc_s3sndreg drop QUAREXGUID"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='QUAREXGUID'"),
        QStringLiteral("alter table quarex_loc_s3snddat drop QUAREXGUID"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDDAT' and field_name='QUAREXGUID'"),
        QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.3.1' where gen_desc='ABDBSEP3'"),
    };
    EXPECT_EQ(SEP3CorrectionStatements(1), level1);
    EXPECT_EQ(SEP3CorrectionStatements(2), level2);
}

TEST_F(SEP3KorrekturTest, LevelTwoFoundCorrectedAndCheckedAgain)
{
    Open(TQuarexDemoVariant::Level2);
    QStringList report;
    ASSERT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 2);
    EXPECT_EQ(report, (QStringList{FoundMBericht, FoundGuid, Needed}));

    QStringList renamed;
    // The callback gets each name as it is applied, so level 2 passes through the level-1 name
    // first. The return value is the final name.
    EXPECT_EQ(SEP3Correct(DB.get(), 2, [&renamed](const QString& AName) { renamed << AName; }), SEP3NameLevel2);
    EXPECT_EQ(renamed, (QStringList{SEP3NameLevel1, SEP3NameLevel2}));
    // All eight statements run inside a single BEGIN/COMMIT, and no other statement runs.
    EXPECT_EQ(Executed, InTransaction(SEP3CorrectionStatements(2)));

    // The check runs again on the same connection and finds nothing. The report is replaced, not
    // appended to: the three earlier lines are gone.
    EXPECT_EQ(SEP3Check(DB.get(), QStringLiteral("ABDBSEP3"), report), 0);
    EXPECT_EQ(report, QStringList{NotNeeded});
    EXPECT_EQ(StoredName(), QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1"));
}

TEST_F(SEP3KorrekturTest, LevelOneFromALowerCaseCatalogueRow)
{
    Open(TQuarexDemoVariant::Level1);
    QStringList report;
    ASSERT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 1);
    EXPECT_EQ(report, (QStringList{FoundMBericht, Needed}));
    EXPECT_EQ(SEP3Correct(DB.get(), 1), SEP3NameLevel1);
    EXPECT_EQ(Executed, InTransaction(SEP3CorrectionStatements(1)));
    EXPECT_EQ(StoredName(), QStringLiteral("Aufschluß Bohrdatenbank SEP 3.2.2"));
}

TEST_F(SEP3KorrekturTest, NothingToDo)
{
    Open(TQuarexDemoVariant::Corrected);
    // The report starts with a stale line, which shows that the check clears the report before
    // writing to it.
    QStringList report{QStringLiteral("old line")};
    EXPECT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 0);
    EXPECT_EQ(report, QStringList{NotNeeded});
    // At level 0 the correction returns an empty name and runs no statement at all, not even
    // BEGIN.
    EXPECT_EQ(SEP3Correct(DB.get(), 0), QString());
    EXPECT_TRUE(Executed.isEmpty());
}

TEST_F(SEP3KorrekturTest, OtherDescriptorsGiveAnEmptyReport)
{
    Open(TQuarexDemoVariant::Level2);
    // Only the exact upper-case descriptor ABDBSEP3 counts as the SEP3 type. Lower case and other
    // descriptors give 0 and an emptied report, without the NotNeeded line.
    for (const QString& type : {QStringLiteral("abdbsep3"), QStringLiteral("GWMESS"), QStringLiteral("LEER")}) {
        QStringList report{QStringLiteral("old line")};
        EXPECT_EQ(Check(type, report), 0) << qPrintable(type);
        EXPECT_TRUE(report.isEmpty()) << qPrintable(type);
    }
}

TEST_F(SEP3KorrekturTest, TypeWithoutTheTableNeedsNothingEvenAfterAnotherTablesFields)
{
    // Removing S3SNDREG from the catalogue of tables leaves the type without that table, although
    // the column itself stays in the file.
    Open(TQuarexDemoVariant::Level2, {QStringLiteral("delete from quarex_sys_loctabs where tab_desc='S3SNDREG'")});
    DB->GetLocTypes();
    DB->GetLocTables(QStringLiteral("ABDBSEP3"), false);
    // The field list of another table is current when the check runs.
    DB->GetLocFelder(QStringLiteral("S3SNDDAT"), QStringLiteral("field_cnt"), false);
    // These guards make sure the stale field list really holds QUAREXGUID. Then a result of 0
    // shows that the check ignores the fields of another table.
    ASSERT_NE(DB->ObjektFelder(), nullptr);
    ASSERT_NE(DB->ObjektFelder()->FindByPropertyValue(QStringLiteral("field_name"), QStringLiteral("QUAREXGUID")),
              nullptr);
    QStringList report;
    EXPECT_EQ(SEP3Check(DB.get(), QStringLiteral("ABDBSEP3"), report), 0);
    EXPECT_EQ(report, QStringList{NotNeeded});
}

TEST_F(SEP3KorrekturTest, HalfDoneDatabaseIsCompleted)
{
    struct TCase {
        const char* Name;
        QStringList Setup;  // what an earlier run left done
        int Skipped;        // leading statements found done
    };
    // In both cases Check still returns 2. The correction must then run only the statements that
    // are not yet done.
    const TCase cases[] = {
        // Only the column is gone; its catalogue rows are still there.
        {"column", {QStringLiteral("alter table quarex_loc_s3sndreg drop column MBERICHT")}, 1},
        // An earlier run stopped after its third statement.
        {"level 1 part",
         {QStringLiteral("alter table quarex_loc_s3sndreg drop column MBERICHT"),
          QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'"),
          QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' where "
                         "gen_desc='ABDBSEP3'")},
         3},
    };
    for (const TCase& c : cases) {
        // DB.reset() at the end of each case releases the connection before the next case builds
        // demo.sqlite again at the same path.
        Open(TQuarexDemoVariant::Level2, c.Setup);
        QStringList report;
        ASSERT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 2) << c.Name;
        // Clearing Executed drops the check's own statements, so only the correction's statements
        // are compared.
        Executed.clear();
        TSEP3Outcome outcome;
        EXPECT_EQ(SEP3Correct(DB.get(), 2, {}, &outcome), SEP3NameLevel2) << c.Name;
        const QStringList all = SEP3CorrectionStatements(2);
        // With Skipped = 3, the first three of the eight statements land in outcome.Skipped and
        // the other five in outcome.Done. Only those five run between BEGIN and COMMIT.
        EXPECT_EQ(outcome.Skipped, all.mid(0, c.Skipped)) << c.Name;
        EXPECT_EQ(outcome.Done, all.mid(c.Skipped)) << c.Name;
        EXPECT_EQ(Executed, InTransaction(all.mid(c.Skipped))) << c.Name;
        EXPECT_EQ(SEP3Check(DB.get(), QStringLiteral("ABDBSEP3"), report), 0) << c.Name;
        EXPECT_EQ(StoredName(), SEP3NameLevel2) << c.Name;
        DB.reset();
    }
}

TEST_F(SEP3KorrekturTest, ProblemsFoundBeforeTheFirstStatementStopEverything)
{
    struct TCase {
        const char* Name;
        QStringList Setup;
        QString Problem;  // a line of the message
        int Indexes;
    };
    // Two cases block through an index on QUAREXGUID: one explicit, one that SQLite creates
    // automatically for a UNIQUE column, which only rebuilding the table removes. The other two
    // block with no index: a missing table and a missing type row.
    const TCase cases[] = {
        {"index", {QStringLiteral("create index ix_sndreg_guid on quarex_loc_s3sndreg (prj_id, QUAREXGUID)")},
         QStringLiteral("Die Spalte QUAREXGUID der Tabelle quarex_loc_s3sndreg gehört zum Index ix_sndreg_guid; "
                        "entfernen mit: DROP INDEX \"ix_sndreg_guid\""),
         1},
        {"unique", {QStringLiteral("create table quarex_loc_s3snddat2 (x int)"),
                    QStringLiteral("drop table quarex_loc_s3snddat"),
                    QStringLiteral("create table quarex_loc_s3snddat (QUAREXGUID text unique, b int)")},
         QStringLiteral("Die Spalte QUAREXGUID der Tabelle quarex_loc_s3snddat gehört zum Index "
                        "sqlite_autoindex_quarex_loc_s3snddat_1, den nur ein Neuaufbau der Tabelle entfernen kann."),
         1},
        {"table", {QStringLiteral("drop table quarex_loc_s3snddat")},
         QStringLiteral("Die Tabelle quarex_loc_s3snddat fehlt."), 0},
        {"type row", {QStringLiteral("delete from quarex_sys_loctypes where gen_desc='ABDBSEP3'")},
         QStringLiteral("Die Objektart ABDBSEP3 fehlt in quarex_sys_loctypes."), 0},
    };
    for (const TCase& c : cases) {
        Open(TQuarexDemoVariant::Level2, c.Setup);
        Executed.clear();
        // SEP3PlanCorrection only inspects the database. Executed stays empty, Runnable() is
        // false, and BlockingIndexes counts only the index problems.
        const TSEP3Plan plan = SEP3PlanCorrection(DB.get(), 2);
        EXPECT_FALSE(plan.Runnable()) << c.Name;
        EXPECT_EQ(plan.BlockingIndexes.size(), c.Indexes) << c.Name;
        // The correction must throw ESEP3Blocked; reaching ADD_FAILURE means it ran. The message
        // opens with a fixed lead and holds each problem as a line of its own.
        try {
            SEP3Correct(DB.get(), 2);
            ADD_FAILURE() << c.Name << ": the correction ran";
        } catch (const ESEP3Blocked& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die Korrektur der Objektart SEP3 kann nicht ausgeführt "
                                                              "werden; nichts wurde geändert:")))
                << c.Name;
            EXPECT_TRUE(e.Message().split(QLatin1Char('\n')).contains(c.Problem)) << qPrintable(e.Message());
        }
        EXPECT_TRUE(Executed.isEmpty()) << c.Name;
        // MBERICHT is still in S3SNDREG, so even the level-1 drop, which none of the problems
        // concern, did not run.
        EXPECT_TRUE(DB->TABLE_FieldExists(QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("MBERICHT"))) << c.Name;
        DB.reset();
    }
}

TEST_F(SEP3KorrekturTest, PlanCountsTheFilledValuesEachDroppedColumnLoses)
{
    // MBERICHT is emptied, then 'Bericht' goes into the row with the lowest rowid and two spaces
    // into the row with the highest. QUAREXGUID of S3SNDDAT is emptied too.
    Open(TQuarexDemoVariant::Level2,
         {QStringLiteral("update quarex_loc_s3sndreg set MBERICHT = NULL"),
          QStringLiteral("update quarex_loc_s3sndreg set MBERICHT = 'Bericht' where rowid = (select min(rowid) from "
                         "quarex_loc_s3sndreg)"),
          QStringLiteral("update quarex_loc_s3sndreg set MBERICHT = '  ' where rowid = (select max(rowid) from "
                         "quarex_loc_s3sndreg)"),
          QStringLiteral("update quarex_loc_s3snddat set QUAREXGUID = NULL")});
    const TSEP3Plan plan = SEP3PlanCorrection(DB.get(), 2);
    // There is one loss line per dropped column, in statement order: MBERICHT, QUAREXGUID of
    // S3SNDREG, QUAREXGUID of S3SNDDAT. The value of only spaces is not counted, so MBERICHT loses
    // 1 entry and uses the singular "Eintrag". A count of 0 uses "Einträge".
    ASSERT_EQ(plan.Losses.size(), 3) << qPrintable(plan.Losses.join('\n'));
    EXPECT_TRUE(plan.Losses[0].startsWith(QStringLiteral("S3SNDREG – "))) << qPrintable(plan.Losses[0]);
    EXPECT_TRUE(plan.Losses[0].endsWith(QStringLiteral("(MBERICHT): 1 Eintrag geht verloren"))) << qPrintable(plan.Losses[0]);
    EXPECT_TRUE(plan.Losses[1].startsWith(QStringLiteral("S3SNDREG – "))) << qPrintable(plan.Losses[1]);
    // The demo leaves QUAREXGUID of S3SNDREG filled in, so its count is not 0.
    EXPECT_FALSE(plan.Losses[1].contains(QStringLiteral(": 0 "))) << "every row has an identifier";
    EXPECT_TRUE(plan.Losses[2].startsWith(QStringLiteral("S3SNDDAT – GUID (QUAREXGUID): 0 Einträge gehen verloren")))
        << qPrintable(plan.Losses[2]);
}

TEST_F(SEP3KorrekturTest, BlockingIndexRemovedOnRequestInTheSameTransaction)
{
    Open(TQuarexDemoVariant::Level2,
         {QStringLiteral("create index ix_sndreg_guid on quarex_loc_s3sndreg (QUAREXGUID)")});
    QStringList report;
    ASSERT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 2);
    Executed.clear();
    TSEP3Outcome outcome;
    // The fifth argument, true, asks the correction to drop blocking indexes itself. The DROP
    // INDEX runs first, inside the same transaction as the eight statements.
    EXPECT_EQ(SEP3Correct(DB.get(), 2, {}, &outcome, true), SEP3NameLevel2);
    EXPECT_EQ(Executed, InTransaction(QStringList{QStringLiteral("DROP INDEX \"ix_sndreg_guid\"")} +
                                      SEP3CorrectionStatements(2)));
    EXPECT_FALSE(DB->TABLE_FieldExists(QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("QUAREXGUID")));
}

TEST_F(SEP3KorrekturTest, FailingStatementRollsEverythingBack)
{
    // The renaming statement fails after both drops ran. The trigger's body
    // holds a ';', so it goes in through a connection of its own.
    Open(TQuarexDemoVariant::Level2);
    {
        // The named connection is closed and goes out of scope before removeDatabase. Qt expects
        // no QSqlDatabase or QSqlQuery to use a connection when it is removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sep3_trigger"));
        raw.setDatabaseName(File);
        ASSERT_TRUE(raw.open());
        QSqlQuery query(raw);
        // The trigger aborts every update of quarex_sys_loctypes, so the third statement, the
        // level-1 rename, fails.
        ASSERT_TRUE(query.exec(QStringLiteral("create trigger no_rename before update on quarex_sys_loctypes "
                                              "begin select raise(abort, 'Umbenennen verboten'); end")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sep3_trigger"));
    QStringList report;
    ASSERT_EQ(Check(QStringLiteral("ABDBSEP3"), report), 2);
    Executed.clear();
    QStringList renamed;
    // The database error comes out as EGeneralDBError. The callback never fired because no rename
    // completed.
    EXPECT_THROW(SEP3Correct(DB.get(), 2, [&renamed](const QString& AName) { renamed << AName; }), EGeneralDBError);
    // Only BEGIN, the three statements tried and ROLLBACK are traced; the remaining five never
    // start.
    EXPECT_EQ(Executed, (QStringList{QStringLiteral("BEGIN")} + SEP3CorrectionStatements(2).mid(0, 3) +
                         QStringList{QStringLiteral("ROLLBACK")}));
    EXPECT_TRUE(renamed.isEmpty());
    // After the rollback the connection is out of its transaction, MBERICHT is back, the check
    // still reports 2 and the stored name is unchanged.
    EXPECT_FALSE(DB->ADOConnection()->InTransaction());
    EXPECT_TRUE(DB->TABLE_FieldExists(QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("MBERICHT")));
    EXPECT_EQ(SEP3Check(DB.get(), QStringLiteral("ABDBSEP3"), report), 2);
    EXPECT_EQ(StoredName(), QStringLiteral("Aufschluß Bohrdatenbank SEP 3"));
}
