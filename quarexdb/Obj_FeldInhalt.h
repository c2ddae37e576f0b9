// TQX_FeldInhalt: one distinct value of a field with the number of rows that carry it
// ("quarex_met_fieldcontent" layout).
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TQX_FeldInhalt : public TKUO_BasicObj {
public:
    TQX_FeldInhalt(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);

    TKUO_BasicObj* Clone() const override;

    QString Content() const;  // "field_cont"
    void SetContent(const QString& AValue);
    int ContentCount() const;  // "contcount"; no value reads as 0
    void SetContentCount(int AValue);

protected:
    TQX_FeldInhalt(const TQX_FeldInhalt& ASource) = default;
};
