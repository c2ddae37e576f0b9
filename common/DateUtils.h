// Conversions between the date-time value TDateTime (days since 30.12.1899 as
// a double; fraction = time of day) and calendar dates and clock times.
// Valid years are 1 to 9999. For values before 30.12.1899 the whole part
// counts days backwards while the fraction is still the time of day, so
// -1.25 is 29.12.1899 06:00. Times are split to whole milliseconds (rounded).
#pragma once

#include "common/SystemTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// True for a calendar date with year 1..9999.
bool IsValidDate(int AYear, int AMonth, int ADay);
// True for hour 0..23, minute 0..59, second 0..59, millisecond 0..999.
bool IsValidTime(int AHour, int AMin, int ASec, int AMSec);

// Encoders: the Try forms give false for invalid parts and leave the result
// untouched; the plain forms raise EConvertError naming the parts.
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate);
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
bool TryEncodeTime(int AHour, int AMin, int ASec, int AMSec, TDateTime& ATime);
TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec);
bool TryEncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec,
                       int AMSec, TDateTime& AValue);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec,
                         int AMSec);

// Decoders: false (and all parts 0) when the value lies outside years
// 1..9999 or is not a finite number.
bool DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay);
bool DecodeTime(TDateTime AValue, int& AHour, int& AMin, int& ASec, int& AMSec);
bool DecodeDateTime(TDateTime AValue, int& AYear, int& AMonth, int& ADay, int& AHour,
                    int& AMin, int& ASec, int& AMSec);

// The date part (time 00:00) and the time part (date 30.12.1899).
TDateTime DateOf(TDateTime AValue);
TDateTime TimeOf(TDateTime AValue);

// Bridges to Qt. Invalid/out-of-range values give an invalid QDate/QDateTime;
// an invalid QDate/QDateTime gives 0. QDateTime values are local wall-clock time.
QDate DateTimeToQDate(TDateTime AValue);
QDateTime DateTimeToQDateTime(TDateTime AValue);
TDateTime QDateToDateTime(const QDate& ADate);
TDateTime QDateTimeToDateTime(const QDateTime& AValue);

// The current local date and time, and today at 00:00.
TDateTime Now();
TDateTime Date();
