// The loadable extension's functions and the sessions they attach: one
// Connection object per SQLite connection holds the attached files and goes
// away with the connection. Promises: nothing is ever written into a schema
// of the client's database (the tables are eponymous, listed by jet_tables),
// nothing is declared when jet_attach fails, and every failure reaches the
// client as an SQLite error carrying the engine's text.
#include "extension/JetExtension.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "jet/sql/AccessFunctions.h"
#include "jet/JetError.h"
#include "jet/sql/SqlBridge.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/Verify.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The files attached on one connection, in the order they were attached.
struct Connection {
    sqlite3* Db = nullptr;
    std::vector<std::unique_ptr<jet::SqlSession>> Sessions;
};

// SQLite frees the function data while it closes the connection, when the
// connection may no longer run statements: the sessions let go of it untouched.
void CloseConnection(void* data) {
    auto* connection = static_cast<Connection*>(data);
    for (auto& session : connection->Sessions) session->ConnectionClosing();
    delete connection;
}

std::string TextArgument(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_value_bytes(value))) : std::string();
}

std::vector<std::unique_ptr<jet::SqlSession>>::iterator FindSession(Connection& connection, const std::string& path) {
    for (auto it = connection.Sessions.begin(); it != connection.Sessions.end(); ++it)
        if ((*it)->Path() == path) return it;
    return connection.Sessions.end();
}

// Runs a function body; any exception becomes the statement's error.
template <typename Body>
void Guarded(sqlite3_context* context, Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// The connection's busy timeout in milliseconds (0 when none is set).
int BusyTimeout(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int timeout = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        timeout = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return timeout;
}

// jet_attach(path [, mode [, prefix]]): the file's user tables become
// eponymous tables of the connection, so nothing is written into any schema
// and a savepoint the client rolls back (as GUI clients do around every
// statement) does not take them away again.
void Attach(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Guarded(context, [&] {
        auto& connection = *static_cast<Connection*>(sqlite3_user_data(context));
        const std::string path = TextArgument(argv[0]);
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || path.empty())
            throw std::invalid_argument("jet_attach: the path of an Access file (.mdb, .accdb) is missing");
        const bool modeGiven = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL;
        const std::string mode = modeGiven ? TextArgument(argv[1]) : "r";
        jet::AttachOptions options;
        options.outsideSchema = true;
        if (mode == "rw")
            options.readOnly = false;
        else if (mode != "r")
            throw std::invalid_argument("jet_attach: unknown mode '" + mode + "' (use 'r' to read or 'rw' to write): " +
                                        path);
        if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
            options.prefix = TextArgument(argv[2]);
            if (options.prefix.empty())
                throw std::invalid_argument("jet_attach: the prefix is empty; give one such as 'a' for a_table: " + path);
        }
        if (FindSession(connection, path) != connection.Sessions.end())
            throw std::invalid_argument("jet_attach: this Access file is attached already (jet_detach it first): " +
                                        path);
        // The connection's own busy timeout (PRAGMA busy_timeout, the shell's
        // .timeout) applies to the Access file too; without one, the engine's.
        if (const int timeout = BusyTimeout(connection.Db); timeout > 0) options.busyTimeoutMs = timeout;
        auto session = jet::SqlSession::Attach(connection.Db, path, options);
        const auto tables = session->TableNames(false).size();
        connection.Sessions.push_back(std::move(session));
        sqlite3_result_int64(context, sqlite3_int64(tables));
    });
}

void Detach(sqlite3_context* context, int, sqlite3_value** argv) {
    Guarded(context, [&] {
        auto& connection = *static_cast<Connection*>(sqlite3_user_data(context));
        const std::string path = TextArgument(argv[0]);
        auto it = FindSession(connection, path);
        if (it == connection.Sessions.end())
            throw std::invalid_argument("jet_detach: this Access file is not attached: " + path);
        const auto tables = (*it)->TableNames(false).size();
        connection.Sessions.erase(it);
        sqlite3_result_int64(context, sqlite3_int64(tables));
    });
}

void Exec(sqlite3_context* context, int, sqlite3_value** argv) {
    Guarded(context, [&] {
        auto& connection = *static_cast<Connection*>(sqlite3_user_data(context));
        const std::string sql = TextArgument(argv[0]);
        for (auto& session : connection.Sessions) {
            long long rows = 0;
            if (session->TryExecuteNative(sql, &rows)) {
                sqlite3_result_int64(context, rows);
                return;
            }
        }
        throw std::invalid_argument(
            "jet_exec: no attached Access file carries out this statement itself; run it as a statement of its own: " +
            sql);
    });
}

// ---------------------------------------------------------------------------
// jet_verify(path): an eponymous virtual table, one row per problem found.

enum VerifyColumn { ProblemColumn = 0, PathColumn = 1 };

// The cursor of both listing tables (jet_verify, jet_tables): rows of texts
// made whole by xFilter; a column past a row's end (a hidden argument) is NULL.
struct TextRowsCursor {
    sqlite3_vtab_cursor Base{};  // must come first
    std::vector<std::vector<std::string>> Rows;
    size_t Row = 0;
};

int TextRowsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new TextRowsCursor)->Base;
    return SQLITE_OK;
}

int TextRowsClose(sqlite3_vtab_cursor* base) {
    delete reinterpret_cast<TextRowsCursor*>(base);
    return SQLITE_OK;
}

int TextRowsNext(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<TextRowsCursor*>(base)->Row;
    return SQLITE_OK;
}

int TextRowsEof(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<TextRowsCursor*>(base);
    return cursor->Row >= cursor->Rows.size() ? 1 : 0;
}

int TextRowsColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto* cursor = reinterpret_cast<TextRowsCursor*>(base);
    const auto& row = cursor->Rows[cursor->Row];
    if (size_t(column) < row.size())
        sqlite3_result_text(context, row[size_t(column)].data(), int(row[size_t(column)].size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int TextRowsRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = sqlite3_int64(reinterpret_cast<TextRowsCursor*>(base)->Row);
    return SQLITE_OK;
}

// A read-only eponymous module over TextRowsCursor.
sqlite3_module TextRowsModule(int (*connect)(sqlite3*, void*, int, const char* const*, sqlite3_vtab**, char**),
                              int (*disconnect)(sqlite3_vtab*), int (*bestIndex)(sqlite3_vtab*, sqlite3_index_info*),
                              int (*filter)(sqlite3_vtab_cursor*, int, const char*, int, sqlite3_value**)) {
    sqlite3_module module{};
    module.xConnect = connect;  // no xCreate: usable only by its name
    module.xBestIndex = bestIndex;
    module.xDisconnect = disconnect;
    module.xDestroy = disconnect;
    module.xOpen = TextRowsOpen;
    module.xClose = TextRowsClose;
    module.xFilter = filter;
    module.xNext = TextRowsNext;
    module.xEof = TextRowsEof;
    module.xColumn = TextRowsColumn;
    module.xRowid = TextRowsRowid;
    return module;
}

int VerifyConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(problem TEXT, path HIDDEN)");
    if (rc != SQLITE_OK) return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    *out = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*out) return SQLITE_NOMEM;
    **out = sqlite3_vtab{};
    return SQLITE_OK;
}

int VerifyDisconnect(sqlite3_vtab* vtab) {
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Only a plan with the path given can run.
int VerifyBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn == PathColumn && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!constraint.usable) return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1000;
            return SQLITE_OK;
        }
    }
    info->idxNum = 0;
    info->estimatedCost = 1e12;
    return SQLITE_OK;
}

void SetVtabError(sqlite3_vtab* vtab, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

int VerifyFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<TextRowsCursor*>(base);
    cursor->Rows.clear();
    cursor->Row = 0;
    if (idxNum != 1 || argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        SetVtabError(base->pVtab, "jet_verify: the path of an Access file is missing, as in jet_verify('/path/file.mdb')");
        return SQLITE_ERROR;
    }
    try {
        for (auto& problem : jet::VerifyDatabase(TextArgument(argv[0])).Problems) cursor->Rows.push_back({std::move(problem)});
        return SQLITE_OK;
    } catch (const std::exception& e) {
        SetVtabError(base->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

// ---------------------------------------------------------------------------
// jet_tables: an eponymous virtual table listing the tables of every attached
// file, as sqlite_schema would if they were declared there.

struct TablesVtab {
    sqlite3_vtab Base{};  // must come first
    Connection* Owner = nullptr;
};

int TablesConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(name TEXT, access_table TEXT, path TEXT)");
    if (rc != SQLITE_OK) return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto* vtab = new TablesVtab;
    vtab->Owner = static_cast<Connection*>(aux);
    *out = &vtab->Base;
    return SQLITE_OK;
}

int TablesDisconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<TablesVtab*>(vtab);
    return SQLITE_OK;
}

int TablesBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 100;
    return SQLITE_OK;
}

int TablesFilter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    auto* cursor = reinterpret_cast<TextRowsCursor*>(base);  // rows: name, access_table, path
    cursor->Rows.clear();
    cursor->Row = 0;
    for (const auto& session : reinterpret_cast<TablesVtab*>(base->pVtab)->Owner->Sessions) {
        const auto names = session->SqlNames();
        const auto tables = session->TableNames(false);
        for (size_t i = 0; i < names.size() && i < tables.size(); ++i)
            cursor->Rows.push_back({names[i], tables[i], session->Path()});
    }
    return SQLITE_OK;
}

const sqlite3_module TablesModule = TextRowsModule(TablesConnect, TablesDisconnect, TablesBestIndex, TablesFilter);

const sqlite3_module VerifyModule = TextRowsModule(VerifyConnect, VerifyDisconnect, VerifyBestIndex, VerifyFilter);

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_swjet_init(sqlite3* db, char** error,
                                                                          const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    // The text collation and the Access functions now, while no statement
    // runs: SQLite would not let jet_attach replace built-in ones later.
    int rc = jet::RegisterAccessCollation(db);
    if (rc == SQLITE_OK) rc = jet::RegisterAccessFunctions(db);
    if (rc != SQLITE_OK) {
        if (error) *error = sqlite3_mprintf("swjet: cannot register its functions: %s", sqlite3_errmsg(db));
        return rc;
    }
    auto* connection = new Connection{db, {}};
    // jet_attach owns the connection object; the others only share it.
    rc = sqlite3_create_function_v2(db, "jet_attach", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection, Attach,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "jet_attach", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection, Attach,
                                        nullptr, nullptr, CloseConnection);
    else
        delete connection;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "jet_attach", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection, Attach,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "jet_detach", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection, Detach,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "jet_exec", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection, Exec, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_module_v2(db, "jet_verify", &VerifyModule, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_module_v2(db, "jet_tables", &TablesModule, connection, nullptr);
    if (rc != SQLITE_OK && error) *error = sqlite3_mprintf("swjet: cannot register its functions: %s", sqlite3_errmsg(db));
    return rc;
}
