// Finding rows through a table's own index: a descent of the index tree from
// its root to the first leaf entry whose key starts with the keys looked for,
// then along the leaves while the entries do. Reads pages as the file's
// readers see them (pending pages of a write included); changes nothing.
#pragma once

#include "jet/RowLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
struct Format;
struct IndexDef;

// The rows whose entries in the index start with `prefix` (the keys of the
// index's first columns, as AppendColumnKey makes them), in index order.
// Throws JetError for a damaged tree (a loop, a tree deeper than Access
// makes, a page outside the file).
std::vector<RowLocation> RowsWithKeyPrefix(const PageChannel& channel, const Format& format, const IndexDef& index,
                                           const std::vector<uint8_t>& prefix, const std::string& table);

}  // namespace jet
