// Rollback journal layout (all integers little-endian):
//   magic "SWJETJOURNAL0001" (16 bytes), page size u32, original file size u64,
//   page count u32, then per page: page number u32 + the original bytes,
//   then a trailer: magic again + a checksum u64 over everything before it.
// A journal without a valid trailer was never complete, so the database file
// was not touched yet: it is simply removed.
#include "jet/Journal.h"

#include "jet/Bytes.h"
#include "jet/FileLock.h"
#include "jet/JetError.h"
#include "jet/LockFile.h"
#include "jet/PageChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr char JournalMagic[17] = "SWJETJOURNAL0001";
constexpr size_t MagicSize = 16;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw JetError(what, ErrorContext{path, {}, {}, -1});
}

std::string SysError(const std::string& what) { return what + ": " + std::strerror(errno); }

uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& path) {
    int fd = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void WriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset, const std::string& path) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fd, data + done, length - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, SysError("cannot write"));
        }
        done += size_t(n);
    }
}

// Reads the journal beside databasePath; false when there is none. A link, a
// FIFO or anything else that is no regular file is refused (not followed, not
// waited for); `outcome` ends that message.
bool ReadJournal(const std::string& databasePath, const std::string& path, std::vector<uint8_t>& out,
                 const std::string& outcome = "the file was not read or changed") {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        if (errno == ELOOP)
            Fail(databasePath, "the journal " + path + " is a symbolic link, not a journal of this program; "
                               "remove it; " + outcome);
        Fail(databasePath, SysError("cannot read the journal " + path));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(databasePath, "the journal " + path + " is no regular file, not a journal of this program; remove it; " +
                               outcome);
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    out.resize(done);
    return true;
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path : path.substr(0, dot);
    return stem + extension;
}

// The lock file beside the database that keeps writers out (either kind,
// .ldb or .laccdb), or "" when none does.
std::string LockFileInUseBeside(const std::string& databasePath) {
    const std::string resolved = ResolvedFilePath(databasePath);
    for (const char* extension : {".ldb", ".laccdb"}) {
        std::string lock = WithExtension(resolved, extension);
        if (LockFileInUse(databasePath, lock)) return lock;
    }
    return {};
}

}  // namespace

std::string JournalPath(const std::string& databasePath) { return ResolvedFilePath(databasePath) + "-journal"; }

void CheckWritable(const std::string& databasePath) {
    const std::string lock = LockFileInUseBeside(databasePath);
    if (!lock.empty())
        Fail(databasePath, "the database is open in another program (lock file " + lock +
                               " exists); close it there first; the file was not changed");
    struct stat st {};
    if (::stat(databasePath.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        Fail(databasePath, "the database file is read-only on disk; the file was not changed");
    if (::access(databasePath.c_str(), W_OK) != 0)
        Fail(databasePath, SysError("the database file cannot be written") + "; the file was not changed");
    if (::access(Folder(databasePath).c_str(), W_OK) != 0)
        Fail(databasePath, SysError("the folder of the database file cannot be written (needed for the journal)") +
                               "; the file was not changed");
}

namespace {

constexpr size_t HeaderSize = MagicSize + 4 + 8 + 4;
constexpr size_t TrailerSize = MagicSize + 8;

// Whether the journal's bytes were written to the end (trailer and checksum).
bool Complete(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < HeaderSize + TrailerSize || std::memcmp(bytes.data(), JournalMagic, MagicSize) != 0 ||
        std::memcmp(bytes.data() + bytes.size() - TrailerSize, JournalMagic, MagicSize) != 0)
        return false;
    std::vector<uint8_t> body(bytes.begin(), bytes.end() - TrailerSize);
    return Checksum(body) == ReadU64(bytes.data() + bytes.size() - 8);
}

// A complete journal's page count, or -1 when its sizes do not add up.
int64_t JournalPages(const std::vector<uint8_t>& bytes) {
    const uint32_t pageSize = ReadU32(bytes.data() + MagicSize);
    const uint32_t count = ReadU32(bytes.data() + MagicSize + 12);
    if (pageSize == 0 || uint64_t(count) * (4 + pageSize) + HeaderSize + TrailerSize != bytes.size()) return -1;
    return count;
}

// The journal of the file: the one beside its (resolved) name, or, when there
// is none, the journal of another hard link's interrupted commit that the
// file's mark names, if it is one of a name of this very file. Empty when
// there is none; `mark` gets the mark read (empty without one).
std::string FindJournal(const std::string& databasePath, const FileLock* lock, std::string* mark = nullptr) {
    const std::string beside = JournalPath(databasePath);
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0) return beside;
    if (!lock) return {};
    const std::string marked = lock->JournalMark();
    if (mark) *mark = marked;
    const std::string suffix = "-journal";
    if (marked.size() <= suffix.size() || marked.compare(marked.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    struct stat named {};
    const FileStamp file = lock->Stamp();
    if (::stat(marked.substr(0, marked.size() - suffix.size()).c_str(), &named) != 0 || !file.Known ||
        uint64_t(named.st_dev) != file.Device || uint64_t(named.st_ino) != file.Inode)
        return {};
    return ::lstat(marked.c_str(), &st) == 0 ? marked : std::string();
}

}  // namespace

void CheckNoPendingJournal(const std::string& databasePath, const FileLock* lock) {
    const std::string journal = FindJournal(databasePath, lock);
    std::vector<uint8_t> bytes;
    if (!journal.empty() && ReadJournal(databasePath, journal, bytes) && Complete(bytes))
        Fail(databasePath, "a write to this file was interrupted and its journal " + journal +
                               " is still there, so the file may be half-written; open it once for writing "
                               "(not with Mode=Read) to roll the interrupted write back; nothing was read or changed");
}

std::string DescribePendingJournal(const std::string& databasePath, const FileLock* lock) {
    const std::string journal = FindJournal(databasePath, lock);
    std::vector<uint8_t> bytes;
    try {
        if (journal.empty() || !ReadJournal(databasePath, journal, bytes, "it was left as it is")) return {};
    } catch (const JetError& e) {
        return e.Description();
    }
    if (!Complete(bytes))
        return "an incomplete journal " + journal + " of an interrupted write is there; that write had not changed "
               "the file yet, and the next open for writing only removes the journal";
    const int64_t pages = JournalPages(bytes);
    if (pages < 0)
        return "a write to this file was interrupted and its journal " + journal + " is damaged, so it cannot be "
               "rolled back and the file may be half-written; restore the file from a backup";
    std::string text = "a write to this file was interrupted and its journal " + journal +
                       " is still there, so the file may be half-written; the next open for writing rolls the "
                       "interrupted write back (" + std::to_string(pages) + " pages)";
    try {
        const std::string lock = LockFileInUseBeside(databasePath);
        if (!lock.empty()) text += " once the file is closed where it is open (lock file " + lock + ")";
    } catch (const JetError& e) {
        text += " once the lock file is mended: " + e.Description();
    }
    return text;
}

bool RecoverJournal(const std::string& databasePath, FileLock& lock) {
    std::string journal;
    // A journal while another session of this engine holds the reserved lock:
    // that session is rolling it back (it found it first). Wait for it, with
    // the shared lock let go meanwhile, as for any writer.
    BusyWait wait(lock.BusyTimeout());
    for (;;) {
        std::string mark;
        journal = FindJournal(databasePath, &lock, &mark);
        if (journal.empty()) {
            // A mark whose journal is gone: the commit ended after removing it.
            if (!mark.empty() && !lock.ReservedElsewhere()) lock.ClearJournalMark();
            return false;
        }
        if (lock.TryReserved()) break;
        lock.Unlock();
        if (!wait.Pause()) lock.Busy("is rolling back an interrupted write");
        lock.LockShared();
    }
    // Reserved now; back to the shared lock however this ends.
    struct Restore {
        FileLock& Lock;
        ~Restore() { Lock.DowngradeToShared(); }
    } restore{lock};
    // The write may also run in Access (its lock file), or the file may have
    // been opened there since: rolling back then would overwrite that work.
    const std::string accessLock = LockFileInUseBeside(databasePath);
    if (!accessLock.empty())
        Fail(databasePath, "the journal " + journal + " of an interrupted or running write is there while the " +
                               "file is open elsewhere (lock file " + accessLock + "); close it there, then open the " +
                               "file again to roll the interrupted write back; nothing was read or changed");
    lock.LockExclusive();
    // Looked at again under the exclusive lock: another session may have
    // rolled it back meanwhile.
    std::vector<uint8_t> bytes;
    if (!ReadJournal(databasePath, journal, bytes)) return false;
    if (!Complete(bytes)) {
        // Written only partly: the database itself was not touched.
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
            Fail(databasePath, SysError("cannot remove the incomplete journal " + journal));
        lock.ClearJournalMark();
        return false;
    }
    if (JournalPages(bytes) < 0) Fail(databasePath, "the journal " + journal + " is damaged; restore the file from a backup");
    const uint32_t pageSize = ReadU32(bytes.data() + MagicSize);
    const uint64_t originalSize = ReadU64(bytes.data() + MagicSize + 4);
    const uint32_t count = ReadU32(bytes.data() + MagicSize + 12);
    int fd = ::open(databasePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        Fail(databasePath, SysError("an interrupted write must be rolled back from " + journal +
                                    ", but the file cannot be opened for writing"));
    try {
        const uint8_t* entry = bytes.data() + HeaderSize;
        for (uint32_t i = 0; i < count; ++i, entry += 4 + pageSize)
            WriteAll(fd, entry + 4, pageSize, uint64_t(ReadU32(entry)) * pageSize, databasePath);
        if (::ftruncate(fd, off_t(originalSize)) != 0) Fail(databasePath, SysError("cannot restore the file size"));
        if (::fsync(fd) != 0) Fail(databasePath, SysError("cannot sync the restored file"));
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (::unlink(journal.c_str()) != 0) Fail(databasePath, SysError("cannot remove the journal " + journal));
    SyncFolder(journal);
    lock.ClearJournalMark();
    return true;
}

bool RecoverJournal(const std::string& databasePath) {
    FileLock lock(databasePath);
    lock.LockShared();
    return RecoverJournal(databasePath, lock);
}

void CommitPages(PageChannel& channel, const std::map<uint32_t, std::vector<uint8_t>>& pages,
                 const PageWrittenHook& hook, FileLock* lock) {
    if (pages.empty()) return;
    const std::string& path = channel.Path();
    // Nothing is written before every reader has finished (and none starts).
    std::unique_ptr<FileLock> ownLock;
    if (!lock) {
        ownLock = std::make_unique<FileLock>(path);
        lock = ownLock.get();
    }
    if (!lock->TryReserved()) lock->Busy("is writing to the file");
    lock->LockExclusive();
    const FileStamp before = lock->Stamp();
    const uint32_t pageSize = channel.PageSize();
    const uint32_t pageCount = channel.FilePageCount();
    std::vector<uint8_t> journal(JournalMagic, JournalMagic + MagicSize);
    PutU32(journal, pageSize);
    PutU64(journal, channel.FileSize());
    uint32_t saved = 0;
    for (const auto& [number, bytes] : pages)
        if (number < pageCount) ++saved;
    PutU32(journal, saved);
    for (const auto& [number, bytes] : pages) {
        if (bytes.size() != pageSize) Fail(path, "internal error: page " + std::to_string(number) + " of wrong size");
        if (number >= pageCount) continue;
        PutU32(journal, number);
        const uint8_t* old = channel.FilePage(number);
        journal.insert(journal.end(), old, old + pageSize);
    }
    uint64_t sum = Checksum(journal);
    journal.insert(journal.end(), JournalMagic, JournalMagic + MagicSize);
    PutU64(journal, sum);

    const std::string journalPath = JournalPath(path);
    // The journal holds original pages: it gets the database's own mode.
    struct stat database {};
    const mode_t mode = ::stat(path.c_str(), &database) == 0 ? (database.st_mode & 0666) : 0600;
    // The mark comes first: a journal of this commit, under whichever name,
    // is found through it from every name of the file, even one left
    // complete by a writer killed before it changed a page.
    lock->MarkJournal(journalPath);
    int fd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        const std::string error = SysError("cannot create the journal " + journalPath);
        lock->ClearJournalMark();
        Fail(path, error + "; the file was not changed");
    }
    bool ok = true;
    try {
        if (::fchmod(fd, mode) != 0) Fail(path, SysError("cannot set the mode of the journal " + journalPath));
        WriteAll(fd, journal.data(), journal.size(), 0, journalPath);
        if (::fsync(fd) != 0) Fail(path, SysError("cannot sync the journal " + journalPath));
    } catch (...) {
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        ::unlink(journalPath.c_str());
        lock->ClearJournalMark();
        Fail(path, "cannot write the journal " + journalPath + "; the file was not changed");
    }
    SyncFolder(journalPath);

    // Highest page first: a file that grows is extended (and mapped anew) once.
    size_t written = 0;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        channel.WritePage(it->first, it->second.data());
        ++written;
        if (hook) hook(written);
    }
    channel.Flush();
    // Every commit changes the file's stamp, so other sessions notice it.
    lock->Touch(before);
    if (::unlink(journalPath.c_str()) != 0) Fail(path, SysError("cannot remove the journal " + journalPath));
    SyncFolder(journalPath);
    lock->ClearJournalMark();
}

}  // namespace jet
