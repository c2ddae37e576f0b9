// TQX_Projekt: typed access to the property bag.
#include "quarexdb/Obj_QXProjekt.h"

#include "objects/Obj_Properties.h"

// The class has no sub-collection, so it needs neither InitRuntime nor its own destructor.
TQX_Projekt::TQX_Projekt(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
}

TKUO_BasicObj* TQX_Projekt::Clone() const
{
    // Clone uses the protected copy constructor, so the copy keeps the class TQX_Projekt.
    return new TQX_Projekt(*this);
}

QString TQX_Projekt::PrjId() const
{
    return Properties()->GetProperty(QStringLiteral("prj_id")).toString();
}

void TQX_Projekt::SetPrjId(const QString& AValue)
{
    // Each getter and setter pair shares one key, so a value set with SetPrjId reads back through
    // PrjId.
    Properties()->SetProperty(QStringLiteral("prj_id"), AValue);
}

QString TQX_Projekt::PrjName() const
{
    return Properties()->GetProperty(QStringLiteral("prj_name")).toString();
}

void TQX_Projekt::SetPrjName(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("prj_name"), AValue);
}

QString TQX_Projekt::PrjAlias() const
{
    return Properties()->GetProperty(QStringLiteral("prj_alias")).toString();
}

void TQX_Projekt::SetPrjAlias(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("prj_alias"), AValue);
}
