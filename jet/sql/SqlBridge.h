// The SQLite bridge: presents each table of an open Access file as a virtual
// table of a SQLite connection, so statements reach SQLite's engine unchanged.
// Owns the open Database and the modules it registers on the connection.
// Promises: column projection and simple equality filters are pushed down to
// the row cursor (a column filtered again and again, as a join's inner table
// is, gets an in-memory index). Attached for writing, INSERT, UPDATE and
// DELETE change the file (RowWriter.h), and so do the statements the engine
// carries out itself (TryExecuteNative: CREATE/DROP TABLE and INDEX, ALTER
// TABLE ... ADD/DROP, BEGIN/COMMIT/ROLLBACK); each statement is all or
// nothing, a transaction spans statements, and everything reaches the file at
// once through the rollback journal (Journal.h). A file with Access's lock
// file beside it or read-only on disk stays readable; every write fails then.
//
// Value mapping (what a column of a virtual table yields):
//   null                      -> NULL
//   Yes/No                    -> INTEGER 1 or 0 (some tools show true as -1; we use 1)
//   Byte/Integer/Long/BigInt  -> INTEGER
//   Single/Double             -> REAL
//   Currency                  -> REAL, the nearest double of the 4-decimal value
//   Decimal                   -> REAL (the double nearest to the stored decimal)
//   Date/Time                 -> TEXT "YYYY-MM-DD HH:MM:SS" (ISO order, so text
//                                comparison and sorting follow time); when the
//                                stored value has a millisecond part, ".mmm" follows
//                                so nothing is lost
//   Text/Memo                 -> TEXT (UTF-8)
//   Binary/OLE                -> BLOB
//   Replication ID (GUID)     -> TEXT "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   a type the engine does not know -> BLOB of the stored bytes
// Declared column types, as the access layer reads them: Yes/No "BOOLEAN",
// Byte "TINYINT", Integer "SMALLINT", Long "INTEGER", BigInt "BIGINT", Single
// "FLOAT", Double "DOUBLE", Currency "CURRENCY", Decimal "DECIMAL(p,s)",
// Date/Time "DATETIME", Text "VARCHAR(n)" (n characters), Memo "LONGTEXT",
// GUID "TEXT", Binary/OLE "BLOB". Text, memo and GUID columns carry the
// collation ACCESS_NOCASE, in Access 97 files ACCESS97_NOCASE (SqlFunctions.h),
// which Attach registers on the connection: they compare without regard to
// case, as Access does, for umlauts and other non-ASCII letters as well, in
// the order of the file's indexes. LIKE ignores case for every letter too.
//
// One SqlSession per connection. Destroy the session before closing the
// connection; the connection itself stays open and usable afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace jet {

struct AttachOptions {
    bool readOnly = true;  // false: INSERT, UPDATE, DELETE and the statements of TryExecuteNative may change the file
    // true: the connection serves the Access file alone; statements that would
    // create, change or drop anything in SQLite's own catalogue (tables, views,
    // triggers, indexes, attached databases, SQLite transactions) are refused,
    // so nothing ever lives only in memory beside the file.
    bool fileOnly = false;
    // How long a statement waits for another process that reads or writes the
    // file before it fails as busy (FileLock.h), in milliseconds.
    int busyTimeoutMs = 5000;
    // true: nothing is written into any schema of the connection. Each user
    // table is an eponymous virtual table of its name: usable in every
    // statement, never listed in sqlite_schema, and kept by a savepoint or
    // transaction the client rolls back (the session itself goes only with
    // Detach or the connection). A name already taken on the connection fails
    // the attach.
    bool outsideSchema = false;
    // Not empty: every user table appears as "<prefix>_<name>", so files with
    // tables of the same names attach side by side. Letters, digits and "_".
    std::string prefix;
};

// What the bridge decoded since the last reset; lets tests check that a
// statement reads only the columns it needs.
struct ScanStatistics {
    uint64_t Scans = 0;          // table scans started (xFilter calls)
    uint64_t Seeks = 0;          // of them, served by a descent of the file's own index
    uint64_t RowsRead = 0;       // rows the cursors stepped onto
    uint64_t ValuesDecoded = 0;  // column values decoded from rows
    std::string LastTable;       // table of the last scan
    std::vector<std::string> LastColumns;  // columns the last scan decoded up front, in order
};

class SqlSession {
public:
    // Opens the Access file and declares each of its user tables as a virtual
    // table of the same name in the "main" schema of db (names SQLite keeps
    // for itself under another, SqlTableName in SqlTypes.h), so that
    // `SELECT name FROM sqlite_master` lists them. System tables (MSys*) are
    // reachable by name as well but are not declared in the schema, so they stay
    // out of listings. With AttachOptions::outsideSchema the user tables are
    // eponymous as well and nothing is declared in any schema; with a prefix
    // their names on the connection are "<prefix>_<name>" (SqlNames). Throws
    // JetError with a clear message on any failure and
    // leaves db as it was (only the text collation stays registered).
    static std::unique_ptr<SqlSession> Attach(sqlite3* db, const std::string& path, AttachOptions options = {});
    // Drops the virtual tables and modules of this session; db stays open.
    ~SqlSession();
    // The connection is being closed and may run no more statements: the
    // session lets go of it untouched (the destructor then frees only itself).
    void ConnectionClosing();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // For statements SQLite cannot run on virtual tables. Returns true when the
    // engine handled the statement itself (rowsAffected set); false means "give
    // it to SQLite". Throws JetError for a statement that cannot be carried out
    // (the file is not touched then, and inside a transaction only this
    // statement is undone). Carries out, when attached for writing: CREATE
    // TABLE, CREATE [UNIQUE] INDEX, DROP TABLE, DROP INDEX, ALTER TABLE t ADD /
    // DROP [COLUMN] (SqlStatement.h), and BEGIN / COMMIT / ROLLBACK: between
    // BEGIN and COMMIT every change stays pending (later statements see it)
    // and COMMIT writes all of it at once; ROLLBACK, or ending the session,
    // drops it. Views, triggers, temporary tables, savepoints and attached
    // databases are refused: an Access file has no place for them. With a
    // prefix (AttachOptions::prefix) tables are named as on the connection,
    // "<prefix>_<name>", and a name without it is not this session's.
    bool TryExecuteNative(const std::string& sql, long long* rowsAffected);

    // Tables of the Access file in catalogue order; system tables on request.
    std::vector<std::string> TableNames(bool includeSystem = false) const;
    // The names the user tables have on the connection, in the order of TableNames().
    std::vector<std::string> SqlNames() const;
    // Columns of a table in definition order; empty for an unknown table.
    std::vector<std::string> ColumnNames(const std::string& table) const;
    // The logical indexes of a table (primary key and relationship indexes
    // included): name and columns in key order; empty for an unknown table.
    struct IndexSummary {
        std::string Name;
        std::vector<std::string> Columns;
    };
    std::vector<IndexSummary> Indexes(const std::string& table) const;

    const std::string& Path() const;

    ScanStatistics Statistics() const;
    void ResetStatistics();

    struct State;  // shared with the virtual tables registered on the connection

private:
    explicit SqlSession(std::shared_ptr<State> state);
    std::shared_ptr<State> FState;
};

}  // namespace jet
