// Reading a row by its pointer: the row offsets table of a data page, the
// bounds of one row, its deleted / overflow flags, and the pointer form
// (row number in the low byte, page in the upper three) used by usage maps,
// long values and overflow rows. Bounds are checked; damage is a JetError.
#pragma once

#include "jet/RowLocation.h"

#include <cstdint>
#include <string>

namespace jet {

class PageChannel;
struct Format;

// Decodes a stored 4-byte pointer (row | page << 8).
inline RowLocation PointerToLocation(uint32_t pointer) {
    return RowLocation{pointer >> 8, uint16_t(pointer & 0xFF)};
}

struct RowSlot {
    const uint8_t* Data = nullptr;  // first byte of the row
    uint32_t Size = 0;              // bytes of the row
    bool Deleted = false;
    bool Overflow = false;          // the row holds a pointer to the real row
};

// Rows on a data page; throws when the page is no data page.
uint16_t RowCountOnPage(const PageChannel& channel, const Format& format, uint32_t page, const std::string& table);

// One row slot of a data page; throws when the page or row is out of bounds.
// A deleted row has no bytes unless evenIfDeleted is set: overflow rows are
// kept flagged deleted on their page and are only reached through their pointer.
RowSlot ReadRowSlot(const PageChannel& channel, const Format& format, const RowLocation& location,
                    const std::string& table, bool evenIfDeleted = false);

// The bytes of a row reached through a pointer (usage maps, long values):
// checks bounds, page type, and that the row is not deleted.
RowSlot ReadPointedRow(const PageChannel& channel, const Format& format, const RowLocation& location,
                       const std::string& table, const char* what);

}  // namespace jet
