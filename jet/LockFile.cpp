// Lock file entries as Access writes them.
#include "jet/LockFile.h"

#include "jet/JetError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr size_t NameField = 32;            // computer name, then user name
constexpr char DefaultUser[] = "Admin";     // the user of a database without workgroup security

bool EndsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

std::string LockFilePath(const std::string& databasePath) {
    const size_t slash = databasePath.rfind('/');
    const size_t dot = databasePath.rfind('.');
    const std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                                 ? databasePath
                                 : databasePath.substr(0, dot);
    return stem + (EndsWith(databasePath, ".accdb") ? ".laccdb" : ".ldb");
}

std::unique_ptr<LockFile> LockFile::Acquire(const std::string& databasePath) {
    const std::string path = LockFilePath(databasePath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            throw JetError("the database is open in another program (lock file " + path +
                               " exists); close it there first; the file was not changed",
                           ErrorContext{databasePath, {}, {}, -1});
        throw JetError("cannot create the lock file " + path + ": " + std::strerror(error) + "; the file was not changed",
                       ErrorContext{databasePath, {}, {}, -1});
    }
    std::unique_ptr<LockFile> lock(new LockFile(path));
    char entry[2 * NameField] = {};
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "localhost");
    std::memcpy(entry, host, std::min(std::strlen(host), NameField - 1));
    std::memcpy(entry + NameField, DefaultUser, sizeof DefaultUser - 1);
    size_t done = 0;
    while (done < sizeof entry) {
        const ssize_t n = ::write(fd, entry + done, sizeof entry - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return lock;
}

LockFile::~LockFile() { ::unlink(FPath.c_str()); }

}  // namespace jet
