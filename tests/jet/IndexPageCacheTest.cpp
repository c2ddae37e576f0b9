// The decoded index pages a transaction keeps change nothing that is written:
// the same statements (inserts that split leaves and intermediate pages,
// updates that move entries, deletes that empty leaves, refused duplicates,
// rolled back statements and transactions) on copies of the shared files give
// byte-identical files with the pages kept, with every kept page checked
// against its bytes on use, and with every page decoded afresh on each visit.
#include "jet/IndexPageCache.h"

#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/PageChannel.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using writetest::Bytes;
using writetest::Problems;
using writetest::Session;

namespace {

// Sets the mode for one scope; the engine's own mode afterwards.
class CacheMode {
public:
    explicit CacheMode(jet::IndexPageCacheMode mode) { jet::SetIndexPageCacheMode(mode); }
    ~CacheMode() { jet::SetIndexPageCacheMode(jet::IndexPageCacheMode::On); }
};

// A statement and whether the engine must accept it.
struct Step {
    std::string Sql;
    bool Succeeds = true;
};

// Rows a..b of a table with a primary key, a long indexed text (few entries
// per page, so the trees grow intermediate levels) and a unique index.
std::string Rows(int from, int to) {
    return "INSERT INTO t (id, name, code, val) WITH RECURSIVE c(x) AS (SELECT " + std::to_string(from) +
           " UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(to) +
           ") SELECT x, printf('%05d Hannover Langenhagen Nord Bohrung Pegel Aufschluss Zwischenahner Meer', "
           "x * 7919 % 100003), 'K' || x, x * 0.5 FROM c";
}

// Made once before the runs (the catalogue records the time a table is made).
const std::vector<Step> NewTable = {
    {"CREATE TABLE t (id LONG NOT NULL PRIMARY KEY, name TEXT(120), code TEXT(20), val DOUBLE)"},
    {"CREATE INDEX t_name ON t (name)"},
    {"CREATE UNIQUE INDEX t_code ON t (code)"},
};

const std::vector<Step> NewTableSteps = {
    {Rows(1, 1500)},
    {"BEGIN"},
    {Rows(1501, 2500)},
    {"INSERT INTO t (id, name, code) VALUES (5000, 'Doppelt', 'K7')", false},  // code taken
    {"INSERT INTO t (id, name, code) VALUES (5001, 'Zuletzt', 'K5001')"},
    // Fails at its 61st row, after pages of every index have changed.
    {"INSERT INTO t (id, name, code) SELECT id + 20000, 'Neu ' || name, 'D' || (id % 60) FROM t", false},
    {Rows(2501, 2600)},
    {"UPDATE t SET name = 'A ' || name WHERE id % 7 = 0"},
    {"UPDATE t SET code = 'K' || (id + 10000) WHERE id % 5 = 0"},
    {"UPDATE t SET code = 'K8' WHERE id = 9", false},  // code taken
    {"DELETE FROM t WHERE id BETWEEN 300 AND 900"},
    {"COMMIT"},
    {"BEGIN"},
    {Rows(3000, 3400)},
    {"DELETE FROM t WHERE id % 3 = 0"},
    {"ROLLBACK"},
    {"BEGIN"},
    {"DELETE FROM t WHERE id % 2 = 0"},
    {Rows(2601, 2900)},
    {"UPDATE t SET name = 'Z ' || id WHERE id > 2700"},
    {"COMMIT"},
    {"DELETE FROM t WHERE id > 1000"},
    {Rows(6000, 6300)},
};

// Names that grow and shrink in an index of a table the file already has.
const std::vector<Step> ExistingTableSteps = {
    {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'Bohrung ' || LOCID || ' Hannover Langenhagen Nord' WHERE LOCID % 2 = 0"},
    {"UPDATE quarex_loc_S3SNDREG SET SNAME = 'B ' || (1000 + LOCID)"},
};

// Access 97: entries of three indexed tables move and go.
const std::vector<Step> Jet3Steps = {
    {"UPDATE Table1 SET data = 'x' || data WHERE data IS NOT NULL AND data NOT LIKE '% '"},
    {"UPDATE Table1_desc SET data = 'Ü' || data || 'b' WHERE data IS NOT NULL"},
    {"DELETE FROM Table11 WHERE id % 3 = 0"},
    {"UPDATE Table11 SET data = data || 'é' WHERE data NOT GLOB '*[0-9]*'"},
};

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

// Levels below the root of an index (0: the root is a leaf).
int Depth(const fs::path& file, const std::string& table, const std::string& index) {
    auto db = jet::Database::Open(file.string());
    int depth = 0;
    jet::WalkIndex(PageOf, &db->Channel(), db->Table(table)->FindIndex(index)->FirstPage, db->GetFormat(),
                   file.string(), table, [&](const jet::IndexPage&, int d) { depth = std::max(depth, d); });
    return depth;
}

struct Case {
    const char* File;
    const std::vector<Step>* Setup;  // run once, before the copies are made
    const std::vector<Step>* Steps;  // run on each copy
};

void Execute(const fs::path& file, const std::vector<Step>& steps, const std::string& label) {
    Session session(file);
    for (const Step& step : steps) {
        const std::string error = session.Execute(step.Sql);
        if (step.Succeeds) EXPECT_EQ("", error) << label << ": " << step.Sql;
        else EXPECT_NE("", error) << label << ": " << step.Sql;
    }
}

// The file after the steps ran on a fresh copy of `start` in the given mode.
std::vector<uint8_t> RunSteps(const fs::path& start, const Case& c, jet::IndexPageCacheMode mode,
                              const std::string& label) {
    CacheMode scope(mode);
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(start);
    Execute(file, *c.Steps, label);
    EXPECT_EQ("", Problems(file)) << label;
    if (c.Steps == &NewTableSteps) {
        EXPECT_EQ(2, Depth(file, "t", "t_name")) << label << ": root, intermediate, leaves";
    }
    return Bytes(file);
}

// Where two files differ: their sizes and the first differing offsets.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", offsets";
    int shown = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()) && shown < 8; ++i)
        if (a[i] != b[i]) {
            text += " " + std::to_string(i);
            ++shown;
        }
    return text;
}

}  // namespace

TEST(IndexPageCacheTest, KeptPagesWriteTheSameBytesAsPagesDecodedOnEveryVisit) {
    const std::vector<Step> none;
    const std::vector<Case> cases = {
        {"fixtures/quarex_demo_v2000.mdb", &NewTable, &NewTableSteps},
        {"fixtures/quarex_demo_v2007.accdb", &NewTable, &NewTableSteps},
        {"fixtures/quarex_demo_v2000.mdb", &none, &ExistingTableSteps},
        {"jet-samples/testIndexCodesV1997.mdb", &none, &Jet3Steps},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.File) + " (" + std::to_string(c.Steps->size()) + " steps)";
        testsupport::TempDir temp;
        const fs::path start = temp.Copy(testsupport::SharedFile(c.File));
        Execute(start, *c.Setup, label + ", setup");
        const std::vector<uint8_t> original = Bytes(start);
        const std::vector<uint8_t> decoded =
            RunSteps(start, c, jet::IndexPageCacheMode::Off, label + ", decoded afresh");
        const std::vector<uint8_t> kept = RunSteps(start, c, jet::IndexPageCacheMode::On, label + ", kept");
        const std::vector<uint8_t> checked = RunSteps(start, c, jet::IndexPageCacheMode::Checked, label + ", checked");
        EXPECT_NE(original, decoded) << label << ": the steps changed nothing";
        EXPECT_TRUE(decoded == kept) << label << ": kept pages wrote other bytes: " << Differences(decoded, kept);
        EXPECT_TRUE(decoded == checked) << label << ": checked pages wrote other bytes: "
                                        << Differences(decoded, checked);
    }
}

// The cache itself: a page taken for a change leaves it (and is copied only
// while someone else still holds it); when full, leaves go before the pages
// above them.
TEST(IndexPageCacheTest, TakenPagesLeaveAndLeavesGoFirstWhenFull) {
    jet::IndexPageCache cache;
    auto page = [](uint32_t number, bool leaf) {
        auto p = std::make_shared<jet::IndexPage>();
        p->Number = number;
        p->Leaf = leaf;
        p->Entries = {{1, 2, 3, 4, 5}};
        return p;
    };
    cache.Put(page(7, false));
    std::shared_ptr<jet::IndexPage> held = cache.Find(7);
    std::shared_ptr<jet::IndexPage> other = held;  // a second holder, as a reader of the same page
    jet::IndexPage& changed = jet::TakeForChange(cache, held);
    EXPECT_EQ(nullptr, cache.Find(7));
    EXPECT_NE(other.get(), &changed) << "a page someone else holds is copied";
    changed.Entries.clear();
    EXPECT_EQ(1u, other->Entries.size());
    other.reset();
    cache.Put(held);
    jet::IndexPage* before = held.get();
    EXPECT_EQ(before, &jet::TakeForChange(cache, held)) << "the only holder changes the page itself";
    EXPECT_EQ(nullptr, cache.Find(7));

    for (uint32_t n = 1; n <= 10; ++n) cache.Put(page(n, false));
    for (uint32_t n = 100; n < 3100; ++n) cache.Put(page(n, true));
    size_t kept = 0;
    for (uint32_t n = 1; n <= 10; ++n) kept += cache.Find(n) != nullptr;
    EXPECT_EQ(10u, kept) << "intermediate pages stay when the leaves make the cache full";
    EXPECT_LT(cache.Size(), 3000u) << "leaves went";
    EXPECT_NE(nullptr, cache.Find(3099)) << "the newest leaf stays";
}

// Measuring a page after one insert compares only the new entry; it must give
// what measuring every entry gives, whichever entry comes in where.
TEST(IndexPageCacheTest, MeasuringAfterAnInsertAgreesWithMeasuringTheWholePage) {
    using Entry = std::vector<uint8_t>;
    struct Row {
        const char* What;
        uint32_t Prefix;  // the page's prefix length before the insert
        Entry Added;
        size_t Slot;
    };
    // Entries sharing 3 bytes, as decoded from a page storing prefix length 3.
    const std::vector<Entry> entries = {{7, 1, 2, 3, 0, 0, 1, 1}, {7, 1, 2, 5, 0, 0, 1, 2}, {7, 1, 2, 9, 0, 0, 1, 3}};
    const std::vector<Row> rows = {
        {"shares the prefix, in the middle", 3, {7, 1, 2, 4, 0, 0, 2, 1}, 1},
        {"shares the prefix, at the end", 3, {7, 1, 2, 10, 0, 0, 2, 1}, 3},
        {"shares less, at the end", 3, {7, 1, 9, 0, 0, 2, 1}, 3},
        {"shares nothing, at the end", 3, {8, 0, 0, 2, 1}, 3},
        {"new first entry", 3, {6, 0, 0, 2, 1}, 0},
        {"shorter than the prefix", 3, {7, 1}, 3},
        {"page kept a shorter prefix than its entries share", 1, {7, 1, 2, 4, 0, 0, 2, 1}, 1},
        {"page without a prefix", 0, {7, 1, 2, 4, 0, 0, 2, 1}, 1},
    };
    for (jet::FormatVersion version : {jet::FormatVersion::Jet3, jet::FormatVersion::Jet4}) {
        const jet::Format& format = jet::FormatFor(version);
        for (const Row& row : rows) {
            jet::IndexPage page;
            page.Number = 5;
            page.PrefixLength = row.Prefix;
            page.Entries = entries;
            page.Entries.insert(page.Entries.begin() + long(row.Slot), row.Added);
            const jet::IndexPageSpace quick = jet::MeasureIndexPageAfterInsert(page, row.Slot, format);
            const jet::IndexPageSpace full = jet::MeasureIndexPage(page, format);
            EXPECT_EQ(full.Prefix, quick.Prefix) << row.What;
            EXPECT_EQ(full.End, quick.End) << row.What;
        }
    }
}
