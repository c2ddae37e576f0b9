// Enforced relationships between tables (the catalogue's MSysRelationships):
// a row may only refer to a key that exists, a referenced key may only go or
// change when no row refers to it, unless the relationship cascades the
// delete or the change to the referring rows, as Access does. Owns reading the
// relationships and carrying out their checks and cascades inside a write.
#pragma once

#include "jet/RowLocation.h"
#include "jet/Value.h"

#include <string>
#include <vector>

namespace jet {

class Database;
class WriteTransaction;
struct TableDef;

struct Relationship {
    std::string Name;
    std::string Table;                            // the referring table
    std::vector<std::string> Columns;             // its columns, in key order
    std::string ReferencedTable;
    std::vector<std::string> ReferencedColumns;   // the referenced key, same order
    bool Enforced = true;
    bool CascadeUpdate = false;
    bool CascadeDelete = false;
};

// The relationships of the file (empty when it has no MSysRelationships).
std::vector<Relationship> ReadRelationships(Database& db);

// Before a row of `table` changes: changed columns that refer to another table
// must name an existing key (a NULL in any of them refers to nothing); a
// changed key that other rows refer to is carried to them when the
// relationship cascades updates, else refused. `values` holds the new values
// of the changed columns by position. Throws JetError naming the relationship.
void BeforeRowChange(WriteTransaction& transaction, const std::vector<Relationship>& relationships,
                     const TableDef& table, const RowLocation& row, const std::vector<Value>& values,
                     const std::vector<bool>& changed);

// Before a new row of `table` is stored (values by position, every column):
// its referring columns must name an existing key, as for a change.
void BeforeRowInsert(WriteTransaction& transaction, const std::vector<Relationship>& relationships,
                     const TableDef& table, const std::vector<Value>& values);

// Before a row of `table` is deleted: rows referring to it are deleted first
// when the relationship cascades deletes, else the delete is refused.
void BeforeRowDelete(WriteTransaction& transaction, const std::vector<Relationship>& relationships,
                     const TableDef& table, const RowLocation& row);

}  // namespace jet
