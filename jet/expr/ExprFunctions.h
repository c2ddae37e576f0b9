// The functions of Access expressions, by name (any case): text, conversion,
// math, date, financial and inspection functions with Access's optional
// arguments, Null rules and errors. An argument of the wrong kind raises
// ExprError naming the function.
#pragma once

#include "jet/expr/ExprValue.h"

#include <string>
#include <vector>

namespace jet::expr {

struct FunctionInfo {
    const char* Name;  // as Access spells it
    int MinArguments;
    int MaxArguments;  // -1: any number
    bool Varies;       // Now, Date, Rnd ...: not the same for the same arguments
};

// The function of a name (any case); nullptr when Access has none of that name.
const FunctionInfo* FindFunction(const std::string& name);

// Every function, for registering them elsewhere.
const std::vector<FunctionInfo>& Functions();

// Calls a function with its arguments (their count checked: "Wrong number of
// arguments used with function in query expression 'Name'").
Value CallFunction(const std::string& name, const std::vector<Value>& arguments);

}  // namespace jet::expr
