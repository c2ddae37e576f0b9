// The key codes of single characters in the General text sort order, one
// table per generation of codes: the older one (Access 2000-2007, and later
// files whose columns keep version byte 0) and the newer one (version byte 1).
// The tables are generated from the keys stored in Access files and cover
// exactly the characters those files hold; any other character has no code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace jet {

// How a character takes part in a text key.
enum class CharKeyKind : uint8_t {
    Weighted,    // primary bytes and accent bytes of its own
    Positioned,  // no primary weight: two bytes in the key's tail, with its position
    Mark,        // adds its accent byte to the previous character's accent
    Silent,      // leaves no trace in the key
    Tailed,      // primary bytes, no accent, bytes in a third section of the key
};

struct CharKeyCode {
    char32_t Char;
    CharKeyKind Kind;
    uint8_t Sizes;     // low nibble: primary bytes; high nibble: accent (Mark, Positioned, Tailed: extra) bytes
    uint8_t Bytes[6];  // the primary bytes, then the others

    int PrimarySize() const { return Sizes & 0x0F; }
    int OtherSize() const { return Sizes >> 4; }
};

// The table of one generation, sorted by character.
std::span<const CharKeyCode> CharKeyCodes(bool newer);

// The code of a character, or null when the table does not cover it.
const CharKeyCode* FindCharKeyCode(bool newer, char32_t c);

// A character as refusals name it: "U+002F '/'" (the character itself only when printable ASCII).
std::string KeyCharName(char32_t c);

}  // namespace jet
