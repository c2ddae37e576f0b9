// Consistency of a database's page bookkeeping: every page a table's usage
// map lists is a data page of that table, every page a memo/OLE column's map
// lists is a long-value page, free-space maps list only owned pages, no page
// has two owners, and no owned page is listed free in the database's map of
// free pages (when that map has a form the engine reads). Read-only; one line
// per finding.
#pragma once

#include <string>
#include <vector>

namespace jet {

class Database;

std::vector<std::string> CheckPageSpace(Database& database);

}  // namespace jet
