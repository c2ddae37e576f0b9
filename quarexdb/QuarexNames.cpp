// Catalogue names checked against the database (see header).
#include "quarexdb/QuarexNames.h"

#include "generaldb/ADOConnection.h"
#include "generaldb/GeneralDB.h"
#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLStatementText.h"

#include <QRegularExpression>

// Only keeps the database pointer and the schema prefix; no catalogue is read here, because Table
// and Column fill their caches on first use.
TQuarexNames::TQuarexNames(TGeneralDB* ADB, const QString& ASchema) : FDB(ADB), FSchema(ASchema) {}

QString TQuarexNames::Plain(const QString& AName, const QString& ASource)
{
    // The pattern is anchored at both ends and allows Unicode letters, digits and "_". An empty
    // name, a space, a dot or a quote therefore fails: "tab_desc" and "Ort2" pass, "main.tab" and
    // "a b" throw.
    static const QRegularExpression plain(QStringLiteral(R"(^[\p{L}\p{N}_]+$)"));
    if (!plain.match(AName).hasMatch())
        throw EGeneralDBError(QStringLiteral("Der Name \"%1\" aus %2 ist kein gültiger Tabellen- oder Spaltenname "
                                             "(erlaubt sind Buchstaben, Ziffern und \"_\"); er wird in keine "
                                             "SQL-Anweisung übernommen.")
                                  .arg(ShortStatementText(AName), ASource));
    return AName;
}

QString TQuarexNames::Table(const QString& ATable, const QString& ASource)
{
    Plain(ATable, ASource);
    // The table list is read from the connection's catalogue only once per object and kept
    // upper-cased, so a table created later is not found by this instance.
    if (!FTablesRead) {
        QStringList names;
        FDB->ADOConnection()->GetTableNames(names, false);
        for (const QString& name : names)
            FTables << name.toUpper();
        FTablesRead = true;
    }
    // Case is ignored, and the table counts with or without the schema prefix. With FSchema
    // "main.", either "LOCTYPES" or "MAIN.LOCTYPES" in the list lets "loctypes" pass.
    if (!FTables.contains(ATable.toUpper()) && !FTables.contains((FSchema + ATable).toUpper()))
        throw EGeneralDBError(QStringLiteral("Die Tabelle \"%1%2\" (genannt in %3) gibt es in der Datenbank nicht.")
                                  .arg(FSchema, ATable, ASource));
    return ATable;
}

QString TQuarexNames::Column(const QString& ATable, const QString& AColumn, const QString& ASource)
{
    Plain(AColumn, ASource);
    const QString key = Table(ATable, ASource).toUpper();
    if (!FColumns.contains(key)) {
        // Read from the catalogue, no statement is sent; a schema the provider
        // does not take in a table name (SQLite's "main.") is left out.
        QStringList names;
        FDB->ADOConnection()->GetFieldNames(FSchema + ATable, names);
        if (names.isEmpty() && !FSchema.isEmpty())
            FDB->ADOConnection()->GetFieldNames(ATable, names);
        QStringList upper;
        for (const QString& name : names)
            upper << name.toUpper();
        // Columns are cached under the upper-cased table name, so "Foo" and "FOO" share one entry.
        // An empty result is cached as well, and every column of such a table then fails.
        FColumns.insert(key, upper);
    }
    if (!FColumns.value(key).contains(AColumn.toUpper()))
        throw EGeneralDBError(QStringLiteral("Das Feld \"%1\" (genannt in %2) gibt es in der Tabelle \"%3%4\" der "
                                             "Datenbank nicht.")
                                  .arg(AColumn, ASource, FSchema, ATable));
    return AColumn;
}
