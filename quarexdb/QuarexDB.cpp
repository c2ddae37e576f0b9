// TQuarexDB: opening, resetting, projects, object types, their tables and
// fields with counts (see QuarexDB.h).
#include "quarexdb/QuarexDB.h"

#include "generaldb/ADOQuery.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_TableStructure.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXProjekt.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexStrukturen.h"

#include <memory>

namespace {

// name='value' with the apostrophes of the value doubled.
QString Condition(const QString& AName, const QString& AValue)
{
    QString v = AValue;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return AName + QStringLiteral("='") + v + QLatin1Char('\'');
}

// A domain template from the catalog entry of its table.
template <class T>
std::unique_ptr<T> MakeTemplate(const TQX_Strukturen* AStrukturen, const QString& ATable)
{
    const TDBO_TableStructure* str = AStrukturen->GetTabStr(ATable);
    return std::make_unique<T>(ATable, str ? str->Structure() : nullptr);
}

// The first column of the open result's first row as an integer; 0 without rows.
int FirstColumnAsInteger(TADOQuery* AQuery)
{
    if (AQuery->RecordCount() == 0)
        return 0;
    AQuery->First();
    return AQuery->Fields(0)->AsInteger();
}

}  // namespace

TQuarexDB::TQuarexDB()
{
    FProjects = new TCollection_BasicObjects(QString());
    FDataTypes = new TCollection_BasicObjects(QString());
    FObjectTypes = new TCollection_BasicObjects(QString());
    FStrukturen = new TQX_Strukturen();
    FStrukturen->Init();
}

TQuarexDB::~TQuarexDB()
{
    FObjectTables = nullptr;
    FObjectFields = nullptr;
    FFieldContent = nullptr;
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
    if (OnDBProgress)
        OnDBProgress(this, DBProgressPercent(APosition, ATotal), GlobalCancel);
}

void TQuarexDB::SetSchema(const QString& AValue)
{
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
    return FProjekt.isEmpty() ? QString() : Condition(QStringLiteral("prj_id"), FProjekt);
}

// ---------------------------------------------------------------------------
// Opening and resetting

void TQuarexDB::OpenDB(const QString& AConnection, const QString& ASchema)
{
    Reset();
    DBOpen(AConnection);
    SetSchema(ASchema);
    LoadProjects();
}

void TQuarexDB::Reset()
{
    FObjectTables = nullptr;
    FObjectFields = nullptr;
    FFieldContent = nullptr;
    FObjectTypes->FreeAll();
    FDataTypes->FreeAll();
    FProjects->FreeAll();
}

void TQuarexDB::ResetObjTypes()
{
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
    auto templ = MakeTemplate<TQX_Projekt>(FStrukturen, table);
    QUERY_Open(SchemaTable(table), QStringLiteral("*"), QString(), QString());
    QUERY_LoadCollection(templ.get(), FProjects);
    QUERY_Close();
}

// ---------------------------------------------------------------------------
// Object types

void TQuarexDB::GetLocTypes()
{
    if (FObjectTypes->Count() == 0)
        LoadLocTypes();
}

void TQuarexDB::LoadLocTypes()
{
    const QString projectCondition = ProjectCondition();
    {
        const QString table = QStringLiteral("quarex_sys_loctypes");
        auto templ = MakeTemplate<TQX_Objekttyp>(FStrukturen, table);
        QUERY_Open(SchemaTable(table), QStringLiteral("*"), QString(), QString());
        QUERY_LoadCollection(templ.get(), FObjectTypes);
        QUERY_Close();
    }
    TADOQuery* details = Details();
    for (int i = 0; i < FObjectTypes->Count(); ++i) {
        auto* type = static_cast<TQX_Objekttyp*>(FObjectTypes->At(i));
        details->SQL().Clear();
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
    auto* type = static_cast<TQX_Objekttyp*>(FObjectTypes->FindByPropertyValue(QStringLiteral("gen_desc"), ALocType));
    if (!type)
        return;
    FObjectTables = type->ObjektTabellen();
    if (FObjectTables && FObjectTables->Count() == 0)
        LoadLocTables(ALocType, ALoctypeRelated);
}

void TQuarexDB::LoadLocTables(const QString& ALocType, bool ALoctypeRelated)
{
    const QString projectCondition = ProjectCondition();
    {
        auto templ = MakeTemplate<TQX_TabellenStruktur>(FStrukturen, QStringLiteral("quarex_sys_loctabty"));
        QUERY_Open(SchemaTable(QStringLiteral("quarex_sys_loctabs")), QStringLiteral("*"),
                   Condition(QStringLiteral("gen_desc"), ALocType), QString());
        QUERY_LoadCollection(templ.get(), FObjectTables);
        QUERY_Close();
    }
    for (int i = 0; i < FObjectTables->Count(); ++i) {
        auto* table = static_cast<TQX_TabellenStruktur*>(FObjectTables->At(i));
        QUERY_Open(SchemaTable(QStringLiteral("quarex_sys_loctabty")), QStringLiteral("*"),
                   Condition(QStringLiteral("tab_desc"), table->TabDesc()), QString());
        QUERY_Fetch(table);
        QUERY_Close();
    }
    TADOQuery* query = Query();
    const int total = FObjectTables->Count();
    for (int i = 0; i < total; ++i) {
        auto* table = static_cast<TQX_TabellenStruktur*>(FObjectTables->At(i));
        // A table of type 33 is stored as "quarex_adc_"; counted per object
        // type it is joined to the register under that same name.
        const QString tableName = (table->TabTyp() == 33 ? QStringLiteral("quarex_adc_") : QStringLiteral("quarex_loc_")) +
                                  table->TabDesc();
        query->SQL().Clear();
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
        RaiseProgress(i, total);
        table->SetTabCount(FirstColumnAsInteger(query));
        query->Close();
    }
}

// ---------------------------------------------------------------------------
// Fields of a table

TQX_TabellenStruktur* TQuarexDB::FindTable(const QString& ATabName) const
{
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
    FObjectFields->FreeAll();
    LoadLocFelder(ATabName, table->TabTyp(), ASortField, ASortDesc);
}

void TQuarexDB::LoadLocFelder(const QString& ATabName, int ATabTyp, const QString& ASortField, bool ASortDesc)
{
    const QString direction = ASortDesc ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const QString table = QStringLiteral("quarex_sys_locstrs");
    {
        auto templ = MakeTemplate<TQX_TabellenFeld>(FStrukturen, table);
        QUERY_Open(SchemaTable(table), QStringLiteral("*"), Condition(QStringLiteral("tab_desc"), ATabName),
                   ASortField + QLatin1Char(' ') + direction);
        QUERY_LoadCollection(templ.get(), FObjectFields);
        QUERY_Close();
    }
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
    CountLocFelder(ATabName, table->TabTyp(), ALoctypeRelated, ALocType);
}

void TQuarexDB::CountLocFelder(const QString& ATabName, int ATabTyp, bool ALoctypeRelated, const QString& ALocType)
{
    const QString projectCondition = ProjectCondition();
    TADOQuery* details = Details();
    const int total = FObjectFields->Count();
    for (int i = 0; i < total; ++i) {
        auto* field = static_cast<TQX_TabellenFeld*>(FObjectFields->At(i));
        const QString name = field->FeldName();
        details->SQL().Clear();
        if (ALoctypeRelated) {
            // The table as stored: "QUAREX_ADC_" for type 33, the same in every line.
            const QString t = (ATabTyp == 33 ? QStringLiteral("QUAREX_ADC_") : QStringLiteral("QUAREX_LOC_")) + ATabName;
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
            details->SQL().Add(QStringLiteral("SELECT COUNT(%1) FROM %2%3%4 WHERE %1 IS NOT NULL").arg(name, FSchema, prefix, ATabName));
            if (!projectCondition.isEmpty())
                details->SQL().Add(QStringLiteral(" AND ") + projectCondition);
        }
        details->Open();
        field->SetFeldCount(FirstColumnAsInteger(details));
        details->Close();
        details->SQL().Clear();
        RaiseProgress(i, total);
    }
}
