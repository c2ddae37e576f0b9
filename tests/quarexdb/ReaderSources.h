// The databases the reader tests run against: SQLite files made by the demo
// builder (one per variant, built once per test run and copied for each
// test) and the shared Access files through the Access providers. Each
// source prepares a fresh copy in a test's temporary folder and returns the
// connection string, and knows what the reader should find in it.
#pragma once

#include "ReaderExpectations.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class TGeneralDB;
enum class TQuarexDemoVariant;

struct TReaderSource {
    std::string Name;
    std::function<QString(const testsupport::TempDir&)> Prepare;  // copy into the folder; connection string
    std::function<TExpect()> Expect;
};

// Readable QString output in failure messages.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

inline std::ostream& operator<<(std::ostream& AOut, const TReaderSource& ASource) { return AOut << ASource.Name; }

// Every source: the three builder variants and the shared Access files.
std::vector<TReaderSource> ReaderSources();

// Sources a test may change: each Prepare gives a database of its own.
std::vector<TReaderSource> ListedValueSources();

// Only the shared Access files among them.
std::vector<TReaderSource> AccessReaderSources();

// A builder-made SQLite database of the variant (size 60, seed 1), copied
// into ADir; returns its connection string and, in AFile, its path.
QString PrepareDemoSQLite(const testsupport::TempDir& ADir, TQuarexDemoVariant AVariant, QString* AFile = nullptr);

// Copies the shared Access fixture AFile into ADir; returns the connection string
// for the copy (ACE for .accdb, Jet for .mdb).
QString PrepareAccessCopy(const testsupport::TempDir& ADir, const std::string& AFile);
TExpect ExpectDemoSQLite(TQuarexDemoVariant AVariant);

// Collects the command text of every statement the database opens or executes.
void TraceStatements(TGeneralDB& ADB, QStringList& AStatements);
