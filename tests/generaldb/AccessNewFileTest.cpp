// New Access files through the data layer: CreateAccessDatabase makes the file
// the connection string names (Jet provider: Access 2000 .mdb, ACE provider:
// Access 2007 .accdb), TGeneralDB then creates tables and rows in it that a
// second connection reads back; existing files and other providers are refused.
#include "GeneralDBTestSupport.h"

#include "common/StringList.h"
#include "generaldb/ADOAccessProvider.h"
#include "generaldb/GeneralDBError.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace gdbtest;

namespace {

// The error text of creating the file, empty when it was made.
QString CreateError(const QString& AConnection)
{
    try {
        CreateAccessDatabase(AConnection);
    } catch (const EGeneralDBError& e) {
        return e.Message();
    }
    return {};
}

}  // namespace

TEST(AccessNewFile, TablesAndRowsInANewFileThroughTheDataLayer)
{
    const struct {
        const char* Name;
        const char* ConnectionFormat;
        const char* Signature;
    } cases[] = {
        {"neu.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False", "Standard Jet DB"},
        {"neu.accdb", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1", "Standard ACE DB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir dir;
        const QString path = QString::fromStdString((dir.path() / c.Name).string());
        const QString connection = QString::fromUtf8(c.ConnectionFormat).arg(path);
        CreateAccessDatabase(connection);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(19).mid(4), QByteArray(c.Signature));
        file.close();
        {
            TGeneralDB db;
            db.DBOpen(connection);
            TStringList tables;
            db.TABLE_GetList(&tables);
            EXPECT_EQ(tables.Count(), 0);
            db.QUERY_ExecSQL(QStringLiteral("CREATE TABLE Orte (Id INTEGER PRIMARY KEY, Name VARCHAR(30))"));
            db.QUERY_ExecSQL(QStringLiteral("INSERT INTO Orte (Id, Name) VALUES (1, 'Süd'), (2, 'Nord')"));
            db.DBClose();
        }
        TGeneralDB db;
        db.DBOpen(connection);
        EXPECT_TRUE(db.TABLE_Exist(QStringLiteral("orte")));
        ASSERT_TRUE(db.QUERY_Open(QStringLiteral("SELECT Name FROM Orte ORDER BY Id")));
        EXPECT_EQ(db.Query()->RecordCount(), 2);
        EXPECT_EQ(db.Query()->Fields(0)->AsString(), QStringLiteral("Süd"));
        db.QUERY_Close();
        db.DBClose();

        // The file is there now: a second creation is refused and leaves it alone.
        const QString error = CreateError(connection);
        EXPECT_TRUE(error.contains(QStringLiteral("konnte nicht angelegt werden"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("exists already"))) << error.toStdString();
    }
    testsupport::TempDir dir;
    const QString other = QStringLiteral("Provider=SQLite;Data Source=") +
                          QString::fromStdString((dir.path() / "x.mdb").string());
    EXPECT_TRUE(CreateError(other).contains(QStringLiteral("Access-Provider")));
    EXPECT_TRUE(CreateError(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0"))
                    .contains(QStringLiteral("Data Source")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir.path() / "x.mdb").string())));
}
