// TQX_TabellenFeld: one field row of "quarex_sys_locstrs" with the number of rows that hold a value;
// its sub-collection holds the field's distinct values.
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class. The object
// owns its sub-collection "quarex_sys_loctabs" and everything in it.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TCollection_BasicObjects;

class TQX_TabellenFeld : public TKUO_BasicObj {
public:
    TQX_TabellenFeld(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);
    ~TQX_TabellenFeld() override;

    // Creates the sub-collection "quarex_sys_loctabs".
    void InitRuntime() override;
    // Frees the sub-collections with everything in them and leaves none.
    void FreeRuntime() override;
    TKUO_BasicObj* Clone() const override;

    QString TabDesc() const;  // "tab_desc"
    void SetTabDesc(const QString& AValue);
    QString FeldTyp() const;  // "field_type"
    void SetFeldTyp(const QString& AValue);
    QString FeldName() const;  // "field_name"
    void SetFeldName(const QString& AValue);
    QString FeldLong() const;  // "field_long"
    void SetFeldLong(const QString& AValue);
    QString FeldDict() const;  // "field_dic"
    void SetFeldDict(const QString& AValue);
    int FeldLen() const;  // "field_len"; no value reads as 0
    void SetFeldLen(int AValue);
    int FeldCount() const;  // "fieldcount"; no value reads as 0
    void SetFeldCount(int AValue);
    int FeldOpt() const;  // "field_opt"; no value reads as 0
    void SetFeldOpt(int AValue);
    // The sub-collection "quarex_sys_loctabs", or null when the object has none.
    TCollection_BasicObjects* FeldInhalt() const;

protected:
    TQX_TabellenFeld(const TQX_TabellenFeld& ASource) = default;
};
