// One column value as the engine hands it out: null, Boolean, integer, real,
// text (UTF-8), bytes, date-time (days since 30.12.1899), currency (scaled by
// 10000), GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" or decimal (exact
// text plus a double approximation). Values are plain copies owning their data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class Value {
public:
    enum class Kind { Null, Boolean, Integer, Real, Text, Binary, DateTime, Currency, Guid, Decimal };

    Value() = default;  // null
    static Value Null() { return Value(); }
    static Value Boolean(bool value);
    static Value Integer(int64_t value);
    static Value Real(double value);
    static Value Text(std::string utf8);
    static Value Binary(std::vector<uint8_t> bytes);
    static Value DateTime(double days);
    // Currency in units of 1/10000 (the stored form).
    static Value Currency(int64_t scaled);
    // GUID in its braced text form.
    static Value Guid(std::string text);
    // Exact decimal text ("-123.4500") and its double approximation.
    static Value Decimal(std::string text, double approximation);

    Kind GetKind() const { return FKind; }
    bool IsNull() const { return FKind == Kind::Null; }

    // Boolean: the flag; Integer/Currency(scaled)/...: nonzero.
    bool AsBool() const;
    // Integer and Boolean as is; Currency as its scaled value; Real, DateTime, Decimal truncated.
    int64_t AsInt() const;
    // Numeric kinds as double (Currency divided by 10000, DateTime as days).
    double AsDouble() const;
    // Text, Guid and Decimal text; other kinds give their text form (see ToString).
    const std::string& AsText() const { return FText; }
    // Binary bytes (empty for other kinds).
    const std::vector<uint8_t>& AsBytes() const { return FBytes; }
    // Currency in units of 1/10000.
    int64_t CurrencyScaled() const { return FInt; }

    // A locale-independent text form: "" for null, "1"/"0" for Boolean, decimal
    // digits for integers, shortest round-trip text for reals, "%.4f" for
    // currency, the UTF-8 text, hex for bytes, days as real for date-time.
    std::string ToString() const;

    bool operator==(const Value& other) const;

private:
    static Value Make(Kind kind, int64_t integer, double real, std::string text);

    Kind FKind = Kind::Null;
    int64_t FInt = 0;               // Boolean, Integer, Currency (scaled)
    double FReal = 0.0;             // Real, DateTime, Decimal approximation
    std::string FText;              // Text, Guid, Decimal
    std::vector<uint8_t> FBytes;    // Binary
};

}  // namespace jet
