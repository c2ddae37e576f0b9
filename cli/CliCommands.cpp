// The commands of schichtwart-cli (see header).
#include "cli/CliCommands.h"

#include "analyser/DatabaseFiles.h"
#include "analyser/Obj_DBAnalyser.h"
#include "analyser/SEP3Korrektur.h"
#include "analyser/Obj_QXTabellenFeldLV.h"
#include "cli/CliAccessFile.h"
#include "cli/CliListViews.h"
#include "cli/CliOutput.h"
#include "common/ListViewIntf.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/SQLTokenizer.h"
#include "generaldb/SQLiteHandleSession.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/Verify.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_FeldInhalt.h"
#include "quarexdb/Obj_QXDatentyp.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <atomic>

namespace {

// Statements whose first word (after blanks and comments) marks them as
// returning rows, or that open with "(".
bool ReturnsRows(const QString& AStatement, TSQLDialect ADialect)
{
    // Only the first significant token decides, and the loop returns there. For "  -- note\n
    // select 1" it finds SELECT and returns true. For "UPDATE t SET a = 1" it returns false. A
    // statement of only blanks and comments ends the loop and is treated as returning no rows.
    for (const TSQLToken& token : TokenizeSQL(AStatement, ADialect)) {
        if (!token.Significant())
            continue;
        static const QStringList queries = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES"),
                                            QStringLiteral("PRAGMA"), QStringLiteral("EXPLAIN"),
                                            QStringLiteral("TRANSFORM")};
        // The word is upper-cased before the lookup, so "select" and "Select" match. An opening
        // bracket also counts, as in "(SELECT 1) UNION SELECT 2".
        return token.Kind == TSQLTokenKind::Open ||
               (token.Kind == TSQLTokenKind::Word && queries.contains(token.Text.toUpper()));
    }
    return false;
}

}  // namespace

// Maps a caption of the field list to the column that GetLocFelder sorts by. For example, "anz"
// gives field_cnt. An empty or unknown caption gives an empty string, which Fields turns into an
// ECliError listing the allowed captions.
QString FieldSortColumn(const QString& ACaption)
{
    static const QHash<QString, QString> columns = {
        {QStringLiteral("Name"), QStringLiteral("field_long")},  {QStringLiteral("Anz"), QStringLiteral("field_cnt")},
        {QStringLiteral("Deskriptor"), QStringLiteral("field_name")}, {QStringLiteral("Typ"), QStringLiteral("field_type")},
        {QStringLiteral("WB"), QStringLiteral("field_dic")},     {QStringLiteral("OPT"), QStringLiteral("field_opt")},
    };
    // Captions compare without regard to letter case, as LOCTYPE and TABLE do.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (!ACaption.isEmpty() && it.key().compare(ACaption, Qt::CaseInsensitive) == 0)
            return it.value();
    return QString();
}

// Copies the database file next to itself and returns the copy's path. An empty name, or one that
// is not an existing file, raises ECliError before anything is copied.
QString BackupDatabaseFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    if (AFileName.isEmpty() || !info.isFile())
        throw ECliError(QCoreApplication::translate("cli", "Die Datenbankdatei %1 gibt es nicht; es wurde keine Sicherung angelegt.")
                            .arg(AFileName));
    const QString path = info.absoluteFilePath();
    QString backup = BackupFilePath(path);
    // Tries numbered names from 2 upward until a name is free. A dangling link is also skipped:
    // exists() reports it as absent, but isSymLink() sees it. An existing entry is therefore never
    // the target of the copy.
    for (int n = 2; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
        backup = BackupFilePath(path, n);
    QFile source(path);
    if (!source.copy(backup))
        throw ECliError(QCoreApplication::translate("cli", "Die Sicherung %1 konnte nicht angelegt werden: %2").arg(backup, source.errorString()));
    return backup;
}

// Checked before a backup is made, so that no copy appears for a file that cannot be corrected.
// Access files (.mdb or .accdb in any letter case) are tested by jet::CheckWritable. Any other
// file needs both the file and its folder to be writable.
void CheckCorrectable(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    const QString path = info.absoluteFilePath();
    const bool access = ExtractFileExt(path).compare(QLatin1String(".mdb"), Qt::CaseInsensitive) == 0 ||
                        ExtractFileExt(path).compare(QLatin1String(".accdb"), Qt::CaseInsensitive) == 0;
    if (access) {
        try {
            jet::CheckWritable(QFile::encodeName(path).toStdString());
        } catch (const jet::JetError& e) {
            throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 kann nicht korrigiert werden; es wurde keine Sicherung "
                                           "angelegt: %2")
                                .arg(path, QString::fromUtf8(e.what())));
        }
        return;
    }
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 oder ihr Ordner ist schreibgeschützt; sie kann nicht korrigiert "
                                       "werden, es wurde keine Sicherung angelegt.")
                            .arg(path));
}

// The QuarexDB pointer is taken from the new analyser. The progress handler is installed once and
// acts only while FCounting is set, which happens during the count pass in Fields. At other times
// it neither reports nor reacts to the cancel flag.
TCliCommands::TCliCommands(std::function<void(const QString& ALabel, int APercent)> AProgress)
    : FAnalyser(new TDB_Analyser()), FQuarexDB(FAnalyser->QuarexDB), FProgress(std::move(AProgress))
{
    FQuarexDB->OnDBProgress = [this](TObject*, int DBProgress, bool& ACancel) {
        if (!FCounting)
            return;
        if (FProgress)
            FProgress(QCoreApplication::translate("cli", "Felder werden gezählt"), DBProgress);
        if (ACancel) {
            // The flag is reset before the exception leaves the reader, so the cancel ends this
            // one operation as ECliCancelled.
            ACancel = false;
            throw ECliCancelled(QCoreApplication::translate("cli", "Abgebrochen."));
        }
    };
}

// The connection is closed through FQuarexDB first, because that pointer came from the analyser
// that is deleted next.
TCliCommands::~TCliCommands()
{
    FQuarexDB->DBClose();
    delete FAnalyser;
}

// Commands that work on a file or open their own connection return before Open: demo, verify,
// tables without arguments, copy, schema, sql and export. Every other command opens the Quarex
// catalogue first. FHeader is true only for --header 1, so the listing commands print no caption
// line by default.
QStringList TCliCommands::Run(const TCliArguments& AArgs)
{
    FPerLoctype = AArgs.PerLoctype;
    FHeader = AArgs.Header == 1;
    if (AArgs.Command == QLatin1String("demo"))
        return Demo(AArgs);
    if (AArgs.Command == QLatin1String("verify"))
        return Verify(AArgs);
    // This refusal comes before any connection is made, so nothing is opened or changed.
    if (AArgs.Command == QLatin1String("fix") && AArgs.Backup && IsPostgreSQLDatabase(AArgs.Database))
        throw ECliError(QCoreApplication::translate("cli", "--backup sichert nur Datenbankdateien; eine PostgreSQL-Datenbank sichern "
                                       "Sie mit den Werkzeugen des Servers (pg_dump)."));
    // "tables" without an object type lists the tables of the database file itself. With an object
    // type it falls through to Tables after Open.
    if (AArgs.Command == QLatin1String("tables") && AArgs.Args.isEmpty())
        return (FHeader ? QStringList{RowLine({QCoreApplication::translate("cli", "Name"), QCoreApplication::translate("cli", "Zeilen"),
                                   QCoreApplication::translate("cli", "Art")})}
                        : QStringList()) +
               AccessTableLines(CliDatabaseFile(AArgs.Database), AArgs.System);
    if (AArgs.Command == QLatin1String("copy"))
        return CopyAccessToSQLite(CliDatabaseFile(AArgs.Database), AArgs.Args.value(0));
    if (AArgs.Command == QLatin1String("schema"))
        return AccessSchemaLines(CliDatabaseFile(AArgs.Database), AArgs.Args.value(0), AArgs.Dialect);
    if (AArgs.Command == QLatin1String("sql") || AArgs.Command == QLatin1String("export")) {
        QStringList lines;
        // No report callback is passed, so the "rows changed" counts of non-query statements do
        // not appear in Run's result.
        Sql(AArgs, [&lines](const QString& ALine) { lines << ALine; }, {});
        return lines;
    }
    Open(AArgs);
    if (AArgs.Command == QLatin1String("types"))
        return Types();
    if (AArgs.Command == QLatin1String("tables"))
        return Tables(AArgs);
    if (AArgs.Command == QLatin1String("fields"))
        return Fields(AArgs);
    if (AArgs.Command == QLatin1String("check"))
        return Check(AArgs);
    if (AArgs.Command == QLatin1String("fix"))
        return Fix(AArgs);
    if (AArgs.Command == QLatin1String("values"))
        return Values(AArgs);
    if (AArgs.Command == QLatin1String("datatypes"))
        return DatTypes();
    if (AArgs.Command == QLatin1String("mesfields"))
        return MesFields(AArgs);
    throw ECliError(QCoreApplication::translate("cli", "Unbekannter Befehl: %1").arg(AArgs.Command));
}

// A --project value must match a prj_id of the catalogue's projects. The project's own prj_id
// property is then set as the filter.
void TCliCommands::Open(const TCliArguments& AArgs)
{
    FQuarexDB->OpenDB(CliOpenConnectStr(AArgs), AArgs.Schema);
    if (AArgs.Project.isEmpty())
        return;
    TKUO_BasicObj* project = FQuarexDB->Projekte()->FindByPropertyValue(QStringLiteral("prj_id"), AArgs.Project);
    if (!project)
        throw ECliError(QCoreApplication::translate("cli", "Das Projekt %1 gibt es in der Datenbank nicht.").arg(AArgs.Project));
    FQuarexDB->SetProjekt(project->GetPropertyByName(QStringLiteral("prj_id")));
}

// GetLocTypes fills Objekttypen. The rows are drawn into a memory list view and rendered as lines,
// just as in Tables and Fields.
QStringList TCliCommands::Types()
{
    FQuarexDB->GetLocTypes();
    TMemoryListView view;
    AddObjekttypColumns(&view);
    ShowObjekttypen(&view, FQuarexDB->Objekttypen());
    return ListViewLines(view, FHeader);
}

// The user names the object type by its gen_desc. The tables are loaded for its ObjTyp, and that
// ObjTyp is returned because the later reader calls take it rather than the description.
QString TCliCommands::SelectLocType(const QString& ALocType, bool APerLoctype)
{
    FQuarexDB->GetLocTypes();
    auto* type = static_cast<TQX_Objekttyp*>(
        FQuarexDB->Objekttypen()->FindByPropertyValue(QStringLiteral("gen_desc"), ALocType));
    if (!type)
        throw ECliError(QCoreApplication::translate("cli", "Die Objektart %1 gibt es in der Datenbank nicht.").arg(ALocType));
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
    return ListViewLines(view, FHeader);
}

// The sort caption is checked before any database work, so a wrong --sort fails at once. Fields
// are read ordered by field_cnt and counted with progress on. They are re-read in the requested
// order only when --sort is given.
QStringList TCliCommands::Fields(const TCliArguments& AArgs)
{
    QString sortColumn;
    if (!AArgs.SortCaption.isEmpty()) {
        sortColumn = FieldSortColumn(AArgs.SortCaption);
        if (sortColumn.isEmpty())
            throw ECliError(QCoreApplication::translate("cli", "Nach der Spalte \"%1\" lässt sich nicht sortieren (möglich: Name, "
                                           "Deskriptor, Anz, Typ, WB, OPT).")
                                .arg(AArgs.SortCaption));
    }
    const QString locType = SelectLocType(AArgs.Args.value(0), AArgs.PerLoctype);
    TCollection_BasicObjects* tables = FQuarexDB->ObjektTabellen();
    // A missing table collection is treated like an unknown table name.
    auto* table = tables ? static_cast<TQX_TabellenStruktur*>(
                               tables->FindByPropertyValue(QStringLiteral("tab_desc"), AArgs.Args.value(1)))
                         : nullptr;
    if (!table)
        throw ECliError(QCoreApplication::translate("cli", "Die Objektart %1 hat keine Tabelle %2.").arg(locType, AArgs.Args.value(1)));
    const QString tabDesc = table->TabDesc();

    FQuarexDB->GetLocFelder(tabDesc, QStringLiteral("field_cnt"), false);
    // FCounting is cleared on both the normal and the exception path. Otherwise the constructor's
    // handler would keep reporting during later reads.
    FCounting = true;
    try {
        FQuarexDB->GetLocFelderCount(tabDesc, locType, AArgs.PerLoctype);
    } catch (...) {
        FCounting = false;
        throw;
    }
    FCounting = false;

    // The counts are saved before the re-read and put back onto the new field rows after it.
    if (!sortColumn.isEmpty()) {
        // A re-sort reads the field rows anew; they keep the counts of the count pass.
        const QHash<QString, int> counts = FeldCountsOf(FQuarexDB->ObjektFelder());
        FQuarexDB->GetLocFelder(tabDesc, sortColumn, AArgs.SortDesc);
        KeepFeldCounts(FQuarexDB->ObjektFelder(), counts);
    }
    TMemoryListView view;
    AddFeldColumns(&view);
    ShowFelder(&view, FQuarexDB->ObjektFelder());
    return ListViewLines(view, FHeader);
}

// Tables are loaded for the fixed SEP3 object type. SEP3Check fills AReport and returns the
// correction level. Check and Fix treat 0 as nothing to correct.
int TCliCommands::CheckSEP3(bool APerLoctype, QStringList& AReport)
{
    FQuarexDB->GetLocTypes();
    FQuarexDB->GetLocTables(SEP3LocType, APerLoctype);
    return SEP3Check(FQuarexDB, SEP3LocType, AReport);
}

QStringList TCliCommands::Check(const TCliArguments& AArgs)
{
    QStringList report;
    const int level = CheckSEP3(FPerLoctype, report);
    // FExitStatus is set only with --status and a level above 0. Otherwise it keeps the value it
    // already had.
    if (AArgs.Status && level > 0)
        FExitStatus = 1;
    QStringList lines;
    for (const QString& line : report)
        lines << EscapeField(line);
    return lines;
}

// Check, then plan, optionally back up, correct and check again. The result holds the first
// report, the second report and the done message. A backup line, when one is made, is put at the
// very top.
QStringList TCliCommands::Fix(const TCliArguments& AArgs)
{
    QStringList report;
    const int level = CheckSEP3(AArgs.PerLoctype, report);
    QStringList lines;
    for (const QString& line : report)
        lines << EscapeField(line);
    if (level == 0)
        return lines;
    // Only a correction that will run gets a copy made first: one the plan
    // finds blocked stops in SEP3Correct before any statement, with no copy.
    const TSEP3Plan plan = SEP3PlanCorrection(FQuarexDB, level);
    // The correction counts as going to run when the plan is runnable, or when only removable
    // indexes are in the way and --drop-index was given.
    const bool runs = plan.Runnable() || (AArgs.DropIndex && SEP3OnlyRemovableIndexes(plan));
    if (AArgs.Backup && runs) {
        const QString file = CliDatabaseFile(AArgs.Database);
        CheckCorrectable(file);
        lines.prepend(EscapeField(QCoreApplication::translate("cli", "Sicherung angelegt: %1").arg(BackupDatabaseFile(file))));
    }
    // The correction is called even when it will not run; per the comment above, it then stops
    // before any statement.
    SEP3Correct(FQuarexDB, level, {}, nullptr, AArgs.DropIndex);
    QStringList after;
    SEP3Check(FQuarexDB, SEP3LocType, after);
    for (const QString& line : after)
        lines << EscapeField(line);
    lines << EscapeField(SEP3DoneMessage);
    return lines;
}

namespace {

// Everything on standard input, as UTF-8.
QString ReadStandardInput()
{
    // QFile wraps the already open standard input, and everything up to its end is read.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw ECliError(QCoreApplication::translate("cli", "Die Standardeingabe lässt sich nicht lesen."));
    return QString::fromUtf8(in.readAll());
}

// "-" means standard input. A folder, a missing file and an unreadable file each raise their own
// ECliError, and the folder is checked first.
QString ReadScript(const QString& AFileName)
{
    if (AFileName == QLatin1String("-"))
        return ReadStandardInput();
    if (QFileInfo(AFileName).isDir())
        throw ECliError(QCoreApplication::translate("cli", "Das Skript %1 ist ein Ordner.").arg(AFileName));
    QFile file(AFileName);
    if (!file.exists())
        throw ECliError(QCoreApplication::translate("cli", "Das Skript %1 gibt es nicht.").arg(AFileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ECliError(QCoreApplication::translate("cli", "Das Skript %1 lässt sich nicht lesen: %2").arg(AFileName, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

namespace {

// The connection of the statement running now, for Ctrl-C.
std::atomic<sqlite3*> RunningConnection{nullptr};

// Makes the connection interruptible for as long as it lives.
class TInterruptible {
public:
    // The connection is registered when the guard is built and cleared when it dies. A Ctrl-C
    // after the statements have finished therefore finds no connection.
    explicit TInterruptible(sqlite3* AConnection) { RunningConnection = AConnection; }
    ~TInterruptible() { RunningConnection = nullptr; }
    TInterruptible(const TInterruptible&) = delete;
    TInterruptible& operator=(const TInterruptible&) = delete;
};

}  // namespace

// The pointer is read once, atomically. With no registered connection, nothing happens.
void InterruptRunningStatement()
{
    if (sqlite3* connection = RunningConnection.load())
        sqlite3_interrupt(connection);
}

// Splits only at Semicolon tokens of the tokenizer, not at every ';' character. The loop runs one
// step past the last token, so a final statement without a semicolon is still kept. Pieces with no
// significant token are dropped. For example, "SELECT 1; ;UPDATE t SET a = 1" yields two
// statements.
QStringList SplitSqlScript(const QString& AScript, TSQLDialect ADialect)
{
    QStringList statements;
    const TSQLTokens tokens = TokenizeSQL(AScript, ADialect);
    size_t from = 0;
    bool significant = false;
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size() && tokens[i].Kind != TSQLTokenKind::Semicolon) {
            significant = significant || tokens[i].Significant();
            continue;
        }
        if (significant)
            statements << JoinSQLTokens(tokens, from, i).trimmed();
        from = i + 1;
        significant = false;
    }
    return statements;
}

// Gathers the statements from export, --script, or the single argument. It opens a plain
// connection and runs each statement in turn. Row-returning statements go through TRowPrinter to
// AWriteLine; the others report their changed-row count to AReport.
void TCliCommands::Sql(const TCliArguments& AArgs, const std::function<void(const QString&)>& AWriteLine,
                       const std::function<void(const QString&)>& AReport)
{
    // The dialect only changes how statements are tokenized: PostgreSQL for a PostgreSQL
    // connection string, Standard for everything else.
    const TSQLDialect dialect = IsPostgreSQLDatabase(AArgs.Database) ? TSQLDialect::PostgreSQL : TSQLDialect::Standard;
    QStringList statements;
    if (AArgs.Command == QLatin1String("export")) {
        const QString table = AArgs.Args.value(0);
        if (table.isEmpty())
            throw ECliError(QCoreApplication::translate("cli", "Der Name der Tabelle ist leer."));
        // The table name is quoted as an identifier, with inner quotes doubled: my"t becomes
        // "my""t".
        statements << QStringLiteral("SELECT * FROM \"") + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                          QLatin1Char('"');
    } else if (!AArgs.Script.isEmpty()) {
        statements = SplitSqlScript(ReadScript(AArgs.Script), dialect);
        if (statements.isEmpty())
            throw ECliError(QCoreApplication::translate("cli", "Das Skript %1 enthält keine SQL-Anweisung.").arg(AArgs.Script));
    } else {
        // A single argument, or standard input through "-", is run as one statement without
        // splitting.
        const QString statement =
            AArgs.Args.value(0) == QLatin1String("-") ? ReadStandardInput() : AArgs.Args.value(0);
        if (statement.trimmed().isEmpty())
            throw ECliError(QCoreApplication::translate("cli", "Die SQL-Anweisung ist leer."));
        statements << statement;
    }
    // Any database will do: the statement needs no Quarex catalogue.
    FQuarexDB->DBOpen(CliOpenConnectStr(AArgs));
    // The guard stays alive for the rest of Sql, so it is cleared on a normal return and on an
    // exception alike.
    const TInterruptible interruptible(SQLiteHandle(FQuarexDB->ADOConnection()->Database()));
    // A script runs as one transaction unless it says otherwise.
    bool ownTransaction = false;
    // A single statement never gets its own transaction.
    if (statements.size() > 1) {
        ownTransaction = true;
        // Only the first significant word of each statement is looked at. If any statement starts
        // with one of these transaction words, the script manages transactions itself and no BEGIN
        // is added.
        for (const QString& statement : statements)
            for (const TSQLToken& token : TokenizeSQL(statement, dialect)) {
                if (!token.Significant())
                    continue;
                if (token.Is("BEGIN") || token.Is("COMMIT") || token.Is("ROLLBACK") || token.Is("END") ||
                    token.Is("SAVEPOINT") || token.Is("RELEASE") || token.Is("START"))
                    ownTransaction = false;
                break;
            }
    }
    TADOQuery* query = FQuarexDB->Query();
    if (ownTransaction)
        FQuarexDB->QUERY_ExecSQL(QStringLiteral("BEGIN"));
    // The one-based number of the statement now running, used in the error text of a script.
    int number = 0;
    try {
        for (const QString& statement : statements) {
            ++number;
            if (!ReturnsRows(statement, dialect)) {
                query->SQL().SetText(statement);
                const qint64 rows = query->ExecSQL();
                if (AReport)
                    AReport(rows == 1 ? QCoreApplication::translate("cli", "1 Zeile geändert")
                                      : QCoreApplication::translate("cli", "%1 Zeilen geändert").arg(rows));
                continue;
            }
            query->SQL().SetText(statement);
            // Here Header -1 counts as "with header", unlike the listing commands. Only the first
            // character of --delimiter is used, and it defaults to a comma.
            TRowPrinter printer(AArgs.Format, AArgs.Header != 0,
                                AArgs.Delimiter.isEmpty() ? QLatin1Char(',') : AArgs.Delimiter.at(0));
            // Empty printer output is skipped, so a part of the format that produces nothing adds
            // no empty line.
            auto write = [&AWriteLine](const QString& AText) {
                if (!AText.isEmpty())
                    AWriteLine(AText);
            };
            // Stream calls the first callback with the column names, then the second one for each
            // row.
            query->Stream([&](const QStringList& ANames) { write(printer.Begin(ANames)); },
                          [&](const std::vector<Variant>& AValues) { write(printer.Row(AValues)); });
            write(printer.End());
            FQuarexDB->QUERY_Close();
        }
        if (ownTransaction)
            FQuarexDB->QUERY_ExecSQL(QStringLiteral("COMMIT"));
    } catch (const Exception& e) {
        if (ownTransaction) {
            try {
                FQuarexDB->QUERY_ExecSQL(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        if (statements.size() > 1)
            throw ECliError(QCoreApplication::translate("cli", "Anweisung %1 des Skripts: %2%3")
                                .arg(number)
                                .arg(e.Message(), ownTransaction ? QCoreApplication::translate("cli", " (keine Anweisung des Skripts wurde "
                                                                                  "ausgeführt)")
                                                                 : QString()));
        throw;
    }
}

// Level 0 gives Corrected, 1 gives Level1, and any other value gives Level2. A connection string
// is accepted only for PostgreSQL. A file path must not exist yet, and its ending chooses SQLite
// or Access.
QStringList TCliCommands::Demo(const TCliArguments& AArgs)
{
    TQuarexDemoOptions options;
    options.Size = AArgs.Size;
    options.Variant = AArgs.Level == 0   ? TQuarexDemoVariant::Corrected
                      : AArgs.Level == 1 ? TQuarexDemoVariant::Level1
                                         : TQuarexDemoVariant::Level2;
    if (IsConnectionString(AArgs.Database)) {
        if (!IsPostgreSQLDatabase(AArgs.Database))
            throw ECliError(QStringLiteral("Der Befehl demo schreibt in eine Access- oder SQLite-Datei (Pfad) oder in ein Schema "
                                           "einer PostgreSQL-Datenbank (Provider=PostgreSQL)."));
        // The tables go into the schema (public without --schema); the
        // connection itself needs no search path for that.
        TCliArguments server = AArgs;
        // The schema is cleared so that CliOpenConnectStr neither checks nor adds a Search Path.
        // The schema goes to WriteTo instead.
        server.Schema.clear();
        const TQuarexDemoBuilder builder(options);
        FQuarexDB->DBOpen(CliOpenConnectStr(server));
        builder.WriteTo(FQuarexDB, AArgs.Schema);
        FQuarexDB->DBClose();
        return {};
    }
    if (!AArgs.Schema.isEmpty())
        throw ECliError(QCoreApplication::translate("cli", "Die Option --schema gilt beim Befehl demo nur für eine PostgreSQL-Datenbank."));
    const QString path = QFileInfo(AArgs.Database).absoluteFilePath();
    // This is called only for its check of the ending. The Access branch below also needs its
    // result.
    const QString connect = CliConnectStr(path);  // refuses an unknown ending
    // A dangling link at the path is refused too, just like an existing file.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 gibt es schon; sie wird nicht überschrieben.").arg(path));
    if (IsSQLiteFileName(path))
        TQuarexDemoBuilder::CreateSQLiteFile(path, options, true);
    else
        TQuarexDemoBuilder::CreateAccessFile(connect, options);
    return {};
}

// Loads the fields of the table first, so that an unknown table is caught before the values are
// read. A null FieldContent afterwards means the field is unknown.
QStringList TCliCommands::Values(const TCliArguments& AArgs)
{
    const QString locType = SelectLocType(AArgs.Args.value(0), AArgs.PerLoctype);
    const QString tabName = AArgs.Args.value(1);
    const QString fieldName = AArgs.Args.value(2);
    TCollection_BasicObjects* tables = FQuarexDB->ObjektTabellen();
    auto* table = tables ? static_cast<TQX_TabellenStruktur*>(
                               tables->FindByPropertyValue(QStringLiteral("tab_desc"), tabName))
                         : nullptr;
    if (!table)
        throw ECliError(QCoreApplication::translate("cli", "Die Tabelle %1 gibt es bei der Objektart %2 nicht.").arg(tabName, locType));
    const QString tabDesc = table->TabDesc();
    FQuarexDB->GetLocFelder(tabDesc, QStringLiteral("field_cnt"), false);
    if (!FQuarexDB->ObjektFelder())
        throw ECliError(QCoreApplication::translate("cli", "Die Tabelle %1 gibt es bei der Objektart %2 nicht.").arg(tabName, locType));

    // The reader clears the cancel flag when it stops on it; remember that it did.
    bool cancelled = false;
    int reported = 0;
    // The handler captures local variables by reference. It is therefore removed on both the
    // normal and the exception path before this method returns.
    FQuarexDB->OnDBProgress2Messages = [this, &cancelled, &reported](TObject*, int DBProgress, const QString&,
                                                                       const QString&, bool& ACancel) {
        ++reported;
        if (ACancel)
            cancelled = true;
        if (FProgress)
            FProgress(QCoreApplication::translate("cli", "Werte werden gelesen"), DBProgress);
    };
    int klar = 0;
    int dbl = 0;
    try {
        FQuarexDB->GetLocFieldInhalt(AArgs.ValueSort, tabDesc, fieldName, klar, dbl, locType, AArgs.PerLoctype);
    } catch (...) {
        FQuarexDB->OnDBProgress2Messages = nullptr;
        throw;
    }
    FQuarexDB->OnDBProgress2Messages = nullptr;
    TCollection_BasicObjects* content = FQuarexDB->FieldContent();
    if (!content)
        throw ECliError(QCoreApplication::translate("cli", "Das Feld %1 gibt es in der Tabelle %2 nicht.").arg(fieldName, tabDesc));
    // A Ctrl-C after the reader's last look at the flag counts as well.
    if (GlobalCancel || (content->Count() == 0 && (cancelled || reported > 0))) {
        GlobalCancel = false;
        throw ECliCancelled(QCoreApplication::translate("cli", "Abgebrochen."));
    }
    QStringList lines;
    for (int i = 0; i < content->Count(); ++i) {
        auto* value = static_cast<TQX_FeldInhalt*>(content->At(i));
        // One line per value: its text and how often it occurs. The duplicate and plain-text
        // totals follow as two lines of their own.
        lines << RowLine({value->Content(), QString::number(value->ContentCount())});
    }
    lines << RowLine({QCoreApplication::translate("cli", "Duplikate: %1").arg(dbl)});
    lines << RowLine({QCoreApplication::translate("cli", "Klartexte: %1").arg(klar)});
    return lines;
}

// One line per data type: code, name, option, MesCount, and the number of structure fields (0 when
// it has no structure). A null collection gives no lines.
QStringList TCliCommands::DatTypes()
{
    FQuarexDB->GetDatTypes();
    TCollection_BasicObjects* types = FQuarexDB->Datentypen();
    QStringList lines;
    for (int i = 0; types && i < types->Count(); ++i) {
        auto* type = static_cast<TQX_Datentyp*>(types->At(i));
        const int fields = type->Struktur() ? type->Struktur()->Count() : 0;
        lines << RowLine({type->DatTyp(), type->DatName(), QString::number(type->DatOpt()),
                          QString::number(type->MesCount()), QString::number(fields)});
    }
    return lines;
}

QStringList TCliCommands::MesFields(const TCliArguments& AArgs)
{
    const QString datTyp = AArgs.Args.value(0);
    FQuarexDB->GetDatTypes();
    if (!FQuarexDB->Datentypen()->FindByPropertyValue(QStringLiteral("dat_type"), datTyp))
        throw ECliError(QCoreApplication::translate("cli", "Den Datentyp %1 gibt es in der Datenbank nicht.").arg(datTyp));
    QStringList lines;
    // Output is built inside the handler, one line per qxa_MesFieldCount event; all other events
    // are ignored. Cancelling works as in the constructor's handler.
    FQuarexDB->OnQuarexDBProgress = [this, &lines](TObject*, int DBProgress, TQXActionType DBActionType,
                                                   const QString&, const QString& Message2, bool& ACancel) {
        if (DBActionType != qxa_MesFieldCount)
            return;
        // The reader joins the parts with "|"; here they are fields like every command's.
        lines << RowLine(Message2.split(QLatin1Char('|')));
        if (FProgress)
            FProgress(QCoreApplication::translate("cli", "Messwertfelder werden gezählt"), DBProgress);
        if (ACancel) {
            ACancel = false;
            throw ECliCancelled(QCoreApplication::translate("cli", "Abgebrochen."));
        }
    };
    try {
        FQuarexDB->GetMesswertBelegung(datTyp);
    } catch (...) {
        // The handler captures lines by reference, so it is removed on every path before lines
        // goes out of scope.
        FQuarexDB->OnQuarexDBProgress = nullptr;
        throw;
    }
    FQuarexDB->OnQuarexDBProgress = nullptr;
    if (GlobalCancel) {
        GlobalCancel = false;
        throw ECliCancelled(QCoreApplication::translate("cli", "Abgebrochen."));
    }
    return lines;
}

// Accepts Access files only. PostgreSQL, an SQLite provider and SQLite file names are refused.
// Problems raise ECliVerifyFailed with the warnings, the problems and a summary joined by
// newlines. Success returns the warnings followed by the OK line.
QStringList TCliCommands::Verify(const TCliArguments& AArgs)
{
    if (IsPostgreSQLDatabase(AArgs.Database))
        throw ECliError(QCoreApplication::translate("cli", "Der Befehl verify prüft nur Access-Dateien (.mdb, .accdb), keine "
                                       "PostgreSQL-Datenbank."));
    const QString file = CliDatabaseFile(AArgs.Database);
    // The Provider value is compared by its prefix "SQLite", in any letter case.
    const bool sqliteProvider =
        IsConnectionString(AArgs.Database) &&
        TADOConnectionString::Parse(AArgs.Database).Value(QStringLiteral("Provider")).startsWith(
            QLatin1String("SQLite"), Qt::CaseInsensitive);
    if (sqliteProvider || IsSQLiteFileName(file))
        throw ECliError(QCoreApplication::translate("cli", "Der Befehl verify prüft nur Access-Dateien (.mdb, .accdb); %1 ist eine "
                                       "SQLite-Datenbank.")
                            .arg(file));
    if (!IsConnectionString(AArgs.Database))
        CliConnectStr(AArgs.Database);  // raises for an unknown ending
    CheckDatabaseFile(file);
    jet::VerifyReport report;
    try {
        // encodeName gives the path as local 8-bit file-name bytes for the std::string API of jet.
        report = jet::VerifyDatabase(QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString());
    } catch (const jet::JetError& e) {
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht prüfen: %2").arg(file, QString::fromStdString(e.what())));
    }
    QStringList warnings;
    for (const std::string& warning : report.Warnings)
        warnings << QCoreApplication::translate("cli", "Warnung: %1").arg(EscapeField(QString::fromStdString(warning)));
    if (!report.Ok()) {
        QStringList problems = warnings;
        for (const std::string& problem : report.Problems)
            problems << EscapeField(QString::fromStdString(problem));
        // CountText picks the singular or plural word by the count, for the problems and for the
        // tables checked.
        problems << QCoreApplication::translate("cli", "%1 in %2 gefunden.")
                        .arg(CountText(qint64(report.Problems.size()), QCoreApplication::translate("cli", "Problem"), QCoreApplication::translate("cli", "Probleme")),
                             CountText(report.TablesChecked, QCoreApplication::translate("cli", "Tabelle"), QCoreApplication::translate("cli", "Tabellen")));
        throw ECliVerifyFailed(problems.join(QLatin1Char('\n')));
    }
    return warnings << QCoreApplication::translate("cli", "OK: %1 und %2 geprüft")
                .arg(CountText(report.TablesChecked, QCoreApplication::translate("cli", "Tabelle"), QCoreApplication::translate("cli", "Tabellen")),
                     CountText(report.IndexesChecked, QCoreApplication::translate("cli", "Index"), QCoreApplication::translate("cli", "Indizes")));
}
