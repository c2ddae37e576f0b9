// Writes under fault: an UPDATE, a DELETE, a column DROP, an UPDATE that
// adds pages to the file (rows moving onto new data pages, a long memo on new
// long-value pages), an INSERT, CREATE TABLE (also in an Access 97 file), DROP
// TABLE and a transaction of several statements are each killed after every
// possible number of page writes (the child process ends with _exit from the
// page-written hook, so nothing is cleaned up, as after a crash). After recovery the file equals either the state before or the state
// after the statement, and the consistency checker finds nothing.
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/RowWriter.h"
#include "jet/SpaceCheck.h"
#include "jet/TableDefWriter.h"
#include "jet/TableReader.h"
#include "jet/Verify.h"
#include "jet/WriteTransaction.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first user table with a text column outside every index, and that column.
struct Target {
    std::string Table;
    std::string Column;
    int Position = -1;
};

Target FindTarget(jet::Database& db) {
    for (const std::string& name : db.TableNames()) {
        auto def = db.Table(name);
        if (db.CountRows(name) == 0 || def->Columns.size() < 2) continue;
        for (const jet::ColumnDef& column : def->Columns) {
            if (column.Type() != jet::ColumnType::Text) continue;
            const bool indexed = std::any_of(def->Indexes.begin(), def->Indexes.end(), [&](const jet::IndexDef& index) {
                return std::any_of(index.Columns.begin(), index.Columns.end(),
                                   [&](const jet::IndexColumn& c) { return c.ColumnPosition == column.Position; });
            });
            if (!indexed) return {name, column.Name, column.Position};
        }
    }
    return {};
}

// Findings of the page bookkeeping check, one per line.
std::string SpaceProblems(const fs::path& file) {
    auto db = jet::Database::Open(file.string(), true);
    std::string all;
    for (const auto& p : jet::CheckPageSpace(*db)) all += p + "\n";
    return all;
}

using Statement = std::function<void(jet::WriteTransaction&, jet::Database&, const Target&)>;

void UpdateFirstRow(jet::WriteTransaction& tx, jet::Database& db, const Target& target) {
    auto reader = db.OpenReader(target.Table, {});
    ASSERT_TRUE(reader->Next());
    jet::UpdateRow(tx, *db.Table(target.Table), reader->Location(),
                   {{target.Position, jet::Value::Text("geändert nach Absturz; Prüfung")}});
}

void DeleteFirstRow(jet::WriteTransaction& tx, jet::Database& db, const Target& target) {
    auto reader = db.OpenReader(target.Table, {});
    ASSERT_TRUE(reader->Next());
    jet::DeleteRow(tx, *db.Table(target.Table), reader->Location());
}

// Rows that grow out of their pages and a memo chained over several pages:
// the file gets new pages, the usage maps new bits.
void GrowIntoNewPages(jet::WriteTransaction& tx, jet::Database& db, const Target&) {
    const std::string table = "quarex_loc_S3SNDDAT";
    auto def = db.Table(table);
    const int petro = def->ColumnPosition("PETRO"), memo = def->ColumnPosition("BEMERKUNG");
    ASSERT_GE(petro, 0);
    ASSERT_GE(memo, 0);
    std::string text, longText;
    while (text.size() < 240) text += "Ton, schluffig, grau; ";
    text.resize(240);
    while (longText.size() < 9000) longText += "Kernverlust bei 12,5 m; Spülung grün. ";
    auto reader = db.OpenReader(table, {});
    for (int i = 0; i < 60 && reader->Next(); ++i) {
        std::map<int, jet::Value> changes{{petro, jet::Value::Text(text)}};
        if (i == 0) changes[memo] = jet::Value::Text(longText);
        jet::UpdateRow(tx, *def, reader->Location(), changes);
    }
}

void DropColumn(jet::WriteTransaction& tx, jet::Database& db, const Target& target) {
    jet::DropColumns(tx, target.Table, {target.Column});
}

// Rows into a table with several indexes, one with a long memo.
void InsertRows(jet::WriteTransaction& tx, jet::Database& db, const Target&) {
    auto def = db.Table("quarex_sys_locstrs");
    std::string longText;
    while (longText.size() < 3000) longText += "eingefügt vor dem Absturz; ";
    for (int i = 0; i < 40; ++i) {
        std::map<int, jet::Value> row;
        for (const jet::ColumnDef& c : def->Columns)
            if (c.Type() == jet::ColumnType::Text)
                row[c.Position] = jet::Value::Text(("N" + std::to_string(i) + c.Name).substr(0, size_t(c.Length / 2)));
            else if (c.Type() == jet::ColumnType::Long || c.Type() == jet::ColumnType::Integer)
                row[c.Position] = jet::Value::Integer(i);
            else if (c.Type() == jet::ColumnType::Memo)
                row[c.Position] = jet::Value::Text(longText);
        jet::InsertRow(tx, *def, row);
    }
}

jet::ColumnSpec Column(const char* name, const char* type, int size = -1) {
    jet::ColumnSpec wanted;
    wanted.Name = name;
    wanted.TypeName = type;
    wanted.Size = size;
    return wanted;
}

void CreateNewTable(jet::WriteTransaction& tx, jet::Database&, const Target&) {
    jet::IndexSpec primary;
    primary.Name = "PrimaryKey";
    primary.Primary = primary.Unique = primary.DisallowNull = true;
    primary.Columns.push_back({"IDENT", true});
    jet::CreateTable(tx, "Ergebnis",
                     {Column("IDENT", "INTEGER"), Column("Ergebnis", "VARCHAR", 255), Column("Notiz", "MEMO")}, {primary});
}

void DropWholeTable(jet::WriteTransaction& tx, jet::Database&, const Target&) {
    jet::DropTable(tx, "quarex_loc_PGSTAMM");
}

// Several statements in one transaction: a new table with rows, an index on a
// filled table, a dropped column and a dropped table.
void SeveralStatements(jet::WriteTransaction& tx, jet::Database& db, const Target& target) {
    tx.ShareWithReaders();
    tx.BeginStatement();
    CreateNewTable(tx, db, target);
    tx.EndStatement();
    db.Reload();
    auto def = db.Table("Ergebnis");
    for (int i = 1; i <= 30; ++i) {
        tx.BeginStatement();
        jet::InsertRow(tx, *def, {{0, jet::Value::Integer(i)}, {1, jet::Value::Text("Zeile " + std::to_string(i))}});
        tx.EndStatement();
    }
    jet::IndexSpec index;
    index.Name = "nach_tiefe";
    index.Columns.push_back({"TEUFE", false});
    jet::CreateIndex(tx, "quarex_loc_S3SNDDAT", index);
    db.Reload();
    jet::DropColumns(tx, target.Table, {target.Column});
    db.Reload();
    DropWholeTable(tx, db, target);
}

// Runs the statement on the file; hook as given. Returns the pages written.
size_t RunStatement(const fs::path& file, const Statement& statement, const Target& target, const jet::PageWrittenHook& hook) {
    auto db = jet::Database::Open(file.string(), false);
    jet::WriteTransaction tx(*db);
    statement(tx, *db, target);
    size_t written = 0;
    tx.Commit([&](size_t count) {
        written = count;
        if (hook) hook(count);
    });
    return written;
}

// Runs the statement on copies of the source, killed after each of its page
// writes in turn: after recovery the copy equals the source or the complete
// result, and both checkers find nothing.
void CheckKilledAfterEveryPageWrite(const fs::path& source, const std::string& name, const Statement& run,
                                    const Target& target) {
    SCOPED_TRACE(name + " on " + source.filename().string());
    const std::vector<uint8_t> before = Bytes(source);
    const std::string extension = source.extension().string();
    testsupport::TempDir dir;
    // The state after the statement, and how many pages it writes.
    const fs::path done = dir.Copy(source, "after" + extension);
    size_t pages = 0;
    ASSERT_NO_THROW(pages = RunStatement(done, run, target, {}));
    ASSERT_GT(pages, 0u);
    const std::vector<uint8_t> after = Bytes(done);
    ASSERT_FALSE(after == before);
    if (name.find("adding") != std::string::npos) {
        EXPECT_GT(after.size(), before.size()) << "the statement should have added pages";
    }
    EXPECT_EQ("", SpaceProblems(done));
    EXPECT_TRUE(jet::VerifyDatabase(done.string()).Ok());

    for (size_t killAt = 1; killAt <= pages; ++killAt) {
        SCOPED_TRACE("killed after page write " + std::to_string(killAt) + " of " + std::to_string(pages));
        const fs::path file = dir.Copy(source, "crash " + std::to_string(killAt) + extension);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                RunStatement(file, run, target, [killAt](size_t written) {
                    if (written == killAt) ::_exit(0);
                });
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(3);  // the hook should have ended the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        ASSERT_NO_THROW(jet::RecoverJournal(file.string()));
        EXPECT_FALSE(fs::exists(jet::JournalPath(file.string())));
        const std::vector<uint8_t> now = Bytes(file);
        EXPECT_TRUE(now == before || now == after);
        const jet::VerifyReport report = jet::VerifyDatabase(file.string());
        EXPECT_TRUE(report.Ok()) << (report.Problems.empty() ? "" : report.Problems.front());
        EXPECT_EQ("", SpaceProblems(file));
    }
}

}  // namespace

TEST(RobustnessWriteFaultTest, KilledAfterEveryPageWriteLeavesBeforeOrAfter) {
    const struct {
        const char* Name;
        Statement Run;
    } statements[] = {
        {"UPDATE", UpdateFirstRow},
        {"DELETE", DeleteFirstRow},
        {"DROP COLUMN", DropColumn},
        {"UPDATE adding pages", GrowIntoNewPages},
        {"INSERT", InsertRows},
        {"CREATE TABLE", CreateNewTable},
        {"DROP TABLE", DropWholeTable},
        {"transaction of several statements", SeveralStatements},
    };
    const fs::path source = testsupport::SharedFile("fixtures/quarex_demo_v2007.accdb");
    Target target;
    {
        auto db = jet::Database::Open(source.string(), true);
        target = FindTarget(*db);
    }
    ASSERT_FALSE(target.Table.empty()) << "no table with an unindexed text column";
    for (const auto& statement : statements)
        CheckKilledAfterEveryPageWrite(source, std::string(statement.Name) + " on " + target.Table + "." + target.Column,
                                       statement.Run, target);
}

// The same for a new table in an Access 97 (Jet 3) file.
TEST(RobustnessWriteFaultTest, Access97CreateTableKilledAfterEveryPageWrite) {
    CheckKilledAfterEveryPageWrite(testsupport::SharedFile("jet-samples/testV1997.mdb"), "CREATE TABLE", CreateNewTable, {});
}
