// Index keys of text in Access 97 (Jet 3) files, whose text is code page
// bytes: one or two primary bytes per character (letter case does not count),
// then the accents as a sequence of half bytes, one per letter. The codes of
// single characters come from the keys Access 97 stored (Jet3KeyCodeTable.inc);
// a text whose key is not known from them is refused, never guessed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Where a character stands in the accent sequence.
namespace Jet3Accent {
constexpr uint8_t None = 0;     // signs and blanks: no place
constexpr uint8_t Unknown = 1;  // digits, characters of two letters: place not known from stored keys
constexpr uint8_t Plain = 2;    // a letter without accent
}  // namespace Jet3Accent

struct Jet3KeyCode {
    char32_t Char;
    uint8_t Primary[2];
    uint8_t PrimarySize;
    uint8_t Accent;  // Jet3Accent, or the accent's half byte (3..15)
};

// The table, sorted by character.
std::span<const Jet3KeyCode> Jet3KeyCodes();

// The code of a character, or null when the table does not cover it.
const Jet3KeyCode* FindJet3KeyCode(char32_t c);

// Appends the text part of an ascending key (primary bytes, then the accent
// half bytes between a leading and an ending 0, padded to whole bytes).
// Returns false and says why in `refusal` for a text whose key the stored
// keys do not tell: a character without code, a digit or two-letter character
// before an accented letter, a blank at the end.
bool AppendJet3TextKey(std::vector<uint8_t>& key, std::u32string_view text, std::string& refusal);

// The same key for comparing texts in Access 97's order; never refuses. Where
// the stored keys tell nothing it falls back, so every text still has exactly
// one place: a character without code sorts after all others, by code point,
// and takes no accent place; a digit or two-letter character before an
// accented letter takes a plain letter's place; blanks at the end are blanks
// (0x11) like any other. For a text AppendJet3TextKey takes, both keys are
// the same bytes.
void AppendJet3OrderKey(std::vector<uint8_t>& key, std::u32string_view text);

}  // namespace jet
