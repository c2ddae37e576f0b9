// New pages, their usage-map bits, and free space per statement.
#include "jet/PageAllocator.h"

#include "jet/Bytes.h"
#include "jet/DataPage.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/UsageMap.h"
#include "jet/WriteTransaction.h"

#include <cstring>

namespace jet {

namespace {

constexpr uint8_t PageSecondByte = 0x01;            // second byte of data and long-value pages
constexpr char LongValueTag[4] = {'L', 'V', 'A', 'L'};  // in place of the owner on long-value pages
constexpr uint16_t LongValueMapEnd = 0xFFFF;        // ends the list of column maps
constexpr uint32_t LongValueMapEntry = 10;          // column number 2, owned map 4, free map 4

// Pages with at least this much room are listed in the free-space map.
uint32_t FreeMapMinimum(const Format& f) { return f.PageSize / 16; }

SpacePool& Pool(WriteTransaction& tx, const TableDef& table, const ColumnDef* column) {
    const Format& f = tx.GetFormat();
    const int key = column ? column->Number : -1;
    auto& pools = tx.Space().Pools;
    auto found = pools.find({table.DefinitionPage, key});
    if (found != pools.end()) return found->second;
    SpacePool pool;
    if (column) {
        auto maps = ReadLongValueMaps([&](uint32_t page) { return tx.Page(page); }, f, table);
        auto it = maps.find(column->Number);
        if (it != maps.end()) pool.Maps = it->second;
    } else {
        pool.Maps = LongValueMaps{table.OwnedPagesMap, table.FreeSpaceMap};
    }
    if (pool.Maps.OwnedPagesMap) {
        const UsageMap owned = UsageMap::Read(tx, pool.Maps.OwnedPagesMap, table.Name);
        for (uint32_t page : owned.Pages()) {
            const uint8_t* p = tx.Page(page);
            bool ours = column ? IsLongValuePage(p, f)
                               : p[0] == f.PageTypeData && ReadU32(p + f.DataOwnerOffset) == table.DefinitionPage;
            if (!ours) continue;
            uint16_t free = ReadU16(p + f.DataFreeSpaceOffset);
            pool.FreeOf[page] = free;
            pool.ByFree.insert({free, page});
        }
    }
    if (pool.Maps.FreeSpaceMap) {
        const UsageMap free = UsageMap::Read(tx, pool.Maps.FreeSpaceMap, table.Name);
        pool.InFreeMap.insert(free.Pages().begin(), free.Pages().end());
    }
    return pools.emplace(std::make_pair(table.DefinitionPage, key), std::move(pool)).first->second;
}

void Remember(SpacePool& pool, uint32_t page, uint16_t free) {
    auto it = pool.FreeOf.find(page);
    if (it != pool.FreeOf.end()) pool.ByFree.erase({it->second, page});
    pool.FreeOf[page] = free;
    pool.ByFree.insert({free, page});
}

uint32_t NewOwnedPage(WriteTransaction& tx, const TableDef& table, const ColumnDef* column) {
    const Format& f = tx.GetFormat();
    SpacePool& pool = Pool(tx, table, column);
    const uint32_t page = AllocatePage(tx);
    uint8_t* p = tx.Modify(page);
    p[0] = f.PageTypeData;
    p[1] = PageSecondByte;
    WriteU16(p + f.DataFreeSpaceOffset, uint16_t(f.PageSize - f.DataRowTableOffset));
    if (column) std::memcpy(p + f.DataOwnerOffset, LongValueTag, 4);
    else WriteU32(p + f.DataOwnerOffset, table.DefinitionPage);
    if (pool.Maps.OwnedPagesMap) SetUsageMapBit(tx, pool.Maps.OwnedPagesMap, page, true, table.Name);
    NotePageSpace(tx, table, column, page);
    return page;
}

}  // namespace

std::map<int, LongValueMaps> ReadLongValueMaps(const std::function<const uint8_t*(uint32_t)>& pageOf,
                                               const Format& f, const TableDef& table) {
    std::map<int, LongValueMaps> result;
    std::set<int> longColumns;
    for (const ColumnDef& c : table.Columns)
        if (c.IsLongValue()) longColumns.insert(c.Number);
    if (longColumns.empty() || table.DefinitionPages.empty()) return result;
    // The definition bytes as one run (continuation headers left out).
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < table.DefinitionPages.size(); ++i) {
        const uint8_t* p = pageOf(table.DefinitionPages[i]);
        uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        bytes.insert(bytes.end(), p + skip, p + f.PageSize);
    }
    const uint32_t length = ReadU32(bytes.data() + f.TdefLengthOffset);
    const uint32_t continuation = uint32_t(table.DefinitionPages.size() - 1) * f.TdefContinuationHeader;
    const uint32_t size = 2 + LongValueMapEntry * uint32_t(longColumns.size());
    for (uint32_t end : {length, length >= continuation ? length - continuation : 0u}) {
        if (end < size || end > bytes.size() || ReadU16(bytes.data() + end - 2) != LongValueMapEnd) continue;
        std::map<int, LongValueMaps> found;
        for (const uint8_t* e = bytes.data() + end - size; e < bytes.data() + end - 2; e += LongValueMapEntry) {
            int number = ReadU16(e);
            if (!longColumns.count(number) || found.count(number)) break;
            found[number] = LongValueMaps{ReadU32(e + 2), ReadU32(e + 6)};
        }
        if (found.size() == longColumns.size()) return found;
    }
    return result;
}

namespace {

// Whether the database's map of free pages has a form this engine reads:
// an inline map, or a reference map whose entries are map pages of the file.
bool FreePagesMapKnown(WriteTransaction& tx) {
    const Format& f = tx.GetFormat();
    const uint32_t mapPage = f.FreePagesMapPointer >> 8;
    if (mapPage >= tx.PageCount()) return false;
    const uint8_t* p = tx.Page(mapPage);
    if (p[0] != f.PageTypeData) return false;
    PageRows rows = ReadRows(p, f);
    const uint16_t row = uint16_t(f.FreePagesMapPointer & 0xFF);
    if (row >= rows.Bytes.size() || rows.Bytes[row].size() < 5) return false;
    const std::vector<uint8_t>& map = rows.Bytes[row];
    if (map[0] == uint8_t(UsageMap::Kind::Inline)) return true;
    if (map[0] != uint8_t(UsageMap::Kind::Reference)) return false;
    for (size_t i = 1; i + 4 <= map.size(); i += 4) {
        const uint32_t page = ReadU32(map.data() + i);
        if (page != 0 && (page >= tx.PageCount() || tx.Page(page)[0] != f.PageTypeUsageMap)) return false;
    }
    return true;
}

// Every page a table definition, usage map, index or long-value map names.
void ClaimedPages(WriteTransaction& tx, std::set<uint32_t>& claimed) {
    const Format& f = tx.GetFormat();
    auto claim = [&](uint32_t pointer, const std::string& table) {
        if (!pointer) return;
        const UsageMap map = UsageMap::Read(tx, pointer, table);
        claimed.insert(map.Pages().begin(), map.Pages().end());
        claimed.insert(pointer >> 8);  // the page holding the map row
    };
    for (const auto& def : tx.File().AllTables()) {
        const std::string& name = def->Name;
        claimed.insert(def->DefinitionPages.begin(), def->DefinitionPages.end());
        claim(def->OwnedPagesMap, name);
        claim(def->FreeSpaceMap, name);
        for (const IndexDef& index : def->Indexes) {
            claim(index.UsedPagesMap, name);
            claimed.insert(index.FirstPage);
        }
        for (const auto& [number, maps] : ReadLongValueMaps([&](uint32_t page) { return tx.Page(page); }, f, *def)) {
            claim(maps.OwnedPagesMap, name);
            claim(maps.FreeSpaceMap, name);
        }
    }
}

// Pages inside the file that the database lists as free and that no map of
// any table, index or long-value column claims (nor a table definition names):
// safe to use again. Learnt once per statement.
std::vector<uint32_t> ReusablePages(WriteTransaction& tx) {
    const Format& f = tx.GetFormat();
    const uint32_t mapPage = f.FreePagesMapPointer >> 8;
    std::set<uint32_t> free;
    const UsageMap listed = UsageMap::Read(tx, f.FreePagesMapPointer, {}, true);
    for (uint32_t page : listed.Pages())
        if (page > mapPage + 1 && page < tx.PageCount()) free.insert(page);
    if (free.empty()) return {};
    std::set<uint32_t> claimed;
    try {
        ClaimedPages(tx, claimed);
    } catch (const JetError&) {
        return {};  // a map that cannot be read: no page is taken on trust
    }
    std::vector<uint32_t> result;
    for (auto it = free.rbegin(); it != free.rend(); ++it) {
        const uint8_t type = tx.Page(*it)[0];
        // Map pages and definition pages are left alone even when listed free.
        if (claimed.count(*it) || type == f.PageTypeUsageMap || type == f.PageTypeTableDef) continue;
        result.push_back(*it);
    }
    return result;
}

}  // namespace

bool IsLongValuePage(const uint8_t* p, const Format& f) {
    return p[0] == f.PageTypeData && std::memcmp(p + f.DataOwnerOffset, LongValueTag, 4) == 0;
}

uint32_t AllocatePage(WriteTransaction& tx) {
    const Format& f = tx.GetFormat();
    StatementSpace& space = tx.Space();
    if (!space.FreePagesKnown) {
        // A page taken without being taken out of the free-page map could be
        // handed out again by Access: no new page unless that map is understood.
        if (!FreePagesMapKnown(tx))
            throw JetError("the database's map of free pages has a form this engine does not know, so no page can "
                           "be added to the file; nothing was changed",
                           ErrorContext{tx.Path(), {}, {}, int64_t(f.FreePagesMapPointer >> 8)});
        space.FreePages = ReusablePages(tx);
        space.FreePagesKnown = true;
    }
    uint32_t page;
    if (!space.FreePages.empty()) {
        page = space.FreePages.back();
        space.FreePages.pop_back();
        std::memset(tx.Modify(page), 0, f.PageSize);
    } else {
        page = tx.AppendPage();
    }
    // The database lists free pages (also those behind the end of the file): this one is in use now.
    SetUsageMapBit(tx, f.FreePagesMapPointer, page, false, {});
    return page;
}

uint32_t AllocateDataPage(WriteTransaction& tx, const TableDef& table) { return NewOwnedPage(tx, table, nullptr); }

uint32_t AllocateLongValuePage(WriteTransaction& tx, const TableDef& table, const ColumnDef& column) {
    return NewOwnedPage(tx, table, &column);
}

uint32_t AllocateIndexPage(WriteTransaction& tx, const TableDef& table, const IndexDef& index) {
    const uint32_t page = AllocatePage(tx);
    if (index.UsedPagesMap) SetUsageMapBit(tx, index.UsedPagesMap, page, true, table.Name);
    return page;
}

LongValueMaps LongValueMapsOf(WriteTransaction& tx, const TableDef& table, const ColumnDef& column) {
    return Pool(tx, table, &column).Maps;
}

void NotePageSpace(WriteTransaction& tx, const TableDef& table, const ColumnDef* column, uint32_t page) {
    const Format& f = tx.GetFormat();
    SpacePool& pool = Pool(tx, table, column);
    const uint16_t free = ReadU16(tx.Page(page) + f.DataFreeSpaceOffset);
    Remember(pool, page, free);
    if (!pool.Maps.FreeSpaceMap) return;
    const bool wanted = free >= FreeMapMinimum(f);
    if (pool.InFreeMap.count(page) == size_t(wanted)) return;
    SetUsageMapBit(tx, pool.Maps.FreeSpaceMap, page, wanted, table.Name);
    if (wanted) pool.InFreeMap.insert(page);
    else pool.InFreeMap.erase(page);
}

RowLocation PlaceRow(WriteTransaction& tx, const TableDef& table, const ColumnDef* column,
                     const std::vector<uint8_t>& bytes, uint16_t flags, uint32_t avoid) {
    const Format& f = tx.GetFormat();
    if (bytes.size() + 2 + f.DataRowTableOffset > f.PageSize)
        throw JetError("a row of " + std::to_string(bytes.size()) + " bytes does not fit on a page; nothing was changed",
                       ErrorContext{tx.Path(), table.Name, column ? column->Name : std::string(), -1});
    SpacePool& pool = Pool(tx, table, column);
    const uint16_t need = uint16_t(bytes.size());
    for (auto it = pool.ByFree.lower_bound({need, 0}); it != pool.ByFree.end();) {
        const uint32_t page = it->second;
        if (page == avoid) {
            ++it;
            continue;
        }
        PageRows rows = ReadRows(tx.Page(page), f);
        int row = AddRow(rows, bytes, flags, f);
        if (row >= 0) {
            WriteRows(rows, tx.Modify(page), f);
            NotePageSpace(tx, table, column, page);
            return RowLocation{page, uint16_t(row)};
        }
        // The page's own count was too hopeful (or it has no row number left):
        // remember what it really holds and look further.
        const uint32_t used = SpaceNeeded(rows, f) + (rows.Raw.size() >= MaxRowsPerPage ? f.PageSize : 2);
        const uint16_t real = uint16_t(used >= f.PageSize ? 0 : f.PageSize - used);
        Remember(pool, page, real);
        it = pool.ByFree.upper_bound({need, page});
    }
    const uint32_t page = NewOwnedPage(tx, table, column);
    PageRows rows = ReadRows(tx.Page(page), f);
    int row = AddRow(rows, bytes, flags, f);
    WriteRows(rows, tx.Modify(page), f);
    NotePageSpace(tx, table, column, page);
    return RowLocation{page, uint16_t(row)};
}

}  // namespace jet
