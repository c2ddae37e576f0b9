// The Access functions on a plain SQLite connection: each expression of a
// table evaluated and compared as text, and the errors of bad arguments. The
// cases run with German regional settings (LC_ALL), in which the functions
// write and read text.
#include "jet/sql/AccessFunctions.h"
#include "jet/sql/SqlFunctions.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Each test gets a fresh in-memory connection with the Access functions registered, under German
// regional settings. SetUp saves LC_ALL before changing it, and TearDown closes the connection and
// puts LC_ALL back as it was.
class AccessFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // getenv's pointer may be invalidated by the setenv below, so the old value is copied into
        // SavedLocale first.
        const char* before = std::getenv("LC_ALL");
        // HadLocale tells an unset LC_ALL from one set to an empty string, so TearDown can unset
        // it again rather than leave it empty.
        HadLocale = before != nullptr;
        SavedLocale = before ? before : "";
        // The expected texts depend on this setting being in force: decimal commas as in CStr(2.5)
        // giving "2,5", German month and day names, and day-first dates.
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        // If an ASSERT here fails, SetUp stops but TearDown still runs. Closing a null Db is a
        // no-op in SQLite.
        ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
        ASSERT_EQ(jet::RegisterAccessFunctions(Db), SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(Db);
        if (HadLocale)
            setenv("LC_ALL", SavedLocale.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    // The value of an expression as text ("NULL" for NULL); "error: ..." when it fails.
    std::string Eval(const std::string& expression)
    {
        // Eval prepares "SELECT " plus the expression and reads only the first column of the first
        // row.
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT " + expression;
        // Prepare fails for unknown functions, which is where the "no such function" message of
        // BadArgumentsNameTheFunction comes from.
        if (sqlite3_prepare_v2(Db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(Db);
        std::string result;
        // A function that raises an error makes step return something other than SQLITE_ROW, so
        // its message is taken from the else branch.
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // sqlite3_column_text turns numbers into text, so a real keeps its ".0" (Val('x')
            // gives "0.0") while an integer does not (Int(7) gives "7"). The expected strings
            // therefore also check the result's type.
            const unsigned char* text = sqlite3_column_text(statement, 0);
            // Only NULL yields a null pointer here. An empty text stays "", which is why Nz(NULL)
            // expects "" rather than "NULL".
            result = text ? reinterpret_cast<const char*>(text) : "NULL";
        } else {
            // The message is read before finalize, while the connection still holds the step's
            // error.
            result = std::string("error: ") + sqlite3_errmsg(Db);
        }
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* Db = nullptr;
    bool HadLocale = false;
    std::string SavedLocale;
};

// One case: the expression that goes after SELECT, and the exact text Eval should return for it.
struct TCase {
    const char* Expression;
    const char* Expected;
};

}  // namespace

TEST_F(AccessFunctions, TextFunctions)
{
    // Str keeps a point and a leading blank for positives, while CStr and Format follow the German
    // comma and grouping. UCase leaves ß as it is.
    const TCase cases[] = {
        {"access_concat('a', NULL, 3)", "a3"},
        {"access_concat(NULL, NULL)", "NULL"},
        {"Nz(NULL, 'x')", "x"},
        {"Nz(NULL)", ""},
        {"Nz(5, 'x')", "5"},
        {"access_isnull(NULL)", "-1"},
        {"access_isnull('')", "0"},
        {"UCase('straße äöü éß')", "STRAßE ÄÖÜ Éß"},
        {"UCase('ıłžœ αβγ ς жё')", "IŁŽŒ ΑΒΓ Σ ЖЁ"},
        {"LCase('ÄÖÜ ŁŽ ΑΒΓ ЖЁ Abc')", "äöü łž αβγ жё abc"},
        {"UCase(NULL)", "NULL"},
        {"Len('Grün')", "4"},
        {"Len('')", "0"},
        {"access_left('Bohrung', 4)", "Bohr"},
        {"access_left('Bö', 10)", "Bö"},
        {"access_right('Bohrung', 3)", "ung"},
        {"Mid('Aufschluß', 4, 5)", "schlu"},
        {"Mid('Aufschluß', 8)", "uß"},
        {"Mid('abc', 9)", ""},
        {"InStr('Bohrung', 'RUNG')", "4"},
        {"InStr(5, 'abcabc', 'b')", "5"},
        {"InStr(1, 'abcABC', 'B', 0)", "5"},
        {"InStr('abc', 'x')", "0"},
        {"InStr('Straße', 'SSE')", "0"},
        {"Val('  12.5 m')", "12.5"},
        {"Val('x')", "0.0"},
        {"Val('1 2 3')", "123.0"},
        {"Str(42)", " 42"},
        {"Str(-1.5)", "-1.5"},
        {"CStr(2.5)", "2,5"},
        {"CStr(7)", "7"},
        {"Format(1234.5, '#,##0.00')", "1.234,50"},
        {"Format(0.256, '0.0%')", "25,6%"},
        {"Format(3, '000')", "003"},
        {"Format(2.5, 'Fixed')", "2,50"},
        {"Format(1, 'Yes/No')", "Ja"},
        {"Format('2024-03-05 14:07:09', 'dd.mm.yyyy hh:nn:ss')", "05.03.2024 14:07:09"},
        {"Format('2024-03-05', 'yyyy-mm-dd')", "2024-03-05"},
        {"Format('2024-03-05', 'd. mmmm yyyy')", "5. März 2024"},
        {"Format('2024-03-05', 'mmm yy')", "Mär 24"},
        {"Format('2024-03-05', 'dddd')", "Dienstag"},
        {"Format('2024-03-05 14:07:00', 'Short Date')", "05.03.2024"},
        {"Format('2024-03-05 14:07:00', 'Short Time')", "14:07"},
        {"Format('2024-03-05 14:07:00', 'h:nn AM/PM')", "2:07 PM"},
        {"Format(NULL, '0')", "NULL"},
    };
    // EXPECT rather than ASSERT, so every case runs. The expression is streamed with the failure
    // to name the case that failed.
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Expression), c.Expected) << c.Expression;
}

TEST_F(AccessFunctions, NumberFunctionsAndConversions)
{
    // CInt and CLng round halves to even (2.5 gives 2, 3.5 gives 4). Int floors while Fix
    // truncates (-2.5 gives -3 and -2). CDate counts days from 1899-12-30, so 45356.5 is
    // 2024-03-05 at noon. For -1.25, the day part -1 gives the 29th and the fraction .25 adds 6
    // hours.
    const TCase cases[] = {
        {"CInt(2.5)", "2"},      {"CInt(3.5)", "4"},       {"CInt('-7,6')", "-8"},  {"CLng(123456.5)", "123456"},
        {"CDbl('1,25')", "1.25"}, {"Int(-2.5)", "-3.0"},   {"Fix(-2.5)", "-2.0"},  {"Int(7)", "7"},
        {"Round(2.5)", "2.0"},   {"Round(3.5)", "4.0"},    {"Round(2.675, 2)", "2.68"}, {"Round(-1.25, 1)", "-1.2"},
        {"Sgn(-3)", "-1"},       {"Sgn(0)", "0"},          {"Sgn(0.1)", "1"},
        {"CDate('5.3.2024')", "2024-03-05 00:00:00"},
        {"CDate('3/5/2024 2:30 PM')", "2024-05-03 14:30:00"},  // day first in German settings
        {"CDate(45356.5)", "2024-03-05 12:00:00"},
        {"CDate(-1.25)", "1899-12-29 06:00:00"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Expression), c.Expected) << c.Expression;
}

// DateAdd clamps to the month's last day (Jan 31 plus one month is Feb 29). DateDiff counts
// boundaries crossed, so one day across New Year is one year.
TEST_F(AccessFunctions, DateFunctions)
{
    const TCase cases[] = {
        {"Year('2024-03-05 14:07:09')", "2024"},
        {"Month('2024-03-05 14:07:09')", "3"},
        {"Day('2024-03-05 14:07:09')", "5"},
        {"Hour('2024-03-05 14:07:09')", "14"},
        {"Minute('2024-03-05 14:07:09')", "7"},
        {"Second('2024-03-05 14:07:09')", "9"},
        {"Year(NULL)", "NULL"},
        {"Weekday('2024-03-05')", "3"},     // a Tuesday, Sunday counts 1
        {"Weekday('2024-03-05', 2)", "2"},  // Monday first
        {"DateAdd('m', 1, '2024-01-31')", "2024-02-29 00:00:00"},
        {"DateAdd('yyyy', -1, '2024-02-29')", "2023-02-28 00:00:00"},
        {"DateAdd('q', 1, '2024-11-15')", "2025-02-15 00:00:00"},
        {"DateAdd('d', 10, '2024-02-25')", "2024-03-06 00:00:00"},
        {"DateAdd('ww', 2, '2024-03-05')", "2024-03-19 00:00:00"},
        {"DateAdd('h', 30, '2024-03-05 12:00:00')", "2024-03-06 18:00:00"},
        {"DateAdd('n', -90, '2024-03-05 00:30:00')", "2024-03-04 23:00:00"},
        {"DateAdd('s', 61, '2024-03-05 23:59:59')", "2024-03-06 00:01:00"},
        {"DateDiff('d', '2024-01-01', '2024-03-01')", "60"},
        {"DateDiff('m', '2023-12-31', '2024-01-01')", "1"},
        {"DateDiff('yyyy', '2023-12-31', '2024-01-01')", "1"},
        {"DateDiff('q', '2024-03-31', '2024-04-01')", "1"},
        {"DateDiff('h', '2024-03-05 23:59:00', '2024-03-06 00:01:00')", "1"},
        {"DateDiff('n', '2024-03-05 10:00:00', '2024-03-05 09:00:00')", "-60"},
        {"DateDiff('ww', '2024-03-02', '2024-03-03')", "1"},  // Saturday to Sunday
        {"DateDiff('w', '2024-03-02', '2024-03-09')", "1"},
        {"DatePart('yyyy', '2024-03-05')", "2024"},
        {"DatePart('q', '2024-08-05')", "3"},
        {"DatePart('y', '2024-03-05')", "65"},
        {"DatePart('w', '2024-03-05')", "3"},
        {"DatePart('ww', '2024-01-07')", "2"},
        {"DatePart('h', '2024-03-05 14:07:09')", "14"},
        {"DateSerial(2024, 14, 1)", "2025-02-01 00:00:00"},
        {"DateSerial(2024, 3, 0)", "2024-02-29 00:00:00"},
        {"DateSerial(99, 1, 1)", "1999-01-01 00:00:00"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Expression), c.Expected) << c.Expression;

    // Now, Date and Time: today's values in the bridge's form.
    const std::time_t now = std::time(nullptr);
    // Zero-initialised and filled by localtime_r, giving the same local date the functions are
    // expected to use.
    std::tm local{};
    localtime_r(&now, &local);
    // Large enough for "YYYY-MM-DD" and its terminating null.
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_EQ(Eval("Date()"), std::string(today) + " 00:00:00");
    EXPECT_EQ(Eval("substr(Now(), 1, 10)"), today);
    // Time() carries the date part 1899-12-30, day zero of the CDate cases above.
    EXPECT_EQ(Eval("substr(Time(), 1, 11)"), "1899-12-30 ");
}

// Each bad argument must fail with an error message that names the function it was passed to.
TEST_F(AccessFunctions, BadArgumentsNameTheFunction)
{
    const TCase cases[] = {
        {"CInt(40000)", "error: Overflow in CInt()"},
        {"CLng('abc')", "error: Type mismatch in CLng()"},
        {"CDate('31.2.2024')", "error: Type mismatch in CDate()"},
        {"CDate(NULL)", "error: Invalid use of Null in CDate()"},
        {"Year('kein Datum')", "error: Type mismatch in Year()"},
        {"DateAdd('x', 1, '2024-01-01')", "error: Invalid procedure call or argument in DateAdd()"},
        {"access_left('abc', -1)", "error: Invalid procedure call or argument in Left()"},
        {"Mid('abc', 0)", "error: Invalid procedure call or argument in Mid()"},
        {"NoSuchFunction(1)", "error: no such function: NoSuchFunction"},
    };
    // Only the prefix as long as the expected text is compared, so any text after the message does
    // not fail the case.
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Expression).substr(0, std::string(c.Expected).size()), c.Expected) << c.Expression;
}

TEST_F(AccessFunctions, OperatorsAndValuesCrossAsAccessHasThem)
{
    // Registered here before the cases, since the LIKE cases with [a-c] and [!a-c] lists depend on
    // it.
    ASSERT_EQ(jet::RegisterAccessCollation(Db), SQLITE_OK);  // LIKE with [list]
    const TCase cases[] = {
        {"access_div(7, 2)", "3.5"},
        {"access_sub(30, -7)", "37"},
        {"access_add('2017-01-01 00:00:00', 27)", "2017-01-28 00:00:00"},
        {"access_sub('2017-03-01 00:00:00', '2017-02-01 00:00:00')", "28.0"},
        {"access_add('foo', 'bar')", "foobar"},
        {"access_concat(access_sub(CDbl(9), 37), ' blah ')", "-28 blah "},
        {"access_mod(-5.5, 4)", "-2"},
        {"access_idiv(7, 2)", "3"},
        {"access_pow(2, 10)", "1024.0"},
        {"access_neg(NULL) IS NULL", "1"},
        {"access_xor(5, 3)", "6"},
        {"access_eqv(-1, -1)", "-1"},
        {"access_imp(0, NULL)", "-1"},
        {"access_alike('ABC', 'a%')", "-1"},
        {"Val('&H123')", "291.0"},
        {"Hex(9786)", "263A"},
        {"round(Log(0.2), 6)", "-1.609438"},
        {"Replace('Hello', 'L', 'x')", "Hexxo"},
        {"Replace('Hello', 'L', 'x', 1, -1, 0)", "Hello"},
        {"InStr(1, 'abcABC', 'B')", "2"},
        {"'ab' LIKE 'a[a-c]'", "1"},
        {"'ad' LIKE 'a[!a-c]'", "1"},
        {"'ab' LIKE 'a[!a-c]'", "0"},
        {"Year(DateSerial(2020, 2, 30))", "2020"},
        {"Space(2) || 'x'", "  x"},
        {"substr(Date(), 1, 2)", "20"},
        {"date('2024-03-05')", "2024-03-05"},  // SQLite's own date() with an argument stays
    };
    // access_add adds days to a date but concatenates two texts, and access_sub of two dates gives
    // the days between them (28.0 for February 2017).
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Expression), c.Expected) << c.Expression;

    // Errors where Access raises them, naming the expression the dialect passes along.
    EXPECT_EQ(Eval("access_div(1, 0, '1 / 0')"), "error: Division by zero in expression '1 / 0'");
    EXPECT_EQ(Eval("access_mod(5, 0, '5 Mod 0')"), "error: Division by zero in expression '5 Mod 0'");
    // The third argument is only the text used in the error message. The mismatch arises because
    // 'foo' is not a number for subtraction, whereas access_add('foo', 'bar') concatenates.
    EXPECT_EQ(Eval("access_sub(12, 'foo', '12 - \"foo\"')"), "error: Type mismatch in expression '12 - \"foo\"'");
}
