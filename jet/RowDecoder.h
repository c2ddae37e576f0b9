// The layout of one stored row: its column count, null mask, fixed area and
// variable-column offsets (Jet 3 with its jump table), and decoding of single
// columns from it. Rows stored before a column was added read that column as
// null; extra stored columns of deleted columns are ignored. Offsets outside
// the row are a JetError naming table, column and page.
#pragma once

#include "jet/ColumnCodec.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
struct Format;

// Where the parts of a stored row lie.
struct RowLayout {
    int ColumnCount = 0;                // columns stored in the row
    uint32_t FixedStart = 0;            // first byte of the fixed area
    uint32_t DataEnd = 0;               // end of the row's data (start of the trailer)
    uint32_t NullMaskSize = 0;          // the null mask ends the row
    std::vector<uint32_t> VarOffsets;   // var column i spans [i], [i+1]; empty without variable columns
};

// Reads the layout of a row of a table whose lowest column number that may
// be variable is firstVarNumber (TableDef::FirstVarNumber; -1: none): a row
// carrying no column from there on has no variable part. Returns what is
// damaged, or an empty text for a sound row.
std::string ParseRowLayout(const uint8_t* row, uint32_t size, const Format& format, int firstVarNumber,
                           RowLayout& layout);

class RowDecoder {
public:
    RowDecoder(const PageChannel& channel, const Format& format, const TableDef& def, uint16_t codePage);

    // Parses a row's layout; the bytes must stay valid while columns are decoded.
    void Parse(const uint8_t* row, uint32_t size, uint32_t page);
    // Decodes the column at a position in the definition.
    Value Decode(int position) const;
    // A memo or OLE column's value read through without being kept
    // (CheckLongValue); its length, 0 for null.
    uint64_t CheckLong(int position) const;
    // The stored bytes of a column (fixed or variable part), empty span for null.
    bool Stored(const ColumnDef& column, const uint8_t** data, size_t* length) const;

    int StoredColumnCount() const { return FColumnCount; }

private:
    [[noreturn]] void Damaged(const std::string& what, const std::string& column) const;
    bool IsPresent(int number) const;

    const PageChannel& FChannel;
    const Format& FFormat;
    const TableDef& FDef;
    int FFirstVarNumber = -1;  // FDef.FirstVarNumber(), asked once
    CodecContext FContext;
    const uint8_t* FRow = nullptr;
    uint32_t FSize = 0;
    int FColumnCount = 0;                // columns stored in the row
    const uint8_t* FNullMask = nullptr;  // bit set = value present
    uint32_t FNullMaskSize = 0;
    uint32_t FFixedStart = 0;            // first byte of the fixed area
    uint32_t FDataEnd = 0;               // end of the row's data (start of the trailer)
    std::vector<uint32_t> FVarOffsets;   // var column i spans [i], [i+1]
    RowLayout FLayout;                   // the parser's scratch
};

}  // namespace jet
