// The "PostgreSQL" provider: connection strings "Provider=PostgreSQL;Host=...;
// Port=...;Database=...;User ID=...;Password=..." (optionally "Search Path=s1,
// s2", the schemas unqualified names resolve in) open Qt's PostgreSQL driver.
// It owns nothing beyond its session. Promises: the password never appears in
// an error text; statements valid in PostgreSQL reach the server unchanged, and
// only the Access forms it cannot take (several columns in one ALTER TABLE,
// Access column types) are rewritten, each as one statement.
#pragma once

#include <QString>
#include <QStringList>

// Registers the provider under the name "PostgreSQL" (see ADOProviders.h).
void RegisterPostgreSQLProvider();

// True for the provider name "PostgreSQL" (case-insensitive).
bool IsPostgreSQLProviderName(const QString& AName);

// A name as PostgreSQL folds it when it stands unquoted in a statement: a
// letter or "_" followed by letters, digits or "_" (ASCII, at most 63), in
// lower case. Anything else raises EGeneralDBError naming AWhat and the name,
// so a schema name never has to be quoted to reach the same object as the
// reader's unquoted prefix.
QString PostgreSQLFoldedName(const QString& AName, const QString& AWhat);
// AName between double quotes, inner double quotes doubled.
QString QuotePostgreSQLIdentifier(const QString& AName);

// The column types of an Access CREATE TABLE / ALTER TABLE ... ADD statement
// in PostgreSQL's words (MEMO and TEXT(n) citext, LONG integer, DOUBLE double
// precision, DATETIME timestamp, IMAGE bytea, ...). Words outside quotes
// only; a statement without such a word comes back unchanged.
QString PostgreSQLColumnTypes(const QString& ASQL);
