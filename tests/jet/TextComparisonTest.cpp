// Text comparisons on Access tables through the SQLite bridge, as Access
// makes them: case does not count for any letter in =, <, LIKE, IN, ORDER BY,
// GROUP BY, DISTINCT, MIN/MAX and joins, and text orders as the General sort
// order of an index orders it (accents after the letters, hyphens and
// apostrophes last), not by code point. Each case runs on copies of the Quarex
// fixtures in both generations of key codes.
#include "jet/sql/SqlBridge.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// One Access file attached to a fresh SQLite connection, for writing.
class Attached {
public:
    explicit Attached(const fs::path& file) {
        sqlite3_open(":memory:", &FDb);
        jet::AttachOptions options;
        options.readOnly = false;
        FSession = jet::SqlSession::Attach(FDb, file.string(), options);
    }
    ~Attached() {
        FSession.reset();
        sqlite3_close(FDb);
    }
    // The rows of a statement, columns joined by '|', rows by ','; "error: ..." on failure.
    std::string Query(const std::string& sql) {
        try {
            long long affected = 0;
            if (FSession->TryExecuteNative(sql, &affected)) return "";
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(FDb);
        std::string out;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!out.empty()) out += ",";
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                out += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
        }
        if (rc != SQLITE_DONE) out = std::string("error: ") + sqlite3_errmsg(FDb);
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* FDb = nullptr;
    std::unique_ptr<jet::SqlSession> FSession;
};

const char* const QuarexCopies[] = {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb",
                                    "fixtures/quarex_clean_v2010.accdb"};

}  // namespace

TEST(TextComparisonTest, CaseDoesNotCountAndTextOrdersAsTheGeneralSortOrder) {
    struct Case {
        const char* Sql;
        const char* Expected;
    };
    // The names of six boreholes are set first; T is their table restricted to them.
    const char* names[] = {"Müller", "MÜLLER", "müller-Süd", "Ölberg", "a-c", "Äb"};
    const std::string t = "(SELECT * FROM quarex_loc_S3SNDREG WHERE LOCID <= 6)";
    const Case cases[] = {
        {"SELECT COUNT(*) FROM T WHERE SNAME = 'mÜller'", "2"},
        {"SELECT COUNT(*) FROM T WHERE 'MüLLER' = SNAME", "2"},
        {"SELECT COUNT(*) FROM T WHERE SNAME LIKE 'müller%'", "3"},
        {"SELECT COUNT(*) FROM T WHERE SNAME LIKE 'MÜLLER%'", "3"},
        {"SELECT COUNT(*) FROM T WHERE SNAME LIKE '_LBERG'", "1"},
        {"SELECT COUNT(*) FROM T WHERE SNAME LIKE 'ölberg'", "1"},
        {"SELECT COUNT(*) FROM T WHERE SNAME LIKE 'olberg'", "0"},  // accents count
        {"SELECT COUNT(*) FROM T WHERE SNAME IN ('MÜLLER', 'x')", "2"},
        {"SELECT COUNT(*) FROM T WHERE SNAME < 'müller'", "2"},  // Äb, a-c
        {"SELECT COUNT(DISTINCT SNAME) FROM T WHERE SNAME LIKE '%ller'", "1"},
        {"SELECT COUNT(*) FROM (SELECT SNAME FROM T GROUP BY SNAME)", "5"},
        {"SELECT MAX(SNAME) FROM T", "Ölberg"},
        {"SELECT MIN(SNAME) FROM T", "Äb"},
        // General order: ä sorts as a (then its accent), the hyphen counts after the letters.
        {"SELECT SNAME FROM T WHERE SNAME NOT LIKE '%ller%' ORDER BY SNAME", "Äb,a-c,Ölberg"},
        {"SELECT SNAME FROM T WHERE SNAME NOT LIKE '%ller%' ORDER BY SNAME DESC", "Ölberg,a-c,Äb"},
        {"SELECT COUNT(*) FROM T a JOIN T b ON a.SNAME = b.SNAME", "8"},
    };
    for (const char* name : QuarexCopies) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        Attached db(file);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ("", db.Query("UPDATE quarex_loc_S3SNDREG SET SNAME = '" + std::string(names[i]) +
                                   "' WHERE LOCID = " + std::to_string(i + 1)))
                << name;
        ASSERT_EQ("6", db.Query("SELECT COUNT(*) FROM " + t)) << name;
        for (const auto& c : cases) {
            std::string sql = c.Sql;
            for (size_t at; (at = sql.find(" T")) != std::string::npos && (at + 2 == sql.size() || sql[at + 2] == ' ');)
                sql.replace(at + 1, 1, t);
            EXPECT_EQ(c.Expected, db.Query(sql)) << name << ": " << c.Sql;
        }
        EXPECT_EQ("", writetest::Problems(file)) << name;
    }
}

// A text compared with a date or number column converts as Access reads it
// under German settings; a text that does not convert is unequal to every
// value (no error). Each case is checked against the same question asked
// with the value in SQLite's own form.
TEST(TextComparisonTest, TextAgainstDateAndNumberColumnsConvertsAsAccessDoes) {
    struct Case {
        const char* Sql;
        const char* Same;  // the reference, or a fixed answer
    };
    const std::string r = "SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE ";
    const Case cases[] = {
        {"BOHRDATUM = '03.09.2010'", "BOHRDATUM = '2010-09-03 00:00:00'"},
        {"BOHRDATUM = '3.9.2010'", "BOHRDATUM = '2010-09-03 00:00:00'"},
        {"BOHRDATUM = '2010-09-03'", "BOHRDATUM = '2010-09-03 00:00:00'"},
        {"BOHRDATUM = '03.09.2010 00:00'", "BOHRDATUM = '2010-09-03 00:00:00'"},
        {"BOHRDATUM = '03.09.2010 00:00:00:000'", "BOHRDATUM = '2010-09-03 00:00:00'"},
        {"BOHRDATUM IN ('03.09.2010', '11.06.2020')", "BOHRDATUM IN ('2010-09-03 00:00:00', '2020-06-11 00:00:00')"},
        {"BOHRDATUM < '01.01.1980'", "BOHRDATUM < '1980-01-01 00:00:00'"},
        {"BOHRDATUM >= '1980-01-01'", "BOHRDATUM >= '1980-01-01 00:00:00'"},
        {"BOHRDATUM = '31.02.2010'", "0"},
        {"BOHRDATUM = 'gestern'", "0"},
        {"ENDTEUFE = '86,3'", "ENDTEUFE = 86.3"},
        {"ENDTEUFE = '86.3'", "ENDTEUFE = 86.3"},
        {"ENDTEUFE = ' 86,30 '", "ENDTEUFE = 86.3"},
        {"ENDTEUFE > '100,5'", "ENDTEUFE > 100.5"},
        {"ENDTEUFE <= '100,5'", "ENDTEUFE <= 100.5"},
        {"ENDTEUFE <> '86,3'", "ENDTEUFE <> 86.3"},
        {"ENDTEUFE = 'tief'", "0"},
        {"ENDTEUFE = '1,2,3'", "0"},
        {"ENDTEUFE <> 'tief'", "ENDTEUFE IS NOT NULL"},
        {"LOCID = '3'", "LOCID = 3"},
        {"'3' = LOCID", "LOCID = 3"},
    };
    for (const char* name : QuarexCopies) {
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        Attached db(file);
        // Known values in two rows, written in SQLite's own forms.
        ASSERT_EQ("", db.Query("UPDATE quarex_loc_S3SNDREG SET BOHRDATUM = '2010-09-03 00:00:00', ENDTEUFE = 86.3 "
                               "WHERE LOCID IN (SELECT LOCID FROM quarex_loc_S3SNDREG ORDER BY LOCID LIMIT 2)"))
            << name;
        for (const auto& c : cases) {
            std::string expected = std::string(c.Same).size() == 1 ? c.Same : db.Query(r + c.Same);
            EXPECT_EQ(expected, db.Query(r + c.Sql)) << name << ": " << c.Sql;
        }
        EXPECT_NE("0", db.Query(r + "BOHRDATUM = '03.09.2010'")) << name;
        EXPECT_NE("0", db.Query(r + "ENDTEUFE = '86,3'")) << name;
        // Writes find the same rows.
        const std::string rows = db.Query(r + "ENDTEUFE = 86.3");
        ASSERT_EQ("", db.Query("UPDATE quarex_loc_S3SNDREG SET ENDTEUFE = '87,5' WHERE ENDTEUFE = '86,3'")) << name;
        EXPECT_EQ(rows, db.Query(r + "ENDTEUFE = 87.5")) << name;
        const std::string dated = db.Query(r + "BOHRDATUM = '2010-09-03 00:00:00'");
        ASSERT_EQ("", db.Query("UPDATE quarex_loc_S3SNDREG SET BOHRDATUM = '04.09.2010' WHERE BOHRDATUM = '03.09.2010'"))
            << name;
        EXPECT_EQ(dated, db.Query(r + "BOHRDATUM = '2010-09-04 00:00:00'")) << name;
        EXPECT_EQ("", writetest::Problems(file)) << name;
    }
}
