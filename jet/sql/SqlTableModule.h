// The table cursor: the SQLite module behind every table of an Access file,
// one for the user tables of a session (declared in "main") and one eponymous
// module per system table (usable by name, never listed). Owns the virtual
// tables and their cursors; reads through TableReader, writes INSERT, UPDATE
// and DELETE into the session's pending transaction (SqlTransaction.h).
#pragma once

#include "jet/sql/SqlSessionState.h"

#include <memory>
#include <string>

struct sqlite3_module;

namespace jet::bridge {

// Client data of a module: the session state, and for an eponymous module the
// system table it stands for.
struct ModuleRef {
    std::shared_ptr<State> Session;
    std::string Table;  // empty for the module of the user tables
    bool Main = false;  // the session's first module: its end tells the connection closed

    ~ModuleRef() {
        if (Main && !Session->Internal) Session->ConnectionGone = true;
    }
};

// The module of a session's user tables (argument: the table's index in
// State::UserTables) and the eponymous module of a system table.
const sqlite3_module* UserTableModule();
const sqlite3_module* SystemTableModule();
// Frees a ModuleRef: the destructor SQLite calls for a module's client data.
void DeleteModuleRef(void* ref);

}  // namespace jet::bridge
