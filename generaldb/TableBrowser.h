// Browsing any database of an open connection, table by table, without
// holding a table in memory: the list of tables (row counts; linked tables and
// saved queries of an Access file as its catalogue names them), a table's
// structure, and TRowWindow, a window onto the rows of a SELECT that fetches
// them block by block (a bounded cache of blocks; a forward cursor continues
// where the last block ended, a jump re-opens with OFFSET). Statements pass
// the connection's one-statement check and trace; a statement the user writes
// is Access SQL and goes through the provider's dialect rewrite. Writes (cell
// changes, new and deleted rows, statements of the query box) each run in one
// transaction. Long statements can be cancelled through OnProgress. No
// widgets; user-interface thread only.
#pragma once

#include "generaldb/ADOConnection.h"
#include "generaldb/GeneralDBError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

// Raised when OnProgress asked to stop a running statement.
class EStatementCancelled : public EGeneralDBError {
public:
    EStatementCancelled();
};

// One entry of the table list.
struct TBrowserTable {
    enum TKind { Table, LinkedTable, LinkedODBC, SavedQuery };
    QString Name;
    TKind Kind = Table;
    qint64 Rows = -1;  // -1: not counted (linked tables and queries)
    QString Source;    // linked tables: the file or connection and the table there
};

// One column of a table's structure.
struct TBrowserColumn {
    QString Name;
    QString Type;      // declared type as the engine reports it (VARCHAR(50), DATETIME, ...)
    bool NotNull = false;
    bool Key = false;  // part of the primary key
};

// Called while a statement runs; returns true to cancel it.
using TBrowserProgress = std::function<bool()>;

class TTableBrowser : public TObject {
public:
    explicit TTableBrowser(TADOConnection* AConnection);

    TADOConnection* Connection() const { return FConnection; }

    // The tables in the engine's order with their row counts, then linked
    // tables and saved queries (Access files only; where the catalogue is not
    // readable, none). Raises EGeneralDBError.
    QList<TBrowserTable> Tables();
    QList<TBrowserColumn> Columns(const QString& ATable);
    QList<TADOIndexInfo> Indexes(const QString& ATable);
    // The key a row of ATable is found by for a change: the primary key's
    // columns, or every column when the table has none.
    QStringList RowKey(const QString& ATable);

    // A name as a statement writes it: in double quotes (quotes doubled).
    static QString QuoteName(const QString& AName);

    // ---- writes: each one transaction, all or nothing ----
    // Sets AColumn of the one row whose key columns hold AKey; raises when no
    // row or more than one row matches (nothing changed then).
    void UpdateCell(const QString& ATable, const QHash<QString, QVariant>& AKey, const QString& AColumn,
                    const QVariant& AValue);
    // Inserts a row with the given column values (the rest take their defaults).
    void InsertRow(const QString& ATable, const QHash<QString, QVariant>& AValues);
    // Deletes the rows each key names, each exactly one row; all or none.
    void DeleteRows(const QString& ATable, const QList<QHash<QString, QVariant>>& AKeys);

    // Whether the statement (Access SQL) only reads: false for anything that
    // writes, changes the schema or cannot be told; a query (SELECT ...) the
    // engine refuses counts as reading (running it tells the error).
    bool IsReadOnlyStatement(const QString& AStatement);
    // Runs a statement that returns no rows in one transaction; the rows affected.
    qint64 ExecuteWrite(const QString& AStatement);

    TBrowserProgress OnProgress;

private:
    qint64 CountRows(const QString& ATable);
    void ExecuteKeyed(const QString& ASQL, const QList<QVariant>& AValues, const QString& AWhat);

    TADOConnection* FConnection;  // not owned
};

// The rows of one SELECT, fetched block by block. The statement is the
// engine's (SQLite) text; FromAccessSQL makes one from a statement the user
// wrote. Not copyable; bound to the connection it was made on.
class TRowWindow : public TObject, private TADOConnectionClient {
public:
    static constexpr int BlockRows = 256;
    static constexpr int MaxBlocks = 32;  // the cache never holds more rows than BlockRows * MaxBlocks

    // ATable with an optional filter (AWhere with "?" marks and their values)
    // and order ("" or a column, ascending or descending).
    static std::unique_ptr<TRowWindow> ForTable(TADOConnection* AConnection, const QString& ATable,
                                                const QString& AWhere = QString(),
                                                const QList<QVariant>& AWhereValues = {},
                                                const QString& AOrderColumn = QString(), bool ADescending = false);
    // The rows of ABase ordered by its column AColumn (0-based).
    static std::unique_ptr<TRowWindow> Ordered(TRowWindow& ABase, int AColumn, bool ADescending);
    // A SELECT the user wrote in Access SQL. Raises EGeneralDBError when the
    // engine refuses it (the rows are not read yet).
    static std::unique_ptr<TRowWindow> FromAccessSQL(TADOConnection* AConnection, const QString& AStatement);

    ~TRowWindow() override;
    TRowWindow(const TRowWindow&) = delete;
    TRowWindow& operator=(const TRowWindow&) = delete;

    const QStringList& ColumnNames() const { return FColumns; }
    // The number of rows (counted once). Raises EGeneralDBError.
    qint64 RowCount();
    // A value; fetches its block when not cached. Raises EGeneralDBError.
    QVariant Value(qint64 ARow, int AColumn);
    // A whole row.
    QList<QVariant> Row(qint64 ARow);
    // The first row from AFrom on (wrapping to the start) in which a column's
    // text contains AText (letter case ignored); -1 when none.
    qint64 Find(const QString& AText, qint64 AFrom);
    // Every row in order to AOnRow, through a cursor of its own, caching none.
    void ForEachRow(const std::function<void(const QList<QVariant>&)>& AOnRow);
    // Drops the cache, the count and the open cursor (before a write, after a change).
    void Reset();
    // How many rows the cache holds now.
    int CachedRows() const;
    // The engine statement the rows come from.
    const QString& Statement() const { return FStatement; }

    TBrowserProgress OnProgress;

private:
    TRowWindow(TADOConnection* AConnection, const QString& AStatement, const QList<QVariant>& AValues);
    void ConnectionClosing() override { Reset(); }
    void ConnectionDestroyed() override
    {
        Reset();
        FConnection = nullptr;
    }
    TADOConnection* CheckedConnection() const;
    void LoadBlock(qint64 ABlock);
    void Exec(QSqlQuery& AQuery, const QString& ASQL, const QList<QVariant>& AValues);

    struct TBlock;
    TADOConnection* FConnection;
    QString FStatement;
    QList<QVariant> FValues;
    QStringList FColumns;
    qint64 FRowCount = -1;
    std::vector<std::unique_ptr<TBlock>> FBlocks;  // cached blocks, most recently used last
    std::unique_ptr<QSqlQuery> FCursor;            // continues after the last block read
    qint64 FCursorRow = -1;                        // the row FCursor's next() reads
};

// The condition a filter text puts on a column, with its values appended to
// AValues: "=x", "<>x", "<x", "<=x", ">x", ">=x" compare (x a number when it
// reads as one), "NULL" and "NOT NULL" test for missing values, anything else
// finds the text within the column's (letter case ignored, % and _ taken
// literally). Empty for an empty text.
QString FilterCondition(const QString& AColumn, const QString& AText, QList<QVariant>& AValues);
// The value a cell text gives for a column of the declared type: empty text is
// NULL; numbers (with "." or ",") for the number types, 1/0 for yes/no
// ("ja", "wahr", "true", "1", "-1" / "nein", "falsch", "false", "0"), the
// text itself otherwise. An unreadable text gives an invalid QVariant and the
// reason in AError.
QVariant ValueForColumn(const QString& AType, const QString& AText, QString& AError);

// Writes every row of AWindow to a CSV file: a header line, fields separated
// by ASeparator, quoted where needed, UTF-8, with a byte order mark when
// ABom (Excel under Windows reads umlauts then). Raises Exception naming the
// file when it cannot be written. Returns the rows written.
qint64 ExportCSV(TRowWindow& AWindow, const QString& AFileName, QChar ASeparator, bool ABom);
// Writes every row of AWindow into the table ATable of the SQLite file
// AFileName (created when missing; an existing table of that name is
// refused). Returns the rows written.
qint64 ExportSQLite(TRowWindow& AWindow, const QString& AFileName, const QString& ATable,
                    const QStringList& ATypes = {});
