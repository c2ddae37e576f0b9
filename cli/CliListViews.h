// The three catalogue lists of the window as memory list views for the command
// line: the same columns, filled from the reader's collections row by row as
// the window fills its lists. Owns nothing beyond what the caller passes.
#pragma once

class TCollection_BasicObjects;
class TListViewIntf;

// Adds the columns of the object type, table and field lists to an empty view.
void AddObjekttypColumns(TListViewIntf* AListView);
void AddTabellenColumns(TListViewIntf* AListView);
void AddFeldColumns(TListViewIntf* AListView);

// Fill a view through the window's presenters: one row per object of the
// collection (none for null); the object type list is emptied first.
void ShowObjekttypen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);
void ShowTabellen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);
void ShowFelder(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);
