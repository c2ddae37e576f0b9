// TQuarexDB: the handle on one opened Quarex geo database. A TGeneralDB (it
// owns the connection and its queries) that also owns the catalog of the
// system tables and the lists of projects, data types and object types read
// from the database, with the tables and fields below each object type in
// their sub-collections. It keeps references to the lists that are current
// further down (tables of one type, fields of one table, values of one field);
// they always point into objects it owns and are cleared when those go.
// Statements are built from fixed templates: table names behind the schema
// prefix, values between apostrophes with their apostrophes doubled. Errors
// of the access layer are not caught. User-interface thread only.
#pragma once

#include "generaldb/GeneralDB.h"

#include <QString>

#include <functional>

class TCollection_BasicObjects;
class TQX_Strukturen;
class TQX_TabellenStruktur;
class TStrings;

// What a measurement progress report is about.
enum TQXActionType {
    qxa_MesFieldInhalt = 0,  // one grouped value of a measurement field
    qxa_MesFieldCount = 1,   // one counted measurement field
};

// Progress of the measurement readers: sender, progress 0..100, what is being
// done, two message texts and the process-wide cancel flag.
using TQuarexDB_Progress2Messages =
    std::function<void(TObject* Sender, int DBProgress, TQXActionType DBActionType, const QString& Message1,
                       const QString& Message2, bool& GlobalCancel)>;

class TQuarexDB : public TGeneralDB {
public:
    // Connection closed, schema empty, no project filter, lists empty,
    // catalog filled.
    TQuarexDB();
    ~TQuarexDB() override;

    TQuarexDB(const TQuarexDB&) = delete;
    TQuarexDB& operator=(const TQuarexDB&) = delete;

    // Reset, DBOpen(AConnection), Schema := ASchema, then reads the projects.
    // A database without the Quarex catalogue ("locprmgr",
    // "quarex_sys_loctypes"; without a schema) raises EGeneralDBError saying
    // "... ist keine Quarex-Datenbank" instead of the engine's "no such table".
    void OpenDB(const QString& AConnection, const QString& ASchema);
    // The Quarex catalogue tables ("locprmgr", "quarex_sys_loctypes") the open
    // database lacks; empty when it has both, when it has a schema, or when
    // its table list cannot be read (the engine's own error then stands).
    QStringList MissingCatalogueTables();
    // Empties the object type, data type and project lists (freeing the
    // objects with everything below them); the current references go.
    void Reset();
    // Empties the table list of every object type; the current field and
    // value references go, the current table reference stays.
    void ResetObjTypes();
    // Empties the data type list.
    void ResetDatTypes();
    // Reads the object types with their object counts when the list is empty.
    void GetLocTypes();

    // Makes the tables of the object type ALocType (found without regard to
    // case) the current table list, reading them with their row counts when
    // the list is empty. An unknown type changes nothing.
    void GetLocTables(const QString& ALocType, bool ALoctypeRelated);
    // Makes the fields of the table ATabName of the current table list the
    // current field list and reads them anew, ordered by ASortField.
    void GetLocFelder(const QString& ATabName, const QString& ASortField, bool ASortDesc);
    // Counts, per field of the table ATabName, the rows that hold a value.
    void GetLocFelderCount(const QString& ATabName, const QString& ALocType, bool ALoctypeRelated);

    // ---- field contents ----
    // Makes the values of the field AFieldName (of the current field list,
    // found without regard to case) the current value list and, when it is
    // empty, reads the distinct values with their row counts in the order
    // ASort chooses (0 value, 1 value desc, 2 count, 3 count desc, other: as
    // the database gives them). Adds 1 to KlarCount per value holding an
    // apostrophe and 1 to DblCount per value in more than one row. Stops,
    // with an empty list and the flag reset, when GlobalCancel gets set.
    void GetLocFieldInhalt(int ASort, const QString& ATabName, const QString& AFieldName, int& KlarCount,
                           int& DblCount, const QString& ALoctype, bool ALoctypeRelated);
    // Sets AFieldName to ANewValue in every row of the object table ATabName
    // where it equals AOldValue (compared as text). Cached lists stay.
    void FieldUpdate(const QString& ATabName, const QString& AFieldName, const QString& AOldValue,
                     const QString& ANewValue);

    // ---- measurement data ----
    // Reads the data types anew, each with its measurement fields and the
    // number of its registered measurements.
    void GetDatTypes();
    // Reports, per measurement field of the data type ADatTyp, a line
    // "long name|column|unit[|count in tab01][|count in the value table]|type|parameter"
    // through OnQuarexDBProgress. An unknown data type does nothing.
    void GetMesswertBelegung(const QString& ADatTyp);
    // Groups the values of one measurement field (AFieldName is
    // "column|type code|parameter"), from the value tables (AIsLDM) or the
    // tab01 table, reports "value|count" per group and returns the statement
    // text, each line followed by CR LF.
    QString GetMesFieldInhalt(int ASort, const QString& ADatTypDesc, const QString& AFieldName, bool AIsLDM);

    // ---- record maintenance ----
    // Lists (columns 1, 3, 4, 5, 6 joined by ";") the rows of the table
    // ATabName whose seventh and later columns are all empty; returns their number.
    int GetEmptyRecords(const QString& ATabName, TStrings* AList);
    // Lists the keys of the rows of quarex_loc_<ATabName> without quarexguid
    // ("prj_id|locid" for type 1, "invid" for 8 and 9, "prj_id|locid|recid"
    // for 3 to 7, 16, 18, 19); returns their number. Other types list nothing
    // and send no statement.
    int GetEmptyGuids(const QString& ATabName, int ATyp, TStrings* AList);
    // Gives the rows named by each key line of AList (as GetEmptyGuids makes
    // them for ATyp) a new GUID of their own in quarexguid. A key part that is
    // no integer raises EConvertError; a type without key columns raises
    // EGeneralDBError unless AList is empty; nothing is sent for either.
    void FillEmptyGuids(const QString& ATabName, int ATyp, TStrings* AList);
    // prj_id and locid of the first row of ATabName (no schema prefix)
    // meeting AWhere; both empty when no row does.
    void GetIds(const QString& ATabName, const QString& AWhere, QString& APrjid, QString& Alocid);
    // The highest object number of the project in the register plus 1 (1 for none).
    int GetFreeLocid(const QString& APrjid);
    // APrjid, ALocid with at least four digits, then "G1L000".
    QString GetInvid(const QString& APrjid, int ALocid) const;

    // The schema prefix: empty, or the schema name followed by one ".".
    const QString& Schema() const { return FSchema; }
    void SetSchema(const QString& AValue);
    // The project filter ("prj_id"); empty for none. Changing it re-reads nothing.
    const QString& Projekt() const { return FProjekt; }
    void SetProjekt(const QString& AValue) { FProjekt = AValue; }

    TQX_Strukturen* Strukturen() const { return FStrukturen; }
    TCollection_BasicObjects* Projekte() const { return FProjects; }
    TCollection_BasicObjects* Datentypen() const { return FDataTypes; }
    TCollection_BasicObjects* Objekttypen() const { return FObjectTypes; }
    TCollection_BasicObjects* ObjektTabellen() const { return FObjectTables; }
    TCollection_BasicObjects* ObjektFelder() const { return FObjectFields; }
    TCollection_BasicObjects* FieldContent() const { return FFieldContent; }

    // Progress of the measurement readers, or none.
    TQuarexDB_Progress2Messages OnQuarexDBProgress;

private:
    QString SchemaTable(const QString& AName) const;
    // Raises the "keine Quarex-Datenbank" error when a catalogue table is missing.
    void CheckQuarexCatalogue();
    // "prj_id='<project>'" (apostrophes doubled), or empty without a filter.
    QString ProjectCondition() const;
    void LoadProjects();
    void LoadLocTypes();
    void LoadLocTables(const QString& ALocType, bool ALoctypeRelated);
    void LoadLocFelder(const QString& ATabName, int ATabTyp, const QString& ASortField, bool ASortDesc);
    void CountLocFelder(const QString& ATabName, int ATabTyp, bool ALoctypeRelated, const QString& ALocType);
    // The table of the current table list whose "tab_desc" equals ATabName
    // without regard to case, or null.
    TQX_TabellenStruktur* FindTable(const QString& ATabName) const;
    // Clears the current value reference when it lies in AFields.
    void ForgetFieldContentIn(TCollection_BasicObjects* AFields);
    void RaiseProgress(int APosition, int ATotal);
    void LoadLocFieldInhalt(int ASort, const QString& ATabName, bool ALoctypeRelated, const QString& ALoctype,
                            int& DblCount, int& KlarCount, const QString& AFieldName);
    // " INVID like '<project>%'" (apostrophes doubled), or empty without a filter.
    QString MesProjectFilter() const;
    // Whether quarex_mes_<ADatTyp>tab01 and quarex_mes_<ADatTyp>val01 exist.
    void MesTablesExist(const QString& ADatTyp, bool& ATab01Exists, bool& AVal01Exists);
    // Value table suffix / value column of a type code ("N", "C", "D"); empty for others.
    static QString MesValSuffix(const QString& AFeldTyp);
    static QString MesValueField(const QString& AFeldTyp);

    QString FSchema;                           // schema prefix, empty or ending in "."
    QString FProjekt;                          // project filter, empty for none
    TQX_Strukturen* FStrukturen = nullptr;     // system table catalog, owned
    TCollection_BasicObjects* FProjects = nullptr;     // TQX_Projekt objects, owned
    TCollection_BasicObjects* FDataTypes = nullptr;    // TQX_Datentyp objects, owned
    TCollection_BasicObjects* FObjectTypes = nullptr;  // TQX_Objekttyp objects, owned
    TCollection_BasicObjects* FObjectTables = nullptr;  // tables of the current type; not owned
    TCollection_BasicObjects* FObjectFields = nullptr;  // fields of the current table; not owned
    TCollection_BasicObjects* FFieldContent = nullptr;  // values of the current field; not owned
};
