// The public face of the bridge: a session attaches through SqlAttach, its
// tables are served by SqlTableModule, and TryExecuteNative routes the
// statements the engine carries out itself: BEGIN / COMMIT / ROLLBACK to
// SqlTransaction, changes of tables and indexes to their writer
// (TableDefWriter.h), run as one statement of the pending transaction.
#include "jet/sql/SqlBridge.h"

#include "jet/JetError.h"
#include "jet/SqlStatement.h"
#include "jet/TableDefWriter.h"
#include "jet/sql/SqlAttach.h"
#include "jet/sql/SqlSessionState.h"
#include "jet/sql/SqlTransaction.h"

#include <algorithm>

namespace jet {

using namespace bridge;

// Takes over the state built by AttachFile; the constructor is private, so Attach is the only way
// to make a session.
SqlSession::SqlSession(std::shared_ptr<State> state) : FState(std::move(state)) {}

// Runs even after ConnectionClosing; the ConnectionGone flag set there lives on the same state
// that Detach is given.
SqlSession::~SqlSession() { Detach(*FState); }

void SqlSession::ConnectionClosing() { FState->ConnectionGone = true; }

// AttachFile throws JetError when anything fails, so no session object exists for a failed attach.
std::unique_ptr<SqlSession> SqlSession::Attach(sqlite3* db, const std::string& path, AttachOptions options) {
    return std::unique_ptr<SqlSession>(new SqlSession(AttachFile(db, path, options)));
}

bool SqlSession::TryExecuteNative(const std::string& sql, long long* rowsAffected) {
    State& session = *FState;
    const SqlStatement statement = ParseSqlStatement(sql);
    // Every JetError below carries the file path and the table name the parser read from the
    // statement.
    const ErrorContext where{session.Path, statement.Table, {}, -1};
    // A session with a prefix answers only to names with it ("a_t" is the file's "t").
    auto accessName = [&](const std::string& name) {
        if (session.Prefix.empty()) return name;
        const std::string head = session.Prefix + "_";
        if (name.size() <= head.size() || !SameName(name.substr(0, head.size()), head)) return std::string();
        return name.substr(head.size());
    };
    // Maps a name on the connection to the file's own spelling by searching user tables first,
    // then system tables; the empty string means the file has no such table.
    auto fileTable = [&](const std::string& sqlName) {
        const std::string name = accessName(sqlName);
        if (name.empty()) return std::string();
        for (const auto* list : {&session.UserTables, &session.SystemTables})
            for (const auto& candidate : *list)
                if (SameName(candidate, name)) return candidate;
        return std::string();
    };
    // Other is handed to SQLite before any table lookup; the transaction statements change no
    // rows, so rowsAffected is set to 0.
    switch (statement.Kind) {
    case StatementKind::Other:
        return false;
    case StatementKind::Invalid:
        // A statement on a table the file does not have is SQLite's to judge.
        if (!statement.Table.empty() && fileTable(statement.Table).empty()) return false;
        throw JetError(statement.Error, where);
    case StatementKind::Refused:
        throw JetError("an Access file has no " + statement.Refusal +
                           "; the statement was not carried out and nothing was created beside the file",
                       where);
    case StatementKind::Begin:
        if (rowsAffected) *rowsAffected = 0;
        BeginTransaction(session, where);
        return true;
    case StatementKind::Commit:
        if (rowsAffected) *rowsAffected = 0;
        CommitTransaction(session, where);
        return true;
    case StatementKind::Rollback:
        if (rowsAffected) *rowsAffected = 0;
        RollbackTransaction(session, where);
        return true;
    default:
        break;
    }

    // table holds the file's spelling, or is empty when the name is unknown or carries another
    // session's prefix.
    const std::string table = fileTable(statement.Table);
    const bool system = !table.empty() && std::any_of(session.SystemTables.begin(), session.SystemTables.end(),
                                                      [&](const std::string& name) { return SameName(name, table); });
    const std::string newTable = accessName(statement.Table);
    // CREATE TABLE needs a name of this session that the file does not have yet; every other kind
    // needs an existing table that is not a system table.
    if (statement.Kind == StatementKind::CreateTable) {
        if (newTable.empty()) return false;  // another session's name, or SQLite's
        if (!table.empty())
            throw JetError("table '" + table + "' exists already; nothing was changed", where);
    } else if (table.empty()) {
        return false;  // not the file's: SQLite names the unknown table (and refuses to change its own)
    } else if (system) {
        throw JetError("the system table '" + table + "' cannot be changed; nothing was changed", where);
    }
    // The read-only checks come after the name checks, so statements on tables the file lacks
    // still reach SQLite on a read-only session.
    if (!session.Writable && statement.Kind == StatementKind::DropColumns)
        throw JetError("Dropping columns needs the Access file opened for writing; the file was not changed", where);
    if (!session.Writable)
        throw JetError("Access file is opened read-only: tables and indexes cannot be changed; the file was not changed",
                       where);

    if (rowsAffected) *rowsAffected = 0;
    // The structure change runs as one statement of the pending transaction; CreateTable takes the
    // name with the prefix removed, since table is empty in that case, and the other kinds take
    // the file's spelling.
    RunStructureStatement(session, [&](WriteTransaction& transaction) {
        switch (statement.Kind) {
        case StatementKind::CreateTable:
            CreateTable(transaction, newTable, statement.Columns, statement.Indexes);
            break;
        case StatementKind::AddColumns:
            AddColumns(transaction, table, statement.Columns);
            break;
        case StatementKind::DropColumns:
            DropColumns(transaction, table, statement.Names);
            break;
        case StatementKind::DropTable:
            DropTable(transaction, table);
            break;
        case StatementKind::CreateIndex:
            // front() needs the parser to have supplied at least one index for CREATE INDEX.
            CreateIndex(transaction, table, statement.Indexes.front());
            break;
        case StatementKind::DropIndex:
            // Likewise, DROP INDEX needs at least one name from the parser.
            DropIndex(transaction, table, statement.Names.front());
            break;
        default:
            break;
        }
    });
    return true;
}

// User tables come first, then system tables, each in the order the state holds them.
std::vector<std::string> SqlSession::TableNames(bool includeSystem) const {
    std::vector<std::string> names = FState->UserTables;
    if (includeSystem) names.insert(names.end(), FState->SystemTables.begin(), FState->SystemTables.end());
    return names;
}

std::vector<std::string> SqlSession::SqlNames() const {
    std::vector<std::string> names;
    // The entries line up one to one with TableNames(false), since both walk UserTables in order.
    for (size_t i = 0; i < FState->UserTables.size(); ++i) names.push_back(DeclaredName(*FState, i));
    return names;
}

std::vector<std::string> SqlSession::ColumnNames(const std::string& table) const {
    std::vector<std::string> names;
    // Looked up by the file's name, without any prefix; an unknown table yields an empty list.
    auto def = FState->File->FindTable(table);
    if (def)
        for (const auto& column : def->Columns) names.push_back(column.Name);
    return names;
}

std::vector<SqlSession::IndexSummary> SqlSession::Indexes(const std::string& table) const {
    std::vector<IndexSummary> indexes;
    auto def = FState->File->FindTable(table);
    if (!def) return indexes;
    for (const auto& index : def->Indexes) {
        IndexSummary summary;
        summary.Name = index.Name;
        for (const auto& column : index.Columns) summary.Columns.push_back(column.ColumnName);
        indexes.push_back(std::move(summary));
    }
    return indexes;
}

const std::string& SqlSession::Path() const { return FState->Path; }

// Returns a copy, so later scans do not change what the caller holds.
ScanStatistics SqlSession::Statistics() const { return FState->Stats; }

// Every counter goes back to zero and the last table and columns are cleared.
void SqlSession::ResetStatistics() { FState->Stats = ScanStatistics(); }

}  // namespace jet
