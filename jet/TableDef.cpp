// Name lookups over a table definition and the names of column types.
#include "jet/TableDef.h"

#include "jet/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace jet {


// Names each ColumnType enumerator.
std::string ColumnTypeName(uint8_t code) {
    switch (ColumnType(code)) {
    case ColumnType::Boolean: return "Boolean";
    case ColumnType::Byte: return "Byte";
    case ColumnType::Integer: return "Integer";
    case ColumnType::Long: return "Long";
    case ColumnType::Currency: return "Currency";
    case ColumnType::Single: return "Single";
    case ColumnType::Double: return "Double";
    case ColumnType::DateTime: return "DateTime";
    case ColumnType::Binary: return "Binary";
    case ColumnType::Text: return "Text";
    case ColumnType::OLE: return "OLE";
    case ColumnType::Memo: return "Memo";
    case ColumnType::Guid: return "Guid";
    case ColumnType::Decimal: return "Decimal";
    case ColumnType::Complex: return "Complex";
    case ColumnType::BigInt: return "BigInt";
    case ColumnType::ExtDateTime: return "ExtDateTime";
    }
    // A code matching no case above is shown as "Unknown(0x" followed by two upper-case hex digits
    // and ")".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Unknown(0x%02X)", code);
    return buffer;
}

// Returns a pointer into Columns, which stays usable only while Columns is not resized.
const ColumnDef* TableDef::FindColumn(const std::string& name) const {
    int position = ColumnPosition(name);
    return position < 0 ? nullptr : &Columns[size_t(position)];
}

// Compares with SameName and returns the first match, or -1 when there is none.
int TableDef::ColumnPosition(const std::string& name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (SameName(Columns[i].Name, name)) return int(i);
    return -1;
}

// Returns the first index whose name matches by SameName, or null.
const IndexDef* TableDef::FindIndex(const std::string& name) const {
    for (const IndexDef& index : Indexes)
        if (SameName(index.Name, name)) return &index;
    return nullptr;
}

// Returns the first index marked Primary, or null when the table has none.
const IndexDef* TableDef::PrimaryKey() const {
    for (const IndexDef& index : Indexes)
        if (index.Primary) return &index;
    return nullptr;
}

// Returns the lowest Number among the variable-length columns, or -1 when VarColumnCount is zero
// or less.
int TableDef::FirstVarNumber() const {
    if (VarColumnCount <= 0) return -1;
    int first = -1;
    int varColumns = 0;
    // Tracks which numbers below MaxColumns are taken. Numbers outside that range are ignored.
    std::vector<bool> used(size_t(std::max<int>(MaxColumns, 0)), false);
    for (const ColumnDef& c : Columns) {
        if (c.Number >= 0 && size_t(c.Number) < used.size()) used[size_t(c.Number)] = true;
        if (c.IsFixed()) continue;
        ++varColumns;
        if (first < 0 || c.Number < first) first = c.Number;
    }
    // Example: columns numbered 0, 1 and 3, only 3 variable, and VarColumnCount 2. The gap is 2,
    // so the result is 2 rather than 3.
    if (VarColumnCount > varColumns) {
        // No gap to hold the slots of dropped columns: any column may be variable.
        int gap = 0;
        while (size_t(gap) < used.size() && used[size_t(gap)]) ++gap;
        // When every number below MaxColumns is taken, or MaxColumns is zero or less, the lower
        // bound falls back to 0.
        if (size_t(gap) == used.size()) gap = 0;
        if (first < 0 || gap < first) first = gap;
    }
    return first;
}

}  // namespace jet
