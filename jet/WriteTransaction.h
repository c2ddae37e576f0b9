// The pages one statement changes, kept in memory until the statement has
// succeeded: writers read through it (seeing their own changes) and modify
// copies; Commit hands all of them to the journal at once (Journal.h), Discard
// drops them and the file stays as it was. Only Jet 4 and ACE files are written.
#pragma once

#include "jet/Journal.h"

#include <cstdint>
#include <map>
#include <vector>

namespace jet {

class Database;

class WriteTransaction {
public:
    // Throws JetError when the database was opened read-only or is a Jet 3 file.
    explicit WriteTransaction(Database& database);

    Database& Db() { return FDatabase; }
    // A page as this transaction sees it (changed copy or the file's page).
    const uint8_t* Page(uint32_t number) const;
    // A writable copy of a page, made on first use.
    uint8_t* Modify(uint32_t number);
    bool Empty() const { return FPages.empty(); }
    size_t ChangedPages() const { return FPages.size(); }

    // Writes every changed page atomically, then forgets them.
    void Commit(const PageWrittenHook& hook = {});
    void Discard() { FPages.clear(); }

private:
    Database& FDatabase;
    std::map<uint32_t, std::vector<uint8_t>> FPages;  // page number -> new bytes
};

}  // namespace jet
