// The stored properties of tables and columns (the catalogue's property
// blobs): Required, AllowZeroLength, Expression and the rest, by object. Owns
// the parsing of the blob format of Jet 4 / ACE; a blob of another form, or a
// damaged one, yields no properties rather than an error (reading must go on).
#pragma once

#include "jet/Value.h"

#include <map>
#include <string>
#include <vector>

namespace jet {

class Database;

// One object's properties: name -> value (names compared without case).
struct PropertySet {
    std::map<std::string, Value> Values;  // key: the name in lower case
    const Value* Find(const std::string& name) const;
    // A Yes/No property; fallback when it is not set.
    bool Flag(const std::string& name, bool fallback) const;
};

// The properties of a table: the table's own (key "") and each column's
// (key: column name in lower case).
struct TableProperties {
    std::map<std::string, PropertySet> Objects;
    const PropertySet* Column(const std::string& name) const;
};

// Parses a property blob ("MR2" form); anything else gives an empty result.
TableProperties ParseProperties(const std::vector<uint8_t>& blob);

// The properties stored for a table in the catalogue (empty when it has none).
TableProperties ReadTableProperties(Database& db, const std::string& table);

}  // namespace jet
