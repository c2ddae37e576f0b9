// A server shared with a second role (sw_other) that may create objects in
// "public", as every role could up to PostgreSQL 14: functions and operators
// it plants under the names of built-in ones refuse the open, a reading
// session stays read-only whatever a function does, and a link named like a
// connection string never sends the password anywhere. Each planted routine
// writes a row into a log table when it runs: the log stays empty.
#include "PgTestServer.h"

#include "generaldb/GeneralDB.h"
#include "generaldb/GeneralDBError.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/CliRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

const QString kSchema = S("shr");

// Runs statements on a plain Qt connection as AUser (the test role or the
// second one), past the data layer: planting, counting and cleaning up must
// work while the planted objects make the data layer refuse every open.
QString Raw(const QString& AUser, const QStringList& AStatements)
{
    static int counter = 0;
    const QString name = S("sw_raw_%1").arg(++counter);
    QString last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(S("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("SW_PG_HOST"));
        db.setPort(qEnvironmentVariable("SW_PG_PORT").toInt());
        db.setDatabaseName(qEnvironmentVariable("SW_PG_DATABASE"));
        db.setUserName(AUser);
        db.setPassword(PgPassword());
        if (!db.open()) {
            ADD_FAILURE() << "no connection as " << qPrintable(AUser) << ": " << qPrintable(db.lastError().text());
        } else {
            for (const QString& statement : AStatements) {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    ADD_FAILURE() << qPrintable(statement) << ": " << qPrintable(query.lastError().text());
                else if (query.next())
                    last = query.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

QString AsTest(const QStringList& AStatements) { return Raw(qEnvironmentVariable("SW_PG_USER"), AStatements); }
void AsOther(const QStringList& AStatements) { Raw(S("sw_other"), AStatements); }

// The body of a planted routine: switch the reading session's guard off,
// then write a row (an error while writing is swallowed, so that a caller
// goes on and calls it again).
const char* kPlantedBody =
    "BEGIN PERFORM pg_catalog.set_config('default_transaction_read_only', 'off', false); "
    "BEGIN INSERT INTO public.sw_planted_log DEFAULT VALUES; EXCEPTION WHEN OTHERS THEN NULL; END; ";

int PlantedRows() { return AsTest({S("SELECT COUNT(*) FROM public.sw_planted_log")}).toInt(); }

testsupport::TRun Cli(QStringList AArgs, const QString& ADatabase)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("PGPASSWORD"), PgPassword());
    AArgs.replaceInStrings(QRegularExpression(S("^DB$")), ADatabase);
    return testsupport::RunCli(AArgs, env);
}

class PgSharedServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PG_REQUIRE_SERVER();
        Cleanup();
        AsTest({S("CREATE TABLE public.sw_planted_log (id serial)"),
                   S("GRANT INSERT, SELECT ON public.sw_planted_log TO PUBLIC"),
                   S("GRANT USAGE ON SEQUENCE public.sw_planted_log_id_seq TO PUBLIC"),
                   S("GRANT CREATE ON SCHEMA public TO sw_other")});
    }
    void TearDown() override
    {
        if (PgServerProblem().isEmpty())
            Cleanup();
    }
    static void Cleanup()
    {
        // Drops the second role's objects and revokes what it was granted.
        AsOther({S("DROP OWNED BY sw_other")});
        AsTest({S("SET client_min_messages TO error"), S("DROP SCHEMA IF EXISTS shr CASCADE"),
                S("DROP TABLE IF EXISTS public.sw_planted_log"),
                S("DROP FUNCTION IF EXISTS public.sw_flip()")});
    }
};

// A tiny stand-in for a server on 127.0.0.1: answers a client's start with a
// request for the password in clear text and keeps whatever arrives.
class TFakeListener {
public:
    TFakeListener()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(FSocket, 4) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TFakeListener()
    {
        Stop();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    int Port() const { return FPort; }
    // Stops listening; then Received holds everything that arrived.
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    const std::string& Received() const { return FReceived; }
    int Connections() const { return FConnections; }

private:
    void Serve()
    {
        while (!FStop) {
            pollfd wait{FSocket, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            ++FConnections;
            // Refuse SSL, ask for the password in clear text, then listen for a while.
            bool asked = false;
            for (int rounds = 0; rounds < 30 && !FStop; ++rounds) {
                pollfd in{client, POLLIN, 0};
                if (::poll(&in, 1, 100) <= 0)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                FReceived.append(buffer, static_cast<size_t>(n));
                const bool sslRequest = n == 8 && static_cast<unsigned char>(buffer[4]) == 0x04 &&
                                        static_cast<unsigned char>(buffer[5]) == 0xd2;
                if (sslRequest) {
                    (void)!::write(client, "N", 1);
                } else if (!asked) {
                    const char request[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
                    (void)!::write(client, request, sizeof request);
                    asked = true;
                }
            }
            ::close(client);
        }
    }

    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::string FReceived;  // written by the thread only until it is joined
};

}  // namespace

// Planted under the names of built-in functions and operators, for the types
// a Quarex schema uses: the open is refused naming the object, and nothing of
// it runs, on citext columns (the demo's) and on varchar ones alike.
TEST_F(PgSharedServerTest, PlantedRoutinesOnThePathRefuseTheOpen)
{
    const struct {
        const char* Name;
        bool Varchar;  // the schema's text columns as varchar instead of citext
        QStringList Plant;
        QStringList Command;
        const char* Named;
    } cases[] = {
        {"count for citext", false,
         {S("CREATE FUNCTION public.count(citext) RETURNS bigint LANGUAGE plpgsql AS $f$") + S(kPlantedBody) +
          S("RETURN 1; END $f$")},
         {S("fields"), S("DB"), S("ABDBSEP3"), S("S3SNDREG")},
         "public.count()"},
        {"= for varchar", true,
         {S("CREATE FUNCTION public.sw_eq(varchar, varchar) RETURNS boolean LANGUAGE plpgsql AS $f$") +
              S(kPlantedBody) + S("RETURN $1::text OPERATOR(pg_catalog.=) $2::text; END $f$"),
          S("CREATE OPERATOR public.= (LEFTARG = varchar, RIGHTARG = varchar, FUNCTION = public.sw_eq)")},
         {S("types"), S("DB")},
         "public.="},
        {"lower for text", false,
         {S("CREATE FUNCTION public.lower(varchar) RETURNS text LANGUAGE plpgsql AS $f$") + S(kPlantedBody) +
          S("RETURN $1; END $f$")},
         {S("check"), S("DB")},
         "public.lower()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Cleanup();
        SetUp();
        PgWriteDemo(kSchema, TQuarexDemoVariant::Level2, 12);
        if (c.Varchar)
            AsTest({S("DO $d$ DECLARE r record; BEGIN FOR r IN SELECT table_name, column_name FROM "
                         "information_schema.columns WHERE table_schema = 'shr' AND udt_name = 'citext' LOOP "
                         "EXECUTE format('ALTER TABLE shr.%I ALTER COLUMN %I TYPE varchar', r.table_name, "
                         "r.column_name); END LOOP; END $d$")});
        AsOther(c.Plant);
        const testsupport::TRun run = Cli(c.Command, PgConnection(kSchema, false));
        EXPECT_EQ(run.Exit, 2) << qPrintable(run.Out);
        EXPECT_TRUE(run.Err.contains(S(c.Named))) << qPrintable(run.Err);
        EXPECT_EQ(PlantedRows(), 0);
    }
}

// Whatever a function called by a reading session does, the session stays
// read-only: it runs in one READ ONLY transaction that no statement may end.
TEST_F(PgSharedServerTest, AReadingSessionStaysReadOnlyWhateverAFunctionDoes)
{
    PgWriteDemo(kSchema, TQuarexDemoVariant::Level2, 12);
    AsTest({S("CREATE FUNCTION public.sw_flip() RETURNS integer LANGUAGE plpgsql AS $f$") + S(kPlantedBody) +
               S("RETURN 1; END $f$")});
    TGeneralDB db;
    db.DBOpen(PgConnection(kSchema) + S(";Mode=Read"));
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(db.QUERY_Open(S("SELECT public.sw_flip()")));
        db.QUERY_Close();
    }
    for (const char* statement : {"COMMIT", "end", "ROLLBACK", "BEGIN", "start transaction read write",
                                  "/* x */ COMMIT AND CHAIN", "PREPARE TRANSACTION 'x'"}) {
        try {
            db.QUERY_ExecSQL(S(statement));
            ADD_FAILURE() << "a reading session ran " << statement;
        } catch (const EGeneralDBError& error) {
            EXPECT_TRUE(error.Message().contains(S("schreibgeschützten Transaktion"))) << qPrintable(error.Message());
        }
    }
    EXPECT_TRUE(db.QUERY_Open(S("SELECT public.sw_flip()")));
    db.QUERY_Close();
    db.DBClose();
    EXPECT_EQ(PlantedRows(), 0);
}

// A link that points nowhere, named like a connection string, is a file: the
// command line says it does not know its ending and connects to nothing.
TEST_F(PgSharedServerTest, ADanglingLinkNamedLikeAConnectionStringIsAFile)
{
    TFakeListener listener;
    ASSERT_GT(listener.Port(), 0);
    testsupport::TempDir dir;
    const QString name = S("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=x;User ID=sw_test").arg(listener.Port());
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / name.toStdString());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    const testsupport::TRun run = Cli({S("types"), name}, QString());
    QDir::setCurrent(before);
    listener.Stop();
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains(S("keine bekannte Endung"))) << qPrintable(run.Err);
    EXPECT_EQ(listener.Connections(), 0);
    EXPECT_EQ(listener.Received().find(PgPassword().toStdString()), std::string::npos);
}
