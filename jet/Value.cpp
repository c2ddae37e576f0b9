// Value constructors, conversions and the locale-independent text form.
#include "jet/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace jet {

namespace {

// Without a precision argument, std::to_chars writes the shortest text that reads back to the same
// double and never consults the locale, so 0.1 gives "0.1" on every system.
std::string RealText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Every factory goes through here, so the fields a kind does not use stay zero or empty;
// operator== compares all fields and relies on that.
Value Value::Make(Kind kind, int64_t integer, double real, std::string text) {
    Value v;
    v.FKind = kind;
    v.FInt = integer;
    v.FReal = real;
    v.FText = std::move(text);
    return v;
}

Value Value::Boolean(bool value) { return Make(Kind::Boolean, value ? 1 : 0, 0.0, {}); }
Value Value::Integer(int64_t value) { return Make(Kind::Integer, value, 0.0, {}); }
Value Value::Real(double value) { return Make(Kind::Real, 0, value, {}); }
Value Value::Text(std::string utf8) { return Make(Kind::Text, 0, 0.0, std::move(utf8)); }
Value Value::DateTime(double days) { return Make(Kind::DateTime, 0, days, {}); }
Value Value::Currency(int64_t scaled) { return Make(Kind::Currency, scaled, 0.0, {}); }
Value Value::Guid(std::string text) { return Make(Kind::Guid, 0, 0.0, std::move(text)); }
// The exact text goes to FText and the approximation to FReal, so ToString returns the text while
// AsDouble and AsInt use the double.
Value Value::Decimal(std::string text, double approximation) {
    return Make(Kind::Decimal, 0, approximation, std::move(text));
}

Value Value::Binary(std::vector<uint8_t> bytes) {
    Value v = Make(Kind::Binary, 0, 0.0, {});
    v.FBytes = std::move(bytes);
    return v;
}

// Null falls through to false; text, GUID and bytes count as true when non-empty.
bool Value::AsBool() const {
    switch (FKind) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Currency:
        return FInt != 0;
    case Kind::Real:
    case Kind::DateTime:
    case Kind::Decimal:
        return FReal != 0.0;
    case Kind::Text:
    case Kind::Guid:
        return !FText.empty();
    case Kind::Binary:
        return !FBytes.empty();
    case Kind::Null:
        break;
    }
    return false;
}

int64_t Value::AsInt() const {
    switch (FKind) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Currency:
        return FInt;
    case Kind::Real:
    case Kind::DateTime:
    case Kind::Decimal:
        // Non-finite reals give 0, since converting NaN or infinity to an integer is undefined;
        // finite values truncate toward zero, so -2.7 gives -2.
        return std::isfinite(FReal) ? int64_t(FReal) : 0;
    default:
        return 0;
    }
}

double Value::AsDouble() const {
    switch (FKind) {
    case Kind::Boolean:
    case Kind::Integer:
        return double(FInt);
    case Kind::Currency:
        // The stored value is in ten-thousandths: 12345 gives 1.2345.
        return double(FInt) / 10000.0;
    case Kind::Real:
    case Kind::DateTime:
    case Kind::Decimal:
        return FReal;
    default:
        return 0.0;
    }
}

std::string Value::ToString() const {
    switch (FKind) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return FInt ? "1" : "0";
    case Kind::Integer:
        return std::to_string(FInt);
    case Kind::Real:
    case Kind::DateTime:
        return RealText(FReal);
    case Kind::Currency: {
        // Negating in unsigned arithmetic keeps the most negative int64 from overflowing; -12345
        // splits into 1 and 2345 and prints "-1.2345", and -5 prints "-0.0005".
        uint64_t magnitude = FInt < 0 ? uint64_t(0) - uint64_t(FInt) : uint64_t(FInt);
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", FInt < 0 ? "-" : "",
                      (unsigned long long)(magnitude / 10000), (unsigned long long)(magnitude % 10000));
        return buffer;
    }
    case Kind::Text:
    case Kind::Guid:
    case Kind::Decimal:
        return FText;
    case Kind::Binary: {
        // Each byte becomes two upper-case hex digits, high nibble first: 0x0A gives "0A".
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(FBytes.size() * 2);
        for (uint8_t b : FBytes) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }
    }
    return {};
}

// NaN is treated as equal to NaN, so a value holding NaN still equals its own copy.
bool Value::operator==(const Value& other) const {
    return FKind == other.FKind && FInt == other.FInt &&
           (FReal == other.FReal || (std::isnan(FReal) && std::isnan(other.FReal))) &&
           FText == other.FText && FBytes == other.FBytes;
}

}  // namespace jet
