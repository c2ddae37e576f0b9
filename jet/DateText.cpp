// Conversions between Date/Time values and their text forms.
#include "jet/DateText.h"

#include "jet/AccessText.h"
#include "jet/CivilDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace jet {

std::string DateTimeText(double days) {
    // Both guards fail the year check below anyway, since 3.0e6 days is more than 8000 years
    // either side of 1899. They keep the int64 conversion and CivilFromDays in range.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
    double whole = std::trunc(days);
    // The fraction is taken as an absolute value because days before 1899-12-30 hold a negative
    // day and a positive time. For example, -1.25 gives whole -1 and millis 21600000, which is
    // 1899-12-29 06:00:00.
    int64_t millis = std::llround(std::fabs(days - whole) * 86400000.0);
    int64_t day = int64_t(whole);
    if (millis >= 86400000) {  // rounded up to midnight: the next calendar day
        millis -= 86400000;
        day += 1;
    }
    int64_t year = 0;
    unsigned month = 0, dayOfMonth = 0;
    // Days are shifted from the 1899-12-30 epoch to the epoch DaysFromCivil counts from.
    CivilFromDays(day + DaysFromCivil(1899, 12, 30), year, month, dayOfMonth);
    if (year < 1 || year > 9999) return {};
    const int64_t seconds = millis / 1000;
    char buffer[40];
    // For example, 0.5 gives "1899-12-30 12:00:00". Milliseconds are appended only when they are
    // not zero.
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", int(year), month, dayOfMonth,
                               int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (millis % 1000) std::snprintf(buffer + length, sizeof buffer - size_t(length), ".%03d", int(millis % 1000));
    return buffer;
}

bool ParseDateTimeText(const std::string& text, double* days) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    char tail = 0;
    // sscanf returns 3 for a date alone, 6 with a time and 7 with milliseconds. A character after
    // the milliseconds makes 8, which goes to the fallback forms.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail);
    if (n != 3 && n != 6 && n != 7) return AccessTextToDays(text, days);  // DD.MM.YYYY and the other forms Access reads
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || y < 1) return false;
    // No day beyond its month: 2021-02-30 is no date (not 2021-03-02).
    int64_t backYear = 0;
    unsigned backMonth = 0, backDay = 0;
    // This is a round trip through the calendar: an impossible day comes back as a different date
    // and is refused.
    CivilFromDays(DaysFromCivil(y, unsigned(mo), unsigned(d)), backYear, backMonth, backDay);
    if (backYear != y || backMonth != unsigned(mo) || backDay != unsigned(d)) return false;
    int64_t date = DaysFromCivil(y, unsigned(mo), unsigned(d)) - DaysFromCivil(1899, 12, 30);
    double time = (h * 3600.0 + mi * 60.0 + s + ms / 1000.0) / 86400.0;
    // Before 1899-12-30 Access stores the day negative and the time positive.
    *days = date >= 0 ? double(date) + time : double(date) - time;
    return true;
}

namespace {

constexpr int64_t TicksPerDay = 864000000000;  // units of 100 ns

// The days and ticks are printed zero-padded to 19 digits, with a fixed 7 as the fraction digit
// count. That makes 41 characters, without the NUL padding.
std::string StoredExtended(int64_t days, int64_t ticks) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%019lld:%019lld:7", static_cast<long long>(days),
                  static_cast<long long>(ticks));
    return buffer;
}

}  // namespace

std::string ExtendedDateTimeText(const std::string& stored) {
    // Only the shape is checked: colons at 19 and 39, digits at 0 to 38. The character after the
    // second colon is not read.
    if (stored.size() < 41 || stored[19] != ':' || stored[39] != ':') return {};
    int64_t days = 0, ticks = 0;
    for (size_t i = 0; i < 39; ++i) {
        if (i == 19) continue;
        if (stored[i] < '0' || stored[i] > '9') return {};
        // Digits before position 19 build days, and those after it build ticks.
        int64_t& part = i < 19 ? days : ticks;
        part = part * 10 + (stored[i] - '0');
    }
    if (ticks >= TicksPerDay || days > 3652058) return {};  // 9999-12-31 at most
    int64_t year = 0;
    unsigned month = 0, day = 0;
    // Stored days count from 1.1.0001.
    CivilFromDays(days + DaysFromCivil(1, 1, 1), year, month, day);
    // There are 10^7 ticks per second. For example, ticks 495301234567 give 49530 s, which is
    // 13:45:30, with fraction 1234567.
    const int64_t seconds = ticks / 10000000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d.%07d", int(year), month, day,
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60), int(ticks % 10000000));
    return buffer;
}

bool ParseExtendedDateTime(const std::string& text, std::string* stored) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // used is overwritten by the later %n when the time matched. It then marks the end of the date
    // or of the time, whichever was read last. %n does not add to n.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n %2d:%2d:%2d%n", &y, &mo, &d, &used, &h, &mi, &s, &used);
    int64_t fraction = 0;
    // Fraction digits are padded on the right to seven, so ".5" becomes 5000000. An eighth digit
    // is not consumed, so used misses the end of the text and the fallback is taken.
    if (n == 6 && text[size_t(used)] == '.') {
        size_t i = size_t(used) + 1, digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 7; ++i, ++digits)
            fraction = fraction * 10 + (text[i] - '0');
        if (digits == 0) return false;
        for (; digits < 7; ++digits) fraction *= 10;
        used = int(i);
    }
    // The fallback reparses through ParseDateTimeText and its canonical text. plain != text stops
    // the recursion from retrying the same text.
    if ((n != 3 && n != 6) || size_t(used) != text.size()) {
        // Another form a Date/Time column takes, to the millisecond.
        double days = 0;
        if (!ParseDateTimeText(text, &days)) return false;
        const std::string plain = DateTimeText(days);
        return !plain.empty() && plain != text && ParseExtendedDateTime(plain, stored);
    }
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || y < 1) return false;
    int64_t backYear = 0;
    unsigned backMonth = 0, backDay = 0;
    const int64_t civil = DaysFromCivil(y, unsigned(mo), unsigned(d));
    CivilFromDays(civil, backYear, backMonth, backDay);
    if (backYear != y || backMonth != unsigned(mo) || backDay != unsigned(d)) return false;
    *stored = StoredExtended(civil - DaysFromCivil(1, 1, 1), (h * 3600 + mi * 60 + s) * int64_t(10000000) + fraction);
    return true;
}

}  // namespace jet
