// The rows of one data or long-value page as a list that can be edited and
// written back: the row offsets table with its flags, each row's bytes, the
// free-space field. Writing lays the rows out again from the end of the page
// (compaction), so the bytes of deleted rows are given back to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jet {

struct Format;

struct PageRows {
    std::vector<uint16_t> Raw;                 // row offsets table entries (flags kept)
    std::vector<std::vector<uint8_t>> Bytes;   // each row's bytes; empty for deleted rows
};

// Reads the rows of a page. Rows flagged deleted (deleted and overflow flags
// both set, as Access marks them) keep no bytes.
PageRows ReadRows(const uint8_t* page, const Format& format);
// Bytes the rows occupy including the page header and row offsets table.
uint32_t SpaceNeeded(const PageRows& rows, const Format& format);
// Writes the rows back (row count, offsets, free space); false when they do not fit.
bool WriteRows(const PageRows& rows, uint8_t* page, const Format& format);
// Adds a row with the given flags, reusing the slot of a deleted row when
// there is one; returns its row number, or -1 when the page has no room or no
// row number left.
int AddRow(PageRows& rows, const std::vector<uint8_t>& bytes, uint16_t flags, const Format& format);
// Flags a row deleted as Access does and gives its bytes back.
void MarkDeleted(PageRows& rows, uint16_t row, const Format& format);

// Row numbers live in one byte of a row pointer.
constexpr size_t MaxRowsPerPage = 255;

}  // namespace jet
