// Tables and indexes made, changed and removed on copies of the Access 97
// (Jet 3) samples through the SQL bridge: definitions compared field by field
// with tables Access 97 made, rows with accented texts kept in every new index,
// the same checks and errors as on Access 2000 files, and after every statement
// the consistency checkers clean, mdbtools reading the file and a second open
// through the engine seeing the same rows.
#include "WriteSupport.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/PageChannel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const char* const Sample = "jet-samples/testV1997.mdb";

// The descriptors of a Jet 3 definition as stored, in stored order.
struct StoredDefinition {
    uint16_t PageMark = 0;                        // bytes 2-3 of the definition page
    std::vector<std::vector<uint8_t>> Columns;    // 18 bytes each
    std::vector<std::vector<uint8_t>> Physical;   // 39 bytes each
    std::vector<std::vector<uint8_t>> Logical;    // 20 bytes each
};

StoredDefinition ReadStored(jet::Database& db, const jet::TableDef& def) {
    const jet::Format& f = db.GetFormat();
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < def.DefinitionPages.size(); ++i) {
        const uint8_t* p = db.Channel().Page(def.DefinitionPages[i]);
        const size_t skip = i == 0 ? 0 : f.TdefContinuationHeader;
        bytes.insert(bytes.end(), p + skip, p + f.PageSize);
    }
    StoredDefinition stored;
    stored.PageMark = jet::ReadU16(bytes.data() + 2);
    const uint16_t columns = jet::ReadU16(bytes.data() + f.TdefColumnCountOffset);
    const uint32_t logical = jet::ReadU32(bytes.data() + f.TdefIndexCountOffset);
    const uint32_t physical = jet::ReadU32(bytes.data() + f.TdefRealIndexCountOffset);
    size_t pos = f.TdefHeaderEnd + physical * f.TdefRealIndexCountEntry;
    auto take = [&](size_t size) {
        std::vector<uint8_t> part(bytes.begin() + long(pos), bytes.begin() + long(pos + size));
        pos += size;
        return part;
    };
    for (uint16_t i = 0; i < columns; ++i) stored.Columns.push_back(take(f.ColumnEntrySize));
    for (uint16_t i = 0; i < columns; ++i) pos += 1 + bytes[pos];
    for (uint32_t i = 0; i < physical; ++i) stored.Physical.push_back(take(f.RealIndexEntrySize));
    for (uint32_t i = 0; i < logical; ++i) stored.Logical.push_back(take(f.IndexEntrySize));
    return stored;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    std::string text;
    char digits[4];
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", bytes[i]);
        text += digits;
    }
    return text;
}

// The fields of a column descriptor Access 97 fills with meaning: type,
// number, variable slot, position, sort order, code page, flags, the fixed
// offset of fixed columns, the length. (Bytes 7-8 differ between Access 97
// files, a variable column's fixed offset holds leftovers.)
std::string ColumnFields(const std::vector<uint8_t>& c) {
    const bool fixed = (c[13] & 0x01) != 0;
    return Hex(c, 0, 7) + "| " + Hex(c, 9, 14) + "| " + (fixed ? Hex(c, 14, 16) : std::string("-- -- ")) + "| " +
           Hex(c, 16, 18);
}

// A physical index: its used column slots (number and order) and its flags.
std::string PhysicalFields(const std::vector<uint8_t>& r) {
    std::string text;
    for (size_t k = 0; k < 10 && !(r[3 * k] == 0xFF && r[3 * k + 1] == 0xFF); ++k) text += Hex(r, 3 * k, 3 * k + 3) + "| ";
    return text + "flags " + Hex(r, 38, 39);
}

// The rows of a table through a fresh engine session, one line each.
std::string Rows(const fs::path& file, const std::string& sql) { return Session(file, true).Values(sql); }

}  // namespace

// Table1 of the Access 97 sample (nine columns of the common types, a primary
// key on A, an index on B) and an Access 97 table with a descending index made
// again by CREATE TABLE and CREATE INDEX: every stored field Access gives a
// meaning matches.
TEST(Jet3StructureTest, CreatedDefinitionsMatchWhatAccess97Writes) {
    const struct {
        const char* Sample;
        const char* Table;
        std::vector<std::string> Statements;
    } cases[] = {
        {Sample,
         "Table1",
         {"CREATE TABLE Neu (A TEXT(50), B TEXT(100), C BYTE, D SHORT, E LONG, F DOUBLE, G DATETIME, H CURRENCY, I BIT, "
          "CONSTRAINT PrimaryKey PRIMARY KEY (A))",
          "CREATE INDEX B ON Neu (B)"}},
        {"jet-samples/testIndexCodesV1997.mdb",
         "Table6_desc",
         {"CREATE TABLE Neu (name TEXT(255), data DATETIME, CONSTRAINT PrimaryKey PRIMARY KEY (name))",
          "CREATE INDEX DataIndex ON Neu (data DESC)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Sample) + " " + c.Table);
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile(c.Sample));
        {
            Session session(file);
            for (const auto& sql : c.Statements) ASSERT_EQ("", session.Execute(sql)) << sql;
        }
        EXPECT_EQ("", Problems(file));
        auto db = jet::Database::Open(file.string(), true);
        auto made = db->Table(c.Table);
        auto ours = db->Table("Neu");
        ASSERT_EQ(made->Columns.size(), ours->Columns.size());
        for (size_t i = 0; i < made->Columns.size(); ++i) {
            EXPECT_EQ(Describe(made->Columns[i]), Describe(ours->Columns[i]));
            EXPECT_EQ(made->Columns[i].CodePage, ours->Columns[i].CodePage) << made->Columns[i].Name;
        }
        EXPECT_EQ(made->MaxColumns, ours->MaxColumns);
        EXPECT_EQ(made->VarColumnCount, ours->VarColumnCount);
        EXPECT_EQ(made->TableType, ours->TableType);
        ASSERT_EQ(made->Indexes.size(), ours->Indexes.size());
        for (const jet::IndexDef& index : made->Indexes) {
            const jet::IndexDef* mine = ours->FindIndex(index.Name);
            ASSERT_NE(nullptr, mine) << index.Name;
            EXPECT_EQ(Describe(index), Describe(*mine));
        }
        const StoredDefinition access = ReadStored(*db, *made), stored = ReadStored(*db, *ours);
        EXPECT_EQ(access.PageMark, stored.PageMark);
        ASSERT_EQ(access.Columns.size(), stored.Columns.size());
        for (size_t i = 0; i < access.Columns.size(); ++i)
            EXPECT_EQ(ColumnFields(access.Columns[i]), ColumnFields(stored.Columns[i])) << "column " << i;
        // Physical and logical indexes by the name order both keep.
        ASSERT_EQ(access.Logical.size(), stored.Logical.size());
        for (size_t i = 0; i < access.Logical.size(); ++i) {
            EXPECT_EQ(Hex(access.Logical[i], 8, 20), Hex(stored.Logical[i], 8, 20)) << "logical index " << i;
            const uint32_t a = jet::ReadU32(access.Logical[i].data() + 4), b = jet::ReadU32(stored.Logical[i].data() + 4);
            ASSERT_LT(a, access.Physical.size());
            ASSERT_LT(b, stored.Physical.size());
            EXPECT_EQ(PhysicalFields(access.Physical[a]), PhysicalFields(stored.Physical[b])) << "logical index " << i;
        }
    }
}

// Each statement on a copy of the Access 97 sample, in turn: after each the
// consistency checkers are clean, a second open through the engine and
// mdbtools read the rows, and the indexes hold the accented texts in Access
// 97's order.
TEST(Jet3StructureTest, StatementsKeepTheFileSound) {
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(Sample));
    struct Step {
        std::string Sql;
        std::string Count;  // rows of Bohrung afterwards
    };
    const Step steps[] = {
        {"CREATE TABLE Bohrung (Kennung LONG NOT NULL, Name TEXT(60) NOT NULL, Tiefe DOUBLE, Datum DATETIME, "
         "Anzahl SHORT, Klein BYTE, Betrag CURRENCY, Geprueft BIT, Notiz MEMO, Nr COUNTER, Einzeln REAL, "
         "CONSTRAINT PrimaryKey PRIMARY KEY (Kennung))",
         "0"},
        {"INSERT INTO Bohrung (Kennung, Name, Tiefe, Datum, Anzahl, Klein, Betrag, Geprueft, Notiz) VALUES "
         "(1, 'Müller, Süd', 69.5, '2010-09-03 00:00:00', 3, 7, 12.25, 1, 'Ton, schluffig'), "
         "(2, 'Quelle Café', 12, NULL, NULL, NULL, NULL, 0, NULL), "
         "(3, 'Ärger über Öl', 12, NULL, NULL, NULL, NULL, 0, NULL), "
         "(4, 'Bohrung 12/3', 4.5, NULL, NULL, NULL, NULL, 0, NULL), "
         "(5, 'x:y', NULL, NULL, NULL, NULL, NULL, 0, NULL)",
         "5"},
        {"CREATE UNIQUE INDEX NameEindeutig ON Bohrung (Name)", "5"},
        {"CREATE INDEX TiefeName ON Bohrung (Tiefe DESC, Name)", "5"},
        {"CREATE INDEX CD ON Table1 (C, D DESC)", "5"},
        {"INSERT INTO Bohrung (Kennung, Name, Tiefe) VALUES (6, 'Œuvre, Elan', 7), (7, 'ÀÉÎÕÜ àéîõü', 12)", "7"},
        {"ALTER TABLE Bohrung ADD COLUMN Ort TEXT(30), Bild IMAGE, Zahl LONG", "7"},
        {"UPDATE Bohrung SET Ort = 'Köln-Süd', Zahl = Kennung * 2, Notiz = 'Schicht über Ton' WHERE Kennung > 5", "7"},
        {"CREATE INDEX OrtIdx ON Bohrung (Ort)", "7"},
        {"DROP INDEX TiefeName ON Bohrung", "7"},
        {"DELETE FROM Bohrung WHERE Kennung = 4", "6"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Sql);
        {
            Session session(file);
            ASSERT_EQ("", session.Execute(step.Sql));
        }
        EXPECT_EQ("", Problems(file));
        EXPECT_EQ(step.Count, Rows(file, "SELECT count(*) FROM Bohrung"));
        EXPECT_EQ(step.Count + "\n", Shell("mdb-count '" + file.string() + "' Bohrung"));
    }
    Session session(file, true);
    EXPECT_EQ("Müller, Süd|Quelle Café|Ärger über Öl|x:y|Œuvre, Elan|ÀÉÎÕÜ àéîõü",
              session.Values("SELECT Name FROM Bohrung ORDER BY Kennung"));
    EXPECT_EQ("3", session.Values("SELECT Kennung FROM Bohrung WHERE Name = 'Ärger über Öl'"));
    EXPECT_EQ("Köln-Süd|Köln-Süd", session.Values("SELECT Ort FROM Bohrung WHERE Ort IS NOT NULL"));
    EXPECT_EQ("2010-09-03 00:00:00", session.Values("SELECT Datum FROM Bohrung WHERE Name = 'Müller, Süd'"));
    EXPECT_EQ("1|2|3|5|6|7", session.Values("SELECT Nr FROM Bohrung ORDER BY Nr"));
    auto db = jet::Database::Open(file.string(), true);
    auto def = db->Table("Bohrung");
    EXPECT_EQ(nullptr, def->FindIndex("TiefeName"));
    ASSERT_NE(nullptr, def->FindIndex("NameEindeutig"));
    EXPECT_TRUE(def->FindIndex("NameEindeutig")->Unique);
    ASSERT_NE(nullptr, db->Table("Table1")->FindIndex("CD"));
    EXPECT_EQ("CD flags 0 on C D desc", Describe(*db->Table("Table1")->FindIndex("CD")));
    const std::string exported = Export(file, "Bohrung");
    for (const char* text : {"\"Müller, Süd\"", "\"Œuvre, Elan\"", "\"Köln-Süd\"", "\"Schicht über Ton\"", "\"Ton, schluffig\""})
        EXPECT_NE(std::string::npos, exported.find(text)) << text << "\n" << exported;
    const std::string schema = SchemaOf(file, "Bohrung");
    for (const char* column : {"[name]\t\t\ttext (60)", "[notiz]\t\t\tmemo/hyperlink", "[ort]\t\t\ttext (30)", "[bild]\t\t\tole"})
        EXPECT_NE(std::string::npos, schema.find(column)) << column << "\n" << schema;
}

// A dropped table gives its pages back (its definition over two pages, five
// index trees): a new table of the same size takes them, the file does not grow.
TEST(Jet3StructureTest, DroppedTablesGiveTheirPagesBack) {
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(Sample));
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE Alt (a LONG PRIMARY KEY, b TEXT(200), c MEMO)"));
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ("", session.Execute("INSERT INTO Alt VALUES (" + std::to_string(i) + ", '" +
                                          std::string(150, char('a' + i % 26)) + "', '" + std::string(3000, 'm') + "')"));
    }
    EXPECT_EQ("", Problems(file));
    const uintmax_t size = fs::file_size(file);
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("DROP TABLE Alt"));
        ASSERT_EQ("", session.Execute("DROP TABLE Table2"));
        EXPECT_EQ(0u, session.Values("select count(*) from Alt").rfind("error:", 0));
    }
    EXPECT_EQ("", Problems(file));
    const auto tables = Tables(file);
    EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "Alt"));
    EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "Table2"));
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE Neu (a LONG PRIMARY KEY, b TEXT(200), c MEMO)"));
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ("", session.Execute("INSERT INTO Neu VALUES (" + std::to_string(i) + ", '" +
                                          std::string(150, char('a' + i % 26)) + "', '" + std::string(3000, 'n') + "')"));
    }
    EXPECT_EQ(size, fs::file_size(file));
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ("30\n", Shell("mdb-count '" + file.string() + "' Neu"));
}

// Definitions longer than a page: a new table of 121 columns and the
// sample's 89-column table growing by two columns and an index.
TEST(Jet3StructureTest, DefinitionsSpanSeveralPages) {
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(Sample));
    std::string columns;
    for (int i = 1; i <= 120; ++i) columns += ", Spalte_mit_langem_Namen_" + std::to_string(i) + " TEXT(20)";
    const std::string statements[] = {
        "CREATE TABLE Breit (id LONG PRIMARY KEY" + columns + ")",
        "INSERT INTO Breit (id, Spalte_mit_langem_Namen_1, Spalte_mit_langem_Namen_120) VALUES (1, 'erste', 'Grün'), "
        "(2, NULL, 'Blau')",
        "CREATE INDEX Hinten ON Breit (Spalte_mit_langem_Namen_120 DESC)",
        "ALTER TABLE Table2 ADD column90 TEXT(50), column91 MEMO",
        "CREATE INDEX c90 ON Table2 (column90, column1 DESC)",
        "INSERT INTO Table2 (column1, column90, column91) VALUES ('ä', 'ö', 'ü')",
    };
    for (const auto& sql : statements) {
        {
            Session session(file);
            ASSERT_EQ("", session.Execute(sql)) << sql;
        }
        EXPECT_EQ("", Problems(file)) << sql;
    }
    auto db = jet::Database::Open(file.string(), true);
    EXPECT_GT(db->Table("Breit")->DefinitionPages.size(), 1u);
    EXPECT_EQ(121u, db->Table("Breit")->Columns.size());
    EXPECT_EQ("Grün|Blau", Rows(file, "SELECT Spalte_mit_langem_Namen_120 FROM Breit ORDER BY id"));
    EXPECT_EQ("ö|ü", Rows(file, "SELECT column90 || '|' || column91 FROM Table2"));
    EXPECT_NE(std::string::npos, Export(file, "Breit").find("1,\"erste\",")) << Export(file, "Breit").substr(0, 300);
    EXPECT_NE(std::string::npos, Export(file, "Table2").find(",\"ö\",\"ü\"")) << Export(file, "Table2");
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("DROP TABLE Breit"));
    }
    EXPECT_EQ("", Problems(file));
}

// Structure and data in one transaction: ROLLBACK leaves the file byte for
// byte as it was, COMMIT writes all of it.
TEST(Jet3StructureTest, TransactionsCoverStructureAndData) {
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile(Sample));
    const std::vector<uint8_t> original = Bytes(file);
    const std::vector<std::string> statements = {
        "CREATE TABLE Ergebnis (IDENT INTEGER, Ergebnis VARCHAR(255), Anzahl INTEGER)",
        "INSERT INTO Ergebnis VALUES (1, 'eins', 1), (2, 'zwei über', 2)",
        "CREATE UNIQUE INDEX Ergebnis_I1 ON Ergebnis (Ergebnis DESC)",
        "ALTER TABLE Ergebnis ADD COLUMN Notiz MEMO",
        "INSERT INTO Ergebnis (IDENT, Ergebnis, Notiz) SELECT D, A, B FROM Table1",
        "DROP INDEX B ON Table1",
        "DROP TABLE Table3",
    };
    for (const std::string end : {"ROLLBACK", "COMMIT"}) {
        SCOPED_TRACE(end);
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("BEGIN"));
            for (const auto& sql : statements) ASSERT_EQ("", session.Execute(sql)) << sql;
            EXPECT_EQ("4", session.Values("select count(*) from Ergebnis"));
            ASSERT_EQ("", session.Execute(end));
            EXPECT_EQ(end == "COMMIT" ? "Ergebnis" : "",
                      session.Values("select name from sqlite_master where name = 'Ergebnis'"));
        }
        EXPECT_EQ(end == "ROLLBACK", original == Bytes(file));
    }
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ("4\n", Shell("mdb-count '" + file.string() + "' Ergebnis"));
    EXPECT_EQ("zwei über|eins|abcdefg|a", Rows(file, "SELECT Ergebnis FROM Ergebnis ORDER BY Ergebnis DESC"));
    auto db = jet::Database::Open(file.string(), true);
    EXPECT_EQ(nullptr, db->Table("Table1")->FindIndex("B"));
    EXPECT_EQ(nullptr, db->FindTable("Table3"));
}

// Statements an Access 2000 file refuses are refused on an Access 97 file
// with the same message, and leave it byte for byte as it was; a name with a
// character code page 1252 lacks is refused, naming the character.
TEST(Jet3StructureTest, RefusalsMatchThoseOfLaterVersions) {
    testsupport::TempDir dir;
    const fs::path jet3 = dir.Copy(testsupport::SharedFile(Sample), "jet3.mdb");
    const fs::path jet4 = dir.Copy(testsupport::SharedFile("jet-samples/testV2000.mdb"), "jet4.mdb");
    const std::string setup = "CREATE TABLE T (a LONG PRIMARY KEY, b TEXT(10), m MEMO)";
    for (const fs::path& file : {jet3, jet4}) {
        Session session(file);
        ASSERT_EQ("", session.Execute(setup));
        ASSERT_EQ("", session.Execute("INSERT INTO T (a, b) VALUES (1, 'x'), (2, 'x')"));
    }
    const std::vector<uint8_t> before = Bytes(jet3);
    const char* const refused[] = {
        "CREATE TABLE t (x INTEGER)",
        "CREATE TABLE Neu (x UNKNOWN)",
        "CREATE TABLE Neu (x INTEGER, X TEXT(5))",
        "CREATE TABLE Neu (x TEXT(300))",
        "CREATE TABLE Neu (x INTEGER, PRIMARY KEY (y))",
        "CREATE TABLE Neu (x MEMO PRIMARY KEY)",
        "CREATE TABLE Neu (x COUNTER, y COUNTER)",
        "CREATE TABLE [a.b] (x LONG)",
        "CREATE INDEX i ON T (zz)",
        "CREATE INDEX i ON T (m)",
        "CREATE UNIQUE INDEX i ON T (b)",
        "CREATE INDEX PrimaryKey ON T (b)",
        "CREATE INDEX i ON NoSuchTable (b)",
        "DROP INDEX nope ON T",
        "ALTER TABLE T ADD b LONG",
        "ALTER TABLE T ADD n LONG NOT NULL",
        "ALTER TABLE T ADD n COUNTER",
        "DROP TABLE NoSuchTable",
    };
    for (const char* sql : refused) {
        const std::string three = Session(jet3).Execute(sql), four = Session(jet4).Execute(sql);
        EXPECT_NE("", three) << sql;
        std::string expected = four;
        for (size_t at; (at = expected.find(jet4.string())) != std::string::npos;)
            expected.replace(at, jet4.string().size(), jet3.string());
        EXPECT_EQ(expected, three) << sql;
    }
    const struct {
        const char* Sql;
        const char* Error;
    } jet3Only[] = {
        {"CREATE TABLE Ā (x LONG)", "invalid table name 'Ā': the character U+0100 has no place in the file's code page 1252"},
        {"CREATE TABLE Neu (x LONG, ŝ TEXT(5))", "invalid column name 'ŝ': the character U+015D has no place"},
        {"CREATE INDEX Ωmega ON T (b)", "invalid index name 'Ωmega': the character U+03A9 has no place"},
        {"ALTER TABLE T ADD ĉ LONG", "the character U+0109 has no place in the file's code page 1252"},
        {"CREATE TABLE Neu (x BINARY(300))", "a binary column holds 1 to 255 bytes"},
        {"CREATE TABLE Neu (x DECIMAL(10, 2))", "Access 97 (Jet 3) files have no DECIMAL columns"},
        {"ALTER TABLE T ADD d NUMERIC", "Access 97 (Jet 3) files have no DECIMAL columns"},
    };
    for (const auto& c : jet3Only) {
        const std::string error = Session(jet3).Execute(c.Sql);
        EXPECT_NE(std::string::npos, error.find(c.Error)) << c.Sql << ": " << error;
        EXPECT_NE(std::string::npos, error.find("nothing was changed")) << c.Sql << ": " << error;
    }
    EXPECT_TRUE(before == Bytes(jet3));
    EXPECT_EQ("", Problems(jet3));
    // Names with the code page's accented letters are taken.
    {
        Session session(jet3);
        ASSERT_EQ("", session.Execute("CREATE TABLE Größe (Maß TEXT(10), Œil LONG)"));
        ASSERT_EQ("", session.Execute("CREATE INDEX Übersicht ON Größe (Maß)"));
        ASSERT_EQ("", session.Execute("INSERT INTO Größe VALUES ('groß', 1)"));
    }
    EXPECT_EQ("", Problems(jet3));
    EXPECT_EQ("Maß,Œil\n\"groß\",1\n", Export(jet3, "Größe"));
    EXPECT_EQ("groß", Rows(jet3, "SELECT Maß FROM Größe WHERE Œil = 1"));
}
