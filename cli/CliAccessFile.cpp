// The commands on any Access file (see header).
#include "cli/CliAccessFile.h"

#include "analyser/DatabaseFiles.h"
#include "cli/CliArguments.h"
#include "cli/CliOutput.h"
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/Relationships.h"
#include "jet/TableDef.h"
#include "jet/sql/SqlBridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

void CheckDatabaseFile(const QString& AFileName)
{
    // Checks only that the name is non-empty, exists and is not a folder; readability, extension
    // and format are left to the caller, so a command fails here before any engine or connection
    // is opened.
    const QFileInfo info(AFileName);
    // The data layer's texts, so every command says the same.
    if (AFileName.isEmpty() || !info.exists())
        throw ECliError(QCoreApplication::translate("cli", "Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(AFileName));
    // A folder passes info.exists(), so it needs its own test and its own message.
    if (info.isDir())
        throw ECliError(QCoreApplication::translate("cli", "\"%1\" ist ein Ordner, keine Datenbankdatei.").arg(AFileName));
}

namespace {

// Opens an Access file for the commands of this file and turns every engine failure into an
// ECliError that names the file; the caller owns the returned database.
std::unique_ptr<jet::Database> OpenAccessFile(const QString& AFileName)
{
    CheckDatabaseFile(AFileName);
    // Lower-cased, so "X.MDB" and "x.AccDb" pass the test below; SQLite files and any other
    // extension are refused here.
    const QString ext = ExtractFileExt(AFileName).toLower();
    if (ext != QLatin1String(".mdb") && ext != QLatin1String(".accdb"))
        throw ECliError(QCoreApplication::translate("cli", "Der Befehl gilt nur für Access-Dateien (.mdb, .accdb): %1").arg(AFileName));
    // The engine takes a narrow path: the absolute path in the file system's encoding, so a
    // relative argument is resolved against the current working directory.
    const std::string path = QFile::encodeName(QFileInfo(AFileName).absoluteFilePath()).toStdString();
    try {
        // Runs before Database::Open inside the same try, so any JetError it raises is reported
        // with the same "cannot read" text as a failed open.
        jet::CheckNoPendingJournal(path);
        return jet::Database::Open(path, true);
    } catch (const jet::JetError& e) {
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht lesen: %2").arg(AFileName, QString::fromUtf8(e.what())));
    }
}

QString Text(const std::string& AText) { return QString::fromStdString(AText); }

}  // namespace

// Builds one line per catalogue entry of the kinds handled below, in catalogue order;
// CopyAccessToSQLite reads these lines back, so the field order name, rows, kind matters.
QStringList AccessTableLines(const QString& AFileName, bool ASystem)
{
    auto db = OpenAccessFile(AFileName);
    QStringList lines;
    try {
        // Failures while walking the catalogue or counting rows arrive as JetError and are caught
        // below; failures to open were already turned into ECliError by OpenAccessFile.
        for (const jet::CatalogEntry& entry : db->Catalog()) {
            QString kind;
            QString rows;
            switch (entry.Kind) {
            case jet::ObjectKind::Table:
                kind = QCoreApplication::translate("cli", "Tabelle");
                // Rows are counted only for real and system tables; linked tables and queries keep
                // an empty row field, so their lines have an empty middle column.
                rows = QString::number(db->CountRows(entry.Name));
                break;
            case jet::ObjectKind::SystemTable:
                // Without ASystem, system tables are skipped before any counting.
                if (!ASystem)
                    continue;
                kind = QCoreApplication::translate("cli", "System");
                rows = QString::number(db->CountRows(entry.Name));
                break;
            case jet::ObjectKind::LinkedTable:
            case jet::ObjectKind::LinkedOdbc:
                kind = QCoreApplication::translate("cli", "verknüpft");
                break;
            case jet::ObjectKind::Query:
                kind = QCoreApplication::translate("cli", "Abfrage");
                break;
            // Catalogue entries of any other kind produce no line at all.
            default:
                continue;
            }
            lines << RowLine({Text(entry.Name), rows, kind});
        }
    } catch (const jet::JetError& e) {
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht lesen: %2").arg(AFileName, QString::fromUtf8(e.what())));
    }
    return lines;
}

namespace {

// The three SQL dialects AccessSchemaLines can write; they differ in quoting, type names and index
// naming.
enum class TDdl { Access, SQLite, PostgreSQL };

// Access names go into brackets unchanged; the other two dialects use double quotes with each
// inner quote doubled, so a"b becomes "a""b".
QString Quote(const QString& AName, TDdl ADdl)
{
    if (ADdl == TDdl::Access)
        return QLatin1Char('[') + AName + QLatin1Char(']');
    return QLatin1Char('"') + QString(AName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Maps one column to a type name of the dialect; AJet3 matters only for text lengths and
// IsAutoNumber only for Access Long and PostgreSQL Long and BigInt columns.
QString ColumnType(const jet::ColumnDef& AColumn, bool AJet3, TDdl ADdl)
{
    using T = jet::ColumnType;
    // The character count is Length in a Jet 3 file and Length / 2 otherwise: a text column of
    // Length 100 becomes TEXT(50) in a Jet 4 or ACE file and TEXT(100) in a Jet 3 file.
    const int chars = AJet3 ? AColumn.Length : AColumn.Length / 2;
    const bool counter = AColumn.IsAutoNumber();
    switch (ADdl) {
    case TDdl::Access:
        switch (AColumn.Type()) {
        case T::Boolean: return QStringLiteral("BIT");
        case T::Byte: return QStringLiteral("BYTE");
        case T::Integer: return QStringLiteral("SHORT");
        // An autonumber Long becomes COUNTER, which Access fills itself; other Long columns stay
        // LONG.
        case T::Long: return counter ? QStringLiteral("COUNTER") : QStringLiteral("LONG");
        case T::Currency: return QStringLiteral("CURRENCY");
        case T::Single: return QStringLiteral("SINGLE");
        case T::Double: return QStringLiteral("DOUBLE");
        case T::DateTime: return QStringLiteral("DATETIME");
        // Binary keeps the raw Length, not the halved character count.
        case T::Binary: return QStringLiteral("BINARY(%1)").arg(AColumn.Length);
        case T::Text: return QStringLiteral("TEXT(%1)").arg(chars);
        case T::OLE: return QStringLiteral("LONGBINARY");
        case T::Memo: return QStringLiteral("MEMO");
        case T::Guid: return QStringLiteral("GUID");
        case T::Decimal: return QStringLiteral("DECIMAL(%1,%2)").arg(AColumn.Precision).arg(AColumn.Scale);
        case T::BigInt: return QStringLiteral("BIGINT");
        case T::ExtDateTime: return QStringLiteral("DATETIME2");
        // Types not named in a dialect's switch fall back to its binary type: LONGBINARY here,
        // BLOB in SQLite, bytea in PostgreSQL.
        default: return QStringLiteral("LONGBINARY");
        }
    case TDdl::SQLite:
        switch (AColumn.Type()) {
        case T::Boolean: return QStringLiteral("BOOLEAN");
        // All four integer widths map to INTEGER, and in the next line Currency and Decimal lose
        // their fixed scale as REAL.
        case T::Byte: case T::Integer: case T::Long: case T::BigInt: return QStringLiteral("INTEGER");
        case T::Currency: case T::Single: case T::Double: case T::Decimal: return QStringLiteral("REAL");
        case T::DateTime: case T::ExtDateTime: return QStringLiteral("DATETIME");
        case T::Text: return QStringLiteral("VARCHAR(%1)").arg(chars);
        case T::Memo: case T::Guid: return QStringLiteral("TEXT");
        default: return QStringLiteral("BLOB");
        }
    case TDdl::PostgreSQL:
        switch (AColumn.Type()) {
        case T::Boolean: return QStringLiteral("boolean");
        case T::Byte: case T::Integer: return QStringLiteral("smallint");
        // serial and bigserial carry the autonumber into PostgreSQL; Byte and Integer have no
        // counter form here.
        case T::Long: return counter ? QStringLiteral("serial") : QStringLiteral("integer");
        case T::BigInt: return counter ? QStringLiteral("bigserial") : QStringLiteral("bigint");
        // Currency gets a fixed numeric(19,4), independent of the column's Precision and Scale.
        case T::Currency: return QStringLiteral("numeric(19,4)");
        case T::Single: return QStringLiteral("real");
        case T::Double: return QStringLiteral("double precision");
        case T::Decimal: return QStringLiteral("numeric(%1,%2)").arg(AColumn.Precision).arg(AColumn.Scale);
        case T::DateTime: case T::ExtDateTime: return QStringLiteral("timestamp");
        case T::Text: return QStringLiteral("varchar(%1)").arg(chars);
        case T::Memo: return QStringLiteral("text");
        case T::Guid: return QStringLiteral("uuid");
        default: return QStringLiteral("bytea");
        }
    }
    // Reached only if ADdl holds a value outside the three enumerators.
    return QString();
}

// Quotes each name for the dialect and joins them with ", ": the names A and B give "A", "B" in
// SQLite and [A], [B] in Access.
QString ColumnList(const std::vector<std::string>& ANames, TDdl ADdl)
{
    QStringList names;
    for (const auto& name : ANames)
        names << Quote(Text(name), ADdl);
    return names.join(QStringLiteral(", "));
}

// Builds one CREATE TABLE statement followed by one CREATE INDEX per remaining index; the lines
// are returned unjoined, and CopyAccessToSQLite joins them with newlines to run them.
QStringList TableDdl(const jet::TableDef& ADef, bool AJet3, TDdl ADdl)
{
    const QString table = Quote(Text(ADef.Name), ADdl);
    QStringList parts;
    // Each column line is indented two spaces; NOT NULL is added only for columns that are not
    // nullable.
    for (const jet::ColumnDef& column : ADef.Columns)
        parts << QStringLiteral("  ") + Quote(Text(column.Name), ADdl) + QLatin1Char(' ') + ColumnType(column, AJet3, ADdl) +
                     (column.IsNullable() ? QString() : QStringLiteral(" NOT NULL"));
    auto indexColumns = [&](const jet::IndexDef& AIndex) {
        std::vector<std::string> names;
        for (const auto& column : AIndex.Columns)
            names.push_back(column.ColumnName);
        return names;
    };
    // The primary key becomes a named table constraint after all columns, so it needs no separate
    // CREATE INDEX.
    if (const jet::IndexDef* key = ADef.PrimaryKey())
        parts << QStringLiteral("  CONSTRAINT ") + Quote(Text(key->Name), ADdl) + QStringLiteral(" PRIMARY KEY (") +
                     ColumnList(indexColumns(*key), ADdl) + QLatin1Char(')');
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    // A comma follows every part but the last: with three parts the first two lines end in "," and
    // the third does not, as the closing ");" requires.
    for (int i = 0; i < parts.size(); ++i)
        lines << parts[i] + (i + 1 < parts.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(");");
    for (const jet::IndexDef& index : ADef.Indexes) {
        // Primary keys are already a constraint, and foreign keys are written from the
        // relationships in AccessSchemaLines, so both kinds of index are skipped here.
        if (index.Primary || index.ForeignKey)
            continue;
        // Index names are per table in Access, per schema in SQLite and PostgreSQL.
        const QString name = ADdl == TDdl::Access ? Text(index.Name) : Text(ADef.Name + "_" + index.Name);
        // Outside Access the name is prefixed with the table: table Orders with index ByDate gives
        // Orders_ByDate, so two tables may each have an index ByDate.
        lines << QStringLiteral("CREATE ") + (index.Unique ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + Quote(name, ADdl) + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
                     ColumnList(indexColumns(index), ADdl) + QStringLiteral(");");
    }
    return lines;
}

}  // namespace

// Any dialect text other than "sqlite" and "postgresql", including an empty one, gives Access SQL;
// ParseCliArguments already limits --dialect to the three names.
QStringList AccessSchemaLines(const QString& AFileName, const QString& ATable, const QString& ADialect)
{
    const TDdl ddl = ADialect == QLatin1String("sqlite")       ? TDdl::SQLite
                     : ADialect == QLatin1String("postgresql") ? TDdl::PostgreSQL
                                                               : TDdl::Access;
    auto db = OpenAccessFile(AFileName);
    // The format version is needed only for how ColumnType reads text lengths.
    const bool jet3 = db->Version() == jet::FormatVersion::Jet3;
    QStringList lines;
    try {
        std::vector<std::string> tables;
        if (!ATable.isEmpty()) {
            // An unknown table raises ECliError, which the JetError handler below does not catch;
            // a found table is listed under the name its definition carries.
            const auto def = db->FindTable(ATable.toStdString());
            if (!def)
                throw ECliError(QCoreApplication::translate("cli", "Die Tabelle %1 gibt es in der Datei %2 nicht.").arg(ATable, AFileName));
            tables.push_back(def->Name);
        } else {
            tables = db->TableNames(false);
        }
        for (const auto& name : tables) {
            // An empty line separates the statements of consecutive tables, but none comes before
            // the first table.
            if (!lines.isEmpty())
                lines << QString();
            lines << TableDdl(*db->Table(name), jet3, ddl);
        }
        // Relationships as foreign keys (SQLite cannot add one to a table afterwards: comments there).
        bool first = true;
        // A relationship is written only when its Table is one of the listed tables, compared
        // case-insensitively; with ATable given, relationships whose Table is another table are
        // left out.
        for (const jet::Relationship& relation : jet::ReadRelationships(*db)) {
            const bool mine = std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
                return QString::fromStdString(t).compare(Text(relation.Table), Qt::CaseInsensitive) == 0;
            });
            if (!mine)
                continue;
            // One empty line separates all relationship statements from the last table; first
            // keeps it from repeating.
            if (first)
                lines << QString();
            first = false;
            const QString clause =
                QStringLiteral("ALTER TABLE ") + Quote(Text(relation.Table), ddl) + QStringLiteral(" ADD CONSTRAINT ") +
                Quote(Text(relation.Name), ddl) + QStringLiteral(" FOREIGN KEY (") + ColumnList(relation.Columns, ddl) +
                QStringLiteral(") REFERENCES ") + Quote(Text(relation.ReferencedTable), ddl) + QStringLiteral(" (") +
                ColumnList(relation.ReferencedColumns, ddl) + QLatin1Char(')') +
                (relation.CascadeUpdate ? QStringLiteral(" ON UPDATE CASCADE") : QString()) +
                (relation.CascadeDelete ? QStringLiteral(" ON DELETE CASCADE") : QString()) + QLatin1Char(';');
            // In SQLite the statement is kept only as an SQL comment, so the whole output still
            // runs there, as CopyAccessToSQLite requires.
            lines << (ddl == TDdl::SQLite ? QStringLiteral("-- ") + clause : clause);
        }
    } catch (const jet::JetError& e) {
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht lesen: %2").arg(AFileName, QString::fromUtf8(e.what())));
    }
    return lines;
}

namespace {

// Runs sql on the target; raises with SQLite's message.
void Exec(sqlite3* ADb, const QString& ASql, const QString& ATarget)
{
    char* error = nullptr;
    // sqlite3_exec runs every statement of the text in turn and stops at the first that fails, so
    // one call can run the whole joined DDL.
    if (sqlite3_exec(ADb, ASql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return;
    // SQLite allocates the message itself; when it gives none, the connection's last error text is
    // used. sqlite3_free accepts a null pointer.
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(ADb));
    sqlite3_free(error);
    throw ECliError(QCoreApplication::translate("cli", "Die Kopie nach %1 ist fehlgeschlagen; es wurde keine Datei angelegt: %2")
                        .arg(ATarget, message));
}

// Double quotes with inner quotes doubled, like Quote's SQLite form; used for the table names in
// the INSERT statements.
QString SqlName(const QString& AName)
{
    return QLatin1Char('"') + QString(AName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

// Order matters: the target is checked, the source read and the DDL built before any file exists;
// then schema, rows and COMMIT run in one transaction, and every failure after creating the file
// removes it.
QStringList CopyAccessToSQLite(const QString& AFileName, const QString& ATarget)
{
    const QString target = QFileInfo(ATarget).absoluteFilePath();
    // The test is on the extension alone, case-insensitive.
    if (!IsSQLiteFileName(target))
        throw ECliError(QCoreApplication::translate("cli", "Das Ziel %1 muss eine neue SQLite-Datei sein (.sqlite, .sqlite3 oder .db).")
                            .arg(ATarget));
    // QFileInfo::exists follows links and is false for a link pointing nowhere, so isSymLink is
    // needed to refuse such a dangling link as well.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 gibt es schon; sie wird nicht überschrieben.").arg(target));
    // Building the SQLite schema also opens and checks the source, so an unreadable source fails
    // before the target exists.
    const QStringList ddl = AccessSchemaLines(AFileName, QString(), QStringLiteral("sqlite"));  // checks the file
    QStringList tables;
    // Only lines whose text from the third tab-separated field on is "Tabelle" are kept, so linked
    // tables, queries and system tables get no rows and no result line.
    for (const QString& line : AccessTableLines(AFileName, false))
        if (line.section(QLatin1Char('\t'), 2) == QCoreApplication::translate("cli", "Tabelle"))
            tables << line.section(QLatin1Char('\t'), 0, 0);

    sqlite3* db = nullptr;
    // READWRITE with CREATE creates the file on open; from here on every failure path removes it.
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // The handle stays null only when SQLite could not allocate one, hence the fixed text;
        // sqlite3_close accepts a null handle.
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        QFile::remove(target);
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht anlegen: %2").arg(target, message));
    }
    QStringList lines;
    try {
        // Everything up to COMMIT is one transaction, so an error undoes the created tables and
        // the copied rows together.
        Exec(db, QStringLiteral("BEGIN"), target);
        // The relationship lines are "-- " comments in the SQLite form, so only CREATE TABLE and
        // CREATE INDEX statements run.
        Exec(db, ddl.join(QLatin1Char('\n')), target);
        jet::AttachOptions options;
        options.outsideSchema = true;  // nothing of the session enters the new file's schema
        // Source tables appear under this prefix plus "_", the name the INSERT below builds:
        // source table Orders is read as jet_copy_source_Orders.
        options.prefix = QStringLiteral("jet_copy_source").toStdString();
        std::unique_ptr<jet::SqlSession> session;
        try {
            // The bridge opens the source by its absolute, file-system-encoded path, as
            // OpenAccessFile does.
            session = jet::SqlSession::Attach(db, QFile::encodeName(QFileInfo(AFileName).absoluteFilePath()).toStdString(),
                                              options);
        } catch (const jet::JetError& e) {
            throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht lesen: %2")
                                .arg(AFileName, QString::fromUtf8(e.what())));
        }
        for (const QString& table : tables) {
            // SELECT * fills the target's columns by position, in the order its CREATE TABLE
            // listed them.
            Exec(db,
                 QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                     .arg(SqlName(table), SqlName(QStringLiteral("jet_copy_source_") + table)),
                 target);
            // sqlite3_changes64 reports the rows of the most recent INSERT, so each count belongs
            // to this table alone.
            lines << RowLine({table, QString::number(sqlite3_changes64(db))});
        }
        // The bridge session ends before COMMIT; on the error path it is destroyed when the try
        // block unwinds, before the handler below closes the connection.
        session.reset();
        Exec(db, QStringLiteral("COMMIT"), target);
    } catch (...) {
        // Closing with the transaction still open rolls it back; then the new file and any
        // rollback journal left beside it are deleted before the error is rethrown.
        sqlite3_close(db);
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
    // A close that fails after COMMIT raises, but the committed file stays in place.
    if (sqlite3_close(db) != SQLITE_OK)
        throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 lässt sich nicht schließen.").arg(target));
    return lines;
}
