// The key-code tables of the text key encoder, derived from the files that
// show them: the index-codes files (jet/TextKeyCodeTables.inc) and the Access
// 97 codes file (jet/Jet3KeyCodeTable.inc). Owns reading their stored keys,
// deriving each character's code and the text of the generated files;
// generate-key-codes writes that text, TextKeyCodesTest compares it.
#pragma once

#include "jet/Jet3TextKey.h"
#include "jet/TextKeyCodes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keycodes {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes);
std::u32string Utf32(const std::string& text);

// The stored keys of one text index (first key column), by the row's text,
// without the flag byte; and whether the column keeps the newer codes.
// Throws std::runtime_error when the table has no such index.
struct StoredTextKeys {
    std::map<std::string, Bytes> Keys;
    bool Newer = false;
};
StoredTextKeys ReadStoredKeys(const std::filesystem::path& file, const std::string& table, const std::string& indexName);

// The files the tables come from, relative to the shared folder.
std::vector<std::string> IndexCodeFiles();
extern const char* const Access97CodesFile;

// The codes of single characters the index-codes files hold, older and newer
// sort order; Problems names every key that did not fit a known shape and
// every character two files disagree on.
struct TextKeyCodeTables {
    std::map<char32_t, jet::CharKeyCode> Older, Newer;
    size_t Characters = 0;          // single characters read, over all files
    std::vector<size_t> KeysPerFile;  // stored keys read, per file
    std::vector<std::string> Problems;
};
TextKeyCodeTables DeriveTextKeyCodes(const std::vector<std::filesystem::path>& files);
std::string EntryText(const jet::CharKeyCode& code);
bool SameCode(const jet::CharKeyCode& a, const jet::CharKeyCode& b);
// The whole text of jet/TextKeyCodeTables.inc.
std::string TextKeyCodeTablesText(const TextKeyCodeTables& tables);

// The Access 97 codes of the characters testIndexCodesV1997.mdb holds.
struct Jet3KeyCodeTable {
    std::map<char32_t, jet::Jet3KeyCode> Codes;
    std::vector<size_t> KeysPerSource;  // stored keys read, per source table
    std::vector<std::string> Problems;
};
Jet3KeyCodeTable DeriveJet3KeyCodes(const std::filesystem::path& file);
std::string Jet3EntryText(const jet::Jet3KeyCode& code);
// The whole text of jet/Jet3KeyCodeTable.inc.
std::string Jet3KeyCodeTableText(const Jet3KeyCodeTable& table);

}  // namespace keycodes
