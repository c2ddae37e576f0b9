// Page allocation for writes (Jet 4 / ACE): a new page is a page the database
// lists as free inside the file (when no table, index or long-value map claims
// it) or else appended behind the end of the file inside the statement's
// transaction (a rollback cuts the file back); it is taken out of the
// database's free-page map and recorded in the usage
// map of its owner: a table's data pages, an index, a memo/OLE column's
// long-value pages. Also keeps, per statement, what is known about free space
// on a table's data pages and a column's long-value pages, so a row finds a
// page with room without scanning the table again, and keeps the free-space
// maps in step with the pages a statement changes.
#pragma once

#include "jet/RowLocation.h"
#include "jet/TableDef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace jet {

class WriteTransaction;
struct Format;

// A bare new page (all zero): a free page of the file or one at its end; no owner map records it.
uint32_t AllocatePage(WriteTransaction& transaction);
// A new empty data page of the table (header written), recorded in the
// table's map of owned pages and its free-space map. Put a row on it in the
// same statement: Access never leaves a data page without a row entry, and
// mdbtools shows phantom rows for such a page.
uint32_t AllocateDataPage(WriteTransaction& transaction, const TableDef& table);
// A new zeroed page for an index of the table, recorded in the index's usage
// map; the caller writes it as an index page through transaction.Modify().
uint32_t AllocateIndexPage(WriteTransaction& transaction, const TableDef& table, const IndexDef& index);
// A new empty long-value page for a memo/OLE column, recorded in the column's maps.
uint32_t AllocateLongValuePage(WriteTransaction& transaction, const TableDef& table, const ColumnDef& column);

// The usage maps of a memo/OLE column's long-value pages, listed at the end of
// the table definition; both 0 when the definition lists none for the column.
struct LongValueMaps {
    uint32_t OwnedPagesMap = 0;  // row pointer
    uint32_t FreeSpaceMap = 0;   // row pointer
};
LongValueMaps LongValueMapsOf(WriteTransaction& transaction, const TableDef& table, const ColumnDef& column);
// The same for every memo/OLE column (by column number), read through any page source.
std::map<int, LongValueMaps> ReadLongValueMaps(const std::function<const uint8_t*(uint32_t)>& pageOf,
                                               const Format& format, const TableDef& table);

// Whether a page is a long-value page (a data page marked "LVAL" in place of its owner).
bool IsLongValuePage(const uint8_t* page, const Format& format);

// Puts a row's bytes onto a page with room: a data page of the table
// (column == nullptr) or a long-value page of the column; never onto `avoid`.
// Adds a page when none has room. Throws JetError when the row cannot fit
// even an empty page.
RowLocation PlaceRow(WriteTransaction& transaction, const TableDef& table, const ColumnDef* column,
                     const std::vector<uint8_t>& bytes, uint16_t flags, uint32_t avoid = 0);

// After a page's rows changed: its free space is noted and its bit in the
// free-space map set (room for a row) or cleared.
void NotePageSpace(WriteTransaction& transaction, const TableDef& table, const ColumnDef* column, uint32_t page);

// Free space of the pages one kind of owner holds, learnt once per statement.
struct SpacePool {
    std::map<uint32_t, uint16_t> FreeOf;             // page -> free bytes
    std::set<std::pair<uint16_t, uint32_t>> ByFree;  // (free bytes, page), for best fit
    std::set<uint32_t> InFreeMap;                    // pages whose free-space bit is set
    LongValueMaps Maps;                              // the owner's maps (data pages: the table's)
};

// Everything the allocator learnt during one statement; dropped with it.
class StatementSpace {
public:
    // key: table definition page and column number (-1: the table's data pages)
    std::map<std::pair<uint32_t, int>, SpacePool> Pools;
    bool FreePagesKnown = false;      // FreePages was filled
    std::vector<uint32_t> FreePages;  // reusable pages inside the file, highest first
};

}  // namespace jet
