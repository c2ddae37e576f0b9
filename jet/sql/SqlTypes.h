// How Access values and columns look on the SQLite side: the declared type
// and collation of each column kind (the table's CREATE TABLE for SQLite),
// the class an equality filter compares a column's values in, and a Value
// as an SQLite result and back. Owns the mapping SqlBridge.h describes; no
// state.
#pragma once

#include "jet/TableDef.h"
#include "jet/Value.h"

#include <string>
#include <vector>

struct sqlite3_context;
struct sqlite3_value;

namespace jet {

// A name in double quotes, inner quotes doubled.
std::string QuoteIdentifier(const std::string& name);

// The name the table tables[i] is declared under in SQLite: its own, except
// for names SQLite keeps for itself ("sqlite_..." in any case), which Access
// allows: "access_" goes before those, once more while another of the tables
// has that name.
std::string SqlTableName(const std::vector<std::string>& tables, size_t i);

// How a column's values compare, for the equality pre-filter.
enum class ValueClass { None, Number, Text };
ValueClass ClassOf(const ColumnDef& column);

// The declared type of a column: names the access layer maps to its field
// kinds, each with the affinity that keeps SQLite's comparisons right (every
// text type contains "CHAR" or "TEXT", so text keeps text affinity), text in
// the order of its file's indexes (jet3: the Access 97 order).
std::string DeclaredType(const ColumnDef& column, bool jet3);
// The CREATE TABLE statement that declares a table's virtual table.
std::string TableSchema(const TableDef& def, bool jet3);

// A value as the result of a column (dates as their text, NULL when they have none).
void ResultValue(sqlite3_context* context, const Value& value);
// An SQLite value as a Value (integer, real, text, blob or null).
Value ValueOf(sqlite3_value* value);

}  // namespace jet
