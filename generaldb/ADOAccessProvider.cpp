#include "generaldb/ADOAccessProvider.h"

#include "generaldb/ADOConnection.h"
#include "generaldb/GeneralDBError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#if __has_include("jet/SqlBridge.h")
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

    QStringList TableNames(bool AIncludeSystem) override
    {
        return Guard(QStringLiteral("Die Tabellennamen"), [&] { return ToQStringList(FBridge->TableNames(AIncludeSystem)); });
    }

    QStringList ColumnNames(const QString& ATable) override
    {
        return Guard(QStringLiteral("Die Spaltennamen von \"%1\"").arg(ATable),
                     [&] { return ToQStringList(FBridge->ColumnNames(ATable.toStdString())); });
    }

private:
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

bool AccessProviderAvailable()
{
#ifdef SW_HAVE_JET_BRIDGE
    return true;
#else
    return false;
#endif
}

void RegisterAccessProviders() { RegisterADOProvider(IsAccessProviderName, OpenAccess); }
