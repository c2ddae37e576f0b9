// The values of Access expressions: Null, Boolean (True is -1), the numbers
// Byte, Integer, Long, Single, Double, Currency (fixed to 4 places) and
// Decimal (kept as a double here), Date (days since 30.12.1899, the time as
// the fraction) and Text (UTF-8). Conversions follow Access's rules; a value
// that cannot be converted raises ExprError "Type mismatch", a result out of
// a type's range "Overflow".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace jet::expr {

// An error Access raises while evaluating (its text is Access's message).
class ExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Type { Null, Boolean, Byte, Integer, Long, Single, Double, Currency, Decimal, Date, Text };

struct Value {
    Type Kind = Type::Null;
    double Number = 0;  // every numeric kind, Boolean (-1/0) and Date; Currency holds whole ten-thousandths / 1e4
    std::string String;

    static Value Null() { return {}; }
    static Value Bool(bool b) { return {Type::Boolean, b ? -1.0 : 0.0, {}}; }
    static Value Of(Type kind, double number) { return {kind, number, {}}; }
    static Value Long(int64_t n) { return {Type::Long, double(n), {}}; }
    static Value Double(double d) { return {Type::Double, d, {}}; }
    static Value Date(double d) { return {Type::Date, d, {}}; }
    static Value Text(std::string s) { return {Type::Text, 0, std::move(s)}; }

    bool IsNull() const { return Kind == Type::Null; }
    bool IsText() const { return Kind == Type::Text; }
    bool IsNumeric() const { return Kind != Type::Null && Kind != Type::Text && Kind != Type::Date; }
};

// Access's names of the kinds (TypeName) and their VarType numbers.
const char* TypeName(Type kind);
int VarType(Type kind);

// The smallest integer kind (Integer, Long) that holds n, else Double.
Value WholeNumber(double n);

// Rounds half to even, as Access's CInt, CLng, Round and the integer operators do.
double RoundEven(double x);

// Numeric value of a value: numbers, Booleans and dates as they are, texts
// read as numbers in the current locale (Type mismatch otherwise). Null is
// the caller's business (Type mismatch here).
double ToDouble(const Value& v);
// The value converted to a kind, range checked (Overflow), rounding to even
// for the integer kinds and to 4 places for Currency.
Value Convert(const Value& v, Type kind);
// True unless zero; texts "True"/"False" or numbers.
bool ToBool(const Value& v);
// Text of a value as CStr writes it in the current locale (Null: empty).
std::string ToText(const Value& v);
// A date from a value: dates as they are, numbers as day numbers, texts read
// as dates in the current locale (Type mismatch otherwise); checks the range
// 1.1.100 to 31.12.9999.
double ToDate(const Value& v);

// Ranks of the numeric kinds for the result of an operator on two of them.
Type WiderNumeric(Type a, Type b);

// Throws Overflow when a date lies outside 1.1.100 .. 31.12.9999.
double CheckDate(double serial);

}  // namespace jet::expr
