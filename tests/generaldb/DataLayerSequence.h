// One run of the data layer's table, insert and identity operations, written
// once and run alike on every kind of database (an SQLite file, a copy of an
// Access file, a PostgreSQL schema): tables made from structures with their
// indexes, extended, filled by every insert operation, numbered, changed,
// partly dropped, then read back after closing and reopening. The run hands
// back what a caller can observe, so suites compare it between databases.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace gdbtest {

// Which kind of database a run went to, where they answer differently.
enum class TSequenceDatabase { SQLite, Access, PostgreSQL };

// What the run observed, step by step.
struct TSequenceOutcome {
    bool ExistedBefore = true;          // TABLE_Exist of the new table before it was made
    QStringList ColumnsCreated;         // TABLE_GetFields after the first TABLE_PrepareTable
    QStringList ColumnsPrepared;        // ... after the second one (which extends)
    QStringList ColumnsAltered;         // ... after TABLE_AlterTable and a repeated TABLE_CreateTable
    QStringList IndexChecks;            // "<what>: refused" or "<what>: accepted" for index-guarded inserts
    QStringList TypeChecks;             // the same for values that do not fit their column
    QStringList Identities;             // identities handed out and last identities read, in order
    QStringList Counts;                 // QUERY_CountContent answers, "<value>=<n>"
    QStringList LastNotes;              // FIELD_GetLast's lines
    QStringList Series;                 // the bulk table: count, lowest and highest identity and name; one row's identity
    QStringList ColumnsDropped;         // TABLE_GetFields after TABLE_DropFields
    QStringList SourceColumns;          // the source table's columns after dropping its indexed one
    bool SourceGoneBeforeReopen = false;  // TABLE_Exist false after TABLE_DropTable
    QStringList TablesAfterReopen;      // "<table>=<exists>" after DBClose/DBOpen
    QStringList Types;                  // the data layer's field kind of each column read back, "<column>:<kind>"
    QStringList Rows;                   // every row read back, ordered by identity, values in one text form
    int LastIdentAfterReopen = -1;      // TABLE_GetLastIdent after reopening
    QStringList SeriesAfterReopen;      // the bulk table's rows with long notes, and its last identity

    bool operator==(const TSequenceOutcome&) const = default;
};

void PrintTo(const TSequenceOutcome& AOutcome, std::ostream* AOut);

// The tables the run leaves behind (filled and reopened) and the one it drops.
inline const QString kSequenceTable = QStringLiteral("Messung");
inline const QString kSequenceSeries = QStringLiteral("Serie");
inline const QString kSequenceSource = QStringLiteral("Quelle");

// Runs the sequence on a database that has neither table yet. Failures of the
// layer reach the caller as exceptions (EGeneralDBError). ABeforeStatement
// (when given) runs with every statement's text before the statement reaches
// the database, so it sees what the statements before it left.
TSequenceOutcome RunDataLayerSequence(const QString& AConnection,
                                      const std::function<void(const QString&)>& ABeforeStatement = {});

// What every database must show, with the differences a kind of database has
// by design spelled out (see the .cpp).
TSequenceOutcome ExpectedSequenceOutcome(TSequenceDatabase ADatabase);

}  // namespace gdbtest
