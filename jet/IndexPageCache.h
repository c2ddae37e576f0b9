// Decoded index pages of one write transaction, by page number: the root and
// intermediate pages an index descent passes are the same for every row, so
// they are decoded once per transaction instead of once per row. The
// transaction forgets a page the moment it hands out a writable copy of it
// (WriteTransaction::Modify) and forgets all of them when pages return to
// earlier bytes (statement rollback, commit, discard), so a page found here is
// always what decoding the transaction's bytes would give.
#pragma once

#include "jet/IndexPage.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace jet {

// Whether index descents use the transaction's decoded pages. Off decodes
// every page on every visit (the engine without the cache); Checked uses the
// cache but decodes each page found there again and refuses with a JetError
// when the two differ. Tests switch it; the engine starts On.
enum class IndexPageCacheMode { On, Off, Checked };
void SetIndexPageCacheMode(IndexPageCacheMode mode);
IndexPageCacheMode GetIndexPageCacheMode();

class IndexPageCache {
public:
    // The decoded page, or null when it is not kept. A page found here is
    // shared: whoever changes it works on its own copy (TakeForChange).
    std::shared_ptr<IndexPage> Find(uint32_t number) const;
    // Keeps a page decoded from the transaction's current bytes.
    void Put(const std::shared_ptr<IndexPage>& page);
    // The page is about to change (or did): its decoded form is dropped.
    void Forget(uint32_t number);
    void Clear();
    size_t Size() const { return FPages.size(); }

private:
    std::unordered_map<uint32_t, std::shared_ptr<IndexPage>> FPages;
};

// A page read through the cache that its holder means to change: the cache
// lets go of it, and the holder gets the page itself when nobody else holds it
// any more, otherwise a copy of its own.
IndexPage& TakeForChange(IndexPageCache& cache, std::shared_ptr<IndexPage>& page);

// Whether two decoded pages are the same in every field.
bool SameIndexPage(const IndexPage& a, const IndexPage& b);

}  // namespace jet
