// Calendar arithmetic for Access date values: days since 1.1.1970 of a civil
// date and back, in the proleptic Gregorian calendar (valid for negative
// years too). Access itself counts from 30.12.1899; callers subtract
// DaysFromCivil(1899, 12, 30).
#pragma once

#include <cstdint>

namespace jet {

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace jet
