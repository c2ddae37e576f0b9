// Little-endian reads and writes of the format's integer and real fields.
// Callers check bounds; these only assemble bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace jet {

// The low byte comes first: bytes 0x34 0x12 give 0x1234.
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Three bytes fill the low 24 bits; the top byte is always zero.
inline uint32_t ReadU24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Two 32-bit halves, the low half first.
inline uint64_t ReadU64(const uint8_t* p) { return uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32); }
// The signed reads take the unsigned value's bits as two's complement: bytes 0xFF 0xFF give -1.
inline int16_t ReadI16(const uint8_t* p) { return int16_t(ReadU16(p)); }
inline int32_t ReadI32(const uint8_t* p) { return int32_t(ReadU32(p)); }
inline int64_t ReadI64(const uint8_t* p) { return int64_t(ReadU64(p)); }
// memcpy moves the bit pattern unchanged; a cast would convert the integer's value instead.
inline float ReadF32(const uint8_t* p) {
    uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline double ReadF64(const uint8_t* p) {
    uint64_t bits = ReadU64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The writes store bytes in the same order the reads assemble them, so a write followed by a read
// gives back the value.
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// The same byte order as ReadF64, so a round trip keeps every bit, NaN payloads included.
inline void WriteF64(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
}

}  // namespace jet
