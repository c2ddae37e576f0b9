// Speed of inserting rows into an indexed table in one transaction: 100,000
// rows (SW_BENCH_INSERT_ROWS) into a new table with a primary key and a second
// index, made in a copy of the small Access demo file through the SQLite
// bridge, next to SQLite doing the same with the same table and indexes in a
// new file. Two forms: one INSERT ... SELECT, and one prepared INSERT per row
// between BEGIN and COMMIT. Then the doubling a generator does: a table grown
// to 2^k times its first rows by INSERT INTO t SELECT ... FROM t, in one
// transaction. Making the copy and the table is not timed; COMMIT is.
#include "jet/sql/SqlBridge.h"

#include "BenchSql.h"
#include "LargeFixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long Rows() {
    const char* env = std::getenv("SW_BENCH_INSERT_ROWS");
    return env && *env ? std::atol(env) : 100000;
}

using bench::Exec;

long long CountRows(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t", -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    long long count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// The same table and indexes on both sides (Access names its types, SQLite takes them as they are).
const char* const CreateTable = "CREATE TABLE t (id LONG NOT NULL PRIMARY KEY, name TEXT(50), val DOUBLE)";
const char* const CreateIndex = "CREATE INDEX t_name ON t (name)";
// Rows 1..n; the names are spread over the key range so the second index is filled out of order.
std::string GeneratedRows(long n) {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) +
           ") SELECT x, 'Name ' || (x * 7919 % 100003), x * 0.5 FROM c";
}

// A fresh folder per run, removed at exit.
const fs::path& Folder() { return bench::RunFolder("schichtwart-insert-bench"); }

// One side of the comparison: a connection whose "t" is to be filled.
class Target {
public:
    virtual ~Target() = default;
    virtual sqlite3* Db() const = 0;
    // Runs a statement as the data layer would (the engine's own statements first on Access).
    virtual void Run(const std::string& sql) { Exec(Db(), sql); }
};

// A copy of the small Access demo file with the new table, attached for writing.
class AccessTarget : public Target {
public:
    AccessTarget() {
        const fs::path file = Folder() / "insert.mdb";
        fs::copy_file(bench::SharedDir() / "fixtures" / "quarex_demo_v2000.mdb", file,
                      fs::copy_options::overwrite_existing);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        jet::AttachOptions options;
        options.readOnly = false;
        options.fileOnly = true;
        FSession = jet::SqlSession::Attach(FDb, file.string(), options);
        Run(CreateTable);
        Run(CreateIndex);
    }
    ~AccessTarget() override {
        FSession.reset();
        sqlite3_close(FDb);
    }
    sqlite3* Db() const override { return FDb; }
    void Run(const std::string& sql) override {
        long long affected = 0;
        if (!FSession->TryExecuteNative(sql, &affected)) Exec(FDb, sql);
    }

private:
    sqlite3* FDb = nullptr;
    std::unique_ptr<jet::SqlSession> FSession;
};

// A new SQLite file with the same table and indexes (journal and sync as SQLite's defaults).
class SqliteTarget : public Target {
public:
    SqliteTarget() {
        const fs::path file = Folder() / "insert.sqlite";
        fs::remove(file);
        if (sqlite3_open(file.c_str(), &FDb) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        Run(CreateTable);
        Run(CreateIndex);
    }
    ~SqliteTarget() override { sqlite3_close(FDb); }
    sqlite3* Db() const override { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

enum class Form { InsertSelect, PreparedPerRow, Doubling };

template <typename T>
void Insert(benchmark::State& state, Form form) {
    const long rows = Rows();
    long long stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<T>();
        state.ResumeTiming();
        switch (form) {
        case Form::InsertSelect:
            target->Run("INSERT INTO t (id, name, val) " + GeneratedRows(rows));
            break;
        case Form::PreparedPerRow: {
            target->Run("BEGIN");
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(target->Db(), "INSERT INTO t (id, name, val) VALUES (?, ?, ?)", -1, &statement,
                                   nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(target->Db()));
            for (long i = 1; i <= rows; ++i) {
                const std::string name = "Name " + std::to_string(i * 7919 % 100003);
                sqlite3_bind_int64(statement, 1, i);
                sqlite3_bind_text(statement, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(statement, 3, double(i) * 0.5);
                if (sqlite3_step(statement) != SQLITE_DONE) {
                    const std::string error = sqlite3_errmsg(target->Db());
                    sqlite3_finalize(statement);
                    throw std::runtime_error(error);
                }
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
            target->Run("COMMIT");
            break;
        }
        case Form::Doubling: {
            // 1,000 rows, doubled until the table holds at least `rows`.
            target->Run("BEGIN");
            target->Run("INSERT INTO t (id, name, val) " + GeneratedRows(1000));
            for (long have = 1000; have < rows; have *= 2)
                target->Run("INSERT INTO t (id, name, val) SELECT id + " + std::to_string(have) +
                            ", 'Name ' || ((id + " + std::to_string(have) + ") * 7919 % 100003), val FROM t");
            target->Run("COMMIT");
            break;
        }
        }
        state.PauseTiming();
        stored = CountRows(target->Db());
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(stored);
    state.counters["rows_per_s"] = benchmark::Counter(double(stored) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_InsertSelect_Access(benchmark::State& state) { Insert<AccessTarget>(state, Form::InsertSelect); }
void BM_InsertSelect_SQLite(benchmark::State& state) { Insert<SqliteTarget>(state, Form::InsertSelect); }
void BM_InsertPerRow_Access(benchmark::State& state) { Insert<AccessTarget>(state, Form::PreparedPerRow); }
void BM_InsertPerRow_SQLite(benchmark::State& state) { Insert<SqliteTarget>(state, Form::PreparedPerRow); }
void BM_InsertDoubling_Access(benchmark::State& state) { Insert<AccessTarget>(state, Form::Doubling); }
void BM_InsertDoubling_SQLite(benchmark::State& state) { Insert<SqliteTarget>(state, Form::Doubling); }

}  // namespace

BENCHMARK(BM_InsertSelect_Access)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InsertSelect_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InsertPerRow_Access)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InsertPerRow_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InsertDoubling_Access)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InsertDoubling_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
