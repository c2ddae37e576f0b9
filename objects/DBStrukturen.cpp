/*
 * Looks up a table structure by display name; Init is an empty hook for catalogs that fill
 * themselves.
 */
#include "objects/DBStrukturen.h"

void TDB_Strukturen::Init()
{
}

TDBO_TableStructure* TDB_Strukturen::GetTabStr(const QString& ATabName) const
{
    for (int i = 0; i < Count(); ++i) {
        TDBO_TableStructure* s = At(i);
        if (s && s->DisplayName == ATabName)
            return s;
    }
    return nullptr;
}
