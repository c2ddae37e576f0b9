// The check and the correction of the borehole object type "ABDBSEP3": the
// check looks for the fields MBERICHT and QUAREXGUID in the catalogue of its
// table S3SNDREG and reports the correction level; the correction plans the
// fixed statements of that level against the database (what blocks them, what
// an earlier run already did) and runs the rest in one transaction, so it
// never leaves a database half-done. The window and the command line both
// work through this unit.
#pragma once

#include "common/SystemTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TQuarexDB;

// The descriptor of the object type the check looks at.
extern const QString SEP3LocType;
// The object type's names after a correction of level 1 and of level 2.
extern const QString SEP3NameLevel1;
extern const QString SEP3NameLevel2;
// The message shown once a correction has run, and its title.
extern const QString SEP3DoneMessage;
extern const QString SEP3DoneTitle;

// The check on the object type ALocType. AReport is emptied first; it then
// holds one line per field found and the verdict line. Returns the level:
// 0 nothing to do, 1 MBERICHT present, 2 QUAREXGUID present. A type other
// than exactly "ABDBSEP3" gives 0 and an empty report.
// The reader's current table list must be that of ALocType (GetLocTables);
// the check re-reads the fields of S3SNDREG into the reader's ObjektFelder.
// An error while reading leaves AReport empty and propagates.
int SEP3Check(TQuarexDB* AQuarexDB, const QString& ALocType, QStringList& AReport);

// The statements of the correction of level AKorrektur, in the order they run
// (none for 0; three for 1; eight for 2).
QStringList SEP3CorrectionStatements(int AKorrektur);

// One statement of the correction and whether its work is found done already
// (the column is gone, the catalogue row is gone, the type has that name):
// such a statement is skipped.
struct TSEP3Step {
    QString Statement;
    bool AlreadyDone = false;
};

// An index that holds a column the correction drops, so the drop would fail.
struct TSEP3BlockingIndex {
    QString Name;
    QString Table;
    QString Column;
    QString DropStatement;  // the statement that removes it; empty when the engine cannot
};

// What the correction of a level would do on a database, found before
// anything runs: its steps, the indexes in the way, and one German line per
// problem. While there is a problem, nothing may run.
struct TSEP3Plan {
    int Level = 0;
    QList<TSEP3Step> Steps;
    QList<TSEP3BlockingIndex> BlockingIndexes;
    QStringList Problems;
    // Per column the correction drops: the filled values lost with it, one
    // German line each ("S3SNDREG – Bohrbericht (MBERICHT): 187 Einträge
    // gehen verloren"); a column whose values cannot be counted has no line.
    QStringList Losses;
    bool Runnable() const { return Problems.isEmpty(); }
};

// What a correction did: the statements it ran and those it skipped because
// their work was done already, in order.
struct TSEP3Outcome {
    QStringList Done;
    QStringList Skipped;
    QString Name;  // the object type's final name (empty for level 0)
};

// Raised when the correction cannot run: names every problem; nothing ran.
class ESEP3Blocked : public Exception {
public:
    explicit ESEP3Blocked(const TSEP3Plan& APlan);
    const TSEP3Plan& Plan() const { return FPlan; }

private:
    TSEP3Plan FPlan;
};

// Looks at the database before the correction of AKorrektur: every table the
// statements change must exist, the columns it drops must be in no index, the
// object type's row must be there. A column already gone, a catalogue row
// already deleted, a name already given mark their step as done. Reads only.
TSEP3Plan SEP3PlanCorrection(TQuarexDB* AQuarexDB, int AKorrektur);

// True when every problem of the plan is an index that has a drop statement,
// so removing those indexes first lets the correction run.
bool SEP3OnlyRemovableIndexes(const TSEP3Plan& APlan);

// Runs the correction of AKorrektur: plans it (ESEP3Blocked when the plan has
// a problem, before any statement), then runs the steps not yet done through
// AQuarexDB->QUERY_ExecSQL between BEGIN and COMMIT; when one fails, ROLLBACK
// and its error propagates. With ADropBlockingIndexes, blocking indexes that
// have a drop statement are no problem: their drop statements run first, in
// the same transaction. Once all stands, AOnRenamed (when set) gets each new
// name. Returns the object type's final name (empty for level 0); AOutcome
// (when given) gets what ran and what was skipped.
QString SEP3Correct(TQuarexDB* AQuarexDB, int AKorrektur,
                    const std::function<void(const QString& ANewName)>& AOnRenamed = {},
                    TSEP3Outcome* AOutcome = nullptr, bool ADropBlockingIndexes = false);
