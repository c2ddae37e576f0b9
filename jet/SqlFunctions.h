// Text comparison as Access does it, for the SQLite bridge: case-insensitive
// not only for ASCII but for the Latin, Greek and Cyrillic letters of the
// common code pages (Ä equals ä, Ł equals ł). Owns the collation "ACCESS_NOCASE"
// that the bridge declares on every text column; promises that two texts the
// collation calls equal have the same FoldCase().
#pragma once

#include <string>

struct sqlite3;

namespace jet {

// Name of the collation registered by RegisterAccessCollation.
extern const char* const AccessCollation;

// The text with every letter that has a lower-case partner replaced by it
// (UTF-8 in, UTF-8 out; bytes that are not valid UTF-8 are kept as they are).
std::string FoldCase(const std::string& utf8);

// Compares two UTF-8 texts by their folded code points: <0, 0 or >0.
int CompareNoCase(const char* a, int aLength, const char* b, int bLength);

// Registers the collation on a connection (again is harmless). Returns a
// SQLite result code.
int RegisterAccessCollation(sqlite3* db);

}  // namespace jet
