// Case folding over UTF-8 and the collation built on it.
#include "jet/SqlFunctions.h"

#include "jet/TextCodec.h"

#include <sqlite3.h>

#include <cstdint>

namespace jet {

const char* const AccessCollation = "ACCESS_NOCASE";

namespace {

// Code points above Unicode stand for bytes that are not valid UTF-8, so they
// never equal a real character and order after all of them.
constexpr uint32_t InvalidBase = 0x110000;

// The next code point of s at i (advancing i).
uint32_t Decode(const unsigned char* s, int n, int& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > n) {
        ++i;
        return InvalidBase + c;
    }
    uint32_t cp = c & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return InvalidBase + c;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms and surrogates are not valid either.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return InvalidBase + c;
    }
    i += length;
    return cp;
}

// The lower-case partner of a letter of Latin-1, Latin Extended-A, Greek or
// Cyrillic; other code points map to themselves.
uint32_t Fold(uint32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    if (cp >= 0xC0 && cp <= 0xDE) return cp == 0xD7 ? cp : cp + 32;
    if (cp >= 0x100 && cp <= 0x17F) {
        if (cp == 0x130) return cp;  // dotted capital I has no one-letter lower case
        if (cp <= 0x137 || (cp >= 0x14A && cp <= 0x177)) return cp % 2 == 0 ? cp + 1 : cp;
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1 ? cp + 1 : cp;
        if (cp == 0x178) return 0xFF;
        return cp;
    }
    if (cp >= 0x386 && cp <= 0x3A9) {
        if (cp >= 0x391) return cp == 0x3A2 ? cp : cp + 32;
        switch (cp) {
        case 0x386: return 0x3AC;
        case 0x388: case 0x389: case 0x38A: return cp + 37;
        case 0x38C: return 0x3CC;
        case 0x38E: case 0x38F: return cp + 63;
        default: return cp;
        }
    }
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    return cp;
}

int Collate(void*, int aLength, const void* a, int bLength, const void* b) {
    return CompareNoCase(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

}  // namespace

std::string FoldCase(const std::string& utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const int n = int(utf8.size());
    int i = 0;
    while (i < n) {
        const uint32_t cp = Decode(s, n, i);
        if (cp >= InvalidBase)
            folded += char(cp - InvalidBase);
        else
            AppendUtf8(folded, Fold(cp));
    }
    return folded;
}

int CompareNoCase(const char* a, int aLength, const char* b, int bLength) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    int i = 0, j = 0;
    while (i < aLength && j < bLength) {
        // Plain ASCII on both sides needs no decoding.
        if (x[i] < 0x80 && y[j] < 0x80) {
            const uint32_t p = Fold(x[i++]), q = Fold(y[j++]);
            if (p != q) return p < q ? -1 : 1;
            continue;
        }
        const uint32_t p = Fold(Decode(x, aLength, i));
        const uint32_t q = Fold(Decode(y, bLength, j));
        if (p != q) return p < q ? -1 : 1;
    }
    if (i < aLength) return 1;
    if (j < bLength) return -1;
    return 0;
}

int RegisterAccessCollation(sqlite3* db) {
    const int rc = sqlite3_create_collation_v2(db, AccessCollation, SQLITE_UTF8, nullptr, Collate, nullptr);
    if (rc != SQLITE_BUSY) return rc;
    // SQLite replaces no collation while a statement runs (a file attached from
    // inside a statement, as the loadable extension does); one registered
    // before serves as well.
    sqlite3_stmt* probe = nullptr;
    const std::string sql = std::string("SELECT '' COLLATE ") + AccessCollation;
    const bool present = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return present ? SQLITE_OK : rc;
}

}  // namespace jet
