// The analyser store operations (Open, CreateTab4Report) run once on a store
// given by its connection string, written once for every kind of database
// (an SQLite file, a copy of an Access file, a PostgreSQL schema): both tables
// prepared, configured databases loaded, the object type report written twice
// from a builder-made geo database, then everything read back after reopening.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

namespace analysertest {

struct TStoreOutcome {
    int LoadedAtFirst = -1;          // DBConnections after Open on the empty store
    QStringList DatenbankColumns;    // TABLE_GetFields("_Datenbank")
    QStringList ErgebnisColumns;     // TABLE_GetFields("Ergebnis")
    QStringList Loaded;              // after reopening: "<Ident>;<DBConnect>;<SVZTable>" per loaded object
    QStringList ReportColumns;       // TABLE_GetFields("Objektarten")
    QStringList ReportRows;          // "<gen_desc>;<gen_name>;<gen_opt>;<objcount>", ordered by gen_desc
    int ReaderTypes = -1;            // object types the reader had read

    bool operator==(const TStoreOutcome&) const = default;
};

void PrintTo(const TStoreOutcome& AOutcome, std::ostream* AOut);

// Runs the operations on a store that has none of the analyser's tables; the
// geo database is an SQLite file written into AGeoFile.
TStoreOutcome RunAnalyserStoreSequence(const QString& AStoreConnection, const QString& AGeoFile);

// What every store must show; PostgreSQL folds the column names to lower case.
TStoreOutcome ExpectedStoreOutcome(bool APostgreSQL);

}  // namespace analysertest
