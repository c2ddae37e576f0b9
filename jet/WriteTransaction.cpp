// In-memory page changes of one statement.
#include "jet/WriteTransaction.h"

#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/PageAllocator.h"
#include "jet/PageChannel.h"

#include <cstring>

namespace jet {

WriteTransaction::WriteTransaction(Database& database) : FDatabase(database) {
    if (database.ReadOnly() || !database.Channel().Writable())
        throw JetError("the database was opened read-only; nothing was changed",
                       ErrorContext{database.Path(), {}, {}, -1});
    if (database.Version() == FormatVersion::Jet3)
        throw JetError("changing Access 97 (Jet 3) files is not supported; nothing was changed",
                       ErrorContext{database.Path(), {}, {}, -1});
    FPageCount = database.Channel().PageCount();
}

WriteTransaction::~WriteTransaction() = default;

const uint8_t* WriteTransaction::Page(uint32_t number) const {
    auto it = FPages.find(number);
    if (it != FPages.end()) return it->second.data();
    return FDatabase.Channel().Page(number);
}

uint8_t* WriteTransaction::Modify(uint32_t number) {
    auto it = FPages.find(number);
    if (it != FPages.end()) return it->second.data();
    const uint8_t* original = FDatabase.Channel().Page(number);
    std::vector<uint8_t> copy(original, original + FDatabase.PageSize());
    return FPages.emplace(number, std::move(copy)).first->second.data();
}

uint32_t WriteTransaction::AppendPage() {
    const uint32_t number = FPageCount;
    if (number >= 0x00FFFFFFu)
        throw JetError("the database cannot grow beyond 16777215 pages; nothing was changed",
                       ErrorContext{FDatabase.Path(), {}, {}, -1});
    FPages[number] = std::vector<uint8_t>(FDatabase.PageSize(), 0);
    ++FPageCount;
    return number;
}

StatementSpace& WriteTransaction::Space() {
    if (!FSpace) FSpace = std::make_unique<StatementSpace>();
    return *FSpace;
}

void WriteTransaction::Commit(const PageWrittenHook& hook) {
    FSpace.reset();
    if (FPages.empty()) return;
    CommitPages(FDatabase.Channel(), FPages, hook);
    FPages.clear();
    FPageCount = FDatabase.Channel().PageCount();
}

void WriteTransaction::Discard() {
    FPages.clear();
    FSpace.reset();
    FPageCount = FDatabase.Channel().PageCount();
}

}  // namespace jet
