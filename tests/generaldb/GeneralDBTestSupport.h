// Helpers for the database layer's tests: a fresh SQLite file (or an
// in-memory database) behind a TGeneralDB, and a recorder of every statement
// that reaches the engine.
#pragma once

#include "generaldb/GeneralDB.h"
#include "support/TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }
inline void PrintTo(const QStringList& AList, std::ostream* AOut)
{
    *AOut << '{';
    for (qsizetype i = 0; i < AList.size(); ++i)
        *AOut << (i ? ", \"" : "\"") << AList[i].toStdString() << '"';
    *AOut << '}';
}

namespace gdbtest {

// The connection string of a SQLite file.
QString SQLiteConnection(const std::filesystem::path& AFile);
// Creates an empty file that SQLite takes as an empty database; returns its path.
std::filesystem::path NewSQLiteFile(const testsupport::TempDir& ADir, const std::string& AName = "test.sqlite");

// Records the statements of one connection.
class TTraceRecorder {
public:
    explicit TTraceRecorder(TADOConnection* AConnection);
    ~TTraceRecorder();
    void Clear() { Traces.clear(); }
    // Command texts of the recorded statements (optionally of one kind only).
    QStringList Texts() const;
    QStringList Texts(TADOTraceKind AKind) const;
    QList<TADOStatementTrace> Traces;

private:
    TADOConnection* FConnection;
};

// A TGeneralDB opened on a new SQLite file in a temporary folder.
struct TOpenDB {
    TOpenDB();
    // Runs statements without tracing them.
    void Exec(const QString& ASQL);
    // All rows of a statement, each row's columns as texts joined by "|".
    QStringList Rows(const QString& ASQL);

    testsupport::TempDir Dir;
    std::filesystem::path File;
    TGeneralDB DB;
    std::unique_ptr<TTraceRecorder> Trace;
};

}  // namespace gdbtest
