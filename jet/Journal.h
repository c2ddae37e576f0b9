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

class PageChannel;

// The journal's path for a database file.
std::string JournalPath(const std::string& databasePath);

// Throws JetError when the file may not be written: Access's lock file
// (.ldb beside an .mdb, .laccdb beside an .accdb) is in use or no regular
// file (LockFile.h), or the file or its folder is not writable.
void CheckWritable(const std::string& databasePath);

// Throws JetError when a complete journal of an interrupted write lies beside
// the file (the file may be half-written; a read-only open must not roll it
// back, so the message says how to). A journal that is a link, a FIFO or
// anything but a regular file is an error too; an incomplete one is left.
void CheckNoPendingJournal(const std::string& databasePath);

// A journal beside the file, for a consistency report: empty when there is
// none, else one line naming it and telling what the next open for writing
// does with it (rolls the interrupted write back, or only removes an
// incomplete journal) or why it cannot. Reads only.
std::string DescribePendingJournal(const std::string& databasePath);

// Restores the file from a complete journal left by an interrupted write and
// removes the journal; removes an incomplete journal (the file was not touched
// yet then). Returns true when pages were restored. Throws JetError when a
// journal exists but cannot be applied (e.g. the file is read-only) or must
// not be (a lock file is in use: the write may still be running).
bool RecoverJournal(const std::string& databasePath);

// Test seam: called after each page written to the database file, with the
// number of pages written so far; throwing from it simulates a crash.
using PageWrittenHook = std::function<void(size_t written)>;

// Writes the given pages (page number -> page bytes, page size each) through
// the channel, all or nothing as described above. Pages beyond the end of the
// file extend it. Throws JetError on failure; the journal then stays and the
// next RecoverJournal (every writable open runs it) restores the old file.
void CommitPages(PageChannel& channel, const std::map<uint32_t, std::vector<uint8_t>>& pages,
                 const PageWrittenHook& hook = {});

}  // namespace jet
