// Memo and OLE (long binary) values: the 12-byte reference in the row gives
// the length and where the bytes are: inline behind the reference, in one
// row of a long-value page, or in a chain of such rows. A chain that loops,
// leaves the file or is shorter than announced is a JetError. Writing stores
// a value inline, in one row or as a chain on the column's long-value pages
// and frees the rows of the value it replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jet {

struct CodecContext;
struct ColumnDef;
struct TableDef;
class WriteTransaction;

namespace LongValueFlag {
constexpr uint8_t Inline = 0x80;
constexpr uint8_t SinglePage = 0x40;
}  // namespace LongValueFlag

// The complete bytes of a long value from its stored reference.
std::vector<uint8_t> ReadLongValue(const uint8_t* reference, size_t length, const CodecContext& context,
                                   const char* column);
// Reads a long value's pages as ReadLongValue does, with the same checks and
// errors, but keeps none of its bytes (a consistency check of a value of any
// size in little memory). Returns the value's length in bytes.
uint64_t CheckLongValue(const uint8_t* reference, size_t length, const CodecContext& context, const char* column);

// Stores a value's bytes for a memo/OLE column and returns the reference for
// the row: inline when short, else one row of a long-value page or a chain of
// rows over several pages (pages added as needed).
// mayStayInline=false puts even a short value on a long-value page (a row
// that would not fit a page otherwise).
std::vector<uint8_t> StoreLongValue(WriteTransaction& transaction, const TableDef& table, const ColumnDef& column,
                                    const std::vector<uint8_t>& data, bool mayStayInline = true);

// Values up to this many bytes stay inside the row.
constexpr size_t MaxInlineLongValue = 1024;

// Whether a stored reference keeps its value inside the row.
bool IsInlineLongValue(const std::vector<uint8_t>& reference);

// Frees the long-value rows a stored reference points at (nothing for inline
// values); the pages keep their place, their room is noted for reuse. Throws
// JetError when the chain is damaged.
void FreeLongValue(WriteTransaction& transaction, const TableDef& table, const ColumnDef& column,
                   const std::vector<uint8_t>& reference);

// Whether a stored reference (inline or on long-value pages, read through the
// transaction's pages) holds exactly these bytes, so a write of them changes nothing.
bool LongValueHolds(WriteTransaction& transaction, const TableDef& table, const ColumnDef& column,
                    const std::vector<uint8_t>& reference, const std::vector<uint8_t>& data);

}  // namespace jet
