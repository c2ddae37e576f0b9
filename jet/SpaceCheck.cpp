// Usage-map consistency checks.
#include "jet/SpaceCheck.h"

#include "jet/Bytes.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"
#include "jet/UsageMap.h"

#include <map>
#include <set>

namespace jet {

namespace {

// Collects findings and records each claimed page's first owner, so later claims on the same page
// can be reported together with the earlier one.
struct Checker {
    Database& Db;
    const Format& F;
    std::vector<std::string> Problems;
    std::map<uint32_t, std::string> Owner;  // page -> who owns it

    void Problem(const std::string& what) { Problems.push_back(what); }

    // A usage map that fails to read becomes one finding and an empty set. The checks for that
    // owner then go on with no pages rather than stopping the whole check.
    std::set<uint32_t> Pages(uint32_t pointer, const std::string& what) {
        try {
            const UsageMap map = UsageMap::Read(Db.Channel(), F, pointer, what);
            return std::set<uint32_t>(map.Pages().begin(), map.Pages().end());
        } catch (const std::exception& e) {
            Problem(what + ": " + e.what());
            return {};
        }
    }

    void Own(const std::set<uint32_t>& pages, const std::string& who) {
        for (uint32_t page : pages) {
            // emplace keeps the first owner's name. A second claim leaves the map unchanged and
            // reports both names.
            auto [it, fresh] = Owner.emplace(page, who);
            if (!fresh) Problem("page " + std::to_string(page) + " owned by both " + it->second + " and " + who);
        }
    }

    void FreeWithinOwned(const std::set<uint32_t>& free, const std::set<uint32_t>& owned, const std::string& who) {
        for (uint32_t page : free)
            if (!owned.count(page)) Problem(who + ": free-space map lists page " + std::to_string(page) + " it does not own");
    }
};

}  // namespace

std::vector<std::string> CheckPageSpace(Database& db) {
    const Format& f = db.GetFormat();
    Checker c{db, f, {}, {}};
    const PageChannel& channel = db.Channel();
    for (const std::string& name : db.TableNames(true)) {
        std::shared_ptr<const TableDef> def;
        try {
            def = db.Table(name);
        } catch (const std::exception& e) {
            c.Problem(name + ": " + e.what());
            continue;
        }
        // A table without an owned-pages map is skipped entirely, including its indexes and long
        // values.
        if (!def->OwnedPagesMap) continue;
        const std::string who = "table " + name;
        std::set<uint32_t> owned = c.Pages(def->OwnedPagesMap, who);
        for (uint32_t page : owned) {
            const uint8_t* p = channel.Page(page);
            // A listed page passes only if its type byte marks a data page and its owner field
            // holds this table's definition page.
            if (p[0] != f.PageTypeData || ReadU32(p + f.DataOwnerOffset) != def->DefinitionPage)
                c.Problem(who + ": page " + std::to_string(page) + " in its usage map is no data page of the table");
        }
        c.Own(owned, who);
        if (def->FreeSpaceMap) c.FreeWithinOwned(c.Pages(def->FreeSpaceMap, who + " (free space)"), owned, who);
        for (const IndexDef& index : def->Indexes)
            if (index.UsedPagesMap && index.Number == index.DataNumber)
                c.Own(c.Pages(index.UsedPagesMap, who + " index " + index.Name), who + " index " + index.Name);
        auto maps = ReadLongValueMaps([&](uint32_t page) { return channel.Page(page); }, f, *def);
        for (const auto& [number, lv] : maps) {
            const std::string column = who + " long values of column " + std::to_string(number);
            // A column without an owned-pages map contributes no pages, so its free-space map, if
            // any, will report every page it lists.
            std::set<uint32_t> lvOwned = lv.OwnedPagesMap ? c.Pages(lv.OwnedPagesMap, column) : std::set<uint32_t>();
            for (uint32_t page : lvOwned) {
                const uint8_t* p = channel.Page(page);
                if (!IsLongValuePage(p, f))
                    c.Problem(column + ": page " + std::to_string(page) + " is no long-value page");
            }
            c.Own(lvOwned, column);
            if (lv.FreeSpaceMap) c.FreeWithinOwned(c.Pages(lv.FreeSpaceMap, column + " (free space)"), lvOwned, column);
        }
    }
    // The database's map of free pages, when it has a form this engine reads
    // (the writer adds no page to a file whose map it does not understand).
    const uint32_t mapPage = f.FreePagesMapPointer >> 8;
    // The page number is the pointer's upper bits: a pointer of 0x0305 gives page 3. The page must
    // be in range and a data page before it is read.
    if (mapPage < channel.PageCount() && channel.Page(mapPage)[0] == f.PageTypeData) {
        std::vector<uint32_t> free;
        try {
            free = UsageMap::Read(channel, f, f.FreePagesMapPointer, {}, true).Pages();
        } catch (const std::exception&) {
        }
        for (uint32_t page : free)
            if (c.Owner.count(page))
                c.Problem("page " + std::to_string(page) + " of " + c.Owner[page] + " is listed as free");
    }
    // Findings come in the order they were found; an empty result means none.
    return c.Problems;
}

}  // namespace jet
