// The statements the engine carries out itself rather than SQLite, read from
// their text: transaction control (BEGIN, COMMIT, ROLLBACK), CREATE TABLE,
// CREATE INDEX, DROP TABLE, DROP INDEX and ALTER TABLE ... ADD / DROP, in the
// Access SQL dialect (names bare, in [brackets], "quotes" or `backticks`).
// Owns nothing; promises that a statement of one of these kinds either parses
// completely or throws a JetError saying what was expected, and that a
// statement which would only change SQLite's own catalogue (views, triggers,
// temporary tables, attached databases, savepoints) is recognised as refused.
#pragma once

#include <string>
#include <vector>

namespace jet {

enum class StatementKind {
    Other,        // for SQLite (SELECT, INSERT, UPDATE, DELETE, PRAGMA, ...)
    Begin,
    Commit,
    Rollback,
    CreateTable,
    CreateIndex,
    DropTable,
    DropIndex,
    AddColumns,
    DropColumns,
    Refused,      // changes only SQLite's own catalogue: never carried out
    Invalid,      // one of the kinds above, not written as expected (Error says how)
};

// A column as CREATE TABLE and ALTER TABLE ... ADD give it.
struct ColumnSpec {
    std::string Name;
    std::string TypeName;  // as written, upper case ("VARCHAR", "COUNTER", ...)
    int Size = -1;         // first number in parentheses, -1 when none
    int Scale = -1;        // second number, -1 when none
    bool NotNull = false;
    bool PrimaryKey = false;  // PRIMARY KEY on the column itself
    bool Unique = false;      // UNIQUE on the column itself
    std::string ConstraintName;  // CONSTRAINT name before PRIMARY KEY / UNIQUE, else empty
    uint8_t ExtraFlags = 0;   // further column flag bits to store (the engine's own system tables)
    // The engine's own tables only: further extended flag bits, and a length
    // > 0 keeps a fixed-size type with the variable-length values, at most
    // that many bytes (the complex-type templates of ACE files).
    uint8_t ExtraExtFlags = 0;
    int VariableLength = 0;
};

struct IndexColumnSpec {
    std::string Name;
    bool Ascending = true;
};

// An index as CREATE INDEX or a table constraint gives it.
struct IndexSpec {
    std::string Name;  // empty: the writer names it (table constraints without a name)
    std::vector<IndexColumnSpec> Columns;
    bool Unique = false;
    bool Primary = false;       // WITH PRIMARY / PRIMARY KEY
    bool DisallowNull = false;  // WITH DISALLOW NULL
    bool IgnoreNull = false;    // WITH IGNORE NULL
};

struct SqlStatement {
    StatementKind Kind = StatementKind::Other;
    std::string Table;                  // the table named (not for transaction control)
    bool IfExists = false;              // DROP TABLE IF EXISTS
    std::vector<ColumnSpec> Columns;    // CREATE TABLE, ADD
    std::vector<IndexSpec> Indexes;     // CREATE INDEX (one), CREATE TABLE constraints
    std::vector<std::string> Names;     // DROP columns; DROP INDEX: the index
    std::string Refusal;                // Refused: what the statement would have done
    std::string Error;                  // Invalid: what was expected where
};

// Reads the statement's kind and parts. A statement of one of the engine's
// kinds that is not written as expected comes back Invalid, with the table
// when it was named before the fault and an error text naming what was
// expected where. A trailing ";" is allowed.
SqlStatement ParseSqlStatement(const std::string& sql);

}  // namespace jet
