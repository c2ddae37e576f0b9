// The consistency checker on every shared Access file, and the index page
// codec against the stored pages: every index page of every file (Access 97
// ones included) decodes into entries that encode back to exactly the stored
// bytes.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/PageChannel.h"
#include "jet/Verify.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

}  // namespace

TEST(VerifyTest, EverySharedFilePasses) {
    auto files = testsupport::SharedAccessFiles();
    ASSERT_GT(files.size(), 20u);
    for (const auto& file : files) {
        jet::VerifyReport report;
        try {
            report = jet::VerifyDatabase(file.string());
        } catch (const std::exception& e) {
            // Files the engine refuses to open at all (encrypted ones) are not ours to check.
            SUCCEED() << file << ": " << e.what();
            continue;
        }
        std::string all;
        for (const auto& p : report.Problems) all += p + "\n";
        EXPECT_TRUE(report.Ok()) << file << "\n" << all;
        EXPECT_GT(report.TablesChecked, 0) << file;
    }
}

// Access 97 files have their indexes checked too (tree, entries, every key
// against its row), descending ones included.
TEST(VerifyTest, Access97IndexesAreChecked) {
    struct Case {
        const char* File;
        int Tables;
        int Indexes;
    };
    const Case cases[] = {
        {"compIndexTestV1997.mdb", 7, 9},  // a descending Long index over an intermediate page
        {"indexTestV1997.mdb", 10, 17},
        {"testIndexCodesV1997.mdb", 38, 71},  // every character, descending text, compound indexes
        {"testV1997.mdb", 10, 18},
    };
    for (const auto& c : cases) {
        auto report = jet::VerifyDatabase(testsupport::SharedFile(std::string("jet-samples/") + c.File).string());
        std::string all;
        for (const auto& p : report.Problems) all += p + "\n";
        EXPECT_TRUE(report.Ok()) << c.File << "\n" << all;
        EXPECT_EQ(c.Tables, report.TablesChecked) << c.File;
        EXPECT_EQ(c.Indexes, report.IndexesChecked) << c.File;
    }
}

TEST(VerifyTest, IndexPagesEncodeBackToTheirStoredBytes) {
    size_t pages = 0;
    for (const auto& file : testsupport::SharedAccessFiles()) {
        std::unique_ptr<jet::Database> db;
        try {
            db = jet::Database::Open(file.string());
        } catch (const std::exception&) {
            continue;
        }
        const jet::Format& f = db->GetFormat();
        for (const auto& name : db->TableNames(true)) {
            auto def = db->Table(name);
            for (const jet::IndexDef* index : jet::PhysicalIndexes(*def)) {
                jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, f, file.string(), name,
                               [&](const jet::IndexPage& page, int) {
                                   const uint8_t* stored = db->Channel().Page(page.Number);
                                   std::vector<uint8_t> copy(stored, stored + f.PageSize);
                                   jet::EncodeIndexPage(page, copy.data(), f, file.string(), name);
                                   uint32_t used = f.PageSize - (stored[2] | (stored[3] << 8));
                                   size_t diff = 0;
                                   while (diff < used && copy[diff] == stored[diff]) ++diff;
                                   EXPECT_EQ(used, diff)
                                       << "entries " << page.Entries.size() << " prefix " << page.PrefixLength << " "
                                       << file << " table " << name << " index " << index->Name << " page "
                                       << page.Number;
                                   ++pages;
                               });
            }
        }
    }
    EXPECT_GT(pages, 50u);
}

// A key that no longer matches its row (the stored number changed on the
// index page only) is found, naming the index.
TEST(VerifyTest, KeyNotMatchingItsRowIsReported) {
    testsupport::TempDir temp;
    fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    uint32_t page = 0;
    {
        auto db = jet::Database::Open(file.string());
        page = db->Table("quarex_loc_S3SNDREG")->FindIndex("PrimaryKey")->FirstPage;
        const uint8_t* bytes = db->Channel().Page(page);
        const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(db->GetFormat());
        jet::IndexPage decoded = jet::DecodeIndexPage(bytes, page, db->GetFormat(), file.string(), "t");
        ASSERT_TRUE(decoded.Leaf);
        // First entry, stored in full: flag, "P1" text key, flag, LOCID 1 (last key byte 0x01).
        ASSERT_EQ(0x01, bytes[layout.EntriesOffset + 9]);
    }
    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(page) * 4096 + 0x1E0 + 9);
        out.put(char(0x00));  // LOCID 0: still the lowest entry, but not the row's value
    }
    auto report = jet::VerifyDatabase(file.string());
    std::string all;
    for (const auto& p : report.Problems) all += p + "\n";
    EXPECT_NE(std::string::npos, all.find("index 'PrimaryKey'")) << all;
    EXPECT_NE(std::string::npos, all.find("does not match the row's values")) << all;
}

// A journal left beside the file by an interrupted write is reported with
// what the next open for writing does with it; checking leaves it and the
// file alone.
TEST(VerifyTest, PendingJournalIsReported) {
    struct Case {
        const char* Kind;
        std::function<void(const fs::path& file)> Leave;
        const char* Expected;
    } cases[] = {
        {"complete",
         [](const fs::path& file) {
             auto db = jet::Database::Open(file.string(), false);
             jet::WriteTransaction tx(*db);
             for (uint32_t page : {3u, 5u}) tx.Modify(page)[100] ^= 0xFF;
             EXPECT_THROW(tx.Commit([](size_t) { throw std::runtime_error("simulated crash"); }), std::runtime_error);
         },
         "the next open for writing rolls the interrupted write back"},
        {"incomplete",
         [](const fs::path& file) { std::ofstream(jet::JournalPath(file.string())) << "SWJETJOURNAL0001 torn"; },
         "had not changed the file yet"},
        {"fifo", [](const fs::path& file) { ASSERT_EQ(0, ::mkfifo(jet::JournalPath(file.string()).c_str(), 0600)); },
         "is no regular file"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir temp;
        const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        c.Leave(file);
        std::ifstream in(file, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto report = jet::VerifyDatabase(file.string());
        std::string all;
        for (const auto& p : report.Problems) all += p + "\n";
        EXPECT_NE(std::string::npos, all.find(jet::JournalPath(file.string()))) << c.Kind << ": " << all;
        EXPECT_NE(std::string::npos, all.find(c.Expected)) << c.Kind << ": " << all;
        std::ifstream again(file, std::ios::binary);
        EXPECT_EQ(before, std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>())) << c.Kind;
        EXPECT_TRUE(fs::exists(fs::symlink_status(jet::JournalPath(file.string())))) << c.Kind;
    }
}

// An index page whose previous, next or tail page is the page itself is
// reported (other readers loop or overflow their stack on it).
TEST(VerifyTest, IndexPageNamingItselfIsReported) {
    struct Case {
        const char* Field;
        uint32_t jet::IndexPageFormat::*Offset;
    } cases[] = {
        {"previous", &jet::IndexPageFormat::PrevPageOffset},
        {"next", &jet::IndexPageFormat::NextPageOffset},
        {"tail", &jet::IndexPageFormat::TailPageOffset},
    };
    for (const auto& c : cases) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        uint32_t page = 0, offset = 0;
        {
            auto db = jet::Database::Open(file.string());
            page = db->Table("quarex_loc_S3SNDREG")->FindIndex("PrimaryKey")->FirstPage;
            offset = jet::IndexPageFormatFor(db->GetFormat()).*c.Offset;
        }
        {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(std::streamoff(page) * 4096 + offset);
            const char bytes[4] = {char(page), char(page >> 8), char(page >> 16), char(page >> 24)};
            out.write(bytes, 4);
        }
        auto report = jet::VerifyDatabase(file.string());
        std::string all;
        for (const auto& p : report.Problems) all += p + "\n";
        EXPECT_NE(std::string::npos, all.find("index 'PrimaryKey': page " + std::to_string(page) + " names itself as its " +
                                              c.Field + " page"))
            << c.Field << ": " << all;
        // A write through the damaged index ends (done or refused) instead of following the page round.
        writetest::Session session(file);
        (void)session.Execute("delete from quarex_loc_S3SNDREG where LOCID = 1");
    }
}

// A chain of intermediate pages deeper than any real tree ends the walk with
// an error instead of recursing on.
TEST(VerifyTest, IndexWalkStopsAtAnImpossibleDepth) {
    const jet::Format& f = jet::FormatFor(jet::FormatVersion::Jet4);
    constexpr uint32_t Depth = 2000;
    std::vector<std::vector<uint8_t>> pages(Depth + 2, std::vector<uint8_t>(f.PageSize, 0));
    for (uint32_t n = 1; n <= Depth + 1; ++n) {
        jet::IndexPage page;
        page.Number = n;
        page.Leaf = n > Depth;
        page.Tail = page.Leaf ? 0 : n + 1;
        jet::EncodeIndexPage(page, pages[n].data(), f, "chain", "t");
    }
    struct Source {
        static const uint8_t* Page(void* context, uint32_t n) {
            return (*static_cast<std::vector<std::vector<uint8_t>>*>(context))[n].data();
        }
    };
    int deepest = 0;
    try {
        jet::WalkIndex(Source::Page, &pages, 1, f, "chain", "t",
                       [&](const jet::IndexPage&, int depth) { deepest = std::max(deepest, depth); });
        ADD_FAILURE() << "walked " << deepest << " levels deep";
    } catch (const jet::JetError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("too deep")) << e.what();
    }
    EXPECT_LT(deepest, 100);
}

// Access now and then records a row count that differs from the rows a table
// holds (3 recorded, 4 stored): a warning, not damage; the next insert or
// delete counts the live rows and records the right number.
TEST(VerifyTest, WrongRecordedRowCountWarnsAndAWriteSetsItRight) {
    struct Case {
        const char* Statement;
        uint32_t Recorded;  // afterwards
    };
    const Case cases[] = {
        {"INSERT INTO Table1 (id, otherfk1, otherfk2) VALUES (8, 2, 13)", 5},
        {"DELETE FROM Table1 WHERE id = 3", 3},
    };
    for (const char* sample : {"jet-samples/indexTestV2000.mdb", "jet-samples/indexTestV2007.accdb"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sample) + ": " + c.Statement);
            testsupport::TempDir temp;
            fs::path file = temp.Copy(testsupport::SharedFile(sample));
            std::streamoff at = 0;
            {
                auto db = jet::Database::Open(file.string());
                ASSERT_EQ(4u, db->Table("Table1")->RowCount);
                at = std::streamoff(db->Table("Table1")->DefinitionPage) * db->PageSize() +
                     db->GetFormat().TdefRowCountOffset;
            }
            {
                std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
                out.seekp(at);
                out.put(char(3));
            }
            auto report = jet::VerifyDatabase(file.string());
            EXPECT_TRUE(report.Ok());
            ASSERT_EQ(1u, report.Warnings.size());
            EXPECT_EQ("table 'Table1': row count 3 recorded, 4 live rows", report.Warnings[0]);
            {
                writetest::Session session(file);
                ASSERT_EQ("", session.Execute(c.Statement));
            }
            EXPECT_EQ("", writetest::Problems(file));
            EXPECT_EQ(c.Recorded, jet::Database::Open(file.string())->Table("Table1")->RowCount);
        }
    }
}
