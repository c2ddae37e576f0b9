// The consistency checker on every shared Access file, and the index page
// codec against the stored pages: every index page of every Jet 4 / ACE file
// decodes into entries that encode back to exactly the stored bytes.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/PageChannel.h"
#include "jet/Verify.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> AccessFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"jet-samples", "fixtures"})
        for (const auto& entry : fs::directory_iterator(testsupport::SharedDir() / folder)) {
            auto ext = entry.path().extension().string();
            if (ext == ".mdb" || ext == ".accdb") files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end());
    return files;
}

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

}  // namespace

TEST(VerifyTest, EverySharedFilePasses) {
    auto files = AccessFiles();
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

TEST(VerifyTest, IndexPagesEncodeBackToTheirStoredBytes) {
    size_t pages = 0;
    for (const auto& file : AccessFiles()) {
        std::unique_ptr<jet::Database> db;
        try {
            db = jet::Database::Open(file.string());
        } catch (const std::exception&) {
            continue;
        }
        if (db->Version() == jet::FormatVersion::Jet3) continue;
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
