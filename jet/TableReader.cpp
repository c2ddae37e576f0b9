// Row cursor over a table's data pages.
#include "jet/TableReader.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/RowDecoder.h"
#include "jet/RowPointer.h"
#include "jet/UsageMap.h"

namespace jet {

namespace {

// LoadRow allows hops 0 to 7, so at most eight forward pointers are followed; a slot still marked
// overflow after the eighth throws.
constexpr int MaxOverflowHops = 8;  // a longer pointer chain is damage, not data

}  // namespace

// Every projected position is checked before the decoder is built, so a bad projection throws with
// nothing set up. FValues is sized once to the projection so LoadRow can fill it by index.
TableReader::TableReader(Database& db, std::shared_ptr<const TableDef> def, std::vector<int> projection)
    : FDb(db), FDef(std::move(def)), FProjection(std::move(projection)) {
    for (int position : FProjection)
        if (position < 0 || size_t(position) >= FDef->Columns.size())
            throw JetError("column position " + std::to_string(position) + " out of range",
                           ErrorContext{db.Path(), FDef->Name, {}, -1});
    FDecoder = std::make_unique<RowDecoder>(db.Channel(), db.GetFormat(), *FDef, db.CodePage());
    FValues.resize(FProjection.size());
}

TableReader::~TableReader() = default;

// FPages and FPagesLoaded are kept, so the usage map is read only once per reader. FRowIndex
// restarts at -1 because Next raises it before use.
void TableReader::Rewind() {
    FPageIndex = 0;
    FRowIndex = -1;
    FRowData = nullptr;
    FRowSize = 0;
}

bool TableReader::Next() {
    const PageChannel& channel = FDb.Channel();
    const Format& format = FDb.GetFormat();
    // The page list is built on the first Next only; Seek checks its page directly and never needs
    // it.
    if (!FPagesLoaded) {
        UsageMap map = UsageMap::Read(channel, format, FDef->OwnedPagesMap, FDef->Name);
        for (uint32_t page : map.Pages()) {
            const uint8_t* p = channel.Page(page);
            // A page the map lists must be a data page; anything else (a zeroed or
            // overwritten page) would silently lose rows. A data page of another
            // table is a stale bit and is skipped.
            if (p[0] != format.PageTypeData)
                throw JetError("damaged page: listed as a data page of the table but of page type " +
                                   std::to_string(p[0]),
                               ErrorContext{channel.Path(), FDef->Name, {}, int64_t(page)});
            // A data page whose owner field is not this table's definition page is left out rather
            // than refused.
            if (ReadU32(p + format.DataOwnerOffset) == FDef->DefinitionPage) FPages.push_back(page);
        }
        FPagesLoaded = true;
    }
    // Each pass moves one row forward. On a page of 3 rows FRowIndex takes 0, 1 and 2; at 3 the
    // scan goes to the next page with FRowIndex back at -1. A deleted row makes LoadRow return
    // false, and the loop moves on to the next row.
    while (FPageIndex < FPages.size()) {
        uint32_t page = FPages[FPageIndex];
        uint16_t count = RowCountOnPage(channel, format, page, FDef->Name);
        ++FRowIndex;
        if (FRowIndex >= int(count)) {
            ++FPageIndex;
            FRowIndex = -1;
            continue;
        }
        if (LoadRow(RowLocation{page, uint16_t(FRowIndex)})) return true;
    }
    // With no current row, Column gives NULL and RawRow gives an empty vector.
    FRowData = nullptr;
    return false;
}

bool TableReader::Seek(const RowLocation& location) {
    const PageChannel& channel = FDb.Channel();
    const Format& format = FDb.GetFormat();
    // Page 0 and pages past the file are refused. The page must then be a data page owned by this
    // table, and the row number must be below its row count.
    if (location.Page == 0 || location.Page >= channel.PageCount()) return false;
    const uint8_t* p = channel.Page(location.Page);
    if (p[0] != format.PageTypeData || ReadU32(p + format.DataOwnerOffset) != FDef->DefinitionPage) return false;
    if (location.Row >= RowCountOnPage(channel, format, location.Page, FDef->Name)) return false;
    return LoadRow(location);
}

bool TableReader::LoadRow(const RowLocation& location) {
    const PageChannel& channel = FDb.Channel();
    const Format& format = FDb.GetFormat();
    RowSlot slot = ReadRowSlot(channel, format, location, FDef->Name);
    if (slot.Deleted) return false;
    // FLocation keeps the location the row was found at, while FStored follows the pointer chain
    // to where its bytes are.
    RowLocation stored = location;
    for (int hop = 0; slot.Overflow; ++hop) {
        // Fewer than 4 bytes cannot hold the row pointer read next.
        if (hop >= MaxOverflowHops || slot.Size < 4)
            throw JetError("damaged overflow row pointer", ErrorContext{channel.Path(), FDef->Name, {}, int64_t(stored.Page)});
        stored = PointerToLocation(ReadU32(slot.Data));
        if (stored.Page == 0 || stored.Page >= channel.PageCount())
            throw JetError("damaged overflow row pointer: page outside the file",
                           ErrorContext{channel.Path(), FDef->Name, {}, int64_t(location.Page)});
        slot = ReadRowSlot(channel, format, stored, FDef->Name, true);
    }
    FLocation = location;
    FStored = stored;
    FRowData = slot.Data;
    FRowSize = slot.Size;
    FDecoder->Parse(slot.Data, slot.Size, stored.Page);
    // Only projected columns are decoded here; Column decodes the others on demand from the same
    // parse.
    for (size_t i = 0; i < FProjection.size(); ++i) FValues[i] = FDecoder->Decode(FProjection[i]);
    return true;
}

std::vector<uint8_t> TableReader::RawRow() const {
    if (!FRowData) return {};
    return std::vector<uint8_t>(FRowData, FRowData + FRowSize);
}

Value TableReader::Column(int position) const {
    if (!FRowData) return Value::Null();
    if (position < 0 || size_t(position) >= FDef->Columns.size())
        throw JetError("column position " + std::to_string(position) + " out of range",
                       ErrorContext{FDb.Path(), FDef->Name, {}, -1});
    return FDecoder->Decode(position);
}

uint64_t TableReader::CheckLongColumn(int position) const { return FDecoder->CheckLong(position); }

}  // namespace jet
