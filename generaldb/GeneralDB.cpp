/*
 * Wraps one database connection and three queries behind the TGeneralDB calls for table catalogue,
 * schema changes, reads and row writes. DBOpen has to run first: it opens the connection and binds
 * all three queries to it. FQuery carries the results that callers open, read into objects or list
 * views, and walk. FInternQuery does the existence probes, identity reads and object writes, so
 * these can run while a result is open on FQuery; FDetails is only bound to the connection.
 * Statements are built by joining text, and values go into parameters by position, so the order of
 * placeholders must match the order of values.
 */
#include "generaldb/GeneralDB.h"

#include "common/ListViewIntf.h"
#include "common/StringList.h"
#include "common/StringList_Extended.h"
#include "common/String_Extended.h"
#include "objects/COLL_OBJ.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_Property.h"
#include "objects/Obj_TableStructure.h"

#include <memory>

namespace {

// Holds a query for the length of a walk over its result (see TADOQuery::Lock).
class TQueryWalk {
public:
    // Only one walk over a query may run at a time. A second walk, for example one started from an
    // OnDBProgress handler during a load, raises EGeneralDBError before it moves the cursor.
    TQueryWalk(TADOQuery* AQuery, const QString& AAction) : FQuery(AQuery)
    {
        if (FQuery->Locked())
            throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: die Abfrage wird gerade von einem laufenden "
                                                 "Lesevorgang durchlaufen.")
                                      .arg(AAction));
        FQuery->Lock();
    }
    // Unlocking in the destructor frees the query even when the walk ends by an exception.
    ~TQueryWalk() { FQuery->Unlock(); }
    // Copying is deleted because a copy would unlock the same query a second time.
    TQueryWalk(const TQueryWalk&) = delete;
    TQueryWalk& operator=(const TQueryWalk&) = delete;

private:
    // Not owned: the walk only locks and unlocks the query.
    TADOQuery* FQuery;
};

// Upper case of the letters a-z only; every other character stays.
QString UpperAZ(const QString& AText)
{
    // Unlike toUpper, this leaves non-ASCII letters as they are, so "straße" becomes "STRAßE" and
    // "ä" stays "ä".
    QString result = AText;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

// Only fields of these types add to the list view summary in QUERY_GetListview.
bool IsIntegerField(TFieldType AType)
{
    return AType == ftSmallint || AType == ftInteger || AType == ftWord || AType == ftAutoInc;
}

}  // namespace

// Returns APosition as a percentage of ATotal, rounded to the nearest whole number; exact halves
// go to the even neighbour. A zero or negative total gives 0.
int DBProgressPercent(qint64 APosition, qint64 ATotal)
{
    if (ATotal <= 0)
        return 0;
    // In whole numbers, so that exact halves are seen as halves.
    const qint64 scaled = APosition * 100;
    // Example: 3 of 8 gives scaled 300, quotient 37 and rest 4.
    qint64 quotient = scaled / ATotal;
    // For 3 of 8 this is 8, equal to the total, so the value is exactly 37.5; 37 is odd, so the
    // result rises to 38. For 1 of 8 the value is 12.5, and 12 is even, so it stays 12.
    const qint64 twiceRest = (scaled % ATotal) * 2;
    if (twiceRest > ATotal || (twiceRest == ATotal && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

// ---------------------------------------------------------------------------
// Lifecycle and connection

TGeneralDB::TGeneralDB()
    : FConnection(new TADOConnection),
      FConnectionTabListAvailable(false),
      FTableList(nullptr),
      FTableMisses(nullptr),
      FQuery(new TADOQuery),
      FDetails(new TADOQuery),
      FInternQuery(new TADOQuery)
{
    // Both lists start empty. TABLE_Exist fills FTableMisses, and ReloadTableList fills
    // FTableList.
    FTableList = new TStringList;
    FTableMisses = new TStringList;
}

TGeneralDB::~TGeneralDB()
{
    // The queries are deleted before the connection they were bound to.
    delete FDetails;
    delete FQuery;
    delete FConnection;
    delete FInternQuery;
    delete FTableList;
    delete FTableMisses;
}

QString TGeneralDB::Connection() const { return FConnection->ConnectionString(); }

void TGeneralDB::SetConnection(const QString& AValue) { FConnection->SetConnectionString(AValue); }

bool TGeneralDB::Connected() const { return FConnection->Connected(); }

void TGeneralDB::DBOpen(const QString& AConnection)
{
    // The connection is closed before it gets a new string, so that the new one takes effect when
    // it is opened again.
    FConnection->Close();
    // The caches describe the database that was open; another one may be next.
    FTableList->Clear();
    FTableMisses->Clear();
    FConnection->SetConnectionString(AConnection);
    FConnection->Open();
    // Each query is bound again after every open. A query used before the first DBOpen has no
    // connection.
    FQuery->SetConnection(FConnection);
    FDetails->SetConnection(FConnection);
    FInternQuery->SetConnection(FConnection);
    // While this flag is false, TABLE_Exist treats FTableList as incomplete and probes any name it
    // does not find.
    FConnectionTabListAvailable = false;
}

void TGeneralDB::DBClose()
{
    // Emptying the caches keeps TABLE_Exist from answering from a database that is no longer open.
    FConnection->Close();
    FTableList->Clear();
    FTableMisses->Clear();
}

// ---------------------------------------------------------------------------
// Table catalogue

void TGeneralDB::TABLE_GetList(TStrings* AList)
{
    // A null list is ignored. Otherwise the list is replaced by the connection's table names, not
    // added to.
    if (AList == nullptr)
        return;
    AList->Clear();
    QStringList names;
    FConnection->GetTableNames(names, false);
    AList->AddStrings(names);
}

// Looks up the upper-cased name in the cache of known tables and then in the cache of misses, and
// probes the database only when neither has it. Only misses are cached here; a table that is found
// is probed again on the next call, unless ReloadTableList has put it into FTableList.
bool TGeneralDB::TABLE_Exist(const QString& ATabName)
{
    const QString upper = ATabName.toUpper();
    // When the table list is marked complete, a name missing from FTableList counts as absent
    // without a probe.
    if (FConnectionTabListAvailable)
        return FTableList->IndexOf(upper) >= 0;
    // FTableList is checked before the misses, so a table that was reloaded into the list after a
    // create wins over an older miss.
    if (FTableList->IndexOf(upper) >= 0)
        return true;
    if (FTableMisses->IndexOf(upper) >= 0)
        return false;
    // The condition 1=2 selects no row: the statement only succeeds or fails on whether the table
    // exists.
    const QString probe = QStringLiteral("SELECT %1 FROM %2 WHERE 1=2").arg(QStringLiteral(" * "), ATabName);
    // A name that would smuggle in a second statement is an error, not a miss.
    FConnection->CheckSingleStatement(probe);
    // Any std::exception from opening counts as "no such table" and is cached as a miss until the
    // next DBOpen or DBClose.
    try {
        FInternQuery->SQL().Clear();
        FInternQuery->SQL().Add(probe);
        // FInternQuery is used so that a result open on FQuery is left as it is.
        FInternQuery->Open();
        FInternQuery->Close();
        return true;
    } catch (const std::exception&) {
        FTableMisses->Add(upper);
        return false;
    }
}

// Leaves AList empty for a missing table instead of asking the connection for its fields.
void TGeneralDB::TABLE_GetFields(const QString& ATabName, TStrings* AList)
{
    if (AList == nullptr)
        return;
    AList->Clear();
    if (!TABLE_Exist(ATabName))
        return;
    QStringList names;
    FConnection->GetFieldNames(ATabName, names);
    AList->AddStrings(names);
}

// ---------------------------------------------------------------------------
// Statements

int TGeneralDB::QUERY_ExecuteSQL(const QString& ASQLCommand)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(ASQLCommand);
    // Returns the count that ExecSQL reports, narrowed to int; QUERY_ExecSQL below runs the same
    // way and drops it.
    return static_cast<int>(FQuery->ExecSQL());
}

void TGeneralDB::QUERY_ExecSQL(const QString& ASQL)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(ASQL);
    FQuery->ExecSQL();
}

// Builds "SELECT ASelect FROM ATabName [WHERE ...] [ORDER BY ...]"; an empty AWhere or AOrder
// leaves its clause out. The query stays open for QUERY_Fetch, QUERY_LoadCollection or
// QUERY_GetListview.
bool TGeneralDB::QUERY_Open(const QString& ATabName, const QString& ASelect, const QString& AWhere,
                            const QString& AOrder)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("SELECT ") + ASelect);
    FQuery->SQL().Add(QStringLiteral(" FROM ") + ATabName);
    if (!AWhere.isEmpty())
        FQuery->SQL().Add(QStringLiteral(" WHERE ") + AWhere);
    if (!AOrder.isEmpty())
        FQuery->SQL().Add(QStringLiteral(" ORDER BY ") + AOrder);
    FQuery->Open();
    // True only if the result has at least one row.
    return FQuery->RecordCount() > 0;
}

bool TGeneralDB::QUERY_Open(const QString& AStatement)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(AStatement);
    FQuery->Open();
    return FQuery->RecordCount() > 0;
}

void TGeneralDB::QUERY_Close()
{
    // The statement text is cleared as well, so nothing left over is run by a later Open.
    FQuery->SQL().Clear();
    FQuery->Close();
}

// ---------------------------------------------------------------------------
// Value lists

void TGeneralDB::FIELD_GetList(const QString& AStatement, TStrings* AList)
{
    // SetText replaces the whole statement. It runs even with a null list, and FQuery is closed
    // afterwards, so any result that was open on it is gone.
    FQuery->SQL().SetText(AStatement);
    FQuery->Open();
    if (AList != nullptr) {
        AList->Clear();
        FQuery->First();
        while (!FQuery->Eof()) {
            AList->Add(FQuery->Fields(0)->AsString());
            FQuery->Next();
        }
    }
    FQuery->Close();
}

// Each row becomes one line, with its columns joined by ASeperator.
void TGeneralDB::FIELD_GetList(const QString& AStatement, const QString& ASeperator, TStrings* AList)
{
    FQuery->SQL().SetText(AStatement);
    FQuery->Open();
    if (AList != nullptr) {
        AList->Clear();
        FQuery->First();
        while (!FQuery->Eof()) {
            QStringList values;
            for (int i = 0; i < FQuery->FieldCount(); ++i)
                values.append(FQuery->Fields(i)->AsString());
            QString line = values.join(ASeperator);
            // A trailing separator from an empty last column is cut off: for the values "a", "b",
            // "" and ";" the line is "a;b" and not "a;b;".
            if (!ASeperator.isEmpty() && line.endsWith(ASeperator))
                line.chop(1);
            AList->Add(line);
            FQuery->Next();
        }
    }
    FQuery->Close();
}

// Fills AList with the column values of one row. With several rows and a field name given, this is
// the first row, from the current position on, whose AField text equals ASearch. With a single
// row, that row is used without any search.
void TGeneralDB::FIELD_GetValues(const QString& AStatement, TStrings* AList, const QString& AField,
                                 const QString& ASearch)
{
    FQuery->SQL().SetText(AStatement);
    FQuery->Open();
    if (AList != nullptr) {
        AList->Clear();
        if (FQuery->RecordCount() > 1 && !AField.isEmpty()) {
            QString text = FQuery->FieldByName(AField)->AsString();
            // The search compares text exactly, after AsString conversion.
            while (text != ASearch && !FQuery->Eof()) {
                FQuery->Next();
                text = FQuery->FieldByName(AField)->AsString();
            }
        }
        // An empty result has no row whose values could be listed.
        if (FQuery->RecordCount() > 0)
            for (int i = 0; i < FQuery->FieldCount(); ++i)
                AList->Add(FQuery->Fields(i)->AsString());
    }
    FQuery->Close();
}

// ---------------------------------------------------------------------------
// Result rows into data objects

void TGeneralDB::QUERY_Fetch(TKUO_BasicObj* ABasicObj)
{
    // Copies the current row into the object. Properties whose Desc names no result column keep
    // their value, and the cursor does not move.
    TKUO_Properties* properties = ABasicObj->Properties();
    for (int i = 0; i < properties->Count(); ++i) {
        TKUO_Property* property = properties->At(i);
        TField* field = FQuery->FindField(property->Desc);
        if (field == nullptr)
            continue;
        properties->SetProperty(property->Desc, field->Value());
        // The property marked as name field also sets the object's Name, as text.
        if (property->IsNameField())
            ABasicObj->Name = field->AsString();
    }
}

// Makes one copy of ABasicObj for each row, fills it from the row and inserts it into the
// collection. It starts at the current row without rewinding, and it reads the row count before
// the walk.
void TGeneralDB::QUERY_LoadCollection(TKUO_BasicObj* ABasicObj, TColl* ABasicObjectCollection)
{
    const int n = FQuery->RecordCount();
    TQueryWalk walk(FQuery, QStringLiteral("Das Laden der Objekte"));
    for (int i = 0; i < n; ++i) {
        // If QUERY_Fetch throws, the unique_ptr frees the copy that was not yet inserted.
        std::unique_ptr<TKUO_BasicObj> object(TKUO_BasicObj::CreateAssign(ABasicObj));
        QUERY_Fetch(object.get());
        // The collection owns the object from here on.
        ABasicObjectCollection->Insert(object.release());
        FQuery->Next();
        // The progress is for the rows done before this one: with 4 rows it reports 0, 25, 50 and
        // 75.
        FireProgress(DBProgressPercent(i, n));
    }
}

void TGeneralDB::FireProgress(int AProgress)
{
    if (!OnDBProgress)
        return;
    // The handler may set cancel, but its value is not read.
    bool cancel = false;  // a load cannot be cancelled
    OnDBProgress(this, AProgress, cancel);
}

// ---------------------------------------------------------------------------
// Schema changes

QString TGeneralDB::ColumnTypeText(QChar AType, int ASize, int ADecimals)
{
    switch (AType.unicode()) {
    case 'B':
        return QStringLiteral("IMAGE");
    case 'C':
        return QStringLiteral("VARCHAR(") + QString::number(ASize) + QStringLiteral(")");
    case 'D':
        return QStringLiteral("DATE");
    case 'M':
        return QStringLiteral("MEMO");
    // Examples for N: decimals 2 gives FLOAT, size 4 gives SMALLINT, size 8 gives INTEGER, and
    // size 12 gives FLOAT.
    case 'N':
        if (ADecimals != 0)
            return QStringLiteral("FLOAT");
        if (ASize <= 4)
            return QStringLiteral("SMALLINT");
        if (ASize <= 10)
            return QStringLiteral("INTEGER");
        return QStringLiteral("FLOAT");
    case 'S':
        return QStringLiteral("DATETIME");
    default:
        return QStringLiteral("UNKNOWN FIELDTYPE");
    }
}

QString TGeneralDB::IndexName(int AFieldPosition, const QString& ATabName)
{
    // The field position is counted from 0, and the suffix from 1: the third field of ART gives
    // ART_I3.
    return ATabName + QStringLiteral("_I") + QString::number(AFieldPosition + 1);
}

void TGeneralDB::ReloadTableList()
{
    // Refreshes the table cache after schema changes, or empties it when there is no connection.
    if (FConnection->Connected())
        TABLE_GetList(FTableList);
    else
        FTableList->Clear();
}

void TGeneralDB::ExecuteDirectQuietly(const QString& ASQL)
{
    // Every std::exception is swallowed. Callers learn of a failed create or drop only through a
    // later TABLE_Exist.
    try {
        FConnection->Execute(ASQL);
    } catch (const std::exception&) {
        // this operation reports no error
    }
}

void TGeneralDB::TABLE_CreateTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure)
{
    const TDBO_TableStructureEntries* fields = ATableStructure->Structure();
    // Builds "CREATE TABLE T (A VARCHAR(10), B DATE)", with the columns in structure order.
    QString sql = QStringLiteral("CREATE TABLE ") + ATabName + QStringLiteral(" (");
    for (int i = 0; i < fields->Count(); ++i) {
        const TDBO_TableStructureField* field = fields->At(i);
        sql += field->FldName + QLatin1Char(' ') + ColumnTypeText(field->FldType, field->FldUnits1, field->FldUnits2);
        sql += i + 1 < fields->Count() ? QStringLiteral(", ") : QStringLiteral(")");
    }
    // The table is created first, because the indexes below refer to it.
    ExecuteDirectQuietly(sql);
    // One index for each flagged field, unique where asked, and named after the field's position
    // in the structure.
    for (int i = 0; i < fields->Count(); ++i) {
        const TDBO_TableStructureField* field = fields->At(i);
        if (!field->HasIndex())
            continue;
        ExecuteDirectQuietly(QStringLiteral("CREATE ") +
                             (field->HasUniqueIndex() ? QStringLiteral("UNIQUE ") : QString()) +
                             QStringLiteral("INDEX ") + IndexName(i, ATabName) + QStringLiteral(" ON ") + ATabName +
                             QStringLiteral(" (") + field->FldName + QStringLiteral(")"));
    }
    // Reloading puts the new table into FTableList, so TABLE_Exist finds it without a probe.
    ReloadTableList();
}

// Only adds the columns that the table lacks, compared without regard to case; existing columns
// are never dropped or retyped.
void TGeneralDB::TABLE_AlterTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure)
{
    TStringList existing;
    TABLE_GetFields(ATabName, &existing);
    const QStringList columns = existing.ToStringList();
    const TDBO_TableStructureEntries* fields = ATableStructure->Structure();
    QStringList clauses;
    for (int i = 0; i < fields->Count(); ++i) {
        const TDBO_TableStructureField* field = fields->At(i);
        if (columns.contains(field->FldName, Qt::CaseInsensitive))
            continue;
        // Each clause starts with a blank. For the missing X (N, size 8) and Y (D), the statement
        // reads "ALTER TABLE T ADD COLUMN X INTEGER, Y DATE".
        clauses.append(QLatin1Char(' ') + field->FldName + QLatin1Char(' ') +
                       ColumnTypeText(field->FldType, field->FldUnits1, field->FldUnits2));
    }
    // With nothing to add, no statement is run.
    if (clauses.isEmpty())
        return;
    // Unlike create and drop, this runs unguarded: a failing ALTER reaches the caller.
    FConnection->Execute(QStringLiteral("ALTER TABLE ") + ATabName + QLatin1Char(' ') + QStringLiteral("ADD COLUMN") +
                         clauses.join(QLatin1Char(',')));
}

void TGeneralDB::TABLE_DropTable(const QString& ATabName)
{
    // The drop is tried only for a table that exists. The table list is reloaded either way.
    if (TABLE_Exist(ATabName))
        ExecuteDirectQuietly(QStringLiteral("DROP TABLE ") + ATabName);
    ReloadTableList();
}

void TGeneralDB::TABLE_DropFields(const QString& ATabName, const TStrings* AFieldList)
{
    try {
        // For the fields A and B this gives "ALTER TABLE T DROP COLUMN A,B". Every error is
        // swallowed, including one from an empty or null list.
        QString sql = QStringLiteral("ALTER TABLE ") + ATabName + QLatin1Char(' ') + QStringLiteral("DROP COLUMN");
        for (int i = 0; AFieldList != nullptr && i < AFieldList->Count(); ++i)
            sql += (i == 0 ? QStringLiteral(" ") : QStringLiteral(",")) + AFieldList->Strings(i);
        FConnection->Execute(sql);
    } catch (const std::exception&) {
        // this operation reports no error
    }
}

// Makes sure the table exists and has at least the structure's columns: it extends the table if it
// exists and creates it if it does not.
void TGeneralDB::TABLE_PrepareTable(const QString& ATabName, const TDBO_TableStructure* ATableStructure)
{
    if (TABLE_Exist(ATabName))
        TABLE_AlterTable(ATabName, ATableStructure);
    else
        TABLE_CreateTable(ATabName, ATableStructure);
}

// The comparison ignores case for a-z only, using UpperAZ, and returns false for a missing table
// without asking for fields.
bool TGeneralDB::TABLE_FieldExists(const QString& ATabName, const QString& AFieldName)
{
    if (!TABLE_Exist(ATabName))
        return false;
    QStringList names;
    FConnection->GetFieldNames(ATabName, names);
    const QString wanted = UpperAZ(AFieldName);
    for (const QString& name : names)
        if (UpperAZ(name) == wanted)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Row writes

void TGeneralDB::TABLE_DeleteFrom(const QString& ATabName, const QString& AWhere)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("DELETE FROM ") + ATabName);
    // An empty AWhere deletes every row of the table.
    if (!AWhere.isEmpty())
        FQuery->SQL().Add(QStringLiteral(" WHERE ") + AWhere);
    FQuery->ExecSQL();
}

// Returns the highest non-NULL value of AIdentField, or 0 when there is none, so the first new
// identity is 1.
int TGeneralDB::TABLE_GetLastIdent(const QString& ATabName, const QString& AIdentField)
{
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("SELECT ") + AIdentField);
    FInternQuery->SQL().Add(QStringLiteral(" FROM ") + ATabName);
    FInternQuery->SQL().Add(QStringLiteral(" ORDER BY ") + AIdentField + QStringLiteral(" DESC"));
    FInternQuery->Open();
    // Servers that sort NULLs first when descending (PostgreSQL) put rows
    // without an identity before the highest one: they hand out nothing.
    while (!FInternQuery->Eof() && FInternQuery->FieldByName(AIdentField)->IsNull())
        FInternQuery->Next();
    // AsInteger is read only when a non-NULL row was found; at Eof the result is 0.
    const int result = FInternQuery->Eof() ? 0 : FInternQuery->FieldByName(AIdentField)->AsInteger();
    FInternQuery->Close();
    return result;
}

// The first line holds the column names, separated by ";". Every further line is one row,
// separated the same way and inserted with its values as text.
void TGeneralDB::TABLE_InsertCSV(const QString& ATabName, const TStrings* AList)
{
    if (AList == nullptr || AList->Count() == 0)
        return;
    TStringList names;
    SplitText(AList->Strings(0), QStringLiteral(";"), &names);
    // A list with only a header, or with no names in it, inserts nothing beyond building the
    // statement.
    if (names.Count() == 0)
        return;
    QString placeholders;
    for (int j = 0; j < names.Count(); ++j)
        placeholders += (j == 0 ? QStringLiteral(":P") : QStringLiteral(",:P")) + QString::number(j);
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("INSERT INTO ") + ATabName);
    FQuery->SQL().Add(QStringLiteral("(") + names.ToStringList().join(QLatin1Char(',')) + QStringLiteral(")"));
    FQuery->SQL().Add(QStringLiteral("VALUES (") + placeholders + QStringLiteral(")"));
    TStringList pieces;
    for (int line = 1; line < AList->Count(); ++line) {
        SplitText(AList->Strings(line), QStringLiteral(";"), &pieces);
        // A short line leaves its missing columns NULL, never the previous line's values.
        FQuery->Parameters().ClearValues();
        for (int j = 0; j < pieces.Count(); ++j)
            FQuery->Parameters().Items(j).Value = pieces.Strings(j);
        FQuery->ExecSQL();
    }
}

// No column list is written, so the values have to match the table's columns in count and order.
// They are bound as text, one ":?" each.
void TGeneralDB::QUERY_InsertValueList(const QString& ATabName, const TStrings* AValueList)
{
    QStringList marks;
    for (int i = 0; AValueList != nullptr && i < AValueList->Count(); ++i)
        marks.append(QStringLiteral(":?"));
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("INSERT INTO ") + ATabName);
    FInternQuery->SQL().Add(QStringLiteral("VALUES ") + QStringLiteral("(") + marks.join(QLatin1Char(',')) +
                            QStringLiteral(")"));
    // The statement is prepared before binding, so that its parameters exist when they are set by
    // index.
    FInternQuery->Prepare();
    for (int i = 0; i < marks.size(); ++i)
        FInternQuery->Parameters().Items(i).Value = AValueList->Strings(i);
    FInternQuery->ExecSQL();
}

// Each AAdditionals line "name=value" puts name in front of AFields and value, as literal SQL
// text, in front of AValues. With "MANDANT=1", "A,B" and ":A,:B" this gives "(MANDANT,A,B)" and
// "VALUES (1,:A,:B)".
void TGeneralDB::QUERY_InsertQueryConfig(const QString& ATabName, const QString& AFields, const QString& AValues,
                                         const TStrings* AAdditionals, TADOQuery* AQuery)
{
    QString names;
    QString values;
    for (int i = 0; AAdditionals != nullptr && i < AAdditionals->Count(); ++i) {
        const QString line = AAdditionals->Strings(i);
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without "=" gives the whole line as the name and an empty value.
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // The trailing comma after each pair lets AFields and AValues follow right after it.
        names += TrimRightBlanks(name) + QLatin1Char(',');
        values += TrimRightBlanks(value) + QLatin1Char(',');
    }
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("INSERT INTO ") + ATabName);
    FQuery->SQL().Add(QStringLiteral("(") + names + AFields + QStringLiteral(")"));
    FQuery->SQL().Add(QStringLiteral("VALUES ") + QStringLiteral("(") + values + AValues + QStringLiteral(")"));
    FQuery->Prepare();
    // Parameter i takes field i of AQuery's current row, so the parameters in AValues have to
    // follow AQuery's column order.
    for (int i = 0; i < FQuery->Parameters().Count(); ++i)
        FQuery->Parameters().Items(i).Value = AQuery->Fields(i)->Value();
    FQuery->ExecSQL();
}

void TGeneralDB::QUERY_InsertObject(const QString& ATabName, TKUO_BasicObj* ABasicObj, bool AWithNewIdent)
{
    // An object without an identity field is not inserted, and no error is raised.
    const QString identField = ABasicObj->IdentField();
    if (identField.isEmpty())
        return;
    if (AWithNewIdent)
        ABasicObj->SetPropertyByName(identField, QString::number(TABLE_GetLastIdent(ATabName, identField) + 1));
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("INSERT INTO ") + ATabName);
    FInternQuery->SQL().Add(QStringLiteral("(") + ABasicObj->SQLFields() + QStringLiteral(")"));
    FInternQuery->SQL().Add(QStringLiteral("VALUES "));
    FInternQuery->SQL().Add(QStringLiteral("(") + ABasicObj->SQLPlaceHolders() + QStringLiteral(")"));
    FInternQuery->Prepare();
    // Parameter i takes property i, so the placeholders from SQLPlaceHolders have to be in
    // property order.
    for (int i = 0; i < FInternQuery->Parameters().Count(); ++i)
        FInternQuery->Parameters().Items(i).Value = ABasicObj->Properties()->GetValueVariant(i);
    FInternQuery->ExecSQL();
}

void TGeneralDB::QUERY_InsertObjectCollection(const QString& ATabName,
                                              const TCollection_BasicObjects* ABasicObjectCollection)
{
    // Each object is inserted before the next one reads the highest identity, so the objects get
    // consecutive numbers: 42, 43 and so on.
    for (int i = 0; i < ABasicObjectCollection->Count(); ++i)
        QUERY_InsertObject(ATabName, ABasicObjectCollection->At(i), true);
}

// Each line "name=value" becomes "name=:?", and parameter i gets the value of line i as text.
void TGeneralDB::QUERY_UpdateValueList(const QString& ATabName, const TStrings* AValueList, const QString& AWhere)
{
    QStringList assignments;
    for (int i = 0; AValueList != nullptr && i < AValueList->Count(); ++i)
        assignments.append(AValueList->Names(i) + QStringLiteral("=:?"));
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("UPDATE ") + ATabName + QStringLiteral(" SET "));
    FInternQuery->SQL().Add(assignments.join(QLatin1Char(',')));
    FInternQuery->SQL().Add(QStringLiteral(" WHERE ") + AWhere);
    FInternQuery->Prepare();
    for (int i = 0; i < assignments.size(); ++i)
        FInternQuery->Parameters().Items(i).Value = AValueList->ValueFromIndex(i);
    FInternQuery->ExecSQL();
}

void TGeneralDB::QUERY_UpdateValueList(const QString& ATabName, const QString& AValues, const QString& AWhere)
{
    TStringList lines;
    // SetText splits AValues into one "name=value" entry per line.
    lines.SetText(AValues);
    QUERY_UpdateValueList(ATabName, &lines, AWhere);
}

void TGeneralDB::QUERY_UpdateField(const QString& ATabName, const QString& AUpdateField, const QString& AUpdateValue,
                                   const QString& AWhereField, const QString& AWhereValue)
{
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("UPDATE ") + ATabName + QStringLiteral(" SET "));
    // The first ":?" is the new value and the second is the WHERE value; they are bound in that
    // order below.
    FInternQuery->SQL().Add(AUpdateField + QStringLiteral("=") + QStringLiteral(":?"));
    FInternQuery->SQL().Add(QStringLiteral(" WHERE ") + AWhereField + QStringLiteral("=") + QStringLiteral(":?"));
    FInternQuery->Parameters().Items(0).Value = AUpdateValue;
    FInternQuery->Parameters().Items(1).Value = AWhereValue;
    FInternQuery->ExecSQL();
}

void TGeneralDB::FIELD_Update(const QString& ATabName, const QString& AFieldName, const QString& AWhere,
                              const QString& AValue)
{
    FQuery->SQL().Clear();
    // The single parameter :1 is set by position 0; AWhere is inserted as SQL text.
    FQuery->SQL().Add(QStringLiteral("UPDATE ") + ATabName + QStringLiteral(" SET ") + AFieldName +
                      QStringLiteral("=:1 WHERE ") + AWhere);
    FQuery->Parameters().Items(0).Value = AValue;
    FQuery->ExecSQL();
}

void TGeneralDB::QUERY_SaveObject(const QString& ATabName, const TKUO_BasicObj* ABasicObj)
{
    // An object that gives no WHERE clause is not saved.
    const QString where = ABasicObj->SQLWhere();
    if (where.isEmpty())
        return;
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("UPDATE ") + ATabName + QStringLiteral(" SET "));
    FInternQuery->SQL().Add(ABasicObj->SQLSet());
    FInternQuery->SQL().Add(QStringLiteral(" WHERE ") + where);
    FInternQuery->Prepare();
    // Parameters are filled by position from the properties, so every placeholder in SQLSet and
    // SQLWhere has to line up with the property at the same index.
    for (int i = 0; i < FInternQuery->Parameters().Count(); ++i)
        FInternQuery->Parameters().Items(i).Value = ABasicObj->Properties()->GetValueVariant(i);
    FInternQuery->ExecSQL();
}

void TGeneralDB::QUERY_DeleteObject(const QString& ATabName, const TKUO_BasicObj* ABasicObj)
{
    // An object that gives no WHERE clause is not deleted.
    const QString where = ABasicObj->SQLWhere();
    if (where.isEmpty())
        return;
    FInternQuery->SQL().Clear();
    FInternQuery->SQL().Add(QStringLiteral("DELETE FROM ") + ATabName);
    FInternQuery->SQL().Add(QStringLiteral(" WHERE ") + where);
    FInternQuery->ExecSQL();
}

// Counts the rows where AWhereField equals AWhereValue, using the record count of a full select;
// the value is bound as a parameter.
int TGeneralDB::QUERY_CountContent(const QString& ATabName, const QString& AWhereField, const QString& AWhereValue)
{
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("SELECT * "));
    FQuery->SQL().Add(QStringLiteral(" FROM ") + ATabName);
    FQuery->SQL().Add(QStringLiteral(" WHERE ") + AWhereField + QStringLiteral("=") + QStringLiteral(":?"));
    FQuery->Parameters().Items(0).Value = AWhereValue;
    int result = 0;
    try {
        FQuery->Open();
        result = FQuery->RecordCount();
    } catch (...) {
        FQuery->Close();
        throw;
    }
    FQuery->Close();
    return result;
}

// Puts the AFieldName value of the row with the highest identity into AList. SetText splits a
// value with line breaks into several lines. FQuery is left open on that row.
void TGeneralDB::FIELD_GetLast(const QString& ATabName, const QString& AIdentField, const QString& AFieldName,
                               TStrings* AList)
{
    if (AList != nullptr)
        AList->Clear();
    const int ident = TABLE_GetLastIdent(ATabName, AIdentField);
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("SELECT ") + AFieldName);
    FQuery->SQL().Add(QStringLiteral(" FROM ") + ATabName);
    FQuery->SQL().Add(QStringLiteral(" WHERE ") + AIdentField + QStringLiteral("=") + QString::number(ident));
    FQuery->Open();
    if (FQuery->RecordCount() > 0 && AList != nullptr)
        AList->SetText(FQuery->FieldByName(AFieldName)->AsString());
}

// Fills the list view from FQuery's rows, from the current row on. Each column is matched to the
// result field named by its caption: column 0 sets the item caption, and the others add sub items.
// ASummary adds up the values of column ASummaryIndex when its field is an integer type; for the
// values 3, 4 and 5 it returns 12.
void TGeneralDB::QUERY_GetListview(TListViewIntf* AListView, int ASummaryIndex, int& ASummary)
{
    ASummary = 0;
    // BeginUpdate is always paired with EndUpdate, also when an exception leaves the loop.
    AListView->BeginUpdate();
    try {
        AListView->Clear();
        const int n = FQuery->RecordCount();
        TQueryWalk walk(FQuery, QStringLiteral("Das Füllen der Liste"));
        for (int row = 0; row < n; ++row) {
            const int item = AListView->AddItem();
            for (int c = 0; c < AListView->ColumnCount(); ++c) {
                const QString caption = AListView->ColumnCaption(c);
                // A column with an empty caption adds no sub item, so later values move one column
                // to the left. A field that cannot be found does the same.
                if (caption.isEmpty())
                    continue;
                try {
                    TField* field = FQuery->FieldByName(caption);
                    if (c == 0)
                        AListView->SetItemCaption(item, field->AsString());
                    else
                        AListView->AddSubItem(item, field->AsString());
                    if (c == ASummaryIndex && IsIntegerField(field->DataType()))
                        ASummary += field->AsInteger();
                } catch (const std::exception&) {
                    // a column whose field is missing (or does not read) is skipped
                }
            }
            // The progress is reported before the cursor moves: with 4 rows it reports 0, 25, 50
            // and 75.
            FireProgress(DBProgressPercent(row, n));
            FQuery->Next();
        }
    } catch (...) {
        AListView->EndUpdate();
        throw;
    }
    AListView->EndUpdate();
}

void TGeneralDB::FIELD_Insert(const QString& ATabName, const QString& AFieldName, const QString& AIdentField,
                              TStrings* AList)
{
    TABLE_GetLastIdent(ATabName, AIdentField);  // read and, as ever, not used
    FQuery->SQL().Clear();
    FQuery->SQL().Add(QStringLiteral("INSERT INTO ") + ATabName);
}
