// The maintenance operations on indexed columns of copies of the shared Access
// files: FieldUpdate on S3SNDREG.SNAME (indexed) with umlauts and an
// apostrophe, FillEmptyGuids where QUAREXGUID carries an index (the large
// fixture). After each, the file is opened again and the engine's consistency
// checker (every index key against its row) finds nothing; values whose index
// codes are unknown are refused and leave the file as it was.
#include "ReaderSources.h"

#include "common/StringList.h"
#include "common/String_Extended.h"
#include "generaldb/GeneralDB.h"
#include "jet/Verify.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/QuarexDB.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Joins every problem the engine's consistency checker reports, one per line; an empty result
// means it found nothing, and comparing against "" prints all of them when a test fails.
std::string Problems(const std::filesystem::path& AFile)
{
    auto report = jet::VerifyDatabase(AFile.string());
    std::string all;
    for (const auto& p : report.Problems)
        all += p + "\n";
    return all;
}

// Reads the whole file in binary, so a refused update can be checked to have left every byte as it
// was.
std::vector<char> Bytes(const std::filesystem::path& AFile)
{
    std::ifstream in(AFile, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Chooses the provider by the exact extension: ".accdb" gets the ACE 12.0 provider, and anything
// else, such as ".mdb", gets the Jet 4.0 one.
QString Connection(const std::filesystem::path& AFile)
{
    return (AFile.extension() == ".accdb" ? S("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
                                          : S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")) +
           QString::fromStdString(AFile.string());
}

class IndexedUpdateTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A cancel flag left set by an earlier test is cleared before anything runs.
        GlobalCancel = false;
        // The shared file is copied into this test's own temporary directory, and File then names
        // that copy, so every write lands on the copy.
        PrepareAccessCopy(Dir, GetParam());
        File = Dir.path() / GetParam();
        DB.OpenDB(Connection(File), QString());
    }
    void TearDown() override { DB.DBClose(); }
    // Closing and opening again makes the following checks run on the file as it was written, not
    // on the connection that wrote it.
    void Reopen()
    {
        DB.DBClose();
        DB.OpenDB(Connection(File), QString());
    }
    // Returns the first field of the first row as an integer, which suits COUNT(*) statements, and
    // closes the query again.
    int Scalar(const QString& AStatement)
    {
        DB.QUERY_Open(AStatement);
        const int n = DB.Query()->Fields(0)->AsInteger();
        DB.QUERY_Close();
        return n;
    }

    testsupport::TempDir Dir;
    std::filesystem::path File;
    TQuarexDB DB;
};

TEST_P(IndexedUpdateTest, FieldUpdateOnTheIndexedName)
{
    const int rows = Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG"));
    ASSERT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE SNAME='B 1001'")), 1);
    struct TCase {
        const char* Old;
        const char* New;
    };
    // The cases run in order and build on one another: the second renames what the first wrote,
    // two of them carry an apostrophe, and the last gives B 1002 the name of an existing row, so
    // that B 1003 then names two rows.
    const std::vector<TCase> cases = {{"B 1001", "Bärwald Süd"},
                                      {"Bärwald Süd", "Ötzi's Quelle"},
                                      {"B 1000'a", "Zwischenahn-Öl"},
                                      {"B 1004", "Weißenfels"},
                                      {"B 1002", "B 1003"}};  // a second row with that name: the index is not unique
    for (const TCase& c : cases) {
        DB.FieldUpdate(S("S3SNDREG"), S("SNAME"), S(c.Old), S(c.New));
        Reopen();
        // Old and new values go into the statement through QuoteText, because two of them carry an
        // apostrophe.
        EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE SNAME=%1").arg(QuoteText(S(c.Old)))), 0)
            << c.New;
        // The check is at least one rather than exactly one, because after the last case two rows
        // carry B 1003.
        EXPECT_GE(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE SNAME=%1").arg(QuoteText(S(c.New)))), 1)
            << c.New;
        // The checker runs after every single rename, so a bad index entry shows up at the case
        // that made it.
        EXPECT_EQ("", Problems(File)) << c.New;
    }
    // The two rows are the original B 1003 and the renamed B 1002; the unchanged row count shows
    // that no row was added or lost.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE SNAME='B 1003'")), 2);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG")), rows);
}

TEST_P(IndexedUpdateTest, UnknownIndexCodesAreRefusedAndNothingChanges)
{
    // The database is closed first so that the bytes come from the file on disk, then opened again
    // for the update.
    DB.DBClose();
    const auto before = Bytes(File);
    DB.OpenDB(Connection(File), QString());
    try {
        DB.FieldUpdate(S("S3SNDREG"), S("SNAME"), S("B 1001"), S("Liège \u0627"));  // Arabic: in no code table
        // This line is reached only if FieldUpdate returned normally.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(S("not supported yet"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(S("SNAME"))) << e.Message().toStdString();
    }
    DB.DBClose();
    // The database is closed again before the comparison, so a single changed byte in the file
    // fails the test.
    EXPECT_TRUE(before == Bytes(File));
    // The database is opened once more so that TearDown's DBClose has an open database to close.
    DB.OpenDB(Connection(File), QString());
}

INSTANTIATE_TEST_SUITE_P(Files, IndexedUpdateTest,
                         ::testing::Values("quarex_demo_v2000.mdb", "quarex_demo_v2007.accdb",
                                           "quarex_level1_v2003.mdb"),
                         [](const auto& AInfo) {
                             // Test names may hold only letters, digits and underscores, so
                             // "quarex_demo_v2000.mdb" becomes "quarex_demo_v2000_mdb".
                             std::string name = AInfo.param;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(IndexedUpdateLargeTest, FillEmptyGuidsIntoTheIndexedGuidColumn)
{
    GlobalCancel = false;
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.UnpackLargeFixture("quarex_large_v2003.mdb");
    TQuarexDB db;
    db.OpenDB(Connection(file), QString());
    TStringList list;
    const int empty = db.GetEmptyGuids(S("S3SNDREG"), 1, &list);
    // More than 150 empty rows are needed so that some are still empty after the trimmed fill.
    ASSERT_GT(empty, 150);
    // A hundred and fifty rows keep the run short; each one is a statement of its own.
    while (list.Count() > 150)
        list.Delete(list.Count() - 1);
    db.FillEmptyGuids(S("S3SNDREG"), 1, &list);
    db.DBClose();
    db.OpenDB(Connection(file), QString());
    TStringList still;
    // Only the 150 listed rows were filled; with 400 empty rows, for example, 250 remain after
    // reopening.
    EXPECT_EQ(db.GetEmptyGuids(S("S3SNDREG"), 1, &still), empty - 150);
    TStringList guids;
    db.FIELD_GetList(S("SELECT QUAREXGUID FROM quarex_loc_S3SNDREG WHERE QUAREXGUID IS NOT NULL"), &guids);
    const QStringList all = guids.ToStringList();
    // A set drops duplicates, so equal sizes mean that each non-null GUID occurs in only one row.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << "one GUID per row";
    db.DBClose();
    // The database is closed first so that the checker reads the finished file.
    EXPECT_EQ("", Problems(file));
}

}  // namespace
