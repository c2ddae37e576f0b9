// Helpers for the tests that write Access files through the SQL bridge:
// mdbtools as the outside reader, the consistency checkers, and a SQLite
// session with the file attached for writing.
#pragma once

#include "jet/Database.h"
#include "jet/SpaceCheck.h"
#include "jet/sql/SqlBridge.h"
#include "jet/Verify.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace writetest {

namespace fs = std::filesystem;

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

inline std::string Export(const fs::path& file, const std::string& table) {
    return Shell("mdb-export '" + file.string() + "' '" + table + "' 2>&1");
}

inline std::string Lower(std::string text) {
    for (auto& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The CREATE TABLE block of one table in mdb-schema's output, lower case.
inline std::string SchemaOf(const fs::path& file, const std::string& table) {
    std::string schema = Lower(Shell("mdb-schema '" + file.string() + "' 2>&1"));
    size_t at = schema.find("create table [" + Lower(table) + "]");
    if (at == std::string::npos) return "missing table " + table + " in:\n" + schema;
    return schema.substr(at, schema.find(");", at) - at);
}

inline std::vector<uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Findings of the consistency checker and of the page bookkeeping check, one per line.
inline std::string Problems(const fs::path& file) {
    auto report = jet::VerifyDatabase(file.string());
    std::string all;
    for (const auto& p : report.Problems) all += p + "\n";
    for (const auto& w : report.Warnings) all += "warning: " + w + "\n";  // the engine's writes leave none
    auto db = jet::Database::Open(file.string(), true);
    for (const auto& p : jet::CheckPageSpace(*db)) all += p + "\n";
    return all;
}

// A SQLite connection with the Access file attached for writing.
class Session {
public:
    explicit Session(const fs::path& file, bool readOnly = false, int busyTimeoutMs = 5000) {
        if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        jet::AttachOptions options;
        options.readOnly = readOnly;
        options.busyTimeoutMs = busyTimeoutMs;
        options.fileOnly = true;  // as the access layer attaches
        try {
            FSession = jet::SqlSession::Attach(FDb, file.string(), options);
        } catch (...) {
            sqlite3_close(FDb);  // no destructor runs for a constructor that throws
            throw;
        }
    }
    ~Session() {
        FSession.reset();
        sqlite3_close(FDb);
    }
    // Empty on success, else the error text; native first, as the access layer does.
    std::string Execute(const std::string& sql) {
        try {
            long long affected = 0;
            if (FSession->TryExecuteNative(sql, &affected)) return {};
        } catch (const std::exception& e) {
            return e.what();
        }
        char* message = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : "error";
        sqlite3_free(message);
        return text;
    }
    int Changes() { return sqlite3_changes(FDb); }
    sqlite3* Handle() { return FDb; }
    // The first column of every row of a query, joined by "|" ("error: ..." when it fails).
    std::string Values(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(FDb);
        std::string out;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!out.empty()) out += "|";
            const unsigned char* text = sqlite3_column_text(statement, 0);
            out += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return out;
    }
    sqlite3* Db() { return FDb; }

private:
    sqlite3* FDb = nullptr;
    std::unique_ptr<jet::SqlSession> FSession;
};

inline std::vector<std::string> Tables(const fs::path& file) {
    std::vector<std::string> names;
    std::istringstream in(Shell("mdb-tables -1 '" + file.string() + "'"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// What a column definition says, as the engine reads it back.
inline std::string Describe(const jet::ColumnDef& c) {
    return c.Name + " type " + std::to_string(int(c.TypeCode)) + " number " + std::to_string(c.Number) + " var " +
           std::to_string(c.IsFixed() ? -1 : c.VarIndex) + " offset " +
           std::to_string(c.IsFixed() ? c.FixedOffset : -1) + " length " + std::to_string(c.Length) + " flags " +
           std::to_string(int(c.Flags)) + " sort " + std::to_string(c.SortOrder) + "/" +
           std::to_string(int(c.SortOrderVersion));
}

inline std::string Describe(const jet::IndexDef& index) {
    std::string text = index.Name + " flags " + std::to_string(int(index.Flags)) + (index.Primary ? " primary" : "") +
                       (index.Unique ? " unique" : "") + " on";
    for (const auto& c : index.Columns) text += " " + c.ColumnName + (c.Ascending ? "" : " desc");
    return text;
}

inline uint32_t PageCount(const fs::path& file) { return uint32_t(fs::file_size(file) / 4096); }

}  // namespace writetest
