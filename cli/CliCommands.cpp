// The commands of schichtwart-cli (see header).
#include "cli/CliCommands.h"

#include "analyser/Obj_DBAnalyser.h"
#include "analyser/SEP3Korrektur.h"
#include "app/Obj_QXTabellenFeldLV.h"
#include "app/Schichtwart_Form.h"
#include "cli/CliListViews.h"
#include "cli/CliOutput.h"
#include "common/ListViewIntf.h"
#include "generaldb/ADOQuery.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Statements whose first word marks them as returning rows.
bool ReturnsRows(const QString& AStatement)
{
    const QString text = AStatement.trimmed();
    int end = 0;
    while (end < text.size() && text[end].isLetter())
        ++end;
    const QString word = text.left(end).toUpper();
    static const QStringList queries = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES"),
                                        QStringLiteral("PRAGMA"), QStringLiteral("EXPLAIN"),
                                        QStringLiteral("TRANSFORM")};
    return queries.contains(word) || text.startsWith(QLatin1Char('('));
}

}  // namespace

QString FieldSortColumn(const QString& ACaption)
{
    static const QHash<QString, QString> columns = {
        {QStringLiteral("Name"), QStringLiteral("field_long")},  {QStringLiteral("Anz"), QStringLiteral("field_cnt")},
        {QStringLiteral("Deskriptor"), QStringLiteral("field_name")}, {QStringLiteral("Typ"), QStringLiteral("field_type")},
        {QStringLiteral("WB"), QStringLiteral("field_dic")},     {QStringLiteral("OPT"), QStringLiteral("field_opt")},
    };
    return columns.value(ACaption);
}

QString BackupDatabaseFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    if (AFileName.isEmpty() || !info.isFile())
        throw ECliError(QStringLiteral("Die Datenbankdatei %1 gibt es nicht; es wurde keine Sicherung angelegt.")
                            .arg(AFileName));
    const QString path = info.absoluteFilePath();
    const QString ext = ExtractFileExt(path);
    const QString backup = path.left(path.size() - ext.size()) + QStringLiteral(".bak") + ext;
    if (QFileInfo::exists(backup))
        throw ECliError(QStringLiteral("Die Sicherung %1 gibt es schon; sie wird nicht überschrieben.").arg(backup));
    QFile source(path);
    if (!source.copy(backup))
        throw ECliError(QStringLiteral("Die Sicherung %1 konnte nicht angelegt werden: %2").arg(backup, source.errorString()));
    return backup;
}

TCliCommands::TCliCommands(std::function<void(const QString& ALabel, int APercent)> AProgress)
    : FAnalyser(new TDB_Analyser()), FQuarexDB(FAnalyser->QuarexDB), FProgress(std::move(AProgress))
{
    FQuarexDB->OnDBProgress = [this](TObject*, int DBProgress, bool& ACancel) {
        if (!FCounting)
            return;
        if (FProgress)
            FProgress(QStringLiteral("Felder werden gezählt"), DBProgress);
        if (ACancel) {
            ACancel = false;
            throw ECliCancelled(QStringLiteral("Abgebrochen."));
        }
    };
}

TCliCommands::~TCliCommands()
{
    FQuarexDB->DBClose();
    delete FAnalyser;
}

QStringList TCliCommands::Run(const TCliArguments& AArgs)
{
    FPerLoctype = AArgs.PerLoctype;
    if (AArgs.Command == QLatin1String("demo"))
        return Demo(AArgs);
    QString backup;
    if (AArgs.Command == QLatin1String("fix") && AArgs.Backup)
        backup = BackupDatabaseFile(CliDatabaseFile(AArgs.Database));
    Open(AArgs);
    if (AArgs.Command == QLatin1String("types"))
        return Types();
    if (AArgs.Command == QLatin1String("tables"))
        return Tables(AArgs);
    if (AArgs.Command == QLatin1String("fields"))
        return Fields(AArgs);
    if (AArgs.Command == QLatin1String("check"))
        return Check();
    if (AArgs.Command == QLatin1String("fix"))
        return Fix(AArgs);
    if (AArgs.Command == QLatin1String("sql"))
        return Sql(AArgs);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(AArgs.Command));
}

void TCliCommands::Open(const TCliArguments& AArgs)
{
    FQuarexDB->OpenDB(CliConnectStr(AArgs.Database), AArgs.Schema);
    if (AArgs.Project.isEmpty())
        return;
    TKUO_BasicObj* project = FQuarexDB->Projekte()->FindByPropertyValue(QStringLiteral("prj_id"), AArgs.Project);
    if (!project)
        throw ECliError(QStringLiteral("Das Projekt %1 gibt es in der Datenbank nicht.").arg(AArgs.Project));
    FQuarexDB->SetProjekt(project->GetPropertyByName(QStringLiteral("prj_id")));
}

QStringList TCliCommands::Types()
{
    FQuarexDB->GetLocTypes();
    TMemoryListView view;
    AddObjekttypColumns(&view);
    ShowObjekttypen(&view, FQuarexDB->Objekttypen());
    return ListViewLines(view);
}

QString TCliCommands::SelectLocType(const QString& ALocType, bool APerLoctype)
{
    FQuarexDB->GetLocTypes();
    auto* type = static_cast<TQX_Objekttyp*>(
        FQuarexDB->Objekttypen()->FindByPropertyValue(QStringLiteral("gen_desc"), ALocType));
    if (!type)
        throw ECliError(QStringLiteral("Die Objektart %1 gibt es in der Datenbank nicht.").arg(ALocType));
    const QString locType = type->ObjTyp();
    FQuarexDB->GetLocTables(locType, APerLoctype);
    return locType;
}

QStringList TCliCommands::Tables(const TCliArguments& AArgs)
{
    SelectLocType(AArgs.Args.value(0), AArgs.PerLoctype);
    TMemoryListView view;
    AddTabellenColumns(&view);
    ShowTabellen(&view, FQuarexDB->ObjektTabellen());
    return ListViewLines(view);
}

QStringList TCliCommands::Fields(const TCliArguments& AArgs)
{
    QString sortColumn;
    if (!AArgs.SortCaption.isEmpty()) {
        sortColumn = FieldSortColumn(AArgs.SortCaption);
        if (sortColumn.isEmpty())
            throw ECliError(QStringLiteral("Nach der Spalte \"%1\" lässt sich nicht sortieren (möglich: Name, "
                                           "Deskriptor, Anz, Typ, WB, OPT).")
                                .arg(AArgs.SortCaption));
    }
    const QString locType = SelectLocType(AArgs.Args.value(0), AArgs.PerLoctype);
    TCollection_BasicObjects* tables = FQuarexDB->ObjektTabellen();
    auto* table = tables ? static_cast<TQX_TabellenStruktur*>(
                               tables->FindByPropertyValue(QStringLiteral("tab_desc"), AArgs.Args.value(1)))
                         : nullptr;
    if (!table)
        throw ECliError(QStringLiteral("Die Objektart %1 hat keine Tabelle %2.").arg(locType, AArgs.Args.value(1)));
    const QString tabDesc = table->TabDesc();

    FQuarexDB->GetLocFelder(tabDesc, QStringLiteral("field_cnt"), false);
    FCounting = true;
    try {
        FQuarexDB->GetLocFelderCount(tabDesc, locType, AArgs.PerLoctype);
    } catch (...) {
        FCounting = false;
        throw;
    }
    FCounting = false;

    if (!sortColumn.isEmpty()) {
        // A re-sort reads the field rows anew; they keep the counts of the count pass.
        const QHash<QString, int> counts = FeldCountsOf(FQuarexDB->ObjektFelder());
        FQuarexDB->GetLocFelder(tabDesc, sortColumn, AArgs.SortDesc);
        KeepFeldCounts(FQuarexDB->ObjektFelder(), counts);
    }
    TMemoryListView view;
    AddFeldColumns(&view);
    ShowFelder(&view, FQuarexDB->ObjektFelder());
    return ListViewLines(view);
}

int TCliCommands::CheckSEP3(bool APerLoctype, QStringList& AReport)
{
    FQuarexDB->GetLocTypes();
    FQuarexDB->GetLocTables(SEP3LocType, APerLoctype);
    return SEP3Check(FQuarexDB, SEP3LocType, AReport);
}

QStringList TCliCommands::Check()
{
    QStringList report;
    CheckSEP3(FPerLoctype, report);
    QStringList lines;
    for (const QString& line : report)
        lines << EscapeField(line);
    return lines;
}

QStringList TCliCommands::Fix(const TCliArguments& AArgs)
{
    QStringList report;
    const int level = CheckSEP3(AArgs.PerLoctype, report);
    QStringList lines;
    for (const QString& line : report)
        lines << EscapeField(line);
    if (level == 0)
        return lines;
    SEP3Correct(FQuarexDB, level);
    QStringList after;
    SEP3Check(FQuarexDB, SEP3LocType, after);
    for (const QString& line : after)
        lines << EscapeField(line);
    lines << EscapeField(SEP3DoneMessage);
    return lines;
}

QStringList TCliCommands::Sql(const TCliArguments& AArgs)
{
    const QString statement = AArgs.Args.value(0);
    QStringList lines;
    if (!ReturnsRows(statement)) {
        FQuarexDB->QUERY_ExecSQL(statement);
        return lines;
    }
    FQuarexDB->QUERY_Open(statement);
    TADOQuery* query = FQuarexDB->Query();
    const int columns = query->FieldCount();
    if (columns > 0) {
        QStringList header;
        for (int c = 0; c < columns; ++c)
            header << query->Fields(c)->FieldName();
        lines << RowLine(header);
        for (query->First(); !query->Eof(); query->Next()) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << ValueText(query->Fields(c)->Value());
            lines << RowLine(row);
        }
    }
    FQuarexDB->QUERY_Close();
    return lines;
}

QStringList TCliCommands::Demo(const TCliArguments& AArgs)
{
    const QString path = QFileInfo(AArgs.Database).absoluteFilePath();
    if (QFileInfo::exists(path))
        throw ECliError(QStringLiteral("Die Datei %1 gibt es schon; sie wird nicht überschrieben.").arg(path));
    TQuarexDemoOptions options;
    options.Size = AArgs.Size;
    options.Variant = AArgs.Level == 0   ? TQuarexDemoVariant::Corrected
                      : AArgs.Level == 1 ? TQuarexDemoVariant::Level1
                                         : TQuarexDemoVariant::Level2;
    TQuarexDemoBuilder::CreateSQLiteFile(path, options);
    return {};
}
