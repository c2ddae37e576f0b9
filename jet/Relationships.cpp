// Relationship checks through the indexes both sides carry: the referenced
// key's unique index answers whether a key exists, the referring columns'
// index lists the rows that refer to a key, both read through the
// transaction's pages so earlier changes of the same statement count.
#include "jet/Relationships.h"

#include "jet/Database.h"
#include "jet/IndexKey.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/RowWriter.h"
#include "jet/TableDef.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <map>

namespace jet {

namespace {

// Relationship attribute bits as stored (grbit).
constexpr int64_t DontEnforce = 0x2;
// Stored grbit bits for cascading updates and cascading deletes.
constexpr int64_t UpdateCascade = 0x100;
constexpr int64_t DeleteCascade = 0x1000;
// Change and Delete count depth from 0 and refuse once it passes this value.
constexpr int MaxCascadeDepth = 16;  // deeper chains of cascades are refused

// Every refusal is a JetError carrying the file and table, with no page (-1).
[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, {}, -1});
}

std::vector<int> Positions(const TableDef& table, const std::vector<std::string>& columns) {
    std::vector<int> positions;
    for (const auto& name : columns) positions.push_back(table.ColumnPosition(name));
    return positions;
}

// An index of the table whose columns are exactly these positions, in order.
const IndexDef* IndexOn(const TableDef& table, const std::vector<int>& positions) {
    // Columns must match in count and order; the first matching physical index is used.
    for (const IndexDef* index : PhysicalIndexes(table)) {
        if (index->Columns.size() != positions.size()) continue;
        bool same = true;
        for (size_t i = 0; i < positions.size(); ++i) same = same && index->Columns[i].ColumnPosition == positions[i];
        if (same) return index;
    }
    return nullptr;
}

// Joins the key values for messages, e.g. "3, A".
std::string KeyText(const std::vector<Value>& values, const std::vector<int>& positions) {
    std::string text;
    for (int p : positions) text += (text.empty() ? "" : ", ") + values[size_t(p)].ToString();
    return text;
}

// The rows of `table` whose columns at `positions` hold the key of `values` (at `from`).
std::vector<RowLocation> RowsWithKey(WriteTransaction& tx, const TableDef& table, const std::vector<int>& positions,
                                     const std::vector<Value>& values, const std::vector<int>& from,
                                     const std::string& relationship, bool firstOnly) {
    // Keys are found only through an index; there is no fallback to scanning the table.
    const IndexDef* index = IndexOn(table, positions);
    if (!index)
        Refuse("relationship '" + relationship + "': table '" + table.Name + "' has no index on its key columns",
               tx.Path(), table.Name);
    // Builds a row shaped like `table` in which only the key columns are filled, taken from
    // `values` at `from`. With positions {2} and from {0}, row[2] = values[0]; every other column
    // stays Null.
    std::vector<Value> row(table.Columns.size());
    for (size_t i = 0; i < positions.size(); ++i) row[size_t(positions[i])] = values[size_t(from[i])];
    std::vector<uint8_t> key = EncodeIndexKey(table, *index, row, KeyContext{tx.Path(), table.Name, index->Name});
    std::vector<RowLocation> rows;
    // Returning false from the callback stops the search after the first hit when firstOnly is
    // set.
    ForEachRowWithKey(tx, table, *index, key, [&](const RowLocation& at) {
        rows.push_back(at);
        return !firstOnly;
    });
    return rows;
}

// A negative position (a column name not found) counts as NULL, so that relationship is not
// checked.
bool AnyNull(const std::vector<Value>& values, const std::vector<int>& positions) {
    for (int p : positions)
        if (p < 0 || values[size_t(p)].IsNull()) return true;
    return false;
}

// A row of `table` (values by position; `own` the positions of the
// relationship's referring columns) must refer to a key the referenced table
// has, unless one of its referring columns is NULL.
void RequireReferredKey(WriteTransaction& tx, const Relationship& r, const TableDef& table,
                        const std::vector<Value>& values, const std::vector<int>& own) {
    // A NULL in any referring column means the row refers to nothing, as the relationship rules
    // allow.
    if (AnyNull(values, own)) return;
    auto target = tx.Db().Table(r.ReferencedTable);
    if (RowsWithKey(tx, *target, Positions(*target, r.ReferencedColumns), values, own, r.Name, true).empty())
        Refuse("relationship '" + r.Name + "': table '" + r.ReferencedTable + "' has no row with the key " +
                   KeyText(values, own) + " that '" + table.Name + "' would refer to",
               tx.Db().Path(), table.Name);
}

void Delete(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
            const RowLocation& row, int depth);

// Handles both roles a table can play in each enforced relationship: referring side and referenced
// side.
void Change(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
            const RowLocation& row, const std::vector<Value>& values, const std::vector<bool>& changed, int depth) {
    Database& db = tx.Db();
    if (depth > MaxCascadeDepth) Refuse("cascading changes go deeper than " + std::to_string(MaxCascadeDepth) + " tables", db.Path(), table.Name);
    for (const Relationship& r : relationships) {
        if (!r.Enforced) continue;
        // This table refers: a changed referring column must name an existing key.
        if (SameName(r.Table, table.Name)) {
            std::vector<int> own = Positions(table, r.Columns);
            bool touched = false;
            for (int p : own) touched = touched || (p >= 0 && changed[size_t(p)]);
            if (touched) {
                // Stored values of the referring columns are overlaid with the changed ones, so a
                // partial change of a multi-column key is checked as a whole.
                std::vector<Value> full = ReadRowValues(tx, table, row, own);
                for (int p : own)
                    if (p >= 0 && changed[size_t(p)]) full[size_t(p)] = values[size_t(p)];
                RequireReferredKey(tx, r, table, full, own);
            }
        }
        // This table is referred to: a changed key must not leave rows behind.
        if (SameName(r.ReferencedTable, table.Name)) {
            std::vector<int> key = Positions(table, r.ReferencedColumns);
            bool touched = false;
            for (int p : key) touched = touched || (p >= 0 && changed[size_t(p)]);
            if (!touched) continue;
            // If every changed key column keeps its value, or the old key holds a NULL, no rows
            // can refer to it, and the relationship is skipped.
            std::vector<Value> before = ReadRowValues(tx, table, row, key);
            bool same = true;
            for (int p : key) same = same && (!changed[size_t(p)] || before[size_t(p)] == values[size_t(p)]);
            if (same || AnyNull(before, key)) continue;
            auto referring = db.Table(r.Table);
            std::vector<int> theirs = Positions(*referring, r.Columns);
            // Without cascading, one referring row is enough to refuse, so the search stops at the
            // first one.
            std::vector<RowLocation> rows = RowsWithKey(tx, *referring, theirs, before, key, r.Name, !r.CascadeUpdate);
            if (rows.empty()) continue;
            if (!r.CascadeUpdate)
                Refuse("relationship '" + r.Name + "': rows of table '" + r.Table + "' refer to the key " +
                           KeyText(before, key) + " of table '" + table.Name + "', which would change",
                       db.Path(), table.Name);
            // New key values are mapped onto the referring columns. If key column 0 goes from 5 to
            // 7, each referring row gets 7 in its column theirs[0].
            std::map<int, Value> carried;
            std::vector<Value> carriedValues(referring->Columns.size());
            std::vector<bool> carriedChanged(referring->Columns.size(), false);
            for (size_t i = 0; i < key.size(); ++i) {
                Value now = changed[size_t(key[i])] ? values[size_t(key[i])] : before[size_t(key[i])];
                carried[theirs[i]] = now;
                carriedValues[size_t(theirs[i])] = now;
                carriedChanged[size_t(theirs[i])] = true;
            }
            // The referring rows follow the key; their own check against this
            // relationship is moot (the key changes with them).
            std::vector<Relationship> others;
            // Excluding r keeps the nested call from checking the referring rows against the key
            // that is changing with them.
            for (const Relationship& o : relationships)
                if (o.Name != r.Name) others.push_back(o);
            for (const RowLocation& at : rows) {
                // Change runs before UpdateRow, so the referring row's own dependants are checked
                // or cascaded while its stored values are still the old ones.
                Change(tx, others, *referring, at, carriedValues, carriedChanged, depth + 1);
                UpdateRow(tx, *referring, at, carried);
            }
        }
    }
}

// Only the referenced role matters for a delete; removing a referring row can break no
// relationship.
void Delete(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
            const RowLocation& row, int depth) {
    Database& db = tx.Db();
    if (depth > MaxCascadeDepth) Refuse("cascading deletes go deeper than " + std::to_string(MaxCascadeDepth) + " tables", db.Path(), table.Name);
    for (const Relationship& r : relationships) {
        if (!r.Enforced || !SameName(r.ReferencedTable, table.Name)) continue;
        std::vector<int> key = Positions(table, r.ReferencedColumns);
        std::vector<Value> values = ReadRowValues(tx, table, row, key);
        if (AnyNull(values, key)) continue;
        auto referring = db.Table(r.Table);
        std::vector<RowLocation> rows =
            RowsWithKey(tx, *referring, Positions(*referring, r.Columns), values, key, r.Name, !r.CascadeDelete);
        if (rows.empty()) continue;
        if (!r.CascadeDelete)
            Refuse("relationship '" + r.Name + "': rows of table '" + r.Table + "' refer to the key " +
                       KeyText(values, key) + " of table '" + table.Name + "'",
                   db.Path(), table.Name);
        for (const RowLocation& at : rows) {
            // A row that refers to itself is the row the caller is deleting; recursing on it would
            // revisit the same row at every depth.
            if (SameName(referring->Name, table.Name) && at == row) continue;  // a row referring to itself
            Delete(tx, relationships, *referring, at, depth + 1);
            // Dependants are handled before DeleteRow, while the row's values can still be read.
            DeleteRow(tx, *referring, at);
        }
    }
}

}  // namespace

// MSysRelationships holds one row per column pair; rows sharing szRelationship make one
// Relationship, whose flags and tables come from its first row.
std::vector<Relationship> ReadRelationships(Database& db) {
    std::vector<Relationship> result;
    if (!db.HasTable("MSysRelationships")) return result;
    auto def = db.Table("MSysRelationships");
    std::vector<int> positions;
    for (const char* name : {"szRelationship", "grbit", "icolumn", "szObject", "szColumn", "szReferencedObject",
                             "szReferencedColumn"})
        positions.push_back(def->ColumnPosition(name));
    // If any expected column is missing, the result is empty rather than an error.
    if (std::find(positions.begin(), positions.end(), -1) != positions.end()) return result;
    // A std::map orders each relationship's column pairs by icolumn; a NULL icolumn counts as 0,
    // and a repeated icolumn keeps the last pair.
    std::map<std::string, std::map<int64_t, std::pair<std::string, std::string>>> columns;  // by relationship, icolumn
    auto reader = db.OpenReader("MSysRelationships", positions);
    while (reader->Next()) {
        const std::string name = reader->Get(0).ToString();
        auto at = std::find_if(result.begin(), result.end(), [&](const Relationship& r) { return r.Name == name; });
        if (at == result.end()) {
            Relationship r;
            r.Name = name;
            const int64_t bits = reader->Get(1).IsNull() ? 0 : reader->Get(1).AsInt();
            r.Enforced = (bits & DontEnforce) == 0;
            r.CascadeUpdate = (bits & UpdateCascade) != 0;
            r.CascadeDelete = (bits & DeleteCascade) != 0;
            r.Table = reader->Get(3).ToString();
            r.ReferencedTable = reader->Get(5).ToString();
            result.push_back(r);
        }
        columns[name][reader->Get(2).IsNull() ? 0 : reader->Get(2).AsInt()] = {reader->Get(4).ToString(),
                                                                                reader->Get(6).ToString()};
    }
    for (Relationship& r : result)
        for (const auto& [order, pair] : columns[r.Name]) {
            r.Columns.push_back(pair.first);
            r.ReferencedColumns.push_back(pair.second);
        }
    // Relationships with a table that is not here (linked, or gone) are not ours to enforce.
    std::erase_if(result, [&](const Relationship& r) { return !db.HasTable(r.Table) || !db.HasTable(r.ReferencedTable); });
    return result;
}

void BeforeRowChange(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
                     const RowLocation& row, const std::vector<Value>& values, const std::vector<bool>& changed) {
    // Cascade depth starts at 0.
    Change(tx, relationships, table, row, values, changed, 0);
}

void BeforeRowInsert(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
                     const std::vector<Value>& values) {
    for (const Relationship& r : relationships) {
        // A new row can only break relationships in which its table refers; nothing refers to it
        // yet.
        if (!r.Enforced || !SameName(r.Table, table.Name)) continue;
        const std::vector<int> own = Positions(table, r.Columns);
        // A new row that refers to itself names a key that exists once it is stored.
        if (SameName(r.ReferencedTable, table.Name)) {
            const std::vector<int> key = Positions(table, r.ReferencedColumns);
            // A row whose referring columns equal its own key, e.g. Id = 4 and ManagerId = 4,
            // refers to itself. That key is not in the index until the row is stored, so the check
            // is skipped.
            bool self = !AnyNull(values, key);
            for (size_t i = 0; self && i < own.size(); ++i)
                self = own[i] >= 0 && values[size_t(own[i])] == values[size_t(key[i])];
            if (self) continue;
        }
        RequireReferredKey(tx, r, table, values, own);
    }
}

void BeforeRowDelete(WriteTransaction& tx, const std::vector<Relationship>& relationships, const TableDef& table,
                     const RowLocation& row) {
    Delete(tx, relationships, table, row, 0);
}

}  // namespace jet
