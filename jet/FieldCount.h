// The field count pass served without decoding: how many rows of a table hold
// a value in each column, from each row's null mask (and the fixed bytes of
// dates) in one pass over the table's pages, and the recognition of the
// statement that asks for one such count. Promises: every count equals what
// "SELECT COUNT(c) FROM t WHERE c IS NOT NULL" gives over fully decoded rows
// (a date the bridge cannot show, outside the years 1 to 9999, is NULL there
// and so not counted); text and long values are never read.
#pragma once

#include "jet/TableDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace jet {

class Database;

// Filled-row count per column of the table, in definition order.
std::vector<int64_t> CountFilledRows(Database& db, std::shared_ptr<const TableDef> def);

// True when sql is exactly "SELECT COUNT(column) FROM [main.]table WHERE
// column IS NOT NULL" (any letter case, names bare or quoted, an optional
// final ';'), naming this table and column.
bool IsFieldCountStatement(const std::string& sql, const std::string& table, const std::string& column);

// True when at least one statement of the connection is running and every
// running one is such a count statement on this table and column: the values
// of the column then serve only to be counted.
bool OnlyFieldCountRunning(sqlite3* db, const std::string& table, const std::string& column);

}  // namespace jet
