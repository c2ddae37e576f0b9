// Speed of the counting the window does on a large table: one COUNT(col)
// scan, and the field count pass (one COUNT(col) per column) over the
// 150000 rows of quarex_loc_S3SNDDAT in the large fixture, next to the time
// mdb-export needs to dump the same table once, and the reader's own
// statements (the count pass plain, for one project and per object type, and a
// field's value list) side by side with SQLite running the same statements on
// an SQLite copy of the same rows. The fixture is unpacked to a temporary
// folder once per run, where the copy is made as well.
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
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const TableName = "quarex_loc_S3SNDDAT";

// The unpacked large fixture, removed at exit.
class LargeFixture {
public:
    LargeFixture() {
        FDir = fs::temp_directory_path() / ("schichtwart-bench-" + std::to_string(::getpid()));
        fs::create_directories(FDir);
        FFile = FDir / "quarex_large_v2003.mdb";
        bench::UnpackLargeFixture(FFile);
    }
    ~LargeFixture() {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    const fs::path& File() const { return FFile; }
    const fs::path& Dir() const { return FDir; }

private:
    fs::path FDir;
    fs::path FFile;
};

const LargeFixture& Fixture() {
    static LargeFixture fixture;
    return fixture;
}

// An in-memory SQLite connection with the large fixture attached.
struct Attached {
    sqlite3* Db = nullptr;
    std::unique_ptr<jet::SqlSession> Session;

    Attached() {
        if (sqlite3_open(":memory:", &Db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        Session = jet::SqlSession::Attach(Db, Fixture().File().string());
    }
    ~Attached() {
        Session.reset();
        sqlite3_close(Db);
    }

    long long Count(const std::string& column) const {
        const std::string sql = "SELECT COUNT(\"" + column + "\") FROM \"" + TableName + "\"";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(Db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(Db));
        long long count = -1;
        if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        if (count < 0) throw std::runtime_error("COUNT failed: " + sql);
        return count;
    }
};

using bench::Exec;

// The table and the object register copied into an SQLite file through the
// bridge, once per run: the same rows for SQLite to count.
const fs::path& SqliteCopy() {
    static const fs::path file = [] {
        const fs::path copy = Fixture().Dir() / "quarex_large.sqlite";
        Attached attached;
        Exec(attached.Db, "ATTACH '" + copy.string() + "' AS copy");
        for (const char* table : {TableName, "quarex_loc_locreg"})
            Exec(attached.Db, std::string("CREATE TABLE copy.") + table + " AS SELECT * FROM main." + table);
        Exec(attached.Db, "DETACH copy");
        return copy;
    }();
    return file;
}

// The statements of the reader's field count pass, one per field of the
// table: plain, for one project, or restricted to one object type through the
// register; and the value list of one field (distinct values with counts).
enum class Pass { Plain, Project, PerType, Values };

std::vector<std::string> Statements(Pass pass) {
    static const std::vector<std::string> columns = Attached().Session->ColumnNames(TableName);
    if (pass == Pass::Values)
        return {"SELECT quarex_loc_S3SNDDAT.PETRO as field_cont,COUNT(quarex_loc_S3SNDDAT.PETRO) as contcount FROM "
                "quarex_loc_S3SNDDAT\nGROUP BY quarex_loc_S3SNDDAT.PETRO\nORDER BY COUNT(quarex_loc_S3SNDDAT.PETRO)"};
    std::vector<std::string> statements;
    for (const auto& field : columns) {
        if (pass == Pass::PerType)
            statements.push_back("SELECT Count(QUAREX_LOC_S3SNDDAT." + field + ") FROM QUAREX_LOC_S3SNDDAT\n"
                                 "INNER JOIN QUAREX_LOC_LOCREG ON (QUAREX_LOC_S3SNDDAT.LOCID = QUAREX_LOC_LOCREG.LOCID) "
                                 "AND (QUAREX_LOC_S3SNDDAT.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)\n"
                                 "WHERE QUAREX_LOC_S3SNDDAT." + field + " is not NULL AND Loctype='ABDBSEP3'");
        else
            statements.push_back(std::string("SELECT COUNT(") + field + ") FROM " + TableName + " WHERE " + field +
                                 " IS NOT NULL" + (pass == Pass::Project ? " AND prj_id='P1'" : ""));
    }
    return statements;
}

// A connection to the SQLite copy.
struct SqliteConnection {
    sqlite3* Db = nullptr;
    SqliteConnection() {
        if (sqlite3_open_v2(SqliteCopy().c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the SQLite copy");
    }
    ~SqliteConnection() { sqlite3_close(Db); }
};

// Steps every statement to its end; the sum of the first column of all rows.
long long RunAll(sqlite3* db, const std::vector<std::string>& statements) {
    long long total = 0;
    for (const auto& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            total += sqlite3_column_int64(statement, sqlite3_column_count(statement) - 1);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    return total;
}

// The pass on a freshly attached file (as on the first click on a table) and
// again in the same session; SQLite on a fresh and on a kept connection.
// Attaching and opening are not timed. "filled" is the sum of the counts, equal
// on both sides.
template <typename Connection>
void CountPass(benchmark::State& state, Pass pass, bool fresh) {
    const auto statements = Statements(pass);
    auto connection = std::make_unique<Connection>();
    long long filled = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            connection = std::make_unique<Connection>();
            state.ResumeTiming();
        }
        filled = RunAll(connection->Db, statements);
    }
    state.counters["filled"] = double(filled);
}

void BM_CountPass_Access_NewSession(benchmark::State& state) { CountPass<Attached>(state, Pass::Plain, true); }
void BM_CountPass_Access_SameSession(benchmark::State& state) { CountPass<Attached>(state, Pass::Plain, false); }
void BM_CountPass_SQLite_NewConnection(benchmark::State& state) { CountPass<SqliteConnection>(state, Pass::Plain, true); }
void BM_CountPass_SQLite_SameConnection(benchmark::State& state) { CountPass<SqliteConnection>(state, Pass::Plain, false); }
void BM_CountPassProject_Access(benchmark::State& state) { CountPass<Attached>(state, Pass::Project, false); }
void BM_CountPassProject_SQLite(benchmark::State& state) { CountPass<SqliteConnection>(state, Pass::Project, false); }
void BM_CountPassPerType_Access(benchmark::State& state) { CountPass<Attached>(state, Pass::PerType, false); }
void BM_CountPassPerType_SQLite(benchmark::State& state) { CountPass<SqliteConnection>(state, Pass::PerType, false); }
void BM_Values_Access(benchmark::State& state) { CountPass<Attached>(state, Pass::Values, false); }
void BM_Values_SQLite(benchmark::State& state) { CountPass<SqliteConnection>(state, Pass::Values, false); }

// One full COUNT(col) scan, session kept open between iterations.
void CountOneColumn(benchmark::State& state, const std::string& column) {
    Attached attached;
    for (auto _ : state) benchmark::DoNotOptimize(attached.Count(column));
    state.counters["rows"] = double(attached.Count("RECID"));
}

void BM_CountDouble(benchmark::State& state) { CountOneColumn(state, "TEUFE"); }
void BM_CountText(benchmark::State& state) { CountOneColumn(state, "PETRO"); }
void BM_CountMemo(benchmark::State& state) { CountOneColumn(state, "BEMERKUNG"); }

// The field count pass: one COUNT(col) per column of the table.
void BM_FieldCountPass(benchmark::State& state) {
    Attached attached;
    const std::vector<std::string> columns = attached.Session->ColumnNames(TableName);
    for (auto _ : state)
        for (const auto& column : columns) benchmark::DoNotOptimize(attached.Count(column));
    state.counters["columns"] = double(columns.size());
}

// The same pass including opening the file and attaching it.
void BM_FieldCountPassWithAttach(benchmark::State& state) {
    for (auto _ : state) {
        Attached attached;
        for (const auto& column : attached.Session->ColumnNames(TableName))
            benchmark::DoNotOptimize(attached.Count(column));
    }
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// mdb-export dumping the table once, to /dev/null. Its processor time is that
// of a child process, so it is reported as the counter child_cpu_ms (per
// iteration) to compare with the CPU column of the other benchmarks.
void BM_MdbExportDump(benchmark::State& state) {
    const std::string command = "mdb-export '" + Fixture().File().string() + "' " + TableName + " > /dev/null";
    const double before = ChildrenCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("mdb-export failed");
    state.counters["child_cpu_ms"] =
        benchmark::Counter((ChildrenCpuSeconds() - before) * 1000.0 / double(state.iterations()));
}

}  // namespace

BENCHMARK(BM_CountDouble)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountMemo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FieldCountPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FieldCountPassWithAttach)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPass_Access_NewSession)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPass_SQLite_NewConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPass_Access_SameSession)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPass_SQLite_SameConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPassProject_Access)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPassProject_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPassPerType_Access)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPassPerType_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Values_Access)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Values_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MdbExportDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
