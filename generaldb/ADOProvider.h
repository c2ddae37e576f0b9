// What a provider gives the connection: the session on one open Qt SQL
// connection (catalogue reads, statements it carries out itself, the SQL
// dialect and rows-affected counting of its engine), the function that opens
// one, and the trace record every statement passes before it reaches an
// engine. Owns nothing but the session's Qt connection name.
#pragma once

#include "common/SystemTypes.h"
#include "generaldb/ADOConnectionString.h"
#include "generaldb/SQLStatementText.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlQuery;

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

// Checks a statement and records it before it reaches the engine (the
// connection's Trace: refuses a second statement, then tells OnTrace).
using TADOStatementTracer = std::function<void(const TADOStatementTrace&)>;

// ---------------------------------------------------------------------------
// Provider session

// An index of a table as the engine keeps it: its name, its columns in key
// order, and the statement that removes it (empty when the engine cannot
// remove it on its own, as an index made by a UNIQUE or PRIMARY KEY clause).
struct TADOIndexInfo {
    QString Name;
    QStringList Columns;
    QString DropStatement;
};

// The engine side of one open connection. The connection creates it through
// its provider on Open and frees it on Close, before the Qt connection goes.
class TADOProviderSession : public TObject {
public:
    explicit TADOProviderSession(const QString& AQtConnectionName);
    ~TADOProviderSession() override;

    // The Qt SQL connection this session runs on.
    QSqlDatabase Database() const;
    const QString& QtConnectionName() const { return FQtConnectionName; }

    // Offered every parameterless statement before the engine sees it; true
    // when the session carried it out itself (rows affected in ARowsAffected).
    // Statements it runs in place of ASQL go through ATrace first. Raises
    // EGeneralDBError when it took the statement and it failed.
    virtual bool TryExecuteNative(const TADOStatementTracer& ATrace, const QString& ASQL, qint64& ARowsAffected);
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
    // Offered every statement text the engine is to get (after the
    // one-statement check): raises EGeneralDBError for one this session must
    // not run. Lets everything through by default.
    virtual void CheckStatement(const QString& AEngineText) const {}
    // Told right after the engine refused a statement of this session (before
    // the layer raises its error). Does nothing by default.
    virtual void StatementFailed() {}

    // Rows-affected counting: ChangeCount() taken right before a statement
    // runs, RowsAffected(query, that count) right after it. A statement that
    // changes no row (a schema change, a SELECT) counts 0, never the count of
    // an earlier one. By default the driver's count.
    virtual qint64 ChangeCount() const { return 0; }
    virtual qint64 RowsAffected(const QSqlQuery& AQuery, qint64 AChangeCountBefore) const;

    // Runs one parameterless statement on the engine as it stands and returns
    // the rows affected; raises EGeneralDBError with the engine's text.
    qint64 Execute(const QString& ASQL);

private:
    QString FQtConnectionName;  // the QSqlDatabase registered for this connection
};

// Opens a session for a parsed connection string: adds and opens the Qt SQL
// connection named AQtConnectionName. Raises EGeneralDBError on failure (and
// leaves no Qt connection open).
using TADOProviderOpen =
    std::function<std::unique_ptr<TADOProviderSession>(const TADOConnectionString& AParams,
                                                       const QString& AQtConnectionName)>;

// ---------------------------------------------------------------------------
// For providers and queries

// Runs one parameterless statement through a Qt connection (one that has no
// session yet, or whose count does not matter) and returns the rows the
// driver reports; raises EGeneralDBError with the engine's text.
qint64 ExecuteOnDatabase(QSqlDatabase& ADatabase, const QString& ASQL);

// The engine's own text of a Qt SQL error (the driver's text when it has none).
QString EngineErrorText(const QSqlError& AError);
