// Files the engine's writes leave must stay as Access itself would leave them:
// table definitions after dropping columns compared with Access-made files,
// the consistency checker refusing shapes Access never writes, index trees
// after deletes, row rules (keys, required values, zero-length texts, dates,
// calculated columns, relationships). Each case runs on a copy of a shared file.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/RowConstraints.h"
#include "jet/Verify.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

struct DefinitionShape {
    int Columns = 0;
    int MaxColumns = 0;
    int VarSlots = 0;
    std::vector<std::string> Live;  // "name number var fixed" per column
};

DefinitionShape ShapeOf(const fs::path& file, const std::string& table) {
    auto db = jet::Database::Open(file.string());
    auto def = db->Table(table);
    DefinitionShape shape;
    shape.Columns = int(def->Columns.size());
    shape.MaxColumns = def->MaxColumns;
    shape.VarSlots = def->VarColumnCount;
    for (const auto& c : def->Columns)
        shape.Live.push_back(c.Name + " " + std::to_string(c.Number) + " " +
                             (c.IsFixed() ? "fixed " + std::to_string(c.FixedOffset) : "var " + std::to_string(c.VarIndex)));
    return shape;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace

// Access keeps a dropped column's variable slot and the highest column count:
// its own file, where two columns were dropped, holds 3 variable slots for two
// variable columns at indexes 0 and 2, and the columns keep their numbers.
TEST(WriteSoundnessTest, DroppedColumnLeavesTheDefinitionAccessLeaves) {
    const fs::path access = testsupport::SharedFile("jet-samples/delColTestV2000.mdb");
    DefinitionShape made = ShapeOf(access, "Table1");
    EXPECT_EQ(4, made.Columns);
    EXPECT_EQ(6, made.MaxColumns);
    EXPECT_EQ(3, made.VarSlots);
    EXPECT_EQ("id 0 fixed 0\nid2 2 fixed 8\ndata 3 var 0\ndata2 5 var 2\n", Joined(made.Live));

    // Our drop of one more column there gives what Access gives: one column
    // less, every count and slot kept.
    testsupport::TempDir dir;
    fs::path file = dir.Copy(access);
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("ALTER TABLE Table1 DROP COLUMN data"));
    }
    DefinitionShape ours = ShapeOf(file, "Table1");
    EXPECT_EQ(3, ours.Columns);
    EXPECT_EQ(made.MaxColumns, ours.MaxColumns);
    EXPECT_EQ(made.VarSlots, ours.VarSlots);
    EXPECT_EQ("id 0 fixed 0\nid2 2 fixed 8\ndata2 5 var 2\n", Joined(ours.Live));
    EXPECT_EQ("", Problems(file));
    EXPECT_NE(std::string::npos, Export(file, "Table1").find("bar2")) << Export(file, "Table1");
}

// Statement 8 of the level-2 correction on both demo files: BEMERKUNG keeps
// variable index 7 and the table its 8 variable slots; every other byte of
// each remaining column descriptor and of the definition header stays.
TEST(WriteSoundnessTest, CorrectionDropKeepsVariableSlots) {
    for (const char* name : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(name));
        DefinitionShape before = ShapeOf(file, "quarex_loc_S3SNDDAT");
        {
            Session session(file);
            EXPECT_EQ("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT DROP COLUMN QUAREXGUID"));
        }
        DefinitionShape after = ShapeOf(file, "quarex_loc_S3SNDDAT");
        EXPECT_EQ(before.Columns - 1, after.Columns);
        EXPECT_EQ(before.MaxColumns, after.MaxColumns);
        EXPECT_EQ(before.VarSlots, after.VarSlots);
        std::vector<std::string> expected = before.Live;
        std::erase_if(expected, [](const std::string& l) { return l.rfind("QUAREXGUID ", 0) == 0; });
        EXPECT_EQ(Joined(expected), Joined(after.Live));
        EXPECT_NE(std::string::npos, Joined(after.Live).find("BEMERKUNG 9 var 7"));
        EXPECT_EQ("", Problems(file));
        // Rows written after the drop still fit the definition.
        {
            Session session(file);
            EXPECT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDDAT SET BEMERKUNG = 'neu', STRAT = 'qh' WHERE RECID <= 3"));
        }
        EXPECT_EQ("", Problems(file));
    }
}

// The shape an earlier drop wrote (the count of variable slots lowered while
// BEMERKUNG kept index 7) is reported for the definition and for its rows.
TEST(WriteSoundnessTest, VerifyRejectsVariableIndexBeyondTheSlots) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("ALTER TABLE quarex_loc_S3SNDDAT DROP COLUMN QUAREXGUID"));
    }
    uint32_t page = 0;
    {
        auto db = jet::Database::Open(file.string());
        page = db->Table("quarex_loc_S3SNDDAT")->DefinitionPage;
    }
    const jet::Format& f = jet::FormatFor(jet::FormatVersion::Jet4);
    {
        std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(std::streamoff(page) * f.PageSize + f.TdefVarColumnsOffset);
        const char seven[2] = {7, 0};
        io.write(seven, 2);
    }
    std::string problems = Problems(file);
    EXPECT_NE(std::string::npos, problems.find("column 'BEMERKUNG' has variable index 7, the definition records 7 variable slots"))
        << problems;
    EXPECT_NE(std::string::npos, problems.find("stores 8 variable columns, the definition has 7 variable slots")) << problems;
}

// Deletes that empty index leaves until an intermediate page would keep only
// its tail child, or nothing: the statement works, the tree keeps an entry
// and a tail on every intermediate page, mdbtools reads the rest.
TEST(WriteSoundnessTest, DeletesAlwaysWorkAndLeaveAnAccessShapedTree) {
    struct TreeCase {
        const char* Update;  // run first (empty: none)
        const char* Delete;
        const char* Table;
        int RowsLeft;        // -1: what the delete leaves of the rows there were
    };
    const TreeCase cases[] = {
        {"UPDATE quarex_mes_GWStxt01 SET PARAM_DESC = '7' WHERE SMPID = 681",
         "DELETE FROM quarex_mes_GWStxt01 WHERE SMPID <> 645", "quarex_mes_GWStxt01", -1},
        {"UPDATE quarex_mes_GWStxt01 SET PARAM_DESC = 'x'", "DELETE FROM quarex_mes_GWStxt01", "quarex_mes_GWStxt01", 0},
        {"", "DELETE FROM quarex_loc_S3SNDDAT", "quarex_loc_S3SNDDAT", 0},
        {"UPDATE quarex_loc_S3SNDDAT SET STRAT = printf('%05d', 99999 - rowid % 1000)",
         "DELETE FROM quarex_loc_S3SNDDAT WHERE LOCID % 7 <> 0", "quarex_loc_S3SNDDAT", -1},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.Delete);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        int expected = c.RowsLeft;
        {
            Session session(file);
            if (*c.Update) {
                ASSERT_EQ("", session.Execute(c.Update));
            }
            if (expected < 0) expected = std::stoi(Shell("mdb-count '" + file.string() + "' " + c.Table));
            ASSERT_EQ("", session.Execute(c.Delete));
            if (c.RowsLeft < 0) expected -= session.Changes();
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ(std::to_string(expected) + "\n", Shell("mdb-count '" + file.string() + "' " + c.Table));
    }
}

// An intermediate page holding only its tail child is reported.
TEST(WriteSoundnessTest, VerifyRejectsAnIntermediatePageWithOnlyItsTail) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const jet::Format& f = jet::FormatFor(jet::FormatVersion::Jet4);
    uint32_t intermediate = 0;
    std::vector<uint8_t> image = Bytes(file);
    {
        auto db = jet::Database::Open(file.string());
        auto def = db->Table("quarex_loc_S3SNDDAT");
        for (const jet::IndexDef* index : jet::PhysicalIndexes(*def))
            jet::WalkIndex(PageOf, &db->Channel(), index->FirstPage, f, file.string(), def->Name,
                           [&](const jet::IndexPage& page, int) {
                               if (!page.Leaf && page.Tail && !intermediate) {
                                   intermediate = page.Number;
                                   jet::IndexPage bare = page;
                                   bare.Entries.clear();
                                   jet::EncodeIndexPage(bare, image.data() + size_t(page.Number) * f.PageSize, f,
                                                        file.string(), def->Name);
                               }
                           });
    }
    ASSERT_NE(0u, intermediate);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    std::string problems = Problems(file);
    EXPECT_NE(std::string::npos,
              problems.find("intermediate page " + std::to_string(intermediate) + " holds no entry, only its tail child"))
        << problems;
}

// A root leaf of 45000 equal keys in the large fixture: one key changed no
// longer shares the page's prefix, so halves by count would not fit; the
// page splits by bytes.
TEST(WriteSoundnessTest, EqualKeysSplitByBytes) {
    testsupport::TempDir dir;
    fs::path file = dir.UnpackLargeFixture();
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_mes_GWSdat01 SET PARAM_DESC = 'x' WHERE SMPID = 731"));
        EXPECT_EQ(1, session.Changes());
    }
    auto report = jet::VerifyDatabase(file.string());
    EXPECT_EQ("", Joined(report.Problems));
    std::string rows = Export(file, "quarex_mes_GWSdat01");
    EXPECT_NE(std::string::npos, rows.find("731,")) << rows.substr(0, 200);
    EXPECT_NE(std::string::npos, rows.find(",\"x\",")) << rows.substr(0, 200);
}

// Values Access refuses, each with an error naming the column, the file left
// byte for byte as it was.
TEST(WriteSoundnessTest, RowRulesRefuseWhatAccessRefuses) {
    struct RuleCase {
        const char* File;
        const char* Statement;
        const char* Message;
    };
    const RuleCase cases[] = {
        {"fixtures/quarex_demo_v2000.mdb", "UPDATE quarex_sys_loctypes SET GEN_DESC = NULL WHERE GEN_DESC = 'ABDBSEP3'",
         "column 'GEN_DESC' is part of the primary key and cannot be NULL"},
        {"fixtures/quarex_demo_v2007.accdb", "UPDATE quarex_sys_locstrs SET FIELD_NAME = NULL",
         "column 'FIELD_NAME' is part of the primary key and cannot be NULL"},
        {"jet-samples/fixedTextTestV2000.mdb", "UPDATE users SET c_user_session = NULL",
         "column 'c_user_session' is required and cannot be NULL"},
        {"jet-samples/testV2007.accdb", "UPDATE Table1 SET B = ''", "column 'B' does not allow a zero-length text ('')"},
        {"fixtures/quarex_demo_v2000.mdb", "UPDATE quarex_mes_GWSdat01 SET MESDATE = '2021-02-30 12:00:00'",
         "'2021-02-30 12:00:00' is no valid date for column 'MESDATE'"},
        {"fixtures/quarex_demo_v2007.accdb", "UPDATE quarex_mes_GWSdat01 SET MESDATE = '2023-04-31'",
         "'2023-04-31' is no valid date for column 'MESDATE'"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(c.File));
        std::vector<uint8_t> before = Bytes(file);
        {
            Session session(file);
            std::string error = session.Execute(c.Statement);
            EXPECT_NE(std::string::npos, error.find(c.Message)) << error;
            EXPECT_NE(std::string::npos, error.find("nothing was changed")) << error;
        }
        EXPECT_TRUE(before == Bytes(file));
    }
}

// An OLE column holds binary data only: a text, number or Yes/No value was
// once stored as an empty value and read back as NULL while the statement
// reported success. Now refused by INSERT and UPDATE; blobs still go in.
TEST(WriteSoundnessTest, OleColumnsTakeOnlyBinaryData) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE Bilder (Nr INTEGER, Bild LONGBINARY)"));
        ASSERT_EQ("", session.Execute("INSERT INTO Bilder (Nr, Bild) VALUES (1, X'0102FF')"));
    }
    const std::vector<uint8_t> before = Bytes(file);
    for (const char* statement : {"INSERT INTO Bilder (Nr, Bild) VALUES (2, 'Text')",
                                  "INSERT INTO Bilder (Nr, Bild) VALUES (3, 1)",
                                  "INSERT INTO Bilder (Nr, Bild) VALUES (4, 2.5)",
                                  "UPDATE Bilder SET Bild = 'Text' WHERE Nr = 1"}) {
        SCOPED_TRACE(statement);
        Session session(file);
        const std::string error = session.Execute(statement);
        EXPECT_NE(std::string::npos, error.find("value is no binary data")) << error;
        EXPECT_NE(std::string::npos, error.find("column 'Bild'")) << error;
    }
    EXPECT_TRUE(before == Bytes(file));
    EXPECT_EQ("1\n", Shell("mdb-count '" + file.string() + "' Bilder"));
    EXPECT_EQ("", Problems(file));
}

// What Access accepts stays accepted: a real leap day, '' where zero length
// is allowed, NULL in a column that is neither key nor required.
TEST(WriteSoundnessTest, RowRulesAcceptWhatAccessAccepts) {
    struct AcceptCase {
        const char* File;
        const char* Statement;
        const char* Table;
        const char* Expected;  // in mdb-export's output afterwards
    };
    const AcceptCase cases[] = {
        {"fixtures/quarex_demo_v2000.mdb", "UPDATE quarex_mes_GWSdat01 SET MESDATE = '2020-02-29 12:00:00' WHERE SMPID = 1",
         "quarex_mes_GWSdat01", "02/29/20 12:00:00"},
        {"jet-samples/testV2007.accdb", "UPDATE Table1 SET A = 'zz' WHERE A = 'a'", "Table1", "\"zz\""},
        {"fixtures/quarex_demo_v2000.mdb", "UPDATE quarex_loc_S3SNDDAT SET FARBE = '' WHERE LOCID = 1 AND RECID = 1",
         "quarex_loc_S3SNDDAT", "\"P1\",1,1,3.02,\"Kalkstein\",\"qe\",,\"glazial\""},  // mdb-export prints '' bare
        {"jet-samples/fixedTextTestV2000.mdb", "UPDATE users SET c_user_session = 'neu'", "users", "\"neu\""},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(c.File));
        {
            Session session(file);
            EXPECT_EQ("", session.Execute(c.Statement));
        }
        EXPECT_NE(std::string::npos, Export(file, c.Table).find(c.Expected)) << Export(file, c.Table).substr(0, 400);
        EXPECT_EQ("", Problems(file));
    }
}

// A calculated column is refused with its own message, before any value is encoded.
TEST(WriteSoundnessTest, CalculatedColumnsCannotBeWritten) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("jet-samples/testV2007.accdb"));
    auto db = jet::Database::Open(file.string());
    auto def = db->Table("Table1");
    std::vector<jet::ColumnRule> rules(def->Columns.size());
    const int b = def->ColumnPosition("B");
    rules[size_t(b)].Calculated = true;
    jet::RowConstraints constraints(def, rules, file.string());
    std::vector<jet::Value> row(def->Columns.size());
    std::vector<bool> changed(def->Columns.size(), false);
    row[size_t(b)] = jet::Value::Text("abc");
    changed[size_t(b)] = true;
    try {
        constraints.CheckRow(row, changed);
        ADD_FAILURE() << "no error";
    } catch (const jet::JetError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("column 'B' is a calculated column; its values cannot be written"))
            << e.what();
    }
    // The same row without the calculated column passes.
    changed[size_t(b)] = false;
    EXPECT_NO_THROW(constraints.CheckRow(row, changed));
    // Read from the file: the stored properties of Table1 hold no expression.
    EXPECT_FALSE(jet::RowConstraints::Read(*db, def).Rule(size_t(b)).Calculated);
    EXPECT_FALSE(jet::RowConstraints::Read(*db, def).Rule(size_t(b)).AllowZeroLength);
}

// SET m = m leaves a memo's stored bytes alone: the file stays byte for byte,
// for values inline and on long-value pages.
TEST(WriteSoundnessTest, UnchangedMemoIsNotRewritten) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDDAT SET BEMERKUNG = printf('%.3000c', 'm') || RECID WHERE RECID <= 3"));
    }
    std::vector<uint8_t> before = Bytes(file);
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDDAT SET BEMERKUNG = BEMERKUNG"));
    }
    EXPECT_EQ(before.size(), Bytes(file).size());
    EXPECT_TRUE(before == Bytes(file));
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("UPDATE quarex_loc_S3SNDDAT SET BEMERKUNG = BEMERKUNG || 'x' WHERE RECID = 2"));
    }
    EXPECT_NE(std::string::npos, Export(file, "quarex_loc_S3SNDDAT").find("mmmm2x\""));
    EXPECT_EQ("", Problems(file));
}

// The Access samples relate Table1.otherfk1 to Table2.id (deletes cascade)
// and Table1.otherfk2 to Table3.id (updates cascade): every statement either
// keeps them or is refused with the file unchanged.
TEST(WriteSoundnessTest, EnforcedRelationshipsRefuseOrCascade) {
    struct RelationCase {
        const char* Statement;
        const char* Error;    // empty: accepted
        const char* Table1;   // Table1 afterwards (mdb-export without the header), for accepted statements
    };
    const RelationCase cases[] = {
        {"UPDATE Table1 SET otherfk1 = 999 WHERE id = 3", "relationship 'Table2Table1': table 'Table2' has no row with the key 999", ""},
        {"UPDATE Table1 SET otherfk2 = 999 WHERE id = 3", "relationship 'Table3Table1': table 'Table3' has no row with the key 999", ""},
        {"UPDATE Table1 SET otherfk1 = 2 WHERE id = 0", "",
         "0,2,10,\"baz0\",0\n1,1,11,\"baz11\",0\n2,1,11,\"baz11-2\",0\n3,2,13,\"baz13\",0\n"},
        {"UPDATE Table1 SET otherfk1 = NULL WHERE id = 0", "",
         "0,,10,\"baz0\",0\n1,1,11,\"baz11\",0\n2,1,11,\"baz11-2\",0\n3,2,13,\"baz13\",0\n"},
        {"DELETE FROM Table2 WHERE id = 1", "", "0,0,10,\"baz0\",0\n3,2,13,\"baz13\",0\n"},
        {"DELETE FROM Table3 WHERE id = 11",
         "relationship 'Table3Table1': rows of table 'Table1' refer to the key 11 of table 'Table3'", ""},
        {"DELETE FROM Table3 WHERE id = 12", "", "0,0,10,\"baz0\",0\n1,1,11,\"baz11\",0\n2,1,11,\"baz11-2\",0\n3,2,13,\"baz13\",0\n"},
        {"UPDATE Table3 SET id = 21 WHERE id = 11", "",
         "0,0,10,\"baz0\",0\n1,1,21,\"baz11\",0\n2,1,21,\"baz11-2\",0\n3,2,13,\"baz13\",0\n"},
        {"UPDATE Table2 SET id = 7 WHERE id = 1",
         "relationship 'Table2Table1': rows of table 'Table1' refer to the key 1 of table 'Table2', which would change", ""},
        // New rows are checked like changed ones, whichever way they come.
        {"INSERT INTO Table1 (id, otherfk1, otherfk2) VALUES (8, 99, 10)",
         "relationship 'Table2Table1': table 'Table2' has no row with the key 99", ""},
        {"INSERT INTO Table1 (id, otherfk1) VALUES (77, 752)",
         "relationship 'Table2Table1': table 'Table2' has no row with the key 752", ""},
        {"INSERT INTO Table1 (id, otherfk1, otherfk2) VALUES (78, 1, 11), (79, 2, 999)",
         "relationship 'Table3Table1': table 'Table3' has no row with the key 999", ""},
        {"INSERT INTO Table1 (id, otherfk1) SELECT id + 100, id + 700 FROM Table2",
         "relationship 'Table2Table1': table 'Table2' has no row with the key 70", ""},
        // otherfk1 and the last column have the default value 0: the column left out gets it, an explicit NULL stays.
        {"INSERT INTO Table1 (id, otherfk1, otherfk2, data) VALUES (8, 2, 13, 'neu'), (9, NULL, 12, 'ohne')", "",
         "0,0,10,\"baz0\",0\n1,1,11,\"baz11\",0\n2,1,11,\"baz11-2\",0\n3,2,13,\"baz13\",0\n8,2,13,\"neu\",0\n"
         "9,,12,\"ohne\",0\n"},
    };
    for (const char* sample : {"jet-samples/indexTestV2000.mdb", "jet-samples/indexTestV2007.accdb"}) {
        for (const RelationCase& c : cases) {
            SCOPED_TRACE(std::string(sample) + ": " + c.Statement);
            testsupport::TempDir dir;
            fs::path file = dir.Copy(testsupport::SharedFile(sample));
            std::vector<uint8_t> before = Bytes(file);
            std::string error;
            {
                Session session(file);
                error = session.Execute(c.Statement);
            }
            if (*c.Error) {
                EXPECT_NE(std::string::npos, error.find(c.Error)) << error;
                EXPECT_TRUE(before == Bytes(file));
                continue;
            }
            EXPECT_EQ("", error);
            std::string table1 = Export(file, "Table1");
            EXPECT_EQ(c.Table1, table1.substr(table1.find('\n') + 1));
            EXPECT_EQ("", Problems(file));
        }
    }
}

// The rules of indexes and Yes/No columns hold alike for every kind of write:
// a unique index exempts only keys whose columns are all NULL, an index WITH
// DISALLOW NULL refuses NULL on UPDATE as on INSERT, NULL into a Yes/No
// column stores No both ways, and a zero-length binary stays distinct from
// NULL. Each refusal leaves the file as it was.
TEST(WriteSoundnessTest, IndexRulesHoldOnEveryWriteKind) {
    struct Step {
        const char* Statement;
        const char* Error;  // empty: accepted
    };
    const Step steps[] = {
        {"INSERT INTO r VALUES (1, NULL, 'y', 0, NULL)", "is already in the unique index 'ab'"},
        {"INSERT INTO r (a, b, c) VALUES (NULL, NULL, 'z'), (NULL, NULL, 'w')", ""},
        {"UPDATE r SET a = 1 WHERE c = 'z'", "is already in the unique index 'ab'"},
        {"INSERT INTO r (a, b, c) SELECT a, b, 'k' FROM r WHERE a = 1", "is already in the unique index 'ab'"},
        {"UPDATE r SET c = NULL WHERE a = 1", "the index 'cn' does not allow NULL"},
        {"INSERT INTO r (a, c) VALUES (5, NULL)", "the index 'cn' does not allow NULL"},
        {"UPDATE r SET yn = NULL WHERE a = 1", ""},
        {"INSERT INTO r (a, c, yn) VALUES (6, 'v', NULL)", ""},
        {"INSERT INTO r (a, c, bin) VALUES (7, 'e', X''), (8, 'f', X'00')", ""},
    };
    for (const char* source : {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"}) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(source));
        {
            Session session(file);
            for (const char* sql : {"CREATE TABLE r (a INTEGER, b INTEGER, c TEXT(10), yn BIT, bin BINARY(20))",
                                    "CREATE UNIQUE INDEX ab ON r (a, b)", "CREATE INDEX cn ON r (c) WITH DISALLOW NULL",
                                    "CREATE INDEX bi ON r (bin)", "INSERT INTO r VALUES (1, NULL, 'x', 1, X'01')"})
                ASSERT_EQ("", session.Execute(sql)) << sql;
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.Statement);
            const std::vector<uint8_t> before = Bytes(file);
            std::string error;
            {
                Session session(file);
                error = session.Execute(step.Statement);
            }
            if (*step.Error) {
                EXPECT_NE(std::string::npos, error.find(step.Error)) << error;
                EXPECT_TRUE(before == Bytes(file));
            } else {
                EXPECT_EQ("", error);
            }
        }
        Session session(file);
        EXPECT_EQ("1:0|6:0", session.Values("SELECT a || ':' || yn FROM r WHERE a IN (1, 6) ORDER BY a"));
        EXPECT_EQ("null|blob:0|blob:1", session.Values("SELECT CASE WHEN bin IS NULL THEN 'null' ELSE typeof(bin) || ':' "
                                                       "|| length(bin) END FROM r WHERE a IN (6, 7, 8) ORDER BY a"));
        EXPECT_EQ("7", session.Values("SELECT a FROM r WHERE bin = X''"));
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ("6\n", Shell("mdb-count '" + file.string() + "' r"));
    }
}

// The checker finds keys that repeat in a unique index (only all-NULL keys
// may): a file whose index was made plain, filled with (1, NULL) twice and
// then marked unique in its definition, as a writer that exempted every key
// with a NULL would have left it.
TEST(WriteSoundnessTest, VerifyReportsRepeatedKeysOfAUniqueIndex) {
    testsupport::TempDir dir;
    const fs::path source = testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb");
    const fs::path plain = dir.Copy(source, "plain.accdb"), unique = dir.Copy(source, "unique.accdb");
    uint32_t page = 0;
    for (const auto& [file, index] : {std::pair{plain, "CREATE INDEX ab ON r (a, b)"},
                                      std::pair{unique, "CREATE UNIQUE INDEX ab ON r (a, b)"}}) {
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE r (a INTEGER, b INTEGER)"));
        ASSERT_EQ("", session.Execute(index));
    }
    {
        auto db = jet::Database::Open(plain.string());
        page = db->Table("r")->DefinitionPage;
    }
    {
        Session session(plain);
        ASSERT_EQ("", session.Execute("INSERT INTO r VALUES (1, NULL), (1, NULL), (NULL, NULL), (NULL, NULL), (2, 2)"));
    }
    ASSERT_EQ("", Problems(plain));
    // Beside the counts of rows and entries, the two definitions differ in the
    // index's unique flag (0x01) alone.
    const std::vector<uint8_t> marked = Bytes(unique), made = Bytes(plain);
    const size_t at = size_t(page) * 4096;
    std::vector<uint8_t> patched = made;
    int differing = 0;
    for (size_t i = at; i < at + 4096; ++i)
        if ((marked[i] ^ made[i]) == 0x01) {
            patched[i] = marked[i];
            ++differing;
        }
    ASSERT_EQ(1, differing);
    std::ofstream(plain, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(patched.data()),
                                                                    std::streamsize(patched.size()));
    const std::string problems = Problems(plain);
    EXPECT_NE(std::string::npos, problems.find("index 'ab': the key of row")) << problems;
    // (1, NULL) repeats once; (NULL, NULL) may repeat.
    size_t reported = 0;
    for (size_t at = problems.find("more than once"); at != std::string::npos; at = problems.find("more than once", at + 1))
        ++reported;
    EXPECT_EQ(1u, reported) << problems;
}
