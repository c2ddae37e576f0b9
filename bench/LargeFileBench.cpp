// Speed and peak memory of the reader on a large generated Access file: open,
// object types, tables and the field count pass of quarex_loc_S3SNDDAT, as
// the command-line tool runs them through TQuarexDB. The file is made once
// from the large fixture by INSERT ... SELECT in one engine transaction until
// the table holds SW_BENCH_ROWS rows (default 2,000,000, about 0.5 GB), and kept
// in the build folder so later runs reuse it.
#include "analyser/SEP3Korrektur.h"
#include "jet/Journal.h"
#include "jet/sql/SqlBridge.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/QuarexDB.h"

#include <QCoreApplication>
#include <QString>

#include "LargeFixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const TableName = "quarex_loc_S3SNDDAT";

long long WantedRows() {
    const char* env = std::getenv("SW_BENCH_ROWS");
    return env && *env ? std::atoll(env) : 2000000LL;
}

void Exec(sqlite3* db, jet::SqlSession& session, const std::string& sql) {
    long long affected = 0;
    if (session.TryExecuteNative(sql, &affected)) return;
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + text);
    }
}

long long RowCount(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM \"") + TableName + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_step(statement);
    const long long count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// Grows the table by copying its own rows until it holds `rows`, all in one
// transaction committed at the end.
void Grow(const fs::path& file, long long rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
    {
        jet::AttachOptions options;
        options.readOnly = false;
        auto session = jet::SqlSession::Attach(db, file.string(), options);
        Exec(db, *session, "BEGIN");
        // LOCID is shifted past the largest one so the primary key stays unique.
        for (long long have = RowCount(db); have < rows; have = RowCount(db)) {
            if (have == 0) throw std::runtime_error(std::string("no rows to copy in ") + TableName);
            const long long step = std::min(have, rows - have);
            const std::string table = std::string("\"") + TableName + "\"";
            Exec(db, *session,
                 "INSERT INTO " + table +
                     " SELECT PRJ_ID, LOCID + (SELECT MAX(LOCID) + 1 FROM " + table +
                     "), RECID, TEUFE, PETRO, STRAT, FARBE, GENESE, ZUSATZ, BEMERKUNG, QUAREXGUID FROM " + table +
                     " LIMIT " + std::to_string(step));
        }
        Exec(db, *session, "COMMIT");
    }
    sqlite3_close(db);
}

// The generated file, made on first use and reused by later runs.
const fs::path& LargeFile() {
    static const fs::path file = [] {
        const long long rows = WantedRows();
        const fs::path target = fs::path(SW_BENCH_CACHE_DIR) / ("quarex_large_" + std::to_string(rows) + ".mdb");
        if (fs::exists(target)) return target;
        const fs::path partial = fs::path(target).replace_extension(".part.mdb");
        bench::UnpackLargeFixture(partial);
        const auto start = std::chrono::steady_clock::now();
        // In a child process, so the pending transaction's memory does not
        // count towards the peak memory the benchmarks report.
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                Grow(partial, rows);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("cannot generate " + target.string());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::rename(partial, target);
        std::fprintf(stderr, "generated %s (%lld rows, %.0f MB) in %.1f s\n", target.c_str(), rows,
                     fs::file_size(target) / 1e6, seconds);
        return target;
    }();
    return file;
}

// A line of /proc/self/status in MB ("RssAnon", "RssFile"): memory of the
// process itself versus pages of mapped files.
double StatusMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    return 0;
}

double PeakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Open, object types, the tables of ABDBSEP3 and the count pass of S3SNDDAT,
// each run with a fresh reader (a fresh engine session), as `schichtwart-cli
// fields FILE ABDBSEP3 S3SNDDAT` does.
void BM_LargeFile_OpenTypesTablesCountPass(benchmark::State& state) {
    const fs::path& file = LargeFile();
    const QString connect =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\";Persist Security Info=False;Mode=Read")
            .arg(QString::fromStdString(file.string()));
    double anon = 0;    // largest memory of the process itself with the reader open
    double mapped = 0;  // largest resident pages of mapped files
    for (auto _ : state) {
        TQuarexDB reader;
        reader.OpenDB(connect, QString());
        reader.GetLocTypes();
        auto* type = static_cast<TQX_Objekttyp*>(
            reader.Objekttypen()->FindByPropertyValue(QStringLiteral("gen_desc"), QStringLiteral("ABDBSEP3")));
        if (!type) {
            state.SkipWithError("no object type ABDBSEP3");
            break;
        }
        const QString locType = type->ObjTyp();
        reader.GetLocTables(locType, false);
        reader.GetLocFelder(QStringLiteral("S3SNDDAT"), QStringLiteral("field_cnt"), false);
        reader.GetLocFelderCount(QStringLiteral("S3SNDDAT"), locType, false);
        anon = std::max(anon, StatusMB("RssAnon"));
        mapped = std::max(mapped, StatusMB("RssFile"));
    }
    state.counters["anon_MB"] = anon;
    state.counters["mapped_MB"] = mapped;
    state.counters["file_MB"] = fs::file_size(file) / 1e6;
    state.counters["rows"] = static_cast<double>(WantedRows());
    state.counters["peak_MB"] = PeakMemoryMB();
}

// The largest size the journal beside `file` reaches while it is watched.
class JournalWatch {
public:
    explicit JournalWatch(const fs::path& file)
        : FPath(jet::JournalPath(file.string())), FThread([this] {
              while (!FStop) {
                  struct stat info {};
                  if (::stat(FPath.c_str(), &info) == 0) FLargest = std::max<long long>(FLargest, info.st_size);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~JournalWatch() { Stop(); }
    long long Stop() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
        return FLargest;
    }

private:
    std::string FPath;
    std::atomic<bool> FStop{false};
    std::atomic<long long> FLargest{0};
    std::thread FThread;
};

// The SEP3 correction on a copy of the large file, as `schichtwart-cli fix`
// runs it: open for writing, object types, tables, check, correction (blocking
// indexes dropped first). Copying the file is not timed.
void BM_LargeFile_Correction(benchmark::State& state) {
    const fs::path& file = LargeFile();
    const fs::path copy = fs::path(file).replace_filename("correction_copy.mdb");
    const QString connect = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\";Persist Security Info=False")
                                .arg(QString::fromStdString(copy.string()));
    int level = 0;
    long long journal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        JournalWatch watch(copy);
        TQuarexDB reader;
        reader.OpenDB(connect, QString());
        reader.GetLocTypes();
        reader.GetLocTables(SEP3LocType, false);
        QStringList report;
        try {
            level = SEP3Check(&reader, SEP3LocType, report);
            SEP3Correct(&reader, level, {}, nullptr, true);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        journal = std::max(journal, watch.Stop());
    }
    std::error_code ignored;
    fs::remove(copy, ignored);
    state.counters["level"] = level;
    state.counters["journal_MB"] = journal / 1e6;
    state.counters["file_MB"] = fs::file_size(file) / 1e6;
    state.counters["peak_MB"] = PeakMemoryMB();
}

}  // namespace

BENCHMARK(BM_LargeFile_OpenTypesTablesCountPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeFile_Correction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
