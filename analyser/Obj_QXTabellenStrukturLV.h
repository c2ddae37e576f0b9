// Presenter of the table list: one row per object table of a reader
// collection (name, descriptor, row count, table type). Works on any list
// view behind TListViewIntf; knows no widgets and keeps nothing.
#pragma once

class TCollection_BasicObjects;
class TListViewIntf;

// Adds one row per TQX_TabellenStruktur of ACollection: TabName, TabDesc,
// TabCount, TabTyp. The view is not emptied first (the caller does that); a
// null collection (nothing read yet) adds nothing.
void FillTabellenListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);
