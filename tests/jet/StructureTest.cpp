// Tables and indexes made and removed through the SQL bridge on copies of the
// shared Access files: definitions compared field by field with a table
// Access made, rows written into new tables read back by the next statement,
// after reopening and by mdbtools, and the consistency checkers clean after
// every statement.
#include "jet/Database.h"
#include "jet/sql/SqlBridge.h"
#include "jet/TableReader.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const char* const Files[] = {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"};

}  // namespace

// The first table of the Access-made sample (nine columns of the common types,
// a primary key on its first column) made again by CREATE TABLE: every column
// and index reads back the same, in both file versions.
TEST(StructureTest, CreatedDefinitionsMatchWhatAccessWrites) {
    const struct {
        const char* Sample;
        const char* Target;
    } cases[] = {{"jet-samples/testV2000.mdb", "fixtures/quarex_demo_v2000.mdb"},
                 {"jet-samples/testV2007.accdb", "fixtures/quarex_demo_v2007.accdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sample);
        auto sample = jet::Database::Open(testsupport::SharedFile(c.Sample).string(), true);
        auto made = sample->Table("Table1");
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(c.Target));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE TABLE Table1 (A TEXT(50), B TEXT(100), C BYTE, D SHORT, E LONG, "
                                          "F DOUBLE, G DATETIME, H CURRENCY, I BIT, CONSTRAINT PrimaryKey PRIMARY KEY (A))"));
        }
        EXPECT_EQ("", Problems(file));
        auto db = jet::Database::Open(file.string(), true);
        auto ours = db->Table("Table1");
        ASSERT_EQ(made->Columns.size(), ours->Columns.size());
        for (size_t i = 0; i < made->Columns.size(); ++i)
            EXPECT_EQ(Describe(made->Columns[i]), Describe(ours->Columns[i]));
        EXPECT_EQ(made->VarColumnCount, ours->VarColumnCount);
        EXPECT_EQ(made->MaxColumns, ours->MaxColumns);
        EXPECT_EQ(made->TableType, ours->TableType);
        const jet::IndexDef* primary = made->PrimaryKey();
        ASSERT_NE(nullptr, primary);
        ASSERT_NE(nullptr, ours->PrimaryKey());
        EXPECT_EQ(Describe(*primary), Describe(*ours->PrimaryKey()));
        EXPECT_NE(std::string::npos, SchemaOf(file, "Table1").find("[a]\t\t\ttext (50)")) << SchemaOf(file, "Table1");
    }
}

namespace {

// One file version of the test below: the sample's table made again in a copy of `target`.
void CheckDecimalColumns(const char* sampleName, const char* target) {
    auto sample = jet::Database::Open(testsupport::SharedFile(sampleName).string(), true);
    auto made = sample->Table("test");
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(target));
    std::map<int64_t, std::string> expected;  // Nr -> Betrag as stored, exactly
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE test (col1 MEMO, col2 DECIMAL(18,0), col3 DECIMAL(18), col4 DECIMAL, "
                                      "col5 NUMERIC(18, 0), col6 NUMERIC, col7 DEC)"));
        EXPECT_EQ("", session.Execute("INSERT INTO test VALUES ('some data', 1, '0', 0.0, '4', -1, 1.0)"));
        ASSERT_EQ("", session.Execute("CREATE TABLE Werte (Nr INTEGER, Betrag DECIMAL(10,2), Anteil NUMERIC(28,28))"));
        const struct {
            const char* Given;
            const char* Stored;  // as read back, or empty when refused
        } cases[] = {
            {"12.345", "12.35"},       {"-12.345", "-12.35"},       {"'1,5'", "1.50"},       {"-0.004", "0.00"},
            {"1e3", "1000.00"},        {"'2.5E-1'", "0.25"},        {"99999999.99", "99999999.99"},
            {"99999999.995", ""},      {"123456789", ""},           {"'zwölf'", ""},          {"X'00'", ""},
        };
        int nr = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Given);
            const std::string error = session.Execute("INSERT INTO Werte (Nr, Betrag) VALUES (" + std::to_string(++nr) +
                                                      ", " + c.Given + ")");
            if (*c.Stored) {
                EXPECT_EQ("", error);
                EXPECT_EQ("1", session.Values("SELECT count(*) FROM Werte WHERE Nr = " + std::to_string(nr)));
                expected[nr] = c.Stored;
            } else {
                EXPECT_NE(std::string::npos, error.find("Betrag")) << error;
                EXPECT_EQ("0", session.Values("SELECT count(*) FROM Werte WHERE Nr = " + std::to_string(nr)));
            }
        }
        EXPECT_EQ("", session.Execute("INSERT INTO Werte (Nr, Anteil) VALUES (100, '0.1234567890123456789012345678')"));
        EXPECT_NE("", session.Execute("INSERT INTO Werte (Nr, Anteil) VALUES (101, 1)"));
        ASSERT_EQ("", session.Execute("ALTER TABLE Werte ADD COLUMN Zuschlag DECIMAL(5,1)"));
        EXPECT_EQ("", session.Execute("INSERT INTO Werte (Nr, Zuschlag) VALUES (102, '-1234.55')"));
        for (const char* refused : {"CREATE TABLE Neu (x DECIMAL(29))", "CREATE TABLE Neu (x DECIMAL(0))",
                                    "CREATE TABLE Neu (x DECIMAL(5,6))"}) {
            SCOPED_TRACE(refused);
            EXPECT_NE("", session.Execute(refused));
        }
        EXPECT_EQ("", session.Values("select name from sqlite_master where name = 'Neu'"));
        // Decimal columns take indexes (the checker below encodes every key again).
        EXPECT_EQ("", session.Execute("CREATE TABLE Neu (x DECIMAL PRIMARY KEY)"));
        EXPECT_EQ("", session.Execute("INSERT INTO Neu VALUES (3), ('-2'), (0)"));
        EXPECT_EQ("", session.Execute("CREATE INDEX Betrag ON Werte (Betrag)"));
    }
    EXPECT_EQ("", Problems(file));
    auto db = jet::Database::Open(file.string(), true);
    auto ours = db->Table("test");
    ASSERT_EQ(made->Columns.size(), ours->Columns.size());
    for (size_t i = 0; i < made->Columns.size(); ++i) {
        EXPECT_EQ(Describe(made->Columns[i]), Describe(ours->Columns[i]));
        EXPECT_EQ(made->Columns[i].Precision, ours->Columns[i].Precision) << made->Columns[i].Name;
        EXPECT_EQ(made->Columns[i].Scale, ours->Columns[i].Scale) << made->Columns[i].Name;
    }
    EXPECT_EQ(made->VarColumnCount, ours->VarColumnCount);
    // The stored values, exactly, as the engine reads them without SQL.
    auto werte = db->Table("Werte");
    jet::TableReader reader(*db, werte,
                            {werte->ColumnPosition("Nr"), werte->ColumnPosition("Betrag"), werte->ColumnPosition("Anteil")});
    while (reader.Next()) {
        const int64_t nr = reader.Get(0).AsInt();
        if (nr == 100) {
            EXPECT_EQ("0.1234567890123456789012345678", reader.Get(2).AsText());
        } else if (nr != 102) {
            EXPECT_EQ(expected[nr], reader.Get(1).AsText()) << nr;
        }
        expected.erase(nr);
    }
    EXPECT_TRUE(expected.empty());
    EXPECT_EQ(Export(testsupport::SharedFile(sampleName), "test"), Export(file, "test"));
    EXPECT_EQ("9\n", Shell("mdb-count '" + file.string() + "' Werte"));
    const std::string schema = SchemaOf(file, "Werte");
    EXPECT_NE(std::string::npos, schema.find("[betrag]\t\t\tnumeric (10, 2)")) << schema;
    const std::string exported = Export(file, "Werte");
    EXPECT_NE(std::string::npos, exported.find("1,12.35,")) << exported;
    EXPECT_NE(std::string::npos, exported.find("2,-12.35,")) << exported;
    EXPECT_NE(std::string::npos, exported.find("102,,,-1234.6")) << exported;  // the added column, rounded

    // A decimal column Access made takes new values too.
    const fs::path copy = dir.Copy(testsupport::SharedFile(sampleName));
    {
        Session session(copy);
        EXPECT_EQ("", session.Execute("UPDATE test SET col2 = '-987654321987654321' WHERE col3 = 0"));
    }
    EXPECT_EQ("", Problems(copy));
    EXPECT_NE(std::string::npos, Export(copy, "test").find("\"some data\",-987654321987654321,0,0,4,-1,1"))
        << Export(copy, "test");
}

}  // namespace

// DECIMAL / NUMERIC columns as Access writes them: the sample's table of
// seven columns (a memo and six Decimal(18,0)) made again reads back the same,
// the sample's row stored again exports as mdbtools exports the sample's;
// values are rounded to the column's scale, too many digits and non-numbers
// refused, and an index on a decimal column refused before anything is written.
TEST(StructureTest, DecimalColumnsAsAccessWritesThem) {
    const struct {
        const char* Sample;
        const char* Target;
    } files[] = {{"jet-samples/fixedNumericTestV2000.mdb", "fixtures/quarex_demo_v2000.mdb"},
                 {"jet-samples/fixedNumericTestV2007.accdb", "fixtures/quarex_demo_v2007.accdb"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.Sample);
        CheckDecimalColumns(f.Sample, f.Target);
    }
}

TEST(StructureTest, NewTablesKeepTheirRowsThroughReopening) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE TABLE Ergebnis (IDENT INTEGER NOT NULL PRIMARY KEY, Ergebnis VARCHAR(255), "
                                          "Anzahl INTEGER, Zeit DATETIME, Notiz MEMO, Nr COUNTER, Bild IMAGE)"));
            EXPECT_EQ("", Problems(file));
            EXPECT_EQ("0", session.Values("select count(*) from Ergebnis"));
            std::string longText;
            while (longText.size() < 5000) longText += "Grundwasser, Meßstelle grün; ";
            EXPECT_EQ("", session.Execute("insert into Ergebnis (IDENT, Ergebnis, Anzahl, Zeit, Notiz) values "
                                          "(1, 'eins', 10, '2024-02-29 13:05:09', '" + longText + "'), "
                                          "(2, 'zwei', NULL, NULL, 'kurz')"));
            EXPECT_NE("", session.Execute("insert into Ergebnis (IDENT) values (2)"));
            EXPECT_NE("", session.Execute("insert into Ergebnis (Ergebnis) values ('ohne Schlüssel')"));
            EXPECT_EQ("1|2", session.Values("select Nr from Ergebnis order by IDENT"));
            EXPECT_EQ("1", session.Values("select Notiz = '" + longText + "' from Ergebnis where IDENT = 1"));
            EXPECT_NE("", session.Execute("CREATE TABLE ergebnis (x INTEGER)"));
            EXPECT_NE("", session.Execute("CREATE TABLE Neu (x UNKNOWN FIELDTYPE)"));
            EXPECT_NE("", session.Execute("CREATE TABLE Neu (x INTEGER, X TEXT(5))"));
            EXPECT_NE("", session.Execute("CREATE TABLE Neu (x TEXT(300))"));
            EXPECT_NE("", session.Execute("CREATE TABLE Neu (x INTEGER, PRIMARY KEY (y))"));
            EXPECT_EQ("", session.Values("select name from sqlite_master where name = 'Neu'"));
        }
        EXPECT_EQ("", Problems(file));
        {
            Session session(file);
            EXPECT_EQ("eins|zwei", session.Values("select Ergebnis from Ergebnis order by IDENT"));
            EXPECT_EQ("2024-02-29 13:05:09", session.Values("select Zeit from Ergebnis where IDENT = 1"));
        }
        const std::string exported = Export(file, "Ergebnis");
        EXPECT_NE(std::string::npos, exported.find("2,\"zwei\",,,\"kurz\",2")) << exported;
        EXPECT_EQ("2\n", Shell("mdb-count '" + file.string() + "' Ergebnis"));
        const std::string schema = SchemaOf(file, "Ergebnis");
        EXPECT_NE(std::string::npos, schema.find("[ergebnis]\t\t\ttext (255)")) << schema;
        EXPECT_NE(std::string::npos, schema.find("[notiz]\t\t\tmemo/hyperlink")) << schema;
    }
}

TEST(StructureTest, IndexesAddedToFilledTablesAndRemoved) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        const std::string rows = Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT");
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE INDEX tiefe ON quarex_loc_S3SNDDAT (LOCID, TEUFE DESC)"));
            EXPECT_EQ("", Problems(file));
            EXPECT_NE("", session.Execute("CREATE UNIQUE INDEX eindeutig ON quarex_loc_S3SNDDAT (LOCID)"));
            EXPECT_NE("", session.Execute("CREATE INDEX tiefe ON quarex_loc_S3SNDDAT (LOCID)"));
            EXPECT_NE("", session.Execute("CREATE INDEX x ON quarex_loc_S3SNDDAT (no_such_column)"));
            EXPECT_NE("", session.Execute("DROP INDEX no_such_index ON quarex_loc_S3SNDDAT"));
            // The new index is kept by later writes.
            EXPECT_EQ("", session.Execute("delete from quarex_loc_S3SNDDAT where LOCID = 1"));
            EXPECT_EQ("", Problems(file));
            ASSERT_EQ("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT ADD COLUMN GEPRUEFT BIT, ADD NOTIZ2 MEMO, "
                                          "Kennung TEXT(20)"));
            EXPECT_EQ("", session.Execute("update quarex_loc_S3SNDDAT set Kennung = 'geprüft', GEPRUEFT = 1 where LOCID = 2"));
            EXPECT_NE("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT ADD Kennung TEXT(5)"));
            EXPECT_NE("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT ADD Pflicht TEXT(5) NOT NULL"));
            EXPECT_EQ("", Problems(file));
            ASSERT_EQ("", session.Execute("DROP INDEX tiefe ON quarex_loc_S3SNDDAT"));
            EXPECT_EQ("", Problems(file));
        }
        auto db = jet::Database::Open(file.string(), true);
        auto def = db->Table("quarex_loc_S3SNDDAT");
        EXPECT_EQ(nullptr, def->FindIndex("tiefe"));
        ASSERT_NE(nullptr, def->FindColumn("Kennung"));
        EXPECT_NE(std::string::npos, Export(file, "quarex_loc_S3SNDDAT").find("\"geprüft\""));
        EXPECT_NE(rows, Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT"));
    }
}

TEST(StructureTest, DroppedTablesGiveTheirPagesBack) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        const uintmax_t size = fs::file_size(file);
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("DROP TABLE quarex_loc_S3SNDDAT"));
            EXPECT_EQ(0u, session.Values("select count(*) from quarex_loc_S3SNDDAT").rfind("error:", 0));
            EXPECT_EQ("", Problems(file));
            // A new table reuses the freed pages: the file does not grow.
            ASSERT_EQ("", session.Execute("CREATE TABLE Neu (a LONG PRIMARY KEY, b TEXT(200))"));
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ("", session.Execute("insert into Neu values (" + std::to_string(i) + ", '" +
                                              std::string(150, char('a' + i % 26)) + "')"));
            ASSERT_EQ("", session.Execute("DROP TABLE IF EXISTS no_such_table"));
        }
        EXPECT_EQ(size, fs::file_size(file));
        EXPECT_EQ("", Problems(file));
        const auto tables = Tables(file);
        EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "quarex_loc_S3SNDDAT"));
        EXPECT_EQ("50\n", Shell("mdb-count '" + file.string() + "' Neu"));
    }
}

// Structure and data in one transaction: all of it or none of it.
TEST(StructureTest, TransactionsCoverStructureAndData) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        const std::vector<uint8_t> original = Bytes(file);
        const std::vector<std::string> statements = {
            "CREATE TABLE Ergebnis (IDENT INTEGER, Ergebnis VARCHAR(255), Anzahl INTEGER)",
            "CREATE INDEX Ergebnis_I1 ON Ergebnis (IDENT)",
            "INSERT INTO Ergebnis VALUES (1, 'eins', 1)",
            "ALTER TABLE Ergebnis ADD COLUMN Notiz MEMO",
            "INSERT INTO Ergebnis (IDENT, Notiz) SELECT LOCID, SNAME FROM quarex_loc_S3SNDREG",
            "ALTER TABLE quarex_loc_s3sndreg DROP MBERICHT",
            "DROP TABLE quarex_loc_PGSTAMM",
        };
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("BEGIN"));
            for (const auto& sql : statements) ASSERT_EQ("", session.Execute(sql)) << sql;
            EXPECT_EQ("181", session.Values("select count(*) from Ergebnis"));
            ASSERT_EQ("", session.Execute("ROLLBACK"));
            EXPECT_EQ("", session.Values("select name from sqlite_master where name = 'Ergebnis'"));
            EXPECT_EQ("quarex_loc_PGSTAMM", session.Values("select name from sqlite_master where name = 'quarex_loc_PGSTAMM'"));
        }
        EXPECT_TRUE(original == Bytes(file));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("BEGIN"));
            for (const auto& sql : statements) ASSERT_EQ("", session.Execute(sql)) << sql;
            ASSERT_EQ("", session.Execute("COMMIT"));
            EXPECT_EQ("181", session.Values("select count(*) from Ergebnis"));
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ("181\n", Shell("mdb-count '" + file.string() + "' Ergebnis"));
        EXPECT_EQ(std::string::npos, SchemaOf(file, "quarex_loc_S3SNDREG").find("mbericht"));
    }
}

// A structure statement refused inside a transaction undoes itself alone: the
// statements before it stay pending and COMMIT writes them (once, COMMIT
// reported success after the refusal had silently dropped them all).
TEST(StructureTest, RefusedStructureStatementInATransactionUndoesOnlyItself) {
    const char* const refused[] = {
        "ALTER TABLE Table3 DROP id",                      // a column of an index
        "CREATE UNIQUE INDEX u ON Table1 (otherfk1)",      // the stored rows repeat a value
        "ALTER TABLE Table2 ADD data TEXT(5)",             // a column of that name exists
        "DROP INDEX nosuch ON Table2",
        "DROP TABLE Table2",                               // referred to by a relationship
        "CREATE INDEX i ON x (nosuch)",
    };
    for (const char* sample : {"jet-samples/indexTestV2000.mdb", "jet-samples/indexTestV2007.accdb"})
        for (const char* statement : refused) {
            SCOPED_TRACE(std::string(sample) + ": " + statement);
            testsupport::TempDir dir;
            const fs::path file = dir.Copy(testsupport::SharedFile(sample));
            {
                Session session(file);
                ASSERT_EQ("", session.Execute("BEGIN"));
                ASSERT_EQ("", session.Execute("INSERT INTO Table2 (id, data) VALUES (50, 'kept?')"));
                ASSERT_EQ("", session.Execute("CREATE TABLE x (a INTEGER)"));
                EXPECT_NE("", session.Execute(statement));
                EXPECT_EQ("50", session.Values("SELECT id FROM Table2 WHERE data = 'kept?'"));
                ASSERT_EQ("", session.Execute("INSERT INTO x VALUES (7)"));
                ASSERT_EQ("", session.Execute("COMMIT"));
            }
            EXPECT_NE(std::string::npos, Export(file, "Table2").find("50,\"kept?\"")) << Export(file, "Table2");
            EXPECT_EQ("1\n", Shell("mdb-count '" + file.string() + "' x"));
            EXPECT_EQ("", Problems(file));
        }
}

// Rows stored while a table had no variable column carry no variable part,
// in Access's files as in ours. Adding a variable column keeps every row
// readable by this engine and by mdbtools (the rows get an empty variable
// part, moving to other pages where theirs is full), and a later UPDATE
// fills the new column.
TEST(StructureTest, AddedColumnsKeepStoredRowsOfEveryShapeReadable) {
    struct Shape {
        const char* Create;
        const char* Rows;      // one INSERT
        const char* Add;
        const char* Expected;  // the line of the row a < 0 in mdb-export's output after the add
        const char* Update;
    };
    const Shape shapes[] = {
        {"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (-1), (1)", "ALTER TABLE t ADD v VARCHAR(10)", "-1,",
         "UPDATE t SET v = 'neu' WHERE a < 0"},
        {"CREATE TABLE t (a INTEGER, d DOUBLE, y BIT)", "INSERT INTO t VALUES (-1, 2.5, 1)",
         "ALTER TABLE t ADD v VARCHAR(10), m MEMO, n INTEGER", "-1,2.5,1,,,", "UPDATE t SET m = 'neu', n = 3"},
        {"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (-7)", "ALTER TABLE t ADD n INTEGER, b BIT", "-7,,0",
         "UPDATE t SET n = 5, b = 1"},
        {"CREATE TABLE t (a INTEGER, s TEXT(5))", "INSERT INTO t VALUES (-1, 'x')", "ALTER TABLE t ADD v VARCHAR(10)",
         "-1,\"x\",", "UPDATE t SET v = 'neu'"},
    };
    for (const char* source : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb", "jet-samples/testV1997.mdb"})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(source) + ": " + shape.Create + " / " + shape.Add);
            testsupport::TempDir dir;
            const fs::path file = dir.Copy(testsupport::SharedFile(source));
            {
                Session session(file);
                ASSERT_EQ("", session.Execute(shape.Create));
                ASSERT_EQ("", session.Execute(shape.Rows));
                // Full pages, so that rows that grow must move.
                for (int i = 0; i < 9; ++i) ASSERT_EQ("", session.Execute("INSERT INTO t (a) SELECT a + 1000 FROM t"));
                ASSERT_EQ("", session.Execute(shape.Add));
            }
            const std::string exported = Export(file, "t");
            EXPECT_NE(std::string::npos, exported.find("\n" + std::string(shape.Expected) + "\n")) << exported.substr(0, 200);
            EXPECT_EQ("", Problems(file));
            {
                Session session(file);
                ASSERT_EQ("", session.Execute(shape.Update));
                EXPECT_EQ(std::to_string(512 * (std::string(shape.Rows).find("(1)") != std::string::npos ? 2 : 1)),
                          session.Values("SELECT count(*) FROM t"));
            }
            EXPECT_EQ("", Problems(file));
        }
}

// A row inserted after DROP COLUMN carries every column and variable slot
// the table ever had, as Access's rows do: mdbtools, which takes the number
// of fixed columns of a row from its column count less its variable slots,
// reads it as this engine does (TEUFE was NULL there once).
TEST(StructureTest, RowsInsertedAfterDroppingColumnsReadAlikeEverywhere) {
    for (const char* source : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT DROP COLUMN QUAREXGUID"));
            ASSERT_EQ("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT DROP COLUMN GENESE"));
            ASSERT_EQ("", session.Execute("INSERT INTO quarex_loc_S3SNDDAT (PRJ_ID, LOCID, RECID, TEUFE, PETRO, BEMERKUNG) "
                                          "VALUES ('P1', 77777, 1, 1.5, 'Sand', 'b')"));
            EXPECT_EQ("1.5", session.Values("SELECT TEUFE FROM quarex_loc_S3SNDDAT WHERE LOCID = 77777"));
        }
        EXPECT_NE(std::string::npos, Export(file, "quarex_loc_S3SNDDAT").find("\"P1\",77777,1,1.5,\"Sand\",,,,\"b\"\n"))
            << Export(file, "quarex_loc_S3SNDDAT").substr(0, 300);
        auto db = jet::Database::Open(file.string(), true);
        auto def = db->Table("quarex_loc_S3SNDDAT");
        auto reader = db->OpenReader("quarex_loc_S3SNDDAT");
        while (reader->Next()) {
            const std::vector<uint8_t> row = reader->RawRow();
            if (reader->Get(size_t(def->ColumnPosition("LOCID"))).ToString() != "77777") continue;
            EXPECT_EQ(def->MaxColumns, row[0] | (row[1] << 8));
        }
        EXPECT_EQ("", Problems(file));
    }
}
