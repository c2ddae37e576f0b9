// Reading memo / OLE values: inline, single row, row chains.
#include "jet/LongValue.h"

#include "jet/Bytes.h"
#include "jet/ColumnCodec.h"
#include "jet/DataPage.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/RowPointer.h"
#include "jet/TableDef.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <functional>
#include <set>

namespace jet {

namespace {

// The low 30 bits of a reference's first word hold the value's length; the top two bits of its
// high byte (0xC0) hold the Inline and SinglePage flags. A value is therefore at most 0x3FFFFFFF
// bytes, which StoreLongValue checks before writing.
constexpr uint32_t LengthMask = 0x3FFFFFFF;
// The 4-byte row pointer follows the 4-byte header word in a reference.
constexpr uint32_t PointerOffset = 4;

}  // namespace

namespace {

// Walks the stored value, handing its bytes to `take` piece by piece (a whole
// value at once when it is inline or on one page, else one chain row at a
// time); returns the value's length.
uint64_t WalkLongValueBytes(const uint8_t* reference, size_t length, const CodecContext& context, const char* column,
                            const std::function<void(const uint8_t*, size_t)>& take) {
    const PageChannel& channel = *context.Channel;
    const Format& format = *context.FileFormat;
    const std::string& table = *context.Table;
    // Returns the error rather than throwing it, so each check reads `throw fail(...)`, and the
    // page in the context points to where the damage was found.
    auto fail = [&](const std::string& what, uint32_t page) -> JetError {
        return JetError("damaged long value: " + what, ErrorContext{channel.Path(), table, column, int64_t(page)});
    };
    // An empty column value has no reference at all: the walk reports length 0 and never calls
    // `take`.
    if (length == 0) return 0;
    if (length < format.LongValueHeaderSize) throw fail("reference of " + std::to_string(length) + " bytes", context.Page);
    uint32_t header = ReadU32(reference);
    uint32_t total = header & LengthMask;
    uint8_t flags = uint8_t(header >> 24) & 0xC0;
    const uint8_t* data = reference + format.LongValueHeaderSize;
    size_t available = length - format.LongValueHeaderSize;

    // An inline value's bytes follow the header in the row itself, so the announced length must
    // fit in what remains of the reference.
    if (flags & LongValueFlag::Inline) {
        if (total > available) throw fail("inline value longer than its row", context.Page);
        take(data, total);
        return total;
    }
    // The pointer packs the page above the low 8 bits and the row in them, as LocationToPointer
    // builds it; it is used for both the single-row and the chain case.
    RowLocation location = PointerToLocation(ReadU32(reference + PointerOffset));
    if (flags & LongValueFlag::SinglePage) {
        RowSlot row = ReadPointedRow(channel, format, location, table, "long value");
        if (total > row.Size) throw fail("value longer than its row", location.Page);
        take(row.Data, total);
        return total;
    }
    // In a chain, each row's first 4 bytes point to the next row and the rest is a piece of the
    // value. `seen` holds every row already visited, so a pointer back to one of them ends the
    // walk with an error instead of looping forever.
    uint64_t done = 0;
    std::set<std::pair<uint32_t, uint16_t>> seen;
    while (done < total) {
        if (location.Page == 0) throw fail("chain ends before the announced length", context.Page);
        if (!seen.insert({location.Page, location.Row}).second) throw fail("page chain loops", location.Page);
        RowSlot row = ReadPointedRow(channel, format, location, table, "long value");
        if (row.Size < 4) throw fail("chain row too short", location.Page);
        // The piece is capped at what is still missing, so bytes beyond the length in the last row
        // are ignored. Example: for total 5000 and rows of 4000 bytes, the first piece is 3996 and
        // the second is min(3996, 1004) = 1004.
        size_t piece = std::min<size_t>(row.Size - 4, size_t(total - done));
        take(row.Data + 4, piece);
        done += piece;
        location = PointerToLocation(ReadU32(row.Data));
        // An empty row with a null next pointer stops the loop; the check below then reports the
        // short chain.
        if (piece == 0 && location.Page == 0) break;
    }
    if (done < total) throw fail("chain ends before the announced length", context.Page);
    return total;
}

std::vector<uint8_t> ReadLongValueBytes(const uint8_t* reference, size_t length, const CodecContext& context,
                                        const char* column) {
    std::vector<uint8_t> out;
    // The reservation is capped at the file size, so a damaged header announcing about 1 GB cannot
    // make it reserve that much. Only the reserve is guarded here; the walk checks the reference
    // itself.
    if (length >= context.FileFormat->LongValueHeaderSize)
        out.reserve(std::min<size_t>(ReadU32(reference) & LengthMask, size_t(context.Channel->FileSize())));
    WalkLongValueBytes(reference, length, context, column,
                       [&](const uint8_t* bytes, size_t size) { out.insert(out.end(), bytes, bytes + size); });
    return out;
}

// Errors from the row layer do not know the column; they get it added.
template <typename Work>
auto NamingTheColumn(const char* column, Work work) {
    // An error that already names a column is rethrown unchanged; any other is rebuilt with the
    // same description and this column added.
    try {
        return work();
    } catch (const JetError& e) {
        if (!e.Context().Column.empty()) throw;
        ErrorContext where = e.Context();
        where.Column = column;
        throw JetError(e.Description(), where);
    }
}

}  // namespace

std::vector<uint8_t> ReadLongValue(const uint8_t* reference, size_t length, const CodecContext& context,
                                   const char* column) {
    return NamingTheColumn(column, [&] { return ReadLongValueBytes(reference, length, context, column); });
}

uint64_t CheckLongValue(const uint8_t* reference, size_t length, const CodecContext& context, const char* column) {
    return NamingTheColumn(column, [&] {
        // The lambda discards every piece, so memory use stays flat however long the chain is.
        return WalkLongValueBytes(reference, length, context, column, [](const uint8_t*, size_t) {});
    });
}

}  // namespace jet

namespace jet {

namespace {

constexpr uint32_t ChainPointerSize = 4;  // each chain row starts with the pointer to the next

// Page 18, row 3 gives 0x1203; only the low 8 bits are left for the row.
uint32_t LocationToPointer(const RowLocation& at) { return (at.Page << 8) | at.Row; }

}  // namespace

bool IsInlineLongValue(const std::vector<uint8_t>& reference) {
    // A reference shorter than 4 bytes counts as inline, so it is never followed as a pointer.
    return reference.size() < 4 || (reference[3] & LongValueFlag::Inline) != 0;
}

std::vector<uint8_t> StoreLongValue(WriteTransaction& tx, const TableDef& table, const ColumnDef& column,
                                    const std::vector<uint8_t>& data, bool mayStayInline) {
    const Format& f = tx.GetFormat();
    // A length that does not fit in the 30-bit length field is refused before any page is touched.
    if (data.size() > LengthMask)
        throw JetError("value of " + std::to_string(data.size()) + " bytes is too long; nothing was changed",
                       ErrorContext{tx.Path(), table.Name, column.Name, -1});
    std::vector<uint8_t> reference(f.LongValueHeaderSize, 0);
    uint32_t header = uint32_t(data.size());
    // An empty value is stored inline even when mayStayInline is false; the reference is the
    // header followed by the value's bytes.
    if (data.empty() || (mayStayInline && data.size() <= MaxInlineLongValue)) {
        WriteU32(reference.data(), header | (uint32_t(LongValueFlag::Inline) << 24));
        reference.insert(reference.end(), data.begin(), data.end());
        return reference;
    }
    // The largest row one page takes here: the page size less the data-row table offset and two
    // more bytes.
    const size_t maxRow = f.PageSize - f.DataRowTableOffset - 2;
    if (data.size() <= maxRow) {
        RowLocation at = PlaceRow(tx, table, &column, data, 0);
        WriteU32(reference.data(), header | (uint32_t(LongValueFlag::SinglePage) << 24));
        WriteU32(reference.data() + PointerOffset, LocationToPointer(at));
        return reference;
    }
    // A chain: each row holds the pointer to the next and a piece of the value;
    // placed from the last piece to the first so every pointer is known.
    const size_t piece = maxRow - ChainPointerSize;
    // This is the number of pieces, rounded up. Example: with a 4000-byte piece and 9000 bytes of
    // data there are 3; bytes 8000..9000 are placed first with next 0, then bytes 4000..8000
    // pointing to them, and last bytes 0..4000, whose place the reference gets.
    const size_t pieces = (data.size() + piece - 1) / piece;
    uint32_t next = 0;
    for (size_t i = pieces; i-- > 0;) {
        std::vector<uint8_t> row(ChainPointerSize);
        WriteU32(row.data(), next);
        const size_t from = i * piece, to = std::min(data.size(), from + piece);
        row.insert(row.end(), data.begin() + long(from), data.begin() + long(to));
        next = LocationToPointer(PlaceRow(tx, table, &column, row, 0));
    }
    // With no flag set, readers take the reference as a chain.
    WriteU32(reference.data(), header);
    WriteU32(reference.data() + PointerOffset, next);
    return reference;
}

namespace {

// Walks the rows of a stored long value (one row, or a chain) through the
// transaction's pages: visit gets the page's rows, the row's place and the
// piece of the value it holds, and returns false to stop early.
void WalkLongValue(WriteTransaction& tx, const TableDef& table, const ColumnDef& column,
                   const std::vector<uint8_t>& reference,
                   const std::function<bool(PageRows&, const RowLocation&, const uint8_t*, size_t)>& visit) {
    const Format& f = tx.GetFormat();
    const uint32_t header = ReadU32(reference.data());
    const uint32_t total = header & LengthMask;
    const bool single = (uint8_t(header >> 24) & LongValueFlag::SinglePage) != 0;
    RowLocation at = PointerToLocation(ReadU32(reference.data() + PointerOffset));
    auto fail = [&](const std::string& what, uint32_t page) {
        throw JetError("damaged long value: " + what + "; nothing was changed",
                       ErrorContext{tx.Path(), table.Name, column.Name, int64_t(page)});
    };
    std::set<std::pair<uint32_t, uint16_t>> seen;
    uint64_t walked = 0;
    while (true) {
        // The pointer must name a page the transaction has, so page 0 and pages past the end both
        // end the walk with an error.
        if (at.Page == 0 || at.Page >= tx.PageCount()) fail("pointer outside the file", at.Page);
        if (!seen.insert({at.Page, at.Row}).second) fail("page chain loops", at.Page);
        const uint8_t* page = tx.Page(at.Page);
        if (page[0] != f.PageTypeData) fail("pointer to a page that is no long-value page", at.Page);
        PageRows rows = ReadRows(page, f);
        if (at.Row >= rows.Raw.size() || (rows.Raw[at.Row] & f.RowDeletedFlag))
            fail("pointer to a missing or deleted row", at.Page);
        // The row is copied because `visit` may mark rows deleted and rewrite the page while
        // `bytes` is still in use.
        const std::vector<uint8_t> bytes = rows.Bytes[at.Row];
        uint32_t next = 0;
        size_t skip = 0;
        if (!single) {
            if (bytes.size() < ChainPointerSize) fail("chain row too short", at.Page);
            next = ReadU32(bytes.data());
            skip = ChainPointerSize;
        }
        // `walked` counts whole pieces, but the piece passed on is capped at the remaining length.
        size_t piece = std::min<uint64_t>(bytes.size() - skip, total - std::min<uint64_t>(walked, total));
        walked += bytes.size() - skip;
        if (!visit(rows, at, bytes.data() + skip, piece)) return;
        // The walk stops after a single row, at a null pointer, or once the length is reached; a
        // chain that ends short is not an error here.
        if (single || next == 0 || walked >= total) break;
        at = PointerToLocation(next);
    }
}

}  // namespace

void FreeLongValue(WriteTransaction& tx, const TableDef& table, const ColumnDef& column,
                   const std::vector<uint8_t>& reference) {
    const Format& f = tx.GetFormat();
    if (reference.size() < f.LongValueHeaderSize || IsInlineLongValue(reference)) return;
    // Each row of the value is marked deleted and its page written back through the transaction.
    // The page's freed room is noted so later rows can reuse it.
    WalkLongValue(tx, table, column, reference, [&](PageRows& rows, const RowLocation& at, const uint8_t*, size_t) {
        MarkDeleted(rows, at.Row, f);
        WriteRows(rows, tx.Modify(at.Page), f);
        NotePageSpace(tx, table, &column, at.Page);
        return true;
    });
}

bool LongValueHolds(WriteTransaction& tx, const TableDef& table, const ColumnDef& column,
                    const std::vector<uint8_t>& reference, const std::vector<uint8_t>& data) {
    const Format& f = tx.GetFormat();
    if (reference.size() < f.LongValueHeaderSize) return false;
    // A length mismatch answers false without reading any page.
    if ((ReadU32(reference.data()) & LengthMask) != data.size()) return false;
    if (IsInlineLongValue(reference))
        return reference.size() - f.LongValueHeaderSize == data.size() &&
               std::equal(data.begin(), data.end(), reference.begin() + long(f.LongValueHeaderSize));
    size_t compared = 0;
    bool same = true;
    WalkLongValue(tx, table, column, reference, [&](PageRows&, const RowLocation&, const uint8_t* piece, size_t n) {
        // Comparison stops at the first differing piece, because returning false ends the walk.
        same = compared + n <= data.size() && std::equal(piece, piece + n, data.begin() + long(compared));
        compared += n;
        return same;
    });
    // The compared bytes must also cover all of `data`, since a chain that ends early passes every
    // piece it has.
    return same && compared == data.size();
}

}  // namespace jet
