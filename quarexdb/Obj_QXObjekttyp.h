// TQX_Objekttyp: one object type of "quarex_sys_loctypes" with its object count; its sub-collection
// holds the type's tables.
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class. The object
// owns its sub-collection "quarex_sys_loctabs" and everything in it.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TCollection_BasicObjects;

class TQX_Objekttyp : public TKUO_BasicObj {
public:
    TQX_Objekttyp(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);
    ~TQX_Objekttyp() override;

    // Creates the sub-collection "quarex_sys_loctabs".
    void InitRuntime() override;
    // Frees the sub-collections with everything in them and leaves none.
    void FreeRuntime() override;
    TKUO_BasicObj* Clone() const override;

    QString ObjTyp() const;  // "gen_desc"
    void SetObjTyp(const QString& AValue);
    QString ObjName() const;  // "gen_name"
    void SetObjName(const QString& AValue);
    int ObjOpt() const;  // "gen_opt"; no value reads as 0
    void SetObjOpt(int AValue);
    int ObjCount() const;  // "objcount"; no value reads as 0
    void SetObjCount(int AValue);
    // The sub-collection "quarex_sys_loctabs", or null when the object has none.
    TCollection_BasicObjects* ObjektTabellen() const;

protected:
    TQX_Objekttyp(const TQX_Objekttyp& ASource) = default;
};
