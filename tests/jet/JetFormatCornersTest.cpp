// The format's corners that real files rarely show: damaged and hostile
// input (foreign files, encryption, passwords, damaged pages, looping page
// chains and usage maps) and hand-built rows and pages (Jet 3 jump tables,
// rows stored before a column was added, long value chains), plus the text,
// decimal and GUID codecs.
#include "jet/ColumnCodec.h"
#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/LongValue.h"
#include "jet/PageChannel.h"
#include "jet/RowDecoder.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "jet/UsageMap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using jet::Database;
using jet::JetError;
using testsupport::SharedFile;
using testsupport::TempDir;

namespace {

// Copies a shared file to a temp folder, lets the test change its bytes, and returns the copy.
std::string PatchedCopy(const TempDir& temp, const std::string& relative,
                        const std::function<void(std::vector<uint8_t>&)>& patch) {
    // PatchedCopy reads the whole copy into memory, hands the bytes to the patch, and writes them
    // back over the copy. The patch may also change the length, as the truncating cases below do
    // with resize.
    auto path = temp.Copy(SharedFile(relative));
    std::vector<uint8_t> bytes;
    {
        // The input stream lives in its own block so that it is closed before the same path is
        // opened again for writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    patch(bytes);
    // std::ios::trunc is what lets a patch that shrinks the vector really shorten the file;
    // without it the old tail would stay behind the rewritten bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// The message of the JetError an action throws ("" when it throws none).
std::string ErrorOf(const std::function<void()>& action) {
    // Only JetError is caught, so any other exception still fails the test. A normal return yields
    // "", and find on "" gives npos, so an EXPECT_NE(...find(...), npos) fails when the action
    // threw nothing.
    try {
        action();
    } catch (const JetError& e) {
        return e.what();
    }
    return {};
}

// Little-endian, low byte first: Put16(b, at, 0x1234) stores 0x34 then 0x12. Nothing checks
// bounds, so at + 1 must lie inside b.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Same order over four bytes: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A Jet 4 data page owned by `owner` holding the given rows (row 0 stored last in the page).
std::vector<uint8_t> DataPage(const jet::Format& f, uint32_t owner, const std::vector<std::vector<uint8_t>>& rows) {
    // The page is zero-filled. Rows are packed downward from the page end, so with a 4096-byte
    // page and rows of 7 and 9 bytes, row 0 starts at 4089 and row 1 at 4080. Each start goes into
    // the offsets table, two bytes per row. Nothing checks that the rows fit beside the header.
    std::vector<uint8_t> page(f.PageSize, 0);
    page[0] = f.PageTypeData;
    page[1] = 0x01;
    Put32(page, f.DataOwnerOffset, owner);
    // The row count written here equals the number of offset entries the loop writes, one per row.
    Put16(page, f.DataRowCountOffset, uint16_t(rows.size()));
    size_t end = f.PageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        size_t start = end - rows[i].size();
        std::copy(rows[i].begin(), rows[i].end(), page.begin() + long(start));
        Put16(page, f.DataRowTableOffset + 2 * i, uint16_t(start));
        end = start;
    }
    return page;
}

// An in-memory channel of Jet 4 pages.
std::unique_ptr<jet::PageChannel> Channel(const std::vector<std::vector<uint8_t>>& pages) {
    // A page's number is its index in the vector, so pages[0] is page 0. The page size is taken
    // from the first page, so every page must have that same length.
    std::vector<uint8_t> bytes;
    for (auto& page : pages) bytes.insert(bytes.end(), page.begin(), page.end());
    auto channel = std::make_unique<jet::PageChannel>(std::move(bytes), "memory.mdb");
    channel->SetPageSize(uint32_t(pages.front().size()));
    return channel;
}

const jet::Format& Jet4() { return jet::FormatFor(jet::FormatVersion::Jet4); }
const jet::Format& Jet3() { return jet::FormatFor(jet::FormatVersion::Jet3); }

// Position is set equal to Number and every column is nullable. The FixedLength flag is set only
// when fixed is true. VarIndex and FixedOffset place the column among the variable and fixed parts
// of a row.
jet::ColumnDef Column(const std::string& name, jet::ColumnType type, int number, bool fixed, int varIndex,
                      int fixedOffset, int length) {
    jet::ColumnDef c;
    c.Name = name;
    c.TypeCode = uint8_t(type);
    c.Number = number;
    c.Position = number;
    c.Flags = uint8_t((fixed ? jet::ColumnFlag::FixedLength : 0) | jet::ColumnFlag::Nullable);
    c.VarIndex = varIndex;
    c.FixedOffset = fixedOffset;
    c.Length = length;
    return c;
}

}  // namespace

// Each case patches a fresh copy and opens it. The error must contain the expected phrase and also
// the path of the file, so a user can tell which file failed.
TEST(JetFormatCorners, ForeignAndProtectedFilesGiveClearErrors) {
    TempDir temp;
    struct Case {
        const char* Name;
        const char* File;
        std::function<void(std::vector<uint8_t>&)> Patch;
        const char* Expected;
    };
    // The "truncated" case keeps 1000 bytes and "catalogue gone" keeps two 4096-byte pages; the
    // other cases change single header bytes.
    const Case cases[] = {
        {"no signature", "jet-samples/testV2000.mdb", [](auto& b) { b[4] = 'X'; }, "not an Access database"},
        {"truncated", "jet-samples/testV2000.mdb", [](auto& b) { b.resize(1000); }, "not an Access database"},
        {"unknown version", "jet-samples/testV2000.mdb", [](auto& b) { b[0x14] = 0x42; }, "unknown format version"},
        {"Jet 4 password", "jet-samples/testV2000.mdb", [](auto& b) { b[0x42] ^= 0x5A; }, "password"},
        {"Jet 3 password", "jet-samples/testV1997.mdb", [](auto& b) { b[0x42] ^= 0x5A; }, "password"},
        {"ACE password", "jet-samples/testV2007.accdb", [](auto& b) { b[0x43] ^= 0x11; }, "password"},
        {"encrypted", "jet-samples/testV2000.mdb", [](auto& b) { b[0x3E] ^= 0x01; }, "encrypted"},
        {"catalogue gone", "jet-samples/testV2000.mdb", [](auto& b) { b.resize(4096 * 2); }, "catalogue"},
    };
    for (const Case& c : cases) {
        std::string path = PatchedCopy(temp, c.File, c.Patch);
        std::string message = ErrorOf([&] { Database::Open(path); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
        EXPECT_NE(message.find(path), std::string::npos) << c.Name << ": the file is named: " << message;
    }
    // A path with no file behind it must also throw a JetError, and its message must name the
    // file.
    std::string missing = (temp.path() / "missing.mdb").string();
    EXPECT_NE(ErrorOf([&] { Database::Open(missing); }).find("missing.mdb"), std::string::npos);
}

TEST(JetFormatCorners, DamagedDataPageNamesPageAndTable) {
    TempDir temp;
    uint32_t dataPage = 0;
    {
        // The unpatched sample is opened first to learn the page of Table1's first row, so the
        // patches below hit a page that really holds table data.
        auto db = Database::Open(SharedFile("jet-samples/testV2000.mdb").string());
        auto reader = db->OpenReader("Table1", {});
        ASSERT_TRUE(reader->Next());
        dataPage = reader->Location().Page;
    }
    const jet::Format& f = Jet4();
    std::string path = PatchedCopy(temp, "jet-samples/testV2000.mdb", [&](auto& b) {
        // A row count of 0xFFFF is more entries than the offsets table of one page can hold.
        Put16(b, size_t(dataPage) * f.PageSize + f.DataRowCountOffset, 0xFFFF);
    });
    auto db = Database::Open(path);
    std::string message = ErrorOf([&] { db->CountRows("Table1"); });
    EXPECT_NE(message.find("page " + std::to_string(dataPage)), std::string::npos) << message;
    EXPECT_NE(message.find("Table1"), std::string::npos) << message;

    // Row bounds pointing into the row offsets table.
    std::string path2 = PatchedCopy(temp, "jet-samples/testV2000.mdb", [&](auto& b) {
        Put16(b, size_t(dataPage) * f.PageSize + f.DataRowTableOffset, 3);
    });
    auto db2 = Database::Open(path2);
    message = ErrorOf([&] { db2->CountRows("Table1"); });
    EXPECT_NE(message.find("damaged page"), std::string::npos) << message;

    // A zeroed page where the usage map expects table data.
    std::string path3 = PatchedCopy(temp, "jet-samples/testV2000.mdb", [&](auto& b) {
        // Zeroing the whole page also zeroes its type byte. The reader must then report type 0 and
        // the page number rather than treat the page as an empty data page.
        std::fill(b.begin() + long(size_t(dataPage) * f.PageSize), b.begin() + long(size_t(dataPage + 1) * f.PageSize), 0);
    });
    auto db3 = Database::Open(path3);
    message = ErrorOf([&] { db3->CountRows("Table1"); });
    EXPECT_NE(message.find("page type 0"), std::string::npos) << message;
    EXPECT_NE(message.find("page " + std::to_string(dataPage)), std::string::npos) << message;
}

TEST(JetFormatCorners, TruncatedFileLosesNoRowsSilently) {
    TempDir temp;
    const char* tables[] = {"quarex_mes_WQAtxt01", "quarex_mes_WQAval01", "quarex_mes_GWSdat01"};
    // The cut is expected to remove pages of all three tables. Counting must then throw an error
    // that names the table, instead of returning a smaller count.
    std::string path = PatchedCopy(temp, "fixtures/quarex_demo_v2000.mdb", [](auto& b) { b.resize(1290240); });
    auto db = Database::Open(path);
    for (const char* table : tables) {
        std::string message = ErrorOf([&] { db->CountRows(table); });
        EXPECT_NE(message.find("outside the file"), std::string::npos) << table << ": " << message;
        EXPECT_NE(message.find(table), std::string::npos) << table << ": " << message;
    }
}

TEST(JetFormatCorners, LoopingDefinitionChainIsDetected) {
    TempDir temp;
    uint32_t definition = 0;
    {
        auto db = Database::Open(SharedFile("jet-samples/testV2000.mdb").string());
        // The definition page number comes from an unpatched open, so the patch below rewrites
        // that page's next-page pointer.
        definition = db->Table("Table1")->DefinitionPage;
    }
    std::string path = PatchedCopy(temp, "jet-samples/testV2000.mdb", [&](auto& b) {
        // The definition's next-page pointer now names the page itself. Reading the definition
        // must stop with "loops" instead of following the chain forever.
        Put32(b, size_t(definition) * Jet4().PageSize + Jet4().TdefNextPageOffset, definition);
    });
    auto db = Database::Open(path);
    std::string message = ErrorOf([&] { db->Table("Table1"); });
    EXPECT_NE(message.find("loops"), std::string::npos) << message;
    EXPECT_NE(message.find("Table1"), std::string::npos) << message;
}

TEST(JetFormatCorners, UsageMapForms) {
    const jet::Format& f = Jet4();
    // Inline map: start page 0, bits for pages 1 and 3; a second one also names page 9, beyond the file.
    std::vector<uint8_t> inlineMap = {0x00, 0, 0, 0, 0, 0x0A, 0x00};
    std::vector<uint8_t> truncatedMap = {0x00, 0, 0, 0, 0, 0x0A, 0x02};
    // Reference map: map page 2 covers pages from 0; page 2 listed twice loops.
    std::vector<uint8_t> referenceMap = {0x01, 2, 0, 0, 0};
    std::vector<uint8_t> twiceMap = {0x01, 2, 0, 0, 0, 2, 0, 0, 0};
    std::vector<uint8_t> mapPage(f.PageSize, 0);
    mapPage[0] = f.PageTypeUsageMap;
    // 0x12 is binary 10010, so bits 1 and 4 give pages 1 and 4.
    mapPage[f.UsageMapPageHeader] = 0x12;  // pages 1 and 4
    // Page 0 is empty, page 1 holds the four maps as rows 0 to 3, page 2 is the map page, and
    // pages 3 and 4 are empty. With five pages in all, page 9 lies past the end.
    auto channel = Channel({std::vector<uint8_t>(f.PageSize, 0), DataPage(f, 0, {inlineMap, referenceMap, twiceMap, truncatedMap}),
                            mapPage, std::vector<uint8_t>(f.PageSize, 0), std::vector<uint8_t>(f.PageSize, 0)});
    // A map is addressed as (page << 8) | row; here that is page 1, row 0.
    auto inlinePages = jet::UsageMap::Read(*channel, f, (1u << 8) | 0, "T").Pages();
    EXPECT_EQ(inlinePages, (std::vector<uint32_t>{1, 3}));
    auto referencePages = jet::UsageMap::Read(*channel, f, (1u << 8) | 1, "T");
    EXPECT_EQ(referencePages.MapKind(), jet::UsageMap::Kind::Reference);
    EXPECT_EQ(referencePages.Pages(), (std::vector<uint32_t>{1, 4}));
    std::string message = ErrorOf([&] { jet::UsageMap::Read(*channel, f, (1u << 8) | 2, "T"); });
    EXPECT_NE(message.find("listed twice"), std::string::npos) << message;
    // Rows on pages past the end of a truncated file are never dropped silently.
    message = ErrorOf([&] { jet::UsageMap::Read(*channel, f, (1u << 8) | 3, "T"); });
    EXPECT_NE(message.find("page 9 outside the file"), std::string::npos) << message;
    EXPECT_NE(message.find("table 'T'"), std::string::npos) << message;
}

TEST(JetFormatCorners, LongValueChainsAndTheirDamage) {
    const jet::Format& f = Jet4();
    // Each long-value row starts with four bytes: the next row number, then the next page as three
    // little-endian bytes. The text follows. Next page 0 ends the chain.
    auto row = [](uint32_t nextPage, uint8_t nextRow, const std::string& text) {
        std::vector<uint8_t> r = {nextRow, uint8_t(nextPage), uint8_t(nextPage >> 8), uint8_t(nextPage >> 16)};
        r.insert(r.end(), text.begin(), text.end());
        return r;
    };
    // Page 1: row 0 -> page 2 row 0 -> end; row 1 points to itself.
    auto channel = Channel({std::vector<uint8_t>(f.PageSize, 0),
                            DataPage(f, 0, {row(2, 0, "Hello, "), row(1, 1, "again")}),
                            DataPage(f, 0, {row(0, 0, "world")})});
    std::string table = "T";
    jet::CodecContext context;
    context.Channel = channel.get();
    context.FileFormat = &f;
    context.Table = &table;
    // A reference is 12 bytes. The first four hold the length, with the flags in the top byte. The
    // next four hold (page << 8) | row. The last four stay zero.
    auto reference = [](uint32_t length, uint8_t flags, uint32_t page, uint8_t rowNumber) {
        std::vector<uint8_t> r(12, 0);
        Put32(r, 0, length | (uint32_t(flags) << 24));
        Put32(r, 4, (page << 8) | rowNumber);
        return r;
    };
    // A length of 12 is exactly "Hello, " (7 bytes) followed by "world" (5 bytes), read from page
    // 1 row 0 and then page 2 row 0.
    auto chain = reference(12, 0x00, 1, 0);
    auto bytes = jet::ReadLongValue(chain.data(), chain.size(), context, "M");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello, world");

    // An inline value's bytes follow the 12-byte reference within the same buffer.
    auto inlineValue = reference(3, jet::LongValueFlag::Inline, 0, 0);
    inlineValue.insert(inlineValue.end(), {'a', 'b', 'c'});
    bytes = jet::ReadLongValue(inlineValue.data(), inlineValue.size(), context, "M");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");

    // Only the length is checked for the single-page form.
    auto single = reference(5, jet::LongValueFlag::SinglePage, 2, 0);
    bytes = jet::ReadLongValue(single.data(), single.size(), context, "M");
    EXPECT_EQ(bytes.size(), 5u);

    struct Case {
        const char* Name;
        std::vector<uint8_t> Reference;
        const char* Expected;
    };
    // "loop": page 1 row 1 points to itself and 1000000 bytes are never reached. "short chain":
    // 100 bytes are wanted but the chain holds 12. Page 77 lies past this three-page channel. The
    // inline value claims 50 bytes but only 12 are present. A 3-byte buffer is shorter than a
    // reference.
    const Case cases[] = {
        {"loop", reference(1000000, 0x00, 1, 1), "loops"},
        {"short chain", reference(100, 0x00, 1, 0), "ends before"},
        {"outside the file", reference(10, 0x00, 77, 0), "outside the file"},
        {"inline too long", reference(50, jet::LongValueFlag::Inline, 0, 0), "longer than its row"},
        {"reference cut", std::vector<uint8_t>{1, 2, 3}, "reference of 3 bytes"},
    };
    for (const Case& c : cases) {
        std::string message = ErrorOf([&] { jet::ReadLongValue(c.Reference.data(), c.Reference.size(), context, "M"); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
        // Every damage message must name the column that was passed in, here 'M'.
        EXPECT_NE(message.find("column 'M'"), std::string::npos) << c.Name << ": " << message;
    }
}

TEST(JetFormatCorners, Jet3RowWithJumpTable) {
    const jet::Format& f = Jet3();
    jet::TableDef def;
    def.Name = "J";
    def.VarColumnCount = 3;
    def.Columns = {Column("a", jet::ColumnType::Text, 0, false, 0, 0, 255),
                   Column("b", jet::ColumnType::Text, 1, false, 1, 0, 255),
                   Column("c", jet::ColumnType::Text, 2, false, 2, 0, 255)};
    // [count][200 x 'a'][100 x 'b'][10 x 'c'][EOD, off2, off1, off0][jump][var count][null mask]
    std::vector<uint8_t> row = {3};
    row.insert(row.end(), 200, 'a');
    row.insert(row.end(), 100, 'b');
    row.insert(row.end(), 10, 'c');
    // The offsets are stored back to front, one byte each: the end at 311 and column c at 301 go
    // in as 55 and 45. Column b at 201 and column a at 1 fit in a byte as they are.
    row.insert(row.end(), {uint8_t(311 - 256), uint8_t(301 - 256), 201, 1});
    // With jump byte 2, the decoder adds 256 to c's offset (45 + 256 = 301) and to the end offset
    // (55 + 256 = 311), which bounds c's 10 bytes.
    row.push_back(2);     // from variable column 2 on, offsets are 256 higher
    row.push_back(3);     // variable columns
    row.push_back(0x07);  // all present
    // 1 count byte, 310 data bytes, 4 offsets, then the jump, count and mask bytes: 318 in all.
    ASSERT_EQ(row.size(), 318u);
    auto channel = Channel({std::vector<uint8_t>(f.PageSize, 0)});
    // Code page 1252 is passed for the Jet 3 text; the 5 given to Parse below is the page number
    // used in messages.
    jet::RowDecoder decoder(*channel, f, def, 1252);
    decoder.Parse(row.data(), uint32_t(row.size()), 5);
    EXPECT_EQ(decoder.Decode(0).AsText(), std::string(200, 'a'));
    EXPECT_EQ(decoder.Decode(1).AsText(), std::string(100, 'b'));
    EXPECT_EQ(decoder.Decode(2).AsText(), std::string(10, 'c'));
}

TEST(JetFormatCorners, RowsStoredBeforeAColumnWasAdded) {
    const jet::Format& f = Jet4();
    jet::TableDef def;
    def.Name = "Grown";
    def.VarColumnCount = 1;
    def.Columns = {Column("id", jet::ColumnType::Long, 0, true, 0, 0, 4),
                   Column("name", jet::ColumnType::Text, 1, false, 0, 0, 100),
                   Column("added", jet::ColumnType::Long, 2, true, 1, 4, 4),
                   Column("flag", jet::ColumnType::Boolean, 3, true, 1, 0, 1)};
    // Two stored columns: id = 7, name = "hi"; offsets EOD=10, name=6; one variable column; mask 0b11.
    std::vector<uint8_t> row = {2, 0, 7, 0, 0, 0, 'h', 0, 'i', 0, 10, 0, 6, 0, 1, 0, 0x03};
    auto channel = Channel({std::vector<uint8_t>(f.PageSize, 0)});
    jet::RowDecoder decoder(*channel, f, def, 0);
    decoder.Parse(row.data(), uint32_t(row.size()), 9);
    // Columns 2 and 3 lie beyond the stored count. "added" then reads as null, while "flag" is
    // expected to read as Boolean false rather than null.
    EXPECT_EQ(decoder.StoredColumnCount(), 2);
    EXPECT_EQ(decoder.Decode(0).AsInt(), 7);
    EXPECT_EQ(decoder.Decode(1).AsText(), "hi");
    EXPECT_TRUE(decoder.Decode(2).IsNull());
    EXPECT_EQ(decoder.Decode(3).GetKind(), jet::Value::Kind::Boolean);
    EXPECT_FALSE(decoder.Decode(3).AsBool());

    // A variable offset beyond the row is damage, named with table, column and page.
    row[12] = 200;
    decoder.Parse(row.data(), uint32_t(row.size()), 9);
    std::string message = ErrorOf([&] { decoder.Decode(1); });
    EXPECT_NE(message.find("Grown"), std::string::npos) << message;
    EXPECT_NE(message.find("name"), std::string::npos) << message;
    EXPECT_NE(message.find("page 9"), std::string::npos) << message;
    // So is a null mask larger than the row.
    std::vector<uint8_t> tiny = {0xFF, 0x7F};
    EXPECT_NE(ErrorOf([&] { decoder.Parse(tiny.data(), 2, 9); }).find("null mask"), std::string::npos);
}

TEST(JetFormatCorners, UnicodeTextForms) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Stored;
        std::string Expected;
    };
    // Plain text is UCS-2 little-endian. An FF FE prefix starts one-byte characters, and each 0x00
    // switches between one-byte and two-byte characters. So AC 20 becomes U+20AC, and the next
    // 0x00 returns to single bytes for 'b'. A lone surrogate gives U+FFFD, and an odd last byte is
    // dropped.
    const Case cases[] = {
        {"plain UCS-2", {'A', 0, 0xDF, 0}, "A\xC3\x9F"},
        {"compressed", {0xFF, 0xFE, 'a', 'b', 0xE4}, "ab\xC3\xA4"},
        {"compressed then wide", {0xFF, 0xFE, 'a', 0x00, 0xAC, 0x20, 0x00, 'b'}, "a\xE2\x82\xAC" "b"},
        {"empty compressed", {0xFF, 0xFE}, ""},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"lone surrogate", {0x3D, 0xD8}, "\xEF\xBF\xBD"},
        {"odd trailing byte", {'x', 0, 'y'}, "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jet::DecodeUnicodeText(c.Stored.data(), c.Stored.size()), c.Expected) << c.Name;

    // The expected text shows 0x81, which code page 1252 leaves unassigned, passing through as
    // U+0081 (C2 81).
    const uint8_t cp[] = {'G', 0xFC, 0x80, 0x9C, 0x81};
    EXPECT_EQ(jet::CodePageToUtf8(cp, sizeof cp, 1252), "G\xC3\xBC\xE2\x82\xAC\xC5\x93\xC2\x81");
    // SameName ignores case beyond ASCII too: Ä matches ä, and ß on both sides matches.
    EXPECT_TRUE(jet::SameName("Stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"));
    EXPECT_TRUE(jet::SameName("\xC3\x84nderung", "\xC3\xA4NDERUNG"));
    EXPECT_FALSE(jet::SameName("abc", "abd"));
}

// Date/Time Extended values: days since 1.1.0001 and 100 ns units of the day
// as stored (the forms the Java Access library writes), read as text with
// seven fractional digits and written back from that and from shorter forms.
TEST(JetFormatCorners, ExtendedDateTimeTexts) {
    struct Case {
        const char* Stored;
        const char* Text;
    };
    // A stored value is day number, then 100 ns ticks, then 7. Day 737561 is 2020-05-17, and
    // 495301234567 ticks is 49530.1234567 s, that is 13:45:30.1234567. 10000000 ticks is one
    // second.
    const Case cases[] = {
        {"0000000000000737561:0000000495301234567:7", "2020-05-17 13:45:30.1234567"},
        {"0000000000000000000:0000000000000000000:7", "0001-01-01 00:00:00.0000000"},
        {"0000000000003652058:0000000863999999999:7", "9999-12-31 23:59:59.9999999"},
        {"0000000000000693593:0000000000010000000:7", "1899-12-30 00:00:01.0000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Text, jet::ExtendedDateTimeText(c.Stored));
        std::string stored;
        ASSERT_TRUE(jet::ParseExtendedDateTime(c.Text, &stored)) << c.Text;
        EXPECT_EQ(c.Stored, stored);
    }
    // A missing time stores 0 ticks, and ".5" stores 5000000 ticks. The day.month.year form is
    // read as well.
    const std::pair<const char*, const char*> shorter[] = {
        {"2020-05-17", "0000000000000737561:0000000000000000000:7"},
        {"2020-05-17 13:45:30.5", "0000000000000737561:0000000495305000000:7"},
        {"17.05.2020 13:45:30", "0000000000000737561:0000000495300000000:7"},
    };
    for (const auto& [text, expected] : shorter) {
        std::string stored;
        ASSERT_TRUE(jet::ParseExtendedDateTime(text, &stored)) << text;
        EXPECT_EQ(expected, stored) << text;
    }
    // Refused: a day the month lacks, hour 24, eight fractional digits, a word, and the empty
    // text.
    for (const char* bad : {"2021-02-30", "2020-05-17 24:00:00", "2020-05-17 13:45:30.12345678", "morgen", ""}) {
        std::string stored;
        EXPECT_FALSE(jet::ParseExtendedDateTime(bad, &stored)) << bad;
    }
    // A '-' where ':' belongs gives "". So does 864000000000 ticks, which is 86400 s, a whole day
    // and so outside the day.
    EXPECT_EQ("", jet::ExtendedDateTimeText("0000000000000737561-0000000495301234567:7"));
    EXPECT_EQ("", jet::ExtendedDateTimeText("0000000000000737561:0000000864000000000:7"));  // a whole day
}

TEST(JetFormatCorners, DecimalAndGuidTexts) {
    // The 17 bytes are a sign byte followed by four 32-bit words. The high words come first, and
    // each word is little-endian. High = 1 with Low = 0 is 2^64 = 18446744073709551616.
    auto decimal = [](bool negative, uint64_t high, uint64_t low, int scale) {
        uint8_t d[17] = {};
        d[0] = negative ? 0x80 : 0;
        uint32_t words[4] = {uint32_t(high >> 32), uint32_t(high), uint32_t(low >> 32), uint32_t(low)};
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i) d[1 + 4 * w + i] = uint8_t(words[w] >> (8 * i));
        double approximation = 0;
        return std::make_pair(jet::DecimalText(d, scale, &approximation), approximation);
    };
    struct Case {
        bool Negative;
        uint64_t High, Low;
        int Scale;
        const char* Text;
    };
    // A negative zero at scale 2 is written "0.00" with no sign. Each approximation must equal
    // strtod of the expected text.
    const Case cases[] = {
        {false, 0, 0, 0, "0"},          {false, 0, 1, 0, "1"},          {true, 0, 1, 0, "-1"},
        {false, 0, 12345, 2, "123.45"}, {true, 0, 5, 3, "-0.005"},      {true, 0, 0, 2, "0.00"},
        {false, 1, 0, 0, "18446744073709551616"},
    };
    for (const Case& c : cases) {
        auto [text, approximation] = decimal(c.Negative, c.High, c.Low, c.Scale);
        EXPECT_EQ(text, c.Text);
        EXPECT_DOUBLE_EQ(approximation, std::strtod(c.Text, nullptr)) << c.Text;
    }
    const uint8_t guid[16] = {0x99, 0x0C, 0x61, 0x17, 0x43, 0xE7, 0xBD, 0x67,
                              0x73, 0x85, 0x97, 0xDC, 0x5E, 0x68, 0x8E, 0x99};
    // The first three groups are read as little-endian numbers, so 99 0C 61 17 shows as 17610C99.
    // The last eight bytes are shown in the order stored.
    EXPECT_EQ(jet::GuidText(guid), "{17610C99-E743-67BD-7385-97DC5E688E99}");
}

TEST(JetFormatCorners, ValueTextForms) {
    using jet::Value;
    struct Case {
        const char* Name;
        Value Input;
        const char* Text;
        double Number;
    };
    // Currency is held as a count of ten-thousandths, so 35000 shows as 3.5000 and -1 as -0.0001.
    // Binary is shown as uppercase hex. Text and bytes give 0 as a number.
    const Case cases[] = {
        {"null", Value::Null(), "", 0.0},
        {"true", Value::Boolean(true), "1", 1.0},
        {"false", Value::Boolean(false), "0", 0.0},
        {"integer", Value::Integer(-42), "-42", -42.0},
        {"real", Value::Real(444.555), "444.555", 444.555},
        {"currency", Value::Currency(35000), "3.5000", 3.5},
        {"negative currency", Value::Currency(-1), "-0.0001", -0.0001},
        {"date", Value::DateTime(27293.5), "27293.5", 27293.5},
        {"text", Value::Text("\xC3\xA4"), "\xC3\xA4", 0.0},
        {"bytes", Value::Binary({0x0F, 0xA0}), "0FA0", 0.0},
        {"decimal", Value::Decimal("-1.50", -1.5), "-1.50", -1.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Input.ToString(), c.Text) << c.Name;
        EXPECT_DOUBLE_EQ(c.Input.AsDouble(), c.Number) << c.Name;
    }
    // CurrencyScaled returns the stored count unchanged, not 3.5.
    EXPECT_EQ(Value::Currency(35000).CurrencyScaled(), 35000);
    EXPECT_TRUE(Value::Null() == Value());
    // Equality also compares kinds, so Integer 1 differs from Boolean true.
    EXPECT_FALSE(Value::Integer(1) == Value::Boolean(true));
}

TEST(JetFormatCorners, PageChannelWritesWholePagesInPlace) {
    TempDir temp;
    auto path = temp.Copy(SharedFile("jet-samples/testV2000.mdb")).string();
    {
        jet::PageChannel readOnly(path, false);
        readOnly.SetPageSize(4096);
        // The page is copied out before the write attempt so the rejected write has a buffer of
        // its own.
        std::vector<uint8_t> page(readOnly.Page(5), readOnly.Page(5) + 4096);
        EXPECT_NE(ErrorOf([&] { readOnly.WritePage(5, page.data()); }).find("read-only"), std::string::npos);
        // Page numbers run from 0 to PageCount() - 1, so asking for PageCount() must fail.
        EXPECT_NE(ErrorOf([&] { readOnly.Page(readOnly.PageCount()); }).find("beyond the end"), std::string::npos);
    }
    jet::PageChannel channel(path, true);
    channel.SetPageSize(4096);
    uint32_t pages = channel.PageCount();
    std::vector<uint8_t> page(4096, 0xAB);
    channel.WritePage(5, page.data());
    EXPECT_EQ(channel.Page(5)[100], 0xAB);  // the mapping sees the write
    // Writing at index PageCount() appends a page. This is the only way the channel is shown
    // growing the file.
    channel.WritePage(pages, page.data());  // appending grows the file
    EXPECT_EQ(channel.PageCount(), pages + 1);
    EXPECT_EQ(channel.Page(pages)[4095], 0xAB);
    // Flush comes before the new read-only channel, which must see both the changed page 5 and the
    // added page.
    channel.Flush();
    jet::PageChannel again(path, false);
    again.SetPageSize(4096);
    EXPECT_EQ(again.PageCount(), pages + 1);
    EXPECT_EQ(again.Page(5)[0], 0xAB);
}
