// Access files through the connection layer when the file or its path is
// unusual: a path with blanks, umlauts and ";" (quoted in the connection
// string) opens; a damaged or foreign file gives EGeneralDBError naming the
// file, leaves the file unchanged, and the same TGeneralDB opens the next
// database normally.
#include "GeneralDBTestSupport.h"

#include "common/StringList.h"
#include "generaldb/ADOAccessProvider.h"
#include "generaldb/GeneralDBError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace gdbtest;
namespace fs = std::filesystem;

namespace {

std::string LoadBytes(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SaveBytes(const fs::path& APath, const std::string& ABytes)
{
    std::ofstream out(APath, std::ios::binary | std::ios::trunc);
    out.write(ABytes.data(), std::streamsize(ABytes.size()));
}

QString PathText(const fs::path& APath) { return QString::fromStdString(APath.string()); }

// A Data Source value in double quotes (a quote inside doubled).
QString JetConnection(const fs::path& AFile)
{
    QString path = PathText(AFile);
    path.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\";Persist Security Info=False").arg(path);
}

}  // namespace

TEST(AccessRobustness, PathWithBlanksUmlautsAndSemicolonOpens)
{
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "Schächte; Übersicht 2024";
    fs::create_directories(folder);
    const fs::path file = folder / "Grüße; Daten (Kopie).mdb";
    fs::copy_file(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), file);
    const std::string before = LoadBytes(file);

    TGeneralDB db;
    db.DBOpen(JetConnection(file));
    ASSERT_TRUE(db.Connected());
    TStringList tables;
    db.TABLE_GetList(&tables);
    EXPECT_GE(tables.IndexOf(QStringLiteral("quarex_loc_locreg")), 0);
    ASSERT_TRUE(db.QUERY_Open(QStringLiteral("SELECT COUNT(*) FROM quarex_loc_locreg")));
    EXPECT_EQ(db.Query()->Fields(0)->AsInteger(), 231);
    db.DBClose();
    EXPECT_EQ(LoadBytes(file), before);
}

TEST(AccessRobustness, DamagedFilesFailCleanlyAndTheConnectionStaysUsable)
{
    testsupport::TempDir dir;
    const std::string sample = LoadBytes(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"leer.mdb", std::string()},
        {"nullen.mdb", std::string(64 * 1024, '\0')},
        {"text umbenannt.mdb", std::string("Schacht;Tiefe\nS1;12,5\n")},
        {"abgeschnitten 1 Seite.mdb", sample.substr(0, 4096)},
        {"nur Kopf.mdb", sample.substr(0, 200)},
    };
    const fs::path good = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "gut.mdb");
    TGeneralDB db;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = dir.path() / c.Name;
        SaveBytes(file, c.Bytes);
        try {
            db.DBOpen(JetConnection(file));
            ADD_FAILURE() << "a damaged file opened";
        } catch (const EGeneralDBError& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Name))) << error.Message().toStdString();
        }
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(LoadBytes(file), c.Bytes);

        db.DBOpen(JetConnection(good));
        ASSERT_TRUE(db.Connected());
        ASSERT_TRUE(db.QUERY_Open(QStringLiteral("SELECT COUNT(*) FROM quarex_loc_locreg")));
        EXPECT_EQ(db.Query()->Fields(0)->AsInteger(), 231);
        db.DBClose();
    }
}

TEST(AccessRobustness, MissingFileNamesThePath)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "gibt es nicht; Ä.mdb";
    TGeneralDB db;
    try {
        db.DBOpen(JetConnection(file));
        ADD_FAILURE() << "a missing file opened";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("gibt es nicht; Ä.mdb"))) << error.Message().toStdString();
    }
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(fs::exists(file));
}
