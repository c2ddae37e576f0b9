// Sessions on Qt's SQLite driver (see header).
#include "generaldb/SQLiteHandleSession.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

// Reads the native handle through QSqlDriver::handle(). Qt's SQLite driver hands over a sqlite3*
// whose type name is "sqlite3*", and the name check keeps other drivers' handles from being cast
// to it.
sqlite3* SQLiteHandle(const QSqlDatabase& ADatabase)
{
    const QVariant handle = ADatabase.driver() ? ADatabase.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

qint64 TSQLiteHandleSession::ChangeCount() const
{
    sqlite3* handle = SQLiteHandle(Database());
    return handle ? sqlite3_total_changes64(handle) : 0;
}

qint64 TSQLiteHandleSession::RowsAffected(const QSqlQuery& AQuery, qint64 AChangeCountBefore) const
{
    sqlite3* handle = SQLiteHandle(Database());
    if (!handle)
        return TADOProviderSession::RowsAffected(AQuery, AChangeCountBefore);
    // When the total did not move, sqlite3_changes64 would still report the count of an earlier
    // write, so 0 is returned instead.
    if (sqlite3_total_changes64(handle) == AChangeCountBefore)
        return 0;
    return sqlite3_changes64(handle);
}
