// A catalog of table structures: the owning list of TDBO_TableStructure from
// which readers fetch a table's structure by display name. Catalogs that fill
// themselves override Init; whoever creates a catalog calls Init once.
#pragma once

#include "objects/COLL_OBJ.h"
#include "objects/Obj_TableStructure.h"

#include <QString>

class TDB_Strukturen : public TColl {
public:
    TDB_Strukturen() = default;

    TDBO_TableStructure* At(int Index) const { return static_cast<TDBO_TableStructure*>(TColl::At(Index)); }

    // Fills the catalog; nothing here.
    virtual void Init();
    // First structure whose DisplayName equals ATabName exactly (case-sensitive), or null.
    TDBO_TableStructure* GetTabStr(const QString& ATabName) const;
};
