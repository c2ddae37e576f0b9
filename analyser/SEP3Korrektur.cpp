// Check and correction of the borehole object type "ABDBSEP3" (see header).
#include "analyser/SEP3Korrektur.h"

#include "objects/Collection_BasicObjects.h"
#include "quarexdb/QuarexDB.h"

const QString SEP3LocType = QStringLiteral("ABDBSEP3");
const QString SEP3NameLevel1 = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.2.2");
const QString SEP3NameLevel2 = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1");
const QString SEP3DoneMessage = QStringLiteral("Die Korrektur der Objektart SEP3 wurde ausgeführt!");
const QString SEP3DoneTitle = QStringLiteral("Schichtwart");

namespace {

const QString CheckedTable = QStringLiteral("S3SNDREG");

QString FieldFoundLine(const QString& AField)
{
    return QStringLiteral("Die Tabelle %1 enthält das Feld %2.").arg(CheckedTable, AField);
}

// Statements of level 1, the last one renaming the object type.
QStringList Level1Statements()
{
    return {
        QStringLiteral("alter table quarex_loc_s3sndreg drop mbericht"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'"),
        QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' "
                       "where gen_desc='ABDBSEP3'"),
    };
}

// Statements added by level 2, the last one renaming the object type.
QStringList Level2Statements()
{
    return {
        QStringLiteral("alter table quarex_loc_s3sndreg drop QUAREXGUID"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='QUAREXGUID'"),
        QStringLiteral("alter table quarex_loc_s3snddat drop QUAREXGUID"),
        QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDDAT' and field_name='QUAREXGUID'"),
        QStringLiteral("update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.3.1' "
                       "where gen_desc='ABDBSEP3'"),
    };
}

void RunAll(TQuarexDB* AQuarexDB, const QStringList& AStatements)
{
    for (const QString& statement : AStatements)
        AQuarexDB->QUERY_ExecSQL(statement);
}

}  // namespace

int SEP3Check(TQuarexDB* AQuarexDB, const QString& ALocType, QStringList& AReport)
{
    AReport.clear();
    if (ALocType != SEP3LocType)
        return 0;

    AQuarexDB->GetLocFelder(CheckedTable, QStringLiteral("field_cnt"), false);
    // The reader leaves its field list alone when the table is missing, so
    // the fields count only when the current type really has that table.
    TCollection_BasicObjects* tables = AQuarexDB->ObjektTabellen();
    const bool hasTable = tables && tables->FindByPropertyValue(QStringLiteral("tab_desc"), CheckedTable);
    TCollection_BasicObjects* fields = hasTable ? AQuarexDB->ObjektFelder() : nullptr;
    auto found = [fields](const QString& AField) {
        return fields && fields->FindByPropertyValue(QStringLiteral("field_name"), AField) != nullptr;
    };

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

QStringList SEP3CorrectionStatements(int AKorrektur)
{
    QStringList statements;
    if (AKorrektur > 0)
        statements << Level1Statements();
    if (AKorrektur > 1)
        statements << Level2Statements();
    return statements;
}

QString SEP3Correct(TQuarexDB* AQuarexDB, int AKorrektur,
                    const std::function<void(const QString& ANewName)>& AOnRenamed)
{
    QString name;
    if (AKorrektur > 0) {
        RunAll(AQuarexDB, Level1Statements());
        name = SEP3NameLevel1;
        if (AOnRenamed)
            AOnRenamed(name);
    }
    if (AKorrektur > 1) {
        RunAll(AQuarexDB, Level2Statements());
        name = SEP3NameLevel2;
        if (AOnRenamed)
            AOnRenamed(name);
    }
    return name;
}
