// Index key encoding.
//
// Text (General sort order, collation 0x409) becomes: the primary bytes of the
// characters (case does not count), 0x01, the accent bytes (0x02 = none;
// trailing 0x02 left out), then, only when the text holds characters that are
// ignored in the primary order (hyphen, apostrophe, control characters),
// 0x01 0x01 0x01 and per such character its position (0x8000 | 4 * (accent
// bytes before it + 1) + 3, big endian) and its two bytes; a 0x00 ends the
// text. Blanks at the end of a text leave no trace. The codes of single
// characters come from TextKeyCodes; characters it does not cover are refused.
#include "jet/IndexKey.h"

#include "jet/Bytes.h"
#include "jet/ColumnCodec.h"
#include "jet/DateText.h"
#include "jet/Jet3TextKey.h"
#include "jet/JetError.h"
#include "jet/TextCodec.h"
#include "jet/TextKeyCodes.h"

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

[[noreturn]] void Unsupported(const std::string& what, const ColumnDef& column, const KeyContext& context) {
    throw JetError(what + " in column '" + column.Name + "' of index '" + context.Index +
                       "' is not supported yet; nothing was changed",
                   ErrorContext{context.File, context.Table, column.Name, -1});
}

std::u32string KeyText(const std::string& text, const ColumnDef& column, const KeyContext& context) {
    std::u32string out = DecodeUtf8(text);
    for (char32_t c : out)
        if (c >= InvalidUtf8Base) Unsupported("text that is not valid UTF-8", column, context);
    return out;
}

// Primary bytes for a character no table covers, in text order keys only:
// after every known character, by code point, with no 0x00 or 0x01 byte.
CharKeyCode FallbackCode(char32_t c) {
    return CharKeyCode{c, CharKeyKind::Weighted, 0x14,
                       {0xFF, uint8_t(0x80 | ((c >> 14) & 0x7F)), uint8_t(0x80 | ((c >> 7) & 0x7F)),
                        uint8_t(0x80 | (c & 0x7F)), NoAccent}};
}

// The text part of a key. Without a column (text order keys), characters no
// table covers get FallbackCode; with one, they are refused.
void AppendText(std::vector<uint8_t>& out, std::u32string_view text, bool newer, const ColumnDef* column,
                const KeyContext* context) {
    while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
    thread_local std::vector<uint8_t> accents, third, extra;
    accents.clear();
    third.clear();
    extra.clear();
    CharKeyCode fallback;
    for (char32_t c : text) {
        const CharKeyCode* code = FindCharKeyCode(newer, c);
        if (!code && column)
            Unsupported("the character " + KeyCharName(c) + " (no known index code)", *column, *context);
        if (!code) {
            fallback = FallbackCode(c);
            code = &fallback;
        }
        const uint8_t* bytes = code->Bytes;
        const uint8_t* other = bytes + code->PrimarySize();
        switch (code->Kind) {
        case CharKeyKind::Silent: break;
        case CharKeyKind::Positioned: {
            uint32_t position = 0x8000u | (4u * uint32_t(accents.size() + 1) + 3u);
            extra.push_back(uint8_t(position >> 8));
            extra.push_back(uint8_t(position));
            extra.insert(extra.end(), other, other + code->OtherSize());
            break;
        }
        case CharKeyKind::Mark:
            if (accents.empty()) accents.push_back(other[0]);
            else accents.back() = uint8_t(accents.back() + other[0]);
            break;
        case CharKeyKind::Tailed:
            out.insert(out.end(), bytes, other);
            accents.push_back(NoAccent);
            third.insert(third.end(), other, other + code->OtherSize());
            break;
        case CharKeyKind::Weighted:
            out.insert(out.end(), bytes, other);
            accents.insert(accents.end(), other, other + code->OtherSize());
            break;
        }
    }
    while (!accents.empty() && accents.back() == NoAccent) accents.pop_back();
    out.push_back(0x01);
    out.insert(out.end(), accents.begin(), accents.end());
    if (!third.empty()) {
        out.push_back(0x01);
        out.insert(out.end(), third.begin(), third.end());
    }
    if (!extra.empty()) {
        out.insert(out.end(), third.empty() ? 3 : 2, 0x01);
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
    if (column.CodePageText) return column.SortOrder == GeneralSortOrder;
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
        case ColumnType::ExtDateTime:
        case ColumnType::Decimal:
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
    case ColumnType::Decimal: {
        // A sign byte (0xFF not negative, 0x00 negative), then the scaled magnitude in 16 bytes
        // big-endian, inverted for a negative number so that more negative sorts lower.
        std::string text = value.GetKind() == Value::Kind::Decimal || value.GetKind() == Value::Kind::Text
                               ? value.AsText()
                               : value.ToString();
        uint8_t stored[17];
        if (!DecimalBytes(text, column.Precision, column.Scale, stored))
            Unsupported("the number '" + value.ToString() + "'", column, context);
        const bool negative = stored[0] != 0;
        key.push_back(negative ? 0x00 : 0xFF);
        for (int word = 0; word < 4; ++word) {
            const uint32_t w = ReadU32(stored + 1 + 4 * word);
            for (int shift = 24; shift >= 0; shift -= 8) {
                const uint8_t b = uint8_t(w >> shift);
                key.push_back(negative ? uint8_t(~b) : b);
            }
        }
        break;
    }
    case ColumnType::ExtDateTime: {
        // The stored text with its NUL padding, in chunks like binary data.
        std::string stored;
        if (!ParseExtendedDateTime(value.AsText().empty() ? value.ToString() : value.AsText(), &stored))
            Unsupported("the date '" + value.ToString() + "'", column, context);
        stored.resize(ExtendedDateTimeSize, '\0');
        AppendChunked(key, std::vector<uint8_t>(stored.begin(), stored.end()), ascending);
        return;
    }
    case ColumnType::Binary:
        // A zero-length value is its flag byte alone, as Access keys it.
        if (!value.AsBytes().empty()) AppendChunked(key, value.AsBytes(), ascending);
        return;
    case ColumnType::Text: {
        if (!TextCollationSupported(column)) {
            char order[32];
            std::snprintf(order, sizeof order, "0x%X version %u", unsigned(column.SortOrder),
                          unsigned(column.SortOrderVersion));
            Unsupported(std::string("text in sort order ") + order, column, context);
        }
        if (column.CodePageText) {
            std::string refusal;
            if (!AppendJet3TextKey(key, KeyText(value.AsText(), column, context), refusal))
                Unsupported(refusal, column, context);
            break;
        }
        AppendText(key, KeyText(value.AsText(), column, context), column.SortOrderVersion == 1, &column, &context);
        break;
    }
    default: Unsupported("an index on a column of type " + ColumnTypeName(column.TypeCode), column, context);
    }
    if (!ascending) {
        for (size_t i = start; i < key.size(); ++i) key[i] = uint8_t(~key[i]);
        // A descending text ends with a 0x00 of its own after the inverted
        // bytes (not so in Access 97 keys).
        if (column.Type() == ColumnType::Text && !column.CodePageText) key.push_back(0x00);
    }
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

void AppendTextOrderKey(std::vector<uint8_t>& key, std::u32string_view text, bool newer) {
    AppendText(key, text, newer, nullptr, nullptr);
}

}  // namespace jet
