// Builds Quarex demo databases: the system tables, the object tables of the
// types ABDBSEP3, GWMESS, PEGEL and LEER, the object register and the
// measurement data, with deterministic content from a seed and a size. The
// content is generated in memory first (tests read it as their expectation),
// then written through the access layer: CREATE TABLE, CREATE INDEX and one
// parameterised INSERT per row. Three variants: correction level 2 (MBERICHT
// and QUAREXGUID present), level 1 (only MBERICHT, catalogued in lower case),
// and already corrected.
#pragma once

#include "common/SystemTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TGeneralDB;

// Which state of the borehole object type the database is in.
enum class TQuarexDemoVariant {
    Level2,     // S3SNDREG has MBERICHT and QUAREXGUID, S3SNDDAT has QUAREXGUID
    Level1,     // only MBERICHT, its catalogue row spelt "mbericht"; project P'3, type O'TYP
    Corrected,  // neither column; object type already named for version 3.3.1
};

// "level2", "level1", "corrected"; Ok false (and Level2) for another text.
TQuarexDemoVariant QuarexDemoVariantFromText(const QString& AText, bool* Ok = nullptr);
QString QuarexDemoVariantText(TQuarexDemoVariant AVariant);

struct TQuarexDemoOptions {
    quint64 Seed = 1;  // same seed, size and variant give the same database
    int Size = 180;    // number of boreholes; other object counts follow from it
    TQuarexDemoVariant Variant = TQuarexDemoVariant::Level2;
};

// The SQL dialect the tables are created in.
enum class TQuarexDemoDialect {
    SQLite,      // SQLite types, text COLLATE NOCASE
    Access,      // Access column types
    PostgreSQL,  // lower-case names in a schema, text as citext (compares without regard to case)
};

// Column kinds as an Access database knows them.
enum class TQuarexDemoColumnKind { Text, Memo, Long, Double, DateTime };

struct TQuarexDemoColumn {
    QString Name;
    TQuarexDemoColumnKind Kind;
    int Length = 0;  // characters of a Text column
};

// One generated table: layout, keys and rows (a null QVariant is NULL;
// dates are QDateTime values).
struct TQuarexDemoTable {
    QString Name;
    QList<TQuarexDemoColumn> Columns;
    QStringList PrimaryKey;  // empty: no primary key
    QStringList Indexes;     // columns with a secondary index of their own
    QList<QVariantList> Rows;

    // Position of a column (names compared without regard to case), or -1.
    int ColumnIndex(const QString& AColumn) const;
    // Rows in which the column is not NULL (all rows when APrjId is empty,
    // else only those whose PRJ_ID equals it); -1 for an unknown column.
    int NonNullCount(const QString& AColumn, const QString& APrjId = QString()) const;
};

class TQuarexDemoBuilder : public TObject {
public:
    // Generates the content. Raises Exception for a size below 1 or above 100000.
    explicit TQuarexDemoBuilder(const TQuarexDemoOptions& AOptions);

    const TQuarexDemoOptions& Options() const { return FOptions; }
    const QList<TQuarexDemoTable>& Tables() const { return FTables; }
    // The table of that name (without regard to case), or null.
    const TQuarexDemoTable* Table(const QString& AName) const;

    // The statements that create the tables and their indexes. ASQLite true:
    // SQLite types, text columns COLLATE NOCASE (Access compares text without
    // regard to case); false: Access column types.
    QStringList CreateStatements(bool ASQLite) const;
    // The same for any dialect. For PostgreSQL every table and index name
    // stands in lower case behind ASchema (an unquoted-style name, folded to
    // lower case; "public" when empty; anything else raises EGeneralDBError).
    QStringList CreateStatements(TQuarexDemoDialect ADialect, const QString& ASchema = QString()) const;
    // The parameterised INSERT of a table: one ":?" per column.
    static QString InsertStatement(const TQuarexDemoTable& ATable);
    // The same for a dialect (PostgreSQL: the schema and lower-case names).
    static QString InsertStatement(const TQuarexDemoTable& ATable, TQuarexDemoDialect ADialect,
                                   const QString& ASchema = QString());

    // Creates every table in the open database of ADB and fills it. The
    // dialect follows the connection string (SQLite, PostgreSQL or Access).
    // ASchema names the PostgreSQL schema to write into ("public" when empty;
    // created when missing) and is ignored otherwise. Errors of the access
    // layer propagate; all of it is one transaction (on Access files the engine's),
    // so a failure leaves the database as it was.
    void WriteTo(TGeneralDB* ADB, const QString& ASchema = QString()) const;

    // Writes a new SQLite database file: an existing file is replaced, or with
    // AOnlyNew refused; a symbolic link of that name is always refused.
    static void CreateSQLiteFile(const QString& AFileName, const TQuarexDemoOptions& AOptions, bool AOnlyNew = false);
    // Writes a new Access file, the one the connection string of an Access
    // provider names (Jet: an Access 2000 .mdb, ACE: an Access 2007 .accdb):
    // the data layer creates it empty, the tables and rows go in through the
    // same connection. An existing file (or link) is refused; on a failure the
    // new file is removed again.
    static void CreateAccessFile(const QString& AConnection, const TQuarexDemoOptions& AOptions);
    // The connection string of the access layer for an SQLite file.
    static QString SQLiteConnection(const QString& AFileName);

private:
    void Generate();

    TQuarexDemoOptions FOptions;
    QList<TQuarexDemoTable> FTables;  // in creation order
};
