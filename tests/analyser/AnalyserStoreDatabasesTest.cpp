// The analyser store operations (AnalyserStoreSequence.h) with the store in an
// SQLite file and in copies of Access files (Jet 4 and ACE): the same tables,
// indexes and rows, kept through closing and reopening; the PostgreSQL suite
// runs the same. The Access copies are read back by mdbtools and checked by
// schichtwart-cli verify.
#include "analyser/AnalyserStoreSequence.h"
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

struct TStoreTarget {
    const char* Name;
    const char* Fixture;     // copied into the temporary folder; empty: a new SQLite file
    const char* Connection;  // %1: the file
};

const TStoreTarget kStores[] = {
    {"SQLite", "", "Provider=SQLite;Data Source=%1"},
    {"AccessJet4", "fixtures/quarex_demo_v2000.mdb",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False"},
    {"AccessACE", "fixtures/quarex_demo_v2007.accdb",
     "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Persist Security Info=False"},
};

class AnalyserStoreDatabasesTest : public ::testing::TestWithParam<TStoreTarget> {};

}  // namespace

TEST_P(AnalyserStoreDatabasesTest, OpenAndReportKeepTheirTablesAndRows)
{
    const TStoreTarget& target = GetParam();
    testsupport::TempDir dir;
    fs::path store = dir.path() / "store.sqlite";
    if (*target.Fixture)
        store = dir.Copy(testsupport::SharedFile(target.Fixture), "store" + fs::path(target.Fixture).extension().string());
    else
        std::ofstream(store).close();  // an empty file is an empty SQLite database
    const QString connection = QString::fromLatin1(target.Connection).arg(QString::fromStdString(store.string()));

    const analysertest::TStoreOutcome outcome =
        analysertest::RunAnalyserStoreSequence(connection, QString::fromStdString((dir.path() / "geo.sqlite").string()));
    EXPECT_EQ(outcome, analysertest::ExpectedStoreOutcome(false));

    if (!*target.Fixture)
        return;
    // What the engine wrote, read by others: mdbtools and the consistency check.
    const std::string file = "'" + store.string() + "'";
    EXPECT_EQ(testsupport::ShellOutput("mdb-count " + file + " _Datenbank"), "2\n");
    EXPECT_EQ(testsupport::ShellOutput("mdb-count " + file + " Objektarten"), std::to_string(outcome.ReportRows.size()) + "\n");
    EXPECT_EQ(testsupport::ShellOutput("mdb-count " + file + " Ergebnis"), "0\n");
    const std::string exported = testsupport::ShellOutput("mdb-export " + file + " _Datenbank");
    EXPECT_EQ(exported, "IDENT,DBConnect,SVZTable,DBOwner,DBName\n2,\"zwei.mdb\",,,\"Zwei\"\n1,\"eins.mdb\",,,\"Eins\"\n");
    // mdbtools prints indexes only in the form of other databases.
    const std::string schema = testsupport::ShellOutput("mdb-schema --indexes " + file + " mysql");
    for (const char* index : {"ALTER TABLE `_Datenbank` ADD INDEX `_Datenbank_I1` (`IDENT`);",
                              "ALTER TABLE `Ergebnis` ADD INDEX `Ergebnis_I1` (`IDENT`);",
                              "ALTER TABLE `Objektarten` ADD INDEX `Objektarten_I1` (`gen_desc`);"})
        EXPECT_NE(schema.find(index), std::string::npos) << index;
    const testsupport::TRun verify = testsupport::RunCli({S("verify"), QString::fromStdString(store.string())});
    EXPECT_EQ(verify.Exit, 0) << verify.Out.toStdString() << verify.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, AnalyserStoreDatabasesTest, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<TStoreTarget>& AInfo) { return std::string(AInfo.param.Name); });
