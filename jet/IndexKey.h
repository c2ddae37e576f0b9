// Index keys as Access stores them in index pages: per key column a flag byte
// (value present / null, ascending or descending) followed by the value in a
// form whose byte order is the sort order. Text follows the General sort order
// (older and newer key codes; Access 97 keys for Jet 3 text); a character
// whose code this engine does not know is refused with a JetError rather than
// guessed, so no key is ever written that Access would sort differently.
#pragma once

#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Where a key is being made, for error messages.
struct KeyContext {
    std::string File;
    std::string Table;
    std::string Index;
};

// Appends the key part of one column value (flag byte and value bytes).
// Throws JetError ("... not supported yet; nothing was changed", naming
// column and index) for a type, collation or character without known codes.
void AppendColumnKey(std::vector<uint8_t>& key, const ColumnDef& column, bool ascending, const Value& value,
                     const KeyContext& context);

// The whole key of a row for an index: rowValues holds the row's values by
// column position (TableDef::Columns); only the index's columns are read.
std::vector<uint8_t> EncodeIndexKey(const TableDef& table, const IndexDef& index, const std::vector<Value>& rowValues,
                                    const KeyContext& context);

// The text part of an ascending key in the General order (newer: the codes of
// version byte 1), for comparing texts as an index orders them. Never refuses:
// characters no table covers sort after all others, by code point.
void AppendTextOrderKey(std::vector<uint8_t>& key, std::u32string_view text, bool newer);

// True when every key column has a type (and, for text, a collation) the
// encoder handles; single characters may still be refused.
bool IndexKeySupported(const TableDef& table, const IndexDef& index);

}  // namespace jet
