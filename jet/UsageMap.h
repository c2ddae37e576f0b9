// Usage maps: which pages a table, an index or a long-value column owns, and
// which pages are free. Two stored forms behind one interface: inline (start
// page plus a bitmap in the map row) and reference (a list of map pages, each
// a bitmap over its own range of pages). Reading checks every page against the
// file; editing keeps the map row's size, re-bases or converts an inline map
// that cannot reach a page, and never loses a set bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
class WriteTransaction;
struct Format;

class UsageMap {
public:
    enum class Kind : uint8_t { Inline = 0, Reference = 1 };

    // Reads the map found at a row pointer (row | page << 8). beyondTheFile:
    // bits of pages behind the end of the file are listed, not refused (the
    // database's map of free pages marks those).
    static UsageMap Read(const PageChannel& channel, const Format& format, uint32_t pointer,
                         const std::string& table, bool beyondTheFile = false);
    // The same through a write transaction: the statement's changed and new pages included.
    static UsageMap Read(const WriteTransaction& transaction, uint32_t pointer, const std::string& table,
                         bool beyondTheFile = false);

    Kind MapKind() const { return FKind; }
    // Owned pages in ascending order.
    const std::vector<uint32_t>& Pages() const { return FPages; }

private:
    Kind FKind = Kind::Inline;
    std::vector<uint32_t> FPages;
};

// Sets or clears the bit of one page in the map stored at pointer. An inline
// map whose window cannot reach the page moves its window when all its pages
// fit the new one, else it becomes a reference map (same row size, map pages
// allocated at the end of the file). Clearing a bit the map cannot reach does
// nothing. Throws JetError when the map is damaged or cannot cover the page.
void SetUsageMapBit(WriteTransaction& transaction, uint32_t pointer, uint32_t page, bool set,
                    const std::string& table);

}  // namespace jet
