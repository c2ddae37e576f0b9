// Definition rewrite: the definition's bytes are gathered across its page
// chain, edited, and laid back into the same pages (a shorter definition never
// needs more pages).
#include "jet/TableDefWriter.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/TextCodec.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <cstring>

namespace jet {

namespace {

constexpr uint32_t TdefLengthOffset = 0x08;  // Jet 4 / ACE: bytes of the definition

[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table,
                         const std::string& column = {}) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, column, -1});
}

}  // namespace

void DropColumns(WriteTransaction& tx, const std::string& tableName, const std::vector<std::string>& columns) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    auto def = db.FindTable(tableName);
    if (!def) Refuse("no such table: '" + tableName + "'", db.Path(), tableName);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef* column = def->FindColumn(columns[i]);
        if (!column) Refuse("table '" + def->Name + "' has no column '" + columns[i] + "'", db.Path(), def->Name, columns[i]);
        for (size_t k = 0; k < i; ++k)
            if (SameName(columns[k], columns[i])) Refuse("column '" + columns[i] + "' named twice", db.Path(), def->Name, columns[i]);
        for (const auto& index : def->Indexes)
            for (const auto& c : index.Columns)
                if (c.ColumnNumber == column->Number)
                    Refuse("cannot drop column '" + column->Name + "' of table '" + def->Name +
                               "': it is part of the index '" + index.Name + "'",
                           db.Path(), def->Name, column->Name);
    }
    if (columns.size() >= def->Columns.size()) Refuse("a table cannot lose all its columns", db.Path(), def->Name);

    // Gather the definition bytes.
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < def->DefinitionPages.size(); ++i) {
        const uint8_t* p = tx.Page(def->DefinitionPages[i]);
        uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        bytes.insert(bytes.end(), p + skip, p + f.PageSize);
    }
    auto at = [&](size_t offset, size_t length) {
        if (offset + length > bytes.size()) Refuse("damaged table definition", db.Path(), def->Name);
        return bytes.data() + offset;
    };
    uint16_t columnCount = ReadU16(at(f.TdefColumnCountOffset, 2));
    uint16_t varCount = ReadU16(at(f.TdefVarColumnsOffset, 2));
    uint32_t realIndexes = ReadU32(at(f.TdefRealIndexCountOffset, 4));
    uint32_t length = ReadU32(at(TdefLengthOffset, 4));
    size_t descriptors = f.TdefHeaderEnd + size_t(realIndexes) * f.TdefRealIndexCountEntry;
    size_t names = descriptors + size_t(columnCount) * f.ColumnEntrySize;
    // Stored order: descriptor i and name i belong together.
    std::vector<std::pair<size_t, size_t>> nameSpans;  // offset, bytes (with length prefix)
    size_t pos = names;
    for (uint16_t i = 0; i < columnCount; ++i) {
        size_t n = f.NameLengthSize == 1 ? *at(pos, 1) : ReadU16(at(pos, 2));
        at(pos, f.NameLengthSize + n);
        nameSpans.push_back({pos, f.NameLengthSize + n});
        pos += f.NameLengthSize + n;
    }
    std::vector<uint16_t> drop;
    for (uint16_t i = 0; i < columnCount; ++i) {
        auto [offset, size] = nameSpans[i];
        std::string name = DecodeUnicodeText(bytes.data() + offset + f.NameLengthSize, size - f.NameLengthSize);
        for (const auto& wanted : columns)
            if (SameName(name, wanted)) drop.push_back(i);
    }
    if (drop.size() != columns.size()) Refuse("damaged table definition: column names do not match", db.Path(), def->Name);
    size_t removed = 0;
    uint16_t varRemoved = 0;
    // Erase from the back so earlier offsets stay valid: names first (they lie behind the descriptors).
    std::sort(drop.rbegin(), drop.rend());
    for (uint16_t i : drop) {
        bytes.erase(bytes.begin() + long(nameSpans[i].first), bytes.begin() + long(nameSpans[i].first + nameSpans[i].second));
        removed += nameSpans[i].second;
    }
    for (uint16_t i : drop) {
        size_t offset = descriptors + size_t(i) * f.ColumnEntrySize;
        if (!(bytes[offset + f.ColumnFlagsOffset] & ColumnFlag::FixedLength)) ++varRemoved;
        bytes.erase(bytes.begin() + long(offset), bytes.begin() + long(offset + f.ColumnEntrySize));
        removed += f.ColumnEntrySize;
    }
    bytes.resize(bytes.size() + removed, 0);
    WriteU16(bytes.data() + f.TdefColumnCountOffset, uint16_t(columnCount - drop.size()));
    WriteU16(bytes.data() + f.TdefVarColumnsOffset, uint16_t(varCount - varRemoved));
    WriteU32(bytes.data() + TdefLengthOffset, uint32_t(length - removed));
    // Lay the bytes back into the chain.
    size_t from = 0;
    for (size_t i = 0; i < def->DefinitionPages.size(); ++i) {
        uint8_t* p = tx.Modify(def->DefinitionPages[i]);
        uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        size_t n = f.PageSize - skip;
        std::memcpy(p + skip, bytes.data() + from, n);
        from += n;
    }
}

void CreateTable(WriteTransaction& tx, const std::string& table, const std::vector<ColumnSpec>&,
                 const std::vector<IndexSpec>&) {
    Refuse("CREATE TABLE is not supported yet", tx.Db().Path(), table);
}

void AddColumns(WriteTransaction& tx, const std::string& table, const std::vector<ColumnSpec>&) {
    Refuse("ALTER TABLE ... ADD is not supported yet", tx.Db().Path(), table);
}

void DropTable(WriteTransaction& tx, const std::string& table) {
    Refuse("DROP TABLE is not supported yet", tx.Db().Path(), table);
}

}  // namespace jet
