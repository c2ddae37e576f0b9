// What one SqlSession shares with the virtual tables it registers on its
// connection: the open file, the tables it declared, the pending write and the
// caches of the table cursor. Private to the SQL floor; SqlBridge.h is the
// public face. Owns the state and the two helpers every unit of the bridge
// shares: comparing names as SQLite does, and running a statement of its own.
#pragma once

#include "jet/Database.h"
#include "jet/FileLock.h"
#include "jet/JetError.h"
#include "jet/LockFile.h"
#include "jet/RowLocation.h"
#include "jet/WriteTransaction.h"
#include "jet/sql/FieldCount.h"
#include "jet/sql/SqlBridge.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace jet {

// The rows of one column grouped by the value an equality filter compares,
// built when a statement filters on that column a second time (a join's inner
// table, an IN list), so later filters visit only the matching rows. Rows are
// numbered in storage order, so a lookup yields them in the order a scan would.
struct ColumnIndex {
    std::vector<RowLocation> Locations;                             // by row number
    std::unordered_map<std::string, std::vector<uint32_t>> Texts;  // CollationKey(text) -> row numbers
    std::unordered_map<double, std::vector<uint32_t>> Numbers;      // numeric value -> row numbers
    std::vector<uint32_t> Others;  // rows whose value has neither form: candidates for every lookup
};

struct SqlSession::State : std::enable_shared_from_this<SqlSession::State> {
    sqlite3* Db = nullptr;
    std::string Path;
    std::unique_ptr<Database> File;
    std::string ModuleName;                 // module of the user tables
    std::vector<std::string> UserTables;    // declared in "main"; the index is the module argument
    bool OutsideSchema = false;             // user tables are eponymous modules, declared nowhere
    std::string Prefix;                     // "<Prefix>_" goes before every user table's name
    std::vector<std::string> TableModules;  // OutsideSchema: the modules of the user tables
    std::vector<std::string> SystemTables;  // each one an eponymous module of its own name
    std::vector<std::string> Modules;       // every module name registered by this session
    bool Internal = false;                  // the session itself is changing the schema
    bool ConnectionGone = false;            // the connection was closed before the session
    ScanStatistics Stats;
    std::optional<JetError> ConnectError;   // the engine's error behind the last failed declaration
    // Equality filters seen per table and column, and the indexes built for them.
    // The file is read-only, so an index stays valid for the session's life.
    std::map<std::pair<std::string, int>, int> FilterUses;
    std::map<std::pair<std::string, int>, std::shared_ptr<const ColumnIndex>> Indexes;
    // Filled-row counts per column of a table (FieldCount.h), by folded table
    // name, for File as it was when they were counted; emptied by every write.
    std::map<std::pair<std::string, int>, FilledRowCounts> FilledCounts;  // key: table, group column or -1
    const Database* FilledCountsOf = nullptr;
    // Writing (AttachOptions::readOnly = false): the pages the current
    // statement changes, written all at once when SQLite commits it.
    bool Writable = false;
    std::unique_ptr<LockFile> Lock;          // Access's lock file, held while changes are pending
    std::unique_ptr<WriteTransaction> Pending;
    bool Guarded = false;           // the connection refuses changes to SQLite's own catalogue (Authorize)
    bool UserTransaction = false;   // BEGIN ran: statements stay pending until COMMIT or ROLLBACK
    bool StatementOpen = false;     // a write statement is running; its changes can be undone alone
    bool StructureChanged = false;  // the open transaction changed tables or indexes
    std::vector<std::unique_ptr<Database>> Retired;  // replaced (definition change, another process's commit); cursors may still read them
    // Several processes: the byte-range locks on the file (FileLock.h), held
    // while cursors are open or changes are pending, and what the file was
    // like when File read it; when another process committed since, File is
    // opened anew and Generation counts up, so tables refresh their definitions.
    std::unique_ptr<FileLock> FileLocks;
    FileStamp Stamp;
    uint64_t Generation = 0;
    int OpenCursors = 0;
};

namespace bridge {

using State = SqlSession::State;

// Names (tables, keywords) compare as SQLite compares them: ASCII case folded.
std::string Fold(const std::string& text);
bool SameName(const std::string& a, const std::string& b);

// Runs sql on db; the empty string on success, else SQLite's message.
std::string Exec(sqlite3* db, const std::string& sql);

}  // namespace bridge

}  // namespace jet
