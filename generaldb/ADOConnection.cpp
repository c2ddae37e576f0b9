#include "generaldb/ADOConnection.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/ADOPostgreSQLProvider.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/ADOSQLiteProvider.h"
#include "generaldb/GeneralDBError.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

// ---------------------------------------------------------------------------
// Connection strings

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A key that holds (or, written without "=", starts) a password; never echoed.
bool IsPasswordKey(const QString& AKey)
{
    return AKey.startsWith(QLatin1String("Password"), Qt::CaseInsensitive) ||
           AKey.startsWith(QLatin1String("Pwd"), Qt::CaseInsensitive);
}

}  // namespace

QString TADOConnectionString::QuoteValue(const QString& AValue)
{
    if (!AValue.contains(QLatin1Char(';')) && !AValue.startsWith(QLatin1Char('"')) &&
        !AValue.startsWith(QLatin1Char('\'')) && AValue.trimmed() == AValue)
        return AValue;
    QString quoted = AValue;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

TADOConnectionString TADOConnectionString::Parse(const QString& AText)
{
    TADOConnectionString result;
    const int n = static_cast<int>(AText.size());
    int i = 0;
    while (i < n) {
        // key: up to "=" (a part without "=" is an error unless it is blank)
        int start = i;
        while (i < n && AText[i] != QLatin1Char('=') && AText[i] != QLatin1Char(';'))
            ++i;
        const QString key = AText.mid(start, i - start).trimmed();
        if (i >= n || AText[i] == QLatin1Char(';')) {
            // After a password the part is most likely the rest of it (a ";" in
            // a password without quotes): never echoed.
            if (!key.isEmpty() && !result.FItems.isEmpty() && IsPasswordKey(result.FItems.last().first))
                throw EGeneralDBError(QStringLiteral("Ungültige Verbindungszeichenfolge: der Teil nach dem Passwort hat "
                                                     "kein \"=\". Ein Passwort mit \";\" gehört in Anführungszeichen "
                                                     "(Password=\"...\")."));
            if (!key.isEmpty())
                throw EGeneralDBError(QStringLiteral("Ungültige Verbindungszeichenfolge: der Teil \"%1\" hat kein \"=\".")
                                          .arg(IsPasswordKey(key) ? key.left(key.indexOf(QLatin1Char(' ')) + 1) + QStringLiteral("***")
                                                                  : key));
            ++i;
            continue;
        }
        ++i;  // the "="
        while (i < n && IsBlank(AText[i]))
            ++i;
        QString value;
        if (i < n && (AText[i] == QLatin1Char('"') || AText[i] == QLatin1Char('\''))) {
            const QChar quote = AText[i++];
            bool closed = false;
            while (i < n) {
                if (AText[i] == quote) {
                    if (i + 1 < n && AText[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += AText[i++];
            }
            if (!closed)
                throw EGeneralDBError(
                    QStringLiteral("Ungültige Verbindungszeichenfolge: der Wert von \"%1\" hat kein schließendes "
                                   "Anführungszeichen.")
                        .arg(key));
            while (i < n && IsBlank(AText[i]))
                ++i;
            if (i < n && AText[i] != QLatin1Char(';'))
                throw EGeneralDBError(
                    QStringLiteral("Ungültige Verbindungszeichenfolge: nach dem Wert von \"%1\" folgt \"%2\" statt \";\".")
                        .arg(key, IsPasswordKey(key) ? QStringLiteral("***") : MaskConnectionPassword(AText.mid(i))));
        } else {
            start = i;
            while (i < n && AText[i] != QLatin1Char(';'))
                ++i;
            value = AText.mid(start, i - start).trimmed();
        }
        ++i;  // the ";" (or the end)
        if (key.isEmpty())
            throw EGeneralDBError(
                QStringLiteral("Ungültige Verbindungszeichenfolge: ein Wert \"%1\" ohne Schlüssel.").arg(value));
        result.FItems.append({key, value});
    }
    return result;
}

bool TADOConnectionString::Has(const QString& AKey) const
{
    for (const auto& item : FItems)
        if (item.first.compare(AKey, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TADOConnectionString::Value(const QString& AKey) const
{
    QString result;
    for (const auto& item : FItems)
        if (item.first.compare(AKey, Qt::CaseInsensitive) == 0)
            result = item.second;  // the last one wins
    return result;
}

// ---------------------------------------------------------------------------
// Provider registry

namespace {

struct TProviderEntry {
    std::function<bool(const QString&)> Matches;
    TADOProviderOpen Open;
};

struct TProviderRegistry {
    std::mutex Lock;
    QList<TProviderEntry> Entries;  // later entries win
    bool BuiltinsDone = false;
};

TProviderRegistry& Registry()
{
    static TProviderRegistry registry;
    return registry;
}

void EnsureBuiltins()
{
    TProviderRegistry& reg = Registry();
    {
        std::lock_guard<std::mutex> guard(reg.Lock);
        if (reg.BuiltinsDone)
            return;
        reg.BuiltinsDone = true;
    }
    // Built-ins go first so that any later registration overrides them.
    RegisterSQLiteProvider();
    RegisterAccessProviders();
    RegisterPostgreSQLProvider();
}

TADOProviderOpen FindProvider(const QString& AName)
{
    EnsureBuiltins();
    TProviderRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.Lock);
    for (auto it = reg.Entries.crbegin(); it != reg.Entries.crend(); ++it)
        if (it->Matches(AName))
            return it->Open;
    return {};
}

}  // namespace

void RegisterADOProvider(const QString& AName, TADOProviderOpen AOpen)
{
    RegisterADOProvider([AName](const QString& name) { return name.compare(AName, Qt::CaseInsensitive) == 0; },
                        std::move(AOpen));
}

void RegisterADOProvider(std::function<bool(const QString&)> AMatches, TADOProviderOpen AOpen)
{
    TProviderRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.Lock);
    reg.Entries.append({std::move(AMatches), std::move(AOpen)});
}

bool ADOProviderKnown(const QString& AName) { return static_cast<bool>(FindProvider(AName)); }

// ---------------------------------------------------------------------------
// Provider session

TADOProviderSession::TADOProviderSession(const QString& AQtConnectionName)
    : FQtConnectionName(AQtConnectionName)
{
}

TADOProviderSession::~TADOProviderSession() = default;

QSqlDatabase TADOProviderSession::Database() const { return QSqlDatabase::database(FQtConnectionName, false); }

bool TADOProviderSession::TryExecuteNative(TADOConnection&, const QString&, qint64&) { return false; }

QList<TADOIndexInfo> TADOProviderSession::Indexes(const QString&) { return {}; }

TRowsAffected::TRowsAffected(const QSqlDatabase& ADatabase)
{
    const QVariant handle = ADatabase.driver() ? ADatabase.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        FHandle = *static_cast<sqlite3* const*>(handle.constData());
    if (FHandle)
        FTotalBefore = sqlite3_total_changes64(FHandle);
}

qint64 TRowsAffected::After(const QSqlQuery& AQuery) const
{
    if (FHandle) {
        if (sqlite3_total_changes64(FHandle) == FTotalBefore)
            return 0;
        return sqlite3_changes64(FHandle);
    }
    const qint64 rows = AQuery.numRowsAffected();
    return rows < 0 ? 0 : rows;
}

qint64 ExecuteOnDatabase(QSqlDatabase& ADatabase, const QString& ASQL)
{
    const TRowsAffected counter(ADatabase);
    QSqlQuery query(ADatabase);
    if (!query.exec(ASQL)) {
        const QString engine = EngineErrorText(query.lastError());
        throw EGeneralDBError(
            QStringLiteral("Die SQL-Anweisung konnte nicht ausgeführt werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(ASQL)),
            engine, ASQL);
    }
    const qint64 rows = counter.After(query);
    query.finish();
    return rows;
}

QString EngineErrorText(const QSqlError& AError)
{
    return AError.databaseText().isEmpty() ? AError.text() : AError.databaseText();
}

QString DataSourceFile(const TADOConnectionString& AParams, bool AAllowMemory)
{
    const QString source = AParams.Value(QStringLiteral("Data Source"));
    if (source.isEmpty())
        throw EGeneralDBError(QStringLiteral(
            "Die Verbindung kann nicht geöffnet werden: die Verbindungszeichenfolge nennt keine Datenquelle (Data Source)."));
    if (AAllowMemory && source == QLatin1String(":memory:"))
        return source;
    const QFileInfo info(source);
    if (!info.exists())
        throw EGeneralDBError(QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(source));
    if (info.isDir())
        throw EGeneralDBError(QStringLiteral("\"%1\" ist ein Ordner, keine Datenbankdatei.").arg(source));
    return source;
}

// ---------------------------------------------------------------------------
// The connection

namespace {
std::atomic<quint64> GConnectionCounter{0};
}

TADOConnection::TADOConnection()
    : FQtConnectionName(QStringLiteral("sw_generaldb_%1").arg(++GConnectionCounter))
{
}

TADOConnection::~TADOConnection()
{
    Close();
    const QList<TADOQuery*> queries = FQueries;
    FQueries.clear();
    for (TADOQuery* query : queries)
        query->ConnectionDestroyed();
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
    const TADOProviderOpen open = FindProvider(provider);
    if (!open)
        throw EGeneralDBError(
            QStringLiteral("Die Verbindung kann nicht geöffnet werden: der Provider \"%1\" ist unbekannt.").arg(provider));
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
    for (TADOQuery* query : FQueries)
        query->ConnectionClosing();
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
    Trace(trace);
    qint64 rows = 0;
    const QString text = FSession->EngineStatement(ACommandText);
    if (FSession->TryExecuteNative(*this, text, rows))
        return rows;
    QSqlDatabase db = Database();
    return ExecuteOnDatabase(db, text);
}

QSqlDatabase TADOConnection::Database() const
{
    CheckConnected(QStringLiteral("Der Zugriff auf die Datenbank"));
    return FSession->Database();
}

void TADOConnection::CheckSingleStatement(const QString& AText) const
{
    ::CheckSingleStatement(AText, FSession ? FSession->Dialect() : TSQLDialect::Standard);
}

void TADOConnection::Trace(const TADOStatementTrace& ATrace) const
{
    CheckSingleStatement(ATrace.EngineText);
    if (OnTrace)
        OnTrace(ATrace);
}

void TADOConnection::RegisterQuery(TADOQuery* AQuery)
{
    if (!FQueries.contains(AQuery))
        FQueries.append(AQuery);
}

void TADOConnection::UnregisterQuery(TADOQuery* AQuery) { FQueries.removeAll(AQuery); }
