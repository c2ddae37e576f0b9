// The check and the correction of the borehole object type "ABDBSEP3": the
// check looks for the fields MBERICHT and QUAREXGUID in the catalogue of its
// table S3SNDREG and reports the correction level; the correction runs the
// fixed statements of that level, in order, each on its own through the
// reader's QUERY_ExecSQL. The window and the command line both work through
// this unit. Nothing here catches an error of the access layer.
#pragma once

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

// Runs the statements of AKorrektur through AQuarexDB->QUERY_ExecSQL, in order,
// with no transaction around them. After each renaming statement AOnRenamed
// (when set) gets the new name, so a caller can show it at once. Returns the
// object type's final name (empty for level 0). The first failing statement
// ends the correction with its error; the statements before it stay done.
QString SEP3Correct(TQuarexDB* AQuarexDB, int AKorrektur,
                    const std::function<void(const QString& ANewName)>& AOnRenamed = {});
