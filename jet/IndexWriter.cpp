// Index entry removal.
#include "jet/IndexWriter.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/WriteTransaction.h"

#include <set>

namespace jet {

namespace {

const uint8_t* TransactionPage(void* context, uint32_t number) {
    auto* tx = static_cast<WriteTransaction*>(context);
    if (number == 0 || number >= tx->Db().PageCount())
        throw JetError("damaged index: page outside the file", ErrorContext{tx->Db().Path(), {}, {}, int64_t(number)});
    return tx->Page(number);
}

// Path from the root to the leaf holding the row's entry: pages and, per
// page, the entry index taken.
bool FindEntry(WriteTransaction& tx, uint32_t pageNumber, const RowLocation& row, const std::string& table,
               std::vector<IndexPage>& path, std::vector<size_t>& at, std::set<uint32_t>& seen) {
    const Format& format = tx.Db().GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(format);
    if (!seen.insert(pageNumber).second)
        throw JetError("damaged index: page tree loops", ErrorContext{tx.Db().Path(), table, {}, int64_t(pageNumber)});
    IndexPage page = DecodeIndexPage(TransactionPage(&tx, pageNumber), pageNumber, format, tx.Db().Path(), table);
    path.push_back(page);
    at.push_back(0);
    for (size_t i = 0; i < page.Entries.size(); ++i) {
        at.back() = i;
        if (page.Leaf) {
            if (page.EntryRow(i, layout) == row) return true;
        } else if (FindEntry(tx, page.Child(i), row, table, path, at, seen)) {
            return true;
        }
    }
    if (!page.Leaf && page.Tail) {
        at.back() = page.Entries.size();  // the tail child: no entry to carry a last key into
        if (FindEntry(tx, page.Tail, row, table, path, at, seen)) return true;
    }
    path.pop_back();
    at.pop_back();
    return false;
}

// A leaf lost its last entry: it leaves the leaf chain and its parent (the
// parent's entry for it goes; when it was the parent's tail child, the child of
// the parent's last entry becomes the tail). The page stays allocated to the
// index. A parent left with no child at all is refused.
void RemoveEmptyLeaf(WriteTransaction& tx, const TableDef& table, const IndexDef& index, std::vector<IndexPage>& path,
                     std::vector<size_t>& at) {
    Database& db = tx.Db();
    const Format& format = db.GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(format);
    IndexPage& leaf = path.back();
    IndexPage& parent = path[path.size() - 2];
    size_t slot = at[path.size() - 2];
    if (slot < parent.Entries.size()) {
        parent.Entries.erase(parent.Entries.begin() + long(slot));
    } else if (!parent.Entries.empty()) {
        parent.Tail = parent.Child(parent.Entries.size() - 1);
        parent.Entries.pop_back();
    } else {
        parent.Tail = 0;
    }
    if (parent.Entries.empty() && parent.Tail == 0)
        throw JetError("removing the last page below an index page is not supported (index '" + index.Name +
                           "'); nothing was changed",
                       ErrorContext{db.Path(), table.Name, {}, int64_t(parent.Number)});
    EncodeIndexPage(parent, tx.Modify(parent.Number), format, db.Path(), table.Name);
    for (uint32_t neighbour : {leaf.Prev, leaf.Next}) {
        if (neighbour == 0) continue;
        IndexPage page = DecodeIndexPage(TransactionPage(&tx, neighbour), neighbour, format, db.Path(), table.Name);
        if (neighbour == leaf.Prev) page.Next = leaf.Next;
        else page.Prev = leaf.Prev;
        EncodeIndexPage(page, tx.Modify(neighbour), format, db.Path(), table.Name);
    }
    leaf.Prev = leaf.Next = 0;
    EncodeIndexPage(leaf, tx.Modify(leaf.Number), format, db.Path(), table.Name);
    (void)layout;
}

}  // namespace

std::vector<const IndexDef*> PhysicalIndexes(const TableDef& table) {
    std::vector<const IndexDef*> result;
    std::set<int> numbers;
    for (const auto& index : table.Indexes)
        if (index.DataNumber >= 0 && index.DataNumber < table.IndexDataCount && numbers.insert(index.DataNumber).second)
            result.push_back(&index);
    return result;
}

void WalkIndex(const uint8_t* (*pageOf)(void*, uint32_t), void* context, uint32_t root, const Format& format,
               const std::string& file, const std::string& table,
               const std::function<void(const IndexPage&, int depth)>& visit) {
    std::set<uint32_t> seen;
    std::function<void(uint32_t, int)> walk = [&](uint32_t number, int depth) {
        if (!seen.insert(number).second)
            throw JetError("damaged index: page tree loops", ErrorContext{file, table, {}, int64_t(number)});
        IndexPage page = DecodeIndexPage(pageOf(context, number), number, format, file, table);
        visit(page, depth);
        if (!page.Leaf) {
            for (size_t i = 0; i < page.Entries.size(); ++i) walk(page.Child(i), depth + 1);
            if (page.Tail) walk(page.Tail, depth + 1);
        }
    };
    walk(root, 0);
}

void RemoveIndexEntries(WriteTransaction& tx, const TableDef& table, const RowLocation& row) {
    Database& db = tx.Db();
    const Format& format = db.GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(format);
    for (const IndexDef* index : PhysicalIndexes(table)) {
        std::vector<IndexPage> path;
        std::vector<size_t> at;
        std::set<uint32_t> seen;
        if (!FindEntry(tx, index->FirstPage, row, table.Name, path, at, seen))
            throw JetError("damaged index '" + index->Name + "': no entry for row " + std::to_string(row.Row) +
                               " of page " + std::to_string(row.Page) + "; nothing was changed",
                           ErrorContext{db.Path(), table.Name, {}, int64_t(index->FirstPage)});
        size_t level = path.size() - 1;
        IndexPage& leaf = path[level];
        const bool wasLast = at[level] + 1 == leaf.Entries.size();
        leaf.Entries.erase(leaf.Entries.begin() + long(at[level]));
        if (leaf.Entries.empty() && level > 0) {
            RemoveEmptyLeaf(tx, table, *index, path, at);
        } else {
            EncodeIndexPage(leaf, tx.Modify(leaf.Number), format, db.Path(), table.Name);
        }
        // A page's last entry is repeated in its parent: carry the new one up.
        bool carry = wasLast && !leaf.Entries.empty();
        while (carry && level > 0) {
            const IndexPage& child = path[level];
            IndexPage& parent = path[level - 1];
            size_t slot = at[level - 1];
            if (slot >= parent.Entries.size()) break;  // tail child
            std::vector<uint8_t> entry = child.KeyAndRow(child.Entries.size() - 1, layout);
            const auto& old = parent.Entries[slot];
            entry.insert(entry.end(), old.end() - layout.ChildPointerSize, old.end());
            parent.Entries[slot] = entry;
            EncodeIndexPage(parent, tx.Modify(parent.Number), format, db.Path(), table.Name);
            carry = slot + 1 == parent.Entries.size();
            --level;
        }
        // The definition keeps a row count per physical index.
        uint32_t countOffset = format.TdefHeaderEnd + uint32_t(index->DataNumber) * format.TdefRealIndexCountEntry + 4;
        if (countOffset + 4 <= format.PageSize) {
            uint8_t* def = tx.Modify(table.DefinitionPage);
            uint32_t count = ReadU32(def + countOffset);
            if (count > 0) WriteU32(def + countOffset, count - 1);
        }
    }
}

void ChangeIndexEntries(WriteTransaction& tx, const TableDef& table, const RowLocation& row,
                        const std::vector<uint8_t>&, const std::vector<uint8_t>&) {
    throw JetError("changing indexed columns is not supported yet; nothing was changed",
                   ErrorContext{tx.Db().Path(), table.Name, {}, int64_t(row.Page)});
}

}  // namespace jet
