// Decoding and editing of inline and reference usage maps.
#include "jet/UsageMap.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/RowPointer.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace jet {

namespace {

constexpr uint32_t InlineHeader = 5;     // kind byte + start page
constexpr uint32_t InlineAlignment = 8;  // a re-based window starts on a whole bitmap byte
constexpr uint8_t MapPageSecondByte = 0x01;

using PageSource = std::function<const uint8_t*(uint32_t)>;

// Adds the pages whose bits are set; a page beyond the end of the file means
// the file was cut short or the map is damaged: rows would silently be lost.
void AddBits(std::vector<uint32_t>& pages, const uint8_t* bits, uint32_t bytes, uint64_t firstPage, uint32_t pageCount,
             const ErrorContext& where) {
    // Bit b of byte i stands for page firstPage + 8*i + b: with firstPage 40, byte 0 bit 2 is page
    // 42. The sum is computed in 64 bits so a large base cannot wrap before the check. pageCount
    // is the caller's limit, which UINT32_MAX lifts.
    for (uint32_t i = 0; i < bytes; ++i) {
        uint8_t b = bits[i];
        if (!b) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(b & (1u << bit))) continue;
            uint64_t page = firstPage + uint64_t(i) * 8 + uint64_t(bit);
            if (page >= pageCount)
                throw JetError("damaged usage map: page " + std::to_string(page) + " outside the file (" +
                                   std::to_string(pageCount) + " pages); the file may be truncated",
                               where);
            pages.push_back(uint32_t(page));
        }
    }
}

// Where a map row lies on its page.
struct MapRow {
    uint32_t Page = 0;
    uint32_t Start = 0;
    uint32_t Size = 0;
};

// Rows sit from the end of the page downwards. So a row ends where the row before it in the row
// table begins, and row 0 ends at the page end. The row table must fit in the page, and the row
// must start behind it and before its end.
MapRow LocateRow(const PageSource& pageOf, uint32_t pageCount, const Format& f, uint32_t pointer,
                 const ErrorContext& where) {
    RowLocation at = PointerToLocation(pointer);
    if (at.Page == 0 || at.Page >= pageCount)
        throw JetError("damaged usage map: pointer to page " + std::to_string(at.Page) + " outside the file", where);
    const uint8_t* p = pageOf(at.Page);
    if (p[0] != f.PageTypeData) throw JetError("damaged usage map: its row is not on a data page", where);
    uint16_t count = ReadU16(p + f.DataRowCountOffset);
    if (at.Row >= count || f.DataRowTableOffset + 2u * count > f.PageSize)
        throw JetError("damaged usage map: row " + std::to_string(at.Row) + " not on its page", where);
    uint16_t raw = ReadU16(p + f.DataRowTableOffset + 2 * at.Row);
    if (raw & f.RowDeletedFlag) throw JetError("damaged usage map: its row is deleted", where);
    uint32_t start = raw & f.RowOffsetMask;
    uint32_t end = at.Row > 0 ? (ReadU16(p + f.DataRowTableOffset + 2 * (at.Row - 1)) & f.RowOffsetMask) : f.PageSize;
    if (start < f.DataRowTableOffset + 2u * count || start >= end || end > f.PageSize)
        throw JetError("damaged usage map: bad row bounds", where);
    return MapRow{at.Page, start, end - start};
}

UsageMap::Kind ReadInto(const PageSource& pageOf, uint32_t pageCount, const Format& format, uint32_t pointer,
                        const std::string& path, const std::string& table, std::vector<uint32_t>& pages,
                        uint32_t bitLimit) {
    ErrorContext where{path, table, {}, int64_t(pointer >> 8)};
    MapRow row = LocateRow(pageOf, pageCount, format, pointer, where);
    const uint8_t* data = pageOf(row.Page) + row.Start;
    // The first byte of the row chooses the layout: an inline map holds its own start page and
    // bitmap, and a reference map holds a list of map page numbers.
    uint8_t kind = data[0];
    if (kind == uint8_t(UsageMap::Kind::Inline)) {
        if (row.Size < InlineHeader) throw JetError("damaged usage map: inline map too short", where);
        // In an inline map, bytes 1-4 hold the first page of the window and the rest is the
        // bitmap, one bit per page.
        AddBits(pages, data + InlineHeader, row.Size - InlineHeader, ReadU32(data + 1), bitLimit, where);
        return UsageMap::Kind::Inline;
    }
    if (kind != uint8_t(UsageMap::Kind::Reference))
        throw JetError("damaged usage map: unknown map type " + std::to_string(kind), where);
    // Each map page's bitmap covers perPage pages, so entry i of the list covers pages i*perPage
    // to (i+1)*perPage - 1.
    uint32_t perPage = (format.PageSize - format.UsageMapPageHeader) * 8;
    std::set<uint32_t> seen;
    // The bytes behind the kind byte hold 4-byte entries; a partial trailing entry is ignored.
    uint32_t entries = (row.Size - 1) / 4;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t mapPage = ReadU32(data + 1 + 4 * i);
        // A zero entry means no page of that range is listed.
        if (mapPage == 0) continue;
        if (mapPage >= pageCount)
            throw JetError("damaged usage map: map page " + std::to_string(mapPage) + " outside the file", where);
        // A map page listed twice would report its pages twice.
        if (!seen.insert(mapPage).second)
            throw JetError("damaged usage map: map page " + std::to_string(mapPage) + " listed twice", where);
        const uint8_t* p = pageOf(mapPage);
        if (p[0] != format.PageTypeUsageMap)
            throw JetError("damaged usage map: page is no usage map page", ErrorContext{path, table, {}, int64_t(mapPage)});
        AddBits(pages, p + format.UsageMapPageHeader, format.PageSize - format.UsageMapPageHeader,
                uint64_t(i) * perPage, bitLimit, ErrorContext{path, table, {}, int64_t(mapPage)});
    }
    return UsageMap::Kind::Reference;
}

// A new, empty map page (type and marker written).
uint32_t NewMapPage(WriteTransaction& tx) {
    const Format& f = tx.GetFormat();
    uint32_t page = AllocatePage(tx);
    uint8_t* p = tx.Modify(page);
    p[0] = f.PageTypeUsageMap;
    p[1] = MapPageSecondByte;
    return page;
}

void SetBitIn(uint8_t* bits, uint32_t index, bool set) {
    // Bit index % 8 of byte index / 8 is used, as AddBits reads them.
    if (set) bits[index / 8] = uint8_t(bits[index / 8] | (1u << (index % 8)));
    else bits[index / 8] = uint8_t(bits[index / 8] & ~(1u << (index % 8)));
}

}  // namespace

UsageMap UsageMap::Read(const PageChannel& channel, const Format& format, uint32_t pointer, const std::string& table,
                        bool beyondTheFile) {
    UsageMap map;
    // With beyondTheFile the limit becomes UINT32_MAX, so bits of pages behind the end of the file
    // are listed instead of refused.
    map.FKind = ReadInto([&](uint32_t page) { return channel.Page(page); }, channel.PageCount(), format, pointer,
                         channel.Path(), table, map.FPages, beyondTheFile ? UINT32_MAX : channel.PageCount());
    return map;
}

UsageMap UsageMap::Read(const WriteTransaction& tx, uint32_t pointer, const std::string& table, bool beyondTheFile) {
    UsageMap map;
    map.FKind = ReadInto([&](uint32_t page) { return tx.Page(page); }, tx.PageCount(), tx.GetFormat(), pointer,
                         tx.Path(), table, map.FPages, beyondTheFile ? UINT32_MAX : tx.PageCount());
    // Pages come out ascending.
    std::sort(map.FPages.begin(), map.FPages.end());
    return map;
}

void SetUsageMapBit(WriteTransaction& tx, uint32_t pointer, uint32_t page, bool set, const std::string& table) {
    const Format& f = tx.GetFormat();
    ErrorContext where{tx.Path(), table, {}, int64_t(pointer >> 8)};
    PageSource pageOf = [&](uint32_t number) { return tx.Page(number); };
    const MapRow row = LocateRow(pageOf, tx.PageCount(), f, pointer, where);
    const uint8_t* data = tx.Page(row.Page) + row.Start;
    const uint32_t perPage = (f.PageSize - f.UsageMapPageHeader) * 8;
    // The database's map of free pages also lists pages behind the end of the
    // file (Access marks the rest of its window free): those bits are kept.
    const uint32_t bitLimit = pointer == f.FreePagesMapPointer ? UINT32_MAX : tx.PageCount();

    // For an inline map, within its window the bit is set or cleared in place, and nothing is
    // written when it is already in that state.
    if (data[0] == uint8_t(UsageMap::Kind::Inline)) {
        if (row.Size < InlineHeader) throw JetError("damaged usage map: inline map too short", where);
        const uint32_t start = ReadU32(data + 1);
        const uint32_t capacity = (row.Size - InlineHeader) * 8;
        if (page >= start && page - start < capacity) {
            const uint8_t* bits = data + InlineHeader;
            bool isSet = (bits[(page - start) / 8] >> ((page - start) % 8)) & 1u;
            if (isSet == set) return;
            SetBitIn(tx.Modify(row.Page) + row.Start + InlineHeader, page - start, set);
            return;
        }
        // A page outside the window is not listed, so clearing it needs nothing.
        if (!set) return;
        std::vector<uint32_t> pages;
        AddBits(pages, data + InlineHeader, row.Size - InlineHeader, start, bitLimit, where);
        pages.push_back(page);
        std::sort(pages.begin(), pages.end());
        // The window is re-based on the lowest page rounded down to a multiple of 8. Take pages 97
        // and 120 in a 64-bit window: adding 90 gives newStart 88, and 120 - 88 = 32 fits. Adding
        // 50 instead gives newStart 48, and 120 - 48 = 72 does not fit.
        const uint32_t newStart = pages.front() - pages.front() % InlineAlignment;
        uint8_t* out = tx.Modify(row.Page) + row.Start;
        if (pages.back() - newStart < capacity) {
            // The window moves; every page it listed stays in it.
            WriteU32(out + 1, newStart);
            std::memset(out + InlineHeader, 0, row.Size - InlineHeader);
            for (uint32_t p : pages) SetBitIn(out + InlineHeader, p - newStart, true);
            return;
        }
        // Too wide for one window: the same row becomes a list of map pages.
        const uint32_t entries = (row.Size - 1) / 4;
        if (pages.back() / perPage >= entries)
            throw JetError("usage map cannot cover page " + std::to_string(page) + "; nothing was changed", where);
        // The map pages are taken first: taking a page clears its bit in the
        // database's map of free pages, which may be this very map, so its
        // bits are read again afterwards.
        std::vector<uint32_t> mapPages(entries, 0);
        // One map page is taken per range that holds a listed page; ranges without pages keep
        // entry 0.
        for (uint32_t p : pages)
            if (mapPages[p / perPage] == 0) mapPages[p / perPage] = NewMapPage(tx);
        const uint8_t* now = tx.Page(row.Page) + row.Start;
        pages.clear();
        AddBits(pages, now + InlineHeader, row.Size - InlineHeader, ReadU32(now + 1), bitLimit, where);
        pages.push_back(page);
        for (uint32_t p : pages) SetBitIn(tx.Modify(mapPages[p / perPage]) + f.UsageMapPageHeader, p % perPage, true);
        out = tx.Modify(row.Page) + row.Start;
        // The row is cleared whole before the kind byte and entries are written, so no inline byte
        // lingers in it.
        std::memset(out, 0, row.Size);
        out[0] = uint8_t(UsageMap::Kind::Reference);
        for (uint32_t i = 0; i < entries; ++i) WriteU32(out + 1 + 4 * i, mapPages[i]);
        return;
    }
    if (data[0] != uint8_t(UsageMap::Kind::Reference))
        throw JetError("damaged usage map: unknown map type " + std::to_string(data[0]), where);
    // For a reference map, the page's range picks its entry, and its bit lies at page % perPage on
    // that map page.
    const uint32_t entries = (row.Size - 1) / 4;
    const uint32_t slot = page / perPage;
    // A page beyond the last entry cannot be listed: clearing it does nothing, and setting it
    // throws before any change.
    if (slot >= entries) {
        if (!set) return;
        throw JetError("usage map cannot cover page " + std::to_string(page) + "; nothing was changed", where);
    }
    uint32_t mapPage = ReadU32(data + 1 + 4 * slot);
    // If the range has no map page yet, one is taken only when setting a bit, and its number is
    // stored in the entry.
    if (mapPage == 0) {
        if (!set) return;
        mapPage = NewMapPage(tx);
        WriteU32(tx.Modify(row.Page) + row.Start + 1 + 4 * slot, mapPage);
    }
    if (mapPage >= tx.PageCount() || tx.Page(mapPage)[0] != f.PageTypeUsageMap)
        throw JetError("damaged usage map: page is no usage map page", ErrorContext{tx.Path(), table, {}, int64_t(mapPage)});
    const uint8_t* bits = tx.Page(mapPage) + f.UsageMapPageHeader;
    const uint32_t index = page % perPage;
    // Nothing is written when the bit already has the wanted value, so the map page is left
    // unmodified.
    if (((bits[index / 8] >> (index % 8)) & 1u) == uint32_t(set)) return;
    SetBitIn(tx.Modify(mapPage) + f.UsageMapPageHeader, index, set);
}

}  // namespace jet
