/*
 * Finds the shared test folder, hands out files from it, runs shell commands and manages scratch
 * folders. A missing folder or file is reported with ADD_FAILURE and then thrown, so the test
 * stops instead of skipping. Each TempDir owns a uniquely named folder; Copy and
 * UnpackLargeFixture write into it, and the destructor removes it along with everything inside.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

fs::path SharedDir()
{
    const char* env = std::getenv("SW_SHARED_DIR");
    // An unset or empty SW_SHARED_DIR environment variable falls back to the SW_SHARED_DIR value
    // compiled in.
    fs::path dir = env && *env ? fs::path(env) : fs::path(SW_SHARED_DIR);
    if (!fs::is_directory(dir / "fixtures") || !fs::is_directory(dir / "jet-samples")) {
        ADD_FAILURE() << "shared test material not found at " << dir
                      << " (expected fixtures/ and jet-samples/ there; set SW_SHARED_DIR)";
        throw std::runtime_error("shared folder missing: " + dir.string());
    }
    return fs::canonical(dir);
}

std::string ShellOutput(const std::string& ACommand)
{
    std::string output;
    // stderr is merged into stdout; a failed popen returns a marker text instead of throwing.
    FILE* pipe = popen((ACommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "<popen failed>";
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

fs::path SharedFile(const std::string& relative)
{
    fs::path file = SharedDir() / relative;
    if (!fs::exists(file)) {
        ADD_FAILURE() << "shared test file missing: " << file;
        throw std::runtime_error("shared file missing: " + file.string());
    }
    return file;
}

std::vector<fs::path> SharedAccessFiles()
{
    std::vector<fs::path> files;
    for (const char* folder : {"jet-samples", "fixtures", "fixtures/index-codes"})
        for (const auto& entry : fs::directory_iterator(SharedDir() / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".mdb" || ext == ".accdb")
                files.push_back(entry.path());
        }
    // Sorted so that tests over these files run in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

TempDir::TempDir()
{
    // The counter is shared by all TempDirs of the process, and the loop takes the next number
    // whenever create_directory reports that the name already exists.
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path();
    for (;;) {
        path_ = base / ("schichtwart-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (fs::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner rights are added first so read-only content can be removed, and the error_code
    // overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path TempDir::Copy(const fs::path& source, const std::string& newName) const
{
    fs::path target = path_ / (newName.empty() ? source.filename() : fs::path(newName));
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    // Adds owner read and write, so a copy of a read-only source can still be changed by the test.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    return target;
}

fs::path TempDir::UnpackLargeFixture(const std::string& name) const
{
    const fs::path packed = SharedFile("fixtures/quarex_large_v2003.mdb.xz");
    const fs::path target = path_ / name;
    // Single quotes around the paths keep spaces in them from splitting the shell command.
    const std::string command = "xz -dc '" + packed.string() + "' > '" + target.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot unpack " << packed << " (is xz installed?)";
        throw std::runtime_error("cannot unpack " + packed.string());
    }
    return target;
}

}  // namespace testsupport
