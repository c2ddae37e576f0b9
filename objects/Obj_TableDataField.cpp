/*
 * Holds one column's text together with its column number, narrowed to 16 bits.
 */
#include "objects/Obj_TableDataField.h"

TDBO_TableDataField::TDBO_TableDataField(int AnIdx, const QString& AnHDat)
    : Idx(static_cast<qint16>(AnIdx)), HDat(AnHDat)
{
}

void TDBO_TableDataField::Assign(const TDBO_TableDataField* ASource)
{
    if (!ASource)
        return;
    Idx = ASource->Idx;
    HDat = ASource->HDat;
}
