// Row layout (Jet 4 / ACE): column count (2), fixed area, variable data,
// variable offsets (2 each, last column lowest, one more than columns),
// variable column count (2), null mask (bit set = value present). Jet 3 rows
// keep one byte for each count and offset, with a jump table (AppendJet3Offsets).
#include "jet/RowWriter.h"

#include "jet/Bytes.h"
#include "jet/ColumnCodec.h"
#include "jet/DataPage.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/LongValue.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/RowDecoder.h"
#include "jet/RowPointer.h"
#include "jet/UsageMap.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace jet {

namespace {

[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table,
                         const std::string& column = {}, int64_t page = -1) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, column, page});
}

uint16_t RawEntry(const uint8_t* page, const Format& f, const RowLocation& row, const std::string& file,
                  const std::string& table) {
    if (page[0] != f.PageTypeData) Refuse("row pointer leads to a page that is no data page", file, table, {}, row.Page);
    if (row.Row >= ReadU16(page + f.DataRowCountOffset))
        Refuse("row " + std::to_string(row.Row) + " is not on its page", file, table, {}, row.Page);
    return ReadU16(page + f.DataRowTableOffset + 2 * row.Row);
}

// Live rows of a table as the transaction sees them: row slots of its data
// pages not flagged deleted (an overflow row's target is flagged deleted, its
// pointer counts).
uint32_t LiveRows(WriteTransaction& tx, const TableDef& table) {
    const Format& f = tx.GetFormat();
    uint32_t live = 0;
    const UsageMap owned = UsageMap::Read(tx, table.OwnedPagesMap, table.Name);
    for (uint32_t number : owned.Pages()) {
        const uint8_t* page = tx.Page(number);
        if (page[0] != f.PageTypeData || ReadU32(page + f.DataOwnerOffset) != table.DefinitionPage) continue;
        const uint16_t rows = ReadU16(page + f.DataRowCountOffset);
        if (f.DataRowTableOffset + 2u * rows > f.PageSize)
            Refuse("damaged data page: more rows than the page holds", tx.Path(), table.Name, {}, number);
        for (uint16_t row = 0; row < rows; ++row)
            if (!(ReadU16(page + f.DataRowTableOffset + 2 * row) & f.RowDeletedFlag)) ++live;
    }
    return live;
}

// The row just written or deleted changes the count the definition records;
// the first write of a user table since the file was opened counts the live
// rows instead, setting right a count Access left wrong.
void AddToRowCount(WriteTransaction& tx, const TableDef& table, int delta) {
    const Format& f = tx.GetFormat();
    const bool recount = table.TableType != SystemTableType && tx.Db().FirstRowCountCheck(table.DefinitionPage);
    const uint32_t live = recount ? LiveRows(tx, table) : 0;
    uint8_t* def = tx.Modify(table.DefinitionPage);
    uint32_t count = ReadU32(def + f.TdefRowCountOffset);
    WriteU32(def + f.TdefRowCountOffset, recount ? live : uint32_t(int64_t(count) + delta));
}

// The parts of a stored row.
struct RowParts {
    int FirstVarNumber = -1;                   // the table's TableDef::FirstVarNumber, asked once per row
    uint16_t ColumnCount = 0;
    std::vector<uint8_t> Fixed;                // fixed area (behind the column count)
    std::vector<std::vector<uint8_t>> Var;     // variable columns by var index
    std::vector<uint8_t> NullMask;
};

RowParts SplitRow(const std::vector<uint8_t>& row, const TableDef& table, const Format& f, const std::string& file,
                  uint32_t page) {
    auto bad = [&](const std::string& what) { Refuse("damaged row: " + what, file, table.Name, {}, page); };
    RowLayout layout;
    const int firstVarNumber = table.FirstVarNumber();
    std::string damage = ParseRowLayout(row.data(), uint32_t(row.size()), f, firstVarNumber, layout);
    if (!damage.empty()) bad(damage);
    RowParts parts;
    parts.FirstVarNumber = firstVarNumber;
    parts.ColumnCount = uint16_t(layout.ColumnCount);
    parts.NullMask.assign(row.end() - long(layout.NullMaskSize), row.end());
    size_t fixedEnd = layout.DataEnd;
    if (!layout.VarOffsets.empty()) {
        fixedEnd = layout.VarOffsets[0];
        for (size_t i = 0; i + 1 < layout.VarOffsets.size(); ++i) {
            if (layout.VarOffsets[i] > layout.VarOffsets[i + 1] || layout.VarOffsets[i + 1] > layout.DataEnd)
                bad("variable column beyond the row");
            parts.Var.emplace_back(row.begin() + layout.VarOffsets[i], row.begin() + layout.VarOffsets[i + 1]);
        }
    }
    if (fixedEnd < layout.FixedStart || fixedEnd > row.size()) bad("fixed area beyond the row");
    parts.Fixed.assign(row.begin() + layout.FixedStart, row.begin() + long(fixedEnd));
    return parts;
}

// Jet 3 rows: one byte each for the column count, the variable column count
// and every variable offset; a jump table (one byte per 256 bytes of row,
// below the variable count) says from which column on the offsets count 256
// more. Entry k names the first column whose offset reaches (k + 1) * 256.
// Appends the offsets, the jump table and the variable count.
void AppendJet3Offsets(std::vector<uint8_t>& row, const std::vector<uint32_t>& offsets, const RowParts& parts,
                       const TableDef& table, const Format& f) {
    const size_t base = row.size() + offsets.size() + 1 + parts.NullMask.size();
    size_t jumps = 0;
    while ((base + jumps - 1) / f.RowJumpSpan != jumps) jumps = (base + jumps - 1) / f.RowJumpSpan;
    if (jumps > 0 && offsets.back() / f.RowJumpSpan + 1 < jumps)
        throw JetError("a row with this many variable columns cannot be stored yet; nothing was changed",
                       ErrorContext{{}, table.Name, {}, -1});
    for (size_t i = offsets.size(); i-- > 0;) row.push_back(uint8_t(offsets[i] % f.RowJumpSpan));
    for (size_t k = jumps; k-- > 0;) {
        uint8_t first = uint8_t(offsets.size() - 1);  // beyond the data: a placeholder, which readers skip
        for (size_t i = 0; i < offsets.size(); ++i)
            if (offsets[i] >= (k + 1) * f.RowJumpSpan) {
                first = uint8_t(i);
                break;
            }
        row.push_back(first);
    }
    row.push_back(uint8_t(parts.Var.size()));
}

std::vector<uint8_t> JoinRow(const RowParts& parts, const TableDef& table, const Format& f) {
    const bool jet3 = f.RowColumnCountSize == 1;
    std::vector<uint8_t> row(f.RowColumnCountSize);
    if (jet3) row[0] = uint8_t(parts.ColumnCount);
    else WriteU16(row.data(), parts.ColumnCount);
    row.insert(row.end(), parts.Fixed.begin(), parts.Fixed.end());
    if (TableDef::RowHasVarPart(parts.FirstVarNumber, parts.ColumnCount) || !parts.Var.empty()) {
        std::vector<uint32_t> offsets;
        for (const auto& v : parts.Var) {
            offsets.push_back(uint32_t(row.size()));
            row.insert(row.end(), v.begin(), v.end());
        }
        offsets.push_back(uint32_t(row.size()));
        if (jet3) {
            AppendJet3Offsets(row, offsets, parts, table, f);
        } else {
            for (size_t i = offsets.size(); i-- > 0;) {
                uint8_t b[2];
                WriteU16(b, uint16_t(offsets[i]));
                row.insert(row.end(), b, b + 2);
            }
            uint8_t b[2];
            WriteU16(b, uint16_t(parts.Var.size()));
            row.insert(row.end(), b, b + 2);
        }
    }
    row.insert(row.end(), parts.NullMask.begin(), parts.NullMask.end());
    return row;
}

}  // namespace

namespace {

// Rewrites a data page of the table and notes its free space.
bool Rewrite(WriteTransaction& tx, const TableDef& table, uint32_t page, const PageRows& rows) {
    if (!WriteRows(rows, tx.Modify(page), tx.GetFormat())) return false;
    NotePageSpace(tx, table, nullptr, page);
    return true;
}

// Where a row's bytes really are: behind its overflow pointer when it has one.
RowLocation RealLocation(WriteTransaction& tx, const TableDef& table, const RowLocation& row, uint16_t raw) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    if (!(raw & f.RowOverflowFlag)) return row;
    PageRows rows = ReadRows(tx.Page(row.Page), f);
    if (rows.Bytes[row.Row].size() < 4) Refuse("damaged overflow pointer", db.Path(), table.Name, {}, row.Page);
    RowLocation real = PointerToLocation(ReadU32(rows.Bytes[row.Row].data()));
    if (real.Page == 0 || real.Page >= tx.PageCount())
        Refuse("overflow pointer outside the file", db.Path(), table.Name, {}, row.Page);
    RawEntry(tx.Page(real.Page), f, real, db.Path(), table.Name);
    return real;
}

// The stored long-value reference of a column in a split row; empty when none.
std::vector<uint8_t> StoredReference(const RowParts& parts, const ColumnDef& column) {
    if (column.Number >= parts.ColumnCount || size_t(column.VarIndex) >= parts.Var.size()) return {};
    if (!(parts.NullMask[size_t(column.Number / 8)] & (1u << (column.Number % 8)))) return {};
    return parts.Var[size_t(column.VarIndex)];
}

bool HasLongValues(const TableDef& table) {
    for (const ColumnDef& c : table.Columns)
        if (c.IsLongValue()) return true;
    return false;
}

// A live row's page rows and where its bytes are (behind its overflow pointer).
struct LiveRow {
    RowLocation Real;
    PageRows Rows;
    const std::vector<uint8_t>& Bytes() const { return Rows.Bytes[Real.Row]; }
};

LiveRow ReadLiveRow(WriteTransaction& tx, const TableDef& table, const RowLocation& row) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    uint16_t raw = RawEntry(tx.Page(row.Page), f, row, db.Path(), table.Name);
    if (raw & f.RowDeletedFlag) Refuse("row " + std::to_string(row.Row) + " is deleted", db.Path(), table.Name, {}, row.Page);
    LiveRow live;
    live.Real = RealLocation(tx, table, row, raw);
    live.Rows = ReadRows(tx.Page(live.Real.Page), f);
    return live;
}

}  // namespace

std::vector<Value> ReadRowValues(WriteTransaction& tx, const TableDef& table, const RowLocation& row,
                                 const std::vector<int>& positions) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    const LiveRow live = ReadLiveRow(tx, table, row);
    const RowLocation& real = live.Real;
    const std::vector<uint8_t>& bytes = live.Bytes();
    RowDecoder decoder(db.Channel(), f, table, db.CodePage());
    decoder.Parse(bytes.data(), uint32_t(bytes.size()), real.Page);
    std::vector<Value> values(table.Columns.size());
    for (int p : positions) values.at(size_t(p)) = decoder.Decode(p);
    return values;
}

void DeleteRow(WriteTransaction& tx, const TableDef& table, const RowLocation& row) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    uint16_t raw = RawEntry(tx.Page(row.Page), f, row, db.Path(), table.Name);
    if (raw & f.RowDeletedFlag) Refuse("row " + std::to_string(row.Row) + " is already deleted", db.Path(), table.Name, {}, row.Page);
    RemoveIndexEntries(tx, table, row);
    const RowLocation real = RealLocation(tx, table, row, raw);
    if (HasLongValues(table)) {
        // The row's memo / OLE values on long-value pages go with it.
        PageRows rows = ReadRows(tx.Page(real.Page), f);
        RowParts parts = SplitRow(rows.Bytes[real.Row], table, f, db.Path(), real.Page);
        for (const ColumnDef& column : table.Columns)
            if (column.IsLongValue()) FreeLongValue(tx, table, column, StoredReference(parts, column));
    }
    // As Access does: both flags set, the row's bytes given back to the page.
    auto release = [&](const RowLocation& where) {
        PageRows rows = ReadRows(tx.Page(where.Page), f);
        MarkDeleted(rows, where.Row, f);
        Rewrite(tx, table, where.Page, rows);
    };
    if (!(real == row)) release(real);
    release(row);
    AddToRowCount(tx, table, -1);
}

namespace {

bool InIndex(const TableDef& table, const ColumnDef& column, std::string* indexName) {
    for (const auto& index : table.Indexes)
        for (const auto& c : index.Columns)
            if (c.ColumnNumber == column.Number) {
                *indexName = index.Name;
                return true;
            }
    return false;
}

// Brings a row stored before columns were added to the table's current
// layout: every column number gets its null-mask bit (absent = NULL, and
// false for Yes/No), the fixed area reaches every fixed column (zeros), the
// variable columns keep their places. Readers see the same values as before.
void WidenRow(RowParts& parts, const TableDef& table) {
    int columns = std::max<int>(parts.ColumnCount, table.MaxColumns);
    size_t fixedEnd = parts.Fixed.size();
    for (const ColumnDef& c : table.Columns) {
        columns = std::max(columns, c.Number + 1);
        if (c.IsFixed() && c.Type() != ColumnType::Boolean) {
            size_t size = size_t(FixedSizeOf(c.Type()));
            if (size == 0) size = size_t(c.Length);
            fixedEnd = std::max(fixedEnd, size_t(c.FixedOffset) + size);
        }
    }
    if (columns == parts.ColumnCount) return;
    parts.ColumnCount = uint16_t(columns);
    parts.NullMask.resize((size_t(columns) + 7) / 8, 0);
    parts.Fixed.resize(fixedEnd, 0);
}

// The bytes of a row; a row that would not fit even an empty page first
// moves its inline memo/OLE values to long-value pages, the longest first.
std::vector<uint8_t> FitOnPage(WriteTransaction& tx, const TableDef& table, RowParts& parts) {
    const Format& f = tx.GetFormat();
    std::vector<uint8_t> bytes = JoinRow(parts, table, f);
    const size_t maxRow = f.PageSize - f.DataRowTableOffset - 2;
    while (bytes.size() > maxRow) {
        const ColumnDef* longest = nullptr;
        for (const ColumnDef& c : table.Columns) {
            if (!c.IsLongValue() || size_t(c.VarIndex) >= parts.Var.size()) continue;
            const std::vector<uint8_t>& stored = parts.Var[size_t(c.VarIndex)];
            if (stored.size() > f.LongValueHeaderSize && IsInlineLongValue(stored) &&
                (!longest || stored.size() > parts.Var[size_t(longest->VarIndex)].size()))
                longest = &c;
        }
        if (!longest) break;  // PlaceRow refuses the row with a clear error
        std::vector<uint8_t>& stored = parts.Var[size_t(longest->VarIndex)];
        std::vector<uint8_t> data(stored.begin() + long(f.LongValueHeaderSize), stored.end());
        stored = StoreLongValue(tx, table, *longest, data, false);
        bytes = JoinRow(parts, table, f);
    }
    return bytes;
}

// A row's new bytes go where its bytes were (real, behind row's overflow
// pointer if it has one); when its page has no room the row moves (onto a new
// page when no page of the table has room) and its old place keeps a pointer.
void StoreRowBytes(WriteTransaction& tx, const TableDef& table, const RowLocation& row, const RowLocation& real,
                   const std::vector<uint8_t>& bytes) {
    const Format& f = tx.GetFormat();
    PageRows updated = ReadRows(tx.Page(real.Page), f);
    updated.Bytes[real.Row] = bytes;
    if (Rewrite(tx, table, real.Page, updated)) return;
    RowLocation moved = PlaceRow(tx, table, nullptr, bytes, f.RowDeletedFlag, real.Page);
    std::vector<uint8_t> pointer(4);
    WriteU32(pointer.data(), (moved.Page << 8) | moved.Row);
    if (real == row) {
        updated = ReadRows(tx.Page(row.Page), f);
        updated.Bytes[row.Row] = pointer;
        updated.Raw[row.Row] = uint16_t(updated.Raw[row.Row] | f.RowOverflowFlag);
        Rewrite(tx, table, row.Page, updated);
    } else {
        // Already moved once: the old target goes, the pointer follows the row.
        PageRows origin = ReadRows(tx.Page(row.Page), f);
        origin.Bytes[row.Row] = pointer;
        Rewrite(tx, table, row.Page, origin);
        PageRows target = ReadRows(tx.Page(real.Page), f);
        MarkDeleted(target, real.Row, f);
        Rewrite(tx, table, real.Page, target);
    }
}

}  // namespace

void UpdateRow(WriteTransaction& tx, const TableDef& table, const RowLocation& row, const std::map<int, Value>& changes) {
    if (changes.empty()) return;
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    const LiveRow live = ReadLiveRow(tx, table, row);
    const RowLocation real = live.Real;
    const PageRows& rows = live.Rows;
    RowParts parts = SplitRow(rows.Bytes[real.Row], table, f, db.Path(), real.Page);
    for (const auto& [position, value] : changes)
        if (table.Columns.at(size_t(position)).Number >= parts.ColumnCount) {
            // Stored before this column existed: the row takes the table's current layout.
            WidenRow(parts, table);
            break;
        }

    bool changed = false;
    std::vector<std::vector<uint8_t>> freedLater;  // long-value references replaced by this update
    std::vector<const ColumnDef*> freedColumns;
    struct PendingValue {
        const ColumnDef* Column;
        std::vector<uint8_t> Data;
    };
    std::vector<PendingValue> pending;  // long values stored once the old ones are freed
    bool indexChanged = false;          // a column of some index changed
    for (const auto& [position, value] : changes) {
        const ColumnDef& column = table.Columns.at(size_t(position));
        if (column.Number >= parts.ColumnCount)
            Refuse("column '" + column.Name + "' lies outside the stored row", db.Path(), table.Name, column.Name, real.Page);
        uint8_t& maskByte = parts.NullMask[size_t(column.Number / 8)];
        const uint8_t bit = uint8_t(1u << (column.Number % 8));
        const bool wasPresent = (maskByte & bit) != 0;
        std::vector<uint8_t> oldBytes, newBytes;
        bool present;
        bool storedApart = false;  // the new value went to long-value pages
        if (column.Type() == ColumnType::Boolean) {
            // A Yes/No column holds no NULL: NULL stores No, as a new row's does.
            present = !value.IsNull() && value.AsBool();
        } else {
            present = !value.IsNull();
            if (!present && !column.IsNullable())
                Refuse("column '" + column.Name + "' requires a value", db.Path(), table.Name, column.Name);
            if (wasPresent) {
                if (column.IsFixed()) {
                    size_t size = size_t(FixedSizeOf(column.Type()));
                    if (size == 0) size = size_t(column.Length);
                    if (size_t(column.FixedOffset) + size <= parts.Fixed.size())
                        oldBytes.assign(parts.Fixed.begin() + column.FixedOffset,
                                        parts.Fixed.begin() + column.FixedOffset + long(size));
                } else if (size_t(column.VarIndex) < parts.Var.size()) {
                    oldBytes = parts.Var[size_t(column.VarIndex)];
                }
            }
            if (present && column.IsLongValue()) {
                std::vector<uint8_t> data = LongValueBytes(column, value, db.Path(), table.Name);
                // The same value again (SET m = m): its stored bytes stay as they are.
                if (wasPresent && LongValueHolds(tx, table, column, oldBytes, data)) continue;
                storedApart = data.size() > MaxInlineLongValue;
                if (storedApart) pending.push_back({&column, std::move(data)});
                else newBytes = EncodeValue(column, value, db.Path(), table.Name);
            } else if (present) {
                newBytes = EncodeValue(column, value, db.Path(), table.Name);
            }
        }
        if (!storedApart && present == wasPresent && oldBytes == newBytes) continue;
        std::string indexName;
        if (InIndex(table, column, &indexName)) indexChanged = true;
        changed = true;
        if (column.IsLongValue() && wasPresent && !IsInlineLongValue(oldBytes)) {
            freedLater.push_back(oldBytes);
            freedColumns.push_back(&column);
        }
        if (present) maskByte |= bit;
        else maskByte &= uint8_t(~bit);
        if (column.Type() == ColumnType::Boolean) continue;
        if (column.IsFixed()) {
            if (!present) continue;  // the bytes stay, the null mask rules
            if (size_t(column.FixedOffset) + newBytes.size() > parts.Fixed.size())
                Refuse("fixed column beyond the stored row", db.Path(), table.Name, column.Name, real.Page);
            std::memcpy(parts.Fixed.data() + column.FixedOffset, newBytes.data(), newBytes.size());
        } else {
            if (size_t(column.VarIndex) >= parts.Var.size()) parts.Var.resize(size_t(column.VarIndex) + 1);
            parts.Var[size_t(column.VarIndex)] = present ? newBytes : std::vector<uint8_t>();
        }
    }
    if (!changed) return;
    // The old long values go first, so the new ones can use their room.
    for (size_t i = 0; i < freedLater.size(); ++i) FreeLongValue(tx, table, *freedColumns[i], freedLater[i]);
    for (const PendingValue& value : pending)
        parts.Var[size_t(value.Column->VarIndex)] = StoreLongValue(tx, table, *value.Column, value.Data);
    std::vector<uint8_t> bytes = FitOnPage(tx, table, parts);
    // Index entries point at the row's original place, which a move keeps.
    if (indexChanged) ChangeIndexEntries(tx, table, row, rows.Bytes[real.Row], bytes);
    StoreRowBytes(tx, table, row, real, bytes);
}

void WidenStoredRows(WriteTransaction& tx, const TableDef& table, const std::vector<RowLocation>& rows) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    for (const RowLocation& row : rows) {
        const LiveRow live = ReadLiveRow(tx, table, row);
        RowParts parts = SplitRow(live.Bytes(), table, f, db.Path(), live.Real.Page);
        WidenRow(parts, table);
        StoreRowBytes(tx, table, row, live.Real, FitOnPage(tx, table, parts));
    }
}

namespace {

// A new Replication ID: 16 random bytes, marked as a random (version 4) GUID.
std::vector<uint8_t> NewGuidBytes() {
    static std::random_device device;
    static std::mt19937_64 generator(device());
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < 16; i += 8) {
        const uint64_t r = generator();
        for (size_t k = 0; k < 8; ++k) bytes[i + k] = uint8_t(r >> (8 * k));
    }
    bytes[7] = uint8_t((bytes[7] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

}  // namespace

RowLocation InsertRow(WriteTransaction& tx, const TableDef& table, const std::map<int, Value>& values) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    RowParts parts;
    int columns = 0;
    size_t fixedEnd = 0, varCount = 0;
    for (const ColumnDef& c : table.Columns) {
        if (c.IsComplex())
            Refuse("inserting rows into a table with a column of type " + ColumnTypeName(c.TypeCode) +
                       " is not supported yet",
                   db.Path(), table.Name, c.Name);
        columns = std::max(columns, c.Number + 1);
        if (c.IsFixed() && c.Type() != ColumnType::Boolean) {
            size_t size = size_t(FixedSizeOf(c.Type()));
            if (size == 0) size = size_t(c.Length);
            fixedEnd = std::max(fixedEnd, size_t(c.FixedOffset) + size);
        } else if (!c.IsFixed()) {
            varCount = std::max(varCount, size_t(c.VarIndex) + 1);
        }
    }
    // A row carries every column and variable slot the table ever had,
    // dropped ones included, as Access stores it: readers take the number of
    // fixed columns a row holds from its column count less its variable slots.
    columns = std::max<int>(columns, table.MaxColumns);
    parts.FirstVarNumber = table.FirstVarNumber();
    if (TableDef::RowHasVarPart(parts.FirstVarNumber, columns))
        varCount = std::max<size_t>(varCount, size_t(std::max(table.VarColumnCount, 0)));
    parts.ColumnCount = uint16_t(columns);
    parts.NullMask.assign((size_t(columns) + 7) / 8, 0);
    parts.Fixed.assign(fixedEnd, 0);
    parts.Var.assign(varCount, {});

    uint8_t* definition = nullptr;  // written only once the row is known to be valid
    uint32_t counter = ReadU32(tx.Page(table.DefinitionPage) + f.TdefAutoNumberOffset);
    uint32_t newCounter = counter;
    std::vector<const ColumnDef*> longColumns;  // values stored apart once all checks passed
    std::vector<std::vector<uint8_t>> longData;
    for (const ColumnDef& column : table.Columns) {
        auto given = values.find(column.Position);
        Value value = given == values.end() ? Value::Null() : given->second;
        std::vector<uint8_t> bytes;
        if (column.Type() == ColumnType::Boolean) {
            if (!value.IsNull() && value.AsBool()) parts.NullMask[size_t(column.Number / 8)] |= uint8_t(1u << (column.Number % 8));
            continue;
        }
        if (value.IsNull() && column.IsAutoNumber() && column.Type() == ColumnType::Long) {
            if (newCounter >= uint32_t(INT32_MAX))
                Refuse("the AutoNumber column '" + column.Name + "' has no number left", db.Path(), table.Name, column.Name);
            value = Value::Integer(int64_t(++newCounter));
        } else if (column.IsAutoNumber() && column.Type() == ColumnType::Long) {
            bytes = EncodeValue(column, value, db.Path(), table.Name);
            const int32_t given32 = int32_t(ReadU32(bytes.data()));
            if (given32 > 0 && uint32_t(given32) > newCounter) newCounter = uint32_t(given32);
        }
        if (value.IsNull() && column.Type() == ColumnType::Guid && (column.IsAutoGuid() || column.IsAutoNumber())) {
            bytes = NewGuidBytes();
        } else if (value.IsNull()) {
            if (!column.IsNullable())
                Refuse("column '" + column.Name + "' requires a value", db.Path(), table.Name, column.Name);
            continue;
        } else if (column.IsLongValue()) {
            std::vector<uint8_t> data = LongValueBytes(column, value, db.Path(), table.Name);
            if (data.size() > MaxInlineLongValue) {
                longColumns.push_back(&column);
                longData.push_back(std::move(data));
            } else {
                bytes = EncodeValue(column, value, db.Path(), table.Name);
            }
        } else if (bytes.empty()) {
            bytes = EncodeValue(column, value, db.Path(), table.Name);
        }
        parts.NullMask[size_t(column.Number / 8)] |= uint8_t(1u << (column.Number % 8));
        if (column.IsFixed()) {
            if (size_t(column.FixedOffset) + bytes.size() > parts.Fixed.size())
                Refuse("damaged table definition: fixed column beyond the row", db.Path(), table.Name, column.Name);
            std::memcpy(parts.Fixed.data() + column.FixedOffset, bytes.data(), bytes.size());
        } else {
            parts.Var[size_t(column.VarIndex)] = std::move(bytes);
        }
    }
    // Unique keys and required index columns are checked on the row as it will be stored.
    for (size_t i = 0; i < longColumns.size(); ++i) {
        // a placeholder of the right kind for the check; long values are in no index
        parts.Var[size_t(longColumns[i]->VarIndex)] = std::vector<uint8_t>(f.LongValueHeaderSize, 0);
    }
    const NewRowKeys keys = KeysForNewRow(tx, table, JoinRow(parts, table, f));
    for (size_t i = 0; i < longColumns.size(); ++i)
        parts.Var[size_t(longColumns[i]->VarIndex)] = StoreLongValue(tx, table, *longColumns[i], longData[i]);
    std::vector<uint8_t> bytes = FitOnPage(tx, table, parts);
    const RowLocation row = PlaceRow(tx, table, nullptr, bytes, 0);
    AddIndexEntries(tx, table, row, keys);
    AddToRowCount(tx, table, +1);
    if (newCounter != counter) {
        definition = tx.Modify(table.DefinitionPage);
        WriteU32(definition + f.TdefAutoNumberOffset, newCounter);
    }
    return row;
}

}  // namespace jet
