// Running a statement on a SQLite connection in the benchmarks: the error of
// SQLite (or of the Access engine behind a virtual table) becomes an exception
// naming the statement.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bench {

inline void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "error";
        sqlite3_free(message);
        throw std::runtime_error(sql + ": " + text);
    }
}

// A fresh folder for one run of a benchmark program, removed at exit.
inline const std::filesystem::path& RunFolder(const std::string& name) {
    static const struct Dir {
        std::filesystem::path Path;
        explicit Dir(const std::string& prefix)
            : Path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(Path);
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    } dir(name);
    return dir.Path;
}

}  // namespace bench
