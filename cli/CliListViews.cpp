// The catalogue lists as memory list views (see header).
#include "cli/CliListViews.h"

#include "analyser/Obj_QXObjekttypLV.h"
#include "analyser/Obj_QXTabellenFeldLV.h"
#include "analyser/Obj_QXTabellenStrukturLV.h"
#include "common/ListViewIntf.h"

void AddObjekttypColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 200);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 90);
    AListView->AddColumn(QStringLiteral("Anz"), 40);
}

void AddTabellenColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 200);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 90);
    AListView->AddColumn(QStringLiteral("Anz"), 60);
    AListView->AddColumn(QStringLiteral("Typ"), 40);
}

void AddFeldColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 132);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 78);
    AListView->AddColumn(QStringLiteral("Anz"), 52);
    AListView->AddColumn(QStringLiteral("Typ"), 43);
    AListView->AddColumn(QStringLiteral("WB"), 65);
    AListView->AddColumn(QStringLiteral("OPT"), 38);
}

// Only the object type list checks for null: a null collection empties the view instead of
// reaching the presenter. ShowTabellen and ShowFelder pass ACollection on unchecked.
void ShowObjekttypen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    if (ACollection)
        FillObjekttypListView(AListView, ACollection);
    else
        AListView->Clear();
}

// Hands ACollection to the table presenter as it comes, null included, without clearing the view
// first.
void ShowTabellen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    FillTabellenListView(AListView, ACollection);
}

void ShowFelder(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    FillFeldListView(AListView, ACollection);
}
