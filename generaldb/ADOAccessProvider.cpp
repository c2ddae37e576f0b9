/*
 * Opens Access files for the ADO layer: it opens a Qt SQLite connection on an in-memory database,
 * takes that connection's raw sqlite3 handle and attaches the jet engine's SqlSession to it.
 * TAccessSession then answers each session call through that bridge: native execution, catalogue
 * reads, and the translation of Access SQL into SQLite SQL. Guard turns any std::exception from
 * the engine into an EGeneralDBError with a German message. The bridge is released in the
 * session's destructor body, before the base part that carries the handle is destroyed.
 * CreateAccessDatabase works without a session, and RegisterAccessProviders hands
 * IsAccessProviderName and OpenAccess to the provider registry.
 */
#include "generaldb/ADOAccessProvider.h"

#include "generaldb/ADOProviderRegistry.h"
#include "generaldb/AccessDialect.h"
#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLiteHandleSession.h"
#include "jet/Database.h"
#include "jet/NewDatabase.h"
#include "jet/sql/SqlBridge.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>
#include <functional>
#include <string>

namespace {

// Runs AFunction; an engine error becomes EGeneralDBError with the text
// AMessage(engine text) and that engine text (and AStatement, when given).
template <typename F, typename M>
auto Guard(M AMessage, F AFunction, const QString& AStatement = QString()) -> decltype(AFunction())
{
    // Only std::exception is caught; anything else passes through unchanged. The return type
    // follows AFunction, so Guard serves void lambdas (CreateAccessDatabase) as well as ones that
    // return values.
    try {
        return AFunction();
    } catch (const std::exception& error) {
        const QString engine = QString::fromUtf8(error.what());
        // The engine text goes in twice. It is formatted into the user message through AMessage
        // and also kept raw as the error's engine text, so callers can read it on its own.
        throw EGeneralDBError(AMessage(engine), engine, AStatement);
    }
}

// Order is kept and an empty vector gives an empty list; fromStdString reads each string's bytes
// as UTF-8.
QStringList ToQStringList(const std::vector<std::string>& AList)
{
    QStringList result;
    for (const std::string& s : AList)
        result.append(QString::fromStdString(s));
    return result;
}

class TAccessSession : public TSQLiteHandleSession {
public:
    // Takes ownership of ABridge; APath is kept only for messages.
    TAccessSession(const QString& AQtName, const QString& APath, std::unique_ptr<jet::SqlSession> ABridge)
        : TSQLiteHandleSession(AQtName), FPath(APath), FBridge(std::move(ABridge))
    {
    }
    // The bridge goes before the Qt connection that carries its database handle.
    ~TAccessSession() override { FBridge.reset(); }

    // Asks the engine to run ASQL itself. ARowsAffected is written only when the engine took the
    // statement. A false result lets TADOConnection::Execute run the text as SQLite SQL instead.
    bool TryExecuteNative(const TADOStatementTracer&, const QString& ASQL, qint64& ARowsAffected) override
    {
        long long rows = 0;
        // Both the engine text and the statement are shortened for the message, while the full
        // statement still travels with the error as its statement.
        const auto message = [&](const QString& AEngine) {
            return QStringLiteral("Die SQL-Anweisung konnte in der Access-Datei \"%1\" nicht ausgeführt werden: "
                                  "%2\nAnweisung: %3")
                .arg(FPath, ShortStatementText(AEngine), ShortStatementText(ASQL));
        };
        const bool done = Guard(message, [&] { return FBridge->TryExecuteNative(ASQL.toStdString(), &rows); }, ASQL);
        if (done)
            ARowsAffected = rows;
        return done;
    }

    // Access SQL becomes SQLite SQL here; a crosstab asks the engine for its columns.
    QString EngineStatement(const QString& ASQL) const override
    {
        // The callback runs the query AccessToSQLite builds and returns the first column of every
        // row, in row order. A refused query throws instead of returning an empty list.
        return AccessToSQLite(ASQL, [this](const QString& AStatement) {
            QSqlQuery query(Database());
            query.setForwardOnly(true);
            if (!query.exec(AStatement)) {
                const QString engine = EngineErrorText(query.lastError());
                throw EGeneralDBError(QStringLiteral("Die Spalten der Kreuztabelle konnten nicht ermittelt werden: "
                                                     "%1\nAnweisung: %2")
                                          .arg(ShortStatementText(engine), ShortStatementText(AStatement)),
                                      engine, AStatement);
            }
            QList<QVariant> values;
            while (query.next())
                values << query.value(0);
            return values;
        });
    }

    QStringList TableNames(bool AIncludeSystem) override
    {
        return Guard(ReadError(QStringLiteral("Die Tabellennamen")),
                     [&] { return ToQStringList(FBridge->TableNames(AIncludeSystem)); });
    }

    QStringList ColumnNames(const QString& ATable) override
    {
        return Guard(ReadError(QStringLiteral("Die Spaltennamen von \"%1\"").arg(ATable)),
                     [&] { return ToQStringList(FBridge->ColumnNames(ATable.toStdString())); });
    }

    // The bridge's summaries are read under Guard first; they are converted only after the whole
    // read succeeded.
    QList<TADOIndexInfo> Indexes(const QString& ATable) override
    {
        const auto indexes = Guard(ReadError(QStringLiteral("Die Indizes von \"%1\"").arg(ATable)),
                                   [&] { return FBridge->Indexes(ATable.toStdString()); });
        QList<TADOIndexInfo> result;
        for (const jet::SqlSession::IndexSummary& index : indexes) {
            TADOIndexInfo info;
            info.Name = QString::fromStdString(index.Name);
            info.Columns = ToQStringList(index.Columns);
            // Each index gets a ready DROP statement in Access syntax; for example, index "My Idx"
            // on table Orders gives DROP INDEX [My Idx] ON Orders.
            info.DropStatement = QStringLiteral("DROP INDEX %1 ON %2").arg(AccessName(info.Name), AccessName(ATable));
            result.append(info);
        }
        return result;
    }

private:
    // A name as Access SQL writes it: in brackets unless it is a plain word.
    static QString AccessName(const QString& AName)
    {
        // Examples: Order_2 stays as it is, and 2nd Table becomes [2nd Table] because it starts
        // with a digit and holds a blank.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        return plain.match(AName).hasMatch() ? AName : QLatin1Char('[') + AName + QLatin1Char(']');
    }

    // The message for a catalogue read of AWhat that the engine refused.
    std::function<QString(const QString&)> ReadError(const QString& AWhat) const
    {
        // The lambda copies AWhat and the path by value, so the returned function stays valid
        // after ReadError returns and after its argument temporaries are gone.
        return [AWhat, path = FPath](const QString& AEngine) {
            return QStringLiteral("%1 der Access-Datei \"%2\" konnten nicht gelesen werden: %3").arg(AWhat, path, AEngine);
        };
    }

    QString FPath;                             // the attached file, for messages
    std::unique_ptr<jet::SqlSession> FBridge;  // the engine attached to our SQLite handle
};

// Order matters: the in-memory Qt connection must be open and yield a sqlite3 handle before the
// engine can attach. Each step throws on failure, and TADOConnection::Open then removes whatever
// was registered under AQtName.
std::unique_ptr<TADOProviderSession> OpenAccess(const TADOConnectionString& AParams, const QString& AQtName)
{
    const QString provider = AParams.Value(QStringLiteral("Provider"));
    // With false, ":memory:" is refused and the file must exist and must not be a folder, so a bad
    // path fails before any Qt connection is added.
    const QString source = DataSourceFile(AParams, false);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), AQtName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        throw EGeneralDBError(QStringLiteral("Die Datenbank \"%1\" konnte nicht geöffnet werden (%2): %3")
                                  .arg(source, provider, db.lastError().text()),
                              db.lastError().text());
    sqlite3* sqlite = SQLiteHandle(db);
    if (sqlite == nullptr)
        throw EGeneralDBError(QStringLiteral(
            "Die Datenbank \"%1\" konnte nicht geöffnet werden: der SQLite-Treiber liefert keine Verbindung.").arg(source));
    jet::AttachOptions options;
    // Mode is compared case-insensitively with exactly Read; any other value, or none, leaves
    // readOnly false.
    options.readOnly = AParams.Value(QStringLiteral("Mode")).compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    options.fileOnly = true;  // nothing may be created only in the in-memory database
    // How long a statement waits for another program reading or writing the file.
    const QString busy = AParams.Value(QStringLiteral("Busy Timeout")).trimmed();
    if (!busy.isEmpty()) {
        bool number = false;
        // Example: "Busy Timeout= 2500 " sets 2500 ms; 2.5, abc and -1 throw; a missing or blank
        // key leaves busyTimeoutMs as AttachOptions sets it.
        const int milliseconds = busy.toInt(&number);
        if (!number || milliseconds < 0)
            throw EGeneralDBError(QStringLiteral("Die Access-Datei \"%1\" konnte nicht geöffnet werden: \"Busy Timeout=%2\" "
                                                 "ist keine Anzahl Millisekunden.").arg(source, busy));
        options.busyTimeoutMs = milliseconds;
    }
    const auto message = [&](const QString& AEngine) {
        return QStringLiteral("Die Access-Datei \"%1\" konnte nicht geöffnet werden: %2").arg(source, AEngine);
    };
    // QFile::encodeName turns the path into the local 8-bit file-name encoding before the engine
    // gets it.
    auto bridge = Guard(message, [&] { return jet::SqlSession::Attach(sqlite, QFile::encodeName(source).toStdString(), options); });
    return std::make_unique<TAccessSession>(AQtName, source, std::move(bridge));
}

}  // namespace

// The Jet name must match exactly. An ACE name needs a whole version followed by .0, from 12 up:
// ACE.OLEDB.16.0 passes, while ACE.OLEDB.11.0 and ACE.OLEDB.12.1 fail.
bool IsAccessProviderName(const QString& AName)
{
    if (AName.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression ace(QStringLiteral(R"(^Microsoft\.ACE\.OLEDB\.(\d+)\.0$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ace.match(AName);
    // A version too long for int makes toInt return 0, which fails the test.
    return match.hasMatch() && match.captured(1).toInt() >= 12;
}

void CreateAccessDatabase(const QString& AConnection)
{
    const TADOConnectionString params = TADOConnectionString::Parse(AConnection);
    const QString provider = params.Value(QStringLiteral("Provider"));
    // Read raw rather than through DataSourceFile, which would demand that the file already exist.
    const QString source = params.Value(QStringLiteral("Data Source"));
    if (!IsAccessProviderName(provider))
        throw EGeneralDBError(
            QStringLiteral("Eine Access-Datei kann nur mit einem Access-Provider angelegt werden, nicht mit \"%1\".")
                .arg(provider));
    if (source.isEmpty())
        throw EGeneralDBError(QStringLiteral(
            "Die Access-Datei kann nicht angelegt werden: die Verbindungszeichenfolge nennt keine Datenquelle (Data Source)."));
    // Only the exact Jet name picks Jet4; every accepted ACE name, whatever its version, creates
    // the Ace12 format.
    const bool jet4 = provider.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0;
    const auto message = [&](const QString& AEngine) {
        return QStringLiteral("Die Access-Datei \"%1\" konnte nicht angelegt werden: %2").arg(source, AEngine);
    };
    Guard(message, [&] {
        jet::CreateDatabase(QFile::encodeName(source).toStdString(),
                            jet4 ? jet::FormatVersion::Jet4 : jet::FormatVersion::Ace12);
    });
}

// One predicate covers both the Jet and the ACE names, so a single registration serves them all.
void RegisterAccessProviders() { RegisterADOProvider(IsAccessProviderName, OpenAccess); }
