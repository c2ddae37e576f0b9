// Check and correction of the borehole object type "ABDBSEP3" (see header).
#include "analyser/SEP3Korrektur.h"

#include "common/StringList.h"
#include "generaldb/ADOConnection.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/QuarexDB.h"

#include <QHash>

#include <algorithm>

// SEP3Check compares this descriptor exactly and case-sensitively. The planner uses it to find the
// object type's row in quarex_sys_loctypes.
const QString SEP3LocType = QStringLiteral("ABDBSEP3");
// This is the name written by the level-1 rename step. The planner compares it with the current
// gen_name to tell whether that step is already done.
const QString SEP3NameLevel1 = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.2.2");
// This is the name written by the level-2 rename step; it is the final name after a level-2
// correction.
const QString SEP3NameLevel2 = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1");
const QString SEP3DoneMessage = QStringLiteral("Die Korrektur der Objektart SEP3 wurde ausgeführt!");
const QString SEP3DoneTitle = QStringLiteral("Schichtwart");

namespace {

// This is the descriptor looked up in the reader's table list; its physical table is
// quarex_loc_s3sndreg.
const QString CheckedTable = QStringLiteral("S3SNDREG");

QString FieldFoundLine(const QString& AField)
{
    return QStringLiteral("Die Tabelle %1 enthält das Feld %2.").arg(CheckedTable, AField);
}

// What a statement of the correction does, so its work can be looked for.
enum class TStepKind { DropColumn, DeleteCatalogueRow, Rename, DropIndex };

// Only the members used by a step's Kind are filled; the others stay empty.
struct TStepDef {
    TStepKind Kind;
    QString Statement;
    QString Table;   // DropColumn: the table; DeleteCatalogueRow: tab_desc
    QString Column;  // DropColumn: the column; DeleteCatalogueRow: field_name
    QString Name;    // Rename: the new name
};

// Statements of level 1, the last one renaming the object type.
QList<TStepDef> Level1Steps()
{
    // The column is dropped before its catalogue row is deleted, and the rename comes last.
    return {
        {TStepKind::DropColumn, QStringLiteral("alter table quarex_loc_s3sndreg drop mbericht"),
         QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("mbericht"), {}},
        {TStepKind::DeleteCatalogueRow,
         QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'"),
         QStringLiteral("S3SNDREG"), QStringLiteral("MBERICHT"), {}},
        {TStepKind::Rename,
         QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' "
                        "where gen_desc='ABDBSEP3'"),
         {}, {}, SEP3NameLevel1},
    };
}

// Statements added by level 2, the last one renaming the object type.
QList<TStepDef> Level2Steps()
{
    // Level 2 repeats the drop-and-delete pair for QUAREXGUID in two tables, then renames again.
    return {
        {TStepKind::DropColumn, QStringLiteral("alter table quarex_loc_s3sndreg drop QUAREXGUID"),
         QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("QUAREXGUID"), {}},
        {TStepKind::DeleteCatalogueRow,
         QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='QUAREXGUID'"),
         QStringLiteral("S3SNDREG"), QStringLiteral("QUAREXGUID"), {}},
        {TStepKind::DropColumn, QStringLiteral("alter table quarex_loc_s3snddat drop QUAREXGUID"),
         QStringLiteral("quarex_loc_s3snddat"), QStringLiteral("QUAREXGUID"), {}},
        {TStepKind::DeleteCatalogueRow,
         QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDDAT' and field_name='QUAREXGUID'"),
         QStringLiteral("S3SNDDAT"), QStringLiteral("QUAREXGUID"), {}},
        {TStepKind::Rename,
         QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.3.1' "
                        "where gen_desc='ABDBSEP3'"),
         {}, {}, SEP3NameLevel2},
    };
}

// The levels add up: 1 gives 3 steps, 2 gives 3 + 5 = 8, and any value above 2 gives the same 8. 0
// or less gives none.
QList<TStepDef> StepsOf(int AKorrektur)
{
    QList<TStepDef> steps;
    if (AKorrektur > 0)
        steps << Level1Steps();
    if (AKorrektur > 1)
        steps << Level2Steps();
    return steps;
}

// The comparison ignores case because the catalogue writes "MBERICHT" while the statements drop
// "mbericht".
bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The values of the first column of a statement's rows.
QStringList FirstColumn(TQuarexDB* AQuarexDB, const QString& AStatement)
{
    TStringList list;
    // Callers read value(0) of the result, so an empty result becomes the empty text, or 0 after
    // toLongLong.
    AQuarexDB->FIELD_GetList(AStatement, &list);
    QStringList values;
    for (int i = 0; i < list.Count(); ++i)
        values << list.Strings(i);
    return values;
}

// What dropping AColumn of ATable loses: its filled values (neither NULL nor
// blank), named by the field's long name from the catalogue; empty when the
// count fails.
QString LossLine(TQuarexDB* AQuarexDB, const QString& ATable, const QString& AColumn)
{
    // The descriptor is taken from the third '_' section onwards, uppercased:
    // "quarex_loc_s3sndreg" gives "S3SNDREG".
    const QString descriptor = ATable.section(QLatin1Char('_'), 2).toUpper();
    try {
        // A value counts as filled only when it is not NULL and its text form is not blank after
        // trimming.
        const qint64 filled =
            FirstColumn(AQuarexDB, QStringLiteral("select count(*) from %1 where %2 is not null and "
                                                  "trim(cast(%2 as text)) <> ''")
                                       .arg(ATable, AColumn))
                .value(0)
                .toLongLong();
        const QString longName =
            FirstColumn(AQuarexDB, QStringLiteral("select field_long from quarex_sys_locstrs where tab_desc='%1' and "
                                                  "upper(field_name)='%2'")
                                       .arg(descriptor, AColumn.toUpper()))
                .value(0);
        // The long name is shown only when it adds something. For example, "Messbericht" gives
        // "Messbericht (MBERICHT)", while an empty long name gives just "MBERICHT".
        const QString field = longName.isEmpty() || longName.compare(AColumn, Qt::CaseInsensitive) == 0
                                  ? AColumn.toUpper()
                                  : QStringLiteral("%1 (%2)").arg(longName, AColumn.toUpper());
        // For example, 3 filled rows give "S3SNDREG – MBERICHT: 3 Einträge gehen verloren", and
        // exactly 1 takes the singular.
        return filled == 1 ? QStringLiteral("%1 – %2: 1 Eintrag geht verloren").arg(descriptor, field)
                           : QStringLiteral("%1 – %2: %3 Einträge gehen verloren").arg(descriptor, field).arg(filled);
    } catch (const Exception&) {
        // A failed count gives an empty line, which the planner removes from its losses.
        return QString();
    }
}

// Runs statements between BEGIN and COMMIT; on an error ROLLBACK, then the error.
void RunInTransaction(TQuarexDB* AQuarexDB, const QList<TStepDef>& ASteps, const QList<bool>& ASkip)
{
    TADOConnection* connection = AQuarexDB->ADOConnection();
    connection->BeginTrans();
    try {
        for (int i = 0; i < ASteps.size(); ++i) {
            // QList::value returns false past the end, so a step without a skip entry is run.
            if (ASkip.value(i))
                continue;
            AQuarexDB->QUERY_ExecSQL(ASteps[i].Statement);
        }
        connection->CommitTrans();
    } catch (...) {
        try {
            connection->RollbackTrans();
        } catch (const std::exception&) {
            // the first error tells what went wrong
        }
        throw;
    }
}

QString BlockedText(const TSEP3Plan& APlan)
{
    return QStringLiteral("Die Korrektur der Objektart SEP3 kann nicht ausgeführt werden; nichts wurde geändert:\n") +
           APlan.Problems.join(QLatin1Char('\n'));
}

}  // namespace

// The report is cleared first. Any other object type returns 0 with an empty report, without even
// the "not necessary" line.
int SEP3Check(TQuarexDB* AQuarexDB, const QString& ALocType, QStringList& AReport)
{
    AReport.clear();
    if (ALocType != SEP3LocType)
        return 0;

    // This loads the fields of S3SNDREG into the reader's field list, which the lookups below
    // search.
    AQuarexDB->GetLocFelder(CheckedTable, QStringLiteral("field_cnt"), false);
    // The reader leaves its field list alone when the table is missing, so
    // the fields count only when the current type really has that table.
    TCollection_BasicObjects* tables = AQuarexDB->ObjektTabellen();
    // Both a null table list and a missing S3SNDREG leave fields null, so neither field is found.
    const bool hasTable = tables && tables->FindByPropertyValue(QStringLiteral("tab_desc"), CheckedTable);
    TCollection_BasicObjects* fields = hasTable ? AQuarexDB->ObjektFelder() : nullptr;
    auto found = [fields](const QString& AField) {
        return fields && fields->FindByPropertyValue(QStringLiteral("field_name"), AField) != nullptr;
    };

    // QUAREXGUID alone gives level 2 even without MBERICHT. Each field found adds one line, and
    // the verdict line always comes last.
    int level = 0;
    QStringList report;
    if (found(QStringLiteral("MBERICHT"))) {
        level = 1;
        report << FieldFoundLine(QStringLiteral("MBERICHT"));
    }
    if (found(QStringLiteral("QUAREXGUID"))) {
        level = 2;
        report << FieldFoundLine(QStringLiteral("QUAREXGUID"));
    }
    report << (level > 0 ? QStringLiteral("Die Korrektur der Objektart SEP3 ist notwendig!")
                         : QStringLiteral("Die Korrektur der Objektart SEP3 ist NICHT notwendig!"));
    AReport = report;
    return level;
}

// Only the statements of StepsOf are returned, in run order; the index drops that SEP3Correct may
// put first are not included.
QStringList SEP3CorrectionStatements(int AKorrektur)
{
    QStringList statements;
    for (const TStepDef& step : StepsOf(AKorrektur))
        statements << step.Statement;
    return statements;
}

// The exception keeps a copy of the plan so the caller can inspect its problems and indexes.
ESEP3Blocked::ESEP3Blocked(const TSEP3Plan& APlan) : Exception(BlockedText(APlan)), FPlan(APlan) {}

// Planning only reads the database. It adds one TSEP3Step per step in StepsOf order, so that
// SEP3Correct can pair them by index.
TSEP3Plan SEP3PlanCorrection(TQuarexDB* AQuarexDB, int AKorrektur)
{
    TSEP3Plan plan;
    plan.Level = AKorrektur;
    TADOConnection* connection = AQuarexDB->ADOConnection();
    // Each table's columns are read once, so a missing table is reported once. Level 2 touches
    // quarex_loc_s3sndreg twice.
    QHash<QString, QStringList> columnsOf;  // table -> its columns (empty: table missing)
    QString currentName;
    bool typeRowChecked = false;
    for (const TStepDef& step : StepsOf(AKorrektur)) {
        TSEP3Step planned{step.Statement, false};
        switch (step.Kind) {
        case TStepKind::DropColumn: {
            if (!columnsOf.contains(step.Table)) {
                QStringList columns;
                connection->GetFieldNames(step.Table, columns);
                columnsOf.insert(step.Table, columns);
                if (columns.isEmpty())
                    plan.Problems << QStringLiteral("Die Tabelle %1 fehlt.").arg(step.Table);
            }
            const QStringList& columns = columnsOf[step.Table];
            // With the table missing, the step stays not done and its problem is already recorded.
            if (columns.isEmpty())
                break;
            const bool present =
                std::any_of(columns.begin(), columns.end(), [&](const QString& c) { return SameName(c, step.Column); });
            // A column that is already gone marks its step as done and adds no loss line.
            planned.AlreadyDone = !present;
            if (!present)
                break;
            plan.Losses << LossLine(AQuarexDB, step.Table, step.Column);
            // This drops the empty line a failed count leaves behind.
            plan.Losses.removeAll(QString());
            // Every index that covers the column becomes both a blocking index and a problem. An
            // empty DropStatement means that only a rebuild of the table removes it.
            for (const TADOIndexInfo& index : connection->GetIndexes(step.Table)) {
                if (!std::any_of(index.Columns.begin(), index.Columns.end(),
                                 [&](const QString& c) { return SameName(c, step.Column); }))
                    continue;
                plan.BlockingIndexes << TSEP3BlockingIndex{index.Name, step.Table, step.Column, index.DropStatement};
                plan.Problems << (index.DropStatement.isEmpty()
                                      ? QStringLiteral("Die Spalte %1 der Tabelle %2 gehört zum Index %3, den nur "
                                                       "ein Neuaufbau der Tabelle entfernen kann.")
                                            .arg(step.Column, step.Table, index.Name)
                                      : QStringLiteral("Die Spalte %1 der Tabelle %2 gehört zum Index %3; entfernen "
                                                       "mit: %4")
                                            .arg(step.Column, step.Table, index.Name, index.DropStatement));
            }
            break;
        }
        case TStepKind::DeleteCatalogueRow:
            // A catalogue row that no longer exists means the delete is already done.
            planned.AlreadyDone =
                FirstColumn(AQuarexDB, QStringLiteral("select count(*) from quarex_sys_locstrs where tab_desc='%1' and "
                                                      "field_name='%2'")
                                           .arg(step.Table, step.Column))
                    .value(0)
                    .toLongLong() == 0;
            break;
        // StepsOf never yields DropIndex; those steps are created only in SEP3Correct.
        case TStepKind::DropIndex:
            break;
        case TStepKind::Rename: {
            // The type row is read once and shared by both rename steps. With "…3.2.2" current at
            // level 2, the first rename counts as done and the second runs.
            if (!typeRowChecked) {
                const QStringList names = FirstColumn(
                    AQuarexDB,
                    QStringLiteral("select gen_name from quarex_sys_loctypes where gen_desc='%1'").arg(SEP3LocType));
                typeRowChecked = true;
                if (names.isEmpty())
                    plan.Problems << QStringLiteral("Die Objektart %1 fehlt in quarex_sys_loctypes.").arg(SEP3LocType);
                else
                    currentName = names.first();
            }
            // When the type row is missing, currentName stays empty, so no rename counts as done;
            // the problem recorded above still stands.
            planned.AlreadyDone = typeRowChecked && currentName == step.Name;
            break;
        }
        }
        plan.Steps << planned;
    }
    return plan;
}

bool SEP3OnlyRemovableIndexes(const TSEP3Plan& APlan)
{
    // The plan must fail only because of indexes: there must be exactly as many problems as
    // blocking indexes. For example, one missing table plus one index gives 2 problems against 1
    // index, so the answer is false.
    if (APlan.Problems.isEmpty() || APlan.BlockingIndexes.size() != APlan.Problems.size())
        return false;
    return std::all_of(APlan.BlockingIndexes.begin(), APlan.BlockingIndexes.end(),
                       [](const TSEP3BlockingIndex& AIndex) { return !AIndex.DropStatement.isEmpty(); });
}

// The correction plans first and refuses with ESEP3Blocked unless the plan is runnable, or
// removable indexes may be dropped. Index drops then run first, inside the same transaction as the
// steps.
QString SEP3Correct(TQuarexDB* AQuarexDB, int AKorrektur,
                    const std::function<void(const QString& ANewName)>& AOnRenamed, TSEP3Outcome* AOutcome,
                    bool ADropBlockingIndexes)
{
    TSEP3Outcome outcome;
    const QList<TStepDef> steps = StepsOf(AKorrektur);
    if (!steps.isEmpty()) {
        const TSEP3Plan plan = SEP3PlanCorrection(AQuarexDB, AKorrektur);
        if (!plan.Runnable() && !(ADropBlockingIndexes && SEP3OnlyRemovableIndexes(plan)))
            throw ESEP3Blocked(plan);
        QList<TStepDef> run;
        QList<bool> skip;
        // Each drop statement is added only once, even when one index covers several dropped
        // columns.
        for (const TSEP3BlockingIndex& index : plan.BlockingIndexes)
            if (!outcome.Done.contains(index.DropStatement)) {
                run << TStepDef{TStepKind::DropIndex, index.DropStatement, {}, {}, {}};
                skip << false;
                outcome.Done << index.DropStatement;
            }
        for (int i = 0; i < steps.size(); ++i) {
            // Skip flags line up with plan.Steps by position because both come from the same
            // StepsOf call.
            const bool done = plan.Steps.value(i).AlreadyDone;
            run << steps[i];
            skip << done;
            (done ? outcome.Skipped : outcome.Done) << steps[i].Statement;
        }
        // If this throws, everything is rolled back: AOutcome is not written and AOnRenamed is not
        // called.
        RunInTransaction(AQuarexDB, run, skip);
        // Shown only once the whole correction stands.
        for (const TStepDef& step : steps)
            if (step.Kind == TStepKind::Rename) {
                outcome.Name = step.Name;
                if (AOnRenamed)
                    AOnRenamed(step.Name);
            }
    }
    // Level 0 or less runs nothing and returns an empty outcome and an empty name.
    if (AOutcome)
        *AOutcome = outcome;
    return outcome.Name;
}
