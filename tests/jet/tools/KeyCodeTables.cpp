// Deriving the key-code tables from stored keys (see KeyCodeTables.h).
#include "KeyCodeTables.h"

#include "jet/Database.h"
#include "jet/IndexKey.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/PageChannel.h"
#include "jet/TableReader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace keycodes {

namespace {

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

jet::CharKeyCode MakeCode(char32_t c, jet::CharKeyKind kind, const Bytes& primary, const Bytes& other) {
    jet::CharKeyCode code{c, kind, uint8_t(primary.size() | (other.size() << 4)), {}};
    std::copy(primary.begin(), primary.end(), code.Bytes);
    std::copy(other.begin(), other.end(), code.Bytes + primary.size());
    return code;
}

// The code of a single character as its stored keys show it, or an error text.
std::optional<jet::CharKeyCode> DeriveCode(char32_t c, const Bytes& alone, const Bytes* between,
                                           const Bytes& aKey, const Bytes& bKey, std::string& error) {
    using K = jet::CharKeyKind;
    auto split = [](const Bytes& key, size_t from) { return std::find(key.begin() + long(from), key.end(), 0x01) - key.begin(); };
    if (alone == Bytes{0x01, 0x00}) {
        // Nothing, or a blank that the end of the text dropped: "a" X "b" tells.
        if (between) {
            // aKey, bKey: the primary bytes of "a" and "b".
            Bytes plain = aKey;
            plain.insert(plain.end(), bKey.begin(), bKey.end());
            plain.insert(plain.end(), {0x01, 0x00});
            if (*between != plain) {
                if (between->size() < plain.size() ||
                    !std::equal(aKey.begin(), aKey.end(), between->begin())) {
                    error = "unexpected key of a X b";
                    return std::nullopt;
                }
                size_t end = size_t(split(*between, 0)) - bKey.size();
                return MakeCode(c, K::Weighted, Bytes(between->begin() + long(aKey.size()), between->begin() + long(end)),
                                {0x02});
            }
        }
        return MakeCode(c, K::Silent, {}, {});
    }
    if (alone.size() == 9 && alone[0] == 1 && alone[1] == 1 && alone[2] == 1 && alone[3] == 1 && alone[4] == 0x80 &&
        alone[5] == 0x07 && alone[8] == 0)
        return MakeCode(c, K::Positioned, {}, {alone[6], alone[7]});
    if (alone.size() == 3 && alone[0] == 1 && alone[1] > 1 && alone[2] == 0) return MakeCode(c, K::Mark, {}, {alone[1]});
    size_t first = size_t(split(alone, 0));
    if (first > 0 && first < alone.size() && alone.back() == 0) {
        Bytes primary(alone.begin(), alone.begin() + long(first));
        size_t second = size_t(split(alone, first + 1));
        if (second == alone.size()) {
            Bytes accents(alone.begin() + long(first) + 1, alone.end() - 1);
            if (accents.empty()) accents.push_back(0x02);
            if (primary.size() <= 4 && accents.size() <= 2) return MakeCode(c, K::Weighted, primary, accents);
        } else if (second == first + 1 && size_t(split(alone, second + 1)) == alone.size()) {
            Bytes third(alone.begin() + long(second) + 1, alone.end() - 1);
            if (primary.size() + third.size() <= 6) return MakeCode(c, K::Tailed, primary, third);
        }
    }
    error = "a key of unknown shape " + Hex(alone);
    return std::nullopt;
}

std::string TableText(const char* name, const std::map<char32_t, jet::CharKeyCode>& codes) {
    std::string out = std::string("constexpr CharKeyCode ") + name + "[] = {\n";
    int column = 0;
    for (const auto& [c, code] : codes) {
        out += (column == 0 ? "    " : " ") + EntryText(code) + ",";
        if (++column == 4) {
            out += "\n";
            column = 0;
        }
    }
    if (column) out += "\n";
    return out + "};\n";
}

// The code of X from the stored key of `before` X `after`, whose letters are
// plain and whose own primary bytes are known.
std::optional<jet::Jet3KeyCode> DeriveJet3Code(char32_t c, const Bytes& key, size_t before, size_t after,
                                               std::string& error) {
    (void)after;
    // Primary bytes, then the accent half bytes: 0, one per letter, 0 (padded).
    // With X plain the half bytes are "0 0"; with an accent N on X: "0 2..2 N 0".
    jet::Jet3KeyCode code{c, {0, 0}, 0, jet::Jet3Accent::None};
    // Accented forms: the half bytes after the primary bytes hold a value above 2.
    Bytes halves;
    size_t primaryEnd = key.size();
    for (size_t split = before + after + 1; split <= key.size(); ++split) {
        // Try the split where the tail is a valid half-byte sequence for this text.
        Bytes tail(key.begin() + long(split), key.end());
        Bytes h;
        for (uint8_t b : tail) {
            h.push_back(b >> 4);
            h.push_back(b & 15);
        }
        if (h.empty() || h[0] != 0) continue;
        // Expected: 0, before x 2, N, 0 [0]  or 0 0.
        if (h.size() == 2 && h[1] == 0) {
            primaryEnd = split;
            halves = h;
            break;
        }
        if (h.size() >= before + 3) {
            bool ok = true;
            for (size_t i = 1; i <= before; ++i) ok &= h[i] == 2;
            uint8_t n = h[before + 1];
            ok &= n > 2 && h[before + 2] == 0;
            for (size_t i = before + 3; i < h.size(); ++i) ok &= h[i] == 0;
            ok &= (before + 3 + 1) / 2 == tail.size();
            if (ok) {
                primaryEnd = split;
                halves = h;
                code.Accent = n;
                break;
            }
        }
    }
    if (halves.empty()) {
        error = "a key of unknown shape " + Hex(key);
        return std::nullopt;
    }
    if (primaryEnd < before + after + 1 || primaryEnd - before - after > 2) {
        error = "primary bytes of unknown length in " + Hex(key);
        return std::nullopt;
    }
    code.PrimarySize = uint8_t(primaryEnd - before - after);
    std::copy(key.begin() + long(before), key.begin() + long(before + code.PrimarySize), code.Primary);
    if (code.Accent == jet::Jet3Accent::None) {
        // Letters take a place in the accent sequence (as a and A do, which
        // the stored keys show), signs and blanks none (as -, blanks and f
        // with hook show); for digits and two-letter characters the stored
        // keys do not tell.
        uint8_t p = code.Primary[0];
        code.Accent = code.PrimarySize == 2 ? jet::Jet3Accent::Unknown
                      : p >= 0x60          ? jet::Jet3Accent::Plain
                      : p >= 0x56          ? jet::Jet3Accent::Unknown
                                           : jet::Jet3Accent::None;
    }
    return code;
}

std::string Unicode(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%x", unsigned(c));
    return buffer;
}

}  // namespace

std::string Hex(const Bytes& bytes) {
    std::string out;
    char buffer[3];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        out += buffer;
    }
    return out;
}

std::u32string Utf32(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

StoredTextKeys ReadStoredKeys(const fs::path& file, const std::string& table, const std::string& indexName) {
    StoredTextKeys result;
    auto db = jet::Database::Open(file.string());
    auto def = db->Table(table);
    const jet::IndexDef* index = def->FindIndex(indexName);
    if (!index) throw std::runtime_error(file.string() + ": no index " + indexName + " on table " + table);
    const int column = index->Columns[0].ColumnPosition;
    result.Newer = def->Columns[size_t(column)].SortOrderVersion == 1;
    const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(db->GetFormat());
    auto reader = db->OpenReader(table);
    jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, db->GetFormat(), file.string(), table,
                   [&](const jet::IndexPage& page, int) {
                       if (!page.Leaf) return;
                       for (size_t i = 0; i < page.Entries.size(); ++i) {
                           if (!reader->Seek(page.EntryRow(i, layout))) continue;
                           jet::Value value = reader->Column(column);
                           if (value.IsNull()) continue;
                           Bytes key = page.Entries[i];
                           key.resize(key.size() - layout.RowPointerSize);
                           result.Keys[value.AsText()] = Bytes(key.begin() + 1, key.end());
                       }
                   });
    return result;
}

std::vector<std::string> IndexCodeFiles() {
    return {"fixtures/index-codes/codes_v2000.mdb", "fixtures/index-codes/codes_v2007.accdb",
            "fixtures/index-codes/codes_v2010.accdb", "fixtures/index-codes/codes_v2019.accdb"};
}

const char* const Access97CodesFile = "jet-samples/testIndexCodesV1997.mdb";

bool SameCode(const jet::CharKeyCode& a, const jet::CharKeyCode& b) {
    return a.Char == b.Char && a.Kind == b.Kind && a.Sizes == b.Sizes &&
           std::equal(a.Bytes, a.Bytes + 6, b.Bytes);
}

std::string EntryText(const jet::CharKeyCode& code) {
    static const char* kinds[] = {"W", "P", "M", "S", "T"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{0x%04X,%s,0x%02X,{", unsigned(code.Char), kinds[int(code.Kind)],
                  unsigned(code.Sizes));
    std::string out = buffer;
    int n = code.PrimarySize() + code.OtherSize();
    for (int i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s0x%02X", i ? "," : "", unsigned(code.Bytes[i]));
        out += buffer;
    }
    return out + "}}";
}

TextKeyCodeTables DeriveTextKeyCodes(const std::vector<fs::path>& files) {
    TextKeyCodeTables tables;
    for (const auto& file : files) {
        StoredTextKeys stored = ReadStoredKeys(file, "chars", "CH");
        tables.KeysPerFile.push_back(stored.Keys.size());
        if (stored.Keys.count("a") == 0 || stored.Keys.count("b") == 0) {
            tables.Problems.push_back(file.filename().string() + ": no keys of \"a\" and \"b\"");
            continue;
        }
        auto primaryOf = [&](const char* letter) {
            const Bytes& key = stored.Keys.at(letter);
            return Bytes(key.begin(), std::find(key.begin(), key.end(), 0x01));
        };
        const Bytes aKey = primaryOf("a"), bKey = primaryOf("b");
        auto& table = stored.Newer ? tables.Newer : tables.Older;
        for (const auto& [text, key] : stored.Keys) {
            std::u32string chars = Utf32(text);
            if (chars.size() != 1) continue;
            auto between = stored.Keys.find("a" + text + "b");
            std::string error;
            auto code = DeriveCode(chars[0], key, between == stored.Keys.end() ? nullptr : &between->second, aKey, bKey,
                                   error);
            if (!code) {
                tables.Problems.push_back(file.filename().string() + " " + Unicode(chars[0]) + ": " + error);
                continue;
            }
            ++tables.Characters;
            auto [it, added] = table.emplace(chars[0], *code);
            if (!added && !SameCode(it->second, *code))
                tables.Problems.push_back(file.filename().string() + ": two codes for " + Unicode(chars[0]) + ": " +
                                          EntryText(it->second) + " and " + EntryText(*code));
        }
    }
    return tables;
}

std::string TextKeyCodeTablesText(const TextKeyCodeTables& tables) {
    return "// Generated from the stored keys of the index-codes files by\n"
           "// build/tests/generate-key-codes (cmake --build build --target key-codes); do not edit by hand.\n"
           "// {character, kind, sizes (primary | other << 4), {primary bytes, other bytes}}\n" +
           TableText("OlderKeyCodes", tables.Older) + TableText("NewerKeyCodes", tables.Newer);
}

std::string Jet3EntryText(const jet::Jet3KeyCode& code) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{0x%04X,{0x%02X,0x%02X},%u,%u}", unsigned(code.Char), unsigned(code.Primary[0]),
                  unsigned(code.Primary[1]), unsigned(code.PrimarySize), unsigned(code.Accent));
    return buffer;
}

Jet3KeyCodeTable DeriveJet3KeyCodes(const fs::path& file) {
    Jet3KeyCodeTable table;
    // Table1 holds the keys of "AA" X "AA", Table14 those of "a" X "a", for
    // every character of the file's code page.
    struct Source {
        const char* Table;
        const char* Around;
    };
    for (const Source& source : {Source{"Table1", "AA"}, Source{"Table14", "a"}}) {
        StoredTextKeys stored = ReadStoredKeys(file, source.Table, "DataIndex");
        table.KeysPerSource.push_back(stored.Keys.size());
        const std::string around = source.Around;
        for (const auto& [text, key] : stored.Keys) {
            if (text.size() < 2 * around.size() + 1 || text.compare(0, around.size(), around) != 0 ||
                text.compare(text.size() - around.size(), around.size(), around) != 0)
                continue;
            std::u32string chars = Utf32(text.substr(around.size(), text.size() - 2 * around.size()));
            if (chars.size() != 1) continue;
            std::string error;
            auto code = DeriveJet3Code(chars[0], key, around.size(), around.size(), error);
            if (!code) {
                table.Problems.push_back(std::string(source.Table) + " " + Unicode(chars[0]) + ": " + error);
                continue;
            }
            auto [it, added] = table.Codes.emplace(chars[0], *code);
            if (!added && Jet3EntryText(it->second) != Jet3EntryText(*code))
                table.Problems.push_back("two codes for " + Unicode(chars[0]) + ": " + Jet3EntryText(it->second) +
                                         " and " + Jet3EntryText(*code));
        }
    }
    return table;
}

std::string Jet3KeyCodeTableText(const Jet3KeyCodeTable& table) {
    std::string out =
        "// Generated from the stored keys of testIndexCodesV1997.mdb by\n"
        "// build/tests/generate-key-codes (cmake --build build --target key-codes); do not edit by hand.\n"
        "// {character, {primary bytes}, primary byte count, accent (0 none, 1 place unknown, 2 plain, 3.. accent)}\n"
        "constexpr Jet3KeyCode Jet3Codes[] = {\n";
    int column = 0;
    for (const auto& [c, code] : table.Codes) {
        out += (column == 0 ? "    " : " ") + Jet3EntryText(code) + ",";
        if (++column == 4) {
            out += "\n";
            column = 0;
        }
    }
    if (column) out += "\n";
    return out + "};\n";
}

}  // namespace keycodes
