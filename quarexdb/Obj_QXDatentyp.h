// TQX_Datentyp: one measurement data type of "quarex_sys_dattypes"; its sub-collection holds the data
// type's measurement fields.
// A data object whose typed properties read and write named entries of its
// property bag; copies made by CreateAssign keep this class. The object
// owns its sub-collection "quarex_sys_messtrs" and everything in it.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TCollection_BasicObjects;

class TQX_Datentyp : public TKUO_BasicObj {
public:
    TQX_Datentyp(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);
    ~TQX_Datentyp() override;

    // Creates the sub-collection "quarex_sys_messtrs".
    void InitRuntime() override;
    // Frees the sub-collections with everything in them and leaves none.
    void FreeRuntime() override;
    TKUO_BasicObj* Clone() const override;

    QString DatTyp() const;  // "dat_type"
    void SetDatTyp(const QString& AValue);
    QString DatName() const;  // "dat_name"
    void SetDatName(const QString& AValue);
    int DatOpt() const;  // "dat_opt"; no value reads as 0
    void SetDatOpt(int AValue);
    int MesCount() const;  // "mescount"; no value reads as 0
    void SetMesCount(int AValue);
    // The sub-collection "quarex_sys_messtrs", or null when the object has none.
    TCollection_BasicObjects* Struktur() const;

protected:
    TQX_Datentyp(const TQX_Datentyp& ASource) = default;
};
