// Character key code tables and their lookup. The tables themselves are in
// TextKeyCodeTables.inc, generated from the stored keys of the shared
// index-codes files by IndexKeyTest (run it with SW_WRITE_KEY_CODES=1).
#include "jet/TextKeyCodes.h"

#include <algorithm>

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

const CharKeyCode* FindCharKeyCode(bool newer, char32_t c) {
    auto table = CharKeyCodes(newer);
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const CharKeyCode& code, char32_t wanted) { return code.Char < wanted; });
    return it != table.end() && it->Char == c ? &*it : nullptr;
}

}  // namespace jet
