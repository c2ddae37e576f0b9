// Changes to a table definition (Jet 4 / ACE): dropping columns, as Access
// does it. The column's descriptor and name leave the definition; the other
// columns keep numbers, offsets and variable indexes, the definition keeps its
// count of variable slots and its highest column count, so stored rows read as
// before (the dropped column's bytes stay until the file is compacted).
#pragma once

#include <string>
#include <vector>

namespace jet {

class WriteTransaction;

// Drops the named columns (case-insensitive) of a table. Throws JetError,
// before anything is written, for an unknown table or column, a column named
// twice, a column that is part of an index (the message names the index) or
// the last column of a table.
void DropColumns(WriteTransaction& transaction, const std::string& table, const std::vector<std::string>& columns);

}  // namespace jet
