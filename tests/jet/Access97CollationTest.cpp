// Text comparisons on tables of Access 97 (Jet 3) files follow Access 97's
// own order, the order of its index keys: signs (hyphen and apostrophe among
// them) before digits and letters, case ignored for every letter, accents
// after the letters. The facts are the indexes Access 97 wrote into
// testIndexCodesV1997.mdb; the same cases on an Access 2000 copy keep the
// General order of the newer files. Texts without an Access 97 key still
// compare, with the fallbacks of AppendJet3OrderKey.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/IndexWriter.h"
#include "jet/Jet3TextKey.h"
#include "jet/PageChannel.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace fs = std::filesystem;

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int Compare97(const std::string& a, const std::string& b) {
    return Sign(jet::CompareAccess97(a.data(), int(a.size()), b.data(), int(b.size())));
}

const uint8_t* PageOf(void* context, uint32_t number) { return static_cast<jet::PageChannel*>(context)->Page(number); }

// One text of an index in the order the index holds it, with its stored key.
struct Entry {
    std::string Text;
    std::vector<uint8_t> Key;  // without the row pointer
};

// The non-NULL entries of every one-column text index of a file, in index order.
std::map<std::string, std::vector<Entry>> TextIndexes(jet::Database& db, std::map<std::string, bool>& ascending) {
    std::map<std::string, std::vector<Entry>> found;
    const jet::IndexPageFormat& layout = jet::IndexPageFormatFor(db.GetFormat());
    for (const auto& name : db.TableNames()) {
        auto def = db.Table(name);
        for (const auto& index : def->Indexes) {
            if (index.Columns.size() != 1) continue;
            const jet::ColumnDef& column = def->Columns[size_t(index.Columns[0].ColumnPosition)];
            if (column.Type() != jet::ColumnType::Text) continue;
            const std::string label = name + "." + column.Name;
            if (found.count(label)) continue;  // two indexes on one column hold the same order
            ascending[label] = index.Columns[0].Ascending;
            auto reader = db.OpenReader(name, {index.Columns[0].ColumnPosition});
            std::vector<Entry>& entries = found[label];
            jet::WalkIndex(PageOf, &db.Channel(), index.FirstPage, db.GetFormat(), "codes", name,
                           [&](const jet::IndexPage& page, int) {
                               if (!page.Leaf) return;
                               for (size_t i = 0; i < page.Entries.size(); ++i) {
                                   if (!reader->Seek(page.EntryRow(i, layout))) continue;
                                   const jet::Value value = reader->Get(0);
                                   if (value.GetKind() != jet::Value::Kind::Text) continue;
                                   std::vector<uint8_t> key = page.Entries[i];
                                   key.resize(key.size() - layout.RowPointerSize);
                                   entries.push_back({value.AsText(), key});
                               }
                           });
        }
    }
    return found;
}

// The first column of every row of a query.
std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return rows;
}

int CompareKeys(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t common = std::min(a.size(), b.size());
    if (int order = common ? std::memcmp(a.data(), b.data(), common) : 0) return Sign(order);
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Every pair of texts of every one-column text index of a file compares as
// their stored keys do (equal keys: equal texts), and ORDER BY yields the
// index's order (texts of equal keys in any order among themselves).
void ExpectIndexOrder(const fs::path& file, size_t& pairs, size_t& texts, size_t& descending) {
    auto db = jet::Database::Open(file.string(), true);
    std::map<std::string, bool> ascending;
    const auto indexes = TextIndexes(*db, ascending);
    ASSERT_GE(indexes.size(), 5u);
    writetest::Session session(file, true);
    for (const auto& [label, entries] : indexes) {
        const int direction = ascending.at(label) ? 1 : -1;
        descending += direction < 0;
        int failures = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = 0; j < entries.size(); ++j) {
                ++pairs;
                const int stored = direction * CompareKeys(entries[i].Key, entries[j].Key);
                const int compared = Compare97(entries[i].Text, entries[j].Text);
                if (stored != compared && ++failures <= 10)
                    ADD_FAILURE() << label << ": '" << entries[i].Text << "' vs '" << entries[j].Text << "': index "
                                  << stored << ", collation " << compared;
            }
        // ORDER BY against the index, run by run of equal keys.
        const std::string table = label.substr(0, label.find('.')), column = label.substr(label.find('.') + 1);
        const std::vector<std::string> ordered =
            Rows(session.Db(), "SELECT \"" + column + "\" FROM \"" + table + "\" WHERE \"" + column +
                                   "\" IS NOT NULL ORDER BY \"" + column + "\"" + (direction > 0 ? "" : " DESC"));
        ASSERT_EQ(entries.size(), ordered.size()) << label;
        for (size_t start = 0, end; start < entries.size(); start = end) {
            for (end = start + 1; end < entries.size() && entries[end].Key == entries[start].Key;) ++end;
            std::vector<std::string> expected, actual(ordered.begin() + long(start), ordered.begin() + long(end));
            for (size_t k = start; k < end; ++k) expected.push_back(entries[k].Text);
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(expected, actual) << label << ": rows " << start << " to " << end - 1 << " of ORDER BY";
        }
        texts += entries.size();
    }
}

}  // namespace

// The indexes Access 97 wrote, and the same indexes after our writes moved
// their texts (accents, capitals, hyphens and apostrophes added).
TEST(Access97CollationTest, TextsOrderAsTheIndexesOfAccess97FilesOrderThem) {
    size_t pairs = 0, texts = 0, descending = 0;
    const fs::path sample = testsupport::SharedFile("jet-samples/testIndexCodesV1997.mdb");
    ExpectIndexOrder(sample, pairs, texts, descending);
    EXPECT_GT(texts, 500u);
    EXPECT_GE(descending, 3u);
    EXPECT_GT(pairs, 100000u);

    testsupport::TempDir temp;
    const fs::path file = temp.Copy(sample);
    {
        writetest::Session session(file);
        for (const char* sql : {"UPDATE Table11 SET data = data || 'é' WHERE data NOT GLOB '*[0-9]*'",
                                "UPDATE Table1 SET data = 'Ä-''' || data WHERE data IS NOT NULL AND data NOT LIKE '% '",
                                "INSERT INTO Table11 (id, data) VALUES (100, 'ÉCOLE'), (101, 'école'), (102, 'a-c'), "
                                "(103, 'a''d'), (104, 'MÜLLER'), (105, 'Ab'), (106, 'AC')"})
            ASSERT_EQ("", session.Execute(sql)) << sql;
    }
    ASSERT_EQ("", writetest::Problems(file));
    texts = 0;
    ExpectIndexOrder(file, pairs, texts, descending);
    EXPECT_GT(texts, 500u);
}

// The same statements on an Access 97 and an Access 2000 copy of one table:
// case is ignored alike, but hyphen and apostrophe are signs before the letters
// in Access 97 and count last in the General order of the newer files.
TEST(Access97CollationTest, ComparisonsOnAccess97TablesAndOnNewerOnes) {
    struct Case {
        const char* Sql;
        const char* Access97;
        const char* Access2000;
    };
    // Rows added to Table1 with these texts in B and keys "t1", "t2", ... in A
    // (its primary key); T is Table1 restricted to them.
    const char* names[] = {"Müller", "MÜLLER", "müller-Süd", "Ölberg", "a-c",    "Äb",     "a'd",
                           "ab",     "ÉCOLE",  "école",      "ac",     "Strasse", "Straße"};
    const std::string t = "(SELECT * FROM Table1 WHERE A LIKE 't%')";
    const char* plain = " WHERE B NOT LIKE '%ller%' AND B NOT LIKE '%cole' AND B NOT LIKE 'stra%'";
    const std::string order = std::string("SELECT B FROM T") + plain + " ORDER BY B";
    const std::string least = std::string("SELECT MIN(B) FROM T") + plain;
    const std::string greatest = std::string("SELECT MAX(B) FROM T") + plain;
    const std::string descending = order + " DESC";
    const Case cases[] = {
        // Case does not count for any letter.
        {"SELECT COUNT(*) FROM T WHERE B = 'mÜller'", "2", "2"},
        {"SELECT COUNT(*) FROM T WHERE 'École' = B", "2", "2"},
        {"SELECT COUNT(*) FROM T WHERE B = 'STRASSE'", "2", "2"},  // ß as ss
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'MÜLLER%'", "3", "3"},
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'müller%'", "3", "3"},
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'é%'", "2", "2"},
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'e%'", "0", "0"},  // accents count
        {"SELECT COUNT(*) FROM T WHERE B LIKE '_LBERG'", "1", "1"},
        {"SELECT COUNT(*) FROM T WHERE B NOT LIKE '%Ü%'", "10", "10"},
        {"SELECT COUNT(*) FROM T WHERE B IN ('MÜLLER', 'ÉCOLE', 'x')", "4", "4"},
        {"SELECT COUNT(DISTINCT B) FROM T", "10", "10"},
        {"SELECT COUNT(*) FROM (SELECT B FROM T GROUP BY B)", "10", "10"},
        {"SELECT COUNT(*) FROM T a JOIN T b ON a.B = b.B", "19", "19"},
        {"SELECT COUNT(*) FROM T a JOIN T b ON a.B = lower(b.B)", "19", "19"},
        // Hyphen and apostrophe: signs before the letters in Access 97, last in the General order.
        {order.c_str(), "a'd|a-c|ab|Äb|ac|Ölberg", "ab|Äb|ac|a-c|a'd|Ölberg"},
        {descending.c_str(), "Ölberg|ac|Äb|ab|a-c|a'd", "Ölberg|a'd|a-c|ac|Äb|ab"},
        {least.c_str(), "a'd", "ab"},
        {greatest.c_str(), "Ölberg", "Ölberg"},
        {"SELECT COUNT(*) FROM T WHERE B < 'AB'", "2", "0"},
        {"SELECT COUNT(*) FROM T WHERE B BETWEEN 'a-' AND 'a-z'", "1", "5"},
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'a_c'", "1", "1"},
        {"SELECT COUNT(*) FROM T WHERE B = 'A–C'", "1", "0"},  // en dash: the hyphen's code in Access 97
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'A–C'", "1", "0"},
        {"SELECT COUNT(*) FROM T WHERE B IN ('a–c', 'A’D')", "2", "0"},
        // Texts no Access 97 key tells still compare: no error, no row for characters the file cannot hold.
        {"SELECT COUNT(*) FROM T WHERE B = 'Ωmega'", "0", "0"},
        {"SELECT COUNT(*) FROM T WHERE B < 'ω'", "13", "13"},
        {"SELECT COUNT(*) FROM T WHERE B LIKE 'Ω%'", "0", "0"},
        {"SELECT COUNT(*) FROM T WHERE B > 'Müller '", "4", "4"},
        {"SELECT COUNT(*) FROM T WHERE B = CAST(x'c3' AS TEXT)", "0", "0"},
    };
    for (const char* sample : {"jet-samples/testV1997.mdb", "jet-samples/testV2000.mdb"}) {
        const bool access97 = std::string(sample).find("1997") != std::string::npos;
        testsupport::TempDir temp;
        const fs::path file = temp.Copy(testsupport::SharedFile(sample));
        {
            writetest::Session session(file);
            for (size_t i = 0; i < std::size(names); ++i) {
                std::string quoted = names[i];
                for (size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 2) quoted.insert(at, "'");
                ASSERT_EQ("", session.Execute("INSERT INTO Table1 (A, B, I) VALUES ('t" + std::to_string(i + 1) + "', '" +
                                              quoted + "', 0)"))
                    << sample << ": " << names[i];
            }
            ASSERT_EQ("13", session.Values("SELECT COUNT(*) FROM " + t)) << sample;
            for (const auto& c : cases) {
                std::string sql = c.Sql;
                for (size_t at = 0; (at = sql.find(" T", at)) != std::string::npos; ++at)
                    if (at + 2 == sql.size() || sql[at + 2] == ' ') sql.replace(at + 1, 1, t);
                EXPECT_EQ(access97 ? c.Access97 : c.Access2000, session.Values(sql)) << sample << ": " << c.Sql;
            }
            // The count the null masks answer groups by the same keys.
            EXPECT_EQ(access97 ? "1" : "0",
                      session.Values("SELECT COUNT(A) FROM Table1 WHERE A IS NOT NULL AND B = 'A–C'"))
                << sample;
            // A key of the primary key index is the same for texts the collation calls equal.
            EXPECT_NE("", session.Execute("INSERT INTO Table1 (A, I) VALUES ('T1', 0)")) << sample;
            // Writes find their rows by the same comparisons.
            ASSERT_EQ("", session.Execute("UPDATE Table1 SET C = 7 WHERE B = 'A–C' OR B LIKE 'müller%'")) << sample;
            EXPECT_EQ(access97 ? 4 : 3, session.Changes()) << sample;
            ASSERT_EQ("", session.Execute("DELETE FROM Table1 WHERE B IN ('a–c', 'A’D', 'ÉCOLE')")) << sample;
            EXPECT_EQ(access97 ? 4 : 2, session.Changes()) << sample;
            EXPECT_EQ(access97 ? "9" : "11", session.Values("SELECT COUNT(*) FROM " + t)) << sample;
        }
        EXPECT_EQ("", writetest::Problems(file)) << sample;
        EXPECT_EQ(access97 ? "11\n" : "13\n", writetest::Shell("mdb-count '" + file.string() + "' Table1")) << sample;
    }
}

// Texts whose Access 97 key the stored keys do not tell compare by the
// fallbacks: one place for each text, never an error.
TEST(Access97CollationTest, TextsWithoutAnAccess97KeyCompareByTheFallbacks) {
    struct Case {
        const char* A;
        const char* B;
        int Order;
    };
    const Case cases[] = {
        {"Müller", "MÜLLER", 0},
        {"a-b", "a–b", 0},   // hyphen and en dash share their code
        {"1", "¹", 0},       // so do digits and superscripts
        {"Straße", "strasse", 0},
        {"a'b", "ab", -1},   // the apostrophe is a sign, before letters
        {"a-b", "ab", -1},
        {"ab", "äb", -1},    // accents after the letters
        {"Ω", "ω", 0},       // no Access 97 code: case still does not count,
        {"Ω", "zz", 1},      // after every character with a code,
        {"Ω", "Ā", 1},       // by code point
        {"ā", "Ā", 0},
        {"1é", "1e", 1},     // a digit before an accent: a plain letter's place
        {"1é", "1è", 1},
        {"²é", "2é", 0},
        {"a ", "a", 1},      // blanks at the end are blanks
        {"a ", "a b", -1},
        {"\xff", "z", 1},    // bytes that are not UTF-8 after every character
        {"\xff", "\xfe", 1},
        {"", "a", -1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Order, Compare97(c.A, c.B)) << c.A << " vs " << c.B;
        EXPECT_EQ(-c.Order, Compare97(c.B, c.A)) << c.B << " vs " << c.A;
        EXPECT_EQ(c.Order == 0, jet::Access97CollationKey(c.A) == jet::Access97CollationKey(c.B)) << c.A << " vs " << c.B;
    }
}

// The quick comparison (primary bytes first, whole keys only where they are
// the same) agrees with the comparison of whole keys on every pair of
// characters of the Access 97 table and awkward ones, alone and framed.
TEST(Access97CollationTest, QuickComparisonAgreesWithWholeKeys) {
    std::vector<std::string> singles = {"ss", "SS", "ae", "1", "¹", "a", "A", "é", "-", "–", "'", " ", "\t", "Ω",
                                        "ω", "Ā", "\u4e2d", "\U0001F600", "\xff", "\xc3", "\x01", "\u0301", ""};
    for (const auto& code : jet::Jet3KeyCodes()) {
        std::string utf8;
        jet::AppendUtf8(utf8, code.Char);
        singles.push_back(utf8);
    }
    std::vector<std::string> texts;
    for (const auto& c : singles)
        for (const char* frame : {"%", "a%b", "A%B", "%é", "1%ü", "% ", "x%-"}) {
            std::string text = frame;
            texts.push_back(text.replace(text.find('%'), 1, c));
        }
    long pairs = 0;
    int failures = 0;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i; j < texts.size() && j < i + 60; ++j)
            for (const auto& [a, b] : {std::pair(texts[i], texts[j]), std::pair(texts[j], texts[i])}) {
                ++pairs;
                const std::string x = jet::Access97CollationKey(a), y = jet::Access97CollationKey(b);
                const int keys = x < y ? -1 : x > y ? 1 : 0;
                if (Compare97(a, b) != keys && ++failures <= 20)
                    ADD_FAILURE() << "'" << a << "' vs '" << b << "': quick " << Compare97(a, b) << ", keys " << keys;
            }
    EXPECT_GT(pairs, 100000);
}
