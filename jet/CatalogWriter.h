// New rows of the catalogue (MSysObjects) and of the rights table (MSysACEs):
// the row of a new table with the owner and rights Access gives one, and the
// rows a new file's first objects get. Rows go in through the ordinary row
// writer inside the caller's transaction; every refusal is a JetError before
// anything is written.
#pragma once

#include "jet/RowLocation.h"
#include "jet/Value.h"

#include <cstdint>
#include <string>

namespace jet {

class WriteTransaction;
struct TableDef;

// A catalogue row: the columns below, the others NULL. Owner and Properties
// (LvProp) stay NULL when not given; a column the catalogue lacks is left out.
struct NewCatalogRow {
    int32_t Id = 0;
    int32_t ParentId = 0;
    std::string Name;
    int16_t Type = 0;           // CatalogType* (Catalog.h)
    double Created = 0;         // DateCreate and DateUpdate: days since 30.12.1899
    uint32_t Flags = 0;
    Value Owner = Value::Null();       // stored security id
    Value Properties = Value::Null();  // property blob
};
void InsertCatalogRow(WriteTransaction& transaction, const NewCatalogRow& row);

// One rights row (MSysACEs): `sid` holds `acm` on `object`.
void InsertRight(WriteTransaction& transaction, const TableDef& aces, int32_t object, const Value& sid,
                 const Value& acm, const Value& inheritable);

// The catalogue row of a new table (created now, under the tables' container)
// with the owner of the file's other user tables; a user table (flags 0) also
// gets their rights, or what the container hands down.
void AddCatalogRow(WriteTransaction& transaction, const std::string& table, uint32_t definitionPage, uint32_t flags);

// The catalogue row of a table (type table, by its id); false when there is none.
bool FindCatalogRow(WriteTransaction& transaction, int32_t id, RowLocation* where);

}  // namespace jet
