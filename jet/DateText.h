// Date/Time values as text and back: the form a date takes in SQL
// ("YYYY-MM-DD HH:MM:SS[.mmm]") and the forms a text may give a date in when
// it is written to a Date/Time column. Owns nothing but the two conversions;
// both refuse days that do not exist.
#pragma once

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

}  // namespace jet
