// The writing maintenance operations on copies of the shared Access files:
// GUIDs for rows without one and replacing a field value, checked after the
// file was closed and opened again.
#include "ReaderSources.h"

#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "jet/Database.h"
#include "jet/SpaceCheck.h"
#include "jet/Verify.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/QuarexDB.h"

#include <gtest/gtest.h>

#include <QSet>

#include <filesystem>
#include <vector>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

class MaintenanceAccessWriteTest : public ::testing::TestWithParam<TReaderSource> {
protected:
    void SetUp() override
    {
        GlobalCancel = false;
        Connection = GetParam().Prepare(Dir);
        DB.OpenDB(Connection, QString());
    }
    void TearDown() override { DB.DBClose(); }
    void Reopen()
    {
        DB.DBClose();
        DB.OpenDB(Connection, QString());
    }
    int Scalar(const QString& AStatement)
    {
        DB.QUERY_Open(AStatement);
        const int n = DB.Query()->Fields(0)->AsInteger();
        DB.QUERY_Close();
        return n;
    }

    testsupport::TempDir Dir;
    QString Connection;
    TQuarexDB DB;
};

TEST_P(MaintenanceAccessWriteTest, FilledGuidsAreThereAfterReopening)
{
    struct TCase {
        const char* Table;
        int Typ;
    };
    // GWAUSBAU's pages in the demo files have no room left for the longer
    // rows: they move onto pages the engine adds to the file.
    const std::vector<TCase> cases = {TCase{"GWSTAMM", 1}, TCase{"GWAUSBAU", 3}};
    for (const TCase& c : cases) {
        const QString table = S("quarex_loc_") + S(c.Table);
        const int rows = Scalar(S("SELECT COUNT(*) FROM %1").arg(table));
        TStringList list;
        ASSERT_GT(DB.GetEmptyGuids(S(c.Table), c.Typ, &list), 0) << c.Table;
        DB.FillEmptyGuids(S(c.Table), c.Typ, &list);
        Reopen();
        EXPECT_EQ(DB.GetEmptyGuids(S(c.Table), c.Typ, &list), 0) << c.Table;
        TStringList guids;
        DB.FIELD_GetList(S("SELECT QUAREXGUID FROM %1").arg(table), &guids);
        const QStringList all = guids.ToStringList();
        EXPECT_EQ(all.size(), rows) << c.Table;
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), rows) << c.Table << ": one GUID per row";
    }
    // The engine's own checks find nothing wrong with the file.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.path())) {
        const std::string file = entry.path().string();
        if (!file.ends_with(".mdb") && !file.ends_with(".accdb")) continue;
        ++checked;
        const jet::VerifyReport report = jet::VerifyDatabase(file);
        EXPECT_TRUE(report.Ok()) << file << ": " << (report.Problems.empty() ? "" : report.Problems.front());
        auto db = jet::Database::Open(file, true);
        const std::vector<std::string> problems = jet::CheckPageSpace(*db);
        EXPECT_TRUE(problems.empty()) << file << ": " << (problems.empty() ? "" : problems.front());
    }
    EXPECT_EQ(1, checked);
}

TEST_P(MaintenanceAccessWriteTest, FieldUpdateWithAnApostropheAfterReopening)
{
    // ZWECK carries no index; the new value has the old one's length, so
    // every row keeps its size.
    const int gw = Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='GW'"));
    ASSERT_GT(gw, 0);
    const int rows = Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG"));
    DB.FieldUpdate(S("S3SNDREG"), S("ZWECK"), S("GW"), S("G'"));
    Reopen();
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='GW'")), 0);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='G'''")), gw);
    DB.FieldUpdate(S("S3SNDREG"), S("ZWECK"), S("G'"), S("Gä"));
    Reopen();
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='G'''")), 0);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ZWECK='Gä'")), gw);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM quarex_loc_S3SNDREG")), rows);
}

INSTANTIATE_TEST_SUITE_P(Files, MaintenanceAccessWriteTest, ::testing::ValuesIn(AccessReaderSources()),
                         [](const auto& AInfo) { return AInfo.param.Name; });

}  // namespace
