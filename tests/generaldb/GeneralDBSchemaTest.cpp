// TGeneralDB schema changes: the statements sent for a table structure, the
// errors they swallow or pass on, and the table-name cache they keep.
#include "GeneralDBTestSupport.h"
#include "TableStructureSpec.h"

#include "common/StringList.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

using namespace gdbtest;

namespace {

// The structure of the result table: IDENT (identity with index), Ergebnis, Anzahl.
std::unique_ptr<TDBO_TableStructure> Ergebnis()
{
    // The last number of each field entry is the index option; here only IDENT carries 1, which
    // yields a plain, non-unique index on IDENT.
    return Structure(QStringLiteral("Ergebnis"),
                     {{"IDENT", u'N', 10, 0, 1}, {"Ergebnis", u'C', 255, 0, 0}, {"Anzahl", u'N', 10, 0, 0}});
}

// Returns the column names TABLE_GetFields reports, in table order and in the letter case the
// table stores them, as a QStringList that compares directly.
QStringList Columns(TOpenDB& ADB, const QString& ATable)
{
    TStringList list;
    ADB.DB.TABLE_GetFields(ATable, &list);
    return list.ToStringList();
}

}  // namespace

// Each case creates a one-column table T and compares the first direct statement with the expected
// type text: N up to size 4 (0 included) gives SMALLINT, 5 to 10 gives INTEGER, and above 10 or
// with decimals gives FLOAT; C gives VARCHAR of its size; type letters are case-sensitive, so
// lowercase c falls to UNKNOWN FIELDTYPE.
TEST(GeneralDBSchema, ColumnTypeTexts)
{
    struct TCase {
        char16_t Type;
        int Size;
        int Decimals;
        const char* Expected;
    };
    const TCase cases[] = {
        {u'N', 4, 0, "SMALLINT"},  {u'N', 0, 0, "SMALLINT"},   {u'N', 5, 0, "INTEGER"},
        {u'N', 10, 0, "INTEGER"},  {u'N', 11, 0, "FLOAT"},     {u'N', 3, 2, "FLOAT"},
        {u'C', 16, 0, "VARCHAR(16)"}, {u'B', 0, 0, "IMAGE"},   {u'M', 0, 0, "MEMO"},
        {u'D', 0, 0, "DATE"},      {u'S', 0, 0, "DATETIME"},   {u'X', 0, 0, "UNKNOWN FIELDTYPE"},
        {u'c', 16, 0, "UNKNOWN FIELDTYPE"},
    };
    TOpenDB db;
    for (const TCase& c : cases) {
        // Clearing per case makes first() this case's CREATE rather than a statement from an
        // earlier case.
        db.Trace->Clear();
        const auto structure = Structure(QStringLiteral("T"), {{"F", c.Type, c.Size, c.Decimals, 0}});
        db.DB.TABLE_CreateTable(QStringLiteral("T"), structure.get());
        // Dropping leaves no table T behind for the next case's CREATE.
        db.DB.TABLE_DropTable(QStringLiteral("T"));
        // ASSERT ends the case before first() could be called on an empty list.
        ASSERT_FALSE(db.Trace->Texts(TADOTraceKind::Direct).isEmpty());
        EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct).first(),
                  QStringLiteral("CREATE TABLE T (F ") + QString::fromUtf8(c.Expected) + QStringLiteral(")"))
            << c.Expected;
    }
}

TEST(GeneralDBSchema, CreateTableWithIndexesAndCache)
{
    TOpenDB db;
    // The lookup misses here, before the table exists; the create reloads the cache, so the later
    // lookup does not keep this miss.
    EXPECT_FALSE(db.DB.TABLE_Exist(QStringLiteral("Ergebnis")));
    db.Trace->Clear();
    // Index options as the expected trace shows them: IDENT 1 gives a plain index, Ergebnis 3 a
    // unique one, and Anzahl 2 no index statement at all; the names run Ergebnis_I1, Ergebnis_I2.
    const auto structure = Structure(QStringLiteral("Ergebnis"), {{"IDENT", u'N', 10, 0, 1},
                                                                  {"Ergebnis", u'C', 255, 0, 3},
                                                                  {"Anzahl", u'N', 10, 0, 2}});
    db.DB.TABLE_CreateTable(QStringLiteral("Ergebnis"), structure.get());
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct),
              (QStringList{"CREATE TABLE Ergebnis (IDENT INTEGER, Ergebnis VARCHAR(255), Anzahl INTEGER)",
                           "CREATE INDEX Ergebnis_I1 ON Ergebnis (IDENT)",
                           "CREATE UNIQUE INDEX Ergebnis_I2 ON Ergebnis (Ergebnis)"}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('Ergebnis') ORDER BY name")),
              (QStringList{"Ergebnis_I1|0", "Ergebnis_I2|1"}));
    // The reloaded cache answers without a probe, despite the earlier miss.
    db.Trace->Clear();
    // Upper-case ERGEBNIS still matches, so the cache compares names without regard to case.
    EXPECT_TRUE(db.DB.TABLE_Exist(QStringLiteral("ERGEBNIS")));
    EXPECT_TRUE(db.Trace->Texts().isEmpty());
}

TEST(GeneralDBSchema, CreateTableOnAnExistingTableRaisesNothingAndKeepsItsColumns)
{
    TOpenDB db;
    db.Exec(QStringLiteral("CREATE TABLE Ergebnis (IDENT INTEGER, Alt TEXT)"));
    db.Exec(QStringLiteral("CREATE INDEX Ergebnis_I1 ON Ergebnis (Alt)"));
    // The CREATE meets an existing table that already has an index named Ergebnis_I1; no exception
    // escapes, and the old columns IDENT, Alt remain, so the table is not rebuilt.
    EXPECT_NO_THROW(db.DB.TABLE_CreateTable(QStringLiteral("Ergebnis"), Ergebnis().get()));
    EXPECT_EQ(Columns(db, QStringLiteral("Ergebnis")), (QStringList{"IDENT", "Alt"}));
    // Failing statements: a structure without fields, a type the engine refuses.
    const auto empty = Structure(QStringLiteral("Leer"), {});
    EXPECT_NO_THROW(db.DB.TABLE_CreateTable(QStringLiteral("Leer"), empty.get()));
    // The failed create leaves no table Leer behind.
    EXPECT_FALSE(db.DB.TABLE_Exist(QStringLiteral("Leer")));
}

TEST(GeneralDBSchema, CreateTableWithoutConnectionFailsSilently)
{
    TGeneralDB db;
    // A TGeneralDB that was never opened: create, prepare and drop all return without an
    // exception.
    EXPECT_NO_THROW(db.TABLE_CreateTable(QStringLiteral("Ergebnis"), Ergebnis().get()));
    EXPECT_NO_THROW(db.TABLE_PrepareTable(QStringLiteral("Ergebnis"), Ergebnis().get()));
    EXPECT_NO_THROW(db.TABLE_DropTable(QStringLiteral("Ergebnis")));
}

TEST(GeneralDBSchema, PrepareTableCreatesOrExtends)
{
    TOpenDB db;
    const auto datenbank =
        Structure(QStringLiteral("_Datenbank"), {{"IDENT", u'N', 10, 0, 1},   {"DBConnect", u'C', 255, 0, 0},
                                                 {"SVZTable", u'C', 50, 0, 0}, {"DBOwner", u'C', 50, 0, 0},
                                                 {"DBName", u'C', 100, 0, 0}});
    // The table is made by hand, with IDENT and DBConnect in other letter case and without
    // SVZTable and DBName; field matching ignores case, so only those two count as missing.
    db.Exec(QStringLiteral("CREATE TABLE _Datenbank (ident INTEGER, DBCONNECT VARCHAR(255), DBOwner VARCHAR(50))"));
    db.Exec(QStringLiteral("INSERT INTO _Datenbank VALUES (1, 'x', 'y')"));
    db.Trace->Clear();
    db.DB.TABLE_PrepareTable(QStringLiteral("_Datenbank"), datenbank.get());
    // One direct statement names both missing columns, comma-joined.
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct),
              QStringList{"ALTER TABLE _Datenbank ADD COLUMN SVZTable VARCHAR(50), DBName VARCHAR(100)"});
    // Two Split traces follow, matching the two added columns, so the comma-joined text reaches
    // the engine as separate statements.
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Split).size(), 2);
    EXPECT_EQ(Columns(db, QStringLiteral("_Datenbank")),
              (QStringList{"ident", "DBCONNECT", "DBOwner", "SVZTable", "DBName"}));
    // The existing row survives with NULL in both new columns, so the table was extended, not
    // recreated.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT * FROM _Datenbank")), QStringList{"1|x|y|<null>|<null>"});

    // Every field present now: nothing is sent.
    db.Trace->Clear();
    db.DB.TABLE_PrepareTable(QStringLiteral("_Datenbank"), datenbank.get());
    EXPECT_TRUE(db.Trace->Texts(TADOTraceKind::Direct).isEmpty());

    // A missing table is created.
    db.Trace->Clear();
    db.DB.TABLE_PrepareTable(QStringLiteral("Ergebnis"), Ergebnis().get());
    // value(0) yields an empty text if nothing was sent, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct).value(0),
              QStringLiteral("CREATE TABLE Ergebnis (IDENT INTEGER, Ergebnis VARCHAR(255), Anzahl INTEGER)"));
    EXPECT_TRUE(db.DB.TABLE_Exist(QStringLiteral("Ergebnis")));
}

TEST(GeneralDBSchema, AlterTableErrorsReachTheCaller)
{
    TOpenDB db;
    db.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // "select" is no column name for the engine: the statement fails as a whole.
    const auto bad = Structure(QStringLiteral("T"), {{"A", u'N', 5, 0, 0}, {"B", u'C', 10, 0, 0}, {"select", u'C', 10, 0, 0}});
    // Unlike create, alter passes engine errors on as EGeneralDBError; A already exists and is
    // skipped, and since B is not added either, no part of the statement took effect.
    EXPECT_THROW(db.DB.TABLE_AlterTable(QStringLiteral("T"), bad.get()), EGeneralDBError);
    EXPECT_EQ(Columns(db, QStringLiteral("T")), QStringList{"A"});

    const auto good = Structure(QStringLiteral("T"), {{"A", u'N', 5, 0, 0}, {"B", u'C', 10, 0, 0}, {"C", u'X', 0, 0, 0}});
    db.DB.TABLE_AlterTable(QStringLiteral("T"), good.get());  // "UNKNOWN FIELDTYPE" is a legal SQLite type
    EXPECT_EQ(Columns(db, QStringLiteral("T")), (QStringList{"A", "B", "C"}));

    // After DBClose alter still throws, while create without a connection stays silent.
    db.DB.DBClose();
    EXPECT_THROW(db.DB.TABLE_AlterTable(QStringLiteral("T"), Structure(QStringLiteral("T"), {{"D", u'N', 5, 0, 0}}).get()),
                 EGeneralDBError);
}

TEST(GeneralDBSchema, DropTableAndTheCache)
{
    TOpenDB db;
    db.DB.TABLE_CreateTable(QStringLiteral("Ergebnis"), Ergebnis().get());
    EXPECT_TRUE(db.DB.TABLE_Exist(QStringLiteral("Ergebnis")));
    db.Trace->Clear();
    db.DB.TABLE_DropTable(QStringLiteral("Ergebnis"));
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct), QStringList{"DROP TABLE Ergebnis"});
    // The drop removes the name from the cache as well, so the lookup now misses.
    EXPECT_FALSE(db.DB.TABLE_Exist(QStringLiteral("Ergebnis")));
    // A table that does not exist is not touched.
    db.Trace->Clear();
    // Nirgends does not exist, so no DROP is sent at all.
    db.DB.TABLE_DropTable(QStringLiteral("Nirgends"));
    EXPECT_TRUE(db.Trace->Texts(TADOTraceKind::Direct).isEmpty());
}

TEST(GeneralDBSchema, DropFieldsInOneStatementErrorsIgnored)
{
    TOpenDB db;
    db.DB.TABLE_CreateTable(QStringLiteral("Ergebnis"), Ergebnis().get());
    TStringList names;
    names.Add(QStringLiteral("Anzahl"));
    names.Add(QStringLiteral("Ergebnis"));
    db.Trace->Clear();
    db.DB.TABLE_DropFields(QStringLiteral("Ergebnis"), &names);
    // All names go into one ALTER statement, comma-joined without spaces, and both columns are
    // gone afterwards.
    EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct), QStringList{"ALTER TABLE Ergebnis DROP COLUMN Anzahl,Ergebnis"});
    EXPECT_EQ(Columns(db, QStringLiteral("Ergebnis")), QStringList{"IDENT"});

    struct TCase {
        QStringList Names;
        const char* Statement;
    };
    // Each list is sent as built, even the empty one ending in a bare DROP COLUMN, and the
    // engine's refusal is swallowed.
    const TCase cases[] = {
        {{}, "ALTER TABLE Ergebnis DROP COLUMN"},
        {{"Gibtsnicht"}, "ALTER TABLE Ergebnis DROP COLUMN Gibtsnicht"},
        {{"IDENT"}, "ALTER TABLE Ergebnis DROP COLUMN IDENT"},  // indexed: the engine refuses
    };
    for (const TCase& c : cases) {
        TStringList list;
        list.AddStrings(c.Names);
        db.Trace->Clear();
        EXPECT_NO_THROW(db.DB.TABLE_DropFields(QStringLiteral("Ergebnis"), &list)) << c.Statement;
        EXPECT_EQ(db.Trace->Texts(TADOTraceKind::Direct), QStringList{QString::fromUtf8(c.Statement)});
    }
    // None of the failing drops changed the table.
    EXPECT_EQ(Columns(db, QStringLiteral("Ergebnis")), QStringList{"IDENT"});
}

TEST(GeneralDBSchema, FieldExists)
{
    TOpenDB db;
    db.Exec(QStringLiteral("CREATE TABLE T (IDENT INTEGER, \"Größe\" TEXT)"));
    struct TCase {
        const char* Table;
        const char* Field;
        bool Expected;
    };
    // Case is ignored (ident and größe match), but ß is not equated with SS, so GRÖSSE misses; a
    // missing table gives false rather than an exception.
    const TCase cases[] = {
        {"T", "ident", true}, {"T", "IDENT", true}, {"T", "größe", true}, {"T", "GRÖSSE", false},
        {"T", "other", false}, {"Missing", "IDENT", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(db.DB.TABLE_FieldExists(QString::fromUtf8(c.Table), QString::fromUtf8(c.Field)), c.Expected)
            << c.Table << "." << c.Field;
}
