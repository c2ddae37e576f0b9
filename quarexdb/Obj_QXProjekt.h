// TQX_Projekt: one project of the register "locprmgr".
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TQX_Projekt : public TKUO_BasicObj {
public:
    TQX_Projekt(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);

    TKUO_BasicObj* Clone() const override;

    QString PrjId() const;  // "prj_id"
    void SetPrjId(const QString& AValue);
    QString PrjName() const;  // "prj_name"
    void SetPrjName(const QString& AValue);
    QString PrjAlias() const;  // "prj_alias"
    void SetPrjAlias(const QString& AValue);

protected:
    TQX_Projekt(const TQX_Projekt& ASource) = default;
};
