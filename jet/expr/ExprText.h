// Numbers and dates as text and back, as Access's functions write and read
// them: CStr/CDbl/CDate in the current locale, Str/Val with the period
// always, and Format with its named formats and patterns.
#pragma once

#include "jet/expr/ExprLocale.h"
#include "jet/expr/ExprValue.h"

#include <cstdint>
#include <string>

namespace jet::expr {

// The parts of a date serial (days since 30.12.1899; before it the day counts
// negative and the time still forward).
struct DateParts {
    int64_t Year = 1899;
    int Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
    int64_t DayNumber = 0;  // the serial's whole day
};
DateParts PartsOf(double serial);
// The day number of a civil date; months and days out of range roll over as DateSerial does.
int64_t DayNumber(int64_t year, int64_t month, int64_t day);
// A serial from a day number and seconds into the day.
double Serial(int64_t dayNumber, double seconds);
// Weekday 1..7 counted from first (1 = Sunday).
int WeekdayOf(int64_t dayNumber, int first);

// x rounded to digits places: halves to even (Round) or away from zero
// (Format); a product that misses a half by binary error counts as the half.
double RoundDigits(double x, int digits, bool halvesAway);

// The partner of a letter in the other case (Latin, Greek and Cyrillic
// blocks; others unchanged), and whole texts in upper or lower case.
char32_t UpperLetter(char32_t c);
char32_t LowerLetter(char32_t c);
std::string UpperText(const std::string& utf8);
std::string LowerText(const std::string& utf8);

// A number as CStr writes it (up to 15 significant digits, E+nn beyond).
std::string NumberText(double value, char decimal);
// A number read as CDbl reads text: blanks, sign, group separators, the
// decimal separator of the locale, an exponent, &H / &O. False if it is none.
bool ReadNumber(const std::string& text, const Locale& locale, double& result);
// Val: the leading number of a text (period as decimal point, blanks ignored,
// &H and &O prefixes), 0 when there is none.
double ReadVal(const std::string& text);

// A date as CStr writes it (General Date: the date, the time unless midnight).
std::string DateText(double serial, const Locale& locale);
// A date read as CDate reads text in the locale: numbers in the locale's
// order or ISO order, month names, a time with optional AM/PM.
bool ReadDate(const std::string& text, const Locale& locale, double& serial);

// Format(value, format, firstDayOfWeek, firstWeekOfYear).
std::string FormatValue(const Value& value, const std::string& format, int firstDay = 1, int firstWeek = 1);

}  // namespace jet::expr
