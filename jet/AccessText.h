// Text read as a date or a number the way Access reads it under German
// settings, for comparisons of a text with a date or number column: dates as
// DD.MM.YYYY [HH:MM[:SS[:mmm]]] or YYYY-MM-DD [HH:MM[:SS[.mmm]]], numbers with
// "," or "." before the decimals. Only real dates and times convert.
#pragma once

#include <string_view>

namespace jet {

// The date-time value (days since 30.12.1899, time as the fraction) of a
// text; false when the text is no date in one of the forms above.
bool AccessTextToDays(std::string_view text, double* days);

// The number a text stands for (blanks around it allowed); false when the
// text is no number.
bool AccessTextToNumber(std::string_view text, double* value);

}  // namespace jet
