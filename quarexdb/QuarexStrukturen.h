// The reader's own catalog of the Quarex system tables: one structure per
// system table it reads, with the columns it needs, their type codes and
// sizes. Every object the reader loads is made from one of these entries.
// Filled once by Init (the owner calls it right after construction), never
// changed afterwards.
#pragma once

#include "objects/DBStrukturen.h"

class TQX_Strukturen : public TDB_Strukturen {
public:
    TQX_Strukturen() = default;

    // Appends the six system table structures: "locprmgr",
    // "quarex_sys_dattypes", "quarex_sys_loctypes", "quarex_sys_loctabty",
    // "quarex_sys_locstrs", "quarex_met_fieldcontent".
    void Init() override;
};
