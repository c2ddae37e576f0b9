// The named list of data objects that every reader fills and that a data
// object uses for its sub-collections: sorting, lookups, text lists, formatted
// lines, list-view filling, identifiers, linking, conditions, sums, reports.
// It owns the objects it holds, except those put in by a sharing operation
// (SetObjectCollection, GetObjectCollectionForCondition, InsertShared): those
// it only unlinks, so two collections sharing objects free each one once.
#pragma once

#include "common/SystemTypes.h"
#include "objects/COLL_OBJ.h"
#include "objects/Obj_BasicObj.h"

#include <QSet>
#include <QString>

class TStrings;
class TListViewIntf;

class TCollection_BasicObjects : public TColl {
public:
    // Create: an empty collection named AName.
    explicit TCollection_BasicObjects(const QString& AName);
    // CreateAssign: a collection with the source's Name and a copy
    // (TKUO_BasicObj::CreateAssign) of each of its objects, in order; the
    // copies are owned. TabDesc, SortField and SortDown are not copied.
    // Raises EObjectError for a null source.
    static TCollection_BasicObjects* CreateAssign(const TCollection_BasicObjects* ACollection_BasicObjects);
    // Frees the objects it owns; shared ones are only unlinked.
    ~TCollection_BasicObjects() override;

    // The object at Index (EListError outside; null for a null entry).
    TKUO_BasicObj* At(int Index) const { return static_cast<TKUO_BasicObj*>(TColl::At(Index)); }

    // false for null; true when the lengths differ or a pair of objects at the
    // same position has changes.
    bool HasChanges(const TCollection_BasicObjects* ABasicObjColl) const;

    // ---- ownership ----
    // Adding through Insert, AtInsert or AtPut hands Item over: the
    // collection owns it (also when it was shared before).
    bool Insert(TObject* Item) override;
    void AtInsert(int Index, TObject* Item);
    void AtPut(int Index, TObject* Item);
    // Appends AObject without taking it over: the collection never frees it.
    void InsertShared(TKUO_BasicObj* AObject);
    // True unless Item was put in by a sharing operation.
    bool OwnsItem(const TObject* Item) const { return !FShared.contains(Item); }
    // Frees Item unless it is shared (a shared item is only forgotten).
    void FreeItem(TObject* Item) override;
    // Unlinking keeps the ownership marks right.
    void AtDelete(int Index);
    void Delete(TObject* Item);
    void DeleteAll();

    // ---- sorting ----
    // Sorts by the text of AProperty, case-insensitive by the user's
    // collation; equal keys keep their order (reversed when Down).
    void SortOnProperty(const QString& AProperty, bool Down);
    // Ascending on a new property, else the opposite of the last direction.
    void SortOnPropertyAuto(const QString& AProperty);
    // Bubble sort by the typed value of AProperty.
    void SortByPropertyNumeric(const QString& AProperty, bool Down);

    // ---- lookups (first hit in list order) ----
    // First object whose AProperty text equals AValue ignoring the case of A-Z.
    TKUO_BasicObj* FindByPropertyValue(const QString& AProperty, const QString& AValue) const;
    int IndexByPropertyValue(const QString& AProperty, const QString& AValue) const;
    bool HasItemWithProperty(const QString& AProperty, const QString& AValue) const;
    QString GetPropertyTextByPropertyValue(const QString& ASearchProperty, const QString& ASearchValue,
                                           const QString& ATextProperty) const;
    // The AProperty text of the object at AIndex (EListError outside).
    QString PropertyValueByIndex(const QString& AProperty, int AIndex) const;
    // True when a non-empty AProperty text of some object occurs in AText.
    bool CheckTextInProperty(const QString& AText, const QString& AProperty) const;

    // ---- lists and texts from one property ----
    QString GetListStringOnProperty(const QString& AProperty) const;
    void GetListOnProperty(const QString& AProperty, TStrings* AList) const;
    void GetListOnProperty(const QString& AProperty, const QString& AMatch, TStrings* AList) const;
    void GetUniqueListOnProperty(const QString& AProperty, TStrings* AList) const;
    void GetListOnPropertyOfSubObject(const QString& ASubCollection, const QString& AProperty,
                                      TStrings* AList) const;
    void ChangeListOnProperty(const QString& APropertyFind, const QString& APropertySet, TStrings* AList) const;
    void GetItems(TStrings* AItems, const QString& AProperty, bool ADupIgnore, bool ASort) const;
    // "IDENT=5 OR IDENT=3" over the AProperty values, last object first.
    QString GetPropertyContentQuery(const QString& AProperty) const;

    // ---- formatted lines ----
    // Format with "%s" directives (also %%, %-10s, %.3s, %1:s); raises
    // EConvertError for another directive or too few arguments.
    void GetListFormatString(const QString& AFormatstring, const QString& AField1, TStrings* AList) const;
    void GetListFormatString(const QString& AFormatstring, const QString& AField1, const QString& AField2,
                             TStrings* AList) const;
    void GetListFormatString(const QString& AFormatstring, const QString& AField1, const QString& AField2,
                             const QString& AField3, TStrings* AList) const;
    // One GetFormatstring line per object, an empty line and the sum line;
    // returns the sum of ASumProperty.
    double GetFormatstringList(const QString& AFormatstring, const TStrings* APropertyList, TStrings* AList,
                               const QString& ASumFormatString, const QString& ASumProperty,
                               const QString& AAdditionalProperty) const;

    // ---- list view ----
    // One row per object; each column captioned with a property name gets
    // that property's value (caption for the first column, sub-items after).
    void GetListview(TListViewIntf* AListView) const;

    // ---- identifiers ----
    // 1 + the greatest running number (first two characters of field 3 of
    // the "_"-separated AProperty text) among the objects matching AMatchStr.
    int GetFirstFreeIdent(const QString& AProperty, const QString& AMatchStr) const;
    // 1 + the greatest AIdentProperty among the objects whose ADateProperty is ADate.
    int GetNextIDPerDate(const QString& ADateProperty, const QString& AIdentProperty, TDateTime ADate) const;

    // ---- linking ----
    // Fills each object's sub-collection ADstCollection with the objects of
    // ASrcCollection whose ASrcProperty text equals its ADstProperty text;
    // they stay owned by ASrcCollection. What the sub-collection held before
    // is removed (freed if it owned it). Objects without that sub-collection
    // are skipped.
    void SetObjectCollection(const QString& ADstCollection, const QString& ADstProperty,
                             const QString& ASrcProperty, TCollection_BasicObjects* ASrcCollection);

    // ---- conditions (lists of condition lines, see SatisfiesConditions) ----
    // Appends the matching objects to ACollection as shared entries.
    void GetObjectCollectionForCondition(const TStrings* ACondition, TCollection_BasicObjects* ACollection) const;
    void GetObjectCollectionForCondition(const QString& ACondition, TCollection_BasicObjects* ACollection) const;
    int CountForCondition(const TStrings* ACondition) const;
    TKUO_BasicObj* GetObjectForCondition(const TStrings* ACondition) const;
    TKUO_BasicObj* GetObjectForCondition(const QString& ACondition) const;
    TKUO_BasicObj* GetLastObjectForCondition(const TStrings* ACondition) const;
    bool HasObjectForCondition(const TStrings* ACondition) const;
    bool HasObjectForCondition(const QString& ACondition) const;
    // Removes and frees (when owned) every matching object.
    void DeleteForCondition(const TStrings* ACondition);
    void DeleteForCondition(const QString& ACondition);
    // The typed AProperty value of the first matching object; empty otherwise.
    Variant GetValueForCondition(const TStrings* ACondition, const QString& AProperty) const;
    Variant GetValueForCondition(const QString& ACondition, const QString& AProperty) const;
    void ChangeValueForCondition(const QString& ACondition, const QString& AProperty, const QString& AValue);

    // ---- sums ----
    // Sum of AValueField over the matching objects (all for a null condition).
    double SummaryForCondition(const TStrings* ACondition, const QString& AValueField) const;
    // Sum of AAmountField * AValueField over the sub-collection AValueCollection
    // objects matching ASubCondition of the objects matching ACondition (a
    // null list selects all).
    double SummaryForCondition(const TStrings* ACondition, const TStrings* ASubCondition,
                               const QString& AValueCollection, const QString& AAmountField,
                               const QString& AValueField) const;
    // Adds each object's ASummaryField into the category object of
    // ACategoryCollection with the same ACategoryField text.
    void SummaryForCategory(const QString& ACategoryField, const QString& ASummaryField,
                            TCollection_BasicObjects* ACategoryCollection) const;
    void FirstLastDate(const QString& ADateField, TDateTime& AFirstDate, TDateTime& ALastDate) const;

    // ---- report ----
    // Appends one line "N|U|W|L|O|total|N %|U %|W %|L %|O %" and adds the
    // amounts to the running totals.
    void GetReportList2(TStrings* AReportList, const QString& ASummaryField, const QString& ATypField, double& JS,
                        double& JN, double& JU, double& JW, double& JL, double& JO) const;

    QString Name;           // the collection's name (sub-collection lookup key)
    QString TabDesc;        // table descriptor; carried only
    QString SortField;      // property of the last sort
    bool SortDown = false;  // direction of the last sort (true: descending)

private:
    QSet<const TObject*> FShared;  // entries this collection holds but does not own
};
