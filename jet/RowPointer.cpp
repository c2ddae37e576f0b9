// Row offsets tables of data pages.
#include "jet/RowPointer.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"

namespace jet {

namespace {

// Every page-level failure here goes through this helper, so the JetError always carries the file
// path, table and page number, with no column named.
[[noreturn]] void Damaged(const PageChannel& channel, const std::string& table, uint32_t page, const std::string& what) {
    throw JetError("damaged page: " + what, ErrorContext{channel.Path(), table, {}, int64_t(page)});
}

}  // namespace

uint16_t RowCountOnPage(const PageChannel& channel, const Format& format, uint32_t page, const std::string& table) {
    const uint8_t* p = channel.Page(page);
    if (p[0] != format.PageTypeData) Damaged(channel, table, page, "not a data page");
    uint16_t count = ReadU16(p + format.DataRowCountOffset);
    // The offsets table holds one 2-byte entry per row, starting at DataRowTableOffset; a count
    // that would run that table past the page end is treated as damage.
    if (format.DataRowTableOffset + 2u * count > format.PageSize)
        Damaged(channel, table, page, "row count " + std::to_string(count) + " exceeds the page");
    return count;
}

RowSlot ReadRowSlot(const PageChannel& channel, const Format& format, const RowLocation& location,
                    const std::string& table, bool evenIfDeleted) {
    const uint8_t* p = channel.Page(location.Page);
    uint16_t count = RowCountOnPage(channel, format, location.Page, table);
    if (location.Row >= count)
        Damaged(channel, table, location.Page, "row " + std::to_string(location.Row) + " not on the page");
    const uint8_t* offsets = p + format.DataRowTableOffset;
    uint16_t raw = ReadU16(offsets + 2 * location.Row);
    // An entry mixes the row's start offset with flag bits, so the mask keeps only the offset.
    uint32_t start = raw & format.RowOffsetMask;
    // A row ends where the previous row (stored above it) starts.
    uint32_t end = format.PageSize;
    // Rows fill the page from the end downward, so row 0 ends at the page end and row k ends where
    // row k-1 starts. For example, if row 1 starts at 3000 and row 0 at 3500, row 1 is 500 bytes.
    if (location.Row > 0) end = ReadU16(offsets + 2 * (location.Row - 1)) & format.RowOffsetMask;
    RowSlot slot;
    slot.Deleted = (raw & format.RowDeletedFlag) != 0;
    slot.Overflow = (raw & format.RowOverflowFlag) != 0;
    // A deleted slot returns before the bounds check, with Data null and Size 0.
    if (slot.Deleted && !evenIfDeleted) return slot;
    uint32_t tableEnd = format.DataRowTableOffset + 2u * count;
    // A row may not overlap the offsets table or run past the page.
    if (start < tableEnd || end > format.PageSize || start > end)
        Damaged(channel, table, location.Page,
                "row " + std::to_string(location.Row) + " has bad bounds " + std::to_string(start) + ".." +
                    std::to_string(end));
    slot.Data = p + start;
    slot.Size = end - start;
    return slot;
}

RowSlot ReadPointedRow(const PageChannel& channel, const Format& format, const RowLocation& location,
                       const std::string& table, const char* what) {
    if (location.Page == 0 || location.Page >= channel.PageCount())
        throw JetError(std::string("damaged ") + what + ": pointer to page " + std::to_string(location.Page) +
                           " outside the file",
                       ErrorContext{channel.Path(), table, {}, int64_t(location.Page)});
    // ReadRowSlot checks the page type and row bounds. An overflow flag is passed through
    // unchanged for the caller to follow.
    RowSlot slot = ReadRowSlot(channel, format, location, table);
    if (slot.Deleted)
        throw JetError(std::string("damaged ") + what + ": pointer to deleted row " + std::to_string(location.Row),
                       ErrorContext{channel.Path(), table, {}, int64_t(location.Page)});
    return slot;
}

}  // namespace jet
