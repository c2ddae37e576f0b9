// Row lists of data pages: read, edit, compact, write.
#include "jet/DataPage.h"

#include "jet/Bytes.h"
#include "jet/Format.h"

#include <cstring>

namespace jet {

namespace {

// A row counts as deleted only when both the deleted and overflow bits are set. One bit alone does
// not mark it deleted.
bool IsDeleted(uint16_t raw, const Format& f) {
    const uint16_t both = uint16_t(f.RowDeletedFlag | f.RowOverflowFlag);
    return (raw & both) == both;
}

}  // namespace

PageRows ReadRows(const uint8_t* page, const Format& f) {
    PageRows rows;
    uint16_t count = ReadU16(page + f.DataRowCountOffset);
    // A row count whose offset table would run past the end of the page is treated as zero rows.
    if (f.DataRowTableOffset + 2u * count > f.PageSize) count = 0;
    // Rows are packed downward from the end of the page. Each row runs from its own start to the
    // start of the row listed before it, and the first row runs to the page end.
    uint32_t previous = f.PageSize;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t raw = ReadU16(page + f.DataRowTableOffset + 2 * i);
        uint32_t start = raw & f.RowOffsetMask;
        std::vector<uint8_t> bytes;
        // An offset outside the range from the table start to `previous` gives empty bytes and
        // leaves `previous` unchanged. A deleted row still moves `previous`, even though its bytes
        // are not kept.
        if (start <= previous && start >= f.DataRowTableOffset && !IsDeleted(raw, f))
            bytes.assign(page + start, page + previous);
        if (start <= previous && start >= f.DataRowTableOffset) previous = start;
        rows.Raw.push_back(raw);
        rows.Bytes.push_back(std::move(bytes));
    }
    return rows;
}

uint32_t SpaceNeeded(const PageRows& rows, const Format& f) {
    uint32_t used = f.DataRowTableOffset + 2 * uint32_t(rows.Raw.size());
    for (const auto& b : rows.Bytes) used += uint32_t(b.size());
    return used;
}

bool WriteRows(const PageRows& rows, uint8_t* page, const Format& f) {
    // An oversized row list is refused before the page is touched.
    if (SpaceNeeded(rows, f) > f.PageSize) return false;
    std::vector<uint8_t> body(f.PageSize, 0);
    uint32_t top = f.PageSize;
    WriteU16(page + f.DataRowCountOffset, uint16_t(rows.Raw.size()));
    for (size_t i = 0; i < rows.Raw.size(); ++i) {
        top -= uint32_t(rows.Bytes[i].size());
        if (!rows.Bytes[i].empty())  // a deleted row keeps no bytes
            std::memcpy(body.data() + top, rows.Bytes[i].data(), rows.Bytes[i].size());
        uint16_t flags = rows.Raw[i] & uint16_t(~f.RowOffsetMask);
        // Keeps each row's flag bits and replaces only its offset. An empty row gets the start of
        // the row before it.
        WriteU16(page + f.DataRowTableOffset + 2 * i, uint16_t(flags | top));
    }
    uint32_t tableEnd = f.DataRowTableOffset + 2 * uint32_t(rows.Raw.size());
    std::memset(page + tableEnd, 0, f.PageSize - tableEnd);
    std::memcpy(page + top, body.data() + top, f.PageSize - top);
    // The free space is the gap between the end of the offset table and the lowest row.
    WriteU16(page + f.DataFreeSpaceOffset, uint16_t(top - tableEnd));
    return true;
}

// Reuses the first deleted, empty slot, so the numbers of existing rows stay the same. A new slot
// also costs two bytes of offset table. Returns -1 when the page lacks the room or the slot.
int AddRow(PageRows& rows, const std::vector<uint8_t>& bytes, uint16_t flags, const Format& f) {
    size_t slot = rows.Raw.size();
    for (size_t i = 0; i < rows.Raw.size(); ++i)
        if (IsDeleted(rows.Raw[i], f) && rows.Bytes[i].empty()) {
            slot = i;
            break;
        }
    if (slot == rows.Raw.size()) {
        if (rows.Raw.size() >= MaxRowsPerPage) return -1;
        if (SpaceNeeded(rows, f) + 2 + bytes.size() > f.PageSize) return -1;
        rows.Raw.push_back(flags);
        rows.Bytes.push_back(bytes);
        return int(slot);
    }
    if (SpaceNeeded(rows, f) + bytes.size() > f.PageSize) return -1;
    rows.Raw[slot] = flags;
    rows.Bytes[slot] = bytes;
    return int(slot);
}

// The slot is kept, so the rows after it keep their numbers. Its bytes are cleared so that
// WriteRows reclaims the space and AddRow can reuse the slot.
void MarkDeleted(PageRows& rows, uint16_t row, const Format& f) {
    rows.Raw[row] = uint16_t(rows.Raw[row] | f.RowDeletedFlag | f.RowOverflowFlag);
    rows.Bytes[row].clear();
}

}  // namespace jet
