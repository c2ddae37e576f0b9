// Case folding over UTF-8, the collations in Access's General order and in
// Access 97's order, and LIKE.
#include "jet/sql/SqlFunctions.h"

#include "jet/AccessText.h"
#include "jet/IndexKey.h"
#include "jet/Jet3TextKey.h"
#include "jet/TextCodec.h"
#include "jet/TextKeyCodes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jet {

const char* const AccessCollation = "ACCESS_NOCASE";
const char* const Access97Collation = "ACCESS97_NOCASE";
const char* const AccessDateCollation = "ACCESS_DATE";
const char* const AccessDecimalCollation = "ACCESS_DECIMAL";

namespace {

// The next code point of s at i (advancing i); invalid bytes read as
// InvalidUtf8Base + byte (TextCodec.h), so they never equal a real character
// and order after all of them.
uint32_t Decode(const unsigned char* s, int n, int& i) {
    size_t at = size_t(i);
    const uint32_t cp = NextCodePoint(reinterpret_cast<const char*>(s), size_t(n), at);
    i = int(at);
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

int Collate97(void*, int aLength, const void* a, int bLength, const void* b) {
    return CompareAccess97(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

// A date text as milliseconds on a line that grows with time (Access keeps
// days before 1899 negative with a positive time), or false.
bool DateMillis(const char* text, int length, int64_t& millis) {
    double days = 0;
    if (!AccessTextToDays(std::string_view(text, size_t(length)), &days)) return false;
    if (days < 0) days = std::trunc(days) + (std::trunc(days) - days);
    millis = std::llround(days * 86400000.0);
    return true;
}

bool IsoTimeStamp(const char* text, int length) { return length >= 19 && text[4] == '-' && text[10] == ' '; }

// Date columns: texts that are dates compare as the dates they stand for, in
// every form Access reads; other texts after them, byte by byte.
int CollateDates(void*, int aLength, const void* a, int bLength, const void* b) {
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    auto bytes = [&] {
        int order = std::memcmp(x, y, size_t(std::min(aLength, bLength)));
        return order ? order : aLength - bLength;
    };
    if (IsoTimeStamp(x, aLength) && IsoTimeStamp(y, bLength)) return bytes();  // the bridge's own form
    int64_t p = 0, q = 0;
    const bool dateX = DateMillis(x, aLength, p), dateY = DateMillis(y, bLength, q);
    if (dateX && dateY) return p < q ? -1 : p > q ? 1 : 0;
    if (dateX != dateY) return dateX ? -1 : 1;
    return bytes();
}

// A decimal text ("-0012.3400") taken apart: its sign and its digits without
// the zeros that say nothing (before the whole part, behind the fraction).
struct DecimalParts {
    bool Negative = false;
    std::string_view Whole;
    std::string_view Fraction;
};

bool SplitDecimal(const char* text, int length, DecimalParts& parts) {
    std::string_view s(text, size_t(length));
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        parts.Negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const size_t point = s.find('.');
    std::string_view whole = s.substr(0, point), fraction = point == s.npos ? std::string_view() : s.substr(point + 1);
    if (whole.empty() && fraction.empty()) return false;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (c < '0' || c > '9') return false;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    parts.Whole = whole;
    parts.Fraction = fraction;
    if (whole.empty() && fraction.empty()) parts.Negative = false;  // -0 is 0
    return true;
}

// Decimal columns: texts that are decimal numbers compare exactly as numbers;
// other texts after them, byte by byte.
int CollateDecimals(void*, int aLength, const void* a, int bLength, const void* b) {
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    DecimalParts p, q;
    const bool numberX = SplitDecimal(x, aLength, p), numberY = SplitDecimal(y, bLength, q);
    if (!numberX || !numberY) {
        if (numberX != numberY) return numberX ? -1 : 1;
        int order = std::memcmp(x, y, size_t(std::min(aLength, bLength)));
        return order ? order : aLength - bLength;
    }
    if (p.Negative != q.Negative) return p.Negative ? -1 : 1;
    int magnitude = 0;  // |x| against |y|
    if (p.Whole.size() != q.Whole.size()) magnitude = p.Whole.size() < q.Whole.size() ? -1 : 1;
    else if (int order = p.Whole.compare(q.Whole)) magnitude = order;
    else magnitude = p.Fraction.compare(q.Fraction);
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    return p.Negative ? -magnitude : magnitude;
}

// The code points of a UTF-8 text (invalid bytes as InvalidUtf8Base + byte).
void DecodeInto(std::u32string& out, const char* text, int length) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length;) out.push_back(char32_t(Decode(s, length, i)));
}

std::u32string CodePoints(const char* text, int length) {
    std::u32string out;
    DecodeInto(out, text, length);
    return out;
}

// The collation key of a text into a buffer.
void KeyInto(std::vector<uint8_t>& key, const char* text, int length) {
    thread_local std::u32string points;
    DecodeInto(points, text, length);
    key.clear();
    AppendTextOrderKey(key, points, false);
}

// The collation key of a text in Access 97's order into a buffer. Characters
// without an Access 97 code are folded first, so that case does not count
// for them either (those with a code share it with their other case).
void Key97Into(std::vector<uint8_t>& key, const char* text, int length) {
    thread_local std::u32string points;
    DecodeInto(points, text, length);
    for (char32_t& c : points)
        if (!FindJet3KeyCode(c)) c = char32_t(Fold(c));
    key.clear();
    AppendJet3OrderKey(key, points);
}

// Two characters match in LIKE when they are the same or their key codes in
// the General order are the same (capitals and small letters share theirs).
bool SameLetter(char32_t a, char32_t b) {
    if (a == b) return true;
    const CharKeyCode* x = FindCharKeyCode(false, a);
    const CharKeyCode* y = FindCharKeyCode(false, b);
    if (!x || !y) return Fold(a) == Fold(b);
    if (x->Kind == CharKeyKind::Silent || y->Kind == CharKeyKind::Silent) return false;
    return x->Kind == y->Kind && x->Sizes == y->Sizes && std::equal(x->Bytes, x->Bytes + 6, y->Bytes);
}

// The same in Access 97's order: the same primary bytes and accent.
bool SameLetter97(char32_t a, char32_t b) {
    if (a == b) return true;
    const Jet3KeyCode* x = FindJet3KeyCode(a);
    const Jet3KeyCode* y = FindJet3KeyCode(b);
    if (!x || !y) return Fold(a) == Fold(b);
    return x->PrimarySize == y->PrimarySize && x->Accent == y->Accent &&
           std::equal(x->Primary, x->Primary + x->PrimarySize, y->Primary);
}

using SameFunction = bool (*)(char32_t, char32_t);

// SQL LIKE over code points with the ANSI-92 wildcards of Access through OLE
// DB: % any run, _ one character, [list] one character of the list (ranges
// a-z), [!list] one that is not in it; escape character taking the next one
// literally; characters compared by same (SameLetter, SameLetter97). A [
// without its ] stands for itself.
bool LikeMatch(const std::u32string& pattern, size_t p, const std::u32string& text, size_t t, char32_t escape,
               SameFunction same) {
    while (p < pattern.size()) {
        char32_t c = pattern[p];
        if (c == U'%' && c != escape) {
            while (p < pattern.size() && pattern[p] == U'%') ++p;
            if (p == pattern.size()) return true;
            for (size_t k = t; k <= text.size(); ++k)
                if (LikeMatch(pattern, p, text, k, escape, same)) return true;
            return false;
        }
        if (t == text.size()) return false;
        if (c == U'_' && c != escape) {
            ++p;
            ++t;
            continue;
        }
        if (c == U'[' && c != escape) {
            size_t end = p + 1;
            if (end < pattern.size() && pattern[end] == U'!') ++end;
            if (end < pattern.size() && pattern[end] == U']') ++end;  // ] first in the list is one of it
            while (end < pattern.size() && pattern[end] != U']') ++end;
            if (end < pattern.size()) {
                size_t k = p + 1;
                const bool negate = pattern[k] == U'!' && end > k + 1;
                if (negate) ++k;
                bool found = false;
                const char32_t x = text[t];
                const char32_t flipped = (x >= U'a' && x <= U'z') ? x - 32 : (x >= U'A' && x <= U'Z') ? x + 32 : x;
                for (; k < end; ++k) {
                    if (k + 2 < end && pattern[k + 1] == U'-') {
                        found = found || (x >= pattern[k] && x <= pattern[k + 2]) ||
                                (flipped >= pattern[k] && flipped <= pattern[k + 2]);
                        k += 2;
                    } else {
                        found = found || same(pattern[k], x);
                    }
                }
                if (found == negate) return false;
                p = end + 1;
                ++t;
                continue;
            }
        }
        if (c == escape && escape != 0) {
            if (++p == pattern.size()) return false;
            c = pattern[p];
        }
        if (!same(c, text[t])) return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

void LikeWith(SameFunction same, sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;  // NULL result
    auto text = [&](int i) {
        return CodePoints(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    };
    char32_t escape = 0;
    if (argc == 3) {
        std::u32string e = text(2);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // like(pattern, text[, escape]): X LIKE Y is like(Y, X).
    const std::u32string pattern = text(0), value = text(1);
    sqlite3_result_int(context, LikeMatch(pattern, 0, value, 0, escape, same) ? 1 : 0);
}

void Like(sqlite3_context* context, int argc, sqlite3_value** argv) { LikeWith(SameLetter, context, argc, argv); }

}  // namespace

std::string FoldCase(const std::string& utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const int n = int(utf8.size());
    int i = 0;
    while (i < n) {
        const uint32_t cp = Decode(s, n, i);
        if (cp >= InvalidUtf8Base)
            AppendUtf8(folded, cp);  // the invalid byte as it was
        else
            AppendUtf8(folded, Fold(cp));
    }
    return folded;
}

std::string CollationKey(const char* text, int length) {
    std::vector<uint8_t> key;
    KeyInto(key, text, length);
    return std::string(key.begin(), key.end());
}

std::string Access97CollationKey(const char* text, int length) {
    std::vector<uint8_t> key;
    Key97Into(key, text, length);
    return std::string(key.begin(), key.end());
}

namespace {

// What the quick comparison needs to know of an order's keys.
struct TextOrder {
    // The primary bytes of a character (an empty run for one without);
    // false for a character without a code.
    bool (*Primary)(uint32_t c, const uint8_t*& begin, const uint8_t*& end);
    int EndMark;      // the key byte after the primary bytes, below every one of them
    bool DropBlanks;  // blanks at the end of a text leave no trace in its key
    void (*Key)(std::vector<uint8_t>& key, const char* text, int length);
};

bool GeneralPrimary(uint32_t c, const uint8_t*& begin, const uint8_t*& end) {
    const CharKeyCode* code = FindCharKeyCode(false, c);
    if (!code) return false;
    begin = end = code->Bytes;
    if (code->Kind == CharKeyKind::Weighted || code->Kind == CharKeyKind::Tailed) end += code->PrimarySize();
    return true;
}

bool Access97Primary(uint32_t c, const uint8_t*& begin, const uint8_t*& end) {
    const Jet3KeyCode* code = FindJet3KeyCode(c);
    if (!code) return false;
    begin = code->Primary;
    end = begin + code->PrimarySize;
    return true;
}

// General order: primary bytes never below 0x02, then 0x01. Access 97: the
// accent half bytes after the primary bytes start with a byte below 0x10,
// below every primary byte.
const TextOrder General{GeneralPrimary, 0x01, true, KeyInto};
const TextOrder Access97{Access97Primary, 0x00, false, Key97Into};

// The primary bytes of a text's key one by one, as the key holds them before
// the end mark: characters without primary bytes passed over. The first
// difference of two such runs (the end mark standing for the end) orders the keys.
class PrimaryBytes {
public:
    PrimaryBytes(const char* text, int length, const TextOrder& order)
        : FText(reinterpret_cast<const unsigned char*>(text)), FLength(length), FOrder(order) {
        // 0x20 is never part of a longer UTF-8 sequence: byte blanks are the key's blanks.
        if (order.DropBlanks)
            while (FLength > 0 && FText[FLength - 1] == ' ') --FLength;
    }

    // The next primary byte; the end mark at the end; -1 for a character
    // without a code (its bytes are left to the whole key).
    int Next() {
        while (FPos == FEnd) {
            if (FIndex >= FLength) return FOrder.EndMark;
            if (!FOrder.Primary(Decode(FText, FLength, FIndex), FPos, FEnd)) return -1;
        }
        return *FPos++;
    }

private:
    const unsigned char* FText;
    int FLength;
    const TextOrder& FOrder;
    int FIndex = 0;
    const uint8_t* FPos = nullptr;
    const uint8_t* FEnd = nullptr;
};

int CompareWholeKeys(const char* a, int aLength, const char* b, int bLength, const TextOrder& order) {
    thread_local std::vector<uint8_t> x, y;
    order.Key(x, a, aLength);
    order.Key(y, b, bLength);
    const size_t common = std::min(x.size(), y.size());
    if (int difference = common ? std::memcmp(x.data(), y.data(), common) : 0) return difference;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// Builds the keys only where the texts' primary bytes are the same.
int CompareQuickly(const char* a, int aLength, const char* b, int bLength, const TextOrder& order) {
    // Equal texts have equal keys.
    if (aLength == bLength && (aLength == 0 || std::memcmp(a, b, size_t(aLength)) == 0)) return 0;
    // Most texts differ in their primary bytes already.
    PrimaryBytes p(a, aLength, order), q(b, bLength, order);
    for (;;) {
        const int x = p.Next(), y = q.Next();
        if (x < 0 || y < 0) break;
        if (x != y) return x < y ? -1 : 1;
        if (x == order.EndMark) break;  // same primary bytes: accents, case and tail decide
    }
    return CompareWholeKeys(a, aLength, b, bLength, order);
}

}  // namespace

int CompareNoCase(const char* a, int aLength, const char* b, int bLength) {
    return CompareQuickly(a, aLength, b, bLength, General);
}

int CompareKeys(const char* a, int aLength, const char* b, int bLength) {
    return CompareWholeKeys(a, aLength, b, bLength, General);
}

int CompareAccess97(const char* a, int aLength, const char* b, int bLength) {
    return CompareQuickly(a, aLength, b, bLength, Access97);
}

void Access97Like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    LikeWith(SameLetter97, context, argc, argv);
}

int RegisterAccessCollation(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, AccessCollation, SQLITE_UTF8, nullptr, Collate, nullptr);
    if (rc == SQLITE_BUSY) {
        // SQLite replaces no collation or function while a statement runs (a
        // file attached from inside a statement, as the loadable extension
        // does); those registered before serve as well.
        sqlite3_stmt* probe = nullptr;
        const std::string sql = std::string("SELECT '' COLLATE ") + AccessCollation;
        const bool present = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!present) return rc;
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_collation_v2(db, AccessDateCollation, SQLITE_UTF8, nullptr, CollateDates, nullptr);
        if (rc == SQLITE_BUSY) rc = SQLITE_OK;  // registered by an earlier attach
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_collation_v2(db, AccessDecimalCollation, SQLITE_UTF8, nullptr, CollateDecimals, nullptr);
        if (rc == SQLITE_BUSY) rc = SQLITE_OK;  // registered by an earlier attach
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_collation_v2(db, Access97Collation, SQLITE_UTF8, nullptr, Collate97, nullptr);
        if (rc == SQLITE_BUSY) rc = SQLITE_OK;  // registered by an earlier attach
    }
    for (int argc = 2; argc <= 3 && rc == SQLITE_OK; ++argc) {
        rc = sqlite3_create_function_v2(db, "like", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Like, nullptr,
                                        nullptr, nullptr);
        if (rc == SQLITE_BUSY) rc = SQLITE_OK;  // registered by an earlier attach
    }
    return rc;
}

}  // namespace jet
