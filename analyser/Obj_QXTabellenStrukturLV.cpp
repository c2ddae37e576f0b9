// Presenter of the table list (see header).
#include "analyser/Obj_QXTabellenStrukturLV.h"

#include "common/ListViewIntf.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"

void FillTabellenListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    // A null collection returns before the hold, so the view is not touched.
    if (!ACollection)
        return;
    TListViewUpdateHold hold(*AListView);
    for (int i = 0; i < ACollection->Count(); ++i) {
        // Every element is assumed to be a TQX_TabellenStruktur; the cast checks nothing.
        auto* tabelle = static_cast<TQX_TabellenStruktur*>(ACollection->At(i));
        // TabName fills the first column, and the other three are sub-items, with the numbers
        // written in decimal.
        AListView->AddRow(tabelle->TabName(), {tabelle->TabDesc(), QString::number(tabelle->TabCount()),
                                               QString::number(tabelle->TabTyp())});
    }
}
