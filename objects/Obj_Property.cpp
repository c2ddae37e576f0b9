/*
 * Reads a property's stored text back into a typed Variant by its type code, and converts Variants
 * to and from the numeric date-time value used by the date helpers. ValueVariant is the read
 * direction matching ConvertedValue in the bag. Integer texts go through a strict 32-bit parser,
 * and dates and time stamps go through TextToDate and TextToDateTime. VariantToDateTime accepts Qt
 * date and time types, numbers, and texts in the stored, numeric or ISO forms.
 */
#include "objects/Obj_Property.h"

#include "common/DateUtils.h"
#include "common/String_Extended.h"
#include "objects/ObjectErrors.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

// Value of an ASCII decimal or hexadecimal digit, -1 for any other character.
int DigitValue(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return -1;
}

// Strict signed 32-bit reading of an integer property's text: leading blanks,
// optional sign, decimal digits or hexadecimal after $, x, X, 0x, 0X, nothing
// after the digits. False for anything else or a value out of range.
bool ReadInt32(const QString& AText, qint32& AValue)
{
    // Examples: "  -42" gives -42, "$FF" gives 255 and "0x1f" gives 31. "12 " fails on the
    // trailing blank, and "2147483648" fails the final range check.
    qsizetype i = 0;
    const qsizetype n = AText.size();
    while (i < n && AText.at(i).unicode() <= 32)
        ++i;
    bool negative = false;
    if (i < n && (AText.at(i) == u'-' || AText.at(i) == u'+')) {
        negative = AText.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (AText.at(i) == u'$' || AText.at(i) == u'x' || AText.at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && AText.at(i) == u'0' && (AText.at(i + 1) == u'x' || AText.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, a lone sign or a lone prefix has no digits and fails here.
    if (i >= n)
        return false;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(AText.at(i).unicode());
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        // The magnitude is capped at 2147483648, the size of the most negative 32-bit value, so
        // the 64-bit accumulator cannot overflow.
        if (value > qint64(2147483648))
            return false;
    }
    if (negative)
        value = -value;
    if (base == 16 && !negative && value > 0x7FFFFFFF && value <= 0xFFFFFFFFLL)
        value = static_cast<qint32>(static_cast<quint32>(value));  // hexadecimal may use the sign bit
    if (value < -2147483648LL || value > 2147483647LL)
        return false;
    AValue = static_cast<qint32>(value);
    return true;
}

// A text in the stored date or time-stamp form (DD.MM.YYYY ...).
bool LooksLikeStoredDate(const QString& AText)
{
    // Only the length and the two dots are checked here; TextToDateTime validates the parts later.
    return AText.size() >= 10 && AText.at(2) == u'.' && AText.at(5) == u'.';
}

}  // namespace

TKUO_Property::TKUO_Property(const QString& ADesc, const QString& AName, const QString& ATyp,
                             const QString& AValue, int ADec, int AOpt)
    : Desc(ADesc), Name(AName), Typ(ATyp), Value(AValue), Dec(ADec), Opt(AOpt)
{
}

void TKUO_Property::Assign(const TKUO_Property* AProperty)
{
    // A self-assignment returns early, and a null source leaves the property unchanged.
    if (!AProperty || AProperty == this)
        return;
    Desc = AProperty->Desc;
    Name = AProperty->Name;
    Typ = AProperty->Typ;
    Value = AProperty->Value;
    Dec = AProperty->Dec;
    Opt = AProperty->Opt;
}

Variant TKUO_Property::ValueVariant() const
{
    // A null Value still yields a valid empty text, so GetProperty never gets an invalid Variant
    // from a text property.
    if (IsString())
        return Variant(Value.isNull() ? QStringLiteral("") : Value);
    if (IsNumeric()) {
        // An empty number gives integer 0 even when Dec > 0.
        if (!HasValue())
            return Variant(qint32(0));
        if (Dec == 0) {
            qint32 number = 0;
            if (!ReadInt32(Value, number))
                throw EConvertError(QStringLiteral("\"%1\" ist kein gültiger ganzzahliger Wert (Eigenschaft \"%2\")")
                                        .arg(Value, Desc));
            return Variant(number);
        }
        return Variant(TextToFloat(Value));
    }
    if (Typ == QLatin1String("D"))
        return DateTimeToVariant(TextToDate(Value));
    if (Typ == QLatin1String("S")) {
        try {
            return DateTimeToVariant(TextToDateTime(Value));
        } catch (const EConvertError& e) {
            throw EConvertError(QStringLiteral("Eigenschaft \"%1\": \"%2\" ist kein gültiger Zeitstempel (%3)")
                                    .arg(Desc, Value, e.Message()));
        }
    }
    // Only the exact lower-case "true", the form ConvertedValue writes, is true. Anything else,
    // including the empty text, is false.
    if (Typ == QLatin1String("B"))
        return Variant(Value == QLatin1String("true"));
    return Variant();
}

bool TKUO_Property::IsNumeric() const
{
    return Typ == QLatin1String("N");
}

bool TKUO_Property::IsInteger() const
{
    return IsNumeric() && Dec == 0;
}

bool TKUO_Property::IsReal() const
{
    return IsNumeric() && Dec > 0;
}

bool TKUO_Property::IsDate() const
{
    return Typ == QLatin1String("D");
}

bool TKUO_Property::IsString() const
{
    return Typ == QLatin1String("C") || Typ == QLatin1String("M");
}

bool TKUO_Property::OptBit(int ABit) const
{
    // The range check keeps the bit index within the 32 bits of Opt before BitIsSet is called.
    return ABit >= 0 && ABit < 32 && BitIsSet(static_cast<quint32>(Opt), static_cast<quint8>(ABit));
}

// --- date-time values in Variants

Variant DateTimeToVariant(TDateTime AValue)
{
    return Variant(DateTimeToQDateTime(AValue));
}

TDateTime VariantToDateTime(const Variant& AValue, bool* Ok)
{
    if (Ok)
        *Ok = false;
    if (!AValue.isValid() || AValue.isNull())
        return 0;
    TDateTime result = 0;
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        result = QDateTimeToDateTime(AValue.toDateTime());
        break;
    case QMetaType::QDate:
        result = QDateToDateTime(AValue.toDate());
        break;
    case QMetaType::QTime:
        // A time becomes a fraction of a day: 06:00 gives 21600000 / 86400000 = 0.25.
        result = AValue.toTime().msecsSinceStartOfDay() / 86400000.0;
        break;
    case QMetaType::QString: {
        const QString text = TrimBlanks(AValue.toString());
        // The empty text returns with Ok still false.
        if (text.isEmpty())
            return 0;
        bool numberOk = false;
        QString dotted = text;
        dotted.replace(u',', u'.');
        const double number = QLocale::c().toDouble(dotted, &numberOk);
        // Numbers are tried first, so a text such as "12" is day number 12, not a date text; ","
        // works as the decimal separator.
        if (numberOk && std::isfinite(number)) {
            result = number;
        } else if (LooksLikeStoredDate(text)) {
            try {
                result = TextToDateTime(text);
            } catch (const EConvertError& e) {
                throw EVariantError(QStringLiteral("\"%1\" ist kein gültiges Datum (%2)").arg(text, e.Message()));
            }
        } else {
            QString isoText = text;
            // Example: in "YYYY-MM-DD HH:MM:SS" the space is replaced by "T" so the ISO reader
            // accepts it. A date-only ISO text is read by QDate instead.
            if (isoText.size() > 10 && isoText.at(4) == u'-' && isoText.at(10) == u' ')
                isoText[10] = u'T';  // SQL form "YYYY-MM-DD HH:MM:SS"
            const QDateTime iso = QDateTime::fromString(isoText, Qt::ISODateWithMs);
            const QDate isoDate = QDate::fromString(text, Qt::ISODate);
            if (iso.isValid())
                result = QDateTimeToDateTime(iso);
            else if (isoDate.isValid())
                result = QDateToDateTime(isoDate);
            else
                throw EVariantError(QStringLiteral("\"%1\" ist kein gültiges Datum").arg(text));
        }
        break;
    }
    default: {
        bool numberOk = false;
        const double number = AValue.toDouble(&numberOk);
        if (!numberOk || !std::isfinite(number))
            throw EVariantError(
                QStringLiteral("Ein Wert vom Typ %1 kann nicht in ein Datum umgewandelt werden")
                    .arg(QString::fromLatin1(AValue.typeName())));
        result = number;
        break;
    }
    }
    // Ok becomes true only after a successful conversion, and every raise leaves it false.
    if (Ok)
        *Ok = true;
    return result;
}
