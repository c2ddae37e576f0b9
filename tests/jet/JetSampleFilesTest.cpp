// Reading real Access files of every version: catalogue, table definitions,
// row counts (deleted rows, overflow rows, deleted columns) and decoded
// values, checked against what Access stored (counts agree with mdb-count).
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/TableReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using jet::Database;
using jet::FormatVersion;
using jet::ObjectKind;
using jet::Value;
using testsupport::SharedFile;

namespace {

// Resolves a path under the shared test-data directory with SharedFile and opens it. Each call
// returns a new Database, so cases in a loop share no reader or catalogue state.
std::unique_ptr<Database> OpenSample(const std::string& relative) {
    return Database::Open(SharedFile(relative).string());
}

// All rows of a table as text (Value::ToString), columns in definition order.
std::vector<std::vector<std::string>> ReadAll(Database& db, const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    // No column list is passed, so the reader yields every column. That is why callers can index a
    // row by definition position, with row[0] being the first column.
    auto reader = db.OpenReader(table);
    while (reader->Next()) {
        std::vector<std::string> row;
        // Turning each Value into text lets whole rows be compared against plain string vectors,
        // whatever type each column has.
        for (const Value& v : reader->Values()) row.push_back(v.ToString());
        rows.push_back(row);
    }
    return rows;
}

// Names are taken in def.Columns order, so a vector comparison against this result checks both the
// names and their order.
std::vector<std::string> ColumnNames(const jet::TableDef& def) {
    std::vector<std::string> names;
    for (const auto& column : def.Columns) names.push_back(column.Name);
    return names;
}

}  // namespace

// Each case opens its own Database and compares CountRows with the stored count. EXPECT_EQ is used
// instead of ASSERT, so one wrong count still lets the remaining cases run, and the streamed file
// and table name show which case failed.
TEST(JetSampleFiles, RowCountsMatchWhatAccessStored) {
    struct Case {
        const char* File;
        const char* Table;
        uint64_t Rows;
    };
    // The cases cover all format versions. The overflow files must give 7, which shows rows
    // reached through overflow pointers are counted once. The bigIndex case expects 0, so an empty
    // table must count as zero rather than fail.
    const Case cases[] = {
        {"jet-samples/testV1997.mdb", "Table1", 2},
        {"jet-samples/testV2000.mdb", "Table1", 2},
        {"jet-samples/testV2007.accdb", "Table1", 2},
        {"jet-samples/testV2000.mdb", "MSysObjects", 22},
        {"jet-samples/delTestV1997.mdb", "Table", 2},
        {"jet-samples/overflowTestV1997.mdb", "Table1", 7},
        {"jet-samples/overflowTestV2000.mdb", "Table1", 7},
        {"jet-samples/overflowTestV2007.accdb", "Table1", 7},
        {"jet-samples/queryTestV2007.accdb", "MSysObjects", 44},  // catalogue with overflow rows
        {"jet-samples/testIndexPropertiesV2007.accdb", "TableUnique2_temp", 11},
        {"jet-samples/bigIndexTestV2007.accdb", "Table1", 0},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_locreg", 231},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_S3SNDREG", 180},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_S3SNDDAT", 1800},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_adc_S3DOKU", 40},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_GWSTAMM", 45},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_GWAUSBAU", 135},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_loc_PGSTAMM", 6},
        {"fixtures/quarex_demo_v2000.mdb", "quarex_sys_locstrs", 45},
        {"fixtures/quarex_demo_v2007.accdb", "quarex_loc_S3SNDDAT", 1800},
        {"fixtures/quarex_clean_v2010.accdb", "quarex_sys_loctypes", 5},
    };
    for (const Case& c : cases) {
        auto db = OpenSample(c.File);
        EXPECT_EQ(db->CountRows(c.Table), c.Rows) << c.File << " " << c.Table;
    }
}

TEST(JetSampleFiles, FormatVersionAndPageSizeComeFromTheHeader) {
    struct Case {
        const char* File;
        FormatVersion Version;
        uint32_t PageSize;
    };
    // Only the Jet 3 file is expected to have 2048-byte pages. The Jet 4 and both ACE files are
    // expected to have 4096.
    const Case cases[] = {
        {"jet-samples/testV1997.mdb", FormatVersion::Jet3, 2048},
        {"jet-samples/testV2000.mdb", FormatVersion::Jet4, 4096},
        {"jet-samples/testV2007.accdb", FormatVersion::Ace12, 4096},
        {"fixtures/quarex_clean_v2010.accdb", FormatVersion::Ace14, 4096},
    };
    for (const Case& c : cases) {
        auto db = OpenSample(c.File);
        EXPECT_EQ(db->Version(), c.Version) << c.File;
        EXPECT_EQ(db->PageSize(), c.PageSize) << c.File;
    }
}

TEST(JetSampleFiles, EveryColumnTypeDecodesInEveryVersion) {
    // The same table is checked in three format versions, so each version's value decoding must
    // produce identical text.
    for (const char* file : {"jet-samples/testV1997.mdb", "jet-samples/testV2000.mdb", "jet-samples/testV2007.accdb"}) {
        auto db = OpenSample(file);
        // The lookup name is lowercase while the columns are read back as "Table1". ASSERT stops
        // this file if the column list differs, because the row checks below index values by
        // position.
        auto def = db->Table("table1");  // case-insensitive
        ASSERT_EQ(ColumnNames(*def), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"})) << file;
        std::map<std::string, std::vector<std::string>> byKey;
        // Rows are keyed by their first value, so no row order is assumed. A duplicate key would
        // overwrite the earlier row.
        for (auto& row : ReadAll(*db, "Table1")) byKey[row[0]] = row;
        // Text, Text, Byte, Integer, Long, Double, Date/Time (21.9.1974 = day 27293), Currency, Boolean.
        EXPECT_EQ(byKey["abcdefg"], (std::vector<std::string>{"abcdefg", "hijklmnop", "2", "222", "333333333",
                                                                "444.555", "27293", "3.5000", "1"}))
            << file;
        // This second row holds zeros and a different date day. The expected Currency text keeps
        // four decimals, as "3.5000" does for 3.5 above, and the Boolean is written as 0 or 1.
        EXPECT_EQ(byKey["a"], (std::vector<std::string>{"a", "b", "0", "0", "0", "0", "29932", "0.0000", "0"})) << file;
    }
}

TEST(JetSampleFiles, TableDefinitionCarriesColumnsAndIndexes) {
    auto db = OpenSample("jet-samples/testV2000.mdb");
    auto def = db->Table("Table1");
    // The column is stored as "A" but looked up as "a", so FindColumn must match without regard to
    // case.
    const jet::ColumnDef* a = def->FindColumn("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type(), jet::ColumnType::Text);
    EXPECT_EQ(a->Length, 100);
    // A Text column is variable-length, while Currency (checked below) is fixed-size. The row
    // reader relies on this split to know where each value sits.
    EXPECT_FALSE(a->IsFixed());
    const jet::ColumnDef* h = def->FindColumn("H");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Type(), jet::ColumnType::Currency);
    EXPECT_TRUE(h->IsFixed());
    EXPECT_EQ(a->SortOrder, 0x409);
    EXPECT_EQ(db->Table("MSysObjects")->Columns.size(), 17u);
    // A second file is opened inline to check that Jet 3 text columns carry their code page.
    EXPECT_EQ(OpenSample("jet-samples/testV1997.mdb")->Table("Table1")->FindColumn("A")->CodePage, 1252);
    // PrimaryKey returns a pointer, and the ASSERT guards against null before the pointer is
    // dereferenced.
    const jet::IndexDef* pk = def->PrimaryKey();
    ASSERT_NE(pk, nullptr);
    EXPECT_TRUE(pk->Unique);
    ASSERT_EQ(pk->Columns.size(), 1u);
    EXPECT_EQ(pk->Columns[0].ColumnName, "A");
    const jet::IndexDef* b = def->FindIndex("B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Unique);
    EXPECT_FALSE(b->Primary);

    auto demo = OpenSample("fixtures/quarex_demo_v2000.mdb");
    auto reg = demo->Table("quarex_loc_S3SNDREG");
    const jet::IndexDef* regKey = reg->PrimaryKey();
    ASSERT_NE(regKey, nullptr);
    // For a composite key, the column order inside the index matters: PRJ_ID must come before
    // LOCID.
    ASSERT_EQ(regKey->Columns.size(), 2u);
    EXPECT_EQ(regKey->Columns[0].ColumnName, "PRJ_ID");
    EXPECT_EQ(regKey->Columns[1].ColumnName, "LOCID");
    EXPECT_EQ(reg->FindColumn("MBERICHT")->Type(), jet::ColumnType::Memo);
}

TEST(JetSampleFiles, RowsWrittenBeforeColumnsWereDeletedStillRead) {
    for (const char* file :
         {"jet-samples/delColTestV1997.mdb", "jet-samples/delColTestV2000.mdb", "jet-samples/delColTestV2007.accdb"}) {
        auto db = OpenSample(file);
        auto def = db->Table("Table1");
        // Only the four surviving columns may be listed, even though the rows were written when
        // more columns existed.
        EXPECT_EQ(ColumnNames(*def), (std::vector<std::string>{"id", "id2", "data", "data2"})) << file;
        auto rows = ReadAll(*db, "Table1");
        ASSERT_FALSE(rows.empty()) << file;
        std::map<std::string, std::vector<std::string>> byId;
        for (auto& row : rows) byId[row[0]] = row;
        // Both rows must still put each stored value under the right surviving column, rather than
        // shifting values into a deleted column's slot.
        EXPECT_EQ(byId["0"], (std::vector<std::string>{"0", "2", "foo", "foo2"})) << file;
        EXPECT_EQ(byId["3"], (std::vector<std::string>{"3", "5", "bar", "bar2"})) << file;
    }
}

TEST(JetSampleFiles, OverflowRowsAreFollowedAndNotCountedTwice) {
    auto db = OpenSample("jet-samples/overflowTestV2000.mdb");
    std::vector<std::string> firstColumn;
    for (auto& row : ReadAll(*db, "Table1")) firstColumn.push_back(row[0]);
    // Sorting removes any dependence on the order in which home rows and overflow rows are
    // visited. Exactly seven entries shows each overflowed row is read once and not a second time
    // at its overflow location.
    std::sort(firstColumn.begin(), firstColumn.end());
    // Rows 3, 5 and 6 have no first value; the others name themselves there.
    EXPECT_EQ(firstColumn,
              (std::vector<std::string>{"", "", "", "row1col1", "row2col1", "row4col1", "row7col1"}));
}

TEST(JetSampleFiles, DecimalValuesAreExact) {
    auto db = OpenSample("jet-samples/fixedNumericTestV2007.accdb");
    auto reader = db->OpenReader("test");
    // Only the first row is checked, and ASSERT stops the test if the table yields none.
    ASSERT_TRUE(reader->Next());
    std::vector<std::string> row;
    for (const Value& v : reader->Values()) row.push_back(v.ToString());
    EXPECT_EQ(row, (std::vector<std::string>{"some data", "1", "0", "0", "4", "-1", "1"}));
    // Values() is called again for the same current row. The second column must be Decimal, not a
    // floating type, so "1" comes from exact decimal decoding.
    EXPECT_EQ(reader->Values()[1].GetKind(), Value::Kind::Decimal);
}

TEST(JetSampleFiles, LongValuesSpanningPagesAreComplete) {
    for (const char* file : {"jet-samples/test2V1997.mdb", "jet-samples/test2V2000.mdb"}) {
        auto db = OpenSample(file);
        auto def = db->Table("MSP_PROJECTS");
        // ColumnPosition gives a negative value for an unknown name, which is why the ASSERT comes
        // before the position is used.
        int position = def->ColumnPosition("RESERVED_BINARY_DATA");
        ASSERT_GE(position, 0);
        // Passing a one-element projection makes the reader return only that column, so its value
        // is at index 0 of Get.
        auto reader = db->OpenReader("MSP_PROJECTS", {position});
        ASSERT_TRUE(reader->Next()) << file;
        const Value& value = reader->Get(0);
        ASSERT_EQ(value.GetKind(), Value::Kind::Binary) << file;
        // 22970 bytes is larger than either page size checked above (2048 or 4096), so the reader
        // must follow and join the whole long-value chain.
        EXPECT_EQ(value.AsBytes().size(), 22970u) << file;  // more than one page: a chain
    }
}

TEST(JetSampleFiles, TextInCodePageAndCompressedUnicode) {
    auto demo = OpenSample("fixtures/quarex_demo_v2000.mdb");
    auto rows = ReadAll(*demo, "quarex_sys_loctypes");
    ASSERT_FALSE(rows.empty());
    // The expected text is written as byte escapes, so the comparison checks the exact bytes
    // ToString produces for a non-ASCII character.
    EXPECT_EQ(rows[0][1], "Aufschlu\xC3\x9F Bohrdatenbank SEP 3");
    auto clean = OpenSample("fixtures/quarex_clean_v2010.accdb");
    EXPECT_EQ(ReadAll(*clean, "quarex_sys_loctypes")[0][1], "Aufschlu\xC3\x9F Bohrdatenbank SEP 3.3.1");
    // Jet 3 text in code page 1252: 0x80 is the euro sign.
    auto jet3 = OpenSample("jet-samples/testIndexCodesV1997.mdb");
    bool euroSeen = false;
    // Every value of every row is searched, so the test does not depend on which column or row
    // holds the character.
    for (auto& row : ReadAll(*jet3, "Table14"))
        for (auto& value : row)
            if (value.find("\xE2\x82\xAC") != std::string::npos) euroSeen = true;
    EXPECT_TRUE(euroSeen);
}

TEST(JetSampleFiles, CatalogueListsTablesQueriesAndLinkedTables) {
    auto db = OpenSample("jet-samples/queryTestV2007.accdb");
    auto tables = db->TableNames();
    // By default TableNames leaves out system tables and keeps catalogue order. TableNames(true)
    // below includes them.
    EXPECT_EQ(tables, (std::vector<std::string>{"Table1", "Table2", "Table3", "MSysCompactError"}));
    auto all = db->TableNames(true);
    EXPECT_NE(std::find(all.begin(), all.end(), "MSysObjects"), all.end());
    EXPECT_NE(db->FindTable("msysobjects"), nullptr);  // hidden from lists, readable by name
    auto queries = db->QueryNames();
    EXPECT_NE(std::find(queries.begin(), queries.end(), "SelectQuery"), queries.end());
    EXPECT_NE(std::find(queries.begin(), queries.end(), "UnionQuery"), queries.end());
    EXPECT_EQ(db->FindEntry("selectquery")->Kind, ObjectKind::Query);
    // Table() on a query name must throw JetError, not return a definition.
    EXPECT_THROW(db->Table("SelectQuery"), jet::JetError);

    auto linker = OpenSample("jet-samples/linkerTestV2007.accdb");
    EXPECT_EQ(linker->TableNames(), (std::vector<std::string>{"Table1"}));
    auto linked = linker->LinkedTableNames();
    ASSERT_EQ(linked, (std::vector<std::string>{"Table2"}));
    EXPECT_EQ(linker->FindEntry("Table2")->Kind, ObjectKind::LinkedTable);
    // try/catch is used instead of EXPECT_THROW so the message can also be checked to mention
    // "linked".
    try {
        linker->Table("Table2");
        FAIL() << "a linked table has no local rows";
    } catch (const jet::JetError& e) {
        EXPECT_NE(std::string(e.what()).find("linked"), std::string::npos) << e.what();
    }

    auto odbc = OpenSample("jet-samples/odbcLinkerTestV2007.accdb");
    EXPECT_EQ(odbc->TableNames(), (std::vector<std::string>{"Lokal"}));
    EXPECT_EQ(odbc->LinkedTableNames(), (std::vector<std::string>{"Ordrar"}));
    EXPECT_EQ(odbc->FindEntry("ORDRAR")->Kind, ObjectKind::LinkedOdbc);
    // An ODBC-linked entry is found in the catalogue by FindEntry, using a different case, but
    // FindTable returns null for it.
    EXPECT_EQ(odbc->FindTable("Ordrar"), nullptr);
}

TEST(JetSampleFiles, ComplexColumnsReadAsTheirStoredId) {
    auto db = OpenSample("jet-samples/complexDataTestV2007.accdb");
    auto def = db->Table("Table1");
    int complexColumns = 0;
    for (const auto& column : def->Columns) {
        // Only complex columns are read. Each one is read through its own single-column reader.
        if (!column.IsComplex()) continue;
        ++complexColumns;
        auto reader = db->OpenReader("Table1", {column.Position});
        while (reader->Next()) {
            const Value& v = reader->Get(0);
            // A complex column must decode as its stored integer id or as null, never as another
            // kind.
            EXPECT_TRUE(v.IsNull() || v.GetKind() == Value::Kind::Integer) << column.Name;
        }
    }
    // This guards against the loop passing without checking anything because no column was flagged
    // complex.
    EXPECT_GT(complexColumns, 0);
}

TEST(JetSampleFiles, RowLocationsFindTheSameRowAgain) {
    auto db = OpenSample("fixtures/quarex_demo_v2000.mdb");
    auto def = db->Table("quarex_loc_S3SNDREG");
    std::vector<std::pair<jet::RowLocation, std::string>> seen;
    auto reader = db->OpenReader("quarex_loc_S3SNDREG", {def->ColumnPosition("SNAME")});
    while (reader->Next()) {
        seen.push_back({reader->Location(), reader->Get(0).ToString()});
        // Every row yielded must also expose non-empty raw bytes for its location.
        EXPECT_FALSE(reader->RawRow().empty());
    }
    ASSERT_EQ(seen.size(), 180u);
    auto again = db->OpenReader("quarex_loc_S3SNDREG", {def->ColumnPosition("SNAME")});
    // Every 17th row is sampled, so with 180 rows that is indices 0, 17, …, 170: eleven Seeks on a
    // fresh reader. Each must land on the same SNAME, and Packed/FromPacked must round-trip the
    // location unchanged.
    for (size_t i = 0; i < seen.size(); i += 17) {
        ASSERT_TRUE(again->Seek(seen[i].first));
        EXPECT_EQ(again->Get(0).ToString(), seen[i].second);
        EXPECT_EQ(jet::RowLocation::FromPacked(seen[i].first.Packed()), seen[i].first);
    }
    // Seek must return false rather than yield a row when the location belongs to another table.
    EXPECT_FALSE(again->Seek(jet::RowLocation{2, 0}));  // a catalogue row is no row of this table
}

TEST(JetSampleFiles, LargeFixtureCountsAndProjectsOneColumn) {
    testsupport::TempDir temp;
    // The large fixture is unpacked into a temporary directory and opened from there instead of
    // the shared data path.
    auto target = temp.UnpackLargeFixture();
    auto db = Database::Open(target.string());
    EXPECT_EQ(db->CountRows("quarex_loc_S3SNDDAT"), 150000u);
    EXPECT_EQ(db->CountRows("quarex_loc_S3SNDREG"), 15000u);
    auto def = db->Table("quarex_loc_S3SNDDAT");
    auto reader = db->OpenReader("quarex_loc_S3SNDDAT", {def->ColumnPosition("LOCID")});
    uint64_t filled = 0;
    // Projecting just LOCID over 150000 rows also checks that a one-column reader visits every
    // row: the non-null count must equal the full row count.
    while (reader->Next())
        if (!reader->Get(0).IsNull()) ++filled;
    EXPECT_EQ(filled, 150000u);
}

TEST(JetSampleFiles, IndexPropertiesComeFromThePhysicalIndex) {
    struct Case {
        const char* Table;
        bool Unique;
        bool IgnoreNulls;
        size_t Columns;
    };
    // The IgnoreNulls and Unique tables each come in one-column and two-column variants, so both
    // properties are checked for single and composite indexes.
    const Case cases[] = {
        {"TableIgnoreNulls1", false, true, 1},
        {"TableIgnoreNulls2", false, true, 2},
        {"TableUnique1_temp", true, false, 1},
        {"TableUnique2_temp", true, false, 2},
    };
    for (const char* file :
         {"jet-samples/testIndexPropertiesV2000.mdb", "jet-samples/testIndexPropertiesV2007.accdb"}) {
        auto db = OpenSample(file);
        for (const Case& c : cases) {
            auto def = db->Table(c.Table);
            const jet::IndexDef* data = def->FindIndex("DataIndex");
            ASSERT_NE(data, nullptr) << file << " " << c.Table;
            EXPECT_EQ(data->Unique, c.Unique) << file << " " << c.Table;
            EXPECT_EQ(data->IgnoreNulls, c.IgnoreNulls) << file << " " << c.Table;
            EXPECT_FALSE(data->Primary) << file << " " << c.Table;
            EXPECT_EQ(data->Columns.size(), c.Columns) << file << " " << c.Table;
            const jet::IndexDef* key = def->PrimaryKey();
            ASSERT_NE(key, nullptr) << file << " " << c.Table;
            // In every table, the primary key must be unique and required, and must not ignore
            // nulls.
            EXPECT_TRUE(key->Unique && key->Required && !key->IgnoreNulls) << file << " " << c.Table;
            // The root page of each index is an index page (leaf 0x04 or intermediate 0x03).
            const uint8_t type = db->Channel().Page(data->FirstPage)[0];
            EXPECT_TRUE(type == 0x03 || type == 0x04) << file << " " << c.Table;
        }
    }
}
