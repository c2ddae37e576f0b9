// TADOConnection: one Qt SQL connection (under a name of its own) and the
// session its provider opened on it. Every statement that reaches an engine
// through this layer passes TADOConnection::Trace first, which lets one
// statement per call through and no more. Owns the session; knows its bound
// queries only as clients to tell when it closes.
#pragma once

#include "common/SystemTypes.h"
#include "generaldb/ADOConnectionString.h"
#include "generaldb/ADOProvider.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the connection tells the objects bound to it (the queries).
class TADOConnectionClient {
public:
    // The connection closes: drop results and prepared statements.
    virtual void ConnectionClosing() = 0;
    // The connection goes away: as closing, and forget it.
    virtual void ConnectionDestroyed() = 0;

protected:
    ~TADOConnectionClient() = default;
};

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
    // Refuses a text that holds more than one statement or that the session
    // must not run (EGeneralDBError, before anything reaches the engine),
    // then hands it to OnTrace.
    void Trace(const TADOStatementTrace& ATrace) const;
    // Raises EGeneralDBError when the text holds more than one statement.
    void CheckSingleStatement(const QString& AText) const;
    // Trace as a provider session's tracer.
    TADOStatementTracer Tracer() const;
    void RegisterClient(TADOConnectionClient* AClient);
    void UnregisterClient(TADOConnectionClient* AClient);

private:
    void CheckConnected(const QString& AAction) const;

    QString FConnectionString;
    QString FQtConnectionName;  // unique per object, used while open
    QString FProviderName;      // provider of the open connection
    std::unique_ptr<TADOProviderSession> FSession;  // set while open
    QList<TADOConnectionClient*> FClients;  // queries bound to this connection (not owned)
    bool FInTransaction = false;  // BeginTrans ran, CommitTrans or RollbackTrans not yet
};
