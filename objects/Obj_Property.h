// A typed property: a named value held as text in a fixed, locale-independent
// form and typed by a one-letter code ("C" text, "M" memo, "N" number with Dec
// decimals, "D" date, "S" time stamp, "B" Boolean). ValueVariant converts the
// text to a typed value; the property bag (Obj_Properties) converts the other
// way. Also the conversions between Variants and date-time values.
#pragma once

#include "common/SystemTypes.h"
#include "objects/ObjectErrors.h"

#include <QString>

class TKUO_Property : public TObject {
public:
    TKUO_Property() = default;
    TKUO_Property(const QString& ADesc, const QString& AName, const QString& ATyp, const QString& AValue,
                  int ADec, int AOpt);

    // Copies all six fields.
    void Assign(const TKUO_Property* AProperty);

    // The typed value of Value by type code: text for "C"/"M", a 32-bit
    // integer ("N", Dec 0) or double ("N", Dec > 0; no value gives integer
    // 0), a date-time for "D"/"S" (a QDateTime, see DateTimeToVariant), a
    // Boolean for "B", and an invalid Variant for any other code. Raises
    // EConvertError for an integer text that is no 32-bit integer and for a
    // time stamp that forms no valid date and time.
    Variant ValueVariant() const;

    bool IsNULL() const { return Value.isEmpty(); }
    bool HasValue() const { return !Value.isEmpty(); }
    bool IsNumeric() const;
    bool IsInteger() const;
    bool IsReal() const;
    bool IsDate() const;
    bool IsString() const;
    // Bit ABit (0..31) of Opt.
    bool OptBit(int ABit) const;
    bool IsIdentField() const { return OptBit(0); }
    bool IsNameField() const { return OptBit(1); }

    QString Desc;   // column name; the key of lookups (exact comparison)
    QString Name;   // long (display) name
    QString Typ;    // one-letter type code, compared exactly
    QString Value;  // stored text form; empty means no value
    int Dec = 0;    // decimals of a number; 0 makes it an integer
    int Opt = 0;    // option bits (bit 0 identity field, bit 1 name field)
};

// A date-time value as a Variant: a QDateTime holding the value's calendar
// date and clock time as local wall-clock time (the common date bridge).
Variant DateTimeToVariant(TDateTime AValue);
// A Variant read as a date-time value: QDateTime/QDate/QTime by their
// calendar parts, numbers as days since 30.12.1899, texts in the stored
// date or time-stamp form or as a number. Null, invalid or the empty text
// give Ok = false and 0; a text that is none of these raises EVariantError.
TDateTime VariantToDateTime(const Variant& AValue, bool* Ok = nullptr);
