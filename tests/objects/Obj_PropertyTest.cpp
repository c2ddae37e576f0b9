// A single typed property: type tests and the typed value of its stored text.
#include "objects/Obj_Property.h"

#include "common/DateUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Builds every property with the same descriptor "P" and the same name, so only type, decimals,
// text and options vary between cases; the error tests below look for that "P" in the messages.
TKUO_Property Prop(const QString& ATyp, int ADec, const QString& AValue, int AOpt = 0)
{
    // The constructor arguments run descriptor, name, type, value text, decimals, options, which
    // is the order the Assign test checks field by field.
    return TKUO_Property("P", "Eigenschaft", ATyp, AValue, ADec, AOpt);
}

// Type letters are matched exactly, so lowercase "n" and "c" and the empty type pass none of the
// tests. "N" is numeric in both rows, and its decimals decide the kind: 0 gives integer and 2
// gives real. "C" and "M" both count as strings, "D" alone is a date, and "S" and "B" answer false
// to all five tests.
TEST(TKUO_Property, TypeTests)
{
    struct {
        const char* Typ;
        int Dec;
        bool Numeric, Integer, Real, Date, String;
    } const cases[] = {
        {"N", 0, true, true, false, false, false},  {"N", 2, true, false, true, false, false},
        {"C", 0, false, false, false, false, true}, {"M", 0, false, false, false, false, true},
        {"D", 0, false, false, false, true, false}, {"S", 0, false, false, false, false, false},
        {"B", 0, false, false, false, false, false}, {"n", 0, false, false, false, false, false},
        {"c", 0, false, false, false, false, false}, {"", 0, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typ);
        // The text is "1" in every row, so only the type and decimals can change the answers.
        const TKUO_Property p = Prop(c.Typ, c.Dec, "1");
        EXPECT_EQ(p.IsNumeric(), c.Numeric);
        EXPECT_EQ(p.IsInteger(), c.Integer);
        EXPECT_EQ(p.IsReal(), c.Real);
        EXPECT_EQ(p.IsDate(), c.Date);
        EXPECT_EQ(p.IsString(), c.String);
    }
}

// Only empty text counts as no value. "0" has a value, and a single blank has one too, so nothing
// is trimmed before the check. HasValue and IsNULL give opposite answers for the same text.
TEST(TKUO_Property, ValueTests)
{
    EXPECT_TRUE(Prop("N", 0, "").IsNULL());
    EXPECT_FALSE(Prop("N", 0, "").HasValue());
    EXPECT_TRUE(Prop("N", 0, "0").HasValue());
    EXPECT_FALSE(Prop("N", 0, "0").IsNULL());
    EXPECT_TRUE(Prop("C", 0, " ").HasValue());
}

// Bit 0 marks the ident field and bit 1 the name field, each on its own, so 3 sets both. 524288 is
// bit 19 alone and sets neither, which OptBit(19) confirms.
TEST(TKUO_Property, OptionBits)
{
    struct {
        int Opt;
        bool Ident, Name;
    } const cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {524288, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Opt);
        const TKUO_Property p = Prop("N", 0, "", c.Opt);
        EXPECT_EQ(p.IsIdentField(), c.Ident);
        EXPECT_EQ(p.IsNameField(), c.Name);
    }
    EXPECT_TRUE(Prop("N", 0, "", 524288).OptBit(19));
    // Bit number 32 reports false even with -1, where every bit of Opt is set.
    EXPECT_FALSE(Prop("N", 0, "", -1).OptBit(32));
}

// Every field gets a value that differs from a default-constructed property, so any field that
// Assign skipped would fail its check.
TEST(TKUO_Property, AssignCopiesAllSixFields)
{
    const TKUO_Property source("IDENT", "Kennung", "N", "42", 3, 5);
    TKUO_Property p;
    p.Assign(&source);
    EXPECT_EQ(p.Desc, "IDENT");
    EXPECT_EQ(p.Name, "Kennung");
    EXPECT_EQ(p.Typ, "N");
    EXPECT_EQ(p.Value, "42");
    EXPECT_EQ(p.Dec, 3);
    EXPECT_EQ(p.Opt, 5);
}

// Both text types return the stored text unchanged as a QString. Empty text still gives a QString
// variant that is not null, whereas an empty "N" value becomes Int 0.
TEST(TKUO_Property, TextValues)
{
    for (const char* typ : {"C", "M"}) {
        const Variant v = Prop(typ, 0, "abc").ValueVariant();
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), "abc");
        const Variant empty = Prop(typ, 0, "").ValueVariant();
        EXPECT_EQ(empty.typeId(), QMetaType::QString);
        EXPECT_FALSE(empty.isNull());
    }
}

// Decimals 0 give an Int and decimals above 0 give a Double, except that empty text gives Int 0
// even with 2 decimals. For reals, comma and dot both work as the decimal separator ("3,5" and
// "3.5" are both 3.5), surrounding blanks are dropped, and unreadable text such as "abc" quietly
// becomes 0. Integers reach both 32-bit limits.
TEST(TKUO_Property, NumberValues)
{
    struct {
        int Dec;
        const char* Value;
        QMetaType::Type Kind;
        double Expected;
    } const cases[] = {
        {0, "", QMetaType::Int, 0},        {0, "42", QMetaType::Int, 42},      {0, "-7", QMetaType::Int, -7},
        {0, "0", QMetaType::Int, 0},       {0, "2147483647", QMetaType::Int, 2147483647},
        {0, "-2147483648", QMetaType::Int, -2147483648.0},
        {2, "", QMetaType::Int, 0},        {2, "3,5", QMetaType::Double, 3.5}, {2, "3.5", QMetaType::Double, 3.5},
        {2, " 2.25 ", QMetaType::Double, 2.25}, {2, "abc", QMetaType::Double, 0}, {2, "-0.01", QMetaType::Double, -0.01},
    };
    for (const auto& c : cases) {
        // The trace names the decimals and the text, so a failing row identifies itself.
        SCOPED_TRACE(QStringLiteral("Dec %1, \"%2\"").arg(c.Dec).arg(c.Value).toStdString());
        const Variant v = Prop("N", c.Dec, c.Value).ValueVariant();
        EXPECT_EQ(v.typeId(), c.Kind);
        EXPECT_DOUBLE_EQ(v.toDouble(), c.Expected);
    }
}

// Unlike reals, integer text that does not read raises EConvertError. That covers trailing
// letters, a decimal point, one past either 32-bit limit, a bare minus, and a lone blank, even
// though empty text gives 0.
TEST(TKUO_Property, IntegerTextThatIsNoIntegerRaises)
{
    for (const char* text : {"12a", "1.5", "2147483648", "-2147483649", " ", "-"}) {
        SCOPED_TRACE(text);
        try {
            Prop("N", 0, text).ValueVariant();
            // Reached only when ValueVariant returned normally; an exception of any other type
            // leaves the loop and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            // The message must quote the bad text and name the descriptor "P" in double quotes.
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(text))) << e.what();
            EXPECT_TRUE(e.Message().contains("\"P\"")) << e.what();
        }
    }
}

// "D" text is read as day.month.year. An impossible date (31 February), empty or blank text, "0"
// and other words give 0 instead of raising, and the variant is a QDateTime either way.
TEST(TKUO_Property, DateValues)
{
    struct {
        const char* Value;
        TDateTime Expected;
    } const cases[] = {
        {"01.02.2015", EncodeDate(2015, 2, 1)},
        {"31.12.2014", EncodeDate(2014, 12, 31)},
        {"31.02.2015", 0},
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"kein Datum", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const Variant v = Prop("D", 0, c.Value).ValueVariant();
        EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
        EXPECT_DOUBLE_EQ(VariantToDateTime(v), c.Expected);
    }
}

// "S" text is a date with an optional time written hours:minutes:seconds:milliseconds, with the
// milliseconds after a colon. A date alone means midnight, and empty text gives 0.
TEST(TKUO_Property, TimeStampValues)
{
    const Variant full = Prop("S", 0, "01.02.2015 13:05:09:007").ValueVariant();
    EXPECT_EQ(full.toDateTime(), QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9, 7)));
    const Variant day = Prop("S", 0, "01.02.2015").ValueVariant();
    EXPECT_EQ(day.toDateTime(), QDateTime(QDate(2015, 2, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(VariantToDateTime(Prop("S", 0, "").ValueVariant()), 0.0);
    // Unlike "D", an impossible date or hour here raises EConvertError instead of giving 0.
    EXPECT_THROW(Prop("S", 0, "31.02.2015 10:00:00:000").ValueVariant(), EConvertError);
    EXPECT_THROW(Prop("S", 0, "01.02.2015 25:00:00:000").ValueVariant(), EConvertError);
}

// Only lowercase "true" reads as true. "True", "TRUE", "1" and empty text all read as false, and
// the variant is Bool every time.
TEST(TKUO_Property, BooleanValues)
{
    struct {
        const char* Value;
        bool Expected;
    } const cases[] = {{"true", true}, {"false", false}, {"True", false}, {"TRUE", false}, {"", false}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const Variant v = Prop("B", 0, c.Value).ValueVariant();
        EXPECT_EQ(v.typeId(), QMetaType::Bool);
        EXPECT_EQ(v.toBool(), c.Expected);
    }
}

// An unknown type, including the lowercase form of a known one, yields an invalid variant instead
// of raising.
TEST(TKUO_Property, UnknownTypeHasNoTypedValue)
{
    EXPECT_FALSE(Prop("X", 0, "abc").ValueVariant().isValid());
    EXPECT_FALSE(Prop("n", 0, "12").ValueVariant().isValid());
}

// VariantToDateTime reads a QDate and a plain number. It also reads text as day.month.year, as an
// ISO date, as a day number, or as an ISO date and time joined by a blank or "T". The fraction is
// the time of day, so 12:00 adds 0.5 and 06:00 adds 0.25.
TEST(VariantToDateTime, ReadsTheKindsOfValues)
{
    const TDateTime day = EncodeDate(2015, 2, 1);
    bool ok = false;
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QDate(2015, 2, 1)), &ok), day);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(day + 0.5)), day + 0.5);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("01.02.2015"))), day);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("2015-02-01"))), day);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("42036"))), 42036.0);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("2015-02-01 12:00:00"))), day + 0.5);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("2015-02-01T06:00:00.000"))), day + 0.25);
    // An empty variant or blank text gives 0 with ok set to false. Text that is no date, or an
    // impossible date, raises EVariantError, unlike "D" property values.
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(), &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(VariantToDateTime(Variant(QStringLiteral("  ")), &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_THROW(VariantToDateTime(Variant(QStringLiteral("gestern"))), EVariantError);
    EXPECT_THROW(VariantToDateTime(Variant(QStringLiteral("31.02.2015"))), EVariantError);
    // Writing a value with DateTimeToVariant and reading it back keeps the time fraction.
    EXPECT_DOUBLE_EQ(VariantToDateTime(DateTimeToVariant(day + 0.25)), day + 0.25);
}

}  // namespace
