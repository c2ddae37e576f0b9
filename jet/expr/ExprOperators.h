// The operators of Access expressions on values: arithmetic (+ - * / \ Mod ^),
// "&", comparisons, the logical/bitwise And Or Xor Eqv Imp Not, Like and
// ALike. Null propagates as Access has it (And/Or/Imp know when Null cannot
// matter); errors are ExprError ("Division by zero", "Type mismatch",
// "Overflow").
#pragma once

#include "jet/expr/ExprValue.h"

#include <string>

namespace jet::expr {

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Eqv, Imp, Like, ALike };

Value Binary(Op op, const Value& a, const Value& b);
Value Negate(const Value& a);
Value Not(const Value& a);

// The operator of a spelling ("+", "Mod", "<>", ...; letters in any case); false if none.
bool OperatorOf(const std::string& spelling, Op& op);

// Text comparison as Access's queries make it: letters without regard to case.
int CompareText(const std::string& a, const std::string& b);

// Like patterns: ANSI-89 (* ? # [list] [!list], Access's own expressions) or
// ANSI-92 (% _ [list] [!list], ALike and SQL through OLE DB); letters
// compared without regard to case.
bool Matches(const std::string& text, const std::string& pattern, bool ansi92);

}  // namespace jet::expr
