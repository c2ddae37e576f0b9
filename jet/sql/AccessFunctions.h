// The functions of Access SQL as SQLite functions on the connection the bridge
// attaches to: IIf, Nz, text (UCase, LCase, Len, Left, Right, Mid, InStr,
// Val, Str, CStr), conversions (CInt, CLng, CDbl, CDate), numbers (Int, Fix,
// Round with Access's rounding to even, Sgn), IsNull, dates (Now, Date, Time,
// Year ... Weekday, DateAdd, DateDiff, DatePart, DateSerial), Format and the
// helper the dialect uses for "&". Dates travel as the bridge's text form
// "YYYY-MM-DD HH:MM:SS"; a bad argument ends the statement with an error
// naming the function. Left, Right and IsNull are SQLite keywords: they are
// registered as access_left, access_right and access_isnull, the names the
// dialect rewrite gives them.
#pragma once

struct sqlite3;

namespace jet {

// Name of the function that concatenates as Access's "&" does: NULL counts as
// the empty text, the result is NULL only when every operand is NULL.
extern const char* const AccessConcatFunction;

// Registers every function on the connection (again is harmless). Returns a
// SQLite result code.
int RegisterAccessFunctions(sqlite3* db);

}  // namespace jet
