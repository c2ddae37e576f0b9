/*
 * Builds the database test fixtures: a SQLite connection string, an empty database file, a
 * recorder that appends each traced statement of one connection, and TOpenDB, which opens a
 * TGeneralDB on a new file in its temporary folder. The recorder hooks the connection's OnTrace
 * and unhooks it when destroyed. Exec and Rows switch the hook off while they run and then restore
 * it, so statements used to set up or inspect the database do not show in a test's trace.
 */
#include "GeneralDBTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gdbtest {

QString SQLiteConnection(const std::filesystem::path& AFile)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1").arg(QString::fromStdString(AFile.string()));
}

std::filesystem::path NewSQLiteFile(const testsupport::TempDir& ADir, const std::string& AName)
{
    const std::filesystem::path file = ADir.path() / AName;
    // Opening and closing the stream creates the file at zero length.
    std::ofstream(file).close();
    return file;
}

TTraceRecorder::TTraceRecorder(TADOConnection* AConnection) : FConnection(AConnection)
{
    FConnection->OnTrace = [this](const TADOStatementTrace& ATrace) { Traces.append(ATrace); };
}

// Clearing the hook keeps the connection from calling the lambda, which captures this, after the
// recorder is gone.
TTraceRecorder::~TTraceRecorder() { FConnection->OnTrace = nullptr; }

QStringList TTraceRecorder::Texts() const
{
    QStringList result;
    for (const TADOStatementTrace& t : Traces)
        result.append(t.CommandText);
    return result;
}

QStringList TTraceRecorder::Texts(TADOTraceKind AKind) const
{
    QStringList result;
    for (const TADOStatementTrace& t : Traces)
        if (t.Kind == AKind)
            result.append(t.CommandText);
    return result;
}

TOpenDB::TOpenDB() : File(NewSQLiteFile(Dir))
{
    DB.DBOpen(SQLiteConnection(File));
    // The recorder is attached only after DBOpen, so the open's own statements are not recorded.
    Trace = std::make_unique<TTraceRecorder>(DB.ADOConnection());
}

void TOpenDB::Exec(const QString& ASQL)
{
    auto saved = DB.ADOConnection()->OnTrace;
    DB.ADOConnection()->OnTrace = nullptr;
    DB.ADOConnection()->Execute(ASQL);
    DB.ADOConnection()->OnTrace = saved;
}

QStringList TOpenDB::Rows(const QString& ASQL)
{
    auto saved = DB.ADOConnection()->OnTrace;
    DB.ADOConnection()->OnTrace = nullptr;
    TADOQuery query(DB.ADOConnection());
    query.SQL().SetText(ASQL);
    query.Open();
    QStringList rows;
    while (!query.Eof()) {
        QStringList columns;
        for (int i = 0; i < query.FieldCount(); ++i)
            columns.append(query.Fields(i)->IsNull() ? QStringLiteral("<null>") : query.Fields(i)->AsString());
        rows.append(columns.join(QLatin1Char('|')));
        query.Next();
    }
    DB.ADOConnection()->OnTrace = saved;
    return rows;
}

}  // namespace gdbtest
