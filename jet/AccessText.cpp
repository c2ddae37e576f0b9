// Date and number texts read as Access reads them under German settings.
#include "jet/AccessText.h"

#include "jet/CivilDate.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace jet {

namespace {

// Only blanks and tabs are stripped from the ends; a newline or other whitespace stays, and the
// parse then fails.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads 1 to maxDigits digits at pos; false when there is none.
bool Digits(std::string_view text, size_t& pos, size_t maxDigits, int& value) {
    size_t start = pos;
    value = 0;
    // Stops after maxDigits, so "12345" with a maximum of 4 reads 1234 and leaves pos on the 5;
    // callers check what follows.
    while (pos < text.size() && pos - start < maxDigits && std::isdigit(static_cast<unsigned char>(text[pos])))
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool ValidDate(int year, int month, int day) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years below 100 are refused, so a two-digit year never converts.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // 1900 is not a leap year (divisible by 100, not by 400); 2000 is.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

bool AccessTextToDays(std::string_view text, double* days) {
    text = Trim(text);
    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    int first = 0;
    // The first run of digits decides the form: a '-' after it means year first, anything else
    // means day first.
    if (!Digits(text, pos, 4, first)) return false;
    if (pos < text.size() && text[pos] == '-') {  // YYYY-MM-DD
        year = first;
        // pos != 4 refuses a year of fewer than four digits ("24-01-05"); month and day take one
        // or two digits, so "2024-1-5" reads.
        if (pos != 4 || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) || !Expect(text, pos, '-') ||
            !Digits(text, pos, 2, day))
            return false;
    } else {  // DD.MM.YYYY
        day = first;
        size_t yearStart = 0;
        // pos > 2 refuses a day of three or more digits, such as "123.01.2024".
        if (pos > 2 || !Expect(text, pos, '.') || !Digits(text, pos, 2, month) || !Expect(text, pos, '.'))
            return false;
        yearStart = pos;
        // The year must have exactly four digits, so "1.1.24" fails.
        if (!Digits(text, pos, 4, year) || pos - yearStart != 4) return false;
    }
    if (!ValidDate(year, month, day)) return false;
    int hour = 0, minute = 0, second = 0, millis = 0;
    if (pos < text.size()) {
        // Date and time are separated by one blank or a 'T'; further blanks after that are
        // skipped.
        if (!Expect(text, pos, ' ')) {
            if (!Expect(text, pos, 'T')) return false;
        }
        while (pos < text.size() && text[pos] == ' ') ++pos;
        // Hour and minute are required; seconds and milliseconds are optional.
        if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute)) return false;
        if (pos < text.size()) {
            if (!Expect(text, pos, ':') || !Digits(text, pos, 2, second)) return false;
            if (pos < text.size()) {
                // Milliseconds: ".mmm", or ":mmm" as the stored time-stamp form writes them.
                if (text[pos] != '.' && text[pos] != ':') return false;
                ++pos;
                size_t start = pos;
                // Exactly three digits, so ".5" or ".50" are refused.
                if (!Digits(text, pos, 3, millis) || pos - start != 3) return false;
            }
        }
        // Range checks come after parsing, so "24:00" and "12:60" fail.
        if (pos != text.size() || hour > 23 || minute > 59 || second > 59) return false;
    }
    // 31.12.1899 gives 1 and 30.12.1899 gives 0.
    const int64_t date = DaysFromCivil(year, unsigned(month), unsigned(day)) - DaysFromCivil(1899, 12, 30);
    const double time = (hour * 3600.0 + minute * 60.0 + second + millis / 1000.0) / 86400.0;
    // Before 30.12.1899 Access stores the day negative and the time positive.
    *days = date >= 0 ? double(date) + time : double(date) - time;
    return true;
}

bool AccessTextToNumber(std::string_view text, double* value) {
    text = Trim(text);
    if (text.empty()) return false;
    // A copy lets commas be rewritten to dots.
    std::string plain(text);
    size_t separators = 0;
    for (char& c : plain) {
        if (c == ',') c = '.';
        // Counting happens after the rewrite, so "1,5" and "1.5" both read 1.5, while "1.234,5"
        // has two separators and is refused.
        if (c == '.') ++separators;
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    if (separators > 1) return false;
    // from_chars reads "." whatever the process locale says; it takes no "+".
    const char* begin = plain.c_str() + (plain[0] == '+' ? 1 : 0);
    const char* end = plain.c_str() + plain.size();
    auto [stop, error] = std::from_chars(begin, end, *value);
    // stop == end refuses text that from_chars reads only in part, such as "1-2" or "1e".
    return error == std::errc() && stop == end;
}

}  // namespace jet
