// TDB_Analyser: the object the window lives with. It owns the geo database
// reader QuarexDB, through which the window does all its work, and beside it
// the analyser store AnalyserDB (a second database, unconnected until a
// caller connects it) with its catalog of tables and its list of configured
// databases. Everything it creates it frees; the reader is not closed first
// (the window closes it before it destroys the analyser).
#pragma once

#include "common/SystemTypes.h"

#include <QString>

class TCA_DatabaseConfig;
class TCollection_BasicObjects;
class TDBA_Strukturen;
class TGeneralDB;
class TQuarexDB;

class TDB_Analyser : public TObject {
public:
    // Creates the catalog (and fills it), the empty list of configured
    // databases, the unconnected store and the reader, in this order.
    TDB_Analyser();
    // Frees the catalog and the configured databases, closes and frees the
    // store, then frees the reader.
    ~TDB_Analyser() override;

    TDB_Analyser(const TDB_Analyser&) = delete;
    TDB_Analyser& operator=(const TDB_Analyser&) = delete;

    // Makes sure the store (connected by the caller) has the tables
    // "_Datenbank" and "Ergebnis" with their columns, and appends the rows of
    // "_Datenbank", ordered by IDENT, to DBConnections (not emptied first).
    void Open();
    // Creates the table ATabName in the store with the layout of the object
    // type table (an existing table keeps its columns), empties it and writes
    // one row per object type the reader holds. The rows are written from
    // copies and keep the object type descriptor; the reader's objects are
    // left untouched.
    void CreateTab4Report(const QString& ATabName);

    TDBA_Strukturen* Strukturen() const { return FStrukturen; }
    TCollection_BasicObjects* DBConnections() const { return FDatabases; }
    // The configuration in use; set by callers, never owned or freed here.
    TCA_DatabaseConfig* DBConnetion() const { return FDBConnect; }
    void SetDBConnetion(TCA_DatabaseConfig* AValue) { FDBConnect = AValue; }

    TGeneralDB* AnalyserDB = nullptr;  // the analyser store, owned
    TQuarexDB* QuarexDB = nullptr;     // the geo database reader, owned

private:
    TDBA_Strukturen* FStrukturen = nullptr;       // catalog of the store's tables, owned
    TCollection_BasicObjects* FDatabases = nullptr;  // configured databases, owned
    TCA_DatabaseConfig* FDBConnect = nullptr;     // current configuration, not owned
};
