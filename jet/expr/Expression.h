// Access expressions: parsed once, evaluated against a row. The syntax is
// Access's: literals (numbers, &H/&O numbers, "texts" and 'texts', #dates#,
// True/False/Yes/No/On/Off, Null), names ([Name], Name, [Table].[Name],
// [Table]![Name]), function calls, the operators ^, unary -, * /, \, Mod,
// + -, &, comparisons with Like, ALike, Is [Not] Null, [Not] Between ... And,
// [Not] In (...), then Not, And, Or, Xor, Eqv, Imp (loosest). A validation
// rule may leave out its left operand ("<1000", "Is Null Or >0"): it stands
// for the value the rule checks. IIf, Switch and Choose evaluate only the
// branch they take.
#pragma once

#include "jet/expr/ExprValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jet::expr {

struct Node;

// A name's value while evaluating (the name as written, brackets removed;
// "" for the left-out operand of a validation rule). Throws ExprError for
// names it does not know.
using Resolver = std::function<Value(const std::string& name)>;

class Expression {
public:
    // Parses the text; ExprError "Syntax error ..." naming the text when it is
    // no expression. With rule, a comparison may leave out its left operand.
    static Expression Parse(const std::string& text, bool rule = false);

    Value Evaluate(const Resolver& names = {}) const;
    // The names the expression refers to, each once, in order of appearance.
    std::vector<std::string> Names() const;
    const std::string& Text() const { return Text_; }

private:
    std::string Text_;
    std::shared_ptr<const Node> Root_;
};

// Parses and evaluates in one step.
Value Evaluate(const std::string& text, const Resolver& names = {});

}  // namespace jet::expr
