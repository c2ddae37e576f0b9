// Regional settings from the environment (see ExprLocale.h).
#include "jet/expr/ExprLocale.h"

#include <cstdlib>
#include <cstring>

namespace jet::expr {

namespace {

// Each array lists names in calendar order, January or Sunday first, as Locale's Months and Days
// fields require; they are static, so the pointers a Locale stores stay valid for the whole
// process.
const char* const UsMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
const char* const UsShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const UsDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const UsShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const DeMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const DeShortMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                     "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char* const DeDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
const char* const DeShortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Fields left unset keep Locale's defaults: '.' decimal, ',' group, month-first dates and
// "AM"/"PM".
Locale MakeUs()
{
    Locale l;
    l.Name = "en_US";
    l.ShortDate = "m/d/yyyy";
    l.MediumDate = "dd-mmm-yy";
    l.LongDate = "dddd, mmmm d, yyyy";
    l.LongTime = "h:nn:ss AM/PM";
    l.MediumTime = "hh:nn AM/PM";
    l.ShortTime = "hh:nn";
    l.Months = UsMonths;
    l.ShortMonths = UsShortMonths;
    l.Days = UsDays;
    l.ShortDays = UsShortDays;
    l.Currency = "$#,##0.00;($#,##0.00)";
    // Words is a fixed 3x2 array of pointers, so memcpy copies pointers to string literals, which
    // live for the whole program.
    const char* words[3][2] = {{"No", "Yes"}, {"False", "True"}, {"Off", "On"}};
    std::memcpy(l.Words, words, sizeof words);
    return l;
}

Locale MakeGb()
{
    // Starts from US and overrides only the fields below, so month and day names, MediumDate,
    // ShortTime, the separators and the Yes/No words stay US.
    Locale l = MakeUs();
    l.Name = "en_GB";
    l.DayFirst = true;
    l.ShortDate = "dd/mm/yyyy";
    l.LongDate = "dd mmmm yyyy";
    l.LongTime = "hh:nn:ss";
    l.MediumTime = "hh:nn AM/PM";
    l.Currency = "£#,##0.00;-£#,##0.00";
    return l;
}

Locale MakeDe()
{
    // Built from scratch rather than from US, so every field that differs from the defaults is set
    // here.
    Locale l;
    l.Name = "de_DE";
    l.Decimal = ',';
    l.Group = '.';
    l.DayFirst = true;
    l.ShortDate = "dd.mm.yyyy";
    l.MediumDate = "dd. mmm. yy";
    l.LongDate = "dddd, d. mmmm yyyy";
    l.LongTime = "hh:nn:ss";
    l.MediumTime = "hh:nn";
    l.ShortTime = "hh:nn";
    l.Months = DeMonths;
    l.ShortMonths = DeShortMonths;
    l.Days = DeDays;
    l.ShortDays = DeShortDays;
    l.Currency = "#,##0.00 €;-#,##0.00 €";
    const char* words[3][2] = {{"Nein", "Ja"}, {"Falsch", "Wahr"}, {"Aus", "Ein"}};
    std::memcpy(l.Words, words, sizeof words);
    return l;
}

}  // namespace

const Locale& UsLocale()
{
    // Built once, on the first call.
    static const Locale us = MakeUs();
    return us;
}

const Locale& LocaleFor(const char* category)
{
    // The three locales are built once, but the environment is read on every call, so changing a
    // variable takes effect on the next call.
    static const Locale gb = MakeGb(), de = MakeDe();
    const Locale& us = UsLocale();
    const char* name = nullptr;
    // The first variable that is set and non-empty wins; an empty one is skipped like an unset
    // one, so LC_ALL="" with LC_TIME="de_DE.UTF-8" gives German dates.
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        name = std::getenv(variable);
        if (name && *name)
            break;
        name = nullptr;
    }
    if (!name)
        return us;
    // Accepts "de", "de_AT" and "de.UTF-8" but not "den" or "deu".
    if (std::strncmp(name, "de", 2) == 0 && (name[2] == 0 || name[2] == '_' || name[2] == '.'))
        return de;
    // A prefix test, so "en_GB.UTF-8" also gives the British locale.
    if (std::strncmp(name, "en_GB", 5) == 0)
        return gb;
    // Anything else, including "C", "POSIX" and "fr_FR", reads as US English.
    return us;
}

}  // namespace jet::expr
