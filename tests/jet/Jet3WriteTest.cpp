// Writes to Access 97 (Jet 3) files, on copies of the Access 97 samples:
// UPDATE, DELETE, INSERT and ALTER TABLE ... DROP keep the file sound for the
// consistency checker (every index key against its row, in the Access 97 key
// format), for mdbtools and for a second read through the engine; text goes
// in as code page 1252 bytes. Texts whose Access 97 key is not known, names
// and texts the code page lacks, are refused, leaving the file as it was.
// (Structure statements: Jet3StructureTest.)
#include "WriteSupport.h"

#include "jet/Database.h"
#include "jet/TableReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using writetest::Bytes;
using writetest::Export;
using writetest::Problems;
using writetest::Session;

const char* const Sample = "jet-samples/testV1997.mdb";

// The rows of a table as the engine reads them, one line per row, "|" between values.
std::string EngineRows(const std::filesystem::path& file, const std::string& table, const std::string& order) {
    Session session(file, true);
    return session.Values("SELECT " + order + " FROM \"" + table + "\" ORDER BY 1");
}

}  // namespace

TEST(Jet3WriteTest, RowChangesKeepTheFileSound) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile(Sample));
    struct Step {
        std::string Sql;
        int Changes;
    };
    // Ten columns of 45 characters each take the first row beyond 512 bytes.
    std::string wide = "UPDATE Table2 SET column3 = 'eine Zeile, die über 256 Bytes hinaus wächst', "
                       "column88 = 'noch ein Feld am Ende der Zeile, auch lang'";
    for (int c = 20; c < 30; ++c) wide += ", column" + std::to_string(c) + " = '" + std::string(45, char('a' + c - 20)) + "'";
    const Step steps[] = {
        // B has an index of its own, A is the primary key: both move in key order.
        {"UPDATE Table1 SET B = 'Müller, Süd' WHERE A = 'a'", 1},
        {"UPDATE Table1 SET A = 'Quelle Café x:y', D = 7, F = 1.5, G = '2010-09-03 00:00:00' WHERE A = 'abcdefg'", 1},
        {"UPDATE Table1 SET B = 'Ärger über Öl' WHERE A = 'a'", 1},
        {"INSERT INTO Table1 (A, B, C, D, E, F, H, I) VALUES ('Bohrung/3', 'ÀÉÎÕÜ àéîõü Šš Ÿÿ Œ', 1, 2, 3, 4.5, 6.25, 1)", 1},
        {"INSERT INTO Table1 (A, B, I) VALUES ('zz', NULL, 0)", 1},
        {"DELETE FROM Table1 WHERE A = 'zz'", 1},
        // Table2: 89 text columns, five indexes; rows beyond 256 bytes keep
        // their offsets with a jump table, which grows and shrinks.
        {"INSERT INTO Table2 (column1, column2, column5, column9, column14, column40, column75, column89) VALUES "
         "('erste Zeile', 'Schichtenverzeichnis, Blatt 1', 'Ton, schluffig, feinsandig', 'Mergel, grau', "
         "'Kies, sandig', 'Sand, mittel bis grob', 'Geschiebemergel', 'Ende der Bohrung bei 69,5 m')", 1},
        {"INSERT INTO Table2 (column1, column10) VALUES ('zweite Zeile', 'kurz')", 1},
        {wide + " WHERE column1 = 'erste Zeile'", 1},
        {"UPDATE Table2 SET column75 = 'Schichtenverzeichnis mit einem langen Text', column5 = NULL", 2},
        {"UPDATE Table2 SET column3 = 'kurz' WHERE column1 = 'zweite Zeile'", 1},
        {"UPDATE Table2 SET column25 = NULL, column26 = 'z' WHERE column1 = 'erste Zeile'", 1},
    };
    for (const auto& step : steps) {
        Session session(file);
        EXPECT_EQ("", session.Execute(step.Sql)) << step.Sql;
        EXPECT_EQ("", Problems(file)) << step.Sql;
        if (step.Changes >= 0) {
            EXPECT_EQ(step.Changes, session.Changes()) << step.Sql;
        }
    }
    EXPECT_EQ("", Problems(file));
    // mdbtools reads what the engine reads.
    const std::string table1 = Export(file, "Table1");
    for (const char* text : {"Ärger über Öl", "Quelle Café x:y", "Bohrung/3", "ÀÉÎÕÜ àéîõü Šš Ÿÿ Œ"})
        EXPECT_NE(std::string::npos, table1.find(text)) << text << "\n" << table1;
    EXPECT_EQ(std::string::npos, table1.find("zz")) << table1;
    EXPECT_EQ("3\n", writetest::Shell("mdb-count '" + file.string() + "' Table1"));
    EXPECT_EQ("a|Bohrung/3|Quelle Café x:y", EngineRows(file, "Table1", "A"));  // Access's text order
    EXPECT_EQ("7", Session(file, true).Values("SELECT D FROM Table1 WHERE A = 'Quelle Café x:y'"));
    const std::string table2 = Export(file, "Table2");
    const std::string columns24to27 = "\"" + std::string(45, 'e') + "\",,\"z\",\"" + std::string(45, 'h') + "\"";
    for (const std::string& text : {std::string("über 256 Bytes hinaus wächst"), std::string("Ende der Bohrung bei 69,5 m"),
                                    std::string("\"kurz\",,,,,,,\"kurz\""), columns24to27,
                                    std::string("auch lang\",\"Ende der Bohrung")})
        EXPECT_NE(std::string::npos, table2.find(text)) << text << "\n" << table2;
    EXPECT_EQ(std::string::npos, table2.find("Ton, schluffig")) << table2;
    Session reread(file, true);
    EXPECT_EQ("2", reread.Values("SELECT count(*) FROM Table2 WHERE column75 = 'Schichtenverzeichnis mit einem langen Text'"));
    EXPECT_EQ("Sand, mittel bis grob|NULL", reread.Values("SELECT column40 FROM Table2 ORDER BY column1"));
    EXPECT_EQ("z|NULL", reread.Values("SELECT column26 FROM Table2 ORDER BY column1"));
}

TEST(Jet3WriteTest, DroppedColumnLeavesTheDefinitionAndRowsSound) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile(Sample));
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("ALTER TABLE Table1 DROP COLUMN H"));
        EXPECT_EQ("", session.Execute("UPDATE Table1 SET F = 2.5 WHERE A = 'a'"));
    }
    EXPECT_EQ("", Problems(file));
    const std::string schema = writetest::SchemaOf(file, "Table1");
    EXPECT_EQ(std::string::npos, schema.find("[h]")) << schema;
    EXPECT_NE(std::string::npos, schema.find("[i]")) << schema;
    EXPECT_EQ("A,B,C,D,E,F,G,I", Export(file, "Table1").substr(0, 15));
    EXPECT_EQ("2.5", Session(file, true).Values("SELECT F FROM Table1 WHERE A = 'a'"));
}

TEST(Jet3WriteTest, WhatCannotBeWrittenIsRefusedAndNothingChanges) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile(Sample));
    const auto before = Bytes(file);
    struct Case {
        const char* Sql;
        const char* Error;
    };
    const Case cases[] = {
        {"UPDATE Table1 SET B = 'Ā' WHERE A = 'a'", "U+0100 has no place in the file's code page 1252"},
        {"UPDATE Table1 SET B = 'B1ü' WHERE A = 'a'", "U+0031 '1' before an accented letter"},
        {"UPDATE Table1 SET B = 'Ort ' WHERE A = 'a'", "a blank at the end"},
        {"CREATE TABLE Ā (x LONG)", "U+0100 has no place in the file's code page 1252"},
        {"ALTER TABLE Table1 ADD COLUMN z LONG NOT NULL", "would need a value in every stored row"},
    };
    for (const auto& c : cases) {
        Session session(file);
        const std::string error = session.Execute(c.Sql);
        EXPECT_NE(std::string::npos, error.find(c.Error)) << c.Sql << ": " << error;
    }
    EXPECT_TRUE(before == Bytes(file));
}

// Every text of the Access 97 codes sample moves into another row of its
// index: all entries leave and come back in key order.
TEST(Jet3WriteTest, EveryCharacterOfTheAccess97SampleMovesInItsIndex) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile("jet-samples/testIndexCodesV1997.mdb"));
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("UPDATE Table1 SET data = 'x' || data WHERE data IS NOT NULL AND data NOT LIKE '% '"));
        EXPECT_GT(session.Changes(), 200);
        EXPECT_EQ("", session.Execute("UPDATE Table1_desc SET data = 'Ü' || data || 'b' WHERE data IS NOT NULL"));
        EXPECT_EQ("", session.Execute("DELETE FROM Table11 WHERE id % 3 = 0"));
        EXPECT_EQ("", session.Execute("UPDATE Table11 SET data = data || 'é' WHERE data NOT GLOB '*[0-9]*'"));
    }
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ("35\n", writetest::Shell("mdb-count '" + file.string() + "' Table11"));
}

// A transaction over several statements: ROLLBACK leaves the file as it was,
// COMMIT writes all of its changes at once.
TEST(Jet3WriteTest, TransactionsCommitAndRollBack) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile(Sample));
    const auto before = Bytes(file);
    {
        Session session(file);
        for (const char* sql : {"BEGIN", "UPDATE Table1 SET B = 'Über' WHERE A = 'a'", "DELETE FROM Table1 WHERE A = 'abcdefg'",
                                "ROLLBACK"})
            EXPECT_EQ("", session.Execute(sql)) << sql;
    }
    EXPECT_TRUE(before == Bytes(file));
    {
        Session session(file);
        for (const char* sql : {"BEGIN", "UPDATE Table1 SET B = 'Über' WHERE A = 'a'", "DELETE FROM Table1 WHERE A = 'abcdefg'",
                                "COMMIT"})
            EXPECT_EQ("", session.Execute(sql)) << sql;
    }
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ("A,B,C,D,E,F,G,H,I\n\"a\",\"Über\",0,0,0,0,\"12/12/81 00:00:00\",0.0000,0\n", Export(file, "Table1"));
}

// Memo values of an Access 97 table: a long one goes to long-value pages as
// code page bytes, a short one stays in the row; deleting the row frees them.
TEST(Jet3WriteTest, MemoValuesOnLongValuePages) {
    testsupport::TempDir temp;
    const auto file = temp.Copy(testsupport::SharedFile("jet-samples/test2V1997.mdb"));
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Schicht über Ton ";
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("UPDATE MSP_PROJECTS SET PROJ_PROP_AUTHOR = '" + text +
                                      "', PROJ_PROP_COMPANY = 'Quarex GmbH & Co. KG'"));
        EXPECT_EQ(1, session.Changes());
    }
    EXPECT_EQ("", Problems(file));
    const std::string exported = Export(file, "MSP_PROJECTS");
    EXPECT_NE(std::string::npos, exported.find(text)) << exported.substr(0, 1000);
    EXPECT_NE(std::string::npos, exported.find("\"Quarex GmbH & Co. KG\"")) << exported.substr(0, 1000);
    EXPECT_EQ(std::to_string(text.size() - 200), Session(file, true).Values("SELECT length(PROJ_PROP_AUTHOR) FROM MSP_PROJECTS"));
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("DELETE FROM MSP_PROJECTS"));
    }
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ("0\n", writetest::Shell("mdb-count '" + file.string() + "' MSP_PROJECTS"));
}
