// Decoding of inline and reference usage maps.
#include "jet/UsageMap.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/RowPointer.h"

#include <set>

namespace jet {

namespace {

// Adds the pages whose bits are set; a page beyond the end of the file means
// the file was cut short or the map is damaged: rows would silently be lost.
void AddBits(std::vector<uint32_t>& pages, const uint8_t* bits, uint32_t bytes, uint64_t firstPage, uint32_t pageCount,
             const ErrorContext& where) {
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

}  // namespace

UsageMap UsageMap::Read(const PageChannel& channel, const Format& format, uint32_t pointer, const std::string& table) {
    RowSlot row = ReadPointedRow(channel, format, PointerToLocation(pointer), table, "usage map");
    UsageMap map;
    ErrorContext where{channel.Path(), table, {}, int64_t(pointer >> 8)};
    if (row.Size < 1) throw JetError("damaged usage map: empty map row", where);
    uint8_t kind = row.Data[0];
    uint32_t pageCount = channel.PageCount();
    if (kind == uint8_t(Kind::Inline)) {
        if (row.Size < 5) throw JetError("damaged usage map: inline map too short", where);
        map.FKind = Kind::Inline;
        AddBits(map.FPages, row.Data + 5, row.Size - 5, ReadU32(row.Data + 1), pageCount, where);
    } else if (kind == uint8_t(Kind::Reference)) {
        map.FKind = Kind::Reference;
        uint32_t perPage = (format.PageSize - format.UsageMapPageHeader) * 8;
        std::set<uint32_t> seen;
        uint32_t entries = (row.Size - 1) / 4;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t mapPage = ReadU32(row.Data + 1 + 4 * i);
            if (mapPage == 0) continue;
            if (mapPage >= pageCount)
                throw JetError("damaged usage map: map page " + std::to_string(mapPage) + " outside the file", where);
            if (!seen.insert(mapPage).second)
                throw JetError("damaged usage map: map page " + std::to_string(mapPage) + " listed twice", where);
            const uint8_t* p = channel.Page(mapPage);
            if (p[0] != format.PageTypeUsageMap)
                throw JetError("damaged usage map: page is no usage map page",
                               ErrorContext{channel.Path(), table, {}, int64_t(mapPage)});
            AddBits(map.FPages, p + format.UsageMapPageHeader, format.PageSize - format.UsageMapPageHeader,
                    uint64_t(i) * perPage, pageCount, ErrorContext{channel.Path(), table, {}, int64_t(mapPage)});
        }
    } else {
        throw JetError("damaged usage map: unknown map type " + std::to_string(kind), where);
    }
    return map;
}

}  // namespace jet
