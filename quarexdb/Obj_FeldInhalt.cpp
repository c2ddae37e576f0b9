// TQX_FeldInhalt: typed access to the property bag.
#include "quarexdb/Obj_FeldInhalt.h"

#include "objects/Obj_Properties.h"

TQX_FeldInhalt::TQX_FeldInhalt(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
}

TKUO_BasicObj* TQX_FeldInhalt::Clone() const
{
    // Clone copies through the protected copy constructor, so the copy keeps the class
    // TQX_FeldInhalt.
    return new TQX_FeldInhalt(*this);
}

QString TQX_FeldInhalt::Content() const
{
    return Properties()->GetProperty(QStringLiteral("field_cont")).toString();
}

void TQX_FeldInhalt::SetContent(const QString& AValue)
{
    // The setter uses the same key as Content, so the value it writes reads back through Content.
    Properties()->SetProperty(QStringLiteral("field_cont"), AValue);
}

int TQX_FeldInhalt::ContentCount() const
{
    return Properties()->GetProperty(QStringLiteral("contcount")).toInt();
}

void TQX_FeldInhalt::SetContentCount(int AValue)
{
    Properties()->SetProperty(QStringLiteral("contcount"), AValue);
}
