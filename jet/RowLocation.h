// Where a row lives: the data page and the row's number in that page's row
// offsets table. Stable as long as the row is not deleted or moved; the key
// for re-reading, updating and deleting a row.
#pragma once

#include <cstdint>

namespace jet {

struct RowLocation {
    uint32_t Page = 0;  // data page number
    uint16_t Row = 0;   // index into the page's row offsets table

    bool operator==(const RowLocation& other) const = default;
    bool operator<(const RowLocation& other) const {
        return Page != other.Page ? Page < other.Page : Row < other.Row;
    }
    // Packs page and row into one integer (page << 8 | row), e.g. as a SQL row id.
    int64_t Packed() const { return (int64_t(Page) << 8) | Row; }
    static RowLocation FromPacked(int64_t packed) {
        return RowLocation{uint32_t(packed >> 8), uint16_t(packed & 0xFF)};
    }
};

}  // namespace jet
