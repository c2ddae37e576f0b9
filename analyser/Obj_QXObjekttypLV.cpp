// Presenter of the object type list (see header).
#include "analyser/Obj_QXObjekttypLV.h"

#include "common/ListViewIntf.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"

void FillObjekttypListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    // The hold is taken before the null check, so a null collection still clears the view and
    // leaves it empty.
    TListViewUpdateHold hold(*AListView);
    AListView->Clear();
    if (!ACollection)
        return;
    for (int i = 0; i < ACollection->Count(); ++i) {
        // Every element is assumed to be a TQX_Objekttyp; the cast checks nothing.
        auto* objekttyp = static_cast<TQX_Objekttyp*>(ACollection->At(i));
        AListView->AddRow(objekttyp->ObjName(), {objekttyp->ObjTyp(), QString::number(objekttyp->ObjCount())});
    }
}
