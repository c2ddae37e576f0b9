// The field count pass answered from null masks: on every shared file each
// "SELECT COUNT(c) FROM t WHERE c IS NOT NULL [AND g = 'v']" equals the count
// over fully decoded rows, also right after UPDATE, DELETE and a dropped column
// in the same session; other statements on the column still get its real values.
#include "jet/sql/FieldCount.h"
#include "jet/sql/SqlBridge.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wraps text in the quote character and doubles each embedded quote, so the text reaches SQLite as
// one token; for example a'b with ' becomes 'a''b'.
std::string QuotedWith(const std::string& text, char quote) {
    std::string quoted(1, quote);
    for (char c : text) quoted += c == quote ? std::string(2, quote) : std::string(1, c);
    return quoted + quote;
}

// Identifiers go in double quotes and string literals in single quotes, both through QuotedWith.
std::string Quoted(const std::string& name) { return QuotedWith(name, '"'); }
std::string Literal(const std::string& text) { return QuotedWith(text, '\''); }

// Owns an in-memory SQLite connection with a file attached through a session. The session is
// public so tests can read its names and statistics, while the raw connection is reached only
// through Db().
class Attached {
public:
    explicit Attached(const fs::path& file, bool readOnly = true) {
        // The connection is opened before the session because the session attaches into it. A
        // failed open throws before Attach is reached. readOnly defaults to true, so only a test
        // that changes rows passes false.
        if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        jet::AttachOptions options;
        options.readOnly = readOnly;
        Session = jet::SqlSession::Attach(FDb, file.string(), options);
    }
    ~Attached() {
        // The session is released first, so it never outlives the connection it was attached to.
        Session.reset();
        sqlite3_close(FDb);
    }
    // The single integer a statement returns; -1 with the error added to the test.
    long long Number(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        // Stays -1 when prepare fails or the statement yields no row; both cases add a non-fatal
        // failure with SQLite's message, so the test goes on to the next check.
        long long result = -1;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_int64(statement, 0);
        else
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(FDb);
        // Runs on both paths; finalizing the null handle left by a failed prepare is a no-op in
        // SQLite.
        sqlite3_finalize(statement);
        return result;
    }
    void Execute(const std::string& sql) {
        long long rows = 0;
        // The session gets the first chance to run the statement itself, and its row count is
        // ignored. Only when TryExecuteNative returns false does the statement go through
        // sqlite3_exec.
        if (Session->TryExecuteNative(sql, &rows)) return;
        char* message = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "error");
        // Also called on success, when message is still null, which sqlite3_free accepts.
        sqlite3_free(message);
    }
    // The count pass of the reader next to counts over decoded values; served
    // from the counts, the pass decodes nothing.
    // condition: empty or " AND g = 'v'", the project condition's form.
    void ExpectCountsOfDecodedRows(const std::string& table, const std::string& where, bool fromCounts = true,
                                   const std::string& condition = {}) {
        for (const auto& column : Session->ColumnNames(table)) {
            const std::string c = Quoted(column), t = Quoted(table);
            const std::string label = where + " " + table + "." + column + condition;
            // Resetting right before the count makes ValuesDecoded reflect that one statement
            // alone.
            Session->ResetStatistics();
            const long long served =
                Number("SELECT COUNT(" + c + ") FROM " + t + " WHERE " + c + " IS NOT NULL" + condition);
            if (fromCounts) {
                // With fromCounts false, as inside an open transaction, the no-decoding check is
                // skipped, but the counts must still agree.
                EXPECT_EQ(0u, Session->Statistics().ValuesDecoded) << label;
            }
            // The WHERE 1 form keeps the statement out of the served shape, so SQLite counts
            // decoded values. COUNT(c) already skips NULLs, so it must equal the served count.
            const long long decoded = Number("SELECT COUNT(" + c + ") FROM " + t + " WHERE 1" + condition);
            // A third count of the same rows, built from an expression over each value. It is
            // compared only when the decoded count is positive.
            const long long tested = Number("SELECT SUM(" + c + " IS NOT NULL) FROM " + t + " WHERE 1" + condition);
            EXPECT_EQ(decoded, served) << label;
            if (decoded > 0) {
                EXPECT_EQ(decoded, tested) << label;
            }
        }
    }
    // Conditions on the first text column of a table: two of its values, one
    // of them in upper case, and a value no row holds.
    std::vector<std::string> Conditions(const std::string& table) const {
        std::vector<std::string> conditions;
        sqlite3_stmt* statement = nullptr;
        // Takes the first column whose declared type matches VARCHAR. SQLite's LIKE ignores ASCII
        // case, so lower-case declarations match too.
        const std::string info = "SELECT name FROM pragma_table_info(" + Literal(table) + ") WHERE type LIKE 'VARCHAR%'";
        std::string group;
        if (sqlite3_prepare_v2(FDb, info.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            group = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        // With no text column the list is empty, and only the unconditioned check runs for the
        // table.
        if (group.empty()) return conditions;
        const std::string values = "SELECT DISTINCT " + Quoted(group) + " FROM " + Quoted(table) + " WHERE " +
                                   Quoted(group) + " IS NOT NULL LIMIT 2";
        std::vector<std::string> texts;
        if (sqlite3_prepare_v2(FDb, values.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (!texts.empty()) {
            std::string upper = texts[0];
            // An upper-case copy of the first value, e.g. p1 becomes P1, checks that the served
            // count treats letter case as the decoded comparison does. The cast to unsigned char
            // keeps bytes above 127 valid for toupper.
            for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            texts.push_back(upper);
        }
        // The served count for this value must match the decoded one, which is zero unless some
        // row holds this text.
        texts.push_back("no such value");
        // Each condition has the " AND g = 'v'" form that ExpectCountsOfDecodedRows appends to all
        // three counts.
        for (const auto& text : texts) conditions.push_back(" AND " + Quoted(group) + " = " + Literal(text));
        return conditions;
    }
    sqlite3* Db() const { return FDb; }
    std::unique_ptr<jet::SqlSession> Session;

private:
    sqlite3* FDb = nullptr;
};

}  // namespace

TEST(FieldCountTest, StatementShapeIsRecognisedExactly) {
    struct Case {
        const char* Sql;
        bool Expected;
    };
    const Case cases[] = {
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", true},
        {"select count(mbericht) from QUAREX_LOC_S3SNDREG where Mbericht is not null;", true},
        {"SELECT COUNT(\"MBERICHT\") FROM [quarex_loc_S3SNDREG] WHERE `MBERICHT` IS NOT NULL ", true},
        {"SELECT COUNT(MBERICHT) FROM main.quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", true},
        {"SELECT COUNT(MBERICHT) FROM temp.quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id='P1'", false},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL", false},
        {"SELECT COUNT(SNAME) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false},
        {"SELECT MBERICHT FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDDAT WHERE MBERICHT IS NOT NULL", false},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL; SELECT 1", false},
        {"SELECT COUNT(DISTINCT MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL -- x", false},
        {"SELECT COUNT(MBERICHT)+1 FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false},
    };
    // Accepted forms differ only in letter case, a trailing semicolon or blank, quoting with "",
    // [] or backticks, and a main. prefix. A temp. schema, another column or table, a second
    // statement, DISTINCT, a comment, arithmetic or an extra condition are refused when no
    // condition is asked for.
    for (const auto& c : cases)
        EXPECT_EQ(c.Expected, jet::IsFieldCountStatement(c.Sql, "quarex_loc_S3SNDREG", "MBERICHT")) << c.Sql;

    // With the project condition: its column and literal are handed back.
    const struct {
        const char* Sql;
        bool Expected;
        const char* Column;
        const char* Value;
    } conditioned[] = {
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id='P1'", true, "prj_id", "P1"},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND [PRJ ID] = 'it''s'", true,
         "PRJ ID", "it's"},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL", false, "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id=\"P1\"", false, "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id<'P1'", false, "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id=1", false, "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id='P1' AND x='y'", false,
         "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL AND prj_id='P1' COLLATE BINARY",
         false, "", ""},
        {"SELECT COUNT(MBERICHT) FROM quarex_loc_S3SNDREG WHERE MBERICHT IS NOT NULL OR prj_id='P1'", false, "", ""},
    };
    // With a CountCondition passed, one trailing AND column = 'text' is accepted. The bracketed
    // name comes back bare and the literal unescaped, so 'it''s' gives it's. Double-quoted values,
    // other operators, numbers, a second condition, COLLATE and OR are refused.
    for (const auto& c : conditioned) {
        jet::CountCondition condition;
        EXPECT_EQ(c.Expected, jet::IsFieldCountStatement(c.Sql, "quarex_loc_S3SNDREG", "MBERICHT", &condition)) << c.Sql;
        if (!c.Expected) continue;
        EXPECT_EQ(c.Column, condition.Column) << c.Sql;
        EXPECT_EQ(c.Value, condition.Value) << c.Sql;
    }
}

// Each shared file is checked without a condition and then once per condition from Conditions.
TEST(FieldCountTest, EverySharedFileCountsAsDecodedRows) {
    int files = 0;
    // A file whose constructor throws is skipped and not counted.
    for (const auto& file : testsupport::SharedAccessFiles()) {
        std::unique_ptr<Attached> attached;
        try {
            attached = std::make_unique<Attached>(file);
        } catch (const std::exception& e) {
            continue;  // files the engine refuses to open (encrypted ones) have nothing to count
        }
        ++files;
        for (const auto& table : attached->Session->TableNames()) {
            attached->ExpectCountsOfDecodedRows(table, file.filename().string());
            for (const auto& condition : attached->Conditions(table))
                attached->ExpectCountsOfDecodedRows(table, file.filename().string(), true, condition);
        }
    }
    // Requiring more than 20 opened files keeps the test from passing with few or no files
    // checked.
    EXPECT_GT(files, 20);
}

TEST(FieldCountTest, CountsFollowUpdateDeleteAndDropInTheSameSession) {
    for (const char* shared : {"fixtures/quarex_demo_v2007.accdb", "fixtures/quarex_demo_v2000.mdb"}) {
        SCOPED_TRACE(shared);
        testsupport::TempDir temp;
        // A temporary copy is attached writable, so the shared fixture itself is never changed.
        Attached attached(temp.Copy(testsupport::SharedFile(shared)), false);
        const std::string table = "quarex_loc_S3SNDREG";
        attached.ExpectCountsOfDecodedRows(table, "before");
        attached.Execute("UPDATE quarex_loc_S3SNDREG SET SNAME = NULL, BOHRDATUM = NULL WHERE LOCID < 10");
        attached.ExpectCountsOfDecodedRows(table, "after UPDATE to NULL");
        attached.Execute("UPDATE quarex_loc_S3SNDREG SET MBERICHT = 'neu' WHERE MBERICHT IS NULL AND LOCID < 40");
        attached.ExpectCountsOfDecodedRows(table, "after UPDATE from NULL");
        attached.Execute("DELETE FROM quarex_loc_S3SNDREG WHERE LOCID > 150");
        attached.ExpectCountsOfDecodedRows(table, "after DELETE");
        attached.ExpectCountsOfDecodedRows(table, "per project", true, " AND prj_id = 'p1'");
        attached.Execute("UPDATE quarex_loc_S3SNDREG SET PRJ_ID = 'P9' WHERE LOCID < 30");
        // After rows below LOCID 30 move to P9, both the old group, given in lower case, and the
        // new one must still match the decoded counts.
        attached.ExpectCountsOfDecodedRows(table, "per project after UPDATE", true, " AND prj_id = 'p1'");
        attached.ExpectCountsOfDecodedRows(table, "per project after UPDATE", true, " AND prj_id = 'P9'");
        attached.Execute("BEGIN");
        attached.Execute("UPDATE quarex_loc_S3SNDREG SET XCOORD = NULL WHERE LOCID < 20");
        // Inside the open transaction only agreement is demanded, not that nothing was decoded.
        attached.ExpectCountsOfDecodedRows(table, "inside a transaction after UPDATE", false);
        attached.Execute("COMMIT");
        attached.ExpectCountsOfDecodedRows(table, "after COMMIT");
        attached.Execute("ALTER TABLE quarex_loc_S3SNDREG DROP COLUMN ZWECK");
        attached.ExpectCountsOfDecodedRows(table, "after DROP COLUMN");
        // The served LOCID count must equal the rows with LOCID <= 150. After the DELETE of LOCID
        // > 150, those are all the remaining rows that hold a LOCID.
        EXPECT_EQ(attached.Number("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE LOCID <= 150"),
                  attached.Number("SELECT COUNT(LOCID) FROM quarex_loc_S3SNDREG WHERE LOCID IS NOT NULL"));
    }
}

// Only the count statement is answered from the counts: a statement that
// reads the values, or any other statement running meanwhile, gets them decoded.
TEST(FieldCountTest, OtherStatementsStillGetTheValues) {
    Attached attached(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const long long filled =
        attached.Number("SELECT COUNT(SNAME) FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL");
    // The later comparisons need a column that holds values, so the test stops here if SNAME has
    // none.
    ASSERT_GT(filled, 0);
    // Reading SNAME itself through a subquery must return as many rows, each a text value and none
    // equal to '1'.
    EXPECT_EQ(filled, attached.Number("SELECT COUNT(*) FROM (SELECT SNAME FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT "
                                      "NULL) WHERE typeof(SNAME) = 'text' AND SNAME <> '1'"));
    // Comparing SNAME with the integer 1 must match no row.
    EXPECT_EQ(0, attached.Number("SELECT COUNT(*) FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL AND SNAME = 1"));

    // A statement left running: the count is decoded and still right.
    sqlite3_stmt* running = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(attached.Db(), "SELECT LOCID FROM quarex_loc_S3SNDREG", -1, &running, nullptr));
    // One step leaves the LOCID statement open while the count runs.
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(running));
    attached.Session->ResetStatistics();
    EXPECT_EQ(filled, attached.Number("SELECT COUNT(SNAME) FROM quarex_loc_S3SNDREG WHERE SNAME IS NOT NULL"));
    // A positive ValuesDecoded shows the count went through decoding because of the running
    // statement, while still giving the same number.
    EXPECT_GT(attached.Session->Statistics().ValuesDecoded, 0u);
    sqlite3_finalize(running);
}
