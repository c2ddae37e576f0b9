// The analyser store's catalog of its own tables: "_Datenbank" (configured
// databases), "Ergebnis" (results), "locprmgr", "Document", "DocumentDist"
// and "FieldConversion". Filled once by Init (the owner calls it right after
// construction), never changed afterwards.
#pragma once

#include "objects/DBStrukturen.h"

class TDBA_Strukturen : public TDB_Strukturen {
public:
    TDBA_Strukturen() = default;

    // Appends the six structures in the order named above.
    void Init() override;
};
