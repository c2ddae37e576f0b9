// Conversions between Date/Time values and their text forms.
#include "jet/DateText.h"

#include "jet/AccessText.h"
#include "jet/CivilDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace jet {

std::string DateTimeText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
    double whole = std::trunc(days);
    int64_t millis = std::llround(std::fabs(days - whole) * 86400000.0);
    int64_t day = int64_t(whole);
    if (millis >= 86400000) {  // rounded up to midnight: the next calendar day
        millis -= 86400000;
        day += 1;
    }
    int64_t year = 0;
    unsigned month = 0, dayOfMonth = 0;
    CivilFromDays(day + DaysFromCivil(1899, 12, 30), year, month, dayOfMonth);
    if (year < 1 || year > 9999) return {};
    const int64_t seconds = millis / 1000;
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", int(year), month, dayOfMonth,
                               int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (millis % 1000) std::snprintf(buffer + length, sizeof buffer - size_t(length), ".%03d", int(millis % 1000));
    return buffer;
}

bool ParseDateTimeText(const std::string& text, double* days) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    char tail = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail);
    if (n != 3 && n != 6 && n != 7) return AccessTextToDays(text, days);  // DD.MM.YYYY and the other forms Access reads
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || y < 1) return false;
    // No day beyond its month: 2021-02-30 is no date (not 2021-03-02).
    int64_t backYear = 0;
    unsigned backMonth = 0, backDay = 0;
    CivilFromDays(DaysFromCivil(y, unsigned(mo), unsigned(d)), backYear, backMonth, backDay);
    if (backYear != y || backMonth != unsigned(mo) || backDay != unsigned(d)) return false;
    int64_t date = DaysFromCivil(y, unsigned(mo), unsigned(d)) - DaysFromCivil(1899, 12, 30);
    double time = (h * 3600.0 + mi * 60.0 + s + ms / 1000.0) / 86400.0;
    // Before 1899-12-30 Access stores the day negative and the time positive.
    *days = date >= 0 ? double(date) + time : double(date) - time;
    return true;
}

}  // namespace jet
