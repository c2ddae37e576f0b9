// Names the Quarex catalogue puts into statements (table descriptors, field
// names, data type descriptors) checked before they go in: a name must be a
// plain name (letters, digits, "_") and name a table or column the database
// really has. A catalogue row can thus only ever name what exists; anything
// else is an error naming the name and where it came from.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TGeneralDB;

class TQuarexNames {
public:
    // ASchema: the reader's schema prefix (empty or ending in ".").
    TQuarexNames(TGeneralDB* ADB, const QString& ASchema);

    // AName when it is a plain name; raises EGeneralDBError naming it and ASource otherwise.
    static QString Plain(const QString& AName, const QString& ASource);
    // ATable (without the schema prefix) when it is a plain name of a table of
    // the database; raises EGeneralDBError otherwise.
    QString Table(const QString& ATable, const QString& ASource);
    // AColumn when it is a plain name of a column of ATable (checked as by
    // Table first); raises EGeneralDBError otherwise.
    QString Column(const QString& ATable, const QString& AColumn, const QString& ASource);

private:
    TGeneralDB* FDB;                          // the open database (not owned)
    QString FSchema;                          // schema prefix, empty or ending in "."
    bool FTablesRead = false;                 // FTables holds the database's tables
    QStringList FTables;                      // table names, upper-cased
    QHash<QString, QStringList> FColumns;     // upper-cased table -> its upper-cased column names
};
