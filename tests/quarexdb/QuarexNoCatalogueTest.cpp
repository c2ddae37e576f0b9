// A database without the Quarex catalogue: the reader's open says so in
// German, naming the file and the missing system tables, and the same reader
// object then opens a Quarex database as usual.
#include "quarexdb/QuarexDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include "objects/Collection_BasicObjects.h"

namespace {

QString Jet(const std::filesystem::path& AFile)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(QString::fromStdString(AFile.string()));
}

}  // namespace

TEST(QuarexNoCatalogue, TheOpenSaysItIsNoQuarexDatabase)
{
    testsupport::TempDir dir;
    const auto other = dir.Copy(testsupport::SharedFile("jet-samples/testV2000.mdb"));
    const auto quarex = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    TQuarexDB db;
    try {
        db.OpenDB(Jet(other), QString());
        ADD_FAILURE() << "opened a database without the Quarex catalogue";
    } catch (const EGeneralDBError& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Die Datenbank \"" + other.string() +
                      "\" ist keine Quarex-Datenbank: ihr fehlen die Systemtabellen locprmgr und quarex_sys_loctypes.");
    }
    db.OpenDB(Jet(quarex), QString());
    db.GetLocTypes();
    EXPECT_EQ(db.Objekttypen()->Count(), 4);
    db.DBClose();
}
