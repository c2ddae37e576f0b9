// Keeps a table's indexes in step with row changes: removes the entries of a
// deleted row, and for an updated row moves its entries to their new place in
// key order (unique keys checked first). Leaf pages keep their prefix
// compression, parents follow when a page's last entry changes, emptied leaves
// are unlinked, full pages split onto new pages of the index (a full root keeps
// its page number). Entries are found through the row's key, so a change costs
// a few pages per index, never a walk of the tree; pages are decoded once per
// transaction (IndexPageCache.h). Also walks an index tree for the consistency
// checker.
#pragma once

#include "jet/IndexPage.h"
#include "jet/RowLocation.h"
#include "jet/TableDef.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace jet {

class WriteTransaction;

// Removes the entries of one row from all physical indexes of the table; call
// while the row's bytes are still stored (its keys lead to the entries; a key
// the encoder cannot make falls back to searching the tree). A leaf page left empty leaves the tree (it stays allocated to the index).
// Throws JetError (nothing written then, the caller discards the transaction)
// when an index has no entry for the row or an intermediate page would be
// left without children.
void RemoveIndexEntries(WriteTransaction& transaction, const TableDef& table, const RowLocation& row);

// An UPDATE changed a row: oldRow and newRow are its stored bytes before and
// after (overflow pointer already followed; `row` is where the index entries
// point, i.e. the row's original location). In every physical index whose key
// differs between the two, the old entry goes and a new one is inserted in key
// order. A unique index that already holds the new key refuses the change with
// a JetError naming table, index and value; so does a key this engine cannot
// encode yet. Call before the row bytes are written; on error the caller
// discards the transaction and nothing reaches the file.
void ChangeIndexEntries(WriteTransaction& transaction, const TableDef& table, const RowLocation& row,
                        const std::vector<uint8_t>& oldRow, const std::vector<uint8_t>& newRow);

// The index keys of a row about to be inserted (rowBytes: its stored bytes),
// one per physical index that takes an entry for it. Refuses with a JetError,
// before anything is written, a key already in a unique index and a NULL in a
// column of an index that does not allow NULL (primary keys included).
struct NewRowKeys {
    std::vector<std::pair<const IndexDef*, std::vector<uint8_t>>> Keys;  // index, key without row pointer
};
NewRowKeys KeysForNewRow(WriteTransaction& transaction, const TableDef& table, const std::vector<uint8_t>& rowBytes);

// Inserts the entries of a new row (placed at `row`) in key order and counts
// them in the definition.
void AddIndexEntries(WriteTransaction& transaction, const TableDef& table, const RowLocation& row,
                     const NewRowKeys& keys);

// A new, empty index gets an entry for every row stored (table: the
// definition that has the index). Refuses with a JetError a key twice in a
// unique index and NULL where the index disallows it.
void FillIndex(WriteTransaction& transaction, const std::shared_ptr<const TableDef>& table, const IndexDef& index);

// Visits the rows whose entries in the index carry exactly this key (as
// EncodeIndexKey makes it), in index order, reading the transaction's pages;
// visit returns false to stop.
void ForEachRowWithKey(WriteTransaction& transaction, const TableDef& table, const IndexDef& index,
                       const std::vector<uint8_t>& key, const std::function<bool(const RowLocation&)>& visit);

// The physical indexes of a table: one logical index per physical index number.
std::vector<const IndexDef*> PhysicalIndexes(const TableDef& table);

// Visits every page of an index tree depth-first (parent before its
// children), with the page's depth (root = 0). Loops, trees deeper than any
// Access writes and pages outside the file are a JetError.
void WalkIndex(const uint8_t* (*pageOf)(void* context, uint32_t), void* context, uint32_t root, const Format& format,
               const std::string& file, const std::string& table,
               const std::function<void(const IndexPage&, int depth)>& visit);

}  // namespace jet
