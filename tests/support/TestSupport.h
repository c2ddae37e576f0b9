// Test support shared by every suite: where the shared fixtures live, and
// scratch copies of them in a temporary folder (tests never write to ../shared).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The shared folder (fixtures/, jet-samples/). Fails the current test with a
// clear message when it cannot be found; never skips silently.
std::filesystem::path SharedDir();

// A shared file by relative path, e.g. "fixtures/quarex_demo_v2000.mdb";
// fails the test with a clear message when missing.
std::filesystem::path SharedFile(const std::string& relative);

// Every Access file (.mdb, .accdb) of jet-samples/, fixtures/ and fixtures/index-codes/, sorted by path.
std::vector<std::filesystem::path> SharedAccessFiles();

// Runs a shell command (mdbtools and the like) and returns what it printed on
// stdout and stderr together.
std::string ShellOutput(const std::string& ACommand);

// A fresh, empty temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Copies a file into this folder (writable) and returns the new path.
    std::filesystem::path Copy(const std::filesystem::path& source, const std::string& newName = {}) const;
    // Unpacks the large fixture (fixtures/quarex_large_v2003.mdb.xz, 150,000
    // rows) into this folder under that name and returns its path; fails the
    // test with a clear message when it cannot.
    std::filesystem::path UnpackLargeFixture(const std::string& name = "large.mdb") const;

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
