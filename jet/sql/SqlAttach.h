// Attaching an Access file to a SQLite connection and taking it off again:
// opens the file (recovering an unfinished write first), registers the
// collations, functions and table modules, declares the user tables (in
// "main", or outside any schema as eponymous modules) and, for a file-only connection, installs the guard on SQLite's catalogue.
// Promises: a failed attach leaves the connection as it was.
#pragma once

#include "jet/sql/SqlSessionState.h"

#include <memory>
#include <string>

struct sqlite3;

namespace jet::bridge {

// The state of a new session over the file at path, attached to db; throws
// JetError naming what failed (see SqlSession::Attach).
std::shared_ptr<State> AttachFile(sqlite3* db, const std::string& path, const AttachOptions& options);
// Removes the modules and declarations of a session from its connection.
void Detach(State& session);

// The name user table i of the session has on the connection: its prefix, if
// any, before the name (SqlTableName in SqlTypes.h).
std::string DeclaredName(const State& session, size_t i);
// Declares the session's user tables on its connection: virtual tables in
// "main", or for OutsideSchema one eponymous module each. The empty string on
// success, else the reason (nothing stays declared then; ConnectError holds
// the engine's error when reading a table failed, failedTable its name).
std::string DeclareUserTables(State& session, std::string* failedTable = nullptr);
// Takes the declarations of DeclareUserTables away again; the empty string on
// success, else SQLite's message.
std::string UndeclareUserTables(State& session);

}  // namespace jet::bridge
