// The journal beside an Access file as someone else may have left it: a FIFO
// or a link of the journal's name is refused at once (never waited on, never
// followed), the journal a write creates has the database file's own mode, and
// a read-only open leaves a leftover journal and the file alone. A lock file
// that is no regular file is refused the same way.
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/Journal.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

// The error text of opening AFile (read-only or not); empty when it opened.
std::string OpenError(const fs::path& AFile, bool AReadOnly)
{
    try {
        Session session(AFile, AReadOnly);
        return {};
    } catch (const jet::JetError& error) {
        return error.what();
    }
}

}  // namespace

TEST(JournalSafetyTest, AFifoOrALinkNamedLikeTheJournalIsRefusedAtOnce)
{
    testsupport::TempDir dir;
    const fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const std::string journal = jet::JournalPath(file.string());
    const std::vector<uint8_t> original = Bytes(file);

    ASSERT_EQ(0, ::mkfifo(journal.c_str(), 0600));
    for (bool readOnly : {true, false})
        EXPECT_NE(std::string::npos, OpenError(file, readOnly).find("is no regular file")) << readOnly;
    fs::remove(journal);

    // A link to another file (or to nowhere) is not followed: the target stays.
    const fs::path target = dir.path() / "target.bin";
    { std::ofstream(target) << "keep me"; }
    fs::create_symlink(target, journal);
    for (bool readOnly : {true, false})
        EXPECT_NE(std::string::npos, OpenError(file, readOnly).find("symbolic link")) << readOnly;
    EXPECT_TRUE(fs::exists(target));
    fs::remove(journal);
    fs::create_symlink(dir.path() / "nowhere", journal);
    EXPECT_NE(std::string::npos, OpenError(file, false).find("symbolic link"));
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    fs::remove(journal);
    EXPECT_TRUE(original == Bytes(file));
}

TEST(JournalSafetyTest, TheJournalHasTheModeOfTheDatabaseFile)
{
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        ASSERT_EQ(0, ::chmod(file.c_str(), mode));
        {
            auto db = jet::Database::Open(file.string(), false);
            jet::WriteTransaction tx(*db);
            tx.Modify(3)[100] ^= 0xFF;
            EXPECT_THROW(tx.Commit([](size_t) { throw std::runtime_error("simulated crash"); }), std::runtime_error);
        }
        struct stat st {};
        ASSERT_EQ(0, ::stat(jet::JournalPath(file.string()).c_str(), &st));
        EXPECT_EQ(mode, st.st_mode & 0777) << std::oct << mode;
        EXPECT_EQ("", OpenError(file, false));  // rolls back
        EXPECT_FALSE(fs::exists(jet::JournalPath(file.string())));
    }
}

// A FIFO, a folder or a link where the lock file belongs: the file is still
// attached for reading, and a write is refused at once naming the lock file
// (a FIFO is never opened so that it waits for a writer).
TEST(JournalSafetyTest, ALockFileThatIsNoRegularFileRefusesTheWrite)
{
    struct Case {
        const char* Kind;
        std::function<void(const fs::path&)> Make;
    } cases[] = {
        {"fifo", [](const fs::path& lock) { ASSERT_EQ(0, ::mkfifo(lock.c_str(), 0600)); }},
        {"folder", [](const fs::path& lock) { fs::create_directory(lock); }},
        {"link", [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "elsewhere", lock); }},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        const fs::path file = dir.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"), "q.mdb");
        const std::vector<uint8_t> original = Bytes(file);
        const fs::path lock = dir.path() / "q.ldb";
        c.Make(lock);
        Session session(file);
        EXPECT_EQ("", session.Execute("select count(*) from quarex_sys_locstrs")) << c.Kind;
        const std::string error = session.Execute("delete from quarex_sys_locstrs");
        EXPECT_NE(std::string::npos, error.find("lock file " + lock.string() + " is no regular file"))
            << c.Kind << ": " << error;
        EXPECT_TRUE(original == Bytes(file)) << c.Kind;
        EXPECT_FALSE(fs::exists(dir.path() / "elsewhere")) << c.Kind;
    }
}
