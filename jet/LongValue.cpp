// Reading memo / OLE values: inline, single row, row chains.
#include "jet/LongValue.h"

#include "jet/Bytes.h"
#include "jet/ColumnCodec.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/RowPointer.h"

#include <set>

namespace jet {

namespace {

constexpr uint32_t LengthMask = 0x3FFFFFFF;
constexpr uint32_t PointerOffset = 4;

}  // namespace

namespace {

std::vector<uint8_t> ReadLongValueBytes(const uint8_t* reference, size_t length, const CodecContext& context,
                                        const char* column) {
    const PageChannel& channel = *context.Channel;
    const Format& format = *context.FileFormat;
    const std::string& table = *context.Table;
    auto fail = [&](const std::string& what, uint32_t page) -> JetError {
        return JetError("damaged long value: " + what, ErrorContext{channel.Path(), table, column, int64_t(page)});
    };
    if (length == 0) return {};
    if (length < format.LongValueHeaderSize) throw fail("reference of " + std::to_string(length) + " bytes", context.Page);
    uint32_t header = ReadU32(reference);
    uint32_t total = header & LengthMask;
    uint8_t flags = uint8_t(header >> 24) & 0xC0;
    const uint8_t* data = reference + format.LongValueHeaderSize;
    size_t available = length - format.LongValueHeaderSize;

    if (flags & LongValueFlag::Inline) {
        if (total > available) throw fail("inline value longer than its row", context.Page);
        return std::vector<uint8_t>(data, data + total);
    }
    RowLocation location = PointerToLocation(ReadU32(reference + PointerOffset));
    if (flags & LongValueFlag::SinglePage) {
        RowSlot row = ReadPointedRow(channel, format, location, table, "long value");
        if (total > row.Size) throw fail("value longer than its row", location.Page);
        return std::vector<uint8_t>(row.Data, row.Data + total);
    }
    std::vector<uint8_t> out;
    out.reserve(std::min<size_t>(total, size_t(channel.FileSize())));
    std::set<std::pair<uint32_t, uint16_t>> seen;
    while (out.size() < total) {
        if (location.Page == 0) throw fail("chain ends before the announced length", context.Page);
        if (!seen.insert({location.Page, location.Row}).second) throw fail("page chain loops", location.Page);
        RowSlot row = ReadPointedRow(channel, format, location, table, "long value");
        if (row.Size < 4) throw fail("chain row too short", location.Page);
        size_t take = std::min<size_t>(row.Size - 4, total - out.size());
        out.insert(out.end(), row.Data + 4, row.Data + 4 + take);
        location = PointerToLocation(ReadU32(row.Data));
        if (take == 0 && location.Page == 0) break;
    }
    if (out.size() < total) throw fail("chain ends before the announced length", context.Page);
    return out;
}

}  // namespace

std::vector<uint8_t> ReadLongValue(const uint8_t* reference, size_t length, const CodecContext& context,
                                   const char* column) {
    try {
        return ReadLongValueBytes(reference, length, context, column);
    } catch (const JetError& e) {
        if (!e.Context().Column.empty()) throw;
        // Errors from the row layer do not know the column; add it.
        ErrorContext where = e.Context();
        where.Column = column;
        throw JetError(e.Description(), where);
    }
}

}  // namespace jet
