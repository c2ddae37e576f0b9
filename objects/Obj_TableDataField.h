// One value of a table data record: the column number and its text.
#pragma once

#include "common/SystemTypes.h"

#include <QString>

class TDBO_TableDataField : public TObject {
public:
    TDBO_TableDataField(int AnIdx, const QString& AnHDat);
    // Copies Idx and HDat.
    void Assign(const TDBO_TableDataField* ASource);

    qint16 Idx;    // column number (position of the field in the field list)
    QString HDat;  // the value, never empty while held by a record
};
