// Date/Time values as text and back: the form a date takes in SQL
// ("YYYY-MM-DD HH:MM:SS[.mmm]") and the forms a text may give a date in when
// it is written to a Date/Time column. Owns nothing but the two conversions;
// both refuse days that do not exist.
#pragma once

#include <cstddef>
#include <string>

namespace jet {

// The text form a Date/Time value takes in SQL ("YYYY-MM-DD HH:MM:SS", with
// ".mmm" when there are milliseconds), from days since 30.12.1899. Empty for a
// value that is not finite or lies outside the years 1 to 9999.
std::string DateTimeText(double days);

// Days since 30.12.1899 from "YYYY-MM-DD[ HH:MM:SS[.mmm]]" or another form
// AccessTextToDays reads ("DD.MM.YYYY HH:MM:SS"); false for any other text
// and for days that do not exist.
bool ParseDateTimeText(const std::string& text, double* days);

// A Date/Time Extended value (Access 2019 and later) is stored as text of 42
// bytes: days since 1.1.0001 and the time of day in units of 100 ns, each in
// 19 digits, and the digits of the fraction, joined by ':'
// ("0000000000000737561:0000000495301234567:7"), NUL-padded.
constexpr size_t ExtendedDateTimeSize = 42;

// "YYYY-MM-DD HH:MM:SS.fffffff" from the stored text; empty when the text is
// not in the stored form or names no day of the years 1 to 9999.
std::string ExtendedDateTimeText(const std::string& stored);

// The stored text (without its NUL padding) from "YYYY-MM-DD[ HH:MM:SS[.f]]"
// with up to seven fractional digits, or from a form ParseDateTimeText reads;
// false for any other text and for days that do not exist.
bool ParseExtendedDateTime(const std::string& text, std::string* stored);

}  // namespace jet
