// Access's lock file beside a database (".ldb" beside an .mdb, ".laccdb"
// beside an .accdb) while this engine writes: Access users on a shared folder
// see the file in use, as when another Access has it open. Owns the lock file
// it created and removes it when released; a lock file that was there before
// (another program has the database open) is never touched and refuses the lock.
// Format: one 64-byte entry per user, the computer name and the user name
// ("Admin" without workgroup security), each 32 bytes padded with zeros.
#pragma once

#include <memory>
#include <string>

namespace jet {

// The lock file's path for a database file (same folder and name, the
// extension by the database's: .laccdb for .accdb, .ldb otherwise).
std::string LockFilePath(const std::string& databasePath);

class LockFile {
public:
    // Creates the lock file with this computer's entry. Throws JetError when a
    // lock file exists already (the database is open elsewhere) or cannot be made.
    static std::unique_ptr<LockFile> Acquire(const std::string& databasePath);
    // Removes the lock file.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const std::string& Path() const { return FPath; }

private:
    explicit LockFile(std::string path) : FPath(std::move(path)) {}
    std::string FPath;
};

}  // namespace jet
