// The Access providers end to end: a Quarex database file (copied to a
// temporary folder) opened through the connection strings the window builds,
// read through TGeneralDB.
#include "GeneralDBTestSupport.h"

#include "common/StringList.h"
#include "generaldb/ADOAccessProvider.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace gdbtest;

namespace {

// File is relative to the shared test files, and ConnectionFormat takes the copied path at %1.
struct TCase {
    const char* File;
    const char* ConnectionFormat;
};

const TCase GCases[] = {
    {"fixtures/quarex_demo_v2000.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False"},
    {"fixtures/quarex_demo_v2007.accdb", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1"},
};

}  // namespace

TEST(AccessProvider, ReadsAQuarexDatabase)
{
    // One pass per provider, each on its own fixture file.
    for (const TCase& c : GCases) {
        SCOPED_TRACE(c.File);
        testsupport::TempDir dir;
        // Working on a copy in a temporary folder leaves the shared fixture untouched by whatever
        // opening the file writes.
        const auto file = dir.Copy(testsupport::SharedFile(c.File));
        TGeneralDB db;
        db.DBOpen(QString::fromUtf8(c.ConnectionFormat).arg(QString::fromStdString(file.string())));
        ASSERT_TRUE(db.Connected());

        TStringList tables;
        db.TABLE_GetList(&tables);
        EXPECT_GE(tables.IndexOf(QStringLiteral("quarex_sys_loctypes")), 0);
        EXPECT_GE(tables.IndexOf(QStringLiteral("quarex_loc_S3SNDREG")), 0);
        // Tables whose names start with MSys, in any case, must be left out of the list.
        for (const QString& name : tables.ToStringList())
            EXPECT_FALSE(name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)) << name.toStdString();

        EXPECT_TRUE(db.TABLE_Exist(QStringLiteral("quarex_loc_locreg")));
        EXPECT_FALSE(db.TABLE_Exist(QStringLiteral("quarex_loc_gibtsnicht")));
        // The field is asked in lower case, so the lookup must ignore letter case.
        EXPECT_TRUE(db.TABLE_FieldExists(QStringLiteral("quarex_loc_S3SNDREG"), QStringLiteral("mbericht")));

        ASSERT_TRUE(db.QUERY_Open(QStringLiteral("SELECT COUNT(*) FROM quarex_loc_locreg")));
        // 231 is the number of rows the fixture's table holds.
        EXPECT_EQ(db.Query()->Fields(0)->AsInteger(), 231);

        // The table, column list and condition form; it must return true and leave exactly one row
        // open.
        ASSERT_TRUE(db.QUERY_Open(QStringLiteral("quarex_loc_S3SNDREG"), QStringLiteral("*"), QStringLiteral("LOCID=1"),
                                  QString()));
        EXPECT_EQ(db.Query()->RecordCount(), 1);
        EXPECT_EQ(db.Query()->FieldByName(QStringLiteral("sname"))->AsString(), QStringLiteral("B 1000'a"));
        TField* date = db.Query()->FieldByName(QStringLiteral("BOHRDATUM"));
        EXPECT_EQ(date->DataType(), ftDateTime);
        const Variant value = date->Value();
        // The value must arrive as a QDateTime, not as text or a number, for the date parts to be
        // checked.
        ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
        EXPECT_EQ(value.toDateTime().date().month(), 6);
        EXPECT_EQ(value.toDateTime().date().day(), 11);
        db.QUERY_Close();

        // A quoted value with an apostrophe and a parameter reach the engine intact.
        EXPECT_EQ(db.QUERY_CountContent(QStringLiteral("quarex_loc_S3SNDREG"), QStringLiteral("SNAME"),
                                        QStringLiteral("B 1000'a")),
                  1);
        // Closing must also clear Connected, which the next line checks.
        db.DBClose();
        EXPECT_FALSE(db.Connected());
    }
}
