// The regional settings Access expressions format and read text with, taken
// from the process environment as a Linux program does: LC_ALL, then
// LC_NUMERIC (numbers) or LC_TIME (dates), then LANG. Empty, "C" and "POSIX"
// mean US English; a German locale (de_*) gives German names and separators,
// en_GB day-first dates; every other locale reads as US English.
#pragma once

#include <string>

namespace jet::expr {

struct Locale {
    std::string Name;
    char Decimal = '.';
    char Group = ',';
    bool DayFirst = false;  // d/m/y instead of m/d/y when reading dates
    std::string ShortDate, MediumDate, LongDate, LongTime, MediumTime, ShortTime;
    const char* const* Months = nullptr;      // 12 names
    const char* const* ShortMonths = nullptr;  // 12 abbreviations
    const char* const* Days = nullptr;         // 7 names, Sunday first
    const char* const* ShortDays = nullptr;
    std::string Am = "AM", Pm = "PM";
    std::string Currency;  // the Currency named format
    const char* Words[3][2];  // {No, Yes}, {False, True}, {Off, On}
};

// The locale a category reads from the environment now ("LC_NUMERIC" or "LC_TIME").
const Locale& LocaleFor(const char* category);
// US English, whatever the environment says (#date# literals, Val, Str).
const Locale& UsLocale();
inline const Locale& NumberLocale() { return LocaleFor("LC_NUMERIC"); }
inline const Locale& DateLocale() { return LocaleFor("LC_TIME"); }

}  // namespace jet::expr
