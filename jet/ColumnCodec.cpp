// Per-type decoding and encoding of stored column values.
#include "jet/ColumnCodec.h"

#include "jet/AccessText.h"
#include "jet/Bytes.h"
#include "jet/DateText.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/LongValue.h"
#include "jet/PageChannel.h"
#include "jet/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace jet {

namespace {

// This is the bit DecodeColumn tests in byte 0 and the value DecimalBytes writes there.
constexpr uint8_t DecimalNegative = 0x80;  // sign byte of a negative decimal
// Places the inline flag in the high byte of a long value's 32-bit length word, above the length
// held in the low bits.
constexpr uint32_t InlineLengthFlag = uint32_t(LongValueFlag::Inline) << 24;

// The error names the file path when a channel is set and the table when one is given, along with
// the column and the page of the row being decoded.
[[noreturn]] void BadSize(const ColumnDef& column, size_t length, const CodecContext& context) {
    throw JetError("damaged value: " + std::to_string(length) + " bytes for a " + ColumnTypeName(column.TypeCode) +
                       " column",
                   ErrorContext{context.Channel ? context.Channel->Path() : std::string(),
                                context.Table ? *context.Table : std::string(), column.Name, int64_t(context.Page)});
}

// Takes page -1 because a refusal concerns a value about to be written, not a stored page.
[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table,
                         const std::string& column) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, column, -1});
}

std::vector<uint8_t> Utf8ToUcs2(const std::string& text, const std::string& file, const std::string& table,
                                const std::string& column) {
    std::vector<uint8_t> out;
    if (!Utf8ToUtf16(text, out)) Refuse("text is not valid UTF-8", file, table, column);
    return out;
}

// Text as a column stores it: UCS-2, or code page bytes in Jet 3 (page 1252;
// a character the page lacks is refused, naming it).
std::vector<uint8_t> StoredText(const ColumnDef& column, const Value& value, const std::string& file,
                                const std::string& table) {
    // A value of another kind is stored as its ToString text, so an Integer becomes its digits.
    const std::string text = value.GetKind() == Value::Kind::Text ? value.AsText() : value.ToString();
    if (!column.CodePageText) return Utf8ToUcs2(text, file, table, column.Name);
    // Code page 0 and 1252 both go through the 1252 conversion below. Any other page is refused.
    if (column.CodePage != 0 && column.CodePage != 1252)
        Refuse("text in code page " + std::to_string(column.CodePage) + " is not supported yet", file, table, column.Name);
    std::vector<uint8_t> out;
    uint32_t unmapped = 0;
    // When the conversion fails, `unmapped` tells the two causes apart: a nonzero value is the
    // code point the page lacks, and zero means the input was not valid UTF-8.
    if (!Utf8ToCodePage(text, 1252, out, &unmapped)) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", unsigned(unmapped));
        Refuse(unmapped ? std::string("the character ") + name + " has no place in the file's code page 1252"
                        : std::string("text is not valid UTF-8"),
               file, table, column.Name);
    }
    return out;
}

// The 16 stored bytes of a GUID text, with or without braces: the first three
// groups little-endian, the rest as written.
bool ParseGuidText(const std::string& text, std::vector<uint8_t>& out) {
    std::string hex;
    std::string body = text;
    // Braces are removed only when both are present and the text is 38 characters long. Any other
    // length must already be the bare 36.
    if (body.size() == 38 && body.front() == '{' && body.back() == '}') body = body.substr(1, 36);
    if (body.size() != 36) return false;
    for (size_t i = 0; i < body.size(); ++i) {
        // A dash must appear at positions 8, 13, 18 and 23 and nowhere else, so exactly 32 hex
        // digits remain.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (body[i] == '-')) return false;
        if (!dash) {
            if (!std::isxdigit(static_cast<unsigned char>(body[i]))) return false;
            hex += body[i];
        }
    }
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(std::stoul(hex.substr(size_t(2 * i), 2), nullptr, 16));
    // Reverses the bytes of the first group of four and of the next two groups of two. For
    // example, "00112233-4455-6677-..." is stored as 33 22 11 00 55 44 77 66, followed by the
    // remaining eight bytes unchanged. GuidText undoes this order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    out.clear();
    for (int i : order) out.push_back(bytes[i]);
    return true;
}

}  // namespace

// Collects the digits and the position of the first '.' or ','; an optional exponent then moves
// that position. The digits are cut or padded to `scale` places after the point and read as a
// whole number. For example, "-123.456" with precision 5 and scale 2 becomes 12345, rounded up to
// 12346, with the sign byte set.
bool DecimalBytes(const std::string& text, int precision, int scale, uint8_t out[17]) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;  // every digit written, the point at `point`
    int point = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        else if ((c == '.' || c == ',') && point < 0) point = int(digits.size());
        else break;
    }
    if (digits.empty()) return false;
    // Without a decimal point, every digit lies before it.
    if (point < 0) point = int(digits.size());
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        char* end = nullptr;
        const long exponent = std::strtol(text.c_str() + i + 1, &end, 10);
        // The exponent must be made only of digits up to the end of the text and lie within
        // -64..64. Otherwise the text is refused.
        if (end == text.c_str() + i + 1 || *end || exponent < -64 || exponent > 64) return false;
        point += int(exponent);
        i = text.size();
    }
    if (i != text.size()) return false;
    // Digits behind the point beyond the scale: the first decides the rounding.
    const int keep = point + scale;  // digits that stay
    bool roundUp = false;
    // With "2E-3" and scale 3, point is -2 and keep is 1, so the single digit stays and means
    // 0.002. When keep is negative, every digit is dropped without rounding.
    if (keep < int(digits.size())) {
        // Only the first dropped digit is checked, so "0.125" with scale 2 becomes 13. Because
        // this works on the magnitude, rounding goes away from zero for negative numbers too.
        roundUp = keep >= 0 && digits[size_t(keep)] >= '5';
        digits.resize(size_t(std::max(keep, 0)));
    }
    while (int(digits.size()) < keep) digits += '0';
    unsigned __int128 magnitude = 0;
    int significant = 0;
    for (char c : digits) {
        // Leading zeros do not count toward the 28-digit limit; every digit after the first
        // nonzero one does.
        if (significant || c != '0') ++significant;
        if (significant > 28) return false;
        magnitude = magnitude * 10 + unsigned(c - '0');
    }
    if (roundUp) ++magnitude;
    unsigned __int128 limit = 1;
    for (int k = 0; k < precision; ++k) limit *= 10;
    // A round-up can reach the limit: "999.995" with precision 5 and scale 2 gives 99999 + 1 =
    // 100000, which is refused.
    if (magnitude >= limit) return false;
    // A value that rounds to zero is stored without the negative sign.
    out[0] = negative && magnitude != 0 ? DecimalNegative : 0;
    // Word 0 takes bits 96..127, so the most significant word is written first.
    for (int word = 0; word < 4; ++word) WriteU32(out + 1 + 4 * word, uint32_t(magnitude >> (32 * (3 - word))));
    return true;
}

int FixedSizeOf(ColumnType type) {
    switch (type) {
    // A Boolean has no bytes in the row, so no length check applies to it.
    case ColumnType::Boolean: return 0;
    case ColumnType::Byte: return 1;
    case ColumnType::Integer: return 2;
    case ColumnType::Long: return 4;
    case ColumnType::Currency: return 8;
    case ColumnType::Single: return 4;
    case ColumnType::Double: return 8;
    case ColumnType::DateTime: return 8;
    case ColumnType::Guid: return 16;
    case ColumnType::Decimal: return 17;
    case ColumnType::Complex: return 4;
    case ColumnType::BigInt: return 8;
    case ColumnType::ExtDateTime: return 42;
    // Returns 0 for the variable-length types (Text, Binary, Memo, OLE) and for unknown types.
    // DecodeColumn skips the size check for these.
    default: return 0;
    }
}

std::string DecodeText(const uint8_t* data, size_t length, const CodecContext& context) {
    // Files whose format stores Unicode text use the Unicode decoder. All others are read as bytes
    // of context.CodePage, which defaults to 1252.
    if (context.FileFormat && context.FileFormat->UnicodeText) return DecodeUnicodeText(data, length);
    return CodePageToUtf8(data, length, context.CodePage);
}

std::string GuidText(const uint8_t* d) {
    char buffer[40];
    // The first three groups are read as integers, so they print in reverse of their stored byte
    // order. The last eight bytes print in stored order. This is the inverse of ParseGuidText.
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", ReadU32(d),
                  ReadU16(d + 4), ReadU16(d + 6), d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
    return buffer;
}

std::string DecimalText(const uint8_t* data, int scale, double* approximation) {
    // Magnitude: four little-endian 32-bit words, most significant word first.
    unsigned __int128 magnitude = 0;
    // Byte 0 is the sign byte, so the magnitude words start at offset 1.
    for (int word = 0; word < 4; ++word) magnitude = (magnitude << 32) | ReadU32(data + 1 + 4 * word);
    bool negative = (data[0] & DecimalNegative) != 0;
    std::string digits;
    // A zero magnitude still yields the digit "0", so the scaling below has a digit to work with.
    if (magnitude == 0) digits = "0";
    while (magnitude > 0) {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    // The scale is limited to 0..38, the largest number of digits a 128-bit magnitude can have.
    if (scale < 0) scale = 0;
    if (scale > 38) scale = 38;
    if (scale > 0) {
        while (digits.size() <= size_t(scale)) digits.insert(digits.begin(), '0');
        // The padding above guarantees at least one digit before the point. For example, magnitude
        // 5 with scale 3 becomes "0005" and then "0.005".
        digits.insert(digits.end() - scale, '.');
    }
    // Negative zero, such as "0.00" with the sign byte set, is printed without a minus sign.
    if (negative && digits.find_first_not_of("0.") != std::string::npos) digits.insert(digits.begin(), '-');
    // The double is parsed from the exact text, so it is the nearest double to the stored decimal.
    if (approximation) *approximation = std::strtod(digits.c_str(), nullptr);
    return digits;
}

Value DecodeColumn(const ColumnDef& column, const uint8_t* data, size_t length, const CodecContext& context) {
    ColumnType type = column.Type();
    int fixed = FixedSizeOf(type);
    // Only bytes that are too short are rejected. Extra bytes after a fixed value are ignored.
    if (fixed > 0 && length < size_t(fixed)) BadSize(column, length, context);
    switch (type) {
    case ColumnType::Boolean:
        // A present Boolean carries no bytes, and since this is only called for non-null values,
        // it decodes as true.
        return Value::Boolean(true);
    case ColumnType::Byte:
        return Value::Integer(data[0]);
    case ColumnType::Integer:
        return Value::Integer(ReadI16(data));
    case ColumnType::Long:
    case ColumnType::Complex:
        return Value::Integer(ReadI32(data));
    case ColumnType::BigInt:
        return Value::Integer(ReadI64(data));
    case ColumnType::Currency:
        return Value::Currency(ReadI64(data));
    case ColumnType::Single:
        return Value::Real(double(ReadF32(data)));
    case ColumnType::Double:
        return Value::Real(ReadF64(data));
    case ColumnType::DateTime:
        return Value::DateTime(ReadF64(data));
    case ColumnType::Guid:
        return Value::Guid(GuidText(data));
    case ColumnType::Decimal: {
        double approximation = 0;
        std::string text = DecimalText(data, column.Scale, &approximation);
        return Value::Decimal(std::move(text), approximation);
    }
    case ColumnType::ExtDateTime: {
        // "YYYY-MM-DD HH:MM:SS.fffffff"; a stored text not in the known form as it stands (up to the first NUL).
        size_t used = 0;
        while (used < size_t(fixed) && data[used] != 0) ++used;
        // Reads up to 42 bytes, stopping at the first NUL. When ExtendedDateTimeText returns empty
        // text, the raw stored text is returned instead.
        std::string stored(reinterpret_cast<const char*>(data), used);
        std::string text = ExtendedDateTimeText(stored);
        return Value::Text(text.empty() ? stored : text);
    }
    case ColumnType::Text:
        return Value::Text(DecodeText(data, length, context));
    case ColumnType::Binary:
        return Value::Binary(std::vector<uint8_t>(data, data + length));
    case ColumnType::Memo: {
        // ReadLongValue gets the channel from the context, so it can follow long-value pages.
        std::vector<uint8_t> bytes = ReadLongValue(data, length, context, column.Name.c_str());
        return Value::Text(DecodeText(bytes.data(), bytes.size(), context));
    }
    case ColumnType::OLE:
        return Value::Binary(ReadLongValue(data, length, context, column.Name.c_str()));
    }
    // Unknown kinds keep their bytes.
    return Value::Binary(std::vector<uint8_t>(data, data + length));
}

// Memo text goes through StoredText, so it follows the same UTF-8 and code page rules as a Text
// column.
std::vector<uint8_t> LongValueBytes(const ColumnDef& column, const Value& value, const std::string& file,
                                    const std::string& table) {
    if (column.Type() == ColumnType::Memo) return StoredText(column, value, file, table);
    // Only binary data has bytes of its own; anything else would be stored empty.
    if (value.GetKind() != Value::Kind::Binary) Refuse("value is no binary data", file, table, column.Name);
    return value.AsBytes();
}

// Each branch either converts the value to its stored bytes or throws through Refuse. A refusal
// happens before anything is returned, so a caller never receives a partly encoded value.
std::vector<uint8_t> EncodeValue(const ColumnDef& column, const Value& value, const std::string& file,
                                 const std::string& table) {
    const std::string& name = column.Name;
    // Accepts Integer or Boolean as they are, a Real only when it is finite and whole, and Text
    // only when all of it parses as base-10 digits. For example, "12a" and "" are refused, and 300
    // is refused for a Byte column by the range check.
    auto integer = [&](int64_t low, int64_t high) {
        int64_t v = 0;
        if (value.GetKind() == Value::Kind::Integer || value.GetKind() == Value::Kind::Boolean) {
            v = value.AsInt();
        } else if (value.GetKind() == Value::Kind::Real) {
            double r = value.AsDouble();
            if (r != std::floor(r) || !std::isfinite(r)) Refuse("value " + value.ToString() + " is not a whole number", file, table, name);
            v = int64_t(r);
        } else if (value.GetKind() == Value::Kind::Text) {
            char* end = nullptr;
            v = std::strtoll(value.AsText().c_str(), &end, 10);
            if (value.AsText().empty() || *end) Refuse("text '" + value.AsText() + "' is not a whole number", file, table, name);
        } else {
            Refuse("value does not convert to a whole number", file, table, name);
        }
        if (v < low || v > high) Refuse("value " + std::to_string(v) + " out of the column's range", file, table, name);
        return v;
    };
    // Text is parsed the way Access reads numbers. Binary is refused, and every other kind goes
    // through AsDouble.
    auto real = [&]() {
        if (value.GetKind() == Value::Kind::Text) {
            double r = 0;  // "," or "." before the decimals, as Access reads numbers
            if (!AccessTextToNumber(value.AsText(), &r))
                Refuse("text '" + value.AsText() + "' is not a number", file, table, name);
            return r;
        }
        if (value.GetKind() == Value::Kind::Binary) Refuse("value does not convert to a number", file, table, name);
        return value.AsDouble();
    };
    // Access stores no infinity and no NaN: a number beyond the column's
    // type is an overflow there.
    auto within = [&](double r, double limit, const char* type) {
        // NaN is checked separately because the range test below would also reject it, but with a
        // misleading out-of-range message.
        if (std::isnan(r)) Refuse("value is not a number (NaN), which a " + std::string(type) + " column cannot hold",
                                  file, table, name);
        // Written as a negated test so that NaN and infinity both fail. A value equal to the limit
        // is allowed.
        if (!(std::fabs(r) <= limit))
            Refuse("value " + value.ToString() + " is out of range for a " + type + " column", file, table, name);
        return r;
    };
    std::vector<uint8_t> out;
    // Appends the low `size` bytes of `bits`, least significant first.
    auto put = [&](uint64_t bits, int size) {
        for (int i = 0; i < size; ++i) out.push_back(uint8_t(bits >> (8 * i)));
    };
    switch (column.Type()) {
    case ColumnType::Byte: put(uint64_t(integer(0, 255)), 1); break;
    case ColumnType::Integer: put(uint64_t(integer(-32768, 32767)), 2); break;
    case ColumnType::Long: put(uint64_t(integer(INT32_MIN, INT32_MAX)), 4); break;
    case ColumnType::BigInt: put(uint64_t(integer(INT64_MIN, INT64_MAX)), 8); break;
    case ColumnType::Currency:  // whole ten-thousandths in 64 bits
        // The limit keeps the value times 10000 inside int64. llround rounds half away from zero,
        // so 1.23456 is stored as 12346.
        put(uint64_t(int64_t(std::llround(within(real(), 922337203685477.0, "Currency") * 10000.0))), 8);
        break;
    case ColumnType::Single: {
        // The range is checked against the float maximum before narrowing, so a large double is
        // refused instead of becoming infinity.
        float f = float(within(real(), std::numeric_limits<float>::max(), "Single"));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(bits, 4);
        break;
    }
    case ColumnType::Double: {
        double d = within(real(), std::numeric_limits<double>::max(), "Double");
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        put(bits, 8);
        break;
    }
    case ColumnType::DateTime: {
        double days = 0;
        if (value.GetKind() == Value::Kind::Text) {
            if (!ParseDateTimeText(value.AsText(), &days))
                Refuse("text '" + value.AsText() + "' is no date (YYYY-MM-DD HH:MM:SS or DD.MM.YYYY HH:MM:SS)", file,
                       table, name);
        } else {
            // A number is taken directly as days since 30.12.1899, with the time of day as the
            // fraction.
            days = within(real(), std::numeric_limits<double>::max(), "Date/Time");
        }
        uint64_t bits;
        std::memcpy(&bits, &days, 8);
        put(bits, 8);
        break;
    }
    case ColumnType::Text: {
        out = StoredText(column, value, file, table);
        // The check is done in bytes, and `unit` is only used to state the lengths in characters.
        // For example, a UCS-2 column of Length 20 holds 10 characters.
        const size_t unit = column.CodePageText ? 1 : 2;  // bytes per character
        if (out.size() > size_t(column.Length))
            Refuse("text of " + std::to_string(out.size() / unit) + " characters is longer than the column's " +
                       std::to_string(column.Length / unit),
                   file, table, name);
        break;
    }
    case ColumnType::Binary: {
        if (value.GetKind() != Value::Kind::Binary) Refuse("value is no binary data", file, table, name);
        out = value.AsBytes();
        if (out.size() > size_t(column.Length))
            Refuse("binary value of " + std::to_string(out.size()) + " bytes is longer than the column's " +
                       std::to_string(column.Length),
                   file, table, name);
        break;
    }
    case ColumnType::Decimal: {
        // Only fixed-length decimal columns are written here.
        if (!column.IsFixed())
            Refuse("writing values of a variable-length decimal column is not supported", file, table, name);
        std::string text;
        if (value.GetKind() == Value::Kind::Integer || value.GetKind() == Value::Kind::Boolean) {
            text = std::to_string(value.AsInt());
        } else if (value.GetKind() == Value::Kind::Real) {
            if (!std::isfinite(value.AsDouble())) Refuse("value " + value.ToString() + " is not a number", file, table, name);
            char buffer[40];
            // Fifteen significant digits keep 0.1 as "0.1" rather than the longer binary expansion
            // of the double.
            std::snprintf(buffer, sizeof buffer, "%.15g", value.AsDouble());  // the digits a double holds
            text = buffer;
        } else if (value.GetKind() == Value::Kind::Text || value.GetKind() == Value::Kind::Decimal) {
            text = value.AsText();
        } else {
            Refuse("value does not convert to a number", file, table, name);
        }
        out.resize(17);
        if (!DecimalBytes(text, column.Precision, column.Scale, out.data()))
            Refuse("'" + text + "' is no number of at most " + std::to_string(column.Precision) + " digits, " +
                       std::to_string(column.Scale) + " behind the point",
                   file, table, name);
        break;
    }
    case ColumnType::ExtDateTime: {
        // A non-text value is first turned into date text by DateTimeText, so both kinds go
        // through the same parser.
        std::string text = value.GetKind() == Value::Kind::Text ? value.AsText() : DateTimeText(real());
        std::string stored;
        if (!ParseExtendedDateTime(text, &stored))
            Refuse("'" + value.ToString() + "' is no date (YYYY-MM-DD HH:MM:SS.fffffff)", file, table, name);
        out.assign(stored.begin(), stored.end());
        // The parsed text is padded with NUL bytes to the fixed stored size. DecodeColumn stops
        // reading at the first of these.
        out.resize(ExtendedDateTimeSize, 0);
        break;
    }
    case ColumnType::Guid: {
        // Falls back to ToString when AsText gives empty text.
        if (!ParseGuidText(value.AsText().empty() ? value.ToString() : value.AsText(), out))
            Refuse("'" + value.ToString() + "' is no GUID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})", file, table, name);
        break;
    }
    case ColumnType::Memo:
    case ColumnType::OLE: {
        std::vector<uint8_t> data = LongValueBytes(column, value, file, table);
        // Longer values need long-value pages, which this function does not write.
        if (data.size() > MaxInlineLongValue)
            Refuse("a value longer than " + std::to_string(MaxInlineLongValue) +
                       " bytes needs long-value pages (written by UpdateRow)",
                   file, table, name);
        // The inline form is a length word with the inline flag set, then eight zero bytes, then
        // the data itself.
        put(uint32_t(data.size()) | InlineLengthFlag, 4);
        put(0, 8);
        out.insert(out.end(), data.begin(), data.end());
        break;
    }
    default:
        // Refuses Complex and any unknown type, since no branch above encodes them.
        Refuse("writing values of type " + ColumnTypeName(column.TypeCode) + " is not supported yet", file, table, name);
    }
    return out;
}

}  // namespace jet
