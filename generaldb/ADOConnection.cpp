// The connection (see header).
#include "generaldb/ADOConnection.h"

#include "generaldb/ADOProviders.h"
#include "generaldb/GeneralDBError.h"

#include <atomic>

// ---------------------------------------------------------------------------
// The connection

namespace {
// Shared by all connections and atomic, so objects built on different threads still get distinct
// Qt connection names; the first object gets 1.
std::atomic<quint64> GConnectionCounter{0};
}

TADOConnection::TADOConnection()
    : FQtConnectionName(QStringLiteral("sw_generaldb_%1").arg(++GConnectionCounter))
{
}

// Close has already sent ConnectionClosing. The list is copied and emptied before
// ConnectionDestroyed, so a client that calls UnregisterClient from that callback does not change
// the list being walked.
TADOConnection::~TADOConnection()
{
    Close();
    const QList<TADOConnectionClient*> clients = FClients;
    FClients.clear();
    for (TADOConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

void TADOConnection::SetConnectionString(const QString& AValue)
{
    if (Connected())
        throw EGeneralDBError(QStringLiteral(
            "Die Verbindungszeichenfolge kann nicht geändert werden, solange die Verbindung geöffnet ist."));
    FConnectionString = AValue;
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    if (FConnectionString.trimmed().isEmpty())
        throw EGeneralDBError(
            QStringLiteral("Die Verbindung kann nicht geöffnet werden: die Verbindungszeichenfolge ist leer."));
    const TADOConnectionString params = TADOConnectionString::Parse(FConnectionString);
    const QString provider = params.Value(QStringLiteral("Provider"));
    if (provider.isEmpty())
        throw EGeneralDBError(
            QStringLiteral("Die Verbindung kann nicht geöffnet werden: die Verbindungszeichenfolge \"%1\" nennt keinen "
                           "Provider.")
                .arg(MaskConnectionPassword(FConnectionString)));
    const TADOProviderOpen open = FindADOProvider(provider);
    if (!open)
        throw EGeneralDBError(
            QStringLiteral("Die Verbindung kann nicht geöffnet werden: der Provider \"%1\" ist unbekannt.").arg(provider));
    // If the provider throws, the half-made Qt connection it may have added is closed and removed,
    // so the name is free for the next Open, and the error is rethrown unchanged. FProviderName is
    // set only on success.
    try {
        FSession = open(params, FQtConnectionName);
    } catch (...) {
        FSession.reset();
        if (QSqlDatabase::contains(FQtConnectionName)) {
            QSqlDatabase::database(FQtConnectionName, false).close();
            QSqlDatabase::removeDatabase(FQtConnectionName);
        }
        throw;
    }
    FProviderName = provider;
}

void TADOConnection::Close()
{
    if (!Connected())
        return;
    // Clients hear of the close while the session and Qt connection still exist, so they can drop
    // their results and prepared statements first.
    for (TADOConnectionClient* client : FClients)
        client->ConnectionClosing();
    FInTransaction = false;
    FSession.reset();
    FProviderName.clear();
    if (QSqlDatabase::contains(FQtConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FQtConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FQtConnectionName);
    }
}

void TADOConnection::CheckConnected(const QString& AAction) const
{
    if (!Connected())
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: keine Verbindung zur Datenbank.").arg(AAction));
}

void TADOConnection::GetTableNames(QStringList& AList, bool ASystemTables)
{
    CheckConnected(QStringLiteral("Das Lesen der Tabellennamen"));
    AList = FSession->TableNames(ASystemTables);
}

void TADOConnection::GetFieldNames(const QString& ATableName, QStringList& AList)
{
    CheckConnected(QStringLiteral("Das Lesen der Spaltennamen von \"%1\"").arg(ATableName));
    AList = FSession->ColumnNames(ATableName);
}

QList<TADOIndexInfo> TADOConnection::GetIndexes(const QString& ATableName)
{
    CheckConnected(QStringLiteral("Das Lesen der Indizes von \"%1\"").arg(ATableName));
    return FSession->Indexes(ATableName);
}

void TADOConnection::BeginTrans()
{
    // FInTransaction is set only after BEGIN succeeded; if Execute throws, the flag stays as it
    // was.
    Execute(QStringLiteral("BEGIN"));
    FInTransaction = true;
}

void TADOConnection::CommitTrans()
{
    Execute(QStringLiteral("COMMIT"));
    FInTransaction = false;
}

void TADOConnection::RollbackTrans()
{
    if (!FInTransaction || !Connected())
        return;
    // The flag is cleared before ROLLBACK runs, so a rollback the engine refuses still leaves the
    // connection outside the transaction.
    FInTransaction = false;
    Execute(QStringLiteral("ROLLBACK"));
}

qint64 TADOConnection::Execute(const QString& ACommandText)
{
    CheckConnected(QStringLiteral("Das Ausführen einer SQL-Anweisung"));
    TADOStatementTrace trace;
    trace.Kind = TADOTraceKind::Direct;
    trace.CommandText = ACommandText;
    trace.EngineText = ACommandText;
    // The untranslated text is traced before the session sees it, so the one-statement check and
    // the session's CheckStatement can refuse it before anything runs. Then the session translates
    // it, tries it natively and otherwise runs the translated text itself.
    Trace(trace);
    qint64 rows = 0;
    const QString text = FSession->EngineStatement(ACommandText);
    if (FSession->TryExecuteNative(Tracer(), text, rows))
        return rows;
    return FSession->Execute(text);
}

QSqlDatabase TADOConnection::Database() const
{
    CheckConnected(QStringLiteral("Der Zugriff auf die Datenbank"));
    return FSession->Database();
}

// Without a session, the Standard dialect decides what counts as one statement.
void TADOConnection::CheckSingleStatement(const QString& AText) const
{
    ::CheckSingleStatement(AText, FSession ? FSession->Dialect() : TSQLDialect::Standard);
}

void TADOConnection::Trace(const TADOStatementTrace& ATrace) const
{
    CheckSingleStatement(ATrace.EngineText);
    if (FSession)
        FSession->CheckStatement(ATrace.EngineText);
    if (OnTrace)
        OnTrace(ATrace);
}

TADOStatementTracer TADOConnection::Tracer() const
{
    // The lambda captures this, so the tracer is usable only while the connection object lives.
    return [this](const TADOStatementTrace& ATrace) { Trace(ATrace); };
}

void TADOConnection::RegisterClient(TADOConnectionClient* AClient)
{
    // A client registered twice is kept once, so it hears each notice only once.
    if (!FClients.contains(AClient))
        FClients.append(AClient);
}

void TADOConnection::UnregisterClient(TADOConnectionClient* AClient) { FClients.removeAll(AClient); }
