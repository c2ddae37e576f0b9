// The Access file providers "Microsoft.Jet.OLEDB.4.0" and
// "Microsoft.ACE.OLEDB.<n>.0" (n from 12): a Qt SQLite connection on an
// in-memory database to which our Access engine attaches the file named by
// "Data Source" ("Mode=Read" attaches it read-only). Every parameterless
// statement is offered to the engine first; the rest runs as SQLite SQL over
// the engine's tables.
#pragma once

#include <QString>

// Registers both provider names (see ADOProviders.h).
void RegisterAccessProviders();

// True for "Microsoft.Jet.OLEDB.4.0" and "Microsoft.ACE.OLEDB.12.0" or a later
// ACE version (case-insensitive).
bool IsAccessProviderName(const QString& AName);

// Creates the new, empty Access file a connection string names ("Data
// Source"): an Access 2000 database (.mdb, Jet 4) for the Jet provider, an
// Access 2007 one (.accdb, ACE 12) for an ACE provider. A path that exists
// already (a file, a link, anything) is refused and left alone; raises
// EGeneralDBError naming the file and the reason.
void CreateAccessDatabase(const QString& AConnection);
