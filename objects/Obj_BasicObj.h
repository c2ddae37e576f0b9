// The generic data object: one row of one table, held as a property bag built
// from the table's field descriptors, plus optional named sub-collections of
// dependent objects. The object owns its bag and its sub-collection list with
// everything in it; the list is freed exactly once, by the object. Copies made
// by CreateAssign keep the class of their source and own their own sub-collections.
#pragma once

#include "common/SystemTypes.h"

#include <QString>

class TColl;
class TCollection_BasicObjects;
class TDBO_TableDataRecord;
class TDBO_TableStructureEntries;
class TKUO_Properties;
class TQXO_DF_DataRecord;
class TStrings;

// How a descendant (domain class) plugs in:
// - Constructor: call the base constructor, then InitRuntime() as the last
//   statement of the own constructor body when InitRuntime is overridden (a
//   C++ base constructor only reaches its own version of a virtual hook).
// - Sub-collections: create them in InitRuntime with AddRuntimeCollection().
//   The base destructor frees the list; a FreeRuntime override that frees it
//   earlier uses FreeRuntimeCollections(), which leaves no list behind.
// - Copies: override Clone() as `return new TMyClass(*this);` (the protected
//   copy constructor of this class does the copying). CreateAssign refuses a
//   class whose Clone() would lose the class (EObjectError).
class TKUO_BasicObj : public TObject {
public:
    // Create: bag from the field descriptors (read, not kept), Changed false,
    // then InitRuntime (this class's version, see above). A null
    // ATabStrDescription gives an empty bag.
    TKUO_BasicObj(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);
    // CreateAssign: a new copy of ABasicObj of the same class (through Clone):
    // copied bag, table descriptor and sub-collections (their objects copied in
    // turn), Changed false, Name empty, InitRuntime not run. Raises
    // EObjectError for a null source.
    static TKUO_BasicObj* CreateAssign(const TKUO_BasicObj* ABasicObj);
    // Destroy: bag, FreeRuntime (this class's version), remaining sub-collection list.
    ~TKUO_BasicObj() override;

    TKUO_BasicObj& operator=(const TKUO_BasicObj&) = delete;

    // ---- virtual hooks, in slot order ----
    virtual void InitRuntime();
    virtual void FreeRuntime();
    // The virtual part of CreateAssign: a copy of this object of its own class.
    virtual TKUO_BasicObj* Clone() const;
    virtual void Initialize();

    // Rebuilds the bag from other field descriptors; previous values are lost.
    void InitStructure(const TDBO_TableStructureEntries* ATableStructureEntries);

    // ---- values ----
    TKUO_Properties* Properties() const { return FProperties; }
    const QString& TabDesc() const { return FTabDesc; }
    bool HasProperty(const QString& AName) const;
    // Value of the first property with Desc = AName; empty when there is none.
    QString GetPropertyByName(const QString& AName) const;
    // The same; ATyp receives the property's type code, or keeps its value
    // when there is no such property.
    QString GetPropertyByName(const QString& AName, QString& ATyp) const;
    // Stores the text unchanged; Changed := true when the value changed.
    // An unknown AName changes nothing.
    void SetPropertyByName(const QString& AName, const QString& AValue);
    // The same by position (EListError outside the bag).
    void SetPropertyByIndex(int AIndex, const QString& AValue);
    bool PropertyHasValue(const QString& ADesc) const;
    QString ValueList() const;
    // Removes and frees every property.
    void Empty();
    // Resets values by type code ("C"/"M" empty, "N"/"D" "0", others kept).
    void Clear();
    void SetObj2Liste(const TDBO_TableStructureEntries* ATabStrDescription, TQXO_DF_DataRecord* ADS) const;
    void SetListe2Obj(const TDBO_TableStructureEntries* ATabStrDescription, const TDBO_TableDataRecord* ADS);
    // Copies values position by position; null changes nothing. A source with
    // fewer properties raises EListError after copying what it has.
    void Assign(const TKUO_BasicObj* AnObject);

    // ---- comparisons ----
    // True when values or sub-collections differ (null: false).
    bool HasChanges(const TKUO_BasicObj* AnObject) const;
    // Query by example against a pattern object of the same structure.
    bool Matches(const TKUO_BasicObj* AnObject) const;
    // Same table descriptor and the same "IDENT" text.
    bool SameTypIdent(const TKUO_BasicObj* AnObject) const;
    // True when every condition line (name=value, name>=value, name<=value,
    // name=<>value, %DATE_YEAR(field)=year) holds; null or empty: true.
    // Raises EObjectError for a line without "=", EConvertError for a date or
    // number that does not convert.
    bool SatisfiesConditions(const TStrings* AConditions) const;

    // ---- output and navigation ----
    // Fills the "%s" slots of AFormatString, in order, with the texts of the
    // named properties (the user's number and short date formats).
    QString GetFormatstring(const QString& AFormatString, const TStrings* APropertyList) const;
    // The sub-collection named AName (exact), or null.
    TCollection_BasicObjects* GetCollection(const QString& AName) const;
    // The sub-collection list (TColl of TCollection_BasicObjects), or null.
    TColl* Collections() const { return FCollections; }

    // ---- SQL fragments ----
    // Desc of the first property with option bit 0, or empty.
    QString IdentField() const;
    // IDENT=7, NAME='A''B'; empty without an ident property. Raises
    // EObjectError when a numeric ident property holds no value.
    QString SQLWhere() const;
    // "A=:?, B=:?" for every property in bag order.
    QString SQLSet() const;
    // "A, B".
    QString SQLFields() const;
    // ":?, :?".
    QString SQLPlaceHolders() const;

    bool Changed = false;  // set by the two text setters when a value changed
    QString Name;          // display name; filled by the row fetch, never copied

protected:
    // Copy for CreateAssign/Clone: bag, table descriptor and sub-collections
    // (deep); Changed false, Name empty, InitRuntime not run.
    TKUO_BasicObj(const TKUO_BasicObj& ASource);

    // Appends a new, empty sub-collection named AName (creating the list when
    // needed) and returns it. For InitRuntime overrides.
    TCollection_BasicObjects* AddRuntimeCollection(const QString& AName);
    // Frees the sub-collection list with everything in it and leaves none.
    void FreeRuntimeCollections();

    TColl* FCollections = nullptr;  // runtime sub-collections (TCollection_BasicObjects), owned

private:
    void BuildProperties(const TDBO_TableStructureEntries* AEntries);

    TKUO_Properties* FProperties = nullptr;  // the property bag, owned
    QString FTabDesc;                        // table the object belongs to
};

// ---- helpers shared with the collections ----

// True for a plain decimal number as the stored form writes it (-12, 3.50).
bool IsPlainNumberText(const QString& AText);
// A value as it goes into SQL text: a text value (AIsText) as a quoted
// literal; any other value as stored when it is a plain number, else quoted,
// so that no stored text ever reaches a statement unquoted.
QString SQLValueLiteral(const QString& AValue, bool AIsText);


// AValue in the user's number format with exactly 2 decimals and at most 6
// significant digits (scientific notation when more than 6 integer digits),
// with or without thousands separators.
QString FormatFloatUser(double AValue, bool AThousandSeparators);
// A date-time value in the user's short date format.
QString DateToUserText(TDateTime ADate);
// A text read as a date in the user's short date format (day, month and year
// in the format's order; two-digit years within 50 years of today). Raises
// EConvertError naming the text when it is no such date.
TDateTime UserTextToDate(const QString& AText);
// A typed value as a number: numbers and Booleans as they are, date-times as
// days, texts read with "." or "," as decimal separator. Raises EConvertError
// for a text that is no number (the empty text included) and for null.
double VariantToDouble(const Variant& AValue);
// The same, rounded to an integer (halves to the even neighbour).
qint64 VariantToInt(const Variant& AValue);
