// Attaching an Access file to a SQLite connection and taking it off again:
// opens the file (recovering an unfinished write first), registers the
// collations, functions and table modules, declares the user tables in "main"
// and, for a file-only connection, installs the guard on SQLite's catalogue.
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

}  // namespace jet::bridge
