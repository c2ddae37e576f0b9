// The locks every session of this engine takes on a database file, so several
// processes can read and write one file without losing a committed row or
// reading a half-written commit. The locks are byte-range locks of the open
// file description (Linux "OFD" locks) on the database file itself, so every
// name of the file (a symbolic or a hard link) sees them, at offsets far past
// anything Access locks (it never locks beyond 4 GB):
//   PendingByte   2^40      a writer about to commit keeps new readers out
//   ReservedByte  2^40 + 1  the one writer that may prepare changes
//   SharedByte    2^40 + 2  every reader (read lock); the committer (write lock)
// A reader takes a read lock on PendingByte (refused while a writer commits),
// a read lock on SharedByte, then drops PendingByte. A writer, holding the
// shared lock, takes ReservedByte (one writer at a time), prepares its pages,
// then takes PendingByte and waits until SharedByte can be write-locked (every
// other reader finished) before it writes the journal and the pages. Waiting
// is bounded by the busy timeout; after it the lock is refused with a clear
// error and nothing was changed. The system drops a holder's locks however it
// ends, so a crashed writer leaves a journal but no lock: a session that finds
// a journal while nobody holds ReservedByte rolls it back under the write lock
// (Journal.h).
// Also the file's stamp (identity, size, times): a session compares it under
// the shared lock to notice that another process committed since it read the
// file, and reads it anew then.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace jet {

// What a session remembers of the file it read: every commit changes the size
// or the times (file times advance in ticks of the system clock, so a commit
// that finds its stamp unchanged touches the file again after the next tick,
// CommitPages in Journal.h). An empty stamp (Known false) matches nothing.
struct FileStamp {
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedNs = 0, ChangedNs = 0;
    bool Known = false;
    bool Matches(const FileStamp& other) const;
};

// The path with every symbolic link resolved, or the path as given when it
// cannot be resolved (the file is missing): the journal and Access's lock file
// are named from it, so every name of a file finds the same ones.
std::string ResolvedFilePath(const std::string& path);

enum class LockLevel { None, Shared, Reserved, Exclusive };

// Waiting for another program for as long as a busy timeout allows, in pauses
// that grow from 1 to 25 milliseconds. Every wait for the file's locks is one.
class BusyWait {
public:
    explicit BusyWait(int timeoutMs);
    // Pauses once; false, without pausing, once the time is up.
    bool Pause();

private:
    std::chrono::steady_clock::time_point FDeadline;
    int FStep = 0;
};

class FileLock {
public:
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // Opens the file for its locks (a descriptor of its own, so the locks
    // belong to this object alone). Throws JetError when it cannot be opened.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::string& Path() const { return FPath; }
    LockLevel Level() const { return FLevel; }
    int BusyTimeout() const { return FBusyTimeoutMs; }
    void SetBusyTimeout(int milliseconds) { FBusyTimeoutMs = milliseconds < 0 ? 0 : milliseconds; }

    // None -> Shared, waiting up to the busy timeout while a writer commits.
    // Throws JetError ("busy") when the time is up.
    void LockShared();
    // Shared -> Reserved without waiting; false when another writer holds it.
    bool TryReserved();
    // Reserved -> Exclusive, waiting up to the busy timeout for the other
    // readers to finish (no new reader starts meanwhile). Throws JetError
    // ("busy") when the time is up; the lock is Reserved again then.
    void LockExclusive();
    // Back to the shared lock (from Reserved or Exclusive).
    void DowngradeToShared();
    // Drops every lock.
    void Unlock();
    // Whether another session holds ReservedByte (a writer is preparing or committing).
    bool ReservedElsewhere() const;

    // The file's stamp now (see FileStamp).
    FileStamp Stamp() const;
    // Sets the file's times to now until its stamp differs from `before`
    // (a commit within the same clock tick as the one before it).
    void Touch(const FileStamp& before) const;

    // The journal of the commit that is writing the file's pages, recorded on
    // the file itself (an extended attribute), so a session that reaches the
    // file through another hard link finds an interrupted commit's journal.
    // Where the file system keeps no such attributes, only the journal's name
    // beside the file tells.
    void MarkJournal(const std::string& journalPath) const;
    void ClearJournalMark() const;
    // The journal the mark names, or "" without one.
    std::string JournalMark() const;

    // The error a busy lock gives: names the file and what waited.
    [[noreturn]] void Busy(const std::string& what) const;

private:
    bool Set(short type, int64_t offset, bool mayFail);
    std::string FPath;
    int FFd = -1;
    bool FWritable = false;
    LockLevel FLevel = LockLevel::None;
    int FBusyTimeoutMs = DefaultBusyTimeoutMs;
};

}  // namespace jet
