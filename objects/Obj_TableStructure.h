// Table structures: the field descriptor TDBO_TableStructureField (name, type
// code, sizes, option bits, labels, default, data-access type), the owning
// field list TDBO_TableStructureEntries (a field's position is its column
// number) and TDBO_TableStructure (a named table with its field list).
// Ownership runs down: a structure frees its field list, the list its fields.
#pragma once

#include "common/SystemTypes.h"
#include "objects/COLL_OBJ.h"
#include "objects/FieldTypes.h"

#include <QChar>
#include <QString>

class TQXO_DF_TabDef;

// Option bits of a field (FldOpt).
constexpr int FLDOPT_BIT_INDEX = 0;        // field carries an index; first such field is the identity
constexpr int FLDOPT_BIT_UNIQUEINDEX = 1;  // index is unique; the data object's name field

class TDBO_TableStructureField : public TObject {
public:
    // Sets every field from the argument of the same name; the three sizes
    // are stored as their low 8 bits.
    TDBO_TableStructureField(const QString& AFldName, QChar AFldType, int AFldUnits1, int AFldUnits2,
                             int AFldCnt, int AFldOpt, const QString& AFldLong, const QString& AFldDict,
                             const QString& AFldGroup, const QString& AFldUnit, const QString& AFldFormat,
                             const QString& AFldDefault, TFieldType AFldBDETyp);

    // FldCnt 0, empty dictionary, group, unit, format and default, no data-access type.
    static TDBO_TableStructureField* CreateSimpleLong(const QString& AFldName, const QString& AFldLong,
                                                      QChar AFldType, int AFldUnits1, int AFldUnits2,
                                                      int AFldOpt);
    // As CreateSimpleLong with the long name equal to the name,
    // e.g. CreateSimple("IDENT", 'N', 10, 0, 1).
    static TDBO_TableStructureField* CreateSimple(const QString& AFldName, QChar AFldType, int AFldUnits1,
                                                  int AFldUnits2, int AFldOpt);

    // Copies all thirteen fields.
    void Assign(const TDBO_TableStructureField* ASource);
    // Bit 0 of FldOpt.
    bool HasIndex() const;
    // Bit 1 of FldOpt.
    bool HasUniqueIndex() const;

    QString FldName;       // column name in the database
    QChar FldType;         // type code "C", "M", "N", "D", "S", "B" (others carried)
    quint8 FldUnits1;      // size: length of a text, digits of a number
    quint8 FldUnits2;      // decimal places of a number
    quint8 FldCnt;         // 1-based position when appended from a compact description, else 0
    qint32 FldOpt;         // option bits (0 index, 1 unique index, 19 unit conversion)
    QString FldLong;       // long name (label)
    QString FldDict;       // attached dictionary, carried only
    QString FldGroup;      // group name, carried only
    QString FldUnit;       // unit of measure, carried only
    QString FldFormat;     // display format, carried only
    QString FldDefault;    // default value (text form)
    TFieldType FldBDETyp;  // data-access field type, ftUnknown for none
};

// The ordered, owned list of the field descriptors of one table.
class TDBO_TableStructureEntries : public TColl {
public:
    TDBO_TableStructureEntries() = default;
    // A new list filled as by Assign(Source).
    static TDBO_TableStructureEntries* CreateAssign(const TDBO_TableStructureEntries* Source);

    TDBO_TableStructureField* At(int Index) const
    {
        return static_cast<TDBO_TableStructureField*>(TColl::At(Index));
    }

    // First field whose FldName equals FieldName ignoring the case of A-Z
    // only; FldIndex gets its position. Null and -1 when none matches; an
    // empty FieldName matches nothing.
    TDBO_TableStructureField* FindField(const QString& FieldName, int& FldIndex) const;
    TDBO_TableStructureField* FindField(const QString& FieldName) const;
    // The same search on FldLong.
    TDBO_TableStructureField* FindLong(const QString& FieldLong, int& FldIndex) const;
    TDBO_TableStructureField* FindLong(const QString& FieldLong) const;
    // Column number of the field (-1 when absent).
    int HasField(const QString& FieldName) const;
    int HasFieldLong(const QString& FieldLong) const;

    // Frees all own fields, then appends (through Insert) a copy of each field
    // of ASource. Assigning a list to itself leaves it unchanged; a null
    // source empties the list.
    void Assign(const TDBO_TableStructureEntries* ASource);
    // Replaces the entries of Dest by compact copies of the own fields.
    void AssignToDFTabDef(TQXO_DF_TabDef* Dest) const;
    // Appends the entries of DFTabDef beyond this list's length, with long
    // names "EF_1", "EF_2", ... and FldCnt their 1-based position.
    void AppendFieldsFromDFTabDef(const TQXO_DF_TabDef* DFTabDef);
    // Takes the data-access type (and with AdjustCFields the length of "C"
    // fields) from DFTabDef position by position. A shorter DFTabDef raises
    // EListError at the first missing position.
    void GetBDETypesFromDFTabDef(const TQXO_DF_TabDef* DFTabDef, bool AdjustCFields);
};

// A table as the system knows it: descriptor, display name and field list.
class TDBO_TableStructure : public TObject {
public:
    // Takes ownership of AStrDes (required; null raises EObjectError).
    // AInv is accepted and ignored.
    TDBO_TableStructure(const QString& ADescriptor, const QString& ADisplayName, int AOptions, int AType,
                        int ATRC, const QString& AInv, TDBO_TableStructureEntries* AStrDes);
    // CreateEmpty: empty texts, zero numbers, a new empty field list.
    TDBO_TableStructure();
    static TDBO_TableStructure* CreateEmpty();
    ~TDBO_TableStructure() override;

    TDBO_TableStructure(const TDBO_TableStructure&) = delete;
    TDBO_TableStructure& operator=(const TDBO_TableStructure&) = delete;

    // Replaces the field list by a copy of ASource's and copies StrCheckOK;
    // names, options, type and trace keep their values.
    void Assign(const TDBO_TableStructure* ASource);

    // The owned field list.
    TDBO_TableStructureEntries* Structure() const { return FStructure; }

    QString Descriptor;   // table name in the database
    QString DisplayName;  // name under which a catalog finds the structure
    qint32 StrOptions;    // carried only
    qint32 StrTyp;        // carried only
    quint8 StrTrc;        // carried only
    bool StrCheckOK;      // false at creation, copied by Assign

private:
    TDBO_TableStructureEntries* FStructure;  // owned, never null
};
