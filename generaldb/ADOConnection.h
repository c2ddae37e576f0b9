// The connection half of our ADO-like layer over Qt SQL: ADO connection
// strings ("Key=Value;..."), the one registry that maps a Provider name to an
// engine, and TADOConnection, which owns one Qt SQL connection (under a name of
// its own) and the provider's session on it. Every statement that reaches an
// engine through this layer passes TADOConnection::Trace first, which lets one
// statement per call through and no more.
#pragma once

#include "common/SystemTypes.h"
#include "generaldb/SQLStatementText.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlQuery;
class TADOQuery;
struct sqlite3;

// ---------------------------------------------------------------------------
// Connection strings

// A parsed connection string: "Key=Value" pairs separated by ";". Keys are
// trimmed and compared case-insensitively; a value may be enclosed in double
// or single quotes (the quote doubled inside stands for itself), otherwise it
// is trimmed. A key given twice keeps its last value.
class TADOConnectionString {
public:
    // Raises EGeneralDBError for a pair without "=" or an unterminated quote.
    static TADOConnectionString Parse(const QString& AText);
    // AValue as written after "Key=" so that Parse gives it back unchanged:
    // enclosed in double quotes (inner ones doubled) when it holds ";" or
    // starts with a quote or with or before a blank; otherwise as it is.
    static QString QuoteValue(const QString& AValue);

    bool Has(const QString& AKey) const;
    QString Value(const QString& AKey) const;  // empty text for an unknown key
    const QList<QPair<QString, QString>>& Items() const { return FItems; }

private:
    QList<QPair<QString, QString>> FItems;  // in order of appearance, keys as written
};

// ---------------------------------------------------------------------------
// Statement trace

enum class TADOTraceKind {
    Open,     // a statement opened for its result rows
    Execute,  // a statement executed without a result (a query's ExecSQL)
    Direct,   // a command sent through the connection itself (schema changes)
    Split     // one of the statements a provider runs in place of one it cannot take whole
};

// What reaches an engine: the command text as the layer holds it (lines joined
// by "\n", parameter marks in place), the text handed to the engine ("?" for
// every mark) and the values bound, by position.
struct TADOStatementTrace {
    TADOTraceKind Kind = TADOTraceKind::Execute;
    QString CommandText;
    QString EngineText;
    QList<Variant> Params;
};

// ---------------------------------------------------------------------------
// Providers

class TADOConnection;

// An index of a table as the engine keeps it: its name, its columns in key
// order, and the statement that removes it (empty when the engine cannot
// remove it on its own, as an index made by a UNIQUE or PRIMARY KEY clause).
struct TADOIndexInfo {
    QString Name;
    QStringList Columns;
    QString DropStatement;
};

// The engine side of one open connection. The connection creates it through
// the registry on Open and frees it on Close, before the Qt connection goes.
class TADOProviderSession : public TObject {
public:
    explicit TADOProviderSession(const QString& AQtConnectionName);
    ~TADOProviderSession() override;

    // The Qt SQL connection this session runs on.
    QSqlDatabase Database() const;
    const QString& QtConnectionName() const { return FQtConnectionName; }

    // Offered every parameterless statement before the engine sees it; true
    // when the session carried it out itself (rows affected in ARowsAffected).
    // Raises EGeneralDBError when it took the statement and it failed.
    virtual bool TryExecuteNative(TADOConnection& AConnection, const QString& ASQL, qint64& ARowsAffected);
    // The statement text the engine gets for ASQL (after the layer's own
    // parameter marks became "?"): a provider whose engine reads another SQL
    // dialect rewrites it here; unchanged by default.
    virtual QString EngineStatement(const QString& ASQL) const { return ASQL; }
    // Table names in the database; system tables only when asked for.
    virtual QStringList TableNames(bool AIncludeSystem) = 0;
    // Column names of a table in table order; empty when the table is missing.
    virtual QStringList ColumnNames(const QString& ATable) = 0;
    // Indexes of a table; empty when the table is missing or has none.
    virtual QList<TADOIndexInfo> Indexes(const QString& ATable);
    // How the engine reads quotes and comments (for the one-statement check).
    virtual TSQLDialect Dialect() const { return TSQLDialect::Standard; }

private:
    QString FQtConnectionName;  // the QSqlDatabase registered for this connection
};

// Opens a session for a parsed connection string: adds and opens the Qt SQL
// connection named AQtConnectionName. Raises EGeneralDBError on failure (and
// leaves no Qt connection open).
using TADOProviderOpen =
    std::function<std::unique_ptr<TADOProviderSession>(const TADOConnectionString& AParams,
                                                       const QString& AQtConnectionName)>;

// Registers a provider under a name (compared case-insensitively), or for every
// name AMatches accepts. A later registration wins over an earlier one for the
// same name, so an engine can take over a name that has a placeholder.
void RegisterADOProvider(const QString& AName, TADOProviderOpen AOpen);
void RegisterADOProvider(std::function<bool(const QString&)> AMatches, TADOProviderOpen AOpen);
// True when a provider is registered for this name.
bool ADOProviderKnown(const QString& AName);

// ---------------------------------------------------------------------------
// The connection

class TADOConnection : public TObject {
public:
    TADOConnection();
    ~TADOConnection() override;  // closes; queries still bound lose their connection
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    QString ConnectionString() const { return FConnectionString; }
    // Raises EGeneralDBError while the connection is open.
    void SetConnectionString(const QString& AValue);

    // Parses the connection string, picks its provider and opens the database.
    // Raises EGeneralDBError naming what is wrong (empty string, no or unknown
    // provider, missing file, the engine's refusal). Open on an open connection
    // does nothing.
    void Open();
    // Closes every bound query's result, the provider's session and the Qt
    // connection. Closing a closed connection does nothing.
    void Close();
    bool Connected() const { return FSession != nullptr; }
    // The Provider of the open connection (as written in the connection string).
    QString ProviderName() const { return FProviderName; }

    // Table names (system tables only when asked for) and a table's column names.
    // Raise EGeneralDBError when the connection is closed.
    void GetTableNames(QStringList& AList, bool ASystemTables = false);
    void GetFieldNames(const QString& ATableName, QStringList& AList);

    // The indexes of a table. Raises EGeneralDBError when the connection is closed.
    QList<TADOIndexInfo> GetIndexes(const QString& ATableName);

    // Transactions: the SQL statements BEGIN, COMMIT and ROLLBACK, run through
    // Execute on every provider, so several statements count as one. Raise
    // EGeneralDBError when the engine refuses one; RollbackTrans on a
    // connection without a transaction raises nothing and does nothing.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FInTransaction; }

    // Runs a command that returns no rows directly on the connection; returns
    // the rows affected. Offered to the session first. Raises EGeneralDBError.
    qint64 Execute(const QString& ACommandText);

    // Called with every statement before it reaches the engine (tests, diagnostics).
    std::function<void(const TADOStatementTrace&)> OnTrace;

    // ---- for the query objects and the providers ----
    // The Qt SQL connection; raises EGeneralDBError when closed.
    QSqlDatabase Database() const;
    TADOProviderSession* Session() const { return FSession.get(); }
    // Refuses a text that holds more than one statement (EGeneralDBError,
    // before anything reaches the engine), then hands it to OnTrace.
    void Trace(const TADOStatementTrace& ATrace) const;
    // Raises EGeneralDBError when the text holds more than one statement.
    void CheckSingleStatement(const QString& AText) const;
    void RegisterQuery(TADOQuery* AQuery);
    void UnregisterQuery(TADOQuery* AQuery);

private:
    void CheckConnected(const QString& AAction) const;

    QString FConnectionString;
    QString FQtConnectionName;  // unique per object, used while open
    QString FProviderName;      // provider of the open connection
    std::unique_ptr<TADOProviderSession> FSession;  // set while open
    QList<TADOQuery*> FQueries;  // queries bound to this connection (not owned)
    bool FInTransaction = false;  // BeginTrans ran, CommitTrans or RollbackTrans not yet
};

// ---------------------------------------------------------------------------
// For providers and queries

// Runs one parameterless statement through a Qt connection and returns the rows
// affected; raises EGeneralDBError with the engine's text.
qint64 ExecuteOnDatabase(QSqlDatabase& ADatabase, const QString& ASQL);
// Counts the rows a statement changes. A statement that changes no row (a
// schema change, a SELECT) reports 0, not the count of an earlier statement.
class TRowsAffected {
public:
    explicit TRowsAffected(const QSqlDatabase& ADatabase);  // take before running the statement
    qint64 After(const QSqlQuery& AQuery) const;             // call right after it ran

private:
    sqlite3* FHandle = nullptr;         // the SQLite connection under Qt's, when there is one
    qint64 FTotalBefore = 0;            // its change counter before the statement
};

// The engine's own text of a Qt SQL error (the driver's text when it has none).
QString EngineErrorText(const QSqlError& AError);
// The "Data Source" of a connection string that must name an existing file;
// raises EGeneralDBError naming what is wrong (missing key, missing file, folder).
// AAllowMemory lets ":memory:" through.
QString DataSourceFile(const TADOConnectionString& AParams, bool AAllowMemory);
