/*
 * Converts between TDateTime serials and calendar parts through Qt's Julian day numbers. Encoding
 * turns a QDate into its Julian day, subtracts the Julian day of the zero date, then adds the time
 * as a fraction of a day. Decoding splits a value into a whole day and rounded milliseconds in
 * SplitValue, then maps the day back through QDate::fromJulianDay. The Try encoders validate and
 * the plain ones raise EConvertError when they fail, while the Qt bridges return an invalid
 * QDate/QDateTime or 0 instead. Now and Date read the local clock through those bridges.
 */
#include "common/DateUtils.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// Subtracting this from a Julian day gives the serial, e.g. 01.01.1900 is Julian 2415021, which
// gives serial 2.
constexpr qint64 DateDeltaJulian = 2415019;  // Julian day of 30.12.1899
// Serial numbers of 01.01.0001 and 31.12.9999.
constexpr double MinSerial = -693593.0;
// MinSerial is inclusive, MaxSerial exclusive; SplitValue applies both to the whole day after
// rounding.
constexpr double MaxSerial = 2958466.0;  // exclusive: start of 01.01.10000

// Splits AValue into a day serial and the milliseconds of the day.
bool SplitValue(TDateTime AValue, qint64& ADay, qint64& AMSecs)
{
    // NaN and infinity are rejected before any integer cast. The lower bound is MinSerial - 1
    // because truncation goes toward zero, so -693593.5 still gives day -693593 (01.01.0001,
    // 12:00).
    if (!std::isfinite(AValue) || AValue <= MinSerial - 1.0 || AValue >= MaxSerial)
        return false;
    // trunc and fabs read -1.25 as day -1 with fraction 0.25, i.e. 06:00, the backward-days rule
    // of the header.
    const double whole = std::trunc(AValue);
    qint64 day = static_cast<qint64>(whole);
    // For example, a fraction of 0.5 gives 43200000 ms, which is 12:00:00.000.
    qint64 ms = std::llround(std::fabs(AValue - whole) * static_cast<double>(MSecsPerDay));
    // For example, 1.99999999999 rounds to 86400000 ms, so it becomes day 2 at 00:00:00.000 rather
    // than an hour of 24.
    if (ms >= MSecsPerDay) {  // rounding reached the next midnight
        ms -= MSecsPerDay;
        ++day;
    }
    // The carry can push the day onto MaxSerial, so the range is checked again after it.
    if (day < static_cast<qint64>(MinSerial) || day >= static_cast<qint64>(MaxSerial))
        return false;
    ADay = day;
    AMSecs = ms;
    return true;
}

QString PartsText(int y, int m, int d)
{
    // Parts are not zero-padded, so an error reads e.g. "2023-2-30".
    return QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
}

}  // namespace

bool IsValidDate(int AYear, int AMonth, int ADay)
{
    // QDate also accepts years outside 1..9999, so the year bound is checked here to match what
    // the decoders accept.
    return AYear >= 1 && AYear <= 9999 && QDate::isValid(AYear, AMonth, ADay);
}

bool IsValidTime(int AHour, int AMin, int ASec, int AMSec)
{
    return AHour >= 0 && AHour < 24 && AMin >= 0 && AMin < 60 && ASec >= 0 && ASec < 60
           && AMSec >= 0 && AMSec < 1000;
}

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate)
{
    if (!IsValidDate(AYear, AMonth, ADay))
        return false;
    ADate = static_cast<double>(QDate(AYear, AMonth, ADay).toJulianDay() - DateDeltaJulian);
    return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    TDateTime result = 0;
    if (!TryEncodeDate(AYear, AMonth, ADay, result))
        throw EConvertError(QStringLiteral("Invalid date (year-month-day %1)")
                                .arg(PartsText(AYear, AMonth, ADay)));
    return result;
}

bool TryEncodeTime(int AHour, int AMin, int ASec, int AMSec, TDateTime& ATime)
{
    if (!IsValidTime(AHour, AMin, ASec, AMSec))
        return false;
    // For example, 06:00:00.000 is 21600000 ms, which divided by 86400000 gives 0.25.
    const qint64 ms = ((static_cast<qint64>(AHour) * 60 + AMin) * 60 + ASec) * 1000 + AMSec;
    ATime = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(AHour, AMin, ASec, AMSec, result))
        throw EConvertError(QStringLiteral("Invalid time (%1:%2:%3.%4)")
                                .arg(AHour).arg(AMin).arg(ASec).arg(AMSec));
    return result;
}

bool TryEncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec,
                       int AMSec, TDateTime& AValue)
{
    TDateTime date = 0;
    TDateTime time = 0;
    // Both parts must be valid. For dates before the zero date the time is subtracted, so
    // 29.12.1899 06:00 gives -1 - 0.25 = -1.25, which SplitValue decodes back through trunc and
    // fabs.
    if (!TryEncodeDate(AYear, AMonth, ADay, date) || !TryEncodeTime(AHour, AMin, ASec, AMSec, time))
        return false;
    // Before 30.12.1899 the fraction still counts forward within the day.
    AValue = date < 0 ? date - time : date + time;
    return true;
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec,
                         int AMSec)
{
    TDateTime result = 0;
    if (!TryEncodeDateTime(AYear, AMonth, ADay, AHour, AMin, ASec, AMSec, result))
        throw EConvertError(QStringLiteral("Invalid date or time (year-month-day %1, %2:%3:%4.%5)")
                                .arg(PartsText(AYear, AMonth, ADay))
                                .arg(AHour).arg(AMin).arg(ASec).arg(AMSec));
    return result;
}

bool DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay)
{
    int h = 0, n = 0, s = 0, ms = 0;
    return DecodeDateTime(AValue, AYear, AMonth, ADay, h, n, s, ms);
}

bool DecodeTime(TDateTime AValue, int& AHour, int& AMin, int& ASec, int& AMSec)
{
    int y = 0, m = 0, d = 0;
    return DecodeDateTime(AValue, y, m, d, AHour, AMin, ASec, AMSec);
}

bool DecodeDateTime(TDateTime AValue, int& AYear, int& AMonth, int& ADay, int& AHour,
                    int& AMin, int& ASec, int& AMSec)
{
    // Parts are zeroed first, so every failing return leaves them all 0.
    AYear = AMonth = ADay = AHour = AMin = ASec = AMSec = 0;
    qint64 day = 0;
    qint64 ms = 0;
    if (!SplitValue(AValue, day, ms))
        return false;
    const QDate date = QDate::fromJulianDay(day + DateDeltaJulian);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    AYear = date.year();
    AMonth = date.month();
    ADay = date.day();
    // For example, 45296789 ms splits into 789 ms, then 45296 s gives 56 s, then 754 min gives 34
    // min and 12 h.
    AMSec = static_cast<int>(ms % 1000);
    ms /= 1000;
    ASec = static_cast<int>(ms % 60);
    ms /= 60;
    AMin = static_cast<int>(ms % 60);
    AHour = static_cast<int>(ms / 60);
    return true;
}

TDateTime DateOf(TDateTime AValue)
{
    // Truncation goes toward zero, so -1.25 gives -1 (29.12.1899) and not -2.
    return std::trunc(AValue);
}

TDateTime TimeOf(TDateTime AValue)
{
    // fabs keeps the time positive for negative values: -1.25 gives 0.25.
    return std::fabs(AValue - std::trunc(AValue));
}

QDate DateTimeToQDate(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(AValue, y, m, d))
        return QDate();
    return QDate(y, m, d);
}

QDateTime DateTimeToQDateTime(TDateTime AValue)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    if (!DecodeDateTime(AValue, y, m, d, h, n, s, ms))
        return QDateTime();
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

TDateTime QDateToDateTime(const QDate& ADate)
{
    TDateTime result = 0;
    // An invalid date returns 0, the same value as a valid 30.12.1899.
    if (!ADate.isValid() || !TryEncodeDate(ADate.year(), ADate.month(), ADate.day(), result))
        return 0;
    return result;
}

TDateTime QDateTimeToDateTime(const QDateTime& AValue)
{
    if (!AValue.isValid())
        return 0;
    const QDate d = AValue.date();
    const QTime t = AValue.time();
    TDateTime result = 0;
    // The QDateTime's local date and clock time are taken as they are, with no time zone
    // conversion; years outside 1..9999 also give 0.
    if (!TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                           t.msec(), result))
        return 0;
    return result;
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return QDateToDateTime(QDate::currentDate());
}
