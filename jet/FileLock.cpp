// Byte-range locks of the open file description on the database file.
#include "jet/FileLock.h"

#include "jet/JetError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace jet {

namespace {

// The three lock bytes are consecutive, so Unlock releases all of them with one range of length 3.
constexpr int64_t PendingByte = int64_t(1) << 40;
constexpr int64_t ReservedByte = PendingByte + 1;
constexpr int64_t SharedByte = PendingByte + 2;
constexpr char JournalAttribute[] = "user.schichtwart.journal";

int64_t Nanoseconds(const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// The sleeps are 1, 2, 5, 10, 15 and 20 ms, then 25 ms on every later call, because step stops at
// 6.
void Pause(int& step) {
    static const int Steps[] = {1, 2, 5, 10, 15, 20, 25};
    std::this_thread::sleep_for(std::chrono::milliseconds(Steps[step < 6 ? step++ : 6]));
}

}  // namespace

BusyWait::BusyWait(int timeoutMs)
    : FDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

// The deadline was fixed at construction. The last sleep may overshoot it by up to 25 ms.
bool BusyWait::Pause() {
    if (std::chrono::steady_clock::now() >= FDeadline) return false;
    jet::Pause(FStep);
    return true;
}

// An unknown stamp matches nothing, not even another unknown stamp.
bool FileStamp::Matches(const FileStamp& other) const {
    return Known && other.Known && Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs;
}

// When realpath fails, the path is returned as given.
std::string ResolvedFilePath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

FileLock::FileLock(const std::string& path) : FPath(path) {
    // Never waits on a FIFO; whatever is no regular file is refused.
    FFd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // When the read-write open fails, the file is opened read-only. A later write lock then fails
    // with EBADF in Set.
    FWritable = FFd >= 0;
    if (FFd < 0) FFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0)
        throw JetError(std::string("cannot open database file: ") + std::strerror(errno), ErrorContext{path, {}, {}, -1});
    struct stat st {};
    // The descriptor is closed by hand because a destructor does not run for a constructor that
    // throws.
    if (::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(FFd);
        FFd = -1;
        throw JetError("not a regular file", ErrorContext{path, {}, {}, -1});
    }
}

FileLock::~FileLock() {
    if (FFd >= 0) ::close(FFd);  // closing the description drops its locks
}

// F_OFD_SETLK locks belong to this open description, so two FileLocks on one file conflict even
// within one process. It never blocks; EAGAIN or EACCES means a conflict.
bool FileLock::Set(short type, int64_t offset, bool mayFail) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(FFd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) {
            // When mayFail is false, a conflict falls through to the generic throw below.
            if (mayFail) return false;
        } else if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) {
            // A file system without record locks: the engine works without
            // them there, as on a file only one process uses.
            return true;
        } else if (errno == EBADF && type == F_WRLCK) {
            throw JetError("the database file is read-only on disk, so it cannot be locked for writing; the file was "
                           "not changed",
                           ErrorContext{FPath, {}, {}, -1});
        }
        throw JetError(std::string("cannot lock the database file: ") + std::strerror(errno),
                       ErrorContext{FPath, {}, {}, -1});
    }
}

void FileLock::Busy(const std::string& what) const {
    throw JetError("the database is busy: another program " + what + " for longer than the busy timeout (" +
                       std::to_string(FBusyTimeoutMs) + " ms); nothing was changed, try again",
                   ErrorContext{FPath, {}, {}, -1});
}

// This does nothing unless no lock is held. The pending byte is held only long enough to take the
// shared byte and is released either way.
void FileLock::LockShared() {
    if (FLevel != LockLevel::None) return;
    BusyWait wait(FBusyTimeoutMs);
    for (;;) {
        // A read lock on the pending byte fails while a writer commits.
        if (Set(F_RDLCK, PendingByte, true)) {
            const bool shared = Set(F_RDLCK, SharedByte, true);
            Set(F_UNLCK, PendingByte, false);
            if (shared) break;
        }
        if (!wait.Pause()) Busy("is writing to the file");
    }
    FLevel = LockLevel::Shared;
}

// A write lock on the reserved byte admits one reserving holder at a time. It does not touch the
// shared byte, so readers keep reading.
bool FileLock::TryReserved() {
    if (FLevel == LockLevel::Reserved || FLevel == LockLevel::Exclusive) return true;
    if (FLevel == LockLevel::None) LockShared();
    if (!Set(F_WRLCK, ReservedByte, true)) return false;
    FLevel = LockLevel::Reserved;
    return true;
}

void FileLock::LockExclusive() {
    if (FLevel == LockLevel::Exclusive) return;
    // A reserved lock held elsewhere fails at once with Busy rather than waiting.
    if (FLevel != LockLevel::Reserved && !TryReserved()) Busy("is writing to the file");
    BusyWait wait(FBusyTimeoutMs);
    // The pending byte first: readers that come now wait; then wait for the
    // readers already there to finish.
    while (!Set(F_WRLCK, PendingByte, true))
        if (!wait.Pause()) Busy("is reading the file");
    // On timeout the pending byte is released so readers can resume. The reserved byte stays held,
    // and FLevel stays Reserved.
    while (!Set(F_WRLCK, SharedByte, true)) {
        if (!wait.Pause()) {
            Set(F_UNLCK, PendingByte, false);
            Busy("is reading the file");
        }
    }
    FLevel = LockLevel::Exclusive;
}

// The shared byte is turned back into a read lock before the pending byte is released, so the read
// lock is never given up in between.
void FileLock::DowngradeToShared() {
    if (FLevel == LockLevel::None || FLevel == LockLevel::Shared) return;
    if (FLevel == LockLevel::Exclusive) {
        Set(F_RDLCK, SharedByte, false);  // converting a lock of our own never waits
        Set(F_UNLCK, PendingByte, false);
    }
    Set(F_UNLCK, ReservedByte, false);
    FLevel = LockLevel::Shared;
}

void FileLock::Unlock() {
    if (FLevel == LockLevel::None) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(PendingByte);
    // One range covers the pending, reserved and shared bytes. Failures other than EINTR are
    // ignored, and the level becomes None regardless.
    lock.l_len = 3;
    while (::fcntl(FFd, F_OFD_SETLK, &lock) != 0 && errno == EINTR) {
    }
    FLevel = LockLevel::None;
}

bool FileLock::ReservedElsewhere() const {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(ReservedByte);
    lock.l_len = 1;
    // F_OFD_GETLK reports only conflicting locks, and this description's own lock never conflicts.
    // So true means another description holds the reserved byte. Errors read as not reserved.
    if (::fcntl(FFd, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

void FileLock::MarkJournal(const std::string& journalPath) const {
    ::fsetxattr(FFd, JournalAttribute, journalPath.data(), journalPath.size(), 0);
}

void FileLock::ClearJournalMark() const { ::fremovexattr(FFd, JournalAttribute); }

std::string FileLock::JournalMark() const {
    char value[4096];
    // A value longer than the buffer makes fgetxattr fail, which also yields empty text.
    const ssize_t length = ::fgetxattr(FFd, JournalAttribute, value, sizeof value);
    return length > 0 ? std::string(value, size_t(length)) : std::string();
}

FileStamp FileLock::Stamp() const {
    FileStamp stamp;
    struct stat st {};
    if (::fstat(FFd, &st) != 0) return stamp;  // unknown: matches nothing
    stamp.Device = uint64_t(st.st_dev);
    stamp.Inode = uint64_t(st.st_ino);
    stamp.Size = uint64_t(st.st_size);
    stamp.ModifiedNs = Nanoseconds(st.st_mtim);
    stamp.ChangedNs = Nanoseconds(st.st_ctim);
    stamp.Known = true;
    return stamp;
}

// futimens sets the times to now and is repeated while the stamp still equals before, at most 100
// times with the backoff. This makes any later Stamp comparison against before see a change.
void FileLock::Touch(const FileStamp& before) const {
    int step = 0;
    for (int attempt = 0; attempt < 100 && Stamp().Matches(before); ++attempt) {
        Pause(step);
        if (::futimens(FFd, nullptr) != 0) return;  // not allowed: the readers reload on their own
    }
}

}  // namespace jet
