// Lock file entries as Access writes them.
#include "jet/LockFile.h"

#include "jet/FileLock.h"
#include "jet/JetError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr size_t NameField = 32;            // computer name, then user name
constexpr size_t EntrySize = 2 * NameField;
constexpr char DefaultUser[] = "Admin";     // the user of a database without workgroup security
constexpr int Attempts = 5;                 // a lock file removed or replaced while we looked: look again

bool EndsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// This computer's entry, as Access writes its own.
std::array<char, EntrySize> OwnEntry() {
    std::array<char, EntrySize> entry{};
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "localhost");
    std::memcpy(entry.data(), host, std::min(std::strlen(host), NameField - 1));
    std::memcpy(entry.data() + NameField, DefaultUser, sizeof DefaultUser - 1);
    return entry;
}

// A record lock over the whole file. It belongs to the open file, not to the
// process, so a second session of this process sees it too; the system drops
// it when its holder ends, however it ends.
struct flock WholeFile() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Whether the file holds exactly this computer's entry: a lock file this engine wrote here.
bool HoldsOwnEntry(int fd) {
    char bytes[EntrySize + 1];
    ssize_t n;
    do n = ::pread(fd, bytes, sizeof bytes, 0);
    while (n < 0 && errno == EINTR);
    const auto own = OwnEntry();
    return n == ssize_t(EntrySize) && std::memcmp(bytes, own.data(), EntrySize) == 0;
}

bool WriteEntry(int fd) {
    if (::ftruncate(fd, 0) != 0) return false;
    const auto entry = OwnEntry();
    size_t done = 0;
    while (done < entry.size()) {
        const ssize_t n = ::pwrite(fd, entry.data() + done, entry.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Whether the open file is still the one at path (not removed or replaced meanwhile).
bool StillAt(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The lock file could not be made or written: what is left of it is removed.
[[noreturn]] void CannotWrite(const std::string& databasePath, const std::string& path, int fd, const char* what) {
    const int error = errno;
    if (fd >= 0) {
        ::unlink(path.c_str());
        ::close(fd);
    }
    throw JetError(std::string("cannot ") + what + " the lock file " + path + ": " + std::strerror(error) +
                       "; the file was not changed",
                   ErrorContext{databasePath, {}, {}, -1});
}

// What a lock file that is no regular file is, for the message.
const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "of an unknown kind";
}

[[noreturn]] void NoRegularFile(const std::string& databasePath, const std::string& path, mode_t mode) {
    throw JetError("the lock file " + path + " is no regular file (" + KindOf(mode) +
                       "), so it cannot tell whether the database is open elsewhere; remove it; the file was not "
                       "changed",
                   ErrorContext{databasePath, {}, {}, -1});
}

// Opens a lock file that is there: never through a link, never waiting on a
// FIFO. Throws when it is no regular file; -1 with errno when it cannot be
// opened (ENOENT: it is gone).
int OpenExisting(const std::string& databasePath, const std::string& path, int flags) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) NoRegularFile(databasePath, path, st.st_mode);
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) NoRegularFile(databasePath, path, S_IFLNK);  // replaced meanwhile
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        NoRegularFile(databasePath, path, st.st_mode);
    }
    return fd;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new lock file that appears under its name only complete: made unnamed in
// its folder, locked, given this computer's entry, then linked into place, so
// a holder killed on the way leaves no empty lock file nobody can recognise.
// The descriptor, or -1 with errno (EEXIST: there is one already); -2 where
// the file system cannot make unnamed files (the caller creates it by name).
int CreateComplete(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) return -2;
    struct flock lock = WholeFile();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || !WriteEntry(fd)) {
        ::close(fd);
        return -2;
    }
    if (::linkat(AT_FDCWD, link, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EEXIST ? -1 : -2;
    }
    return fd;
}

[[noreturn]] void OpenElsewhere(const std::string& databasePath, const std::string& path) {
    throw JetError("the database is open in another program (lock file " + path +
                       " exists); close it there first; the file was not changed",
                   ErrorContext{databasePath, {}, {}, -1});
}

}  // namespace

std::string LockFilePath(const std::string& givenPath) {
    const std::string databasePath = ResolvedFilePath(givenPath);
    const size_t slash = databasePath.rfind('/');
    const size_t dot = databasePath.rfind('.');
    const std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                                 ? databasePath
                                 : databasePath.substr(0, dot);
    return stem + (EndsWith(databasePath, ".accdb") ? ".laccdb" : ".ldb");
}

bool LockFileInUse(const std::string& databasePath, const std::string& lockPath) {
    const int fd = OpenExisting(databasePath, lockPath, O_RDONLY);
    if (fd < 0) return errno != ENOENT;  // an unreadable file counts as in use
    bool inUse = true;
    if (HoldsOwnEntry(fd)) {
        struct flock lock = WholeFile();
        inUse = ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    }
    ::close(fd);
    return inUse;
}

std::unique_ptr<LockFile> LockFile::Acquire(const std::string& databasePath) {
    const std::string path = LockFilePath(databasePath);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        int fd = CreateComplete(path);
        if (fd >= 0) return std::unique_ptr<LockFile>(new LockFile(path, fd));
        if (fd == -2) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Locked before the entry is written, so nobody takes a new lock
            // file for one left behind. One that looks at it may hold the lock
            // for a moment: wait for it. Without record locks (some network
            // file systems) the file still tells Access users; only a crash's
            // leftover cannot be recognised then.
            struct flock lock = WholeFile();
            while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
            }
            if (!WriteEntry(fd)) CannotWrite(databasePath, path, fd, "write");
            return std::unique_ptr<LockFile>(new LockFile(path, fd));
        }
        if (errno != EEXIST) CannotWrite(databasePath, path, -1, "create");
        fd = OpenExisting(databasePath, path, O_RDWR);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            OpenElsewhere(databasePath, path);
        }
        struct flock lock = WholeFile();
        const bool locked = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        if (locked && !StillAt(fd, path)) {
            ::close(fd);
            continue;
        }
        if (!locked || !HoldsOwnEntry(fd)) {
            ::close(fd);
            OpenElsewhere(databasePath, path);
        }
        // Written by this engine here, and its holder is gone (a crash): taken
        // over as it is (it holds this computer's entry already; rewriting it
        // would leave an empty file to a holder killed meanwhile).
        return std::unique_ptr<LockFile>(new LockFile(path, fd));
    }
    OpenElsewhere(databasePath, path);
}

LockFile::~LockFile() {
    // Removed while still locked: nobody takes it over in between.
    ::unlink(FPath.c_str());
    ::close(FDescriptor);
}

}  // namespace jet
