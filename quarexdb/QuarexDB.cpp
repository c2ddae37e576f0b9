// TQuarexDB: opening, resetting, projects, object types, their tables and
// fields with counts (see QuarexDB.h).
#include "quarexdb/QuarexDB.h"

#include "generaldb/ADOQuery.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_TableStructure.h"
#include "common/StringList.h"
#include "common/String_Extended.h"
#include "quarexdb/Obj_FeldInhalt.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXDatentyp.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXProjekt.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexNames.h"
#include "quarexdb/QuarexStrukturen.h"

#include "common/DateUtils.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <memory>

namespace {

// name='value' with the apostrophes of the value doubled.
QString Condition(const QString& AName, const QString& AValue)
{
    // The value's apostrophes are doubled so that it stays inside one SQL string literal. For
    // example, Condition("prj_id", "a'b") gives prj_id='a''b'.
    QString v = AValue;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return AName + QStringLiteral("='") + v + QLatin1Char('\'');
}

// A domain template from the catalog entry of its table.
template <class T>
std::unique_ptr<T> MakeTemplate(const TQX_Strukturen* AStrukturen, const QString& ATable)
{
    // GetTabStr returns null for a table without a catalog entry. The template is then built with
    // a null layout instead of failing.
    const TDBO_TableStructure* str = AStrukturen->GetTabStr(ATable);
    return std::make_unique<T>(ATable, str ? str->Structure() : nullptr);
}

// Loads the rows of ATable (main query, all columns) into AList as copies of
// a template made from the catalog entry ALayout; the template goes also on
// failure.
template <class T>
void LoadRows(TGeneralDB* ADB, const TQX_Strukturen* AStrukturen, const QString& ALayout, const QString& ATable,
              const QString& AWhere, const QString& AOrder, TColl* AList)
{
    auto templ = MakeTemplate<T>(AStrukturen, ALayout);
    // ALayout chooses the catalog layout and ATable the row source, and the two can differ.
    // LoadLocTables builds "quarex_sys_loctabty" objects from "quarex_sys_loctabs" rows, and
    // GetDatTypes builds field objects from "quarex_sys_messtrs".
    ADB->QUERY_Open(ATable, QStringLiteral("*"), AWhere, AOrder);
    // AList is not cleared here. Callers either free the list first (GetDatTypes, GetLocFelder) or
    // load only into an empty list (GetLocTypes, GetLocTables).
    ADB->QUERY_LoadCollection(templ.get(), AList);
    ADB->QUERY_Close();
}

// The first column of the open result's first row as an integer; 0 without rows.
int FirstColumnAsInteger(TADOQuery* AQuery)
{
    // This check keeps Fields(0) from being read on an empty result. A grouped count such as
    // "group by loctype" yields no row when nothing matches, and that case reads as 0.
    if (AQuery->RecordCount() == 0)
        return 0;
    AQuery->First();
    return AQuery->Fields(0)->AsInteger();
}

// Runs the function when the scope is left, also through an exception.
template <class F>
class TOnExit {
public:
    explicit TOnExit(F AAction) : FAction(std::move(AAction)) {}
    // The action runs in the destructor, so it also runs on an early return and during stack
    // unwinding. The loader loops use this to close their query however they end.
    ~TOnExit() { FAction(); }
    TOnExit(const TOnExit&) = delete;
    TOnExit& operator=(const TOnExit&) = delete;

private:
    F FAction;
};

// Holds a query while its result is walked and progress handlers run, so a
// handler cannot replace the result under the loop (see TADOQuery::Lock).
class THeldQuery {
public:
    explicit THeldQuery(TADOQuery* AQuery) : FQuery(AQuery) { FQuery->Lock(); }
    ~THeldQuery() { Release(); }
    // Release clears FQuery after unlocking. When the exit action releases explicitly and the
    // destructor releases again later, the query is unlocked only once.
    void Release()
    {
        if (FQuery)
            FQuery->Unlock();
        FQuery = nullptr;
    }
    THeldQuery(const THeldQuery&) = delete;
    THeldQuery& operator=(const THeldQuery&) = delete;

private:
    TADOQuery* FQuery;
};

// The order clause of a value grouping: 0 by value, 1 by value descending,
// 2 by count, 3 by count descending; empty for any other choice.
QString GroupOrder(int ASort, const QString& AColumn)
{
    // The order is built on the grouped column. For example, GroupOrder(3, "quarex_loc_T.f") gives
    // "ORDER BY COUNT(quarex_loc_T.f) DESC". Callers add nothing when the result is empty, so the
    // database's own order applies.
    switch (ASort) {
    case 0:
        return QStringLiteral("ORDER BY %1").arg(AColumn);
    case 1:
        return QStringLiteral("ORDER BY %1 DESC").arg(AColumn);
    case 2:
        return QStringLiteral("ORDER BY COUNT(%1)").arg(AColumn);
    case 3:
        return QStringLiteral("ORDER BY COUNT(%1) DESC").arg(AColumn);
    default:
        return QString();
    }
}

// The key columns of the object table types, as the maintenance operations use them.
enum class TKeyGroup { None, Object, Inventory, Record };

TKeyGroup KeyGroup(int ATyp)
{
    // Only these type numbers have key columns. Any other type maps to None, for which
    // GetEmptyGuids returns 0 and FillEmptyGuids refuses a non-empty list.
    switch (ATyp) {
    case 1:
        return TKeyGroup::Object;
    case 8:
    case 9:
        return TKeyGroup::Inventory;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 16:
    case 18:
    case 19:
        return TKeyGroup::Record;
    default:
        return TKeyGroup::None;
    }
}

// A listed field value in the system's own text forms, whatever the locale:
// dates DD.MM.YYYY, dates with a time of day DD.MM.YYYY hh:mm:ss:zzz, reals
// with "." and no grouping (the shortest text that reads back as the same
// number), everything else as the access layer gives it.
QString ListedText(const TField& AField)
{
    const Variant v = AField.Value();
    // A null value lists as an empty text, before any type is looked at.
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const TDateTime value = AField.AsDateTime();
        int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
        // A date-time whose time of day decodes to exactly 00:00:00.000 lists as a date alone,
        // while any other time keeps its time part. If DecodeDateTime fails, the value gets the
        // date-and-time form.
        if (DecodeDateTime(value, y, m, d, h, n, sec, ms) && h == 0 && n == 0 && sec == 0 && ms == 0)
            return DateToText(value);
        return DateTimeToText(value);
    }
    case QMetaType::Double: {
        char buffer[64];
        // to_chars without a format writes the shortest text that reads back as the same double,
        // always with "."; for example 0.1 gives "0.1". On any error, the access layer's text is
        // used instead.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v.toDouble());
        if (error == std::errc())
            return QString::fromLatin1(buffer, int(end - buffer));
        return AField.AsString();
    }
    default:
        return AField.AsString();
    }
}

// A value text for a field of the catalogue type AType ("D", "S", "N") in
// the form every database of ours compares and stores: dates in the listed
// forms (and DD.MM.YYYY hh:mm[:ss]) become YYYY-MM-DD hh:mm:ss[.zzz], numbers
// get "." before the decimals. Texts of another form stay as they are.
QString StatementValue(const QString& AType, const QString& AValue)
{
    // "D" and "S" fields are both read as dates.
    if (AType == QLatin1String("D") || AType == QLatin1String("S")) {
        // Group 1 is the day, 2 the month and 3 the year; groups 4 to 7 are the optional hour,
        // minute, second and millisecond. Seconds need minutes, and milliseconds need seconds. The
        // milliseconds follow a ':', as in ListedText's form.
        static const QRegularExpression listed(QStringLiteral(
            "^(\\d{2})\\.(\\d{2})\\.(\\d{4})(?: (\\d{2}):(\\d{2})(?::(\\d{2})(?::(\\d{3}))?)?)?$"));
        const QRegularExpressionMatch m = listed.match(AValue.trimmed());
        if (!m.hasMatch())
            return AValue;
        // Missing time groups capture empty texts, which toInt turns into 0, so a bare date gets
        // 00:00:00.000. An impossible day or month makes the date invalid, and the original text
        // is returned.
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
        if (!date.isValid() || !time.isValid())
            return AValue;
        // Milliseconds are written only when they are not zero. For example, a time of
        // hh:mm:ss:250 ends in ".250", and a time with no milliseconds ends at the seconds.
        return QDateTime(date, time).toString(time.msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (AType == QLatin1String("N")) {
        QString number = AValue.trimmed();
        // For example, " 3,5 " becomes "3.5". "1.234,5" becomes "1.234.5", which does not read as
        // a number, so the untouched AValue is returned.
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        number.toDouble(&ok);  // QString::toDouble reads "." whatever the locale
        return ok ? number : AValue;
    }
    return AValue;
}

}  // namespace

TQuarexDB::TQuarexDB()
{
    // The three lists start empty. The loaders fill them and Reset empties them, but they live
    // until the destructor.
    FProjects = new TCollection_BasicObjects(QString());
    FDataTypes = new TCollection_BasicObjects(QString());
    FObjectTypes = new TCollection_BasicObjects(QString());
    FStrukturen = new TQX_Strukturen();
    // The catalog must be initialised before any load, because every row template takes its layout
    // from FStrukturen.
    FStrukturen->Init();
}

TQuarexDB::~TQuarexDB()
{
    // These three point into collections owned by objects inside FObjectTypes (type, table and
    // field). They are only cleared here; the objects' owners delete the collections.
    FObjectTables = nullptr;
    FObjectFields = nullptr;
    FFieldContent = nullptr;
    // Each member is nulled before its list is deleted.
    TCollection_BasicObjects* list = FDataTypes;
    FDataTypes = nullptr;
    delete list;
    list = FObjectTypes;
    FObjectTypes = nullptr;
    delete list;
    list = FProjects;
    FProjects = nullptr;
    delete list;
    TQX_Strukturen* strukturen = FStrukturen;
    FStrukturen = nullptr;
    delete strukturen;
}

void TQuarexDB::RaiseProgress(int APosition, int ATotal)
{
    // Without a handler, no percentage is computed.
    if (OnDBProgress)
        OnDBProgress(this, DBProgressPercent(APosition, ATotal), GlobalCancel);
}

void TQuarexDB::SetSchema(const QString& AValue)
{
    // FSchema holds the schema with a trailing dot so that statements can put it directly in front
    // of a table name. For example, "dbo" gives "dbo." and SchemaTable("locprmgr") gives
    // "dbo.locprmgr"; an empty schema leaves names unqualified.
    FSchema = AValue;
    if (!FSchema.isEmpty())
        FSchema += QLatin1Char('.');
}

QString TQuarexDB::SchemaTable(const QString& AName) const
{
    return FSchema.isEmpty() ? AName : FSchema + AName;
}

QString TQuarexDB::ProjectCondition() const
{
    // An empty project means no project filter. Callers test for the empty text before they add "
    // AND " or " Where ".
    return FProjekt.isEmpty() ? QString() : Condition(QStringLiteral("prj_id"), FProjekt);
}

// ---------------------------------------------------------------------------
// Opening and resetting

void TQuarexDB::OpenDB(const QString& AConnection, const QString& ASchema)
{
    // Reset comes first, so no types, tables or projects from a previously opened database remain.
    Reset();
    DBOpen(AConnection);
    SetSchema(ASchema);
    try {
        LoadProjects();
    } catch (const EGeneralDBError&) {
        CheckQuarexCatalogue();
        throw;
    }
}

QStringList TQuarexDB::MissingCatalogueTables()
{
    // Asked through the connection's table list: no statement, and not the
    // existence cache of TABLE_Exist, which would outlive this database. A
    // schema (a server database) keeps the engine's own error.
    if (!Schema().isEmpty() || !Connected())
        return {};
    QStringList tables;
    try {
        ADOConnection()->GetTableNames(tables, false);
    } catch (const EGeneralDBError&) {
        // If the table list cannot be read, no table is reported missing, so the caller's own
        // error stands.
        return {};
    }
    QStringList missing;
    for (const QString& table : {QStringLiteral("locprmgr"), QStringLiteral("quarex_sys_loctypes")})
        if (!tables.contains(table, Qt::CaseInsensitive))
            missing << table;
    return missing;
}

void TQuarexDB::CheckQuarexCatalogue()
{
    const QStringList missing = MissingCatalogueTables();
    if (missing.isEmpty())
        return;
    const TADOConnectionString params = TADOConnectionString::Parse(Connection());
    // The database is named by "Data Source" in the message, or by "Database" when that is empty.
    QString name = params.Value(QStringLiteral("Data Source"));
    if (name.isEmpty())
        name = params.Value(QStringLiteral("Database"));
    // One missing table gives the singular message. Both missing give the plural, with the names
    // joined by " und ".
    throw EGeneralDBError(missing.size() == 1
                              ? QStringLiteral("Die Datenbank \"%1\" ist keine Quarex-Datenbank: ihr fehlt die "
                                               "Systemtabelle %2.").arg(name, missing[0])
                              : QStringLiteral("Die Datenbank \"%1\" ist keine Quarex-Datenbank: ihr fehlen die "
                                               "Systemtabellen %2.").arg(name, missing.join(QStringLiteral(" und "))));
}

void TQuarexDB::Reset()
{
    // The pointers are cleared before the lists are freed, since they point into objects held by
    // FObjectTypes.
    FObjectTables = nullptr;
    FObjectFields = nullptr;
    FFieldContent = nullptr;
    FObjectTypes->FreeAll();
    FDataTypes->FreeAll();
    FProjects->FreeAll();
}

void TQuarexDB::ResetObjTypes()
{
    // The loaded types and their object counts stay, but every type's table list is emptied.
    // FObjectFields pointed into those tables, so it is cleared; the next GetLocTables reloads
    // because the list is empty.
    FObjectFields = nullptr;
    FFieldContent = nullptr;
    for (int i = 0; i < FObjectTypes->Count(); ++i) {
        auto* type = static_cast<TQX_Objekttyp*>(FObjectTypes->At(i));
        if (TCollection_BasicObjects* tables = type->ObjektTabellen())
            tables->FreeAll();
    }
}

void TQuarexDB::ResetDatTypes() { FDataTypes->FreeAll(); }

void TQuarexDB::LoadProjects()
{
    const QString table = QStringLiteral("locprmgr");
    LoadRows<TQX_Projekt>(this, FStrukturen, table, SchemaTable(table), QString(), QString(), FProjects);
}

// ---------------------------------------------------------------------------
// Object types

void TQuarexDB::GetLocTypes()
{
    // The types load only once. Later calls keep the list and its counts, even after a project
    // change, until Reset.
    if (FObjectTypes->Count() == 0)
        LoadLocTypes();
}

void TQuarexDB::LoadLocTypes()
{
    const QString projectCondition = ProjectCondition();
    const QString table = QStringLiteral("quarex_sys_loctypes");
    LoadRows<TQX_Objekttyp>(this, FStrukturen, table, SchemaTable(table), QString(), QString(), FObjectTypes);
    TADOQuery* details = Details();
    for (int i = 0; i < FObjectTypes->Count(); ++i) {
        auto* type = static_cast<TQX_Objekttyp*>(FObjectTypes->At(i));
        details->SQL().Clear();
        // There is one count per type. With schema "s." and a project, the statement reads "SELECT
        // COUNT(*) FROM s.quarex_loc_locreg WHERE loctype='X'" followed by the line " AND
        // prj_id='P'".
        details->SQL().Add(QStringLiteral("SELECT COUNT(%1) FROM %2%3 WHERE %4")
                               .arg(QStringLiteral("*"), FSchema, QStringLiteral("quarex_loc_locreg"),
                                    Condition(QStringLiteral("loctype"), type->ObjTyp())));
        if (!projectCondition.isEmpty())
            details->SQL().Add(QStringLiteral(" AND ") + projectCondition);
        details->Open();
        type->SetObjCount(FirstColumnAsInteger(details));
        details->Close();
    }
}

// ---------------------------------------------------------------------------
// Tables of an object type

void TQuarexDB::GetLocTables(const QString& ALocType, bool ALoctypeRelated)
{
    // The type is looked up by gen_desc. For an unknown type, FObjectTables keeps whatever it
    // pointed to before.
    auto* type = static_cast<TQX_Objekttyp*>(FObjectTypes->FindByPropertyValue(QStringLiteral("gen_desc"), ALocType));
    if (!type)
        return;
    FObjectTables = type->ObjektTabellen();
    // The tables load only while the type's list is empty, so ALoctypeRelated of later calls has
    // no effect until ResetObjTypes empties the list.
    if (FObjectTables && FObjectTables->Count() == 0)
        LoadLocTables(ALocType, ALoctypeRelated);
}

void TQuarexDB::LoadLocTables(const QString& ALocType, bool ALoctypeRelated)
{
    const QString projectCondition = ProjectCondition();
    LoadRows<TQX_TabellenStruktur>(this, FStrukturen, QStringLiteral("quarex_sys_loctabty"),
                                   SchemaTable(QStringLiteral("quarex_sys_loctabs")),
                                   Condition(QStringLiteral("gen_desc"), ALocType), QString(), FObjectTables);
    for (int i = 0; i < FObjectTables->Count(); ++i) {
        auto* table = static_cast<TQX_TabellenStruktur*>(FObjectTables->At(i));
        // For each table, the statement reads the "quarex_sys_loctabty" row with the same tab_desc
        // and passes it to QUERY_Fetch with the object, before the count loop below reads TabTyp.
        QUERY_Open(SchemaTable(QStringLiteral("quarex_sys_loctabty")), QStringLiteral("*"),
                   Condition(QStringLiteral("tab_desc"), table->TabDesc()), QString());
        QUERY_Fetch(table);
        QUERY_Close();
    }
    TADOQuery* query = Query();
    TQuarexNames names(this, FSchema);
    const int total = FObjectTables->Count();
    for (int i = 0; i < total; ++i) {
        auto* table = static_cast<TQX_TabellenStruktur*>(FObjectTables->At(i));
        // A table of type 33 is stored as "quarex_adc_"; counted per object
        // type it is joined to the register under that same name.
        const QString tableName = names.Table(
            (table->TabTyp() == 33 ? QStringLiteral("quarex_adc_") : QStringLiteral("quarex_loc_")) + table->TabDesc(),
            QStringLiteral("quarex_sys_loctabs"));
        query->SQL().Clear();
        // In the related case the statement becomes "SELECT COUNT(*) FROM s.T INNER JOIN ... where
        // loctype='A' AND quarex_loc_locreg.prj_id='P' group by loctype". When no row matches, the
        // group yields no row and the count is 0.
        query->SQL().Add(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(FSchema, tableName));
        if (ALoctypeRelated) {
            QString join = QStringLiteral("INNER JOIN %1QUAREX_LOC_LOCREG ON (%1%2.LOCID = %1QUAREX_LOC_LOCREG.LOCID) "
                                          "AND (%1%2.PRJ_ID = %1QUAREX_LOC_LOCREG.PRJ_ID) where ")
                               .arg(FSchema, tableName);
            query->SQL().Add(join + Condition(QStringLiteral("loctype"), ALocType));
            if (!projectCondition.isEmpty())
                query->SQL().Add(QStringLiteral(" AND quarex_loc_locreg.") + projectCondition);
            query->SQL().Add(QStringLiteral("group by loctype"));
        } else if (!projectCondition.isEmpty()) {
            query->SQL().Add(QStringLiteral(" Where ") + projectCondition);
        }
        query->Open();
        // Progress is reported with the zero-based index, so the last table reports total-1 of
        // total.
        RaiseProgress(i, total);
        table->SetTabCount(FirstColumnAsInteger(query));
        query->Close();
    }
}

// ---------------------------------------------------------------------------
// Fields of a table

TQX_TabellenStruktur* TQuarexDB::FindTable(const QString& ATabName) const
{
    // FObjectTables is null until GetLocTables has found a type.
    if (!FObjectTables)
        return nullptr;
    return static_cast<TQX_TabellenStruktur*>(FObjectTables->FindByPropertyValue(QStringLiteral("tab_desc"), ATabName));
}

void TQuarexDB::ForgetFieldContentIn(TCollection_BasicObjects* AFields)
{
    if (!FFieldContent || !AFields)
        return;
    for (int i = 0; i < AFields->Count(); ++i)
        if (static_cast<TQX_TabellenFeld*>(AFields->At(i))->FeldInhalt() == FFieldContent) {
            FFieldContent = nullptr;
            return;
        }
}

void TQuarexDB::GetLocFelder(const QString& ATabName, const QString& ASortField, bool ASortDesc)
{
    TQX_TabellenStruktur* table = FindTable(ATabName);
    if (!table)
        return;
    FObjectFields = table->TabellenFelder();
    if (!FObjectFields)
        return;
    ForgetFieldContentIn(FObjectFields);
    // Unlike tables, the fields are freed and reloaded on every call, so a new sort field or
    // direction always takes effect.
    FObjectFields->FreeAll();
    LoadLocFelder(ATabName, table->TabTyp(), ASortField, ASortDesc);
}

void TQuarexDB::LoadLocFelder(const QString& ATabName, int ATabTyp, const QString& ASortField, bool ASortDesc)
{
    const QString direction = ASortDesc ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const QString table = QStringLiteral("quarex_sys_locstrs");
    TQuarexNames::Plain(ASortField, QStringLiteral("der Sortierung"));
    // The sort field goes unquoted into the order text. For example, "field_name" with ASortDesc
    // false gives "field_name ASC".
    LoadRows<TQX_TabellenFeld>(this, FStrukturen, table, SchemaTable(table), Condition(QStringLiteral("tab_desc"), ATabName),
                               ASortField + QLatin1Char(' ') + direction, FObjectFields);
    // For tables of type 33, the first loaded field row is dropped. Which row that is depends on
    // the requested order.
    if (ATabTyp == 33 && FObjectFields->Count() > 0)
        FObjectFields->AtFree(0);
}

void TQuarexDB::GetLocFelderCount(const QString& ATabName, const QString& ALocType, bool ALoctypeRelated)
{
    TQX_TabellenStruktur* table = FindTable(ATabName);
    if (!table)
        return;
    FObjectFields = table->TabellenFelder();
    if (!FObjectFields)
        return;
    // Only counts are set here. They go onto the field objects GetLocFelder last loaded for this
    // table; a table whose fields were never loaded counts nothing.
    CountLocFelder(ATabName, table->TabTyp(), ALoctypeRelated, ALocType);
}

void TQuarexDB::CountLocFelder(const QString& ATabName, int ATabTyp, bool ALoctypeRelated, const QString& ALocType)
{
    const QString projectCondition = ProjectCondition();
    TADOQuery* details = Details();
    TQuarexNames names(this, FSchema);
    const QString source = QStringLiteral("quarex_sys_locstrs");
    const int total = FObjectFields->Count();
    for (int i = 0; i < total; ++i) {
        auto* field = static_cast<TQX_TabellenFeld*>(FObjectFields->At(i));
        const QString name = names.Column(
            (ATabTyp == 33 ? QStringLiteral("quarex_adc_") : QStringLiteral("quarex_loc_")) + ATabName, field->FeldName(),
            source);
        details->SQL().Clear();
        if (ALoctypeRelated) {
            // The table as stored: "QUAREX_ADC_" for type 33, the same in every line.
            const QString t = (ATabTyp == 33 ? QStringLiteral("QUAREX_ADC_") : QStringLiteral("QUAREX_LOC_")) + ATabName;
            // Both the count and the join refer to the table by this upper-case name without
            // FSchema; only the FROM name carries the schema.
            details->SQL().Add(QStringLiteral("SELECT Count(%1.%2) FROM %3%1").arg(t, name, FSchema));
            details->SQL().Add(QStringLiteral("INNER JOIN %1QUAREX_LOC_LOCREG ON (%2.LOCID = QUAREX_LOC_LOCREG.LOCID) "
                                              "AND (%2.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)")
                                   .arg(FSchema, t));
            details->SQL().Add(QStringLiteral("WHERE %1.%2 is not NULL AND ").arg(t, name) +
                               Condition(QStringLiteral("Loctype"), ALocType));
            if (!projectCondition.isEmpty())
                details->SQL().Add(QStringLiteral(" AND quarex_loc_locreg.") + projectCondition);
        } else {
            const QString prefix = ATabTyp == 33 ? QStringLiteral("quarex_adc_") : QStringLiteral("quarex_loc_");
            // For example, "SELECT COUNT(f) FROM s.quarex_loc_T WHERE f IS NOT NULL", followed by
            // " AND prj_id='P'" when a project is set.
            details->SQL().Add(QStringLiteral("SELECT COUNT(%1) FROM %2%3%4 WHERE %1 IS NOT NULL").arg(name, FSchema, prefix, ATabName));
            if (!projectCondition.isEmpty())
                details->SQL().Add(QStringLiteral(" AND ") + projectCondition);
        }
        details->Open();
        field->SetFeldCount(FirstColumnAsInteger(details));
        details->Close();
        details->SQL().Clear();
        // The counts are stored before the progress report, so a handler already sees this field's
        // value.
        RaiseProgress(i, total);
    }
}

// ---------------------------------------------------------------------------
// Field contents

void TQuarexDB::GetLocFieldInhalt(int ASort, const QString& ATabName, const QString& AFieldName, int& KlarCount,
                                  int& DblCount, const QString& ALoctype, bool ALoctypeRelated)
{
    if (!FObjectFields)
        return;
    auto* field =
        static_cast<TQX_TabellenFeld*>(FObjectFields->FindByPropertyValue(QStringLiteral("field_name"), AFieldName));
    if (!field)
        return;
    // The contents load only while the field's list is empty. KlarCount and DblCount are only
    // incremented, never reset, so they stay unchanged for a list that is already loaded.
    FFieldContent = field->FeldInhalt();
    if (FFieldContent && FFieldContent->Count() == 0)
        LoadLocFieldInhalt(ASort, ATabName, ALoctypeRelated, ALoctype, DblCount, KlarCount, AFieldName);
}

void TQuarexDB::LoadLocFieldInhalt(int ASort, const QString& ATabName, bool ALoctypeRelated, const QString& ALoctype,
                                   int& DblCount, int& KlarCount, const QString& AFieldName)
{
    const QString projectCondition = ProjectCondition();
    TQuarexNames(this, FSchema)
        .Column(QStringLiteral("quarex_loc_") + ATabName, AFieldName, QStringLiteral("quarex_sys_locstrs"));
    // The same qualified column is used in SELECT, GROUP BY and ORDER BY, so the order applies to
    // the grouped value. The prefix here is always "quarex_loc_".
    const QString column = QStringLiteral("quarex_loc_%1.%2").arg(ATabName, AFieldName);
    TADOQuery* query = Query();
    query->SQL().Clear();
    // For sort 3 the full statement reads "SELECT quarex_loc_T.f as
    // field_cont,COUNT(quarex_loc_T.f) as contcount FROM s.quarex_loc_T GROUP BY quarex_loc_T.f
    // ORDER BY COUNT(quarex_loc_T.f) DESC". Null values form one group with count 0.
    query->SQL().Add(QStringLiteral("SELECT %1 as field_cont,COUNT(%1) as contcount FROM %2quarex_loc_%3")
                         .arg(column, FSchema, ATabName));
    if (ALoctypeRelated) {
        query->SQL().Add(QStringLiteral("INNER JOIN %1QUAREX_LOC_LOCREG ON (QUAREX_LOC_%2.LOCID = QUAREX_LOC_LOCREG.LOCID) "
                                        "AND (QUAREX_LOC_%2.PRJ_ID = QUAREX_LOC_LOCREG.PRJ_ID)")
                             .arg(FSchema, ATabName));
        query->SQL().Add(QStringLiteral("WHERE ") + Condition(QStringLiteral("Loctype"), ALoctype));
        if (!projectCondition.isEmpty())
            query->SQL().Add(QStringLiteral(" AND quarex_loc_locreg.") + projectCondition);
    } else if (!projectCondition.isEmpty()) {
        query->SQL().Add(QStringLiteral(" Where ") + projectCondition);
    }
    query->SQL().Add(QStringLiteral("GROUP BY ") + column);
    const QString order = GroupOrder(ASort, column);
    if (!order.isEmpty())
        query->SQL().Add(order);

    query->Open();
    // The exit action is declared after held, so it runs first: it unlocks and then closes, on
    // normal end, on the cancel return and on an exception. The later destructor of held finds
    // nothing left to release.
    THeldQuery held(query);
    TOnExit closeQuery([query, &held] {
        held.Release();
        query->Close();
    });
    // The layout is looked up once for all rows and may be null.
    const TDBO_TableStructure* layout = FStrukturen->GetTabStr(QStringLiteral("quarex_met_fieldcontent"));
    const int total = query->RecordCount();
    int processed = 0;
    query->First();
    while (!query->Eof()) {
        const QString value = ListedText(*query->Fields(0));
        const int count = query->Fields(1)->AsInteger();
        // The counts are per distinct value. For example, rows ("a", 3) and ("b'c", 1) raise
        // DblCount once for "a" and KlarCount once for "b'c".
        if (value.contains(QLatin1Char('\'')))
            ++KlarCount;
        if (count > 1)
            ++DblCount;
        auto content = std::make_unique<TQX_FeldInhalt>(QStringLiteral("quarex_met_fieldcontent"),
                                                        layout ? layout->Structure() : nullptr);
        content->SetContent(value);
        content->SetContentCount(count);
        // The list takes ownership only after both setters succeed; until then the unique_ptr
        // frees the object on an exception.
        FFieldContent->Insert(content.release());
        ++processed;
        if (OnDBProgress2Messages)
            OnDBProgress2Messages(this, DBProgressPercent(processed, total),
                                  QStringLiteral("%1 Duplikate gefunden!").arg(DblCount),
                                  QStringLiteral("%1 von %2 Datensätzen verarbeitet. Bisher %3 Klartexte gefunden!")
                                      .arg(processed)
                                      .arg(total)
                                      .arg(KlarCount),
                                  GlobalCancel);
        query->Next();
        // Cancellation is checked after each row. The flag is reset, and the rows loaded so far
        // are freed, so the list is empty and the next call loads it again. The counters keep the
        // increments made so far.
        if (GlobalCancel) {
            GlobalCancel = false;
            FFieldContent->FreeAll();
            return;
        }
    }
}

void TQuarexDB::FieldUpdate(const QString& ATabName, const QString& AFieldName, const QString& AOldValue,
                            const QString& ANewValue)
{
    TQuarexNames(this, FSchema)
        .Column(QStringLiteral("quarex_loc_") + ATabName, AFieldName, QStringLiteral("quarex_sys_locstrs"));
    // Date and number fields of the current field list take the values in the
    // forms GetLocFieldInhalt lists them; each database gets them in its own.
    QString oldValue = AOldValue;
    QString newValue = ANewValue;
    // Values are converted only when the field is in the current field list. Otherwise, and for
    // types other than D, S and N, they go to the statement as given.
    if (FObjectFields) {
        if (auto* field = static_cast<TQX_TabellenFeld*>(
                FObjectFields->FindByPropertyValue(QStringLiteral("field_name"), AFieldName))) {
            oldValue = StatementValue(field->FeldTyp(), AOldValue);
            newValue = StatementValue(field->FeldTyp(), ANewValue);
        }
    }
    // Only the old value is quoted into the row condition. For an "N" field f with old value
    // "3,5", the condition is "f=" followed by QuoteText("3.5").
    FIELD_Update(QStringLiteral("%1quarex_loc_%2").arg(FSchema, ATabName), AFieldName,
                 AFieldName + QLatin1Char('=') + QuoteText(oldValue), newValue);
}

// ---------------------------------------------------------------------------
// Measurement data

QString TQuarexDB::MesProjectFilter() const
{
    // This is a prefix match on INVID with a leading space. For example, project "P1" gives "
    // INVID like 'P1%'".
    if (FProjekt.isEmpty())
        return QString();
    QString project = FProjekt;
    project.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" INVID like '%1%'").arg(project);
}

void TQuarexDB::MesTablesExist(const QString& ADatTyp, bool& ATab01Exists, bool& AVal01Exists)
{
    TQuarexNames::Plain(ADatTyp, QStringLiteral("quarex_sys_dattypes"));
    // For example, data type "XY" checks "quarex_mes_XYtab01" and "quarex_mes_XYval01", each
    // behind the schema.
    ATab01Exists = TABLE_Exist(SchemaTable(QStringLiteral("quarex_mes_%1tab01").arg(ADatTyp)));
    AVal01Exists = TABLE_Exist(SchemaTable(QStringLiteral("quarex_mes_%1val01").arg(ADatTyp)));
}

QString TQuarexDB::MesValSuffix(const QString& AFeldTyp)
{
    // Type N uses "val01", C uses "txt01" and D uses "dat01"; any other type gives an empty
    // suffix. MesValueField maps the same three types to their value column.
    if (AFeldTyp == QLatin1String("N"))
        return QStringLiteral("val01");
    if (AFeldTyp == QLatin1String("C"))
        return QStringLiteral("txt01");
    if (AFeldTyp == QLatin1String("D"))
        return QStringLiteral("dat01");
    return QString();
}

QString TQuarexDB::MesValueField(const QString& AFeldTyp)
{
    if (AFeldTyp == QLatin1String("N"))
        return QStringLiteral("MESVALUE");
    if (AFeldTyp == QLatin1String("C"))
        return QStringLiteral("MESTEXT");
    if (AFeldTyp == QLatin1String("D"))
        return QStringLiteral("MESDATE");
    return QString();
}

void TQuarexDB::GetDatTypes()
{
    // The list is freed on every call, so types and counts are always reread.
    FDataTypes->FreeAll();
    const QString filter = MesProjectFilter();
    const QString table = QStringLiteral("quarex_sys_dattypes");
    LoadRows<TQX_Datentyp>(this, FStrukturen, table, SchemaTable(table), QString(), QString(), FDataTypes);
    TADOQuery* details = Details();
    for (int i = 0; i < FDataTypes->Count(); ++i) {
        auto* type = static_cast<TQX_Datentyp*>(FDataTypes->At(i));
        // Measurement fields share the layout of the object table fields.
        QString pattern = type->DatTyp() + QLatin1Char('%');
        pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (TCollection_BasicObjects* fields = type->Struktur())
            LoadRows<TQX_TabellenFeld>(this, FStrukturen, QStringLiteral("quarex_sys_locstrs"),
                                       SchemaTable(QStringLiteral("quarex_sys_messtrs")),
                                       QStringLiteral("tab_desc LIKE '%1'").arg(pattern), QString(), fields);
        details->SQL().Clear();
        // There is one count of samples per type. The INVID project filter follows with " AND ".
        details->SQL().Add(QStringLiteral("SELECT COUNT(%1) FROM %2%3 WHERE ")
                               .arg(QStringLiteral("smpid"), FSchema, QStringLiteral("quarex_mes_mesreg")) +
                           Condition(QStringLiteral("dat_type"), type->DatTyp()));
        if (!filter.isEmpty())
            details->SQL().Add(QStringLiteral(" AND ") + filter);
        details->Open();
        type->SetMesCount(FirstColumnAsInteger(details));
        details->Close();
    }
}

void TQuarexDB::GetMesswertBelegung(const QString& ADatTyp)
{
    const QString filter = MesProjectFilter();
    auto* type = static_cast<TQX_Datentyp*>(FDataTypes->FindByPropertyValue(QStringLiteral("dat_type"), ADatTyp));
    // For an unknown type, or a type without a field list, no line is reported.
    if (!type || !type->Struktur())
        return;
    bool tab01Exists = false;
    bool val01Exists = false;
    MesTablesExist(ADatTyp, tab01Exists, val01Exists);
    TADOQuery* details = Details();
    // One count on the details query, its result as text.
    auto count = [details, &filter](const QString& AStatement) {
        details->SQL().Clear();
        details->SQL().Add(AStatement);
        if (!filter.isEmpty())
            details->SQL().Add(QStringLiteral(" AND ") + filter);
        details->Open();
        details->First();
        const QString text = details->Fields(0)->AsString();
        details->Close();
        return text;
    };
    TCollection_BasicObjects* fields = type->Struktur();
    TQuarexNames names(this, FSchema);
    const int total = fields->Count();
    for (int i = 0; i < total; ++i) {
        auto* field = static_cast<TQX_TabellenFeld*>(fields->At(i));
        if (tab01Exists)
            names.Column(QStringLiteral("quarex_mes_%1tab01").arg(ADatTyp), field->FeldName(),
                         QStringLiteral("quarex_sys_messtrs"));
        // The line has the form long|name|unit[|tab01 count][|value count]|type|tab_desc. It has
        // five to seven parts, depending on which tables exist.
        QString line = field->FeldLong() + QLatin1Char('|') + field->FeldName() + QLatin1Char('|') +
                       field->GetPropertyByName(QStringLiteral("field_unit"));
        if (tab01Exists)
            line += QLatin1Char('|') + count(QStringLiteral("SELECT COUNT(*) FROM %1quarex_mes_%2tab01 WHERE %3 IS NOT NULL")
                                                 .arg(FSchema, ADatTyp, field->FeldName()));
        if (val01Exists) {
            QString param = field->TabDesc();
            param.replace(QLatin1Char('\''), QStringLiteral("''"));
            // The value table follows the field's type. For example, an "N" field of "XY" counts
            // rows of quarex_mes_XYval01 whose PARAM_DESC equals its tab_desc; a type without a
            // suffix names "quarex_mes_XY".
            line += QLatin1Char('|') + count(QStringLiteral("SELECT COUNT(*) FROM %1quarex_mes_%2%3 WHERE PARAM_DESC='%4'")
                                                 .arg(FSchema, ADatTyp, MesValSuffix(field->FeldTyp()), param));
        }
        line += QLatin1Char('|') + field->FeldTyp() + QLatin1Char('|') + field->TabDesc();
        if (OnQuarexDBProgress)
            OnQuarexDBProgress(this, DBProgressPercent(i, total), qxa_MesFieldCount, QString(), line, GlobalCancel);
    }
}

QString TQuarexDB::GetMesFieldInhalt(int ASort, const QString& ADatTypDesc, const QString& AFieldName, bool AIsLDM)
{
    const QString filter = MesProjectFilter();
    // AFieldName carries three '|'-separated parts: the column, the type code and the parameter.
    // For example, "f|N|P" gives column f, type N and parameter P.
    const QString column = TextField(AFieldName, QLatin1Char('|'), 0);
    const QString typeCode = TextField(AFieldName, QLatin1Char('|'), 1);
    QString param = TextField(AFieldName, QLatin1Char('|'), 2);
    param.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString statement;
    QString grouping;
    TQuarexNames names(this, FSchema);
    if (AIsLDM) {
        grouping = MesValueField(typeCode);
        const QString table =
            names.Table(QStringLiteral("quarex_mes_%1%2").arg(ADatTypDesc, MesValSuffix(typeCode)),
                        QStringLiteral("quarex_sys_dattypes"));
        // With AIsLDM, "XY" and "f|N|P", the statement becomes "SELECT MESVALUE,COUNT(MESVALUE)
        // FROM s.<table> WHERE PARAM_DESC='P'". GROUP BY MESVALUE and the order follow.
        statement = QStringLiteral("SELECT %1,COUNT(%1) FROM %2%3").arg(grouping, FSchema, table) +
                    QStringLiteral(" WHERE PARAM_DESC='%1'").arg(param);
        if (!filter.isEmpty())
            statement += QStringLiteral(" AND ") + filter;
    } else {
        grouping = column;
        const QString table = QStringLiteral("quarex_mes_%1tab01").arg(ADatTypDesc);
        names.Column(table, column, QStringLiteral("quarex_sys_messtrs"));
        // The other case groups the named column of the type's tab01 table, with the project
        // filter as its only condition.
        statement = QStringLiteral("SELECT %1,COUNT(%1) FROM %2%3").arg(grouping, FSchema, table);
        if (!filter.isEmpty())
            statement += QStringLiteral(" Where ") + filter;
    }
    statement += QStringLiteral(" GROUP BY %1").arg(grouping);
    const QString order = GroupOrder(ASort, grouping);
    if (!order.isEmpty())
        statement += QLatin1Char(' ') + order;

    TADOQuery* query = Query();
    query->SQL().Clear();
    query->SQL().Add(statement);
    query->Open();
    {
        THeldQuery held(query);
        TOnExit closeQuery([query, &held] {
            held.Release();
            query->Close();
        });
        const int total = query->RecordCount();
        int processed = 0;
        query->First();
        // Each group is reported as value|count. The loop runs to the end of the result whatever
        // GlobalCancel holds.
        while (!query->Eof()) {
            const QString line = query->Fields(0)->AsString() + QLatin1Char('|') + query->Fields(1)->AsString();
            ++processed;
            if (OnQuarexDBProgress)
                OnQuarexDBProgress(this, DBProgressPercent(processed, total), qxa_MesFieldInhalt, QString(), line,
                                   GlobalCancel);
            query->Next();
        }
    }
    // The result is the statement that was run, its lines joined with CRLF and ended with CRLF.
    return query->SQL().Lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// ---------------------------------------------------------------------------
// Record maintenance

int TQuarexDB::GetEmptyRecords(const QString& ATabName, TStrings* AList)
{
    AList->Clear();
    // The close is arranged before the open, so it also runs when the open or the loop throws.
    TOnExit closeQuery([this] { QUERY_Close(); });
    QUERY_Open(SchemaTable(ATabName), QStringLiteral("*"), QString(), QString());
    TADOQuery* query = Query();
    int result = 0;
    query->First();
    while (!query->Eof()) {
        bool empty = true;
        // A row counts as empty when every column from index 6 on has empty text. A table with at
        // most six columns therefore lists every row.
        for (int c = 6; c < query->FieldCount() && empty; ++c)
            empty = query->Fields(c)->AsString().isEmpty();
        if (empty) {
            // Fields raises for a table with fewer than six columns.
            const QString line = QStringList{query->Fields(0)->AsString(), query->Fields(2)->AsString(),
                                             query->Fields(3)->AsString(), query->Fields(4)->AsString(),
                                             query->Fields(5)->AsString()}
                                     .join(QLatin1Char(';'));
            AList->Add(line);
            ++result;
        }
        query->Next();
    }
    return result;
}

int TQuarexDB::GetEmptyGuids(const QString& ATabName, int ATyp, TStrings* AList)
{
    AList->Clear();
    QString select;
    switch (KeyGroup(ATyp)) {
    case TKeyGroup::Object:
        select = QStringLiteral("quarexguid,prj_id,locid");
        break;
    case TKeyGroup::Inventory:
        select = QStringLiteral("quarexguid,invid");
        break;
    case TKeyGroup::Record:
        select = QStringLiteral("quarexguid,prj_id,locid,recid");
        break;
    case TKeyGroup::None:
        // No key columns are known for this type: nothing to list or to ask.
        return 0;
    }
    TQuarexNames(this, FSchema).Table(QStringLiteral("quarex_loc_") + ATabName, QStringLiteral("quarex_sys_loctabs"));
    TOnExit closeQuery([this] { QUERY_Close(); });
    // When the open fails, the function returns 0 and the close still runs.
    if (!QUERY_Open(QStringLiteral("%1quarex_loc_%2").arg(FSchema, ATabName), select, QString(), QString()))
        return 0;
    TADOQuery* query = Query();
    int result = 0;
    query->First();
    while (!query->Eof()) {
        // Only rows whose quarexguid is empty are listed. The remaining key columns are joined
        // with '|', for example "P|12|3" for a record table or the inventory id alone;
        // FillEmptyGuids reads these lines back.
        if (query->Fields(0)->AsString().isEmpty()) {
            QStringList key;
            for (int c = 1; c < query->FieldCount(); ++c)
                key << query->Fields(c)->AsString();
            AList->Add(key.join(QLatin1Char('|')));
            ++result;
        }
        query->Next();
    }
    return result;
}

void TQuarexDB::FillEmptyGuids(const QString& ATabName, int ATyp, TStrings* AList)
{
    const TKeyGroup group = KeyGroup(ATyp);
    const int total = AList->Count();
    // With no known key columns and lines to process, the function throws before any update. An
    // empty list returns without doing anything.
    if (group == TKeyGroup::None && total > 0)
        throw EGeneralDBError(QStringLiteral("Für den Tabellentyp %1 sind keine Schlüsselspalten bekannt; in der "
                                             "Tabelle %2quarex_loc_%3 wurden keine GUIDs vergeben.")
                                  .arg(ATyp)
                                  .arg(FSchema, ATabName));
    if (total > 0)
        TQuarexNames(this, FSchema).Table(QStringLiteral("quarex_loc_") + ATabName, QStringLiteral("quarex_sys_loctabs"));
    const QString table = QStringLiteral("%1quarex_loc_%2").arg(FSchema, ATabName);
    for (int i = 0; i < total; ++i) {
        const QString line = AList->Strings(i);
        // Object and record numbers go in as numbers; StrToInt refuses anything else.
        auto number = [&line](quint16 APart) {
            // For example, "P|0012|3" gives locid=12 and recid=3.
            return QString::number(StrToInt(TextField(line, QLatin1Char('|'), APart)));
        };
        QString where;
        if (group == TKeyGroup::Inventory) {
            where = QStringLiteral("invid=") + QuoteText(line);
        } else {
            where = QStringLiteral("prj_id=") + QuoteText(TextField(line, QLatin1Char('|'), 0)) +
                    QStringLiteral(" AND locid=") + number(1);
            if (group == TKeyGroup::Record)
                where += QStringLiteral(" AND recid=") + number(2);
        }
        // Each listed key gets its own new GUID text, and the progress uses the zero-based index.
        FIELD_Update(table, QStringLiteral("quarexguid"), where, NewGUIDText());
        RaiseProgress(i, total);
    }
}

void TQuarexDB::GetIds(const QString& ATabName, const QString& AWhere, QString& APrjid, QString& Alocid)
{
    TStringList values;
    // The table name and condition go in verbatim. The first two collected values become the
    // project id and the locid, and fewer values leave the outputs empty.
    FIELD_GetValues(QStringLiteral("SELECT prj_id,locid FROM ") + ATabName + QStringLiteral(" WHERE ") + AWhere,
                    &values, QString(), QString());
    APrjid = values.Count() > 0 ? values.Strings(0) : QString();
    Alocid = values.Count() > 1 ? values.Strings(1) : QString();
}

int TQuarexDB::GetFreeLocid(const QString& APrjid)
{
    TADOQuery* query = Query();
    query->SQL().Clear();
    query->SQL().Add(QStringLiteral("SELECT MAX(LOCID) FROM quarex_loc_locreg WHERE prj_id=") + QuoteText(APrjid));
    query->Open();
    TOnExit closeQuery([query] { query->Close(); });
    // The result is the highest LOCID of the project plus one, so a maximum of 41 gives 42.
    // Without result rows it stays 1.
    int result = 1;
    if (query->RecordCount() > 0) {
        query->First();
        result = query->Fields(0)->AsInteger() + 1;
    }
    return result;
}

QString TQuarexDB::GetInvid(const QString& APrjid, int ALocid) const
{
    // The id is the project id, followed by IntToTextZero's text of the locid with width 4,
    // followed by the fixed "G1L000".
    return APrjid + IntToTextZero(ALocid, 4) + QStringLiteral("G1L000");
}
