// The SQLite bridge on real Access files: tables listed, statements answered
// as SQLite answers them on a native copy of the same rows, names and text
// compared without regard to case, writes refused with the file unchanged,
// and only the columns a statement uses decoded.
#include "jet/DateText.h"
#include "jet/JetError.h"
#include "jet/sql/SqlBridge.h"
#include "jet/sql/SqlFunctions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A SQLite connection for one test.
class Connection {
public:
    // Each connection gets its own private in-memory database. A failed open throws, so no test
    // runs on a null handle.
    Connection() {
        if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
    }
    // The tests declare the Connection before the session, so the session is destroyed first.
    // ConnectionClosedBeforeTheSession uses a bare handle instead.
    ~Connection() { sqlite3_close(FDb); }
    // Lends the raw handle to SqlSession::Attach and to the sqlite3 calls; this object still
    // closes it.
    sqlite3* Handle() const { return FDb; }

    // Rows as text ("<NULL>" for NULL, typeof() not kept); fails the test on error.
    Rows Query(const std::string& sql) const {
        // Records a non-fatal failure on error and still returns whatever rows TryQuery gathered.
        Rows rows;
        std::string error;
        if (!TryQuery(sql, rows, error)) ADD_FAILURE() << sql << ": " << error;
        return rows;
    }

    // Prepares only the first statement in sql, steps it to the end and reads each column through
    // sqlite3_column_text, so 2 becomes "2" and NULL becomes "<NULL>". Returns false with SQLite's
    // message on a prepare or step error; rows read before a step error are kept.
    bool TryQuery(const std::string& sql, Rows& rows, std::string& error) const {
        rows.clear();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(FDb);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "<NULL>");
            }
            rows.push_back(std::move(row));
        }
        // Success means stepping ended in SQLITE_DONE; any other code leaves the connection's
        // message in error.
        error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(FDb);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

    std::string Scalar(const std::string& sql) const {
        Rows rows = Query(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
    }

    // The error message of a statement that must fail ("" when it succeeded).
    std::string ErrorOf(const std::string& sql) const {
        char* message = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return text;
    }

private:
    sqlite3* FDb = nullptr;
};

// Reads the whole file as raw bytes, for before-and-after comparisons.
std::vector<char> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The same demo content in two Access formats. Tests that loop over both expect the same answers
// from each.
const char* const DemoFiles[] = {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"};

TEST(SqlBridgeTest, UserTablesAreListedInTheMainSchema) {
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        Connection db;
        auto session = jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile(name).string());
        // Ordering by rowid gives the order in which the bridge declared its tables, and this must
        // match TableNames() exactly, order included.
        Rows listed = db.Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        std::vector<std::string> names;
        for (const auto& row : listed) names.push_back(row[0]);
        EXPECT_EQ(names, session->TableNames());
        for (const char* table : {"locprmgr", "quarex_sys_loctypes", "quarex_loc_locreg", "quarex_loc_S3SNDREG",
                                  "quarex_loc_S3SNDDAT", "quarex_mes_WQAtxt01"})
            EXPECT_TRUE(Contains(names, table)) << table;
        // rfind with position 0 tests for a prefix; no listed name may begin with MSys.
        for (const auto& table : names) EXPECT_NE(table.rfind("MSys", 0), 0u) << table;

        // System tables are not listed but answer by name, in any case.
        std::vector<std::string> all = session->TableNames(true);
        EXPECT_TRUE(Contains(all, "MSysObjects"));
        EXPECT_GT(std::stoi(db.Scalar("SELECT COUNT(*) FROM MSysObjects")), 0);
        // Both the table name and the compared text are written in lower case, yet one row
        // matches.
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM msysobjects WHERE Name = 'quarex_loc_s3sndreg'"), "1");

        // The table is named in capitals, yet its columns come back in stored order and stored
        // spelling.
        EXPECT_EQ(session->ColumnNames("QUAREX_LOC_S3SNDREG"),
                  (std::vector<std::string>{"PRJ_ID", "LOCID", "SNAME", "XCOORD", "YCOORD", "ZGELAENDE", "BOHRDATUM",
                                            "ENDTEUFE", "ZWECK", "MBERICHT", "QUAREXGUID"}));
        // An unknown table gives an empty list rather than an exception.
        EXPECT_TRUE(session->ColumnNames("no such table").empty());
    }
}

TEST(SqlBridgeTest, RowCountsOfTheDemoFiles) {
    struct Case {
        const char* Table;
        const char* Count;
    } cases[] = {
        {"quarex_loc_locreg", "231"},  {"quarex_loc_S3SNDREG", "180"}, {"quarex_loc_S3SNDDAT", "1800"},
        {"quarex_adc_S3DOKU", "40"},   {"quarex_loc_GWSTAMM", "45"},   {"quarex_loc_GWAUSBAU", "135"},
        {"quarex_loc_PGSTAMM", "6"},   {"quarex_sys_locstrs", "45"},
    };
    for (const char* name : DemoFiles) {
        Connection db;
        auto session = jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile(name).string());
        for (const auto& c : cases) {
            // Each count is asked twice, once with a bare identifier and once with a double-quoted
            // one.
            EXPECT_EQ(db.Scalar(std::string("SELECT COUNT(*) FROM ") + c.Table), c.Count) << name << " " << c.Table;
            EXPECT_EQ(db.Scalar(std::string("SELECT COUNT(*) FROM \"") + c.Table + "\""), c.Count)
                << name << " " << c.Table;
        }
    }
}

// Copies every table of the Access file into a native SQLite table with the
// same declared types and collations, in a second connection, so any statement
// can be checked against SQLite's own answer on the same rows.
void CopyToNative(const Connection& access, const jet::SqlSession& session, const Connection& native) {
    for (const auto& table : session.TableNames()) {
        Rows columns = access.Query("SELECT name, type FROM pragma_table_info('" + table + "')");
        std::string create = "CREATE TABLE \"" + table + "\" (";
        std::string placeholders;
        for (size_t i = 0; i < columns.size(); ++i) {
            create += (i ? ", \"" : "\"") + columns[i][0] + "\" " + columns[i][1];
            const std::string& type = columns[i][1];
            // Text columns get the Access collation so that native comparisons fold case as the
            // bridge does. The collation must already be registered on native, which
            // StatementsAnswerAsOnNativeTables does first.
            if (type.find("CHAR") != std::string::npos || type.find("TEXT") != std::string::npos)
                create += std::string(" COLLATE ") + jet::AccessCollation;
            placeholders += i ? ",?" : "?";
        }
        // An ASSERT inside this void helper only returns from it; the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(native.ErrorOf(create + ")"), "") << create;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(access.Handle(), ("SELECT * FROM \"" + table + "\"").c_str(), -1, &select, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(native.Handle(),
                                     ("INSERT INTO \"" + table + "\" VALUES (" + placeholders + ")").c_str(), -1,
                                     &insert, nullptr),
                  SQLITE_OK);
        // Binds each column as a sqlite3_value, so an integer stays an integer and a blob a blob.
        // The insert is reset after each row so it can be reused.
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(select); ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c));
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
    }
}

// Statements as the layers above send them; each must give exactly what
// SQLite gives on native tables holding the same rows.
const char* const Statements[] = {
    "SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE PRJ_ID = 'p1'",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE PRJ_ID = 'P1'",
    "SELECT SNAME FROM QUAREX_LOC_S3SNDREG WHERE sname LIKE 'b 100%' ORDER BY SNAME",
    "SELECT SNAME, LOCID FROM quarex_loc_S3SNDREG WHERE SNAME = 'b 1000''A'",
    "SELECT r.SNAME, COUNT(d.RECID), MAX(d.TEUFE) FROM quarex_loc_S3SNDREG r JOIN quarex_loc_S3SNDDAT d "
    "ON d.LOCID = r.LOCID AND d.PRJ_ID = r.PRJ_ID GROUP BY r.SNAME ORDER BY r.SNAME",
    "SELECT PRJ_ID, LOCTYPE, COUNT(*) FROM quarex_loc_locreg GROUP BY PRJ_ID, LOCTYPE ORDER BY 1, 2",
    "SELECT MAX(BOHRDATUM), MIN(BOHRDATUM), MAX(ENDTEUFE), MIN(SNAME) FROM quarex_loc_S3SNDREG",
    "SELECT COUNT(PRJ_ID), COUNT(MBERICHT), COUNT(QUAREXGUID), COUNT(BOHRDATUM) FROM quarex_loc_S3SNDREG",
    "SELECT * FROM quarex_loc_S3SNDDAT WHERE LOCID = 5 ORDER BY RECID",
    "SELECT * FROM quarex_loc_S3SNDDAT WHERE LOCID = '5' ORDER BY RECID",
    "SELECT * FROM quarex_loc_S3SNDDAT WHERE LOCID = 5.0 AND PRJ_ID = 'p1' ORDER BY RECID",
    "SELECT RECID FROM quarex_loc_S3SNDDAT WHERE LOCID IN (1, 2, 3) ORDER BY LOCID, RECID",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE STRAT = 'QE'",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE STRAT = 'QE' COLLATE BINARY",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE STRAT = 'qe ' COLLATE RTRIM",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = NULL",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = 'ÄOLISCH'",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = 'ÄOLISCH' COLLATE NOCASE",
    "SELECT GENESE, COUNT(*) FROM quarex_loc_S3SNDDAT GROUP BY GENESE ORDER BY GENESE",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE IS NULL",
    "SELECT SNAME FROM quarex_loc_S3SNDREG WHERE BOHRDATUM > '2000-01-01' ORDER BY BOHRDATUM DESC, SNAME",
    "SELECT SNAME FROM quarex_loc_S3SNDREG WHERE BOHRDATUM = (SELECT MIN(BOHRDATUM) FROM quarex_loc_S3SNDREG)",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE TEUFE = 3.02",
    "SELECT typeof(PRJ_ID), typeof(LOCID), typeof(XCOORD), typeof(BOHRDATUM) FROM quarex_loc_S3SNDREG LIMIT 1",
    "SELECT t.gen_desc, COUNT(l.LOCID) FROM quarex_sys_loctypes t LEFT JOIN quarex_loc_locreg l "
    "ON l.LOCTYPE = t.gen_desc GROUP BY t.gen_desc ORDER BY t.gen_desc",
    "SELECT DISTINCT FARBE FROM quarex_loc_S3SNDDAT ORDER BY FARBE COLLATE NOCASE, FARBE",
    // Joins filter the inner table once per outer row: the bridge indexes the
    // column on the second filter, so these also check the index lookups.
    "SELECT COUNT(*) FROM quarex_loc_locreg a JOIN quarex_loc_locreg b ON b.LOCTYPE = lower(a.LOCTYPE)",
    "SELECT COUNT(*) FROM quarex_loc_locreg a JOIN quarex_loc_locreg b ON b.LOCTYPE = lower(a.LOCTYPE) COLLATE BINARY",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDREG a JOIN quarex_loc_S3SNDREG b ON b.BOHRDATUM = a.BOHRDATUM",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDREG a JOIN quarex_loc_S3SNDDAT b ON b.LOCID = a.LOCID + 0.0",
    "SELECT COUNT(*) FROM quarex_loc_S3SNDREG a JOIN quarex_loc_S3SNDDAT b ON b.LOCID = a.SNAME",
    "SELECT a.SNAME, b.RECID, b.STRAT FROM quarex_loc_S3SNDREG a LEFT JOIN quarex_loc_S3SNDDAT b "
    "ON b.LOCID = a.LOCID AND b.STRAT = 'qe' ORDER BY a.SNAME, b.RECID",
};

TEST(SqlBridgeTest, StatementsAnswerAsOnNativeTables) {
    for (const char* name : DemoFiles) {
        SCOPED_TRACE(name);
        Connection access;
        auto session = jet::SqlSession::Attach(access.Handle(), testsupport::SharedFile(name).string());
        Connection native;
        // Registers the collation before CopyToNative, whose CREATE TABLE statements name it.
        ASSERT_EQ(jet::RegisterAccessCollation(native.Handle()), SQLITE_OK);
        ASSERT_NO_FATAL_FAILURE(CopyToNative(access, *session, native));
        // Compares rows as text, so type differences surface only through the typeof statement.
        for (const char* sql : Statements) {
            Rows expected = native.Query(sql);
            Rows actual = access.Query(sql);
            EXPECT_EQ(actual, expected) << sql;
        }
        // The comparison means something only if the statements find rows.
        EXPECT_NE(access.Scalar(Statements[0]), "0");
        // Equal counts for 'p1' and 'P1' show that the text comparison folds case.
        EXPECT_EQ(access.Scalar(Statements[0]), access.Scalar(Statements[1]));
        // The doubled quote stands for one apostrophe; exactly one row matches, whose stored name
        // is "B 1000'a".
        EXPECT_EQ(access.Query(Statements[3]).size(), 1u);
        EXPECT_NE(access.Scalar(Statements[12]), "0");
        // Folding must reach non-ASCII letters too: Ä and ä must compare equal, and some row must
        // match.
        EXPECT_EQ(access.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = 'ÄOLISCH'"),
                  access.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = 'äolisch'"));
        EXPECT_NE(access.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT WHERE GENESE = 'ÄOLISCH'"), "0");
    }
}

TEST(SqlBridgeTest, ValuesMapToSqliteTypes) {
    Connection db;
    auto session = jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile("jet-samples/testV2000.mdb").string());
    Rows rows = db.Query("SELECT A, typeof(A), C, typeof(C), F, typeof(F), G, typeof(G), H, typeof(H), I, typeof(I) "
                         "FROM Table1 WHERE A = 'ABCDEFG'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"abcdefg", "text", "2", "integer", "444.555", "real",
                                                 "1974-09-21 00:00:00", "text", "3.5", "real", "1", "integer"}));
    // A false Boolean reads as 0.
    EXPECT_EQ(db.Scalar("SELECT I FROM Table1 WHERE A = 'a'"), "0");
    Rows types = db.Query("SELECT name, type FROM pragma_table_info('Table1') ORDER BY cid");
    // The declared types keep Access's names, such as CURRENCY and BOOLEAN, even though their
    // values are real and integer.
    Rows expected = {{"A", "VARCHAR(50)"}, {"B", "VARCHAR(100)"}, {"C", "TINYINT"},  {"D", "SMALLINT"},
                     {"E", "INTEGER"},     {"F", "DOUBLE"},       {"G", "DATETIME"}, {"H", "CURRENCY"},
                     {"I", "BOOLEAN"}};
    EXPECT_EQ(types, expected);

    Connection binary;
    auto other = jet::SqlSession::Attach(binary.Handle(),
                                         testsupport::SharedFile("jet-samples/fixedNumericTestV2007.accdb").string());
    // Counts the tables that have an ErrorRecid column. Each such column must hold only blobs or
    // nulls, and at least one table must exist so that the check ran at all.
    int binaryColumns = 0;
    for (const auto& table : other->TableNames()) {
        if (!Contains(other->ColumnNames(table), "ErrorRecid")) continue;
        ++binaryColumns;
        Rows blobs = binary.Query("SELECT DISTINCT typeof(ErrorRecid) FROM \"" + table + "\"");
        for (const auto& row : blobs) EXPECT_TRUE(row[0] == "blob" || row[0] == "null") << table << ": " << row[0];
    }
    EXPECT_GT(binaryColumns, 0);
}

TEST(SqlBridgeTest, TextFoldsCaseAsAccessDoes) {
    struct Case {
        const char* A;
        const char* B;
        // The expected order shows ä sorting after a rather than equal to it, while ß stays ß and
        // matches itself.
        int Order;  // sign of CompareNoCase(A, B)
    } cases[] = {
        {"ABC", "abc", 0},           {"Äolisch", "äOLISCH", 0}, {"ÖLBOHRUNG", "ölbohrung", 0},
        {"Straße", "STRAßE", 0},     {"ŁÓDŹ", "łódź", 0},       {"ΑΘΉΝΑ", "αθήνα", 0},
        {"МОСКВА", "москва", 0},     {"ЁЖ", "ёж", 0},           {"a", "b", -1},
        {"B", "a", 1},               {"ab", "abc", -1},         {"", "", 0},
        {"ä", "a", 1},               {"Ÿ", "ÿ", 0},             {"ÿ", "ÿ", 0},
        {"ÿ", "a", 1},            {"×", "÷", -1},
    };
    for (const auto& c : cases) {
        // CompareNoCase takes byte lengths, and strlen counts UTF-8 bytes, so "ä" has length 2.
        const int order = jet::CompareNoCase(c.A, int(strlen(c.A)), c.B, int(strlen(c.B)));
        // (order > 0) - (order < 0) turns any positive result into 1 and any negative one into -1.
        EXPECT_EQ((order > 0) - (order < 0), c.Order) << c.A << " vs " << c.B;
        // FoldCase must give equal strings exactly when CompareNoCase returns 0.
        EXPECT_EQ(jet::FoldCase(c.A) == jet::FoldCase(c.B), c.Order == 0) << c.A << " vs " << c.B;
    }
    // Folding keeps spaces and ß, lowering only the letters that have a lower case.
    EXPECT_EQ(jet::FoldCase("ÄÖÜ Straße ABC"), "äöü straße abc");
}

TEST(SqlBridgeTest, DateTimeText) {
    struct Case {
        double Days;
        const char* Text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {2.5 / 24, "1899-12-30 02:30:00"},
        {42000.5, "2014-12-27 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},            // time of a negative day counts forward
        {-700000.0, ""},                           // before year 1
        {2.0 + 1.0 / 86400000.0 * 7, "1900-01-01 00:00:00.007"},
        {0.99999999999, "1899-12-31 00:00:00"},    // rounds up to the next midnight
        {-1.99999999999, "1899-12-30 00:00:00"},
        {2958465.99998843, "9999-12-31 23:59:59"},
        {NAN, ""},
        {INFINITY, ""},
    };
    // Out-of-range days, NaN and infinity give empty text. Milliseconds appear only when they are
    // not zero, as the 7 ms case shows.
    for (const auto& c : cases) EXPECT_EQ(jet::DateTimeText(c.Days), c.Text) << c.Days;
}

TEST(SqlBridgeTest, WritesOnAReadOnlyFileAreRefusedAndTheFileStaysUnchanged) {
    testsupport::TempDir temp;
    // Works on a copy, so the shared fixture is never touched; its bytes are taken before any
    // attach.
    fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const std::vector<char> before = FileBytes(file);
    {
        Connection db;
        auto session = jet::SqlSession::Attach(db.Handle(), file.string());  // read-only, the default
        const char* writes[] = {
            "INSERT INTO quarex_loc_S3SNDREG (PRJ_ID, LOCID, SNAME) VALUES ('P1', 9999, 'neu')",
            "UPDATE quarex_loc_S3SNDREG SET SNAME = 'x' WHERE LOCID = 1",
            "UPDATE quarex_loc_S3SNDREG SET SNAME = 'x' WHERE LOCID = -1",  // matches no row: still refused
            "DELETE FROM quarex_loc_S3SNDDAT",
            "DELETE FROM quarex_loc_S3SNDDAT WHERE 0",
            "ALTER TABLE quarex_loc_S3SNDREG RENAME TO other",
        };
        // Every write must be refused with a message saying read-only and naming the file, even
        // one that matches no row (LOCID = -1, WHERE 0).
        for (const char* sql : writes) {
            std::string error = db.ErrorOf(sql);
            EXPECT_NE(error.find("read-only"), std::string::npos) << sql << ": " << error;
            EXPECT_NE(error.find(file.string()), std::string::npos) << sql << ": " << error;
        }
        // SQLite refuses to drop one with its own generic text; the native path names the file.
        EXPECT_NE(db.ErrorOf("DROP TABLE quarex_loc_S3SNDREG"), "");
        // Reads still work after the refused writes.
        EXPECT_EQ(db.ErrorOf("SELECT * FROM quarex_loc_S3SNDREG LIMIT 1"), "");
        long long dropped = -1;
        try {
            // The table is named in different case and with IF EXISTS, yet the native path still
            // recognises it and throws JetError instead of dropping it.
            session->TryExecuteNative("DROP TABLE IF EXISTS Quarex_Loc_S3SNDREG", &dropped);
            ADD_FAILURE() << "dropping an Access table must fail";
        } catch (const jet::JetError& e) {
            EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        // A table the bridge does not serve is not taken: TryExecuteNative returns false.
        EXPECT_FALSE(session->TryExecuteNative("DROP TABLE native_table", &dropped));
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDREG"), "180");
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT"), "1800");
        // The counts and the stored name show that no refused statement changed what the file
        // holds.
        EXPECT_EQ(db.Scalar("SELECT SNAME FROM quarex_loc_S3SNDREG WHERE LOCID = 1"), "B 1000'a");

        long long affected = -1;
        try {
            // Dropping a column is refused with its own message, which names the table, rather
            // than the read-only message.
            session->TryExecuteNative("ALTER TABLE [quarex_loc_S3SNDREG] DROP COLUMN MBERICHT", &affected);
            ADD_FAILURE() << "dropping a column must fail";
        } catch (const jet::JetError& e) {
            EXPECT_NE(std::string(e.what()).find("Dropping columns"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("quarex_loc_S3SNDREG"), std::string::npos) << e.what();
        }
        // The same refusal applies with a main. prefix, a double-quoted table name in capitals,
        // lower-case keywords and no COLUMN keyword.
        EXPECT_THROW(session->TryExecuteNative("alter table main.\"QUAREX_LOC_S3SNDDAT\" drop QUAREXGUID", &affected),
                     jet::JetError);
        // A SELECT, a native table and a schema other than main are not taken, and affected stays
        // -1 through all of them.
        EXPECT_FALSE(session->TryExecuteNative("SELECT * FROM quarex_loc_S3SNDREG", &affected));
        EXPECT_FALSE(session->TryExecuteNative("ALTER TABLE native_table ADD COLUMN x", &affected));
        EXPECT_FALSE(session->TryExecuteNative("ALTER TABLE other.quarex_loc_S3SNDREG DROP COLUMN x", &affected));
        EXPECT_EQ(affected, -1);
        EXPECT_EQ(session->ColumnNames("quarex_loc_S3SNDREG").size(), 11u);
    }
    // Compared after both the session and the connection have ended.
    EXPECT_TRUE(FileBytes(file) == before) << "the Access file was changed";
}

TEST(SqlBridgeTest, CountDecodesOnlyTheCountedColumn) {
    Connection db;
    auto session =
        jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb").string());

    // ResetStatistics zeroes the counters; Statistics also records the table and the columns of
    // the last scan.
    session->ResetStatistics();
    EXPECT_EQ(db.Scalar("SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG"),
              db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL"));
    session->ResetStatistics();
    db.Scalar("SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG");
    jet::ScanStatistics stats = session->Statistics();
    EXPECT_EQ(stats.Scans, 1u);
    EXPECT_EQ(stats.RowsRead, 180u);
    // One value per row: MBERICHT was decoded 180 times, and no other column was decoded.
    EXPECT_EQ(stats.ValuesDecoded, 180u);
    EXPECT_EQ(stats.LastTable, "quarex_loc_S3SNDREG");
    EXPECT_EQ(stats.LastColumns, std::vector<std::string>{"MBERICHT"});

    session->ResetStatistics();
    // COUNT(*) reads the rows but decodes no value.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT"), "1800");
    stats = session->Statistics();
    EXPECT_EQ(stats.ValuesDecoded, 0u);
    EXPECT_TRUE(stats.LastColumns.empty());

    // An equality filter decodes its column for every row, the others only
    // for rows that pass.
    session->ResetStatistics();
    Rows rows = db.Query("SELECT * FROM quarex_loc_S3SNDDAT WHERE LOCID = 7");
    stats = session->Statistics();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(stats.LastColumns, std::vector<std::string>{"LOCID"});
    // LOCID is decoded for all 1800 rows; each matching row then adds ten more values, one for
    // each of the other columns.
    EXPECT_EQ(stats.ValuesDecoded, 1800u + rows.size() * 10u);
}

TEST(SqlBridgeTest, JoinsVisitOnlyMatchingInnerRows) {
    Connection db;
    auto session =
        jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb").string());
    session->ResetStatistics();
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDREG r JOIN quarex_loc_S3SNDDAT d "
                        "ON d.LOCID = r.LOCID AND d.PRJ_ID = r.PRJ_ID"),
              "1800");
    const jet::ScanStatistics stats = session->Statistics();
    // 181 scans means 1 outer scan plus 180 inner ones.
    EXPECT_EQ(stats.Scans, 181u);  // the outer table once, the inner once per outer row
    // Outer rows, two full scans of the inner table (filtered, then indexed)
    // and the matching rows: far below one inner scan per outer row.
    EXPECT_LE(stats.RowsRead, 180u + 2 * 1800u + 1800u);
}

TEST(SqlBridgeTest, SessionEndLeavesTheConnectionClean) {
    Connection db;
    // A native table created before attaching must outlive the session.
    ASSERT_EQ(db.ErrorOf("CREATE TABLE native_table (x)"), "");
    {
        auto session =
            jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb").string());
        EXPECT_GT(std::stoi(db.Scalar("SELECT COUNT(*) FROM sqlite_master")), 10);

        // A second file with the same table names cannot join the same schema;
        // the first stays usable.
        EXPECT_THROW(jet::SqlSession::Attach(db.Handle(),
                                             testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb").string()),
                     jet::JetError);
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM quarex_loc_S3SNDREG"), "180");
    }
    // Once the session ends, only the native table remains and MSysObjects no longer resolves.
    EXPECT_EQ(db.Query("SELECT name FROM sqlite_master"), (Rows{{"native_table"}}));
    std::string error;
    Rows rows;
    EXPECT_FALSE(db.TryQuery("SELECT COUNT(*) FROM MSysObjects", rows, error));
    // The same connection can take a new session afterwards, even for another file.
    auto again =
        jet::SqlSession::Attach(db.Handle(), testsupport::SharedFile("fixtures/quarex_level1_v2003.mdb").string());
    EXPECT_NE(db.Scalar("SELECT COUNT(*) FROM quarex_loc_locreg"), "0");
}

// The caller may close the connection before ending the session; the
// session must then leave the closed handle alone.
TEST(SqlBridgeTest, ConnectionClosedBeforeTheSession) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto session =
        jet::SqlSession::Attach(db, testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb").string());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM quarex_loc_S3SNDREG", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 180);
    sqlite3_finalize(statement);
    // The statement is finalized first, because sqlite3_close returns SQLITE_BUSY while statements
    // are still open.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    // TableNames still answers, with 21 names, after the handle is closed.
    EXPECT_EQ(session->TableNames().size(), 21u);
    // Ends the session only after the close, which is the order under test.
    session.reset();
}

// Files cut short. With a third left, a table definition lies beyond the end:
// attaching fails with the engine's message (naming file, table and page
// once) and leaves the connection as it was. With nine tenths left, the
// definitions are there but some data pages are not: attaching works, and a
// statement on such a table fails naming the file instead of losing rows.
TEST(SqlBridgeTest, TruncatedFilesFailCleanly) {
    struct Case {
        int Percent;         // of the file kept, in whole pages
        bool AttachFails;
    } cases[] = {{33, true}, {90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Percent);
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        // Keeps the given percentage rounded down to whole 4096-byte pages. For example, a
        // 1,000,000-byte file at 33 gives 330000 bytes, which is 80 pages, or 327680 bytes.
        fs::resize_file(file, fs::file_size(file) * uintmax_t(c.Percent) / 100 / 4096 * 4096);
        Connection db;
        // The native table shows whether a failed attach leaves the connection as it was.
        ASSERT_EQ(db.ErrorOf("CREATE TABLE native_table (x)"), "");
        std::unique_ptr<jet::SqlSession> session;
        try {
            session = jet::SqlSession::Attach(db.Handle(), file.string());
            EXPECT_FALSE(c.AttachFails) << "attaching must fail";
        } catch (const jet::JetError& e) {
            EXPECT_TRUE(c.AttachFails) << e.what();
            const std::string message = e.what();
            EXPECT_NE(message.find("Cannot read Access table"), std::string::npos) << message;
            const size_t first = message.find("file '" + file.string() + "'");
            EXPECT_NE(first, std::string::npos) << message;
            // Searching again from just past the first match must find nothing, so the file
            // context appears exactly once.
            EXPECT_EQ(message.find("file '", first + 1), std::string::npos) << "context given twice: " << message;
            EXPECT_EQ(e.Context().File, file.string());
            EXPECT_FALSE(e.Context().Table.empty());
            EXPECT_EQ(db.Query("SELECT name FROM sqlite_master"), (Rows{{"native_table"}}));
        }
        // When attach works, at least one table's full read must fail, with a message naming the
        // file.
        if (session) {
            int failures = 0;
            for (const auto& table : session->TableNames()) {
                Rows rows;
                std::string error;
                if (db.TryQuery("SELECT * FROM \"" + table + "\"", rows, error)) continue;
                ++failures;
                EXPECT_NE(error.find(file.string()), std::string::npos) << table << ": " << error;
            }
            EXPECT_GT(failures, 0);
        }
        // Either way, the connection still runs plain statements.
        EXPECT_EQ(db.Scalar("SELECT 1 + 1"), "2");
    }
}

TEST(SqlBridgeTest, BadFilesGiveClearErrors) {
    testsupport::TempDir temp;
    fs::path text = temp.path() / "not-access.mdb";
    // A text file given an .mdb name.
    std::ofstream(text) << "this is not an Access database\n";
    struct Case {
        fs::path File;
        const char* What;
    } cases[] = {{temp.path() / "missing.mdb", "missing file"}, {text, "text file"}};
    for (const auto& c : cases) {
        Connection db;
        try {
            jet::SqlSession::Attach(db.Handle(), c.File.string());
            ADD_FAILURE() << c.What << ": attach must fail";
        } catch (const jet::JetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.File.string()), std::string::npos) << c.What << ": " << e.what();
        }
        // A failed attach must leave nothing in the schema.
        EXPECT_EQ(db.Query("SELECT name FROM sqlite_master"), Rows{}) << c.What;
    }
}

}  // namespace

// Equality filters on the leading whole-number columns of an index descend the
// file's own index: every row is found again through its key (the same rows
// as a scan, which "+ 0" forces), reading only the rows of that key. Numbers
// no stored value can equal (out of the column's range, a fraction) read no row.
TEST(SqlBridgeTest, IndexSeeksFindEveryRowThroughItsKey) {
    int seekable = 0, seeks = 0;
    // Tries every shared Access file; a file whose attach fails is skipped.
    for (const fs::path& file : testsupport::SharedAccessFiles()) {
        SCOPED_TRACE(file.string());
        Connection db;
        std::unique_ptr<jet::SqlSession> session;
        try {
            session = jet::SqlSession::Attach(db.Handle(), file.string());
        } catch (const jet::JetError&) {
            continue;  // files made to be refused are tested elsewhere
        }
        for (const std::string& table : session->TableNames()) {
            for (const auto& index : session->Indexes(table)) {
                // The index's leading columns that hold whole numbers.
                std::vector<std::string> columns;
                // Takes the leading run of the index's columns declared INTEGER, SMALLINT or
                // TINYINT and stops at the first other type, since only that prefix can be sought.
                for (const auto& column : index.Columns) {
                    const std::string type = db.Scalar("SELECT type FROM pragma_table_info('" + table +
                                                       "') WHERE name = '" + column + "'");
                    if (type != "INTEGER" && type != "SMALLINT" && type != "TINYINT") break;
                    columns.push_back(column);
                }
                if (columns.empty()) continue;
                ++seekable;
                std::string list;
                for (const auto& column : columns) list += (list.empty() ? "" : ", ") + ("[" + column + "]");
                Rows keys;
                std::string error;
                // Takes up to 25 distinct key tuples; a table whose query fails is skipped.
                if (!db.TryQuery("SELECT DISTINCT " + list + " FROM [" + table + "] LIMIT 25", keys, error)) continue;
                for (const auto& key : keys) {
                    std::string seek, scan;
                    for (size_t i = 0; i < columns.size(); ++i) {
                        // Builds the filter up to the first NULL part of the key, since = NULL
                        // matches nothing; a key whose first part is NULL is skipped.
                        if (key[i] == "<NULL>") break;
                        const std::string glue = seek.empty() ? " WHERE " : " AND ";
                        seek += glue + "[" + columns[i] + "] = " + key[i];
                        scan += glue + "[" + columns[i] + "] + 0 = " + key[i];
                    }
                    if (seek.empty()) continue;
                    session->ResetStatistics();
                    const Rows found = db.Query("SELECT * FROM [" + table + "]" + seek);
                    const jet::ScanStatistics stats = session->Statistics();
                    // (Columns of other kinds that SQLite sees as whole numbers, such
                    // as complex columns' ids, are scanned.)
                    if (stats.Seeks == 1) {
                        ++seeks;
                        EXPECT_EQ(stats.RowsRead, found.size()) << table << seek;
                    }
                    EXPECT_EQ(found, db.Query("SELECT * FROM [" + table + "]" + scan)) << table << seek;
                }
                session->ResetStatistics();
                // 99999999999 lies outside the column's range and 1.5 is a fraction: both must
                // count 0 and read no row.
                EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM [" + table + "] WHERE [" + columns[0] + "] = 99999999999"), "0");
                EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM [" + table + "] WHERE [" + columns[0] + "] = 1.5"), "0");
                EXPECT_EQ(session->Statistics().RowsRead, 0u) << table;
            }
        }
    }
    // The lower bounds make sure the loops checked a real number of indexes and seeks.
    EXPECT_GT(seekable, 10);
    EXPECT_GT(seeks, 100);
}
