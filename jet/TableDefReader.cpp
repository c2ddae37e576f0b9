// Parsing of table definition chains.
#include "jet/TableDefReader.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/TextCodec.h"

#include <algorithm>
#include <set>
#include <vector>

namespace jet {

namespace {

// The definition's bytes across its pages, read with bounds checks.
class DefinitionBytes {
public:
    // Keeps references to the channel and the table name, used only to build error contexts, so
    // both must outlive the object; in ReadTableDef the name is the caller's parameter.
    DefinitionBytes(const PageChannel& channel, const std::string& table) : FChannel(channel), FTable(table) {}

    // Records where this page's bytes begin, then appends them, so later offsets address the whole
    // definition as one continuous buffer; the caller passes only the bytes that belong to the
    // definition.
    void Append(uint32_t page, const uint8_t* data, size_t length) {
        FStarts.push_back({FBytes.size(), page});
        FBytes.insert(FBytes.end(), data, data + length);
    }
    // The second test catches a size_t wraparound of offset + length, which would otherwise pass
    // the first test. A failed check names the chain's last page, because offsets are not mapped
    // back to the page that holds them.
    const uint8_t* At(size_t offset, size_t length, const char* what) const {
        if (offset + length > FBytes.size() || offset + length < offset)
            throw JetError(std::string("damaged table definition: ") + what + " beyond its end",
                           ErrorContext{FChannel.Path(), FTable, {}, int64_t(LastPage())});
        return FBytes.data() + offset;
    }
    // 0 when no page has been appended yet.
    uint32_t LastPage() const { return FStarts.empty() ? 0 : FStarts.back().second; }

private:
    const PageChannel& FChannel;
    const std::string& FTable;
    std::vector<uint8_t> FBytes;
    // Each pair is (offset in FBytes, page number); only the last entry is read here, by LastPage.
    std::vector<std::pair<size_t, uint32_t>> FStarts;  // offset in FBytes where each page begins
};

// The name's length prefix is one or two bytes, as the format says; pos advances past prefix and
// text. Example: a two-byte prefix holding 10, followed by 10 bytes of text, moves pos on by 12.
std::string ReadName(const DefinitionBytes& bytes, size_t& pos, const Format& format, uint16_t codePage) {
    const uint8_t* p = bytes.At(pos, format.NameLengthSize, "name length");
    size_t length = format.NameLengthSize == 1 ? p[0] : ReadU16(p);
    pos += format.NameLengthSize;
    const uint8_t* text = bytes.At(pos, length, "name");
    pos += length;
    return format.UnicodeText ? DecodeUnicodeText(text, length) : CodePageToUtf8(text, length, codePage);
}

}  // namespace

// Joins the chain's pages into one buffer, then reads the sections in stored order: header, one
// entry per physical index, column descriptors, column names, physical index descriptors, logical
// index descriptors, index names. Columns are finally sorted by number and each index column is
// linked to its column.
TableDef ReadTableDef(const PageChannel& channel, const Format& format, uint32_t firstPage, const std::string& name,
                      uint16_t codePage) {
    TableDef def;
    def.Name = name;
    def.DefinitionPage = firstPage;
    DefinitionBytes bytes(channel, name);

    // Each page may appear once; a repeat means the chain loops.
    std::set<uint32_t> seen;
    uint32_t page = firstPage;
    bool first = true;
    // A next-page pointer of 0 ends the chain.
    while (page != 0) {
        ErrorContext where{channel.Path(), name, {}, int64_t(page)};
        if (page >= channel.PageCount())
            throw JetError("damaged table definition: page outside the file", where);
        if (!seen.insert(page).second)
            throw JetError("damaged table definition: page chain loops", where);
        const uint8_t* p = channel.Page(page);
        if (p[0] != format.PageTypeTableDef)
            throw JetError("damaged table definition: not a table definition page", where);
        def.DefinitionPages.push_back(page);
        // The first page is kept whole so that header offsets count from 0; later pages drop their
        // continuation header, so the definition runs on without gaps across page borders.
        if (first)
            bytes.Append(page, p, format.PageSize);
        else
            bytes.Append(page, p + format.TdefContinuationHeader, format.PageSize - format.TdefContinuationHeader);
        first = false;
        // The next pointer is read only after the page is appended, so the last page (next 0) is
        // still included.
        page = ReadU32(p + format.TdefNextPageOffset);
    }

    // Fails if the chain is too short to hold the fixed header.
    const uint8_t* h = bytes.At(0, format.TdefHeaderEnd, "header");
    def.RowCount = ReadU32(h + format.TdefRowCountOffset);
    def.NextAutoNumber = ReadU32(h + format.TdefAutoNumberOffset);
    def.TableType = h[format.TdefTableTypeOffset];
    def.MaxColumns = ReadU16(h + format.TdefMaxColumnsOffset);
    def.VarColumnCount = ReadU16(h + format.TdefVarColumnsOffset);
    uint16_t columnCount = ReadU16(h + format.TdefColumnCountOffset);
    int32_t indexCount = ReadI32(h + format.TdefIndexCountOffset);
    int32_t realIndexCount = ReadI32(h + format.TdefRealIndexCountOffset);
    def.OwnedPagesMap = ReadU32(h + format.TdefOwnedPagesOffset);
    def.FreeSpaceMap = ReadU32(h + format.TdefFreePagesOffset);
    // Both counts are bounded to 0..1000 before they size the vectors and multiply entry sizes
    // below.
    if (indexCount < 0 || realIndexCount < 0 || indexCount > 1000 || realIndexCount > 1000)
        throw JetError("damaged table definition: bad index count",
                       ErrorContext{channel.Path(), name, {}, int64_t(firstPage)});
    def.IndexDataCount = realIndexCount;

    // Column descriptors follow the per-physical-index entries behind the header. Example: 2
    // physical indexes with entries of E bytes put them at TdefHeaderEnd + 2E.
    size_t pos = format.TdefHeaderEnd + size_t(realIndexCount) * format.TdefRealIndexCountEntry;
    const uint8_t* columns = bytes.At(pos, size_t(columnCount) * format.ColumnEntrySize, "column descriptors");
    pos += size_t(columnCount) * format.ColumnEntrySize;
    // Descriptors are filled in stored order; Position is only assigned after the sort below.
    def.Columns.resize(columnCount);
    for (uint16_t i = 0; i < columnCount; ++i) {
        const uint8_t* c = columns + size_t(i) * format.ColumnEntrySize;
        ColumnDef& col = def.Columns[i];
        col.TypeCode = c[format.ColumnTypeOffset];
        col.Number = ReadU16(c + format.ColumnNumberOffset);
        col.VarIndex = ReadU16(c + format.ColumnVarIndexOffset);
        col.Flags = c[format.ColumnFlagsOffset];
        // Extended flags are read only when the format gives them a nonzero offset; otherwise they
        // stay 0.
        if (format.ColumnExtFlagsOffset) col.ExtFlags = c[format.ColumnExtFlagsOffset];
        col.FixedOffset = ReadU16(c + format.ColumnFixedOffsetOffset);
        col.Length = ReadU16(c + format.ColumnLengthOffset);
        const uint8_t* misc = c + format.ColumnMiscOffset;
        // The misc field means something different per type: precision and scale bytes for
        // Decimal, a 4-byte id for Complex, otherwise a sort order plus, in Unicode formats, a
        // version byte at misc+3.
        if (col.Type() == ColumnType::Decimal) {
            col.Precision = misc[0];
            col.Scale = misc[1];
        } else if (col.Type() == ColumnType::Complex) {
            col.ComplexId = ReadI32(misc);
        } else {
            col.SortOrder = ReadU16(misc);
            if (format.UnicodeText) col.SortOrderVersion = misc[3];
        }
        // Only formats with a nonzero code page offset carry one per column.
        if (format.ColumnCodePageOffset) col.CodePage = ReadU16(c + format.ColumnCodePageOffset);
        // Set from the format alone, so every column of a non-Unicode file gets it.
        col.CodePageText = !format.UnicodeText;
    }
    // Names follow all descriptors in the same order, so name i belongs to descriptor i; this must
    // happen before the sort.
    for (uint16_t i = 0; i < columnCount; ++i) def.Columns[i].Name = ReadName(bytes, pos, format, codePage);

    struct RealIndex {
        std::vector<std::pair<uint16_t, bool>> Columns;  // number, ascending
        uint8_t Flags = 0;
        uint32_t FirstPage = 0;
        uint32_t UsageMap = 0;
    };
    std::vector<RealIndex> realIndexes(static_cast<size_t>(realIndexCount));
    const uint8_t* reals = bytes.At(pos, size_t(realIndexCount) * format.RealIndexEntrySize, "index descriptors");
    pos += size_t(realIndexCount) * format.RealIndexEntrySize;
    for (int32_t i = 0; i < realIndexCount; ++i) {
        const uint8_t* r = reals + size_t(i) * format.RealIndexEntrySize;
        RealIndex& real = realIndexes[size_t(i)];
        // Each physical descriptor has a fixed number of 3-byte slots (a 2-byte column number and
        // an order byte); unused slots are skipped, so Columns keeps only the used ones in slot
        // order.
        for (uint32_t k = 0; k < format.RealIndexMaxColumns; ++k) {
            const uint8_t* e = r + format.RealIndexColumnsOffset + 3 * k;
            uint16_t number = ReadU16(e);
            if (number == UnusedIndexColumn) continue;
            real.Columns.push_back({number, e[2] == IndexOrderAscending});
        }
        real.UsageMap = ReadU32(r + format.RealIndexUsageMapOffset);
        real.FirstPage = ReadU32(r + format.RealIndexFirstPageOffset);
        real.Flags = r[format.RealIndexFlagsOffset];
    }

    // Logical descriptors follow the physical ones.
    const uint8_t* logical = bytes.At(pos, size_t(indexCount) * format.IndexEntrySize, "logical index descriptors");
    pos += size_t(indexCount) * format.IndexEntrySize;
    def.Indexes.resize(size_t(indexCount));
    for (int32_t i = 0; i < indexCount; ++i) {
        const uint8_t* e = logical + size_t(i) * format.IndexEntrySize;
        IndexDef& index = def.Indexes[size_t(i)];
        index.Number = ReadI32(e + format.IndexNumberOffset);
        index.DataNumber = ReadI32(e + format.IndexDataNumberOffset);
        uint8_t type = e[format.IndexTypeOffset];
        index.Primary = type == IndexTypePrimary;
        index.ForeignKey = type == IndexTypeForeign;
        // A logical index whose DataNumber is out of range is kept, but without columns, flags or
        // pages.
        if (index.DataNumber >= 0 && index.DataNumber < realIndexCount) {
            const RealIndex& real = realIndexes[size_t(index.DataNumber)];
            index.Flags = real.Flags;
            index.FirstPage = real.FirstPage;
            index.UsedPagesMap = real.UsageMap;
            // A primary index counts as unique and required whatever its physical flags say.
            index.Unique = index.Primary || (real.Flags & IndexFlagUnique) != 0;
            index.IgnoreNulls = (real.Flags & IndexFlagIgnoreNulls) != 0;
            index.Required = index.Primary || (real.Flags & IndexFlagRequired) != 0;
            for (const auto& [number, ascending] : real.Columns) {
                IndexColumn column;
                column.ColumnNumber = number;
                column.Ascending = ascending;
                index.Columns.push_back(column);
            }
        }
    }
    // One name per logical index, stored behind the logical descriptors.
    for (int32_t i = 0; i < indexCount; ++i) def.Indexes[size_t(i)].Name = ReadName(bytes, pos, format, codePage);

    // Columns in column-number order (the order a user sees them in).
    std::stable_sort(def.Columns.begin(), def.Columns.end(),
                     [](const ColumnDef& a, const ColumnDef& b) { return a.Number < b.Number; });
    // Position becomes the index in the number-sorted vector, so it matches what ColumnPosition
    // and FindColumn work on.
    for (size_t i = 0; i < def.Columns.size(); ++i) def.Columns[i].Position = int(i);
    // Links each index column to its column by number. A number with no column leaves
    // ColumnPosition at -1 and the name empty; there is no break, so if two columns share a number
    // the later one wins.
    for (IndexDef& index : def.Indexes) {
        for (IndexColumn& column : index.Columns) {
            for (const ColumnDef& col : def.Columns) {
                if (col.Number == column.ColumnNumber) {
                    column.ColumnPosition = col.Position;
                    column.ColumnName = col.Name;
                }
            }
        }
    }
    return def;
}

}  // namespace jet
