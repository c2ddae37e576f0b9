// Atomic page writes for one database file: before any page of the file is
// overwritten, the original pages and the original file size are saved in a
// rollback journal beside the file ("<file>-journal") and synced to disk; the
// journal is removed only after the new pages are synced. Opening a file with a
// complete journal beside it rolls the interrupted write back, so a crash at
// any moment leaves either the old or the new file, never a torn one.
// Also the write guard: a file in use by Access (its lock file beside it) or
// read-only on disk is refused before anything is written. The journal is
// created with the database file's mode and never through a link; only a
// regular file is taken as a journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jet {

class FileLock;
class PageChannel;

// The journal's path for a database file: beside the file its name resolves
// to (FileLock.h), so every name of the file finds it.
std::string JournalPath(const std::string& databasePath);

// Throws JetError when the file may not be written: Access's lock file
// (.ldb beside an .mdb, .laccdb beside an .accdb) is in use or no regular
// file (LockFile.h), or the file or its folder is not writable.
void CheckWritable(const std::string& databasePath);

// Throws JetError when a complete journal of an interrupted write lies beside
// the file (the file may be half-written; a read-only open must not roll it
// back, so the message says how to). A journal that is a link, a FIFO or
// anything but a regular file is an error too; an incomplete one is left.
// With the session's lock, a journal of another hard link of the file that
// the file's mark names (FileLock.h) counts as well.
void CheckNoPendingJournal(const std::string& databasePath, const FileLock* lock = nullptr);

// A journal beside the file, for a consistency report: empty when there is
// none, else one line naming it and telling what the next open for writing
// does with it (rolls the interrupted write back, or only removes an
// incomplete journal) or why it cannot. Reads only.
std::string DescribePendingJournal(const std::string& databasePath, const FileLock* lock = nullptr);

// Restores the file from a complete journal left by an interrupted write and
// removes the journal; removes an incomplete journal (the file was not touched
// yet then). Returns true when pages were restored. Runs under the exclusive
// lock (FileLock.h): `lock` holds at least the shared lock on entry and holds
// it again on return; the journal is looked at a second time once the
// exclusive lock is held (another session may have rolled it back meanwhile).
// Throws JetError when a journal exists but cannot be applied (e.g. the file
// is read-only) or must not be (Access's lock file is in use, or another
// session of this engine is writing: the write may still be running), or when
// the exclusive lock is not granted within the busy timeout.
bool RecoverJournal(const std::string& databasePath, FileLock& lock);
// The same with a lock of its own for the time it runs.
bool RecoverJournal(const std::string& databasePath);

// Test seam: called after each page written to the database file, with the
// number of pages written so far; throwing from it simulates a crash.
using PageWrittenHook = std::function<void(size_t written)>;

// Writes the given pages (page number -> page bytes, page size each) through
// the channel, all or nothing as described above. Pages beyond the end of the
// file extend it. The pages are written under the exclusive lock: `lock` is
// the writing session's (at least Reserved; it is left Exclusive, the session
// lets go of it), or, without one, a lock taken for the time of the commit.
// Throws JetError on failure; when the lock was not granted nothing was
// written, else the journal stays and the next session that finds it (every
// writable open and every reader looks) restores the old file.
void CommitPages(PageChannel& channel, const std::map<uint32_t, std::vector<uint8_t>>& pages,
                 const PageWrittenHook& hook = {}, FileLock* lock = nullptr);

}  // namespace jet
