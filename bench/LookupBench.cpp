// Finding one row by its primary key, and counting the rows of one key, in a
// table of 25,000 and of 250,000 rows (the argument), through the Access
// engine and in SQLite holding the same table, with "SELECT 1" on each as the
// floor: a lookup that descends the index costs about the same at both sizes.
// Making the tables is not timed.
#include "jet/sql/SqlBridge.h"

#include "BenchSql.h"
#include "LargeFixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::Exec;

const fs::path& Folder() { return bench::RunFolder("schichtwart-lookup-bench"); }

std::string Rows(long n) {
    return "INSERT INTO t (id, grp, name) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
           std::to_string(n) + ") SELECT x, x % 1000, 'Name ' || x FROM c";
}

// One table t (id primary key, grp indexed) of n rows on each side, made once per size.
struct Side {
    sqlite3* Db = nullptr;
    std::unique_ptr<jet::SqlSession> Session;
    ~Side() {
        Session.reset();
        sqlite3_close(Db);
    }
    void Run(const std::string& sql) {
        long long affected = 0;
        if (!Session || !Session->TryExecuteNative(sql, &affected)) Exec(Db, sql);
    }
};

Side& Access(long n) {
    static std::map<long, std::unique_ptr<Side>> sides;
    auto& side = sides[n];
    if (!side) {
        side = std::make_unique<Side>();
        const fs::path file = Folder() / ("lookup" + std::to_string(n) + ".mdb");
        fs::copy_file(bench::SharedDir() / "fixtures" / "quarex_demo_v2000.mdb", file,
                      fs::copy_options::overwrite_existing);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        if (sqlite3_open(":memory:", &side->Db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        jet::AttachOptions options;
        options.readOnly = false;
        options.fileOnly = true;
        side->Session = jet::SqlSession::Attach(side->Db, file.string(), options);
        side->Run("CREATE TABLE t (id LONG NOT NULL PRIMARY KEY, grp LONG, name TEXT(50))");
        side->Run("CREATE INDEX t_grp ON t (grp)");
        side->Run(Rows(n));
    }
    return *side;
}

Side& Sqlite(long n) {
    static std::map<long, std::unique_ptr<Side>> sides;
    auto& side = sides[n];
    if (!side) {
        side = std::make_unique<Side>();
        const fs::path file = Folder() / ("lookup" + std::to_string(n) + ".sqlite");
        if (sqlite3_open(file.c_str(), &side->Db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        side->Run("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, grp INTEGER, name TEXT)");
        side->Run("CREATE INDEX t_grp ON t (grp)");
        side->Run(Rows(n));
    }
    return *side;
}

// Prepares, binds a key and steps through the result, as a statement from the data layer runs.
void Query(benchmark::State& state, Side& side, const char* sql) {
    const long n = state.range(0);
    long key = 1;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(side.Db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(side.Db));
        if (sqlite3_bind_parameter_count(statement) > 0) sqlite3_bind_int64(statement, 1, key);
        while (sqlite3_step(statement) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        key = key * 7919 % n + 1;
    }
}

void BM_SelectOne_Access(benchmark::State& s) { Query(s, Access(s.range(0)), "SELECT 1"); }
void BM_SelectOne_SQLite(benchmark::State& s) { Query(s, Sqlite(s.range(0)), "SELECT 1"); }
void BM_PrimaryKeyLookup_Access(benchmark::State& s) { Query(s, Access(s.range(0)), "SELECT name FROM t WHERE id = ?"); }
void BM_PrimaryKeyLookup_SQLite(benchmark::State& s) { Query(s, Sqlite(s.range(0)), "SELECT name FROM t WHERE id = ?"); }
void BM_CountOfIndexedValue_Access(benchmark::State& s) {
    Query(s, Access(s.range(0)), "SELECT COUNT(*) FROM t WHERE grp = ? % 1000");
}
void BM_CountOfIndexedValue_SQLite(benchmark::State& s) {
    Query(s, Sqlite(s.range(0)), "SELECT COUNT(*) FROM t WHERE grp = ? % 1000");
}

}  // namespace

BENCHMARK(BM_SelectOne_Access)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectOne_SQLite)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimaryKeyLookup_Access)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimaryKeyLookup_SQLite)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountOfIndexedValue_Access)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountOfIndexedValue_SQLite)->Arg(25000)->Arg(250000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
