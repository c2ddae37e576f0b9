// The column codec: one stored column value to a Value and back, per column
// type: Boolean, Byte, Integer, Long, BigInt, Currency, Single, Double,
// Date/Time, extended Date/Time, Text, Memo, OLE, Binary, GUID, Decimal,
// Complex (the stored id). A value whose stored size does not fit its type,
// or a value that does not convert or fit, is a JetError naming the column.
#pragma once

#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
struct Format;

// What a codec needs beyond the bytes: where long values live, how text is
// encoded, and what to name in an error.
struct CodecContext {
    const PageChannel* Channel = nullptr;
    const Format* FileFormat = nullptr;
    uint16_t CodePage = 1252;       // Jet 3 text
    const std::string* Table = nullptr;
    uint32_t Page = 0;              // page of the row being decoded
};

// Size in bytes of a fixed-length value of this type (0 for variable types).
int FixedSizeOf(ColumnType type);

// Decodes a non-null stored value (fixed or variable part of a row).
Value DecodeColumn(const ColumnDef& column, const uint8_t* data, size_t length, const CodecContext& context);

// The stored bytes of a value for a column (fixed or variable part); throws
// JetError for a value that does not convert or fit, or an unsupported type.
std::vector<uint8_t> EncodeValue(const ColumnDef& column, const Value& value, const std::string& file,
                                 const std::string& table);

// The bytes a memo (UCS-2 text, or code page bytes in Jet 3) or OLE (binary)
// value stores before they go inline or to long-value pages; throws JetError
// for text that is not valid UTF-8 or a character the code page lacks.
std::vector<uint8_t> LongValueBytes(const ColumnDef& column, const Value& value, const std::string& file,
                                    const std::string& table);

// Text helpers shared with long values.
std::string DecodeText(const uint8_t* data, size_t length, const CodecContext& context);
std::string GuidText(const uint8_t* data);
// Decimal (sign byte + 16-byte magnitude) as exact text with the given scale.
std::string DecimalText(const uint8_t* data, int scale, double* approximation);
// A decimal number as Access stores it: a sign byte, then the magnitude
// scaled to `scale` digits behind the point as four little-endian 32-bit
// words, the most significant first. Takes "-123.45", "1,5", "2E-3"; more
// digits behind the point than the scale are rounded half away from zero.
// False when the text is no number or the value has more than `precision` digits.
bool DecimalBytes(const std::string& text, int precision, int scale, uint8_t out[17]);

}  // namespace jet
