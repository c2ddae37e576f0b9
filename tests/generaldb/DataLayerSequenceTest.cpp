// The data layer's one sequence of table, insert and identity operations
// (DataLayerSequence.h) on an SQLite file, on copies of Access files (Jet 4
// and ACE) and on new Access files the engine made; the PostgreSQL suite runs
// the same sequence. Files the engine wrote are read back by mdbtools and
// checked by schichtwart-cli verify.
#include "GeneralDBTestSupport.h"
#include "generaldb/ADOAccessProvider.h"
#include "generaldb/DataLayerSequence.h"
#include "jet/Database.h"
#include "jet/SpaceCheck.h"
#include "jet/Verify.h"
#include "support/CliRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace gdbtest;
namespace fs = std::filesystem;

namespace {

struct TSequenceTarget {
    const char* Name;
    TSequenceDatabase Database;
    const char* Fixture;     // copied into the temporary folder; empty: a new file (NewFile names it)
    const char* Connection;  // %1: the file
    const char* NewFile = "";  // a new, empty Access file made by the engine
};

const TSequenceTarget kTargets[] = {
    {"SQLite", TSequenceDatabase::SQLite, "", "Provider=SQLite;Data Source=%1"},
    {"AccessJet4", TSequenceDatabase::Access, "fixtures/quarex_demo_v2000.mdb",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False"},
    {"AccessACE", TSequenceDatabase::Access, "fixtures/quarex_demo_v2007.accdb",
     "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Persist Security Info=False"},
    {"Access2003", TSequenceDatabase::Access, "fixtures/quarex_level1_v2003.mdb",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False"},
    {"Access2010", TSequenceDatabase::Access, "fixtures/quarex_clean_v2010.accdb",
     "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Persist Security Info=False"},
    {"NewJet4", TSequenceDatabase::Access, "", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1", "new.mdb"},
    {"NewACE", TSequenceDatabase::Access, "", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1", "new.accdb"},
};

std::string Quoted(const fs::path& AFile) { return "'" + AFile.string() + "'"; }

class DataLayerSequenceTest : public ::testing::TestWithParam<TSequenceTarget> {};

}  // namespace

TEST_P(DataLayerSequenceTest, SameResultsOnEveryDatabase)
{
    const TSequenceTarget& target = GetParam();
    testsupport::TempDir dir;
    fs::path file;
    if (*target.Fixture)
        file = dir.Copy(testsupport::SharedFile(target.Fixture));
    else if (*target.NewFile)
        file = dir.path() / target.NewFile;
    else
        file = NewSQLiteFile(dir);
    const QString connection = QString::fromLatin1(target.Connection).arg(QString::fromStdString(file.string()));
    if (*target.NewFile) CreateAccessDatabase(connection);

    // On Access files the engine's checks run between the statements: every
    // statement leaves the file consistent, not only the last one.
    QStringList problems;
    int checks = 0;
    int bulk = 0;
    const auto check = [&](const QString& AStatement) {
        if (AStatement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return;  // reads change nothing
        // Of the bulk table's many inserts every 25th is enough.
        if (AStatement.startsWith(QLatin1String("INSERT INTO Serie")) && ++bulk % 25 != 0)
            return;
        ++checks;
        const jet::VerifyReport report = jet::VerifyDatabase(file.string());
        for (const std::string& p : report.Problems)
            problems << QString::fromStdString(p);
        auto db = jet::Database::Open(file.string(), true);
        for (const std::string& p : jet::CheckPageSpace(*db))
            problems << QString::fromStdString(p);
    };
    const TSequenceOutcome outcome =
        RunDataLayerSequence(connection, target.Database == TSequenceDatabase::Access ? std::function<void(const QString&)>(check) : nullptr);
    EXPECT_EQ(outcome, ExpectedSequenceOutcome(target.Database));
    EXPECT_EQ(problems, QStringList());

    if (target.Database != TSequenceDatabase::Access)
        return;
    EXPECT_GT(checks, 40);
    EXPECT_EQ(testsupport::ShellOutput("mdb-count " + Quoted(file) + " Serie"), "150\n");
    // What the engine wrote, read by others: mdbtools and the consistency check.
    EXPECT_EQ(testsupport::ShellOutput("mdb-count " + Quoted(file) + " Messung"), std::to_string(outcome.Rows.size()) + "\n");
    const std::string exported = testsupport::ShellOutput("mdb-export -T '%Y-%m-%d %H:%M:%S' " + Quoted(file) + " Messung");
    EXPECT_EQ(exported.substr(0, exported.find('\n')), "IDENT,NAME,WERT,ANZ,DATUM,ZEIT,NOTIZ");
    for (const char* piece : {"1,\"c\",1.25,3,\"2015-02-01 00:00:00\",\"2015-02-01 13:05:09\",\"Schicht Ton; Schicht",
                              "11,\"Grün\",0,0,\"2016-03-05 12:30:00\",,\n", "\"Zeile 1\nZeile 2\"", "\n30,\"kopie\",,,,,\n"})
        EXPECT_NE(exported.find(piece), std::string::npos) << piece << "\n" << exported;
    EXPECT_NE(testsupport::ShellOutput("mdb-tables -1 " + Quoted(file)).find("Messung\n"), std::string::npos);
    EXPECT_EQ(testsupport::ShellOutput("mdb-tables -1 " + Quoted(file)).find("Quelle\n"), std::string::npos);
    // mdbtools prints indexes only in the form of other databases.
    const std::string schema = testsupport::ShellOutput("mdb-schema --indexes -T Messung " + Quoted(file) + " mysql");
    for (const char* index : {"ADD INDEX `Messung_I1` (`IDENT`);", "ADD UNIQUE INDEX `Messung_I2` (`NAME`);"})
        EXPECT_NE(schema.find(index), std::string::npos) << index << "\n" << schema;
    const testsupport::TRun verify = testsupport::RunCli({QStringLiteral("verify"), QString::fromStdString(file.string())});
    EXPECT_EQ(verify.Exit, 0) << verify.Out.toStdString() << verify.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, DataLayerSequenceTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TSequenceTarget>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });
