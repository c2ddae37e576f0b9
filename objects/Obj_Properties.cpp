/*
 * Converts typed Variant values into the fixed text forms that properties store, and implements
 * lookup, copying, comparison and record transfer for the property bag. SetProperty finds the
 * property by Desc, then ConvertedValue picks a converter by the type code. Each converter either
 * returns the new text or raises EVariantError, so Value is written only after a conversion has
 * succeeded. SetObj2Liste and SetListe2Obj move values between the bag and a data record through
 * the column positions of a table structure, matching each property's Desc to a field name.
 */
#include "objects/Obj_Properties.h"

#include "common/DateUtils.h"
#include "common/String_Extended.h"
#include "objects/DBO_CORE.h"
#include "objects/ObjectErrors.h"
#include "objects/Obj_TableDataRecord.h"
#include "objects/Obj_TableStructure.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// Invalid Variants (no type) and null Variants both count as no value, and the converters treat
// them alike.
bool IsNullVariant(const Variant& AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// How a value is shown in an error message.
QString Shown(const Variant& AValue)
{
    if (IsNullVariant(AValue))
        return QStringLiteral("Null");
    return QStringLiteral("\"%1\"").arg(AValue.toString());
}

[[noreturn]] void RaiseConversion(const QString& ADesc, const Variant& AValue, const QString& AKind)
{
    throw EVariantError(QStringLiteral("Eigenschaft \"%1\": der Wert %2 kann nicht in %3 umgewandelt werden")
                            .arg(ADesc, Shown(AValue), AKind));
}

// A text read as a number: blanks trimmed, "," taken as ".", "." as the
// decimal separator whatever the locale. False when it is not entirely a number.
bool ReadNumberText(const QString& AText, double& ANumber)
{
    // Example: " 1,5 " becomes "1.5" and reads as 1.5. A text holding both separators, such as
    // "1.000,5", turns into "1.000.5" and fails.
    QString text = TrimBlanks(AText);
    text.replace(u',', u'.');
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    // A result that is not finite counts as no number, so Value never receives an infinity or NaN.
    if (!ok || !std::isfinite(number))
        return false;
    ANumber = number;
    return true;
}

double VariantToDouble(const QString& ADesc, const Variant& AValue)
{
    // Booleans map to 1 or 0 and texts must be wholly numeric. Date and time types go through
    // VariantToDateTime. Any other type must convert to a finite double or the call raises.
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        double number = 0;
        if (!ReadNumberText(AValue.toString(), number))
            RaiseConversion(ADesc, AValue, QStringLiteral("eine Zahl"));
        return number;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        // A QTime gives a fraction of the day; for example, 12:00 gives 0.5.
        return VariantToDateTime(AValue);
    default: {
        bool ok = false;
        const double number = AValue.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            RaiseConversion(ADesc, AValue, QStringLiteral("eine Zahl"));
        return number;
    }
    }
}

qint64 VariantToInt64(const QString& ADesc, const Variant& AValue)
{
    // Integer types are taken directly, and unsigned ones above the qint64 maximum raise. Texts
    // are first read as whole decimal numbers, so large integers keep a precision that a double
    // would lose above 2^53.
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return AValue.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = AValue.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            RaiseConversion(ADesc, AValue, QStringLiteral("eine ganze Zahl"));
        return static_cast<qint64>(number);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const qint64 number = TrimBlanks(AValue.toString()).toLongLong(&ok, 10);
        if (ok)
            return number;
        break;  // a number with decimals: read it and round below
    }
    default:
        break;
    }
    // Halves go to the even neighbour (the default rounding mode of nearbyint).
    const double rounded = std::nearbyint(VariantToDouble(ADesc, AValue));
    // The bounds are -2^63 and 2^63, both exact doubles, and the negated form also rejects NaN.
    // Example: "2.5" fails toLongLong and rounds to 2, while "3.5" rounds to 4.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        RaiseConversion(ADesc, AValue, QStringLiteral("eine ganze Zahl"));
    return static_cast<qint64>(rounded);
}

bool VariantToBool(const QString& ADesc, const Variant& AValue)
{
    // Null raises here, so a "B" property can never be cleared or left unchanged by passing null.
    if (IsNullVariant(AValue))
        RaiseConversion(ADesc, AValue, QStringLiteral("einen Wahrheitswert"));
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // After trimming, the accepted texts are "true" or "false" in any case, or any number,
        // where nonzero means true. For example, "0,0" gives false and "yes" raises.
        const QString text = TrimBlanks(AValue.toString());
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double number = 0;
        if (!ReadNumberText(text, number))
            RaiseConversion(ADesc, AValue, QStringLiteral("einen Wahrheitswert"));
        return number != 0;
    }
    default:
        return VariantToDouble(ADesc, AValue) != 0;
    }
}

// The text form of a value for a text property.
QString VariantToText(const Variant& AValue)
{
    // Doubles use up to 15 significant digits, so 0.1 gives "0.1" rather than a longer binary
    // expansion. Dates and date-times use the stored text forms.
    switch (AValue.typeId()) {
    case QMetaType::QString:
        return AValue.toString();
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(AValue.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return DateToText(QDateToDateTime(AValue.toDate()));
    case QMetaType::QDateTime:
        return DateTimeToText(QDateTimeToDateTime(AValue.toDateTime()));
    case QMetaType::QByteArray:
        return QString::fromUtf8(AValue.toByteArray());
    default:
        return AValue.toString();
    }
}

// The date-time value of AValue for a "D" or "S" property; false when it has
// none (null, the empty text) or is not greater than 0.
bool PositiveDateTime(const QString& ADesc, const Variant& AValue, TDateTime& AResult)
{
    bool ok = false;
    TDateTime value = 0;
    try {
        value = VariantToDateTime(AValue, &ok);
    } catch (const EConvertError& e) {
        // The property name is added to the message, and the error becomes an EVariantError, the
        // kind SetProperty raises.
        throw EVariantError(QStringLiteral("Eigenschaft \"%1\": %2").arg(ADesc, e.Message()));
    }
    // Null, invalid and empty-text values leave ok false, and 0 or a negative number fails the
    // test. Both cases make ConvertedValue store the empty text.
    if (!ok || !(value > 0))
        return false;
    AResult = value;
    return true;
}

// The real form with exactly ADec decimals; the number writer stops at 18
// decimals, further ones can only be zeros.
QString RealText(double AValue, int ADec)
{
    QString text = FloatToTextDot(AValue, ADec);
    const qsizetype dot = text.indexOf(u'.');
    // Example: with ADec 20, the text "1.500000000000000000" has 18 decimals after the dot, so two
    // zeros are appended. Exponent forms are left as written.
    if (ADec > 18 && dot >= 0 && !text.contains(u'E'))
        text += QString(ADec - (text.size() - dot - 1), u'0');
    return text;
}

// The new stored text of AProperty for AValue; raises before anything changes.
QString ConvertedValue(const TKUO_Property& AProperty, const Variant& AValue)
{
    const QString& typ = AProperty.Typ;
    // Null keeps the current text of "C", "M" and "N" properties, but clears "D" and "S"
    // properties through PositiveDateTime.
    if (AProperty.IsString())
        return IsNullVariant(AValue) ? AProperty.Value : VariantToText(AValue);
    if (AProperty.IsNumeric()) {
        if (IsNullVariant(AValue))
            return AProperty.Value;
        // Dec 0 stores a whole number, so 2.5 becomes "2" and 3.5 becomes "4". Otherwise exactly
        // Dec decimals are written, so 2.5 with Dec 2 becomes "2.50".
        if (AProperty.Dec == 0)
            return QString::number(VariantToInt64(AProperty.Desc, AValue));
        return RealText(VariantToDouble(AProperty.Desc, AValue), AProperty.Dec);
    }
    if (typ == QLatin1String("D")) {
        TDateTime value = 0;
        // DateOf drops the time part, so a date-time set on a "D" property stores only the day.
        return PositiveDateTime(AProperty.Desc, AValue, value) ? DateToText(DateOf(value)) : QString();
    }
    if (typ == QLatin1String("S")) {
        TDateTime value = 0;
        return PositiveDateTime(AProperty.Desc, AValue, value) ? DateTimeToText(value) : QString();
    }
    if (typ == QLatin1String("B"))
        return VariantToBool(AProperty.Desc, AValue) ? QStringLiteral("true") : QStringLiteral("false");
    // Unknown type codes ignore AValue and keep the current text, so SetProperty reports no
    // change.
    return AProperty.Value;
}

}  // namespace

// The search is linear from the start, so when several properties share a Desc the first one wins.
TKUO_Property* TKUO_Properties::FindByDesc(const QString& ADesc) const
{
    for (int i = 0; i < Count(); ++i) {
        TKUO_Property* p = At(i);
        if (p && p->Desc == ADesc)
            return p;
    }
    return nullptr;
}

TKUO_Property* TKUO_Properties::FindByOption(int AOption) const
{
    for (int i = 0; i < Count(); ++i) {
        TKUO_Property* p = At(i);
        // OptBit is false outside 0..31, so such an AOption finds nothing.
        if (p && p->OptBit(AOption))
            return p;
    }
    return nullptr;
}

QString TKUO_Properties::ValueList() const
{
    QString result;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_Property* p = At(i);
        // The separator goes before every entry after the first, even a null one, so there is one
        // line per entry; a null entry gives an empty line.
        if (i > 0)
            result += QStringLiteral("\r\n");
        if (p)
            result += p->Desc + u'=' + p->Value;
    }
    return result;
}

TKUO_Property* TKUO_Properties::FindProperty(int AOption) const
{
    return FindByOption(AOption);
}

TKUO_Property* TKUO_Properties::FindProperty(const QString& ADesc) const
{
    return FindByDesc(ADesc);
}

Variant TKUO_Properties::GetProperty(const QString& ADesc) const
{
    const TKUO_Property* p = FindByDesc(ADesc);
    if (p) {
        // ValueVariant may raise EConvertError for an unreadable integer or time stamp. The
        // invalid Variant of an unknown type code falls through to the empty text.
        Variant value = p->ValueVariant();
        if (value.isValid())
            return value;
    }
    return Variant(QStringLiteral(""));
}

bool TKUO_Properties::SetProperty(const QString& ADesc, const Variant& AValue)
{
    TKUO_Property* p = FindByDesc(ADesc);
    if (!p)
        return false;
    const QString newValue = ConvertedValue(*p, AValue);  // may raise; nothing changed yet
    // Because texts are compared, a set that changes nothing returns false. For example, setting 5
    // on an integer property holding "5" returns false.
    if (newValue == p->Value)
        return false;
    p->Value = newValue;
    return true;
}

bool TKUO_Properties::PropertyHasValue(const QString& ADesc) const
{
    const TKUO_Property* p = FindByDesc(ADesc);
    return p && p->HasValue();
}

Variant TKUO_Properties::GetValueVariant(int Index) const
{
    const TKUO_Property* p = At(Index);
    return p ? p->ValueVariant() : Variant();
}

void TKUO_Properties::Clear()
{
    for (int i = 0; i < Count(); ++i) {
        TKUO_Property* p = At(i);
        if (!p)
            continue;
        // Only "C", "M", "N" and "D" are reset; "S", "B" and other codes keep their values.
        if (p->IsString())
            p->Value = QString();
        else if (p->IsNumeric() || p->IsDate())
            p->Value = QStringLiteral("0");
    }
}

void TKUO_Properties::Reduce2NotEmpty()
{
    // Walking backwards keeps the indices still to be visited valid after AtFree shifts later
    // entries down. Null entries stay.
    for (int i = Count() - 1; i >= 0; --i) {
        const TKUO_Property* p = At(i);
        if (p && p->Value.isEmpty())
            AtFree(i);
    }
}

void TKUO_Properties::Assign(const TKUO_Properties* AProperties)
{
    if (AProperties == this)
        return;  // freeing first would destroy the source
    // FreeAll frees the properties this bag owns, and the copies inserted below are owned by the
    // bag in turn.
    FreeAll();
    if (!AProperties)
        return;
    for (int i = 0; i < AProperties->Count(); ++i) {
        const TKUO_Property* src = AProperties->At(i);
        if (!src) {
            Insert(nullptr);  // positions stay aligned with the source
            continue;
        }
        auto* p = new TKUO_Property();
        p->Assign(src);
        Insert(p);
    }
}

bool TKUO_Properties::HasChanges(const TKUO_Properties* AProperties) const
{
    // Only own properties are checked, so a property present only in AProperties is not a change.
    // With a null AProperties, any non-null own entry counts as a change.
    for (int i = 0; i < Count(); ++i) {
        const TKUO_Property* own = At(i);
        if (!own)
            continue;
        const TKUO_Property* other = AProperties ? AProperties->FindByDesc(own->Desc) : nullptr;
        if (!other || other->Value != own->Value)
            return true;
    }
    return false;
}

void TKUO_Properties::SetObj2Liste(const TDBO_TableStructureEntries* ALocStrDes, TQXO_DF_DataRecord* ADS) const
{
    if (!ADS)
        return;
    // ADS is emptied even when ALocStrDes is null, so that case leaves an empty record.
    ADS->Data()->FreeAll();
    if (!ALocStrDes)
        return;
    for (int i = 0; i < Count(); ++i) {
        const TKUO_Property* p = At(i);
        // Empty values are skipped, so after FreeAll their columns are simply absent from ADS.
        if (!p || p->Value.isEmpty())
            continue;
        // A negative position means the structure has no field of that name, and the property is
        // skipped.
        const int position = ALocStrDes->HasField(p->Desc);
        if (position >= 0)
            ADS->SetStringValue(position, p->Value);
    }
}

void TKUO_Properties::SetListe2Obj(const TDBO_TableStructureEntries* ALocStrDes, const TDBO_TableDataRecord* ADS)
{
    if (!ALocStrDes || !ADS)
        return;
    // The loop is driven by the structure's fields, not by the properties. Each matching property
    // takes the record's text for that column, or the empty text when the record lacks it, so
    // earlier values are overwritten.
    for (int i = 0; i < ALocStrDes->Count(); ++i) {
        const TDBO_TableStructureField* f = ALocStrDes->At(i);
        if (!f)
            continue;
        TKUO_Property* p = FindByDesc(f->FldName);
        if (p)
            p->Value = ADS->GetStringValue(ALocStrDes->HasField(f->FldName));
    }
}
