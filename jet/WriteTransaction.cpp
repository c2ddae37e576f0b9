// In-memory page changes of one statement.
#include "jet/WriteTransaction.h"

#include "jet/Format.h"
#include "jet/IndexPageCache.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"

#include <cstring>

namespace jet {

WriteTransaction::WriteTransaction(PageFile& file) : FFile(file) {
    if (file.ReadOnly() || !file.Channel().Writable())
        throw JetError("the database was opened read-only; nothing was changed", ErrorContext{file.Path(), {}, {}, -1});
    FPageCount = file.Channel().FilePageCount();
}

WriteTransaction::~WriteTransaction() {
    // Only a transaction that laid its pages over the channel removes the overlay, because the
    // channel holds pointers to FPages and FPageCount, and these members die with this object.
    if (FShared) FFile.Channel().SetOverlay(nullptr, nullptr);
}

void WriteTransaction::ShareWithReaders() {
    FShared = true;
    // The channel gets pointers, not copies, so readers see each later Modify or AppendPage at
    // once; both members must outlive the overlay, which the destructor ensures.
    FFile.Channel().SetOverlay(&FPages, &FPageCount);
}

void WriteTransaction::Record(uint32_t number) {
    // Only the first touch of a page in a statement is recorded, so FUndo keeps the bytes from
    // before the statement even if the page is changed many times; outside a statement nothing is
    // recorded.
    if (!FInStatement || FUndo.count(number)) return;
    auto it = FPages.find(number);
    // No entry yet means the page was not pending before the statement, so a rollback erases it
    // and reads fall back to the file's page.
    if (it == FPages.end()) FUndo.emplace(number, std::nullopt);
    else FUndo.emplace(number, it->second);
}

void WriteTransaction::BeginStatement() {
    FUndo.clear();
    FInStatement = true;
    // Saved so a rollback also drops pages appended in the statement: with 100 file pages,
    // appending 100 and 101 records both as not pending, and the rollback erases them and sets
    // FPageCount back to 100.
    FStatementPageCount = FPageCount;
}

void WriteTransaction::EndStatement() {
    FUndo.clear();
    FInStatement = false;
}

void WriteTransaction::RollbackStatement() {
    // Each recorded page is restored to its bytes from before the statement, or erased if it had
    // none, so Page again returns what it returned at BeginStatement.
    for (auto& [number, bytes] : FUndo) {
        if (bytes) FPages[number] = std::move(*bytes);
        else FPages.erase(number);
    }
    FUndo.clear();
    FInStatement = false;
    FPageCount = FStatementPageCount;
    FSpace.reset();  // what was learnt about free space may describe undone pages
    FIndexPages.reset();  // so may decoded index pages
}

// A pending copy wins over the file; std::map nodes do not move, so the returned pointer stays
// valid until that entry is erased or cleared.
const uint8_t* WriteTransaction::Page(uint32_t number) const {
    auto it = FPages.find(number);
    if (it != FPages.end()) return it->second.data();
    return FFile.Channel().FilePage(number);
}

uint8_t* WriteTransaction::Modify(uint32_t number) {
    // Recording must happen before the copy is made or handed out, or the undo entry would hold
    // bytes the caller is about to change; the index cache forgets the page because its decoded
    // form would no longer match.
    Record(number);
    if (FIndexPages) FIndexPages->Forget(number);
    auto it = FPages.find(number);
    if (it != FPages.end()) return it->second.data();
    const uint8_t* original = FFile.Channel().FilePage(number);
    // The copy holds exactly one page of the file's bytes, so later writes through the returned
    // pointer never touch the file itself.
    std::vector<uint8_t> copy(original, original + FFile.Channel().PageSize());
    return FPages.emplace(number, std::move(copy)).first->second.data();
}

uint32_t WriteTransaction::AppendPage() {
    const uint32_t number = FPageCount;
    // Page numbers stop at 16777214, so FPageCount after the increment is at most 16777215, the
    // count named in the message.
    if (number >= 0x00FFFFFFu)
        throw JetError("the database cannot grow beyond 16777215 pages; nothing was changed",
                       ErrorContext{FFile.Path(), {}, {}, -1});
    // An appended page has no FPages entry yet, so Record stores it as not pending and
    // RollbackStatement removes it again.
    Record(number);
    if (FIndexPages) FIndexPages->Forget(number);
    FPages[number] = std::vector<uint8_t>(FFile.Channel().PageSize(), 0);
    ++FPageCount;
    return number;
}

IndexPageCache& WriteTransaction::IndexPages() {
    if (!FIndexPages) FIndexPages = std::make_unique<IndexPageCache>();
    return *FIndexPages;
}

StatementSpace& WriteTransaction::Space() {
    if (!FSpace) FSpace = std::make_unique<StatementSpace>();
    return *FSpace;
}

void WriteTransaction::Commit(const PageWrittenHook& hook) {
    // The caches describe pending pages, which are about to become file pages, so they are dropped
    // before writing, even if the commit then fails.
    FSpace.reset();
    FIndexPages.reset();
    FUndo.clear();
    FInStatement = false;
    // With nothing changed the journal is not used and any overlay stays as it is.
    if (FPages.empty()) return;
    // The journal saves the file's own pages: no overlay while they are written.
    PageChannel& channel = FFile.Channel();
    channel.SetOverlay(nullptr, nullptr);
    try {
        CommitPages(channel, FPages, hook, FFile.Lock());
    } catch (...) {
        // On failure the pending pages are still in FPages, so sharing is restored and readers
        // keep seeing them until Discard or a later Commit.
        if (FShared) channel.SetOverlay(&FPages, &FPageCount);
        throw;
    }
    FPages.clear();
    // The file may have grown by the appended pages, so the count is read back from the channel
    // instead of being kept.
    FPageCount = channel.FilePageCount();
    if (FShared) channel.SetOverlay(&FPages, &FPageCount);
}

void WriteTransaction::Discard() {
    FPages.clear();
    FSpace.reset();
    FIndexPages.reset();
    FUndo.clear();
    FInStatement = false;
    // The overlay, if any, stays in place; with FPages empty, readers simply see the file again.
    FPageCount = FFile.Channel().FilePageCount();
}

}  // namespace jet
