// Value constructors, conversions and the locale-independent text form.
#include "jet/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace jet {

namespace {

std::string RealText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

Value Value::Boolean(bool value) {
    Value v;
    v.FKind = Kind::Boolean;
    v.FInt = value ? 1 : 0;
    return v;
}

Value Value::Integer(int64_t value) {
    Value v;
    v.FKind = Kind::Integer;
    v.FInt = value;
    return v;
}

Value Value::Real(double value) {
    Value v;
    v.FKind = Kind::Real;
    v.FReal = value;
    return v;
}

Value Value::Text(std::string utf8) {
    Value v;
    v.FKind = Kind::Text;
    v.FText = std::move(utf8);
    return v;
}

Value Value::Binary(std::vector<uint8_t> bytes) {
    Value v;
    v.FKind = Kind::Binary;
    v.FBytes = std::move(bytes);
    return v;
}

Value Value::DateTime(double days) {
    Value v;
    v.FKind = Kind::DateTime;
    v.FReal = days;
    return v;
}

Value Value::Currency(int64_t scaled) {
    Value v;
    v.FKind = Kind::Currency;
    v.FInt = scaled;
    return v;
}

Value Value::Guid(std::string text) {
    Value v;
    v.FKind = Kind::Guid;
    v.FText = std::move(text);
    return v;
}

Value Value::Decimal(std::string text, double approximation) {
    Value v;
    v.FKind = Kind::Decimal;
    v.FText = std::move(text);
    v.FReal = approximation;
    return v;
}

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

bool Value::operator==(const Value& other) const {
    return FKind == other.FKind && FInt == other.FInt &&
           (FReal == other.FReal || (std::isnan(FReal) && std::isnan(other.FReal))) &&
           FText == other.FText && FBytes == other.FBytes;
}

}  // namespace jet
