// Presenter of the object type list: one row per object type of a reader
// collection (name, descriptor, number of registered objects). Works on any
// list view behind TListViewIntf; knows no widgets and keeps nothing.
#pragma once

class TCollection_BasicObjects;
class TListViewIntf;

// Empties AListView, then adds one row per TQX_Objekttyp of ACollection:
// ObjName, ObjTyp, ObjCount. A null collection leaves the view empty.
void FillObjekttypListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);
