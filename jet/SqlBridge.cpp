// Virtual tables over an Access file: one module per session for the user
// tables (declared in "main"), one eponymous module per system table (usable
// by name, never listed). Cursors decode only the columns a statement uses and
// pre-filter rows on equality constraints, through an index of the column when
// it is filtered repeatedly; SQLite re-checks every constraint, so the
// pre-filter only ever drops rows SQLite would drop as well.
#include "jet/SqlBridge.h"

#include "jet/AccessText.h"
#include "jet/CivilDate.h"
#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/FieldCount.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/LockFile.h"
#include "jet/RowConstraints.h"
#include "jet/RowWriter.h"
#include "jet/ScanPlan.h"
#include "jet/TableDefWriter.h"
#include "jet/WriteTransaction.h"
#include "jet/AccessFunctions.h"
#include "jet/SqlFunctions.h"
#include "jet/SqlStatement.h"
#include "jet/SqlTypes.h"
#include "jet/TableReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace jet {

// The rows of one column grouped by the value an equality filter compares,
// built when a statement filters on that column a second time (a join's inner
// table, an IN list), so later filters visit only the matching rows. Rows are
// numbered in storage order, so a lookup yields them in the order a scan would.
struct ColumnIndex {
    std::vector<RowLocation> Locations;                             // by row number
    std::unordered_map<std::string, std::vector<uint32_t>> Texts;  // CollationKey(text) -> row numbers
    std::unordered_map<double, std::vector<uint32_t>> Numbers;      // numeric value -> row numbers
    std::vector<uint32_t> Others;  // rows whose value has neither form: candidates for every lookup
};

struct SqlSession::State {
    sqlite3* Db = nullptr;
    std::string Path;
    std::unique_ptr<Database> File;
    std::string ModuleName;                 // module of the user tables
    std::vector<std::string> UserTables;    // declared in "main"; the index is the module argument
    std::vector<std::string> SystemTables;  // each one an eponymous module of its own name
    std::vector<std::string> Modules;       // every module name registered by this session
    bool Internal = false;                  // the session itself is changing the schema
    bool ConnectionGone = false;            // the connection was closed before the session
    ScanStatistics Stats;
    std::optional<JetError> ConnectError;   // the engine's error behind the last failed declaration
    // Equality filters seen per table and column, and the indexes built for them.
    // The file is read-only, so an index stays valid for the session's life.
    std::map<std::pair<std::string, int>, int> FilterUses;
    std::map<std::pair<std::string, int>, std::shared_ptr<const ColumnIndex>> Indexes;
    // Filled-row counts per column of a table (FieldCount.h), by folded table
    // name, for File as it was when they were counted; emptied by every write.
    std::map<std::pair<std::string, int>, FilledRowCounts> FilledCounts;  // key: table, group column or -1
    const Database* FilledCountsOf = nullptr;
    // Writing (AttachOptions::readOnly = false): the pages the current
    // statement changes, written all at once when SQLite commits it.
    bool Writable = false;
    std::unique_ptr<LockFile> Lock;          // Access's lock file, held while changes are pending
    std::unique_ptr<WriteTransaction> Pending;
    bool Guarded = false;           // the connection refuses changes to SQLite's own catalogue (Authorize)
    bool UserTransaction = false;   // BEGIN ran: statements stay pending until COMMIT or ROLLBACK
    bool StatementOpen = false;     // a write statement is running; its changes can be undone alone
    bool StructureChanged = false;  // the open transaction changed tables or indexes
    std::vector<std::unique_ptr<Database>> Retired;  // replaced after a definition change; still referenced
};

namespace {

using State = SqlSession::State;

// Names (tables, keywords) compare as SQLite compares them: ASCII case folded.
std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

// Values compare under the text collation of their file (see SqlFunctions).
std::string FoldValue(const std::string& text, bool access97) {
    return access97 ? Access97CollationKey(text) : CollationKey(text);
}

bool Access97Order(const State& session) { return session.File->Version() == FormatVersion::Jet3; }

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Fold(a) == Fold(b);
}

// ---------------------------------------------------------------------------
// Virtual table objects

// Client data of a module: the session state, and for an eponymous module the
// system table it stands for.
struct ModuleRef {
    std::shared_ptr<State> Session;
    std::string Table;  // empty for the module of the user tables
    bool Main = false;  // the session's first module: its end tells the connection closed

    ~ModuleRef() {
        if (Main && !Session->Internal) Session->ConnectionGone = true;
    }
};

struct JetTable {
    sqlite3_vtab Base{};  // must come first: SQLite sees only this part
    std::shared_ptr<State> Session;
    std::shared_ptr<const TableDef> Def;
    std::string Name;
    std::shared_ptr<const RowConstraints> Rules;  // read at the first change of a row
};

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

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    auto* cursor = new JetCursor;
    cursor->Table = reinterpret_cast<JetTable*>(vtab);
    *out = &cursor->Base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* base) {
    delete reinterpret_cast<JetCursor*>(base);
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
    if (!cursor.Index) return cursor.Reader->Next();
    while (cursor.NextCandidate < cursor.Candidates.size()) {
        const uint32_t row = cursor.Candidates[cursor.NextCandidate++];
        if (cursor.Reader->Seek(cursor.Index->Locations[row])) return true;
    }
    return false;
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
        if ((idxNum & CountPlan) && !cursor->Eof && cursor->NumberFilters.empty()) {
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

// Before a write: the file must be writable now; a file attached while it was
// not (lock file, read-only on disk) is opened anew for writing.
void OpenForWriting(State& session) {
    CheckWritable(session.Path);
    if (!session.File->ReadOnly()) return;
    session.Retired.push_back(std::move(session.File));
    session.File = Database::Open(session.Path, false);
}

// The transaction the next write goes into: the open one, or a new one
// (shared with the readers, so later statements see its rows).
WriteTransaction& PendingTransaction(State& session) {
    if (!session.Pending) {
        OpenForWriting(session);
        session.Lock = LockFile::Acquire(session.Path);
        try {
            session.Pending = std::make_unique<WriteTransaction>(*session.File);
        } catch (...) {
            session.Lock.reset();
            throw;
        }
        session.Pending->ShareWithReaders();
    }
    return *session.Pending;
}

// The pending changes go (written or dropped); so does the lock file.
void DropPending(State& session) {
    session.Pending.reset();
    session.Lock.reset();
}

void StartStatement(State& session) {
    WriteTransaction& transaction = PendingTransaction(session);
    if (session.StatementOpen) return;
    transaction.BeginStatement();
    session.StatementOpen = true;
}

// A write statement failed: inside a transaction only its own changes go,
// otherwise everything pending.
void FailStatement(State& session) {
    if (session.Pending && session.StatementOpen && session.UserTransaction) session.Pending->RollbackStatement();
    else if (!session.UserTransaction) DropPending(session);
    session.StatementOpen = false;
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
}

// A write statement succeeded: outside a transaction its pages go to the file now.
void FinishStatement(State& session) {
    if (!session.Pending) return;
    if (session.StatementOpen) session.Pending->EndStatement();
    session.StatementOpen = false;
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
    if (!session.UserTransaction) session.Pending->Commit();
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
            std::map<int, Value> values;
            std::vector<Value> row(table->Def->Columns.size());
            std::vector<bool> given(row.size(), false);
            for (int i = 0; i + 2 < argc && size_t(i) < table->Def->Columns.size(); ++i) {
                values[i] = row[size_t(i)] = ValueOf(argv[i + 2]);
                // An AutoNumber left out gets its value from the table, after the rules are checked.
                const ColumnDef& column = table->Def->Columns[size_t(i)];
                given[size_t(i)] = !(row[size_t(i)].IsNull() && (column.IsAutoNumber() || column.IsAutoGuid()));
            }
            if (!table->Rules)
                table->Rules = std::make_shared<const RowConstraints>(RowConstraints::Read(*session.File, table->Def));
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

const sqlite3_module TableModule = MakeModule(false);
const sqlite3_module SystemTableModule = MakeModule(true);

void DeleteModuleRef(void* ref) { delete static_cast<ModuleRef*>(ref); }

std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return text.empty() ? "unknown SQLite error" : text;
}

// The connection's guard: statements that would create, change or drop
// anything in SQLite's own catalogue (tables, views, triggers, indexes,
// attached databases) are refused, so nothing is ever created only in memory
// beside the Access file. The session's own declarations pass.
int Authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
    const State& session = *static_cast<const State*>(data);
    if (session.Internal) return SQLITE_OK;
    // Renaming or dropping one of the file's tables reaches the table itself,
    // which refuses with a message naming the file.
    const char* table = action == SQLITE_ALTER_TABLE ? second : action == SQLITE_DROP_VTABLE ? first : nullptr;
    if (table)
        for (size_t i = 0; i < session.UserTables.size(); ++i)
            if (SameName(SqlTableName(session.UserTables, i), table)) return SQLITE_OK;
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_SAVEPOINT:
    case SQLITE_TRANSACTION:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// Removes the modules and declarations of a session from its connection.
void Detach(State& session) {
    if (session.ConnectionGone || !session.Db) return;
    if (session.Guarded) sqlite3_set_authorizer(session.Db, nullptr, nullptr);
    session.Internal = true;
    if (!session.UserTables.empty() && Exec(session.Db, "SAVEPOINT jet_detach").empty()) {
        for (size_t i = 0; i < session.UserTables.size(); ++i)
            Exec(session.Db, "DROP TABLE IF EXISTS main." + QuoteIdentifier(SqlTableName(session.UserTables, i)));
        if (!Exec(session.Db, "RELEASE jet_detach").empty()) {
            Exec(session.Db, "ROLLBACK TO jet_detach");
            Exec(session.Db, "RELEASE jet_detach");
        }
    }
    for (const auto& module : session.Modules) sqlite3_create_module_v2(session.Db, module.c_str(), nullptr, nullptr, nullptr);
    session.Modules.clear();
    session.Internal = false;
}

}  // namespace

SqlSession::SqlSession(std::shared_ptr<State> state) : FState(std::move(state)) {}

SqlSession::~SqlSession() { Detach(*FState); }

void SqlSession::ConnectionClosing() { FState->ConnectionGone = true; }

std::unique_ptr<SqlSession> SqlSession::Attach(sqlite3* db, const std::string& path, AttachOptions options) {
    static std::atomic<unsigned> sessionCounter{0};
    if (!db) throw JetError("No SQLite connection given to attach the Access file to", ErrorContext{path, {}, {}, -1});
    auto state = std::make_shared<State>();
    state->Db = db;
    state->Path = path;
    // A write left unfinished by a crash is rolled back before anything reads
    // the file; a read-only session never writes, so it refuses such a file.
    if (options.readOnly)
        CheckNoPendingJournal(path);
    else
        RecoverJournal(path);
    // A file that may not be written (Access's lock file beside it, read-only
    // on disk) is still attached for reading; each write checks again and fails
    // with the reason.
    state->Writable = !options.readOnly;
    bool openWritable = state->Writable;
    if (openWritable) {
        try {
            CheckWritable(path);
        } catch (const JetError&) {
            openWritable = false;
        }
    }
    state->File = Database::Open(path, !openWritable);
    state->UserTables = state->File->TableNames(false);
    for (const auto& name : state->File->TableNames(true))
        if (std::none_of(state->UserTables.begin(), state->UserTables.end(),
                         [&](const std::string& user) { return SameName(user, name); }))
            state->SystemTables.push_back(name);
    state->ModuleName = "jet_access_" + std::to_string(++sessionCounter);

    auto fail = [&](const std::string& message, const std::string& table) {
        Detach(*state);
        throw JetError(message, ErrorContext{path, table, {}, -1});
    };

    if (RegisterAccessCollation(db) != SQLITE_OK)
        fail(std::string("Cannot register the Access text collation on the SQLite connection: ") + sqlite3_errmsg(db),
             {});
    if (RegisterAccessFunctions(db) != SQLITE_OK)
        fail(std::string("Cannot register the Access functions on the SQLite connection: ") + sqlite3_errmsg(db), {});
    auto* ref = new ModuleRef{state, {}, true};
    if (sqlite3_create_module_v2(db, state->ModuleName.c_str(), &TableModule, ref, DeleteModuleRef) != SQLITE_OK)
        fail(std::string("Cannot register the Access table module on the SQLite connection: ") + sqlite3_errmsg(db), {});
    state->Modules.push_back(state->ModuleName);

    if (!state->UserTables.empty()) {
        std::string error = Exec(db, "SAVEPOINT jet_attach");
        if (!error.empty()) fail("Cannot declare the Access tables on the SQLite connection: " + error, {});
        state->Internal = true;
        for (size_t i = 0; i < state->UserTables.size(); ++i) {
            const std::string name = state->UserTables[i];
            error = Exec(db, "CREATE VIRTUAL TABLE main." + QuoteIdentifier(SqlTableName(state->UserTables, i)) +
                                 " USING " + state->ModuleName + "(" + std::to_string(i) + ")");
            if (!error.empty()) {
                Exec(db, "ROLLBACK TO jet_attach");
                Exec(db, "RELEASE jet_attach");
                state->Internal = false;
                state->UserTables.clear();  // nothing stays declared after the rollback
                if (state->ConnectError) {
                    const JetError cause = *state->ConnectError;
                    Detach(*state);
                    throw JetError("Cannot read Access table '" + name + "': " + cause.Description(),
                                   cause.Context());
                }
                fail("Cannot declare Access table '" + name + "' on the SQLite connection: " + error, name);
            }
        }
        error = Exec(db, "RELEASE jet_attach");
        state->Internal = false;
        if (!error.empty()) {
            Exec(db, "ROLLBACK TO jet_attach");
            Exec(db, "RELEASE jet_attach");
            state->UserTables.clear();
            fail("Cannot declare the Access tables on the SQLite connection: " + error, {});
        }
    }
    // System tables: one eponymous module each, unless the name is taken
    // already (a table of the connection, or another session's module).
    for (const auto& name : state->SystemTables) {
        sqlite3_stmt* probe = nullptr;
        const std::string sql = "SELECT 1 FROM " + QuoteIdentifier(name) + " LIMIT 0";
        const bool taken = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (taken) continue;
        auto* systemRef = new ModuleRef{state, name, false};
        if (sqlite3_create_module_v2(db, name.c_str(), &SystemTableModule, systemRef, DeleteModuleRef) != SQLITE_OK)
            fail(std::string("Cannot register Access system table on the SQLite connection: ") + sqlite3_errmsg(db),
                 name);
        state->Modules.push_back(name);
    }
    if (options.fileOnly) {
        state->Guarded = true;
        sqlite3_set_authorizer(db, Authorize, state.get());
    }
    return std::unique_ptr<SqlSession>(new SqlSession(state));
}

namespace {

// Declares the file's user tables anew after its tables or their columns
// changed (or a transaction that changed them was rolled back).
void Redeclare(State& session) {
    session.File->Reload();
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
    session.Internal = true;
    std::string error;
    for (size_t i = 0; i < session.UserTables.size() && error.empty(); ++i)
        error = Exec(session.Db, "DROP TABLE IF EXISTS main." + QuoteIdentifier(SqlTableName(session.UserTables, i)));
    if (error.empty()) {
        session.UserTables = session.File->TableNames(false);
        for (size_t i = 0; i < session.UserTables.size() && error.empty(); ++i)
            error = Exec(session.Db, "CREATE VIRTUAL TABLE main." + QuoteIdentifier(SqlTableName(session.UserTables, i)) +
                                         " USING " + session.ModuleName + "(" + std::to_string(i) + ")");
    }
    session.Internal = false;
    if (!error.empty())
        throw JetError("The Access file was changed, but its tables could not be declared again: " + error,
                       ErrorContext{session.Path, {}, {}, -1});
}

// Runs one change of tables or indexes as a statement of the pending
// transaction: undone alone when it fails, written at once outside a transaction.
void RunStructureStatement(State& session, const std::function<void(WriteTransaction&)>& work) {
    StartStatement(session);
    try {
        work(*session.Pending);
        FinishStatement(session);
    } catch (...) {
        // Inside a transaction only this statement's pages go back; the
        // statements before it stay pending for COMMIT. Outside one, the
        // pending pages (and a failed commit) are dropped by FailStatement.
        FailStatement(session);
        if (!session.UserTransaction) DropPending(session);
        Redeclare(session);
        throw;
    }
    if (session.UserTransaction) session.StructureChanged = true;
    else DropPending(session);
    Redeclare(session);
}

}  // namespace

bool SqlSession::TryExecuteNative(const std::string& sql, long long* rowsAffected) {
    State& session = *FState;
    const SqlStatement statement = ParseSqlStatement(sql);
    const ErrorContext where{session.Path, statement.Table, {}, -1};
    auto fileTable = [&](const std::string& name) {
        for (const auto* list : {&session.UserTables, &session.SystemTables})
            for (const auto& candidate : *list)
                if (SameName(candidate, name)) return candidate;
        return std::string();
    };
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
        if (session.UserTransaction) throw JetError("a transaction is open already; nothing was changed", where);
        session.UserTransaction = true;
        session.StructureChanged = false;
        return true;
    case StatementKind::Commit: {
        if (rowsAffected) *rowsAffected = 0;
        if (!session.UserTransaction) throw JetError("COMMIT without an open transaction; nothing was changed", where);
        session.UserTransaction = false;
        const bool structure = session.StructureChanged;
        session.StructureChanged = false;
        try {
            if (session.Pending) session.Pending->Commit();
        } catch (...) {
            DropPending(session);
            Redeclare(session);
            throw;
        }
        DropPending(session);
        if (structure) Redeclare(session);
        return true;
    }
    case StatementKind::Rollback: {
        if (rowsAffected) *rowsAffected = 0;
        if (!session.UserTransaction) throw JetError("ROLLBACK without an open transaction; nothing was changed", where);
        session.UserTransaction = false;
        DropPending(session);
        session.StatementOpen = false;
        const bool structure = session.StructureChanged;
        session.StructureChanged = false;
        if (structure) Redeclare(session);
        else session.File->Reload();
        session.FilterUses.clear();
        session.Indexes.clear();
        return true;
    }
    default:
        break;
    }

    const std::string table = fileTable(statement.Table);
    const bool system = !table.empty() && std::any_of(session.SystemTables.begin(), session.SystemTables.end(),
                                                      [&](const std::string& name) { return SameName(name, table); });
    if (statement.Kind == StatementKind::CreateTable) {
        if (!table.empty())
            throw JetError("table '" + table + "' exists already; nothing was changed", where);
    } else if (table.empty()) {
        return false;  // not the file's: SQLite names the unknown table (and refuses to change its own)
    } else if (system) {
        throw JetError("the system table '" + table + "' cannot be changed; nothing was changed", where);
    }
    if (!session.Writable && statement.Kind == StatementKind::DropColumns)
        throw JetError("Dropping columns needs the Access file opened for writing; the file was not changed", where);
    if (!session.Writable)
        throw JetError("Access file is opened read-only: tables and indexes cannot be changed; the file was not changed",
                       where);

    if (rowsAffected) *rowsAffected = 0;
    RunStructureStatement(session, [&](WriteTransaction& transaction) {
        switch (statement.Kind) {
        case StatementKind::CreateTable:
            CreateTable(transaction, statement.Table, statement.Columns, statement.Indexes);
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
            CreateIndex(transaction, table, statement.Indexes.front());
            break;
        case StatementKind::DropIndex:
            DropIndex(transaction, table, statement.Names.front());
            break;
        default:
            break;
        }
    });
    return true;
}

std::vector<std::string> SqlSession::TableNames(bool includeSystem) const {
    std::vector<std::string> names = FState->UserTables;
    if (includeSystem) names.insert(names.end(), FState->SystemTables.begin(), FState->SystemTables.end());
    return names;
}

std::vector<std::string> SqlSession::ColumnNames(const std::string& table) const {
    std::vector<std::string> names;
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

ScanStatistics SqlSession::Statistics() const { return FState->Stats; }

void SqlSession::ResetStatistics() { FState->Stats = ScanStatistics(); }

}  // namespace jet
