// Usage maps: which pages a table (or index) owns. Two stored forms behind
// one reader: inline (start page plus a bitmap in the map row) and reference
// (a list of map pages, each a bitmap over its own range of pages). A page
// beyond the file (truncated file) or a map page listed twice is a JetError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
struct Format;

class UsageMap {
public:
    enum class Kind : uint8_t { Inline = 0, Reference = 1 };

    // Reads the map found at a row pointer (row | page << 8).
    static UsageMap Read(const PageChannel& channel, const Format& format, uint32_t pointer,
                         const std::string& table);

    Kind MapKind() const { return FKind; }
    // Owned pages in ascending order.
    const std::vector<uint32_t>& Pages() const { return FPages; }

private:
    Kind FKind = Kind::Inline;
    std::vector<uint32_t> FPages;
};

}  // namespace jet
