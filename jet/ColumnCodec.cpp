// Per-type decoding of stored column values.
#include "jet/ColumnCodec.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/LongValue.h"
#include "jet/PageChannel.h"
#include "jet/TextCodec.h"

#include <cstdio>

namespace jet {

namespace {

constexpr uint8_t DecimalNegative = 0x80;

[[noreturn]] void BadSize(const ColumnDef& column, size_t length, const CodecContext& context) {
    throw JetError("damaged value: " + std::to_string(length) + " bytes for a " + ColumnTypeName(column.TypeCode) +
                       " column",
                   ErrorContext{context.Channel ? context.Channel->Path() : std::string(),
                                context.Table ? *context.Table : std::string(), column.Name, int64_t(context.Page)});
}

}  // namespace

int FixedSizeOf(ColumnType type) {
    switch (type) {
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
    default: return 0;
    }
}

std::string DecodeText(const uint8_t* data, size_t length, const CodecContext& context) {
    if (context.FileFormat && context.FileFormat->UnicodeText) return DecodeUnicodeText(data, length);
    return CodePageToUtf8(data, length, context.CodePage);
}

std::string GuidText(const uint8_t* d) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", ReadU32(d),
                  ReadU16(d + 4), ReadU16(d + 6), d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
    return buffer;
}

std::string DecimalText(const uint8_t* data, int scale, double* approximation) {
    // Magnitude: four little-endian 32-bit words, most significant word first.
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word) magnitude = (magnitude << 32) | ReadU32(data + 1 + 4 * word);
    bool negative = (data[0] & DecimalNegative) != 0;
    std::string digits;
    if (magnitude == 0) digits = "0";
    while (magnitude > 0) {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    if (scale < 0) scale = 0;
    if (scale > 38) scale = 38;
    if (scale > 0) {
        while (digits.size() <= size_t(scale)) digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - scale, '.');
    }
    if (negative && digits.find_first_not_of("0.") != std::string::npos) digits.insert(digits.begin(), '-');
    if (approximation) *approximation = std::strtod(digits.c_str(), nullptr);
    return digits;
}

Value DecodeColumn(const ColumnDef& column, const uint8_t* data, size_t length, const CodecContext& context) {
    ColumnType type = column.Type();
    int fixed = FixedSizeOf(type);
    if (fixed > 0 && length < size_t(fixed)) BadSize(column, length, context);
    switch (type) {
    case ColumnType::Boolean:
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
        // Kept as its stored text form (up to the first NUL).
        size_t used = 0;
        while (used < size_t(fixed) && data[used] != 0) ++used;
        return Value::Text(std::string(reinterpret_cast<const char*>(data), used));
    }
    case ColumnType::Text:
        return Value::Text(DecodeText(data, length, context));
    case ColumnType::Binary:
        return Value::Binary(std::vector<uint8_t>(data, data + length));
    case ColumnType::Memo: {
        std::vector<uint8_t> bytes = ReadLongValue(data, length, context, column.Name.c_str());
        return Value::Text(DecodeText(bytes.data(), bytes.size(), context));
    }
    case ColumnType::OLE:
        return Value::Binary(ReadLongValue(data, length, context, column.Name.c_str()));
    }
    // Unknown kinds keep their bytes.
    return Value::Binary(std::vector<uint8_t>(data, data + length));
}

}  // namespace jet
