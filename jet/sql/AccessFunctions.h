// The functions and operators of Access SQL as SQLite functions on the
// connection the bridge attaches to, every one evaluated by the Access
// expression evaluator (jet/expr): the functions under their Access names
// (one registration per number of arguments Access accepts, so SQLite's own
// functions of other arities stay), and the operators SQLite does not have
// or has with other rules under the names the dialect rewrite gives them:
// access_add, access_sub, access_mul, access_div, access_idiv, access_mod,
// access_pow, access_neg, access_xor, access_eqv, access_imp, access_alike
// and access_concat. An operator may take the Access text of its expression
// as a last argument; its errors then name it.
//
// Values cross as SQLite has them: a text in the bridge's date form
// "YYYY-MM-DD HH:MM:SS" is a date, dates come back in that form, Booleans as
// -1 and 0. Left, Right and IsNull are SQLite keywords: they are registered
// as access_left, access_right and access_isnull. IIf stays SQLite's iif,
// which like Access's evaluates only the branch it takes.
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
