// TDB_Analyser: creation and teardown of the reader and the analyser store.
#include "analyser/Obj_DBAnalyser.h"

#include "analyser/Obj_DatabaseConfig.h"
#include "analyser/Obj_Strukturen.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/QuarexDB.h"

TDB_Analyser::TDB_Analyser()
{
    FStrukturen = new TDBA_Strukturen();
    FStrukturen->Init();
    FDatabases = new TCollection_BasicObjects(QString());
    AnalyserDB = new TGeneralDB();
    QuarexDB = new TQuarexDB();
}

TDB_Analyser::~TDB_Analyser()
{
    delete FStrukturen;
    FStrukturen = nullptr;
    delete FDatabases;
    FDatabases = nullptr;
    if (AnalyserDB) {
        AnalyserDB->DBClose();
        delete AnalyserDB;
        AnalyserDB = nullptr;
    }
    delete QuarexDB;
    QuarexDB = nullptr;
}
