// Text comparison as Access does it, for the SQLite bridge: texts order as an
// index in the General sort order orders them (case does not count for any
// letter, accents count after the letters, hyphens and apostrophes last).
// Owns the collation "ACCESS_NOCASE" that the bridge declares on every text
// column and the connection's LIKE; promises that two texts the collation
// calls equal have the same CollationKey(). Tables of Access 97 files get
// "ACCESS97_NOCASE" instead: the order of Access 97's own index keys, with
// their own LIKE. Date columns get "ACCESS_DATE", under which a date text in
// any form Access reads equals the same date.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace jet {

// Names of the collations registered by RegisterAccessCollation: text
// columns, date columns (whose values the bridge gives as ISO texts), and
// decimal columns (whose values the bridge gives as exact decimal texts,
// compared as the numbers they stand for).
extern const char* const AccessCollation;
extern const char* const AccessDateCollation;
extern const char* const AccessDecimalCollation;
// Text columns of Access 97 (Jet 3) files.
extern const char* const Access97Collation;

// The text with every letter that has a lower-case partner replaced by it
// (UTF-8 in, UTF-8 out; bytes that are not valid UTF-8 are kept as they are).
std::string FoldCase(const std::string& utf8);

// The bytes by which the collation orders a UTF-8 text: its key in the older
// General order (characters without a code after all others).
std::string CollationKey(const char* text, int length);
inline std::string CollationKey(const std::string& text) { return CollationKey(text.data(), int(text.size())); }

// Compares two UTF-8 texts by their collation keys: <0, 0 or >0. Builds the
// keys only where the texts' primary bytes (read character by character) are
// the same; the sign is always that of CompareKeys.
int CompareNoCase(const char* a, int aLength, const char* b, int bLength);

// The same comparison made by building both collation keys.
int CompareKeys(const char* a, int aLength, const char* b, int bLength);

// The bytes by which the Access 97 collation orders a UTF-8 text: its Access
// 97 index key (AppendJet3OrderKey; letters without a code in either case
// alike). Two texts are equal under that collation exactly when these are.
std::string Access97CollationKey(const char* text, int length);
inline std::string Access97CollationKey(const std::string& text) {
    return Access97CollationKey(text.data(), int(text.size()));
}

// Compares two UTF-8 texts by their Access 97 keys: <0, 0 or >0.
int CompareAccess97(const char* a, int aLength, const char* b, int bLength);

// LIKE for Access 97 tables, as an SQL function like(pattern, text[, escape]):
// characters match when their Access 97 codes are the same (primary bytes and
// accent), others when they are the same letter in either case.
void Access97Like(sqlite3_context* context, int argc, sqlite3_value** argv);

// Registers the collations and LIKE (% and _ as SQLite has them, [list] and
// [!list] as Access's ANSI-92 LIKE has them, letters compared without regard
// to case as the collation does) on a connection
// (again is harmless). Returns a SQLite result code.
int RegisterAccessCollation(sqlite3* db);

}  // namespace jet
