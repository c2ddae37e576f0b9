// The name rules and the plain statement runner the units of the bridge share
// (see SqlSessionState.h).
#include "jet/sql/SqlSessionState.h"

#include <sqlite3.h>

namespace jet::bridge {

std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Fold(a) == Fold(b);
}

std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return text.empty() ? "unknown SQLite error" : text;
}

}  // namespace jet::bridge
