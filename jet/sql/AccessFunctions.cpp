// The functions of Access SQL on a SQLite connection (see AccessFunctions.h).
#include "jet/sql/AccessFunctions.h"

#include "jet/CivilDate.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/TextCodec.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace jet {

const char* const AccessConcatFunction = "access_concat";

namespace {

// ---------------------------------------------------------------------------
// Values

std::string Text(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_value_bytes(value))) : std::string();
}

bool IsNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }

void Fail(sqlite3_context* context, const std::string& message)
{
    sqlite3_result_error(context, message.c_str(), int(message.size()));
}

void ResultText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// A number from a value: numbers as they are, texts when they read as a
// number (blanks around allowed); false otherwise.
bool Number(sqlite3_value* value, double& result)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        result = sqlite3_value_double(value);
        return true;
    case SQLITE_TEXT: {
        const std::string text = Text(value);
        char* end = nullptr;
        result = std::strtod(text.c_str(), &end);
        if (end == text.c_str())
            return false;
        while (*end == ' ')
            ++end;
        return *end == 0;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// UTF-8 characters

// The characters of a text; an invalid byte stands for itself (TextCodec.h's
// policy) and Encode writes it back unchanged.
std::vector<char32_t> Decode(const std::string& text)
{
    std::vector<char32_t> result;
    for (size_t i = 0; i < text.size();)
        result.push_back(char32_t(NextCodePoint(text.data(), text.size(), i)));
    return result;
}

std::string Encode(const std::vector<char32_t>& codes, size_t from = 0, size_t count = std::string::npos)
{
    std::string result;
    for (size_t i = from; i < codes.size() && (count == std::string::npos || i < from + count); ++i)
        AppendUtf8(result, codes[i]);
    return result;
}

// The upper-case partner of a letter of the Latin, Greek and Cyrillic blocks.
char32_t Upper(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2)
        return 0x3A3;
    if (c == 0x131)  // dotless i
        return 'I';
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF))
        return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

// ---------------------------------------------------------------------------
// Dates: a day number (days since 30.12.1899) and milliseconds into the day.

struct Moment {
    int64_t Day = 0;
    int64_t Millis = 0;
};

const int64_t MillisPerDay = 86400000;

int64_t DayOf(int64_t year, int64_t month, int64_t day)
{
    // Months and days outside their range roll over, as DateSerial does.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month < 1) {
        month += 12;
        year -= 1;
    }
    return DaysFromCivil(year, unsigned(month), 1) - DaysFromCivil(1899, 12, 30) + (day - 1);
}

void Civil(int64_t day, int64_t& year, unsigned& month, unsigned& dayOfMonth)
{
    CivilFromDays(day + DaysFromCivil(1899, 12, 30), year, month, dayOfMonth);
}

std::string MomentText(const Moment& m)
{
    int64_t year = 0;
    unsigned month = 0, day = 0;
    Civil(m.Day, year, month, day);
    const int64_t seconds = m.Millis / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(year), month,
                  day, static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

Moment FromSerial(double serial)
{
    // Access serials before 1899-12-30 carry the day negative and the time positive.
    const double whole = std::trunc(serial);
    Moment m;
    m.Day = int64_t(whole);
    m.Millis = std::llround(std::fabs(serial - whole) * double(MillisPerDay));
    if (m.Millis >= MillisPerDay) {
        m.Millis -= MillisPerDay;
        m.Day += 1;
    }
    return m;
}

bool ParseTime(const char* text, Moment& m)
{
    int h = 0, mi = 0, s = 0, ms = 0, used = 0;
    char ampm[3] = {0, 0, 0};
    int n = std::sscanf(text, "%d:%d%n", &h, &mi, &used);
    if (n < 2)
        return false;
    const char* rest = text + used;
    if (*rest == ':') {
        int more = 0;
        if (std::sscanf(rest, ":%d%n", &s, &more) < 1)
            return false;
        rest += more;
        if (*rest == '.') {
            if (std::sscanf(rest, ".%3d%n", &ms, &more) < 1)
                return false;
            rest += more;
        }
    }
    while (*rest == ' ')
        ++rest;
    if (*rest) {
        if (std::sscanf(rest, "%2[AaPpMm]", ampm) != 1 || rest[2] != 0)
            return false;
        const bool pm = ampm[0] == 'P' || ampm[0] == 'p';
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    m.Millis = ((int64_t(h) * 60 + mi) * 60 + s) * 1000 + ms;
    return true;
}

// A date from a value: numbers as Access serials; texts "YYYY-MM-DD[ time]",
// "D.M.YYYY[ time]", "M/D/YYYY[ time]" or a time alone.
bool ToMoment(sqlite3_value* value, Moment& m)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        m = FromSerial(sqlite3_value_double(value));
        return true;
    }
    if (type != SQLITE_TEXT)
        return false;
    std::string text = Text(value);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    text = text.substr(start);
    int a = 0, b = 0, c = 0, used = 0;
    char sep = 0;
    m = Moment();
    if (std::sscanf(text.c_str(), "%d%c%d", &a, &sep, &b) == 3 && sep == ':')
        return ParseTime(text.c_str(), m);
    int64_t year = 0, month = 0, day = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d%n", &a, &b, &c, &used) == 3) {
        year = a, month = b, day = c;
    } else if (std::sscanf(text.c_str(), "%d.%d.%d%n", &a, &b, &c, &used) == 3) {
        year = c, month = b, day = a;
    } else if (std::sscanf(text.c_str(), "%d/%d/%d%n", &a, &b, &c, &used) == 3) {
        year = c, month = a, day = b;
    } else {
        return false;
    }
    if (year >= 0 && year < 30 && used <= 10 && text.find('-') == std::string::npos)
        year += 2000;
    else if (year >= 30 && year < 100 && text.find('-') == std::string::npos)
        year += 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999)
        return false;
    m.Day = DayOf(year, month, day);
    int64_t checkYear = 0;
    unsigned checkMonth = 0, checkDay = 0;
    Civil(m.Day, checkYear, checkMonth, checkDay);
    if (int64_t(checkDay) != day)
        return false;  // 31.2. and the like
    const char* rest = text.c_str() + used;
    while (*rest == ' ' || *rest == 'T')
        ++rest;
    return *rest == 0 || ParseTime(rest, m);
}

// The date argument of a function: false (with NULL or an error as result)
// when there is none.
bool DateArg(sqlite3_context* context, sqlite3_value* value, const char* function, Moment& m)
{
    if (IsNull(value)) {
        sqlite3_result_null(context);
        return false;
    }
    if (!ToMoment(value, m)) {
        Fail(context, std::string(function) + ": '" + Text(value) + "' is not a date");
        return false;
    }
    return true;
}

Moment Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Moment m;
    m.Day = DayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    m.Millis = ((int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000;
    return m;
}

// Weekday 1..7 of a day, counted from AFirst (1 = Sunday, as Access).
int Weekday(int64_t day, int first)
{
    // 30.12.1899 was a Saturday (Sunday = 1 gives 7).
    const int sundayBased = int(((day % 7) + 7 + 6) % 7) + 1;
    return (sundayBased - first + 7) % 7 + 1;
}

// The interval codes of DateAdd, DateDiff and DatePart.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Unknown };

Interval IntervalOf(const std::string& code)
{
    std::string c;
    for (char ch : code)
        c += char(std::tolower(static_cast<unsigned char>(ch)));
    if (c == "yyyy") return Interval::Year;
    if (c == "q") return Interval::Quarter;
    if (c == "m") return Interval::Month;
    if (c == "y") return Interval::DayOfYear;
    if (c == "d") return Interval::Day;
    if (c == "w") return Interval::Weekday;
    if (c == "ww") return Interval::Week;
    if (c == "h") return Interval::Hour;
    if (c == "n") return Interval::Minute;
    if (c == "s") return Interval::Second;
    return Interval::Unknown;
}

bool IntervalArg(sqlite3_context* context, sqlite3_value* value, const char* function, Interval& interval)
{
    interval = IntervalOf(Text(value));
    if (interval != Interval::Unknown)
        return true;
    Fail(context, std::string(function) + ": unknown interval '" + Text(value) +
                      "' (yyyy, q, m, y, d, w, ww, h, n, s)");
    return false;
}

Moment AddMonths(const Moment& m, int64_t months)
{
    int64_t year = 0;
    unsigned month = 0, day = 0;
    Civil(m.Day, year, month, day);
    int64_t total = year * 12 + (month - 1) + months;
    const int64_t newYear = total / 12 - (total % 12 < 0 ? 1 : 0);
    const int64_t newMonth = total - newYear * 12 + 1;
    // The day stays, cut to the month's last day.
    const int64_t last = DayOf(newYear, newMonth + 1, 1) - DayOf(newYear, newMonth, 1);
    Moment result = m;
    result.Day = DayOf(newYear, newMonth, std::min<int64_t>(day, last));
    return result;
}

// ---------------------------------------------------------------------------
// Rounding as Access does: halves to the even neighbour.

double RoundEven(double x, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    double r = std::nearbyint(scaled);  // the default mode rounds halves to even
    // Undo the binary error of the scaling (2.675 * 100 = 267.49999...).
    if (std::fabs(scaled - std::trunc(scaled)) != 0.5 && std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) < 1e-9)
        r = std::nearbyint(std::trunc(scaled) + (scaled < 0 ? -0.5 : 0.5));
    return r / scale;
}

// ---------------------------------------------------------------------------
// Format

const char* const MonthNames[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const DayNames[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

std::string Two(int64_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(v));
    return buffer;
}

std::string FormatDate(const Moment& m, const std::string& pattern)
{
    int64_t year = 0;
    unsigned month = 0, day = 0;
    Civil(m.Day, year, month, day);
    const int64_t seconds = m.Millis / 1000;
    int64_t hour = seconds / 3600;
    const int64_t minute = seconds / 60 % 60, second = seconds % 60;
    const int weekday = Weekday(m.Day, 1);
    std::string lowerPattern;
    for (char c : pattern)
        lowerPattern += char(std::tolower(static_cast<unsigned char>(c)));
    const bool twelveHours = lowerPattern.find("am/pm") != std::string::npos;
    const bool afternoon = hour >= 12;
    if (twelveHours)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    std::string out;
    bool afterHour = false;  // "m" right after "h" means minutes
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) ==
                                               std::tolower(static_cast<unsigned char>(c)))
            ++run;
        const char lower = char(std::tolower(static_cast<unsigned char>(c)));
        if (pattern.compare(i, 5, "AM/PM") == 0 || pattern.compare(i, 5, "am/pm") == 0) {
            const bool upper = c == 'A';
            out += !afternoon ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (c == '"') {
            const size_t end = pattern.find('"', i + 1);
            out += pattern.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? pattern.size() : end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < pattern.size()) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        switch (lower) {
        case 'y':
            out += run >= 3 ? std::to_string(year) : Two(year % 100);
            break;
        case 'm':
            if (afterHour && run <= 2) {
                out += run == 2 ? Two(minute) : std::to_string(minute);
            } else if (run >= 4) {
                out += MonthNames[month - 1];
            } else if (run == 3) {
                out += Encode(Decode(MonthNames[month - 1]), 0, 3);
            } else {
                out += run == 2 ? Two(month) : std::to_string(month);
            }
            break;
        case 'd':
            if (run >= 4)
                out += DayNames[weekday - 1];
            else if (run == 3)
                out += std::string(DayNames[weekday - 1]).substr(0, 2);
            else
                out += run == 2 ? Two(day) : std::to_string(day);
            break;
        case 'h':
            out += run >= 2 ? Two(hour) : std::to_string(hour);
            break;
        case 'n':
            out += run >= 2 ? Two(minute) : std::to_string(minute);
            break;
        case 's':
            out += run >= 2 ? Two(second) : std::to_string(second);
            break;
        case 'q':
            out += std::to_string((month - 1) / 3 + 1);
            break;
        default:
            out.append(pattern, i, run);
            break;
        }
        if (lower == 'h')
            afterHour = true;
        else if (lower != ':' && lower != ' ')
            afterHour = false;
        i += run;
    }
    return out;
}

// A number in a pattern of "0", "#", ",", "." and "%" (German separators in the output).
std::string FormatNumber(double value, const std::string& pattern)
{
    std::string prefix, suffix, body;
    size_t first = pattern.find_first_of("0#.,");
    size_t last = pattern.find_last_of("0#.,");
    if (first == std::string::npos)
        return pattern;
    prefix = pattern.substr(0, first);
    body = pattern.substr(first, last - first + 1);
    suffix = pattern.substr(last + 1);
    if ((prefix + suffix).find('%') != std::string::npos)
        value *= 100;
    const size_t point = body.find('.');
    const std::string whole = point == std::string::npos ? body : body.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : body.substr(point + 1);
    const bool grouping = whole.find(',') != std::string::npos;
    int minWhole = 0;
    for (char c : whole)
        minWhole += c == '0';
    int minFraction = 0, maxFraction = 0;
    for (char c : fraction) {
        minFraction += c == '0';
        maxFraction += c == '0' || c == '#';
    }
    const double rounded = RoundEven(std::fabs(value), maxFraction);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", maxFraction, rounded);
    std::string digits = buffer;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string fracPart = maxFraction > 0 ? digits.substr(digits.find('.') + 1) : std::string();
    while (int(fracPart.size()) > minFraction && !fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    if (intPart == "0" && minWhole == 0)
        intPart.clear();
    while (int(intPart.size()) < minWhole)
        intPart = "0" + intPart;
    if (grouping)
        for (int at = int(intPart.size()) - 3; at > 0; at -= 3)
            intPart.insert(size_t(at), ".");
    std::string out = intPart;
    if (!fracPart.empty() || (point != std::string::npos && minFraction > 0))
        out += "," + fracPart;
    const bool negative = value < 0 && (std::stod(digits) != 0);
    return (negative ? "-" : "") + prefix + out + suffix;
}

// ---------------------------------------------------------------------------
// The functions

void Concat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::string result;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i]))
            continue;
        any = true;
        result += Text(argv[i]);
    }
    if (any)
        ResultText(context, result);
    else
        sqlite3_result_null(context);
}

void Nz(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!IsNull(argv[0]))
        sqlite3_result_value(context, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(context, argv[1]);
    else
        ResultText(context, std::string());
}

void IsNullFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, IsNull(argv[0]) ? 1 : 0);
}

void UCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    std::vector<char32_t> codes = Decode(Text(argv[0]));
    for (char32_t& c : codes)
        c = Upper(c);
    ResultText(context, Encode(codes));
}

void LCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    ResultText(context, FoldCase(Text(argv[0])));
}

void Len(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, sqlite3_int64(Decode(Text(argv[0])).size()));
}

// A count argument (Left, Right, Mid): a whole number >= AMin.
bool CountArg(sqlite3_context* context, sqlite3_value* value, const char* function, int64_t min, int64_t& count)
{
    double n = 0;
    if (!Number(value, n) || n < double(min)) {
        Fail(context, std::string(function) + ": '" + Text(value) + "' is no valid length or position");
        return false;
    }
    count = std::llround(n);
    return true;
}

void Left(sqlite3_context* context, int, sqlite3_value** argv)
{
    int64_t n = 0;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!CountArg(context, argv[1], "Left", 0, n))
        return;
    ResultText(context, Encode(Decode(Text(argv[0])), 0, size_t(n)));
}

void Right(sqlite3_context* context, int, sqlite3_value** argv)
{
    int64_t n = 0;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!CountArg(context, argv[1], "Right", 0, n))
        return;
    const std::vector<char32_t> codes = Decode(Text(argv[0]));
    const size_t take = std::min(codes.size(), size_t(n));
    ResultText(context, Encode(codes, codes.size() - take));
}

void Mid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    int64_t start = 0, length = -1;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!CountArg(context, argv[1], "Mid", 1, start) || (argc > 2 && !CountArg(context, argv[2], "Mid", 0, length)))
        return;
    const std::vector<char32_t> codes = Decode(Text(argv[0]));
    if (size_t(start) > codes.size())
        return ResultText(context, std::string());
    ResultText(context, Encode(codes, size_t(start - 1), length < 0 ? std::string::npos : size_t(length)));
}

// InStr([start,] text, search[, compare]): 1-based position or 0; compare 0
// is binary, anything else (and the default) ignores letter case.
void InStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    int64_t start = 1;
    int first = 0;
    if (argc >= 3) {
        if (IsNull(argv[0]))
            return sqlite3_result_null(context);
        if (!CountArg(context, argv[0], "InStr", 1, start))
            return;
        first = 1;
    }
    if (IsNull(argv[first]) || IsNull(argv[first + 1]))
        return sqlite3_result_null(context);
    bool binary = false;
    if (argc == 4) {
        double compare = 1;
        binary = Number(argv[3], compare) && compare == 0;
    }
    std::string text = Text(argv[first]), search = Text(argv[first + 1]);
    if (!binary) {
        text = FoldCase(text);
        search = FoldCase(search);
    }
    const std::vector<char32_t> t = Decode(text), s = Decode(search);
    if (size_t(start) > t.size() + 1)
        return sqlite3_result_int(context, 0);
    for (size_t i = size_t(start - 1); i + s.size() <= t.size(); ++i)
        if (std::equal(s.begin(), s.end(), t.begin() + std::ptrdiff_t(i)))
            return sqlite3_result_int64(context, sqlite3_int64(i + 1));
    sqlite3_result_int(context, 0);
}

// Val: the number at the start of a text (blanks skipped), 0 when there is none.
void Val(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    std::string text;
    for (char c : Text(argv[0]))
        if (c != ' ' && c != '\t' && c != '\n')
            text += c;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    sqlite3_result_double(context, end == text.c_str() ? 0.0 : value);
}

std::string NumberText(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

// Str: a number as text with a leading blank for a positive one.
void Str(sqlite3_context* context, int, sqlite3_value** argv)
{
    double value = 0;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!Number(argv[0], value))
        return Fail(context, "Str: '" + Text(argv[0]) + "' is not a number");
    ResultText(context, (value >= 0 ? " " : "") + NumberText(value));
}

void CStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return Fail(context, "CStr: invalid use of NULL");
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return ResultText(context, NumberText(sqlite3_value_double(argv[0])));
    ResultText(context, Text(argv[0]));
}

// CInt / CLng: rounded to even, refused outside the type's range.
template <int64_t Low, int64_t High>
void CWhole(sqlite3_context* context, int, sqlite3_value** argv)
{
    const char* name = High == 32767 ? "CInt" : "CLng";
    double value = 0;
    if (IsNull(argv[0]))
        return Fail(context, std::string(name) + ": invalid use of NULL");
    if (!Number(argv[0], value))
        return Fail(context, std::string(name) + ": '" + Text(argv[0]) + "' is not a number");
    const double rounded = std::nearbyint(value);
    if (rounded < double(Low) || rounded > double(High))
        return Fail(context, std::string(name) + ": overflow (" + Text(argv[0]) + ")");
    sqlite3_result_int64(context, sqlite3_int64(rounded));
}

void CDbl(sqlite3_context* context, int, sqlite3_value** argv)
{
    double value = 0;
    if (IsNull(argv[0]))
        return Fail(context, "CDbl: invalid use of NULL");
    if (!Number(argv[0], value))
        return Fail(context, "CDbl: '" + Text(argv[0]) + "' is not a number");
    sqlite3_result_double(context, value);
}

void CDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    Moment m;
    if (IsNull(argv[0]))
        return Fail(context, "CDate: invalid use of NULL");
    if (DateArg(context, argv[0], "CDate", m))
        ResultText(context, MomentText(m));
}

// Int (down to the next whole number) and Fix (towards zero).
template <bool Floor>
void WholePart(sqlite3_context* context, int, sqlite3_value** argv)
{
    double value = 0;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!Number(argv[0], value))
        return Fail(context, std::string(Floor ? "Int" : "Fix") + ": '" + Text(argv[0]) + "' is not a number");
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(context, Floor ? std::floor(value) : std::trunc(value));
}

void Round(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    double value = 0, digits = 0;
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1])))
        return sqlite3_result_null(context);
    if (!Number(argv[0], value) || (argc > 1 && (!Number(argv[1], digits) || digits < 0 || digits > 15)))
        return Fail(context, "Round: invalid argument");
    sqlite3_result_double(context, RoundEven(value, int(digits)));
}

void Sgn(sqlite3_context* context, int, sqlite3_value** argv)
{
    double value = 0;
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    if (!Number(argv[0], value))
        return Fail(context, "Sgn: '" + Text(argv[0]) + "' is not a number");
    sqlite3_result_int(context, value > 0 ? 1 : value < 0 ? -1 : 0);
}

void NowFunction(sqlite3_context* context, int, sqlite3_value**) { ResultText(context, MomentText(Now())); }

void DateFunction(sqlite3_context* context, int, sqlite3_value**)
{
    Moment m = Now();
    m.Millis = 0;
    ResultText(context, MomentText(m));
}

void TimeFunction(sqlite3_context* context, int, sqlite3_value**)
{
    Moment m = Now();
    m.Day = 0;
    ResultText(context, MomentText(m));
}

// Year, Month, Day, Hour, Minute, Second.
template <char Part>
void DatePiece(sqlite3_context* context, int, sqlite3_value** argv)
{
    static const char* const names[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const char* name = names[Part == 'y' ? 0 : Part == 'm' ? 1 : Part == 'd' ? 2 : Part == 'h' ? 3 : Part == 'n' ? 4 : 5];
    Moment m;
    if (!DateArg(context, argv[0], name, m))
        return;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    Civil(m.Day, year, month, day);
    const int64_t seconds = m.Millis / 1000;
    const int64_t value = Part == 'y' ? year : Part == 'm' ? month : Part == 'd' ? day
                        : Part == 'h' ? seconds / 3600 : Part == 'n' ? seconds / 60 % 60 : seconds % 60;
    sqlite3_result_int64(context, value);
}

bool FirstDayArg(sqlite3_context* context, int argc, sqlite3_value** argv, int at, const char* name, int& first)
{
    first = 1;
    if (argc <= at || IsNull(argv[at]))
        return true;
    double n = 0;
    if (!Number(argv[at], n) || n < 0 || n > 7) {
        Fail(context, std::string(name) + ": the first day of the week must be 0 to 7");
        return false;
    }
    first = n == 0 ? 1 : int(n);
    return true;
}

void WeekdayFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    Moment m;
    int first = 1;
    if (!DateArg(context, argv[0], "Weekday", m) || !FirstDayArg(context, argc, argv, 1, "Weekday", first))
        return;
    sqlite3_result_int(context, Weekday(m.Day, first));
}

void DateAdd(sqlite3_context* context, int, sqlite3_value** argv)
{
    Interval interval;
    Moment m;
    double n = 0;
    if (!IntervalArg(context, argv[0], "DateAdd", interval))
        return;
    if (IsNull(argv[1]))
        return sqlite3_result_null(context);
    if (!Number(argv[1], n))
        return Fail(context, "DateAdd: '" + Text(argv[1]) + "' is not a number");
    if (!DateArg(context, argv[2], "DateAdd", m))
        return;
    const int64_t k = int64_t(std::trunc(n));
    int64_t total = 0;
    switch (interval) {
    case Interval::Year: m = AddMonths(m, k * 12); break;
    case Interval::Quarter: m = AddMonths(m, k * 3); break;
    case Interval::Month: m = AddMonths(m, k); break;
    case Interval::Week: m.Day += k * 7; break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: m.Day += k; break;
    case Interval::Hour:
    case Interval::Minute:
    case Interval::Second:
        total = m.Millis + k * (interval == Interval::Hour ? 3600000 : interval == Interval::Minute ? 60000 : 1000);
        m.Day += total / MillisPerDay - (total % MillisPerDay < 0 ? 1 : 0);
        m.Millis = (total % MillisPerDay + MillisPerDay) % MillisPerDay;
        break;
    case Interval::Unknown: break;
    }
    ResultText(context, MomentText(m));
}

void DateDiff(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    Interval interval;
    Moment a, b;
    int first = 1;
    if (!IntervalArg(context, argv[0], "DateDiff", interval) || !DateArg(context, argv[1], "DateDiff", a) ||
        !DateArg(context, argv[2], "DateDiff", b) || !FirstDayArg(context, argc, argv, 3, "DateDiff", first))
        return;
    int64_t ya = 0, yb = 0;
    unsigned ma = 0, mb = 0, da = 0, db = 0;
    Civil(a.Day, ya, ma, da);
    Civil(b.Day, yb, mb, db);
    const int64_t secondsA = a.Day * 86400 + a.Millis / 1000, secondsB = b.Day * 86400 + b.Millis / 1000;
    auto floorDiv = [](int64_t x, int64_t d) { return x / d - ((x % d != 0) && ((x < 0) != (d < 0)) ? 1 : 0); };
    int64_t result = 0;
    switch (interval) {
    case Interval::Year: result = yb - ya; break;
    case Interval::Quarter: result = (yb * 4 + (mb - 1) / 3) - (ya * 4 + (ma - 1) / 3); break;
    case Interval::Month: result = (yb * 12 + mb) - (ya * 12 + ma); break;
    case Interval::DayOfYear:
    case Interval::Day: result = b.Day - a.Day; break;
    case Interval::Weekday: result = (b.Day - a.Day) / 7; break;
    case Interval::Week: {
        // Calendar weeks: the week starts crossed between the two days.
        const int64_t startA = a.Day - (Weekday(a.Day, first) - 1), startB = b.Day - (Weekday(b.Day, first) - 1);
        result = (startB - startA) / 7;
        break;
    }
    case Interval::Hour: result = floorDiv(secondsB, 3600) - floorDiv(secondsA, 3600); break;
    case Interval::Minute: result = floorDiv(secondsB, 60) - floorDiv(secondsA, 60); break;
    case Interval::Second: result = secondsB - secondsA; break;
    case Interval::Unknown: break;
    }
    sqlite3_result_int64(context, result);
}

void DatePart(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    Interval interval;
    Moment m;
    int first = 1;
    if (!IntervalArg(context, argv[0], "DatePart", interval) || !DateArg(context, argv[1], "DatePart", m) ||
        !FirstDayArg(context, argc, argv, 2, "DatePart", first))
        return;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    Civil(m.Day, year, month, day);
    const int64_t seconds = m.Millis / 1000;
    const int64_t dayOfYear = m.Day - DayOf(year, 1, 1) + 1;
    int64_t result = 0;
    switch (interval) {
    case Interval::Year: result = year; break;
    case Interval::Quarter: result = (month - 1) / 3 + 1; break;
    case Interval::Month: result = month; break;
    case Interval::DayOfYear: result = dayOfYear; break;
    case Interval::Day: result = day; break;
    case Interval::Weekday: result = Weekday(m.Day, first); break;
    case Interval::Week: {
        // Week 1 is the week of 1 January.
        const int64_t jan1 = DayOf(year, 1, 1);
        result = (m.Day - (jan1 - (Weekday(jan1, first) - 1))) / 7 + 1;
        break;
    }
    case Interval::Hour: result = seconds / 3600; break;
    case Interval::Minute: result = seconds / 60 % 60; break;
    case Interval::Second: result = seconds % 60; break;
    case Interval::Unknown: break;
    }
    sqlite3_result_int64(context, result);
}

void DateSerial(sqlite3_context* context, int, sqlite3_value** argv)
{
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        if (IsNull(argv[i]))
            return sqlite3_result_null(context);
        if (!Number(argv[i], parts[i]))
            return Fail(context, "DateSerial: '" + Text(argv[i]) + "' is not a number");
    }
    int64_t year = int64_t(parts[0]);
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    Moment m;
    m.Day = DayOf(year, int64_t(parts[1]), int64_t(parts[2]));
    ResultText(context, MomentText(m));
}

// Format(value[, pattern]): named formats and patterns of dates and numbers.
void Format(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    std::string pattern = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : std::string();
    std::string lower;
    for (char c : pattern)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    const int type = sqlite3_value_type(argv[0]);
    double number = 0;
    const bool isNumber = type == SQLITE_INTEGER || type == SQLITE_FLOAT || (type == SQLITE_TEXT && Number(argv[0], number));
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        number = sqlite3_value_double(argv[0]);
    Moment m;
    const bool isDate = !isNumber && ToMoment(argv[0], m);

    if (lower == "yes/no" || lower == "true/false" || lower == "on/off") {
        if (!isNumber)
            return ResultText(context, Text(argv[0]));
        static const char* const words[3][2] = {{"Nein", "Ja"}, {"Falsch", "Wahr"}, {"Aus", "Ein"}};
        const int row = lower == "yes/no" ? 0 : lower == "true/false" ? 1 : 2;
        return ResultText(context, words[row][number != 0 ? 1 : 0]);
    }
    struct Named {
        const char* Name;
        const char* Pattern;
    };
    static const Named dates[] = {{"general date", ""},          {"long date", "dddd, d. mmmm yyyy"},
                                  {"medium date", "dd. mmm. yy"}, {"short date", "dd.mm.yyyy"},
                                  {"long time", "hh:nn:ss"},      {"medium time", "hh:nn"},
                                  {"short time", "hh:nn"}};
    static const Named numbers[] = {{"general number", ""}, {"currency", "#,##0.00 €"}, {"fixed", "0.00"},
                                    {"standard", "#,##0.00"}, {"percent", "0.00%"},      {"scientific", ""}};
    if (isDate || (!isNumber && type == SQLITE_TEXT && ToMoment(argv[0], m))) {
        std::string datePattern = pattern;
        for (const Named& named : dates)
            if (lower == named.Name)
                datePattern = named.Pattern;
        if (datePattern.empty())
            datePattern = m.Millis == 0 ? "dd.mm.yyyy" : m.Day == 0 ? "hh:nn:ss" : "dd.mm.yyyy hh:nn:ss";
        return ResultText(context, FormatDate(m, datePattern));
    }
    if (!isNumber)
        return ResultText(context, Text(argv[0]));
    if (lower == "scientific") {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2E", number);
        std::string text = buffer;
        for (char& c : text)
            if (c == '.')
                c = ',';
        return ResultText(context, text);
    }
    std::string numberPattern = pattern;
    for (const Named& named : numbers)
        if (lower == named.Name)
            numberPattern = named.Pattern;
    if (numberPattern.empty()) {
        std::string text = NumberText(number);
        for (char& c : text)
            if (c == '.')
                c = ',';
        return ResultText(context, text);
    }
    if (numberPattern.find_first_of("0#") == std::string::npos) {
        // A date pattern on a number: the number as an Access serial.
        return ResultText(context, FormatDate(FromSerial(number), numberPattern));
    }
    ResultText(context, FormatNumber(number, numberPattern));
}

struct Definition {
    const char* Name;
    int Arguments;  // -1: any number
    void (*Function)(sqlite3_context*, int, sqlite3_value**);
};

const Definition Definitions[] = {
    {"access_concat", -1, Concat},
    {"Nz", 1, Nz}, {"Nz", 2, Nz},
    {"access_isnull", 1, IsNullFunction},
    {"UCase", 1, UCase}, {"LCase", 1, LCase}, {"Len", 1, Len},
    {"access_left", 2, Left}, {"access_right", 2, Right}, {"Mid", 2, Mid}, {"Mid", 3, Mid},
    {"InStr", 2, InStr}, {"InStr", 3, InStr}, {"InStr", 4, InStr},
    {"Val", 1, Val}, {"Str", 1, Str}, {"CStr", 1, CStr},
    {"CInt", 1, CWhole<-32768, 32767>}, {"CLng", 1, CWhole<-2147483648LL, 2147483647LL>},
    {"CDbl", 1, CDbl}, {"CDate", 1, CDate},
    {"Int", 1, WholePart<true>}, {"Fix", 1, WholePart<false>},
    {"Round", 1, Round}, {"Round", 2, Round}, {"Sgn", 1, Sgn},
    {"Now", 0, NowFunction}, {"Date", 0, DateFunction}, {"Time", 0, TimeFunction},
    {"Year", 1, DatePiece<'y'>}, {"Month", 1, DatePiece<'m'>}, {"Day", 1, DatePiece<'d'>},
    {"Hour", 1, DatePiece<'h'>}, {"Minute", 1, DatePiece<'n'>}, {"Second", 1, DatePiece<'s'>},
    {"Weekday", 1, WeekdayFunction}, {"Weekday", 2, WeekdayFunction},
    {"DateAdd", 3, DateAdd},
    {"DateDiff", 3, DateDiff}, {"DateDiff", 4, DateDiff},
    {"DatePart", 2, DatePart}, {"DatePart", 3, DatePart},
    {"DateSerial", 3, DateSerial},
    {"Format", 1, Format}, {"Format", 2, Format},
};

}  // namespace

int RegisterAccessFunctions(sqlite3* db)
{
    for (const Definition& d : Definitions) {
        // Now() and Date() change between calls; the others are deterministic.
        const bool varies = std::string(d.Name) == "Now" || std::string(d.Name) == "Date" || std::string(d.Name) == "Time";
        const int flags = SQLITE_UTF8 | (varies ? 0 : SQLITE_DETERMINISTIC);
        const int rc = sqlite3_create_function_v2(db, d.Name, d.Arguments, flags, nullptr, d.Function, nullptr, nullptr,
                                                  nullptr);
        // SQLite replaces no function while a statement runs (a file attached
        // from inside a statement, as the loadable extension does, which
        // registers them when it is loaded); those registered before serve.
        if (rc == SQLITE_BUSY)
            continue;
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

}  // namespace jet
