// Default values and validation rules stored as column and table properties:
// a new file made by the engine, a table made through SQL, the properties
// written into its catalogue row, then INSERT and UPDATE through SQL.
#include "jet/Database.h"
#include "jet/NewDatabase.h"
#include "jet/RowWriter.h"
#include "jet/TableReader.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

// Appends the low byte of v and then the next byte, little-endian, and keeps only the low 16 bits;
// for example 0x1234 appends 0x34 then 0x12.
void PutU16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Writes the low half first, then the high half, so 0x00010006 becomes the bytes 06 00 01 00.
void PutU32(std::vector<uint8_t>& out, size_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// Widens each byte of the string to one 16-bit unit with a zero high byte, so "N" gives 4E 00.
// Each byte counts as one character, which fits plain ASCII names and values.
std::vector<uint8_t> Utf16(const std::string& ascii) {
    std::vector<uint8_t> out;
    for (char c : ascii) PutU16(out, uint8_t(c));
    return out;
}

// One text property of one object. The properties of one object need not be adjacent, because
// PropertyBlob groups them by Object.
struct Property {
    std::string Object;  // the table's name for its own properties, else a column's
    std::string Name, Value;
};

// A property blob ("MR2", a names block, one block per object) holding text properties.
std::vector<uint8_t> PropertyBlob(const std::string& table, const std::vector<Property>& properties) {
    // Collects names and objects in first-seen order, with no duplicates. A property refers to its
    // name by index into names, so this order fixes those indices. In the test, names becomes
    // ValidationRule (0), ValidationText (1) and DefaultValue (2), and objects becomes R, N, S, D,
    // E.
    std::vector<std::string> names, objects;
    for (const Property& p : properties) {
        if (std::find(names.begin(), names.end(), p.Name) == names.end()) names.push_back(p.Name);
        if (std::find(objects.begin(), objects.end(), p.Object) == objects.end()) objects.push_back(p.Object);
    }
    // The four bytes 'M', 'R', '2', 0 open the blob, ahead of every block.
    std::vector<uint8_t> blob{'M', 'R', '2', 0};
    // Shared buffer for the block being built. flush appends it to blob and empties it, so each
    // block starts from nothing.
    std::vector<uint8_t> block;
    // The names block holds each name as a 16-bit byte length followed by its UTF-16 bytes;
    // "ValidationRule" has 14 characters, so its length is 28.
    for (const std::string& n : names) {
        const auto text = Utf16(n);
        PutU16(block, text.size());
        block.insert(block.end(), text.begin(), text.end());
    }
    // Each block is written as a 32-bit length, then a 16-bit kind, then the body. The length
    // counts those 6 header bytes as well as the body.
    auto flush = [&](uint16_t kind) {
        PutU32(blob, block.size() + 6);
        PutU16(blob, kind);
        blob.insert(blob.end(), block.begin(), block.end());
        block.clear();
    };
    // The names block goes first, with kind 0x80, because the object blocks after it refer to
    // names by index.
    flush(0x80);
    for (const std::string& object : objects) {
        const auto name = Utf16(object);
        // An object block opens with the 32-bit value 6 plus the name's byte length, then the
        // 16-bit name length, then the name. Column "N" gives 8, 2, then 4E 00.
        PutU32(block, 6 + name.size());
        PutU16(block, name.size());
        block.insert(block.end(), name.begin(), name.end());
        for (const Property& p : properties) {
            if (p.Object != object) continue;
            const auto value = Utf16(p.Value);
            // Each entry starts with a 16-bit size: 8 header bytes plus the value bytes. The
            // header holds the size itself, a zero byte, type 0x0A, the name index and the value
            // length. N's DefaultValue "0" gives size 10, name index 2 and value length 2.
            PutU16(block, 8 + value.size());
            block.push_back(0);
            block.push_back(0x0A);  // text
            PutU16(block, size_t(std::find(names.begin(), names.end(), p.Name) - names.begin()));
            PutU16(block, value.size());
            block.insert(block.end(), value.begin(), value.end());
        }
        // Uses kind 0x00 for the object whose name equals the table's and 0x01 for every column.
        flush(object == table ? 0x00 : 0x01);
    }
    return blob;
}

// Stores the blob as the table's properties in its catalogue row.
void StoreProperties(const fs::path& file, const std::string& table, const std::vector<uint8_t>& blob) {
    // Reads the table's catalogue Id, then scans MSysObjects for the row with that Id.
    auto db = jet::Database::Open(file.string(), false);
    const int64_t id = db->FindEntry(table)->Id;
    auto catalogue = db->Table("MSysObjects");
    const int idColumn = catalogue->ColumnPosition("Id");
    // The reader decodes only the Id column. Get(0) is therefore an index into this one-column
    // list, not the column's position in the table.
    auto reader = db->OpenReader("MSysObjects", {idColumn});
    while (reader->Next()) {
        // Skips rows with a Null Id before AsInt is called.
        if (reader->Get(0).IsNull() || reader->Get(0).AsInt() != id) continue;
        const jet::RowLocation row = reader->Location();
        // Keeps only the row's location and drops the reader before the write transaction opens;
        // UpdateRow finds the row through that location.
        reader.reset();
        jet::WriteTransaction transaction(*db);
        // Replaces only the LvProp column of the matched row with the blob.
        jet::UpdateRow(transaction, *catalogue, row, {{catalogue->ColumnPosition("LvProp"), jet::Value::Binary(blob)}});
        transaction.Commit();
        // Stops at the first matching row, so execution reaches the FAIL below only when no row
        // matched.
        return;
    }
    // FAIL records a fatal failure and returns from this helper; the calling test itself keeps
    // running.
    FAIL() << "no catalogue row for " << table;
}

}  // namespace

// Each statement runs in turn on one file; a refused one leaves it byte for byte.
TEST(RowRulesTest, DefaultsAndValidationRulesAsAccessKeepsThem) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "rules.mdb";
    // Starts from an empty Jet4 file that the engine makes itself.
    jet::CreateDatabase(file.string(), jet::FormatVersion::Jet4);
    {
        // The braces end this session before StoreProperties opens the file again on its own.
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE R (Id LONG PRIMARY KEY, N LONG, S TEXT(20), D DATETIME, C LONG, E LONG)"));
    }
    // Sets a table rule [E]>[C] with its own text, a default and a rule with text on N, a quoted
    // text default on S and =Date() on D. E gets a rule with no text, so refusing it gives the
    // generic message in the fourth case.
    StoreProperties(file, "R",
                    PropertyBlob("R", {{"R", "ValidationRule", "[E]>[C]"},
                                       {"R", "ValidationText", "E must exceed C"},
                                       {"N", "DefaultValue", "0"},
                                       {"N", "ValidationRule", "<1000"},
                                       {"N", "ValidationText", "N must stay below 1000"},
                                       {"S", "DefaultValue", "\"abc\""},
                                       {"D", "DefaultValue", "=Date()"},
                                       {"E", "ValidationRule", "Is Null Or >0"}}));
    // Problems must report nothing both before the statements and after all of them.
    ASSERT_EQ("", Problems(file));

    struct Case {
        const char* Statement;
        const char* Refusal;  // "" when accepted
    };
    // The cases run in order on one file, so later ones see earlier rows. Row 6 is stored with C
    // 10 and E 11. Setting C to 20 makes [E]>[C] false (11 > 20), so it is refused; setting E to
    // 12 passes (12 > 10).
    const Case cases[] = {
        {"INSERT INTO R (Id) VALUES (1)", ""},
        {"INSERT INTO R (Id, N) VALUES (2, 1000)", "N must stay below 1000"},
        {"INSERT INTO R (Id, N, S) VALUES (3, 999, 'own')", ""},
        {"INSERT INTO R (Id, E) VALUES (4, -1)",
         "One or more values are prohibited by the validation rule 'Is Null Or >0' set for 'R.E'. Enter a value "
         "that the expression for this field can accept."},
        {"INSERT INTO R (Id, C, E) VALUES (5, 10, 5)", "E must exceed C"},
        {"INSERT INTO R (Id, C, E) VALUES (6, 10, 11)", ""},
        {"INSERT INTO R (Id, C) VALUES (7, 3)", ""},  // E Null: both rules give Null and pass
        {"UPDATE R SET C = 20 WHERE Id = 6", "E must exceed C"},  // E as stored
        {"UPDATE R SET E = 12 WHERE Id = 6", ""},
        {"UPDATE R SET N = 5000 WHERE Id = 1", "N must stay below 1000"},
        {"UPDATE R SET N = 7 WHERE Id = 1", ""},
        {"INSERT INTO R (Id, S, D) VALUES (8, NULL, NULL)", ""},  // named: an explicit NULL stays NULL
        {"INSERT INTO R VALUES (9, NULL, NULL, NULL, NULL, NULL)", ""},  // every column named
        {"INSERT INTO R (Id, N) SELECT 10, NULL", ""},
    };
    // Each statement gets its own session, which ends before the file's bytes are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statement);
        // Takes a snapshot of the whole file so that a refused statement can be checked byte for
        // byte.
        const std::vector<uint8_t> before = Bytes(file);
        std::string error;
        {
            Session session(file);
            error = session.Execute(c.Statement);
        }
        if (*c.Refusal) {
            // find returning 0 means the error begins with the expected refusal; further text
            // after it is allowed.
            EXPECT_EQ(0u, error.find(c.Refusal)) << error;
            // Only refused statements are compared; accepted ones are expected to change the file.
            EXPECT_TRUE(before == Bytes(file)) << "the file changed";
        } else {
            EXPECT_EQ("", error);
        }
    }
    Session session(file);
    // Rows 2, 4 and 5 were refused, so they are missing.
    EXPECT_EQ("1|3|6|7|8|9|10", session.Values("SELECT Id FROM R ORDER BY Id"));
    // Row 1 took default 0 and was later set to 7. Rows 6, 7 and 8 did not name N, so they got 0.
    // Row 9 named every column, and row 10 gave NULL explicitly through SELECT, so both stay NULL.
    EXPECT_EQ("7|999|0|0|0|NULL|NULL", session.Values("SELECT N FROM R ORDER BY Id"));
    // Rows 8 and 9 named S with NULL and kept it. Row 10 did not name S, so it took the default
    // abc without the quotes.
    EXPECT_EQ("abc|own|abc|abc|NULL|NULL|abc", session.Values("SELECT S FROM R ORDER BY Id"));
    EXPECT_EQ("NULL|NULL", session.Values("SELECT D FROM R WHERE Id IN (8, 9) ORDER BY Id"));
    // The =Date() default stores today's date at midnight, which is compared with SQLite's local
    // date plus " 00:00:00".
    EXPECT_EQ(session.Values("SELECT date('now', 'localtime') || ' 00:00:00'"),
              session.Values("SELECT D FROM R WHERE Id = 1"));
    EXPECT_EQ("12", session.Values("SELECT E FROM R WHERE Id = 6"));
    // The export of row 1 must hold Id, N and S in column order.
    EXPECT_NE(std::string::npos, Export(file, "R").find("1,7,\"abc\",")) << Export(file, "R");
    EXPECT_EQ("", Problems(file));
}
