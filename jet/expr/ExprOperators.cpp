// The operators of Access expressions (see ExprOperators.h).
#include "jet/expr/ExprOperators.h"

#include "jet/expr/ExprText.h"
#include "jet/TextCodec.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

namespace jet::expr {

namespace {

// Decodes one code point at a time (NextCodePoint advances i) and lowercases each, so text
// comparison and Like ignore case.
std::vector<char32_t> Folded(const std::string& text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();)
        out.push_back(LowerLetter(char32_t(NextCodePoint(text.data(), text.size(), i))));
    return out;
}

bool IsWhole(Type t) { return t == Type::Boolean || t == Type::Byte || t == Type::Integer || t == Type::Long; }

// A numeric result of kind t, widened when it does not fit (Integer -> Long -> Double).
Value Numeric(Type t, double r)
{
    // Boolean and Byte results become Integer unless a Byte result stays in 0..255: Byte 200 +
    // Byte 100 = 300 gives Integer, True + True = -2 gives Integer.
    if (t == Type::Boolean || t == Type::Byte)
        t = (t == Type::Byte && r >= 0 && r <= 255) ? Type::Byte : Type::Integer;
    // Integer 30000 + 30000 = 60000 widens to Long; a Long overflow widens in turn to Double on
    // the next check.
    if (t == Type::Integer && (r < -32768 || r > 32767))
        t = Type::Long;
    if (t == Type::Long && (r < -2147483648.0 || r > 2147483647.0))
        t = Type::Double;
    // A Single beyond float's largest value goes to Double instead of becoming infinity in the
    // cast below.
    if (t == Type::Single && std::fabs(r) > 3.402823466e38)
        t = Type::Double;
    if (t == Type::Currency) {
        // Currency keeps four decimals, so 1.23456 becomes 1.2346; the limit is the whole part of
        // the largest signed 64-bit count of ten-thousandths.
        r = std::nearbyint(r * 10000) / 10000;
        if (std::fabs(r) > 922337203685477.0)
            throw ExprError("Overflow");
    }
    // Passing through float gives the stored Single float precision.
    if (t == Type::Single)
        r = double(float(r));
    // Catches Double results that overflowed, such as 1e308 * 10.
    if (!std::isfinite(r))
        throw ExprError("Overflow");
    return Value::Of(t, r);
}

// The numeric kind of an operand: texts count as Double, dates as Double.
Type KindOf(const Value& v)
{
    // Texts and dates take part in arithmetic as Double; Binary handles Date operands of + and -
    // before this is reached.
    return v.IsNumeric() ? v.Kind : Type::Double;
}

// Rounds with RoundEven, then requires the 32-bit Long range; 3e9 raises Overflow.
int64_t WholeOperand(const Value& v)
{
    const double d = RoundEven(ToDouble(v));
    if (d < -2147483648.0 || d > 2147483647.0)
        throw ExprError("Overflow");
    return int64_t(d);
}

Type WholeKind(const Value& a, const Value& b)
{
    const Type ka = a.Kind == Type::Long || !IsWhole(a.Kind) ? Type::Long : Type::Integer;
    const Type kb = b.Kind == Type::Long || !IsWhole(b.Kind) ? Type::Long : Type::Integer;
    return ka == Type::Long || kb == Type::Long ? Type::Long : Type::Integer;
}

Value Compare(Op op, const Value& a, const Value& b)
{
    int c = 0;
    if (a.IsText() && b.IsText()) {
        c = CompareText(a.String, b.String);
    } else {
        // When either side is a Date, a text operand is converted with ToDate and the rest
        // numerically, so a date compares with a date text by value rather than as text.
        const double x = a.Kind == Type::Date || b.Kind == Type::Date ? (a.IsText() ? ToDate(a) : ToDouble(a)) : ToDouble(a);
        const double y = a.Kind == Type::Date || b.Kind == Type::Date ? (b.IsText() ? ToDate(b) : ToDouble(b)) : ToDouble(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
    case Op::Eq: return Value::Bool(c == 0);
    case Op::Ne: return Value::Bool(c != 0);
    case Op::Lt: return Value::Bool(c < 0);
    case Op::Le: return Value::Bool(c <= 0);
    case Op::Gt: return Value::Bool(c > 0);
    // Ge; Binary passes only comparison operators here.
    default: return Value::Bool(c >= 0);
    }
}

Value Logical(Op op, const Value& a, const Value& b)
{
    // The result is Boolean only when both operands are Boolean or Null; otherwise it is a whole
    // number, so 12 And 10 = 8.
    const bool booleans = (a.Kind == Type::Boolean || a.IsNull()) && (b.Kind == Type::Boolean || b.IsNull());
    auto result = [&](int64_t r) {
        if (booleans)
            return Value::Bool(r != 0);
        // Truncating to 32 bits keeps the sign of complements: ~(x ^ y) of two Longs stays a valid
        // Long.
        return WholeNumber(double(int32_t(r)));
    };
    if (a.IsNull() || b.IsNull()) {
        // Null where the other operand cannot decide the result.
        const Value& other = a.IsNull() ? b : a;
        if (other.IsNull())
            return Value::Null();
        const int64_t o = WholeOperand(other);
        switch (op) {
        // False And Null is False and True Or Null is True; Xor and Eqv with Null are always Null.
        case Op::And: return o == 0 ? result(0) : Value::Null();
        case Op::Or: return o == -1 ? result(-1) : Value::Null();
        case Op::Imp:
            // Null Imp True is True.
            if (a.IsNull())
                return o == -1 ? result(-1) : Value::Null();
            // Here Null is the right operand: False Imp Null is True.
            return o == 0 ? result(-1) : Value::Null();
        default: return Value::Null();
        }
    }
    const int64_t x = WholeOperand(a), y = WholeOperand(b);
    switch (op) {
    case Op::And: return result(x & y);
    case Op::Or: return result(x | y);
    case Op::Xor: return result(x ^ y);
    case Op::Eqv: return result(~(x ^ y));
    // Imp as ~x | y: True Imp False = ~(-1) | 0 = 0, False.
    default: return result(~x | y);
    }
}

}  // namespace

// Compares lowercased code points in order; when one is a prefix of the other, the shorter sorts
// first, so "ab" < "ABC" gives -1 and "Ab" against "aB" gives 0.
int CompareText(const std::string& a, const std::string& b)
{
    const std::vector<char32_t> x = Folded(a), y = Folded(b);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

namespace {

// Backtracking match: the many-character wildcard tries every split of the remaining text,
// including an empty one. ALike uses % and _; Like uses *, ? and # for one digit; [lists] work in
// both.
bool MatchFrom(const std::vector<char32_t>& t, size_t ti, const std::vector<char32_t>& p, size_t pi, bool ansi92)
{
    const char32_t many = ansi92 ? U'%' : U'*', one = ansi92 ? U'_' : U'?';
    while (pi < p.size()) {
        const char32_t c = p[pi];
        if (c == many) {
            for (size_t k = ti; k <= t.size(); ++k)
                if (MatchFrom(t, k, p, pi + 1, ansi92))
                    return true;
            return false;
        }
        // Every other pattern element needs a text character, so "a?" does not match "a".
        if (ti >= t.size())
            return false;
        if (c == one) {
            ++ti, ++pi;
            continue;
        }
        if (c == U'#' && !ansi92) {
            if (t[ti] < U'0' || t[ti] > U'9')
                return false;
            ++ti, ++pi;
            continue;
        }
        if (c == U'[') {
            size_t end = pi + 1;
            // A ] right after [ or [! is a character of the list.
            if (end < p.size() && p[end] == U'!')
                ++end;
            if (end < p.size() && p[end] == U']')
                ++end;
            while (end < p.size() && p[end] != U']')
                ++end;
            // A list without its closing ] raises an error, but only when matching reaches it.
            if (end >= p.size())
                throw ExprError("Invalid pattern string");
            size_t k = pi + 1;
            // A leading ! negates only when a character follows it, so "[!]]" matches any
            // character except ].
            const bool negate = k < end && p[k] == U'!' && end > k + 1;
            if (negate)
                ++k;
            bool found = false;
            for (; k < end; ++k) {
                // A range needs a character on both sides of the -, so in "[a-]" the - is literal;
                // both sides are lowercased, so [A-Z] behaves as [a-z].
                if (k + 2 < end && p[k + 1] == U'-') {
                    found = found || (t[ti] >= p[k] && t[ti] <= p[k + 2]);
                    k += 2;
                } else {
                    found = found || t[ti] == p[k];
                }
            }
            if (found == negate)
                return false;
            ++ti;
            pi = end + 1;
            continue;
        }
        if (c != t[ti])
            return false;
        ++ti, ++pi;
    }
    // The pattern is used up; Like matches the whole text only, so "ab" is not matched by "a".
    return ti == t.size();
}

}  // namespace

bool Matches(const std::string& text, const std::string& pattern, bool ansi92)
{
    return MatchFrom(Folded(text), 0, Folded(pattern), 0, ansi92);
}

// ASCII lowercasing makes "MOD" and "And" match; on no match op is left unchanged.
bool OperatorOf(const std::string& spelling, Op& op)
{
    std::string s;
    for (char c : spelling)
        s += char(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* Spelling;
        Op Operator;
    } table[] = {{"+", Op::Add},  {"-", Op::Sub},   {"*", Op::Mul},   {"/", Op::Div},     {"\\", Op::IntDiv},
                 {"mod", Op::Mod}, {"^", Op::Pow},   {"&", Op::Concat}, {"=", Op::Eq},     {"<>", Op::Ne},
                 {"<", Op::Lt},   {"<=", Op::Le},   {">", Op::Gt},    {">=", Op::Ge},     {"and", Op::And},
                 {"or", Op::Or},  {"xor", Op::Xor}, {"eqv", Op::Eqv}, {"imp", Op::Imp},   {"like", Op::Like},
                 {"alike", Op::ALike}};
    for (const auto& entry : table)
        if (s == entry.Spelling) {
            op = entry.Operator;
            return true;
        }
    return false;
}

Value Binary(Op op, const Value& a, const Value& b)
{
    // & and the logical operators have their own Null rules; every operator below returns Null
    // when either operand is Null.
    switch (op) {
    case Op::Concat:
        if (a.IsNull() && b.IsNull())
            return Value::Null();
        // Only two Nulls give Null; a single Null is converted by ToText.
        return Value::Text(ToText(a) + ToText(b));
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Eqv:
    case Op::Imp:
        return Logical(op, a, b);
    default:
        break;
    }
    if (a.IsNull() || b.IsNull())
        return Value::Null();
    switch (op) {
    case Op::Like:
    case Op::ALike:
        return Value::Bool(Matches(ToText(a), ToText(b), op == Op::ALike));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return Compare(op, a, b);
    case Op::Add:
        // + joins two texts; otherwise it falls through to the numeric and date path shared with
        // -.
        if (a.IsText() && b.IsText())
            return Value::Text(a.String + b.String);
        [[fallthrough]];
    case Op::Sub: {
        const bool dateA = a.Kind == Type::Date, dateB = b.Kind == Type::Date;
        if (dateA || dateB) {
            const double x = ToDouble(a), y = ToDouble(b);
            // Date - Date gives a Double count of days; Date plus or minus a number stays a Date
            // checked by CheckDate.
            if (op == Op::Sub && dateA && dateB)
                return Value::Double(x - y);
            return Value::Date(CheckDate(op == Op::Add ? x + y : x - y));
        }
        const double x = ToDouble(a), y = ToDouble(b);
        return Numeric(WiderNumeric(KindOf(a), KindOf(b)), op == Op::Add ? x + y : x - y);
    }
    case Op::Mul:
        return Numeric(WiderNumeric(KindOf(a), KindOf(b)), ToDouble(a) * ToDouble(b));
    case Op::Div: {
        const double x = ToDouble(a), y = ToDouble(b);
        if (y == 0)
            throw ExprError(x == 0 ? "Overflow" : "Division by zero");
        const Type k = WiderNumeric(KindOf(a), KindOf(b));
        // Currency, Decimal and Single keep their kind and all else gives Double, so Integer 7 /
        // Integer 2 is Double 3.5.
        return Numeric(k == Type::Currency || k == Type::Decimal ? k : k == Type::Single ? Type::Single : Type::Double,
                       x / y);
    }
    case Op::IntDiv:
    case Op::Mod: {
        const int64_t x = WholeOperand(a), y = WholeOperand(b);
        if (y == 0)
            throw ExprError("Division by zero");
        return Numeric(WholeKind(a, b), double(op == Op::IntDiv ? x / y : x % y));
    }
    case Op::Pow: {
        const double x = ToDouble(a), y = ToDouble(b);
        // A negative base with a fractional exponent has no real result.
        if (x < 0 && y != std::trunc(y))
            throw ExprError("Invalid procedure call or argument");
        if (x == 0 && y < 0)
            throw ExprError("Division by zero");
        // The result is always Double, even for 2 ^ 3.
        return Numeric(Type::Double, std::pow(x, y));
    }
    default:
        return Value::Null();
    }
}

Value Negate(const Value& a)
{
    if (a.IsNull())
        return a;
    // A negated Date stays a Date, checked by CheckDate.
    if (a.Kind == Type::Date)
        return Value::Date(CheckDate(-a.Number));
    // The kind is kept through Numeric, so negating Integer -32768 widens to Long 32768.
    return Numeric(KindOf(a), -ToDouble(a));
}

Value Not(const Value& a)
{
    if (a.IsNull())
        return a;
    if (a.Kind == Type::Boolean)
        return Value::Bool(a.Number == 0);
    // Non-Boolean operands get a 32-bit bitwise complement: Not 5 = -6, Not 0 = -1.
    return WholeNumber(double(~int32_t(WholeOperand(a))));
}

}  // namespace jet::expr
