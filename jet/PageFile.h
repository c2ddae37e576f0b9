// The page layer's view of an open file: its page channel, its format
// description, its path and whether it may be written. The Database is one
// and owns all of it; units below the catalogue (usage maps, page allocation,
// long values, index pages, the write transaction) take a PageFile, so they
// never reach the catalogue or the table definitions.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace jet {

class Database;
class FileLock;
class PageChannel;
struct Format;
struct TableDef;

class PageFile {
public:
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    const std::string& Path() const { return FPath; }
    bool ReadOnly() const { return FReadOnly; }
    PageChannel& Channel() { return *FChannel; }
    const PageChannel& Channel() const { return *FChannel; }
    const Format& GetFormat() const { return *FFormat; }
    // The locks of the session that reads and writes this file (FileLock.h):
    // commits take its exclusive lock. Without one, a commit locks for itself.
    FileLock* Lock() const { return FLock; }
    void SetLock(FileLock* lock) { FLock = lock; }
    // The database this file belongs to, for the writers above the page layer.
    Database& Owner() { return *FOwner; }
    // Every table's definition (system tables included), read through the
    // catalogue above: the page allocator learns from them which pages are
    // taken. Throws JetError when one cannot be read.
    virtual std::vector<std::shared_ptr<const TableDef>> AllTables() = 0;

protected:
    PageFile();
    virtual ~PageFile();

    std::string FPath;
    bool FReadOnly = true;
    std::unique_ptr<PageChannel> FChannel;
    const Format* FFormat = nullptr;  // static description of the file's version
    Database* FOwner = nullptr;       // the Database deriving from this
    FileLock* FLock = nullptr;        // the session's locks, not owned
};

}  // namespace jet
