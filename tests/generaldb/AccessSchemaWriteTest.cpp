// The data layer's schema changes and row writes on copies of Access files:
// tables made by TABLE_PrepareTable keep the rows written into them through
// closing and reopening (the file really changed), transactions sent as
// BEGIN / COMMIT / ROLLBACK span statements, and statements that only SQLite's
// own catalogue could keep fail instead of reporting success.
#include "GeneralDBTestSupport.h"

#include "common/StringList.h"
#include "generaldb/GeneralDBError.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Both connection strings take the copied file's path at %1. The transaction test uses only the
// first entry.
const struct {
    const char* File;
    const char* Connection;
} Sources[] = {
    {"fixtures/quarex_demo_v2000.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False"},
    {"fixtures/quarex_demo_v2007.accdb", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Persist Security Info=False"},
};

// The table the test prepares: IDENT is the field the collection insert numbers, and it is the
// only one created with a nonzero last argument. Ergebnis is a 255-character text and Anzahl a
// number.
std::unique_ptr<TDBO_TableStructure> ErgebnisStructure()
{
    auto entries = new TDBO_TableStructureEntries;
    entries->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("IDENT"), u'N', 10, 0, 1));
    entries->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Ergebnis"), u'C', 255, 0, 0));
    entries->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Anzahl"), u'N', 10, 0, 0));
    return std::make_unique<TDBO_TableStructure>(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), 0, 1, 0,
                                                 QString(), entries);
}

// Reads the whole file as bytes; an unreadable file gives an empty vector. Comparing two reads
// shows whether the file on disk changed.
std::vector<char> FileBytes(const fs::path& AFile)
{
    std::ifstream in(AFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each result row as one string, its columns joined by '|'.
QStringList Rows(TGeneralDB& ADB, const QString& ASQL)
{
    TStringList list;
    ADB.FIELD_GetList(ASQL, QStringLiteral("|"), &list);
    return list.ToStringList();
}

}  // namespace

// The fault this guards against: the table lived only in the engine's
// in-memory catalogue, its rows "succeeded" and were gone after reopening.
TEST(AccessSchemaWrites, PreparedTableKeepsItsRowsAfterReopening)
{
    for (const auto& source : Sources) {
        SCOPED_TRACE(source.File);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source.File));
        const QString connection = QString::fromLatin1(source.Connection).arg(QString::fromStdString(file.string()));
        const std::vector<char> before = FileBytes(file);
        const auto structure = ErgebnisStructure();
        TGeneralDB db;
        db.DBOpen(connection);
        // Creates the table in the copied file, and the next line checks that it can be found.
        db.TABLE_PrepareTable(QStringLiteral("Ergebnis"), structure.get());
        ASSERT_TRUE(db.TABLE_Exist(QStringLiteral("Ergebnis")));
        TCollection_BasicObjects collection(QStringLiteral("Ergebnisse"));
        for (const char* text : {"c", "a", "b"}) {
            auto* object = new TKUO_BasicObj(QStringLiteral("Ergebnis"), structure->Structure());
            object->SetPropertyByName(QStringLiteral("Ergebnis"), QString::fromUtf8(text));
            collection.Insert(object);
        }
        // The three objects carry no IDENT, so the insert numbers them 1, 2, 3 in insertion order:
        // "c" gets 1, "a" 2, "b" 3.
        db.QUERY_InsertObjectCollection(QStringLiteral("Ergebnis"), &collection);
        TStringList csv;
        // Only IDENT and Ergebnis are given. The spaces around "10 ; grün" must not survive, since
        // the row reads back as "10|grün".
        csv.AddStrings(QStringList{QStringLiteral("IDENT;Ergebnis"), QStringLiteral("10 ; grün")});
        db.TABLE_InsertCSV(QStringLiteral("Ergebnis"), &csv);
        db.DBClose();
        // After closing, the file's bytes must differ from the copy's original, so the table and
        // rows reached the file itself.
        EXPECT_NE(before, FileBytes(file));

        db.DBOpen(connection);
        EXPECT_TRUE(db.TABLE_Exist(QStringLiteral("Ergebnis")));
        EXPECT_EQ(Rows(db, QStringLiteral("SELECT IDENT, Ergebnis FROM Ergebnis ORDER BY IDENT")),
                  (QStringList{"1|c", "2|a", "3|b", "10|grün"}));
        // 10 is the highest identity, that of the CSV row, not the count of rows.
        EXPECT_EQ(db.TABLE_GetLastIdent(QStringLiteral("Ergebnis"), QStringLiteral("IDENT")), 10);
        // A unique index on the identities, then the same identity twice is refused.
        db.QUERY_ExecSQL(QStringLiteral("CREATE UNIQUE INDEX eindeutig ON Ergebnis (IDENT)"));
        // Identity 3 already exists, so the new unique index must refuse it.
        EXPECT_THROW(db.QUERY_ExecSQL(QStringLiteral("INSERT INTO Ergebnis (IDENT) VALUES (3)")), EGeneralDBError);
        TStringList fields;
        fields.Add(QStringLiteral("Anzahl"));
        // Removing Anzahl must leave the table in place for the drop that follows.
        db.TABLE_DropFields(QStringLiteral("Ergebnis"), &fields);
        EXPECT_FALSE(db.TABLE_FieldExists(QStringLiteral("Ergebnis"), QStringLiteral("Anzahl")));
        db.TABLE_DropTable(QStringLiteral("Ergebnis"));
        EXPECT_FALSE(db.TABLE_Exist(QStringLiteral("Ergebnis")));
        db.DBClose();
        db.DBOpen(connection);
        // After reopening, the dropped table must stay gone, so the drop reached the file as well.
        EXPECT_FALSE(db.TABLE_Exist(QStringLiteral("Ergebnis")));
        db.DBClose();
    }
}

TEST(AccessSchemaWrites, TransactionStatementsSpanStatements)
{
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(Sources[0].File));
    const QString connection = QString::fromLatin1(Sources[0].Connection).arg(QString::fromStdString(file.string()));
    const std::vector<char> before = FileBytes(file);
    TGeneralDB db;
    db.DBOpen(connection);
    // BEGIN sent as plain SQL must open a transaction that spans the next statements.
    db.QUERY_ExecSQL(QStringLiteral("BEGIN"));
    // The form without the COLUMN keyword is accepted here too.
    db.QUERY_ExecSQL(QStringLiteral("ALTER TABLE quarex_loc_s3sndreg DROP MBERICHT"));
    db.QUERY_ExecSQL(QStringLiteral("UPDATE quarex_sys_loctypes SET gen_name='neu' WHERE gen_desc='ABDBSEP3'"));
    // Inside the open transaction the column is already gone for this connection.
    EXPECT_FALSE(db.TABLE_FieldExists(QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("MBERICHT")));
    db.QUERY_ExecSQL(QStringLiteral("ROLLBACK"));
    // ROLLBACK undoes both the schema change and the update.
    EXPECT_TRUE(db.TABLE_FieldExists(QStringLiteral("quarex_loc_s3sndreg"), QStringLiteral("MBERICHT")));
    // Identical bytes show that the rolled-back changes never reached the file.
    EXPECT_EQ(before, FileBytes(file));
    // Nothing is kept beside the file: a view would live only in memory.
    EXPECT_THROW(db.QUERY_ExecSQL(QStringLiteral("CREATE VIEW v AS SELECT 1")), EGeneralDBError);
    db.DBClose();
    // Closing must not write anything either: the file stays byte for byte as copied.
    EXPECT_EQ(before, FileBytes(file));
}
