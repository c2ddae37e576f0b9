// Conversions of stored text to UTF-8 and name folding.
#include "jet/TextCodec.h"

#include "jet/Bytes.h"

#include <vector>

namespace jet {

namespace {


// Appends UTF-16 code units, pairing surrogates.
void AppendUnits(std::string& out, const std::vector<uint16_t>& units) {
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

uint32_t FoldCodePoint(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        if (c == 0x138) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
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
    std::vector<uint16_t> units(length / 2);
    for (size_t i = 0; i < units.size(); ++i) units[i] = ReadU16(data + 2 * i);
    std::string out;
    out.reserve(units.size());
    AppendUnits(out, units);
    return out;
}

std::string DecodeUnicodeText(const uint8_t* data, size_t length) {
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
        if (codePage == 1252 && c >= 0x80 && c < 0xA0 && Cp1252High[c - 0x80]) c = Cp1252High[c - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

bool Utf8ToUtf16(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c = uint8_t(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (c >= 0x80) c &= (0x3Fu >> extra);
        if (extra && i + size_t(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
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
        int byte = c < 0x100 ? int(c) : -1;
        if (codePage == 1252) {
            if (c >= 0x80 && c < 0xA0 && Cp1252High[c - 0x80]) byte = -1;  // those bytes stand for other characters
            for (int k = 0; k < 32 && byte < 0; ++k)
                if (Cp1252High[k] && Cp1252High[k] == c) byte = 0x80 + k;
        }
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
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = utf8[i];
        uint32_t c = b;
        size_t n = 1;
        if (b >= 0xF0 && i + 3 < utf8.size()) {
            c = ((b & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu);
            n = 4;
        } else if (b >= 0xE0 && i + 2 < utf8.size()) {
            c = ((b & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            n = 3;
        } else if (b >= 0xC0 && i + 1 < utf8.size()) {
            c = ((b & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            n = 2;
        }
        AppendUtf8(out, FoldCodePoint(c));
        i += n;
    }
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return FoldName(a) == FoldName(b);
}

}  // namespace jet
