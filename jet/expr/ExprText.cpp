// Numbers and dates as text and back (see ExprText.h).
#include "jet/expr/ExprText.h"

#include "jet/CivilDate.h"
#include "jet/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace jet::expr {

namespace {

// Lowercases byte by byte through std::tolower. The cast to unsigned char keeps bytes of UTF-8
// sequences from reaching tolower as negative values.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips only spaces and tabs at both ends, so "  ab \t" gives "ab". A text that is all blanks
// gives an empty string rather than a substr from npos.
std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Pads to at least two digits: 5 gives "05", while 123 stays "123" and -5 stays "-5". The 24-byte
// buffer holds any int64_t in decimal.
std::string Two(int64_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(v));
    return buffer;
}

// Gives the day number of the current local calendar date, with no time of day. localtime_r is the
// POSIX reentrant form.
int64_t Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dates

int64_t DayNumber(int64_t year, int64_t month, int64_t day)
{
    // Normalises months outside 1..12 before converting. For year 2000, month 13 gives 1/12 = 1
    // and month 1, so January 2001. Month 0 gives (-1)/12 = 0 and (-1)%12 = -1 in C++, so the
    // month becomes 12 and the year drops by one. The day is added as an offset from the first of
    // the month, so day 0 is the last day of the previous month and day 32 runs into the next
    // month. 30 Dec 1899 is day 0.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month < 1) {
        month += 12;
        year -= 1;
    }
    return DaysFromCivil(year, unsigned(month), 1) - DaysFromCivil(1899, 12, 30) + (day - 1);
}

// The time fraction is taken away from zero on the negative side. So day -1 at 06:00 is -1.25, not
// -0.75, and PartsOf can read the time back as the magnitude of the fraction.
double Serial(int64_t dayNumber, double seconds)
{
    const double fraction = seconds / 86400.0;
    return dayNumber < 0 ? double(dayNumber) - fraction : double(dayNumber) + fraction;
}

// Truncates toward zero so that -1.25 splits into day -1 and 0.25 of a day (06:00). Rounding to
// the nearest second can reach 86400. In that case the day moves one further from zero and the
// time becomes midnight: 0.9999999 becomes day 1, 00:00:00.
DateParts PartsOf(double serial)
{
    const double whole = std::trunc(serial);
    int64_t day = int64_t(whole);
    int64_t seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    DateParts p;
    p.DayNumber = day;
    unsigned month = 0, dayOfMonth = 0;
    CivilFromDays(day + DaysFromCivil(1899, 12, 30), p.Year, month, dayOfMonth);
    p.Month = int(month);
    p.Day = int(dayOfMonth);
    p.Hour = int(seconds / 3600);
    p.Minute = int(seconds / 60 % 60);
    p.Second = int(seconds % 60);
    return p;
}

// The day number is shifted so that day 0 gives 7. The +7 keeps C++'s negative remainder positive:
// day -1 gives ((-1)+13)%7+1 = 6, a Friday. The result is then rebased so that first counts as 1.
// With first = 2, Saturday 7 gives (7-2+7)%7+1 = 6.
int WeekdayOf(int64_t dayNumber, int first)
{
    // 30.12.1899 was a Saturday (7 counted from Sunday).
    const int sundayBased = int(((dayNumber % 7) + 7 + 6) % 7) + 1;
    return (sundayBased - first + 7) % 7 + 1;
}

namespace {

// Declared ahead because DateText and FormatDatePattern call each other through the "c" and
// "ddddd"-style parts.
std::string FormatDatePattern(double serial, const std::string& pattern, const Locale& l, int firstDay, int firstWeek);

}  // namespace

// A serial whose whole part is 0 and that has a time shows only the time. Any midnight value shows
// only the short date, so serial 0 itself prints as 30 Dec 1899. All other values show the short
// date, then the long time.
std::string DateText(double serial, const Locale& locale)
{
    const DateParts p = PartsOf(serial);
    const bool midnight = p.Hour == 0 && p.Minute == 0 && p.Second == 0;
    if (p.DayNumber == 0 && !midnight)
        return FormatDatePattern(serial, locale.LongTime, locale, 1, 1);
    if (midnight)
        return FormatDatePattern(serial, locale.ShortDate, locale, 1, 1);
    return FormatDatePattern(serial, locale.ShortDate + " " + locale.LongTime, locale, 1, 1);
}

// Scans the text once into digit runs, month or weekday words and at most one time, skipping
// separators. It then orders the numbers into year, month and day by their count, their lengths
// and the locale's DayFirst. Any character it cannot place makes the read fail.
bool ReadDate(const std::string& input, const Locale& locale, double& serial)
{
    // Cut into numbers, words and the time.
    std::string text = Trimmed(input);
    if (text.empty())
        return false;
    std::vector<std::string> numbers;
    int month = 0;
    double seconds = 0;
    bool hasTime = false, hasDate = false;
    std::string firstNumberForm;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            if (j < text.size() && text[j] == ':') {
                // hh:mm[:ss][ AM|PM]
                int h = 0, mi = 0, s = 0, used = 0;
                // %n does not count toward n, so n >= 2 means hours and minutes were read. The
                // second %n overwrites used only when seconds follow, so used is the length of
                // either "hh:mm" or "hh:mm:ss". A second time in the text fails.
                const int n = std::sscanf(text.c_str() + i, "%d:%d%n:%d%n", &h, &mi, &used, &s, &used);
                if (n < 2 || hasTime)
                    return false;
                size_t k = i + size_t(used);
                while (k < text.size() && text[k] == ' ')
                    ++k;
                // Accepts "am"/"pm" or a lone "a"/"p" followed by a space or the end, so "12:30
                // august" does not read the "a" as a marker. With a marker the hour must be 1..12:
                // 12 am gives 0, 12 pm gives 12 and 1 pm gives 13.
                const std::string rest = Lower(text.substr(k, 2));
                if (rest == "am" || rest == "pm" || (!rest.empty() && (rest[0] == 'a' || rest[0] == 'p') &&
                                                     (rest.size() == 1 || rest[1] == ' '))) {
                    if (h < 1 || h > 12)
                        return false;
                    h = h % 12 + (rest[0] == 'p' ? 12 : 0);
                    k += rest.size() == 2 && rest[1] != ' ' ? 2 : 1;
                }
                if (h > 23 || mi > 59 || s > 59)
                    return false;
                seconds = h * 3600.0 + mi * 60.0 + s;
                hasTime = true;
                i = k;
                continue;
            }
            // The digits are kept as text so that their lengths can later tell a leading year
            // ("2024") or a written two-digit year ("24").
            numbers.push_back(text.substr(i, j - i));
            hasDate = true;
            i = j;
        } else if (std::isalpha(c) || c >= 0x80) {
            size_t j = i;
            while (j < text.size() && (std::isalpha(static_cast<unsigned char>(text[j])) ||
                                       static_cast<unsigned char>(text[j]) >= 0x80))
                ++j;
            const std::string word = Lower(text.substr(i, j - i));
            bool found = false;
            for (const Locale* names : {&locale, &UsLocale()})
                for (int m = 0; m < 12 && !found; ++m)
                    if (word == Lower(names->Months[m]) || word == Lower(names->ShortMonths[m]))
                        month = m + 1, found = true;
            if (!found)
                for (int d = 0; d < 7 && !found; ++d)
                    found = word == Lower(locale.Days[d]) || word == Lower(locale.ShortDays[d]);
            if (!found)
                return false;
            hasDate = hasDate || month != 0;
            i = j;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ' ') {
            ++i;
        } else {
            return false;
        }
    }
    int64_t day = 0;
    if (hasDate) {
        std::vector<int64_t> n;
        for (const std::string& s : numbers)
            n.push_back(std::atoll(s.c_str()));
        int64_t y = 0, m = 0, d = 0;
        // A first number of three or more digits is taken as the year, giving year-month-day order
        // whatever the locale.
        bool fourDigitYearFirst = !numbers.empty() && numbers[0].size() >= 3;
        // With a month word, one number is the day in the current year. Two numbers are day and
        // year, or year and day when the first is long: "5 Jan 2024" and "2024 Jan 5" both give 5
        // January 2024.
        if (month != 0) {
            if (n.size() == 1)
                m = month, d = n[0], y = PartsOf(double(Today())).Year;
            else if (n.size() == 2)
                m = month, d = fourDigitYearFirst ? n[1] : n[0], y = fourDigitYearFirst ? n[0] : n[1];
            else
                return false;
        } else if (n.size() == 3) {
            if (fourDigitYearFirst)
                y = n[0], m = n[1], d = n[2];
            else if (locale.DayFirst)
                d = n[0], m = n[1], y = n[2];
            else
                m = n[0], d = n[1], y = n[2];
            // In US order, "13/5/2024" reads month 13 and day 5, so the two trade places and give
            // 13 May.
            if (m > 12 && d <= 12 && !fourDigitYearFirst)
                std::swap(m, d);  // Access swaps a day that cannot be a month
        } else if (n.size() == 2) {
            y = PartsOf(double(Today())).Year;
            if (locale.DayFirst)
                d = n[0], m = n[1];
            else
                m = n[0], d = n[1];
            if (m > 12 && d <= 12)
                std::swap(m, d);
        } else {
            return false;
        }
        // Only a year written with at most two digits is widened, so "1/5/24" gives 2024 and
        // "1/5/85" gives 1985 (below 30 goes to 2000s). A year written as "0024" stays 24 and
        // fails the range check below.
        const bool shortYear = (month != 0 ? true : !fourDigitYearFirst) && y < 100 &&
                               (numbers.empty() || numbers.back().size() <= 2 || fourDigitYearFirst);
        if (shortYear && y < 100)
            y += y < 30 ? 2000 : 1900;
        if (m < 1 || m > 12 || d < 1 || d > 31 || y < 100 || y > 9999)
            return false;
        day = DayNumber(y, m, d);
        // DayNumber rolls an impossible day into the next month, so "31/4/2024" lands on 1 May.
        // The round trip then sees day 1 instead of 31 and rejects it.
        if (PartsOf(double(day)).Day != d)
            return false;
    } else if (!hasTime) {
        return false;
    }
    serial = Serial(day, seconds);
    return true;
}

// ---------------------------------------------------------------------------
// Rounding

double RoundDigits(double x, int digits, bool halvesAway)
{
    // A negative digits value rounds to tens, hundreds and so on, through pow(10, -n).
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // 2.675 * 100 = 267.4999...: counts as the half it was written as.
    const bool half = fraction == 0.5 || std::fabs(fraction - 0.5) < 1e-9;
    if (!half)
        return std::nearbyint(scaled) / scale;
    const double away = std::trunc(scaled) + (scaled < 0 ? -1 : 1);
    if (halvesAway)
        return away / scale;
    // Half to even decides on the truncated value: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2,
    // because fmod(-2, 2) is -0 and equals 0.
    return (std::fmod(std::trunc(scaled), 2.0) == 0 ? std::trunc(scaled) : away) / scale;
}

// ---------------------------------------------------------------------------
// Letters

char32_t UpperLetter(char32_t c)
{
    // Handles ASCII, Latin-1 à..þ except ÷, Greek α..ω except final sigma, and Cyrillic а..я, each
    // lying 32 above its capital. Final sigma maps to Σ and ÿ to Ÿ. Cyrillic ѐ..џ lie 80 above
    // their capitals. In the paired ranges, capitals are even in 0x100..0x137, 0x14A..0x177 and
    // 0x460..0x4BF, and odd in 0x139..0x148 and 0x179..0x17E. Any other code point is returned
    // unchanged.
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

// Mirrors UpperLetter, except that the dotless ı has no inverse: "ı" uppercases to "I", which
// lowercases to "i". In the even-capital ranges, "| 1" gives the lowercase form of either member
// of a pair.
char32_t LowerLetter(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF))
        return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    return c;
}

namespace {

// Decodes one code point at a time (NextCodePoint advances i), maps it, and re-encodes it as
// UTF-8, so letters beyond ASCII change case as whole characters.
std::string MapLetters(const std::string& text, char32_t (*map)(char32_t))
{
    std::string out;
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, map(char32_t(NextCodePoint(text.data(), text.size(), i))));
    return out;
}

}  // namespace

std::string UpperText(const std::string& utf8) { return MapLetters(utf8, UpperLetter); }
std::string LowerText(const std::string& utf8) { return MapLetters(utf8, LowerLetter); }

// ---------------------------------------------------------------------------
// Numbers

std::string NumberText(double value, char decimal)
{
    // Negative zero compares equal to 0, so it prints "0" and never "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints 0.3. %G switches to an
    // exponent with a capital E for very large or small values, such as 1E+20.
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.')
            c = decimal;
    return text;
}

namespace {

// &H.. / &O..: a whole number, Integer-sized when it fits 16 bits as Access reads it.
bool ReadRadix(const std::string& text, size_t at, double& result, size_t& end)
{
    // Reads digits until the first one not valid in the base, so octal stops at 8 or 9. The caller
    // decides what may follow the digits.
    if (at + 1 >= text.size() || text[at] != '&')
        return false;
    const char kind = char(std::toupper(static_cast<unsigned char>(text[at + 1])));
    if (kind != 'H' && kind != 'O')
        return false;
    const int base = kind == 'H' ? 16 : 8;
    uint64_t n = 0;
    size_t i = at + 2, digits = 0;
    for (; i < text.size(); ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(text[i])));
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (d >= base)
            break;
        n = n * uint64_t(base) + uint64_t(d);
        ++digits;
    }
    if (digits == 0)
        return false;
    // Up to four hex digits, or an octal value up to 0177777, is read as a 16-bit signed Integer,
    // so &HFFFF gives -1. A longer value that fits 32 bits is read as a signed Long: &H0FFFF gives
    // 65535 and &HFFFFFFFF gives -1. Anything wider fails.
    if (n <= 0xFFFF && (base == 16 ? digits <= 4 : n <= 0177777))
        result = double(int16_t(uint16_t(n)));
    else if (n <= 0xFFFFFFFFull)
        result = double(int32_t(uint32_t(n)));
    else
        return false;
    end = i;
    return true;
}

}  // namespace

bool ReadNumber(const std::string& input, const Locale& locale, double& result)
{
    const std::string text = Trimmed(input);
    if (text.empty())
        return false;
    size_t end = 0;
    // An &H/&O number must fill the whole trimmed text to count.
    if (ReadRadix(text, 0, result, end))
        return end == text.size();
    std::string plain;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        plain += text[i++];
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            digits = true;
        } else if (c == locale.Decimal && !point) {
            plain += '.';
            point = true;
        } else if (c == locale.Group && !point && digits && i + 3 < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1])) && std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
                   std::isdigit(static_cast<unsigned char>(text[i + 3])) &&
                   (i + 4 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i + 4])))) {
            continue;
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    // d/D is taken as an exponent mark like e/E. An exponent mark without digits, as in "12e",
    // fails.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        const size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            plain += text[i++];
        if (i == start)
            return false;
    }
    if (i != text.size())
        return false;
    result = std::strtod(plain.c_str(), nullptr);
    // An exponent too large gives an infinite strtod result, so "1e999" is rejected.
    return std::isfinite(result);
}

// Reads the leading number of any text and ignores what follows. Whitespace is removed anywhere
// first, so " 1 2 3abc" gives 123. No digits gives 0. The point is always '.' and group marks end
// the number.
double ReadVal(const std::string& input)
{
    std::string text;
    for (char c : input)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            text += c;
    double result = 0;
    size_t end = 0;
    // Unlike ReadNumber, trailing text is allowed after &H/&O: "&H1Fxyz" gives 31.
    if (ReadRadix(text, 0, result, end))
        return result;
    size_t i = 0;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    bool point = false, digits = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            plain += text[i], digits = true;
        else if (text[i] == '.' && !point)
            plain += '.', point = true;
        else
            break;
    }
    if (!digits)
        return 0;
    // An exponent is kept only if digits follow it, so "12e" gives 12 and "1e5x" gives 100000.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-')
            exponent += text[j++];
        const size_t start = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            exponent += text[j++];
        if (j > start)
            plain += exponent;
    }
    return std::strtod(plain.c_str(), nullptr);
}

// ---------------------------------------------------------------------------
// Format

namespace {

std::string FormatDatePattern(double serial, const std::string& pattern, const Locale& l, int firstDay, int firstWeek)
{
    const DateParts p = PartsOf(serial);
    const std::string lowerPattern = Lower(pattern);
    // The presence of any AM/PM marker anywhere in the pattern switches every "h" to 12-hour form,
    // so 13:05 shows hour 1 and 00:xx shows 12.
    const bool twelveHours = lowerPattern.find("am/pm") != std::string::npos ||
                             lowerPattern.find("a/p") != std::string::npos ||
                             lowerPattern.find("ampm") != std::string::npos;
    const bool afternoon = p.Hour >= 12;
    const int hour = twelveHours ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
    const int weekday = WeekdayOf(p.DayNumber, firstDay);
    std::string out;
    bool afterHour = false;  // "m" right after "h" means minutes
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // The markers are matched on the lowercased copy. The case of the pattern's first letter
        // picks the output case: "AM/PM" gives "PM" and "am/pm" gives "pm". "ampm" uses the
        // locale's own words.
        if (lowerPattern.compare(i, 5, "am/pm") == 0) {
            const bool upper = c == 'A';
            out += !afternoon ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (lowerPattern.compare(i, 3, "a/p") == 0) {
            out += !afternoon ? (c == 'A' ? "A" : "a") : (c == 'A' ? "P" : "p");
            i += 3;
            continue;
        }
        if (lowerPattern.compare(i, 4, "ampm") == 0) {
            out += afternoon ? l.Pm : l.Am;
            i += 4;
            continue;
        }
        // Quoted text is copied without its quotes. An unclosed quote copies the rest of the
        // pattern. A backslash copies the next character as it is.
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
        const char lower = char(std::tolower(static_cast<unsigned char>(c)));
        // Letters are taken in runs of the same letter in either case, so "yyyy" and "YYYY" are
        // both a run of 4.
        size_t run = 1;
        while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) == lower)
            ++run;
        switch (lower) {
        case 'y':
            if (run >= 3) {
                out += std::to_string(p.Year);
            } else if (run == 2) {
                out += Two(p.Year % 100);
            } else {
                // A single "y" is the day of the year, counting 1 January as 1, so 1 February
                // gives 32.
                out += std::to_string(p.DayNumber - DayNumber(p.Year, 1, 1) + 1);
            }
            break;
        case 'm':
            // An "m" or "mm" right after an hour is minutes, so "h:mm" shows minutes. Three
            // letters give the short month name and four or more the full name.
            if (afterHour && run <= 2)
                out += run == 2 ? Two(p.Minute) : std::to_string(p.Minute);
            else if (run >= 4)
                out += l.Months[p.Month - 1];
            else if (run == 3)
                out += l.ShortMonths[p.Month - 1];
            else
                out += run == 2 ? Two(p.Month) : std::to_string(p.Month);
            break;
        case 'd':
            // Five and six or more "d"s expand to the locale's short and long date patterns by
            // recursion. Weekday names are looked up with Sunday as 1, so Days[0] holds Sunday.
            if (run >= 6)
                out += FormatDatePattern(serial, l.LongDate, l, firstDay, firstWeek);
            else if (run == 5)
                out += FormatDatePattern(serial, l.ShortDate, l, firstDay, firstWeek);
            else if (run == 4)
                out += l.Days[WeekdayOf(p.DayNumber, 1) - 1];
            else if (run == 3)
                out += l.ShortDays[WeekdayOf(p.DayNumber, 1) - 1];
            else
                out += run == 2 ? Two(p.Day) : std::to_string(p.Day);
            break;
        case 'w':
            if (run >= 2) {
                const int64_t jan1 = DayNumber(p.Year, 1, 1);
                // The week of the year counts from the start of the week that contains 1 January.
                // If 1 January is weekday 3 counted from firstDay, counting starts two days
                // earlier: 1..5 January are week 1 and 6 January begins week 2.
                out += std::to_string((p.DayNumber - (jan1 - (WeekdayOf(jan1, firstDay) - 1))) / 7 + 1);
            } else {
                out += std::to_string(weekday);
            }
            break;
        case 'h':
            out += run >= 2 ? Two(hour) : std::to_string(hour);
            break;
        case 'n':
            out += run >= 2 ? Two(p.Minute) : std::to_string(p.Minute);
            break;
        case 's':
            out += run >= 2 ? Two(p.Second) : std::to_string(p.Second);
            break;
        case 'q':
            // Month 11 gives (10)/3+1 = quarter 4.
            out += std::to_string((p.Month - 1) / 3 + 1);
            break;
        case 't':
            // Fewer than five "t"s have no meaning and are copied as written.
            if (run >= 5) {
                out += FormatDatePattern(serial, l.LongTime, l, firstDay, firstWeek);
                break;
            }
            out.append(pattern, i, run);
            break;
        case 'c':
            out += DateText(serial, l);
            break;
        case '/':
            // Each "/" becomes '.' when the locale's short date uses dots, otherwise '/'.
            for (size_t k = 0; k < run; ++k)
                out += l.ShortDate.find('.') != std::string::npos ? '.' : '/';
            break;
        default:
            out.append(pattern, i, run);
            break;
        }
        // ':' and ' ' carry the hour mark forward so that "h mm" and "hh:mm" read minutes. Any
        // other run, the minutes included, clears it.
        if (lower == 'h')
            afterHour = true;
        else if (lower != ':' && lower != ' ')
            afterHour = false;
        i += run;
    }
    return out;
}

// Literal parts of a number pattern: quotes and backslashes removed.
std::string Literal(const std::string& part)
{
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '"') {
            const size_t end = part.find('"', i + 1);
            out += part.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? part.size() : end;
        } else if (part[i] == '\\' && i + 1 < part.size()) {
            out += part[++i];
        } else {
            out += part[i];
        }
    }
    return out;
}

// One section of a number pattern on a value (its sign handled by the caller).
std::string FormatNumberSection(double value, const std::string& pattern, const Locale& l)
{
    // The placeholders: the first run of 0 # . , (and E+ inside it); literals around.
    size_t first = std::string::npos, last = std::string::npos;
    // Finds the span from the first to the last placeholder outside quotes and escapes. An E+ or
    // E- counts only after a first placeholder, and the ++i takes its sign into the span.
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#' || c == '.' || c == ',' ||
            ((c == 'E' || c == 'e') && i + 1 < pattern.size() && (pattern[i + 1] == '+' || pattern[i + 1] == '-') &&
             first != std::string::npos)) {
            if (first == std::string::npos)
                first = i;
            if (c == 'E' || c == 'e')
                ++i;
            last = i;
        }
    }
    // A section without placeholders prints only its literal text and shows no digits of the
    // value.
    if (first == std::string::npos)
        return Literal(pattern);
    const std::string prefix = Literal(pattern.substr(0, first));
    const std::string suffix = Literal(pattern.substr(last + 1));
    std::string body = pattern.substr(first, last - first + 1);
    // A '%' among the literals scales the value, so 0.125 with "0.0%" prints "12.5%".
    if ((prefix + suffix).find('%') != std::string::npos)
        value *= 100;
    // Scientific: mantissa E+ exponent.
    std::string exponentPart;
    int exponent = 0;
    const size_t e = body.find_first_of("Ee");
    // Brings the value into [1, 10) and keeps the power: 12345 gives mantissa 1.2345 and exponent
    // 4. Zero keeps exponent 0.
    if (e != std::string::npos) {
        exponentPart = body.substr(e);
        body = body.substr(0, e);
        if (value != 0) {
            exponent = int(std::floor(std::log10(std::fabs(value))));
            value /= std::pow(10.0, exponent);
        }
    }
    const size_t point = body.find('.');
    std::string whole = point == std::string::npos ? body : body.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : body.substr(point + 1);
    // A comma right before the point (or ending the whole part) divides by 1000.
    while (!whole.empty() && whole.back() == ',') {
        whole.pop_back();
        value /= 1000;
    }
    const bool grouping = whole.find(',') != std::string::npos;
    int minWhole = 0;
    for (char c : whole)
        minWhole += c == '0';
    int minFraction = 0, maxFraction = 0;
    for (char c : fraction) {
        minFraction += c == '0';
        maxFraction += c == '0' || c == '#';
    }
    // Rounding sends halves away from zero. A mantissa that rounds up to 10 (9.996 with two places
    // gives 10.00) becomes 1.00, and the exponent rises by one.
    double rounded = RoundDigits(std::fabs(value), maxFraction, true);
    if (!exponentPart.empty() && rounded >= 10) {
        rounded /= 10;
        ++exponent;
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", maxFraction, rounded);
    const std::string digits = buffer;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string fracPart = maxFraction > 0 ? digits.substr(digits.find('.') + 1) : std::string();
    // Optional '#' places lose trailing zeros down to the count of '0' places: "0.0#" shows 1.5 as
    // "1.5" and 1.25 as "1.25".
    while (int(fracPart.size()) > minFraction && !fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    // With no '0' before the point a zero whole part disappears, so "#.##" shows 0.5 as ".5". '0'
    // places pad on the left, so "000" shows 7 as "007".
    if (intPart == "0" && minWhole == 0)
        intPart.clear();
    while (int(intPart.size()) < minWhole)
        intPart = "0" + intPart;
    // Group marks go in every three digits counting from the right, whenever the whole part of the
    // pattern holds a comma.
    if (grouping)
        for (int at = int(intPart.size()) - 3; at > 0; at -= 3)
            intPart.insert(size_t(at), 1, l.Group);
    std::string out = intPart;
    if (point != std::string::npos)
        out += std::string(1, l.Decimal) + fracPart;
    // The exponent has as many digits as the pattern gives '0' or '#' after the E, from 1 to 9.
    // '-' appears for a negative exponent, '+' only for E+. So 12345 with "0.00E+00" gives
    // "1.23E+04".
    if (!exponentPart.empty()) {
        int expDigits = 0;
        for (char c : exponentPart)
            expDigits += c == '0' || c == '#';
        char expBuffer[32];
        std::snprintf(expBuffer, sizeof expBuffer, "%0*d", std::min(std::max(expDigits, 1), 9), std::abs(exponent));
        out += exponentPart[0];
        out += exponent < 0 ? "-" : (exponentPart[1] == '+' ? "+" : "");
        out += expBuffer;
    }
    return prefix + out + suffix;
}

// Splits on ';' outside quotes. Quotes and escapes stay inside each section so that later passes
// still see them. The result always has at least one section, which may be empty.
std::vector<std::string> Sections(const std::string& pattern)
{
    std::vector<std::string> sections(1);
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"')
            quoted = !quoted;
        if (c == '\\' && i + 1 < pattern.size()) {
            sections.back() += pattern.substr(i, 2);
            ++i;
            continue;
        }
        if (c == ';' && !quoted)
            sections.emplace_back();
        else
            sections.back() += c;
    }
    return sections;
}

std::string FormatNumberPattern(double value, const std::string& pattern, const Locale& l)
{
    const std::vector<std::string> sections = Sections(pattern);
    // The third section serves zero and the second serves negatives by magnitude, so "0.0;(0.0)"
    // shows -2 as "(2.0)". An empty section falls back to the first.
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        return FormatNumberSection(0, sections[2], l);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return FormatNumberSection(-value, sections[1], l);
    const std::string text = FormatNumberSection(std::fabs(value), sections[0], l);
    // A minus unless the value rounds to zero in the pattern.
    bool nonzero = false;
    for (char c : text)
        nonzero = nonzero || (c >= '1' && c <= '9');
    return (value < 0 && nonzero ? "-" : "") + text;
}

std::string FormatTextPattern(const std::string& text, const std::string& pattern)
{
    std::string body;
    bool upper = false, lower = false, leftToRight = false;
    // '<' lowercases and '>' uppercases; if both appear, upper wins. '!' fills placeholders from
    // the left. These marks are taken out of the body wherever they stand.
    for (char c : pattern) {
        if (c == '<')
            lower = true;
        else if (c == '>')
            upper = true;
        else if (c == '!')
            leftToRight = true;
        else
            body += c;
    }
    std::string value = text;
    for (char& c : value)
        c = upper ? char(std::toupper(static_cast<unsigned char>(c))) : lower ? char(std::tolower(static_cast<unsigned char>(c))) : c;
    size_t slots = 0;
    for (char c : body)
        slots += c == '@' || c == '&';
    // With no @ or & the body prints as a literal. The value itself shows only when nothing else
    // is left, so ">" alone shows "abc" as "ABC".
    if (slots == 0)
        return Literal(body) + (body.empty() ? value : std::string());
    std::string out;
    // From the left, characters fill placeholders in order. Unfilled '@' become spaces, unfilled
    // '&' vanish, and surplus characters are dropped.
    if (leftToRight) {
        size_t at = 0;
        for (char c : body) {
            if (c == '@' || c == '&')
                out += at < value.size() ? std::string(1, value[at++]) : (c == '@' ? " " : "");
            else
                out += c;
        }
        return out;
    }
    // Right to left: extra characters go before the first placeholder.
    const size_t extra = value.size() > slots ? value.size() - slots : 0;
    size_t missing = value.size() < slots ? slots - value.size() : 0;
    size_t at = 0;
    bool firstSlot = true;
    for (char c : body) {
        if (c != '@' && c != '&') {
            out += c;
            continue;
        }
        if (firstSlot) {
            out += value.substr(0, extra);
            at = extra;
            firstSlot = false;
        }
        if (missing > 0) {
            --missing;
            if (c == '@')
                out += ' ';
        } else {
            out += value[at++];
        }
    }
    return out;
}

// Counts only 0 or # outside quotes and not after a backslash. This decides whether a pattern
// formats numbers or is read as a date or text pattern.
bool HasDigitPlaceholder(const std::string& pattern)
{
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '"')
            quoted = !quoted;
        else if (pattern[i] == '\\')
            ++i;
        else if (!quoted && (pattern[i] == '0' || pattern[i] == '#'))
            return true;
    }
    return false;
}

}  // namespace

std::string FormatValue(const Value& value, const std::string& format, int firstDay, int firstWeek)
{
    const Locale& numbers = NumberLocale();
    const Locale& dates = DateLocale();
    const std::string name = Lower(Trimmed(format));
    // Null prints as an empty string whatever the format.
    if (value.IsNull())
        return {};
    // What the value is: a number, a date or a text (texts that read as one count as it).
    double number = value.Number;
    bool isNumber = value.IsNumeric();
    bool isDate = value.Kind == Type::Date;
    // A text that reads as a number in the number locale is formatted as that number. Otherwise,
    // if it reads as a date in the date locale, it is formatted as that serial. So "3" with "0.00"
    // gives "3.00".
    if (value.IsText()) {
        isNumber = ReadNumber(value.String, numbers, number);
        if (!isNumber)
            isDate = ReadDate(value.String, dates, number);
    }
    if (name.empty() || name == "general number") {
        if (value.IsText())
            return value.String;
        // Without a format, a Boolean prints the locale's true/false words, row 1 of Words. With
        // "general number" it prints as a number.
        if (value.Kind == Type::Boolean && name.empty())
            return numbers.Words[1][number != 0 ? 1 : 0];
        return isDate && name.empty() ? DateText(number, dates) : NumberText(number, numbers.Decimal);
    }
    if (name == "yes/no" || name == "true/false" || name == "on/off") {
        if (!isNumber)
            return value.IsText() ? value.String : DateText(number, dates);
        const int row = name == "yes/no" ? 0 : name == "true/false" ? 1 : 2;
        return numbers.Words[row][number != 0 ? 1 : 0];
    }
    struct Named {
        const char* Name;
        std::string Pattern;
    };
    // "general date" has no pattern and goes through DateText. A value that is neither a number
    // nor a date prints its String unchanged.
    const Named dateNames[] = {{"general date", ""},
                               {"long date", dates.LongDate},
                               {"medium date", dates.MediumDate},
                               {"short date", dates.ShortDate},
                               {"long time", dates.LongTime},
                               {"medium time", dates.MediumTime},
                               {"short time", dates.ShortTime}};
    for (const Named& named : dateNames) {
        if (name != named.Name)
            continue;
        if (!isNumber && !isDate)
            return value.String;
        return named.Pattern.empty() ? DateText(number, dates)
                                     : FormatDatePattern(number, named.Pattern, dates, firstDay, firstWeek);
    }
    const Named numberNames[] = {{"currency", numbers.Currency}, {"fixed", "0.00"}, {"standard", "#,##0.00"},
                                 {"percent", "0.00%"},           {"scientific", "0.00E+00"}};
    // A named number format swaps in its pattern. Otherwise the format is used as written, not
    // lowercased, because the case of AM/PM and E matters.
    std::string pattern = format;
    for (const Named& named : numberNames)
        if (name == named.Name)
            pattern = named.Pattern;
    // A pattern with @ & < > ! and no digit placeholder formats text. Values that are not texts
    // are first turned into text by ToText.
    if (pattern.find_first_of("@&<>!") != std::string::npos && !HasDigitPlaceholder(pattern))
        return FormatTextPattern(value.IsText() ? value.String : ToText(value), pattern);
    // Dates always use date patterns, as do numbers when the pattern has no 0 or #. So a serial
    // with "yyyy" prints its year.
    if (isDate || (isNumber && !HasDigitPlaceholder(pattern)))
        return FormatDatePattern(number, pattern, dates, firstDay, firstWeek);
    if (isNumber)
        return FormatNumberPattern(number, pattern, numbers);
    return value.String;
}

}  // namespace jet::expr
