// Randomized differential write test: random UPDATE, DELETE and DROP COLUMN
// statements, made from the current rows, run on a copy of an Access file and
// on an SQLite model of its tables that knows Access's rules (key and required
// columns, text lengths, real dates, case-blind unique indexes). After every
// few statements the file is read back (consistency checker, mdbtools, the
// engine) and compared with the model; a refusal must leave the file byte for
// byte. A divergence is minimised and printed as a reproducer.
// A second run covers the rules and the structure: INSERT (VALUES of several
// rows, INSERT ... SELECT), UPDATE, DELETE, ALTER ADD/DROP on tables with
// stored rows, CREATE/DROP INDEX, multi-column unique indexes with NULLs,
// DISALLOW/IGNORE NULL, Yes/No NULLs, enforced relationships, statements
// grouped in BEGIN ... COMMIT/ROLLBACK with refusals among them.
// Short by default; SW_RANDOM_WRITES=<statements> and SW_RANDOM_SEED=<n> run
// longer; SW_RANDOM_ORACLES=1 also reads every compared file with mdb-reader
// (node, npm package mdb-reader in SW_MDB_READER_DIR) and the Java Access
// library (java, ../shared/tools/java-access-library).
#include "jet/Database.h"
#include "jet/Properties.h"
#include "jet/Relationships.h"
#include "jet/expr/Expression.h"
#include "jet/sql/SqlBridge.h"
#include "jet/TableDef.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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
    std::string ModelSql;  // what the model runs instead, when it differs ("-": nothing)
};

// Rows of a query as text lines ("|" between fields, NULL as \N), in the query's order.
std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
    // Every result line goes into one list; a statement SQLite cannot prepare becomes a single
    // "error: ..." line, so a comparison against it fails visibly instead of throwing.
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        return rows;
    }
    // A step that fails ends the loop, and the rows read so far are returned.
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
    // Each ModelDb is a new in-memory database, so every run's model starts from nothing but what
    // Load copies into it.
    ModelDb() { sqlite3_open(":memory:", &FDb); }
    ~ModelDb() { sqlite3_close(FDb); }
    // Returns an empty string on success and SQLite's message otherwise; callers treat any
    // non-empty result as a refusal. sqlite3_exec runs several statements separated by ";", which
    // the model's multi-statement texts rely on.
    std::string Execute(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : "error";
        sqlite3_free(message);
        return text;
    }
    // The global qualifier reaches the free Rows function, which this member of the same name
    // would otherwise hide.
    std::vector<std::string> Rows(const std::string& sql) { return ::Rows(FDb, sql); }
    sqlite3* Db() { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

// The tables the first run writes to; Load builds a model table for each, and Make picks among
// them at random.
const std::vector<std::string> Tables = {"quarex_loc_S3SNDDAT", "quarex_mes_GWStxt01", "quarex_mes_GWSdat01",
                                         "quarex_sys_loctypes", "quarex_loc_S3SNDREG"};

// Makes an SQL text literal by doubling each single quote: it's becomes 'it''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Copies a table's rows (the listed columns) from the engine's connection into the model's table.
void CopyRows(sqlite3* from, sqlite3* to, const std::string& table, const std::string& names, size_t columns) {
    // Values are bound in the order of names, so the model table must declare its columns in that
    // same order, which Load ensures by building both from one column list.
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, ("SELECT " + names + " FROM " + table).c_str(), -1, &read, nullptr);
    std::string marks;
    // One placeholder per column: three columns give "?,?,?".
    for (size_t i = 0; i < columns; ++i) marks += i ? ",?" : "?";
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(to, ("INSERT INTO " + table + " VALUES (" + marks + ")").c_str(), -1, &write, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        // Each value is bound as the engine returns it, so integers, reals, text and NULL keep
        // their storage class in the model.
        for (int i = 0; i < int(columns); ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        sqlite3_step(write);
        // The one prepared INSERT is reset after each row and reused for the next.
        sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
}

// The first line where two sorted row lists differ, as "ours where the model has theirs".
std::string FirstDifference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
    // Runs to the longer list's length so a row only one side holds still shows: ours {a, b}
    // against theirs {a} gives "b where the model has (none)".
    for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i)
        if (i >= ours.size() || i >= theirs.size() || ours[i] != theirs[i])
            return (i < ours.size() ? ours[i] : "(none)") + " where the model has " + (i < theirs.size() ? theirs[i] : "(none)");
    return {};
}

// A column's stored default value as a DEFAULT clause, as the engine stores it for a column left out.
std::string DefaultClause(const jet::PropertySet* set) {
    // Only a non-empty text DefaultValue property counts; a missing property set, a missing
    // property or another kind gives no clause.
    const jet::Value* text = set ? set->Find("DefaultValue") : nullptr;
    if (!text || text->GetKind() != jet::Value::Kind::Text || text->AsText().empty()) return {};
    // The stored default is an expression, so it is evaluated and the value written into the model
    // table, not the expression text.
    const jet::expr::Value v = jet::expr::Evaluate(text->AsText());
    if (v.IsNull()) return {};
    // A value that is not text is written as ToText renders it; a text value is re-quoted below
    // with each single quote doubled.
    if (!v.IsText()) return " DEFAULT " + jet::expr::ToText(v);
    std::string quoted = "'";
    for (char c : v.String) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return " DEFAULT " + quoted + "'";
}

// The model: the tables' rows copied through the engine, and the file's
// definitions for the rules.
struct Model {
    ModelDb Sql;
    // Table definitions read from the file: Make takes columns, keys and indexes from them, and
    // UniqueBreach takes the unique indexes. They are reread after every ALTER so a dropped column
    // disappears.
    std::map<std::string, std::shared_ptr<const jet::TableDef>> Defs;

    // Builds each model table from the engine's own SQLite view of the file, then copies its rows,
    // so the model starts from exactly what the engine reads.
    void Load(const fs::path& file) {
        Session engine(file);
        auto db = jet::Database::Open(file.string());
        for (const auto& table : Tables) {
            const jet::TableProperties properties = jet::ReadTableProperties(*db, table);
            // Each result line is "name|type", split at the first "|" below.
            auto columns = Rows(engine.Db(), "SELECT name, type FROM pragma_table_info('" + table + "')");
            std::string create = "CREATE TABLE " + table + " (", names;
            for (size_t i = 0; i < columns.size(); ++i) {
                std::string name = columns[i].substr(0, columns[i].find('|'));
                std::string type = columns[i].substr(columns[i].find('|') + 1);
                // A declared type containing INT maps to INTEGER, DOUBLE or FLOAT to REAL, DATE to
                // DATETIME, anything else to text compared without case, so "=" in generated WHERE
                // clauses matches 'abc' against 'ABC' as in Access. INT is tested first.
                std::string affinity = type.find("INT") != std::string::npos ? "INTEGER"
                                       : type.find("DOUBLE") != std::string::npos || type.find("FLOAT") != std::string::npos
                                           ? "REAL"
                                           : type.find("DATE") != std::string::npos ? "DATETIME" : "TEXT COLLATE NOCASE";
                create += (i ? ", " : "") + name + " " + affinity + DefaultClause(properties.Column(name));
                names += (i ? ", " : "") + name;
            }
            // The model tables carry no keys or indexes, so SQLite never refuses a repeated key;
            // UniqueBreach finds repeats by query.
            Sql.Execute(create + ")");
            CopyRows(engine.Db(), Sql.Db(), table, names, columns.size());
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
        // For each unique index, rows with every key column non-NULL are grouped by their
        // lower-cased key; any group of two or more is a breach. Rows 'Abc' and 'abc' in a unique
        // text column form one group of two and the index's name is returned.
        for (const auto& [table, def] : Defs)
            for (const auto& index : def->Indexes) {
                if (!index.Unique) continue;
                std::string group, present;
                for (const auto& c : index.Columns) {
                    group += (group.empty() ? "" : ", ") + std::string("lower(") + c.ColumnName + ")";
                    // A row with NULL in any key column is left out, so it never repeats a key
                    // here.
                    present += (present.empty() ? "" : " AND ") + c.ColumnName + " IS NOT NULL";
                }
                auto rows = Sql.Rows("SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE " + present + " GROUP BY " +
                                     group + " HAVING count(*) > 1)");
                // The result is "0" when no group repeats; an error line from Rows is not "0" and
                // is also reported as a breach.
                if (!rows.empty() && rows[0] != "0") return table + "." + index.Name;
            }
        return {};
    }
};

// One run of statements on a fresh copy; the first divergence, or empty.
struct Runner {
    // The file every run copies; it stays untouched.
    fs::path Source;
    // Rows are compared after every CheckEvery statements and after the last; ReportDivergence
    // sets it to 1.
    int CheckEvery = 5;
    size_t Accepted = 0;  // statements the file took
    size_t Refused = 0;   // statements refused as Access refuses them

    // With random set, Make produces count statements from the model's current rows and each is
    // appended to made; with random null, the given statements are replayed instead. Each
    // statement runs on the model and on the engine, their verdicts must agree, and a refusal must
    // leave the file byte for byte.
    std::string Run(const std::vector<Statement>& statements, std::vector<Statement>* made, std::mt19937* random,
                    size_t count) {
        testsupport::TempDir dir;
        // A new copy per run, so every replay by Minimise starts from the same file.
        fs::path file = dir.Copy(Source);
        Model model;
        model.Load(file);
        // The session stays open across statements and is reopened after an ALTER and around each
        // comparison.
        auto engine = std::make_unique<Session>(file);
        size_t total = random ? count : statements.size();
        for (size_t i = 0; i < total; ++i) {
            // Make reads the model, so a generated statement depends on what the earlier ones
            // left.
            Statement s = random ? Make(model, *random) : statements[i];
            if (made) made->push_back(s);
            // Snapshot taken before the engine runs the statement, checked only if the engine
            // refuses it.
            std::vector<uint8_t> before = Bytes(file);
            // The savepoint lets the model undo a statement the engine refuses.
            model.Sql.Execute("SAVEPOINT s");
            std::string modelError = model.Sql.Execute(s.Sql);
            // A value Access refuses is refused only where a row takes it.
            if (s.Sql.rfind("UPDATE", 0) == 0 && modelError.empty() && sqlite3_changes(model.Sql.Db()) == 0) s.Refused = false;
            // Access refuses when the value rules flagged it, when SQLite itself fails, or when
            // the result repeats a unique key.
            bool refused = s.Refused || !modelError.empty() || !model.UniqueBreach().empty();
            std::string error = engine->Execute(s.Sql);
            // Engine errors naming something not supported or unknown are tolerated when the model
            // accepts; they still count as refusals and undo the model's step.
            const bool limitation = error.find("not supported") != std::string::npos ||
                                    error.find("no known") != std::string::npos;
            if (error.empty() && refused)
                return "statement " + std::to_string(i + 1) + " was accepted, Access refuses it: " + s.Sql;
            if (!error.empty() && !refused && !limitation)
                return "statement " + std::to_string(i + 1) + " was refused (" + error + "): " + s.Sql;
            // These counts feed the test's expectations that both outcomes occurred.
            ++(error.empty() ? Accepted : Refused);
            if (!error.empty()) {
                model.Sql.Execute("ROLLBACK TO s");
                // The model is back at the savepoint; the file must equal the snapshot taken
                // before the statement.
                if (before != Bytes(file)) return "statement " + std::to_string(i + 1) + " was refused but changed the file: " + s.Sql;
            }
            // After a refusal RELEASE keeps nothing, as the rollback already undid the statement;
            // after an acceptance it keeps the statement in the model.
            model.Sql.Execute("RELEASE s");
            // A dropped column changes the definitions, so the session is reopened and Defs reread
            // before the next Make or UniqueBreach.
            if (s.Sql.rfind("ALTER", 0) == 0) {
                engine = std::make_unique<Session>(file);
                model.ReadDefinitions(file);
            }
            if ((i + 1) % size_t(CheckEvery) == 0 || i + 1 == total) {
                // The session is closed before comparing, so the checker and outside tools read
                // the file with no session of this run open; a new one follows.
                engine.reset();
                std::string difference = Compare(file, model);
                if (!difference.empty()) return "after statement " + std::to_string(i + 1) + ": " + difference;
                engine = std::make_unique<Session>(file);
            }
        }
        return {};
    }

    // First the consistency checker, then for each table the rows read through a new engine
    // session against the model's rows, then mdb-count's count; the first disagreement is
    // returned.
    static std::string Compare(const fs::path& file, Model& model) {
        std::string problems = Problems(file);
        if (!problems.empty()) return "the consistency checker reports:\n" + problems;
        Session engine(file);
        for (const auto& table : Tables) {
            // The column list comes from the model, so a column dropped on both sides is left out
            // of both queries.
            auto columns = model.Sql.Rows("SELECT name FROM pragma_table_info('" + table + "')");
            std::string list;
            for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
            std::string query = "SELECT " + list + " FROM " + table;
            auto ours = Rows(engine.Db(), query);
            auto theirs = model.Sql.Rows(query);
            // Sorted because neither side's row order is defined by the query.
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            if (ours != theirs)
                return "table " + table + " holds " + std::to_string(ours.size()) + " rows, the model " +
                       std::to_string(theirs.size()) + (ours.empty() ? "" : "; first: " + ours[0]);
            // mdb-count must print exactly the model's count and a newline, e.g. "12\n".
            std::string count = Shell("mdb-count '" + file.string() + "' " + table);
            if (count != std::to_string(theirs.size()) + "\n")
                return "mdb-count reads " + count + " rows of " + table + ", the model holds " + std::to_string(theirs.size());
        }
        return {};
    }

    // A statement from the model's current rows.
    static Statement Make(Model& model, std::mt19937& random) {
        // pick(n) gives 0 to n-1, and 0 when n is 0, so an empty table or list never divides by
        // zero.
        auto pick = [&](size_t n) { return n ? size_t(random() % n) : 0; };
        const std::string& table = Tables[pick(Tables.size())];
        const jet::TableDef& def = *model.Defs[table];
        auto count = model.Sql.Rows("SELECT count(*) FROM " + table);
        size_t rows = count.empty() ? 0 : std::stoul(count[0]);
        // The WHERE value is read from a random row as an SQL literal via quote(), e.g. 'ab''c' or
        // 12.5, so the clause usually matches at least that row; NULL uses IS NULL, as "= NULL"
        // matches nothing.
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
        // Of 100 draws, 0 to 34 make a DELETE, 35 to 37 try a DROP COLUMN, and the rest, plus any
        // DROP attempt that finds no droppable column, make an UPDATE.
        const unsigned kind = random() % 100;
        if (kind < 35) {
            s.Sql = "DELETE FROM " + table + " WHERE " + where;
            return s;
        }
        if (kind < 38) {
            // Drop a column no index uses, while the table keeps a few.
            std::vector<const jet::ColumnDef*> free;
            // A column counts as indexed when any index of the table, the primary key included,
            // names its position.
            for (const auto& c : def.Columns) {
                bool indexed = false;
                for (const auto& index : def.Indexes)
                    for (const auto& ic : index.Columns) indexed = indexed || ic.ColumnPosition == c.Position;
                if (!indexed) free.push_back(&c);
            }
            // Only tables with more than four columns lose one.
            if (def.Columns.size() > 4 && !free.empty()) {
                s.Sql = "ALTER TABLE " + table + " DROP COLUMN " + free[pick(free.size())]->Name;
                return s;
            }
        }
        // The updated column is drawn separately from the WHERE column.
        const jet::ColumnDef& column = def.Columns[pick(def.Columns.size())];
        bool key = false;
        // A column in the primary key never takes NULL, whatever its own nullability says.
        if (const jet::IndexDef* primary = def.PrimaryKey())
            for (const auto& c : primary->Columns) key = key || c.ColumnPosition == column.Position;
        std::string value;
        // One draw in ten sets NULL, three in ten copy a value from a random row (only when rows
        // exist), and the rest make a new value by the column's type.
        const unsigned choice = random() % 10;
        if (choice == 0) {
            value = "NULL";
            s.Refused = key || !column.IsNullable();
        } else if (choice < 4 && rows) {
            auto other = model.Sql.Rows("SELECT quote(" + column.Name + ") FROM " + table + " LIMIT 1 OFFSET " +
                                        std::to_string(pick(rows)));
            value = other.empty() ? "NULL" : other[0];
            if (value == "NULL") s.Refused = key || !column.IsNullable();
            // On draw 3 a copied text is upper-cased in the SQL itself: 'abc' becomes
            // upper('abc'), i.e. 'ABC', which repeats 'abc' when keys are compared without regard
            // to case.
            if (choice == 3 && column.Type() == jet::ColumnType::Text) value = "upper(" + value + ")";
        } else {
            switch (column.Type()) {
            case jet::ColumnType::Text:
            case jet::ColumnType::Memo: {
                // The text limit is half the column's Length; Length 100 gives 50, lengths drawn
                // from 0 to 52, and 51 or 52 flagged as refused. A memo draws up to 302 characters
                // and is never flagged.
                size_t limit = column.Type() == jet::ColumnType::Text ? size_t(column.Length / 2) : 300;
                size_t length = pick(limit + 3);
                std::string text;
                // Characters come from a ten-character set that includes a blank.
                for (size_t k = 0; k < length; ++k) text += "abcXYZ019 "[pick(10)];
                value = Quote(text);
                s.Refused = length > limit && column.Type() == jet::ColumnType::Text;  // a memo takes any length
                break;
            }
            // Long values run from -10 to 1989, always within range.
            case jet::ColumnType::Long: value = std::to_string(int(random() % 2000) - 10); break;
            case jet::ColumnType::Integer: {
                // Draws run from -35000 to 34999; anything outside -32768 to 32767, e.g. 33000, is
                // flagged as refused.
                int v = int(random() % 70000) - 35000;
                value = std::to_string(v);
                s.Refused = v < -32768 || v > 32767;
                break;
            }
            // Values from 0 to 999.99 in hundredths; to_string prints them with six decimals, e.g.
            // "123.450000".
            case jet::ColumnType::Double: value = std::to_string(double(random() % 100000) / 100.0); break;
            case jet::ColumnType::DateTime: {
                // Day and month are drawn independently, so impossible dates such as 2021-02-30 or
                // 2021-04-31 occur; 2021 has no leap day, so February ends at 28.
                unsigned day = 1 + random() % 31, month = 1 + random() % 12;
                char text[32];
                std::snprintf(text, sizeof text, "2021-%02u-%02u 12:30:00", month, day);
                value = Quote(text);
                static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
                s.Refused = day > days[month - 1];
                break;
            }
            // Any other column type is set to NULL under the same key and nullability rule.
            default: value = "NULL"; s.Refused = key || !column.IsNullable();
            }
        }
        s.Sql = "UPDATE " + table + " SET " + column.Name + " = " + value + " WHERE " + where;
        return s;
    }
};

// Removes statements while the divergence stays, so what is left reproduces it.
template <typename AnyRunner>
std::vector<Statement> Minimise(AnyRunner& runner, std::vector<Statement> statements) {
    // Walks from the next-to-last statement back to the first, dropping each one the divergence
    // survives without; the last statement, where the divergence showed, is never removed. For
    // five statements it tries removing the fourth, third, second, then first.
    for (size_t i = statements.size() - 1; i-- > 0;) {
        std::vector<Statement> fewer = statements;
        fewer.erase(fewer.begin() + long(i));
        // Any divergence counts, so what is left may show a different one than the first run did.
        if (!runner.Run(fewer, nullptr, nullptr, 0).empty()) statements = fewer;
    }
    return statements;
}


// ---- Rules and structure: indexTest's related tables plus a table r with
// the index kinds whose rules the first run never meets.

const std::vector<std::string> RuleTables = {"Table1", "Table2", "Table3", "r"};

// Added to each copy before the model loads: r holds a two-column unique index, a DISALLOW NULL
// index on t and an IGNORE NULL index on bin, so Breach and the engine both see them.
const char* const RuleSetup[] = {
    "CREATE TABLE r (id INTEGER, a INTEGER, b INTEGER, t TEXT(10), yn BIT, bin BINARY(8), m MEMO)",
    "CREATE UNIQUE INDEX ab ON r (a, b)",
    "CREATE INDEX tn ON r (t) WITH DISALLOW NULL",
    "CREATE INDEX bi ON r (bin) WITH IGNORE NULL",
};

// The model's column type for a type the bridge declares.
std::string Affinity(const std::string& type) {
    // The first run's type mapping, with BOOLEAN and BLOB added: BOOLEAN becomes INTEGER, BLOB
    // stays BLOB, and unknown types are compared as text without case.
    if (type == "BOOLEAN" || type.find("INT") != std::string::npos) return "INTEGER";
    if (type == "DOUBLE" || type == "REAL" || type == "FLOAT") return "REAL";
    if (type == "BLOB") return "BLOB";
    return "TEXT COLLATE NOCASE";
}

// A Yes/No column holds Yes (read as 1) or No: the model stores No where
// NULL or 0 arrives, Yes for any other value.
std::string YesNoTriggers(const std::string& table, const std::string& column) {
    // For table r and column yn this makes triggers r_yn_INSERT and r_yn_UPDATE, which rewrite a
    // NULL to 0 and any value outside 0 and 1, e.g. 5, to 1. A DROP COLUMN in the model drops
    // triggers by these names.
    std::string sql;
    for (const char* when : {"INSERT", "UPDATE"})
        sql += "CREATE TRIGGER " + table + "_" + column + "_" + when + " AFTER " + when +
               (std::string(when) == "UPDATE" ? " OF " + column : std::string()) + " ON " + table + " WHEN NEW." + column +
               " IS NULL OR NEW." + column + " NOT IN (0, 1) BEGIN UPDATE " + table + " SET " + column + " = (coalesce(" +
               column + ", 0) <> 0) WHERE rowid = NEW.rowid; END;";
    return sql;
}

struct RuleModel {
    ModelDb Sql;
    std::map<std::string, std::shared_ptr<const jet::TableDef>> Defs;
    // Filled by Load and never cleared, so it keeps every Yes/No column the file declared at load
    // time.
    std::vector<std::string> YesNo;  // "table.column" of every Yes/No column

    // Builds the model tables with the file's defaults and enforced relationships as SQLite
    // foreign keys, copies the rows, then adds the Yes/No triggers and reads the definitions.
    void Load(const fs::path& file) {
        Session engine(file);
        auto db = jet::Database::Open(file.string(), true);
        const std::vector<jet::Relationship> relationships = jet::ReadRelationships(*db);
        // With foreign keys on, the model refuses a child row without its parent and runs the
        // cascades, so those refusals arrive as SQLite errors.
        Sql.Execute("PRAGMA foreign_keys = ON");
        // Referenced tables first, so their keys exist when the referring table is declared.
        for (const auto& table : {"Table2", "Table3", "r", "Table1"}) {
            auto columns = Rows(engine.Db(), std::string("SELECT name, type FROM pragma_table_info('") + table + "')");
            const jet::TableProperties properties = jet::ReadTableProperties(*db, table);
            std::string create = std::string("CREATE TABLE ") + table + " (", names;
            for (size_t i = 0; i < columns.size(); ++i) {
                const std::string name = columns[i].substr(0, columns[i].find('|'));
                const std::string type = columns[i].substr(columns[i].find('|') + 1);
                create += (i ? ", " : "") + name + " " + Affinity(type) + DefaultClause(properties.Column(name));
                // Only enforced single-column relationships of this table become REFERENCES
                // clauses, carrying their cascade rules.
                for (const auto& r : relationships)
                    if (r.Enforced && r.Table == table && r.Columns.size() == 1 && r.Columns[0] == name)
                        create += " REFERENCES " + r.ReferencedTable + "(" + r.ReferencedColumns[0] + ")" +
                                  (r.CascadeDelete ? " ON DELETE CASCADE" : "") + (r.CascadeUpdate ? " ON UPDATE CASCADE" : "");
                if (type == "BOOLEAN") YesNo.push_back(std::string(table) + "." + name);
                names += (i ? ", " : "") + name;
            }
            // A failed CREATE is recorded as a test failure and loading goes on.
            EXPECT_EQ("", Sql.Execute(create + ")"));
            // SQLite needs a unique index on a referenced parent column; it also makes the model
            // refuse a repeated parent key. IF NOT EXISTS lets several relationships name the same
            // table.
            for (const auto& r : relationships)
                if (r.ReferencedTable == table && r.ReferencedColumns.size() == 1)
                    Sql.Execute("CREATE UNIQUE INDEX IF NOT EXISTS key_" + r.ReferencedTable + " ON " + r.ReferencedTable + " (" +
                                r.ReferencedColumns[0] + ")");
            // Parents are filled before Table1, so copied child rows find their parents.
            CopyRows(engine.Db(), Sql.Db(), table, names, columns.size());
        }
        // Triggers come after the copy, so copied values stay exactly as the engine read them.
        for (const auto& column : YesNo)
            EXPECT_EQ("", Sql.Execute(YesNoTriggers(column.substr(0, column.find('.')), column.substr(column.find('.') + 1))));
        ReadDefinitions(file);
    }
    void ReadDefinitions(const fs::path& file) {
        auto db = jet::Database::Open(file.string(), true);
        for (const auto& table : RuleTables) Defs[table] = db->Table(table);
    }
    // The first index rule the model's rows break: a key repeated in a unique
    // index (only keys whose columns are all NULL may repeat; text compared
    // without regard to case), or NULL where an index refuses it.
    std::string Breach() {
        // Checks every index of the rule tables. In index ab on (a, b), two rows (1, NULL) repeat
        // a key, while two rows (NULL, NULL) do not; unlike UniqueBreach, a row with only some key
        // columns NULL is still grouped.
        for (const auto& [table, def] : Defs)
            for (const auto& index : def->Indexes) {
                std::string group, allNull, anyNull;
                for (const auto& c : index.Columns) {
                    group += (group.empty() ? "" : ", ") + std::string("lower(") + c.ColumnName + ")";
                    allNull += (allNull.empty() ? "" : " AND ") + c.ColumnName + " IS NULL";
                    anyNull += (anyNull.empty() ? "" : " OR ") + c.ColumnName + " IS NULL";
                }
                if (index.Unique) {
                    auto rows = Sql.Rows("SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE NOT (" + allNull +
                                         ") GROUP BY " + group + " HAVING count(*) > 1)");
                    if (!rows.empty() && rows[0] != "0") return table + "." + index.Name + " repeats a key";
                }
                // An index marked Required refuses a row with NULL in any of its columns.
                if (index.Required) {
                    auto rows = Sql.Rows("SELECT count(*) FROM " + table + " WHERE " + anyNull);
                    if (!rows.empty() && rows[0] != "0") return table + "." + index.Name + " holds NULL";
                }
            }
        return {};
    }
    // The model's columns of a table: name and declared type.
    std::vector<std::pair<std::string, std::string>> Columns(const std::string& table) {
        // Read from the model, so a column added or dropped through ModelSql shows at once, also
        // inside a transaction.
        std::vector<std::pair<std::string, std::string>> columns;
        for (const auto& line : Sql.Rows("SELECT name, type FROM pragma_table_info('" + table + "')"))
            columns.emplace_back(line.substr(0, line.find('|')), line.substr(line.find('|') + 1));
        return columns;
    }
};

// Optional oracles (SW_RANDOM_ORACLES=1): every table read by mdb-reader and
// by the Java Access library, as lines of integer, text and Yes/No values.
struct Oracles {
    // Only the exact value "1" turns the outside readers on.
    bool Enabled = std::getenv("SW_RANDOM_ORACLES") && std::string(std::getenv("SW_RANDOM_ORACLES")) == "1";
    testsupport::TempDir Dir;
    std::string Node, Java;  // the two commands (empty before Prepare)

    // Runs once: Node is set only after setup succeeds. A failed ASSERT returns from Prepare with
    // a fatal failure recorded and leaves Node empty.
    void Prepare() {
        if (!Enabled || !Node.empty()) return;
        const char* readerDir = std::getenv("SW_MDB_READER_DIR");
        ASSERT_TRUE(readerDir) << "SW_RANDOM_ORACLES=1 needs SW_MDB_READER_DIR: a folder with node_modules/mdb-reader "
                                  "(npm install mdb-reader)";
        // The script goes into the reader directory so Node resolves the mdb-reader import from
        // that directory's node_modules.
        const fs::path script = fs::path(readerDir) / "sw-random-read.mjs";
        // The script prints each row as "table|value|value...", with NULL or undefined as \N, true
        // and false as 1 and 0, whole numbers as they are and every other value as *.
        std::ofstream(script) << "import MDBReader from 'mdb-reader';\nimport { readFileSync } from 'fs';\n"
                                 "const r = new MDBReader(readFileSync(process.argv[2]));\n"
                                 "for (const name of process.argv.slice(3)) for (const row of r.getTable(name).getData())\n"
                                 "  console.log(name + '|' + Object.values(row).map(v => v === null || v === undefined ? '\\\\N' :"
                                 " typeof v === 'boolean' ? (v ? 1 : 0) : typeof v === 'number' ? (Number.isInteger(v) ? v : '*') :"
                                 " typeof v === 'string' ? v : '*').join('|'));\n";
        Node = "node '" + script.string() + "'";
        const fs::path jar = testsupport::SharedFile("tools/java-access-library/jackcess-4.0.11-SNAPSHOT.jar");
        // The Java library runs with two system jars on a colon-separated classpath.
        const std::string classpath = jar.string() + ":/usr/share/java/commons-lang3.jar:/usr/share/java/commons-logging.jar";
        // The Java program prints the same line format, a whole Double as a long, e.g. 3.0 as 3,
        // so both readers' lines compare with one expected list.
        std::ofstream(Dir.path() / "SwRandomRead.java")
            << "import com.healthmarketscience.jackcess.*;\nimport java.io.File;\n"
               "public class SwRandomRead { public static void main(String[] a) throws Exception {\n"
               "  try (Database db = new DatabaseBuilder(new File(a[0])).setReadOnly(true).open()) {\n"
               "    for (int i = 1; i < a.length; ++i) for (Row row : db.getTable(a[i])) {\n"
               "      StringBuilder line = new StringBuilder(a[i]);\n"
               "      for (Object v : row.values()) line.append('|').append(v == null ? \"\\\\N\" : v instanceof Boolean ? "
               "((Boolean) v ? \"1\" : \"0\") : v instanceof Double ? (((Double) v) == Math.rint((Double) v) ? "
               "Long.toString(((Double) v).longValue()) : \"*\") : (v instanceof Number || v instanceof String) ? "
               "v.toString() : \"*\");\n"
               "      System.out.println(line); } } } }\n";
        // javac must print nothing; its error output is redirected so a failure shows in the
        // message.
        ASSERT_EQ("", Shell("javac -cp '" + classpath + "' -d '" + Dir.path().string() + "' '" +
                            (Dir.path() / "SwRandomRead.java").string() + "' 2>&1"))
            << "SW_RANDOM_ORACLES=1 needs javac (default-jdk-headless) and commons-lang3/commons-logging";
        Java = "java -cp '" + classpath + ":" + Dir.path().string() + "' SwRandomRead";
    }
    // Empty when both readers read what the model holds.
    std::string Compare(const fs::path& file, RuleModel& model) {
        if (!Enabled) return {};
        Prepare();
        std::vector<std::string> expected;
        for (const auto& table : RuleTables) {
            std::string concat = "'" + table + "'";
            // Integers, texts and Yes/No as they are; reals when whole; anything else as '*'.
            for (const auto& [name, type] : model.Columns(table)) {
                // Integer and text columns are cast to text; a REAL that is whole, e.g. 12.0,
                // becomes "12" and 12.125 becomes *; any other type is * unless NULL.
                const bool plain = type.find("INT") != std::string::npos || type.find("TEXT") != std::string::npos;
                concat += " || '|' || " +
                          (plain            ? "coalesce(CAST(" + name + " AS TEXT), '\\N')"
                           : type == "REAL" ? "CASE WHEN " + name + " IS NULL THEN '\\N' WHEN " + name + " = CAST(" + name +
                                                  " AS INTEGER) THEN CAST(CAST(" + name + " AS INTEGER) AS TEXT) ELSE '*' END"
                                            : "CASE WHEN " + name + " IS NULL THEN '\\N' ELSE '*' END");
            }
            for (const auto& line : model.Sql.Rows("SELECT " + concat + " FROM " + table)) expected.push_back(line);
        }
        std::sort(expected.begin(), expected.end());
        std::string tables;
        for (const auto& t : RuleTables) tables += " " + t;
        for (const auto& [name, command] : {std::pair{"mdb-reader", Node}, std::pair{"the Java library", Java}}) {
            std::vector<std::string> lines;
            std::istringstream out(Shell(command + " '" + file.string() + "'" + tables + " 2>&1"));
            for (std::string line; std::getline(out, line);) lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            if (lines != expected)
                return std::string(name) + " reads " + std::to_string(lines.size()) + " rows, the model holds " +
                       std::to_string(expected.size()) + "; first difference: " + FirstDifference(lines, expected);
        }
        return {};
    }
};

// Like Runner, but every statement is also undone or checked within transactions, structure
// changes come from Make, and comparisons add mdb-export and the optional readers.
struct RuleRunner {
    fs::path Source;
    int CheckEvery = 5;
    size_t Accepted = 0, Refused = 0, InTransactions = 0;
    // Not owned; the test shares one Oracles between both sample files, so Prepare runs once.
    Oracles* Readers = nullptr;

    std::string Run(const std::vector<Statement>& statements, std::vector<Statement>* made, std::mt19937* random,
                    size_t count) {
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(Source);
        {
            // The setup session closes before the model loads, so Load reads r and its indexes
            // from the file; a setup error is returned as the run's divergence.
            Session setup(file);
            for (const char* sql : RuleSetup)
                if (std::string error = setup.Execute(sql); !error.empty()) return std::string(sql) + ": " + error;
        }
        RuleModel model;
        model.Load(file);
        auto engine = std::make_unique<Session>(file);
        bool inTransaction = false;
        // Snapshot taken at BEGIN; after ROLLBACK the file must equal it byte for byte.
        std::vector<uint8_t> atBegin;
        // Numbers the columns added to r (c1, c2, ...) and keeps counting after drops, so a name
        // never returns within a run.
        int added = 0;
        const size_t total = random ? count : statements.size();
        for (size_t i = 0; i < total; ++i) {
            Statement s = random ? Make(model, *random, inTransaction, added) : statements[i];
            if (made) made->push_back(s);
            const std::string where = "statement " + std::to_string(i + 1) + " (" + s.Sql + ")";
            // Transaction control runs on both sides and the engine must never fail it; the
            // model's savepoints then nest inside its own transaction.
            if (s.Sql == "BEGIN" || s.Sql == "COMMIT" || s.Sql == "ROLLBACK") {
                if (std::string error = engine->Execute(s.Sql); !error.empty()) return where + " failed: " + error;
                model.Sql.Execute(s.Sql);
                inTransaction = s.Sql == "BEGIN";
                if (inTransaction) atBegin = Bytes(file);
                else if (s.Sql == "ROLLBACK" && atBegin != Bytes(file)) return where + ": the file changed";
                // After COMMIT or ROLLBACK the session is reopened and the definitions reread,
                // since a structure change inside the transaction did not refresh them.
                if (!inTransaction) {
                    engine = std::make_unique<Session>(file);
                    model.ReadDefinitions(file);
                }
                continue;
            }
            // Inside a transaction no per-statement snapshot is taken; the check at ROLLBACK
            // covers it.
            const std::vector<uint8_t> before = inTransaction ? std::vector<uint8_t>() : Bytes(file);
            model.Sql.Execute("SAVEPOINT s");
            // "-" runs nothing on the model, as index changes reach the rules only through the
            // reread definitions; otherwise the model runs ModelSql when set, or the statement
            // itself.
            const std::string modelError = s.ModelSql == "-" ? "" : model.Sql.Execute(s.ModelSql.empty() ? s.Sql : s.ModelSql);
            const std::string breach = model.Breach();
            const bool refused = s.Refused || !modelError.empty() || !breach.empty();
            const std::string error = engine->Execute(s.Sql);
            if (error.empty() && refused)
                return where + " was accepted, Access refuses it: " + (modelError.empty() ? breach : modelError);
            // Unlike Runner, no engine refusal is tolerated here; each must be predicted by the
            // model.
            if (!error.empty() && !refused) return where + " was refused: " + error;
            ++(error.empty() ? Accepted : Refused);
            if (inTransaction) ++InTransactions;
            if (!error.empty()) {
                model.Sql.Execute("ROLLBACK TO s");
                if (!inTransaction && before != Bytes(file)) return where + " was refused but changed the file";
            }
            model.Sql.Execute("RELEASE s");
            // Structure changes reopen the session and reread Defs only outside transactions;
            // inside one, Defs keep the committed file's rules, which is why Make only adds or
            // drops columns there.
            const bool structure = s.Sql.rfind("ALTER", 0) == 0 || s.Sql.rfind("CREATE", 0) == 0 || s.Sql.rfind("DROP", 0) == 0;
            if (structure && !inTransaction) {
                engine = std::make_unique<Session>(file);
                model.ReadDefinitions(file);
            }
            // Comparisons happen only outside transactions.
            if (!inTransaction && ((i + 1) % size_t(CheckEvery) == 0 || i + 1 == total)) {
                engine.reset();
                if (std::string difference = Compare(file, model); !difference.empty())
                    return "after statement " + std::to_string(i + 1) + ": " + difference;
                engine = std::make_unique<Session>(file);
            }
        }
        // A run that ends inside a transaction commits both sides and compares once more.
        if (inTransaction) {
            engine->Execute("COMMIT");
            model.Sql.Execute("COMMIT");
            engine.reset();
            if (std::string difference = Compare(file, model); !difference.empty()) return "after the last COMMIT: " + difference;
        }
        return {};
    }

    // The checker, then rows through a new session, mdb-count, mdb-export and the optional
    // readers, in that order; the first disagreement is returned.
    std::string Compare(const fs::path& file, RuleModel& model) {
        if (std::string problems = Problems(file); !problems.empty()) return "the consistency checker reports:\n" + problems;
        Session engine(file);
        for (const auto& table : RuleTables) {
            std::string list;
            for (const auto& [name, type] : model.Columns(table)) list += (list.empty() ? "" : ", ") + name;
            const std::string query = "SELECT " + list + " FROM " + table;
            auto ours = Rows(engine.Db(), query);
            auto theirs = model.Sql.Rows(query);
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            if (ours != theirs)
                return "table " + table + " holds " + std::to_string(ours.size()) + " rows, the model " +
                       std::to_string(theirs.size()) + "; first difference: " + FirstDifference(ours, theirs);
            const std::string count = Shell("mdb-count '" + file.string() + "' " + table);
            if (count != std::to_string(theirs.size()) + "\n")
                return "mdb-count reads " + count + " rows of " + table + ", the model holds " + std::to_string(theirs.size());
            const std::string exported = Export(file, table);
            // mdb-export must print at least one line more than the model's row count.
            if (size_t(std::count(exported.begin(), exported.end(), '\n')) < theirs.size() + 1)
                return "mdb-export prints fewer rows of " + table + " than the model holds:\n" + exported.substr(0, 300);
        }
        // Left out when the test gives no readers.
        return Readers ? Readers->Compare(file, model) : std::string();
    }

    static Statement Make(RuleModel& model, std::mt19937& random, bool inTransaction, int& added) {
        auto pick = [&](size_t n) { return n ? size_t(random() % n) : 0; };
        Statement s;
        // Of 100 draws, 0 to 3 are transaction control, 4 to 29 INSERT ... VALUES, 30 to 37 INSERT
        // ... SELECT, 38 to 61 UPDATE, 62 to 79 DELETE and 80 to 99 a structure change on r.
        const unsigned kind = random() % 100;
        if (kind < 4) {
            // Inside a transaction, COMMIT or ROLLBACK with equal odds; outside, BEGIN.
            s.Sql = inTransaction ? (random() % 2 ? "COMMIT" : "ROLLBACK") : "BEGIN";
            return s;
        }
        const std::string table = RuleTables[pick(RuleTables.size())];
        const auto columns = model.Columns(table);
        // One value in six is NULL. Table1's otherfk1 takes 0 to 4, otherfk2 9 to 14, r's a and b
        // 0 to 2 (nine pairs, so ab repeats often), other integers -2 to 37.
        auto value = [&](const std::string& name, const std::string& type) -> std::string {
            if (random() % 6 == 0) return "NULL";
            if (type.find("INT") != std::string::npos) {
                if (table == "Table1" && name == "otherfk1") return std::to_string(random() % 5);
                if (table == "Table1" && name == "otherfk2") return std::to_string(9 + random() % 6);
                if (table == "r" && (name == "a" || name == "b")) return std::to_string(random() % 3);
                return std::to_string(int(random() % 40) - 2);
            }
            // Multiples of 1/8, e.g. 13/8 = 1.625, are exact in binary, so the engine and the
            // model store the same real.
            if (type == "REAL") return std::to_string(double(random() % 1000) / 8.0);
            // Zero to three bytes, each a hex digit followed by 0 or A, e.g. X'3A70'; zero bytes
            // gives X''.
            if (type == "BLOB") {
                std::string hex = "X'";
                for (size_t k = pick(4); k > 0; --k) hex += "0123456789ABCDEF"[pick(16)], hex += "0A"[pick(2)];
                return hex + "'";
            }
            std::string text;
            // No blanks: Access's order ignores trailing ones, the model's does not.
            static const char* const pieces[] = {"a", "B", "x", "Y", "é", "ß", "0", "-"};
            // One to four pieces, two of them non-ASCII letters.
            for (size_t k = 1 + pick(4); k > 0; --k) text += pieces[pick(8)];
            return Quote(text);
        };
        // Picks a column and reads its value from a random row; a NULL there, or one draw in
        // eight, gives IS NULL.
        auto condition = [&]() {
            const auto& [name, type] = columns[pick(columns.size())];
            auto size = model.Sql.Rows("SELECT count(*) FROM " + table);
            auto rows = model.Sql.Rows("SELECT quote(" + name + ") FROM " + table + " LIMIT 1 OFFSET " +
                                       std::to_string(pick(size.empty() ? 0 : std::stoul(size[0]))));
            if (rows.empty() || rows[0] == "NULL" || random() % 8 == 0) return name + " IS NULL";
            // Text compares in Access's order, which the model does not know: only = there.
            const bool text = type.find("TEXT") != std::string::npos;
            // Non-text columns use "=" two times in three and "<" otherwise.
            return name + (text || random() % 3 ? " = " : " < ") + rows[0];
        };
        if (kind < 30) {  // INSERT ... VALUES, one to three rows, some columns left out
            // Each column is kept with odds of three in four, with the first column kept when none
            // is; a left-out column takes its default on both sides.
            std::vector<size_t> chosen;
            for (size_t c = 0; c < columns.size(); ++c)
                if (random() % 4) chosen.push_back(c);
            if (chosen.empty()) chosen.push_back(0);
            std::string names, rows;
            for (size_t c : chosen) names += (names.empty() ? "" : ", ") + columns[c].first;
            // One to three rows in one statement; a row breaking a rule refuses the whole
            // statement, and the model's savepoint undoes all of them.
            for (size_t n = 1 + pick(3); n > 0; --n) {
                std::string row;
                for (size_t c : chosen) row += (row.empty() ? "" : ", ") + value(columns[c].first, columns[c].second);
                rows += (rows.empty() ? "(" : ", (") + row + ")";
            }
            s.Sql = "INSERT INTO " + table + " (" + names + ") VALUES " + rows;
            return s;
        }
        if (kind < 38) {  // INSERT ... SELECT from the same table, keys shifted
            std::string names, select;
            for (const auto& [name, type] : columns) {
                names += (names.empty() ? "" : ", ") + name;
                // In tables other than Table1, integer columns named id or b are shifted by 1 to
                // 3, so a copied row may or may not collide with an existing key.
                const bool shift = type.find("INT") != std::string::npos && (name == "id" || name == "b") && table != "Table1";
                select += (select.empty() ? "" : ", ") + (shift ? name + " + " + std::to_string(1 + pick(3)) : name);
            }
            s.Sql = "INSERT INTO " + table + " (" + names + ") SELECT " + select + " FROM " + table + " WHERE " + condition();
            return s;
        }
        if (kind < 62) {
            const auto& [name, type] = columns[pick(columns.size())];
            s.Sql = "UPDATE " + table + " SET " + name + " = " + value(name, type) + " WHERE " + condition();
            return s;
        }
        if (kind < 80) {
            s.Sql = "DELETE FROM " + table + " WHERE " + condition();
            return s;
        }
        // Structure, on r: columns added behind rows of every shape, dropped,
        // indexed and unindexed again (indexes only outside transactions, as
        // the model's rules come from the committed file).
        std::vector<std::string> extra;
        // Columns this run added to r, all named starting with c; r's own columns do not.
        for (const auto& [name, type] : model.Columns("r"))
            if (name.rfind("c", 0) == 0) extra.push_back(name);
        const unsigned structure = random() % 10;
        // Half the structure draws add a column, as does any draw while none has been added.
        if (structure < 5 || extra.empty()) {
            static const char* const types[][2] = {{"VARCHAR(10)", "TEXT COLLATE NOCASE"}, {"INTEGER", "INTEGER"},
                                                   {"BIT", "INTEGER"}, {"DOUBLE", "REAL"}};
            // Each pair holds the engine's type and the model's type for the same column.
            const auto& type = types[pick(4)];
            const std::string name = "c" + std::to_string(++added);
            s.Sql = "ALTER TABLE r ADD " + name + " " + type[0];
            s.ModelSql = "ALTER TABLE r ADD COLUMN " + name + " " + type[1];
            // Stored rows read No in a new Yes/No column.
            if (std::string(type[0]) == "BIT") s.ModelSql += " DEFAULT 0;" + YesNoTriggers("r", name);
            return s;
        }
        const std::string column = extra[pick(extra.size())];
        bool indexed = false;
        for (const auto& index : model.Defs["r"]->Indexes)
            for (const auto& c : index.Columns) indexed = indexed || c.ColumnName == column;
        // Draws 5 and 6, and every other non-add draw inside a transaction, drop a column;
        // dropping one an index uses is flagged as refused.
        if (structure < 7 || inTransaction) {
            s.Sql = "ALTER TABLE r DROP COLUMN " + column;
            // The column's Yes/No triggers go first, since SQLite will not drop a column a trigger
            // refers to.
            s.ModelSql = "DROP TRIGGER IF EXISTS r_" + column + "_INSERT; DROP TRIGGER IF EXISTS r_" + column +
                         "_UPDATE; ALTER TABLE r DROP COLUMN " + column;
            s.Refused = indexed;
            return s;
        }
        // An indexed column gets its index dropped; when several indexes name it, the last one
        // found is dropped.
        if (indexed) {
            for (const auto& index : model.Defs["r"]->Indexes)
                for (const auto& c : index.Columns)
                    if (c.ColumnName == column) s.Sql = "DROP INDEX " + index.Name + " ON r";
            s.ModelSql = "-";
            return s;
        }
        // An unindexed column gets an index, unique half the time; a unique one is flagged as
        // refused when non-NULL values repeat ignoring case, e.g. 'ab' and 'AB', or when the count
        // query fails.
        const bool unique = random() % 2;
        s.Sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX i" + column + " ON r (" + column + ")";
        s.ModelSql = "-";
        if (unique) {
            auto repeated = model.Sql.Rows("SELECT count(*) FROM (SELECT 1 FROM r WHERE " + column + " IS NOT NULL GROUP BY lower(" +
                                           column + ") HAVING count(*) > 1)");
            s.Refused = repeated.empty() || repeated[0] != "0";
        }
        return s;
    }
};

// Names a divergence at once, then minimises its statements (slow on long
// runs) and prints what is left as a reproducer.
template <typename AnyRunner>
void ReportDivergence(AnyRunner& runner, const std::vector<Statement>& made, unsigned seed, const std::string& divergence,
                      const std::string& source) {
    // The divergence is reported before minimising, so it is known even if minimising takes long.
    ADD_FAILURE() << "seed " << seed << ": " << divergence << " (minimising " << made.size() << " statements)";
    // Comparing after every statement lets each replay catch a divergence after whichever
    // statement shows it, not only at every fifth and the last.
    runner.CheckEvery = 1;
    std::vector<Statement> reproducer = Minimise(runner, made);
    std::string text;
    for (const auto& s : reproducer) text += "  " + s.Sql + (s.Refused ? "   -- Access refuses this" : "") + "\n";
    // "now:" reruns the reproducer and prints what it shows today, which may differ from the first
    // divergence.
    ADD_FAILURE() << "seed " << seed << ": " << divergence << "\nreproducer on a copy of " << source << ":\n"
                  << text << "now: " << runner.Run(reproducer, nullptr, nullptr, 0);
}

}  // namespace

TEST(RandomWriteTest, RandomStatementsKeepTheFileAsTheModel) {
    const char* countText = std::getenv("SW_RANDOM_WRITES");
    const char* seedText = std::getenv("SW_RANDOM_SEED");
    // Defaults give 40 statements with seed 23.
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
    ReportDivergence(runner, made, seed, divergence, "fixtures/quarex_demo_v2000.mdb");
}

// The same rules run on two sample files with the same seed and one shared Oracles.
TEST(RandomWriteTest, RulesAndStructureKeepTheFileAsTheModel) {
    const char* countText = std::getenv("SW_RANDOM_WRITES");
    const char* seedText = std::getenv("SW_RANDOM_SEED");
    const size_t count = countText ? std::strtoul(countText, nullptr, 10) : 60;
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 5;
    Oracles readers;
    for (const char* source : {"jet-samples/indexTestV2000.mdb", "jet-samples/indexTestV2007.accdb"}) {
        // Failures below name the sample file they came from.
        SCOPED_TRACE(source);
        RuleRunner runner{testsupport::SharedFile(source)};
        runner.Readers = &readers;
        // Each file gets a new generator with the same seed, so both start with the same draws.
        std::mt19937 random(seed);
        std::vector<Statement> made;
        const std::string divergence = runner.Run({}, &made, &random, count);
        if (divergence.empty()) {
            EXPECT_GT(runner.Accepted, count / 4);
            EXPECT_GT(runner.Refused, 0u);
            // At least one statement must have run inside a transaction.
            EXPECT_GT(runner.InTransactions, 0u);
            continue;
        }
        ReportDivergence(runner, made, seed, divergence, source);
    }
}
