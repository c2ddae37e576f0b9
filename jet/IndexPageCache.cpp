// Decoded index pages of a write transaction.
#include "jet/IndexPageCache.h"

#include <atomic>

namespace jet {

namespace {

// Most transactions touch a few hundred index pages; a transaction that walks
// far more starts over rather than keep every page it ever decoded.
constexpr size_t MaxPages = 8192;

std::atomic<IndexPageCacheMode> Mode{IndexPageCacheMode::On};

}  // namespace

void SetIndexPageCacheMode(IndexPageCacheMode mode) { Mode = mode; }

IndexPageCacheMode GetIndexPageCacheMode() { return Mode; }

std::shared_ptr<IndexPage> IndexPageCache::Find(uint32_t number) const {
    auto it = FPages.find(number);
    return it == FPages.end() ? nullptr : it->second;
}

void IndexPageCache::Put(const std::shared_ptr<IndexPage>& page) {
    if (FPages.size() >= MaxPages) FPages.clear();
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
