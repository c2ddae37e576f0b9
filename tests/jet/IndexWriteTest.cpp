// UPDATEs of indexed columns through the SQL bridge, on copies of the shared
// files: entries move to their new place in key order (text with umlauts,
// numbers, dates, GUID texts), unique keys refuse duplicates leaving the file
// byte-identical, characters without known key codes are refused, and enough
// longer keys split leaves and the root. After each change the consistency
// checker (keys against row values included) and mdbtools read the file.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexKey.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/PageChannel.h"
#include "jet/TableReader.h"
#include "jet/TextKeyCodes.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace fs = std::filesystem;
using writetest::Bytes;
using writetest::Export;
using writetest::Problems;
using writetest::Session;

namespace {

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

// A column's values in the order of an index's leaf entries, and the tree's depth.
struct IndexView {
    std::vector<std::string> Values;
    int Depth = 0;
    size_t Pages = 0;
};

IndexView ReadInIndexOrder(const fs::path& file, const std::string& table, const std::string& indexName,
                           const std::string& column) {
    auto db = jet::Database::Open(file.string());
    auto def = db->Table(table);
    const jet::IndexDef* index = def->FindIndex(indexName);
    EXPECT_NE(nullptr, index) << indexName;
    IndexView view;
    if (!index) return view;
    const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(db->GetFormat());
    std::vector<jet::RowLocation> rows;
    jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, db->GetFormat(), file.string(), table,
                   [&](const jet::IndexPage& page, int depth) {
                       view.Depth = std::max(view.Depth, depth);
                       ++view.Pages;
                       if (page.Leaf)
                           for (size_t i = 0; i < page.Entries.size(); ++i) rows.push_back(page.EntryRow(i, layout));
                   });
    auto reader = db->OpenReader(table);
    int position = def->ColumnPosition(column);
    for (const auto& row : rows) {
        EXPECT_TRUE(reader->Seek(row));
        view.Values.push_back(reader->Column(position).ToString());
    }
    return view;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(IndexWriteTest, TextKeysMoveToTheirPlaceInKeyOrder) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        struct Case {
            const char* Sql;
            const char* Value;
            bool First;  // expected at the start (else at the end) of the SNAME index
        };
        const Case cases[] = {
            {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'Zürich Süd' WHERE LOCID = 5", "Zürich Süd", false},
            {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'Aßlar' WHERE LOCID = 13", "Aßlar", true},
            {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'Äbtissin-Quelle' WHERE LOCID = 7", "Äbtissin-Quelle", true},
            {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'Zü''s Ende' WHERE LOCID = 9", "Zü's Ende", false},
            {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'aachen (alt).2' WHERE LOCID = 11", "aachen (alt).2", true},
        };
        for (const auto& c : cases) {
            Session session(file);
            ASSERT_EQ("", session.Execute(c.Sql)) << name << ": " << c.Sql;
            EXPECT_EQ("", Problems(file)) << name << ": " << c.Sql;
            IndexView view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME");
            ASSERT_EQ(180u, view.Values.size()) << name;
            EXPECT_EQ(c.Value, c.First ? view.Values.front() : view.Values.back()) << name << ": " << c.Sql;
            EXPECT_NE(std::string::npos, Export(file, "quarex_loc_S3SNDREG").find(c.Value)) << name;
        }
        // Case and accents count after the letters: "aachen" < "Äbtissin" (a < b at the second letter).
        IndexView view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME");
        EXPECT_EQ("aachen (alt).2", view.Values[0]) << name;
        EXPECT_EQ("Äbtissin-Quelle", view.Values[1]) << name;
        EXPECT_EQ("Aßlar", view.Values[2]) << name;  // sorts as "Asslar"
        EXPECT_EQ("Zürich Süd", view.Values[178]) << name;  // the apostrophe does not count: "Züs" > "Zür"
        EXPECT_EQ("Zü's Ende", view.Values[179]) << name;
        // Moving back into the middle: between "B 1049" and "B 1051".
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET SNAME = 'B 1050' WHERE LOCID = 5")) << name;
        EXPECT_EQ("", Problems(file)) << name;
        view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME");
        auto at = std::find(view.Values.begin(), view.Values.end(), "B 1050");
        ASSERT_NE(view.Values.end(), at) << name;
        EXPECT_EQ(2, std::count(view.Values.begin(), view.Values.end(), "B 1050")) << name;
        EXPECT_TRUE(std::is_sorted(view.Values.begin() + 3, view.Values.end() - 2)) << name;
    }
}

TEST(IndexWriteTest, CharactersWithoutKnownCodesAreRefusedAndNothingChanges) {
    struct Case {
        const char* File;
        const char* Sql;
        const char* Expected;  // part of the error
    };
    const Case cases[] = {
        // Scripts and characters that no shared file holds in an index.
        {"fixtures/quarex_demo_v2000.mdb", "UPDATE quarex_loc_S3SNDREG SET SNAME = 'Señora ا' WHERE LOCID = 3",
         "U+0627"},
        {"fixtures/quarex_demo_v2007.accdb", "UPDATE quarex_loc_S3SNDREG SET SNAME = 'B א' WHERE LOCID = 3",
         "U+05D0"},
        {"fixtures/quarex_clean_v2010.accdb", "UPDATE quarex_loc_S3SNDREG SET SNAME = 'Müller ก' WHERE LOCID = 2",
         "U+0E01"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(c.File));
        auto before = Bytes(file);
        Session session(file);
        std::string error = session.Execute(c.Sql);
        EXPECT_NE(std::string::npos, error.find(c.Expected)) << c.Sql << ": " << error;
        EXPECT_NE(std::string::npos, error.find("SNAME")) << error;
        EXPECT_NE(std::string::npos, error.find("not supported yet")) << error;
        EXPECT_TRUE(before == Bytes(file)) << c.Sql;
    }
}

TEST(IndexWriteTest, NumbersMoveAndUniqueKeysRefuseDuplicates) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET LOCID = 100000 WHERE LOCID = 3")) << name;
            ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET LOCID = -5 WHERE LOCID = 4")) << name;
        }
        EXPECT_EQ("", Problems(file)) << name;
        IndexView view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "PrimaryKey", "LOCID");
        ASSERT_FALSE(view.Values.empty());
        EXPECT_EQ("-5", view.Values.front()) << name;  // P1 rows first; row 4 was P1
        std::string exported = Export(file, "quarex_loc_S3SNDREG");
        EXPECT_NE(std::string::npos, exported.find("\"P2\",100000,\"B 1002\"")) << name;
        EXPECT_NE(std::string::npos, exported.find("\"P1\",-5,\"B 1003\"")) << name;

        // (P1, 2) exists: the primary key refuses, the file stays as it was.
        auto before = Bytes(file);
        Session session(file);
        std::string error = session.Execute("UPDATE quarex_loc_S3SNDREG SET LOCID = 2 WHERE LOCID = 1");
        EXPECT_NE(std::string::npos, error.find("PrimaryKey")) << error;
        EXPECT_NE(std::string::npos, error.find("quarex_loc_S3SNDREG")) << error;
        EXPECT_NE(std::string::npos, error.find("'P1', '2'")) << error;
        EXPECT_TRUE(before == Bytes(file)) << name;
        // A statement whose second row collides changes nothing either.
        error = session.Execute("UPDATE quarex_loc_S3SNDREG SET LOCID = 500 WHERE LOCID IN (1, 5)");
        EXPECT_NE(std::string::npos, error.find("'P1', '500'")) << error;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(before == Bytes(file)) << name;
        EXPECT_EQ("", Problems(file)) << name;
    }
}

TEST(IndexWriteTest, DatesMoveInTheirIndex) {
    for (const char* name : {"jet-samples/fixedTextTestV2000.mdb", "jet-samples/fixedTextTestV2007.accdb"}) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE users SET d_stamp_ = '1899-01-02 06:30:00' WHERE i_user_id = 2")) << name;
        ASSERT_EQ("", session.Execute("UPDATE users SET d_stamp_ = '2031-07-01 12:00:00' WHERE i_user_id = 1")) << name;
        EXPECT_EQ("", Problems(file)) << name;
        std::string exported = Export(file, "users");
        EXPECT_NE(std::string::npos, exported.find("07/01/31 12:00:00")) << exported;
        IndexView view = ReadInIndexOrder(file, "users", "Users2_9_idx", "c_user_login");
        ASSERT_EQ(2u, view.Values.size());
        EXPECT_EQ("admin", view.Values.front());
        EXPECT_EQ("CORE USER", view.Values.back());
    }
}

TEST(IndexWriteTest, LongerKeysSplitLeavesAndTheRoot) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        auto db = jet::Database::Open(file.string());
        uint32_t root = db->Table("quarex_loc_S3SNDREG")->FindIndex("SNAME")->FirstPage;
        db.reset();
        ASSERT_EQ(0, ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME").Depth);
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET SNAME = 'Bohrung ' || LOCID || "
                                          "' Hannover Langenhagen Nord' WHERE LOCID % 2 = 0"))
                << name;
            ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET SNAME = 'Aufschluss Zwischenahner Meer "
                                          "' || (200 - LOCID) || ' Pegel' WHERE LOCID % 2 = 1"))
                << name;
        }
        EXPECT_EQ("", Problems(file)) << name;
        IndexView view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME");
        EXPECT_GE(view.Depth, 1) << name;
        EXPECT_GE(view.Pages, 4u) << name;
        ASSERT_EQ(180u, view.Values.size());
        EXPECT_EQ("Aufschluss Zwischenahner Meer 101 Pegel", view.Values.front()) << name;
        EXPECT_EQ("Bohrung 98 Hannover Langenhagen Nord", view.Values.back()) << name;
        db = jet::Database::Open(file.string());
        EXPECT_EQ(root, db->Table("quarex_loc_S3SNDREG")->FindIndex("SNAME")->FirstPage) << name;
        db.reset();
        std::string exported = Export(file, "quarex_loc_S3SNDREG");
        EXPECT_EQ(90u, CountOf(exported, "Langenhagen Nord")) << name;
        // And back: short names shrink the leaves again, the tree stays sound.
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET SNAME = 'B ' || (1000 + LOCID)")) << name;
        EXPECT_EQ("", Problems(file)) << name;
        view = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "SNAME", "SNAME");
        EXPECT_TRUE(std::is_sorted(view.Values.begin(), view.Values.end())) << name;
    }
}

TEST(IndexWriteTest, GuidTextsFillAnIndexOfNullsOnTheLargeFixture) {
    testsupport::TempDir temp;
    fs::path file = temp.UnpackLargeFixture();
    IndexView before = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "QUAREXGUID", "QUAREXGUID");
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDREG SET QUAREXGUID = printf('{%08X-%04X-4A1B-9C2D-%012X}', "
                                      "(LOCID * 2654435761) % 4294967296, LOCID % 65536, LOCID) WHERE LOCID <= 4000"));
    }
    auto report = jet::VerifyDatabase(file.string());
    std::string all;
    for (const auto& p : report.Problems) all += p + "\n";
    EXPECT_TRUE(report.Ok()) << all;
    IndexView after = ReadInIndexOrder(file, "quarex_loc_S3SNDREG", "QUAREXGUID", "QUAREXGUID");
    ASSERT_EQ(before.Values.size(), after.Values.size());
    EXPECT_GT(after.Pages, before.Pages);
    // Nulls first, then the GUID texts in ascending order.
    size_t firstGuid = 0;
    while (firstGuid < after.Values.size() && after.Values[firstGuid].empty()) ++firstGuid;
    EXPECT_GE(after.Values.size() - firstGuid, 4000u - 1000u);
    EXPECT_TRUE(std::is_sorted(after.Values.begin() + long(firstGuid), after.Values.end()));
}

// The STRAT index of the large fixture has a nearly full intermediate root:
// new keys all at the end split the last leaf again and again until the root
// itself splits; it keeps its page number and the tree grows a level.
TEST(IndexWriteTest, AFullIntermediateRootSplitsAndKeepsItsPage) {
    testsupport::TempDir temp;
    fs::path file = temp.UnpackLargeFixture();
    uint32_t root = 0;
    {
        auto db = jet::Database::Open(file.string());
        root = db->Table("quarex_loc_S3SNDDAT")->FindIndex("STRAT")->FirstPage;
    }
    IndexView before = ReadInIndexOrder(file, "quarex_loc_S3SNDDAT", "STRAT", "STRAT");
    ASSERT_EQ(1, before.Depth);
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDDAT SET STRAT = 'Zz ' || printf('%04d-%03d', LOCID, RECID) "
                                      "|| ' Geschiebemergel sandig' WHERE LOCID <= 200"));
    }
    auto report = jet::VerifyDatabase(file.string());
    std::string all;
    for (const auto& p : report.Problems) all += p + "\n";
    EXPECT_TRUE(report.Ok()) << all;
    IndexView after = ReadInIndexOrder(file, "quarex_loc_S3SNDDAT", "STRAT", "STRAT");
    EXPECT_EQ(2, after.Depth);
    ASSERT_EQ(before.Values.size(), after.Values.size());
    ASSERT_GE(after.Values.size(), 2000u);
    std::vector<std::string> tail(after.Values.end() - 2000, after.Values.end());
    EXPECT_TRUE(std::is_sorted(tail.begin(), tail.end()));
    EXPECT_EQ("Zz 0001-001 Geschiebemergel sandig", tail.front());
    auto db = jet::Database::Open(file.string());
    EXPECT_EQ(root, db->Table("quarex_loc_S3SNDDAT")->FindIndex("STRAT")->FirstPage);
}

// Every character the key code tables hold goes into the indexed name column
// of every Quarex fixture (a few characters per row): the file passes the
// consistency checker (every key against its row), the engine reads each text
// back in every row, the index lists every row, and mdb-count agrees.
TEST(IndexWriteTest, EveryCharacterOfTheCodeTablesGoesIntoAnIndexedColumn) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb",
                             "fixtures/quarex_level1_v2003.mdb", "fixtures/quarex_clean_v2010.accdb"}) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        const std::string table = "quarex_loc_S3SNDREG";
        std::vector<long long> ids;
        size_t width = 0;
        bool newer = false;
        {
            auto db = jet::Database::Open(file.string());
            auto def = db->Table(table);
            const jet::ColumnDef& column = def->Columns[size_t(def->ColumnPosition("SNAME"))];
            width = size_t(column.Length / 2);
            newer = column.SortOrderVersion == 1;
            std::set<long long> seen;
            auto reader = db->OpenReader(table);
            while (reader->Next()) seen.insert(reader->Column(def->ColumnPosition("LOCID")).AsInt());
            ids.assign(seen.begin(), seen.end());
        }
        // The texts: the characters in table order, a few per row (the emoji
        // counts twice against the width, as two UTF-16 units).
        std::vector<std::string> texts;
        std::string text;
        size_t units = 0;
        const size_t perRow =
            std::min(width, std::max<size_t>(12, jet::CharKeyCodes(newer).size() / std::max<size_t>(ids.size(), 1) + 2));
        for (const auto& code : jet::CharKeyCodes(newer)) {
            char32_t c = code.Char;
            std::string utf8;
            if (c < 0x80) utf8 += char(c);
            else if (c < 0x800) utf8 += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                utf8 += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            else
                utf8 += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                         char(0x80 | (c & 0x3F))};
            size_t need = c >= 0x10000 ? 2 : 1;
            if (units + need > perRow) {
                texts.push_back(text);
                text.clear();
                units = 0;
            }
            text += utf8;
            units += need;
        }
        texts.push_back(text);
        ASSERT_FALSE(ids.empty()) << name;
        // In rounds of one text per row, each round checked.
        for (size_t round = 0; round * ids.size() < texts.size(); ++round) {
            std::map<long long, std::string> expected;
            {
                Session session(file);
                for (size_t i = 0; i < ids.size() && round * ids.size() + i < texts.size(); ++i) {
                    const std::string& value = texts[round * ids.size() + i];
                    std::string literal;
                    for (char ch : value) literal += ch == '\'' ? std::string("''") : std::string(1, ch);
                    std::string sql = "UPDATE " + table + " SET SNAME = '" + literal + "' WHERE LOCID = " +
                                      std::to_string(ids[i]);
                    ASSERT_EQ("", session.Execute(sql)) << name << ": " << sql;
                    expected[ids[i]] = value;
                }
            }
            EXPECT_EQ("", Problems(file)) << name << " round " << round;
            auto db = jet::Database::Open(file.string());
            auto def = db->Table(table);
            auto reader = db->OpenReader(table);
            size_t checked = 0;
            while (reader->Next()) {
                auto it = expected.find(reader->Column(def->ColumnPosition("LOCID")).AsInt());
                if (it == expected.end()) continue;
                EXPECT_EQ(it->second, reader->Column(def->ColumnPosition("SNAME")).AsText()) << name;
                ++checked;
            }
            EXPECT_GE(checked, expected.size()) << name;
            IndexView view = ReadInIndexOrder(file, table, "SNAME", "SNAME");
            EXPECT_EQ(std::to_string(view.Values.size()) + "\n",
                      writetest::Shell("mdb-count '" + file.string() + "' " + table + " 2>&1"))
                << name;
        }
    }
}

// Removing a page's last entry repeats the new last one in its parent; with
// long texts sharing a long beginning that entry can make the parent outgrow
// its page. Deletes still go through, the tree stays sound and searchable.
TEST(IndexWriteTest, DeletesAlwaysGoThroughABigTextIndex) {
    for (const char* name : {"jet-samples/bigIndexTestV2000.mdb", "jet-samples/bigIndexTestV2007.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        Session session(file);
        ASSERT_EQ("", session.Execute(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                          "INSERT INTO Table1 (col1, col2) SELECT 'this is a long prefix shared by all of the texts "
                          "in the index ' || (i * 7919 % 10007) || substr(replace(printf('%0200d', 0), '0', "
                          "'abcdefghij'), 1, i * 7919 % 160), 'x' || i FROM n"));
        ASSERT_EQ("", session.Execute("DELETE FROM Table1 WHERE CAST(substr(col2, 2) AS INTEGER) % 3 <> 0"));
        EXPECT_EQ("", Problems(file));
        IndexView view = ReadInIndexOrder(file, "Table1", "col1", "col1");
        EXPECT_EQ(666u, view.Values.size());
        EXPECT_EQ("666", session.Values("SELECT count(*) FROM Table1 WHERE col1 > 'this'"));
        ASSERT_EQ("", session.Execute("DELETE FROM Table1"));
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ("0", session.Values("SELECT count(*) FROM Table1"));
    }
}

// A zero-length binary keys as its flag byte alone, the beginning of every
// other present key: it sorts right after NULL ascending and first
// descending, ahead of keys that compare lower byte by byte once the row
// pointer follows. The order is the Java Access library's reading of the same
// rows; the checker finds nothing wrong, and the empty value stays no NULL.
TEST(IndexWriteTest, AnEmptyBinarySortsByItsKeyBeforeItsRowPointer) {
    for (const char* name : {"jet-samples/testV2000.mdb", "jet-samples/testV2007.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        {
            Session session(file);
            for (const char* statement :
                 {"CREATE TABLE bins (ID LONG, B BINARY(255))", "CREATE INDEX BinAscIdx ON bins (B)",
                  "CREATE INDEX BinDscIdx ON bins (B DESC)",
                  "INSERT INTO bins (ID, B) VALUES (1, X'01'), (2, X''), (3, NULL), (4, X'0000'), (5, X'FF00'), "
                  "(6, X''), (7, X'00')"})
                ASSERT_EQ("", session.Execute(statement)) << statement;
            EXPECT_EQ("3", session.Values("SELECT ID FROM bins WHERE B IS NULL"));
            EXPECT_EQ("2|6", session.Values("SELECT ID FROM bins WHERE length(B) = 0 ORDER BY ID"));
        }
        EXPECT_EQ("", Problems(file));
        auto order = [&](const char* index) {
            std::string ids;
            for (const std::string& id : ReadInIndexOrder(file, "bins", index, "ID").Values) ids += id + " ";
            return ids;
        };
        EXPECT_EQ("3 2 6 7 4 1 5 ", order("BinAscIdx"));
        EXPECT_EQ("2 6 5 1 4 7 3 ", order("BinDscIdx"));
    }
}
