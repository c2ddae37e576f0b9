/*
 * Lets a user browse and edit the tables of a TADOConnection, read query results in cached blocks,
 * and export them to CSV or a new SQLite file. TTableBrowser lists tables, with row counts and,
 * for Access files, linked tables and saved queries from the catalogue. It reads columns and keys,
 * and changes single rows inside a transaction that is rolled back unless exactly one row changed.
 * TRowWindow keeps one SELECT text with its bound values and wraps it in subqueries to learn its
 * columns, count, page, sort and search it. It caches blocks of rows and keeps a forward cursor
 * that successive block loads reuse. Every statement goes through RunQuery, which traces it and,
 * on SQLite connections, lets a TProgressScope cancel it midway.
 */
#include "generaldb/TableBrowser.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/SQLStatementText.h"
#include "generaldb/SQLTokenizer.h"
#include "generaldb/SQLiteHandleSession.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>

// Raised by TProgressScope::Check once the progress callback asked the engine to stop.
EStatementCancelled::EStatementCancelled()
    : EGeneralDBError(QStringLiteral("Die Anweisung wurde abgebrochen."))
{
}

namespace {

// While alive, the engine asks AProgress every few thousand steps whether to
// stop (SQLite connections only; others run to their end).
class TProgressScope {
public:
    // The handler is installed only when a callback is given and the connection is SQLite;
    // otherwise FHandle stays null and the destructor removes nothing. SQLite calls the handler
    // every 5000 virtual machine steps.
    TProgressScope(const QSqlDatabase& ADatabase, const TBrowserProgress& AProgress) : FProgress(AProgress)
    {
        FHandle = AProgress ? SQLiteHandle(ADatabase) : nullptr;
        if (FHandle)
            sqlite3_progress_handler(FHandle, 5000, &TProgressScope::Callback, this);
    }
    // Removing the handler keeps SQLite from calling Callback with a pointer to a scope that no
    // longer exists.
    ~TProgressScope()
    {
        if (FHandle)
            sqlite3_progress_handler(FHandle, 0, nullptr, nullptr);
    }
    // Not copyable, since SQLite holds this very object's address as the handler's argument.
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    bool Cancelled() const { return FCancelled; }
    // Raises EStatementCancelled when the user asked to stop.
    void Check() const
    {
        if (FCancelled)
            throw EStatementCancelled();
    }

private:
    // Once FProgress has asked to stop, the flag sticks and FProgress is not asked again. The
    // nonzero return makes SQLite interrupt the running statement, so exec() or next() fails, and
    // Check turns that failure into EStatementCancelled.
    static int Callback(void* ASelf)
    {
        auto* self = static_cast<TProgressScope*>(ASelf);
        if (!self->FCancelled && self->FProgress())
            self->FCancelled = true;
        return self->FCancelled ? 1 : 0;
    }
    TBrowserProgress FProgress;
    sqlite3* FHandle = nullptr;
    bool FCancelled = false;
};

// Prepares, binds and runs AQuery; raises EGeneralDBError with the engine's text.
void RunQuery(TADOConnection* AConnection, QSqlQuery& AQuery, const QString& ASQL, const QList<QVariant>& AValues,
              const TProgressScope& AScope, TADOTraceKind AKind = TADOTraceKind::Open)
{
    // The statement is traced before it runs, so a failing one is traced too. Both trace texts are
    // ASQL, because no rewrite happens here.
    TADOStatementTrace trace;
    trace.Kind = AKind;
    trace.CommandText = ASQL;
    trace.EngineText = ASQL;
    AConnection->Trace(trace);
    // The lambda runs only when prepare succeeded. Values bind by position 0, 1, … in AValues
    // order, matching the ? marks from left to right.
    const bool ok = AQuery.prepare(ASQL) && [&] {
        for (int i = 0; i < AValues.size(); ++i)
            AQuery.bindValue(i, AValues[i]);
        return AQuery.exec();
    }();
    // Check comes before the error test, so a cancelled statement (which fails as well) raises
    // EStatementCancelled rather than the engine's interrupt error.
    AScope.Check();
    if (!ok) {
        // The exception carries the engine text and the full statement separately; only the
        // message shortens the statement with ShortStatementText.
        const QString engine = EngineErrorText(AQuery.lastError());
        throw EGeneralDBError(QStringLiteral("Die Anweisung konnte nicht ausgeführt werden: %1\nAnweisung: %2")
                                  .arg(engine, ShortStatementText(ASQL)),
                              engine, ASQL);
    }
}

// Returns the upper-cased first significant token when it is a Word, read in the Access dialect so
// that leading blanks and comments are passed over. It is empty when the text starts with anything
// else, such as "(" or a quote, or holds no significant token. E.g. "  -- x\n select 1" gives
// SELECT.
QString FirstWord(const QString& AStatement)
{
    for (const TSQLToken& token : TokenizeSQL(AStatement, TSQLDialect::Access))
        if (token.Significant())
            return token.Kind == TSQLTokenKind::Word ? token.Text.toUpper() : QString();
    return QString();
}

// The first words of the statements that return rows.
const QStringList& RowWords()
{
    // These words decide which statements FromAccessSQL accepts, and what IsReadOnlyStatement
    // assumes when the engine refuses to prepare a statement.
    static const QStringList words = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES"),
                                      QStringLiteral("TRANSFORM"), QStringLiteral("PARAMETERS")};
    return words;
}

// The statement without trailing blanks and semicolons.
QString WithoutEnd(const QString& AStatement)
{
    // E.g. " SELECT 1 ; ;" becomes "SELECT 1": each pass drops one trailing ";" and the blanks
    // before it.
    QString text = AStatement.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

// The LIKE pattern (escape character \\) that finds AText anywhere, its % and _ taken literally.
QString ContainsPattern(const QString& AText)
{
    // Backslashes are doubled first, so the escapes added for % and _ are not doubled again. E.g.
    // 50%_a becomes %50\%\_a%.
    QString pattern = AText;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

// "a" IS ? AND "b" IS ?, in the key's order, with the values to bind.
QString KeyCondition(const QHash<QString, QVariant>& AKey, QList<QVariant>& AValues)
{
    // Names are sorted so that the condition text and the appended values keep the same order
    // whatever the hash's iteration order. IS rather than = also matches a NULL key value. Values
    // go after whatever AValues already holds, e.g. after the new cell value in UpdateCell.
    QStringList names = AKey.keys();
    names.sort();
    QStringList parts;
    for (const QString& name : names) {
        parts << TTableBrowser::QuoteName(name) + QStringLiteral(" IS ?");
        AValues << AKey.value(name);
    }
    return parts.join(QStringLiteral(" AND "));
}

}  // namespace

// ---------------------------------------------------------------------------
// TTableBrowser

TTableBrowser::TTableBrowser(TADOConnection* AConnection) : FConnection(AConnection) {}

// Wraps the name in double quotes and doubles any inner double quote: a"b becomes "a""b".
QString TTableBrowser::QuoteName(const QString& AName)
{
    QString inner = AName;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Counts with OnProgress installed, so counting a large table can be cancelled; the resulting
// EStatementCancelled also passes out of Tables. A result without a row gives 0.
qint64 TTableBrowser::CountRows(const QString& ATable)
{
    QSqlQuery query(FConnection->Database());
    query.setForwardOnly(true);
    TProgressScope scope(FConnection->Database(), OnProgress);
    RunQuery(FConnection, query, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteName(ATable)), {}, scope);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Plain tables come first, each with its row count. For Access files, entries from the MSysObjects
// catalogue follow without counting rows.
QList<TBrowserTable> TTableBrowser::Tables()
{
    QList<TBrowserTable> result;
    QStringList names;
    FConnection->GetTableNames(names, false);
    for (const QString& name : names) {
        TBrowserTable table;
        table.Name = name;
        table.Rows = CountRows(name);
        result << table;
    }
    if (!IsAccessProviderName(FConnection->ProviderName()))
        return result;
    // Linked tables (6: another Access file, 4: ODBC) and saved queries (5) as
    // the file's catalogue lists them; names beginning with "~" are Access's own.
    QSqlQuery query(FConnection->Database());
    query.setForwardOnly(true);
    // When the catalogue query fails, the list of plain tables is returned as it is.
    if (!query.exec(QStringLiteral("SELECT Name, Type, Database, ForeignName, Connect FROM MSysObjects "
                                   "WHERE Type IN (4, 5, 6) ORDER BY Type DESC, Name")))
        return result;
    // Removes PWD=… or Password=… up to and including the next ";" from an ODBC connect string
    // before it is shown. E.g. DSN=x;PWD=y;UID=z gives DSN=x;UID=z.
    static const QRegularExpression password(QStringLiteral("(PWD|Password)=[^;]*;?"),
                                             QRegularExpression::CaseInsensitiveOption);
    while (query.next()) {
        TBrowserTable entry;
        entry.Name = query.value(0).toString();
        if (entry.Name.startsWith(QLatin1Char('~')))
            continue;
        // Type 4 is handled by the default branch, since the query admits only 4, 5 and 6.
        switch (query.value(1).toInt()) {
        case 5:
            entry.Kind = TBrowserTable::SavedQuery;
            break;
        case 6:
            entry.Kind = TBrowserTable::LinkedTable;
            // The source is shown as "database : foreign name".
            entry.Source = QStringLiteral("%1 : %2").arg(query.value(2).toString(), query.value(3).toString());
            break;
        default:
            entry.Kind = TBrowserTable::LinkedODBC;
            entry.Source = QStringLiteral("%1 : %2").arg(query.value(4).toString().remove(password),
                                                         query.value(3).toString());
            break;
        }
        result << entry;
    }
    return result;
}

QList<TBrowserColumn> TTableBrowser::Columns(const QString& ATable)
{
    QSqlQuery query(FConnection->Database());
    query.setForwardOnly(true);
    TProgressScope scope(FConnection->Database(), {});
    RunQuery(FConnection, query, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(ATable)), {}, scope);
    QList<TBrowserColumn> result;
    QStringList pragmaKey;
    while (query.next()) {
        TBrowserColumn column;
        column.Name = query.value(1).toString();
        column.Type = query.value(2).toString();
        column.NotNull = query.value(3).toInt() != 0;
        if (query.value(5).toInt() > 0)
            pragmaKey << column.Name;
        result << column;
    }
    QStringList key = pragmaKey;
    if (key.isEmpty())
        for (const TADOIndexInfo& index : Indexes(ATable))
            if (index.Name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0)
                key = index.Columns;
    for (TBrowserColumn& column : result)
        column.Key = key.contains(column.Name, Qt::CaseInsensitive);
    return result;
}

QList<TADOIndexInfo> TTableBrowser::Indexes(const QString& ATable) { return FConnection->GetIndexes(ATable); }

// Returns the key columns, or every column when the table has none, so a row can still be picked
// out by all its values. ExecuteKeyed then refuses any change that hits several equal rows.
QStringList TTableBrowser::RowKey(const QString& ATable)
{
    QStringList key;
    QStringList all;
    for (const TBrowserColumn& column : Columns(ATable)) {
        all << column.Name;
        if (column.Key)
            key << column.Name;
    }
    return key.isEmpty() ? all : key;
}

// Measures the change through the session, reading ChangeCount before and RowsAffected after.
// Anything other than exactly one row raises, and the caller's catch rolls the change back. E.g. a
// DELETE that matched two duplicate rows reports 2, and both deletions are undone.
void TTableBrowser::ExecuteKeyed(const QString& ASQL, const QList<QVariant>& AValues, const QString& AWhat)
{
    QSqlQuery query(FConnection->Database());
    TProgressScope scope(FConnection->Database(), {});
    TADOProviderSession* session = FConnection->Session();
    const qint64 before = session->ChangeCount();
    RunQuery(FConnection, query, ASQL, AValues, scope, TADOTraceKind::Execute);
    const qint64 rows = session->RowsAffected(query, before);
    if (rows != 1)
        throw EGeneralDBError(
            rows == 0 ? QStringLiteral("%1: die Zeile gibt es nicht mehr (nichts geändert).").arg(AWhat)
                      : QStringLiteral("%1: %2 Zeilen gleichen dieser Zeile; ohne eindeutigen Schlüssel wird nichts "
                                       "geändert.").arg(AWhat).arg(rows));
}

void TTableBrowser::UpdateCell(const QString& ATable, const QHash<QString, QVariant>& AKey, const QString& AColumn,
                               const QVariant& AValue)
{
    // The new value is bound first, to the ? after SET, and KeyCondition appends the key values
    // after it in the WHERE clause's order.
    QList<QVariant> values{AValue};
    const QString condition = KeyCondition(AKey, values);
    FConnection->BeginTrans();
    try {
        ExecuteKeyed(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(QuoteName(ATable), QuoteName(AColumn), condition),
                     values, QStringLiteral("Ändern von %1").arg(AColumn));
        FConnection->CommitTrans();
    } catch (...) {
        FConnection->RollbackTrans();
        throw;
    }
}

void TTableBrowser::InsertRow(const QString& ATable, const QHash<QString, QVariant>& AValues)
{
    // Names are sorted so that the column list, the ? marks and the values line up by position.
    QStringList names = AValues.keys();
    names.sort();
    QStringList quoted, marks;
    QList<QVariant> values;
    for (const QString& name : names) {
        quoted << QuoteName(name);
        marks << QStringLiteral("?");
        values << AValues.value(name);
    }
    // With no values the row takes every column's default. E.g. {b: 2, a: 1} on T gives INSERT
    // INTO "T" ("a", "b") VALUES (?, ?) bound to 1, 2.
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(ATable))
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(QuoteName(ATable), quoted.join(QStringLiteral(", ")),
                                                   marks.join(QStringLiteral(", ")));
    FConnection->BeginTrans();
    try {
        ExecuteKeyed(sql, values, QStringLiteral("Neue Zeile"));
        FConnection->CommitTrans();
    } catch (...) {
        FConnection->RollbackTrans();
        throw;
    }
}

// All rows are deleted in one transaction. The first key that does not match exactly one row
// raises, and the rollback also undoes every delete before it.
void TTableBrowser::DeleteRows(const QString& ATable, const QList<QHash<QString, QVariant>>& AKeys)
{
    FConnection->BeginTrans();
    try {
        for (const auto& key : AKeys) {
            QList<QVariant> values;
            const QString condition = KeyCondition(key, values);
            ExecuteKeyed(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteName(ATable), condition), values,
                         QStringLiteral("Löschen"));
        }
        FConnection->CommitTrans();
    } catch (...) {
        FConnection->RollbackTrans();
        throw;
    }
}

// Returns true only for a statement that reads without changing anything. An empty first word, or
// one of the transaction-control words, counts as not read-only. On a non-SQLite connection only
// SELECT and WITH qualify. On SQLite the statement is rewritten to engine text and prepared, and
// sqlite3_stmt_readonly decides without running it; a rewrite error counts as not read-only.
bool TTableBrowser::IsReadOnlyStatement(const QString& AStatement)
{
    static const QStringList control = {QStringLiteral("BEGIN"),     QStringLiteral("COMMIT"),
                                        QStringLiteral("ROLLBACK"),  QStringLiteral("END"),
                                        QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    const QString word = FirstWord(AStatement);
    if (word.isEmpty() || control.contains(word))
        return false;
    sqlite3* handle = SQLiteHandle(FConnection->Database());
    if (!handle)
        return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
    QString engine;
    try {
        engine = FConnection->Session()->EngineStatement(WithoutEnd(AStatement));
    } catch (const EGeneralDBError&) {
        return false;
    }
    const QByteArray utf8 = engine.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The statement is prepared but never stepped, so nothing runs. With no tail pointer, only the
    // first statement of the text is compiled.
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        // A query the engine refuses (a missing column, a typo) reads all the
        // same; running it shows the engine's error.
        return RowWords().contains(word);
    }
    // statement is null when the text compiles to no statement at all, and that case counts as not
    // read-only.
    const bool readOnly = statement && sqlite3_stmt_readonly(statement);
    sqlite3_finalize(statement);
    return readOnly;
}

// Runs the statement, with its trailing ";" removed, in its own transaction. It commits only when
// Execute returns, and returns Execute's row count.
qint64 TTableBrowser::ExecuteWrite(const QString& AStatement)
{
    FConnection->BeginTrans();
    try {
        const qint64 rows = FConnection->Execute(WithoutEnd(AStatement));
        FConnection->CommitTrans();
        return rows;
    } catch (...) {
        FConnection->RollbackTrans();
        throw;
    }
}

// ---------------------------------------------------------------------------
// TRowWindow

struct TRowWindow::TBlock {
    // The block's number: it holds rows Index * BlockRows onward.
    qint64 Index = 0;
    // At most BlockRows rows, each with one value per column; a block is shorter only at the end
    // of the result.
    std::vector<QList<QVariant>> Rows;
};

// Runs the statement wrapped in LIMIT 0 only to learn its column names, with AValues bound to its
// ? marks. A statement that fails therefore raises here, before the window is registered.
TRowWindow::TRowWindow(TADOConnection* AConnection, const QString& AStatement, const QList<QVariant>& AValues)
    : FConnection(AConnection), FStatement(AStatement), FValues(AValues)
{
    {
        QSqlQuery query(FConnection->Database());
        query.setForwardOnly(true);
        TProgressScope scope(FConnection->Database(), {});
        RunQuery(FConnection, query, QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(FStatement), FValues, scope);
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            FColumns << record.fieldName(i);
    }
    // Only a window that exists is told when the connection closes.
    FConnection->RegisterClient(this);
}

// The open cursor query is released before the window unregisters from the connection.
TRowWindow::~TRowWindow()
{
    FCursor.reset();
    if (FConnection)
        FConnection->UnregisterClient(this);
}

// Every reading method starts here, so a window whose connection was closed raises a clear error
// instead of running on a closed database.
TADOConnection* TRowWindow::CheckedConnection() const
{
    if (!FConnection || !FConnection->Connected())
        throw EGeneralDBError(QStringLiteral("Die Datenbank ist nicht mehr geöffnet."));
    return FConnection;
}

// AWhere is pasted in as given, its ? marks bound to AWhereValues (see FilterCondition); the table
// and order column are quoted. E.g. T, "a" IS NULL, b, descending gives SELECT * FROM "T" WHERE
// "a" IS NULL ORDER BY "b" DESC.
std::unique_ptr<TRowWindow> TRowWindow::ForTable(TADOConnection* AConnection, const QString& ATable,
                                                 const QString& AWhere, const QList<QVariant>& AWhereValues,
                                                 const QString& AOrderColumn, bool ADescending)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(TTableBrowser::QuoteName(ATable));
    if (!AWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + AWhere;
    if (!AOrderColumn.isEmpty())
        sql += QStringLiteral(" ORDER BY %1%2")
                   .arg(TTableBrowser::QuoteName(AOrderColumn), ADescending ? QStringLiteral(" DESC") : QString());
    return std::unique_ptr<TRowWindow>(new TRowWindow(AConnection, sql, AWhereValues));
}

// Sorts by result position rather than name, because a result may hold two columns with the same
// name: column 2 gives ORDER BY 3. The new window uses the base's connection and bound values.
std::unique_ptr<TRowWindow> TRowWindow::Ordered(TRowWindow& ABase, int AColumn, bool ADescending)
{
    const QString sql = QStringLiteral("SELECT * FROM (%1) ORDER BY %2%3")
                            .arg(ABase.FStatement)
                            .arg(AColumn + 1)
                            .arg(ADescending ? QStringLiteral(" DESC") : QString());
    return std::unique_ptr<TRowWindow>(new TRowWindow(ABase.CheckedConnection(), sql, ABase.FValues));
}

// Accepts only statements whose first word is in RowWords. The session then rewrites the Access
// text into the engine's, both texts are traced, and the window opens on the rewritten text with
// no bound values.
std::unique_ptr<TRowWindow> TRowWindow::FromAccessSQL(TADOConnection* AConnection, const QString& AStatement)
{
    const QString text = WithoutEnd(AStatement);
    if (!RowWords().contains(FirstWord(text)))
        throw EGeneralDBError(QStringLiteral("Zeilen liefert nur eine Abfrage (SELECT …); diese Anweisung beginnt mit "
                                             "\"%1\".").arg(FirstWord(text)));
    if (!AConnection || !AConnection->Connected())
        throw EGeneralDBError(QStringLiteral("Die Datenbank ist nicht mehr geöffnet."));
    const QString engine = AConnection->Session()->EngineStatement(text);
    TADOStatementTrace trace;
    trace.Kind = TADOTraceKind::Open;
    trace.CommandText = text;
    trace.EngineText = engine;
    AConnection->Trace(trace);
    return std::unique_ptr<TRowWindow>(new TRowWindow(AConnection, engine, {}));
}

// Counted once with a cancellable COUNT(*) over the statement and cached in FRowCount, where -1
// means not yet counted.
qint64 TRowWindow::RowCount()
{
    if (FRowCount >= 0)
        return FRowCount;
    TADOConnection* connection = CheckedConnection();
    QSqlQuery query(connection->Database());
    query.setForwardOnly(true);
    TProgressScope scope(connection->Database(), OnProgress);
    RunQuery(connection, query, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(FStatement), FValues, scope);
    FRowCount = query.next() ? query.value(0).toLongLong() : 0;
    return FRowCount;
}

// Forgets the count, the cursor and every cached block, so the next Row or RowCount reads from the
// database again.
void TRowWindow::Reset()
{
    FCursor.reset();
    FCursorRow = -1;
    FRowCount = -1;
    FBlocks.clear();
}

int TRowWindow::CachedRows() const
{
    int rows = 0;
    for (const auto& block : FBlocks)
        rows += int(block->Rows.size());
    return rows;
}

// Reads block ABlock, the rows from ABlock * BlockRows up to BlockRows rows on, and caches it as
// the most recently used block.
void TRowWindow::LoadBlock(qint64 ABlock)
{
    TADOConnection* connection = CheckedConnection();
    const qint64 first = ABlock * BlockRows;
    TProgressScope scope(connection->Database(), OnProgress);
    // Rows read one after another beat a new OFFSET, which steps over every row before them.
    constexpr qint64 MaxSkip = 16 * BlockRows;
    // A new cursor opens when there is none, when it has already passed the first wanted row (a
    // forward-only query cannot go back), or when more than MaxSkip rows would have to be stepped
    // over. Otherwise reading goes on from the open cursor. In SQLite, LIMIT -1 means no limit.
    if (!FCursor || FCursorRow > first || first - FCursorRow > MaxSkip) {
        FCursor = std::make_unique<QSqlQuery>(connection->Database());
        FCursor->setForwardOnly(true);
        QList<QVariant> values = FValues;
        values << first;
        // A cursor whose statement failed is dropped, so a later load does not read from it.
        try {
            RunQuery(connection, *FCursor, QStringLiteral("SELECT * FROM (%1) LIMIT -1 OFFSET ?").arg(FStatement),
                     values, scope);
        } catch (...) {
            FCursor.reset();
            throw;
        }
        FCursorRow = first;
    }
    // When the cursor is reused, the rows between its position and the block's first row are
    // stepped over.
    while (FCursorRow < first && FCursor->next())
        ++FCursorRow;
    auto block = std::make_unique<TBlock>();
    block->Index = ABlock;
    const int columns = int(FColumns.size());
    while (int(block->Rows.size()) < BlockRows && FCursor->next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << FCursor->value(c);
        block->Rows.push_back(std::move(row));
        ++FCursorRow;
    }
    const bool cancelled = scope.Cancelled();
    // A short block means the result has ended, and a cancel leaves the cursor in the middle of
    // its statement; in either case the cursor is dropped so the next load opens a new one. After
    // a cancel, Check raises before the partial block is cached.
    if (cancelled || int(block->Rows.size()) < BlockRows) {
        FCursor.reset();
        FCursorRow = -1;
    }
    scope.Check();
    // The front block is the least recently used, because Row moves each hit to the back, so it is
    // dropped first once MaxBlocks are held.
    if (FBlocks.size() >= size_t(MaxBlocks))
        FBlocks.erase(FBlocks.begin());
    FBlocks.push_back(std::move(block));
}

// Finds the block by ARow / BlockRows: were BlockRows 100, row 250 would lie in block 2 at offset
// 50. A negative row, or one past the end of a short final block, gives an empty list.
QList<QVariant> TRowWindow::Row(qint64 ARow)
{
    if (ARow < 0)
        return {};
    const qint64 index = ARow / BlockRows;
    auto found = std::find_if(FBlocks.begin(), FBlocks.end(), [&](const auto& b) { return b->Index == index; });
    if (found == FBlocks.end()) {
        LoadBlock(index);
        // LoadBlock appended the new block at the back.
        found = FBlocks.end() - 1;
    } else if (found != FBlocks.end() - 1) {
        // Moves the hit block to the back, marking it as most recently used.
        std::rotate(found, found + 1, FBlocks.end());
        found = FBlocks.end() - 1;
    }
    const auto& rows = (*found)->Rows;
    const qint64 at = ARow - index * BlockRows;
    return at < qint64(rows.size()) ? rows[size_t(at)] : QList<QVariant>();
}

// A column outside the row, or a row that does not exist, gives an invalid QVariant.
QVariant TRowWindow::Value(qint64 ARow, int AColumn) { return Row(ARow).value(AColumn); }

// Returns the first row at or after AFrom in which any column, read as text, contains AText. When
// none follows, the search goes on from the first row up to AFrom. The result is -1 when nothing
// matches, when AText is empty, or when there are no columns.
qint64 TRowWindow::Find(const QString& AText, qint64 AFrom)
{
    if (AText.isEmpty() || FColumns.isEmpty())
        return -1;
    TADOConnection* connection = CheckedConnection();
    const QString pattern = ContainsPattern(AText);
    // Columns by position (a result may name two columns alike): renamed c0,
    // c1, ... beside each row's position.
    QStringList aliases, tests;
    for (int c = 0; c < FColumns.size(); ++c) {
        aliases << QStringLiteral("c%1").arg(c);
        tests << QStringLiteral("CAST(c%1 AS TEXT) LIKE ? ESCAPE '\\'").arg(c);
    }
    // row_number() OVER () - 1 numbers the rows from 0 as the statement yields them. The column
    // list of t renames that number sw_row and the columns c0, c1, … by position.
    const QString head = QStringLiteral("WITH t(sw_row, ") + aliases.join(QStringLiteral(", ")) +
                         QStringLiteral(") AS (SELECT row_number() OVER () - 1, * FROM (") + FStatement +
                         QStringLiteral(")) SELECT sw_row FROM t WHERE sw_row ");
    const QString tail = QStringLiteral(" ? AND (") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(") LIMIT 1");
    // The first pass tests sw_row >= AFrom and the second sw_row < AFrom. Each binds the
    // statement's values, then AFrom, then the pattern once per column, matching the order of the
    // ? marks.
    for (const char* op : {">=", "<"}) {
        QSqlQuery query(connection->Database());
        query.setForwardOnly(true);
        QList<QVariant> values = FValues;
        values << AFrom;
        for (int c = 0; c < FColumns.size(); ++c)
            values << pattern;
        TProgressScope scope(connection->Database(), OnProgress);
        RunQuery(connection, query, head + QLatin1String(op) + tail, values, scope);
        if (query.next())
            return query.value(0).toLongLong();
    }
    return -1;
}

// Runs the statement itself, unwrapped, and hands each row to AOnRow as it is read; no row is
// cached. An exception from AOnRow ends the loop and passes out of this method.
void TRowWindow::ForEachRow(const std::function<void(const QList<QVariant>&)>& AOnRow)
{
    TADOConnection* connection = CheckedConnection();
    QSqlQuery query(connection->Database());
    query.setForwardOnly(true);
    TProgressScope scope(connection->Database(), OnProgress);
    RunQuery(connection, query, FStatement, FValues, scope);
    const int columns = int(FColumns.size());
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        AOnRow(row);
    }
    scope.Check();
    // A read error ends next() just as the end of the result does; lastError tells the two apart.
    if (query.lastError().isValid())
        throw EGeneralDBError(QStringLiteral("Das Lesen der Zeilen brach ab: %1").arg(EngineErrorText(query.lastError())));
}

// ---------------------------------------------------------------------------
// Filter and cell texts

QString FilterCondition(const QString& AColumn, const QString& AText, QList<QVariant>& AValues)
{
    // Turns a filter text into a condition and appends its values to AValues. Empty text gives an
    // empty condition, and NULL or NOT NULL tests for null. A leading comparison operator compares
    // the column with the rest of the text; anything else searches for the text anywhere in the
    // column read as text.
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return QString();
    const QString column = TTableBrowser::QuoteName(AColumn);
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" IS NULL");
    if (text.compare(QLatin1String("NOT NULL"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" IS NOT NULL");
    // Two-character operators come first in the alternation, so <= is not read as < followed by =.
    static const QRegularExpression comparison(QStringLiteral("^(<>|<=|>=|=|<|>)\\s*(.*)$"));
    const QRegularExpressionMatch match = comparison.match(text);
    if (match.hasMatch()) {
        const QString operand = match.captured(2);
        bool isNumber = false;
        // A comma counts as a decimal point, so >2,5 binds the number 2.5. An operand that is no
        // number, an empty one included, binds as text: =abc compares with 'abc'.
        const double number = QString(operand).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
        AValues << (isNumber ? QVariant(number) : QVariant(operand));
        return column + QLatin1Char(' ') + match.captured(1) + QStringLiteral(" ?");
    }
    AValues << QVariant(ContainsPattern(text));
    return QStringLiteral("CAST(%1 AS TEXT) LIKE ? ESCAPE '\\'").arg(column);
}

// Converts cell text to a value for a column of type AType. Empty text gives a null QVariant of
// string type, which is bound as NULL. When the text does not fit the type, AError is set and an
// invalid QVariant is returned.
QVariant ValueForColumn(const QString& AType, const QString& AText, QString& AError)
{
    AError.clear();
    if (AText.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    const QString type = AType.toUpper();
    static const QStringList integers = {QStringLiteral("INTEGER"), QStringLiteral("SMALLINT"),
                                         QStringLiteral("TINYINT"), QStringLiteral("BIGINT"), QStringLiteral("INT")};
    static const QStringList reals = {QStringLiteral("DOUBLE"), QStringLiteral("FLOAT"), QStringLiteral("REAL"),
                                      QStringLiteral("CURRENCY"), QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
    // Only the type name before any parenthesis counts: "decimal(10, 2)" gives DECIMAL. Types in
    // no list, such as TEXT, keep the text exactly as typed.
    const QString base = type.section(QLatin1Char('('), 0, 0).trimmed();
    // The comma becomes a dot for integers as well, so "1,0" reads as 1.0, which toLongLong
    // rejects.
    const QString number = QString(AText.trimmed()).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    if (integers.contains(base)) {
        const qlonglong value = number.toLongLong(&ok);
        if (ok)
            return value;
        AError = QStringLiteral("\"%1\" ist keine ganze Zahl.").arg(AText);
        return {};
    }
    if (reals.contains(base)) {
        const double value = number.toDouble(&ok);
        if (ok)
            return value;
        AError = QStringLiteral("\"%1\" ist keine Zahl.").arg(AText);
        return {};
    }
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BIT")) {
        static const QStringList yes = {QStringLiteral("ja"), QStringLiteral("wahr"), QStringLiteral("true"),
                                        QStringLiteral("1"), QStringLiteral("-1")};
        static const QStringList no = {QStringLiteral("nein"), QStringLiteral("falsch"), QStringLiteral("false"),
                                       QStringLiteral("0")};
        if (yes.contains(AText.trimmed(), Qt::CaseInsensitive))
            return 1;
        if (no.contains(AText.trimmed(), Qt::CaseInsensitive))
            return 0;
        AError = QStringLiteral("\"%1\" ist weder ja noch nein.").arg(AText);
        return {};
    }
    return AText;
}

// ---------------------------------------------------------------------------
// Export

namespace {

// A null value gives an empty field, and bytes become 0x followed by lowercase hex. A field
// holding the separator, a quote or a line break is quoted, with its inner quotes doubled: a"b
// becomes "a""b".
QString CSVField(const QVariant& AValue, QChar ASeparator)
{
    if (AValue.isNull())
        return QString();
    QString text = AValue.typeId() == QMetaType::QByteArray
                       ? QStringLiteral("0x") + QString::fromLatin1(AValue.toByteArray().toHex())
                       : AValue.toString();
    if (text.contains(ASeparator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

}  // namespace

// Writes UTF-8 lines ended by CRLF into a truncated file: a header line, then one line per row
// read through ForEachRow. Returns the number of rows written. Every write error, and a cancel
// from ForEachRow, passes out as an exception.
qint64 ExportCSV(TRowWindow& AWindow, const QString& AFileName, QChar ASeparator, bool ABom)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(AFileName, file.errorString()));
    auto write = [&](const QString& ALine) {
        const QByteArray bytes = (ALine + QStringLiteral("\r\n")).toUtf8();
        if (file.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(AFileName, file.errorString()));
    };
    // The three-byte UTF-8 mark goes before the header only when ABom is set.
    if (ABom && file.write("\xEF\xBB\xBF", 3) != 3)
        throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(AFileName, file.errorString()));
    QStringList header;
    for (const QString& name : AWindow.ColumnNames())
        header << CSVField(name, ASeparator);
    write(header.join(ASeparator));
    qint64 rows = 0;
    AWindow.ForEachRow([&](const QList<QVariant>& ARow) {
        QStringList fields;
        for (const QVariant& value : ARow)
            fields << CSVField(value, ASeparator);
        write(fields.join(ASeparator));
        ++rows;
    });
    if (!file.flush())
        throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(AFileName, file.errorString()));
    return rows;
}

qint64 ExportSQLite(TRowWindow& AWindow, const QString& AFileName, const QString& ATable, const QStringList& ATypes)
{
    // Qt keys connections by name, so a UUID-based name keeps this export apart from every other
    // connection.
    const QString name = QStringLiteral("sw-export-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    qint64 rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(AFileName);
        auto fail = [&](const QString& AWhat, const QSqlError& AError) {
            return Exception(QStringLiteral("Der Export in die SQLite-Datei \"%1\" ist gescheitert (%2): %3")
                                 .arg(AFileName, AWhat, EngineErrorText(AError)));
        };
        try {
            if (!db.open())
                throw fail(QStringLiteral("Öffnen"), db.lastError());
            // An existing table with the same name, in any letter case, stops the export before
            // anything is written.
            if (db.tables().contains(ATable, Qt::CaseInsensitive))
                throw Exception(QStringLiteral("Die SQLite-Datei \"%1\" hat schon eine Tabelle \"%2\"; nichts exportiert.")
                                    .arg(AFileName, ATable));
            QStringList columns, marks;
            for (int c = 0; c < AWindow.ColumnNames().size(); ++c) {
                QString column = TTableBrowser::QuoteName(AWindow.ColumnNames()[c]);
                // Types are matched to columns by position; a missing or empty type leaves the
                // column without a declared type.
                if (c < ATypes.size() && !ATypes[c].isEmpty())
                    column += QLatin1Char(' ') + ATypes[c];
                columns << column;
                marks << QStringLiteral("?");
            }
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(TTableBrowser::QuoteName(ATable), columns.join(QStringLiteral(", ")))))
                throw fail(QStringLiteral("Tabelle anlegen"), query.lastError());
            // All rows are inserted in one transaction, and any failure in the catch below rolls
            // it back.
            if (!db.transaction())
                throw fail(QStringLiteral("Transaktion"), db.lastError());
            if (!query.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(TTableBrowser::QuoteName(ATable), marks.join(QStringLiteral(", ")))))
                throw fail(QStringLiteral("Einfügen"), query.lastError());
            // Each row's values bind by position to the prepared INSERT, which is reused for every
            // row.
            AWindow.ForEachRow([&](const QList<QVariant>& ARow) {
                for (int c = 0; c < ARow.size(); ++c)
                    query.bindValue(c, ARow[c]);
                if (!query.exec())
                    throw fail(QStringLiteral("Einfügen"), query.lastError());
                ++rows;
            });
            if (!db.commit())
                throw fail(QStringLiteral("Abschluss"), db.lastError());
        } catch (...) {
            if (db.isOpen())
                db.rollback();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    // Runs only after db has gone out of scope, so no handle to the connection remains.
    QSqlDatabase::removeDatabase(name);
    return rows;
}
