// The pages a statement, or a transaction of several statements, changes,
// kept in memory until it has succeeded: writers read through it (seeing
// their own changes) and modify copies; pages added behind the end of the file
// live here too. Commit hands all of them to the journal at once (Journal.h: a
// rollback also cuts the file back to its old length), Discard drops them and
// the file stays as it was. Inside a transaction each statement can be undone
// on its own (BeginStatement / RollbackStatement); ShareWithReaders lets the
// database's readers see the pending pages.
#pragma once

#include "jet/Journal.h"
#include "jet/PageFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jet {

class Database;
class IndexPageCache;
struct Format;
class StatementSpace;

class WriteTransaction {
public:
    // Throws JetError when the file was opened read-only. A Database is a PageFile.
    explicit WriteTransaction(PageFile& file);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // The file's format and path, for the page layer.
    const Format& GetFormat() const { return FFile.GetFormat(); }
    const std::string& Path() const { return FFile.Path(); }
    // The whole database, for the writers above the page layer (catalogue, definitions).
    Database& Db() { return FFile.Owner(); }
    PageFile& File() { return FFile; }
    // A page as this transaction sees it (changed copy, new page or the file's page).
    const uint8_t* Page(uint32_t number) const;
    // A writable copy of a page, made on first use.
    uint8_t* Modify(uint32_t number);
    bool Empty() const { return FPages.empty(); }
    size_t ChangedPages() const { return FPages.size(); }
    // Pages of the file plus the pages this transaction added.
    uint32_t PageCount() const { return FPageCount; }
    // A new zeroed page behind the current end; only the page allocator
    // (PageAllocator.h) calls this, it also keeps the usage maps.
    uint32_t AppendPage();
    // What the page allocator found out about free space during this statement.
    StatementSpace& Space();
    // Index pages decoded during this transaction (IndexPageCache.h); a page
    // leaves it when Modify hands out a writable copy of it.
    IndexPageCache& IndexPages();

    // Writes every changed page atomically, then forgets them.
    void Commit(const PageWrittenHook& hook = {});
    void Discard();

    // From here on, changes are recorded so RollbackStatement can undo them.
    void BeginStatement();
    // The statement succeeded: its changes stay pending.
    void EndStatement();
    // The statement failed: the pages return to how they were at BeginStatement.
    void RollbackStatement();
    // Readers of the database (TableReader, definitions, catalogue) see the
    // pending pages until the transaction ends.
    void ShareWithReaders();

private:
    PageFile& FFile;
    std::map<uint32_t, std::vector<uint8_t>> FPages;  // page number -> new bytes
    uint32_t FPageCount = 0;                          // file pages + appended pages
    std::unique_ptr<StatementSpace> FSpace;           // created on first use
    std::unique_ptr<IndexPageCache> FIndexPages;      // created on first use
    bool FInStatement = false;                        // BeginStatement called, changes recorded in FUndo
    std::map<uint32_t, std::optional<std::vector<uint8_t>>> FUndo;  // page -> pending bytes before the statement (none: not pending)
    uint32_t FStatementPageCount = 0;                 // FPageCount at BeginStatement
    bool FShared = false;                             // laid over the channel for readers

    void Record(uint32_t number);
};

}  // namespace jet
