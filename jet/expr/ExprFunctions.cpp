// The functions of Access expressions (see ExprFunctions.h).
#include "jet/expr/ExprFunctions.h"

#include "jet/expr/ExprOperators.h"
#include "jet/expr/ExprText.h"
#include "jet/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <sys/time.h>

namespace jet::expr {

namespace {

using Args = std::vector<Value>;
using Body = std::function<Value(const Args&)>;

// Lowercases byte by byte for function names and interval codes; the cast to unsigned char keeps
// std::tolower's argument in range for bytes above 0x7F.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void Invalid() { throw ExprError("Invalid procedure call or argument"); }

// With count given, only the first count arguments are checked; by default every argument is, so
// an optional Null argument also counts.
bool AnyNull(const Args& a, size_t count = SIZE_MAX)
{
    for (size_t i = 0; i < a.size() && i < count; ++i)
        if (a[i].IsNull())
            return true;
    return false;
}

// A missing argument and a Null one are treated alike, so optional arguments fall back to their
// defaults in both cases.
bool Given(const Args& a, size_t i) { return i < a.size() && !a[i].IsNull(); }
double NumberArg(const Args& a, size_t i, double otherwise) { return Given(a, i) ? ToDouble(a[i]) : otherwise; }
int64_t WholeArg(const Args& a, size_t i, int64_t otherwise)
{
    if (!Given(a, i))
        return otherwise;
    // The value goes through Convert to Long, so its rounding and range errors apply before it is
    // widened to int64_t.
    return int64_t(Convert(a[i], Type::Long).Number);
}

// ---------------------------------------------------------------------------
// Characters

std::vector<char32_t> Chars(const std::string& text)
{
    // Decodes UTF-8 into code points so the text functions count and cut by character, not by
    // byte: "é" is two bytes but one element.
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();)
        out.push_back(char32_t(NextCodePoint(text.data(), text.size(), i)));
    return out;
}

std::string Utf8(const std::vector<char32_t>& chars, size_t from = 0, size_t count = SIZE_MAX)
{
    std::string out;
    // SIZE_MAX as count means to the end and skips from + count, which would overflow; a from past
    // the end yields an empty string.
    for (size_t i = from; i < chars.size() && (count == SIZE_MAX || i < from + count); ++i)
        AppendUtf8(out, chars[i]);
    return out;
}

std::string Case(const std::string& text, bool upper) { return upper ? UpperText(text) : LowerText(text); }

// 0 binary, 1 text (letters without regard to case); Access's queries compare as text unless told.
bool TextCompare(const Args& a, size_t i)
{
    // A missing or Null compare argument means text comparison; -1 to 2 are accepted and only 0
    // compares binary.
    if (!Given(a, i))
        return true;
    const int64_t c = WholeArg(a, i, 1);
    if (c < -1 || c > 2)
        Invalid();
    return c != 0;
}

std::vector<char32_t> Comparable(const std::string& text, bool text_)
{
    // Text comparison is done by lowercasing both sides with LowerText before comparing code
    // points.
    return Chars(text_ ? Case(text, false) : text);
}

// Position (0-based) of needle in hay from `from` on; npos when none.
size_t Find(const std::vector<char32_t>& hay, const std::vector<char32_t>& needle, size_t from)
{
    // A from past the last place the needle could start also gives SIZE_MAX, because the loop does
    // not run.
    if (needle.size() > hay.size())
        return SIZE_MAX;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + std::ptrdiff_t(i)))
            return i;
    return SIZE_MAX;
}

// ---------------------------------------------------------------------------
// Dates

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval IntervalOf(const Value& v)
{
    // Codes match whole and without regard to case, so "WW" is the week and "w" the weekday;
    // anything else raises Invalid.
    const std::string c = Lower(ToText(v));
    static const std::pair<const char*, Interval> table[] = {
        {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},   {"y", Interval::DayOfYear},
        {"d", Interval::Day},     {"w", Interval::Weekday}, {"ww", Interval::Week},   {"h", Interval::Hour},
        {"n", Interval::Minute},  {"s", Interval::Second}};
    for (const auto& entry : table)
        if (c == entry.first)
            return entry.second;
    Invalid();
}

int64_t Seconds(double serial)
{
    const DateParts p = PartsOf(serial);
    // Flattens a date to one count of seconds, so DateAdd can add time units and DateDiff can
    // subtract them.
    return p.DayNumber * 86400 + p.Hour * 3600 + p.Minute * 60 + p.Second;
}

double FromSeconds(int64_t seconds)
{
    // Floor division puts negative counts on the previous day with a positive time: -3600 gives
    // day -1 at 82800 seconds.
    const int64_t day = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    return Serial(day, double(seconds - day * 86400));
}

// 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999, and other years stay: 29 gives 2029,
// 30 gives 1930, 100 stays 100.
int64_t TwoDigitYear(int64_t y) { return y >= 0 && y < 30 ? y + 2000 : y >= 30 && y < 100 ? y + 1900 : y; }

double AddMonths(double serial, int64_t months)
{
    const DateParts p = PartsOf(serial);
    // Year and month are made into one month count so adding crosses years, and the day is clamped
    // to the month's length: 31 January 2023 plus one month gives total 2023*12 + 1, month 2, last
    // 28, so 28 February 2023.
    const int64_t total = p.Year * 12 + (p.Month - 1) + months;
    // Floor division keeps month between 1 and 12 when the total is negative.
    const int64_t year = total / 12 - (total % 12 < 0 ? 1 : 0);
    const int64_t month = total - year * 12 + 1;
    const int64_t last = DayNumber(year, month + 1, 1) - DayNumber(year, month, 1);
    return Serial(DayNumber(year, month, std::min<int64_t>(p.Day, last)), p.Hour * 3600.0 + p.Minute * 60 + p.Second);
}

int FirstDay(const Args& a, size_t i)
{
    // Missing or Null means 1; 0 picks the system's day, and 1 to 7 pass through as the number
    // WeekdayOf counts from.
    const int64_t f = WholeArg(a, i, 1);
    if (f < 0 || f > 7)
        Invalid();
    if (f == 0) {
        // The system's first day: Monday in German settings, Sunday otherwise.
        return DateLocale().Name == "de_DE" ? 2 : 1;
    }
    return int(f);
}

// The week number of a day and its year's first week rule (1: the week of
// 1 January, 2: the first week of four days, 3: the first full week).
int64_t WeekOfYear(int64_t day, int first, int rule)
{
    // start(y) finds the first day of week 1 in year y; a day before it belongs to the previous
    // year's last week, counted from that year's start.
    const int64_t year = PartsOf(double(day)).Year;
    auto start = [&](int64_t y) {
        const int64_t jan1 = DayNumber(y, 1, 1);
        const int64_t weekStart = jan1 - (WeekdayOf(jan1, first) - 1);
        if (rule == 2)
            return jan1 - weekStart >= 4 ? weekStart + 7 : weekStart;
        if (rule == 3)
            return weekStart == jan1 ? weekStart : weekStart + 7;
        return weekStart;
    };
    int64_t s = start(year);
    if (day < s)
        s = start(year - 1);
    return (day - s) / 7 + 1;
}

int FirstWeek(const Args& a, size_t i)
{
    // 0, the system's rule, is treated as rule 1.
    const int64_t w = WholeArg(a, i, 1);
    if (w < 0 || w > 3)
        Invalid();
    return w == 0 ? 1 : int(w);
}

double DateArg(const Value& v) { return ToDate(v); }

double Now()
{
    struct timeval tv{};
    // Only whole seconds of local time are used here; the microseconds are dropped.
    gettimeofday(&tv, nullptr);
    const std::time_t now = tv.tv_sec;
    std::tm local{};
    localtime_r(&now, &local);
    return Serial(DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                  local.tm_hour * 3600.0 + local.tm_min * 60 + local.tm_sec);
}

// ---------------------------------------------------------------------------
// Numbers

Value SameKind(const Value& v, double r)
{
    // Text, date and boolean inputs give a Double, except that a date stays a Date; other kinds
    // keep their own kind, so Abs("-3") returns the Double 3.
    if (v.IsText() || v.Kind == Type::Date || v.Kind == Type::Boolean)
        return v.Kind == Type::Date ? Value::Date(r) : Value::Double(r);
    return Value::Of(v.Kind, r);
}

std::string Radix(const Value& v, int base)
{
    // The range allows negatives down to the smallest Long and positives up to the largest
    // unsigned 32-bit value; anything outside raises Overflow.
    const double d = RoundEven(ToDouble(v));
    if (d < -2147483648.0 || d > 4294967295.0)
        throw ExprError("Overflow");
    uint64_t n;
    if (d < 0)
        n = d >= -32768 && v.Kind != Type::Long ? uint64_t(uint16_t(int16_t(d))) : uint64_t(uint32_t(int32_t(d)));
    else
        n = uint64_t(d);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, base == 16 ? "%llX" : "%llo", static_cast<unsigned long long>(n));
    return buffer;
}

std::string GroupedNumber(double value, int digits, bool leading, bool group, const Locale& l)
{
    // Builds a FormatValue pattern: with 2 digits and grouping it is "#,##0.00". The absolute
    // value is formatted and the caller adds the sign.
    std::string pattern = group ? "#,##0" : "0";
    if (digits > 0)
        pattern += "." + std::string(size_t(digits), '0');
    std::string text = FormatValue(Value::Double(std::fabs(value)), pattern);
    // Without a leading digit, "0.50" becomes ".50" when the locale's decimal separator is '.'.
    if (!leading && text.size() > 1 && text[0] == '0' && text[1] == l.Decimal)
        text.erase(0, 1);
    return text;
}

// FormatNumber, FormatCurrency and FormatPercent: value, digits, leading digit, parentheses, grouping.
Value FormatFigures(const Args& a, int kind)
{
    if (a[0].IsNull())
        return Value::Null();
    const Locale& l = NumberLocale();
    // A percentage is scaled by 100 before rounding, so 0.125 with 1 digit formats as 12.5%.
    double value = ToDouble(a[0]) * (kind == 2 ? 100 : 1);
    // A missing, Null or negative digit count means 2 digits.
    const int64_t digits = WholeArg(a, 1, -1);
    auto tristate = [&](size_t i, bool otherwise) {
        // -2 stands for a missing or Null argument and selects the default; 0 is false and any
        // other value, -1 included, is true.
        const int64_t t = WholeArg(a, i, -2);
        return t == -2 ? otherwise : t != 0;
    };
    const bool leading = tristate(2, true);
    // Currency is wrapped in parentheses by default only when the locale's currency pattern
    // contains '('.
    const bool parens = tristate(3, kind == 1 && l.Currency.find('(') != std::string::npos);
    const bool group = tristate(4, true);
    // Rounding happens first, so the sign and the parentheses follow the rounded value, the one
    // that is shown.
    value = RoundDigits(value, int(digits < 0 ? 2 : digits), true);
    std::string text = GroupedNumber(value, int(digits < 0 ? 2 : digits), leading, group, l);
    if (kind == 1) {
        // A euro locale puts the symbol after the number with a space; otherwise "£" for en_GB or
        // "$" goes before it.
        const bool symbolAfter = l.Currency.find("€") != std::string::npos;
        if (symbolAfter)
            text += " €";
        else
            text = (l.Name == "en_GB" ? "£" : "$") + text;
    }
    if (kind == 2)
        text += "%";
    // The sign goes outside the symbol: -1234.5 as currency gives "-$1,234.50", or "($1,234.50)"
    // with parentheses.
    if (value < 0)
        text = parens ? "(" + text + ")" : "-" + text;
    return Value::Text(text);
}

// ---------------------------------------------------------------------------
// Financial functions

double FutureValue(double r, double n, double pmt, double pv, double type)
{
    // With no interest the payments just add up; otherwise this is the annuity formula, with money
    // paid out negative: FV(0.1, 2, -100) gives -(0 + -100 * 0.21 / 0.1) = 210.
    if (r == 0)
        return -(pv + pmt * n);
    const double f = std::pow(1 + r, n);
    return -(pv * f + pmt * (1 + r * type) * (f - 1) / r);
}

double Payment(double r, double n, double pv, double fv, double type)
{
    // A zero period count is rejected; with no interest the amount is split evenly: Pmt(0, 10,
    // 1000) is -100, and Pmt(0.1, 2, 1000) is -121 / 0.21, about -576.19.
    if (n == 0)
        Invalid();
    if (r == 0)
        return -(pv + fv) / n;
    const double f = std::pow(1 + r, n);
    return -(r * (fv + pv * f)) / ((1 + r * type) * (f - 1));
}

double InterestPayment(double r, double per, double n, double pv, double fv, double type)
{
    // per must lie between 1 and n; with payments at the start of each period the first one
    // carries no interest.
    if (per < 1 || per > n)
        Invalid();
    const double pmt = Payment(r, n, pv, fv, type);
    if (type != 0 && per == 1)
        return 0;
    // Interest is the balance after per - 1 periods times the rate, discounted by one period when
    // payments fall at the start.
    double ipmt = FutureValue(r, per - 1, pmt, pv, type) * r;
    if (type != 0)
        ipmt /= 1 + r;
    return ipmt;
}

double RateOf(double n, double pmt, double pv, double fv, double type, double guess)
{
    // Newton's method with a numeric slope finds the rate at which the balance equation is zero.
    // Near a zero rate the equation uses its limit pv + pmt*n + fv, and it stops once a step is
    // below 1e-10. A flat or non-finite slope, or 40 steps without converging, raises Invalid.
    double r = guess;
    for (int i = 0; i < 40; ++i) {
        auto f = [&](double x) {
            if (std::fabs(x) < 1e-12)
                return pv + pmt * n + fv;
            const double g = std::pow(1 + x, n);
            return pv * g + pmt * (1 + x * type) * (g - 1) / x + fv;
        };
        const double y = f(r);
        const double h = 1e-7;
        const double slope = (f(r + h) - y) / h;
        if (slope == 0 || !std::isfinite(slope))
            break;
        const double next = r - y / slope;
        if (std::fabs(next - r) < 1e-10)
            return next;
        r = next;
    }
    Invalid();
}

// ---------------------------------------------------------------------------
// The table

struct Entry {
    // Info holds the name and argument limits CallFunction checks before it runs Call.
    FunctionInfo Info;
    Body Call;
};

// Any Null argument, optional ones included, makes the result Null without calling f.
Value NullOr(const Args& a, const std::function<Value()>& f) { return AnyNull(a) ? Value::Null() : f(); }

// positive is used by Log, which rejects x <= 0, and nonNegative by Sqr, which rejects x < 0; a
// Null argument gives Null.
Value MathOf(const Args& a, double (*f)(double), bool positive = false, bool nonNegative = false)
{
    if (a[0].IsNull())
        return Value::Null();
    const double x = ToDouble(a[0]);
    if ((positive && x <= 0) || (nonNegative && x < 0))
        Invalid();
    return Value::Double(f(x));
}

Value DatePiece(const Args& a, char part)
{
    if (a[0].IsNull())
        return Value::Null();
    const DateParts p = PartsOf(DateArg(a[0]));
    // The letters match the interval codes; any other letter gives the second.
    const int v = part == 'y' ? int(p.Year) : part == 'm' ? p.Month : part == 'd' ? p.Day
                : part == 'h' ? p.Hour : part == 'n' ? p.Minute : p.Second;
    return Value::Of(Type::Integer, v);
}

Value Conversion(const Args& a, Type kind)
{
    // Null goes to Convert unchanged; CVDate checks for Null itself before converting.
    return Convert(a[0], kind);
}

const std::vector<Entry>& Table()
{
    // Built once; Index keeps pointers to its entries, which stay valid because the vector is
    // never changed.
    static const std::vector<Entry> table = {
        // Text
        {{"Asc", 1, 1, false}, [](const Args& a) {
             // An empty text raises Invalid; a first character above 0xFF gives 63.
             const std::vector<char32_t> c = Chars(ToText(Convert(a[0], Type::Text)));
             if (c.empty())
                 Invalid();
             return Value::Of(Type::Integer, c[0] <= 0xFF ? double(c[0]) : 63.0);
         }},
        {{"AscW", 1, 1, false}, [](const Args& a) {
             const std::vector<char32_t> c = Chars(ToText(Convert(a[0], Type::Text)));
             if (c.empty())
                 Invalid();
             // Values above 0x7FFF wrap to negative as in signed 16-bit: 0x8000 gives -32768 and
             // 0xFFFF gives -1.
             return Value::Of(Type::Integer, c[0] > 0x7FFF ? double(int32_t(c[0]) - 65536) : double(c[0]));
         }},
        {{"Chr", 1, 1, false}, [](const Args& a) {
             const int64_t n = int64_t(Convert(a[0], Type::Long).Number);
             // Accepts 0 to 255 and encodes n as a code point, so Chr(233) yields two UTF-8 bytes.
             if (n < 0 || n > 255)
                 Invalid();
             std::string s;
             AppendUtf8(s, uint32_t(n));
             return Value::Text(s);
         }},
        {{"ChrW", 1, 1, false}, [](const Args& a) {
             int64_t n = int64_t(Convert(a[0], Type::Long).Number);
             // Negative codes are moved up by 65536, so ChrW(-1) is the code point 0xFFFF.
             if (n < -32768 || n > 65535)
                 Invalid();
             std::string s;
             AppendUtf8(s, uint32_t(n < 0 ? n + 65536 : n));
             return Value::Text(s);
         }},
        {{"Format", 1, 4, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return Value::Null();
             // A missing or Null format gives FormatValue an empty pattern; the first day and
             // first week arguments are checked even when unused.
             return Value::Text(FormatValue(a[0], Given(a, 1) ? ToText(a[1]) : std::string(), FirstDay(a, 2), FirstWeek(a, 3)));
         }},
        {{"FormatNumber", 1, 5, false}, [](const Args& a) { return FormatFigures(a, 0); }},
        {{"FormatCurrency", 1, 5, false}, [](const Args& a) { return FormatFigures(a, 1); }},
        {{"FormatPercent", 1, 5, false}, [](const Args& a) { return FormatFigures(a, 2); }},
        {{"FormatDateTime", 1, 2, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return Value::Null();
             static const char* const names[] = {"General Date", "Long Date", "Short Date", "Long Time", "Short Time"};
             // The kind, 0 to 4, picks the named format FormatValue applies; the default 0 is
             // General Date.
             const int64_t kind = WholeArg(a, 1, 0);
             if (kind < 0 || kind > 4)
                 Invalid();
             return Value::Text(FormatValue(Value::Date(DateArg(a[0])), names[kind]));
         }},
        {{"InStr", 2, 4, false}, [](const Args& a) {
             // InStr([start, ]text, find[, compare])
             const bool withStart = a.size() >= 3;
             // A start exists only with three or more arguments, so compare, at index 3, can only
             // be given with a start; a Null start raises Invalid while Null texts give Null.
             if (withStart && a[0].IsNull())
                 Invalid();
             const int64_t start = withStart ? WholeArg(a, 0, 1) : 1;
             if (start < 1)
                 Invalid();
             const Value& text = a[withStart ? 1 : 0];
             const Value& find = a[withStart ? 2 : 1];
             if (text.IsNull() || find.IsNull())
                 return Value::Null();
             const bool asText = TextCompare(a, 3);
             const std::vector<char32_t> hay = Comparable(ToText(text), asText), needle = Comparable(ToText(find), asText);
             // A start past the end gives 0 before the empty needle case, so InStr(3, "abc", "")
             // is 3 but InStr(5, "abc", "") is 0.
             if (size_t(start) > hay.size())
                 return Value::Long(0);
             if (needle.empty())
                 return Value::Long(start);
             // The search begins at start - 1 (0-based) and the result is 1-based, with 0 for no
             // match.
             const size_t at = Find(hay, needle, size_t(start - 1));
             return Value::Long(at == SIZE_MAX ? 0 : int64_t(at) + 1);
         }},
        {{"InStrRev", 2, 4, false}, [](const Args& a) {
             if (a[0].IsNull() || a[1].IsNull())
                 return Value::Null();
             const bool asText = TextCompare(a, 3);
             const std::vector<char32_t> hay = Comparable(ToText(a[0]), asText), needle = Comparable(ToText(a[1]), asText);
             // -1, the default, means from the end. An empty needle returns start before the
             // length check. A match must end within the first start characters:
             // InStrRev("abcabc", "bc") begins at i = 4, matches and returns 5.
             int64_t start = WholeArg(a, 2, -1);
             if (start == 0 || start < -1)
                 Invalid();
             if (start == -1)
                 start = int64_t(hay.size());
             if (needle.empty())
                 return Value::Long(start);
             if (size_t(start) > hay.size())
                 return Value::Long(0);
             for (int64_t i = start - int64_t(needle.size()); i >= 0; --i)
                 if (std::equal(needle.begin(), needle.end(), hay.begin() + i))
                     return Value::Long(i + 1);
             return Value::Long(0);
         }},
        {{"LCase", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : Value::Text(Case(ToText(a[0]), false)); }},
        {{"UCase", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : Value::Text(Case(ToText(a[0]), true)); }},
        {{"Len", 1, 1, false}, [](const Args& a) {
             // Counts code points, not bytes.
             return a[0].IsNull() ? a[0] : Value::Long(int64_t(Chars(ToText(a[0])).size()));
         }},
        {{"Left", 2, 2, false}, [](const Args& a) {
             // A Null length raises Invalid even when the text is Null, since it is checked first;
             // a length beyond the text returns the whole text.
             const int64_t n = WholeArg(a, 1, -1);
             if (a[1].IsNull() || n < 0)
                 Invalid();
             return a[0].IsNull() ? a[0] : Value::Text(Utf8(Chars(ToText(a[0])), 0, size_t(n)));
         }},
        {{"Right", 2, 2, false}, [](const Args& a) {
             const int64_t n = WholeArg(a, 1, -1);
             if (a[1].IsNull() || n < 0)
                 Invalid();
             if (a[0].IsNull())
                 return a[0];
             const std::vector<char32_t> c = Chars(ToText(a[0]));
             // A count at or beyond the length returns the whole text.
             return Value::Text(Utf8(c, c.size() > size_t(n) ? c.size() - size_t(n) : 0));
         }},
        {{"Mid", 2, 3, false}, [](const Args& a) {
             // start is 1-based and must be given; a missing length means the rest, and a start
             // past the end gives an empty text.
             const int64_t start = WholeArg(a, 1, 0);
             const int64_t n = a.size() > 2 ? WholeArg(a, 2, -1) : -1;
             if (a[1].IsNull() || start < 1 || (a.size() > 2 && (a[2].IsNull() || n < 0)))
                 Invalid();
             if (a[0].IsNull())
                 return a[0];
             return Value::Text(Utf8(Chars(ToText(a[0])), size_t(start - 1), n < 0 ? SIZE_MAX : size_t(n)));
         }},
        {{"LTrim", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const std::string s = ToText(a[0]);
             // Only spaces are trimmed, not tabs or line breaks; the same holds for RTrim and
             // Trim.
             const size_t at = s.find_first_not_of(' ');
             return Value::Text(at == std::string::npos ? std::string() : s.substr(at));
         }},
        {{"RTrim", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const std::string s = ToText(a[0]);
             const size_t at = s.find_last_not_of(' ');
             return Value::Text(at == std::string::npos ? std::string() : s.substr(0, at + 1));
         }},
        {{"Trim", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const std::string s = ToText(a[0]);
             const size_t first = s.find_first_not_of(' ');
             // An all-space text finds no first non-space and gives an empty text.
             return Value::Text(first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1));
         }},
        {{"Replace", 3, 6, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             if (a[1].IsNull() || a[2].IsNull())
                 Invalid();
             // start is 1-based; a count of -1, the default, replaces every match and other
             // negatives raise Invalid.
             const int64_t start = WholeArg(a, 3, 1), count = WholeArg(a, 4, -1);
             if (start < 1 || count < -1)
                 Invalid();
             const bool asText = TextCompare(a, 5);
             const std::vector<char32_t> text = Chars(ToText(a[0]));
             // Matches are searched in hay and needle, which are lowercased for text comparison,
             // while the pieces kept are copied from text, so their case is kept.
             const std::vector<char32_t> hay = Comparable(ToText(a[0]), asText), needle = Comparable(ToText(a[1]), asText);
             const std::string with = ToText(a[2]);
             // The result starts at start, as Access's Replace returns it.
             std::string out;
             // Characters before start are left out of the result: Replace("abcabc", "b", "X", 3)
             // copies "ca", adds "X", then "c", giving "caXc".
             size_t i = size_t(start - 1);
             int64_t done = 0;
             while (i < text.size()) {
                 // An empty needle or a reached count copies the rest unchanged.
                 const size_t at = needle.empty() || (count >= 0 && done >= count) ? SIZE_MAX : Find(hay, needle, i);
                 if (at == SIZE_MAX) {
                     out += Utf8(text, i);
                     break;
                 }
                 out += Utf8(text, i, at - i) + with;
                 i = at + needle.size();
                 ++done;
             }
             return Value::Text(out);
         }},
        {{"Space", 1, 1, false}, [](const Args& a) {
             // The count is read before the Null check, so a Null argument gives Null; a negative
             // count raises Invalid.
             const int64_t n = WholeArg(a, 0, 0);
             if (a[0].IsNull())
                 return a[0];
             if (n < 0)
                 Invalid();
             return Value::Text(std::string(size_t(n), ' '));
         }},
        {{"String", 2, 2, false}, [](const Args& a) {
             if (AnyNull(a))
                 return Value::Null();
             const int64_t n = WholeArg(a, 0, 0);
             if (n < 0)
                 Invalid();
             std::string one;
             // A text uses its first character and a number its value modulo 256 as a code point:
             // String(3, 65) gives "AAA" and String(2, "xyz") gives "xx".
             if (a[1].IsText()) {
                 const std::vector<char32_t> c = Chars(a[1].String);
                 if (c.empty())
                     Invalid();
                 AppendUtf8(one, c[0]);
             } else {
                 AppendUtf8(one, uint32_t(WholeArg(a, 1, 0) % 256));
             }
             std::string out;
             for (int64_t i = 0; i < n; ++i)
                 out += one;
             return Value::Text(out);
         }},
        {{"StrComp", 2, 3, false}, [](const Args& a) {
             if (a[0].IsNull() || a[1].IsNull())
                 return Value::Null();
             const bool asText = TextCompare(a, 2);
             int c = 0;
             // Binary comparison orders code point sequences, so "B" sorts before "a" (66 < 97);
             // text comparison goes through CompareText.
             if (asText) {
                 c = CompareText(ToText(a[0]), ToText(a[1]));
             } else {
                 const std::vector<char32_t> x = Chars(ToText(a[0])), y = Chars(ToText(a[1]));
                 c = x < y ? -1 : x > y ? 1 : 0;
             }
             return Value::Of(Type::Integer, c);
         }},
        {{"StrConv", 2, 3, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const int64_t conversion = WholeArg(a, 1, 0);
             const std::string s = ToText(a[0]);
             if (conversion == 1)
                 return Value::Text(Case(s, true));
             if (conversion == 2)
                 return Value::Text(Case(s, false));
             // The whole text is lowercased, then each character at the start or after a space,
             // tab, line break or NUL is uppercased: "hELLO wORLD" gives "Hello World".
             if (conversion == 3) {
                 std::string out;
                 bool wordStart = true;
                 for (char32_t c : Chars(Case(s, false))) {
                     std::string one;
                     AppendUtf8(one, c);
                     out += wordStart ? Case(one, true) : one;
                     wordStart = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0;
                 }
                 return Value::Text(out);
             }
             if (conversion == 64 || conversion == 128)
                 return Value::Text(s);  // Unicode and back: texts are Unicode already
             // Codes other than 1, 2, 3, 64 and 128 raise Invalid.
             Invalid();
         }},
        {{"StrReverse", 1, 1, false}, [](const Args& a) {
             // StrReverse and Val raise an error on Null instead of returning Null.
             if (a[0].IsNull())
                 throw ExprError("Invalid use of Null");
             std::vector<char32_t> c = Chars(ToText(a[0]));
             std::reverse(c.begin(), c.end());
             return Value::Text(Utf8(c));
         }},
        {{"Val", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 throw ExprError("Invalid use of Null");
             return Value::Double(ReadVal(ToText(a[0])));
         }},
        {{"Str", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             // Texts and dates go through ToText; numbers use '.' as the decimal separator
             // whatever the locale, and non-negative ones get a leading space, so Str(5) starts
             // with " ".
             if (a[0].IsText() || a[0].Kind == Type::Date)
                 return Value::Text(ToText(a[0]));
             const double d = ToDouble(a[0]);
             return Value::Text((d >= 0 ? " " : "") + NumberText(d, '.'));
         }},
        {{"Hex", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : Value::Text(Radix(a[0], 16)); }},
        {{"Oct", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : Value::Text(Radix(a[0], 8)); }},
        // Choices and inspection
        {{"Nz", 1, 2, false}, [](const Args& a) { return !a[0].IsNull() ? a[0] : a.size() > 1 ? a[1] : Value::Text(""); }},
        {{"IIf", 3, 3, false}, [](const Args& a) { return !a[0].IsNull() && ToBool(a[0]) ? a[1] : a[2]; }},
        {{"Choose", 2, -1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return Value::Null();
             // The index is truncated and a[0] is the index, so a[1] is choice 1: Choose(2.9, "a",
             // "b", "c") gives "b"; out of range gives Null.
             const double i = std::trunc(ToDouble(a[0]));
             return i >= 1 && i < double(a.size()) ? a[size_t(i)] : Value::Null();
         }},
        {{"Switch", 2, -1, false}, [](const Args& a) {
             // Arguments come in condition and value pairs, so an odd count is invalid; the first
             // true condition's value is returned, else Null.
             if (a.size() % 2 != 0)
                 Invalid();
             for (size_t i = 0; i < a.size(); i += 2)
                 if (!a[i].IsNull() && ToBool(a[i]))
                     return a[i + 1];
             return Value::Null();
         }},
        {{"IsNull", 1, 1, false}, [](const Args& a) { return Value::Bool(a[0].IsNull()); }},
        {{"IsEmpty", 1, 1, false}, [](const Args&) { return Value::Bool(false); }},
        {{"IsError", 1, 1, false}, [](const Args&) { return Value::Bool(false); }},
        {{"IsNumeric", 1, 1, false}, [](const Args& a) {
             double d = 0;
             // A text counts as numeric when ReadNumber parses it with the number locale; other
             // values go by their kind.
             if (a[0].IsText())
                 return Value::Bool(ReadNumber(a[0].String, NumberLocale(), d));
             return Value::Bool(a[0].IsNumeric());
         }},
        {{"IsDate", 1, 1, false}, [](const Args& a) {
             double d = 0;
             // A text counts as a date when ReadDate parses it with the date locale; other values
             // only when they are of kind Date.
             if (a[0].IsText())
                 return Value::Bool(ReadDate(a[0].String, DateLocale(), d));
             return Value::Bool(a[0].Kind == Type::Date);
         }},
        {{"VarType", 1, 1, false}, [](const Args& a) { return Value::Of(Type::Integer, VarType(a[0].Kind)); }},
        {{"TypeName", 1, 1, false}, [](const Args& a) { return Value::Text(TypeName(a[0].Kind)); }},
        // Conversions
        {{"CBool", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Boolean); }},
        {{"CByte", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Byte); }},
        {{"CCur", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Currency); }},
        {{"CDate", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Date); }},
        {{"CVDate", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : Conversion(a, Type::Date); }},
        {{"CDbl", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Double); }},
        {{"CDec", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Decimal); }},
        {{"CInt", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Integer); }},
        {{"CLng", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Long); }},
        {{"CSng", 1, 1, false}, [](const Args& a) { return Conversion(a, Type::Single); }},
        {{"CStr", 1, 1, false}, [](const Args& a) {
             // Unlike most conversions here, CStr raises an error on Null instead of passing it
             // on.
             if (a[0].IsNull())
                 throw ExprError("Invalid use of Null");
             return Value::Text(ToText(a[0]));
         }},
        {{"CVar", 1, 1, false}, [](const Args& a) { return a[0]; }},
        // Math
        {{"Abs", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : SameKind(a[0], std::fabs(ToDouble(a[0]))); }},
        {{"Atn", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::atan(x); }); }},
        {{"Cos", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::cos(x); }); }},
        {{"Sin", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::sin(x); }); }},
        {{"Tan", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::tan(x); }); }},
        {{"Exp", 1, 1, false}, [](const Args& a) {
             const Value v = MathOf(a, [](double x) { return std::exp(x); });
             // An infinite result is reported as Overflow; a Null result passes through unchanged.
             if (!v.IsNull() && !std::isfinite(v.Number))
                 throw ExprError("Overflow");
             return v;
         }},
        {{"Log", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::log(x); }, true); }},
        {{"Sqr", 1, 1, false}, [](const Args& a) { return MathOf(a, [](double x) { return std::sqrt(x); }, false, true); }},
        {{"Int", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : SameKind(a[0], std::floor(ToDouble(a[0]))); }},
        {{"Fix", 1, 1, false}, [](const Args& a) { return a[0].IsNull() ? a[0] : SameKind(a[0], std::trunc(ToDouble(a[0]))); }},
        {{"Sgn", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const double x = ToDouble(a[0]);
             return Value::Of(Type::Integer, x > 0 ? 1 : x < 0 ? -1 : 0);
         }},
        {{"Round", 1, 2, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const int64_t digits = WholeArg(a, 1, 0);
             // Only 0 to 15 digits are accepted; the result keeps the argument's kind through
             // SameKind.
             if (digits < 0 || digits > 15)
                 Invalid();
             return SameKind(a[0], RoundDigits(ToDouble(a[0]), int(digits), false));
         }},
        {{"Rnd", 0, 1, true}, [](const Args& a) {
             // Arguments are ignored; one generator, seeded once, serves every call, and the value
             // is narrowed to float to match the Single kind.
             static std::mt19937 generator{std::random_device{}()};
             return Value::Of(Type::Single, double(float(std::uniform_real_distribution<double>(0, 1)(generator))));
         }},
        {{"RGB", 3, 3, false}, [](const Args& a) {
             auto part = [&](size_t i) { return std::clamp<int64_t>(WholeArg(a, i, 0), 0, 255); };
             // Each part is clamped to 0..255, and red is the low byte: RGB(255, 128, 0) is 255 +
             // 32768 = 33023.
             return Value::Long(part(0) + part(1) * 256 + part(2) * 65536);
         }},
        {{"Partition", 4, 4, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const int64_t n = WholeArg(a, 0, 0), start = WholeArg(a, 1, 0), stop = WholeArg(a, 2, 0),
                           step = WholeArg(a, 3, 0);
             // start must be at least 0, stop above start and step at least 1.
             if (start < 0 || stop <= start || step < 1)
                 Invalid();
             // Both sides are padded to the longer of stop + 1 and start - 1: Partition(15, 0, 99,
             // 10) has width 3 and gives " 10: 19"; below start it gives "   : -1" and above stop
             // "100:   ".
             const size_t width = std::max(std::to_string(stop + 1).size(), std::to_string(start - 1).size());
             auto pad = [&](const std::string& s) { return std::string(width > s.size() ? width - s.size() : 0, ' ') + s; };
             if (n < start)
                 return Value::Text(pad("") + ":" + pad(std::to_string(start - 1)));
             if (n > stop)
                 return Value::Text(pad(std::to_string(stop + 1)) + ":" + pad(""));
             // The last range is cut off at stop.
             const int64_t low = start + (n - start) / step * step;
             return Value::Text(pad(std::to_string(low)) + ":" + pad(std::to_string(std::min(low + step - 1, stop))));
         }},
        // Dates
        {{"Date", 0, 0, true}, [](const Args&) { return Value::Date(std::floor(Now())); }},
        {{"Now", 0, 0, true}, [](const Args&) { return Value::Date(Now()); }},
        {{"Time", 0, 0, true}, [](const Args&) { return Value::Date(Now() - std::floor(Now())); }},
        {{"Timer", 0, 0, true}, [](const Args&) {
             struct timeval tv{};
             gettimeofday(&tv, nullptr);
             const double n = Now();
             // Seconds since midnight come from Now, and the fraction from a separate gettimeofday
             // call; the sum is narrowed to float.
             return Value::Of(Type::Single, double(float((n - std::floor(n)) * 86400 + tv.tv_usec / 1e6)));
         }},
        {{"Year", 1, 1, false}, [](const Args& a) { return DatePiece(a, 'y'); }},
        {{"Month", 1, 1, false}, [](const Args& a) { return DatePiece(a, 'm'); }},
        {{"Day", 1, 1, false}, [](const Args& a) { return DatePiece(a, 'd'); }},
        {{"Hour", 1, 1, false}, [](const Args& a) { return DatePiece(a, 'h'); }},
        {{"Minute", 1, 1, false}, [](const Args& a) { return DatePiece(a, 'n'); }},
        {{"Second", 1, 1, false}, [](const Args& a) { return DatePiece(a, 's'); }},
        {{"Weekday", 1, 2, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             return Value::Of(Type::Integer, WeekdayOf(PartsOf(DateArg(a[0])).DayNumber, FirstDay(a, 1)));
         }},
        {{"MonthName", 1, 2, false}, [](const Args& a) {
             // The month is read first, so Null or anything outside 1 to 12 raises Invalid.
             const int64_t m = WholeArg(a, 0, 0);
             if (a[0].IsNull() || m < 1 || m > 12)
                 Invalid();
             const bool shortName = Given(a, 1) && ToBool(a[1]);
             return Value::Text((shortName ? DateLocale().ShortMonths : DateLocale().Months)[m - 1]);
         }},
        {{"WeekdayName", 1, 3, false}, [](const Args& a) {
             const int64_t d = WholeArg(a, 0, 0);
             if (a[0].IsNull() || d < 1 || d > 7)
                 Invalid();
             const bool shortName = Given(a, 1) && ToBool(a[1]);
             const int first = FirstDay(a, 2);
             // d counts from the chosen first day, so d = 1 with first = 2 selects the name at
             // index 1.
             return Value::Text((shortName ? DateLocale().ShortDays : DateLocale().Days)[(d - 1 + first - 1) % 7]);
         }},
        {{"DateSerial", 3, 3, false}, [](const Args& a) {
             if (AnyNull(a))
                 return Value::Null();
             // Two-digit years are mapped first; month and day go to DayNumber as given, and
             // CheckDate checks the resulting date.
             const int64_t y = TwoDigitYear(WholeArg(a, 0, 0));
             return Value::Date(CheckDate(double(DayNumber(y, WholeArg(a, 1, 0), WholeArg(a, 2, 0)))));
         }},
        {{"TimeSerial", 3, 3, false}, [](const Args& a) {
             if (AnyNull(a))
                 return Value::Null();
             // The total seconds may be negative or exceed a day; FromSeconds moves them to other
             // days, so TimeSerial(0, 0, -1) is day -1 at 86399 seconds.
             const int64_t s = WholeArg(a, 0, 0) * 3600 + WholeArg(a, 1, 0) * 60 + WholeArg(a, 2, 0);
             return Value::Date(FromSeconds(s));
         }},
        {{"DateValue", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const double d = ToDate(a[0]);
             // Drops the time and keeps the day.
             return Value::Date(double(PartsOf(d).DayNumber));
         }},
        {{"TimeValue", 1, 1, false}, [](const Args& a) {
             if (a[0].IsNull())
                 return a[0];
             const DateParts p = PartsOf(ToDate(a[0]));
             // Keeps only the time, on day 0.
             return Value::Date(Serial(0, p.Hour * 3600.0 + p.Minute * 60 + p.Second));
         }},
        {{"DateAdd", 3, 3, false}, [](const Args& a) {
             // The interval is checked before the Null test, so a bad code raises Invalid even
             // with a Null date; k is truncated toward zero.
             const Interval interval = IntervalOf(a[0]);
             if (a[1].IsNull() || a[2].IsNull())
                 return Value::Null();
             const int64_t k = int64_t(std::trunc(ToDouble(a[1])));
             const double d = DateArg(a[2]);
             double r = d;
             switch (interval) {
             case Interval::Year: r = AddMonths(d, k * 12); break;
             case Interval::Quarter: r = AddMonths(d, k * 3); break;
             case Interval::Month: r = AddMonths(d, k); break;
             case Interval::Week: r = FromSeconds(Seconds(d) + k * 7 * 86400); break;
             case Interval::DayOfYear:
             case Interval::Day:
             // The day-of-year, day and weekday codes all add whole days.
             case Interval::Weekday: r = FromSeconds(Seconds(d) + k * 86400); break;
             case Interval::Hour: r = FromSeconds(Seconds(d) + k * 3600); break;
             case Interval::Minute: r = FromSeconds(Seconds(d) + k * 60); break;
             case Interval::Second: r = FromSeconds(Seconds(d) + k); break;
             }
             // Every result goes through CheckDate, whatever the interval.
             return Value::Date(CheckDate(r));
         }},
        {{"DateDiff", 3, 5, false}, [](const Args& a) {
             // Counts boundaries crossed rather than time elapsed: from 31 December to 1 January,
             // the year interval gives 1.
             const Interval interval = IntervalOf(a[0]);
             if (a[1].IsNull() || a[2].IsNull())
                 return Value::Null();
             const int first = FirstDay(a, 3);
             const double x = DateArg(a[1]), y = DateArg(a[2]);
             const DateParts p = PartsOf(x), q = PartsOf(y);
             const int64_t sx = Seconds(x), sy = Seconds(y);
             // Rounds toward minus infinity, so floorDiv(-1, 3600) is -1 where -1 / 3600 is 0, and
             // the hour boundaries before day zero count right.
             auto floorDiv = [](int64_t v, int64_t d) { return v / d - ((v % d != 0) && ((v < 0) != (d < 0)) ? 1 : 0); };
             int64_t r = 0;
             switch (interval) {
             case Interval::Year: r = q.Year - p.Year; break;
             case Interval::Quarter: r = (q.Year * 4 + (q.Month - 1) / 3) - (p.Year * 4 + (p.Month - 1) / 3); break;
             case Interval::Month: r = (q.Year * 12 + q.Month) - (p.Year * 12 + p.Month); break;
             case Interval::DayOfYear:
             case Interval::Day: r = q.DayNumber - p.DayNumber; break;
             // The weekday code counts whole weeks of elapsed days, truncated toward zero.
             case Interval::Weekday: r = (q.DayNumber - p.DayNumber) / 7; break;
             case Interval::Week: {
                 // Each date is moved back to the first day of its week, so the week code counts
                 // first days between the two dates.
                 const int64_t wa = p.DayNumber - (WeekdayOf(p.DayNumber, first) - 1);
                 const int64_t wb = q.DayNumber - (WeekdayOf(q.DayNumber, first) - 1);
                 r = (wb - wa) / 7;
                 break;
             }
             case Interval::Hour: r = floorDiv(sy, 3600) - floorDiv(sx, 3600); break;
             case Interval::Minute: r = floorDiv(sy, 60) - floorDiv(sx, 60); break;
             case Interval::Second: r = sy - sx; break;
             }
             return Value::Long(r);
         }},
        {{"DatePart", 2, 4, false}, [](const Args& a) {
             const Interval interval = IntervalOf(a[0]);
             if (a[1].IsNull())
                 return Value::Null();
             // The first day and week rule are checked even for intervals that do not use them.
             const int first = FirstDay(a, 2), rule = FirstWeek(a, 3);
             const DateParts p = PartsOf(DateArg(a[1]));
             int64_t r = 0;
             switch (interval) {
             case Interval::Year: r = p.Year; break;
             case Interval::Quarter: r = (p.Month - 1) / 3 + 1; break;
             case Interval::Month: r = p.Month; break;
             // 1 January gives 1.
             case Interval::DayOfYear: r = p.DayNumber - DayNumber(p.Year, 1, 1) + 1; break;
             case Interval::Day: r = p.Day; break;
             case Interval::Weekday: r = WeekdayOf(p.DayNumber, first); break;
             case Interval::Week: r = WeekOfYear(p.DayNumber, first, rule); break;
             case Interval::Hour: r = p.Hour; break;
             case Interval::Minute: r = p.Minute; break;
             case Interval::Second: r = p.Second; break;
             }
             return Value::Of(Type::Integer, double(r));
         }},
        // Financial
        {{"Pmt", 3, 5, false}, [](const Args& a) {
             // Any Null argument gives Null through NullOr; fv and type default to 0.
             return NullOr(a, [&] { return Value::Double(Payment(ToDouble(a[0]), ToDouble(a[1]), ToDouble(a[2]), NumberArg(a, 3, 0), NumberArg(a, 4, 0))); });
         }},
        {{"FV", 3, 5, false}, [](const Args& a) {
             return NullOr(a, [&] { return Value::Double(FutureValue(ToDouble(a[0]), ToDouble(a[1]), ToDouble(a[2]), NumberArg(a, 3, 0), NumberArg(a, 4, 0))); });
         }},
        {{"PV", 3, 5, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 // Solves the future-value equation for pv: PV(0.1, 2, -100) is 210 / 1.21, about
                 // 173.55.
                 const double r = ToDouble(a[0]), n = ToDouble(a[1]), pmt = ToDouble(a[2]), fv = NumberArg(a, 3, 0), type = NumberArg(a, 4, 0);
                 if (r == 0)
                     return Value::Double(-(fv + pmt * n));
                 const double f = std::pow(1 + r, n);
                 return Value::Double(-(fv + pmt * (1 + r * type) * (f - 1) / r) / f);
             });
         }},
        {{"NPer", 3, 5, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 const double r = ToDouble(a[0]), pmt = ToDouble(a[1]), pv = ToDouble(a[2]), fv = NumberArg(a, 3, 0), type = NumberArg(a, 4, 0);
                 // With no interest the count is linear and a zero payment raises Invalid;
                 // otherwise a logarithm ratio that is not positive raises Invalid.
                 if (r == 0) {
                     if (pmt == 0)
                         Invalid();
                     return Value::Double(-(pv + fv) / pmt);
                 }
                 const double num = pmt * (1 + r * type) - fv * r, den = pmt * (1 + r * type) + pv * r;
                 if (num / den <= 0)
                     Invalid();
                 return Value::Double(std::log(num / den) / std::log(1 + r));
             });
         }},
        {{"IPmt", 4, 6, false}, [](const Args& a) {
             return NullOr(a, [&] { return Value::Double(InterestPayment(ToDouble(a[0]), ToDouble(a[1]), ToDouble(a[2]), ToDouble(a[3]), NumberArg(a, 4, 0), NumberArg(a, 5, 0))); });
         }},
        {{"PPmt", 4, 6, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 const double r = ToDouble(a[0]), per = ToDouble(a[1]), n = ToDouble(a[2]), pv = ToDouble(a[3]), fv = NumberArg(a, 4, 0), type = NumberArg(a, 5, 0);
                 // The principal part is the whole payment minus its interest part.
                 return Value::Double(Payment(r, n, pv, fv, type) - InterestPayment(r, per, n, pv, fv, type));
             });
         }},
        {{"Rate", 3, 6, false}, [](const Args& a) {
             // The starting guess for RateOf is 0.1 unless a sixth argument is given.
             return NullOr(a, [&] { return Value::Double(RateOf(ToDouble(a[0]), ToDouble(a[1]), ToDouble(a[2]), NumberArg(a, 3, 0), NumberArg(a, 4, 0), NumberArg(a, 5, 0.1))); });
         }},
        {{"DDB", 4, 5, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 // factor defaults to 2; each period depreciates value * factor / life, without
                 // going below salvage.
                 const double cost = ToDouble(a[0]), salvage = ToDouble(a[1]), life = ToDouble(a[2]), period = ToDouble(a[3]), factor = NumberArg(a, 4, 2);
                 if (life <= 0 || period < 1 || period > life || factor <= 0 || cost < 0)
                     Invalid();
                 double value = cost, depreciation = 0;
                 // Periods are walked up to ceil(period): DDB(1000, 100, 5, 1) is 400, and period
                 // 2 gives 600 * 2 / 5 = 240.
                 for (int p = 1; p <= int(std::ceil(period)); ++p) {
                     depreciation = std::min(value * factor / life, std::max(value - salvage, 0.0));
                     value -= depreciation;
                 }
                 return Value::Double(depreciation);
             });
         }},
        {{"SLN", 3, 3, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 const double life = ToDouble(a[2]);
                 // Only a zero life is rejected here.
                 if (life == 0)
                     Invalid();
                 return Value::Double((ToDouble(a[0]) - ToDouble(a[1])) / life);
             });
         }},
        {{"SYD", 4, 4, false}, [](const Args& a) {
             return NullOr(a, [&] {
                 const double cost = ToDouble(a[0]), salvage = ToDouble(a[1]), life = ToDouble(a[2]), period = ToDouble(a[3]);
                 if (life <= 0 || period < 1 || period > life)
                     Invalid();
                 // SYD(1000, 100, 5, 1) is 900 * 5 * 2 / 30 = 300.
                 return Value::Double((cost - salvage) * (life - period + 1) * 2 / (life * (life + 1)));
             });
         }},
    };
    return table;
}

const std::map<std::string, const Entry*>& Index()
{
    // Built once, with lowercased keys, so lookups ignore case.
    static const std::map<std::string, const Entry*> index = [] {
        std::map<std::string, const Entry*> m;
        for (const Entry& e : Table())
            m[Lower(e.Info.Name)] = &e;
        return m;
    }();
    return index;
}

const Entry* FindEntry(const std::string& name)
{
    std::string key = Lower(name);
    // "Left$" finds Left; CallFunction later uses the '$' in the name to refuse Null results.
    if (!key.empty() && key.back() == '$')
        key.pop_back();  // Left$, Mid$ ...: the text forms
    const auto it = Index().find(key);
    return it == Index().end() ? nullptr : it->second;
}

}  // namespace

const FunctionInfo* FindFunction(const std::string& name)
{
    const Entry* e = FindEntry(name);
    return e ? &e->Info : nullptr;
}

const std::vector<FunctionInfo>& Functions()
{
    // Lists the entries in table order and is built once.
    static const std::vector<FunctionInfo> all = [] {
        std::vector<FunctionInfo> v;
        for (const Entry& e : Table())
            v.push_back(e.Info);
        return v;
    }();
    return all;
}

Value CallFunction(const std::string& name, const std::vector<Value>& arguments)
{
    const Entry* e = FindEntry(name);
    if (!e)
        throw ExprError("Undefined function '" + name + "' in expression");
    const int n = int(arguments.size());
    // A negative MaxArguments means no upper limit, which Choose and Switch use.
    if (n < e->Info.MinArguments || (e->Info.MaxArguments >= 0 && n > e->Info.MaxArguments))
        throw ExprError("Wrong number of arguments used with function in query expression '" + std::string(e->Info.Name) + "'");
    try {
        Value result = e->Call(arguments);
        // The '$' forms refuse Null: Left$ of a Null text raises "Invalid use of Null".
        if (name.back() == '$' && result.IsNull())
            throw ExprError("Invalid use of Null");
        return result;
    } catch (const ExprError& error) {
        const std::string text = error.what();
        // A message that already names a place is passed on unchanged; others get the function
        // added once, as in "Invalid procedure call or argument in Mid()".
        if (text.find(" in ") != std::string::npos)
            throw;
        throw ExprError(text + " in " + e->Info.Name + "()");
    }
}

}  // namespace jet::expr
