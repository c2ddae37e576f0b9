// Access's lock file beside a database (".ldb" beside an .mdb, ".laccdb"
// beside an .accdb) while this engine writes: Access users on a shared folder
// see the file in use, as when another Access has it open. Owns the lock file
// it holds and removes it when released. While held, the file also carries a
// record lock, so a lock file this engine wrote whose holder died (a crash) is
// recognised and taken over; any other lock file refuses the lock, untouched.
// Format: one 64-byte entry per user, the computer name and the user name
// ("Admin" without workgroup security), each 32 bytes padded with zeros.
#pragma once

#include <memory>
#include <string>

namespace jet {

// The lock file's path for a database file (same folder and name as the file
// its name resolves to, FileLock.h; the extension by the database's: .laccdb
// for .accdb, .ldb otherwise).
std::string LockFilePath(const std::string& databasePath);

// Whether a lock file keeps writers out: false when there is none, or when it
// is one this engine wrote on this computer and nobody holds it any more.
// Throws JetError naming it (and the database) when it is no regular file: a
// FIFO is not waited on, a link not followed.
bool LockFileInUse(const std::string& databasePath, const std::string& lockPath);

class LockFile {
public:
    // Creates the lock file with this computer's entry, or takes over one this
    // engine left behind (LockFileInUse false). Throws JetError when another
    // lock file exists (the database is open elsewhere), is no regular file,
    // or none can be made.
    static std::unique_ptr<LockFile> Acquire(const std::string& databasePath);
    // Removes the lock file.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const std::string& Path() const { return FPath; }

private:
    LockFile(std::string path, int fd) : FPath(std::move(path)), FDescriptor(fd) {}
    std::string FPath;
    int FDescriptor;  // open on the lock file, holding the record lock while the file is ours
};

}  // namespace jet
