// Writes that need room the file does not have yet, on copies of the shared
// files: rows that grow until new data pages are added, long memo values on
// long-value pages (one row and chains over several pages) replaced and
// deleted, deleted rows' space reused, rows stored before a column existed.
// After each step the consistency checker, the page bookkeeping check and
// mdbtools read the file.
#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/SpaceCheck.h"
#include "jet/UsageMap.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const char* const DemoFiles[] = {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"};

int CountLines(const fs::path& file, const std::string& table, const std::string& text) {
    return std::stoi(Shell("mdb-export '" + file.string() + "' '" + table + "' | grep -c -F '" + text + "'"));
}

// A text of the given length with umlauts, different for each seed.
std::string LongText(size_t length, char seed) {
    const std::string pattern = std::string("Bohrkern ") + seed + " äöü ß; ";
    std::string text;
    while (text.size() < length) text += pattern;
    // Cut on a character boundary (the umlauts take two bytes in UTF-8).
    size_t cut = length;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// Leaves the database's map of free pages as Access leaves it in a large file:
// its window starts behind every page of the file, and the pages of the window
// (all behind the end of the file) are marked free. Returns the window's first
// page and its number of pages.
std::pair<uint32_t, uint32_t> MoveFreePageWindowBehindTheFile(const fs::path& file) {
    auto db = jet::Database::Open(file.string(), false);
    const jet::Format& f = db->GetFormat();
    jet::WriteTransaction tx(*db);
    // Bare pages up to a whole bitmap byte, so the window starts at the end
    // of the file and the next page added is one the window lists free.
    while (tx.PageCount() % 8) jet::AllocatePage(tx);
    const uint32_t start = tx.PageCount();
    uint8_t* page = tx.Modify(f.FreePagesMapPointer >> 8);
    EXPECT_EQ(0u, f.FreePagesMapPointer & 0xFF) << "the map is the page's first row";
    const uint32_t at = jet::ReadU16(page + f.DataRowTableOffset) & f.RowOffsetMask;
    EXPECT_EQ(0, page[at]) << "an inline map";
    jet::WriteU32(page + at + 1, start);
    std::memset(page + at + 5, 0xFF, f.PageSize - at - 5);
    tx.Commit();
    return {start, (f.PageSize - at - 5) * 8};
}

}  // namespace

TEST(PageAllocTest, SharedFilesPassThePageBookkeepingCheck) {
    int checked = 0;
    for (const char* folder : {"fixtures", "jet-samples"}) {
        for (const auto& entry : fs::directory_iterator(testsupport::SharedFile(folder))) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".mdb") && !name.ends_with(".accdb")) continue;
            SCOPED_TRACE(name);
            auto db = jet::Database::Open(entry.path().string(), true);
            std::string all;
            for (const auto& p : jet::CheckPageSpace(*db)) all += p + "\n";
            EXPECT_EQ("", all);
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

TEST(PageAllocTest, GrowingRowsGetNewDataPages) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb",
                             "fixtures/quarex_level1_v2003.mdb", "fixtures/quarex_clean_v2010.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        const uint32_t pagesBefore = PageCount(file);
        const std::string count = Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT");
        const int rows = std::stoi(count);
        const std::string petro = LongText(240, 'P');
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set PETRO = '" + petro + "'"));
            EXPECT_EQ(rows, session.Changes());
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_GT(PageCount(file), pagesBefore + uint32_t(rows) / 40) << "rows growing by ~400 bytes need new pages";
        EXPECT_EQ(rows, CountLines(file, "quarex_loc_S3SNDDAT", petro));
        EXPECT_EQ(count, Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT"));
        // The moved rows can be changed and deleted again.
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set ZUSATZ = 'nachher' where locid % 2 = 0"));
            ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat where locid % 5 = 0"));
        }
        EXPECT_EQ("", Problems(file));
        const int left = std::stoi(Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT"));
        EXPECT_EQ(left, CountLines(file, "quarex_loc_S3SNDDAT", petro));
        EXPECT_LT(left, rows);
    }
}

TEST(PageAllocTest, LongMemoValuesOnLongValuePages) {
    struct Step {
        const char* What;
        size_t Length;  // characters of the new memo (UCS-2: two bytes each)
        char Seed;
    } steps[] = {
        {"inline", 200, 'a'},
        {"one long-value row", 1500, 'b'},
        {"a chain over several pages", 6000, 'c'},
        {"a shorter chain replacing the longer one", 2500, 'd'},
        {"a long chain again", 9000, 'e'},
    };
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        const std::string where = " where locid % 7 = 3";
        int rows = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.What);
            const std::string text = LongText(step.Length, step.Seed);
            {
                Session session(file);
                ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set BEMERKUNG = '" + text + "'" + where));
                rows = session.Changes();
                ASSERT_EQ("", session.Execute("update quarex_loc_s3sndreg set MBERICHT = '" + text + "' where locid % 9 = 1"));
            }
            EXPECT_GT(rows, 0);
            EXPECT_EQ("", Problems(file));
            EXPECT_EQ(rows, CountLines(file, "quarex_loc_S3SNDDAT", text));
            // mdbtools reads the whole value back.
            std::string exported = Export(file, "quarex_loc_S3SNDREG");
            EXPECT_NE(std::string::npos, exported.find("\"" + text + "\"")) << step.What;
        }
        // Replacing and deleting give the long-value rows back: the file stops growing.
        const uint32_t pages = PageCount(file);
        for (char seed : {'x', 'y', 'z'}) {
            Session session(file);
            ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set BEMERKUNG = '" + LongText(9000, seed) + "'" + where));
        }
        EXPECT_EQ(pages, PageCount(file));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set BEMERKUNG = NULL where locid % 14 = 3"));
            ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat where locid % 7 = 3"));
            ASSERT_EQ("", session.Execute("update quarex_loc_s3sndreg set MBERICHT = 'kurz' where locid % 9 = 1"));
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ(0, CountLines(file, "quarex_loc_S3SNDDAT", LongText(100, 'z')));
        EXPECT_EQ(Shell("mdb-export '" + file.string() + "' quarex_loc_S3SNDDAT | tail -n +2 | wc -l"),
                  Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT"));
    }
}

TEST(PageAllocTest, DeletedRowsMakeRoomForGrowingRows) {
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        const uint32_t pages = PageCount(file);
        const std::string farbe = LongText(40, 'F');
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat where locid % 3 = 0"));
            ASSERT_EQ(600, session.Changes());
        }
        EXPECT_EQ("", Problems(file));
        {
            // The free-space map now lists the pages the deletes gave room, and only those.
            auto db = jet::Database::Open(file.string(), true);
            auto def = db->Table("quarex_loc_S3SNDDAT");
            const jet::Format& f = db->GetFormat();
            const jet::UsageMap free = jet::UsageMap::Read(db->Channel(), f, def->FreeSpaceMap, def->Name);
            EXPECT_GT(free.Pages().size(), 5u);
            for (uint32_t page : free.Pages()) {
                const uint8_t* p = db->Channel().Page(page);
                EXPECT_GE(uint32_t(p[f.DataFreeSpaceOffset] | (p[f.DataFreeSpaceOffset + 1] << 8)), f.PageSize / 16)
                    << "page " << page;
            }
        }
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set FARBE = '" + farbe + "' where locid % 3 = 1"));
            EXPECT_EQ(600, session.Changes());
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ(pages, PageCount(file)) << "the room of the deleted rows is used";
        EXPECT_EQ(600, CountLines(file, "quarex_loc_S3SNDDAT", farbe));
    }
}

TEST(PageAllocTest, RowsStoredBeforeAColumnExistedTakeTheNewLayout) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("jet-samples/overflowTestV2000.mdb"));
    const std::string before = Export(file, "Table1");
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("update Table1 set data9 = 'neu ' || coalesce(data1, data3, '-')"));
        EXPECT_EQ(7, session.Changes());
        ASSERT_EQ("", session.Execute("update Table1 set data10 = 'zehn' where data1 = 'row1col1'"));
    }
    EXPECT_EQ("", Problems(file));
    const std::string after = Export(file, "Table1");
    for (const char* line : {"\"row1col1\",,,,,,,\"neu row1col1\",\"zehn\"", "\"row2col1\",\"row2col3\",,,,,,\"neu row2col1\",",
                             ",\"row6col2\",\"row6col3\",,,,,\"neu row6col2\",", ",\"row3col3\",,,,,,\"neu row3col3\","})
        EXPECT_NE(std::string::npos, after.find(line)) << line << "\n" << after;
}

TEST(PageAllocTest, InlineUsageMapsTurnIntoReferenceMapsWhenTheFileOutgrowsThem) {
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        std::string table, indexTable;
        const std::vector<std::string> tables = Tables(file);
        std::map<std::string, std::string> before;
        for (const auto& t : tables) before[t] = Export(file, t);
        std::vector<uint32_t> added, indexPages;
        {
            auto db = jet::Database::Open(file.string(), false);
            // A table whose pages are listed inline, and an index with an inline map.
            auto inlineMap = [&](uint32_t pointer, const std::string& name) {
                return jet::UsageMap::Read(db->Channel(), db->GetFormat(), pointer, name).MapKind() ==
                       jet::UsageMap::Kind::Inline;
            };
            std::shared_ptr<const jet::TableDef> def, indexed;
            for (const auto& t : db->TableNames(true)) {
                auto candidate = db->Table(t);
                if (!def && candidate->OwnedPagesMap && inlineMap(candidate->OwnedPagesMap, t)) def = candidate;
                if (!indexed && !candidate->Indexes.empty() && candidate->Indexes.front().UsedPagesMap &&
                    inlineMap(candidate->Indexes.front().UsedPagesMap, t))
                    indexed = candidate;
            }
            ASSERT_TRUE(def) << "no table with an inline usage map";
            ASSERT_TRUE(indexed) << "no index with an inline usage map";
            table = def->Name;
            indexTable = indexed->Name;
            jet::WriteTransaction tx(*db);
            const uint32_t first = tx.PageCount();
            // Far enough that no 512-page window holds the old and the new pages.
            for (int i = 0; i < 600; ++i) added.push_back(jet::AllocateDataPage(tx, *def));
            for (int i = 0; i < 3; ++i)
                indexPages.push_back(jet::AllocateIndexPage(tx, *indexed, indexed->Indexes.front()));
            EXPECT_EQ(std::set<uint32_t>(added.begin(), added.end()).size(), added.size());
            // Plus one map page for each map that became a reference map (pages, free space,
            // index), less the free pages the file had inside (the ACE demo has five).
            EXPECT_LE(first + 603 - 5, tx.PageCount());
            EXPECT_GE(first + 606, tx.PageCount());
            tx.Commit();
        }
        EXPECT_EQ("", Problems(file));
        auto db = jet::Database::Open(file.string(), true);
        auto def = db->Table(table);
        const jet::UsageMap owned = jet::UsageMap::Read(db->Channel(), db->GetFormat(), def->OwnedPagesMap, table);
        EXPECT_EQ(jet::UsageMap::Kind::Reference, owned.MapKind()) << table;
        for (uint32_t page : added)
            EXPECT_TRUE(std::binary_search(owned.Pages().begin(), owned.Pages().end(), page)) << page;
        auto indexed = db->Table(indexTable);
        const jet::UsageMap index =
            jet::UsageMap::Read(db->Channel(), db->GetFormat(), indexed->Indexes.front().UsedPagesMap, indexTable);
        for (uint32_t page : indexPages)
            EXPECT_TRUE(std::find(index.Pages().begin(), index.Pages().end(), page) != index.Pages().end()) << page;
        // Empty pages change nothing a reader sees.
        for (const auto& t : tables) EXPECT_TRUE(before[t] == Export(file, t)) << t;
    }
}

TEST(PageAllocTest, LargeTableRowsMoveOntoNewPages) {
    testsupport::TempDir dir;
    fs::path file = dir.UnpackLargeFixture();
    const uint32_t pages = PageCount(file);
    const std::string petro = LongText(200, 'L');
    int changed = 0;
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set PETRO = '" + petro + "' where recid % 10 = 3"));
        changed = session.Changes();
        ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat where recid % 10 = 4"));
    }
    EXPECT_GT(changed, 10000);
    EXPECT_GT(PageCount(file), pages);
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ(changed, CountLines(file, "quarex_loc_S3SNDDAT", petro));
}

TEST(PageAllocTest, PagesTheDatabaseListsAsFreeAreUsedFirst) {
    // This file keeps the pages of a deleted table, listed free, inside the file.
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_level1_v2003.mdb"));
    const uint32_t pages = PageCount(file);
    const std::string petro = LongText(240, 'R');
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set PETRO = '" + petro + "'"));
        EXPECT_EQ(600, session.Changes());
    }
    EXPECT_EQ("", Problems(file));
    auto db = jet::Database::Open(file.string(), true);
    auto def = db->Table("quarex_loc_s3snddat");
    const jet::UsageMap owned = jet::UsageMap::Read(db->Channel(), db->GetFormat(), def->OwnedPagesMap, def->Name);
    const jet::UsageMap free =
        jet::UsageMap::Read(db->Channel(), db->GetFormat(), db->GetFormat().FreePagesMapPointer, {}, true);
    for (uint32_t page : {15u, 16u}) {
        EXPECT_TRUE(std::binary_search(owned.Pages().begin(), owned.Pages().end(), page)) << page;
        EXPECT_FALSE(std::binary_search(free.Pages().begin(), free.Pages().end(), page)) << page;
    }
    // The file grew by fewer pages than the rows needed.
    const uint32_t added = uint32_t(owned.Pages().size()) - 15;  // the table had 15 data pages
    EXPECT_LT(PageCount(file) - pages, added);
    const std::string count = Shell("mdb-count '" + file.string() + "' quarex_loc_s3snddat");
    EXPECT_EQ(std::stoi(count), CountLines(file, "quarex_loc_s3snddat", petro));
    EXPECT_EQ(Shell("mdb-export '" + file.string() + "' quarex_loc_s3snddat | tail -n +2 | wc -l"), count);
}

TEST(PageAllocTest, AStatementFailingAfterAddingPagesLeavesTheFileAsItWas) {
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        const std::vector<uint8_t> original = Bytes(file);
        Session session(file);
        // The early rows grow onto new pages; a later row's value does not convert.
        std::string error = session.Execute("update quarex_loc_s3snddat set PETRO = '" + LongText(240, 'E') +
                                            "', BEMERKUNG = '" + LongText(5000, 'M') +
                                            "', TEUFE = case when locid > 150 then 'keine Zahl' else TEUFE end");
        EXPECT_NE(std::string::npos, error.find("keine Zahl")) << error;
        EXPECT_TRUE(original == Bytes(file));
        EXPECT_FALSE(fs::exists(fs::path(file.string() + "-journal")));
        EXPECT_EQ("", session.Execute("update quarex_loc_s3snddat set PETRO = 'danach' where locid = 1"));
    }
}

TEST(PageAllocTest, ShortMemosLeaveARowThatWouldNotFitAPage) {
    // Five memos of about 460 characters each are short enough to stay inside
    // the row (under 1024 bytes), together too long for one page.
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("jet-samples/test2V2000.mdb"));
    std::string sql = "update MSP_PROJECTS set ";
    const char* columns[] = {"PROJ_PROP_AUTHOR", "PROJ_PROP_CATEGORY", "PROJ_PROP_COMPANY", "PROJ_PROP_KEYWORDS",
                             "PROJ_PROP_MANAGER"};
    char seed = 'A';
    for (const char* column : columns) sql += std::string(column) + " = '" + LongText(560, seed++) + "', ";
    sql.resize(sql.size() - 2);
    {
        Session session(file);
        ASSERT_EQ("", session.Execute(sql));
        EXPECT_EQ(1, session.Changes());
    }
    EXPECT_EQ("", Problems(file));
    const std::string exported = Export(file, "MSP_PROJECTS");
    for (char c = 'A'; c < seed; ++c) EXPECT_NE(std::string::npos, exported.find("\"" + LongText(560, c) + "\"")) << c;
}

TEST(PageAllocTest, NoPageIsAddedWhenTheFreePageMapIsNotUnderstood) {
    // This file's map of free pages says "reference map" but lists no map pages.
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("jet-samples/testRefGlobalV2000.mdb"));
    const std::vector<uint8_t> original = Bytes(file);
    {
        auto db = jet::Database::Open(file.string(), false);
        jet::WriteTransaction tx(*db);
        try {
            jet::AllocateDataPage(tx, *db->Table("Table1"));
            ADD_FAILURE() << "a page was added";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("map of free pages")) << e.what();
        }
    }
    EXPECT_TRUE(original == Bytes(file));
    Session session(file);
    // Changes that need no new page still work.
    EXPECT_EQ("", session.Execute("update Table1 set C = 7"));
    EXPECT_EQ("", Problems(file));
}

TEST(PageAllocTest, PagesFreedBelowTheFreePageMapsWindowAreListedFree) {
    // The large shared file's map of free pages looks like this; DROP INDEX
    // failed there with "damaged usage map: page 19087 outside the file".
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE INDEX QUAREXGUID ON quarex_loc_s3sndreg (QUAREXGUID)"));
        }
        uint32_t indexRoot = 0;
        {
            auto db = jet::Database::Open(file.string(), true);
            indexRoot = db->Table("quarex_loc_s3sndreg")->FindIndex("QUAREXGUID")->FirstPage;
        }
        const auto [window, width] = MoveFreePageWindowBehindTheFile(file);
        ASSERT_LT(indexRoot, window);
        const std::string rows = Export(file, "quarex_loc_S3SNDREG");
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("DROP INDEX QUAREXGUID ON quarex_loc_s3sndreg"));
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ(rows, Export(file, "quarex_loc_S3SNDREG"));
        auto db = jet::Database::Open(file.string(), true);
        EXPECT_EQ(nullptr, db->Table("quarex_loc_s3sndreg")->FindIndex("QUAREXGUID"));
        const jet::Format& f = db->GetFormat();
        const jet::UsageMap free = jet::UsageMap::Read(db->Channel(), f, f.FreePagesMapPointer, {}, true);
        // Too wide for one window now: the map lists its pages on map pages.
        EXPECT_EQ(jet::UsageMap::Kind::Reference, free.MapKind());
        const std::set<uint32_t> listed(free.Pages().begin(), free.Pages().end());
        EXPECT_TRUE(listed.count(indexRoot)) << indexRoot;
        const uint32_t pages = PageCount(file);
        // The window's pages behind the end of the file stay free; the page
        // added for the map (the window's first) is not listed free.
        ASSERT_LT(window, pages);
        for (uint32_t page = pages; page < window + width; ++page)
            EXPECT_TRUE(listed.count(page)) << page;
        for (uint32_t page = window; page < pages; ++page) EXPECT_FALSE(listed.count(page)) << page;
    }
}
