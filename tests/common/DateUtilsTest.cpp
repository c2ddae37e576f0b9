/*
 * Checks the date helpers that hold a moment as a double: the whole part counts days from 30
 * December 1899 and the fraction is the time of day. The tests encode calendar parts, and reject
 * invalid parts both through the Try form, which leaves its output alone, and through the throwing
 * forms. They decode values back, including days before 1899 and the ends of years 1 to 9999,
 * refuse values outside that range, and convert to and from Qt date types.
 */
#include "common/DateUtils.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DateUtils, EncodeDateCountsDaysFrom30December1899)
{
    // Each case gives calendar parts and the day count expected for them; year 1 day 1 at -693593
    // and 31.12.9999 at 2958465 are the two ends that the decoding tests treat as the limits.
    struct Case { int y, m, d; double expected; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1899, 12, 29, -1}, {1900, 1, 1, 2},
        {2015, 2, 1, 42036}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateUtils, InvalidPartsRaiseOrGiveFalse)
{
    struct Case { int y, m, d, h, n, s, ms; };
    const Case cases[] = {
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2015, 2, 29, 0, 0, 0, 0},
        {2015, 13, 1, 0, 0, 0, 0}, {2015, 0, 1, 0, 0, 0, 0},  {2015, 1, 0, 0, 0, 0, 0},
        {2015, 1, 1, 24, 0, 0, 0}, {2015, 1, 1, 0, 60, 0, 0}, {2015, 1, 1, 0, 0, 60, 0},
        {2015, 1, 1, 0, 0, 0, 1000}, {2015, 1, 1, -1, 0, 0, 0}, {-5, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // v starts at 123 so the test can see that a failing TryEncodeDateTime does not write its
        // output.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_DOUBLE_EQ(v, 123);  // untouched
        EXPECT_THROW(EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms), EConvertError);
    }
    // The date-only and time-only encoders throw as well: February 2015 has 28 days, and hour 25
    // is past 23.
    EXPECT_THROW(EncodeDate(2015, 2, 30), EConvertError);
    EXPECT_THROW(EncodeTime(25, 0, 0, 0), EConvertError);
}

TEST(DateUtils, TimeOfDayAndDaysBefore1899)
{
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // For a negative value the fraction still counts forward from that day's midnight, so -1.25 is
    // 29 December at 06:00 and not 30 December minus six hours.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);  // time counts forward
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 18, 0, 0, 0), 2.75);

    struct Case { double value; int y, m, d, h, n, s, ms; };
    const Case cases[] = {
        {0, 1899, 12, 30, 0, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {2.75, 1900, 1, 1, 18, 0, 0, 0},
        {42036 + (13 * 3600000.0 + 4 * 60000 + 5 * 1000 + 7) / 86400000.0, 2015, 2, 1, 13, 4, 5, 7},
        {1.9999999999, 1899, 12, 31 + 1, 0, 0, 0, 0},  // rounds up to the next midnight (1.1.1900)
        {-693593, 1, 1, 1, 0, 0, 0, 0},
        {2958465.5, 9999, 12, 31, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int y, m, d, h, n, s, ms;
        ASSERT_TRUE(DecodeDateTime(c.value, y, m, d, h, n, s, ms)) << c.value;
        // The 1.9999999999 case names day 32 of December; building the expected date by adding
        // days to the first of the month turns that into 1 January 1900 without forming an invalid
        // QDate.
        const QDate expected = QDate(c.y, c.m, 1).addDays(c.d - 1);
        EXPECT_EQ(QDate(y, m, d), expected) << c.value;
        EXPECT_EQ(h, c.h) << c.value;
        EXPECT_EQ(n, c.n) << c.value;
        EXPECT_EQ(s, c.s) << c.value;
        EXPECT_EQ(ms, c.ms) << c.value;
    }
}

TEST(DateUtils, ValuesOutsideTheCalendarDoNotDecode)
{
    // -693594 is one day before year 1 and 2958466 one day after 31.12.9999; NaN and both
    // infinities must fail too.
    const double bad[] = {-693594, -1e9, 2958466, 1e300, std::nan(""), INFINITY, -INFINITY};
    for (double v : bad) {
        int y = 9, m = 9, d = 9;
        EXPECT_FALSE(DecodeDate(v, y, m, d)) << v;
        // The outputs start at 9, and the test expects a failed DecodeDate to leave them summing
        // to 0.
        EXPECT_EQ(y + m + d, 0) << v;
        EXPECT_FALSE(DateTimeToQDateTime(v).isValid()) << v;
    }
}

TEST(DateUtils, QtBridges)
{
    const TDateTime v = EncodeDateTime(2015, 2, 1, 13, 4, 5, 7);
    EXPECT_EQ(DateTimeToQDate(v), QDate(2015, 2, 1));
    EXPECT_EQ(DateTimeToQDateTime(v), QDateTime(QDate(2015, 2, 1), QTime(13, 4, 5, 7)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(2015, 2, 1), QTime(13, 4, 5, 7))), v);
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate(2015, 2, 1)), 42036);
    // An invalid QDate or QDateTime maps to 0, the value of 30 December 1899.
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate()), 0);
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime()), 0);
    EXPECT_DOUBLE_EQ(DateOf(v), 42036);
    EXPECT_NEAR(TimeOf(v), v - 42036, 1e-12);
    // DateOf(-1.25) gives the day -1 and TimeOf gives the positive time 0.25 within it, matching
    // the encoding tested above.
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_DOUBLE_EQ(Date(), DateOf(Date()));
    // Now is checked only against a fixed lower bound, because the clock value differs on every
    // run.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
