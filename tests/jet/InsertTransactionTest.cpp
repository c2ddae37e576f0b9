// INSERT and multi-statement transactions on copies of the shared Access
// files through the SQL bridge: rows as the next statement and mdbtools see
// them, every index kept (checked by the consistency checker), the row rules
// refused before anything is written, AutoNumber from the table's counter,
// BEGIN / COMMIT / ROLLBACK spanning statements, and statements that would
// only live in SQLite's own catalogue refused.
#include "jet/Database.h"
#include "jet/LockFile.h"
#include "jet/sql/SqlBridge.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

// Tests that loop over these run once per format, on an Access 2000 .mdb and an Access 2007
// .accdb; each run works on its own Demo copy, never on the shared fixture.
const char* const Files[] = {"fixtures/quarex_demo_v2000.mdb", "fixtures/quarex_demo_v2007.accdb"};

// A copy of a shared file in a temporary folder.
struct Demo {
    // Declared before File, so the folder already exists when File's initializer copies into it:
    // members are built in declaration order.
    testsupport::TempDir Dir;
    fs::path File;
    // File is whatever path Dir.Copy returns for the copy, so every test opens, hashes and exports
    // that copy.
    explicit Demo(const char* source) : File(Dir.Copy(testsupport::SharedFile(source))) {}
};

}  // namespace

TEST(InsertTransactionTest, InsertedRowsAreSeenByTheNextStatementAndByMdbtools) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        {
            Session session(demo.File);
            // Execute returns an empty string when the statement succeeds and the error text
            // otherwise, so "" here means the row went in.
            EXPECT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc, gen_name, gen_opt) values "
                                          "('NEU1', 'Neue Objektart grün', 7)"));
            // Changes counts the rows of the last statement only: 1 here, 2 after the two-row
            // VALUES below.
            EXPECT_EQ(1, session.Changes());
            EXPECT_EQ("", session.Execute("insert into quarex_sys_loctypes values ('NEU2', 'Zweite', NULL), "
                                          "('NEU3', 'Dritte', '12')"));
            EXPECT_EQ(2, session.Changes());
            // Values joins the result rows with '|', and "grün" coming back unchanged shows the
            // accented text survives the write and the read.
            EXPECT_EQ("Neue Objektart grün|Zweite|Dritte",
                      session.Values("select gen_name from quarex_sys_loctypes where gen_desc like 'NEU%' "
                                               "order by gen_desc"));
            // The lower-case 'neu3' still finds the row stored as 'NEU3', and the text '12' given
            // for gen_opt reads back as the number 12.
            EXPECT_EQ("12", session.Values("select gen_opt from quarex_sys_loctypes where gen_desc = 'neu3'"));
            // INSERT ... SELECT from the same table: the rows read are those before the statement.
            EXPECT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc, gen_name) select "
                                          "gen_desc || 'X', gen_name from quarex_sys_loctypes where gen_desc like 'NEU%'"));
            // Three rows because only the three NEU rows existed when the SELECT ran; NEU1X, NEU2X
            // and NEU3X are not read back into the same statement.
            EXPECT_EQ(3, session.Changes());
        }
        // The inner block destroys the Session first, so the checker and mdbtools see the file as
        // the session left it.
        EXPECT_EQ("", Problems(demo.File));
        const std::string exported = Export(demo.File, "quarex_sys_loctypes");
        EXPECT_NE(std::string::npos, exported.find("\"NEU1\",\"Neue Objektart grün\",7")) << exported;
        EXPECT_NE(std::string::npos, exported.find("\"NEU3X\",\"Dritte\",")) << exported;
        // 10 = the fixture's 4 rows (see the count of 4 in the next test) + 3 from the VALUES
        // inserts + 3 from the INSERT ... SELECT.
        EXPECT_EQ("10\n", Shell("mdb-count '" + demo.File.string() + "' quarex_sys_loctypes"));
    }
}

TEST(InsertTransactionTest, RefusedRowsLeaveTheFileUnchanged) {
    struct Refusal {
        const char* Sql;
        // Matched with find, so only a substring of the error has to appear.
        const char* Expected;  // part of the message
    } refusals[] = {
        {"insert into quarex_sys_loctypes (gen_desc, gen_name) values ('ABDBSEP3', 'doppelt')", "unique index"},
        {"insert into quarex_sys_loctypes (gen_desc, gen_name) values ('NEU', 'a'), ('NEU', 'b')", "unique index"},
        {"insert into quarex_sys_loctypes (gen_desc) values ('ELF ZEICHEN!')", "GEN_DESC"},
        {"insert into quarex_sys_loctypes (gen_desc, gen_opt) values ('NEU', 'viel')", "GEN_OPT"},
        {"insert into quarex_sys_loctypes (gen_desc, gen_opt) values ('NEU', 3000000000)", "GEN_OPT"},
        {"insert into quarex_sys_loctypes (no_such_column) values (1)", "no_such_column"},
    };
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        // The snapshot is taken before the session opens, so every comparison below is against the
        // untouched copy.
        const std::vector<uint8_t> original = Bytes(demo.File);
        Session session(demo.File);
        for (const auto& r : refusals) {
            std::string error = session.Execute(r.Sql);
            EXPECT_NE(std::string::npos, error.find(r.Expected)) << r.Sql << ": " << error;
            // Checked after each statement; with ('NEU','a'),('NEU','b') the first row alone would
            // be valid, yet no byte of it may reach the file.
            EXPECT_TRUE(original == Bytes(demo.File)) << r.Sql;
        }
        // Still the fixture's 4 rows: none of the six refused statements added anything.
        EXPECT_EQ("4", session.Values("select count(*) from quarex_sys_loctypes"));
    }
}

TEST(InsertTransactionTest, AutoNumberComesFromTheTablesCounter) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        std::string table, column;
        {
            // The block ends before the Session opens, so the engine's own handle on the file is
            // closed first.
            auto db = jet::Database::Open(demo.File.string(), true);
            for (const auto& name : db->TableNames())
                for (const auto& c : db->Table(name)->Columns)
                    if (c.IsAutoNumber() && table.empty()) {
                        table = name;
                        column = c.Name;
                    }
        }
        ASSERT_FALSE(table.empty()) << "no table with an AutoNumber column";
        Session session(demo.File);
        // The maximum comes back as text; stoll turns it into a number for the expected values
        // below.
        const std::string max = session.Values("select max(" + column + ") from " + table);
        // A NULL for the AutoNumber column asks for the next counter value: with a maximum of 41
        // the new row gets 42.
        ASSERT_EQ("", session.Execute("insert into " + table + " (" + column + ") select null"));
        EXPECT_EQ(std::to_string(std::stoll(max) + 1), session.Values("select max(" + column + ") from " + table));
        // An explicit number above the counter moves the counter past it.
        ASSERT_EQ("", session.Execute("insert into " + table + " (" + column + ") values (" +
                                      std::to_string(std::stoll(max) + 100) + ")"));
        // After the explicit max+100 (141 for a maximum of 41), NULL must give max+101 (142), not
        // max+2.
        ASSERT_EQ("", session.Execute("insert into " + table + " (" + column + ") values (null)"));
        EXPECT_EQ(std::to_string(std::stoll(max) + 101),
                  session.Values("select max(" + column + ") from " + table));
        EXPECT_EQ("", Problems(demo.File));
    }
}

TEST(InsertTransactionTest, TransactionsSpanStatementsAndRollBackWhole) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        const std::vector<uint8_t> original = Bytes(demo.File);
        {
            Session session(demo.File);
            // From here until ROLLBACK or COMMIT, the insert, update and delete are all held in
            // one pending transaction.
            ASSERT_EQ("", session.Execute("BEGIN TRANSACTION"));
            EXPECT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('T1')"));
            EXPECT_EQ("", session.Execute("update quarex_sys_loctypes set gen_name = 'im Gang' where gen_desc = 'T1'"));
            EXPECT_EQ("", session.Execute("delete from quarex_sys_locstrs where tab_desc = 'S3SNDREG'"));
            EXPECT_EQ("im Gang", session.Values("select gen_name from quarex_sys_loctypes where gen_desc = 'T1'"));
            // A failing statement inside the transaction goes alone.
            EXPECT_NE("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('T2'), ('T1')"));
            EXPECT_EQ("", session.Values("select gen_desc from quarex_sys_loctypes where gen_desc = 'T2'"));
            // Pending changes live only in the session until COMMIT, so the file still matches the
            // snapshot.
            EXPECT_TRUE(original == Bytes(demo.File)) << "nothing reaches the file before COMMIT";
            ASSERT_EQ("", session.Execute("ROLLBACK"));
            EXPECT_EQ("", session.Values("select gen_desc from quarex_sys_loctypes where gen_desc = 'T1'"));
            // The rows deleted inside the transaction are back after ROLLBACK, so the count is not
            // "0".
            EXPECT_NE("0", session.Values("select count(*) from quarex_sys_locstrs where tab_desc = 'S3SNDREG'"));
            // After ROLLBACK no transaction is open, so COMMIT must fail.
            EXPECT_NE("", session.Execute("COMMIT"));
        }
        EXPECT_TRUE(original == Bytes(demo.File));
        {
            Session session(demo.File);
            ASSERT_EQ("", session.Execute("begin"));
            EXPECT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('T1')"));
            EXPECT_EQ("", session.Execute("delete from quarex_sys_locstrs where tab_desc = 'S3SNDREG'"));
            // A second BEGIN is refused, but the outer transaction stays open and the COMMIT below
            // writes it.
            EXPECT_NE("", session.Execute("begin"));
            ASSERT_EQ("", session.Execute("commit"));
        }
        EXPECT_FALSE(original == Bytes(demo.File));
        EXPECT_EQ("", Problems(demo.File));
        EXPECT_NE(std::string::npos, Export(demo.File, "quarex_sys_loctypes").find("\"T1\""));
        EXPECT_EQ(std::string::npos, Export(demo.File, "quarex_sys_locstrs").find("\"S3SNDREG\""));
    }
}

TEST(InsertTransactionTest, StatementsOnlySQLiteCouldKeepAreRefused) {
    Demo demo(Files[0]);
    const std::vector<uint8_t> original = Bytes(demo.File);
    Session session(demo.File);
    const char* statements[] = {
        "create view v as select * from quarex_sys_loctypes",
        "create temp table t (a integer)",
        "create trigger tr after insert on quarex_sys_loctypes begin select 1; end",
        "attach database ':memory:' as other",
        "savepoint s1",
        "create virtual table v2 using fts5(a)",
    };
    for (const char* sql : statements) {
        EXPECT_NE("", session.Execute(sql)) << sql;
        // sqlite_master may list only tables; a view, trigger or other object left behind by any
        // statement would show here.
        EXPECT_EQ("", session.Values("select name from sqlite_master where type <> 'table'")) << sql;
    }
    // A temporary table would be listed in sqlite_temp_master instead of sqlite_master.
    EXPECT_EQ("0", session.Values("select count(*) from sqlite_temp_master"));
    EXPECT_TRUE(original == Bytes(demo.File));
}

// A writer that dies while its changes are pending (SIGKILL: no clean-up at
// all) leaves its lock file behind; nobody holds it any more, so the next
// writer takes it over. While the writer lives, its lock file refuses; a lock
// file this engine did not write here refuses even when nobody holds it.
TEST(InsertTransactionTest, LockFileOfAWriterThatDiedIsTakenOver) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        // The engine's own lock path; the next test derives it independently from the extension.
        const fs::path lock = jet::LockFilePath(demo.File.string());
        const std::vector<uint8_t> before = Bytes(demo.File);
        int ready[2];
        // The pipe lets the parent wait until the child reports whether its change is pending,
        // instead of guessing with a sleep.
        ASSERT_EQ(0, ::pipe(ready));
        const pid_t writer = ::fork();
        ASSERT_NE(-1, writer);
        if (writer == 0) {
            ::close(ready[0]);
            Session session(demo.File);
            // 'w' only when both BEGIN and the insert succeed; the parent aborts on anything else.
            const bool pending = session.Execute("BEGIN").empty() &&
                                 session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('TOT')").empty();
            const char state = pending ? 'w' : 'e';
            // _exit skips atexit handlers and static destructors, so the forked copy of the test
            // process runs no test framework clean-up.
            if (::write(ready[1], &state, 1) != 1) ::_exit(1);
            // The child waits forever with its session open and its insert uncommitted, until
            // SIGKILL ends it.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        // Blocks until the child has written its one byte, so the lock file exists before the
        // checks below.
        ASSERT_EQ(1, ::read(ready[0], &state, 1));
        ::close(ready[0]);
        ASSERT_EQ('w', state) << "the writer could not start its change";
        ASSERT_TRUE(fs::exists(lock));
        {
            // The live writer keeps every other writer out.
            Session session(demo.File, false, 200);
            EXPECT_NE(std::string::npos,
                      session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L1')").find("busy"));
        }
        // SIGKILL cannot be caught, so the session's destructor never runs and the lock file is
        // left behind.
        ASSERT_EQ(0, ::kill(writer, SIGKILL));
        int status = 0;
        ASSERT_EQ(writer, ::waitpid(writer, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(lock)) << "the killed writer removed its lock file";
        EXPECT_TRUE(before == Bytes(demo.File));
        // Kept to prove the next writer takes the stale entry over as it is, and to build the
        // foreign lock files below.
        const std::vector<uint8_t> leftOver = Bytes(lock);
        {
            Session session(demo.File);
            ASSERT_EQ("", session.Execute("BEGIN"));
            ASSERT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L2')"));
            // Taking over rewrites nothing: the lock file still holds the dead writer's bytes.
            EXPECT_TRUE(leftOver == Bytes(lock)) << "taken over with the same entry";
            ASSERT_EQ("", session.Execute("COMMIT"));
            // COMMIT writes the changes and removes the lock file.
            EXPECT_FALSE(fs::exists(lock));
        }
        EXPECT_EQ("", Problems(demo.File));
        const std::string exported = Export(demo.File, "quarex_sys_loctypes");
        EXPECT_NE(std::string::npos, exported.find("\"L2\"")) << exported;
        // 'TOT' was never committed, so the killed writer's row must not appear.
        EXPECT_EQ(std::string::npos, exported.find("\"TOT\"")) << exported;

        // Lock files nobody holds that this engine did not write here.
        std::vector<uint8_t> otherComputer = leftOver;
        // Bytes 0 to 31 hold the computer name and the user name starts at byte 32 (see "Admin" in
        // the next test); the field is zeroed first so "BUERO-PC7" is NUL-terminated.
        std::fill(otherComputer.begin(), otherComputer.begin() + 32, 0);
        std::copy_n("BUERO-PC7", 9, otherComputer.begin());
        std::vector<uint8_t> otherUser = leftOver;
        // Five bytes copy "Gast" with its terminating NUL over the start of the user name.
        std::copy_n("Gast", 5, otherUser.begin() + 32);
        const std::vector<uint8_t> twoUsers = [&] {
            std::vector<uint8_t> both = leftOver;
            // Two entries back to back: the stale one followed by the other computer's.
            both.insert(both.end(), otherComputer.begin(), otherComputer.end());
            return both;
        }();
        for (const auto& [what, content] : std::vector<std::pair<std::string, std::vector<uint8_t>>>{
                 {"another computer", otherComputer}, {"another user", otherUser}, {"two users", twoUsers}, {"empty", {}}}) {
            SCOPED_TRACE(what);
            {
                // The stream closes at the end of this block, so the content is on disk before the
                // Session opens.
                std::ofstream out(lock, std::ios::binary);
                out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
            }
            const std::vector<uint8_t> unchanged = Bytes(demo.File);
            Session session(demo.File);
            EXPECT_NE(std::string::npos,
                      session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L3')").find("lock file"));
            // The refusal leaves the foreign lock file exactly as written.
            EXPECT_TRUE(content == Bytes(lock));
            EXPECT_TRUE(unchanged == Bytes(demo.File));
        }
        fs::remove(lock);
    }
}

// While changes are pending the engine holds Access's lock file in Access's
// form; it is gone when they are written. Another program's lock file refuses.
TEST(InsertTransactionTest, LockFileHeldWhileWriting) {
    for (const char* source : Files) {
        SCOPED_TRACE(source);
        Demo demo(source);
        const std::string name = demo.File.string();
        // The lock path is derived here independently of the engine: the extension is replaced,
        // e.g. demo.accdb becomes demo.laccdb and demo.mdb becomes demo.ldb.
        const fs::path lock = name.substr(0, name.rfind('.')) + (name.ends_with(".accdb") ? ".laccdb" : ".ldb");
        {
            Session session(demo.File);
            ASSERT_EQ("", session.Execute("BEGIN"));
            // BEGIN alone creates no lock file; the first change does.
            EXPECT_FALSE(fs::exists(lock));
            ASSERT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L1')"));
            ASSERT_TRUE(fs::exists(lock));
            const std::vector<uint8_t> entry = Bytes(lock);
            // One entry of 64 bytes: 32 for the computer name, 32 for the user name.
            ASSERT_EQ(64u, entry.size());
            // std::string stops at the first NUL, so this reads the user name field alone.
            EXPECT_EQ("Admin", std::string(reinterpret_cast<const char*>(entry.data()) + 32));
            // A non-zero first byte means a computer name was written.
            EXPECT_NE(0, entry[0]);
            ASSERT_EQ("", session.Execute("COMMIT"));
            EXPECT_FALSE(fs::exists(lock));
            // An insert outside a transaction is written at once, so no lock file is left after
            // it.
            ASSERT_EQ("", session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L2')"));
            EXPECT_FALSE(fs::exists(lock));
        }
        const std::vector<uint8_t> before = Bytes(demo.File);
        { std::ofstream(lock) << "another program"; }
        {
            Session session(demo.File);
            EXPECT_NE(std::string::npos,
                      session.Execute("insert into quarex_sys_loctypes (gen_desc) values ('L3')").find("lock file"));
            // Structure statements are refused on another program's lock file too.
            EXPECT_NE(std::string::npos, session.Execute("CREATE TABLE t (a LONG)").find("lock file"));
        }
        // The foreign lock file is left in place, and the file's bytes are unchanged.
        EXPECT_TRUE(fs::exists(lock));
        EXPECT_TRUE(before == Bytes(demo.File));
    }
}
