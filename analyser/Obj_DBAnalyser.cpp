// TDB_Analyser: creation and teardown of the reader and the analyser store,
// and the two operations on the store.
#include "analyser/Obj_DBAnalyser.h"

#include "analyser/Obj_DatabaseConfig.h"
#include "analyser/Obj_Strukturen.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_TableStructure.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexStrukturen.h"

#include <memory>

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

void TDB_Analyser::Open()
{
    const QString configTable = QStringLiteral("_Datenbank");
    const TDBO_TableStructure* config = FStrukturen->GetTabStr(configTable);
    {
        auto templ = std::make_unique<TCA_DatabaseConfig>(configTable, config->Structure());
        AnalyserDB->TABLE_PrepareTable(configTable, config);
        AnalyserDB->QUERY_Open(configTable, QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
        AnalyserDB->QUERY_LoadCollection(templ.get(), FDatabases);
        AnalyserDB->QUERY_Close();
    }
    const QString resultTable = QStringLiteral("Ergebnis");
    AnalyserDB->TABLE_PrepareTable(resultTable, FStrukturen->GetTabStr(resultTable));
}

void TDB_Analyser::CreateTab4Report(const QString& ATabName)
{
    const TDBO_TableStructure* layout = QuarexDB->Strukturen()->GetTabStr(QStringLiteral("quarex_sys_loctypes"));
    AnalyserDB->TABLE_CreateTable(ATabName, layout);
    AnalyserDB->TABLE_DeleteFrom(ATabName, QString());
    // The identity of an object type is its text descriptor: the rows keep
    // it (a new numeric identity would replace the descriptor by a number).
    // Copies are written so that nothing the insert does reaches the reader.
    const TCollection_BasicObjects* types = QuarexDB->Objekttypen();
    for (int i = 0; i < types->Count(); ++i) {
        std::unique_ptr<TKUO_BasicObj> copy(TKUO_BasicObj::CreateAssign(types->At(i)));
        AnalyserDB->QUERY_InsertObject(ATabName, copy.get(), false);
    }
}
