// libswjet.so driven by the clients people use: Debian's sqlite3 shell and
// Python's sqlite3 module load it, read Access files, change copies of them,
// and mdbtools reads the changes back. Also what the library may depend on.
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/RowWriter.h"
#include "jet/TableReader.h"
#include "jet/Verify.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SW_EXTENSION comes from outside this file; the shell, the client database sessions and the
// Python client all load the library from this path, and the library test asserts it exists first.
const fs::path Extension = SW_EXTENSION;

// Status keeps -1 when the command did not end through a normal exit, for example when a signal
// killed it, so a crashed client never matches an expected status of 0 or 1.
struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Builds a POSIX shell single-quoted word: each embedded quote becomes the four characters '\''
// (close, escaped quote, reopen), so it's turns into 'it'\''s' and spaces in paths never split
// arguments.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads the whole file as bytes; the tests compare these strings to prove a file is byte-for-byte
// unchanged. A missing file yields an empty string, because the failed stream makes both iterators
// equal at once.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream truncates the file and is closed at the end of the statement, so the text
// is on disk before std::system starts the command that reads it.
void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Runs a shell command with stdin from a file (empty: /dev/null); collects
// stdout, stderr and the exit status in the scratch folder.
Outcome Command(const testsupport::TempDir& temp, const std::string& command, const std::string& input = {}) {
    // The three file names are fixed, so each call overwrites the files of the previous call in
    // the same scratch folder; only the returned Outcome keeps the results.
    const fs::path in = temp.path() / "stdin.txt", out = temp.path() / "stdout.txt", err = temp.path() / "stderr.txt";
    // An empty input is still written as an empty file, so the redirect always names an existing
    // file and the command reads end-of-input at once.
    WriteAll(in, input);
    // Every path is shell-quoted; the command itself is passed as given, so callers quote their
    // own arguments inside it.
    const std::string line = command + " < " + Quote(in) + " > " + Quote(out) + " 2> " + Quote(err);
    const int status = std::system(line.c_str());
    Outcome run;
    // WEXITSTATUS is only meaningful after a normal exit, which is why WIFEXITED guards it.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    return run;
}

// The sqlite3 shell on an in-memory database with the extension loaded first.
Outcome Shell(const testsupport::TempDir& temp, const std::string& script) {
    // ADD_FAILURE marks the test failed but lets it go on, so the command below still runs and its
    // stderr shows what happened.
    if (std::system("command -v sqlite3 > /dev/null") != 0) ADD_FAILURE() << "the sqlite3 shell is missing (Debian package sqlite3)";
    // Each call opens a fresh in-memory database, so nothing carries over between Shell calls; the
    // .load line precedes the script so the jet_ functions exist before the first statement uses
    // them.
    return Command(temp, "sqlite3 -batch :memory:", ".load " + Extension.string() + "\n" + script);
}

// Builds an SQL string literal by doubling each quote, so O'Brien becomes 'O''Brien'; unlike
// Quote, the result goes into script text fed on stdin, not onto a command line.
std::string SqlText(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Splits on newlines and drops them; a trailing newline adds no empty entry, and empty text gives
// an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// mdbtools, the independent reader.
std::vector<std::string> MdbTables(const testsupport::TempDir& temp, const fs::path& file) {
    // With -1 mdb-tables prints one table per line, so the vector keeps mdbtools' order, which the
    // listing test compares against jet_tables.
    Outcome run = Command(temp, "mdb-tables -1 " + Quote(file.string()));
    EXPECT_EQ(0, run.Status) << run.Err;
    return Lines(run.Out);
}

long long MdbCount(const testsupport::TempDir& temp, const fs::path& file, const std::string& table) {
    Outcome run = Command(temp, "mdb-count " + Quote(file.string()) + " " + Quote(table));
    EXPECT_EQ(0, run.Status) << run.Err;
    // atoll returns 0 for output it cannot parse; the status check above is what reports a failed
    // mdb-count.
    return std::atoll(run.Out.c_str());
}

}  // namespace

// readelf -d lists the shared libraries the extension needs in its NEEDED entries; each must be
// one of the runtime libraries allowed below.
TEST(ExtensionLibraryTest, NeedsOnlyTheCAndCppRuntimesAndTheLoadingSqlite) {
    testsupport::TempDir temp;
    ASSERT_TRUE(fs::exists(Extension)) << Extension;
    Outcome needed = Command(temp, "readelf -d " + Quote(Extension.string()));
    ASSERT_EQ(0, needed.Status) << needed.Err;
    // The loader name is the x86-64 glibc one, so this list fits only that platform.
    const std::set<std::string> allowed = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1",
                                           "ld-linux-x86-64.so.2"};
    int libraries = 0;
    for (const auto& line : Lines(needed.Out)) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        // A NEEDED line carries the library name between square brackets, as in [libc.so.6]; the
        // text between them is taken as the name.
        const size_t open = line.find('['), close = line.find(']');
        ASSERT_NE(std::string::npos, open) << line;
        const std::string library = line.substr(open + 1, close - open - 1);
        EXPECT_TRUE(allowed.count(library)) << "libswjet.so needs " << library;
        ++libraries;
    }
    // At least one entry must be found, so the loop cannot pass by matching nothing in unexpected
    // readelf output.
    EXPECT_GT(libraries, 0);
    // Every SQLite routine comes from the loading SQLite's table, none by name.
    Outcome undefined = Command(temp, "nm -D --undefined-only " + Quote(Extension.string()));
    ASSERT_EQ(0, undefined.Status) << undefined.Err;
    // Any undefined dynamic symbol containing sqlite3_ would mean a link against SQLite by name.
    EXPECT_EQ(std::string::npos, undefined.Out.find("sqlite3_")) << undefined.Out;
    Outcome defined = Command(temp, "nm -D --defined-only " + Quote(Extension.string()));
    // T marks a defined text symbol; sqlite3_swjet_init is the entry point SQLite's loader derives
    // from the name libswjet.so when .load names no entry point.
    EXPECT_NE(std::string::npos, defined.Out.find(" T sqlite3_swjet_init")) << defined.Out;
}

// Every user table of a Quarex file is reachable by its name, listed by
// jet_tables, and counts as mdbtools counts it; nothing enters sqlite_schema.
TEST(ExtensionShellTest, ListsEveryUserTableAndCountsAsMdbtools) {
    for (const char* shared : {"fixtures/quarex_demo_v2007.accdb", "fixtures/quarex_demo_v2000.mdb",
                               "fixtures/quarex_level1_v2003.mdb"}) {
        SCOPED_TRACE(shared);
        testsupport::TempDir temp;
        // Each pass works on a copy in its own scratch folder, so the shared fixture is never
        // touched.
        const fs::path file = temp.Copy(testsupport::SharedFile(shared));
        const std::vector<std::string> tables = MdbTables(temp, file);
        // More than five tables keeps the name and count comparison from passing on a nearly empty
        // file.
        ASSERT_GT(tables.size(), 5u);
        std::string script = "SELECT jet_attach(" + SqlText(file.string()) + ");\n";
        script += "SELECT group_concat(name, ',') FROM jet_tables;\n";
        script += "SELECT count(*) FROM sqlite_schema;\n";
        // The first expected line is jet_attach's result, which must equal the number of tables
        // mdbtools lists; for tables A and B the expected text starts 2, then A,B, then 0.
        std::string expected = std::to_string(tables.size()) + "\n";
        std::string names;
        for (const auto& table : tables) names += (names.empty() ? "" : ",") + table;
        expected += names + "\n0\n";
        for (const auto& table : tables) {
            // Names are double-quoted in SQL so that names which are keywords or contain unusual
            // characters still parse.
            script += "SELECT count(*) FROM \"" + table + "\";\n";
            // mdb-count runs on the file before the shell reads it, so both sides count the same
            // contents.
            expected += std::to_string(MdbCount(temp, file, table)) + "\n";
        }
        // Reading must not write: the bytes after the shell run are compared with this snapshot.
        const std::string before = ReadAll(file);
        Outcome run = Shell(temp, script);
        EXPECT_EQ(0, run.Status) << run.Err;
        // Empty stderr means the whole script ran without a single error message.
        EXPECT_EQ("", run.Err);
        EXPECT_EQ(expected, run.Out);
        EXPECT_TRUE(before == ReadAll(file)) << "reading changed the file";
    }
}

// Attached with 'rw': UPDATE, DELETE and a dropped column reach the file,
// mdbtools reads them back and the checker finds nothing.
TEST(ExtensionShellTest, UpdateDeleteAndDropColumnReachTheFile) {
    for (const char* shared : {"fixtures/quarex_demo_v2007.accdb", "fixtures/quarex_demo_v2000.mdb"}) {
        SCOPED_TRACE(shared);
        testsupport::TempDir temp;
        const fs::path file = temp.Copy(testsupport::SharedFile(shared));
        // The row count is taken before the change so the DELETE of three rows can be checked
        // through mdbtools afterwards.
        const long long rows = MdbCount(temp, file, "quarex_loc_GWAUSBAU");
        // More than three rows lets the LIMIT 3 delete remove exactly three.
        ASSERT_GT(rows, 3);
        const std::string path = SqlText(file.string());
        Outcome run = Shell(temp, "SELECT jet_attach(" + path + ", 'rw') > 0;\n"
                              "UPDATE quarex_loc_S3SNDREG SET SNAME = 'Brunnen Süß 1' WHERE LOCID = "
                              "(SELECT min(LOCID) FROM quarex_loc_S3SNDREG);\n"
                              "SELECT changes();\n"
                              "DELETE FROM quarex_loc_GWAUSBAU WHERE rowid IN "
                              "(SELECT rowid FROM quarex_loc_GWAUSBAU LIMIT 3);\n"
                              "SELECT changes();\n"
                              "SELECT jet_exec('ALTER TABLE quarex_loc_S3SNDREG DROP COLUMN MBERICHT');\n"
                              "SELECT count(*) FROM pragma_table_info('quarex_loc_S3SNDREG') WHERE name = 'MBERICHT';\n"
                              "SELECT count(*) FROM jet_verify(" + path + ");\n");
        EXPECT_EQ(0, run.Status) << run.Err;
        EXPECT_EQ("", run.Err);
        // Line by line: attach succeeded, the UPDATE changed one row, the DELETE removed three,
        // jet_exec printed 0 for the DROP COLUMN, the column is gone from table_info, and
        // jet_verify found no problem.
        EXPECT_EQ("1\n1\n3\n0\n0\n0\n", run.Out);

        Outcome exported = Command(temp, "mdb-export " + Quote(file.string()) + " quarex_loc_S3SNDREG");
        EXPECT_EQ(0, exported.Status) << exported.Err;
        // The umlaut and sharp s check that non-ASCII text written through SQLite reads back
        // unchanged in mdbtools.
        EXPECT_NE(std::string::npos, exported.Out.find("\"Brunnen Süß 1\"")) << exported.Out.substr(0, 400);
        // The first line of mdb-export output is the header of column names, so MBERICHT must be
        // absent from it.
        EXPECT_EQ(std::string::npos, Lines(exported.Out).at(0).find("MBERICHT")) << Lines(exported.Out).at(0);
        Outcome schema = Command(temp, "mdb-schema -T quarex_loc_S3SNDREG " + Quote(file.string()));
        EXPECT_EQ(std::string::npos, schema.Out.find("MBERICHT")) << schema.Out;
        EXPECT_EQ(rows - 3, MdbCount(temp, file, "quarex_loc_GWAUSBAU"));
        // The library's own checker runs in this process on the same file after the shell has
        // ended.
        EXPECT_TRUE(jet::VerifyDatabase(file.string()).Ok());
    }
}

// Refusals and failures arrive as SQLite errors with the engine's text, and
// the file stays as it was.
TEST(ExtensionShellTest, RefusalsReachTheClientWithTheEngineText) {
    // Each case is one refusal: a script run in a fresh shell, an optional lock file, and a piece
    // of text that must appear in stderr.
    struct Case {
        const char* Name;
        const char* LockFile;  // created beside the copy when set
        std::string Script;    // FILE stands for the copy's quoted path
        const char* Expected;  // part of the shell's error output
    };
    const std::vector<Case> cases = {
        {"update when read-only", nullptr,
         "SELECT jet_attach(FILE);\nUPDATE quarex_loc_S3SNDREG SET SNAME = 'x';\n", "Access file is opened read-only"},
        {"delete when read-only", nullptr,
         "SELECT jet_attach(FILE, 'r');\nDELETE FROM quarex_loc_S3SNDREG;\n", "Access file is opened read-only"},
        {"update with Access's lock file beside", "laccdb",
         "SELECT jet_attach(FILE, 'rw');\nUPDATE quarex_loc_S3SNDREG SET SNAME = 'x';\n", "lock file"},
        {"unknown mode", nullptr, "SELECT jet_attach(FILE, 'write');\n", "unknown mode 'write'"},
        {"attached twice", nullptr, "SELECT jet_attach(FILE);\nSELECT jet_attach(FILE);\n", "attached already"},
        {"missing file", nullptr, "SELECT jet_attach(FILE || '.missing');\n", "No such file or directory"},
        {"no path", nullptr, "SELECT jet_attach(NULL);\n", "path of an Access file (.mdb, .accdb) is missing"},
        {"detach of a file not attached", nullptr, "SELECT jet_detach(FILE);\n", "is not attached"},
        {"statement the engine does not carry out", nullptr, "SELECT jet_attach(FILE);\nSELECT jet_exec('VACUUM');\n",
         "the statement was not carried out"},
        {"drop column when read-only", nullptr,
         "SELECT jet_attach(FILE);\nSELECT jet_exec('ALTER TABLE quarex_loc_S3SNDREG DROP COLUMN MBERICHT');\n",
         "needs the Access file opened for writing"},
        {"name taken by a table of the database", nullptr,
         "CREATE TABLE quarex_loc_S3SNDREG(x);\nSELECT jet_attach(FILE);\n", "is taken on this connection already"},
        {"prefix with a character not allowed", nullptr, "SELECT jet_attach(FILE, 'r', 'a-b');\n",
         "may hold only letters, digits and '_'"},
        {"empty prefix", nullptr, "SELECT jet_attach(FILE, 'r', '');\n", "the prefix is empty"},
        {"verify without a path", nullptr, "SELECT * FROM jet_verify;\n", "path of an Access file is missing"},
        {"verify of a missing file", nullptr, "SELECT * FROM jet_verify(FILE || '.missing');\n",
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir temp;
        // The copy is named demo.accdb so that a lock file called demo. plus the case's suffix
        // lands beside it under a predictable name.
        const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"), "demo.accdb");
        // The lock file is left empty; the cases only depend on it existing beside the copy.
        if (c.LockFile) WriteAll(temp.path() / (std::string("demo.") + c.LockFile), "");
        std::string script = c.Script;
        // Each FILE is replaced with the SQL literal of the copy's path, so FILE || '.missing'
        // names demo.accdb.missing beside the copy.
        for (size_t at; (at = script.find("FILE")) != std::string::npos;)
            script.replace(at, 4, SqlText(file.string()));
        const std::string before = ReadAll(file);
        Outcome run = Shell(temp, script);
        // Only a substring is required, because the shell adds its own prefix to each error
        // message; the exit status is not checked.
        EXPECT_NE(std::string::npos, run.Err.find(c.Expected)) << run.Err;
        EXPECT_TRUE(before == ReadAll(file)) << "the file was changed";
        // No -journal file may remain beside the copy after any refusal.
        EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    }
}

// jet_verify lists exactly the checker's findings: none for a sound file.
TEST(ExtensionShellTest, VerifyListsTheCheckersFindings) {
    testsupport::TempDir temp;
    const fs::path sound = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "sound.mdb");
    // The damaged copy starts as a byte-identical copy of the sound one, so any finding comes from
    // the single byte changed below.
    const fs::path damaged = temp.Copy(sound, "damaged.mdb");
    {
        uint32_t page = 0;
        {
            // The database lives in its own block so it is closed before the file is rewritten
            // through a plain stream.
            auto db = jet::Database::Open(damaged.string());
            page = db->Table("quarex_loc_S3SNDREG")->FindIndex("PrimaryKey")->FirstPage;
        }
        std::fstream out(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // The byte offset is the index page's number times 4096 plus 0x1E0 plus 9; for page 10
        // that is 40960 + 480 + 9 = 41449.
        out.seekp(std::streamoff(page) * 4096 + 0x1E0 + 9);
        out.put(char(0x00));  // the first key no longer matches its row
    }
    // The checker's findings, taken in this process, are the expected output lines of jet_verify.
    const auto problems = jet::VerifyDatabase(damaged.string()).Problems;
    ASSERT_FALSE(problems.empty());
    // The leading 0 is the problem count for the sound file.
    std::string expected = "0\n";
    for (const auto& problem : problems) expected += problem + "\n";
    // List mode prints each row on its own line without borders, so the problem column comes out
    // exactly as the checker's text.
    Outcome run = Shell(temp, ".mode list\nSELECT count(*) FROM jet_verify(" + SqlText(sound.string()) + ");\n" +
                              "SELECT problem FROM jet_verify(" + SqlText(damaged.string()) + ");\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    // Exact equality requires the same findings in the same order as the checker gives them.
    EXPECT_EQ(expected, run.Out);
}

// A write cut off half-way leaves its journal; as in the program, a read-only
// jet_attach refuses the file and one for writing rolls the write back first.
TEST(ExtensionShellTest, AttachRollsBackAnInterruptedWrite) {
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    // This snapshot is what a successful rollback must restore byte for byte.
    const std::string before = ReadAll(file);
    {
        auto db = jet::Database::Open(file.string(), false);
        auto def = db->Table("quarex_loc_S3SNDREG");
        jet::WriteTransaction transaction(*db);
        {
            // The reader lives in an inner block so it ends before Commit is called.
            jet::TableReader reader(*db, def, {});
            // Up to 40 rows get the text abgebrochen in column 2; the shell query below counts
            // these rows by SNAME.
            for (int i = 0; i < 40 && reader.Next(); ++i)
                jet::UpdateRow(transaction, *def, reader.Location(), {{2, jet::Value::Text("abgebrochen")}});
        }
        // Commit passes a count to the callback; throwing once it reaches 1 cuts the commit off
        // part-way, and EXPECT_ANY_THROW requires that exception to leave Commit.
        EXPECT_ANY_THROW(transaction.Commit([](size_t written) {
            if (written == 1) throw std::runtime_error("power cut");
        }));
    }
    // The interrupted commit must leave its journal behind, which is what the later attaches react
    // to.
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));
    ASSERT_FALSE(before == ReadAll(file)) << "the cut-off write should have reached the file";
    // Read-only it refuses the half-written file; attached for writing it rolls the write back.
    const std::string halfWritten = ReadAll(file);
    Outcome refused = Shell(temp, "SELECT jet_attach(" + SqlText(file.string()) + ");\n");
    EXPECT_NE(std::string::npos, refused.Err.find("was interrupted")) << refused.Err;
    EXPECT_TRUE(halfWritten == ReadAll(file)) << "a read-only attach changed the file";
    // With rw the attach succeeds, and no row carries the cut-off text any more, hence the output
    // 1 then 0.
    Outcome run = Shell(temp, "SELECT jet_attach(" + SqlText(file.string()) + ", 'rw') > 0;\n"
                              "SELECT count(*) FROM quarex_loc_S3SNDREG WHERE SNAME = 'abgebrochen';\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("1\n0\n", run.Out);
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    // After the rollback the file is byte-identical to the state before the interrupted write, and
    // the journal is gone.
    EXPECT_TRUE(before == ReadAll(file)) << "the file was not restored";
}

// Two files on one connection, detached again: their tables go with them.
TEST(ExtensionShellTest, DetachRemovesTheTables) {
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const fs::path other = temp.Copy(testsupport::SharedFile("jet-samples/test2V2000.mdb"));
    const size_t otherTables = MdbTables(temp, other).size();
    // jet_attach returns the number of tables it made available, so comparing it with mdbtools'
    // count prints 1 for each file.
    Outcome run = Shell(temp, "SELECT jet_attach(" + SqlText(file.string()) + ") = " +
                              std::to_string(MdbTables(temp, file).size()) + ";\n" + "SELECT jet_attach(" +
                              SqlText(other.string()) + ") = " + std::to_string(otherTables) + ";\n" +
                              "SELECT jet_detach(" + SqlText(file.string()) + ") > 0;\n" +
                              "SELECT count(*) FROM jet_tables;\n" + "SELECT count(*) FROM sqlite_schema;\n" +
                              "SELECT count(*) FROM quarex_loc_S3SNDREG;\n");
    // The last statement fails because the table left with its file, and that error makes the
    // shell exit with 1; the output of the earlier statements is still complete.
    EXPECT_EQ(1, run.Status) << run.Err;
    // After the detach only the other file's tables remain in jet_tables, and sqlite_schema stays
    // empty throughout.
    EXPECT_EQ("1\n1\n1\n" + std::to_string(otherTables) + "\n0\n", run.Out);
    EXPECT_NE(std::string::npos, run.Err.find("no such table: quarex_loc_S3SNDREG")) << run.Err;
}

// The client's own database file: attaching, reading and writing through the
// extension leave its schema as it was, and it opens without the extension
// afterwards (no table of an unknown module left behind).
TEST(ExtensionShellTest, LeavesTheClientsDatabaseAsItWas) {
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    // Unlike the in-memory database of Shell, this is a real database file that persists between
    // the sessions below.
    const fs::path mine = temp.path() / "mine.db";
    // The notes table is created without the extension, so its schema is known before any attach.
    Outcome made = Command(temp, "sqlite3 -batch " + Quote(mine.string()), "CREATE TABLE notes(id INTEGER, text TEXT);\n"
                                                                          "INSERT INTO notes VALUES (1, 'eins');\n");
    ASSERT_EQ(0, made.Status) << made.Err;
    const std::string path = SqlText(file.string());
    // In one session a row is copied from the attached table into notes and a value is written
    // back to the Access file; the output 1 then 2 shows the attach and two rows in notes.
    Outcome run = Command(temp, "sqlite3 -batch " + Quote(mine.string()),
                          ".load " + Extension.string() + "\nSELECT jet_attach(" + path + ", 'rw') > 0;\n" +
                              "INSERT INTO notes SELECT LOCID, SNAME FROM quarex_loc_S3SNDREG WHERE LOCID = 2;\n" +
                              "UPDATE quarex_loc_S3SNDREG SET ZWECK = 'Notiz' WHERE LOCID = 2;\n" +
                              "SELECT count(*) FROM notes;\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("1\n2\n", run.Out);
    // Without .load the client database still shows only notes and passes integrity_check, while
    // jet_attach is unknown, so nothing in the schema depends on the extension.
    Outcome after = Command(temp, "sqlite3 -batch " + Quote(mine.string()),
                            "SELECT group_concat(name) FROM sqlite_schema;\nPRAGMA integrity_check;\n"
                            "SELECT jet_attach(" + path + ");\n");
    EXPECT_EQ("notes\nok\n", after.Out);
    EXPECT_NE(std::string::npos, after.Err.find("no such function: jet_attach")) << after.Err;
    // The second session attaches the file once more: nothing "already exists".
    Outcome again = Command(temp, "sqlite3 -batch " + Quote(mine.string()),
                            ".load " + Extension.string() + "\nSELECT jet_attach(" + path + ") > 0;\n" +
                                "SELECT ZWECK FROM quarex_loc_S3SNDREG WHERE LOCID = 2;\n");
    // The value written in the earlier session is read back from the Access file after a fresh
    // attach.
    EXPECT_EQ(0, again.Status) << again.Err;
    EXPECT_EQ("1\nNotiz\n", again.Out);
}

// GUI clients run each statement inside a savepoint and roll a SELECT's back
// again; the attached tables stay, in the shell as in Python.
TEST(ExtensionShellTest, AttachOutlivesARolledBackSavepointOrTransaction) {
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const std::string path = SqlText(file.string());
    const std::string count = std::to_string(MdbCount(temp, file, "quarex_loc_S3SNDREG"));
    // The first attach happens inside a savepoint that is rolled back; the later count shows the
    // tables survived it.
    Outcome run = Shell(temp, "SAVEPOINT RESTOREPOINT;\nSELECT jet_attach(" + path + ") > 0;\n" +
                              "ROLLBACK TO RESTOREPOINT;\nRELEASE RESTOREPOINT;\n" +
                              "SELECT count(*) FROM quarex_loc_S3SNDREG;\n" + "BEGIN;\nSELECT jet_detach(" + path +
                              ") > 0;\nSELECT jet_attach(" + path + ", 'r', 'q') > 0;\nROLLBACK;\n" +
                              "SELECT count(*) FROM q_quarex_loc_S3SNDREG;\nSELECT count(*) FROM jet_tables "
                              "WHERE name NOT LIKE 'q\\_%' ESCAPE '\\';\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("1\n" + count + "\n1\n1\n" + count + "\n0\n", run.Out);
}

// Two files with tables of the same names attach side by side under
// prefixes of the user's choice; without one the second is refused and leaves
// nothing behind.
TEST(ExtensionShellTest, TwoFilesAttachUnderPrefixes) {
    testsupport::TempDir temp;
    const fs::path first = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"), "a.accdb");
    const fs::path second = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "b.mdb");
    const size_t tables = MdbTables(temp, first).size();
    // Both files hold tables of the same names, so the second attach without a prefix is refused.
    Outcome refused = Shell(temp, "SELECT jet_attach(" + SqlText(first.string()) + ") > 0;\n" + "SELECT jet_attach(" +
                                      SqlText(second.string()) + ");\n" + "SELECT count(*) FROM jet_tables;\n");
    EXPECT_NE(std::string::npos, refused.Err.find("is taken on this connection already")) << refused.Err;
    // jet_tables still counts only the first file's tables, so the refused attach left nothing
    // behind.
    EXPECT_EQ("1\n" + std::to_string(tables) + "\n", refused.Out);
    // The second attach passes NULL as the mode and b as the prefix; the prefixed tables count
    // independently per file.
    Outcome run = Shell(temp, "SELECT jet_attach(" + SqlText(first.string()) + ", 'r', 'a') > 0;\n" +
                              "SELECT jet_attach(" + SqlText(second.string()) + ", NULL, 'b') > 0;\n" +
                              "SELECT (SELECT count(*) FROM a_quarex_loc_S3SNDREG) || ' ' || "
                              "(SELECT count(*) FROM b_quarex_loc_S3SNDREG);\n" +
                              "SELECT access_table, path LIKE '%b.mdb' FROM jet_tables WHERE name = "
                              "'b_quarex_loc_S3SNDREG';\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("1\n1\n" + std::to_string(MdbCount(temp, first, "quarex_loc_S3SNDREG")) + " " +
                  std::to_string(MdbCount(temp, second, "quarex_loc_S3SNDREG")) + "\nquarex_loc_S3SNDREG|1\n",
              run.Out);
}

// jet_exec takes a table's name as the connection knows it: with prefixes,
// each statement reaches the file its prefix names and no other.
TEST(ExtensionShellTest, StatementsOfTheEngineReachTheFileThePrefixNames) {
    testsupport::TempDir temp;
    const fs::path first = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"), "a.accdb");
    const fs::path second = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "b.mdb");
    // Expected lines: both attaches succeed, both jet_exec statements print 0, a_ keeps MBERICHT,
    // b_ loses it, and the new b_neu table is empty.
    Outcome run = Shell(temp, "SELECT jet_attach(" + SqlText(first.string()) + ", 'rw', 'a') > 0;\n" +
                              "SELECT jet_attach(" + SqlText(second.string()) + ", 'rw', 'b') > 0;\n" +
                              "SELECT jet_exec('ALTER TABLE b_quarex_loc_S3SNDREG DROP COLUMN MBERICHT');\n" +
                              "SELECT jet_exec('CREATE TABLE b_neu (x INTEGER)');\n" +
                              "SELECT count(*) FROM pragma_table_info('a_quarex_loc_S3SNDREG') WHERE name = 'MBERICHT';\n" +
                              "SELECT count(*) FROM pragma_table_info('b_quarex_loc_S3SNDREG') WHERE name = 'MBERICHT';\n" +
                              "SELECT count(*) FROM b_neu;\n");
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("1\n1\n0\n0\n1\n0\n0\n", run.Out);
    // mdbtools sees the new table as neu inside the second file, so the prefix was removed before
    // the statement reached it.
    const std::vector<std::string> secondTables = MdbTables(temp, second);
    EXPECT_NE(std::find(secondTables.begin(), secondTables.end(), "neu"), secondTables.end());
    const std::vector<std::string> firstTables = MdbTables(temp, first);
    EXPECT_EQ(std::find(firstTables.begin(), firstTables.end(), "neu"), firstTables.end());
    // The first file still has MBERICHT, so the DROP COLUMN went only to the file its prefix
    // named.
    Outcome schema = Command(temp, "mdb-schema -T quarex_loc_S3SNDREG " + Quote(first.string()));
    EXPECT_NE(std::string::npos, schema.Out.find("MBERICHT")) << schema.Out;
}

// Python's sqlite3 module (Debian's python3) loads the extension, reads,
// writes with 'rw', and gets the engine's errors as OperationalError.
TEST(ExtensionPythonTest, ReadsWritesAndReportsErrors) {
    testsupport::TempDir temp;
    const fs::path file = temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const fs::path script = temp.path() / "client.py";
    // The script prints the attach result, a row count, whether the default attach refused an
    // UPDATE, the value written after a savepoint rollback, and jet_verify's problem count.
    WriteAll(script, R"py(import sqlite3, sys
extension, path = sys.argv[1], sys.argv[2]
con = sqlite3.connect(":memory:")
con.enable_load_extension(True)
con.load_extension(extension)
con.enable_load_extension(False)
print(con.execute("SELECT jet_attach(?)", (path,)).fetchone()[0])
print(con.execute("SELECT count(*) FROM quarex_loc_S3SNDREG").fetchone()[0])
try:
    con.execute("UPDATE quarex_loc_S3SNDREG SET SNAME = 'x'")
    print("no error")
except sqlite3.OperationalError as e:
    print("refused:", "read-only" in str(e))
con.execute("SELECT jet_detach(?)", (path,))
# as a GUI client runs a statement: inside a savepoint it rolls back
con.isolation_level = None
con.execute("SAVEPOINT RESTOREPOINT")
con.execute("SELECT jet_attach(?, 'rw')", (path,)).fetchone()
con.execute("ROLLBACK TO RESTOREPOINT")
con.execute("RELEASE RESTOREPOINT")
con.isolation_level = ""
with con:
    con.execute("UPDATE quarex_loc_S3SNDREG SET ZWECK = ? WHERE LOCID = 2", ("Python",))
print(con.execute("SELECT ZWECK FROM quarex_loc_S3SNDREG WHERE LOCID = 2").fetchone()[0])
print(con.execute("SELECT count(*) FROM jet_verify(?)", (path,)).fetchone()[0])
con.close()
)py");
    // Debian's interpreter: its sqlite3 module is built with extension loading.
    Outcome run = Command(temp, "/usr/bin/python3 " + Quote(script.string()) + " " + Quote(Extension.string()) + " " +
                                Quote(file.string()));
    // Everything is checked against the script's stdout; a Python exception would end it with a
    // non-zero status.
    ASSERT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ(std::to_string(MdbTables(temp, file).size()) + "\n" +
                  std::to_string(MdbCount(temp, file, "quarex_loc_S3SNDREG")) + "\nrefused: True\nPython\n0\n",
              run.Out);
    Outcome exported = Command(temp, "mdb-export " + Quote(file.string()) + " quarex_loc_S3SNDREG");
    // The fixture's text after the value 2 is still exported, so the refused UPDATE setting every
    // SNAME to 'x' did not reach the file.
    EXPECT_NE(std::string::npos, exported.Out.find(",2,\"B 1001\"")) << exported.Out.substr(0, 400);
    // The ZWECK value written inside Python's transaction is present in the file as mdbtools reads
    // it.
    EXPECT_NE(std::string::npos, exported.Out.find("\"Python\"")) << exported.Out.substr(0, 400);
}
