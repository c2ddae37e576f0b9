// Memo and OLE (long binary) values: the 12-byte reference in the row gives
// the length and where the bytes are: inline behind the reference, in one
// row of a long-value page, or in a chain of such rows. A chain that loops,
// leaves the file or is shorter than announced is a JetError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jet {

struct CodecContext;

namespace LongValueFlag {
constexpr uint8_t Inline = 0x80;
constexpr uint8_t SinglePage = 0x40;
}  // namespace LongValueFlag

// The complete bytes of a long value from its stored reference.
std::vector<uint8_t> ReadLongValue(const uint8_t* reference, size_t length, const CodecContext& context,
                                   const char* column);

}  // namespace jet
