// The "SQLite" provider: connection strings "Provider=SQLite;Data Source=<file
// or :memory:>" (optionally "Mode=Read") open Qt's SQLite driver. It also
// carries out the schema statements SQLite cannot take whole (several columns
// in one ALTER TABLE ADD/DROP COLUMN) column by column inside one savepoint,
// so either all columns change or none.
#pragma once

#include <QString>
#include <QStringList>

// Registers the provider under the name "SQLite" (see ADOProviders.h).
void RegisterSQLiteProvider();

// Splits "ALTER TABLE t ADD [COLUMN] a X, b Y" or "... DROP [COLUMN] a,b" into
// one statement per column; returns an empty list when the statement is not of
// that form or names a single column only.
QStringList SplitMultiColumnAlter(const QString& ASQL);
