// Running a statement on a SQLite connection in the benchmarks: the error of
// SQLite (or of the Access engine behind a virtual table) becomes an exception
// naming the statement.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace bench {

inline void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "error";
        sqlite3_free(message);
        throw std::runtime_error(sql + ": " + text);
    }
}

}  // namespace bench
