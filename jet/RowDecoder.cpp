// Row layout parsing for Jet 3 and Jet 4 / ACE rows.
#include "jet/RowDecoder.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/LongValue.h"
#include "jet/PageChannel.h"

namespace jet {

RowDecoder::RowDecoder(const PageChannel& channel, const Format& format, const TableDef& def, uint16_t codePage)
    : FChannel(channel), FFormat(format), FDef(def), FFirstVarNumber(def.FirstVarNumber()) {
    FContext.Channel = &channel;
    FContext.FileFormat = &format;
    // A code page of 0 means none was given, and 1252 is used.
    FContext.CodePage = codePage ? codePage : 1252;
    FContext.Table = &def.Name;
}

void RowDecoder::Damaged(const std::string& what, const std::string& column) const {
    // Each error carries the file, the table, the column when known and the page of the row being
    // decoded.
    throw JetError("damaged row: " + what, ErrorContext{FChannel.Path(), FDef.Name, column, int64_t(FContext.Page)});
}

std::string ParseRowLayout(const uint8_t* row, uint32_t size, const Format& f, int firstVarNumber,
                           RowLayout& layout) {
    layout.VarOffsets.clear();
    // Any non-empty return names the damage; an empty one means the layout was read.
    if (size < f.RowColumnCountSize) return "row of " + std::to_string(size) + " bytes";
    layout.ColumnCount = f.RowColumnCountSize == 1 ? row[0] : ReadU16(row);
    layout.FixedStart = f.RowColumnCountSize;
    // One null-mask bit per column, rounded up: 10 columns take 2 bytes at the end of the row.
    layout.NullMaskSize = uint32_t(layout.ColumnCount + 7) / 8;
    if (layout.NullMaskSize + f.RowColumnCountSize > size) return "null mask larger than the row";
    uint32_t trailer = size - layout.NullMaskSize;  // bytes before the null mask
    layout.DataEnd = trailer;
    // With no variable part, DataEnd stays at the start of the null mask and VarOffsets stays
    // empty.
    if (!TableDef::RowHasVarPart(firstVarNumber, layout.ColumnCount)) return {};

    if (trailer < f.RowVarCountSize + f.RowColumnCountSize) return "no room for the variable column count";
    // The variable column count sits just below the null mask.
    uint32_t varCount = f.RowVarCountSize == 1 ? row[trailer - 1] : ReadU16(row + trailer - 2);
    uint32_t cursor = trailer - f.RowVarCountSize;  // offsets are stored below this, last column lowest
    uint32_t jumps = 0;
    uint32_t usedJumps = 0;
    if (f.RowHasJumpTable) {
        // One jump entry per span of row; entry k names the first variable
        // column whose offset lies beyond (k + 1) spans.
        jumps = (size - 1) / f.RowJumpSpan;
        if (jumps > cursor) return "jump table larger than the row";
        uint32_t offsetsStart = cursor - jumps;
        // The last entry may be a placeholder when the data itself ends before it.
        usedJumps = jumps;
        if (offsetsStart >= varCount + 1 && (offsetsStart - varCount - 1) / f.RowJumpSpan < jumps) usedJumps = jumps - 1;
    }
    uint32_t needed = (varCount + 1) * f.RowVarOffsetSize + jumps;
    // varCount + 1 offsets are read, the last marking where the final variable column ends.
    if (needed > cursor) return "variable column offsets larger than the row";
    layout.VarOffsets.resize(varCount + 1);
    const uint8_t* jumpTable = row + cursor;  // entry k at jumpTable[-1 - k]
    uint32_t offsetsTop = cursor - jumps;
    uint32_t jumpIndex = 0;
    for (uint32_t i = 0; i <= varCount; ++i) {
        uint32_t value;
        if (f.RowVarOffsetSize == 1) {
            while (jumpIndex < usedJumps && jumpTable[-1 - int(jumpIndex)] == i) ++jumpIndex;
            value = row[offsetsTop - 1 - i] + f.RowJumpSpan * jumpIndex;
        } else {
            // Two-byte offsets need no jump table; entry 0 is the highest pair below the jump
            // table.
            value = ReadU16(row + offsetsTop - 2 * (i + 1));
        }
        layout.VarOffsets[i] = value;
    }
    // The column data ends where the offset table begins.
    layout.DataEnd = offsetsTop - (varCount + 1) * f.RowVarOffsetSize;
    return {};
}

void RowDecoder::Parse(const uint8_t* row, uint32_t size, uint32_t page) {
    FRow = row;
    FSize = size;
    FContext.Page = page;
    RowLayout& layout = FLayout;  // kept, so its offsets keep their room from row to row
    // Swapping instead of copying lets the offsets vector keep its capacity from row to row
    // without reallocating.
    layout.VarOffsets.swap(FVarOffsets);
    std::string damage = ParseRowLayout(row, size, FFormat, FFirstVarNumber, layout);
    // Damaged throws, so a damaged row leaves the decoder's fields unset for it.
    if (!damage.empty()) Damaged(damage, {});
    FColumnCount = layout.ColumnCount;
    FFixedStart = layout.FixedStart;
    FNullMaskSize = layout.NullMaskSize;
    FNullMask = row + size - FNullMaskSize;
    FDataEnd = layout.DataEnd;
    FVarOffsets.swap(layout.VarOffsets);
}

bool RowDecoder::IsPresent(int number) const {
    // A column numbered at or past the row's own column count reads as absent and so decodes as
    // NULL.
    if (number < 0 || number >= FColumnCount) return false;
    // A set bit means present: column 10 is bit 2 of mask byte 1.
    return (FNullMask[number / 8] >> (number % 8)) & 1;
}

bool RowDecoder::Stored(const ColumnDef& column, const uint8_t** data, size_t* length) const {
    if (!IsPresent(column.Number)) return false;
    if (column.IsFixed()) {
        size_t size = size_t(FixedSizeOf(column.Type()));
        // A size of 0 from FixedSizeOf means the column's own length gives the size.
        if (size == 0) size = size_t(column.Length);
        size_t start = FFixedStart + size_t(column.FixedOffset);
        if (start + size > FSize) Damaged("fixed column beyond the row", column.Name);
        *data = FRow + start;
        *length = size;
        return true;
    }
    size_t index = size_t(column.VarIndex);
    // A variable column whose index lies past this row's offsets is absent, as if NULL.
    if (index + 1 >= FVarOffsets.size()) return false;
    uint32_t start = FVarOffsets[index];
    uint32_t end = FVarOffsets[index + 1];
    if (start > end || end > FSize)
        Damaged("variable column spans " + std::to_string(start) + ".." + std::to_string(end) + " in a row of " +
                    std::to_string(FSize) + " bytes",
                column.Name);
    *data = FRow + start;
    *length = end - start;
    return true;
}

uint64_t RowDecoder::CheckLong(int position) const {
    const ColumnDef& column = FDef.Columns.at(size_t(position));
    const uint8_t* data = nullptr;
    size_t length = 0;
    // A column that is absent yields 0.
    if (!Stored(column, &data, &length)) return 0;
    return CheckLongValue(data, length, FContext, column.Name.c_str());
}

Value RowDecoder::Decode(int position) const {
    const ColumnDef& column = FDef.Columns.at(size_t(position));
    // A Boolean is stored only as its null-mask bit, so it decodes as True or False and never as
    // NULL.
    if (column.Type() == ColumnType::Boolean) return Value::Boolean(IsPresent(column.Number));
    const uint8_t* data = nullptr;
    size_t length = 0;
    if (!Stored(column, &data, &length)) return Value::Null();
    return DecodeColumn(column, data, length, FContext);
}

}  // namespace jet
