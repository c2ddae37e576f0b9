// Damaged and odd Access files: every input either reads completely or ends
// in a JetError that names the file (and page/table where known); never a
// crash, a hang or another exception. Covers the regression corpus of fuzz
// findings in tests/jet/corpus/ and damage made from the sample files here.
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/TableReader.h"
#include "jet/Verify.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using jet::Database;
using jet::JetError;
using testsupport::SharedFile;
using testsupport::TempDir;

namespace {

enum class Outcome { Read, Error };

struct ReadResult {
    Outcome Result = Outcome::Read;
    std::string Message;  // the JetError text when Result == Error
    size_t Tables = 0;    // tables read to the end
    size_t TableErrors = 0;
};

// Opens the file and reads the catalogue, every definition and every value,
// the way the fuzz target does. Errors of single tables are counted and the
// next table is read; other exceptions escape and fail the test.
ReadResult ReadEverything(const fs::path& path) {
    ReadResult result;
    std::unique_ptr<Database> db;
    try {
        db = Database::Open(path.string(), true);
    } catch (const JetError& error) {
        result.Result = Outcome::Error;
        result.Message = error.what();
        return result;
    }
    for (const std::string& name : db->TableNames(true)) {
        try {
            auto reader = db->OpenReader(name);
            while (reader->Next())
                for (const jet::Value& value : reader->Values()) (void)value.ToString();
            ++result.Tables;
        } catch (const JetError& error) {
            ++result.TableErrors;
            if (result.Message.empty()) result.Message = error.what();
        }
    }
    return result;
}

std::vector<uint8_t> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Save(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path CorpusDir() { return fs::path(SW_SOURCE_DIR) / "tests" / "jet" / "corpus"; }

}  // namespace

// Every fuzz finding kept as a regression: a clean read or a JetError that
// names the file.
TEST(RobustnessTest, RegressionCorpusReadsOrFailsCleanly) {
    ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        ReadResult result;
        ASSERT_NO_THROW(result = ReadEverything(entry.path()));
        if (result.Result == Outcome::Error) {
            EXPECT_NE(result.Message.find(entry.path().string()), std::string::npos) << result.Message;
        }
        // The consistency checker walks indexes and page maps the reader
        // never touches: it reports or refuses, and never crashes.
        try {
            const jet::VerifyReport report = jet::VerifyDatabase(entry.path().string());
            if (result.Result == Outcome::Error || result.TableErrors > 0) {
                EXPECT_FALSE(report.Ok());
            }
        } catch (const JetError& error) {
            EXPECT_NE(std::string(error.what()).find(entry.path().string()), std::string::npos) << error.what();
        }
    }
    EXPECT_GT(files, 0u);
}

// Files that are no Access database at all: a clear error on open.
TEST(RobustnessTest, NonDatabaseFilesAreRefusedOnOpen) {
    TempDir temp;
    const std::vector<uint8_t> sample = Load(SharedFile("jet-samples/testV1997.mdb"));
    const std::string text = "Name;Wert\nSchacht 1;12,5\n";
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"empty.mdb", {}},
        {"zeros.mdb", std::vector<uint8_t>(64 * 1024, 0)},
        {"text.mdb", std::vector<uint8_t>(text.begin(), text.end())},
        {"header_only.mdb", std::vector<uint8_t>(sample.begin(), sample.begin() + 100)},
        {"one_page.mdb", std::vector<uint8_t>(sample.begin(), sample.begin() + 2048)},
        {"ones.mdb", std::vector<uint8_t>(8192, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = temp.path() / c.Name;
        Save(path, c.Bytes);
        ReadResult result;
        ASSERT_NO_THROW(result = ReadEverything(path));
        EXPECT_EQ(result.Result, Outcome::Error);
        EXPECT_NE(result.Message.find(path.string()), std::string::npos) << result.Message;
    }
}

// A real file cut at many places: opening or reading fails cleanly (or the
// tables still present read), and the file on disk is unchanged.
TEST(RobustnessTest, TruncatedSampleFilesFailCleanlyAndStayUnchanged) {
    TempDir temp;
    for (const char* sample : {"jet-samples/testV1997.mdb", "jet-samples/overflowTestV2000.mdb",
                               "jet-samples/delColTestV2007.accdb"}) {
        const std::vector<uint8_t> bytes = Load(SharedFile(sample));
        for (double fraction : {0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999}) {
            const size_t cut = size_t(double(bytes.size()) * fraction);
            SCOPED_TRACE(std::string(sample) + " cut at " + std::to_string(cut));
            const fs::path path = temp.path() / "cut.mdb";
            const std::vector<uint8_t> image(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            Save(path, image);
            ReadResult result;
            ASSERT_NO_THROW(result = ReadEverything(path));
            if (!result.Message.empty()) {
                EXPECT_NE(result.Message.find(path.string()), std::string::npos) << result.Message;
            }
            EXPECT_EQ(Load(path), image);
        }
    }
}

// Bytes overwritten at spots across the file (a deterministic scatter): never
// a crash, each error names the file.
TEST(RobustnessTest, ScatteredDamageFailsCleanly) {
    TempDir temp;
    const std::vector<uint8_t> bytes = Load(SharedFile("jet-samples/test2V2000.mdb"));
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> image = bytes;
        for (int hit = 0; hit < 16; ++hit) image[(next() >> 8) % image.size()] = uint8_t(next() >> 16);
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path path = temp.path() / "damaged.mdb";
        Save(path, image);
        ReadResult result;
        ASSERT_NO_THROW(result = ReadEverything(path));
        if (!result.Message.empty()) {
            EXPECT_NE(result.Message.find(path.string()), std::string::npos) << result.Message;
        }
    }
}

// A read-only file (no write permission) opens and reads; a path with blanks,
// umlauts and ';' works like any other.
TEST(RobustnessTest, ReadOnlyFileAndOddPathRead) {
    TempDir temp;
    const fs::path odd = temp.path() / "Schächte; Übersicht 2024";
    fs::create_directories(odd);
    const fs::path path = temp.Copy(SharedFile("jet-samples/testV2000.mdb"), "Daten (Kopie).mdb");
    const fs::path target = odd / "Grüße; Test.mdb";
    fs::rename(path, target);
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const std::vector<uint8_t> before = Load(target);
    ReadResult result;
    ASSERT_NO_THROW(result = ReadEverything(target));
    EXPECT_EQ(result.Result, Outcome::Read) << result.Message;
    EXPECT_EQ(result.TableErrors, 0u) << result.Message;
    EXPECT_GT(result.Tables, 0u);
    EXPECT_EQ(Load(target), before);
    ::chmod(target.c_str(), 0644);
}

// Opening a read-only file for writing is refused with an error naming it.
TEST(RobustnessTest, ReadOnlyFileRefusesWriteOpen) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    TempDir temp;
    const fs::path path = temp.Copy(SharedFile("jet-samples/testV1997.mdb"), "schreibgeschützt.mdb");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    try {
        Database::Open(path.string(), false);
        ADD_FAILURE() << "opened a read-only file for writing";
    } catch (const JetError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    ::chmod(path.c_str(), 0644);
}
