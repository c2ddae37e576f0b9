// Provider sessions (see header).
#include "generaldb/ADOProvider.h"

#include "generaldb/GeneralDBError.h"

#include <QSqlQuery>

TADOProviderSession::TADOProviderSession(const QString& AQtConnectionName)
    : FQtConnectionName(AQtConnectionName)
{
}

TADOProviderSession::~TADOProviderSession() = default;

// Passing false looks up the registered connection without opening it, so the session relies on
// its provider having opened it.
QSqlDatabase TADOProviderSession::Database() const { return QSqlDatabase::database(FQtConnectionName, false); }

// By default the session takes no statement and leaves ARowsAffected as it was.
bool TADOProviderSession::TryExecuteNative(const TADOStatementTracer&, const QString&, qint64&) { return false; }

QList<TADOIndexInfo> TADOProviderSession::Indexes(const QString&) { return {}; }

qint64 TADOProviderSession::RowsAffected(const QSqlQuery& AQuery, qint64) const
{
    const qint64 rows = AQuery.numRowsAffected();
    // numRowsAffected gives -1 when the driver cannot tell, so a SELECT reporting -1 counts 0
    // here.
    return rows < 0 ? 0 : rows;
}

namespace {

// Runs ASQL on ADatabase; the rows affected as ASession counts them (the
// driver's count without a session).
qint64 RunStatement(QSqlDatabase& ADatabase, const QString& ASQL, TADOProviderSession* ASession)
{
    // The count is read before exec so that RowsAffected can measure this statement's changes
    // against it.
    const qint64 before = ASession ? ASession->ChangeCount() : 0;
    QSqlQuery query(ADatabase);
    if (!query.exec(ASQL)) {
        const QString engine = EngineErrorText(query.lastError());
        if (ASession)
            ASession->StatementFailed();
        // The message carries shortened texts, while the full engine text and statement travel
        // separately in the error.
        throw EGeneralDBError(
            QStringLiteral("Die SQL-Anweisung konnte nicht ausgeführt werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(ASQL)),
            engine, ASQL);
    }
    qint64 rows = 0;
    if (ASession) {
        rows = ASession->RowsAffected(query, before);
    } else {
        rows = query.numRowsAffected();
        rows = rows < 0 ? 0 : rows;
    }
    // finish releases the result so the connection holds no active query once the count has been
    // read.
    query.finish();
    return rows;
}

}  // namespace

qint64 TADOProviderSession::Execute(const QString& ASQL)
{
    QSqlDatabase db = Database();
    return RunStatement(db, ASQL, this);
}

qint64 ExecuteOnDatabase(QSqlDatabase& ADatabase, const QString& ASQL) { return RunStatement(ADatabase, ASQL, nullptr); }

QString EngineErrorText(const QSqlError& AError)
{
    return AError.databaseText().isEmpty() ? AError.text() : AError.databaseText();
}
