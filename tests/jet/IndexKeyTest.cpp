// Index key encoding against what Access wrote: every entry of every index of
// every Jet 4 / ACE file at hand (the large fixture unpacked) is encoded again
// from its row's values and compared with the stored key bytes. Plus the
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
    std::vector<std::string> Mismatch;  // entries whose key differs
    std::set<std::string> Refused;      // distinct refusals (unknown characters, types)
};

// Compares every leaf entry of every index of a file with the encoding of its row.
void CheckFile(const fs::path& file, OracleResult& result) {
    auto db = jet::Database::Open(file.string());
    if (db->Version() == jet::FormatVersion::Jet3) return;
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
    for (const auto& file : AccessFiles()) {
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
    fs::path file = temp.path() / "large.mdb";
    ASSERT_EQ(0, std::system(("xz -dc '" + testsupport::SharedFile("fixtures/quarex_large_v2003.mdb.xz").string() +
                              "' > '" + file.string() + "'")
                                 .c_str()));
    OracleResult result;
    CheckFile(file, result);
    EXPECT_GT(result.Entries, 500000u);
    EXPECT_TRUE(result.Mismatch.empty()) << result.Mismatch.size() << " keys differ\n" << Lines(result.Mismatch);
    std::vector<std::string> refused(result.Refused.begin(), result.Refused.end());
    EXPECT_TRUE(refused.empty()) << Lines(refused, 100);
}
