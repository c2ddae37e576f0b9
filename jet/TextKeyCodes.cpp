// Character key code tables and their lookup. The tables themselves are in
// TextKeyCodeTables.inc, generated from the stored keys of the shared
// index-codes files by generate-key-codes (tests/jet/tools; run it with
// `cmake --build build --target key-codes`); TextKeyCodesTest fails while
// they differ from what it writes.
#include "jet/TextKeyCodes.h"

#include <algorithm>
#include <cstdio>

namespace jet {

namespace {

constexpr CharKeyKind W = CharKeyKind::Weighted;
constexpr CharKeyKind P = CharKeyKind::Positioned;
constexpr CharKeyKind M = CharKeyKind::Mark;
constexpr CharKeyKind S = CharKeyKind::Silent;
constexpr CharKeyKind T = CharKeyKind::Tailed;

#include "jet/TextKeyCodeTables.inc"

}  // namespace

std::span<const CharKeyCode> CharKeyCodes(bool newer) {
    if (newer) return NewerKeyCodes;
    return OlderKeyCodes;
}

namespace {

// Direct lookup for the first code points, where most text lies.
constexpr char32_t DirectLimit = 0x250;

struct DirectTable {
    const CharKeyCode* Codes[DirectLimit] = {};
    explicit DirectTable(std::span<const CharKeyCode> table) {
        for (const auto& code : table)
            if (code.Char < DirectLimit) Codes[code.Char] = &code;
    }
};

}  // namespace

const CharKeyCode* FindCharKeyCode(bool newer, char32_t c) {
    if (c < DirectLimit) {
        static const DirectTable older(OlderKeyCodes), newerTable(NewerKeyCodes);
        return (newer ? newerTable : older).Codes[c];
    }
    auto table = CharKeyCodes(newer);
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const CharKeyCode& code, char32_t wanted) { return code.Char < wanted; });
    return it != table.end() && it->Char == c ? &*it : nullptr;
}

std::string KeyCharName(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    std::string name = buffer;
    if (c >= 0x20 && c < 0x7F) name += std::string(" '") + char(c) + "'";
    return name;
}

}  // namespace jet
