// The property bag of a data object: the ordered, owning list of
// TKUO_Property, in the order of the field descriptors it was built from.
// Lookups take the first property with the given Desc (exact comparison); an
// unknown Desc is no error. SetProperty converts typed values into the stored
// text forms and changes nothing when a conversion fails.
#pragma once

#include "objects/COLL_OBJ.h"
#include "objects/Obj_Property.h"

#include <QString>

class TDBO_TableStructureEntries;
class TQXO_DF_DataRecord;
class TDBO_TableDataRecord;

class TKUO_Properties : public TColl {
public:
    TKUO_Properties() = default;

    TKUO_Property* At(int Index) const { return static_cast<TKUO_Property*>(TColl::At(Index)); }

    // "Desc=Value" per property, joined by CR LF (none after the last).
    QString ValueList() const;
    // First property whose Opt has bit AOption set, or null.
    TKUO_Property* FindProperty(int AOption) const;
    // First property whose Desc equals ADesc, or null.
    TKUO_Property* FindProperty(const QString& ADesc) const;
    // The ValueVariant of the property, or the empty text when there is none.
    Variant GetProperty(const QString& ADesc) const;
    // Converts AValue into the property's stored form; true when Value changed.
    // False, changing nothing, for an unknown ADesc. Raises EVariantError when
    // AValue does not convert; the bag is then unchanged.
    bool SetProperty(const QString& ADesc, const Variant& AValue);
    // False when no property has that Desc, else its HasValue.
    bool PropertyHasValue(const QString& ADesc) const;
    // The ValueVariant of the property at Index (EListError outside the list).
    Variant GetValueVariant(int Index) const;
    // Resets every value by type code ("C"/"M" empty, "N"/"D" "0", others kept).
    void Clear();
    // Removes and frees every property without a value.
    void Reduce2NotEmpty();
    // Frees all own properties, then appends a copy of each of AProperties.
    // Assigning a bag to itself leaves it unchanged; a null source empties it.
    void Assign(const TKUO_Properties* AProperties);
    // True as soon as an own property's Value differs from the Value of the
    // property with the same Desc in AProperties. A property missing from
    // AProperties counts as a difference.
    bool HasChanges(const TKUO_Properties* AProperties) const;
    // Writes the non-empty values into ADS by the column numbers of ALocStrDes
    // (after removing every value ADS held); properties without a field are skipped.
    void SetObj2Liste(const TDBO_TableStructureEntries* ALocStrDes, TQXO_DF_DataRecord* ADS) const;
    // Reads the values of the fields of ALocStrDes from ADS (absent columns
    // give the empty text); properties without a field keep their value.
    void SetListe2Obj(const TDBO_TableStructureEntries* ALocStrDes, const TDBO_TableDataRecord* ADS);

private:
    TKUO_Property* FindByDesc(const QString& ADesc) const;
    TKUO_Property* FindByOption(int AOption) const;
};
