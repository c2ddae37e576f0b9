// TQX_TabellenStruktur: typed access to the property bag and the sub-collection.
#include "quarexdb/Obj_QXTabellenStruktur.h"

#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_Properties.h"

// The layout pointer can be null: MakeTemplate passes null when the catalog has no entry for the
// table. The constructor then creates the sub-collection, so even a template object owns
// "quarex_sys_loctabs".
TQX_TabellenStruktur::TQX_TabellenStruktur(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
    // This runs in every constructed object. TabellenFelder therefore returns a collection, not
    // null, until FreeRuntime runs, and GetLocFelder can load fields into it straight away.
    InitRuntime();
}

TQX_TabellenStruktur::~TQX_TabellenStruktur()
{
    // This frees the field objects in the sub-collection together with the table object. Pointers
    // such as TQuarexDB's FObjectFields must not outlive it.
    FreeRuntime();
}

void TQX_TabellenStruktur::InitRuntime()
{
    AddRuntimeCollection(QStringLiteral("quarex_sys_loctabs"));
}

void TQX_TabellenStruktur::FreeRuntime()
{
    FreeRuntimeCollections();
}

TKUO_BasicObj* TQX_TabellenStruktur::Clone() const
{
    // The protected copy constructor produces the copy, so the clone keeps this class and not just
    // TKUO_BasicObj.
    return new TQX_TabellenStruktur(*this);
}

QString TQX_TabellenStruktur::TabDesc() const
{
    return Properties()->GetProperty(QStringLiteral("tab_desc")).toString();
}

void TQX_TabellenStruktur::SetTabDesc(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("tab_desc"), AValue);
}

QString TQX_TabellenStruktur::TabName() const
{
    return Properties()->GetProperty(QStringLiteral("tab_name")).toString();
}

void TQX_TabellenStruktur::SetTabName(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("tab_name"), AValue);
}

int TQX_TabellenStruktur::TabTyp() const
{
    // toInt gives 0 for a missing or non-numeric value. TQuarexDB compares this with 33 to choose
    // between the "quarex_adc_" and "quarex_loc_" prefixes.
    return Properties()->GetProperty(QStringLiteral("tab_type")).toInt();
}

void TQX_TabellenStruktur::SetTabTyp(int AValue)
{
    Properties()->SetProperty(QStringLiteral("tab_type"), AValue);
}

int TQX_TabellenStruktur::TabCount() const
{
    return Properties()->GetProperty(QStringLiteral("tabcount")).toInt();
}

void TQX_TabellenStruktur::SetTabCount(int AValue)
{
    Properties()->SetProperty(QStringLiteral("tabcount"), AValue);
}

TCollection_BasicObjects* TQX_TabellenStruktur::TabellenFelder() const
{
    return GetCollection(QStringLiteral("quarex_sys_loctabs"));
}
