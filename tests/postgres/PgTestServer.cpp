// The test server (see PgTestServer.h).
#include "PgTestServer.h"

#include "generaldb/GeneralDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <QProcessEnvironment>

namespace {

// Appended to every message PgServerProblem returns, so each failing test also says how to bring a
// server up.
const QString kHowToStart = QStringLiteral(
    "The PostgreSQL tests need a running server. Run them through ./scripts/test, which starts a throw-away server "
    "on 127.0.0.1 (scripts/pg-server start) and sets SW_PG_HOST, SW_PG_PORT, SW_PG_USER, SW_PG_DATABASE and "
    "SW_PG_PASSWORD; by hand: SW_BUILD=<build dir> scripts/pg-server start && eval \"$(SW_BUILD=<build dir> "
    "scripts/pg-server env)\".");

QString Env(const char* AName) { return qEnvironmentVariable(AName); }

// Wraps the value in double quotes and doubles any double quote inside it, so a password holding
// ';' or '"' stays one value of the connection string; for example ab"c becomes "ab""c".
QString Quoted(const QString& AValue)
{
    QString inner = AValue;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace

QString PgPassword() { return Env("SW_PG_PASSWORD"); }

// Empty variables give empty fields rather than an error; PgServerProblem is what reports them.
// The search path is appended as given, without quoting.
QString PgConnection(const QString& ASearchPath, bool AWithPassword)
{
    QString text = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                       .arg(Env("SW_PG_HOST"), Env("SW_PG_PORT"), Env("SW_PG_DATABASE"), Env("SW_PG_USER"));
    if (AWithPassword)
        text += QStringLiteral(";Password=") + Quoted(PgPassword());
    if (!ASearchPath.isEmpty())
        text += QStringLiteral(";Search Path=") + ASearchPath;
    return text;
}

QString PgServerProblem()
{
    // Asked once per run: a missing server fails every test the same way.
    static const QString problem = [] {
        QStringList missing;
        // Every variable is checked before any connection is tried, so one message names all that
        // are absent; with host and port unset it reads "(SW_PG_HOST, SW_PG_PORT not set)".
        for (const char* name : {"SW_PG_HOST", "SW_PG_PORT", "SW_PG_USER", "SW_PG_DATABASE", "SW_PG_PASSWORD"})
            if (Env(name).isEmpty())
                missing << QString::fromLatin1(name);
        if (!missing.isEmpty())
            return QStringLiteral("No PostgreSQL server configured (%1 not set). ").arg(missing.join(QStringLiteral(", "))) +
                   kHowToStart;
        // Opening and closing one connection is the whole probe; any Exception it raises becomes
        // the reported problem.
        try {
            TGeneralDB db;
            db.DBOpen(PgConnection());
            db.DBClose();
        } catch (const Exception& e) {
            return QStringLiteral("The PostgreSQL server does not answer: %1\n").arg(e.Message()) + kHowToStart;
        }
        return QString();
    }();
    return problem;
}

// All statements share one connection and run in list order; the first one that throws stops the
// rest.
void PgExecute(const QStringList& AStatements)
{
    TGeneralDB db;
    db.DBOpen(PgConnection());
    for (const QString& s : AStatements)
        db.QUERY_ExecSQL(s);
    db.DBClose();
}

QString PgValue(const QString& AQuery)
{
    TGeneralDB db;
    db.DBOpen(PgConnection());
    db.QUERY_Open(AQuery);
    // Without rows the result is an empty QString, so callers cannot tell "no row" from an empty
    // first column.
    const QString value = db.Query()->RecordCount() > 0 ? db.Query()->Fields(0)->AsString() : QString();
    db.QUERY_Close();
    db.DBClose();
    return value;
}

void PgDropDemo(const QString& ASchema)
{
    // The comparison ignores case, so "PUBLIC" also takes the table-by-table path below; any other
    // name is put into the DROP statement unquoted.
    if (ASchema.compare(QLatin1String("public"), Qt::CaseInsensitive) != 0) {
        PgExecute({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ASchema)});
        return;
    }
    // public keeps the citext extension: only the demo's tables go.
    QStringList drops;
    // This builder is used only for its list of table names; its size and seed do not matter here.
    const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, 1, TQuarexDemoVariant::Level2});
    for (const TQuarexDemoTable& t : builder.Tables())
        drops << QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(t.Name);
    PgExecute(drops);
}

void PgWriteDemo(const QString& ASchema, TQuarexDemoVariant AVariant, int ASize)
{
    // The schema is emptied first because writing into tables that already exist fails instead of
    // replacing them.
    PgDropDemo(ASchema);
    const TQuarexDemoBuilder builder(TQuarexDemoOptions{1, ASize, AVariant});
    TGeneralDB db;
    db.DBOpen(PgConnection());
    builder.WriteTo(&db, ASchema);
    db.DBClose();
}
