// Reads a table definition from its page chain: header counts, column
// descriptors and names, physical and logical index descriptors and names.
// A chain that loops, leaves the file or ends too early is a JetError naming
// the table and page; nothing is guessed.
#pragma once

#include "jet/TableDef.h"

#include <cstdint>
#include <string>

namespace jet {

class PageChannel;
struct Format;

// codePage: text code page for Jet 3 names (ignored for Unicode formats).
TableDef ReadTableDef(const PageChannel& channel, const Format& format, uint32_t firstPage, const std::string& name,
                      uint16_t codePage);

}  // namespace jet
