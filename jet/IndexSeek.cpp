// Descending an index tree for a key prefix.
#include "jet/IndexSeek.h"

#include "jet/Format.h"
#include "jet/IndexPage.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/TableDef.h"

#include <algorithm>
#include <set>

namespace jet {

namespace {

constexpr int MaxDepth = 32;  // deeper than any tree Access makes: a damaged file

bool StartsWith(const std::vector<uint8_t>& entry, const std::vector<uint8_t>& prefix) {
    return entry.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), entry.begin());
}

}  // namespace

std::vector<RowLocation> RowsWithKeyPrefix(const PageChannel& channel, const Format& format, const IndexDef& index,
                                           const std::vector<uint8_t>& prefix, const std::string& table) {
    const IndexPageFormat& layout = IndexPageFormatFor(format);
    auto damaged = [&](const std::string& what, uint32_t page) {
        return JetError("damaged index '" + index.Name + "': " + what, ErrorContext{channel.Path(), table, {}, int64_t(page)});
    };
    std::vector<RowLocation> rows;
    if (index.FirstPage == 0) return rows;
    // Down to the leaf that holds the first entry not below the prefix.
    uint32_t number = index.FirstPage;
    IndexPage page;
    for (int depth = 0;; ++depth) {
        if (depth > MaxDepth) throw damaged("page tree loops or is too deep", number);
        page = DecodeIndexPage(channel.Page(number), number, format, channel.Path(), table);
        if (page.Leaf) break;
        // The first child whose last entry (key and row) is not below the prefix.
        size_t slot = 0;
        while (slot < page.Entries.size()) {
            const auto& e = page.Entries[slot];
            if (!std::lexicographical_compare(e.begin(), e.end() - long(layout.ChildPointerSize), prefix.begin(),
                                              prefix.end()))
                break;
            ++slot;
        }
        if (slot == page.Entries.size() && !page.Tail) return rows;  // every entry is below the prefix
        number = slot < page.Entries.size() ? page.Child(slot) : page.Tail;
    }
    size_t slot = size_t(std::lower_bound(page.Entries.begin(), page.Entries.end(), prefix) - page.Entries.begin());
    std::set<uint32_t> seen{page.Number};
    for (;;) {
        for (; slot < page.Entries.size(); ++slot) {
            if (!StartsWith(page.Entries[slot], prefix)) return rows;
            rows.push_back(page.EntryRow(slot, layout));
        }
        if (!page.Next) return rows;
        if (!seen.insert(page.Next).second) throw damaged("leaf pages loop", page.Next);
        const uint32_t next = page.Next;
        page = DecodeIndexPage(channel.Page(next), next, format, channel.Path(), table);
        slot = 0;
    }
}

}  // namespace jet
