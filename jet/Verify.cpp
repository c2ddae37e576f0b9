// Consistency checks.
#include "jet/Verify.h"

#include "jet/FileLock.h"

#include "jet/Bytes.h"
#include "jet/ColumnCodec.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexKey.h"
#include "jet/IndexWriter.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/PageChannel.h"
#include "jet/TableReader.h"
#include "jet/UsageMap.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace jet {

namespace {

constexpr int MaxReportedKeys = 5;  // wrong keys reported per index
constexpr int MaxReportedRows = 5;  // rows of a wrong layout reported per table

const uint8_t* ChannelPage(void* context, uint32_t number) {
    auto* channel = static_cast<PageChannel*>(context);
    if (number == 0 || number >= channel->PageCount())
        throw JetError("damaged index: page outside the file", ErrorContext{channel->Path(), {}, {}, int64_t(number)});
    return channel->Page(number);
}

// The definition's counts and slots against each other: distinct column
// numbers below the highest column count, distinct variable indexes below the
// count of variable slots (a dropped column keeps its slot, so there may be
// more slots than variable columns, never fewer), fixed values inside no other.
void CheckDefinition(const TableDef& def, const std::function<void(const std::string&)>& problem) {
    if (def.VarColumnCount > def.MaxColumns)
        problem(std::to_string(def.VarColumnCount) + " variable slots recorded, more than the highest column count " +
                std::to_string(def.MaxColumns));
    std::set<int> numbers, varIndexes;
    std::vector<std::pair<int, int>> fixed;  // offset, end
    for (const ColumnDef& c : def.Columns) {
        const std::string column = "column '" + c.Name + "' ";
        if (c.Number >= def.MaxColumns)
            problem(column + "has number " + std::to_string(c.Number) + ", the definition allows " +
                    std::to_string(def.MaxColumns) + " columns");
        if (!numbers.insert(c.Number).second) problem(column + "shares its number " + std::to_string(c.Number));
        if (c.IsFixed()) {
            if (c.Type() == ColumnType::Boolean) continue;  // kept in the null mask
            int size = FixedSizeOf(c.Type());
            if (size == 0) size = c.Length;
            for (const auto& [offset, end] : fixed)
                if (c.FixedOffset < end && offset < c.FixedOffset + size)
                    problem(column + "overlaps another fixed column at offset " + std::to_string(c.FixedOffset));
            fixed.push_back({c.FixedOffset, c.FixedOffset + size});
        } else {
            if (c.VarIndex >= def.VarColumnCount)
                problem(column + "has variable index " + std::to_string(c.VarIndex) + ", the definition records " +
                        std::to_string(def.VarColumnCount) + " variable slots");
            if (!varIndexes.insert(c.VarIndex).second)
                problem(column + "shares its variable index " + std::to_string(c.VarIndex));
        }
    }
}

// A stored row (Jet 4 / ACE layout) against the definition: no more columns
// than the definition allows, no more variable offsets than it has slots.
std::string CheckRowLayout(const std::vector<uint8_t>& row, const TableDef& def, int firstVarNumber) {
    if (row.size() < 2) return "is shorter than its column count";
    uint16_t columns = ReadU16(row.data());
    if (columns > def.MaxColumns)
        return "stores " + std::to_string(columns) + " columns, the definition allows " + std::to_string(def.MaxColumns);
    size_t mask = (columns + 7u) / 8u;
    if (!TableDef::RowHasVarPart(firstVarNumber, columns) || row.size() < mask + 4) return {};
    uint16_t varCount = ReadU16(row.data() + row.size() - mask - 2);
    if (varCount > def.VarColumnCount)
        return "stores " + std::to_string(varCount) + " variable columns, the definition has " +
               std::to_string(def.VarColumnCount) + " variable slots";
    return {};
}

// Whether a row's key columns of an index are all null (values in keyPositions order).
bool AllNull(const IndexDef& index, const std::vector<int>& keyPositions, const std::vector<Value>& values) {
    for (const auto& c : index.Columns) {
        auto at = std::find(keyPositions.begin(), keyPositions.end(), c.ColumnPosition);
        if (at == keyPositions.end() || size_t(at - keyPositions.begin()) >= values.size() ||
            !values[size_t(at - keyPositions.begin())].IsNull())
            return false;
    }
    return true;
}

// Whether two leaf entries hold the same key (their row pointers aside).
bool SameKey(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const IndexPageFormat& layout) {
    if (a.size() != b.size() || a.size() < layout.RowPointerSize) return false;
    return std::equal(a.begin(), a.end() - long(layout.RowPointerSize), b.begin());
}

void CheckTable(Database& db, const std::string& name, VerifyReport& report) {
    const Format& f = db.GetFormat();
    auto def = db.Table(name);
    auto problem = [&](const std::string& what) { report.Problems.push_back("table '" + name + "': " + what); };
    ++report.TablesChecked;
    CheckDefinition(*def, problem);
    int badRows = 0;

    UsageMap map = UsageMap::Read(db.Channel(), f, def->OwnedPagesMap, name);
    for (uint32_t page : map.Pages()) {
        const uint8_t* p = db.Channel().Page(page);
        if (p[0] != f.PageTypeData) problem("usage map names page " + std::to_string(page) + ", which is no data page");
        else if (ReadU32(p + f.DataOwnerOffset) != def->DefinitionPage)
            problem("usage map names page " + std::to_string(page) + ", which belongs to another table");
    }

    std::set<RowLocation> live;
    // Per live row: the values of the columns some index keys on (by keyPositions order).
    std::vector<int> keyPositions;
    for (const IndexDef* index : PhysicalIndexes(*def))
        for (const auto& c : index->Columns)
            if (c.ColumnPosition >= 0 &&
                std::find(keyPositions.begin(), keyPositions.end(), c.ColumnPosition) == keyPositions.end())
                keyPositions.push_back(c.ColumnPosition);
    std::map<RowLocation, std::vector<Value>> keyValues;
    const int firstVarNumber = def->FirstVarNumber();
    // Every column is decoded as a read would, except memo and OLE values:
    // their pages are read through without keeping the value, so a value of
    // any size is checked in little memory.
    std::vector<int> projection, slot(def->Columns.size(), -1), longColumns;
    for (size_t c = 0; c < def->Columns.size(); ++c) {
        const ColumnType type = def->Columns[c].Type();
        if (type == ColumnType::Memo || type == ColumnType::OLE) {
            longColumns.push_back(int(c));
        } else {
            slot[c] = int(projection.size());
            projection.push_back(int(c));
        }
    }
    auto valueAt = [&](const TableReader& reader, int position) {
        return slot[size_t(position)] >= 0 ? reader.Get(size_t(slot[size_t(position)])) : reader.Column(position);
    };
    auto reader = db.OpenReader(name, projection);
    while (reader->Next()) {
        live.insert(reader->Location());
        if (f.UnicodeText && badRows < MaxReportedRows) {
            std::string layout = CheckRowLayout(reader->RawRow(), *def, firstVarNumber);
            if (!layout.empty() && ++badRows <= MaxReportedRows)
                problem("row " + std::to_string(reader->Location().Row) + " of page " +
                        std::to_string(reader->Location().Page) + " " + layout);
        }
        for (int c : longColumns) (void)reader->CheckLongColumn(c);
        if (!keyPositions.empty()) {
            auto& values = keyValues[reader->Location()];
            for (int p : keyPositions) values.push_back(valueAt(*reader, p));
        }
    }
    // Access keeps its own system tables' counts loosely; user tables must match.
    // Access itself leaves a wrong count now and then: a warning, which the next write sets right.
    if (def->TableType != SystemTableType && live.size() != def->RowCount)
        report.Warnings.push_back("table '" + name + "': row count " + std::to_string(def->RowCount) + " recorded, " +
                                  std::to_string(live.size()) + " live rows");

    const IndexPageFormat& layout = IndexPageFormatFor(f);
    for (const IndexDef* index : PhysicalIndexes(*def)) {
        ++report.IndexesChecked;
        auto iproblem = [&](const std::string& what) { problem("index '" + index->Name + "': " + what); };
        // Each entry's key must be the encoding of its row's values (where the
        // encoder knows the key's types and characters).
        const bool checkKeys = IndexKeySupported(*def, *index);
        int wrongKeys = 0;
        std::vector<Value> full(def->Columns.size());
        auto CheckKey = [&](const IndexPage& page, size_t i, const RowLocation& row) {
            const auto& values = keyValues[row];
            for (size_t k = 0; k < keyPositions.size(); ++k) full[size_t(keyPositions[k])] = values[k];
            std::vector<uint8_t> key;
            try {
                key = EncodeIndexKey(*def, *index, full, KeyContext{db.Path(), name, index->Name});
            } catch (const JetError&) {
                return;  // a character without known code: not checkable
            }
            std::vector<uint8_t> stored = page.KeyAndRow(i, layout);
            stored.resize(stored.size() - layout.RowPointerSize);
            if (key != stored && ++wrongKeys <= MaxReportedKeys)
                iproblem("entry on page " + std::to_string(page.Number) + " for row " + std::to_string(row.Row) +
                         " of page " + std::to_string(row.Page) + " has a key that does not match the row's values");
        };
        std::vector<std::vector<uint8_t>> leafEntries;
        int duplicates = 0;  // equal keys in a unique index (only all-null keys may repeat)
        std::set<RowLocation> pointed;
        std::vector<uint32_t> leaves;
        try {
            std::map<uint32_t, std::vector<uint8_t>> parentEntry;  // child page -> key+row its parent repeats
            std::set<uint32_t> belowIntermediate;                  // every child page, tails included
            struct Shape {
                uint32_t Tail = 0;                // intermediate pages: the tail child
                std::vector<uint8_t> Last;        // key+row of the page's last entry (empty: none)
            };
            std::map<uint32_t, Shape> shapes;
            WalkIndex(ChannelPage, &db.Channel(), index->FirstPage, f, db.Path(), name,
                      [&](const IndexPage& page, int) {
                          for (size_t i = 1; i < page.Entries.size(); ++i)
                              if (!EntryBelow(page, page.Entries[i - 1], page.Entries[i], layout))
                                  iproblem("entries out of order on page " + std::to_string(page.Number));
                          if (belowIntermediate.count(page.Number) && page.Entries.empty() && page.Leaf)
                              iproblem("empty page " + std::to_string(page.Number) + " below an intermediate page");
                          // Access keeps an entry and a tail child on every intermediate page.
                          if (!page.Leaf && page.Entries.empty())
                              iproblem("intermediate page " + std::to_string(page.Number) + " holds no entry" +
                                       (page.Tail ? ", only its tail child" : ""));
                          else if (!page.Leaf && !page.Tail)
                              iproblem("intermediate page " + std::to_string(page.Number) + " has no tail child");
                          // Readers that follow such a pointer loop for ever.
                          const uint8_t* stored = db.Channel().Page(page.Number);
                          for (const auto& [field, offset] :
                               {std::pair<const char*, uint32_t>{"previous", layout.PrevPageOffset},
                                {"next", layout.NextPageOffset},
                                {"tail", layout.TailPageOffset}})
                              if (ReadU32(stored + offset) == page.Number)
                                  iproblem("page " + std::to_string(page.Number) + " names itself as its " + field +
                                           " page");
                          Shape& shape = shapes[page.Number];
                          shape.Tail = page.Leaf ? 0 : page.Tail;
                          if (!page.Entries.empty()) shape.Last = page.KeyAndRow(page.Entries.size() - 1, layout);
                          if (page.Leaf) {
                              leaves.push_back(page.Number);
                              for (size_t i = 0; i < page.Entries.size(); ++i) {
                                  leafEntries.push_back(page.Entries[i]);
                                  RowLocation row = page.EntryRow(i, layout);
                                  if (index->Unique && leafEntries.size() > 1 && live.count(row) &&
                                      SameKey(leafEntries[leafEntries.size() - 2], leafEntries.back(), layout) &&
                                      !AllNull(*index, keyPositions, keyValues[row]) && ++duplicates <= MaxReportedKeys)
                                      iproblem("the key of row " + std::to_string(row.Row) + " of page " +
                                               std::to_string(row.Page) + " is in the unique index more than once");
                                  if (!live.count(row))
                                      iproblem("entry on page " + std::to_string(page.Number) + " points at row " +
                                               std::to_string(row.Row) + " of page " + std::to_string(row.Page) +
                                               ", which is no live row of the table");
                                  else if (checkKeys && wrongKeys < MaxReportedKeys)
                                      CheckKey(page, i, row);
                                  if (!pointed.insert(row).second)
                                      iproblem("two entries point at row " + std::to_string(row.Row) + " of page " +
                                               std::to_string(row.Page));
                              }
                          } else {
                              for (size_t i = 0; i < page.Entries.size(); ++i) {
                                  parentEntry[page.Child(i)] = page.KeyAndRow(i, layout);
                                  belowIntermediate.insert(page.Child(i));
                              }
                              if (page.Tail) belowIntermediate.insert(page.Tail);
                          }
                      });
            // A parent's entry bounds everything below the child: the last
            // key of a page with a tail child lies in that tail's subtree.
            std::map<uint32_t, const std::vector<uint8_t>*> highest;
            std::function<const std::vector<uint8_t>*(uint32_t, int)> highestOf = [&](uint32_t number, int depth) {
                auto known = highest.find(number);
                if (known != highest.end()) return known->second;
                const Shape& shape = shapes[number];
                const std::vector<uint8_t>* result = nullptr;
                if (shape.Tail && depth < 32) result = highestOf(shape.Tail, depth + 1);
                if (!result && !shape.Last.empty()) result = &shape.Last;
                highest[number] = result;
                return result;
            };
            for (const auto& [child, bound] : parentEntry) {
                const std::vector<uint8_t>* top = highestOf(child, 0);
                if (top && KeyAndRowBelow(bound.data(), bound.size(), top->data(), top->size(), layout.RowPointerSize))
                    iproblem("parent entry of page " + std::to_string(child) + " lies below the last key under it");
            }
        } catch (const JetError& e) {
            iproblem(e.what());
            continue;
        }
        for (size_t i = 1; i < leafEntries.size(); ++i)
            if (!KeyAndRowBelow(leafEntries[i - 1].data(), leafEntries[i - 1].size(), leafEntries[i].data(),
                                leafEntries[i].size(), layout.RowPointerSize)) {
                iproblem("leaf entries out of key order");
                break;
            }
        // Leaves are chained left to right.
        for (size_t i = 0; i + 1 < leaves.size(); ++i) {
            IndexPage page = DecodeIndexPage(db.Channel().Page(leaves[i]), leaves[i], f, db.Path(), name);
            if (page.Next != leaves[i + 1]) {
                iproblem("leaf page " + std::to_string(leaves[i]) + " is not chained to page " + std::to_string(leaves[i + 1]));
                break;
            }
        }
        // Every live row has its entry, except rows whose key columns are all
        // null in an index that leaves nulls out.
        size_t missing = 0;
        for (const auto& row : live)
            if (!pointed.count(row) && !AllNull(*index, keyPositions, keyValues[row])) ++missing;
        if (missing) iproblem(std::to_string(missing) + " live rows without an entry");
    }
}

}  // namespace

VerifyReport VerifyDatabase(const std::string& path) {
    VerifyReport report;
    // A write left unfinished: what is checked below may be half-written.
    // Read under the shared lock: no commit of another process runs meanwhile.
    FileLock lock(path);
    lock.LockShared();
    const std::string journal = DescribePendingJournal(path, &lock);
    if (!journal.empty()) report.Problems.push_back(journal);
    auto db = Database::Open(path, true);
    for (const auto& name : db->TableNames(true)) {
        try {
            CheckTable(*db, name, report);
        } catch (const JetError& e) {
            report.Problems.push_back("table '" + name + "': " + e.what());
        }
    }
    return report;
}

}  // namespace jet
