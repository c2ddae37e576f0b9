// TQX_TabellenStruktur: one object table ("quarex_sys_loctabty" layout) with its row count; its sub-
// collection holds the table's fields.
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class. The object
// owns its sub-collection "quarex_sys_loctabs" and everything in it.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TCollection_BasicObjects;

class TQX_TabellenStruktur : public TKUO_BasicObj {
public:
    TQX_TabellenStruktur(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);
    ~TQX_TabellenStruktur() override;

    // Creates the sub-collection "quarex_sys_loctabs".
    void InitRuntime() override;
    // Frees the sub-collections with everything in them and leaves none.
    void FreeRuntime() override;
    TKUO_BasicObj* Clone() const override;

    QString TabDesc() const;  // "tab_desc"
    void SetTabDesc(const QString& AValue);
    QString TabName() const;  // "tab_name"
    void SetTabName(const QString& AValue);
    int TabTyp() const;  // "tab_type"; no value reads as 0
    void SetTabTyp(int AValue);
    int TabCount() const;  // "tabcount"; no value reads as 0
    void SetTabCount(int AValue);
    // The sub-collection "quarex_sys_loctabs", or null when the object has none.
    TCollection_BasicObjects* TabellenFelder() const;

protected:
    TQX_TabellenStruktur(const TQX_TabellenStruktur& ASource) = default;
};
