#include "generaldb/ADOAccessProvider.h"

#include "generaldb/ADOConnection.h"
#include "generaldb/AccessDialect.h"
#include "generaldb/GeneralDBError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#if __has_include("jet/SqlBridge.h")
#include "jet/Database.h"
#include "jet/NewDatabase.h"
#include "jet/SqlBridge.h"
#define SW_HAVE_JET_BRIDGE 1
#include <sqlite3.h>
#endif

#include <exception>
#include <string>

namespace {

#ifdef SW_HAVE_JET_BRIDGE

QStringList ToQStringList(const std::vector<std::string>& AList)
{
    QStringList result;
    for (const std::string& s : AList)
        result.append(QString::fromStdString(s));
    return result;
}

class TAccessSession : public TADOProviderSession {
public:
    TAccessSession(const QString& AQtName, const QString& APath, std::unique_ptr<jet::SqlSession> ABridge)
        : TADOProviderSession(AQtName), FPath(APath), FBridge(std::move(ABridge))
    {
    }
    // The bridge goes before the Qt connection that carries its database handle.
    ~TAccessSession() override { FBridge.reset(); }

    bool TryExecuteNative(TADOConnection&, const QString& ASQL, qint64& ARowsAffected) override
    {
        long long rows = 0;
        try {
            if (!FBridge->TryExecuteNative(ASQL.toStdString(), &rows))
                return false;
        } catch (const std::exception& error) {
            const QString engine = QString::fromUtf8(error.what());
            throw EGeneralDBError(QStringLiteral("Die SQL-Anweisung konnte in der Access-Datei \"%1\" nicht ausgeführt "
                                                 "werden: %2\nAnweisung: %3")
                                      .arg(FPath, ShortStatementText(engine), ShortStatementText(ASQL)),
                                  engine, ASQL);
        }
        ARowsAffected = rows;
        return true;
    }

    // Access SQL becomes SQLite SQL here; a crosstab asks the engine for its columns.
    QString EngineStatement(const QString& ASQL) const override
    {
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
        return Guard(QStringLiteral("Die Tabellennamen"), [&] { return ToQStringList(FBridge->TableNames(AIncludeSystem)); });
    }

    QStringList ColumnNames(const QString& ATable) override
    {
        return Guard(QStringLiteral("Die Spaltennamen von \"%1\"").arg(ATable),
                     [&] { return ToQStringList(FBridge->ColumnNames(ATable.toStdString())); });
    }

    QList<TADOIndexInfo> Indexes(const QString& ATable) override
    {
        QList<TADOIndexInfo> result;
        try {
            for (const jet::SqlSession::IndexSummary& index : FBridge->Indexes(ATable.toStdString())) {
                TADOIndexInfo info;
                info.Name = QString::fromStdString(index.Name);
                info.Columns = ToQStringList(index.Columns);
                info.DropStatement = QStringLiteral("DROP INDEX %1 ON %2").arg(AccessName(info.Name), AccessName(ATable));
                result.append(info);
            }
        } catch (const std::exception& error) {
            const QString engine = QString::fromUtf8(error.what());
            throw EGeneralDBError(QStringLiteral("Die Indizes von \"%1\" der Access-Datei \"%2\" konnten nicht gelesen "
                                                 "werden: %3")
                                      .arg(ATable, FPath, engine),
                                  engine);
        }
        return result;
    }

private:
    // A name as Access SQL writes it: in brackets unless it is a plain word.
    static QString AccessName(const QString& AName)
    {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        return plain.match(AName).hasMatch() ? AName : QLatin1Char('[') + AName + QLatin1Char(']');
    }

    template <typename F>
    QStringList Guard(const QString& AWhat, F AFunction)
    {
        try {
            return AFunction();
        } catch (const std::exception& error) {
            const QString engine = QString::fromUtf8(error.what());
            throw EGeneralDBError(QStringLiteral("%1 der Access-Datei \"%2\" konnten nicht gelesen werden: %3")
                                      .arg(AWhat, FPath, engine),
                                  engine);
        }
    }

    QString FPath;                             // the attached file, for messages
    std::unique_ptr<jet::SqlSession> FBridge;  // the engine attached to our SQLite handle
};

std::unique_ptr<TADOProviderSession> OpenAccess(const TADOConnectionString& AParams, const QString& AQtName)
{
    const QString provider = AParams.Value(QStringLiteral("Provider"));
    const QString source = DataSourceFile(AParams, false);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), AQtName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        throw EGeneralDBError(QStringLiteral("Die Datenbank \"%1\" konnte nicht geöffnet werden (%2): %3")
                                  .arg(source, provider, db.lastError().text()),
                              db.lastError().text());
    const QVariant handle = db.driver()->handle();
    sqlite3* sqlite = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite = *static_cast<sqlite3* const*>(handle.constData());
    if (sqlite == nullptr)
        throw EGeneralDBError(QStringLiteral(
            "Die Datenbank \"%1\" konnte nicht geöffnet werden: der SQLite-Treiber liefert keine Verbindung.").arg(source));
    jet::AttachOptions options;
    options.readOnly = AParams.Value(QStringLiteral("Mode")).compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    options.fileOnly = true;  // nothing may be created only in the in-memory database
    try {
        auto bridge = jet::SqlSession::Attach(sqlite, QFile::encodeName(source).toStdString(), options);
        return std::make_unique<TAccessSession>(AQtName, source, std::move(bridge));
    } catch (const std::exception& error) {
        const QString engine = QString::fromUtf8(error.what());
        throw EGeneralDBError(
            QStringLiteral("Die Access-Datei \"%1\" konnte nicht geöffnet werden: %2").arg(source, engine), engine);
    }
}

#else

std::unique_ptr<TADOProviderSession> OpenAccess(const TADOConnectionString& AParams, const QString&)
{
    throw EGeneralDBError(
        QStringLiteral("Die Verbindung kann nicht geöffnet werden: der Provider \"%1\" für Access-Dateien ist in "
                       "diesem Programm nicht verfügbar.")
            .arg(AParams.Value(QStringLiteral("Provider"))));
}

#endif

}  // namespace

bool IsAccessProviderName(const QString& AName)
{
    if (AName.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression ace(QStringLiteral(R"(^Microsoft\.ACE\.OLEDB\.(\d+)\.0$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ace.match(AName);
    return match.hasMatch() && match.captured(1).toInt() >= 12;
}

void CreateAccessDatabase(const QString& AConnection)
{
    const TADOConnectionString params = TADOConnectionString::Parse(AConnection);
    const QString provider = params.Value(QStringLiteral("Provider"));
    const QString source = params.Value(QStringLiteral("Data Source"));
    if (!IsAccessProviderName(provider))
        throw EGeneralDBError(
            QStringLiteral("Eine Access-Datei kann nur mit einem Access-Provider angelegt werden, nicht mit \"%1\".")
                .arg(provider));
    if (source.isEmpty())
        throw EGeneralDBError(QStringLiteral(
            "Die Access-Datei kann nicht angelegt werden: die Verbindungszeichenfolge nennt keine Datenquelle (Data Source)."));
#ifdef SW_HAVE_JET_BRIDGE
    const bool jet4 = provider.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0;
    try {
        jet::CreateDatabase(QFile::encodeName(source).toStdString(),
                            jet4 ? jet::FormatVersion::Jet4 : jet::FormatVersion::Ace12);
    } catch (const std::exception& error) {
        const QString engine = QString::fromUtf8(error.what());
        throw EGeneralDBError(
            QStringLiteral("Die Access-Datei \"%1\" konnte nicht angelegt werden: %2").arg(source, engine), engine);
    }
#else
    throw EGeneralDBError(
        QStringLiteral("Die Access-Datei \"%1\" kann nicht angelegt werden: der Provider \"%2\" ist in diesem Programm "
                       "nicht verfügbar.")
            .arg(source, provider));
#endif
}

bool AccessProviderAvailable()
{
#ifdef SW_HAVE_JET_BRIDGE
    return true;
#else
    return false;
#endif
}

void RegisterAccessProviders() { RegisterADOProvider(IsAccessProviderName, OpenAccess); }
