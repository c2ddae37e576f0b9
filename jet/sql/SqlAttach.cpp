// Attaching a file to a connection and detaching it (see SqlAttach.h).
#include "jet/sql/SqlAttach.h"

#include "jet/Journal.h"
#include "jet/sql/AccessFunctions.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/sql/SqlTableModule.h"
#include "jet/sql/SqlTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

namespace jet::bridge {

namespace {

// The connection's guard: statements that would create, change or drop
// anything in SQLite's own catalogue (tables, views, triggers, indexes,
// attached databases) are refused, so nothing is ever created only in memory
// beside the Access file. The session's own declarations pass.
int Authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
    const State& session = *static_cast<const State*>(data);
    if (session.Internal) return SQLITE_OK;
    // Renaming or dropping one of the file's tables reaches the table itself,
    // which refuses with a message naming the file.
    const char* table = action == SQLITE_ALTER_TABLE ? second : action == SQLITE_DROP_VTABLE ? first : nullptr;
    if (table)
        for (size_t i = 0; i < session.UserTables.size(); ++i)
            if (SameName(SqlTableName(session.UserTables, i), table)) return SQLITE_OK;
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_SAVEPOINT:
    case SQLITE_TRANSACTION:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

}  // namespace

// Removes the modules and declarations of a session from its connection.
void Detach(State& session) {
    if (session.ConnectionGone || !session.Db) return;
    if (session.Guarded) sqlite3_set_authorizer(session.Db, nullptr, nullptr);
    session.Internal = true;
    if (!session.UserTables.empty() && Exec(session.Db, "SAVEPOINT jet_detach").empty()) {
        for (size_t i = 0; i < session.UserTables.size(); ++i)
            Exec(session.Db, "DROP TABLE IF EXISTS main." + QuoteIdentifier(SqlTableName(session.UserTables, i)));
        if (!Exec(session.Db, "RELEASE jet_detach").empty()) {
            Exec(session.Db, "ROLLBACK TO jet_detach");
            Exec(session.Db, "RELEASE jet_detach");
        }
    }
    for (const auto& module : session.Modules) sqlite3_create_module_v2(session.Db, module.c_str(), nullptr, nullptr, nullptr);
    session.Modules.clear();
    session.Internal = false;
}

std::shared_ptr<State> AttachFile(sqlite3* db, const std::string& path, const AttachOptions& options) {
    static std::atomic<unsigned> sessionCounter{0};
    if (!db) throw JetError("No SQLite connection given to attach the Access file to", ErrorContext{path, {}, {}, -1});
    auto state = std::make_shared<State>();
    state->Db = db;
    state->Path = path;
    state->FileLocks = std::make_unique<FileLock>(path);
    state->FileLocks->SetBusyTimeout(options.busyTimeoutMs);
    // Everything attaching reads, it reads under the shared lock; a write left
    // unfinished by a crash is rolled back first (under the exclusive lock); a
    // read-only session never writes, so it refuses such a file.
    state->FileLocks->LockShared();
    struct Unlock {
        FileLock& Locks;
        ~Unlock() { Locks.Unlock(); }
    } unlockAtEnd{*state->FileLocks};
    if (options.readOnly)
        CheckNoPendingJournal(path, state->FileLocks.get());
    else
        RecoverJournal(path, *state->FileLocks);
    state->Stamp = state->FileLocks->Stamp();
    // A file that may not be written (Access's lock file beside it, read-only
    // on disk) is still attached for reading; each write checks again and fails
    // with the reason.
    state->Writable = !options.readOnly;
    bool openWritable = state->Writable;
    if (openWritable) {
        try {
            CheckWritable(path);
        } catch (const JetError&) {
            openWritable = false;
        }
    }
    state->File = Database::Open(path, !openWritable);
    state->File->SetLock(state->FileLocks.get());
    state->UserTables = state->File->TableNames(false);
    for (const auto& name : state->File->TableNames(true))
        if (std::none_of(state->UserTables.begin(), state->UserTables.end(),
                         [&](const std::string& user) { return SameName(user, name); }))
            state->SystemTables.push_back(name);
    state->ModuleName = "jet_access_" + std::to_string(++sessionCounter);

    auto fail = [&](const std::string& message, const std::string& table) {
        Detach(*state);
        throw JetError(message, ErrorContext{path, table, {}, -1});
    };

    if (RegisterAccessCollation(db) != SQLITE_OK)
        fail(std::string("Cannot register the Access text collation on the SQLite connection: ") + sqlite3_errmsg(db),
             {});
    if (RegisterAccessFunctions(db) != SQLITE_OK)
        fail(std::string("Cannot register the Access functions on the SQLite connection: ") + sqlite3_errmsg(db), {});
    auto* ref = new ModuleRef{state, {}, true};
    if (sqlite3_create_module_v2(db, state->ModuleName.c_str(), UserTableModule(), ref, DeleteModuleRef) != SQLITE_OK)
        fail(std::string("Cannot register the Access table module on the SQLite connection: ") + sqlite3_errmsg(db), {});
    state->Modules.push_back(state->ModuleName);

    if (!state->UserTables.empty()) {
        std::string error = Exec(db, "SAVEPOINT jet_attach");
        if (!error.empty()) fail("Cannot declare the Access tables on the SQLite connection: " + error, {});
        state->Internal = true;
        for (size_t i = 0; i < state->UserTables.size(); ++i) {
            const std::string name = state->UserTables[i];
            error = Exec(db, "CREATE VIRTUAL TABLE main." + QuoteIdentifier(SqlTableName(state->UserTables, i)) +
                                 " USING " + state->ModuleName + "(" + std::to_string(i) + ")");
            if (!error.empty()) {
                Exec(db, "ROLLBACK TO jet_attach");
                Exec(db, "RELEASE jet_attach");
                state->Internal = false;
                state->UserTables.clear();  // nothing stays declared after the rollback
                if (state->ConnectError) {
                    const JetError cause = *state->ConnectError;
                    Detach(*state);
                    throw JetError("Cannot read Access table '" + name + "': " + cause.Description(),
                                   cause.Context());
                }
                fail("Cannot declare Access table '" + name + "' on the SQLite connection: " + error, name);
            }
        }
        error = Exec(db, "RELEASE jet_attach");
        state->Internal = false;
        if (!error.empty()) {
            Exec(db, "ROLLBACK TO jet_attach");
            Exec(db, "RELEASE jet_attach");
            state->UserTables.clear();
            fail("Cannot declare the Access tables on the SQLite connection: " + error, {});
        }
    }
    // System tables: one eponymous module each, unless the name is taken
    // already (a table of the connection, or another session's module).
    for (const auto& name : state->SystemTables) {
        sqlite3_stmt* probe = nullptr;
        const std::string sql = "SELECT 1 FROM " + QuoteIdentifier(name) + " LIMIT 0";
        const bool taken = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (taken) continue;
        auto* systemRef = new ModuleRef{state, name, false};
        if (sqlite3_create_module_v2(db, name.c_str(), SystemTableModule(), systemRef, DeleteModuleRef) != SQLITE_OK)
            fail(std::string("Cannot register Access system table on the SQLite connection: ") + sqlite3_errmsg(db),
                 name);
        state->Modules.push_back(name);
    }
    if (options.fileOnly) {
        state->Guarded = true;
        sqlite3_set_authorizer(db, Authorize, state.get());
    }
    return state;
}

}  // namespace jet::bridge
