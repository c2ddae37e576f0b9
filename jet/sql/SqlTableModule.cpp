// Virtual tables over an Access file (see SqlTableModule.h). Cursors decode
// only the columns a statement uses and pre-filter rows on equality
// constraints, through an index of the column when it is filtered repeatedly;
// SQLite re-checks every constraint, so the pre-filter only ever drops rows
// SQLite would drop as well.
#include "jet/sql/SqlTableModule.h"

#include "jet/AccessText.h"
#include "jet/DateText.h"
#include "jet/IndexKey.h"
#include "jet/IndexSeek.h"
#include "jet/RowConstraints.h"
#include "jet/RowWriter.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "jet/sql/FieldCount.h"
#include "jet/sql/ScanPlan.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/sql/SqlTransaction.h"
#include "jet/sql/SqlTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace jet::bridge {

namespace {

// Values compare under the text collation of their file (see SqlFunctions).
std::string FoldValue(const std::string& text, bool access97) {
    return access97 ? Access97CollationKey(text) : CollationKey(text);
}

bool Access97Order(const State& session) { return session.File->Version() == FormatVersion::Jet3; }

struct JetTable {
    sqlite3_vtab Base{};  // must come first: SQLite sees only this part
    std::shared_ptr<State> Session;
    std::shared_ptr<const TableDef> Def;
    std::string Name;
    std::shared_ptr<const RowConstraints> Rules;  // read at the first change of a row
    uint64_t Generation = 0;  // the session's Generation Def was read in
};

// The columns an INSERT into the table names, read from the text of the
// statement SQLite is running (xUpdate gets a left-out column as NULL, like an
// explicit NULL). Without a column list every column is named; with DEFAULT
// VALUES none. Empty when that cannot be told: no such statement, more than
// one, or a form not read here (WITH, a name that does not match).
std::vector<bool> NamedColumns(sqlite3* db, const TableDef& def) {
    std::vector<bool> result;
    int found = 0;
    if (!db) return result;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (!sqlite3_stmt_busy(s) || sqlite3_stmt_readonly(s) || !sqlite3_sql(s)) continue;
        const std::string sql = sqlite3_sql(s);
        size_t at = 0;
        auto space = [&] {
            while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
        };
        // The next word or quoted name ("x", [x], `x`), without its quotes.
        auto word = [&]() -> std::string {
            space();
            if (at >= sql.size()) return {};
            const char open = sql[at];
            const char close = open == '[' ? ']' : open;
            if (open == '"' || open == '[' || open == '`') {
                const size_t end = sql.find(close, at + 1);
                if (end == std::string::npos) return {};
                std::string name = sql.substr(at + 1, end - at - 1);
                at = end + 1;
                return name;
            }
            const size_t start = at;
            while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_' ||
                                       static_cast<unsigned char>(sql[at]) >= 0x80))
                ++at;
            return sql.substr(start, at - start);
        };
        auto is = [](const std::string& w, const char* k) { return SameName(w, k); };
        std::string w = word();
        if (!is(w, "INSERT") && !is(w, "REPLACE")) continue;
        w = word();
        if (is(w, "OR")) {
            word();
            w = word();
        }
        if (!is(w, "INTO")) continue;
        std::string name = word();
        space();
        if (at < sql.size() && sql[at] == '.') {
            ++at;
            name = word();
        }
        if (!SameName(name, def.Name)) continue;
        if (++found > 1) return {};
        space();
        if (at < sql.size() && sql[at] == '(') {
            result.assign(def.Columns.size(), false);
            ++at;
            for (;;) {
                const int position = def.ColumnPosition(word());
                if (position < 0) return {};
                result[size_t(position)] = true;
                space();
                if (at < sql.size() && sql[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < sql.size() && sql[at] == ')') break;
                return {};
            }
        } else {
            const std::string next = word();
            if (is(next, "DEFAULT")) result.assign(def.Columns.size(), false);
            else if (is(next, "VALUES") || is(next, "SELECT")) result.assign(def.Columns.size(), true);
            else return {};
        }
    }
    return result;
}

// The file was opened anew (another process committed): the table takes its
// definition from it. Its columns must be the ones declared to SQLite.
void RefreshTable(JetTable& table) {
    State& session = *table.Session;
    if (table.Generation == session.Generation) return;
    auto def = session.File->Table(table.Name);
    const bool access97 = Access97Order(session);
    if (TableSchema(*def, access97) != TableSchema(*table.Def, access97))
        throw JetError("the table '" + table.Name + "' was changed by another program since the file was attached; "
                       "attach the file again to use its new columns",
                       ErrorContext{session.Path, table.Name, {}, -1});
    table.Def = std::move(def);
    table.Rules.reset();
    table.Generation = session.Generation;
}

// One equality constraint's value, as the pre-filter compares it.
struct EqualityFilter {
    int Column = 0;
    ValueClass Class = ValueClass::None;
    double Number = 0;
    std::string FoldedText;
};

// A comparison of a number column with a text, which the bridge makes itself:
// the text converts as Access reads numbers ("," or "." before the decimals);
// a text that does not convert is unequal to every number.
struct NumberTextFilter {
    int Column = 0;
    unsigned char Op = SQLITE_INDEX_CONSTRAINT_EQ;
    bool Converts = false;
    double Number = 0;
};

struct JetCursor {
    sqlite3_vtab_cursor Base{};  // must come first
    JetTable* Table = nullptr;
    std::unique_ptr<TableReader> Reader;
    std::shared_ptr<const ColumnIndex> Index;  // set when the rows come from an index lookup
    std::vector<uint32_t> Candidates;          // index lookup: row numbers to visit, ascending
    size_t NextCandidate = 0;
    bool Seeking = false;                      // the rows come from the file's own index
    std::vector<RowLocation> Seeks;            // their locations, in the index's order
    size_t NextSeek = 0;
    std::vector<int> Slot;          // per column: index in the reader's projection, -1 when decoded on demand
    std::vector<Value> Cache;       // per column: value decoded on demand for the current row
    std::vector<char> Cached;       // per column: Cache holds the current row's value
    std::vector<EqualityFilter> Filters;
    std::vector<NumberTextFilter> NumberFilters;
    size_t Decoded = 0;             // values the reader decodes per row (its projection)
    int64_t CountedRows = -1;       // >= 0: a count statement is served: this many rows, each column 1
    int64_t CountedRow = 0;         // rows of them stepped onto so far
    int CountedGroup = -1;          // served with a condition: its column yields CountedGroupText
    std::string CountedGroupText;
    bool Eof = true;
};

void SetError(sqlite3_vtab* vtab, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

char* NewError(const std::string& message) { return sqlite3_mprintf("%s", message.c_str()); }

std::string ReadOnlyMessage(const State& session) {
    if (session.Writable) return "Access file: this change is not supported (only INSERT, UPDATE and DELETE on its tables): " + session.Path;
    return "Access file is opened read-only: " + session.Path;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    auto* ref = static_cast<ModuleRef*>(aux);
    std::string name = ref->Table;
    try {
        if (name.empty()) {
            if (argc < 4) {
                *error = NewError("Access table module used without a table argument");
                return SQLITE_ERROR;
            }
            size_t index = size_t(std::strtoul(argv[3], nullptr, 10));
            if (index >= ref->Session->UserTables.size()) {
                *error = NewError(std::string("Access table module used with an unknown table argument: ") + argv[3]);
                return SQLITE_ERROR;
            }
            name = ref->Session->UserTables[index];
        }
        ReadScope reading(*ref->Session);
        auto def = ref->Session->File->Table(name);
        std::string schema = TableSchema(*def, ref->Session->File->Version() == FormatVersion::Jet3);
        int rc = sqlite3_declare_vtab(db, schema.c_str());
        if (rc != SQLITE_OK) {
            *error = NewError("Cannot declare the columns of Access table '" + name + "' (" + sqlite3_errmsg(db) +
                              "): " + ref->Session->Path);
            return rc;
        }
        sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
        auto* table = new JetTable;
        table->Session = ref->Session;
        table->Def = std::move(def);
        table->Name = name;
        table->Generation = ref->Session->Generation;
        *out = &table->Base;
        return SQLITE_OK;
    } catch (const std::exception& e) {
        // Keep the engine's own error, so Attach can pass it on with its context.
        if (auto* jetError = dynamic_cast<const JetError*>(&e)) ref->Session->ConnectError = *jetError;
        *error = NewError(e.what());
        return SQLITE_ERROR;
    }
}

int Disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<JetTable*>(vtab);
    return SQLITE_OK;
}

int Destroy(sqlite3_vtab* vtab) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    if (!table->Session->Internal) {
        SetError(vtab, ReadOnlyMessage(*table->Session));
        return SQLITE_READONLY;
    }
    delete table;
    return SQLITE_OK;
}

// idxNum bit of a plan that Filter may serve from the filled-row counts.
constexpr int CountPlan = 1 << 20;
constexpr int CountColumnShift = 21;  // the counted column's position, above that bit

bool ColumnUsed(sqlite3_uint64 mask, int column) {
    return column < 63 ? (mask & (sqlite3_uint64(1) << column)) != 0 : (mask & (sqlite3_uint64(1) << 63)) != 0;
}

// A comparison (=, <>, <, <=, >, >=) of a number column with a text literal:
// SQLite would call every such text unequal to every number unless it is a
// number in SQLite's own form; Access converts it first.
bool IsNumberTextComparison(sqlite3_index_info* info, int i, const std::vector<ColumnDef>& columns) {
    const auto& constraint = info->aConstraint[i];
    switch (constraint.op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
    case SQLITE_INDEX_CONSTRAINT_NE:
    case SQLITE_INDEX_CONSTRAINT_LT:
    case SQLITE_INDEX_CONSTRAINT_LE:
    case SQLITE_INDEX_CONSTRAINT_GT:
    case SQLITE_INDEX_CONSTRAINT_GE: break;
    default: return false;
    }
    if (constraint.iColumn < 0 || constraint.iColumn >= int(columns.size()) ||
        ClassOf(columns[size_t(constraint.iColumn)]) != ValueClass::Number)
        return false;
    sqlite3_value* right = nullptr;
    return sqlite3_vtab_rhs_value(info, i, &right) == SQLITE_OK && right && sqlite3_value_type(right) == SQLITE_TEXT;
}

bool PassesNumberText(const NumberTextFilter& filter, const Value& value) {
    if (value.IsNull()) return false;
    if (value.GetKind() == Value::Kind::Binary || value.GetKind() == Value::Kind::Text) return false;
    if (!filter.Converts) return filter.Op == SQLITE_INDEX_CONSTRAINT_NE;
    const double v = value.AsDouble();
    switch (filter.Op) {
    case SQLITE_INDEX_CONSTRAINT_EQ: return v == filter.Number;
    case SQLITE_INDEX_CONSTRAINT_NE: return v != filter.Number;
    case SQLITE_INDEX_CONSTRAINT_LT: return v < filter.Number;
    case SQLITE_INDEX_CONSTRAINT_LE: return v <= filter.Number;
    case SQLITE_INDEX_CONSTRAINT_GT: return v > filter.Number;
    case SQLITE_INDEX_CONSTRAINT_GE: return v >= filter.Number;
    default: return false;
    }
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    const auto& columns = table->Def->Columns;
    ScanPlan plan;
    std::vector<int>& used = plan.Used;
    for (int c = 0; c < int(columns.size()); ++c)
        if (ColumnUsed(info->colUsed, c)) used.push_back(c);

    std::vector<int>& equal = plan.Equal;
    std::vector<int> numberText;  // constraint numbers: a number column against a text
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.usable && IsNumberTextComparison(info, i, columns)) {
            numberText.push_back(i);
            continue;
        }
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (constraint.iColumn < 0 || constraint.iColumn >= int(columns.size())) continue;
        if (ClassOf(columns[size_t(constraint.iColumn)]) == ValueClass::None) continue;
        // The pre-filter folds case as the file's text collation does: exact
        // for it, a superset for NOCASE and BINARY. Other collations are left to SQLite.
        const char* collation = sqlite3_vtab_collation(info, i);
        const char* own = Access97Order(*table->Session) ? Access97Collation : AccessCollation;
        if (collation && sqlite3_stricmp(collation, "BINARY") != 0 && sqlite3_stricmp(collation, "NOCASE") != 0 &&
            sqlite3_stricmp(collation, own) != 0)
            continue;
        equal.push_back(constraint.iColumn);
        info->aConstraintUsage[i].argvIndex = int(equal.size());
        info->aConstraintUsage[i].omit = 0;  // SQLite checks again with its own rules
    }

    // One column, tested for IS NOT NULL, perhaps with one equality filter:
    // maybe a count the null masks answer (Filter decides). SQLite marks every
    // column from the 64th on with one bit.
    auto bit = [](int c) { return sqlite3_uint64(1) << std::min(c, 63); };
    int countable = -1;
    const sqlite3_uint64 filtered = equal.empty() ? 0 : bit(equal[0]);
    for (int i = 0; i < info->nConstraint && equal.size() <= 1 && numberText.empty(); ++i) {
        const int c = info->aConstraint[i].iColumn;
        if (info->aConstraint[i].usable && info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_ISNOTNULL && c >= 0 &&
            (info->colUsed | filtered) == (bit(c) | filtered))
            countable = c;
    }

    const double rows = std::max<double>(table->Def->RowCount, 1.0);
    // An equality filter visits only matching rows once its column is indexed.
    info->estimatedRows = sqlite3_int64(equal.empty() ? rows : std::max(rows / 100.0, 1.0));
    info->estimatedCost = equal.empty() ? rows * (1.0 + 0.1 * double(used.size()))
                                        : 10.0 + rows / 100.0 * (1.0 + 0.1 * double(used.size()));
    // The bridge compares these itself, after the equality filters' arguments.
    for (size_t k = 0; k < numberText.size(); ++k) {
        const auto& constraint = info->aConstraint[numberText[k]];
        info->aConstraintUsage[numberText[k]].argvIndex = int(equal.size() + k + 1);
        info->aConstraintUsage[numberText[k]].omit = 1;
        plan.Compared.push_back({constraint.iColumn, constraint.op});
    }
    info->idxNum = int(equal.size()) | (countable >= 0 ? CountPlan | (countable << CountColumnShift) : 0);
    info->idxStr = sqlite3_mprintf("%s", plan.Text().c_str());
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

// A cursor reads under the session's shared lock (SqlTransaction.h), from
// the file as it is now.
int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    State& session = *table->Session;
    try {
        BeginRead(session);
        ++session.OpenCursors;
        try {
            RefreshTable(*table);
        } catch (...) {
            --session.OpenCursors;
            EndRead(session);
            throw;
        }
    } catch (const std::exception& e) {
        SetError(vtab, e.what());
        return SQLITE_ERROR;
    }
    auto* cursor = new JetCursor;
    cursor->Table = table;
    *out = &cursor->Base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<JetCursor*>(base);
    State& session = *cursor->Table->Session;
    delete cursor;
    --session.OpenCursors;
    EndRead(session);
    return SQLITE_OK;
}

bool Matches(const EqualityFilter& filter, const Value& value, bool access97) {
    switch (value.GetKind()) {
    case Value::Kind::Null:
        return false;  // "x = value" is never true for NULL
    case Value::Kind::Boolean:
    case Value::Kind::Integer:
    case Value::Kind::Real:
    case Value::Kind::Currency:
    case Value::Kind::Decimal:
        return filter.Class != ValueClass::Number || value.AsDouble() == filter.Number;
    case Value::Kind::Text:
    case Value::Kind::Guid:
        return filter.Class != ValueClass::Text || FoldValue(value.AsText(), access97) == filter.FoldedText;
    case Value::Kind::DateTime:
        return filter.Class != ValueClass::Text || FoldValue(DateTimeText(value.AsDouble()), access97) == filter.FoldedText;
    case Value::Kind::Binary:
        break;
    }
    return true;
}

double NumberKey(double value) { return value == 0.0 ? 0.0 : value; }  // -0.0 and 0.0 compare equal

std::shared_ptr<const ColumnIndex> BuildIndex(State& session, const JetTable& table, int column) {
    auto index = std::make_shared<ColumnIndex>();
    const bool access97 = Access97Order(session);
    TableReader reader(*session.File, table.Def, {column});
    while (reader.Next()) {
        const uint32_t row = uint32_t(index->Locations.size());
        index->Locations.push_back(reader.Location());
        ++session.Stats.RowsRead;
        ++session.Stats.ValuesDecoded;
        const Value& value = reader.Get(0);
        switch (value.GetKind()) {
        case Value::Kind::Null:
            break;  // never equal to anything
        case Value::Kind::Boolean:
        case Value::Kind::Integer:
        case Value::Kind::Real:
        case Value::Kind::Currency:
        case Value::Kind::Decimal:
            if (std::isnan(value.AsDouble()))
                index->Others.push_back(row);
            else
                index->Numbers[NumberKey(value.AsDouble())].push_back(row);
            break;
        case Value::Kind::Text:
        case Value::Kind::Guid:
            index->Texts[FoldValue(value.AsText(), access97)].push_back(row);
            break;
        case Value::Kind::DateTime: {
            std::string text = DateTimeText(value.AsDouble());
            if (!text.empty()) index->Texts[FoldValue(text, access97)].push_back(row);
            break;
        }
        case Value::Kind::Binary:
            index->Others.push_back(row);
            break;
        }
    }
    return index;
}

// The filled-row counts of a table (per value of a group column, or -1),
// counted once per session and file state.
const FilledRowCounts& FilledCounts(State& session, const JetTable& table, int group) {
    if (session.FilledCountsOf != session.File.get()) {
        session.FilledCounts.clear();
        session.FilledCountsOf = session.File.get();
    }
    const auto key = std::make_pair(Fold(table.Name), group);
    auto found = session.FilledCounts.find(key);
    if (found == session.FilledCounts.end()) {
        found = session.FilledCounts.emplace(key, CountFilledRows(*session.File, table.Def, group)).first;
        ++session.Stats.Scans;
        session.Stats.RowsRead += uint64_t(table.Def->RowCount);
    }
    return found->second;
}

// A count statement the filled-row counts answer: how many rows it yields, and
// for a statement with a condition, the condition's column and literal (every
// row yields them for that column, so SQLite's own check passes). -1 when the
// statement must read the rows.
int64_t ServedCount(JetCursor& cursor, size_t counted, const std::vector<int>& equal, int argc, sqlite3_value** argv) {
    JetTable& table = *cursor.Table;
    State& session = *table.Session;
    // Not while a write is pending: the counts are of the file as committed.
    if (session.Pending || counted >= table.Def->Columns.size()) return -1;
    const std::string& column = table.Def->Columns[counted].Name;
    if (equal.empty()) {
        if (!OnlyFieldCountRunning(session.Db, table.Name, column)) return -1;
        return FilledCounts(session, table, -1).at("")[counted];
    }
    const int group = equal[0];
    if (equal.size() != 1 || argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT ||
        table.Def->Columns[size_t(group)].Type() != ColumnType::Text)
        return -1;
    CountCondition condition{table.Def->Columns[size_t(group)].Name,
                             reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))};
    if (!OnlyFieldCountRunning(session.Db, table.Name, column, &condition)) return -1;
    cursor.CountedGroup = group;
    cursor.CountedGroupText = condition.Value;
    const FilledRowCounts& counts = FilledCounts(session, table, group);
    auto hit = counts.find(FoldValue(condition.Value, Access97Order(session)));
    return hit == counts.end() ? 0 : hit->second[counted];
}

bool NextRow(JetCursor& cursor) {
    if (cursor.Seeking) {
        while (cursor.NextSeek < cursor.Seeks.size())
            if (cursor.Reader->Seek(cursor.Seeks[cursor.NextSeek++])) return true;
        return false;
    }
    if (!cursor.Index) return cursor.Reader->Next();
    while (cursor.NextCandidate < cursor.Candidates.size()) {
        const uint32_t row = cursor.Candidates[cursor.NextCandidate++];
        if (cursor.Reader->Seek(cursor.Index->Locations[row])) return true;
    }
    return false;
}

// Whole-number columns: their index keys are equal exactly when the numbers are.
bool WholeNumberColumn(const ColumnDef& column, int64_t* lowest, int64_t* highest) {
    switch (column.Type()) {
    case ColumnType::Byte: *lowest = 0, *highest = 255; return true;
    case ColumnType::Integer: *lowest = INT16_MIN, *highest = INT16_MAX; return true;
    case ColumnType::Long: *lowest = INT32_MIN, *highest = INT32_MAX; return true;
    default: return false;
    }
}

// Equality filters on the leading columns of one of the table's indexes, each
// a whole-number column compared with a whole number: the rows come from a
// descent of that index instead of a scan (the longest such prefix wins).
// SQLite checks every constraint again, so the seek only has to find every
// matching row. False when no index serves.
bool SeekThroughIndex(JetCursor& cursor, const std::vector<int>& equal, int argc, sqlite3_value** argv) {
    const TableDef& def = *cursor.Table->Def;
    State& session = *cursor.Table->Session;
    std::map<int, int64_t> wanted;  // column position -> the number
    for (int k = 0; k < argc && k < int(equal.size()); ++k) {
        const int position = equal[size_t(k)];
        int64_t lowest = 0, highest = 0;
        if (!WholeNumberColumn(def.Columns[size_t(position)], &lowest, &highest) || wanted.count(position)) continue;
        int64_t number = 0;
        if (sqlite3_value_type(argv[k]) == SQLITE_INTEGER) {
            number = sqlite3_value_int64(argv[k]);
        } else if (sqlite3_value_type(argv[k]) == SQLITE_FLOAT) {
            const double real = sqlite3_value_double(argv[k]);
            if (real != std::floor(real) || std::fabs(real) > 1e15) {
                cursor.Eof = true;  // a fraction (or a number beyond every such column) equals no stored value
                return true;
            }
            number = int64_t(real);
        } else {
            continue;
        }
        if (number < lowest || number > highest) {
            cursor.Eof = true;  // no stored value can be equal
            return true;
        }
        wanted[position] = number;
    }
    const IndexDef* best = nullptr;
    size_t bestLength = 0;
    for (const IndexDef& index : def.Indexes) {
        size_t length = 0;
        while (length < index.Columns.size() && wanted.count(index.Columns[length].ColumnPosition)) ++length;
        if (length > bestLength && index.FirstPage && IndexKeySupported(def, index)) {
            best = &index;
            bestLength = length;
        }
    }
    if (!best) return false;
    std::vector<uint8_t> prefix;
    try {
        const KeyContext context{session.Path, def.Name, best->Name};
        for (size_t i = 0; i < bestLength; ++i) {
            const IndexColumn& column = best->Columns[i];
            AppendColumnKey(prefix, def.Columns[size_t(column.ColumnPosition)], column.Ascending,
                            Value::Integer(wanted[column.ColumnPosition]), context);
        }
    } catch (const JetError&) {
        return false;
    }
    cursor.Seeks = RowsWithKeyPrefix(session.File->Channel(), session.File->GetFormat(), *best, prefix, def.Name);
    cursor.Seeking = true;
    cursor.NextSeek = 0;
    ++session.Stats.Seeks;
    return true;
}

// Steps to the next row that passes the pre-filter.
void Step(JetCursor& cursor) {
    if (cursor.CountedRows >= 0) {
        cursor.Eof = cursor.CountedRow++ >= cursor.CountedRows;
        return;
    }
    ScanStatistics& stats = cursor.Table->Session->Stats;
    const bool access97 = Access97Order(*cursor.Table->Session);
    for (;;) {
        if (!NextRow(cursor)) {
            cursor.Eof = true;
            return;
        }
        ++stats.RowsRead;
        stats.ValuesDecoded += cursor.Decoded;
        std::fill(cursor.Cached.begin(), cursor.Cached.end(), 0);
        bool pass = true;
        for (const auto& filter : cursor.Filters) {
            if (!Matches(filter, cursor.Reader->Get(size_t(cursor.Slot[size_t(filter.Column)])), access97)) {
                pass = false;
                break;
            }
        }
        for (const auto& filter : cursor.NumberFilters)
            if (pass && !PassesNumberText(filter, cursor.Reader->Get(size_t(cursor.Slot[size_t(filter.Column)]))))
                pass = false;
        if (pass) return;
    }
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<JetCursor*>(base);
    JetTable& table = *cursor->Table;
    try {
        const ScanPlan plan = ScanPlan::Read(idxStr);
        const std::vector<int>& used = plan.Used;
        const std::vector<int>& equal = plan.Equal;
        cursor->NumberFilters.clear();
        for (size_t k = 0; k < plan.Compared.size(); ++k) {
            NumberTextFilter filter;
            filter.Column = plan.Compared[k].Column;
            filter.Op = plan.Compared[k].Op;
            const int arg = int(equal.size() + k);
            if (arg < argc) {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[arg]));
                filter.Converts = text && AccessTextToNumber(text, &filter.Number);
            }
            cursor->NumberFilters.push_back(filter);
        }

        cursor->Filters.clear();
        cursor->Eof = false;
        for (int k = 0; k < argc && k < int(equal.size()); ++k) {
            const int column = equal[size_t(k)];
            const ValueClass columnClass = ClassOf(table.Def->Columns[size_t(column)]);
            EqualityFilter filter;
            filter.Column = column;
            switch (sqlite3_value_type(argv[k])) {
            case SQLITE_NULL:
                cursor->Eof = true;  // nothing equals NULL
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                if (columnClass == ValueClass::Number) {
                    filter.Class = ValueClass::Number;
                    filter.Number = sqlite3_value_double(argv[k]);
                }
                break;
            case SQLITE_TEXT:
                if (columnClass == ValueClass::Text) {
                    filter.Class = ValueClass::Text;
                    filter.FoldedText = FoldValue(reinterpret_cast<const char*>(sqlite3_value_text(argv[k])),
                                                  Access97Order(*table.Session));
                }
                break;
            default:
                break;
            }
            if (filter.Class != ValueClass::None) cursor->Filters.push_back(filter);
        }

        // With filters, decode the filtered columns up front and the rest only
        // for rows that pass; without, decode the used columns up front.
        std::vector<int> projection;
        if (cursor->Filters.empty() && cursor->NumberFilters.empty()) {
            projection = used;
        } else {
            auto add = [&](int column) {
                if (std::find(projection.begin(), projection.end(), column) == projection.end())
                    projection.push_back(column);
            };
            for (const auto& filter : cursor->Filters) add(filter.Column);
            for (const auto& filter : cursor->NumberFilters) add(filter.Column);
        }
        const size_t columnCount = table.Def->Columns.size();
        cursor->Slot.assign(columnCount, -1);
        for (size_t i = 0; i < projection.size(); ++i) cursor->Slot[size_t(projection[i])] = int(i);
        cursor->Cache.assign(columnCount, Value());
        cursor->Cached.assign(columnCount, 0);
        cursor->Decoded = projection.size();

        ScanStatistics& stats = table.Session->Stats;
        ++stats.Scans;
        stats.LastTable = table.Name;
        stats.LastColumns.clear();
        for (int c : projection) stats.LastColumns.push_back(table.Def->Columns[size_t(c)].Name);

        cursor->CountedRows = -1;
        cursor->CountedGroup = -1;
        cursor->Seeking = false;
        cursor->Seeks.clear();
        const bool seek = !cursor->Eof && SeekThroughIndex(*cursor, equal, argc, argv);
        if (seek && cursor->Eof) return SQLITE_OK;
        if ((idxNum & CountPlan) && !seek && !cursor->Eof && cursor->NumberFilters.empty()) {
            cursor->CountedRows = ServedCount(*cursor, size_t(idxNum) >> CountColumnShift, equal, argc, argv);
            if (cursor->CountedRows >= 0) {
                cursor->CountedRow = 0;
                Step(*cursor);
                return SQLITE_OK;
            }
        }
        cursor->Reader = std::make_unique<TableReader>(*table.Session->File, table.Def, projection);

        // A column filtered for the second time gets an index; from then on
        // its filters visit only the rows with a matching value.
        cursor->Index.reset();
        cursor->Candidates.clear();
        cursor->NextCandidate = 0;
        State& session = *table.Session;
        for (const auto& filter : cursor->Filters) {
            if (cursor->Seeking) break;
            const auto key = std::make_pair(Fold(table.Name), filter.Column);
            auto found = session.Indexes.find(key);
            if (found == session.Indexes.end()) {
                if (++session.FilterUses[key] < 2) continue;
                found = session.Indexes.emplace(key, BuildIndex(session, table, filter.Column)).first;
            }
            cursor->Index = found->second;
            const ColumnIndex& index = *cursor->Index;
            const std::vector<uint32_t>* rows = nullptr;
            if (filter.Class == ValueClass::Number) {
                auto hit = index.Numbers.find(NumberKey(filter.Number));
                if (hit != index.Numbers.end()) rows = &hit->second;
            } else {
                auto hit = index.Texts.find(filter.FoldedText);
                if (hit != index.Texts.end()) rows = &hit->second;
            }
            if (rows) cursor->Candidates = *rows;
            if (!index.Others.empty()) {
                cursor->Candidates.insert(cursor->Candidates.end(), index.Others.begin(), index.Others.end());
                std::sort(cursor->Candidates.begin(), cursor->Candidates.end());
            }
            break;
        }
        if (!cursor->Eof) Step(*cursor);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        SetError(base->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

int Next(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<JetCursor*>(base);
    try {
        Step(*cursor);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        SetError(base->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

int Eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<JetCursor*>(base)->Eof ? 1 : 0; }

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto* cursor = reinterpret_cast<JetCursor*>(base);
    // An UPDATE asks for the columns it does not set only to pass them back unchanged.
    if (cursor->Table->Session->Writable && sqlite3_vtab_nochange(context)) return SQLITE_OK;
    if (cursor->CountedRows >= 0) {  // the value only gets counted
        if (column == cursor->CountedGroup)
            sqlite3_result_text(context, cursor->CountedGroupText.data(), int(cursor->CountedGroupText.size()),
                                SQLITE_STATIC);
        else
            sqlite3_result_int(context, 1);
        return SQLITE_OK;
    }
    try {
        if (column < 0 || size_t(column) >= cursor->Slot.size()) {
            sqlite3_result_null(context);
            return SQLITE_OK;
        }
        const size_t c = size_t(column);
        if (cursor->Slot[c] >= 0) {
            ResultValue(context, cursor->Reader->Get(size_t(cursor->Slot[c])));
            return SQLITE_OK;
        }
        if (!cursor->Cached[c]) {
            cursor->Cache[c] = cursor->Reader->Column(column);
            cursor->Cached[c] = 1;
            ++cursor->Table->Session->Stats.ValuesDecoded;
        }
        ResultValue(context, cursor->Cache[c]);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
        return SQLITE_ERROR;
    }
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    auto* cursor = reinterpret_cast<JetCursor*>(base);
    *rowid = cursor->CountedRows >= 0 ? cursor->CountedRow : cursor->Reader->Location().Packed();
    return SQLITE_OK;
}

// Write paths: a session attached read-only refuses every statement that
// would change a table (INSERT, UPDATE, DELETE) before the first row with one
// clear message; a writable one puts the statement's changes into the
// pending transaction.
int Begin(sqlite3_vtab* vtab) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    if (table->Session->Internal) return SQLITE_OK;
    if (table->Session->Writable) {
        try {
            StartStatement(*table->Session);
            RefreshTable(*table);
            return SQLITE_OK;
        } catch (const std::exception& e) {
            SetError(vtab, e.what());
            return SQLITE_ERROR;
        }
    }
    SetError(vtab, ReadOnlyMessage(*table->Session));
    return SQLITE_READONLY;
}

// DELETE (one argument: the row id), UPDATE (old id, new id, every column;
// columns SQLite left unchanged arrive as "no change") and INSERT (no old id,
// every column) go into the pending pages.
int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    State& session = *table->Session;
    // A table declared inside an open transaction joins it without xBegin.
    if (session.Writable && !session.Pending && !session.Internal) {
        const int rc = Begin(vtab);
        if (rc != SQLITE_OK) return rc;
    }
    if (!session.Writable || !session.Pending) {
        SetError(vtab, ReadOnlyMessage(session));
        return SQLITE_READONLY;
    }
    try {
        RefreshTable(*table);
        if (!table->Rules)
            table->Rules = std::make_shared<const RowConstraints>(RowConstraints::Read(*session.File, table->Def));
        if (argc == 1) {
            const RowLocation row = RowLocation::FromPacked(sqlite3_value_int64(argv[0]));
            table->Rules->BeforeDelete(*session.Pending, row);
            DeleteRow(*session.Pending, *table->Def, row);
            return SQLITE_OK;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
                SetError(vtab, "Access table '" + table->Name + "': a row id cannot be chosen for a new row; nothing "
                               "was changed: " + session.Path);
                return SQLITE_ERROR;
            }
            std::vector<Value> row(table->Def->Columns.size());
            std::vector<bool> given(row.size(), false);
            for (int i = 0; i + 2 < argc && size_t(i) < table->Def->Columns.size(); ++i) {
                row[size_t(i)] = ValueOf(argv[i + 2]);
                // An AutoNumber left out gets its value from the table, after the rules are checked.
                const ColumnDef& column = table->Def->Columns[size_t(i)];
                given[size_t(i)] = !(row[size_t(i)].IsNull() && (column.IsAutoNumber() || column.IsAutoGuid()));
            }
            if (table->Rules->HasDefaults())
                table->Rules->FillDefaults(row, given, NamedColumns(session.Db, *table->Def));
            std::map<int, Value> values;
            for (size_t i = 0; i < row.size() && i + 2 < size_t(argc); ++i) values[int(i)] = row[i];
            table->Rules->BeforeInsert(*session.Pending, row, given);
            const RowLocation location = InsertRow(*session.Pending, *table->Def, values);
            if (rowid) *rowid = location.Packed();
            return SQLITE_OK;
        }
        if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1])) {
            SetError(vtab, "The row id of Access table '" + table->Name + "' cannot be changed: " + session.Path);
            return SQLITE_ERROR;
        }
        std::map<int, Value> changes;
        std::vector<Value> row(table->Def->Columns.size());
        std::vector<bool> changed(row.size(), false);
        for (int i = 0; i + 2 < argc && size_t(i) < table->Def->Columns.size(); ++i)
            if (!sqlite3_value_nochange(argv[i + 2])) {
                changes[i] = row[size_t(i)] = ValueOf(argv[i + 2]);
                changed[size_t(i)] = true;
            }
        const RowLocation at = RowLocation::FromPacked(sqlite3_value_int64(argv[0]));
        table->Rules->BeforeChange(*session.Pending, at, row, changed);
        UpdateRow(*session.Pending, *table->Def, at, changes);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        SetError(vtab, e.what());
        return SQLITE_ERROR;
    }
}

// The statement succeeded: outside a transaction its pages go to the file
// through the journal.
int Sync(sqlite3_vtab* vtab) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    State& session = *table->Session;
    if (!session.Pending) return SQLITE_OK;
    try {
        FinishStatement(session);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        SetError(vtab, e.what());
        return SQLITE_ERROR;
    }
}

int Commit(sqlite3_vtab* vtab) {
    State& session = *reinterpret_cast<JetTable*>(vtab)->Session;
    if (!session.UserTransaction) DropPending(session);
    return SQLITE_OK;
}

int Rollback(sqlite3_vtab* vtab) {
    FailStatement(*reinterpret_cast<JetTable*>(vtab)->Session);
    return SQLITE_OK;
}

// "column LIKE pattern" on a table of an Access 97 file matches letters as
// that file's collation compares them (SQLite asks with the column on the left).
int FindFunction(sqlite3_vtab* vtab, int argc, const char* name, void (**function)(sqlite3_context*, int, sqlite3_value**),
                 void** data) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    if (!Access97Order(*table->Session) || (argc != 2 && argc != 3) || sqlite3_stricmp(name, "like") != 0) return 0;
    *function = Access97Like;
    *data = nullptr;
    return 1;
}

int Rename(sqlite3_vtab* vtab, const char*) {
    auto* table = reinterpret_cast<JetTable*>(vtab);
    SetError(vtab, "Cannot rename Access table '" + table->Name + "': " + ReadOnlyMessage(*table->Session));
    return SQLITE_READONLY;
}

sqlite3_module MakeModule(bool eponymous) {
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = eponymous ? nullptr : Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = eponymous ? Disconnect : Destroy;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = Rowid;
    module.xUpdate = Update;
    module.xBegin = Begin;
    module.xSync = Sync;
    module.xCommit = Commit;
    module.xRollback = Rollback;
    module.xFindFunction = FindFunction;
    module.xRename = Rename;
    return module;
}

const sqlite3_module UserModule = MakeModule(false);
const sqlite3_module SystemModule = MakeModule(true);

}  // namespace

const sqlite3_module* UserTableModule() { return &UserModule; }

const sqlite3_module* SystemTableModule() { return &SystemModule; }

void DeleteModuleRef(void* ref) { delete static_cast<ModuleRef*>(ref); }

}  // namespace jet::bridge
