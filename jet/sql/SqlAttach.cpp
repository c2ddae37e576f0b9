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
#include <cctype>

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
            if (SameName(DeclaredName(session, i), table)) return SQLITE_OK;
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

std::string DeclaredName(const State& session, size_t i) {
    if (!session.Prefix.empty()) return session.Prefix + "_" + session.UserTables.at(i);
    return SqlTableName(session.UserTables, i);
}

namespace {

// Whether a table or view of that name is reachable on the connection.
bool NameTaken(sqlite3* db, const std::string& name) {
    sqlite3_stmt* probe = nullptr;
    const std::string sql = "SELECT 1 FROM " + QuoteIdentifier(name) + " LIMIT 0";
    const bool taken = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return taken;
}

// One eponymous module per user table. Module registrations are no part of
// any transaction, so a rollback by the client leaves them in place.
std::string DeclareOutsideSchema(State& session, std::string* failedTable) {
    for (size_t i = 0; i < session.UserTables.size(); ++i) {
        const std::string name = DeclaredName(session, i);
        if (NameTaken(session.Db, name)) {
            UndeclareUserTables(session);
            return "the name '" + name +
                   "' is taken on this connection already (a table of the database or of another attached "
                   "Access file); attach the file with a prefix of its own";
        }
        auto* ref = new ModuleRef{session.shared_from_this(), session.UserTables[i], false};
        if (sqlite3_create_module_v2(session.Db, name.c_str(), SystemTableModule(), ref, DeleteModuleRef) !=
            SQLITE_OK) {
            const std::string error = sqlite3_errmsg(session.Db);
            UndeclareUserTables(session);
            return error;
        }
        session.TableModules.push_back(name);
        // Reading the definition now, so a table the engine cannot read fails
        // the attach instead of the first statement on it.
        if (!NameTaken(session.Db, name)) {
            if (failedTable) *failedTable = session.UserTables[i];
            const std::string error = sqlite3_errmsg(session.Db);
            UndeclareUserTables(session);
            return error;
        }
    }
    return {};
}

}  // namespace

std::string DeclareUserTables(State& session, std::string* failedTable) {
    if (session.OutsideSchema) return DeclareOutsideSchema(session, failedTable);
    if (session.UserTables.empty()) return {};
    const bool internal = session.Internal;
    session.Internal = true;
    std::string error = Exec(session.Db, "SAVEPOINT jet_attach");
    if (!error.empty()) {
        session.Internal = internal;
        return error;
    }
    for (size_t i = 0; i < session.UserTables.size() && error.empty(); ++i) {
        error = Exec(session.Db, "CREATE VIRTUAL TABLE main." + QuoteIdentifier(DeclaredName(session, i)) + " USING " +
                                     session.ModuleName + "(" + std::to_string(i) + ")");
        if (!error.empty() && failedTable) *failedTable = session.UserTables[i];
    }
    if (error.empty()) error = Exec(session.Db, "RELEASE jet_attach");
    if (!error.empty()) {
        Exec(session.Db, "ROLLBACK TO jet_attach");
        Exec(session.Db, "RELEASE jet_attach");
    }
    session.Internal = internal;
    return error;
}

std::string UndeclareUserTables(State& session) {
    if (session.OutsideSchema) {
        for (const auto& name : session.TableModules) {
            sqlite3_create_module_v2(session.Db, name.c_str(), nullptr, nullptr, nullptr);
            session.Modules.erase(std::remove(session.Modules.begin(), session.Modules.end(), name),
                                  session.Modules.end());
        }
        session.TableModules.clear();
        return {};
    }
    const bool internal = session.Internal;
    session.Internal = true;
    std::string error;
    for (size_t i = 0; i < session.UserTables.size() && error.empty(); ++i)
        error = Exec(session.Db, "DROP TABLE IF EXISTS main." + QuoteIdentifier(DeclaredName(session, i)));
    session.Internal = internal;
    return error;
}

// Removes the modules and declarations of a session from its connection.
void Detach(State& session) {
    if (session.ConnectionGone || !session.Db) return;
    if (session.Guarded) sqlite3_set_authorizer(session.Db, nullptr, nullptr);
    session.Internal = true;
    if (session.OutsideSchema)
        UndeclareUserTables(session);
    else if (!session.UserTables.empty() && Exec(session.Db, "SAVEPOINT jet_detach").empty()) {
        if (!UndeclareUserTables(session).empty() || !Exec(session.Db, "RELEASE jet_detach").empty()) {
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
    state->OutsideSchema = options.outsideSchema;
    state->Prefix = options.prefix;
    if (!std::all_of(options.prefix.begin(), options.prefix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        throw JetError("The prefix for the table names may hold only letters, digits and '_': '" + options.prefix + "'",
                       ErrorContext{path, {}, {}, -1});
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

    std::string failedTable;
    const std::string error = DeclareUserTables(*state, &failedTable);
    if (!error.empty()) {
        state->UserTables.clear();  // nothing stays declared after a failure
        if (state->ConnectError) {
            const JetError cause = *state->ConnectError;
            Detach(*state);
            throw JetError("Cannot read Access table '" + failedTable + "': " + cause.Description(), cause.Context());
        }
        if (failedTable.empty()) fail("Cannot declare the Access tables on the SQLite connection: " + error, {});
        fail("Cannot declare Access table '" + failedTable + "' on the SQLite connection: " + error, failedTable);
    }
    // System tables: one eponymous module each, unless the name is taken
    // already (a table of the connection, or another session's module).
    for (const auto& name : state->SystemTables) {
        if (NameTaken(db, name)) continue;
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
