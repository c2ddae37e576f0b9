// Index entry removal and insertion.
//
// Tree shape as Access writes it: an intermediate page holds one entry per
// child except its last child (the tail), which only the page header names;
// an entry repeats its child's last entry (key and row pointer) plus the child
// page number. Pages of one level are chained left to right. Entries are
// ordered by their bytes: the key, then the row pointer.
#include "jet/IndexWriter.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/IndexKey.h"
#include "jet/IndexPageCache.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/RowDecoder.h"
#include "jet/TableReader.h"
#include "jet/WriteTransaction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace jet {

namespace {

using Entry = std::vector<uint8_t>;

constexpr int MaxDepth = 32;  // deeper trees are damaged (loops)

const uint8_t* TransactionPage(void* context, uint32_t number) {
    auto* tx = static_cast<WriteTransaction*>(context);
    if (number == 0 || number >= tx->PageCount())
        throw JetError("damaged index: page outside the file", ErrorContext{tx->Path(), {}, {}, int64_t(number)});
    return tx->Page(number);
}

using PagePtr = std::shared_ptr<IndexPage>;

// An index page as the transaction holds it, decoded once per transaction
// (IndexPageCache.h). The page is shared: change it only after TakeForChange.
PagePtr ReadPage(WriteTransaction& tx, uint32_t number, const std::string& table) {
    const IndexPageCacheMode mode = GetIndexPageCacheMode();
    auto decode = [&] {
        return std::make_shared<IndexPage>(
            DecodeIndexPage(TransactionPage(&tx, number), number, tx.GetFormat(), tx.Path(), table));
    };
    if (mode == IndexPageCacheMode::Off) return decode();
    IndexPageCache& cache = tx.IndexPages();
    if (PagePtr kept = cache.Find(number)) {
        if (mode == IndexPageCacheMode::Checked && !SameIndexPage(*kept, *decode()))
            throw JetError("decoded index page out of step with its bytes",
                           ErrorContext{tx.Path(), table, {}, int64_t(number)});
        return kept;
    }
    PagePtr page = decode();
    cache.Put(page);
    return page;
}

void WritePage(WriteTransaction& tx, const IndexPage& page, const std::string& table) {
    EncodeIndexPage(page, tx.Modify(page.Number), tx.GetFormat(), tx.Path(), table);
}

// A root-to-leaf path: the pages and, per page, the entry taken (for an
// intermediate page Entries.size() stands for its tail child).
struct TreePath {
    std::vector<PagePtr> Pages;  // shared with the transaction's decoded pages
    std::vector<size_t> Slots;

    const IndexPage& At(size_t level) const { return *Pages[level]; }
    // The page at `level`, to be changed and written.
    IndexPage& Change(WriteTransaction& tx, size_t level) { return TakeForChange(tx.IndexPages(), Pages[level]); }
    // Writes the changed page at `level`; it stays the transaction's decoded
    // page, being what decoding the bytes just written gives once it carries
    // the prefix length written. The page is not written again by the same
    // change of the tree. `space`: its layout when already measured.
    void Write(WriteTransaction& tx, size_t level, const std::string& table, const IndexPageSpace* space = nullptr) {
        IndexPage& page = *Pages[level];
        const Format& format = tx.GetFormat();
        uint8_t* bytes = tx.Modify(page.Number);
        EncodeIndexPage(page, space ? *space : MeasureIndexPage(page, format), bytes, format, tx.Path(), table);
        if (GetIndexPageCacheMode() == IndexPageCacheMode::Off) return;
        const IndexPageFormat& layout = IndexPageFormatFor(format);
        page.PrefixLength = layout.PrefixLengthSize == 1 ? bytes[layout.PrefixLengthOffset]
                                                         : ReadU16(bytes + layout.PrefixLengthOffset);
        if (page.Leaf) page.Tail = 0;
        // An entry no longer than the prefix would not be found again in the bytes.
        for (size_t i = 1; i < page.Entries.size(); ++i)
            if (page.Entries[i].size() <= page.PrefixLength) return;
        tx.IndexPages().Put(Pages[level]);
    }
};

// Path from the root to the leaf holding the row's entry, by walking the
// whole tree (for rows whose key cannot be made).
bool ScanForRow(WriteTransaction& tx, uint32_t pageNumber, const RowLocation& row, const std::string& table,
                TreePath& path, std::set<uint32_t>& seen) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    if (!seen.insert(pageNumber).second)
        throw JetError("damaged index: page tree loops", ErrorContext{tx.Path(), table, {}, int64_t(pageNumber)});
    if (path.Pages.size() > size_t(MaxDepth))
        throw JetError("damaged index: page tree too deep", ErrorContext{tx.Path(), table, {}, int64_t(pageNumber)});
    const PagePtr kept = ReadPage(tx, pageNumber, table);
    const IndexPage& page = *kept;
    path.Pages.push_back(kept);
    path.Slots.push_back(0);
    for (size_t i = 0; i < page.Entries.size(); ++i) {
        path.Slots.back() = i;
        if (page.Leaf) {
            if (page.EntryRow(i, layout) == row) return true;
        } else if (ScanForRow(tx, page.Child(i), row, table, path, seen)) {
            return true;
        }
    }
    if (!page.Leaf && page.Tail) {
        path.Slots.back() = page.Entries.size();
        if (ScanForRow(tx, page.Tail, row, table, path, seen)) return true;
    }
    path.Pages.pop_back();
    path.Slots.pop_back();
    return false;
}

// Path from the root to the leaf where `entry` (key + row pointer) belongs;
// the leaf's slot is the first entry not below it.
TreePath Descend(WriteTransaction& tx, const IndexDef& index, const Entry& entry, const std::string& table) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    TreePath path;
    uint32_t number = index.FirstPage;
    for (int depth = 0;; ++depth) {
        if (depth > MaxDepth)
            throw JetError("damaged index '" + index.Name + "': page tree loops",
                           ErrorContext{tx.Path(), table, {}, int64_t(number)});
        path.Pages.push_back(ReadPage(tx, number, table));
        const IndexPage& page = path.At(path.Pages.size() - 1);
        if (page.Leaf) {
            auto below = [&](const Entry& e, const Entry& wanted) { return EntryBelow(page, e, wanted, layout); };
            path.Slots.push_back(size_t(std::lower_bound(page.Entries.begin(), page.Entries.end(), entry, below) -
                                        page.Entries.begin()));
            return path;
        }
        // The first child whose last entry (key + row, the child page left out) is not below `entry`.
        auto below = [&](const Entry& e) {
            return KeyAndRowBelow(e.data(), e.size() - layout.ChildPointerSize, entry.data(), entry.size(),
                                  layout.RowPointerSize);
        };
        size_t slot = 0;
        while (slot < page.Entries.size() && below(page.Entries[slot])) ++slot;
        if (slot == page.Entries.size() && !page.Tail) {
            if (page.Entries.empty())
                throw JetError("damaged index '" + index.Name + "': intermediate page without children",
                               ErrorContext{tx.Path(), table, {}, int64_t(page.Number)});
            slot = page.Entries.size() - 1;  // the last child grows
        }
        path.Slots.push_back(slot);
        number = slot < page.Entries.size() ? page.Child(slot) : page.Tail;
    }
}

// The last entry of a child (key + row), as its parent repeats it.
Entry LastKeyAndRow(const IndexPage& page, const IndexPageFormat& layout) {
    return page.KeyAndRow(page.Entries.size() - 1, layout);
}

Entry ParentEntry(const Entry& keyAndRow, uint32_t child) {
    Entry e = keyAndRow;
    uint8_t b[4] = {uint8_t(child >> 24), uint8_t(child >> 16), uint8_t(child >> 8), uint8_t(child)};
    e.insert(e.end(), b, b + 4);
    return e;
}

// Puts `wanted` in place of the entry at the path's slot of the page at
// `level` (the bound of the child below). An entry that is longer or shares
// less with the page's other entries can make the page outgrow its size: when
// the old entry still bounds the child from above (everything under it is
// not higher), it stays, a search still finding its way, and false is
// returned; a page that must take the higher bound and cannot is refused.
bool ReplaceParentEntry(WriteTransaction& tx, TreePath& path, size_t level, const Entry& wanted,
                        const std::string& table) {
    const size_t slot = path.Slots[level];
    const Format& format = tx.GetFormat();
    IndexPage probe = path.At(level);
    const bool oldStillBounds = !EntryBelow(probe, probe.Entries[slot], wanted, IndexPageFormatFor(format));
    probe.Entries[slot] = wanted;
    const IndexPageSpace space = MeasureIndexPage(probe, format);
    if (!space.Fits(format) && oldStillBounds) return false;
    IndexPage& parent = path.Change(tx, level);
    parent.Entries[slot] = wanted;
    path.Write(tx, level, table, &space);
    return true;
}

// A page's last entry changed to a higher one: parents that repeat it follow.
void CarryLastEntryUp(WriteTransaction& tx, TreePath& path, size_t level, const std::string& table) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    while (level > 0) {
        const IndexPage& child = path.At(level);
        size_t slot = path.Slots[level - 1];
        if (slot >= path.At(level - 1).Entries.size() || child.Entries.empty()) return;  // tail child: no entry to follow
        if (!child.Leaf && child.Tail) return;  // the child's last entry is not its subtree's last
        Entry wanted = ParentEntry(LastKeyAndRow(child, layout), child.Number);
        if (path.At(level - 1).Entries[slot] == wanted) return;
        if (!ReplaceParentEntry(tx, path, level - 1, wanted, table)) return;
        if (slot + 1 != path.At(level - 1).Entries.size()) return;
        --level;
    }
}

// A fresh page of the index with the header of `model`.
IndexPage NewPageLike(WriteTransaction& tx, const TableDef& table, const IndexDef& index, const IndexPage& model) {
    uint32_t number = AllocateIndexPage(tx, table, index);
    const Format& f = tx.GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(f);
    uint8_t* bytes = tx.Modify(number);
    std::memcpy(bytes, tx.Page(model.Number), layout.BitmaskOffset);
    WriteU32(bytes + layout.OwnerOffset, table.DefinitionPage);
    IndexPage page;
    page.Number = number;
    page.Leaf = model.Leaf;
    return page;
}

// Bytes a page needs for entries [from, to) written afresh: sorted entries
// share what the first and the last share, the first entry keeps it in full.
size_t RangeBytes(const std::vector<Entry>& entries, const std::vector<size_t>& sums, size_t from, size_t to,
                  const IndexPageFormat& layout) {
    size_t prefix = 0;
    if (to - from >= 2) {
        const Entry& first = entries[from];
        const Entry& last = entries[to - 1];
        while (prefix + 1 < first.size() && prefix < last.size() && first[prefix] == last[prefix]) ++prefix;
    }
    return layout.EntriesOffset + sums[to] - sums[from] - (to - from - 1) * prefix;
}

// Where a full page splits: the cut whose halves both fit and are closest in
// bytes (entries of equal keys compress well, a differing one does not, so
// halves by count may not fit). Leaves keep entries [0, cut) left and [cut,
// n) right; an intermediate page sends the entry at cut up and keeps at least
// one entry on either side. 0 when no cut fits.
size_t SplitPoint(const std::vector<Entry>& entries, bool leaf, const Format& format) {
    const IndexPageFormat& layout = IndexPageFormatFor(format);
    const size_t n = entries.size();
    std::vector<size_t> sums(n + 1, 0);
    for (size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + entries[i].size();
    size_t best = 0, bestGap = SIZE_MAX;
    const size_t first = 1, last = leaf ? n - 1 : n - 2;
    for (size_t cut = first; n >= (leaf ? 2u : 3u) && cut <= last; ++cut) {
        size_t left = RangeBytes(entries, sums, 0, cut, layout);
        size_t right = RangeBytes(entries, sums, leaf ? cut : cut + 1, n, layout);
        if (left > format.PageSize || right > format.PageSize) continue;
        size_t gap = left > right ? left - right : right - left;
        if (gap < bestGap) {
            best = cut;
            bestGap = gap;
        }
    }
    return best;
}

// The page at `level` holds too many entries: it gives its lower half to a
// new page left of it (a full root moves both halves to new pages and keeps
// its number, now with two children). Parents split in turn.
void Split(WriteTransaction& tx, const TableDef& table, const IndexDef& index, TreePath& path, size_t level) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    IndexPage& page = path.Change(tx, level);
    std::vector<Entry> entries = page.Entries;
    // Lower part: entries [0, cut); an intermediate page's entry at cut goes up.
    size_t cut = SplitPoint(entries, page.Leaf, tx.GetFormat());
    if (cut == 0)
        throw JetError("index entry too large for an index page (index '" + index.Name + "'); nothing was changed",
                       ErrorContext{tx.Path(), table.Name, {}, int64_t(page.Number)});
    IndexPage left = NewPageLike(tx, table, index, page);
    left.Entries.assign(entries.begin(), entries.begin() + long(cut));
    Entry separator;  // key + row of the left page's last entry, repeated above
    std::vector<Entry> rest;
    if (page.Leaf) {
        separator = LastKeyAndRow(left, layout);
        rest.assign(entries.begin() + long(cut), entries.end());
    } else {
        separator = page.KeyAndRow(cut, layout);
        left.Tail = page.Child(cut);
        rest.assign(entries.begin() + long(cut) + 1, entries.end());
    }
    left.PrefixLength = CommonPrefixLength(left.Entries);

    if (level == 0) {
        // The root keeps its page number: both halves move down.
        IndexPage right = NewPageLike(tx, table, index, page);
        right.Entries = rest;
        right.Tail = page.Leaf ? 0 : page.Tail;
        right.PrefixLength = CommonPrefixLength(right.Entries);
        left.Prev = 0;
        left.Next = right.Number;
        right.Prev = left.Number;
        right.Next = 0;
        WritePage(tx, left, table.Name);
        WritePage(tx, right, table.Name);
        page.Leaf = false;
        page.Entries = {ParentEntry(separator, left.Number)};
        page.Tail = right.Number;
        page.Prev = page.Next = 0;
        page.PrefixLength = 0;
        path.Write(tx, level, table.Name);
        return;
    }
    page.Entries = rest;
    page.PrefixLength = CommonPrefixLength(page.Entries);
    left.Prev = page.Prev;
    left.Next = page.Number;
    if (page.Prev) {
        IndexPage before = *ReadPage(tx, page.Prev, table.Name);
        before.Next = left.Number;
        WritePage(tx, before, table.Name);
    }
    page.Prev = left.Number;
    WritePage(tx, left, table.Name);
    path.Write(tx, level, table.Name);

    IndexPage& parent = path.Change(tx, level - 1);
    size_t slot = path.Slots[level - 1];
    parent.Entries.insert(parent.Entries.begin() + long(slot), ParentEntry(separator, left.Number));
    path.Slots[level - 1] = slot + 1;  // the split page moved one entry on
    const IndexPageSpace space = MeasureIndexPage(parent, tx.GetFormat());
    if (space.Fits(tx.GetFormat())) path.Write(tx, level - 1, table.Name, &space);
    else Split(tx, table, index, path, level - 1);
}

// The layout of a leaf read through ReadPage that has just taken an entry at
// `slot`: its entries shared the page's prefix length, so only the new one is
// compared (measured in full without kept pages, and both ways when checked).
IndexPageSpace MeasureLeaf(WriteTransaction& tx, const IndexPage& leaf, size_t slot, const std::string& table) {
    const Format& format = tx.GetFormat();
    const IndexPageCacheMode mode = GetIndexPageCacheMode();
    if (mode == IndexPageCacheMode::Off) return MeasureIndexPage(leaf, format);
    const IndexPageSpace space = MeasureIndexPageAfterInsert(leaf, slot, format);
    if (mode == IndexPageCacheMode::Checked) {
        const IndexPageSpace full = MeasureIndexPage(leaf, format);
        if (full.Prefix != space.Prefix || full.End != space.End)
            throw JetError("index page measured out of step with its entries",
                           ErrorContext{tx.Path(), table, {}, int64_t(leaf.Number)});
    }
    return space;
}

// Puts an entry (key + row pointer) into its leaf.
void InsertEntry(WriteTransaction& tx, const TableDef& table, const IndexDef& index, const Entry& entry) {
    TreePath path = Descend(tx, index, entry, table.Name);
    size_t level = path.Pages.size() - 1;
    size_t slot = path.Slots[level];
    if (slot < path.At(level).Entries.size() && path.At(level).Entries[slot] == entry)
        throw JetError("damaged index '" + index.Name + "': the row already has this entry; nothing was changed",
                       ErrorContext{tx.Path(), table.Name, {}, int64_t(path.At(level).Number)});
    IndexPage& leaf = path.Change(tx, level);
    const bool last = slot == leaf.Entries.size();
    leaf.Entries.insert(leaf.Entries.begin() + long(slot), entry);
    const IndexPageSpace space = MeasureLeaf(tx, leaf, slot, table.Name);
    if (space.Fits(tx.GetFormat())) {
        path.Write(tx, level, table.Name, &space);
        if (last) CarryLastEntryUp(tx, path, level, table.Name);
        return;
    }
    Split(tx, table, index, path, level);
}

// Lays an index tree out afresh from its leaf entries, in key order, as a
// compacted file holds it: leaves filled by bytes, one level of intermediate
// pages above another (each with at least one entry and its tail child) until
// one page remains, which is written into the root's page. The tree's old
// pages are reused; pages left over stay allocated to the index as empty,
// unlinked leaves. Used when a delete would leave an intermediate page without
// entries, a shape Access does not write.
void RebuildTree(WriteTransaction& tx, const TableDef& table, const IndexDef& index, const std::vector<Entry>& leafEntries) {
    const Format& f = tx.GetFormat();
    const IndexPageFormat& layout = IndexPageFormatFor(f);
    std::vector<uint32_t> spare;  // pages of the old tree below the root
    WalkIndex(TransactionPage, &tx, index.FirstPage, f, tx.Path(), table.Name, [&](const IndexPage& page, int) {
        if (page.Number != index.FirstPage) spare.push_back(page.Number);
    });
    std::reverse(spare.begin(), spare.end());
    const IndexPage rootModel = *ReadPage(tx, index.FirstPage, table.Name);
    auto takePage = [&]() {
        if (spare.empty()) return NewPageLike(tx, table, index, rootModel).Number;
        uint32_t number = spare.back();
        spare.pop_back();
        return number;
    };
    // Groups entries [0, n) into pages: as many as fit, each page holding at
    // least `minimum` of them.
    auto group = [&](const std::vector<Entry>& entries, size_t minimum) {
        std::vector<size_t> sums(entries.size() + 1, 0);
        for (size_t i = 0; i < entries.size(); ++i) sums[i + 1] = sums[i] + entries[i].size();
        std::vector<std::pair<size_t, size_t>> ranges;
        size_t from = 0;
        while (from < entries.size()) {
            size_t to = from + 1;
            while (to < entries.size() && RangeBytes(entries, sums, from, to + 1, layout) <= f.PageSize) ++to;
            ranges.push_back({from, to});
            from = to;
        }
        // A short last page borrows from the one before it.
        while (ranges.size() > 1 && ranges.back().second - ranges.back().first < minimum) {
            --ranges[ranges.size() - 2].second;
            --ranges.back().first;
        }
        return ranges;
    };
    struct Built {
        uint32_t Number;
        Entry Highest;  // key + row of the last entry below the page
    };
    std::vector<Built> level;  // the pages of the level below the one being built
    auto ranges = group(leafEntries, 1);
    if (ranges.size() <= 1) {
        IndexPage root;
        root.Number = index.FirstPage;
        root.Leaf = true;
        root.Entries = leafEntries;
        root.PrefixLength = CommonPrefixLength(root.Entries);
        WritePage(tx, root, table.Name);
    } else {
        bool leaves = true;
        std::vector<Entry> entries = leafEntries;
        std::vector<uint32_t> children;  // intermediate levels: the child of each entry
        while (true) {
            ranges = group(entries, leaves ? 1 : 2);
            const bool top = ranges.size() == 1;
            std::vector<Built> built;
            std::vector<IndexPage> row;
            for (const auto& [from, to] : ranges) {
                IndexPage page;
                page.Number = top ? index.FirstPage : takePage();
                page.Leaf = leaves;
                if (leaves) {
                    page.Entries.assign(entries.begin() + long(from), entries.begin() + long(to));
                } else {
                    page.Entries.assign(entries.begin() + long(from), entries.begin() + long(to) - 1);
                    page.Tail = children[to - 1];
                }
                page.PrefixLength = CommonPrefixLength(page.Entries);
                built.push_back({page.Number, leaves ? entries[to - 1] : level[to - 1].Highest});
                row.push_back(std::move(page));
            }
            for (size_t i = 0; i < row.size(); ++i) {
                row[i].Prev = i > 0 ? row[i - 1].Number : 0;
                row[i].Next = i + 1 < row.size() ? row[i + 1].Number : 0;
                if (row[i].Number != index.FirstPage) {
                    // A reused or new page takes the header of the index's pages.
                    uint8_t* bytes = tx.Modify(row[i].Number);
                    std::memcpy(bytes, tx.Page(index.FirstPage), layout.BitmaskOffset);
                    WriteU32(bytes + layout.OwnerOffset, table.DefinitionPage);
                }
                WritePage(tx, row[i], table.Name);
            }
            if (top) break;
            level = built;
            entries.clear();
            children.clear();
            for (const Built& b : built) {
                entries.push_back(ParentEntry(b.Highest, b.Number));
                children.push_back(b.Number);
            }
            leaves = false;
        }
    }
    for (uint32_t number : spare) {
        IndexPage empty;
        empty.Number = number;
        empty.Leaf = true;
        WritePage(tx, empty, table.Name);
    }
}

// Takes the entry at the path's leaf slot out of the tree.
void RemoveAt(WriteTransaction& tx, const TableDef& table, const IndexDef& index, TreePath& path) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    size_t level = path.Pages.size() - 1;
    IndexPage& leaf = path.Change(tx, level);
    const bool wasLast = path.Slots[level] + 1 == leaf.Entries.size();
    const Entry removed = leaf.Entries[path.Slots[level]];
    leaf.Entries.erase(leaf.Entries.begin() + long(path.Slots[level]));
    if (leaf.Entries.empty() && level > 0) {
        // The leaf leaves the leaf chain and its parent; it stays allocated to the index.
        IndexPage& parent = path.Change(tx, level - 1);
        size_t slot = path.Slots[level - 1];
        if (slot < parent.Entries.size()) {
            parent.Entries.erase(parent.Entries.begin() + long(slot));
        } else if (!parent.Entries.empty()) {
            parent.Tail = parent.Child(parent.Entries.size() - 1);
            parent.Entries.pop_back();
        } else {
            parent.Tail = 0;
        }
        if (parent.Entries.empty()) {
            // The parent would keep only its tail child, or nothing: the tree
            // is laid out again from the entries that remain.
            std::vector<Entry> remaining;
            WalkIndex(TransactionPage, &tx, index.FirstPage, tx.GetFormat(), tx.Path(), table.Name,
                      [&](const IndexPage& page, int) {
                          if (!page.Leaf) return;
                          for (const Entry& e : page.Entries)
                              if (e != removed) remaining.push_back(e);
                      });
            RebuildTree(tx, table, index, remaining);
            return;
        }
        path.Write(tx, level - 1, table.Name);
        for (uint32_t neighbour : {leaf.Prev, leaf.Next}) {
            if (neighbour == 0) continue;
            IndexPage page = *ReadPage(tx, neighbour, table.Name);
            if (neighbour == leaf.Prev) page.Next = leaf.Next;
            else page.Prev = leaf.Prev;
            WritePage(tx, page, table.Name);
        }
        leaf.Prev = leaf.Next = 0;
        path.Write(tx, level, table.Name);
        return;
    }
    path.Write(tx, level, table.Name);
    // A page's last entry is repeated in its parent: carry the new one up.
    bool carry = wasLast && !leaf.Entries.empty();
    while (carry && level > 0) {
        const IndexPage& child = path.At(level);
        size_t slot = path.Slots[level - 1];
        if (slot >= path.At(level - 1).Entries.size()) break;  // tail child
        // A lower bound that does not fit leaves the old one, which still bounds the child.
        if (!ReplaceParentEntry(tx, path, level - 1, ParentEntry(LastKeyAndRow(child, layout), child.Number),
                                table.Name))
            break;
        const IndexPage& parent = path.At(level - 1);
        // A parent with a tail child has its last entry there: its own bound stays.
        carry = slot + 1 == parent.Entries.size() && parent.Tail == 0;
        --level;
    }
}

Entry RowPointer(const RowLocation& row) {
    return Entry{uint8_t(row.Page >> 16), uint8_t(row.Page >> 8), uint8_t(row.Page), uint8_t(row.Row)};
}

// Removes the row's entry from one index; `key` (when known) leads straight
// to it, otherwise the tree is searched.
void RemoveRowEntry(WriteTransaction& tx, const TableDef& table, const IndexDef& index, const RowLocation& row,
                    const Entry* key) {
    TreePath path;
    bool found = false;
    if (key) {
        Entry entry = *key;
        Entry pointer = RowPointer(row);
        entry.insert(entry.end(), pointer.begin(), pointer.end());
        path = Descend(tx, index, entry, table.Name);
        const IndexPage& leaf = *path.Pages.back();
        found = path.Slots.back() < leaf.Entries.size() && leaf.Entries[path.Slots.back()] == entry;
    }
    if (!found) {
        path = TreePath();
        std::set<uint32_t> seen;
        if (!ScanForRow(tx, index.FirstPage, row, table.Name, path, seen))
            throw JetError("damaged index '" + index.Name + "': no entry for row " + std::to_string(row.Row) +
                               " of page " + std::to_string(row.Page) + "; nothing was changed",
                           ErrorContext{tx.Path(), table.Name, {}, int64_t(index.FirstPage)});
    }
    RemoveAt(tx, table, index, path);
}

// The bytes of row `index` of a data page (rows fill the page from its end).
std::vector<uint8_t> RowBytes(const uint8_t* page, const Format& f, uint16_t index) {
    if (page[0] != f.PageTypeData || index >= ReadU16(page + f.DataRowCountOffset))
        throw JetError("row pointer leads to no row", ErrorContext{});
    uint32_t start = ReadU16(page + f.DataRowTableOffset + 2 * index) & f.RowOffsetMask;
    uint32_t end = index == 0 ? f.PageSize : (ReadU16(page + f.DataRowTableOffset + 2 * (index - 1)) & f.RowOffsetMask);
    if (start > end || end > f.PageSize) throw JetError("damaged row offsets", ErrorContext{});
    return std::vector<uint8_t>(page + start, page + end);
}

// The values of a stored row by column position (only `positions` decoded).
std::vector<Value> DecodeRow(WriteTransaction& tx, const TableDef& table, const std::vector<uint8_t>& bytes,
                             const std::vector<int>& positions, uint32_t page) {
    Database& db = tx.Db();
    RowDecoder decoder(db.Channel(), db.GetFormat(), table, db.CodePage());
    decoder.Parse(bytes.data(), uint32_t(bytes.size()), page);
    std::vector<Value> values(table.Columns.size());
    for (int p : positions) values[size_t(p)] = decoder.Decode(p);
    return values;
}

std::vector<int> KeyColumnPositions(const std::vector<const IndexDef*>& indexes) {
    std::vector<int> positions;
    for (const IndexDef* index : indexes)
        for (const auto& c : index->Columns)
            if (c.ColumnPosition >= 0 && std::find(positions.begin(), positions.end(), c.ColumnPosition) == positions.end())
                positions.push_back(c.ColumnPosition);
    return positions;
}

bool AllKeyColumnsNull(const IndexDef& index, const std::vector<Value>& values) {
    for (const auto& c : index.Columns)
        if (c.ColumnPosition >= 0 && !values[size_t(c.ColumnPosition)].IsNull()) return false;
    return true;
}

// Whether the row has an entry in the index at all (an index that leaves
// nulls out has none for a row whose key columns are all null).
bool HasEntry(const IndexDef& index, const std::vector<Value>& values) {
    return !(index.IgnoreNulls && AllKeyColumnsNull(index, values));
}

// A row whose key columns hold NULL where an index sharing this physical one
// does not allow it (WITH DISALLOW NULL, primary keys) is refused.
void RequireKeyValues(const std::string& file, const TableDef& table, const IndexDef& physical,
                      const std::vector<Value>& values) {
    for (const IndexDef& index : table.Indexes) {
        if (index.DataNumber != physical.DataNumber || !index.Required) continue;
        for (const auto& c : index.Columns)
            if (c.ColumnPosition < 0 || values[size_t(c.ColumnPosition)].IsNull())
                throw JetError("column '" + c.ColumnName + "' of table '" + table.Name + "' needs a value: the index '" +
                                   index.Name + "' does not allow NULL; nothing was changed",
                               ErrorContext{file, table.Name, c.ColumnName, -1});
    }
}

std::string KeyText(const IndexDef& index, const std::vector<Value>& values) {
    std::string text;
    for (const auto& c : index.Columns) {
        if (!text.empty()) text += ", ";
        const Value& v = values[size_t(c.ColumnPosition)];
        text += v.IsNull() ? "NULL" : "'" + v.ToString() + "'";
    }
    return text;
}

// Whether an entry other than the row's own has exactly this key.
bool KeyTaken(WriteTransaction& tx, const TableDef& table, const IndexDef& index, const Entry& key,
              const RowLocation& row) {
    bool taken = false;
    ForEachRowWithKey(tx, table, index, key, [&](const RowLocation& other) {
        taken = !(other == row);
        return !taken;
    });
    return taken;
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

void ForEachRowWithKey(WriteTransaction& tx, const TableDef& table, const IndexDef& index,
                       const std::vector<uint8_t>& key, const std::function<bool(const RowLocation&)>& visit) {
    const IndexPageFormat& layout = IndexPageFormatFor(tx.GetFormat());
    Entry lowest = key;
    lowest.insert(lowest.end(), layout.RowPointerSize, 0);
    TreePath path = Descend(tx, index, lowest, table.Name);
    PagePtr leaf = path.Pages.back();
    size_t slot = path.Slots.back();
    std::set<uint32_t> seen;
    while (seen.insert(leaf->Number).second) {
        for (; slot < leaf->Entries.size(); ++slot) {
            const Entry& e = leaf->Entries[slot];
            if (e.size() != key.size() + layout.RowPointerSize || !std::equal(key.begin(), key.end(), e.begin()))
                return;
            if (!visit(leaf->EntryRow(slot, layout))) return;
        }
        if (!leaf->Next) return;
        leaf = ReadPage(tx, leaf->Next, table.Name);  // equal keys may go on in the next leaf
        slot = 0;
    }
}

void WalkIndex(const uint8_t* (*pageOf)(void*, uint32_t), void* context, uint32_t root, const Format& format,
               const std::string& file, const std::string& table,
               const std::function<void(const IndexPage&, int depth)>& visit) {
    std::set<uint32_t> seen;
    std::function<void(uint32_t, int)> walk = [&](uint32_t number, int depth) {
        if (!seen.insert(number).second)
            throw JetError("damaged index: page tree loops", ErrorContext{file, table, {}, int64_t(number)});
        if (depth > MaxDepth)
            throw JetError("damaged index: page tree too deep", ErrorContext{file, table, {}, int64_t(number)});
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
    auto indexes = PhysicalIndexes(table);
    if (indexes.empty()) return;
    // The row's keys lead straight to its entries; without them the trees are searched.
    std::vector<Value> values;
    bool decoded = false;
    try {
        const uint8_t* page = tx.Page(row.Page);
        RowLocation at = row;
        uint16_t raw = ReadU16(page + format.DataRowTableOffset + 2 * row.Row);
        if (raw & format.RowOverflowFlag) {
            uint32_t start = raw & format.RowOffsetMask;
            uint32_t pointer = ReadU32(page + start);
            at = RowLocation{pointer >> 8, uint16_t(pointer & 0xFF)};
            page = tx.Page(at.Page);
        }
        std::vector<uint8_t> bytes = RowBytes(page, format, at.Row);
        values = DecodeRow(tx, table, bytes, KeyColumnPositions(indexes), at.Page);
        decoded = true;
    } catch (const JetError&) {
        decoded = false;
    }
    for (const IndexDef* index : indexes) {
        Entry key;
        bool keyed = false;
        if (decoded) {
            if (!HasEntry(*index, values)) continue;
            try {
                key = EncodeIndexKey(table, *index, values, KeyContext{db.Path(), table.Name, index->Name});
                keyed = true;
            } catch (const JetError&) {
                keyed = false;
            }
        }
        RemoveRowEntry(tx, table, *index, row, keyed ? &key : nullptr);
        // The definition keeps a row count per physical index.
        uint32_t countOffset = format.TdefHeaderEnd + uint32_t(index->DataNumber) * format.TdefRealIndexCountEntry + 4;
        if (countOffset + 4 <= format.PageSize) {
            uint8_t* def = tx.Modify(table.DefinitionPage);
            uint32_t count = ReadU32(def + countOffset);
            if (count > 0) WriteU32(def + countOffset, count - 1);
        }
    }
}

namespace {

// The definition keeps a row count per physical index.
void AddToIndexCount(WriteTransaction& tx, const TableDef& table, const IndexDef& index, int delta) {
    const Format& format = tx.GetFormat();
    const uint32_t countOffset = format.TdefHeaderEnd + uint32_t(index.DataNumber) * format.TdefRealIndexCountEntry + 4;
    if (countOffset + 4 > format.PageSize) return;
    uint8_t* def = tx.Modify(table.DefinitionPage);
    const uint32_t count = ReadU32(def + countOffset);
    WriteU32(def + countOffset, delta < 0 ? (count > 0 ? count - 1 : 0) : count + uint32_t(delta));
}

}  // namespace

NewRowKeys KeysForNewRow(WriteTransaction& tx, const TableDef& table, const std::vector<uint8_t>& rowBytes) {
    Database& db = tx.Db();
    NewRowKeys result;
    auto indexes = PhysicalIndexes(table);
    if (indexes.empty()) return result;
    std::vector<Value> values = DecodeRow(tx, table, rowBytes, KeyColumnPositions(indexes), 0);
    for (const IndexDef* physical : indexes) RequireKeyValues(db.Path(), table, *physical, values);
    for (const IndexDef* index : indexes) {
        if (!HasEntry(*index, values)) continue;
        Entry key = EncodeIndexKey(table, *index, values, KeyContext{db.Path(), table.Name, index->Name});
        if (index->Unique && !AllKeyColumnsNull(*index, values) && KeyTaken(tx, table, *index, key, RowLocation{}))
            throw JetError("the value " + KeyText(*index, values) + " is already in the unique index '" + index->Name +
                               "' of table '" + table.Name + "'; nothing was changed",
                           ErrorContext{db.Path(), table.Name, {}, -1});
        result.Keys.emplace_back(index, std::move(key));
    }
    return result;
}

void AddIndexEntries(WriteTransaction& tx, const TableDef& table, const RowLocation& row, const NewRowKeys& keys) {
    for (const auto& [index, key] : keys.Keys) {
        Entry entry = key;
        Entry pointer = RowPointer(row);
        entry.insert(entry.end(), pointer.begin(), pointer.end());
        InsertEntry(tx, table, *index, entry);
        AddToIndexCount(tx, table, *index, +1);
    }
}

void ChangeIndexEntries(WriteTransaction& tx, const TableDef& table, const RowLocation& row,
                        const std::vector<uint8_t>& oldRow, const std::vector<uint8_t>& newRow) {
    Database& db = tx.Db();
    auto indexes = PhysicalIndexes(table);
    if (indexes.empty()) return;
    std::vector<int> positions = KeyColumnPositions(indexes);
    std::vector<Value> before = DecodeRow(tx, table, oldRow, positions, row.Page);
    std::vector<Value> after = DecodeRow(tx, table, newRow, positions, row.Page);

    struct Change {
        const IndexDef* Index;
        bool HadEntry, GetsEntry;
        Entry OldKey, NewKey;
    };
    std::vector<Change> changes;
    for (const IndexDef* index : indexes) {
        bool same = true;
        for (const auto& c : index->Columns)
            if (c.ColumnPosition >= 0 && !(before[size_t(c.ColumnPosition)] == after[size_t(c.ColumnPosition)]))
                same = false;
        if (same) continue;
        KeyContext context{db.Path(), table.Name, index->Name};
        Change change{index, HasEntry(*index, before), HasEntry(*index, after), {}, {}};
        if (change.GetsEntry) change.NewKey = EncodeIndexKey(table, *index, after, context);
        if (change.HadEntry) {
            try {
                change.OldKey = EncodeIndexKey(table, *index, before, context);
            } catch (const JetError&) {
                change.OldKey.clear();  // found by searching the tree instead
            }
        }
        if (change.HadEntry && change.GetsEntry && !change.OldKey.empty() && change.OldKey == change.NewKey) continue;
        changes.push_back(std::move(change));
    }
    // NULL where an index refuses it, then unique indexes, so a broken rule
    // stops the statement before any page changes.
    for (const Change& change : changes) RequireKeyValues(db.Path(), table, *change.Index, after);
    for (const Change& change : changes) {
        const IndexDef& index = *change.Index;
        if (!index.Unique || !change.GetsEntry || AllKeyColumnsNull(index, after)) continue;
        if (KeyTaken(tx, table, index, change.NewKey, row))
            throw JetError("the value " + KeyText(index, after) + " is already in the unique index '" + index.Name +
                               "' of table '" + table.Name + "'; nothing was changed",
                           ErrorContext{db.Path(), table.Name, {}, -1});
    }
    const Format& format = db.GetFormat();
    for (const Change& change : changes) {
        if (change.HadEntry)
            RemoveRowEntry(tx, table, *change.Index, row, change.OldKey.empty() ? nullptr : &change.OldKey);
        if (change.GetsEntry) {
            Entry entry = change.NewKey;
            Entry pointer = RowPointer(row);
            entry.insert(entry.end(), pointer.begin(), pointer.end());
            InsertEntry(tx, table, *change.Index, entry);
        }
        if (change.HadEntry != change.GetsEntry) {
            uint32_t countOffset =
                format.TdefHeaderEnd + uint32_t(change.Index->DataNumber) * format.TdefRealIndexCountEntry + 4;
            if (countOffset + 4 <= format.PageSize) {
                uint8_t* def = tx.Modify(table.DefinitionPage);
                uint32_t count = ReadU32(def + countOffset);
                WriteU32(def + countOffset, change.GetsEntry ? count + 1 : (count > 0 ? count - 1 : 0));
            }
        }
    }
}

void FillIndex(WriteTransaction& tx, const std::shared_ptr<const TableDef>& table, const IndexDef& index) {
    Database& db = tx.Db();
    std::vector<int> positions;
    for (const auto& c : index.Columns)
        if (c.ColumnPosition >= 0) positions.push_back(c.ColumnPosition);
    TableReader reader(db, table, positions);
    std::vector<Value> values(table->Columns.size());
    const KeyContext context{db.Path(), table->Name, index.Name};
    while (reader.Next()) {
        for (size_t i = 0; i < positions.size(); ++i) values[size_t(positions[i])] = reader.Get(i);
        if (index.Required)
            for (const auto& c : index.Columns)
                if (c.ColumnPosition < 0 || values[size_t(c.ColumnPosition)].IsNull())
                    throw JetError("a row has no value in column '" + c.ColumnName + "', which the index '" +
                                       index.Name + "' requires; nothing was changed",
                                   ErrorContext{db.Path(), table->Name, c.ColumnName, -1});
        if (!HasEntry(index, values)) continue;
        Entry key = EncodeIndexKey(*table, index, values, context);
        if (index.Unique && !AllKeyColumnsNull(index, values) && KeyTaken(tx, *table, index, key, RowLocation{}))
            throw JetError("the value " + KeyText(index, values) + " is in more than one row, so the unique index '" +
                               index.Name + "' cannot be made; nothing was changed",
                           ErrorContext{db.Path(), table->Name, {}, -1});
        Entry pointer = RowPointer(reader.Location());
        key.insert(key.end(), pointer.begin(), pointer.end());
        InsertEntry(tx, *table, index, key);
        AddToIndexCount(tx, *table, index, +1);
    }
}

}  // namespace jet
