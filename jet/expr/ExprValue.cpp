// Values of Access expressions and their conversions (see ExprValue.h).
#include "jet/expr/ExprValue.h"

#include "jet/expr/ExprText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jet::expr {

const char* TypeName(Type kind)
{
    switch (kind) {
    case Type::Null: return "Null";
    case Type::Boolean: return "Boolean";
    case Type::Byte: return "Byte";
    case Type::Integer: return "Integer";
    case Type::Long: return "Long";
    case Type::Single: return "Single";
    case Type::Double: return "Double";
    case Type::Currency: return "Currency";
    case Type::Decimal: return "Decimal";
    case Type::Date: return "Date";
    case Type::Text: return "String";
    }
    return "Variant";
}

int VarType(Type kind)
{
    switch (kind) {
    case Type::Null: return 1;
    case Type::Integer: return 2;
    case Type::Long: return 3;
    case Type::Single: return 4;
    case Type::Double: return 5;
    case Type::Currency: return 6;
    case Type::Date: return 7;
    case Type::Text: return 8;
    case Type::Boolean: return 11;
    case Type::Decimal: return 14;
    case Type::Byte: return 17;
    }
    return 12;
}

// std::nearbyint rounds in the current floating-point rounding mode, which by default is to
// nearest with ties to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double RoundEven(double x) { return std::nearbyint(x); }

// Tries the Integer range first, then Long: 40000 is past 32767 and becomes Long, 3e9 becomes
// Double. n is not rounded here, so a fractional n would be stored inside an Integer or Long value
// as it is.
Value WholeNumber(double n)
{
    if (n >= -32768 && n <= 32767)
        return Value::Of(Type::Integer, n);
    if (n >= -2147483648.0 && n <= 2147483647.0)
        return Value::Of(Type::Long, n);
    return Value::Double(n);
}

// A text is tried as a number in the number locale first and only then as a date, so a text that
// reads as both yields the number.
double ToDouble(const Value& v)
{
    switch (v.Kind) {
    case Type::Null:
        throw ExprError("Invalid use of Null");
    case Type::Text: {
        double result = 0;
        if (ReadNumber(v.String, NumberLocale(), result))
            return result;
        if (ReadDate(v.String, DateLocale(), result))
            return result;
        throw ExprError("Type mismatch");
    }
    default:
        return v.Number;
    }
}

double CheckDate(double serial)
{
    // 1.1.100 .. 31.12.9999 (the time of the last day included).
    if (!(serial >= -657434.0 && serial < 2958466.0))
        throw ExprError("Overflow");
    return serial;
}

double ToDate(const Value& v)
{
    if (v.Kind == Type::Text) {
        double serial = 0;
        if (ReadDate(v.String, DateLocale(), serial))
            return serial;
        if (ReadNumber(v.String, NumberLocale(), serial))
            return CheckDate(serial);
        throw ExprError("Type mismatch");
    }
    return CheckDate(ToDouble(v));
}

bool ToBool(const Value& v)
{
    if (v.Kind == Type::Text) {
        std::string lower;
        for (char c : v.String)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true" || lower == NumberLocale().Words[1][1])
            return true;
        if (lower == "false" || lower == NumberLocale().Words[1][0])
            return false;
    }
    return ToDouble(v) != 0;
}

// Text comes first, so Null becomes empty text instead of an error. Boolean and Date use their own
// readers, and the other kinds round first and then check the range. Example: Byte of 255.5 rounds
// to 256 and throws Overflow, and Currency of 1.23456 becomes nearbyint(12345.6) / 10000 = 1.2346.
Value Convert(const Value& v, Type kind)
{
    if (kind == Type::Text)
        return Value::Text(ToText(v));
    if (v.IsNull())
        throw ExprError("Invalid use of Null");
    if (kind == Type::Boolean)
        return Value::Bool(ToBool(v));
    if (kind == Type::Date)
        return Value::Date(ToDate(v));
    const double d = ToDouble(v);
    double r = d;
    double low = -1.7976931348623157e308, high = 1.7976931348623157e308;
    switch (kind) {
    case Type::Byte: r = RoundEven(d), low = 0, high = 255; break;
    case Type::Integer: r = RoundEven(d), low = -32768, high = 32767; break;
    case Type::Long: r = RoundEven(d), low = -2147483648.0, high = 2147483647.0; break;
    case Type::Single: r = double(float(d)), low = -3.402823466e38, high = 3.402823466e38; break;
    case Type::Currency: r = std::nearbyint(d * 10000) / 10000, low = -922337203685477.5808, high = 922337203685477.5807; break;
    case Type::Decimal: low = -7.9228162514264337593543950335e28, high = 7.9228162514264337593543950335e28; break;
    default: break;
    }
    // The negated test also throws for NaN, since every comparison with NaN is false. Double and
    // the default case keep the bounds of the largest finite double, so for them only an infinity
    // or NaN overflows.
    if (!(r >= low && r <= high))
        throw ExprError("Overflow");
    return Value::Of(kind, r);
}

std::string ToText(const Value& v)
{
    switch (v.Kind) {
    case Type::Null: return {};
    case Type::Text: return v.String;
    case Type::Boolean: return NumberLocale().Words[1][v.Number != 0 ? 1 : 0];
    case Type::Date: return DateText(v.Number, DateLocale());
    case Type::Single: {
        // Seven significant digits, as a Single prints.
        char buffer[64];
        // %.7G keeps seven significant digits, so a Single stored as 0.100000001490116 reads back
        // as 0.1 before NumberText writes it.
        std::snprintf(buffer, sizeof buffer, "%.7G", v.Number);
        double shortened = std::strtod(buffer, nullptr);
        return NumberText(shortened, NumberLocale().Decimal);
    }
    default: return NumberText(v.Number, NumberLocale().Decimal);
    }
}

// Kinds outside the list (Date, Text, Null) rank like Double. Examples: Integer with Single gives
// Single, Long with Single gives Double, Currency with Double gives Double, and Boolean with
// Boolean gives Integer.
Type WiderNumeric(Type a, Type b)
{
    auto rank = [](Type t) {
        switch (t) {
        case Type::Boolean: return 0;
        case Type::Byte: return 1;
        case Type::Integer: return 2;
        case Type::Long: return 3;
        case Type::Single: return 4;
        case Type::Double: return 5;
        case Type::Currency: return 6;
        case Type::Decimal: return 7;
        default: return 5;
        }
    };
    // Single with Long or Currency widens to Double; Currency with Double too.
    const Type wide = rank(a) >= rank(b) ? a : b;
    // When both kinds have the same rank, wide is a and narrow is b; the checks below are
    // symmetric, so the operand order does not change the result.
    const Type narrow = rank(a) >= rank(b) ? b : a;
    if (wide == Type::Currency && (narrow == Type::Single || narrow == Type::Double))
        return Type::Double;
    if (wide == Type::Single && narrow == Type::Long)
        return Type::Double;
    if (wide == Type::Boolean)
        return Type::Integer;
    return wide;
}

}  // namespace jet::expr
