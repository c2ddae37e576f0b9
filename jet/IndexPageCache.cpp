// Decoded index pages of a write transaction.
#include "jet/IndexPageCache.h"

#include <atomic>
#include <iterator>

namespace jet {

namespace {

// A decoded leaf takes up to about ten times its page; 100,000 new rows in
// two indexes touch about 500 pages. Beyond this the leaves go first: the root
// and intermediate pages are what every descent passes.
constexpr size_t MaxPages = 1024;

std::atomic<IndexPageCacheMode> Mode{IndexPageCacheMode::On};

}  // namespace

void SetIndexPageCacheMode(IndexPageCacheMode mode) { Mode = mode; }

IndexPageCacheMode GetIndexPageCacheMode() { return Mode; }

std::shared_ptr<IndexPage> IndexPageCache::Find(uint32_t number) const {
    auto it = FPages.find(number);
    return it == FPages.end() ? nullptr : it->second;
}

void IndexPageCache::Put(const std::shared_ptr<IndexPage>& page) {
    if (FPages.size() >= MaxPages) {
        for (auto it = FPages.begin(); it != FPages.end();) it = it->second->Leaf ? FPages.erase(it) : std::next(it);
        if (FPages.size() >= MaxPages / 2) FPages.clear();
    }
    FPages[page->Number] = page;
}

void IndexPageCache::Forget(uint32_t number) { FPages.erase(number); }

void IndexPageCache::Clear() { FPages.clear(); }

IndexPage& TakeForChange(IndexPageCache& cache, std::shared_ptr<IndexPage>& page) {
    auto kept = cache.Find(page->Number);
    if (kept == page) {
        kept.reset();
        cache.Forget(page->Number);
    }
    if (page.use_count() > 1) page = std::make_shared<IndexPage>(*page);
    return *page;
}

bool SameIndexPage(const IndexPage& a, const IndexPage& b) {
    return a.Number == b.Number && a.Leaf == b.Leaf && a.Prev == b.Prev && a.Next == b.Next &&
           a.PrefixLength == b.PrefixLength && a.Tail == b.Tail && a.Entries == b.Entries;
}

}  // namespace jet
