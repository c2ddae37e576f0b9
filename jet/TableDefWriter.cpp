// Definition rewrite: the definition's bytes are gathered across its page
// chain, edited, and laid back into the same pages (a shorter definition never
// needs more pages).
#include "jet/TableDefWriter.h"

#include "jet/Bytes.h"
#include "jet/CatalogWriter.h"
#include "jet/ColumnCodec.h"
#include "jet/DataPage.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/RowWriter.h"
#include "jet/TableDefReader.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "jet/UsageMap.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace jet {

namespace {

// Every refusal throws a JetError whose text ends with "; nothing was changed" and which carries
// page -1.
[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table,
                         const std::string& column = {}) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, column, -1});
}

}  // namespace

// First validates every name: it must exist, be listed once and not belong to any index; dropping
// all columns is refused. It then removes the stored names and descriptors from the definition
// bytes and writes them back into the same pages. Rows are not touched.
void DropColumns(WriteTransaction& tx, const std::string& tableName, const std::vector<std::string>& columns) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    auto def = db.FindTable(tableName);
    if (!def) Refuse("no such table: '" + tableName + "'", db.Path(), tableName);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef* column = def->FindColumn(columns[i]);
        if (!column) Refuse("table '" + def->Name + "' has no column '" + columns[i] + "'", db.Path(), def->Name, columns[i]);
        // Compares each name only with the ones before it, so each duplicate pair is caught once.
        for (size_t k = 0; k < i; ++k)
            if (SameName(columns[k], columns[i])) Refuse("column '" + columns[i] + "' named twice", db.Path(), def->Name, columns[i]);
        for (const auto& index : def->Indexes)
            for (const auto& c : index.Columns)
                if (c.ColumnNumber == column->Number)
                    Refuse("cannot drop column '" + column->Name + "' of table '" + def->Name +
                               "': it is part of the index '" + index.Name + "'",
                           db.Path(), def->Name, column->Name);
    }
    // The names are known to be distinct and existing here, so a count equal to the table's means
    // every column would go.
    if (columns.size() >= def->Columns.size()) Refuse("a table cannot lose all its columns", db.Path(), def->Name);

    // Gather the definition bytes.
    std::vector<uint8_t> bytes;
    // Gathers the bytes the same way ReadTableDef does: the first page whole, later pages without
    // their continuation header.
    for (size_t i = 0; i < def->DefinitionPages.size(); ++i) {
        const uint8_t* p = tx.Page(def->DefinitionPages[i]);
        uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        bytes.insert(bytes.end(), p + skip, p + f.PageSize);
    }
    // Bounds check over the gathered bytes; it refuses instead of reading past them.
    auto at = [&](size_t offset, size_t length) {
        if (offset + length > bytes.size()) Refuse("damaged table definition", db.Path(), def->Name);
        return bytes.data() + offset;
    };
    uint16_t columnCount = ReadU16(at(f.TdefColumnCountOffset, 2));
    uint32_t realIndexes = ReadU32(at(f.TdefRealIndexCountOffset, 4));
    uint32_t length = ReadU32(at(f.TdefLengthOffset, 4));
    // Same section layout as the reader: descriptors after the per-physical-index entries, names
    // after the descriptors.
    size_t descriptors = f.TdefHeaderEnd + size_t(realIndexes) * f.TdefRealIndexCountEntry;
    size_t names = descriptors + size_t(columnCount) * f.ColumnEntrySize;
    // Stored order: descriptor i and name i belong together.
    std::vector<std::pair<size_t, size_t>> nameSpans;  // offset, bytes (with length prefix)
    size_t pos = names;
    // Walks the names to record each one's span; the at() call checks that the whole name fits
    // before its span is recorded.
    for (uint16_t i = 0; i < columnCount; ++i) {
        size_t n = f.NameLengthSize == 1 ? *at(pos, 1) : ReadU16(at(pos, 2));
        at(pos, f.NameLengthSize + n);
        nameSpans.push_back({pos, f.NameLengthSize + n});
        pos += f.NameLengthSize + n;
    }
    std::vector<uint16_t> drop;
    // Matching goes by stored order, because descriptor i pairs with name i; a column's Number
    // need not equal its stored index.
    for (uint16_t i = 0; i < columnCount; ++i) {
        auto [offset, size] = nameSpans[i];
        const uint8_t* text = bytes.data() + offset + f.NameLengthSize;
        std::string name = f.UnicodeText ? DecodeUnicodeText(text, size - f.NameLengthSize)
                                         : CodePageToUtf8(text, size - f.NameLengthSize, db.CodePage());
        for (const auto& wanted : columns)
            if (SameName(name, wanted)) drop.push_back(i);
    }
    // Every requested name must match exactly one stored name; any other count means the bytes
    // differ from the parsed definition.
    if (drop.size() != columns.size()) Refuse("damaged table definition: column names do not match", db.Path(), def->Name);
    size_t removed = 0;
    // Erase from the back so earlier offsets stay valid: names first (they lie behind the descriptors).
    std::sort(drop.rbegin(), drop.rend());
    for (uint16_t i : drop) {
        bytes.erase(bytes.begin() + long(nameSpans[i].first), bytes.begin() + long(nameSpans[i].first + nameSpans[i].second));
        removed += nameSpans[i].second;
    }
    for (uint16_t i : drop) {
        size_t offset = descriptors + size_t(i) * f.ColumnEntrySize;
        bytes.erase(bytes.begin() + long(offset), bytes.begin() + long(offset + f.ColumnEntrySize));
        removed += f.ColumnEntrySize;
    }
    // Zero padding brings the buffer back to its gathered size, so the loop below fills exactly
    // the same page pieces.
    bytes.resize(bytes.size() + removed, 0);
    // As Access does: only the column count drops. The count of variable
    // slots and the highest column count stay, so the other columns keep
    // their numbers and variable indexes and every stored row still matches.
    WriteU16(bytes.data() + f.TdefColumnCountOffset, uint16_t(columnCount - drop.size()));
    // The stored definition length shrinks by exactly the bytes taken out.
    WriteU32(bytes.data() + f.TdefLengthOffset, uint32_t(length - removed));
    // Lay the bytes back into the chain.
    size_t from = 0;
    // Each page takes its share in chain order; later pages keep their own continuation header.
    for (size_t i = 0; i < def->DefinitionPages.size(); ++i) {
        uint8_t* p = tx.Modify(def->DefinitionPages[i]);
        uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        size_t n = f.PageSize - skip;
        std::memcpy(p + skip, bytes.data() + from, n);
        from += n;
    }
}

namespace {

// Constants Access writes into every Jet 4 / ACE definition.
// Jet 3 definitions have no marks (Format::DefinitionMarks).
constexpr uint16_t DefinitionMark = 0x0659;      // definition header, each column and logical index
constexpr uint32_t RealIndexMark = 0x0783;       // each physical index
constexpr uint32_t TdefMarkOffset = 0x0C;
constexpr uint8_t TdefAutoNumberStep = 0x18;     // byte Access sets to 1
constexpr uint32_t ColumnMarkOffset = 1;
constexpr uint32_t LogicalIndexNoRelationship = 0xFFFFFFFFu;
constexpr uint8_t CascadeNone = 0x04;            // both cascade bytes of an index outside relationships
constexpr uint8_t ExtFlagCompressedText = 0x01;  // text kept in compressed Unicode where it helps
// CheckName compares this with name.size(), which counts UTF-8 bytes.
constexpr size_t MaxNameLength = 64;
constexpr uint16_t Jet3CodePage = 1252;           // the only code page Jet 3 text is written in

// A definition as separate parts, read from its page chain and written back
// after a change (the chain grows by pages when the definition does).
struct DefinitionImage {
    // The fields are the definition's sections in stored order, and Serialize concatenates them in
    // that order.
    std::vector<uint8_t> Header;                     // the fixed header
    std::vector<std::vector<uint8_t>> IndexCounts;   // per physical index
    std::vector<std::vector<uint8_t>> Columns;       // column descriptors
    std::vector<std::string> ColumnNames;
    std::vector<std::vector<uint8_t>> RealIndexes;   // physical index descriptors
    std::vector<std::vector<uint8_t>> LogicalIndexes;
    std::vector<std::string> IndexNames;
    // Each entry is a 2-byte column number, a 4-byte owned-pages map pointer and a 4-byte
    // free-space map pointer, as CreateTable and AddColumns build them.
    std::vector<std::vector<uint8_t>> LongValueMaps; // column number, owned map, free map (10 bytes each)
};

// A name as a definition stores it: UCS-2 behind a two-byte length, or (Jet 3)
// code page 1252 bytes behind a one-byte length. False when a character has
// no place in the code page; *unmapped names it (0: not valid UTF-8).
bool EncodeName(const Format& f, const std::string& name, std::vector<uint8_t>& out, uint32_t* unmapped) {
    // Only Jet 3 can fail here, on a character missing from code page 1252; Unicode names are
    // always converted.
    std::vector<uint8_t> text;
    *unmapped = 0;
    if (f.UnicodeText) Utf8ToUtf16(name, text);
    else if (!Utf8ToCodePage(name, Jet3CodePage, text, unmapped)) return false;
    // Only the first NameLengthSize bytes of the two-byte length are copied, so Jet 3 gets a
    // one-byte prefix.
    uint8_t length[2];
    WriteU16(length, uint16_t(text.size()));
    out.insert(out.end(), length, length + f.NameLengthSize);
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

// Counts and length are always derived from the image's vectors, so callers only edit the vectors.
// The two 0xFF bytes end the list of long-value maps, which ReadImage stops at; the stored length
// includes them.
std::vector<uint8_t> Serialize(const DefinitionImage& image, const Format& f, const std::string& file,
                               const std::string& table) {
    // Refuses when a name cannot be encoded, naming code page 1252 as the reason.
    auto putName = [&](std::vector<uint8_t>& out, const std::string& name) {
        uint32_t unmapped = 0;
        if (!EncodeName(f, name, out, &unmapped))
            Refuse("the name '" + name + "' cannot be stored in the file's code page 1252", file, table);
    };
    std::vector<uint8_t> bytes = image.Header;
    for (const auto& part : image.IndexCounts) bytes.insert(bytes.end(), part.begin(), part.end());
    for (const auto& part : image.Columns) bytes.insert(bytes.end(), part.begin(), part.end());
    for (const auto& name : image.ColumnNames) putName(bytes, name);
    for (const auto& part : image.RealIndexes) bytes.insert(bytes.end(), part.begin(), part.end());
    for (const auto& part : image.LogicalIndexes) bytes.insert(bytes.end(), part.begin(), part.end());
    for (const auto& name : image.IndexNames) putName(bytes, name);
    for (const auto& part : image.LongValueMaps) bytes.insert(bytes.end(), part.begin(), part.end());
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);
    WriteU16(bytes.data() + f.TdefColumnCountOffset, uint16_t(image.Columns.size()));
    WriteU32(bytes.data() + f.TdefIndexCountOffset, uint32_t(image.LogicalIndexes.size()));
    WriteU32(bytes.data() + f.TdefRealIndexCountOffset, uint32_t(image.RealIndexes.size()));
    WriteU32(bytes.data() + f.TdefLengthOffset, uint32_t(bytes.size()));
    return bytes;
}

// Splits the stored definition into sections using the header counts. Names are decoded to UTF-8
// here and re-encoded by Serialize. Long-value map entries are read 10 bytes at a time until the
// 0xFFFF end mark or the end of the bytes.
DefinitionImage ReadImage(WriteTransaction& tx, const TableDef& def) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < def.DefinitionPages.size(); ++i) {
        const uint8_t* p = tx.Page(def.DefinitionPages[i]);
        const uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        bytes.insert(bytes.end(), p + skip, p + f.PageSize);
    }
    auto at = [&](size_t offset, size_t length) {
        if (offset + length > bytes.size()) Refuse("damaged table definition", db.Path(), def.Name);
        return bytes.data() + offset;
    };
    DefinitionImage image;
    // The header is kept byte for byte; Serialize later overwrites only its counts and length.
    image.Header.assign(bytes.begin(), bytes.begin() + f.TdefHeaderEnd);
    const uint16_t columns = ReadU16(at(f.TdefColumnCountOffset, 2));
    const uint32_t logical = ReadU32(at(f.TdefIndexCountOffset, 4));
    const uint32_t real = ReadU32(at(f.TdefRealIndexCountOffset, 4));
    size_t pos = f.TdefHeaderEnd;
    auto take = [&](size_t size) {
        const uint8_t* p = at(pos, size);
        pos += size;
        return std::vector<uint8_t>(p, p + size);
    };
    auto name = [&]() {
        const uint8_t* prefix = at(pos, f.NameLengthSize);
        const size_t length = f.NameLengthSize == 1 ? prefix[0] : ReadU16(prefix);
        const uint8_t* p = at(pos + f.NameLengthSize, length);
        pos += f.NameLengthSize + length;
        return f.UnicodeText ? DecodeUnicodeText(p, length) : CodePageToUtf8(p, length, db.CodePage());
    };
    for (uint32_t i = 0; i < real; ++i) image.IndexCounts.push_back(take(f.TdefRealIndexCountEntry));
    for (uint16_t i = 0; i < columns; ++i) image.Columns.push_back(take(f.ColumnEntrySize));
    for (uint16_t i = 0; i < columns; ++i) image.ColumnNames.push_back(name());
    for (uint32_t i = 0; i < real; ++i) image.RealIndexes.push_back(take(f.RealIndexEntrySize));
    for (uint32_t i = 0; i < logical; ++i) image.LogicalIndexes.push_back(take(f.IndexEntrySize));
    for (uint32_t i = 0; i < logical; ++i) image.IndexNames.push_back(name());
    while (pos + 2 <= bytes.size() && ReadU16(at(pos, 2)) != 0xFFFF) image.LongValueMaps.push_back(take(10));
    return image;
}

// Lays a definition's bytes into its page chain, adding pages when it grew.
void WriteImage(WriteTransaction& tx, std::vector<uint32_t> pages, const std::vector<uint8_t>& bytes) {
    const Format& f = tx.GetFormat();
    // The first page holds PageSize bytes and each further page PageSize minus its continuation
    // header.
    size_t capacity = f.PageSize;
    for (size_t i = 1; i < pages.size(); ++i) capacity += f.PageSize - f.TdefContinuationHeader;
    // Keeps at least 8 spare bytes. New pages are appended to this copy of the list; the caller's
    // list is left unchanged.
    while (capacity < bytes.size() + 8) {
        pages.push_back(AllocatePage(tx));
        capacity += f.PageSize - f.TdefContinuationHeader;
    }
    size_t from = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        uint8_t* p = tx.Modify(pages[i]);
        const uint32_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        // Each page is cleared before the copy, so leftovers of a longer definition vanish; a page
        // past the end gets only zeros and its header fields.
        std::memset(p + skip, 0, f.PageSize - skip);
        // Takes either the page's room or what remains. Example: 5000 bytes in 4096-byte pages put
        // 4096 bytes on the first page and the remaining 904 on the second.
        const size_t n = std::min<size_t>(f.PageSize - skip, from < bytes.size() ? bytes.size() - from : 0);
        if (n) std::memcpy(p + skip, bytes.data() + from, n);
        from += n;
        // Written after the copy, because the first page's bytes begin with the header;
        // continuation pages get the same type byte.
        p[0] = f.PageTypeTableDef;
        p[1] = 0x01;
        // The last page points to 0, which ends the chain for ReadTableDef.
        WriteU32(p + f.TdefNextPageOffset, i + 1 < pages.size() ? pages[i + 1] : 0);
        // Jet 3 marks every definition page; later versions count the room
        // left behind the definition there.
        const size_t used = i == 0 ? n : f.TdefContinuationHeader + n;
        // Without a page mark, the room left is PageSize minus the bytes used minus 8, floored at
        // 0. Example: 3000 bytes on a 4096-byte first page leave 1088.
        WriteU16(p + 2, f.TdefPageMark ? f.TdefPageMark : uint16_t(f.PageSize > used + 8 ? f.PageSize - used - 8 : 0));
    }
}

// A column type as named in SQL: the stored type, its length in bytes, fixed or not.
struct TypeInfo {
    ColumnType Type;
    // Bytes the column stores; 0 for memo and OLE.
    int Length;
    bool AutoNumber;
    int Precision = 0;  // Decimal: digits in all, digits behind the point
    int Scale = 0;
    // Set only by TypeOfNew, from ColumnSpec::VariableLength.
    bool Variable = false;  // a fixed-size type kept with the variable-length values
};

// A negative Size or Scale means none was given. Names are compared exactly, so only the spellings
// listed match. Example: VARCHAR(50) gives Text of length 100 in Unicode formats and 50 in Jet 3;
// plain TEXT defaults to 255 characters. Refuse never returns, so the end of the function is never
// reached.
TypeInfo TypeOf(const Format& f, const ColumnSpec& wanted, const std::string& file, const std::string& table) {
    const std::string& t = wanted.TypeName;
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == n) return true;
        return false;
    };
    auto noSize = [&]() {
        if (wanted.Size >= 0)
            Refuse("column '" + wanted.Name + "' of type " + t + " takes no size", file, table, wanted.Name);
    };
    if (is({"VARCHAR", "TEXT", "CHAR", "CHARACTER", "NVARCHAR", "NCHAR", "STRING", "ALPHANUMERIC"})) {
        const int size = wanted.Size < 0 ? 255 : wanted.Size;
        if (size < 1 || size > 255 || wanted.Scale >= 0)
            Refuse("column '" + wanted.Name + "': a text column holds 1 to 255 characters", file, table, wanted.Name);
        return {ColumnType::Text, f.UnicodeText ? 2 * size : size, false};
    }
    if (is({"BINARY", "VARBINARY"})) {
        const int size = wanted.Size < 0 ? 255 : wanted.Size;
        // Jet 3 allows 255 bytes here, otherwise 510.
        const int most = f.UnicodeText ? 510 : 255;  // Jet 3: as many bytes as a text column
        if (size < 1 || size > most || wanted.Scale >= 0)
            Refuse("column '" + wanted.Name + "': a binary column holds 1 to " + std::to_string(most) + " bytes", file,
                   table, wanted.Name);
        return {ColumnType::Binary, size, false};
    }
    if (is({"COUNTER", "AUTOINCREMENT"})) {
        // Only COUNTER with no arguments, or with (1, 1), is accepted.
        if (!((wanted.Size < 0 && wanted.Scale < 0) || (wanted.Size == 1 && wanted.Scale == 1)))
            Refuse("column '" + wanted.Name + "': only AutoNumbers starting at 1 in steps of 1 are supported", file, table,
                   wanted.Name);
        return {ColumnType::Long, 4, true};
    }
    if (is({"DECIMAL", "NUMERIC", "DEC"})) {
        if (!f.UnicodeText)
            Refuse("column '" + wanted.Name + "': Access 97 (Jet 3) files have no DECIMAL columns", file, table, wanted.Name);
        // Defaults are precision 18 and scale 0; every decimal column stores 17 bytes.
        const int precision = wanted.Size < 0 ? 18 : wanted.Size;
        const int scale = wanted.Scale < 0 ? 0 : wanted.Scale;
        if (precision < 1 || precision > 28 || scale > precision)
            Refuse("column '" + wanted.Name + "': a decimal column holds 1 to 28 digits, at most as many behind the point",
                   file, table, wanted.Name);
        return {ColumnType::Decimal, 17, false, precision, scale};
    }
    // Every type named after this point takes no size; giving one is refused.
    noSize();
    if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"})) return {ColumnType::Memo, 0, false};
    if (is({"IMAGE", "LONGBINARY", "OLEOBJECT", "GENERAL"})) return {ColumnType::OLE, 0, false};
    if (is({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) return {ColumnType::DateTime, 8, false};
    if (is({"FLOAT", "DOUBLE", "FLOAT8", "IEEEDOUBLE", "NUMBER"})) return {ColumnType::Double, 8, false};
    if (is({"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"})) return {ColumnType::Single, 4, false};
    if (is({"SMALLINT", "SHORT", "INTEGER2"})) return {ColumnType::Integer, 2, false};
    if (is({"INTEGER", "INT", "LONG", "INTEGER4"})) return {ColumnType::Long, 4, false};
    if (is({"BYTE", "TINYINT", "INTEGER1"})) return {ColumnType::Byte, 1, false};
    if (is({"CURRENCY", "MONEY"})) return {ColumnType::Currency, 8, false};
    if (is({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"})) return {ColumnType::Boolean, 1, false};
    if (is({"GUID", "UNIQUEIDENTIFIER"})) return {ColumnType::Guid, 16, false};
    Refuse("unknown column type '" + t + "' for column '" + wanted.Name + "'", file, table, wanted.Name);
}

// Text, memo, OLE and binary are variable length; every other type counts as fixed.
bool IsFixedType(ColumnType type) {
    return !(type == ColumnType::Text || type == ColumnType::Memo || type == ColumnType::OLE ||
             type == ColumnType::Binary);
}

// A fixed type marked Variable is stored with the variable-length values.
bool IsFixed(const TypeInfo& type) { return !type.Variable && IsFixedType(type.Type); }

// The type of a column to be made, with the length the engine's own tables may set.
TypeInfo TypeOfNew(const Format& f, const ColumnSpec& wanted, const std::string& file, const std::string& table) {
    TypeInfo type = TypeOf(f, wanted, file, table);
    // Keeps the type but stores it with the variable-length values at the requested length.
    // AddColumns calls TypeOf directly, so only CreateTable goes through this.
    if (wanted.VariableLength > 0) {
        type.Length = wanted.VariableLength;
        type.Variable = true;
    }
    return type;
}

// Checks the 64-byte limit, the forbidden characters, a leading blank and control characters below
// 0x20, then trial-encodes the name. A character missing from code page 1252 is reported as
// U+XXXX; an unmapped value of 0 means the text was not valid UTF-8.
void CheckName(const Format& f, const std::string& name, const char* what, const std::string& file,
               const std::string& table) {
    if (name.empty() || name.size() > MaxNameLength || name.front() == ' ' ||
        name.find_first_of(".!`[]") != std::string::npos)
        Refuse(std::string("invalid ") + what + " name '" + name + "' (1 to 64 characters, no . ! ` [ ] and no leading blank)",
               file, table);
    for (unsigned char c : name)
        if (c < 0x20) Refuse(std::string("invalid ") + what + " name: control character", file, table);
    std::vector<uint8_t> stored;
    uint32_t unmapped = 0;
    if (!EncodeName(f, name, stored, &unmapped)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(unmapped));
        Refuse(std::string("invalid ") + what + " name '" + name + "': " +
                   (unmapped ? std::string("the character ") + code + " has no place in the file's code page 1252"
                             : std::string("not valid UTF-8")),
               file, table);
    }
}

// Jet 3 names are written as code page 1252 bytes: a file in another code
// page keeps its definitions as they are.
void CheckDefinitionCodePage(WriteTransaction& tx, const std::string& table) {
    // EncodeName writes Jet 3 names in code page 1252, so Jet 3 files in any other code page are
    // refused before anything is written.
    const Database& db = tx.Db();
    if (!db.GetFormat().UnicodeText && db.CodePage() != Jet3CodePage)
        Refuse("table definitions in code page " + std::to_string(db.CodePage()) + " are not supported yet", db.Path(),
               table);
}

// The sort order bytes new columns get: those of the catalogue's own text
// columns, so they sort as the rest of the file does.
struct ColumnSort {
    // Defaults used when the catalogue has no Text column.
    uint16_t Order = 0x0409;
    uint8_t Version = 0;
    uint16_t CodePage = 0;  // Jet 3: the code page every column names
};

// The first Text column of MSysObjects supplies the order and version. In Jet 3 the code page is
// always 1252.
ColumnSort SortOrderOf(WriteTransaction& tx) {
    auto catalog = tx.Db().Table("MSysObjects");
    ColumnSort sort;
    if (!tx.GetFormat().UnicodeText) sort.CodePage = Jet3CodePage;
    for (const ColumnDef& c : catalog->Columns)
        if (c.Type() == ColumnType::Text) {
            sort.Order = c.SortOrder;
            sort.Version = c.SortOrderVersion;
            break;
        }
    return sort;
}

// Descriptor bytes of a new column.
std::vector<uint8_t> ColumnBytes(const Format& f, const TypeInfo& type, bool notNull, int number, int varIndex,
                                 int position, int fixedOffset, const ColumnSort& sort, uint8_t extraFlags) {
    // The descriptor starts zero-filled, so every field not written below stays 0.
    std::vector<uint8_t> c(f.ColumnEntrySize, 0);
    c[f.ColumnTypeOffset] = uint8_t(type.Type);
    // Marks are written only in formats with DefinitionMarks.
    if (f.DefinitionMarks) WriteU32(c.data() + ColumnMarkOffset, DefinitionMark);
    WriteU16(c.data() + f.ColumnNumberOffset, uint16_t(number));
    WriteU16(c.data() + f.ColumnVarIndexOffset, uint16_t(varIndex));
    // The two bytes behind the variable index receive the column's position.
    WriteU16(c.data() + f.ColumnVarIndexOffset + 2, uint16_t(position));
    // The misc field holds precision and scale for Decimal and the sort order otherwise, mirroring
    // what ReadTableDef expects.
    if (type.Type == ColumnType::Decimal) {
        c[f.ColumnMiscOffset] = uint8_t(type.Precision);
        c[f.ColumnMiscOffset + 1] = uint8_t(type.Scale);
    } else {
        WriteU16(c.data() + f.ColumnMiscOffset, sort.Order);
    }
    // Formats with a per-column code page get it; the others get the sort order version at misc+3,
    // where the reader looks in Unicode formats.
    if (f.ColumnCodePageOffset) WriteU16(c.data() + f.ColumnCodePageOffset, sort.CodePage);
    else c[f.ColumnMiscOffset + 3] = sort.Version;
    // Nullable unless NOT NULL; the FixedLength flag goes by IsFixed, so a fixed type kept as
    // variable gets none.
    uint8_t flags = IsFixed(type) ? ColumnFlag::FixedLength : 0;
    if (!notNull) flags |= ColumnFlag::Nullable;
    if (type.AutoNumber) flags |= ColumnFlag::AutoNumber;
    c[f.ColumnFlagsOffset] = uint8_t(flags | extraFlags);
    // Text and memo get compressed-text storage; CreateTable may clear it again.
    if (f.ColumnExtFlagsOffset && (type.Type == ColumnType::Text || type.Type == ColumnType::Memo))
        c[f.ColumnExtFlagsOffset] = ExtFlagCompressedText;
    WriteU16(c.data() + f.ColumnFixedOffsetOffset, uint16_t(fixedOffset));
    WriteU16(c.data() + f.ColumnLengthOffset, uint16_t(type.Length));
    return c;
}

// A new usage map row: inline, window from page 0, no page yet.
std::vector<uint8_t> EmptyInlineMap(const Format& f) { return std::vector<uint8_t>(f.NewInlineMapSize, 0); }

// A data page that holds only usage map rows (owner 0, as Access keeps them);
// returns the row pointers of the maps put on it.
std::vector<uint32_t> NewMapPage(WriteTransaction& tx, size_t maps) {
    // Sets up a fresh page as a data page whose owner field is left at 0, then adds one empty
    // inline map row per requested map.
    const Format& f = tx.GetFormat();
    const uint32_t page = AllocatePage(tx);
    uint8_t* p = tx.Modify(page);
    p[0] = f.PageTypeData;
    p[1] = 0x01;
    // Free space starts as everything behind the row table.
    WriteU16(p + f.DataFreeSpaceOffset, uint16_t(f.PageSize - f.DataRowTableOffset));
    PageRows rows = ReadRows(p, f);
    std::vector<uint32_t> pointers;
    for (size_t i = 0; i < maps; ++i) {
        // AddRow returns a negative row when the page has no room left, and that is refused.
        const int row = AddRow(rows, EmptyInlineMap(f), 0, f);
        if (row < 0) throw JetError("too many usage maps for one page; nothing was changed", ErrorContext{tx.Path(), {}, {}, int64_t(page)});
        // Row pointers are page << 8 | row. Example: page 37, row 2 gives 9474.
        pointers.push_back((page << 8) | uint32_t(row));
    }
    // The rows are written back once, after all have been added.
    WriteRows(rows, tx.Modify(page), f);
    return pointers;
}

// A new empty leaf page as the root of an index of the table.
uint32_t NewIndexRoot(WriteTransaction& tx, uint32_t definitionPage, uint32_t mapPointer, const std::string& table) {
    // The root is an empty leaf owned by the definition page. Its page is also marked in the
    // index's usage map, so the map lists it from the start.
    const Format& f = tx.GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(f);
    const uint32_t page = AllocatePage(tx);
    uint8_t* p = tx.Modify(page);
    p[0] = layout.LeafType;
    p[1] = 0x01;
    WriteU32(p + layout.OwnerOffset, definitionPage);
    IndexPage root;
    root.Number = page;
    root.Leaf = true;
    EncodeIndexPage(root, p, f, tx.Path(), table);
    SetUsageMapBit(tx, mapPointer, page, true, table);
    return page;
}

std::vector<uint8_t> RealIndexBytes(const Format& f, const std::vector<std::pair<int, bool>>& columns, uint32_t map,
                                    uint32_t root, uint8_t flags) {
    // Up to RealIndexMaxColumns slots; unused slots get UnusedIndexColumn, which ReadTableDef
    // skips.
    std::vector<uint8_t> r(f.RealIndexEntrySize, 0);
    if (f.DefinitionMarks) WriteU32(r.data(), RealIndexMark);
    for (uint32_t k = 0; k < f.RealIndexMaxColumns; ++k) {
        uint8_t* e = r.data() + f.RealIndexColumnsOffset + 3 * k;
        if (k < columns.size()) {
            WriteU16(e, uint16_t(columns[k].first));
            e[2] = columns[k].second ? IndexOrderAscending : f.RealIndexDescending;
        } else {
            WriteU16(e, UnusedIndexColumn);
        }
    }
    WriteU32(r.data() + f.RealIndexUsageMapOffset, map);
    WriteU32(r.data() + f.RealIndexFirstPageOffset, root);
    // RealIndexFlagsAlways is set on every physical index, together with the flags asked for.
    r[f.RealIndexFlagsOffset] = uint8_t(f.RealIndexFlagsAlways | flags);
    return r;
}

// No related index, both cascade bytes set to CascadeNone, and a type that is either primary or 0;
// foreign-key indexes are never made here.
std::vector<uint8_t> LogicalIndexBytes(const Format& f, int number, int realNumber, bool primary) {
    std::vector<uint8_t> l(f.IndexEntrySize, 0);
    if (f.DefinitionMarks) WriteU32(l.data(), DefinitionMark);
    WriteU32(l.data() + f.IndexNumberOffset, uint32_t(number));
    WriteU32(l.data() + f.IndexDataNumberOffset, uint32_t(realNumber));
    WriteU32(l.data() + f.IndexRelatedIndexOffset, LogicalIndexNoRelationship);
    l[f.IndexCascadeOffset] = CascadeNone;
    l[f.IndexCascadeOffset + 1] = CascadeNone;
    l[f.IndexTypeOffset] = primary ? IndexTypePrimary : 0;
    return l;
}

// A primary key is always unique, but required only outside system tables. Example: PRIMARY KEY on
// a user table gives unique and required; on a system table, unique only.
uint8_t IndexFlags(const IndexSpec& wanted, bool systemTable) {
    uint8_t flags = 0;
    if (wanted.Unique || wanted.Primary) flags |= IndexFlagUnique;
    if (wanted.IgnoreNull) flags |= IndexFlagIgnoreNulls;
    if (wanted.DisallowNull || (wanted.Primary && !systemTable)) flags |= IndexFlagRequired;
    return flags;
}

// Logical indexes are kept in the order of their names, as Access keeps them.
void SortLogicalIndexes(DefinitionImage& image) {
    // Builds a permutation sorted by folded name; the stable sort keeps names that fold alike in
    // their current order. Only the logical descriptors and names move, together; the numbers
    // stored inside the descriptors stay as they were.
    std::vector<size_t> order(image.IndexNames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return FoldName(image.IndexNames[a]) < FoldName(image.IndexNames[b]); });
    // Reads from the unsorted image while writing into a copy, so no entry is overwritten before
    // it has been moved.
    DefinitionImage sorted = image;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.LogicalIndexes[i] = image.LogicalIndexes[order[i]];
        sorted.IndexNames[i] = image.IndexNames[order[i]];
    }
    image.LogicalIndexes = sorted.LogicalIndexes;
    image.IndexNames = sorted.IndexNames;
}

}  // namespace

// Validates the table and column names and types, assigns numbers, variable slots and fixed
// offsets, then collects the indexes. It then allocates the definition page, one page of maps
// (owned pages, free space, one per index, two per memo/OLE column) and an index root per index.
// Finally it fills the header and writes the definition, plus the catalogue row when asked.
void CreateTable(WriteTransaction& tx, const std::string& table, const std::vector<ColumnSpec>& columns,
                 const std::vector<IndexSpec>& constraints, const NewTableOptions& options) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    const std::string& file = db.Path();
    CheckDefinitionCodePage(tx, table);
    CheckName(f, table, "table", file, table);
    if (db.FindEntry(table)) Refuse("table '" + table + "' exists already", file, table);
    if (columns.empty()) Refuse("a table needs at least one column", file, table);
    // 255 columns at most.
    if (columns.size() > 255) Refuse("a table holds at most 255 columns", file, table);

    // Columns in the order given: numbers, variable slots and fixed offsets.
    // A new file's first tables have no catalogue to take the sort order from.
    const ColumnSort sort = options.SortOrder
                               ? ColumnSort{options.SortOrder, 0, f.UnicodeText ? uint16_t(0) : Jet3CodePage}
                               : SortOrderOf(tx);
    DefinitionImage image;
    // Header zero-filled; the fields that matter are set just before writing.
    image.Header.assign(f.TdefHeaderEnd, 0);
    // Booleans take no fixed bytes and get offset 0. Example: LONG, TEXT(50), DATETIME, BIT gives
    // fixed offsets 0, 4, 0, one variable slot, and fixedOffset ends at 12.
    int varIndex = 0, fixedOffset = 0, autoNumbers = 0;
    std::vector<TypeInfo> types;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnSpec& wanted = columns[i];
        CheckName(f, wanted.Name, "column", file, table);
        for (size_t k = 0; k < i; ++k)
            if (SameName(columns[k].Name, wanted.Name)) Refuse("column '" + wanted.Name + "' named twice", file, table, wanted.Name);
        const TypeInfo type = TypeOfNew(f, wanted, file, table);
        if (type.AutoNumber && ++autoNumbers > 1) Refuse("a table has at most one AutoNumber column", file, table, wanted.Name);
        types.push_back(type);
        const bool fixed = IsFixed(type);
        // Number and position both equal the given order i.
        image.Columns.push_back(ColumnBytes(f, type, wanted.NotNull, int(i), varIndex, int(i),
                                            fixed && type.Type != ColumnType::Boolean ? fixedOffset : 0, sort,
                                            wanted.ExtraFlags));
        // ColumnBytes sets compression on text and memo; it is cleared when CompressText is off,
        // and ExtraExtFlags are added either way.
        if (f.ColumnExtFlagsOffset) {
            if (!options.CompressText) image.Columns.back()[f.ColumnExtFlagsOffset] = 0;
            image.Columns.back()[f.ColumnExtFlagsOffset] |= wanted.ExtraExtFlags;
        }
        image.ColumnNames.push_back(wanted.Name);
        // Variable columns take the next slot; fixed non-Boolean columns move the offset on by
        // their length.
        if (!fixed) ++varIndex;
        else if (type.Type != ColumnType::Boolean) fixedOffset += type.Length;
    }

    // Indexes: table constraints, then PRIMARY KEY / UNIQUE on single columns.
    std::vector<IndexSpec> indexes = constraints;
    // Column-level PRIMARY KEY or UNIQUE becomes a one-column ascending index after the table
    // constraints; a primary key also disallows NULL.
    for (const ColumnSpec& wanted : columns) {
        if (!wanted.PrimaryKey && !wanted.Unique) continue;
        IndexSpec index;
        index.Name = wanted.ConstraintName;
        index.Columns.push_back({wanted.Name, true});
        index.Primary = wanted.PrimaryKey;
        index.Unique = true;
        index.DisallowNull = wanted.PrimaryKey;
        indexes.push_back(index);
    }
    int primaries = 0;
    for (size_t i = 0; i < indexes.size(); ++i) {
        IndexSpec& index = indexes[i];
        if (index.Primary && ++primaries > 1) Refuse("a table has at most one primary key", file, table);
        // An unnamed index is called PrimaryKey or Index_ plus its place counted from 1 (the third
        // index is Index_3); a clash with a given name is refused just below.
        if (index.Name.empty()) index.Name = index.Primary ? "PrimaryKey" : "Index_" + std::to_string(i + 1);
        CheckName(f, index.Name, "index", file, table);
        for (size_t k = 0; k < i; ++k)
            if (SameName(indexes[k].Name, index.Name)) Refuse("index '" + index.Name + "' named twice", file, table);
        // At most RealIndexMaxColumns columns.
        if (index.Columns.empty() || index.Columns.size() > f.RealIndexMaxColumns)
            Refuse("index '" + index.Name + "' needs 1 to 10 columns", file, table);
        for (const auto& c : index.Columns) {
            auto found = std::find_if(columns.begin(), columns.end(),
                                      [&](const ColumnSpec& wanted) { return SameName(wanted.Name, c.Name); });
            if (found == columns.end())
                Refuse("index '" + index.Name + "' names the unknown column '" + c.Name + "'", file, table, c.Name);
            // types was filled in the same order as columns, so the same offset finds the column's
            // type.
            const ColumnType type = types[size_t(found - columns.begin())].Type;
            if (type == ColumnType::Memo || type == ColumnType::OLE)
                Refuse("column '" + c.Name + "' of a memo or OLE type cannot be indexed", file, table, c.Name);
        }
    }

    // Pages: the definition, one page of usage maps, a root per index.
    const uint32_t definitionPage = options.DefinitionPage ? options.DefinitionPage : AllocatePage(tx);
    size_t longColumns = 0;
    for (const TypeInfo& type : types)
        if (type.Type == ColumnType::Memo || type.Type == ColumnType::OLE) ++longColumns;
    // Layout of maps: [0] owned pages, [1] free space, [2 + i] index i, then two per memo/OLE
    // column in column order.
    const std::vector<uint32_t> maps = NewMapPage(tx, 2 + indexes.size() + 2 * longColumns);
    // Key columns are given by position k, which equals the column number here because numbers
    // were assigned in order.
    for (size_t i = 0; i < indexes.size(); ++i) {
        std::vector<std::pair<int, bool>> keyColumns;
        for (const auto& c : indexes[i].Columns)
            for (size_t k = 0; k < columns.size(); ++k)
                if (SameName(columns[k].Name, c.Name)) keyColumns.push_back({int(k), c.Ascending});
        const uint32_t root = NewIndexRoot(tx, definitionPage, maps[2 + i], table);
        // One zeroed count entry per physical index.
        image.IndexCounts.push_back(std::vector<uint8_t>(f.TdefRealIndexCountEntry, 0));
        image.RealIndexes.push_back(RealIndexBytes(f, keyColumns, maps[2 + i], root, IndexFlags(indexes[i], options.SystemTable)));
        // Logical and physical numbers both equal i before sorting.
        image.LogicalIndexes.push_back(LogicalIndexBytes(f, int(i), int(i), indexes[i].Primary));
        image.IndexNames.push_back(indexes[i].Name);
    }
    // Only the logical indexes are reordered; the physical ones stay in creation order.
    SortLogicalIndexes(image);
    // Long-value maps start behind the index maps.
    size_t nextMap = 2 + indexes.size();
    for (size_t k = 0; k < columns.size(); ++k) {
        if (types[k].Type != ColumnType::Memo && types[k].Type != ColumnType::OLE) continue;
        std::vector<uint8_t> entry(10);
        // The entry holds the column number k, then its owned-pages and free-space maps.
        WriteU16(entry.data(), uint16_t(k));
        WriteU32(entry.data() + 2, maps[nextMap++]);
        WriteU32(entry.data() + 6, maps[nextMap++]);
        image.LongValueMaps.push_back(entry);
    }

    uint8_t* h = image.Header.data();
    h[0] = f.PageTypeTableDef;
    h[1] = 0x01;
    if (f.DefinitionMarks) {
        WriteU32(h + TdefMarkOffset, DefinitionMark);
        h[TdefAutoNumberStep] = 0x01;
    }
    if (db.Version() == FormatVersion::Jet4) WriteU32(h + 0x24, 0xFFFFFFFFu);
    h[f.TdefTableTypeOffset] = options.SystemTable ? SystemTableType : UserTableType;
    // MaxColumns starts as the column count and the variable count as the slots used.
    WriteU16(h + f.TdefMaxColumnsOffset, uint16_t(columns.size()));
    WriteU16(h + f.TdefVarColumnsOffset, uint16_t(varIndex));
    WriteU32(h + f.TdefOwnedPagesOffset, maps[0]);
    WriteU32(h + f.TdefFreePagesOffset, maps[1]);
    // Starts from the single definition page; WriteImage adds pages if the definition needs more.
    WriteImage(tx, {definitionPage}, Serialize(image, f, db.Path(), table));
    // The catalogue row is optional.
    if (options.CatalogRow) AddCatalogRow(tx, table, definitionPage, options.CatalogFlags);
}

namespace {

// The pages a usage map row names, plus its own map pages when it is a
// reference map; the row itself is taken off its page, and a page of maps
// left without rows is freed as well.
void ReleaseMap(WriteTransaction& tx, uint32_t pointer, const std::string& table, std::set<uint32_t>& freed) {
    // A pointer of 0 means there is no map. All pages the map names are collected; a reference map
    // also lists its own map pages, stored as 4-byte numbers from byte 1 of its row, and nonzero
    // ones are added. The row is then marked deleted, and its page is freed once every row is
    // empty and its owner is 0.
    if (!pointer) return;
    const Format& f = tx.GetFormat();
    const UsageMap map = UsageMap::Read(tx, pointer, table);
    freed.insert(map.Pages().begin(), map.Pages().end());
    const uint32_t page = pointer >> 8;
    PageRows rows = ReadRows(tx.Page(page), f);
    // Low 8 bits: row; the rest: page.
    const uint16_t row = uint16_t(pointer & 0xFF);
    // A row beyond the page's rows leaves the page untouched, though its named pages are already
    // collected.
    if (row >= rows.Bytes.size()) return;
    if (map.MapKind() == UsageMap::Kind::Reference)
        for (size_t i = 1; i + 4 <= rows.Bytes[row].size(); i += 4)
            if (const uint32_t mapPage = ReadU32(rows.Bytes[row].data() + i)) freed.insert(mapPage);
    MarkDeleted(rows, row, f);
    WriteRows(rows, tx.Modify(page), f);
    const bool empty = std::all_of(rows.Bytes.begin(), rows.Bytes.end(), [](const auto& b) { return b.empty(); });
    if (empty && ReadU32(tx.Page(page) + f.DataOwnerOffset) == 0) freed.insert(page);
}

// Pages given back to the database: zeroed and listed in its map of free pages.
void FreePages(WriteTransaction& tx, const std::set<uint32_t>& pages) {
    // Pages numbered 0 or past the end are skipped. Each other page is zeroed whole and marked in
    // the database's free-page map.
    const Format& f = tx.GetFormat();
    for (uint32_t page : pages) {
        if (page == 0 || page >= tx.PageCount()) continue;
        std::memset(tx.Modify(page), 0, f.PageSize);
        SetUsageMapBit(tx, f.FreePagesMapPointer, page, true, {});
    }
}

// Refuses to remove a table or index that a relationship uses.
void CheckRelationships(WriteTransaction& tx, const std::string& table) {
    // Without MSysRelationships, or without the three columns, nothing is checked. A match on
    // either the referencing or the referenced side refuses.
    Database& db = tx.Db();
    auto relationships = db.FindTable("MSysRelationships");
    if (!relationships) return;
    const int name = relationships->ColumnPosition("szRelationship");
    const int from = relationships->ColumnPosition("szObject");
    const int to = relationships->ColumnPosition("szReferencedObject");
    if (name < 0 || from < 0 || to < 0) return;
    TableReader reader(db, relationships, {name, from, to});
    while (reader.Next())
        if (SameName(reader.Get(1).AsText(), table) || SameName(reader.Get(2).AsText(), table))
            Refuse("table '" + table + "' is part of the relationship '" + reader.Get(0).AsText() +
                       "'; remove the relationship first",
                   db.Path(), table);
}

// The code page check comes first, so Jet 3 files outside 1252 are refused before the lookup.
std::shared_ptr<const TableDef> ExistingTable(WriteTransaction& tx, const std::string& table) {
    CheckDefinitionCodePage(tx, table);
    auto def = tx.Db().FindTable(table);
    if (!def) Refuse("no such table: '" + table + "'", tx.Path(), table);
    return def;
}

// Reads the row count from the definition page as the transaction serves it, rather than using the
// RowCount parsed into def.
uint32_t StoredRowCount(WriteTransaction& tx, const TableDef& def) {
    return ReadU32(tx.Page(def.DefinitionPage) + tx.GetFormat().TdefRowCountOffset);
}

}  // namespace

// Appends descriptors and names behind the existing ones, with new numbers, variable slots and
// fixed offsets, plus map pairs for memo/OLE columns. Then it raises MaxColumns and the variable
// count and rewrites the chain. For tables with rows, rows that lack a variable part are widened
// when the first variable column number changes.
void AddColumns(WriteTransaction& tx, const std::string& table, const std::vector<ColumnSpec>& columns) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    const std::string& file = db.Path();
    auto def = ExistingTable(tx, table);
    if (columns.empty()) Refuse("ALTER TABLE ... ADD names no column", file, table);
    // The total must stay within 255 columns.
    if (def->Columns.size() + columns.size() > 255) Refuse("a table holds at most 255 columns", file, table);
    // Stored rows rule out NOT NULL and AutoNumber columns, and they trigger the widening pass.
    const bool hasRows = StoredRowCount(tx, *def) > 0;
    const ColumnSort sort = SortOrderOf(tx);
    DefinitionImage image = ReadImage(tx, *def);
    // New columns come behind every column the table ever had, so rows stored
    // before read them as NULL.
    int number = std::max<int>(def->MaxColumns, 0);
    // Numbers of dropped columns are never reused. Example: MaxColumns 5 and remaining numbers 0,
    // 1, 4 make new columns start at 5.
    for (const ColumnDef& c : def->Columns) number = std::max(number, c.Number + 1);
    // The definition counts the variable slots of dropped columns too: new ones come behind them.
    int varCount = ReadU16(image.Header.data() + f.TdefVarColumnsOffset);
    // Slots start behind the stored variable count and behind every existing VarIndex. Fixed
    // offsets start behind the last fixed value, e.g. a Long at 0 and a DateTime at 4 give 12.
    int varIndex = varCount, fixedOffset = 0;
    for (const ColumnDef& c : def->Columns) {
        if (!c.IsFixed()) varIndex = std::max(varIndex, c.VarIndex + 1);
        else if (c.Type() != ColumnType::Boolean)
            fixedOffset = std::max(fixedOffset, c.FixedOffset + (FixedSizeOf(c.Type()) ? FixedSizeOf(c.Type()) : c.Length));
    }
    std::vector<std::pair<int, ColumnType>> added;  // number, type
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnSpec& wanted = columns[i];
        CheckName(f, wanted.Name, "column", file, table);
        if (def->FindColumn(wanted.Name)) Refuse("table '" + def->Name + "' has a column '" + wanted.Name + "' already", file, table, wanted.Name);
        for (size_t k = 0; k < i; ++k)
            if (SameName(columns[k].Name, wanted.Name)) Refuse("column '" + wanted.Name + "' named twice", file, table, wanted.Name);
        // Index options on a new column are refused.
        if (wanted.PrimaryKey || wanted.Unique || !wanted.ConstraintName.empty())
            Refuse("ALTER TABLE ... ADD takes no index; use CREATE INDEX", file, table, wanted.Name);
        const TypeInfo type = TypeOf(f, wanted, file, table);
        if (type.AutoNumber)
            for (const ColumnDef& c : def->Columns)
                if (c.IsAutoNumber()) Refuse("a table has at most one AutoNumber column", file, table, wanted.Name);
        // Rows already stored would have no value for such a column.
        if (hasRows && (wanted.NotNull || type.AutoNumber))
            Refuse("column '" + wanted.Name + "' would need a value in every stored row (NOT NULL or AutoNumber); "
                   "add it to an empty table",
                   file, table, wanted.Name);
        const bool fixed = IsFixed(type);
        // Fixed columns carry the current slot number without using it up; variable ones take it
        // and advance. Position is the count of descriptors so far.
        image.Columns.push_back(ColumnBytes(f, type, wanted.NotNull, number, fixed ? varIndex : varIndex++,
                                            int(image.Columns.size()),
                                            fixed && type.Type != ColumnType::Boolean ? fixedOffset : 0, sort,
                                            wanted.ExtraFlags));
        image.ColumnNames.push_back(wanted.Name);
        added.push_back({number, type.Type});
        ++number;
        // varCount, written to the header, grows with each variable column, as varIndex does.
        if (!fixed) ++varCount;
        else if (type.Type != ColumnType::Boolean) fixedOffset += type.Length;
    }
    size_t longColumns = 0;
    for (const auto& [n, type] : added)
        if (type == ColumnType::Memo || type == ColumnType::OLE) ++longColumns;
    // A map page is made only when memo/OLE columns are added: two maps per column.
    if (longColumns) {
        const std::vector<uint32_t> maps = NewMapPage(tx, 2 * longColumns);
        size_t next = 0;
        for (const auto& [n, type] : added) {
            if (type != ColumnType::Memo && type != ColumnType::OLE) continue;
            std::vector<uint8_t> entry(10);
            WriteU16(entry.data(), uint16_t(n));
            WriteU32(entry.data() + 2, maps[next++]);
            WriteU32(entry.data() + 6, maps[next++]);
            image.LongValueMaps.push_back(entry);
        }
    }
    // MaxColumns becomes the next unused number.
    WriteU16(image.Header.data() + f.TdefMaxColumnsOffset, uint16_t(number));
    WriteU16(image.Header.data() + f.TdefVarColumnsOffset, uint16_t(varCount));
    // Rewrites the existing chain; WriteImage adds pages if the definition grew.
    WriteImage(tx, def->DefinitionPages, Serialize(image, f, db.Path(), table));
    // An empty table needs no row changes.
    if (!hasRows) return;
    // Rows stored without a variable part (stored while the table had no
    // variable column) get an empty one when a variable column comes, so
    // that every reader, not only Access, finds the new column NULL in them.
    auto updated = std::make_shared<const TableDef>(
        ReadTableDef(db.Channel(), f, def->DefinitionPage, def->Name, db.CodePage()));
    // Uses the definition read back after writing, so FirstVarNumber sees the new columns.
    const int firstVar = updated->FirstVarNumber();
    // An unchanged first variable number means no row's layout changes.
    if (firstVar == def->FirstVarNumber()) return;  // the rows' layout is what it was
    std::vector<RowLocation> narrow;
    TableReader reader(db, updated, {});
    while (reader.Next()) {
        const std::vector<uint8_t> row = reader.RawRow();
        const size_t size = f.RowColumnCountSize;
        // The row's stored column count comes from its 1- or 2-byte prefix; a row shorter than the
        // prefix counts as 0.
        const int stored = row.size() < size ? 0 : size == 1 ? row[0] : ReadU16(row.data());
        // Locations are gathered first and widened only after the reader is done.
        if (!TableDef::RowHasVarPart(firstVar, stored)) narrow.push_back(reader.Location());
    }
    // Widens only the rows gathered above, using the re-read definition.
    WidenStoredRows(tx, *updated, narrow);
}

// Only catalogue entries of kind Table are dropped, and only if no relationship names the table.
// It collects the definition pages, the pages of its data and free-space maps, the index roots and
// maps, and the long-value maps. Then it deletes the catalogue row and the table's MSysACEs rows,
// and frees the collected pages last.
void DropTable(WriteTransaction& tx, const std::string& table) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    auto def = ExistingTable(tx, table);
    const CatalogEntry* entry = db.FindEntry(table);
    if (!entry || entry->Kind != ObjectKind::Table) Refuse("only user tables can be dropped", db.Path(), table);
    CheckRelationships(tx, def->Name);
    std::set<uint32_t> freed(def->DefinitionPages.begin(), def->DefinitionPages.end());
    ReleaseMap(tx, def->OwnedPagesMap, def->Name, freed);
    ReleaseMap(tx, def->FreeSpaceMap, def->Name, freed);
    std::set<uint32_t> released;
    for (const IndexDef& index : def->Indexes) {
        // Several logical indexes can share one physical index and so one map; the set releases
        // each map and root once.
        if (!index.UsedPagesMap || !released.insert(index.UsedPagesMap).second) continue;
        freed.insert(index.FirstPage);
        ReleaseMap(tx, index.UsedPagesMap, def->Name, freed);
    }
    for (const auto& [number, maps] : ReadLongValueMaps([&](uint32_t page) { return tx.Page(page); }, f, *def)) {
        ReleaseMap(tx, maps.OwnedPagesMap, def->Name, freed);
        ReleaseMap(tx, maps.FreeSpaceMap, def->Name, freed);
    }
    // Its catalogue row and its permissions go.
    const int32_t id = entry->Id;
    RowLocation where;
    // A missing catalogue row is refused before any row is deleted.
    if (!FindCatalogRow(tx, id, &where)) Refuse("damaged catalogue: no row for the table", db.Path(), table);
    auto catalog = db.Table("MSysObjects");
    DeleteRow(tx, *catalog, where);
    if (auto aces = db.FindTable("MSysACEs")) {
        const int objectId = aces->ColumnPosition("ObjectId");
        if (objectId >= 0) {
            // Matching rows are gathered first and deleted after reading.
            std::vector<RowLocation> rows;
            TableReader reader(db, aces, {objectId});
            while (reader.Next())
                if (reader.Get(0).AsInt() == id) rows.push_back(reader.Location());
            for (const RowLocation& row : rows) DeleteRow(tx, *aces, row);
        }
    }
    // Pages are freed only after every map has been read and every row deleted.
    FreePages(tx, freed);
}

// Key columns are given by column number; memo, OLE and complex columns are refused. The new
// physical index takes the next physical number and the logical one takes the highest logical
// number plus 1. It gets one map and an empty root; after the write, the definition is read back
// so FillIndex can enter the stored rows.
void CreateIndex(WriteTransaction& tx, const std::string& table, const IndexSpec& wanted) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    const std::string& file = db.Path();
    auto def = ExistingTable(tx, table);
    CheckName(f, wanted.Name, "index", file, table);
    if (def->FindIndex(wanted.Name)) Refuse("table '" + def->Name + "' has an index '" + wanted.Name + "' already", file, table);
    if (wanted.Primary && def->PrimaryKey())
        Refuse("table '" + def->Name + "' has a primary key already ('" + def->PrimaryKey()->Name + "')", file, table);
    if (wanted.Columns.empty() || wanted.Columns.size() > f.RealIndexMaxColumns)
        Refuse("index '" + wanted.Name + "' needs 1 to 10 columns", file, table);
    std::vector<std::pair<int, bool>> keyColumns;
    for (const auto& c : wanted.Columns) {
        const ColumnDef* column = def->FindColumn(c.Name);
        if (!column) Refuse("table '" + def->Name + "' has no column '" + c.Name + "'", file, table, c.Name);
        if (column->IsLongValue() || column->IsComplex())
            Refuse("column '" + column->Name + "' of a memo or OLE type cannot be indexed", file, table, c.Name);
        keyColumns.push_back({column->Number, c.Ascending});
    }
    DefinitionImage image = ReadImage(tx, *def);
    const int real = int(image.RealIndexes.size());
    int logical = 0;
    // Example: logical numbers 0, 1 and 3 give the new index number 4.
    for (const IndexDef& index : def->Indexes) logical = std::max(logical, index.Number + 1);
    const std::vector<uint32_t> map = NewMapPage(tx, 1);
    const uint32_t root = NewIndexRoot(tx, def->DefinitionPage, map[0], def->Name);
    image.IndexCounts.push_back(std::vector<uint8_t>(f.TdefRealIndexCountEntry, 0));
    image.RealIndexes.push_back(RealIndexBytes(f, keyColumns, map[0], root, IndexFlags(wanted, def->TableType == SystemTableType)));
    image.LogicalIndexes.push_back(LogicalIndexBytes(f, logical, real, wanted.Primary));
    image.IndexNames.push_back(wanted.Name);
    SortLogicalIndexes(image);
    WriteImage(tx, def->DefinitionPages, Serialize(image, f, db.Path(), table));
    // The rows stored so far get their entries (the rules of the index checked on each).
    auto updated = std::make_shared<const TableDef>(
        ReadTableDef(db.Channel(), f, def->DefinitionPage, def->Name, db.CodePage()));
    // Found again by name, because sorting may have moved it among the logical indexes.
    const IndexDef* index = updated->FindIndex(wanted.Name);
    if (!index) Refuse("the new index could not be read back", file, table);
    FillIndex(tx, updated, *index);
}

// Relationship indexes are refused. The logical entry is found by name in stored order; if another
// logical index uses the same physical index, the physical index and its pages stay. Otherwise the
// physical descriptor goes and its root and map pages are freed after the rewrite.
void DropIndex(WriteTransaction& tx, const std::string& table, const std::string& name) {
    Database& db = tx.Db();
    const Format& f = db.GetFormat();
    auto def = ExistingTable(tx, table);
    const IndexDef* index = def->FindIndex(name);
    if (!index) Refuse("table '" + def->Name + "' has no index '" + name + "'", db.Path(), table);
    if (index->ForeignKey)
        Refuse("index '" + index->Name + "' belongs to a relationship; remove the relationship first", db.Path(), table);
    DefinitionImage image = ReadImage(tx, *def);
    size_t at = image.IndexNames.size();
    for (size_t i = 0; i < image.IndexNames.size(); ++i)
        if (SameName(image.IndexNames[i], index->Name)) at = i;
    if (at == image.IndexNames.size()) Refuse("damaged table definition: index names do not match", db.Path(), table);
    image.LogicalIndexes.erase(image.LogicalIndexes.begin() + long(at));
    image.IndexNames.erase(image.IndexNames.begin() + long(at));
    // Counts logical indexes on the same physical index, the dropped one included, so more than 1
    // means shared.
    const bool shared = std::count_if(def->Indexes.begin(), def->Indexes.end(), [&](const IndexDef& other) {
                            return other.DataNumber == index->DataNumber;
                        }) > 1;
    // Numbers above the removed ones move down, so they stay without gaps.
    for (auto& logical : image.LogicalIndexes) {
        // Example: dropping logical 1 on an unshared physical 2 turns logical 2 into 1 and
        // physical 3 into 2.
        const int32_t number = int32_t(ReadU32(logical.data() + f.IndexNumberOffset));
        if (number > index->Number) WriteU32(logical.data() + f.IndexNumberOffset, uint32_t(number - 1));
        const int32_t real = int32_t(ReadU32(logical.data() + f.IndexDataNumberOffset));
        if (!shared && real > index->DataNumber) WriteU32(logical.data() + f.IndexDataNumberOffset, uint32_t(real - 1));
    }
    std::set<uint32_t> freed;
    if (!shared) {
        // DataNumber doubles as the position in the stored physical sections, which follow stored
        // order.
        image.RealIndexes.erase(image.RealIndexes.begin() + index->DataNumber);
        image.IndexCounts.erase(image.IndexCounts.begin() + index->DataNumber);
        freed.insert(index->FirstPage);
        ReleaseMap(tx, index->UsedPagesMap, def->Name, freed);
    }
    // The definition is rewritten before the pages are freed.
    WriteImage(tx, def->DefinitionPages, Serialize(image, f, db.Path(), table));
    FreePages(tx, freed);
}

}  // namespace jet
