// Access expressions: operators and functions against the results Access's
// documentation gives for them, one table per family.
#include "jet/expr/Expression.h"
#include "jet/expr/ExprText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using jet::expr::Evaluate;
using jet::expr::ExprError;
using jet::expr::Expression;
using jet::expr::Value;

namespace {

// One expected outcome: an expression text, the type its value should have and its text, or
// "Error" with a phrase that must occur in the thrown message, so one table mixes results and
// failures.
struct Case {
    // Evaluated with no name resolver, so each case must be built from literals and functions
    // only.
    const char* Expression;
    const char* Type;  // TypeName of the result, or "Error"
    const char* Text;  // CStr of the result, or a part of the error message
};

// Runs every case under the locale given (LC_ALL), the environment restored after.
void Check(const std::vector<Case>& cases, const char* locale = "C")
{
    // The old value is copied into saved before setenv runs, because the pointer getenv hands back
    // may not stay valid once the environment changes; before is afterwards only tested for null.
    const char* before = std::getenv("LC_ALL");
    const std::string saved = before ? before : "";
    // Every expected text depends on the locale: LocaleFromTheEnvironmentBothWays shows the same
    // expression giving "1.5" or "1,5" in one process, so the variable is set before any case
    // runs.
    setenv("LC_ALL", locale, 1);
    for (const Case& c : cases) {
        // Names the failing expression in the report, since the tables give no other label per
        // row.
        SCOPED_TRACE(c.Expression);
        try {
            // A case that expects "Error" but evaluates fine fails on the type check below,
            // because no type name is "Error"; a case that throws but expected a value fails in
            // the catch block.
            const Value v = Evaluate(c.Expression);
            EXPECT_STREQ(jet::expr::TypeName(v.Kind), c.Type);
            // Compares the text form, not the stored number, so a Double 1024 and the literal
            // "1024" match and rounding noise in the last bits does not matter unless it shows.
            EXPECT_EQ(jet::expr::ToText(v), c.Text);
        } catch (const ExprError& e) {
            EXPECT_STREQ("Error", c.Type) << e.what();
            // A substring match: messages carry more than the phrase, as "Type mismatch in
            // expression '[x] + 1'" at the end of this file shows.
            EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
        }
    }
    // Restored even though earlier cases may have failed, because gtest expectations do not abort
    // the loop; unset when there was no value so later tests see the same environment as before.
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// Results widen only when needed: 32767 + 1 leaves Integer for Long, 2147483647 + 1 leaves Long
// for Double, and "30--7" is 30 minus negative 7.
TEST(ExpressionTest, Arithmetic)
{
    Check({
        {"7 / 2", "Double", "3.5"},
        {"30--7", "Integer", "37"},
        {"7 \\ 2", "Integer", "3"},
        {"5.5 \\ 2", "Long", "3"},
        {"-5.5 Mod 4", "Long", "-2"},
        {"10 Mod 3", "Integer", "1"},
        {"2 ^ 10", "Double", "1024"},
        {"-2 ^ 2", "Double", "-4"},
        {"2 ^ -1", "Double", "0.5"},
        {"2 + 3 * 4", "Integer", "14"},
        {"32767 + 1", "Long", "32768"},
        {"2147483647 + 1", "Double", "2147483648"},
        {"\"foo\" + \"bar\"", "String", "foobar"},
        {"\"5\" + 1", "Double", "6"},
        {"CDbl(9)-37 & \" blah \"", "String", "-28 blah "},
        {"Null + 1", "Null", ""},
        {"Null & \"a\"", "String", "a"},
        {"Null & Null", "Null", ""},
        {"1 & 2", "String", "12"},
        {"#1/1/2017# + 27", "Date", "1/28/2017"},
        {"#3/1/2020# - #2/1/2020#", "Double", "29"},
        {"#1/1/2017# - 0.5", "Date", "12/31/2016 12:00:00 PM"},
        {"CCur(1.1) + CCur(2.2)", "Currency", "3.3"},
        {"1 / 0", "Error", "Division by zero"},
        {"5 Mod 0", "Error", "Division by zero"},
        {"5 \\ 0", "Error", "Division by zero"},
        {"12 - \"foo\"", "Error", "Type mismatch"},
        {"#12/31/9999# + 1", "Error", "Overflow"},
        {"(-8) ^ 0.5", "Error", "Invalid procedure call"},
    });
}

// Text comparison ignores case by default, so "a" < "B" and "abc" = "ABC" both hold.
TEST(ExpressionTest, ComparisonsAndLogic)
{
    // And, Or, Xor and Not work bit by bit on numbers: 5 Xor 3 is 101 xor 011 = 110 = 6, 5 And 3 =
    // 1 and Not 0 = -1; with Null the result is Null only where the other operand does not decide
    // it, and ALike treats * as an ordinary character, so "a*c" does not match "a*".
    Check({
        {"\"a\" < \"B\"", "Boolean", "True"},
        {"\"abc\" = \"ABC\"", "Boolean", "True"},
        {"2 >= 2", "Boolean", "True"},
        {"1 = Null", "Null", ""},
        {"1 = \"a\"", "Error", "Type mismatch"},
        {"#1/2/2020# > #1/1/2020#", "Boolean", "True"},
        {"True Xor False", "Boolean", "True"},
        {"5 Xor 3", "Integer", "6"},
        {"True Eqv True", "Boolean", "True"},
        {"False Imp Null", "Boolean", "True"},
        {"Null Imp True", "Boolean", "True"},
        {"True Imp Null", "Null", ""},
        {"Null And False", "Boolean", "False"},
        {"Null And True", "Null", ""},
        {"Null Or True", "Boolean", "True"},
        {"Not True", "Boolean", "False"},
        {"Not 0", "Integer", "-1"},
        {"Not Null", "Null", ""},
        {"5 And 3", "Integer", "1"},
        {"1 < 2 And 2 < 3", "Boolean", "True"},
        {"37 In (23, Null, 45)", "Boolean", "False"},
        {"45 In (23, Null, 45)", "Boolean", "True"},
        {"Null In (1, 2)", "Null", ""},
        {"3 Not In (1, 2)", "Boolean", "True"},
        {"5 Between 1 And 10", "Boolean", "True"},
        {"5 Not Between 1 And 10", "Boolean", "False"},
        {"Null Between 1 And 2", "Null", ""},
        {"3 Is Null", "Boolean", "False"},
        {"Null Is Not Null", "Boolean", "False"},
        {"\"abc\" Like \"a*\"", "Boolean", "True"},
        {"\"ABC\" Like \"a?c\"", "Boolean", "True"},
        {"\"a1\" Like \"a#\"", "Boolean", "True"},
        {"\"b\" Like \"[a-c]\"", "Boolean", "True"},
        {"\"b\" Like \"[!a-c]\"", "Boolean", "False"},
        {"\"a*c\" Like \"a[*]c\"", "Boolean", "True"},
        {"\"abc\" Not Like \"x*\"", "Boolean", "True"},
        {"\"ABC\" ALike \"a%\"", "Boolean", "True"},
        {"\"abc\" ALike \"a_c\"", "Boolean", "True"},
        {"\"a*c\" ALike \"a*\"", "Boolean", "False"},
    });
}

// CInt rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
TEST(ExpressionTest, Conversions)
{
    // Hex and Val use 16 bits while the value fits: Val("&HFFFF") = -1 and Hex(-1) = FFFF, but
    // -70000 needs 32 bits, 2^32 - 70000 = FFFEEE90; CDate(45356) is 3/5/2024 because day 1 is
    // 12/31/1899, as TimeSerial(25, 0, 0) in the date table also shows.
    Check({
        {"CInt(2.5)", "Integer", "2"},
        {"CInt(3.5)", "Integer", "4"},
        {"CInt(-2.5)", "Integer", "-2"},
        {"CInt(32768)", "Error", "Overflow"},
        {"CLng(\"12\")", "Long", "12"},
        {"CLng(\"x\")", "Error", "Type mismatch"},
        {"CLng(Null)", "Error", "Invalid use of Null"},
        {"CByte(256)", "Error", "Overflow"},
        {"CByte(255)", "Byte", "255"},
        {"CBool(\"True\")", "Boolean", "True"},
        {"CBool(0)", "Boolean", "False"},
        {"CBool(5)", "Boolean", "True"},
        {"CCur(1.23456)", "Currency", "1.2346"},
        {"CSng(1/3)", "Single", "0.3333333"},
        {"CDbl(\"1.5E3\")", "Double", "1500"},
        {"CDbl(\"1,234.5\")", "Double", "1234.5"},
        {"CDec(1.5)", "Decimal", "1.5"},
        {"CDate(\"3/5/2024 2:07 PM\")", "Date", "3/5/2024 2:07:00 PM"},
        {"CDate(\"2024-03-05\")", "Date", "3/5/2024"},
        {"CDate(\"March 5, 2024\")", "Date", "3/5/2024"},
        {"CDate(45356)", "Date", "3/5/2024"},
        {"CDate(\"2/30/2024\")", "Error", "Type mismatch"},
        {"CDate(-700000)", "Error", "Overflow"},
        {"CDate(\"1/1/1800\")", "Date", "1/1/1800"},
        {"CStr(True)", "String", "True"},
        {"CStr(1E+20)", "String", "1E+20"},
        {"CStr(0.00001)", "String", "1E-05"},
        {"CStr(123456789012345678)", "String", "1.23456789012346E+17"},
        {"CStr(#3/5/2024#)", "String", "3/5/2024"},
        {"CStr(#14:07#)", "String", "2:07:00 PM"},
        {"CVar(5)", "Integer", "5"},
        {"Val(\"&H123\")", "Double", "291"},
        {"Val(\"&HFFFF\")", "Double", "-1"},
        {"Val(\"&O17\")", "Double", "15"},
        {"Val(\"  1 2 3\")", "Double", "123"},
        {"Val(\"12.5abc\")", "Double", "12.5"},
        {"Val(\"-3e2\")", "Double", "-300"},
        {"Val(\"abc\")", "Double", "0"},
        {"Str(42)", "String", " 42"},
        {"Str(-1.5)", "String", "-1.5"},
        {"Hex(9786)", "String", "263A"},
        {"Hex(-1)", "String", "FFFF"},
        {"Hex(-70000)", "String", "FFFEEE90"},
        {"Oct(8)", "String", "10"},
        {"Hex(Null)", "Null", ""},
        {"&H10 + 1", "Integer", "17"},
    });
}

// Positions count from 1, so Mid with start 0 fails; a last argument 0 makes a comparison binary
// and case-sensitive, e.g. InStr(1, "abcABC", "B", 0) skips the lower b at 2 and finds 5.
TEST(ExpressionTest, TextFunctions)
{
    // Replace with a start returns the text from that start only: "abcabc" from 3 is "cabc", and
    // replacing b there gives "caXc"; Len(12.5) = 4 counts the characters of the number's text
    // form.
    Check({
        {"Left(\"abc\", 2)", "String", "ab"},
        {"Left(\"abc\", 10)", "String", "abc"},
        {"Left(Null, 2)", "Null", ""},
        {"Left(\"abc\", -1)", "Error", "Invalid procedure call"},
        {"Right(\"abc\", 2)", "String", "bc"},
        {"Mid(\"abcdef\", 2, 3)", "String", "bcd"},
        {"Mid(\"abcdef\", 4)", "String", "def"},
        {"Mid(\"abc\", 0)", "Error", "Invalid procedure call"},
        {"Len(\"äbc\")", "Long", "3"},
        {"Len(Null)", "Null", ""},
        {"Len(12.5)", "Long", "4"},
        {"InStr(\"Bohrung\", \"RUNG\")", "Long", "4"},
        {"InStr(5, \"abcabc\", \"b\")", "Long", "5"},
        {"InStr(1, \"abcABC\", \"B\", 0)", "Long", "5"},
        {"InStr(\"abc\", \"\")", "Long", "1"},
        {"InStr(Null, \"a\")", "Null", ""},
        {"InStrRev(\"abcabc\", \"b\")", "Long", "5"},
        {"InStrRev(\"abcabc\", \"b\", 4)", "Long", "2"},
        {"Replace(\"Hello\", \"L\", \"x\")", "String", "Hexxo"},
        {"Replace(\"Hello\", \"L\", \"x\", 1, -1, 0)", "String", "Hello"},
        {"Replace(\"abcabc\", \"b\", \"X\", 3)", "String", "caXc"},
        {"Replace(\"aaa\", \"a\", \"b\", 1, 2)", "String", "bba"},
        {"StrComp(\"a\", \"A\")", "Integer", "0"},
        {"StrComp(\"a\", \"A\", 0)", "Integer", "1"},
        {"StrComp(\"a\", \"b\")", "Integer", "-1"},
        {"StrComp(Null, \"b\")", "Null", ""},
        {"StrConv(\"hello woRLD\", 3)", "String", "Hello World"},
        {"StrConv(\"abc\", 1)", "String", "ABC"},
        {"StrReverse(\"abc\")", "String", "cba"},
        {"Space(3)", "String", "   "},
        {"String(3, \"xy\")", "String", "xxx"},
        {"String(3, 65)", "String", "AAA"},
        {"Asc(\"A\")", "Integer", "65"},
        {"Asc(\"\")", "Error", "Invalid procedure call"},
        {"AscW(\"€\")", "Integer", "8364"},
        {"Chr(65)", "String", "A"},
        {"Chr(256)", "Error", "Invalid procedure call"},
        {"ChrW(8364)", "String", "€"},
        {"Trim(\"  a b  \")", "String", "a b"},
        {"LTrim(\"  a \")", "String", "a "},
        {"RTrim(\"  a \")", "String", "  a"},
        {"UCase(\"straße\")", "String", "STRAßE"},
        {"LCase(\"ÄB\")", "String", "äb"},
        {"Left$(\"abc\", 1)", "String", "a"},
        {"Left$(Null, 1)", "Error", "Invalid use of Null"},
    });
}

// IIf(True, 1, 1 / 0) must give 1 without raising the division error of the branch it does not
// choose, and Choose or Switch with no matching choice gives Null rather than an error.
TEST(ExpressionTest, ChoicesAndInspection)
{
    Check({
        {"Nz(Null, 5)", "Integer", "5"},
        {"Nz(Null)", "String", ""},
        {"Nz(3, 5)", "Integer", "3"},
        {"IIf(1 > 2, \"a\", \"b\")", "String", "b"},
        {"IIf(Null, \"a\", \"b\")", "String", "b"},
        {"IIf(True, 1, 1 / 0)", "Integer", "1"},
        {"Choose(2, \"a\", \"b\", \"c\")", "String", "b"},
        {"Choose(4, \"a\")", "Null", ""},
        {"Switch(1 > 2, \"a\", 2 > 1, \"b\")", "String", "b"},
        {"Switch(False, 1)", "Null", ""},
        {"IsNumeric(\"12.5\")", "Boolean", "True"},
        {"IsNumeric(\"abc\")", "Boolean", "False"},
        {"IsNumeric(Null)", "Boolean", "False"},
        {"IsDate(\"1/2/2020\")", "Boolean", "True"},
        {"IsDate(\"13/13/2020\")", "Boolean", "False"},
        {"IsNull(Null)", "Boolean", "True"},
        {"VarType(\"a\")", "Integer", "8"},
        {"VarType(Null)", "Integer", "1"},
        {"TypeName(1.5)", "String", "Double"},
        {"TypeName(#1/1/2000#)", "String", "Date"},
        {"Nothing(1)", "Error", "Undefined function"},
        {"Left(\"a\")", "Error", "Wrong number of arguments"},
        {"1 +", "Error", "Syntax error"},
        {"(1", "Error", "Syntax error"},
    });
}

// Round also rounds halves to even: 2.5 gives 2, 3.5 gives 4.
TEST(ExpressionTest, MathFunctions)
{
    // The finance rows check each other: Pmt at 10% a year over 12 months on 1000 is -87.915887,
    // and Rate fed that payment gives back 0.1 once multiplied by 12; DDB period 1 is 10000 * 2 /
    // 5 = 4000 and period 2 is (10000 - 4000) * 2 / 5 = 2400; Partition pads both ends to three
    // characters, the width of the stop value 500.
    Check({
        {"Round(2.5)", "Double", "2"},
        {"Round(3.5)", "Double", "4"},
        {"Round(2.675, 2)", "Double", "2.68"},
        {"Round(-2.5)", "Double", "-2"},
        {"Round(1.005, 2)", "Double", "1"},
        {"Int(-5.5)", "Double", "-6"},
        {"Fix(-5.5)", "Double", "-5"},
        {"Int(7)", "Integer", "7"},
        {"Sgn(-3)", "Integer", "-1"},
        {"Abs(-3)", "Integer", "3"},
        {"Abs(Null)", "Null", ""},
        {"Sqr(16)", "Double", "4"},
        {"Sqr(-1)", "Error", "Invalid procedure call"},
        {"Log(Exp(1))", "Double", "1"},
        {"Round(Log(0.2), 6)", "Double", "-1.609438"},
        {"Log(0)", "Error", "Invalid procedure call"},
        {"Round(Atn(1) * 4, 6)", "Double", "3.141593"},
        {"Cos(0)", "Double", "1"},
        {"Sin(0)", "Double", "0"},
        {"Tan(0)", "Double", "0"},
        {"Exp(1000)", "Error", "Overflow"},
        {"Round(Pmt(0.1 / 12, 12, 1000), 6)", "Double", "-87.915887"},
        {"Round(FV(0.1 / 12, 12, -100), 6)", "Double", "1256.556809"},
        {"Round(PV(0.01, 12, -100), 6)", "Double", "1125.507747"},
        {"Round(NPer(0.01, -100, 1000), 6)", "Double", "10.588644"},
        {"Round(IPmt(0.1 / 12, 1, 12, 1000), 6)", "Double", "-8.333333"},
        {"Round(PPmt(0.1 / 12, 1, 12, 1000), 6)", "Double", "-79.582554"},
        {"Round(Rate(12, -87.915887230009889, 1000) * 12, 6)", "Double", "0.1"},
        {"SLN(10000, 1000, 5)", "Double", "1800"},
        {"SYD(10000, 1000, 5, 1)", "Double", "3000"},
        {"DDB(10000, 1000, 5, 1)", "Double", "4000"},
        {"DDB(10000, 1000, 5, 2)", "Double", "2400"},
        {"IPmt(0.1, 13, 12, 1000)", "Error", "Invalid procedure call"},
        {"Partition(267, 0, 500, 50)", "String", "250:299"},
        {"Partition(5, 10, 500, 50)", "String", "   :  9"},
        {"RGB(255, 0, 1)", "Long", "65791"},
    });
}

// Out-of-range parts roll over: February 2020 has 29 days, so DateSerial(2020, 2, 30) is March 1,
// and 3/1/2020 is day 31 + 29 + 1 = 61 of its year.
TEST(ExpressionTest, DateFunctions)
{
    // DateAdd clamps to the month's last day (1/31 plus a month is 2/29/2020); DateDiff counts
    // crossed boundaries, so 12/31/2019 to 1/1/2020 is one year and Saturday 1/4/2020 to Sunday
    // 1/5/2020 is one week; Tuesday 3/5/2024 is weekday 3 counted from Sunday and 2 counted from
    // Monday.
    Check({
        {"DateSerial(2020, 2, 30)", "Date", "3/1/2020"},
        {"DateSerial(99, 1, 1)", "Date", "1/1/1999"},
        {"DateSerial(1800, 1, 1)", "Date", "1/1/1800"},
        {"DateSerial(10000, 1, 1)", "Error", "Overflow"},
        {"TimeSerial(14, 7, 9)", "Date", "2:07:09 PM"},
        {"TimeSerial(25, 0, 0)", "Date", "12/31/1899 1:00:00 AM"},
        {"DateAdd(\"m\", 1, #1/31/2020#)", "Date", "2/29/2020"},
        {"DateAdd(\"yyyy\", -1, #2/29/2020#)", "Date", "2/28/2019"},
        {"DateAdd(\"h\", 36, #1/1/2020#)", "Date", "1/2/2020 12:00:00 PM"},
        {"DateAdd(\"x\", 1, #1/1/2020#)", "Error", "Invalid procedure call"},
        {"DateDiff(\"d\", #1/1/2020#, #3/1/2020#)", "Long", "60"},
        {"DateDiff(\"yyyy\", #12/31/2019#, #1/1/2020#)", "Long", "1"},
        {"DateDiff(\"ww\", #1/4/2020#, #1/5/2020#)", "Long", "1"},
        {"DatePart(\"q\", #5/5/2020#)", "Integer", "2"},
        {"DatePart(\"ww\", #1/1/2021#, 2, 2)", "Integer", "53"},
        {"DatePart(\"ww\", #1/4/2021#, 2, 2)", "Integer", "1"},
        {"DatePart(\"y\", #3/1/2020#)", "Integer", "61"},
        {"Weekday(#3/5/2024#)", "Integer", "3"},
        {"Weekday(#3/5/2024#, 2)", "Integer", "2"},
        {"Year(#3/5/2024#)", "Integer", "2024"},
        {"Month(\"3/5/2024\")", "Integer", "3"},
        {"Hour(#2:07 PM#)", "Integer", "14"},
        {"Year(Null)", "Null", ""},
        {"MonthName(3)", "String", "March"},
        {"MonthName(3, True)", "String", "Mar"},
        {"MonthName(13)", "Error", "Invalid procedure call"},
        {"WeekdayName(1)", "String", "Sunday"},
        {"WeekdayName(1, False, 2)", "String", "Monday"},
        {"WeekdayName(3, True)", "String", "Tue"},
        {"DateValue(\"3/5/2024 14:07\")", "Date", "3/5/2024"},
        {"TimeValue(\"2:07 PM\")", "Date", "2:07:00 PM"},
        {"Date() > #1/1/2020#", "Boolean", "True"},
        {"TypeName(Now)", "String", "Date"},
    });
}

// Named formats and custom patterns both appear; sections split by ; pick the negative and zero
// forms, and @ placeholders right-align text, so "abc" in five gives two blanks first.
TEST(ExpressionTest, Format)
{
    Check({
        {"Format(1234.5, \"#,##0.00\")", "String", "1,234.50"},
        {"Format(0.256, \"0.0%\")", "String", "25.6%"},
        {"Format(3, \"000\")", "String", "003"},
        {"Format(1234.5, \"General Number\")", "String", "1234.5"},
        {"Format(1234.5, \"Currency\")", "String", "$1,234.50"},
        {"Format(-1234.5, \"Currency\")", "String", "($1,234.50)"},
        {"Format(2.5, \"Fixed\")", "String", "2.50"},
        {"Format(1234, \"Standard\")", "String", "1,234.00"},
        {"Format(0.5, \"Percent\")", "String", "50.00%"},
        {"Format(1234.5, \"Scientific\")", "String", "1.23E+03"},
        {"Format(1, \"Yes/No\")", "String", "Yes"},
        {"Format(0, \"True/False\")", "String", "False"},
        {"Format(0, \"On/Off\")", "String", "Off"},
        {"Format(#3/5/2024 14:07:09#, \"General Date\")", "String", "3/5/2024 2:07:09 PM"},
        {"Format(#3/5/2024 14:07:09#, \"Long Date\")", "String", "Tuesday, March 5, 2024"},
        {"Format(#3/5/2024 14:07:09#, \"Medium Date\")", "String", "05-Mar-24"},
        {"Format(#3/5/2024 14:07:09#, \"Short Date\")", "String", "3/5/2024"},
        {"Format(#3/5/2024 14:07:09#, \"Long Time\")", "String", "2:07:09 PM"},
        {"Format(#3/5/2024 14:07:09#, \"Medium Time\")", "String", "02:07 PM"},
        {"Format(#3/5/2024 14:07:09#, \"Short Time\")", "String", "14:07"},
        {"Format(#3/5/2024#, \"dddd d mmmm yyyy\")", "String", "Tuesday 5 March 2024"},
        {"Format(#3/5/2024#, \"yyyy-mm-dd\")", "String", "2024-03-05"},
        {"Format(#3/5/2024#, \"ddd, mmm d\")", "String", "Tue, Mar 5"},
        {"Format(#3/5/2024 14:07#, \"h:nn AM/PM\")", "String", "2:07 PM"},
        {"Format(#3/5/2024 14:07#, \"hh:mm\")", "String", "14:07"},
        {"Format(#3/5/2024#, \"q\")", "String", "1"},
        {"Format(\"2024-03-05\", \"dd.mm.yyyy\")", "String", "05.03.2024"},
        {"Format(-5, \"0;(0)\")", "String", "(5)"},
        {"Format(0, \"0;-0;\"\"zero\"\"\")", "String", "zero"},
        {"Format(5, \"\"\"Nr. \"\"0\")", "String", "Nr. 5"},
        {"Format(\"abc\", \">\")", "String", "ABC"},
        {"Format(\"abc\", \"@@@@@\")", "String", "  abc"},
        {"Format(Null, \"0\")", "Null", ""},
        {"Format(5)", "String", "5"},
        {"FormatNumber(1234.567)", "String", "1,234.57"},
        {"FormatNumber(0.5, 1, 0)", "String", ".5"},
        {"FormatNumber(-3, 0, -1, -1)", "String", "(3)"},
        {"FormatNumber(1234.5, 1, -1, 0, 0)", "String", "1234.5"},
        {"FormatCurrency(1234.5)", "String", "$1,234.50"},
        {"FormatCurrency(-2)", "String", "($2.00)"},
        {"FormatPercent(0.1234)", "String", "12.34%"},
        {"FormatDateTime(#3/5/2024 14:07#, 2)", "String", "3/5/2024"},
        {"FormatDateTime(#3/5/2024 14:07#, 4)", "String", "14:07"},
        {"FormatDateTime(#3/5/2024 14:07#)", "String", "3/5/2024 2:07:00 PM"},
    });
}

// German under de_DE.UTF-8: CStr, CDbl, Format and date texts follow it, while Str and Val keep
// the period, so Val("1,5") stops at the comma and gives 1.
TEST(ExpressionTest, LocaleFromTheEnvironmentBothWays)
{
    Check(
        {
            {"CStr(1.5)", "String", "1,5"},
            {"CDbl(\"1,5\")", "Double", "1,5"},
            {"CDbl(\"1.234,5\") = 1234.5", "Boolean", "Wahr"},
            {"Format(1234.5, \"#,##0.00\")", "String", "1.234,50"},
            {"Format(1234.5, \"Currency\")", "String", "1.234,50 €"},
            {"CStr(#3/5/2024#)", "String", "05.03.2024"},
            {"Month(CDate(\"5.3.2024\"))", "Integer", "3"},
            {"MonthName(3)", "String", "März"},
            {"Format(#3/5/2024#, \"Long Date\")", "String", "Dienstag, 5. März 2024"},
            {"Format(1, \"Yes/No\")", "String", "Ja"},
            {"Val(\"1,5\")", "Double", "1"},
            {"Str(1.5)", "String", " 1.5"},
            {"#3/5/2024# = CDate(\"05.03.2024\")", "Boolean", "Wahr"},
        },
        "de_DE.UTF-8");
    // Names and separators follow the environment: C and POSIX are US English.
    Check({{"CStr(1.5)", "String", "1.5"}, {"MonthName(3)", "String", "March"}}, "POSIX");
}

// A rule starts with its operator; the missing left side is asked for through the resolver under
// an empty name.
TEST(ExpressionTest, RulesLeaveOutTheirLeftOperand)
{
    struct RuleCase {
        const char* Rule;
        const char* Value;  // an expression for the checked value
        const char* Result;
    } cases[] = {
        {"<1000", "999", "True"},       {"<1000", "1000", "False"},        {"Is Null Or >0", "Null", "True"},
        {"Is Null Or >0", "-1", "False"}, {"Between 1 And 10", "5", "True"}, {"In (\"a\", \"b\")", "\"B\"", "True"},
        {"Like \"A*\"", "\"abc\"", "True"}, {"Not Like \"A*\"", "\"xbc\"", "True"}, {">=#1/1/2000#", "#1/1/1999#", "False"},
        {"<>0", "0", "False"},
    };
    // The expected "True" and "False" texts are the C locale's; under de_DE they would read "Wahr"
    // and "Falsch".
    setenv("LC_ALL", "C", 1);
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.Rule);
        const Value checked = Evaluate(c.Value);
        // The second argument to Parse lets the text begin with an operator; the resolver must be
        // called only with the empty name, and it hands back the value evaluated above.
        const Value result = Expression::Parse(c.Rule, true).Evaluate([&](const std::string& name) {
            EXPECT_EQ(name, "");
            return checked;
        });
        EXPECT_EQ(jet::expr::ToText(result), c.Result);
    }
    unsetenv("LC_ALL");
}

// Names reports each reference once in order of appearance, brackets dropped and a qualified name
// joined with a dot, and evaluation asks the given function for each of them.
TEST(ExpressionTest, NamesResolveThroughTheCaller)
{
    const Expression e = Expression::Parse("[Last Name] & \", \" & First & IIf([T].[n] > 1, \"!\", \"\")");
    EXPECT_EQ(e.Names(), (std::vector<std::string>{"Last Name", "First", "T.n"}));
    const Value v = e.Evaluate([](const std::string& name) {
        if (name == "Last Name")
            return Value::Text("Doe");
        if (name == "First")
            return Value::Text("Jo");
        // Every other name, here only T.n, gets 2, so IIf sees 2 > 1 and appends "!".
        return Value::Long(2);
    });
    EXPECT_EQ(v.String, "Doe, Jo!");
    try {
        // The resolver returns text that is not a number, so the addition fails with Type
        // mismatch, and the message quotes the whole expression text.
        Expression::Parse("[x] + 1").Evaluate([](const std::string&) { return Value::Text("abc"); });
        FAIL() << "no error";
    } catch (const ExprError& e) {
        EXPECT_STREQ(e.what(), "Type mismatch in expression '[x] + 1'");
    }
}

}  // namespace
