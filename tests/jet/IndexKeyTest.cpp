// Index key encoding against what Access wrote: every entry of every index of
// every Access file at hand (the Access 97 ones and the large fixture
// unpacked included) is encoded again from its row's values and compared with the stored key bytes. Plus the
// encodings of single values that the files do not contain (descending
// columns, reals, GUIDs) and the refusal of characters without known codes.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexKey.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/TableReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

struct OracleResult {
    size_t Entries = 0;                 // entries compared
    size_t Jet3Entries = 0;             // of them in Access 97 files
    std::vector<std::string> Mismatch;  // entries whose key differs
    std::set<std::string> Refused;      // distinct refusals (unknown characters, types)
};

// Compares every leaf entry of every index of a file with the encoding of its row.
void CheckFile(const fs::path& file, OracleResult& result) {
    auto db = jet::Database::Open(file.string());
    const jet::Format& f = db->GetFormat();
    const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(f);
    for (const auto& name : db->TableNames(true)) {
        auto def = db->Table(name);
        auto indexes = jet::PhysicalIndexes(*def);
        if (indexes.empty()) continue;
        // The key columns of all indexes, read once per table.
        std::vector<int> positions;
        for (const auto* index : indexes)
            for (const auto& c : index->Columns)
                if (c.ColumnPosition >= 0 &&
                    std::find(positions.begin(), positions.end(), c.ColumnPosition) == positions.end())
                    positions.push_back(c.ColumnPosition);
        std::map<jet::RowLocation, std::vector<jet::Value>> rows;
        auto reader = db->OpenReader(name, positions);
        while (reader->Next()) rows[reader->Location()] = reader->Values();
        std::vector<jet::Value> full(def->Columns.size());
        for (const auto* index : indexes) {
            jet::KeyContext context{file.filename().string(), name, index->Name};
            if (!jet::IndexKeySupported(*def, *index)) {
                result.Refused.insert(file.filename().string() + " " + name + "." + index->Name + ": key types");
                continue;
            }
            jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, f, file.string(), name,
                           [&](const jet::IndexPage& page, int) {
                               if (!page.Leaf) return;
                               for (size_t i = 0; i < page.Entries.size(); ++i) {
                                   auto row = rows.find(page.EntryRow(i, layout));
                                   if (row == rows.end()) continue;  // the checker reports such entries
                                   for (size_t k = 0; k < positions.size(); ++k)
                                       full[size_t(positions[k])] = row->second[k];
                                   std::vector<uint8_t> stored = page.Entries[i];
                                   stored.resize(stored.size() - layout.RowPointerSize);
                                   ++result.Entries;
                                   if (db->Version() == jet::FormatVersion::Jet3) ++result.Jet3Entries;
                                   try {
                                       auto key = jet::EncodeIndexKey(*def, *index, full, context);
                                       if (key != stored)
                                           result.Mismatch.push_back(file.filename().string() + " " + name + "." +
                                                                     index->Name + ": stored " + Hex(stored) +
                                                                     " encoded " + Hex(key));
                                   } catch (const jet::JetError& e) {
                                       result.Refused.insert(e.Description());
                                   }
                               }
                           });
        }
    }
}

std::string Lines(const std::vector<std::string>& lines, size_t limit = 20) {
    std::string all;
    for (size_t i = 0; i < lines.size() && i < limit; ++i) all += lines[i] + "\n";
    return all;
}

}  // namespace

TEST(IndexKeyTest, EveryStoredKeyOfTheSharedFilesIsReproduced) {
    OracleResult result;
    for (const auto& file : testsupport::SharedAccessFiles()) {
        try {
            CheckFile(file, result);
        } catch (const jet::JetError& e) {
            // Encrypted files cannot be opened; anything else is a failure.
            if (std::string(e.what()).find("encrypt") == std::string::npos &&
                std::string(e.what()).find("password") == std::string::npos)
                ADD_FAILURE() << file << ": " << e.what();
        }
    }
    EXPECT_GT(result.Entries, 10000u);
    EXPECT_GT(result.Jet3Entries, 2000u);
    EXPECT_TRUE(result.Mismatch.empty()) << result.Mismatch.size() << " keys differ\n" << Lines(result.Mismatch);
    // The one index left out: its second column has a type code (0x48) no
    // Access version documents; its values are not text the engine can read.
    std::vector<std::string> refused(result.Refused.begin(), result.Refused.end());
    std::vector<std::string> expected{
        "unsupportedFieldsTestV2007.accdb f_3A10F39A50E2459E86B84E69EA5F753E_UnknownComplex.IdxFKPrimaryScalar: key types"};
    EXPECT_EQ(expected, refused) << Lines(refused, 100);
}

TEST(IndexKeyTest, EveryStoredKeyOfTheLargeFixtureIsReproduced) {
    testsupport::TempDir temp;
    fs::path file = temp.UnpackLargeFixture();
    OracleResult result;
    CheckFile(file, result);
    EXPECT_GT(result.Entries, 500000u);
    EXPECT_TRUE(result.Mismatch.empty()) << result.Mismatch.size() << " keys differ\n" << Lines(result.Mismatch);
    std::vector<std::string> refused(result.Refused.begin(), result.Refused.end());
    EXPECT_TRUE(refused.empty()) << Lines(refused, 100);
}

namespace {

jet::ColumnDef Column(jet::ColumnType type, uint16_t sortOrder = 0x409, uint8_t version = 0) {
    jet::ColumnDef column;
    column.Name = "c";
    column.TypeCode = uint8_t(type);
    column.SortOrder = sortOrder;
    column.SortOrderVersion = version;
    return column;
}

jet::ColumnDef DecimalColumn(int precision, int scale) {
    jet::ColumnDef column = Column(jet::ColumnType::Decimal);
    column.Precision = uint8_t(precision);
    column.Scale = uint8_t(scale);
    return column;
}

}  // namespace

// Single values, including kinds the shared Jet 4 / ACE files hold in no index
// (descending columns, reals, currency, Yes/No, GUIDs): their codes as the
// older sample files store them, which use the same number encodings.
TEST(IndexKeyTest, SingleValues) {
    using T = jet::ColumnType;
    struct Case {
        const char* Name;
        jet::ColumnDef Column;
        bool Ascending;
        jet::Value Value;
        const char* Key;
    };
    const Case cases[] = {
        {"long", Column(T::Long), true, jet::Value::Integer(1), "7f80000001"},
        {"long min", Column(T::Long), true, jet::Value::Integer(INT32_MIN), "7f00000000"},
        {"long desc", Column(T::Long), false, jet::Value::Integer(1), "807ffffffe"},
        {"integer desc", Column(T::Integer), false, jet::Value::Integer(31045), "8006ba"},
        {"byte desc", Column(T::Byte), false, jet::Value::Integer(255), "8000"},
        {"byte", Column(T::Byte), true, jet::Value::Integer(13), "7f0d"},
        {"bigint", Column(T::BigInt), true, jet::Value::Integer(-1), "7f7fffffffffffffff"},
        {"double negative", Column(T::Double), true, jet::Value::Real(-94.43), "7f3fa8647ae147ae13"},
        {"double desc", Column(T::Double), false, jet::Value::Real(1.1), "80400e666666666665"},
        {"single", Column(T::Single), true, jet::Value::Real(-94.43), "7f3d4323d6"},
        {"currency", Column(T::Currency), true, jet::Value::Currency(-944300), "7f7ffffffffff19754"},
        {"date", Column(T::DateTime), true, jet::Value::DateTime(40108.16473379629), "7fc0e39585457fcf74"},
        {"yes", Column(T::Boolean), true, jet::Value::Boolean(true), "7f00"},
        {"no", Column(T::Boolean), true, jet::Value::Boolean(false), "7fff"},
        {"no desc", Column(T::Boolean), false, jet::Value::Boolean(false), "8000"},
        {"guid", Column(T::Guid), true, jet::Value::Guid("{0FC49B7B-E656-4228-AEDC-DF8BDF4C4A64}"),
         "7f0fc49b7be656422809aedcdf8bdf4c4a6408"},
        {"guid desc", Column(T::Guid), false, jet::Value::Guid("{D018A757-5DA6-4189-9E30-485031D4C252}"),
         "802fe758a8a259be760961cfb7afce2b3dadf7"},
        // A zero-length binary value is its flag alone, as in Access's binIdxTest files.
        {"empty binary", Column(T::Binary), true, jet::Value::Binary({}), "7f"},
        {"empty binary desc", Column(T::Binary), false, jet::Value::Binary({}), "80"},
        {"binary", Column(T::Binary), true, jet::Value::Binary({0x01, 0x02}), "7f010200000000000002"},
        // Decimals: sign (0xFF not negative), then the scaled magnitude big-endian, inverted when
        // negative (the Java Access library's keys for DECIMAL(28, 6)).
        {"decimal", DecimalColumn(28, 6), true, jet::Value::Decimal("10.000000", 10), "7fff00000000000000000000000000989680"},
        {"decimal zero", DecimalColumn(28, 6), true, jet::Value::Integer(0), "7fff00000000000000000000000000000000"},
        {"decimal negative", DecimalColumn(28, 6), true, jet::Value::Text("-0.5"), "7f00fffffffffffffffffffffffffff85edf"},
        {"decimal desc", DecimalColumn(28, 6), false, jet::Value::Decimal("10.000000", 10),
         "8000ffffffffffffffffffffffffff67697f"},
        {"decimal large", DecimalColumn(28, 6), true, jet::Value::Text("102030405060.654321"),
         "7fff0000000000000000016a7c1ce1edf4f1"},
        // Date/Time Extended: its stored text in chunks like binary data (the Java Access library's key).
        {"extended date", Column(T::ExtDateTime), true, jet::Value::Text("2020-05-17 13:45:30.1234567"),
         "7f3030303030303030093030303030373337093536313a3030303009303030343935333009313233343536373a0937000000000000"
         "0002"},
        {"null", Column(T::Long), true, jet::Value::Null(), "00"},
        {"null desc", Column(T::Text), false, jet::Value::Null(), "ff"},
        {"empty text", Column(T::Text), true, jet::Value::Text(""), "7f0100"},
        {"text", Column(T::Text), true, jet::Value::Text("B 10000"), "7f4c0738363636360100"},
        {"apostrophe", Column(T::Text), true, jet::Value::Text("P'3"), "7f663c01010101800b068000"},
        {"accents and marks", Column(T::Text), true, jet::Value::Text("~sq_cSök~sq_ccboKst"),
         "7f2b0f6b682b034d6b645c2b0f6b682b034d4d4c645c6b6d010202020202021300"},
        {"capitals like small letters", Column(T::Text), true, jet::Value::Text("TABLES"), "7f6d4a4c5e516b0100"},
        // u with diaeresis: the letter's code and the diaeresis weight that ä and ö carry.
        {"umlaut u", Column(T::Text), true, jet::Value::Text("Müller"), "7f606f5e5e516901021300"},
        {"sharp s as ss", Column(T::Text), true, jet::Value::Text("Straße"), "7f6b6d694a6b6b510100"},
        {"ss", Column(T::Text), true, jet::Value::Text("STRASSE"), "7f6b6d694a6b6b510100"},
        {"newer codes", Column(T::Text, 0x409, 1), true, jet::Value::Text("B 1000'a"),
         "7f0e0907020d190d170d170d170e0201010101801f068000"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key;
        jet::AppendColumnKey(key, c.Column, c.Ascending, c.Value, jet::KeyContext{"f", "t", "i"});
        EXPECT_EQ(c.Key, Hex(key)) << c.Name;
    }
}

TEST(IndexKeyTest, UnknownCodesAreRefusedNamingColumnAndIndex) {
    using T = jet::ColumnType;
    struct Case {
        jet::ColumnDef Column;
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {Column(T::Text), "\u0627", "U+0627"},                   // Arabic: in no table
        {Column(T::Text, 0x409, 1), "a\u4E10b", "U+4E10"},        // CJK beyond the few the tables hold
        {Column(T::Text), "x\U0001F601", "U+1F601"},             // another emoji than the one held
        {Column(T::Text, 0x409, 1), "\u05D0", "U+05D0"},          // Hebrew
        {Column(T::Text, 0x41D), "abc", "sort order 0x41D"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key;
        try {
            jet::AppendColumnKey(key, c.Column, true, jet::Value::Text(c.Text), jet::KeyContext{"f", "t", "idx"});
            ADD_FAILURE() << c.Text << ": no error";
        } catch (const jet::JetError& e) {
            std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find(c.Expected)) << what;
            EXPECT_NE(std::string::npos, what.find("column 'c' of index 'idx'")) << what;
            EXPECT_NE(std::string::npos, what.find("not supported yet; nothing was changed")) << what;
        }
    }
}

// The Access 97 sample stores, for every Latin-1 character X, the key of the
// text "AAXAA" in the older key format: other code values, but the same
// General order classes. Every letter of Latin-1 must fall into the same class
// there that the older format builds from plain letters: the same base letters
// (ü like u, ß like "ss", æ like "ae", capitals like small letters), no accent
// mark where the encoder gives none, and one
// accent of ours always where one mark of the older format is.
TEST(IndexKeyTest, AcceptedLettersFallIntoTheClassesOfTheOlderFormatsCodes) {
    auto db = jet::Database::Open(testsupport::SharedFile("jet-samples/testIndexCodesV1997.mdb").string());
    auto def = db->Table("Table1");
    const jet::IndexDef* index = def->FindIndex("DataIndex");
    ASSERT_NE(nullptr, index);
    const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(db->GetFormat());
    std::map<std::string, std::vector<uint8_t>> older;  // "AAXAA" (UTF-8) -> stored key
    auto reader = db->OpenReader("Table1");
    int data = def->ColumnPosition("data");
    jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, db->GetFormat(), "codes", "Table1",
                   [&](const jet::IndexPage& page, int) {
                       if (!page.Leaf) return;
                       for (size_t i = 0; i < page.Entries.size(); ++i) {
                           if (!reader->Seek(page.EntryRow(i, layout))) continue;
                           std::vector<uint8_t> key = page.Entries[i];
                           key.resize(key.size() - layout.RowPointerSize);
                           older[reader->Column(data).AsText()] = key;
                       }
                   });
    // Older codes of the plain letters, read from the same file.
    std::map<uint8_t, char> letterOf;
    for (char c = 'a'; c <= 'z'; ++c) {
        auto it = older.find(std::string("AA") + char(c - 32) + "AA");
        ASSERT_NE(older.end(), it) << c;
        ASSERT_EQ(7u, it->second.size()) << c;  // 7f 60 60 X 60 60 00
        letterOf[it->second[3]] = c;
    }
    jet::ColumnDef column = Column(jet::ColumnType::Text);
    size_t compared = 0;
    std::vector<std::string> refused;
    std::map<uint8_t, uint8_t> markOf;  // our accent byte -> the older format's mark
    for (char32_t x = 0xC0; x <= 0xFF; ++x) {
        std::string utf8;
        utf8 += char(0xC0 | (x >> 6));
        utf8 += char(0x80 | (x & 0x3F));
        auto it = older.find("AA" + utf8 + "AA");
        if (it == older.end()) continue;
        std::vector<uint8_t> key;
        try {
            jet::AppendColumnKey(key, column, true, jet::Value::Text("AA" + utf8 + "AA"), jet::KeyContext{});
        } catch (const jet::JetError&) {
            refused.push_back(utf8);
            continue;
        }
        // Older: 7f 60 60 <letters> 60 60 [02 <mark>] 00.
        const std::vector<uint8_t>& o = it->second;
        size_t end = o.size() - 1;
        uint8_t mark = 0;
        if (o[end - 2] == 0x02) {
            mark = o[end - 1];
            end -= 2;
        }
        std::string olderLetters;
        for (size_t k = 3; k + 2 < end; ++k) olderLetters += letterOf.count(o[k]) ? letterOf[o[k]] : '?';
        // Letters of their own there (eth, o with stroke, thorn) and signs are no class of a plain letter.
        if (olderLetters.find('?') != std::string::npos) continue;
        ++compared;
        // Newer: 7f 4a 4a <letters> 4a 4a 01 [accents] 00.
        size_t split = std::find(key.begin(), key.end(), 0x01) - key.begin();
        std::string letters;
        for (size_t k = 3; k + 2 < split; ++k) {
            char found = '?';
            for (char c = 'a'; c <= 'z'; ++c) {
                std::vector<uint8_t> plain;
                jet::AppendColumnKey(plain, column, true, jet::Value::Text(std::string(1, c)), jet::KeyContext{});
                if (plain[1] == key[k]) found = c;
            }
            letters += found;
        }
        std::vector<uint8_t> accents(key.begin() + long(split) + 1, key.end() - 1);
        uint8_t accent = accents.size() >= 3 ? accents[2] : 0x02;
        EXPECT_EQ(olderLetters, letters) << utf8;
        EXPECT_EQ(accent == 0x02, mark == 0) << utf8;
        if (accent != 0x02) {
            auto [it, added] = markOf.emplace(accent, mark);
            EXPECT_EQ(it->second, mark) << utf8 << ": accent " << int(accent) << " is two marks there";
        }
    }
    EXPECT_GE(compared, 55u);  // the Latin-1 letters made of plain letters
    std::string list;
    for (const auto& r : refused) list += r + " ";
    EXPECT_TRUE(refused.empty()) << "refused: " << list;
}

// Access 97 text keys: the forms the stored keys show (Table11 of
// testIndexCodesV1997.mdb holds these texts ascending and descending), and
// the texts whose key the stored keys do not tell, refused.
TEST(IndexKeyTest, Access97Texts) {
    jet::ColumnDef column = Column(jet::ColumnType::Text);
    column.CodePageText = true;
    struct Case {
        const char* Text;
        bool Ascending;
        const char* Key;  // empty: refused with this text in the message
        const char* Refusal;
    };
    const Case cases[] = {
        {"z", true, "7f7e00", ""},
        {"z", false, "8081ff", ""},  // no 0x00 after the inverted bytes
        {"aÓa", true, "7f6072600240", ""},
        {"aÓa", false, "809f8d9ffdbf", ""},
        {"aäaaÓaaƒaaäaaÛa", true, "7f6060606072606032606060606078600262242222622500", ""},
        {"", true, "7f00", ""},
        {"adsgf_+=-3fsghSDF", true, "7f60647668672c1c241e596776686976646700", ""},
        {"Straße", true, "7f7677756076766600", ""},   // ß as ss, no accent after it
        {"Müller", true, "7f6f786d6d66750260", ""},  // u with diaeresis: 6 in the second place
        {"Ort ", true, "", "a blank at the end"},
        {"B1ü", true, "", "U+0031 '1' before an accented letter"},
        {"Maße ü", true, "", "U+00DF before an accented letter"},
        {"\u0100", true, "", "U+0100 (no known Access 97 index code)"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key;
        try {
            jet::AppendColumnKey(key, column, c.Ascending, jet::Value::Text(c.Text), jet::KeyContext{"f", "t", "i"});
            EXPECT_EQ(c.Key, Hex(key)) << c.Text;  // an empty one: a refusal was due
        } catch (const jet::JetError& e) {
            EXPECT_STREQ("", c.Key) << c.Text << ": " << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.Refusal)) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find("nothing was changed")) << e.what();
        }
    }
}
