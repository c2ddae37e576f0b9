// Index key encoding.
//
// Text (General sort order, collation 0x409) becomes: the primary codes of the
// characters (case does not count), 0x01, one accent weight per character
// (0x02 = none; trailing 0x02 left out), then, only when the text holds
// characters that are ignored in the primary order (hyphen, apostrophe,
// control characters), 0x01 0x01 0x01 and per such character its position
// (0x8000 | 4 * (characters before it that have a primary code + 1) + 3, big
// endian), 0x06 and its weight; a 0x00 ends the text. The codes below are the
// ones found in real Access files; characters not listed are refused. Letters
// the files hold only in the older key format (Access 97) follow its classes:
// a letter with diaeresis sorts as its base letter plus the diaeresis weight
// that ä and ö carry here, ß as "ss" and æ as "ae" without accents, capitals
// as small letters.
#include "jet/IndexKey.h"

#include "jet/JetError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace jet {

namespace {

constexpr uint8_t AscendingPresent = 0x7F;
constexpr uint8_t AscendingNull = 0x00;
constexpr uint8_t DescendingPresent = 0x80;
constexpr uint8_t DescendingNull = 0xFF;
constexpr uint16_t GeneralSortOrder = 0x409;
constexpr uint8_t NoAccent = 0x02;
constexpr uint8_t Diaeresis = 0x13;
constexpr uint8_t Ring = 0x1A;

struct CharCode {
    char32_t Char;
    uint16_t Primary;  // one byte when below 0x100, else two (high first)
    uint8_t Accent;
};

struct IgnoredChar {
    char32_t Char;
    uint8_t Weight;
};

// Older General key codes (one byte per letter/digit).
constexpr CharCode OlderCodes[] = {
    {U' ', 0x07, NoAccent},   {U'(', 0x14, NoAccent},   {U')', 0x16, NoAccent},   {U'.', 0x1C, NoAccent},
    {U'_', 0x2B03, NoAccent}, {U'{', 0x2B09, NoAccent}, {U'}', 0x2B0D, NoAccent}, {U'~', 0x2B0F, NoAccent},
    {U'0', 0x36, NoAccent},   {U'1', 0x38, NoAccent},   {U'2', 0x3A, NoAccent},   {U'3', 0x3C, NoAccent},
    {U'4', 0x3E, NoAccent},   {U'5', 0x40, NoAccent},   {U'6', 0x42, NoAccent},   {U'7', 0x44, NoAccent},
    {U'8', 0x46, NoAccent},   {U'9', 0x48, NoAccent},   {U'a', 0x4A, NoAccent},   {U'b', 0x4C, NoAccent},
    {U'c', 0x4D, NoAccent},   {U'd', 0x4F, NoAccent},   {U'e', 0x51, NoAccent},   {U'f', 0x53, NoAccent},
    {U'g', 0x55, NoAccent},   {U'h', 0x57, NoAccent},   {U'i', 0x59, NoAccent},   {U'j', 0x5B, NoAccent},
    {U'k', 0x5C, NoAccent},   {U'l', 0x5E, NoAccent},   {U'm', 0x60, NoAccent},   {U'n', 0x62, NoAccent},
    {U'o', 0x64, NoAccent},   {U'p', 0x66, NoAccent},   {U'q', 0x68, NoAccent},   {U'r', 0x69, NoAccent},
    {U's', 0x6B, NoAccent},   {U't', 0x6D, NoAccent},   {U'u', 0x6F, NoAccent},   {U'v', 0x71, NoAccent},
    {U'w', 0x73, NoAccent},   {U'x', 0x75, NoAccent},   {U'y', 0x76, NoAccent},   {U'z', 0x78, NoAccent},
    {U'ä', 0x4A, Diaeresis},  {U'å', 0x4A, Ring},       {U'ë', 0x51, Diaeresis},  {U'ï', 0x59, Diaeresis},
    {U'ö', 0x64, Diaeresis},  {U'ü', 0x6F, Diaeresis},  {U'ÿ', 0x76, Diaeresis},
};
constexpr IgnoredChar OlderIgnored[] = {{U'-', 0x82}, {U'\'', 0x80}, {U'\x03', 0x05}};

// Newer General key codes (two bytes: script, weight).
constexpr CharCode NewerCodes[] = {
    {U' ', 0x0702, NoAccent}, {U'_', 0x0744, NoAccent}, {U'0', 0x0D17, NoAccent}, {U'1', 0x0D19, NoAccent},
    {U'2', 0x0D1A, NoAccent}, {U'3', 0x0D1B, NoAccent}, {U'4', 0x0D1C, NoAccent}, {U'5', 0x0D1D, NoAccent},
    {U'6', 0x0D1E, NoAccent}, {U'7', 0x0D1F, NoAccent}, {U'8', 0x0D20, NoAccent}, {U'9', 0x0D21, NoAccent},
    {U'a', 0x0E02, NoAccent}, {U'b', 0x0E09, NoAccent}, {U'c', 0x0E0A, NoAccent}, {U'd', 0x0E1A, NoAccent},
    {U'e', 0x0E21, NoAccent}, {U'f', 0x0E23, NoAccent}, {U'g', 0x0E25, NoAccent}, {U'h', 0x0E2C, NoAccent},
    {U'i', 0x0E32, NoAccent}, {U'j', 0x0E35, NoAccent}, {U'k', 0x0E36, NoAccent}, {U'l', 0x0E48, NoAccent},
    {U'm', 0x0E51, NoAccent}, {U'n', 0x0E70, NoAccent}, {U'o', 0x0E7C, NoAccent}, {U'p', 0x0E7E, NoAccent},
    {U'q', 0x0E89, NoAccent}, {U'r', 0x0E8A, NoAccent}, {U's', 0x0E91, NoAccent}, {U't', 0x0E99, NoAccent},
    {U'u', 0x0E9F, NoAccent}, {U'v', 0x0EA2, NoAccent}, {U'w', 0x0EA4, NoAccent}, {U'x', 0x0EA6, NoAccent},
    {U'y', 0x0EA7, NoAccent}, {U'z', 0x0EA9, NoAccent},
};
constexpr IgnoredChar NewerIgnored[] = {{U'\'', 0x80}, {U'\x03', 0x05}};

// Letters that sort as two letters (in both code versions).
struct Expansion {
    char32_t Char;
    char32_t As[2];
};
constexpr Expansion Expansions[] = {{U'ß', {U's', U's'}}, {U'æ', {U'a', U'e'}}};

// The entry for a character in one of the tables above, or null.
template <typename Entry, size_t N>
const Entry* FindChar(const Entry (&table)[N], char32_t c) {
    for (const auto& entry : table)
        if (entry.Char == c) return &entry;
    return nullptr;
}

// Case does not count in the General order: capitals share the codes of the
// small letters (A-Z, Ä, Å, Ö, Ü).
char32_t Fold(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c == U'Ä' || c == U'Å' || c == U'Æ' || c == U'Ë' || c == U'Ï' || c == U'Ö' || c == U'Ü') return c + 32;
    if (c == U'\u0178') return U'ÿ';  // capital y with diaeresis
    return c;
}

[[noreturn]] void Unsupported(const std::string& what, const ColumnDef& column, const KeyContext& context) {
    throw JetError(what + " in column '" + column.Name + "' of index '" + context.Index +
                       "' is not supported yet; nothing was changed",
                   ErrorContext{context.File, context.Table, column.Name, -1});
}

std::u32string DecodeUtf8(const std::string& text, const ColumnDef& column, const KeyContext& context) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c = uint8_t(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xC0 ? -1 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF8 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size() + size_t(extra == 0))
            Unsupported("text that is not valid UTF-8", column, context);
        if (extra > 0) c &= (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            uint8_t b = uint8_t(text[i + size_t(k)]);
            if ((b & 0xC0) != 0x80) Unsupported("text that is not valid UTF-8", column, context);
            c = (c << 6) | (b & 0x3F);
        }
        out.push_back(char32_t(c));
        i += size_t(extra) + 1;
    }
    return out;
}

std::string CharName(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    std::string name = buffer;
    if (c >= 0x20 && c < 0x7F) name += std::string(" '") + char(c) + "'";
    return name;
}

template <size_t N, size_t M>
void AppendText(std::vector<uint8_t>& out, const std::u32string& text, const CharCode (&codes)[N],
                const IgnoredChar (&ignored)[M], const ColumnDef& column, const KeyContext& context) {
    std::vector<uint8_t> accents, extra;
    uint32_t counted = 0;  // characters with a primary code so far
    for (char32_t raw : text) {
        char32_t c = Fold(raw);
        if (const IgnoredChar* skip = FindChar(ignored, c)) {
            uint32_t position = 0x8000u | (4u * (counted + 1) + 3u);
            extra.push_back(uint8_t(position >> 8));
            extra.push_back(uint8_t(position));
            extra.push_back(0x06);
            extra.push_back(skip->Weight);
            continue;
        }
        const Expansion* expansion = FindChar(Expansions, c);
        const char32_t* parts = expansion ? expansion->As : &c;
        for (size_t k = 0; k < (expansion ? 2u : 1u); ++k) {
            const CharCode* code = FindChar(codes, parts[k]);
            if (!code) Unsupported("the character " + CharName(raw) + " (no known index code)", column, context);
            if (code->Primary > 0xFF) out.push_back(uint8_t(code->Primary >> 8));
            out.push_back(uint8_t(code->Primary));
            accents.push_back(code->Accent);
            ++counted;
        }
    }
    while (!accents.empty() && accents.back() == NoAccent) accents.pop_back();
    out.push_back(0x01);
    out.insert(out.end(), accents.begin(), accents.end());
    if (!extra.empty()) {
        out.insert(out.end(), {0x01, 0x01, 0x01});
        out.insert(out.end(), extra.begin(), extra.end());
    }
    out.push_back(0x00);
}

void AppendBigEndian(std::vector<uint8_t>& out, uint64_t bits, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(bits >> (8 * i)));
}

// Signed integers: big endian with the sign bit flipped.
void AppendSigned(std::vector<uint8_t>& out, int64_t value, int bytes) {
    uint64_t bits = uint64_t(value) ^ (uint64_t(1) << (8 * bytes - 1));
    AppendBigEndian(out, bits, bytes);
}

// Reals: big endian; negative numbers with all bits inverted, others with the sign bit set.
void AppendReal(std::vector<uint8_t>& out, uint64_t bits, int bytes) {
    const uint64_t sign = uint64_t(1) << (8 * bytes - 1);
    const uint64_t all = bytes == 8 ? ~uint64_t(0) : ((uint64_t(1) << (8 * bytes)) - 1);
    bits = (bits & sign) ? (~bits & all) : (bits | sign);
    AppendBigEndian(out, bits, bytes);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes in groups of eight, each followed by 0x09 while more follow; the last
// group padded with zeros and followed by the number of its bytes.
void AppendChunked(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, bool ascending) {
    size_t start = out.size();
    std::vector<size_t> markers;  // continuation bytes, kept as they are in descending keys
    size_t i = 0;
    do {
        size_t n = std::min<size_t>(8, bytes.size() - i);
        out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + n));
        out.insert(out.end(), 8 - n, 0);
        i += n;
        if (i < bytes.size()) {
            markers.push_back(out.size());
            out.push_back(0x09);
        } else {
            out.push_back(uint8_t(n));
        }
    } while (i < bytes.size());
    if (!ascending)
        for (size_t k = start; k < out.size(); ++k)
            if (std::find(markers.begin(), markers.end(), k) == markers.end()) out[k] = uint8_t(~out[k]);
}

bool TextCollationSupported(const ColumnDef& column) {
    return column.SortOrder == GeneralSortOrder && column.SortOrderVersion <= 1;
}

}  // namespace

bool IndexKeySupported(const TableDef& table, const IndexDef& index) {
    for (const auto& c : index.Columns) {
        if (c.ColumnPosition < 0 || size_t(c.ColumnPosition) >= table.Columns.size()) return false;
        const ColumnDef& column = table.Columns[size_t(c.ColumnPosition)];
        switch (column.Type()) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Complex:
        case ColumnType::BigInt:
        case ColumnType::Currency:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::Guid:
        case ColumnType::Binary: break;
        case ColumnType::Text:
            if (!TextCollationSupported(column)) return false;
            break;
        default: return false;
        }
    }
    return true;
}

void AppendColumnKey(std::vector<uint8_t>& key, const ColumnDef& column, bool ascending, const Value& value,
                     const KeyContext& context) {
    if (value.IsNull() && column.Type() != ColumnType::Boolean) {
        key.push_back(ascending ? AscendingNull : DescendingNull);
        return;
    }
    key.push_back(ascending ? AscendingPresent : DescendingPresent);
    const size_t start = key.size();
    auto whole = [&]() -> int64_t {
        switch (value.GetKind()) {
        case Value::Kind::Integer:
        case Value::Kind::Boolean: return value.AsInt();
        case Value::Kind::Real:
            if (std::isfinite(value.AsDouble()) && value.AsDouble() == std::floor(value.AsDouble()))
                return int64_t(value.AsDouble());
            break;
        default: break;
        }
        Unsupported("a value of another kind than the column's", column, context);
    };
    switch (column.Type()) {
    case ColumnType::Boolean:
        key.push_back(value.AsBool() ? 0x00 : 0xFF);
        break;
    case ColumnType::Byte: key.push_back(uint8_t(whole())); break;
    case ColumnType::Integer: AppendSigned(key, whole(), 2); break;
    case ColumnType::Long:
    case ColumnType::Complex: AppendSigned(key, whole(), 4); break;
    case ColumnType::BigInt: AppendSigned(key, whole(), 8); break;
    case ColumnType::Currency:
        AppendSigned(key, value.GetKind() == Value::Kind::Currency ? value.CurrencyScaled()
                                                                     : int64_t(std::llround(value.AsDouble() * 10000.0)),
                     8);
        break;
    case ColumnType::Single: {
        float f = float(value.AsDouble());
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        AppendReal(key, bits, 4);
        break;
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
        double d = value.AsDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        AppendReal(key, bits, 8);
        break;
    }
    case ColumnType::Guid: {
        // Key bytes in the order the text form shows them.
        std::vector<uint8_t> bytes;
        const std::string& text = value.AsText();
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            int hi = HexDigit(text[i]);
            if (hi < 0) continue;
            int lo = HexDigit(text[i + 1]);
            if (lo < 0) break;
            bytes.push_back(uint8_t(hi * 16 + lo));
            ++i;
        }
        if (bytes.size() != 16) Unsupported("the GUID text '" + text + "'", column, context);
        AppendChunked(key, bytes, ascending);
        return;
    }
    case ColumnType::Binary: AppendChunked(key, value.AsBytes(), ascending); return;
    case ColumnType::Text: {
        if (!TextCollationSupported(column)) {
            char order[32];
            std::snprintf(order, sizeof order, "0x%X version %u", unsigned(column.SortOrder),
                          unsigned(column.SortOrderVersion));
            Unsupported(std::string("text in sort order ") + order, column, context);
        }
        std::u32string text = DecodeUtf8(value.AsText(), column, context);
        if (column.SortOrderVersion == 0) AppendText(key, text, OlderCodes, OlderIgnored, column, context);
        else AppendText(key, text, NewerCodes, NewerIgnored, column, context);
        break;
    }
    default: Unsupported("an index on a column of type " + ColumnTypeName(column.TypeCode), column, context);
    }
    if (!ascending)
        for (size_t i = start; i < key.size(); ++i) key[i] = uint8_t(~key[i]);
}

std::vector<uint8_t> EncodeIndexKey(const TableDef& table, const IndexDef& index, const std::vector<Value>& rowValues,
                                    const KeyContext& context) {
    std::vector<uint8_t> key;
    for (const auto& c : index.Columns) {
        if (c.ColumnPosition < 0 || size_t(c.ColumnPosition) >= rowValues.size())
            throw JetError("index '" + index.Name + "' names column " + std::to_string(c.ColumnNumber) +
                               ", which the table does not have; nothing was changed",
                           ErrorContext{context.File, context.Table, {}, -1});
        AppendColumnKey(key, table.Columns[size_t(c.ColumnPosition)], c.Ascending, rowValues[size_t(c.ColumnPosition)],
                        context);
    }
    return key;
}

}  // namespace jet
