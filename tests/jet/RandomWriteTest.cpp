// Randomized differential write test: random UPDATE, DELETE and DROP COLUMN
// statements, made from the current rows, run on a copy of an Access file and
// on an SQLite model of its tables that knows Access's rules (key and required
// columns, text lengths, real dates, case-blind unique indexes). After every
// few statements the file is read back (consistency checker, mdbtools, the
// engine) and compared with the model; a refusal must leave the file byte for
// byte. A divergence is minimised and printed as a reproducer.
// Short by default; SW_RANDOM_WRITES=<statements> and SW_RANDOM_SEED=<n> run longer.
#include "jet/Database.h"
#include "jet/sql/SqlBridge.h"
#include "jet/TableDef.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

struct Statement {
    std::string Sql;
    bool Refused = false;  // Access refuses it whatever the rows hold (value rules)
};

// Rows of a query as text lines ("|" between fields, NULL as \N), in the query's order.
std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i) line += "|";
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                line += "\\N";
            } else if (sqlite3_column_type(stmt, i) == SQLITE_FLOAT) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(stmt, i));
                line += buffer;
            } else {
                line += reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            }
        }
        rows.push_back(line);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The model's SQLite database.
class ModelDb {
public:
    ModelDb() { sqlite3_open(":memory:", &FDb); }
    ~ModelDb() { sqlite3_close(FDb); }
    std::string Execute(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : "error";
        sqlite3_free(message);
        return text;
    }
    std::vector<std::string> Rows(const std::string& sql) { return ::Rows(FDb, sql); }
    sqlite3* Db() { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

const std::vector<std::string> Tables = {"quarex_loc_S3SNDDAT", "quarex_mes_GWStxt01", "quarex_mes_GWSdat01",
                                         "quarex_sys_loctypes", "quarex_loc_S3SNDREG"};

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The model: the tables' rows copied through the engine, and the file's
// definitions for the rules.
struct Model {
    ModelDb Sql;
    std::map<std::string, std::shared_ptr<const jet::TableDef>> Defs;

    void Load(const fs::path& file) {
        Session engine(file);
        for (const auto& table : Tables) {
            auto columns = Rows(engine.Db(), "SELECT name, type FROM pragma_table_info('" + table + "')");
            std::string create = "CREATE TABLE " + table + " (", names;
            for (size_t i = 0; i < columns.size(); ++i) {
                std::string name = columns[i].substr(0, columns[i].find('|'));
                std::string type = columns[i].substr(columns[i].find('|') + 1);
                std::string affinity = type.find("INT") != std::string::npos ? "INTEGER"
                                       : type.find("DOUBLE") != std::string::npos || type.find("FLOAT") != std::string::npos
                                           ? "REAL"
                                           : type.find("DATE") != std::string::npos ? "DATETIME" : "TEXT COLLATE NOCASE";
                create += (i ? ", " : "") + name + " " + affinity;
                names += (i ? ", " : "") + name;
            }
            Sql.Execute(create + ")");
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(engine.Db(), ("SELECT " + names + " FROM " + table).c_str(), -1, &read, nullptr);
            sqlite3_stmt* write = nullptr;
            std::string marks;
            for (size_t i = 0; i < columns.size(); ++i) marks += i ? ",?" : "?";
            sqlite3_prepare_v2(Sql.Db(), ("INSERT INTO " + table + " VALUES (" + marks + ")").c_str(), -1, &write, nullptr);
            while (sqlite3_step(read) == SQLITE_ROW) {
                for (int i = 0; i < int(columns.size()); ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
                sqlite3_step(write);
                sqlite3_reset(write);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(write);
        }
        ReadDefinitions(file);
    }
    void ReadDefinitions(const fs::path& file) {
        auto db = jet::Database::Open(file.string());
        for (const auto& table : Tables) Defs[table] = db->Table(table);
    }
    // A unique index (the primary key included) that holds a key twice,
    // compared without regard to case as Access does.
    std::string UniqueBreach() {
        for (const auto& [table, def] : Defs)
            for (const auto& index : def->Indexes) {
                if (!index.Unique) continue;
                std::string group, present;
                for (const auto& c : index.Columns) {
                    group += (group.empty() ? "" : ", ") + std::string("lower(") + c.ColumnName + ")";
                    present += (present.empty() ? "" : " AND ") + c.ColumnName + " IS NOT NULL";
                }
                auto rows = Sql.Rows("SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE " + present + " GROUP BY " +
                                     group + " HAVING count(*) > 1)");
                if (!rows.empty() && rows[0] != "0") return table + "." + index.Name;
            }
        return {};
    }
};

// One run of statements on a fresh copy; the first divergence, or empty.
struct Runner {
    fs::path Source;
    int CheckEvery = 5;
    size_t Accepted = 0;  // statements the file took
    size_t Refused = 0;   // statements refused as Access refuses them

    std::string Run(const std::vector<Statement>& statements, std::vector<Statement>* made, std::mt19937* random,
                    size_t count) {
        testsupport::TempDir dir;
        fs::path file = dir.Copy(Source);
        Model model;
        model.Load(file);
        auto engine = std::make_unique<Session>(file);
        size_t total = random ? count : statements.size();
        for (size_t i = 0; i < total; ++i) {
            Statement s = random ? Make(model, *random) : statements[i];
            if (made) made->push_back(s);
            std::vector<uint8_t> before = Bytes(file);
            model.Sql.Execute("SAVEPOINT s");
            std::string modelError = model.Sql.Execute(s.Sql);
            bool refused = s.Refused || !modelError.empty() || !model.UniqueBreach().empty();
            std::string error = engine->Execute(s.Sql);
            const bool limitation = error.find("not supported") != std::string::npos ||
                                    error.find("no known") != std::string::npos;
            if (error.empty() && refused)
                return "statement " + std::to_string(i + 1) + " was accepted, Access refuses it: " + s.Sql;
            if (!error.empty() && !refused && !limitation)
                return "statement " + std::to_string(i + 1) + " was refused (" + error + "): " + s.Sql;
            ++(error.empty() ? Accepted : Refused);
            if (!error.empty()) {
                model.Sql.Execute("ROLLBACK TO s");
                if (before != Bytes(file)) return "statement " + std::to_string(i + 1) + " was refused but changed the file: " + s.Sql;
            }
            model.Sql.Execute("RELEASE s");
            if (s.Sql.rfind("ALTER", 0) == 0) {
                engine = std::make_unique<Session>(file);
                model.ReadDefinitions(file);
            }
            if ((i + 1) % size_t(CheckEvery) == 0 || i + 1 == total) {
                engine.reset();
                std::string difference = Compare(file, model);
                if (!difference.empty()) return "after statement " + std::to_string(i + 1) + ": " + difference;
                engine = std::make_unique<Session>(file);
            }
        }
        return {};
    }

    static std::string Compare(const fs::path& file, Model& model) {
        std::string problems = Problems(file);
        if (!problems.empty()) return "the consistency checker reports:\n" + problems;
        Session engine(file);
        for (const auto& table : Tables) {
            auto columns = model.Sql.Rows("SELECT name FROM pragma_table_info('" + table + "')");
            std::string list;
            for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
            std::string query = "SELECT " + list + " FROM " + table;
            auto ours = Rows(engine.Db(), query);
            auto theirs = model.Sql.Rows(query);
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            if (ours != theirs)
                return "table " + table + " holds " + std::to_string(ours.size()) + " rows, the model " +
                       std::to_string(theirs.size()) + (ours.empty() ? "" : "; first: " + ours[0]);
            std::string count = Shell("mdb-count '" + file.string() + "' " + table);
            if (count != std::to_string(theirs.size()) + "\n")
                return "mdb-count reads " + count + " rows of " + table + ", the model holds " + std::to_string(theirs.size());
        }
        return {};
    }

    // A statement from the model's current rows.
    static Statement Make(Model& model, std::mt19937& random) {
        auto pick = [&](size_t n) { return n ? size_t(random() % n) : 0; };
        const std::string& table = Tables[pick(Tables.size())];
        const jet::TableDef& def = *model.Defs[table];
        auto count = model.Sql.Rows("SELECT count(*) FROM " + table);
        size_t rows = count.empty() ? 0 : std::stoul(count[0]);
        const jet::ColumnDef& whereColumn = def.Columns[pick(def.Columns.size())];
        std::string where;
        if (rows) {
            auto value = model.Sql.Rows("SELECT quote(" + whereColumn.Name + ") FROM " + table + " LIMIT 1 OFFSET " +
                                        std::to_string(pick(rows)));
            where = value.empty() || value[0] == "NULL" ? whereColumn.Name + " IS NULL" : whereColumn.Name + " = " + value[0];
        } else {
            where = "1";
        }
        Statement s;
        const unsigned kind = random() % 100;
        if (kind < 35) {
            s.Sql = "DELETE FROM " + table + " WHERE " + where;
            return s;
        }
        if (kind < 38) {
            // Drop a column no index uses, while the table keeps a few.
            std::vector<const jet::ColumnDef*> free;
            for (const auto& c : def.Columns) {
                bool indexed = false;
                for (const auto& index : def.Indexes)
                    for (const auto& ic : index.Columns) indexed = indexed || ic.ColumnPosition == c.Position;
                if (!indexed) free.push_back(&c);
            }
            if (def.Columns.size() > 4 && !free.empty()) {
                s.Sql = "ALTER TABLE " + table + " DROP COLUMN " + free[pick(free.size())]->Name;
                return s;
            }
        }
        const jet::ColumnDef& column = def.Columns[pick(def.Columns.size())];
        bool key = false;
        if (const jet::IndexDef* primary = def.PrimaryKey())
            for (const auto& c : primary->Columns) key = key || c.ColumnPosition == column.Position;
        std::string value;
        const unsigned choice = random() % 10;
        if (choice == 0) {
            value = "NULL";
            s.Refused = key || !column.IsNullable();
        } else if (choice < 4 && rows) {
            auto other = model.Sql.Rows("SELECT quote(" + column.Name + ") FROM " + table + " LIMIT 1 OFFSET " +
                                        std::to_string(pick(rows)));
            value = other.empty() ? "NULL" : other[0];
            if (value == "NULL") s.Refused = key || !column.IsNullable();
            if (choice == 3 && column.Type() == jet::ColumnType::Text) value = "upper(" + value + ")";
        } else {
            switch (column.Type()) {
            case jet::ColumnType::Text:
            case jet::ColumnType::Memo: {
                size_t limit = column.Type() == jet::ColumnType::Text ? size_t(column.Length / 2) : 300;
                size_t length = pick(limit + 3);
                std::string text;
                for (size_t k = 0; k < length; ++k) text += "abcXYZ019 "[pick(10)];
                value = Quote(text);
                s.Refused = length > limit;
                break;
            }
            case jet::ColumnType::Long: value = std::to_string(int(random() % 2000) - 10); break;
            case jet::ColumnType::Integer: {
                int v = int(random() % 70000) - 35000;
                value = std::to_string(v);
                s.Refused = v < -32768 || v > 32767;
                break;
            }
            case jet::ColumnType::Double: value = std::to_string(double(random() % 100000) / 100.0); break;
            case jet::ColumnType::DateTime: {
                unsigned day = 1 + random() % 31, month = 1 + random() % 12;
                char text[32];
                std::snprintf(text, sizeof text, "2021-%02u-%02u 12:30:00", month, day);
                value = Quote(text);
                static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
                s.Refused = day > days[month - 1];
                break;
            }
            default: value = "NULL"; s.Refused = key || !column.IsNullable();
            }
        }
        s.Sql = "UPDATE " + table + " SET " + column.Name + " = " + value + " WHERE " + where;
        return s;
    }
};

// Removes statements while the divergence stays, so what is left reproduces it.
std::vector<Statement> Minimise(Runner& runner, std::vector<Statement> statements) {
    for (size_t i = statements.size() - 1; i-- > 0;) {
        std::vector<Statement> fewer = statements;
        fewer.erase(fewer.begin() + long(i));
        if (!runner.Run(fewer, nullptr, nullptr, 0).empty()) statements = fewer;
    }
    return statements;
}

}  // namespace

TEST(RandomWriteTest, RandomStatementsKeepTheFileAsTheModel) {
    const char* countText = std::getenv("SW_RANDOM_WRITES");
    const char* seedText = std::getenv("SW_RANDOM_SEED");
    const size_t count = countText ? std::strtoul(countText, nullptr, 10) : 40;
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 23;
    Runner runner{testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb")};
    std::mt19937 random(seed);
    std::vector<Statement> made;
    std::string divergence = runner.Run({}, &made, &random, count);
    if (divergence.empty()) {
        // The run changed rows and met refusals, so both sides were compared.
        EXPECT_GT(runner.Accepted, count / 4);
        EXPECT_GT(runner.Refused, 0u);
        return;
    }
    runner.CheckEvery = 1;
    std::vector<Statement> reproducer = Minimise(runner, made);
    std::string text;
    for (const auto& s : reproducer) text += "  " + s.Sql + (s.Refused ? "   -- Access refuses this" : "") + "\n";
    ADD_FAILURE() << "seed " << seed << ": " << divergence << "\nreproducer on a copy of quarex_demo_v2000.mdb:\n"
                  << text << "now: " << runner.Run(reproducer, nullptr, nullptr, 0);
}
