// Row changes on data pages (Jet 3, Jet 4, ACE): deleting a row (flagged deleted,
// its index entries and long values removed, the table's row count lowered)
// and updating columns of a row (rewritten in place when the page has room,
// otherwise moved behind an overflow pointer to another page of the table with
// room, or to a page added to the file, as Access does; index entries follow
// the changed keys). Memo/OLE values stay inline when short, else go to
// long-value pages; a row stored before columns were added takes the current
// layout. Every refusal (unsupported type, value too long, unique key taken)
// is a JetError thrown before the statement's pages are written.
#pragma once

#include "jet/RowLocation.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <map>
#include <vector>

namespace jet {

class WriteTransaction;

void DeleteRow(WriteTransaction& transaction, const TableDef& table, const RowLocation& row);

// changes: column position (TableDef::Columns) -> new value.
void UpdateRow(WriteTransaction& transaction, const TableDef& table, const RowLocation& row,
               const std::map<int, Value>& changes);

// Rows stored before the table's first variable column was added carry no
// variable part, which Access reads but other readers do not: these rows are
// stored again in the table's current layout (column count, fixed area, an
// empty variable part), their values unchanged. `table` is the definition
// after the change; rows that do not fit their page move behind a pointer.
void WidenStoredRows(WriteTransaction& transaction, const TableDef& table, const std::vector<RowLocation>& rows);

// Inserts a row: values by column position (TableDef::Columns); a column left
// out is NULL, a Yes/No column false, an AutoNumber column (Long increment)
// takes the table's next number and a Replication ID column a new GUID. A
// value given for a Long AutoNumber column raises the counter past it. The row
// goes onto a data page of the table with room (a new page when none has
// any), long memo/OLE values onto long-value pages, an entry into every index.
// Refused with a JetError naming the column before anything is written: NULL
// in a required column, a value that does not convert or fit, a key already
// in a unique index, a column type the engine does not write.
RowLocation InsertRow(WriteTransaction& transaction, const TableDef& table, const std::map<int, Value>& values);

// The values of a row as the transaction holds it (overflow pointer followed),
// by column position; only `positions` are decoded, the others stay NULL.
std::vector<Value> ReadRowValues(WriteTransaction& transaction, const TableDef& table, const RowLocation& row,
                                 const std::vector<int>& positions);

}  // namespace jet
