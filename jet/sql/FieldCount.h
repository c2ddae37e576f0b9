// The field count pass served without decoding: how many rows of a table hold
// a value in each column, from each row's null mask (and the fixed bytes of
// dates) in one pass over the table's pages, optionally per value of one text
// column (the project), and the recognition of the statement that asks for one
// such count. Promises: every count equals what "SELECT COUNT(c) FROM t WHERE
// c IS NOT NULL [AND g = 'v']" gives over fully decoded rows (a date the bridge
// cannot show, outside the years 1 to 9999, is NULL there and so not counted);
// no other text and no long value is read.
#pragma once

#include "jet/TableDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace jet {

class Database;

// Filled-row counts per column of the table, in definition order. Without a
// group column, under the key ""; with one (a Text column), per CollationKey() of
// its value (Access97CollationKey() in Access 97 files), rows where it is NULL
// left out (they equal no value).
using FilledRowCounts = std::unordered_map<std::string, std::vector<int64_t>>;
FilledRowCounts CountFilledRows(Database& db, std::shared_ptr<const TableDef> def, int groupColumn = -1);

// The optional condition of a count statement: "AND Column = 'Value'".
struct CountCondition {
    std::string Column;
    std::string Value;  // the literal's text, quotes removed
};

// True when sql is exactly "SELECT COUNT(column) FROM [main.]table WHERE
// column IS NOT NULL", followed by " AND name = 'text'" exactly when condition
// is given (then filled in), in any letter case, names bare or quoted, with an
// optional final ';'; naming this table and column.
bool IsFieldCountStatement(const std::string& sql, const std::string& table, const std::string& column,
                           CountCondition* condition = nullptr);

// True when at least one statement of the connection is running and every
// running one is such a count statement on this table and column, with the
// given condition when there is one: the values of the column then serve only
// to be counted.
bool OnlyFieldCountRunning(sqlite3* db, const std::string& table, const std::string& column,
                           const CountCondition* condition = nullptr);

}  // namespace jet
