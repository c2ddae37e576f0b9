// Several processes on one Access file, through every name it has (its own, a
// symbolic link, a hard link): writers and readers at once lose no row whose
// INSERT succeeded and never read a half-written commit; a writer killed at
// any moment leaves the file as before or after its statement, and the next
// session through any name rolls an interrupted commit back; a long-lived
// session sees what other processes committed; a writer that cannot get the
// file in time fails with a clear error and changes nothing.
#include "jet/Database.h"
#include "jet/Journal.h"
#include "jet/NewDatabase.h"
#include "jet/RowWriter.h"
#include "jet/WriteTransaction.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

const std::string Filler(150, 'x');  // rows of some size, so commits span several pages now and then

// A new Access file with one table, and a symbolic and a hard link to it.
struct SharedFile {
    explicit SharedFile(const testsupport::TempDir& dir) {
        Real = dir.path() / "shared.mdb";
        jet::CreateDatabase(Real.string(), jet::FormatVersion::Jet4);
        Session session(Real);
        const std::string error =
            session.Execute("CREATE TABLE Rows (Id LONG PRIMARY KEY, Writer TEXT(20), Filler TEXT(200))");
        if (!error.empty()) throw std::runtime_error("cannot make the test table: " + error);
        Symlink = dir.path() / "through-symlink.mdb";
        fs::create_directory(dir.path() / "other");
        Hardlink = dir.path() / "other" / "through-hardlink.mdb";
        fs::create_symlink(Real, Symlink);
        fs::create_hard_link(Real, Hardlink);
    }
    fs::path Real, Symlink, Hardlink;
};

// Runs work in a child process; its result is the child's exit status.
pid_t Child(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 3;
        try {
            status = work();
        } catch (const std::exception& e) {
            std::cerr << "child " << ::getpid() << ": " << e.what() << "\n";
        }
        ::_exit(status);
    }
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string InsertStatement(int id, const std::string& writer) {
    return "INSERT INTO Rows (Id, Writer, Filler) VALUES (" + std::to_string(id) + ", '" + writer + "', '" + Filler +
           "')";
}

// Inserts ids first .. first + count - 1 through name, one statement each (a
// new session per statement when fresh, as separate command-line calls are),
// and appends each id whose INSERT succeeded to ack. Status 2: an error other
// than a busy file.
int Writer(const fs::path& name, int first, int count, const fs::path& ack, bool fresh) {
    std::ofstream acknowledged(ack, std::ios::app);
    std::unique_ptr<Session> session;
    for (int id = first; id < first + count; ++id) {
        if (!session || fresh) session = std::make_unique<Session>(name, false, 20000);
        const std::string error = session->Execute(InsertStatement(id, name.filename().string()));
        if (!error.empty()) {
            if (error.find("busy") == std::string::npos) {
                std::ofstream(ack.string() + ".error") << error;
                return 2;
            }
            continue;
        }
        acknowledged << id << std::endl;  // flushed: the row is acknowledged now
    }
    return 0;
}

// Reads the table again and again through name: never an error but a busy
// file, and the count never goes back. Status 2 otherwise.
int Reader(const fs::path& name, int rounds) {
    Session session(name, true, 20000);
    long previous = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string count = session.Values("SELECT count(*) FROM Rows WHERE Filler = '" + Filler + "'");
        if (count.rfind("error", 0) == 0) {
            if (count.find("busy") != std::string::npos) continue;
            std::cerr << "reader: " << count << "\n";
            return 2;
        }
        const long now = std::stol(count);
        if (now < previous) return 2;
        previous = now;
    }
    return 0;
}

std::set<int> Acknowledged(const std::vector<fs::path>& files) {
    std::set<int> ids;
    for (const auto& file : files) {
        std::ifstream in(file);
        int id = 0;
        while (in >> id) ids.insert(id);
    }
    return ids;
}

std::set<int> Stored(const fs::path& file) {
    Session session(file, true);
    std::set<int> ids;
    std::stringstream values(session.Values("SELECT Id FROM Rows"));
    std::string id;
    while (std::getline(values, id, '|'))
        if (!id.empty()) ids.insert(std::stoi(id));
    return ids;
}

std::string Missing(const std::set<int>& acknowledged, const std::set<int>& stored) {
    std::string missing;
    for (int id : acknowledged)
        if (!stored.count(id)) missing += std::to_string(id) + " ";
    return missing;
}

}  // namespace

TEST(ConcurrencyTest, WritersAndReadersThroughEveryNameLoseNoRow) {
    testsupport::TempDir dir;
    SharedFile file(dir);
    const std::vector<fs::path> names = {file.Real, file.Symlink, file.Hardlink};
    std::vector<fs::path> acks;
    std::vector<pid_t> children;
    for (size_t w = 0; w < names.size(); ++w) {
        acks.push_back(dir.path() / ("ack" + std::to_string(w)));
        const fs::path name = names[w], ack = acks.back();
        children.push_back(Child([=] { return Writer(name, int(w) * 1000, 40, ack, w == 0); }));
    }
    for (const fs::path& name : {file.Real, file.Hardlink})
        children.push_back(Child([=] { return Reader(name, 150); }));
    for (pid_t child : children) EXPECT_EQ(0, ExitStatus(child));
    for (const auto& ack : acks)
        if (fs::exists(ack.string() + ".error")) ADD_FAILURE() << std::ifstream(ack.string() + ".error").rdbuf();

    const std::set<int> acknowledged = Acknowledged(acks);
    EXPECT_EQ(120u, acknowledged.size()) << "a writer was kept out for longer than its busy timeout";
    EXPECT_EQ(acknowledged, Stored(file.Real)) << "missing: " << Missing(acknowledged, Stored(file.Real));
    EXPECT_EQ("", Problems(file.Real));
    EXPECT_FALSE(fs::exists(jet::JournalPath(file.Real.string())));
}

TEST(ConcurrencyTest, WritersKilledAtRandomMomentsLoseNoAcknowledgedRow) {
    testsupport::TempDir dir;
    SharedFile file(dir);
    const std::vector<fs::path> names = {file.Real, file.Symlink, file.Hardlink};
    std::mt19937 random(20261215);
    std::vector<fs::path> acks;
    int next = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<pid_t> writers;
        for (int w = 0; w < 2; ++w) {
            acks.push_back(dir.path() / ("ack" + std::to_string(acks.size())));
            const fs::path name = names[random() % names.size()], ack = acks.back();
            const int first = next;
            next += 1000;
            writers.push_back(Child([=] { return Writer(name, first, 500, ack, false); }));
        }
        ::usleep(useconds_t(5000 + random() % 80000));
        ::kill(writers[random() % 2], SIGKILL);
        ::usleep(useconds_t(random() % 20000));
        for (pid_t writer : writers) ::kill(writer, SIGKILL);
        for (pid_t writer : writers) {
            const int status = ExitStatus(writer);
            EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << "writer status " << status;
        }
        for (const auto& ack : acks)
            if (fs::exists(ack.string() + ".error")) ADD_FAILURE() << std::ifstream(ack.string() + ".error").rdbuf();
    }
    // The next session through any name rolls a commit cut short back.
    const fs::path last = names[random() % names.size()];
    { Session session(last); }
    const std::set<int> stored = Stored(file.Real);
    const std::set<int> acknowledged = Acknowledged(acks);
    EXPECT_FALSE(acknowledged.empty());
    EXPECT_EQ("", Missing(acknowledged, stored));
    EXPECT_EQ("", Problems(file.Real));
}

TEST(ConcurrencyTest, ACommitCutShortThroughAHardLinkIsRolledBackThroughAnyName) {
    testsupport::TempDir dir;
    SharedFile file(dir);
    {
        Session session(file.Real);
        ASSERT_EQ("", session.Execute(InsertStatement(1, "before")));
    }
    const std::vector<uint8_t> before = Bytes(file.Real);
    // A commit through the hard link dies after its first page.
    const pid_t writer = Child([&] {
        auto db = jet::Database::Open(file.Hardlink.string(), false);
        jet::WriteTransaction transaction(*db);
        std::map<int, jet::Value> values{{0, jet::Value::Integer(2)}, {1, jet::Value::Text("cut short")}};
        for (int id = 2; id < 40; ++id) {
            values[0] = jet::Value::Integer(id);
            values[2] = jet::Value::Text(Filler);
            jet::InsertRow(transaction, *db->Table("Rows"), values);
        }
        transaction.Commit([](size_t written) {
            if (written == 1) ::_exit(0);
        });
        return 1;
    });
    ASSERT_EQ(0, ExitStatus(writer));
    ASSERT_FALSE(fs::exists(jet::JournalPath(file.Real.string())));
    ASSERT_TRUE(fs::exists(jet::JournalPath(file.Hardlink.string())));
    EXPECT_FALSE(before == Bytes(file.Real)) << "the writer died before it changed the file";

    // A write through the other name rolls it back first, and the journal goes.
    {
        Session session(file.Real);
        EXPECT_EQ("", session.Execute(InsertStatement(100, "after")));
    }
    EXPECT_FALSE(fs::exists(jet::JournalPath(file.Hardlink.string())));
    { Session session(file.Hardlink); }
    EXPECT_EQ((std::set<int>{1, 100}), Stored(file.Hardlink));
    EXPECT_EQ("", Problems(file.Real));
}

TEST(ConcurrencyTest, ALongLivedSessionSeesWhatOtherProcessesCommitted) {
    testsupport::TempDir dir;
    SharedFile file(dir);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        Session session(file.Real, readOnly);
        const long before = std::stol(session.Values("SELECT count(*) FROM Rows"));
        // Enough rows that the file grows by many pages behind the session's back.
        const int first = readOnly ? 10000 : 20000;
        const fs::path ack = dir.path() / ("ack" + std::to_string(first));
        ASSERT_EQ(0, ExitStatus(Child([&] { return Writer(file.Symlink, first, 300, ack, false); })));
        EXPECT_EQ(std::to_string(before + 300), session.Values("SELECT count(*) FROM Rows"));
        EXPECT_EQ(std::to_string(first + 299), session.Values("SELECT max(Id) FROM Rows"));
        if (!readOnly) {
            EXPECT_EQ("", session.Execute(InsertStatement(first + 1000, "long-lived")));
            EXPECT_EQ(std::to_string(before + 301), session.Values("SELECT count(*) FROM Rows"));
        }
    }
    EXPECT_EQ("", Problems(file.Real));
}

TEST(ConcurrencyTest, AWriterWaitsForReadersOnlyUpToItsBusyTimeout) {
    testsupport::TempDir dir;
    SharedFile file(dir);
    {
        Session session(file.Real);
        ASSERT_EQ("", session.Execute(InsertStatement(1, "first")));
        ASSERT_EQ("", session.Execute(InsertStatement(2, "second")));
    }
    const std::vector<uint8_t> before = Bytes(file.Real);
    // A reader in the middle of a statement holds the file.
    Session reader(file.Real, true);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(reader.Db(), "SELECT Id FROM Rows", -1, &statement, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));

    const fs::path refused = dir.path() / "refused";
    ASSERT_EQ(0, ExitStatus(Child([&] {
        Session writer(file.Real, false, 200);
        std::ofstream(refused) << writer.Execute(InsertStatement(3, "too soon"));
        return 0;
    })));
    std::stringstream message;
    message << std::ifstream(refused).rdbuf();
    EXPECT_NE(std::string::npos, message.str().find("busy")) << message.str();
    EXPECT_TRUE(before == Bytes(file.Real));

    // Within its timeout the writer gets the file once the reader is done.
    const pid_t patient = Child([&] {
        Session writer(file.Real, false, 10000);
        return writer.Execute(InsertStatement(3, "in time")).empty() ? 0 : 2;
    });
    ::usleep(200000);
    sqlite3_finalize(statement);
    EXPECT_EQ(0, ExitStatus(patient));
    EXPECT_EQ("1|2|3", reader.Values("SELECT Id FROM Rows ORDER BY Id"));
}
