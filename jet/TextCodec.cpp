// Conversions of stored text to UTF-8 and name folding.
#include "jet/TextCodec.h"

#include "jet/Bytes.h"

#include <vector>

namespace jet {

namespace {

// Appends UTF-16 code units, pairing surrogates.
void AppendUnits(std::string& out, const std::vector<uint16_t>& units) {
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. A surrogate without its partner becomes U+FFFD.
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
}

// Windows-1252 code points of bytes 0x80-0x9F (0 = unassigned, kept as the C1 control).
constexpr uint16_t Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Only upper-case letters of the listed blocks are mapped down, one code point to one. Anything
// else, invalid-byte values included, comes back unchanged.
uint32_t FoldCodePoint(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    // 0xC0-0xDE are the Latin-1 capitals, minus 0xD7, the multiplication sign.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // In Latin Extended-A most pairs are an even capital and an odd small letter, but in
        // 0x139-0x148 and 0x179-0x17E the capital is odd: 0x141 gives 0x142. 0x178 is tested
        // before the default, which would otherwise turn it into 0x179.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        if (c == 0x138) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // Greek capitals are 0x391-0x3AB without 0x3A2. Cyrillic 0x410-0x42F lie 32 below their small
    // forms, and 0x400-0x40F lie 80 below theirs.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

// at must be below length. The lead byte fixes the length; 0x80-0xC1 and 0xF5-0xFF give size 0 and
// are invalid. A sequence cut off by the end, or broken by a byte that is not 10xxxxxx, is invalid
// too. An invalid byte moves at forward by one only.
uint32_t NextCodePoint(const char* text, size_t length, size_t& at) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char c = s[at];
    if (c < 0x80) {
        ++at;
        return c;
    }
    const size_t size = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    auto invalid = [&] {
        ++at;
        return InvalidUtf8Base + c;
    };
    if (size == 0 || at + size > length) return invalid();
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for sizes 2, 3 and 4. For E2
    // 82 AC, cp goes 0x2, then 0x82, then 0x20AC.
    uint32_t cp = c & (0xFFu >> (size + 1));
    for (size_t k = 1; k < size; ++k) {
        if ((s[at + k] & 0xC0) != 0x80) return invalid();
        cp = (cp << 6) | (s[at + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not valid either.
    if ((size == 3 && cp < 0x800) || (size == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return invalid();
    at += size;
    return cp;
}

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    // The text can hold at most one code point per byte.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(char32_t(NextCodePoint(text.data(), text.size(), i)));
    return out;
}

bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();)
        if (NextCodePoint(text.data(), text.size(), i) >= InvalidUtf8Base) return false;
    return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp >= InvalidUtf8Base) {
        // An invalid byte is written back as itself, so decoding and re-encoding keeps any text
        // byte for byte.
        out += char(cp - InvalidUtf8Base);
    } else if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Utf16ToUtf8(const uint8_t* data, size_t length) {
    // length / 2 drops an odd trailing byte.
    std::vector<uint16_t> units(length / 2);
    for (size_t i = 0; i < units.size(); ++i) units[i] = ReadU16(data + 2 * i);
    std::string out;
    out.reserve(units.size());
    AppendUnits(out, units);
    return out;
}

std::string DecodeUnicodeText(const uint8_t* data, size_t length) {
    // Without the FF FE mark the bytes are plain UTF-16. With it, reading starts in one-byte mode
    // and each zero byte switches mode: FF FE 41 00 42 01 gives A, then U+0142.
    if (length < 2 || data[0] != 0xFF || data[1] != 0xFE) return Utf16ToUtf8(data, length);
    // Compressed form: runs of one-byte characters (high byte zero) and runs of
    // two-byte characters, each switch marked by a zero byte.
    std::vector<uint16_t> units;
    units.reserve(length);
    bool compressed = true;
    size_t i = 2;
    while (i < length) {
        if (data[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            units.push_back(data[i]);
            ++i;
        } else {
            // A lone byte left over in two-byte mode is dropped.
            if (i + 1 >= length) break;
            units.push_back(ReadU16(data + i));
            i += 2;
        }
    }
    std::string out;
    out.reserve(units.size());
    AppendUnits(out, units);
    return out;
}

std::string CodePageToUtf8(const uint8_t* data, size_t length, uint16_t codePage) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = data[i];
        // Other bytes, and the unassigned ones of the 1252 block, keep their own value as code
        // point. In 1252, 0x80 gives U+20AC and 0xE9 gives U+00E9.
        if (codePage == 1252 && c >= 0x80 && c < 0xA0 && Cp1252High[c - 0x80]) c = Cp1252High[c - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

bool Utf8ToUtf16(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        uint32_t c = NextCodePoint(text.data(), text.size(), i);
        if (c >= InvalidUtf8Base) return false;
        // U+1F600 becomes c = 0xF600, so hi = 0xD83D and lo = 0xDE00; each unit is stored low byte
        // first.
        if (c >= 0x10000) {
            c -= 0x10000;
            const uint16_t hi = uint16_t(0xD800 + (c >> 10)), lo = uint16_t(0xDC00 + (c & 0x3FF));
            out.push_back(uint8_t(hi));
            out.push_back(uint8_t(hi >> 8));
            out.push_back(uint8_t(lo));
            out.push_back(uint8_t(lo >> 8));
        } else {
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
        }
    }
    return true;
}

bool Utf8ToCodePage(const std::string& text, uint16_t codePage, std::vector<uint8_t>& out, uint32_t* unmapped) {
    std::vector<uint8_t> units;
    out.clear();
    *unmapped = 0;
    if (!Utf8ToUtf16(text, units)) return false;
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        const uint32_t c = ReadU16(units.data() + i);
        // Below 0x100 a code point is its own byte. In 1252 the assigned 0x80-0x9F code points are
        // refused, because their bytes mean other characters; the table is then looked up in
        // reverse, so U+20AC gives 0x80.
        int byte = c < 0x100 ? int(c) : -1;
        if (codePage == 1252) {
            if (c >= 0x80 && c < 0xA0 && Cp1252High[c - 0x80]) byte = -1;  // those bytes stand for other characters
            for (int k = 0; k < 32 && byte < 0; ++k)
                if (Cp1252High[k] && Cp1252High[k] == c) byte = 0x80 + k;
        }
        // Byte 0 (U+0000) is refused as unmapped too. For a high surrogate the pair is joined, so
        // *unmapped names the whole character.
        if (byte <= 0) {
            *unmapped = c >= 0xD800 && c < 0xDC00 && i + 3 < units.size()
                            ? 0x10000 + ((c - 0xD800) << 10) + (ReadU16(units.data() + i + 2) - 0xDC00)
                            : c;
            return false;
        }
        out.push_back(uint8_t(byte));
    }
    return true;
}

std::string FoldName(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Invalid bytes pass FoldCodePoint unchanged and are written back as the same byte.
    for (size_t i = 0; i < utf8.size();) AppendUtf8(out, FoldCodePoint(NextCodePoint(utf8.data(), utf8.size(), i)));
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    // Checking exact equality first skips folding both names.
    if (a == b) return true;
    return FoldName(a) == FoldName(b);
}

}  // namespace jet
