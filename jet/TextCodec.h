// Text in the file to UTF-8: Jet 4 / ACE UCS-2 (plain or in the compressed
// form marked by FF FE), Jet 3 code page bytes (1252 and Latin-1), and the
// case folding used for case-insensitive name lookups. Invalid input never
// fails: unpaired surrogates become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// UCS-2/UTF-16 little-endian bytes (odd trailing byte ignored).
// Appends one Unicode code point to out as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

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
