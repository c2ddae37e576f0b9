// Access expressions: parser and evaluator (see Expression.h).
#include "jet/expr/Expression.h"

#include "jet/expr/ExprFunctions.h"
#include "jet/expr/ExprOperators.h"
#include "jet/expr/ExprText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace jet::expr {

// Implicit stands for the left operand that a validation rule such as "> 5" leaves out; evaluation
// asks the resolver for it under an empty name.
enum class NodeKind { Literal, Name, Implicit, Negate, Not, Binary, Call, Between, In, IsNull };

// A single node type serves every kind. A default node is the Null literal. Name holds qualifiers
// joined by periods, Operator matters only for Binary and Negated only for IsNull. Children are in
// order: Between has value, low and high; In has the value and then the list; Call has its
// arguments. Nodes are shared and never changed after parsing.
struct Node {
    NodeKind Kind = NodeKind::Literal;
    Value Literal;
    std::string Name;
    Op Operator = Op::Add;
    bool Negated = false;
    std::vector<std::shared_ptr<const Node>> Children;
};

namespace {

using NodePtr = std::shared_ptr<const Node>;

// Lowers bytes with std::tolower, so only ASCII letters change. It is used for case-insensitive
// keyword, function and name comparisons.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

enum class TokenKind { End, Number, Text, Date, Name, Word, Symbol };

// Number holds the parsed value of Number and Date tokens. Text holds the spelling, or the
// unquoted content for Text tokens and the bracket content for Name tokens.
struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text;
    Value Number;
};

// A recursive-descent parser with one token of lookahead. The constructor reads the first token,
// so Current_ is always the next unconsumed token. Levels from loosest to tightest are Imp, Eqv,
// Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary sign, ^ and primaries.
class Parser {
public:
    Parser(const std::string& text, bool rule) : Text_(text), Rule_(rule) { Next(); }

    // A token left over after a whole expression is an error: "1 2" fails at '2'.
    NodePtr ParseAll()
    {
        NodePtr root = Imp();
        if (Current_.Kind != TokenKind::End)
            Fail("unexpected '" + Current_.Text + "'");
        return root;
    }

private:
    // This is a reference, so the text handed to the constructor must outlive the parser.
    const std::string& Text_;
    // In rule mode a comparison may start without its left operand.
    bool Rule_;
    // The byte offset of the first character not yet read into Current_.
    size_t At_ = 0;
    Token Current_;

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ExprError("Syntax error (" + what + ") in expression '" + Text_ + "'");
    }

    // Only Current_ is lowered, so word must be given in lowercase.
    bool IsWord(const char* word) const { return Current_.Kind == TokenKind::Word && Lower(Current_.Text) == word; }
    bool IsSymbol(const char* symbol) const { return Current_.Kind == TokenKind::Symbol && Current_.Text == symbol; }

    void Expect(const char* symbol)
    {
        if (!IsSymbol(symbol))
            Fail(std::string("expected '") + symbol + "'" +
                 (Current_.Kind == TokenKind::End ? " at the end" : " before '" + Current_.Text + "'"));
        Next();
    }

    // Reads one token starting at At_, leaving an End token at the end of the text. The order of
    // checks matters: numbers come before the '.' symbol, &H/&O before '&' as concatenation, then
    // quoted text, #dates#, [names], words and finally symbols.
    void Next()
    {
        const std::string& s = Text_;
        while (At_ < s.size() && std::isspace(static_cast<unsigned char>(s[At_])))
            ++At_;
        Current_ = Token();
        if (At_ >= s.size())
            return;
        const char c = s[At_];
        const size_t start = At_;
        // A leading period starts a number only when a digit follows, so ".5" is a number while
        // the period in "a.b" stays a qualifier symbol.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && At_ + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[At_ + 1])))) {
            // Several periods are collected here and rejected by the strtod check below: in
            // "1.2.3" strtod stops after "1.2", so the token fails.
            while (At_ < s.size() && (std::isdigit(static_cast<unsigned char>(s[At_])) || s[At_] == '.'))
                ++At_;
            // The exponent is taken only when digits follow it; in "2e" the number ends at 2 and
            // "e" is read next as a word.
            if (At_ < s.size() && (s[At_] == 'e' || s[At_] == 'E')) {
                size_t j = At_ + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    At_ = j;
                    while (At_ < s.size() && std::isdigit(static_cast<unsigned char>(s[At_])))
                        ++At_;
                }
            }
            Current_.Kind = TokenKind::Number;
            Current_.Text = s.substr(start, At_ - start);
            char* end = nullptr;
            const double d = std::strtod(Current_.Text.c_str(), &end);
            if (size_t(end - Current_.Text.c_str()) != Current_.Text.size())
                Fail("bad number " + Current_.Text);
            // A literal without a period or an exponent becomes the smallest integer kind, so
            // 40000 is a Long and 40000.0 is a Double.
            const bool whole = Current_.Text.find_first_of(".eE") == std::string::npos;
            Current_.Number = whole ? WholeNumber(d) : Value::Double(d);
            return;
        }
        // Hex digits are accepted after either prefix and ReadVal reads them. Without a digit
        // after the prefix, '&' falls through to the concatenation symbol.
        if (c == '&' && At_ + 1 < s.size() && (s[At_ + 1] == 'H' || s[At_ + 1] == 'h' || s[At_ + 1] == 'O' || s[At_ + 1] == 'o')) {
            size_t j = At_ + 2;
            while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])))
                ++j;
            if (j > At_ + 2) {
                Current_.Kind = TokenKind::Number;
                Current_.Text = s.substr(At_, j - At_);
                At_ = j;
                Current_.Number = WholeNumber(ReadVal(Current_.Text));
                return;
            }
        }
        // Either quote opens a text, and only the same quote closes it. A doubled quote inside
        // stands for one, so 'it''s' gives it's.
        if (c == '"' || c == '\'') {
            std::string text;
            ++At_;
            for (;;) {
                if (At_ >= s.size())
                    Fail("text without closing quote");
                if (s[At_] == c) {
                    if (At_ + 1 < s.size() && s[At_ + 1] == c) {
                        text += c;
                        At_ += 2;
                        continue;
                    }
                    ++At_;
                    break;
                }
                text += s[At_++];
            }
            Current_.Kind = TokenKind::Text;
            Current_.Text = text;
            return;
        }
        // The content is read with the US locale whatever the current locale is, so a date literal
        // means the same everywhere.
        if (c == '#') {
            const size_t end = s.find('#', At_ + 1);
            if (end == std::string::npos)
                Fail("date without closing #");
            Current_.Kind = TokenKind::Date;
            Current_.Text = s.substr(At_ + 1, end - At_ - 1);
            double serial = 0;
            if (!ReadDate(Current_.Text, UsLocale(), serial))
                Fail("#" + Current_.Text + "# is no date");
            Current_.Number = Value::Date(serial);
            At_ = end + 1;
            return;
        }
        // There is no escape inside brackets; the first ']' ends the name.
        if (c == '[') {
            const size_t end = s.find(']', At_ + 1);
            if (end == std::string::npos)
                Fail("name without closing ]");
            Current_.Kind = TokenKind::Name;
            Current_.Text = s.substr(At_ + 1, end - At_ - 1);
            At_ = end + 1;
            return;
        }
        // Bytes 0x80 and above count as letters, so UTF-8 names stay whole. A trailing '$' stays
        // part of the word.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            while (At_ < s.size() && (std::isalnum(static_cast<unsigned char>(s[At_])) || s[At_] == '_' ||
                                      static_cast<unsigned char>(s[At_]) >= 0x80))
                ++At_;
            if (At_ < s.size() && s[At_] == '$')
                ++At_;
            Current_.Kind = TokenKind::Word;
            Current_.Text = s.substr(start, At_ - start);
            return;
        }
        // "=<" and "=>" are turned into "<=" and ">=", so later code sees a single spelling of
        // each.
        static const char* const twoCharacter[] = {"<>", "<=", ">=", "=<", "=>"};
        for (const char* symbol : twoCharacter)
            if (s.compare(At_, 2, symbol) == 0) {
                Current_.Kind = TokenKind::Symbol;
                Current_.Text = symbol[0] == '=' ? std::string{symbol[1], symbol[0]} : std::string(symbol);
                At_ += 2;
                return;
            }
        if (std::string("+-*/\\^&=<>(),.!").find(c) == std::string::npos)
            Fail(std::string("unexpected character '") + c + "'");
        Current_.Kind = TokenKind::Symbol;
        Current_.Text = std::string(1, c);
        ++At_;
    }

    static NodePtr MakeBinary(Op op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->Kind = NodeKind::Binary;
        n->Operator = op;
        n->Children = {std::move(a), std::move(b)};
        return n;
    }

    // Word operators bind from the left: "a Or b Or c" builds Or(Or(a, b), c).
    NodePtr Level(const char* word, Op op, NodePtr (Parser::*below)())
    {
        NodePtr left = (this->*below)();
        while (IsWord(word)) {
            Next();
            left = MakeBinary(op, left, (this->*below)());
        }
        return left;
    }

    NodePtr Imp() { return Level("imp", Op::Imp, &Parser::Eqv); }
    NodePtr Eqv() { return Level("eqv", Op::Eqv, &Parser::Xor); }
    NodePtr Xor() { return Level("xor", Op::Xor, &Parser::Or); }
    NodePtr Or() { return Level("or", Op::Or, &Parser::And); }
    NodePtr And() { return Level("and", Op::And, &Parser::NotLevel); }

    // Not binds looser than comparisons, so "Not a = b" negates the whole comparison; a repeated
    // Not nests.
    NodePtr NotLevel()
    {
        if (IsWord("not")) {
            Next();
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::Not;
            n->Children = {NotLevel()};
            return n;
        }
        return Comparison();
    }

    bool AtComparison() const
    {
        if (Current_.Kind == TokenKind::Symbol)
            return Current_.Text == "=" || Current_.Text == "<>" || Current_.Text == "<" || Current_.Text == ">" ||
                   Current_.Text == "<=" || Current_.Text == ">=";
        return IsWord("is") || IsWord("between") || IsWord("in") || IsWord("like") || IsWord("alike") || IsWord("not");
    }

    // Comparisons chain from the left: "a < b = c" is Eq(Lt(a, b), c). In rule mode a text that
    // starts with a comparison, such as "> 5" or "Between 1 And 9", gets an Implicit left operand.
    NodePtr Comparison()
    {
        NodePtr left;
        if (Rule_ && AtComparison() && !IsWord("not")) {
            auto implicit = std::make_shared<Node>();
            implicit->Kind = NodeKind::Implicit;
            left = implicit;
        } else {
            left = Concat();
        }
        for (;;) {
            // The Symbol test keeps the word forms out of this branch; they are handled below.
            if (Current_.Kind == TokenKind::Symbol && AtComparison()) {
                Op op;
                OperatorOf(Current_.Text, op);
                Next();
                left = MakeBinary(op, left, Concat());
                continue;
            }
            if (IsWord("is")) {
                Next();
                bool negated = false;
                if (IsWord("not")) {
                    negated = true;
                    Next();
                }
                if (!IsWord("null"))
                    Fail("Is must be followed by [Not] Null");
                Next();
                auto n = std::make_shared<Node>();
                n->Kind = NodeKind::IsNull;
                n->Negated = negated;
                n->Children = {left};
                left = n;
                continue;
            }
            // When Not is not followed by Between, In, Like or Alike, At_ and the token are
            // restored and the operand is returned, so an enclosing level sees the Not again or
            // ParseAll reports it.
            bool negated = false;
            if (IsWord("not")) {
                // "Not Between", "Not In", "Not Like" after an operand.
                const size_t saveAt = At_;
                const Token saved = Current_;
                Next();
                if (!IsWord("between") && !IsWord("in") && !IsWord("like") && !IsWord("alike")) {
                    At_ = saveAt;
                    Current_ = saved;
                    return left;
                }
                negated = true;
            }
            NodePtr n;
            if (IsWord("like") || IsWord("alike")) {
                const Op op = IsWord("like") ? Op::Like : Op::ALike;
                Next();
                n = MakeBinary(op, left, Concat());
            } else if (IsWord("between")) {
                Next();
                NodePtr low = Concat();
                if (!IsWord("and"))
                    Fail("Between needs And");
                Next();
                auto b = std::make_shared<Node>();
                b->Kind = NodeKind::Between;
                b->Children = {left, low, Concat()};
                n = b;
            } else if (IsWord("in")) {
                Next();
                Expect("(");
                auto in = std::make_shared<Node>();
                in->Kind = NodeKind::In;
                in->Children = {left};
                if (!IsSymbol(")")) {
                    in->Children.push_back(Imp());
                    while (IsSymbol(",")) {
                        Next();
                        in->Children.push_back(Imp());
                    }
                }
                Expect(")");
                n = in;
            } else {
                return left;
            }
            // The negated forms wrap their node in Not: "x Not In (1, 2)" is Not(In(x, 1, 2)).
            if (negated) {
                auto notNode = std::make_shared<Node>();
                notNode->Kind = NodeKind::Not;
                notNode->Children = {n};
                n = notNode;
            }
            left = n;
        }
    }

    // One level of operators written as symbols, binding from the left.
    NodePtr Symbols(std::initializer_list<std::pair<const char*, Op>> ops, NodePtr (Parser::*below)())
    {
        NodePtr left = (this->*below)();
        // The first listed symbol that matches wins, and the loop ends at the first token that
        // matches none.
        for (;;) {
            bool matched = false;
            for (const auto& [symbol, op] : ops) {
                if (!IsSymbol(symbol))
                    continue;
                Next();
                left = MakeBinary(op, left, (this->*below)());
                matched = true;
                break;
            }
            if (!matched)
                return left;
        }
    }

    NodePtr Concat() { return Symbols({{"&", Op::Concat}}, &Parser::Additive); }
    NodePtr Additive() { return Symbols({{"+", Op::Add}, {"-", Op::Sub}}, &Parser::Modulo); }
    // Mod lies between + - and \, so "7 + 5 Mod 3" is 7 + (5 Mod 3) = 9.
    NodePtr Modulo() { return Level("mod", Op::Mod, &Parser::IntegerDivision); }
    NodePtr IntegerDivision() { return Symbols({{"\\", Op::IntDiv}}, &Parser::Multiplicative); }
    NodePtr Multiplicative() { return Symbols({{"*", Op::Mul}, {"/", Op::Div}}, &Parser::Unary); }

    // Unary minus binds looser than ^: "-2^2" is Negate(Pow(2, 2)) = -4. A unary plus leaves no
    // node.
    NodePtr Unary()
    {
        if (IsSymbol("-")) {
            Next();
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::Negate;
            n->Children = {Unary()};
            return n;
        }
        if (IsSymbol("+")) {
            Next();
            return Unary();
        }
        return Power();
    }

    // ^ binds from the left, so "2^3^2" is (2^3)^2 = 64. A sign directly after ^ applies only to
    // the next primary, which lets "2^-1" parse.
    NodePtr Power()
    {
        NodePtr left = Primary();
        while (IsSymbol("^")) {
            Next();
            NodePtr right;
            if (IsSymbol("-") || IsSymbol("+")) {
                const bool minus = IsSymbol("-");
                Next();
                right = Primary();
                if (minus) {
                    auto n = std::make_shared<Node>();
                    n->Kind = NodeKind::Negate;
                    n->Children = {right};
                    right = n;
                }
            } else {
                right = Primary();
            }
            left = MakeBinary(Op::Pow, left, right);
        }
        return left;
    }

    // n starts as a Null literal, which is what the word Null returns unchanged.
    NodePtr Primary()
    {
        auto n = std::make_shared<Node>();
        switch (Current_.Kind) {
        case TokenKind::Number:
        case TokenKind::Date:
            n->Literal = Current_.Number;
            Next();
            return n;
        case TokenKind::Text:
            n->Literal = Value::Text(Current_.Text);
            Next();
            return n;
        case TokenKind::Name:
            n->Kind = NodeKind::Name;
            n->Name = Current_.Text;
            Next();
            QualifiedName(*n);
            return n;
        case TokenKind::Word: {
            const std::string word = Lower(Current_.Text);
            if (word == "null") {
                Next();
                return n;
            }
            if (word == "true" || word == "yes" || word == "on" || word == "false" || word == "no" || word == "off") {
                n->Literal = Value::Bool(word == "true" || word == "yes" || word == "on");
                Next();
                return n;
            }
            // These words can only follow an operand, so meeting one here is a syntax error.
            static const char* const reserved[] = {"and", "or", "not", "xor", "eqv", "imp", "mod", "like", "alike",
                                                   "is", "between", "in"};
            for (const char* r : reserved)
                if (word == r)
                    Fail("'" + Current_.Text + "' where an operand belongs");
            const std::string name = Current_.Text;
            Next();
            // An unknown function is reported while parsing, before any evaluation.
            if (IsSymbol("(")) {
                if (!FindFunction(name))
                    throw ExprError("Undefined function '" + name + "' in expression '" + Text_ + "'");
                Next();
                n->Kind = NodeKind::Call;
                n->Name = name;
                if (!IsSymbol(")")) {
                    n->Children.push_back(Imp());
                    while (IsSymbol(",")) {
                        Next();
                        n->Children.push_back(Imp());
                    }
                }
                Expect(")");
                return n;
            }
            // A word naming a function that needs no argument becomes a call even without
            // brackets. A bracketed [Date] is a Name token and stays a field.
            if (const FunctionInfo* f = FindFunction(name); f && f->MinArguments == 0) {
                // Date, Now, Time without brackets.
                n->Kind = NodeKind::Call;
                n->Name = name;
                return n;
            }
            n->Kind = NodeKind::Name;
            n->Name = name;
            QualifiedName(*n);
            return n;
        }
        case TokenKind::Symbol:
            // Parentheses only group and leave no node of their own.
            if (IsSymbol("(")) {
                Next();
                NodePtr inner = Imp();
                Expect(")");
                return inner;
            }
            // Fail never returns, so this case cannot fall into the next one.
            Fail("'" + Current_.Text + "' where an operand belongs");
        case TokenKind::End:
            Fail("an operand is missing at the end");
        }
        Fail("unexpected token");
    }

    // Joins the qualifiers after '.' or '!' with periods: [Orders]![Total] becomes the name
    // "Orders.Total".
    void QualifiedName(Node& n)
    {
        while (IsSymbol(".") || IsSymbol("!")) {
            Next();
            if (Current_.Kind != TokenKind::Name && Current_.Kind != TokenKind::Word)
                Fail("a name must follow . or !");
            n.Name += "." + Current_.Text;
            Next();
        }
    }
};

Value Eval(const Node& n, const Resolver& names);

Value EvalBinary(const Node& n, const Resolver& names)
{
    // And/Or still look at both sides (Null rules), as Access does.
    return Binary(n.Operator, Eval(*n.Children[0], names), Eval(*n.Children[1], names));
}

// Walks the tree depth-first and hands operator semantics, including Null handling, to the
// operator and function modules.
Value Eval(const Node& n, const Resolver& names)
{
    switch (n.Kind) {
    case NodeKind::Literal:
        return n.Literal;
    case NodeKind::Name:
    case NodeKind::Implicit:
        // A Name or Implicit node without a resolver raises. Otherwise Implicit passes an empty
        // name.
        if (!names)
            throw ExprError("Unknown name '" + n.Name + "'");
        return names(n.Kind == NodeKind::Implicit ? std::string() : n.Name);
    case NodeKind::Negate:
        return Negate(Eval(*n.Children[0], names));
    case NodeKind::Not:
        return Not(Eval(*n.Children[0], names));
    case NodeKind::Binary:
        return EvalBinary(n, names);
    case NodeKind::IsNull: {
        const bool isNull = Eval(*n.Children[0], names).IsNull();
        return Value::Bool(n.Negated ? !isNull : isNull);
    }
    // The tested value is evaluated once and used in both comparisons, and the Null rules of And
    // decide the result.
    case NodeKind::Between: {
        const Value v = Eval(*n.Children[0], names);
        return Binary(Op::And, Binary(Op::Ge, v, Eval(*n.Children[1], names)), Binary(Op::Le, v, Eval(*n.Children[2], names)));
    }
    // A Null value gives Null. A comparison that yields Null counts as no match, and the first
    // match returns True without evaluating the rest of the list.
    case NodeKind::In: {
        const Value v = Eval(*n.Children[0], names);
        if (v.IsNull())
            return v;
        for (size_t i = 1; i < n.Children.size(); ++i) {
            const Value equal = Binary(Op::Eq, v, Eval(*n.Children[i], names));
            if (!equal.IsNull() && equal.Number != 0)
                return Value::Bool(true);
        }
        return Value::Bool(false);
    }
    // Iif, Switch and Choose evaluate lazily only when their argument counts fit. Otherwise they
    // fall through to CallFunction, which receives every argument already evaluated.
    case NodeKind::Call: {
        const std::string name = Lower(n.Name);
        // The branches not taken are never evaluated.
        if (name == "iif" && n.Children.size() == 3) {
            const Value c = Eval(*n.Children[0], names);
            // A Null condition picks the false branch.
            return Eval(*n.Children[!c.IsNull() && ToBool(c) ? 1 : 2], names);
        }
        // The arguments are taken as condition/value pairs in order. When no condition is true the
        // result is Null.
        if (name == "switch" && n.Children.size() % 2 == 0) {
            for (size_t i = 0; i < n.Children.size(); i += 2) {
                const Value c = Eval(*n.Children[i], names);
                if (!c.IsNull() && ToBool(c))
                    return Eval(*n.Children[i + 1], names);
            }
            return Value::Null();
        }
        if (name == "choose" && n.Children.size() >= 2) {
            const Value i = Eval(*n.Children[0], names);
            if (i.IsNull())
                return i;
            // The index is truncated, so Choose(2.7, "a", "b", "c") picks "b". An index below 1 or
            // beyond the choices gives Null.
            const double k = std::trunc(ToDouble(i));
            return k >= 1 && k < double(n.Children.size()) ? Eval(*n.Children[size_t(k)], names) : Value::Null();
        }
        std::vector<Value> arguments;
        for (const auto& child : n.Children)
            arguments.push_back(Eval(*child, names));
        return CallFunction(n.Name, arguments);
    }
    }
    return Value::Null();
}

// Depth-first, in order of first appearance. A name already listed in any letter case is skipped,
// so the first spelling wins. Implicit nodes add no name.
void CollectNames(const Node& n, std::vector<std::string>& out)
{
    if (n.Kind == NodeKind::Name) {
        for (const std::string& known : out)
            if (Lower(known) == Lower(n.Name))
                return;
        out.push_back(n.Name);
    }
    for (const auto& child : n.Children)
        CollectNames(*child, out);
}

}  // namespace

// Text_ keeps the original text for error messages. The Parser only borrows body, which lives
// until ParseAll returns; the tree keeps copies of the token texts.
Expression Expression::Parse(const std::string& text, bool rule)
{
    Expression e;
    e.Text_ = text;
    std::string body = text;
    // Default values and rules may begin with "=".
    const size_t first = body.find_first_not_of(" \t\r\n");
    // In a rule a leading "=" is a comparison with the implicit operand, so it is stripped only
    // for other expressions.
    if (first != std::string::npos && body[first] == '=' && !rule)
        body = body.substr(first + 1);
    Parser parser(body, rule);
    e.Root_ = parser.ParseAll();
    return e;
}

// An error that does not yet name an expression gets this expression's text added once. Errors
// that already carry it, such as syntax errors, are rethrown unchanged, and exceptions of other
// types pass through untouched.
Value Expression::Evaluate(const Resolver& names) const
{
    try {
        return Eval(*Root_, names);
    } catch (const ExprError& error) {
        const std::string text = error.what();
        if (text.find("expression '") != std::string::npos)
            throw;
        throw ExprError(text + " in expression '" + Text_ + "'");
    }
}

std::vector<std::string> Expression::Names() const
{
    std::vector<std::string> out;
    CollectNames(*Root_, out);
    return out;
}

// Parses the text again on every call; to evaluate repeatedly, keep the Expression from Parse.
Value Evaluate(const std::string& text, const Resolver& names) { return Expression::Parse(text).Evaluate(names); }

}  // namespace jet::expr
