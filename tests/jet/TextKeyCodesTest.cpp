// The character code tables of the text key encoder against the files they
// come from: the index-codes files hold, in the index CH of table chars, the
// key of every single character and of "a" + character + "b". The tables must
// be exactly what those keys say, and the checked-in tables exactly what
// generate-key-codes (tools/KeyCodeTables.h) writes from them, so a stale
// table fails here. Also the rules between characters, each checked on stored keys.
#include "jet/IndexKey.h"
#include "jet/Jet3TextKey.h"
#include "jet/JetError.h"
#include "jet/TextKeyCodes.h"
#include "support/TestSupport.h"
#include "tools/KeyCodeTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using keycodes::Bytes;
using keycodes::Hex;
using keycodes::Utf32;

// The checked-in file against what the generator writes now: empty when they
// are the same, else the first line that differs.
std::string Staleness(const std::string& name, const std::string& generated) {
    std::ifstream in(fs::path(SW_SOURCE_DIR) / "jet" / name, std::ios::binary);
    std::stringstream checkedIn;
    checkedIn << in.rdbuf();
    if (checkedIn.str() == generated) return {};
    std::istringstream a(checkedIn.str()), b(generated);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB) return "jet/" + name + " differs from the generated text (line ends)";
        if (moreA != moreB || lineA != lineB)
            return "jet/" + name + " is stale (run cmake --build build --target key-codes); line " +
                   std::to_string(line) + " is\n  " + (moreA ? lineA : "(end)") + "\nbut the files say\n  " +
                   (moreB ? lineB : "(end)");
    }
}

}  // namespace

TEST(TextKeyCodesTest, TablesAreTheCodesTheIndexCodeFilesHold) {
    std::vector<fs::path> files;
    for (const auto& name : keycodes::IndexCodeFiles()) files.push_back(testsupport::SharedFile(name));
    const keycodes::TextKeyCodeTables tables = keycodes::DeriveTextKeyCodes(files);
    for (size_t i = 0; i < files.size(); ++i) ASSERT_GT(tables.KeysPerFile.at(i), 1000u) << files[i];
    for (const auto& problem : tables.Problems) ADD_FAILURE() << problem;
    EXPECT_GT(tables.Characters, 4000u);
    ASSERT_FALSE(tables.Older.empty());
    ASSERT_FALSE(tables.Newer.empty());
    const std::string stale = Staleness("TextKeyCodeTables.inc", keycodes::TextKeyCodeTablesText(tables));
    EXPECT_TRUE(stale.empty()) << stale;

    for (int newer = 0; newer < 2; ++newer) {
        const auto& derived = newer ? tables.Newer : tables.Older;
        auto compiled = jet::CharKeyCodes(newer == 1);
        std::map<char32_t, jet::CharKeyCode> have;
        for (const auto& code : compiled) have.emplace(code.Char, code);
        EXPECT_EQ(derived.size(), compiled.size()) << (newer ? "newer" : "older");
        int shown = 0;
        for (const auto& [c, code] : derived) {
            auto it = have.find(c);
            if ((it == have.end() || !keycodes::SameCode(it->second, code)) && ++shown <= 20)
                ADD_FAILURE() << (newer ? "newer" : "older") << " U+" << std::hex << unsigned(c) << ": files say "
                              << keycodes::EntryText(code) << ", table has "
                              << (it == have.end() ? std::string("nothing") : keycodes::EntryText(it->second));
        }
        for (size_t i = 1; i < compiled.size(); ++i) EXPECT_LT(compiled[i - 1].Char, compiled[i].Char);
    }
}

// Two rules between characters, each on every stored key that shows it: ß
// followed by an accented letter has one accent byte (not one per "s" of its
// "ss"), which also fixes the positions of apostrophes and hyphens after it;
// blanks at the end of a text leave no trace in the key.
TEST(TextKeyCodesTest, SharpSBeforeAccentsAndBlanksAtTheEndAsStored) {
    size_t sharpS = 0, blanks = 0;
    for (const auto& name : keycodes::IndexCodeFiles()) {
        const fs::path file = testsupport::SharedFile(name);
        for (const char* indexName : {"W", "U"}) {
            keycodes::StoredTextKeys stored = keycodes::ReadStoredKeys(file, "words", indexName);
            jet::ColumnDef column;
            column.Name = "W";
            column.TypeCode = uint8_t(jet::ColumnType::Text);
            column.SortOrder = 0x409;
            column.SortOrderVersion = stored.Newer ? 1 : 0;
            for (const auto& [text, key] : stored.Keys) {
                std::u32string chars = Utf32(text);
                bool sharp = false;
                for (size_t i = 0; i + 1 < chars.size(); ++i) {
                    const jet::CharKeyCode* next = jet::FindCharKeyCode(stored.Newer, chars[i + 1]);
                    sharp |= chars[i] == U'ß' && next && next->Kind == jet::CharKeyKind::Weighted &&
                             next->Bytes[next->PrimarySize()] != 0x02;
                }
                bool blank = !text.empty() && text.back() == ' ' && text.find_first_not_of(' ') != std::string::npos;
                if (!sharp && !blank) continue;
                sharpS += sharp;
                blanks += blank;
                Bytes encoded;
                jet::AppendColumnKey(encoded, column, true, jet::Value::Text(text), jet::KeyContext{"f", "t", "i"});
                EXPECT_EQ(Hex(key), Hex(Bytes(encoded.begin() + 1, encoded.end())))
                    << file.filename() << " '" << text << "'";
            }
        }
    }
    EXPECT_GT(sharpS, 5u);
    EXPECT_GT(blanks, 20u);

    // The two cases as they were reported.
    jet::ColumnDef column;
    column.Name = "c";
    column.TypeCode = uint8_t(jet::ColumnType::Text);
    column.SortOrder = 0x409;
    struct Case {
        const char* Text;
        const char* Key;
    };
    const Case cases[] = {
        // s s o, then the accents: none for ß, the diaeresis for ö; the apostrophe after two accent slots.
        {"ßö'", "7f6b6b64010213010101800f068000"},
        {"ud ", "7f6f4f0100"},
        {"   ", "7f0100"},
    };
    for (const auto& c : cases) {
        Bytes key;
        jet::AppendColumnKey(key, column, true, jet::Value::Text(c.Text), jet::KeyContext{"f", "t", "i"});
        EXPECT_EQ(c.Key, Hex(key)) << c.Text;
    }
}

// The Access 97 table of the encoder against the Access 97 file it comes
// from: testIndexCodesV1997.mdb holds the keys of "AA" X "AA" (Table1) and of
// "a" X "a" (Table14) for every character of its code page.
TEST(TextKeyCodesTest, Access97TableIsTheCodesTheAccess97FileHolds) {
    const keycodes::Jet3KeyCodeTable table =
        keycodes::DeriveJet3KeyCodes(testsupport::SharedFile(keycodes::Access97CodesFile));
    for (size_t keys : table.KeysPerSource) ASSERT_GT(keys, 200u);
    for (const auto& problem : table.Problems) ADD_FAILURE() << problem;
    const auto& derived = table.Codes;
    EXPECT_GT(derived.size(), 240u);
    const std::string stale = Staleness("Jet3KeyCodeTable.inc", keycodes::Jet3KeyCodeTableText(table));
    EXPECT_TRUE(stale.empty()) << stale;

    auto compiled = jet::Jet3KeyCodes();
    EXPECT_EQ(derived.size(), compiled.size());
    std::map<char32_t, std::string> have;
    for (const auto& code : compiled) have.emplace(code.Char, keycodes::Jet3EntryText(code));
    int shown = 0;
    for (const auto& [c, code] : derived)
        if (have[c] != keycodes::Jet3EntryText(code) && ++shown <= 20)
            ADD_FAILURE() << "U+" << std::hex << unsigned(c) << ": file says " << keycodes::Jet3EntryText(code)
                          << ", table has " << have[c];
}
