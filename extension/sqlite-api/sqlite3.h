// Compiled into the loadable extension only: the engine's sources include
// <sqlite3.h> and call sqlite3_* by name; inside an extension those calls must
// reach the SQLite that loaded it, through the routine table the entry point
// receives. This header, found before the system's, turns every such call into
// a call through that table (sqlite3ext.h), without a change to the sources.
#pragma once

#include_next <sqlite3.h>
#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3
