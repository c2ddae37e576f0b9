// Writing Access files through the SQL bridge, on copies of the shared files:
// the correction statements of the Quarex check end to end (checked with the
// consistency checker and with mdbtools), row deletes on multi-page indexes,
// refusals that leave the file byte for byte unchanged, the lock and
// read-only checks, and the rollback journal after a simulated crash.
#include "jet/ColumnCodec.h"
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/PageChannel.h"
#include "jet/sql/SqlBridge.h"
#include "jet/Verify.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const std::vector<std::string> Level2 = {
    "alter table quarex_loc_s3sndreg drop mbericht",
    "delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'",
    "update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.2.2' where gen_desc='ABDBSEP3'",
    "alter table quarex_loc_s3sndreg drop QUAREXGUID",
    "delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='QUAREXGUID'",
    "alter table quarex_loc_s3snddat drop QUAREXGUID",
    "delete from quarex_sys_locstrs where tab_desc='S3SNDDAT' and field_name='QUAREXGUID'",
    "update quarex_sys_loctypes set gen_name='Aufschluß Bohrdatenbank SEP 3.3.1' where gen_desc='ABDBSEP3'"};

struct Case {
    const char* File;
    size_t Statements;        // level 2: all eight, level 1: the first three
    const char* Register;     // name of the S3SNDREG table as catalogued
};

}  // namespace

TEST(WriteTest, CorrectionStatementsEndToEnd) {
    const Case cases[] = {{"fixtures/quarex_demo_v2000.mdb", 8, "quarex_loc_S3SNDREG"},
                          {"fixtures/quarex_demo_v2007.accdb", 8, "quarex_loc_S3SNDREG"},
                          {"fixtures/quarex_level1_v2003.mdb", 3, "quarex_loc_s3sndreg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        testsupport::TempDir dir;
        fs::path file = dir.Copy(testsupport::SharedFile(c.File));
        std::map<std::string, std::string> before;
        for (const auto& t : Tables(file)) before[t] = Export(file, t);
        {
            Session session(file);
            for (size_t i = 0; i < c.Statements; ++i) {
                EXPECT_EQ("", session.Execute(Level2[i])) << Level2[i];
                if (Level2[i].rfind("alter", 0) != 0) {
                    EXPECT_EQ(1, session.Changes()) << Level2[i];
                }
                EXPECT_EQ("", Problems(file)) << "after " << Level2[i];
            }
        }
        std::string reg = SchemaOf(file, c.Register);
        EXPECT_NE(std::string::npos, reg.find("[sname]")) << reg;
        EXPECT_EQ(std::string::npos, reg.find("mbericht")) << reg;
        std::string dat = SchemaOf(file, "quarex_loc_S3SNDDAT");
        std::string locstrs = Lower(Export(file, "quarex_sys_locstrs"));
        EXPECT_EQ(std::string::npos, locstrs.find("\"s3sndreg\",\"mbericht\""));
        if (c.Statements == 8) {
            EXPECT_EQ(std::string::npos, reg.find("quarexguid")) << reg;
            EXPECT_EQ(std::string::npos, dat.find("quarexguid")) << dat;
            EXPECT_EQ(std::string::npos, locstrs.find("\"s3sndreg\",\"quarexguid\""));
            EXPECT_EQ(std::string::npos, locstrs.find("\"s3snddat\",\"quarexguid\""));
        }
        EXPECT_NE(std::string::npos, Lower(before["quarex_sys_locstrs"]).find("\"s3sndreg\",\"mbericht\""));
        std::string types = Export(file, "quarex_sys_loctypes");
        EXPECT_NE(std::string::npos,
                  types.find(c.Statements == 8 ? "Aufschluß Bohrdatenbank SEP 3.3.1" : "Aufschluß Bohrdatenbank SEP 3.2.2"))
            << types;
        for (const auto& [table, content] : before) {
            std::string lower = table;
            for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (lower == "quarex_sys_locstrs" || lower == "quarex_sys_loctypes" || lower == "quarex_loc_s3sndreg" ||
                lower == "quarex_loc_s3snddat")
                continue;
            EXPECT_EQ(content, Export(file, table)) << table;
        }
        // The other rows of the changed tables are untouched.
        std::string oldTypes = before["quarex_sys_loctypes"];
        for (const char* other : {"GWMESS", "PEGEL", "LEER"}) {
            size_t at = oldTypes.find(std::string("\"") + other + "\"");
            ASSERT_NE(std::string::npos, at);
            std::string line = oldTypes.substr(at, oldTypes.find('\n', at) - at);
            EXPECT_NE(std::string::npos, types.find(line)) << line;
        }
        // A second run finds nothing to do: the rows are gone, the columns too.
        Session again(file);
        EXPECT_EQ("", again.Execute(Level2[1]));
        EXPECT_EQ(0, again.Changes());
        EXPECT_NE("", again.Execute(Level2[0]));
        EXPECT_EQ("", Problems(file));
        EXPECT_FALSE(fs::exists(jet::JournalPath(file.string())));
    }
}

TEST(WriteTest, LargeFileStopsAtTheIndexedColumn) {
    testsupport::TempDir dir;
    fs::path file = dir.UnpackLargeFixture();
    Session session(file);
    size_t i = 0;
    std::string error;
    for (; i < Level2.size(); ++i) {
        error = session.Execute(Level2[i]);
        if (!error.empty()) break;
    }
    EXPECT_EQ(3u, i);
    EXPECT_NE(std::string::npos, error.find("QUAREXGUID")) << error;
    EXPECT_NE(std::string::npos, error.find("index")) << error;
    std::string reg = SchemaOf(file, "quarex_loc_S3SNDREG");
    EXPECT_EQ(std::string::npos, reg.find("mbericht")) << reg;
    EXPECT_NE(std::string::npos, reg.find("quarexguid")) << reg;
    EXPECT_NE(std::string::npos, Export(file, "quarex_sys_loctypes").find("Aufschluß Bohrdatenbank SEP 3.2.2"));
    EXPECT_EQ("", Problems(file));
}

TEST(WriteTest, DeletesOnMultiLevelIndexesKeepEveryIndexConsistent) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    std::string count = Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT");
    {
        Session session(file);
        EXPECT_EQ("", session.Execute("delete from quarex_loc_s3snddat where locid % 3 = 0"));
        EXPECT_EQ(600, session.Changes());  // whole index leaves fall empty
        EXPECT_EQ("", session.Execute("update quarex_loc_s3snddat set FARBE = 'grün ß' where rowid % 5 = 1"));
    }
    EXPECT_EQ("", Problems(file));
    std::string after = Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT");
    EXPECT_LT(std::stoi(after), std::stoi(count));
    EXPECT_NE(std::string::npos, Export(file, "quarex_loc_S3SNDDAT").find("grün ß"));
}

TEST(WriteTest, RefusalsLeaveTheFileUnchanged) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const std::vector<uint8_t> original = Bytes(file);
    struct Refusal {
        const char* Sql;
        const char* Expected;  // part of the message
    } refusals[] = {
        {"alter table quarex_loc_s3sndreg drop SNAME", "index"},
        {"alter table quarex_loc_s3sndreg drop NOSUCHCOLUMN", "NOSUCHCOLUMN"},
        {"alter table quarex_loc_s3sndreg drop MBERICHT, NOSUCHCOLUMN", "NOSUCHCOLUMN"},
        {"alter table no_such_table drop MBERICHT", "no_such_table"},
        {"update quarex_sys_loctypes set gen_desc = 'GWMESS' where gen_desc = 'PEGEL'", "unique index"},
        {"insert into quarex_sys_loctypes (gen_desc) values ('ABDBSEP3')", "unique index"},
        {"update quarex_sys_loctypes set gen_name = 'ein viel zu langer Name, der in keine Spalte passen kann, "
         "weil die Spalte nur zweihundertfünfundfünfzig Zeichen fasst, und das ist hier mehr als genug, "
         "um das zu zeigen, und noch ein wenig mehr, damit es sicher nicht passt, auch nicht mit Mühe, "
         "nein, wirklich nicht, ganz bestimmt nicht, egal was man versucht, es bleibt zu lang'",
         "longer"},
    };
    Session session(file);
    for (const auto& r : refusals) {
        std::string error = session.Execute(r.Sql);
        EXPECT_NE(std::string::npos, error.find(r.Expected)) << r.Sql << ": " << error;
        EXPECT_TRUE(original == Bytes(file)) << r.Sql;
    }
}

// Access has no infinity and no NaN: a DOUBLE or SINGLE value that is none
// of its finite numbers (or a finite double beyond SINGLE's range) is refused
// naming the column, and the file stays as it was; so are such values for the
// other columns stored from a double (CURRENCY, DATETIME).
TEST(WriteTest, FloatsBeyondTheirTypeAreRefused) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    {
        Session session(file);
        ASSERT_EQ("", session.Execute("create table floats (d DOUBLE, s SINGLE, c CURRENCY, t DATETIME)"));
        ASSERT_EQ("", session.Execute("insert into floats (d, s) values (1.5, 2.5)"));
    }
    const std::vector<uint8_t> original = Bytes(file);
    const struct {
        const char* Sql;
        const char* Column;
    } refusals[] = {
        {"insert into floats (d) values (9e999)", "d"},
        {"update floats set d = -9e999", "d"},
        {"update floats set s = 9e999", "s"},
        {"insert into floats (s) values (-1e39)", "s"},
        {"update floats set s = '3.5e38'", "s"},
        {"update floats set c = 9e999", "c"},  // the other kinds stored from a double
        {"update floats set c = 1e15", "c"},
        {"update floats set t = -9e999", "t"},
    };
    {
        Session session(file);
        for (const auto& r : refusals) {
            const std::string error = session.Execute(r.Sql);
            EXPECT_NE(std::string::npos, error.find("out of range")) << r.Sql << ": " << error;
            EXPECT_NE(std::string::npos, error.find(std::string("column '") + r.Column + "'")) << r.Sql << ": " << error;
            EXPECT_TRUE(original == Bytes(file)) << r.Sql;
        }
        EXPECT_EQ("", session.Execute("update floats set s = 3.4e38, d = -1.7e308"));
    }
    // NaN does not pass through SQLite (it becomes NULL): the codec itself refuses it.
    auto db = jet::Database::Open(file.string(), true);
    for (const auto& column : db->Table("floats")->Columns) {
        try {
            jet::EncodeValue(column, jet::Value::Real(std::nan("")), file.string(), "floats");
            ADD_FAILURE() << column.Name << " took NaN";
        } catch (const jet::JetError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("not a number")) << e.what();
            EXPECT_EQ(column.Name, e.Context().Column);
        }
    }
    EXPECT_EQ("", Problems(file));
}

// Access allows table names SQLite keeps for itself ("sqlite_..."): such a
// table is made, declared under "access_" before its name (again while that
// name is taken too), read, written and dropped by its Access name, and the
// file opens again afterwards.
TEST(WriteTest, TablesNamedLikeSqlitesOwnAreDeclaredUnderAnotherName) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const struct {
        const char* Access;
        const char* Declared;
    } tables[] = {
        {"access_sqlite_stat1", "access_sqlite_stat1"},  // an ordinary name, first
        {"sqlite_stat1", "access_access_sqlite_stat1"},
        {"SQLite_Sequence", "access_SQLite_Sequence"},
    };
    {
        Session session(file);
        for (const auto& t : tables) {
            EXPECT_EQ("", session.Execute(std::string("create table [") + t.Access + "] (a INTEGER)")) << t.Access;
            EXPECT_EQ("", session.Execute(std::string("insert into \"") + t.Declared + "\" (a) values (7)")) << t.Access;
        }
    }
    {
        Session session(file);
        for (const auto& t : tables)
            EXPECT_EQ("7", session.Values(std::string("select a from \"") + t.Declared + "\"")) << t.Access;
        EXPECT_EQ("", session.Execute("drop table [sqlite_stat1]"));
        EXPECT_EQ("7", session.Values("select a from access_sqlite_stat1"));
    }
    EXPECT_EQ("", Problems(file));
    Session again(file);
    EXPECT_EQ("7", again.Values("select a from \"access_SQLite_Sequence\""));
}

TEST(WriteTest, LockFileAndReadOnlyFileAreRefused) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "q.mdb");
    const std::vector<uint8_t> original = Bytes(file);
    {
        // Attached while Access has the file open: reading works, writing does not.
        { std::ofstream(dir.path() / "q.ldb") << "x"; }
        Session session(file);
        EXPECT_EQ("", session.Execute("select count(*) from quarex_sys_locstrs"));
        for (size_t i : {0u, 1u, 2u}) {
            std::string error = session.Execute(Level2[i]);
            EXPECT_NE(std::string::npos, error.find("q.ldb")) << Level2[i] << ": " << error;
        }
        fs::remove(dir.path() / "q.ldb");
        ::chmod(file.c_str(), 0444);
        for (size_t i : {0u, 1u, 2u}) {
            std::string error = session.Execute(Level2[i]);
            EXPECT_NE(std::string::npos, error.find("read-only")) << Level2[i] << ": " << error;
        }
    }
    EXPECT_TRUE(original == Bytes(file));
    {
        Session session(file);  // read-only on disk from the start
        EXPECT_NE(std::string::npos, session.Execute(Level2[1]).find("read-only"));
    }
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(original == Bytes(file));
    {
        // Attached under a lock file; once Access has closed the file, the same session writes.
        { std::ofstream(dir.path() / "q.ldb") << "x"; }
        Session session(file);
        fs::remove(dir.path() / "q.ldb");
        EXPECT_EQ("", session.Execute(Level2[1]));
        EXPECT_EQ(1, session.Changes());
    }
    EXPECT_EQ("", Problems(file));
}

TEST(WriteTest, CrashDuringWriteIsRolledBackOnNextOpen) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb"));
    const std::vector<uint8_t> original = Bytes(file);
    {
        auto db = jet::Database::Open(file.string(), false);
        jet::WriteTransaction tx(*db);
        for (uint32_t page : {3u, 5u, 9u}) tx.Modify(page)[100] ^= 0xFF;
        EXPECT_THROW(tx.Commit([](size_t written) {
                         if (written == 2) throw std::runtime_error("simulated crash");
                     }),
                     std::runtime_error);
    }
    EXPECT_TRUE(fs::exists(jet::JournalPath(file.string())));
    const std::vector<uint8_t> torn = Bytes(file);
    EXPECT_FALSE(original == torn);
    // A read-only open never writes: it refuses and says how to recover.
    try {
        Session reading(file, true);
        ADD_FAILURE() << "a read-only open took a half-written file";
    } catch (const jet::JetError& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("open it once for writing")) << error.what();
    }
    EXPECT_TRUE(torn == Bytes(file));
    EXPECT_TRUE(fs::exists(jet::JournalPath(file.string())));
    // While the file is open elsewhere (a lock file in use), the journal may
    // belong to a write still running there: nothing is rolled back.
    const fs::path lock = dir.path() / "quarex_demo_v2007.laccdb";
    { std::ofstream(lock) << "another program"; }
    try {
        Session writing(file);
        ADD_FAILURE() << "a writable open rolled back under another program's lock file";
    } catch (const jet::JetError& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(lock.filename().string())) << error.what();
    }
    EXPECT_TRUE(torn == Bytes(file));
    EXPECT_TRUE(fs::exists(jet::JournalPath(file.string())));
    fs::remove(lock);
    Session session(file);  // opening for writing rolls back
    EXPECT_FALSE(fs::exists(jet::JournalPath(file.string())));
    EXPECT_TRUE(original == Bytes(file));
    // An incomplete journal means the file was never touched: it is just removed.
    { std::ofstream(jet::JournalPath(file.string())) << "SWJETJOURNAL0001 torn"; }
    EXPECT_FALSE(jet::RecoverJournal(file.string()));
    EXPECT_FALSE(fs::exists(jet::JournalPath(file.string())));
    EXPECT_TRUE(original == Bytes(file));
}

TEST(WriteTest, GrownRowsMoveBehindOverflowPointers) {
    testsupport::TempDir dir;
    fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const std::string rows = " where locid % 3 = 1 and recid % 2 = 0 and locid < 30";
    const std::string first = "ein recht langer Zusatztext mit Umlauten äöü und ß, der die Zeile wachsen lässt";
    const std::string second = "zweiter, noch längerer Zusatztext mit Umlauten äöü und ß, der die Zeile nochmals wachsen lässt";
    Session session(file);
    // Deletes give room on some pages; the rows that grow move there.
    ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat where locid % 3 = 0 and locid > 40"));
    ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set ZUSATZ = '" + first + "'" + rows));
    EXPECT_EQ(50, session.Changes());
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ(50, std::stoi(Shell("mdb-export '" + file.string() + "' quarex_loc_S3SNDDAT | grep -c 'ein recht langer'")));
    // Moved rows grow again and move on; then some of them are deleted.
    ASSERT_EQ("", session.Execute("update quarex_loc_s3snddat set ZUSATZ = '" + second + "'" + rows));
    ASSERT_EQ("", session.Execute("delete from quarex_loc_s3snddat" + rows.substr(0, rows.find("recid")) +
                                  "recid % 4 = 0 and locid < 30"));
    EXPECT_EQ(20, session.Changes());
    EXPECT_EQ("", Problems(file));
    EXPECT_EQ(30, std::stoi(Shell("mdb-export '" + file.string() + "' quarex_loc_S3SNDDAT | grep -c 'zweiter, noch'")));
    EXPECT_EQ(Shell("mdb-export '" + file.string() + "' quarex_loc_S3SNDDAT | tail -n +2 | wc -l"),
              Shell("mdb-count '" + file.string() + "' quarex_loc_S3SNDDAT"));
}

// Decimal values go through the bridge as their exact text both ways: read
// back digit for digit (mdb-export agreeing), ordered and compared as the
// numbers they stand for, equal to numbers SQLite gives; both indexes on them
// keep every key right (the checker encodes each again).
TEST(WriteTest, DecimalsAreExactBothWays) {
    for (const char* name : {"jet-samples/testV2000.mdb", "jet-samples/testV2007.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir temp;
        fs::path file = temp.Copy(testsupport::SharedFile(name));
        Session session(file);
        ASSERT_EQ("", session.Execute("CREATE TABLE dec (ID LONG, D DECIMAL(28, 6))"));
        ASSERT_EQ("", session.Execute("CREATE INDEX DA ON dec (D)"));
        ASSERT_EQ("", session.Execute("CREATE INDEX DD ON dec (D DESC)"));
        ASSERT_EQ("", session.Execute("INSERT INTO dec VALUES (1, '102030405060.654321'), (2, '-0.5'), (3, 10), "
                                      "(4, '9.25'), (5, NULL), (6, '-1234567890123456789012.123456')"));
        struct Query {
            const char* Sql;
            const char* Result;
        };
        const Query queries[] = {
            {"SELECT D FROM dec WHERE ID = 1", "102030405060.654321"},
            {"SELECT typeof(D) FROM dec WHERE ID = 2", "text"},
            {"SELECT ID FROM dec ORDER BY D", "5|6|2|4|3|1"},
            {"SELECT ID FROM dec WHERE D = 10", "3"},
            {"SELECT ID FROM dec WHERE D > 9.3 ORDER BY ID", "1|3"},
            {"SELECT ID FROM dec WHERE D = '102030405060.654321000'", "1"},
            {"SELECT max(D) || ' ' || min(D) FROM dec", "102030405060.654321 -1234567890123456789012.123456"},
        };
        for (const Query& q : queries) EXPECT_EQ(q.Result, session.Values(q.Sql)) << q.Sql;
        ASSERT_EQ("", session.Execute("UPDATE dec SET D = D WHERE ID = 6"));
        EXPECT_EQ("-1234567890123456789012.123456", session.Values("SELECT D FROM dec WHERE ID = 6"));
        EXPECT_NE(std::string::npos, Export(file, "dec").find("\n1,102030405060.654321\n"));
        EXPECT_EQ("", Problems(file));
    }
}
