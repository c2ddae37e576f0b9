// TGeneralDB: the generic access object for one SQL database. It owns one
// connection of our ADO-like layer, the main query (every QUERY_ and FIELD_
// read, the result walked by QUERY_Fetch and QUERY_LoadCollection), a second
// query for derived readers (Details) and an internal query (existence probe,
// identities, parameterised writes), plus the table-name caches. Statements are
// built as text from fixed templates; names and clauses go in unchanged. Every
// error of the layer below propagates as EGeneralDBError, except where an
// operation says it swallows errors. One thread (the user interface's) only.
#pragma once

#include "common/SystemTypes.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/GeneralDBError.h"

#include <QString>

#include <functional>

class TColl;
class TCollection_BasicObjects;
class TDBO_TableStructure;
class TKUO_BasicObj;
class TListViewIntf;
class TStringList;
class TStrings;

// Progress of a long read: sender, progress 0..100, the process-wide cancel flag.
using TGeneralDB_DBProgressEvent = std::function<void(TObject* Sender, int DBProgress, bool& GlobalCancel)>;
// The same with two message texts for the status bar.
using TGeneralDB_DBProgressEvent2Messages =
    std::function<void(TObject* Sender, int DBProgress, const QString& Message1, const QString& Message2,
                       bool& GlobalCancel)>;

// Position over total times 100, rounded to the nearest integer, halves to the
// even neighbour; 0 for an empty total.
int DBProgressPercent(qint64 APosition, qint64 ATotal);

class TGeneralDB : public TObject {
public:
    // Creates the connection, the main, details and internal queries, the table
    // list and the miss list. Not connected.
    TGeneralDB();
    // Frees the details query, the main query, the connection, the internal
    // query and both lists (closing the connection as it goes).
    ~TGeneralDB() override;
    TGeneralDB(const TGeneralDB&) = delete;
    TGeneralDB& operator=(const TGeneralDB&) = delete;

    // ---- connection ----
    // The connection string; setting it does not open the connection.
    QString Connection() const;
    void SetConnection(const QString& AValue);
    bool Connected() const;
    TADOQuery* Query() const { return FQuery; }
    TADOQuery* Details() const { return FDetails; }
    // The connection object itself (statement trace, provider).
    TADOConnection* ADOConnection() const { return FConnection; }

    // Closes, empties both table caches, sets the connection string, opens
    // (an error propagates and leaves the rest undone), binds the queries.
    void DBOpen(const QString& AConnection);
    // Closes the connection and empties both table caches.
    void DBClose();

    // ---- table catalogue ----
    // Empties AList, then fills it with the table names, system tables excluded.
    void TABLE_GetList(TStrings* AList);
    // Whether the table exists: from the table list, the miss list, or a probe
    // statement whose every error means "missing" (remembered until DBClose).
    bool TABLE_Exist(const QString& ATabName);
    // Empties AList; fills it with the table's column names when it exists.
    void TABLE_GetFields(const QString& ATabName, TStrings* AList);

    // ---- statements on the main query ----
    int QUERY_ExecuteSQL(const QString& ASQLCommand);  // rows affected
    void QUERY_ExecSQL(const QString& ASQL);
    // "SELECT " + ASelect / " FROM " + ATabName / [" WHERE " + AWhere] /
    // [" ORDER BY " + AOrder]; true when the result has a row.
    bool QUERY_Open(const QString& ATabName, const QString& ASelect, const QString& AWhere, const QString& AOrder);
    bool QUERY_Open(const QString& AStatement);
    // Empties the main query's statement and closes its result.
    void QUERY_Close();

    // ---- value lists (main query, opened and closed again) ----
    void FIELD_GetList(const QString& AStatement, TStrings* AList);
    void FIELD_GetList(const QString& AStatement, const QString& ASeperator, TStrings* AList);
    void FIELD_GetValues(const QString& AStatement, TStrings* AList, const QString& AField, const QString& ASearch);

    // ---- result rows into data objects ----
    // Copies the main query's current row into the object's properties
    // (columns found by the property's Desc, case-insensitive).
    void QUERY_Fetch(TKUO_BasicObj* ABasicObj);
    // One new object (a copy of the template) per row from the current one,
    // filled and inserted into the collection; progress after every row.
    void QUERY_LoadCollection(TKUO_BasicObj* ABasicObj, TColl* ABasicObjectCollection);

    // ---- schema changes (Access SQL, sent through the connection) ----
    void TABLE_CreateTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure);
    void TABLE_AlterTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure);
    void TABLE_DropTable(const QString& ATabName);
    void TABLE_DropFields(const QString& ATabName, const TStrings* AFieldList);
    void TABLE_PrepareTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure);
    bool TABLE_FieldExists(const QString& ATabName, const QString& AFieldName);

    // ---- row writes ----
    void TABLE_DeleteFrom(const QString& ATabName, const QString& AWhere);
    int TABLE_GetLastIdent(const QString& ATabName, const QString& AIdentField);
    void TABLE_InsertCSV(const QString& ATabName, const TStrings* AList);
    void QUERY_InsertValueList(const QString& ATabName, const TStrings* AValueList);
    void QUERY_InsertQueryConfig(const QString& ATabName, const QString& AFields, const QString& AValues,
                                 const TStrings* AAdditionals, TADOQuery* AQuery);
    void QUERY_InsertObject(const QString& ATabName, TKUO_BasicObj* ABasicObj, bool AWithNewIdent);
    void QUERY_InsertObjectCollection(const QString& ATabName, const TCollection_BasicObjects* ABasicObjectCollection);
    void QUERY_UpdateValueList(const QString& ATabName, const TStrings* AValueList, const QString& AWhere);
    void QUERY_UpdateValueList(const QString& ATabName, const QString& AValues, const QString& AWhere);
    void QUERY_UpdateField(const QString& ATabName, const QString& AUpdateField, const QString& AUpdateValue,
                           const QString& AWhereField, const QString& AWhereValue);
    void FIELD_Update(const QString& ATabName, const QString& AFieldName, const QString& AWhere, const QString& AValue);
    void QUERY_SaveObject(const QString& ATabName, const TKUO_BasicObj* ABasicObj);
    void QUERY_DeleteObject(const QString& ATabName, const TKUO_BasicObj* ABasicObj);
    int QUERY_CountContent(const QString& ATabName, const QString& AWhereField, const QString& AWhereValue);
    void FIELD_GetLast(const QString& ATabName, const QString& AIdentField, const QString& AFieldName, TStrings* AList);
    void QUERY_GetListview(TListViewIntf* AListView, int ASummaryIndex, int& ASummary);
    // Reads the highest identity (unused) and leaves "INSERT INTO " + ATabName
    // as the main query's statement; executes nothing.
    void FIELD_Insert(const QString& ATabName, const QString& AFieldName, const QString& AIdentField, TStrings* AList);

    // ---- events ----
    TGeneralDB_DBProgressEvent OnDBProgress;
    TGeneralDB_DBProgressEvent2Messages OnDBProgress2Messages;

private:
    static QString ColumnTypeText(QChar AType, int ASize, int ADecimals);
    static QString IndexName(int AFieldPosition, const QString& ATabName);
    // Reloads FTableList; on a closed connection it is only emptied.
    void ReloadTableList();
    // Runs a command through the connection and drops any error.
    void ExecuteDirectQuietly(const QString& ASQL);
    void FireProgress(int AProgress);

    TADOConnection* FConnection;          // owned; its connection string is Connection
    bool FConnectionTabListAvailable;     // TABLE_Exist answers from FTableList alone
    TStringList* FTableList;              // table names as the provider lists them
    TStringList* FTableMisses;            // upper-cased names found missing
    TADOQuery* FQuery;                    // the main query
    TADOQuery* FDetails;                  // second query for derived readers
    TADOQuery* FInternQuery;              // probe, identities, parameterised writes
};
