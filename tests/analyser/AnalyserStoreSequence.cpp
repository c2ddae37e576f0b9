/*
 * Runs the analyser store operations on one store and captures what they leave in a TStoreOutcome,
 * which gtest compares with the defaulted == and prints through PrintTo. A first analyser opens
 * the empty store and records its table columns. It then inserts two configurations in reverse
 * ident order, reads the object types of a builder-made SQLite geo database and writes the report
 * twice, closing both connections before its scope ends. A second analyser then reopens the same
 * store and reads back the configurations, the report columns and the report rows.
 * ExpectedStoreOutcome gives the values every kind of store must match.
 */
#include "analyser/AnalyserStoreSequence.h"

#include "analyser/Obj_DBAnalyser.h"
#include "analyser/Obj_DatabaseConfig.h"
#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

namespace analysertest {

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Column names as TABLE_GetFields lists them for ATable, returned as a QStringList for comparison.
QStringList Columns(TGeneralDB& ADB, const QString& ATable)
{
    TStringList list;
    ADB.TABLE_GetFields(ATable, &list);
    return list.ToStringList();
}

}  // namespace

// gtest finds this overload by argument-dependent lookup and uses it to show a failing outcome. It
// prints one labelled line per field, with lists joined by " | ".
void PrintTo(const TStoreOutcome& AOutcome, std::ostream* AOut)
{
    const auto list = [AOut](const char* AName, const QStringList& AList) {
        *AOut << "\n  " << AName << ": {" << AList.join(QStringLiteral(" | ")).toStdString() << '}';
    };
    *AOut << "\n  LoadedAtFirst: " << AOutcome.LoadedAtFirst;
    list("DatenbankColumns", AOutcome.DatenbankColumns);
    list("ErgebnisColumns", AOutcome.ErgebnisColumns);
    list("Loaded", AOutcome.Loaded);
    list("ReportColumns", AOutcome.ReportColumns);
    list("ReportRows", AOutcome.ReportRows);
    *AOut << "\n  ReaderTypes: " << AOutcome.ReaderTypes << '\n';
}

TStoreOutcome RunAnalyserStoreSequence(const QString& AStoreConnection, const QString& AGeoFile)
{
    TStoreOutcome out;
    TQuarexDemoBuilder::CreateSQLiteFile(AGeoFile, TQuarexDemoOptions{1, 20, TQuarexDemoVariant::Level2});
    {
        TDB_Analyser a;
        a.AnalyserDB->DBOpen(AStoreConnection);
        a.Open();
        out.LoadedAtFirst = a.DBConnections()->Count();
        out.DatenbankColumns = Columns(*a.AnalyserDB, S("_Datenbank"));
        out.ErgebnisColumns = Columns(*a.AnalyserDB, S("Ergebnis"));
        // The rows are inserted as 2 and then 1, so the reloaded list shows whether the
        // configurations come back ordered by IDENT.
        a.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO _Datenbank (IDENT, DBConnect, DBName) VALUES (2, 'zwei.mdb', 'Zwei')"));
        a.AnalyserDB->QUERY_ExecSQL(S("INSERT INTO _Datenbank (IDENT, DBConnect, DBName) VALUES (1, 'eins.mdb', 'Eins')"));
        a.QuarexDB->OpenDB(TQuarexDemoBuilder::SQLiteConnection(AGeoFile), QString());
        a.QuarexDB->GetLocTypes();
        out.ReaderTypes = a.QuarexDB->Objekttypen()->Count();
        a.CreateTab4Report(S("Objektarten"));
        a.CreateTab4Report(S("Objektarten"));  // replaces the rows
        a.QuarexDB->DBClose();
        a.AnalyserDB->DBClose();
    }

    // Everything again from the store itself.
    TDB_Analyser b;
    b.AnalyserDB->DBOpen(AStoreConnection);
    b.Open();
    // Each loaded object becomes "ident;DBConnect;SVZTable". An object of another class shows as
    // "not a configuration", so it makes the lists differ instead of being dereferenced.
    for (int i = 0; i < b.DBConnections()->Count(); ++i) {
        auto* config = dynamic_cast<TCA_DatabaseConfig*>(b.DBConnections()->At(i));
        out.Loaded << (config ? S("%1;%2;%3").arg(config->Ident()).arg(config->DBConnect(), config->SVZTable())
                              : S("not a configuration"));
    }
    out.ReportColumns = Columns(*b.AnalyserDB, S("Objektarten"));
    TStringList rows;
    // The rows are ordered by gen_desc, so they can be compared with the fixed, already sorted
    // expectation.
    b.AnalyserDB->FIELD_GetList(S("SELECT gen_desc, gen_name, gen_opt, objcount FROM Objektarten ORDER BY gen_desc"), S(";"), &rows);
    out.ReportRows = rows.ToStringList();
    b.AnalyserDB->DBClose();
    return out;
}

TStoreOutcome ExpectedStoreOutcome(bool APostgreSQL)
{
    TStoreOutcome want;
    want.LoadedAtFirst = 0;
    want.DatenbankColumns = {S("IDENT"), S("DBConnect"), S("SVZTable"), S("DBOwner"), S("DBName")};
    want.ErgebnisColumns = {S("IDENT"), S("Ergebnis"), S("Anzahl")};
    want.Loaded = {S("1;eins.mdb;"), S("2;zwei.mdb;")};
    want.ReportColumns = {S("gen_desc"), S("gen_name"), S("gen_opt"), S("objcount")};
    want.ReportRows = {S("ABDBSEP3;Aufschluß Bohrdatenbank SEP 3;1;20"), S("GWMESS;Grundwassermessstelle;2;5"),
                       S("LEER;Objektart ohne Tabellen;0;0"), S("PEGEL;Pegel;0;6")};
    want.ReaderTypes = 4;
    // For PostgreSQL only the three column-name lists are lowered, so "DBConnect" becomes
    // "dbconnect". The row texts, idents and counts stay as written.
    if (APostgreSQL) {
        for (QStringList* columns : {&want.DatenbankColumns, &want.ErgebnisColumns, &want.ReportColumns})
            for (QString& column : *columns)
                column = column.toLower();
    }
    return want;
}

}  // namespace analysertest
