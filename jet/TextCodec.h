// Text in the file to UTF-8 and back: Jet 4 / ACE UCS-2 (plain or in the
// compressed form marked by FF FE), Jet 3 code page bytes (1252 and Latin-1),
// the case folding used for case-insensitive name lookups, and the engine's
// one UTF-8 decoder (NextCodePoint, policy below). Reading stored text never
// fails: unpaired surrogates become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// UTF-8 policy: a well-formed sequence (shortest form, no surrogate, at most
// U+10FFFF) is one code point; any other byte is invalid on its own and reads
// as InvalidUtf8Base + the byte, the next character starting right behind it.
// Units that store text (writers, index keys) refuse invalid bytes; units that
// compare or transform text carry them: they order after every character and
// AppendUtf8 writes them back as the same byte.
constexpr uint32_t InvalidUtf8Base = 0x110000;
// The code point at text[at], moving `at` behind it.
uint32_t NextCodePoint(const char* text, size_t length, size_t& at);
// Every code point of a text, by the policy above.
std::u32string DecodeUtf8(const std::string& text);
// Whether the text holds no invalid byte.
bool IsValidUtf8(const std::string& text);

// Appends one Unicode code point to out as UTF-8 (InvalidUtf8Base + byte: the byte).
void AppendUtf8(std::string& out, uint32_t cp);

// UCS-2/UTF-16 little-endian bytes (odd trailing byte ignored).
std::string Utf16ToUtf8(const uint8_t* data, size_t length);
// Text as stored in a Jet 4 / ACE text or memo value (compressed or not).
std::string DecodeUnicodeText(const uint8_t* data, size_t length);
// Code page bytes (Jet 3): 1252 maps its 0x80-0x9F block, other pages read as Latin-1.
std::string CodePageToUtf8(const uint8_t* data, size_t length, uint16_t codePage);
// UTF-8 to UTF-16 little-endian (as Jet 4 / ACE store text); false for text
// that is not valid UTF-8.
bool Utf8ToUtf16(const std::string& utf8, std::vector<uint8_t>& out);
// UTF-8 to code page bytes (as Jet 3 stores text): 1252 with its 0x80-0x9F
// block, other pages as Latin-1. False for text that is not valid UTF-8 or
// holds a character the page lacks (or U+0000); *unmapped names it (0 for
// invalid UTF-8).
bool Utf8ToCodePage(const std::string& utf8, uint16_t codePage, std::vector<uint8_t>& out, uint32_t* unmapped);
// Lower-case form for name comparison (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::string FoldName(const std::string& utf8);
bool SameName(const std::string& a, const std::string& b);

}  // namespace jet
