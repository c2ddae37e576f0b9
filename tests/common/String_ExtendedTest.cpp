/*
 * Tests the text helpers: padding, cutting at characters or sub-texts, brackets, quoting, field
 * and list splitting, wildcard matching, line wrapping, GUID text, fixed-format number and date
 * text in both directions, and bit tests. Routines meant to be independent of the locale run under
 * both C and German through PinnedLocales and LocaleGuard. The conversion tests set lenient forms
 * that give 0 against raising forms that throw EConvertError, and Try forms that leave their
 * output unchanged on failure.
 */
#include "common/DateUtils.h"
#include "common/StringList.h"
#include "common/StringList_Extended.h"
#include "common/String_Extended.h"
#include "LocaleGuard.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Quotes a text for failure messages with CR and LF shown as escapes, so cases that differ only in
// line breaks stay readable.
std::string Show(const QString& s)
{
    QString r = s;
    r.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    return ("\"" + r + "\"").toStdString();
}

// The locales every locale-independent routine is checked under.
std::vector<QLocale> PinnedLocales()
{
    return {LocaleGuard::C(), LocaleGuard::German()};
}

}  // namespace

// ------------------------------------------------------ cutting and padding

TEST(StringExtended, PadText)
{
    // left chooses padding at the front; a text already as long as len or longer, or a negative
    // len, comes back unchanged.
    struct Case { QString text; QChar ch; int len; bool left; QString expected; };
    const Case cases[] = {
        {"7", '0', 3, true, "007"},
        {"12345", '0', 3, true, "12345"},
        {"ab", '.', 4, false, "ab.."},
        {"", ' ', 2, true, "  "},
        {"abc", '0', 3, true, "abc"},
        {"abc", '0', -1, false, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadText(c.text, c.ch, c.len, c.left), c.expected) << Show(c.text);
}

TEST(StringExtended, IntToTextZero)
{
    struct Case { int value; int width; QString expected; };
    // The width counts the minus sign, and zeros go in front of it, so -5 at width 3 gives 0-5;
    // the smallest int is printed in full.
    const Case cases[] = {
        {5, 3, "005"}, {-5, 3, "0-5"}, {42, 1, "42"}, {0, 0, "0"}, {123, 3, "123"},
        {-2147483647 - 1, 2, "-2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToTextZero(c.value, c.width), c.expected) << c.value << " width " << c.width;
}

TEST(StringExtended, TextBeforeAndAfterChar)
{
    // TextBeforeChar trims the part before the first occurrence of the character and gives an
    // empty text when the character is missing.
    EXPECT_EQ(TextBeforeChar("Name = Wert", '='), "Name");
    EXPECT_EQ(TextBeforeChar("abc", 'x'), "");
    EXPECT_EQ(TextBeforeChar("=abc", '='), "");
    EXPECT_EQ(TextBeforeChar("a\t\x01=b=c", '='), "a");  // control characters are blanks
    // The third argument trims the result: with true the trailing blank goes, with false the
    // blanks stay; the cut is always at the first occurrence.
    EXPECT_EQ(TextAfterChar("a= b ", '=', true), " b");
    EXPECT_EQ(TextAfterChar("a= b ", '=', false), " b ");
    EXPECT_EQ(TextAfterChar("a=b=c", '=', false), "b=c");
    EXPECT_EQ(TextAfterChar("abc", 'x', false), "");
    EXPECT_EQ(TextAfterChar("abc=", '=', true), "");
}

TEST(StringExtended, TextBeforeAndAfter)
{
    struct Case { QString text; QString sub; bool cs; QString before; QString after; };
    // cs switches case sensitivity; when the sub-text is missing, TextBefore gives an empty text
    // and TextAfter the whole text, and the part before is trimmed while the part after keeps its
    // blanks, as the :: case shows.
    const Case cases[] = {
        {"Name=Wert", "=", true, "Name", "Wert"},
        {"abc", "x", true, "", "abc"},
        {"abc", "x", false, "", "abc"},
        {"aXb", "x", false, "a", "b"},
        {"aXb", "x", true, "", "aXb"},
        {"axbXc", "X", false, "a", "bXc"},
        {"Key  :: rest ", "::", true, "Key", " rest "},
        {"abc", "", false, "", "abc"},  // an empty sub-text is never found
        {"", "a", false, "", ""},
        // only a-z are folded: umlauts and sharp s keep their case
        {"xÄy", "ä", false, "", "xÄy"},
        {"Straße", "SS", false, "", "Straße"},
        {"abcABC", "bc", false, "a", "ABC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBefore(c.text, c.sub, c.cs), c.before) << Show(c.text) << " / " << Show(c.sub);
        EXPECT_EQ(TextAfter(c.text, c.sub, c.cs), c.after) << Show(c.text) << " / " << Show(c.sub);
    }
}

TEST(StringExtended, TextInBracketsAndInBrackets)
{
    struct Case { QString text; QString expected; };
    // TextInBrackets takes the text after the first ( up to the next ); without ( it starts at the
    // beginning, without ) it gives an empty text, and blanks are trimmed at the end but kept at
    // the start.
    const Case cases[] = {
        {"Tiefe (m)", "m"},
        {"Tiefe", ""},
        {"x (y) z", "y"},
        {"(a)(b)", "a"},
        {"a)b", "a"},
        {"(a", ""},
        {"( y )", " y"},
        {"", ""},
        {"f (m ) ", "m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextInBrackets(c.text), c.expected) << Show(c.text);
    // InBrackets only wraps the text, even an empty one.
    EXPECT_EQ(InBrackets("m"), "(m)");
    EXPECT_EQ(InBrackets(""), "()");
}

TEST(StringExtended, QuoteTextAndReplaceChar)
{
    // QuoteText wraps the text in single quotes and doubles each quote inside it, so two quotes
    // become four inside the outer pair, six in all.
    EXPECT_EQ(QuoteText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteText(""), "''");
    EXPECT_EQ(QuoteText("''"), "''''''");
    EXPECT_EQ(QuoteText("Aufschluß"), "'Aufschluß'");
    // ReplaceChar swaps every occurrence; with no occurrence, or an empty text, the input comes
    // back unchanged.
    EXPECT_EQ(ReplaceChar("a,b,c", ',', '.'), "a.b.c");
    EXPECT_EQ(ReplaceChar("abc", 'x', 'y'), "abc");
    EXPECT_EQ(ReplaceChar("", 'x', 'y'), "");
}

// ------------------------------------------------------------------ fields

TEST(StringExtended, TextField)
{
    struct Case { QString text; quint16 index; QString expected; };
    // Fields are counted from 0 between separators; an index past the last field and an empty
    // field both give an empty text.
    const Case cases[] = {
        {"a|b|c", 0, "a"}, {"a|b|c", 1, "b"}, {"a|b|c", 2, "c"}, {"a|b|c", 3, ""},
        {"a||c", 1, ""}, {"a||c", 2, "c"}, {"", 0, ""}, {"abc", 0, "abc"}, {"abc", 1, ""},
        {"|x", 0, ""}, {"|x", 1, "x"}, {"x|", 1, ""}, {"a|b", 65535, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextField(c.text, '|', c.index), c.expected) << Show(c.text) << " #" << c.index;
}

TEST(StringListExtended, SplitText)
{
    struct Case { QString text; QString sep; QStringList expected; };
    // SplitText trims each piece; a separator at the very end adds no empty piece, but a blank
    // piece after it does, since emptiness is judged before trimming.
    const Case cases[] = {
        {" a ; b ", ";", {"a", "b"}},
        {"a; b ;c", ";", {"a", "b", "c"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a;b;", ";", {"a", "b"}},
        {"", ";", {}},
        {";", ";", {""}},
        {"a;b; ", ";", {"a", "b", ""}},  // a blank last piece is not empty before trimming
        {"abc", ";", {"abc"}},
        {"a--b -- c", "--", {"a", "b", "c"}},
        {"aXbxc", "x", {"a", "b", "c"}},  // pieces are cut without regard to case
        {"aXb", "x", {"aXb"}},            // ... but only once the exact separator occurs
        {"a;b", "", {"a;b"}},
        {"\ta\t;\r\nb", ";", {"a", "b"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.Add("old content");
        // SplitText replaces the list's old content.
        SplitText(c.text, c.sep, &list);
        EXPECT_EQ(list.ToStringList(), c.expected) << Show(c.text) << " at " << Show(c.sep);
    }
    SplitText("a;b", ";", nullptr);  // no list: nothing happens
}

// ------------------------------------------------------------ wildcards

TEST(StringExtended, MatchWildcardExamples)
{
    struct Case { QString text; QString mask; bool cs; bool expected; };
    // Here * matches any run of characters, including none, and _ exactly one; abc* matches abc
    // but abc** does not, ** does not match an empty text, and *bc needs the star to skip past the
    // first bc.
    const Case cases[] = {
        {"abc", "a*", false, true},   {"abc", "*c", false, true},  {"abc", "a_c", false, true},
        {"abc", "*", false, true},    {"abc", "abc*", false, true}, {"abc", "ABC", false, true},
        {"abc", "ab", false, false},  {"abc", "a_", false, false}, {"abc", "b*", false, false},
        {"abc", "abc**", false, false},
        {"", "*", false, true},       {"", "", false, true},       {"", "_", false, false},
        {"", "**", false, false},     {"a", "", false, false},
        {"abc", "ABC", true, false},  {"abc", "a*C", true, false}, {"aBc", "a*c", true, true},
        {"abcbc", "*bc", false, true}, {"abcbd", "*bc", false, false},
        {"BP_2015_07_03", "BP_2015_07_*", false, true},
        {"BP_2015_08_03", "BP_2015_07_*", false, false},
        {"axxbyyc", "a*b*c", false, true}, {"axxbyy", "a*b*c", false, false},
        {"abc", "*_", false, true}, {"abc", "____", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.mask, '*', '_', c.cs), c.expected)
            << Show(c.text) << " ~ " << Show(c.mask) << (c.cs ? " (case)" : "");
}

TEST(StringExtended, MatchWildcardOtherWildcardCharacters)
{
    // The two wildcard characters are parameters; any other character is literal, so in the last
    // case % must match itself and fails against bc.
    EXPECT_TRUE(MatchWildcard("file.txt", "*.t?t", '*', '?', false));
    EXPECT_TRUE(MatchWildcard("a*c", "a%c", '%', '#', true));
    EXPECT_FALSE(MatchWildcard("abc", "a%", '*', '_', true));
}

TEST(StringExtended, MatchWildcardUpperCasesWithLocaleRules)
{
    for (const QLocale& locale : PinnedLocales()) {
        LocaleGuard guard(locale);
        SCOPED_TRACE(locale.name().toStdString());
        // Without case sensitivity, umlauts match across case in both locales; with it, the same
        // pair fails.
        EXPECT_TRUE(MatchWildcard("äpfel", "ÄPFEL", '*', '_', false));
        EXPECT_TRUE(MatchWildcard("Öl", "öL", '*', '_', false));
        EXPECT_FALSE(MatchWildcard("äpfel", "ÄPFEL", '*', '_', true));
        // full case rules: the sharp s becomes SS
        EXPECT_TRUE(MatchWildcard("Straße", "STRASSE", '*', '_', false));
        EXPECT_TRUE(MatchWildcard("Straße 5", "stra*5", '*', '_', false));
    }
}

// ------------------------------------------------------------- word wrap

TEST(StringExtended, WrapLines)
{
    struct Case { QString text; int maxCol; QString expected; };
    // Breaks go after a blank, tab or hyphen once a line would pass maxCol. The blank stays at the
    // line end, and further blanks and a lone hyphen after it are dropped. A word longer than
    // maxCol is not split, quoted text stays together, CR and LF become CR LF, and leading empty
    // lines and the final break are removed.
    const Case cases[] = {
        {"", 60, ""},
        {"short", 60, "short"},
        {"aaa bbb ccc", 7, "aaa \r\nbbb ccc"},
        {"aaa bbb ccc", 11, "aaa bbb ccc"},
        {"aaa bbb ccc", 3, "aaa \r\nbbb \r\nccc"},
        {"abcdefghij klm", 5, "abcdefghij \r\nklm"},  // a long word stays whole
        {"abcdefghij", 5, "abcdefghij"},
        {"Grund-wasser-stand", 8, "Grund-\r\nwasser-\r\nstand"},
        {"aaa    bbb", 4, "aaa \r\nbbb"},               // further blanks are skipped
        {"aaa \t- bbb", 4, "aaa \r\nbbb"},
        {"aaa\tbbb", 4, "aaa\t\r\nbbb"},
        {"say 'a b c d' end", 8, "say \r\n'a b c d' \r\nend"},  // no break inside quotes
        {"x \"p q r s\" y", 4, "x \r\n\"p q r s\" \r\ny"},
        {"a\r\nb", 60, "a\r\nb"},
        {"a\rb\nc", 60, "a\r\nb\r\nc"},
        {"\r\n\r\nabc\n\ndef\r\n", 60, "abc\r\n\r\ndef"},  // leading empty lines disappear
        {"abc\n", 60, "abc"},
        {"aaa bbb\nccc ddd", 4, "aaa \r\nbbb\r\nccc \r\nddd"},
        {" leading", 4, " leading"},  // a break at the first character is not used
        {"end   ", 3, "end "},  // the blanks after the break start no new line
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLines(c.text, c.maxCol), c.expected) << Show(c.text) << " at " << c.maxCol;
}

TEST(StringExtended, WrapLinesKeepsEveryLineWithinSixtyWhenWordsAllow)
{
    const QString text = QStringLiteral(
        "Die Tabelle S3SNDREG beinhaltet mehr als 100.000 Datensätze! Sollen die Daten wirklich "
        "geladen werden? Bitte beachten Sie, dass das Laden einige Zeit dauern kann.");
    const QString wrapped = WrapLines(text, 60);
    const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
    // The text is long enough to need at least three lines at 60 columns.
    EXPECT_GT(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 60) << Show(line);
    EXPECT_EQ(lines.join(QString()), text);  // nothing lost: only breaks added after blanks
}

// ------------------------------------------------------------- identifiers

TEST(StringExtended, NewGUIDText)
{
    // Braced form of 8-4-4-4-12 upper-case hex digits, 38 characters in all; two calls in a row
    // must differ.
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = NewGUIDText();
    const QString b = NewGUIDText();
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

// ----------------------------------------------------------------- numbers

TEST(StringExtended, FloatToTextDot)
{
    struct Case { double value; int digits; QString expected; };
    const double inf = std::numeric_limits<double>::infinity();
    // FloatToTextDot writes a dot in both locales and rounds halves away from zero on the stored
    // binary value, so 0.125, which is exact, gives 0.13. It keeps at most 15 significant digits,
    // so 1/3 at 18 decimals shows 15 threes and then zeros. Decimals are capped at 18, 16 or more
    // integer digits switch to exponent form, and NaN and infinity print as NAN and INF.
    const Case cases[] = {
        {1.5, 2, "1.50"},
        {0, 0, "0"},
        {0, 2, "0.00"},
        {-1.5, 1, "-1.5"},
        {-0.001, 2, "0.00"},  // no negative zero
        {-0.0, 1, "0.0"},
        {1234567.891, 2, "1234567.89"},
        {1234567.891, 0, "1234568"},
        {2.5, 0, "3"},        // halves round away from zero
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {0.006, 2, "0.01"},
        {0.004, 2, "0.00"},
        {1.005, 2, "1.00"},   // 1.005 is stored just below the half
        {1.0 / 3.0, 18, "0.333333333333333000"},  // at most 15 significant digits
        {0.1 + 0.2, 20, "0.300000000000000000"},  // decimals capped at 18
        {123456789012345.67, 2, "123456789012346.00"},
        {999999999999999.0, 0, "999999999999999"},
        {1e15, 0, "1E15"},   // 16 integer digits: exponent notation
        {1e20, 2, "1E20"},
        {1.5e20, 0, "1.5E20"},
        {-12345678901234567890.0, 3, "-1.23456789012346E19"},
        {3.0, -4, "3"},      // negative decimals count as 0
        {1e-20, 2, "0.00"},
        {1.23456e-7, 18, "0.000000123456000000"},
        {std::nan(""), 2, "NAN"},
        {inf, 2, "INF"},
        {-inf, 2, "-INF"},
    };
    // Every case runs under C and under German, so a decimal comma taken from the locale would
    // show up as a failure.
    for (const QLocale& locale : PinnedLocales()) {
        LocaleGuard guard(locale);
        for (const Case& c : cases)
            EXPECT_EQ(FloatToTextDot(c.value, c.digits), c.expected)
                << c.value << " digits " << c.digits << " locale " << locale.name().toStdString();
        EXPECT_EQ(QLocale().name(), locale.name());  // the setting is left as it was
    }
}

TEST(StringExtended, TextToFloat)
{
    struct Case { QString text; double expected; };
    // TextToFloat accepts surrounding white space and a comma or a dot as the decimal mark; a
    // stray character, a second mark, grouping, hex, an incomplete or overflowing exponent, and
    // inf or nan texts all give 0.
    const Case cases[] = {
        {"1,5", 1.5}, {" 1.5 ", 1.5}, {"1.5x", 0}, {"", 0}, {"   ", 0}, {"-2e3", -2000},
        {"+4.25E-2", 0.0425}, {".5", 0.5}, {"5.", 5}, {"1.2.3", 0}, {"1,234.5", 0},
        {"abc", 0}, {"1e", 0}, {"e5", 0}, {"-", 0}, {"1 000", 0}, {"0x10", 0},
        {"1e999", 0}, {"\t-0,25\r\n", -0.25}, {"inf", 0}, {"nan", 0}, {"12", 12},
    };
    // Both locales must give the same results, so the comma is accepted even under C.
    for (const QLocale& locale : PinnedLocales()) {
        LocaleGuard guard(locale);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.expected)
                << Show(c.text) << " locale " << locale.name().toStdString();
    }
}

TEST(StringExtended, TextToFloatRaw)
{
    struct Case { QString text; double expected; };
    // TextToFloatRaw skips leading blanks, reads the longest leading number and ignores the rest:
    // 1,5 stops at the comma and gives 1, and 1e+ stops before the bare exponent and gives 1.
    const Case cases[] = {
        {"", 0}, {"1.5", 1.5}, {"  2.5", 2.5}, {"2.5abc", 2.5}, {"1,5", 1},
        {"x", 0}, {"-3e2 ", -300}, {"1e+", 1}, {" ", 0},
    };
    for (const QLocale& locale : PinnedLocales()) {
        LocaleGuard guard(locale);
        // Only the dot counts as a decimal mark here, in either locale.
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(TextToFloatRaw(c.text), c.expected) << Show(c.text);
    }
}

TEST(StringExtended, TextToInt)
{
    struct Case { QString text; qint32 expected; };
    // TextToInt allows leading but not trailing white space, a sign, and hex after $, 0x or a bare
    // x. Decimal values must fit a signed 32-bit range, while hex of up to eight digits wraps, so
    // $FFFFFFFF gives -1; anything else gives 0.
    const Case cases[] = {
        {"12", 12}, {"12a", 0}, {"", 0}, {" 12", 12}, {"12 ", 0}, {"-12", -12}, {"+7", 7},
        {"$FF", 255}, {"0x1A", 26}, {"0X1a", 26}, {"x10", 16}, {"X10", 16}, {"-$10", -16},
        {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", -2147483647 - 1},
        {"-2147483649", 0}, {"$FFFFFFFF", -1}, {"$100000000", 0}, {"-", 0}, {"$", 0},
        {"0x", 0}, {"007", 7}, {"1.0", 0}, {"1e3", 0}, {"- 1", 0}, {"99999999999999999999", 0},
        {"\t\r\n5", 5}, {"١٢", 0},  // only ASCII digits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.expected) << Show(c.text);
}

// ------------------------------------------------------------------- dates

TEST(StringExtended, DateToText)
{
    struct Case { TDateTime value; QString expected; };
    // The time part is dropped, and values outside years 1 to 9999, NaN included, print as the
    // blank mask with the dots in place; -1.25 prints as day -1, 29.12.1899.
    const Case cases[] = {
        {EncodeDate(2015, 2, 1), "01.02.2015"},
        {0, "30.12.1899"},
        {EncodeDateTime(2015, 2, 1, 23, 59, 59, 0), "01.02.2015"},
        {-693593, "01.01.0001"},
        {-693594, "  .  .    "},  // before the first day of year 1
        {EncodeDate(9999, 12, 31), "31.12.9999"},
        {2958466, "  .  .    "},
        {1e10, "  .  .    "},
        {std::nan(""), "  .  .    "},
        {-1.25, "29.12.1899"},
    };
    for (const QLocale& locale : PinnedLocales()) {
        LocaleGuard guard(locale);
        for (const Case& c : cases)
            EXPECT_EQ(DateToText(c.value), c.expected) << c.value;
    }
}

TEST(StringExtended, TextToDate)
{
    struct Case { QString text; TDateTime expected; };
    // TextToDate reads day, month and year at fixed character positions, skipping blanks at the
    // start of a part and taking digits up to the first other character; an impossible date or an
    // empty text gives 0, and a two-digit year stays as written.
    const Case cases[] = {
        {"31.02.2015", 0},
        {"01.02.2015", EncodeDate(2015, 2, 1)},
        {"     ", 0},
        {"", 0},
        {"01.02.2015 13:04", EncodeDate(2015, 2, 1)},
        {"1.2.2015", 0},                       // parts read at fixed positions
        {"01.02.15", EncodeDate(15, 2, 1)},    // year 15, as written
        {"-1.02.2015", 0},
        {"01.02.0000", 0},
        {"31.12.9999", EncodeDate(9999, 12, 31)},
        {" 1. 2.2015", EncodeDate(2015, 2, 1)},  // leading blanks of a part are skipped
        {"1x.02.2015", EncodeDate(2015, 2, 1)},  // digits up to the first other character
        {"xx.02.2015", 0},
        {"29.02.2016", EncodeDate(2016, 2, 29)},
        {"29.02.2015", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToDate(c.text), c.expected) << Show(c.text);
}

TEST(StringExtended, DateTimeToText)
{
    struct Case { TDateTime value; QString expected; };
    const Case cases[] = {
        {EncodeDateTime(2015, 2, 1, 13, 4, 5, 7), "01.02.2015 13:04:05:007"},
        {0, "30.12.1899 00:00:00:000"},
        {EncodeDateTime(1, 1, 1, 23, 59, 59, 999), "01.01.0001 23:59:59:999"},
        {EncodeDateTime(1850, 6, 1, 6, 0, 0, 0), "01.06.1850 06:00:00:000"},
        {1e10, "  .  .          :  :  :   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToText(c.value), c.expected) << c.value;
}

TEST(StringExtended, TextToDateTime)
{
    struct Case { QString text; TDateTime expected; };
    // A time may follow the date after a blank, with milliseconds after a colon or a dot; missing
    // time parts count as 0.
    const Case cases[] = {
        {"", 0},
        {"01.02.2015", EncodeDate(2015, 2, 1)},
        {"01.02.2015 13:04", EncodeDateTime(2015, 2, 1, 13, 4, 0, 0)},
        {"01.02.2015 13:04:05", EncodeDateTime(2015, 2, 1, 13, 4, 5, 0)},
        {"01.02.2015 13:04:05:007", EncodeDateTime(2015, 2, 1, 13, 4, 5, 7)},
        {"01.02.2015 13:04:05.007", EncodeDateTime(2015, 2, 1, 13, 4, 5, 7)},
        {"01.02.2015 ", EncodeDate(2015, 2, 1)},
        {"01.06.1850 06:00", EncodeDateTime(1850, 6, 1, 6, 0, 0, 0)},
        {"01.02.2015 1x:00", EncodeDate(2015, 2, 1)},  // a part that is no number reads as 0
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToDateTime(c.text), c.expected) << Show(c.text);

    // Unlike TextToDate, TextToDateTime throws EConvertError for invalid text, blank text
    // included, and the message contains that text.
    const QString invalid[] = {"31.02.2015", "   ", "1.02.2015", "01.02.2015 25:00",
                               "01.02.2015 12:60", "00.00.0000", "x"};
    for (const QString& text : invalid) {
        try {
            TextToDateTime(text);
            ADD_FAILURE() << "no error for " << Show(text);
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(text)) << e.what();
        }
    }
}

TEST(StringExtended, DateTimeTextRoundTrip)
{
    // Round trips cover both ends of the range and a date before 1899, whose negative value
    // carries a forward time fraction.
    const TDateTime values[] = {EncodeDateTime(2015, 2, 1, 13, 4, 5, 7), 0,
                                EncodeDateTime(1899, 1, 2, 3, 4, 5, 6),
                                EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)};
    for (TDateTime v : values) {
        EXPECT_DOUBLE_EQ(TextToDateTime(DateTimeToText(v)), v) << v;
        // The date-only text loses the time, so reading it back must give DateOf of the value.
        EXPECT_DOUBLE_EQ(TextToDate(DateToText(v)), DateOf(v)) << v;
    }
}

// -------------------------------------------------------------------- bits

TEST(StringExtended, BitIsSet)
{
    struct Case { quint32 value; quint8 bit; bool expected; };
    // Bits count from 0 at the lowest; bit numbers 32 and 255, beyond the 32-bit width, give
    // false.
    const Case cases[] = {
        {16777216u, 24, true}, {65536u, 24, false}, {65536u, 16, true}, {524288u, 19, true},
        {1u, 0, true}, {2u, 0, false}, {3u, 1, true}, {0x80000000u, 31, true},
        {0xFFFFFFFFu, 32, false}, {0xFFFFFFFFu, 255, false}, {0x100u, 8, true}, {0x100u, 0, false},
        {0x7FFFFFFFu, 31, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitIsSet(c.value, c.bit), c.expected) << c.value << " bit " << int(c.bit);
}

TEST(StringExtended, ByteBitIsSet)
{
    struct Case { int value; quint8 bit; bool expected; };
    // ByteBitIsSet looks at bits 0 to 7 only: 0x100 has bit 0 clear, 0xFF reports bit 8 as clear,
    // and -1 has all eight low bits set.
    const Case cases[] = {
        {1, 0, true}, {0x80, 7, true}, {0x100, 0, false}, {0xFF, 8, false}, {-1, 7, true},
        {0x40, 6, true}, {0x40, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteBitIsSet(c.value, c.bit), c.expected) << c.value << " bit " << int(c.bit);
}

TEST(StringExtended, StrToIntRaisesWhereTextToIntGivesZero)
{
    struct Case { QString text; bool ok; qint32 value; };
    // Each failing case is one where TextToInt would give 0: TryStrToInt returns false and keeps v
    // at 99, and StrToInt throws.
    const Case cases[] = {
        {"12", true, 12}, {"0", true, 0}, {"12a", false, 0}, {"", false, 0}, {"$FFFFFFFF", true, -1},
        {"2147483648", false, 0}, {" -7", true, -7},
    };
    for (const Case& c : cases) {
        qint32 v = 99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << Show(c.text);
        EXPECT_EQ(v, c.ok ? c.value : 99) << Show(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "no error for " << Show(c.text);
            } catch (const EConvertError& e) {
                // The message quotes the text exactly as passed, the empty text included.
                EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid integer value");
            }
        }
    }
}

TEST(StringExtended, StrToInt64)
{
    struct Case { QString text; bool ok; qint64 value; };
    // The 64-bit forms accept the full signed range and 16 hex digits, with $FFFFFFFFFFFFFFFF
    // wrapping to -1; one past either end, 17 hex digits, a trailing blank or an empty text fail.
    const Case cases[] = {
        {"100001", true, 100001},
        {"4294967296", true, 4294967296LL},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", false, 0},
        {"-9223372036854775808", true, -9223372036854775807LL - 1},
        {"-9223372036854775809", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$10000000000000000", false, 0},
        {"18446744073709551616", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at 99 to show that a failed TryStrToInt64 leaves it unchanged.
        qint64 v = 99;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << Show(c.text);
        EXPECT_EQ(v, c.ok ? c.value : 99) << Show(c.text);
        if (!c.ok) {
            EXPECT_THROW(StrToInt64(c.text), EConvertError) << Show(c.text);
        }
    }
}
