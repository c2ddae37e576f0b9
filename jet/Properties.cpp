// Property blob layout (Jet 4 / ACE): "MR2\0", then blocks of u32 length
// (header included) and u16 kind. Kind 0x80 lists the property names (u16
// byte length + UCS-2 each). Kinds 0x00 (the object itself) and 0x01 (a
// column) start with u32 length of the name part, u16 name bytes and the name,
// then entries: u16 entry length, u8 DDL flag, u8 value type (the column type
// codes), u16 index into the names, u16 value length, the value.
#include "jet/Properties.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/TableDef.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"

#include <cstring>

namespace jet {

namespace {

// Block kinds from the layout: the name list, the object's own properties and a column's
// properties.
constexpr uint16_t NamesBlock = 0x80;
constexpr uint16_t ObjectBlock = 0x00;
constexpr uint16_t ColumnBlock = 0x01;
// u32 length plus u16 kind.
constexpr size_t BlockHeader = 6;
// u16 entry length, u8 DDL flag, u8 type, u16 name index, u16 value length.
constexpr size_t EntryHeader = 8;

// Boolean and Byte both become a Boolean that is true when the first byte is nonzero. A numeric
// value shorter than its type gives Null. Text and Memo are decoded as Unicode, and any other type
// is kept as raw bytes.
Value PropertyValue(uint8_t type, const uint8_t* data, size_t length) {
    switch (ColumnType(type)) {
    case ColumnType::Boolean:
    case ColumnType::Byte: return length >= 1 ? Value::Boolean(data[0] != 0) : Value::Null();
    case ColumnType::Integer: return length >= 2 ? Value::Integer(int16_t(ReadU16(data))) : Value::Null();
    case ColumnType::Long: return length >= 4 ? Value::Integer(ReadI32(data)) : Value::Null();
    case ColumnType::Text:
    case ColumnType::Memo: return Value::Text(DecodeUnicodeText(data, length));
    default: return Value::Binary(std::vector<uint8_t>(data, data + length));
    }
}

}  // namespace

const Value* PropertySet::Find(const std::string& name) const {
    auto at = Values.find(FoldName(name));
    return at == Values.end() ? nullptr : &at->second;
}

// A Binary value counts as unset, as does a missing or Null one.
bool PropertySet::Flag(const std::string& name, bool fallback) const {
    const Value* v = Find(name);
    if (!v || v->IsNull()) return fallback;
    return v->GetKind() == Value::Kind::Binary ? fallback : v->AsBool();
}

const PropertySet* TableProperties::Column(const std::string& name) const {
    auto at = Objects.find(FoldName(name));
    // An empty name yields nullptr, so the table's own set (key "") is never returned as if it
    // were a column's.
    return at == Objects.end() || name.empty() ? nullptr : &at->second;
}

TableProperties ParseProperties(const std::vector<uint8_t>& blob) {
    TableProperties result;
    if (blob.size() < 4 || std::memcmp(blob.data(), "MR2\0", 4) != 0) return result;
    std::vector<std::string> names;
    size_t pos = 4;
    // Blocks are walked by their stored length, header included; a damaged length stops the walk
    // and keeps what was already parsed.
    while (pos + BlockHeader <= blob.size()) {
        const uint32_t length = ReadU32(blob.data() + pos);
        const uint16_t kind = ReadU16(blob.data() + pos + 4);
        // Comparing against blob.size() - pos rather than pos + length avoids overflow.
        if (length < BlockHeader || length > blob.size() - pos) break;  // damaged: keep what was read
        const uint8_t* block = blob.data() + pos;
        size_t at = BlockHeader;
        // Entries resolve names by their position in this list, so values in a block seen before
        // the names block find no name and are dropped.
        if (kind == NamesBlock) {
            while (at + 2 <= length) {
                size_t n = ReadU16(block + at);
                if (at + 2 + n > length) break;
                names.push_back(FoldName(Utf16ToUtf8(block + at + 2, n)));
                at += 2 + n;
            }
        } else if ((kind == ObjectBlock || kind == ColumnBlock) && at + 6 <= length) {
            const uint32_t namePart = ReadU32(block + at);
            const size_t nameBytes = ReadU16(block + at + 4);
            // A bad name part skips only this block; later blocks are still read.
            if (namePart < 6 || at + namePart > length || 6 + nameBytes > namePart) {
                pos += length;
                continue;
            }
            // Blocks with the same (folded) name merge into one set, and a later value replaces an
            // earlier one.
            PropertySet& set = result.Objects[FoldName(Utf16ToUtf8(block + at + 6, nameBytes))];
            at += namePart;
            while (at + EntryHeader <= length) {
                const size_t entry = ReadU16(block + at);
                // The DDL flag at offset 2 is not read.
                const uint8_t type = block[at + 3];
                const size_t nameIndex = ReadU16(block + at + 4);
                const size_t valueBytes = ReadU16(block + at + 6);
                // An entry must hold its header and value: entry 10 with valueBytes 2 passes (8 +
                // 2 = 10), while valueBytes 3 stops the block.
                if (entry < EntryHeader || at + entry > length || EntryHeader + valueBytes > entry) break;
                if (nameIndex < names.size())
                    set.Values[names[nameIndex]] = PropertyValue(type, block + at + EntryHeader, valueBytes);
                at += entry;
            }
        }
        pos += length;
    }
    return result;
}

TableProperties ReadTableProperties(Database& db, const std::string& table) {
    const CatalogEntry* entry = db.FindEntry(table);
    // Without a catalogue entry or MSysObjects, the table simply has no properties.
    if (!entry || !db.HasTable("MSysObjects")) return {};
    auto catalogue = db.Table("MSysObjects");
    const int id = catalogue->ColumnPosition("Id");
    const int props = catalogue->ColumnPosition("LvProp");
    if (id < 0 || props < 0) return {};
    auto reader = db.OpenReader("MSysObjects", {id});
    while (reader->Next()) {
        const Value& v = reader->Get(0);
        // A row is matched by Id; the first match decides, and a non-binary LvProp gives empty
        // properties.
        if (v.IsNull() || v.AsInt() != entry->Id) continue;
        Value blob = reader->Column(props);
        if (blob.GetKind() != Value::Kind::Binary) return {};
        return ParseProperties(blob.AsBytes());
    }
    return {};
}

}  // namespace jet
