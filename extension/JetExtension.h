// The entry point of libswjet.so, the Access engine as a loadable SQLite
// extension. Loading it (`.load libswjet` in the sqlite3 shell,
// load_extension in any other client) adds to the connection:
//   jet_attach(path [, mode])  declares every user table of the Access file as
//                              a table of "main"; mode 'r' (default) reads
//                              only, 'rw' lets UPDATE and DELETE change the
//                              file; returns the number of tables declared
//   jet_detach(path)           removes the declarations again
//   jet_exec(statement)        a statement the engine carries out itself
//                              (ALTER TABLE t DROP COLUMN c); returns the rows
//                              affected
//   jet_verify(path)           table-valued: one row (problem) per finding of
//                              the consistency checker, none for a sound file
// Every engine error reaches the client as an SQLite error with its text.
#pragma once

struct sqlite3;
struct sqlite3_api_routines;

extern "C" int sqlite3_swjet_init(sqlite3* db, char** error, const sqlite3_api_routines* api);
