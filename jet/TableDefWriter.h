// Table definitions (Jet 3, Jet 4, ACE) made and changed as Access does: new tables
// with their usage maps, index roots and catalogue row; columns added and
// dropped; indexes added and removed; tables removed with their pages freed.
// A dropped column's descriptor and name leave the definition; the other
// columns keep their numbers, offsets and variable indexes, and the definition
// keeps its count of variable slots and its highest column count, so rows
// already stored read as before (their bytes of the dropped column stay until
// the file is compacted), the shape Access leaves. Added columns come behind
// every column and variable slot the table ever had. Jet 3 definitions take
// Access 97's layout, with names as code page 1252 bytes.
#pragma once

#include "jet/SqlStatement.h"

#include <string>
#include <vector>

namespace jet {

class WriteTransaction;

// How CreateTable makes a table beyond its columns and indexes. The defaults
// make a user table; the new-file builder (NewDatabase) makes the engine's
// system tables with the others.
struct NewTableOptions {
    uint32_t DefinitionPage = 0;  // a reserved page for the definition; 0: a new page
    bool SystemTable = false;     // marked a system table; its primary key is unique only, as Access keeps them
    bool CatalogRow = true;       // the table's row goes into MSysObjects
    uint32_t CatalogFlags = 0;    // the Flags of that row
    uint16_t SortOrder = 0;       // sort order of text columns; 0: that of MSysObjects' text columns
    bool CompressText = true;     // text and memo columns marked for compressed Unicode (Access's own tables are not)
};

// Creates a table as Access does: its definition page, the usage maps of its
// data pages, an index tree per index (constraints and PRIMARY KEY / UNIQUE
// columns) and its row in the catalogue. Throws JetError, before anything is
// written, for an unknown column type, a name used twice, a size out of range
// or an index naming an unknown column.
void CreateTable(WriteTransaction& transaction, const std::string& table, const std::vector<ColumnSpec>& columns,
                 const std::vector<IndexSpec>& indexes, const NewTableOptions& options = {});

// Adds columns to an existing table (rows already stored read them as NULL).
// Throws JetError for a name the table has already or an unknown type.
void AddColumns(WriteTransaction& transaction, const std::string& table, const std::vector<ColumnSpec>& columns);

// Adds an index to a table and fills it from the rows stored. Throws
// JetError, before anything is written, for a name the table uses already, an
// unknown or memo/OLE column, a second primary key, or rows whose keys break
// the index's rules (duplicates in a unique index, NULL where NULL is disallowed).
void CreateIndex(WriteTransaction& transaction, const std::string& table, const IndexSpec& index);

// Removes an index; its pages go back to the database's free pages. An index
// of a relationship is refused.
void DropIndex(WriteTransaction& transaction, const std::string& table, const std::string& index);

// Removes a table: its catalogue row goes, its definition, data, index and
// long-value pages are given back to the database's free pages.
void DropTable(WriteTransaction& transaction, const std::string& table);

// Drops the named columns (case-insensitive) of a table. Throws JetError,
// before anything is written, for an unknown table or column, a column named
// twice, a column that is part of an index (the message names the index) or
// the last column of a table.
void DropColumns(WriteTransaction& transaction, const std::string& table, const std::vector<std::string>& columns);

}  // namespace jet
