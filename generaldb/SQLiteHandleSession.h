// Sessions whose Qt connection is Qt's SQLite driver (the SQLite provider and
// the Access provider, whose engine runs inside SQLite): the sqlite3 handle
// under the Qt connection, and rows-affected counting through it, which tells
// a statement that changed nothing from one that changed rows. Owns nothing;
// the handle belongs to the Qt connection.
#pragma once

#include "generaldb/ADOProvider.h"

struct sqlite3;

// The SQLite connection under a Qt SQLite connection; nullptr for any other driver.
sqlite3* SQLiteHandle(const QSqlDatabase& ADatabase);

class TSQLiteHandleSession : public TADOProviderSession {
public:
    using TADOProviderSession::TADOProviderSession;

    // SQLite's change counter: a statement changed rows only when the total
    // moved, then sqlite3_changes tells how many.
    qint64 ChangeCount() const override;
    qint64 RowsAffected(const QSqlQuery& AQuery, qint64 AChangeCountBefore) const override;
};
