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
    void OpenDB(const QString& AConnection, const QString& ASchema);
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
