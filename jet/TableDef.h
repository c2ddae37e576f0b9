// A table's definition as read from its definition page chain: the columns
// (type, number, offsets, flags, length, precision, scale) in definition order
// and the logical indexes (columns, order, unique/primary flags). Immutable
// once read; lookups by name are case-insensitive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// Column type codes as stored in the column descriptor.
enum class ColumnType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,      // 16 bit
    Long = 0x04,         // 32 bit, also AutoNumber
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    OLE = 0x0B,          // long binary
    Memo = 0x0C,
    Guid = 0x0F,         // replication id
    Decimal = 0x10,      // numeric with precision and scale
    Complex = 0x12,      // attachment / multi-value / version history: stored id
    BigInt = 0x13,       // 64 bit integer
    ExtDateTime = 0x14,  // extended date/time (text form, 42 bytes)
};

// Human-readable name of a type code ("Long", "Text", ... or "Unknown(0x..)").
std::string ColumnTypeName(uint8_t code);

// Column flag bits as stored.
namespace ColumnFlag {
constexpr uint8_t FixedLength = 0x01;
constexpr uint8_t Nullable = 0x02;
constexpr uint8_t AutoNumber = 0x04;
constexpr uint8_t Replication = 0x10;
constexpr uint8_t AutoGuid = 0x40;
constexpr uint8_t Hyperlink = 0x80;
}  // namespace ColumnFlag

struct ColumnDef {
    std::string Name;
    uint8_t TypeCode = 0;       // raw type code; Type() maps it
    int Position = 0;           // index in TableDef::Columns (definition order)
    int Number = 0;             // column number (position in the row's null mask)
    int VarIndex = 0;           // index into the row's variable offsets (variable columns)
    int FixedOffset = 0;        // offset of the value behind the row's column count (fixed columns)
    int Length = 0;             // stored length in bytes (text: bytes, 2 per char in Jet 4/ACE)
    int Precision = 0;          // decimal precision
    int Scale = 0;              // decimal scale
    uint8_t Flags = 0;          // ColumnFlag bits
    uint8_t ExtFlags = 0;       // extended flags as stored (0x01: text kept in compressed Unicode)
    uint16_t SortOrder = 0;     // text collation id (0x409 general)
    uint8_t SortOrderVersion = 0; // Unicode formats: version of that collation's key codes (0 older, 1 newer General)
    uint16_t CodePage = 0;      // Jet 3 text code page of the column (0 in Unicode formats)
    bool CodePageText = false;  // Jet 3: text kept as code page bytes, keyed in the Access 97 key format
    int32_t ComplexId = 0;      // complex columns: id of the complex-type definition

    ColumnType Type() const { return ColumnType(TypeCode); }
    bool IsFixed() const { return (Flags & ColumnFlag::FixedLength) != 0; }
    bool IsNullable() const { return (Flags & ColumnFlag::Nullable) != 0; }
    bool IsAutoNumber() const { return (Flags & ColumnFlag::AutoNumber) != 0; }
    bool IsAutoGuid() const { return (Flags & ColumnFlag::AutoGuid) != 0; }
    bool IsHyperlink() const { return (Flags & ColumnFlag::Hyperlink) != 0; }
    bool IsComplex() const { return Type() == ColumnType::Complex; }
    bool IsLongValue() const { return Type() == ColumnType::Memo || Type() == ColumnType::OLE; }
};

struct IndexColumn {
    int ColumnNumber = 0;      // ColumnDef::Number
    int ColumnPosition = -1;   // ColumnDef::Position, -1 if not found
    std::string ColumnName;
    bool Ascending = true;
};

// A logical index (what the user sees), joined with its physical index data.
struct IndexDef {
    std::string Name;
    int Number = 0;                 // logical index number
    int DataNumber = 0;             // number of the physical index it uses
    std::vector<IndexColumn> Columns;
    bool Primary = false;
    bool Unique = false;
    bool IgnoreNulls = false;
    bool Required = false;
    bool ForeignKey = false;        // relationship index (index type 2)
    uint8_t Flags = 0;              // physical index flags (0x01 unique, 0x02 ignore nulls, 0x08 required)
    uint32_t FirstPage = 0;         // root page of the index tree
    uint32_t UsedPagesMap = 0;      // row pointer of the index's usage map
};

struct TableDef {
    std::string Name;
    uint32_t DefinitionPage = 0;    // first page of the definition chain
    uint32_t RowCount = 0;          // rows as recorded in the definition
    uint32_t NextAutoNumber = 0;    // next AutoNumber value as recorded
    uint8_t TableType = 0;          // 0x4E user table, 0x53 system table
    int VarColumnCount = 0;         // variable-length columns
    int IndexDataCount = 0;         // physical indexes
    std::vector<ColumnDef> Columns; // in definition order
    std::vector<IndexDef> Indexes;  // logical indexes
    uint32_t OwnedPagesMap = 0;     // row pointer (page << 8 | row) of the data usage map
    uint32_t FreeSpaceMap = 0;      // row pointer of the free-space usage map
    std::vector<uint32_t> DefinitionPages; // the pages of the definition chain, in order
    uint16_t MaxColumns = 0;        // highest column count a row may carry (deleted columns included)

    // Case-insensitive lookup; nullptr when not found.
    const ColumnDef* FindColumn(const std::string& name) const;
    // Position in Columns, -1 when not found (case-insensitive).
    int ColumnPosition(const std::string& name) const;
    const IndexDef* FindIndex(const std::string& name) const;
    const IndexDef* PrimaryKey() const;

    // The lowest column number that may hold a variable-length value: that of
    // a variable column, or of a dropped column when dropped columns left
    // variable slots behind (their numbers are the gaps below MaxColumns).
    // -1 means none (no variable slots at all).
    int FirstVarNumber() const;
    // Whether a stored row that carries `rowColumnCount` columns has the
    // variable part (offsets and their count) in front of its null mask. A
    // row stored before the table had any variable column has none, and
    // Access does not rewrite rows when a column is added.
    static bool RowHasVarPart(int firstVarNumber, int rowColumnCount) {
        return firstVarNumber >= 0 && rowColumnCount > firstVarNumber;
    }
};

}  // namespace jet
