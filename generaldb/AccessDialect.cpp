// The Access SQL dialect on top of SQLite SQL (see AccessDialect.h).
#include "generaldb/AccessDialect.h"

#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLStatementText.h"
#include "generaldb/SQLTokenizer.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <vector>

namespace {

// Tokens: the statement cut into pieces that, joined, give it back exactly.
using TKind = TSQLTokenKind;
using TToken = TSQLToken;
using TTokens = TSQLTokens;

// AWhat appears both inside the shortened message and as the error's second argument, next to the
// full statement.
EGeneralDBError DialectError(const QString& AWhat, const QString& AStatement)
{
    return EGeneralDBError(
        QStringLiteral("Die Access-SQL-Anweisung ist ungültig: %1\nAnweisung: %2").arg(AWhat, ShortStatementText(AStatement)),
                           AWhat, AStatement);
}

TTokens Tokenize(const QString& AText) { return TokenizeSQL(AText, TSQLDialect::Access); }

QString Join(const TTokens& ATokens, size_t AFrom = 0, size_t ATo = SIZE_MAX) { return JoinSQLTokens(ATokens, AFrom, ATo); }

bool Significant(const TToken& AToken) { return AToken.Significant(); }

// The next significant token from AFrom on (ATokens.size() when none).
size_t NextSignificant(const TTokens& ATokens, size_t AFrom)
{
    while (AFrom < ATokens.size() && !Significant(ATokens[AFrom]))
        ++AFrom;
    return AFrom;
}

// The position of the bracket closing the one opened at AOpen (size() when none).
size_t Matching(const TTokens& ATokens, size_t AOpen)
{
    // AOpen must be an Open token. Depth counts from it, so in "f((a), b)" the bracket after f
    // matches the last ")".
    int depth = 0;
    for (size_t i = AOpen; i < ATokens.size(); ++i) {
        if (ATokens[i].Kind == TKind::Open)
            ++depth;
        else if (ATokens[i].Kind == TKind::Close && --depth == 0)
            return i;
    }
    return ATokens.size();
}

// The end of the expression level that contains AAt: the first closing bracket
// below its depth, or the end (a closing ";" and blanks before it excluded).
size_t ScopeEnd(const TTokens& ATokens, size_t AAt)
{
    // Example: in "SELECT TOP 3 a FROM (SELECT TOP 2 b FROM t) x;", started at the inner TOP the
    // scan stops at its closing ")". Started at the outer TOP, it stops at ";".
    int depth = 0;
    size_t i = AAt;
    for (; i < ATokens.size(); ++i) {
        if (ATokens[i].Kind == TKind::Open)
            ++depth;
        else if (ATokens[i].Kind == TKind::Close && --depth < 0)
            break;
        else if (depth == 0 && ATokens[i].Kind == TKind::Semicolon)
            break;
    }
    // Blanks and comments before the end are stepped back over, so text inserted at the returned
    // position follows the last significant token.
    while (i > AAt && !Significant(ATokens[i - 1]))
        --i;
    return i;
}

QString SqlText(const QString& AText)
{
    // O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// ---------------------------------------------------------------------------
// The forms

// #m/d/yyyy[ time]#, #yyyy-mm-dd[ time]#, #time# -> 'YYYY-MM-DD HH:MM:SS'.
void RewriteDates(TTokens& ATokens, const QString& AStatement)
{
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    static const QRegularExpression time(
        QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$)"));
    for (TToken& token : ATokens) {
        if (token.Kind != TKind::Date)
            continue;
        // A Date token that does not end in "#", or is only one character long, is refused here.
        if (token.Text.size() < 2 || !token.Text.endsWith(QLatin1Char('#')))
            throw DialectError(QStringLiteral("das Datum %1 hat kein schließendes #.").arg(token.Text), AStatement);
        QString inner = token.Text.mid(1, token.Text.size() - 2).simplified();
        // These defaults are used when a part is missing: #10:30# becomes '1899-12-30 10:30:00'.
        QDate date(1899, 12, 30);
        QTime clock(0, 0);
        QString timePart;
        QString datePart = inner;
        // The whole text is tried as a time first, so "10:30 PM" is not split at its blank into
        // date "10:30" and time "PM".
        const QRegularExpressionMatch onlyTime = time.match(inner);
        if (onlyTime.hasMatch()) {
            datePart.clear();
            timePart = inner;
        } else if (inner.contains(QLatin1Char(' '))) {
            // simplified() has reduced blank runs to one blank, so the first blank cleanly
            // separates the date from the time.
            datePart = inner.section(QLatin1Char(' '), 0, 0);
            timePart = inner.section(QLatin1Char(' '), 1, -1);
        }
        bool ok = true;
        if (!datePart.isEmpty()) {
            QRegularExpressionMatch m = us.match(datePart);
            if (m.hasMatch()) {
                int year = m.captured(3).toInt();
                // Two-digit years 00 to 29 go to 2000-2029 and 30 to 99 to 1930-1999: #1/2/29# is
                // 2029-01-02, #1/2/30# is 1930-01-02.
                if (m.captured(3).size() == 2)
                    year += year < 30 ? 2000 : 1900;
                // Month comes first, then day.
                date = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
            } else if ((m = iso.match(datePart)).hasMatch()) {
                date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            } else {
                ok = false;
            }
        }
        if (ok && !timePart.isEmpty()) {
            const QRegularExpressionMatch m = time.match(timePart);
            ok = m.hasMatch();
            if (ok) {
                int hour = m.captured(1).toInt();
                const QString ampm = m.captured(4).toUpper();
                if (!ampm.isEmpty()) {
                    // With AM or PM, 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13. An
                    // hour of 0 or above 12 next to AM/PM is refused.
                    ok = hour >= 1 && hour <= 12;
                    hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
                }
                // A missing seconds group captures empty text, which toInt reads as 0.
                clock = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt());
            }
        }
        // Impossible dates are caught through QDate validity: #2/30/2024# raises.
        if (!ok || !date.isValid() || !clock.isValid())
            throw DialectError(QStringLiteral("%1 ist kein Datum (erwartet #Monat/Tag/Jahr#, #Jahr-Monat-Tag#, "
                                              "jeweils mit Uhrzeit, oder #Stunde:Minute[:Sekunde]#).")
                                   .arg(token.Text),
                               AStatement);
        // The Date token turns into a Text literal: #3/4/2024 1:05 PM# becomes '2024-03-04
        // 13:05:00'.
        token = {TKind::Text, SqlText(date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                      clock.toString(QStringLiteral("HH:mm:ss")))};
    }
}

// Functions whose Access names are SQLite keywords, under the names the
// engine's connection knows them by.
const char* const KeywordFunctions[][2] = {
    {"LEFT", "access_left"}, {"RIGHT", "access_right"}, {"ISNULL", "access_isnull"}};

// Matches only when "(" follows, so LEFT JOIN and RIGHT JOIN stay keywords. Returns the engine
// name, or nullptr.
const char* KeywordFunction(const TTokens& ATokens, size_t AAt)
{
    const size_t next = NextSignificant(ATokens, AAt + 1);
    if (next >= ATokens.size() || ATokens[next].Kind != TKind::Open)
        return nullptr;
    for (const auto& pair : KeywordFunctions)
        if (ATokens[AAt].Is(pair[0]))
            return pair[1];
    return nullptr;
}

// Left(s, n) -> access_left(s, n), and Right, IsNull alike.
void RewriteKeywordFunctions(TTokens& ATokens)
{
    // Only the word's text changes; the brackets and arguments are left for the operator pass.
    for (size_t i = 0; i < ATokens.size(); ++i)
        if (const char* name = KeywordFunction(ATokens, i))
            ATokens[i].Text = QString::fromLatin1(name);
}

// ---------------------------------------------------------------------------
// Operators: Access's arithmetic, "&", Xor, Eqv and Imp become calls of the
// engine's functions that evaluate them as Access does (a / b is always real
// division, "+" joins two texts, a date plus days is a date, errors where
// Access raises them). Comparisons, And, Or, Not, Like, In, Between and Is
// stay SQLite's.

// Words that never start an operand: they end the operand before them.
bool IsKeyword(const TToken& AToken)
{
    // Used by StartsOperand and AfterOperand to tell where operands begin and end. A word in this
    // list never starts an operand, so LEFT or RIGHT must already be renamed before the operator
    // pass sees them as calls.
    static const char* const words[] = {
        "SELECT", "FROM",   "WHERE",  "AND",      "OR",       "NOT",     "AS",        "ON",     "WHEN",    "THEN",
        "ELSE",   "END",    "CASE",   "BY",       "HAVING",   "LIKE",    "ALIKE",     "IS",     "IN",      "BETWEEN",
        "SET",    "VALUES", "JOIN",   "INNER",    "LEFT",     "RIGHT",   "OUTER",     "CROSS",  "FULL",    "NATURAL",
        "USING",  "UNION",  "ORDER",  "GROUP",    "ASC",      "DESC",    "LIMIT",     "OFFSET", "DISTINCT", "DISTINCTROW",
        "ALL",    "TOP",    "PERCENT", "INTO",    "ESCAPE",   "GLOB",    "MATCH",     "REGEXP", "PIVOT",   "TRANSFORM",
        "WITH",   "EXCEPT", "INTERSECT", "COLLATE", "EXISTS", "INSERT",  "UPDATE",    "DELETE", "CREATE",  "ALTER",
        "DROP",   "TABLE",  "INDEX",  "VIEW",     "PRIMARY",  "KEY",     "DEFAULT",   "CHECK",  "CONSTRAINT", "UNIQUE",
        "REFERENCES", "XOR", "EQV",   "IMP",      "MOD",      "PARAMETERS"};
    if (AToken.Kind != TKind::Word)
        return false;
    for (const char* word : words)
        if (AToken.Is(word))
            return true;
    return false;
}

// Parses a token range by precedence climbing. Range copies the text and starts Expression (levels
// 1 to 5, then Unary, Power, Primary) at every operand start. Each binary operator becomes a Call,
// and bracketed groups recurse back into Range. It keeps references to the tokens and the
// statement, so it is used only while both exist.
class TOperatorRewrite
{
public:
    TOperatorRewrite(const TTokens& ATokens, const QString& AStatement) : FTokens(ATokens), FStatement(AStatement) {}

    // The tokens [AFrom, ATo) with every operator expression rewritten; the
    // rest character for character.
    QString Range(size_t AFrom, size_t ATo)
    {
        QString out;
        size_t i = AFrom;
        while (i < ATo) {
            const TToken& t = FTokens[i];
            // Blanks, comments, keywords, commas and other non-operands are copied unchanged.
            if (!Significant(t) || !StartsOperand(i, ATo)) {
                out += t.Text;
                ++i;
                continue;
            }
            size_t at = i;
            TNode node;
            if (Expression(at, ATo, 1, node)) {
                out += node.Text;
                i = at;
                continue;
            }
            // Not an expression we know: the token as it stands, its brackets' contents rewritten.
            at = i;
            if (Primary(at, ATo, node)) {
                out += node.Text;
                i = at;
            } else {
                out += t.Text;
                ++i;
            }
        }
        return out;
    }

private:
    struct TNode {
        QString Text;
        // The token range [From, To) the node covers; Call turns it into the quoted source text
        // passed for error messages.
        size_t From = 0, To = 0;
        bool Concat = false;  // an access_concat( call whose operands may be joined
        // A bare number literal, which lets negation be written "-5" instead of access_neg(5).
        bool Number = false;
    };

    const TTokens& FTokens;
    const QString& FStatement;

    size_t Next(size_t AAt, size_t ATo) const
    {
        while (AAt < ATo && !Significant(FTokens[AAt]))
            ++AAt;
        return AAt;
    }

    bool IsOp(size_t AAt, const char* AText) const
    {
        return AAt < FTokens.size() && FTokens[AAt].Kind == TKind::Operator && FTokens[AAt].Text == QLatin1String(AText);
    }

    // Whether the previous significant token ends an operand (then "-" is binary, not a sign).
    bool AfterOperand(size_t AAt) const
    {
        // Decides whether a sign is binary: in "a - 1" the "-" follows the operand a, in "= -1" it
        // follows an operator. END counts as an operand end because CASE ... END is one value.
        while (AAt > 0) {
            const TToken& t = FTokens[--AAt];
            if (!Significant(t))
                continue;
            if (t.Kind == TKind::Close || t.Kind == TKind::Number || t.Kind == TKind::Text || t.Kind == TKind::Name)
                return true;
            return t.Kind == TKind::Word && (!IsKeyword(t) || t.Is("END"));
        }
        return false;
    }

    bool StartsOperand(size_t AAt, size_t ATo) const
    {
        const TToken& t = FTokens[AAt];
        switch (t.Kind) {
        case TKind::Number:
        case TKind::Text:
        case TKind::Name:
        case TKind::Open:
            return true;
        case TKind::Word:
            return !IsKeyword(t);
        case TKind::Operator:
            // "?" is a positional parameter mark and stands for a value.
            if (t.Text == QLatin1String("?"))
                return true;
            // A sign starts an operand only when it is not binary and an operand follows it,
            // possibly after further signs.
            if ((t.Text == QLatin1String("-") || t.Text == QLatin1String("+")) && !AfterOperand(AAt)) {
                const size_t next = Next(AAt + 1, ATo);
                return next < ATo && StartsOperand(next, ATo);
            }
            return false;
        default:
            return false;
        }
    }

    QString Source(size_t AFrom, size_t ATo) const { return Join(FTokens, AFrom, ATo).simplified(); }

    // Level 1 "&", 2 "+ -", 3 Mod, 4 "\", 5 "* /" (0: no binary operator here).
    int LevelOf(size_t AAt, size_t ATo, QString& AName) const
    {
        if (AAt >= ATo)
            return 0;
        const TToken& t = FTokens[AAt];
        if (t.Is("MOD")) {
            AName = QStringLiteral("access_mod");
            return 3;
        }
        if (t.Kind != TKind::Operator)
            return 0;
        static const struct {
            const char* Text;
            int Level;
            const char* Name;
        } ops[] = {{"&", 1, "access_concat"}, {"+", 2, "access_add"}, {"-", 2, "access_sub"},
                   {"\\", 4, "access_idiv"},  {"*", 5, "access_mul"}, {"/", 5, "access_div"}};
        for (const auto& op : ops)
            if (t.Text == QLatin1String(op.Text)) {
                AName = QString::fromLatin1(op.Name);
                return op.Level;
            }
        return 0;
    }

    TNode Call(const QString& AName, const TNode& ALeft, const TNode& ARight) const
    {
        TNode node;
        node.From = ALeft.From;
        node.To = ARight.To;
        if (AName == QLatin1String("access_concat")) {
            // The 14 characters of "access_concat(" and the final ")" are cut off, so a & b & c
            // becomes one call access_concat(a, b, c) instead of a nested one.
            const QString left = ALeft.Concat ? ALeft.Text.mid(14, ALeft.Text.size() - 15) : ALeft.Text;
            node.Text = QStringLiteral("access_concat(%1, %2)").arg(left, ARight.Text);
            node.Concat = true;
        } else {
            // The operands' source text goes last: a / b becomes access_div(a, b, 'a / b').
            node.Text = QStringLiteral("%1(%2, %3, %4)").arg(AName, ALeft.Text, ARight.Text, SqlText(Source(node.From, node.To)));
        }
        return node;
    }

    bool Expression(size_t& AAt, size_t ATo, int ALevel, TNode& AOut)
    {
        if (ALevel > 5)
            return Unary(AAt, ATo, AOut);
        if (!Expression(AAt, ATo, ALevel + 1, AOut))
            return false;
        // The loop makes operators of one level associate to the left: a - b - c becomes
        // access_sub(access_sub(a, b, 'a - b'), c, 'a - b - c').
        for (;;) {
            const size_t op = Next(AAt, ATo);
            QString name;
            if (LevelOf(op, ATo, name) != ALevel)
                return true;
            size_t at = op + 1;
            const size_t operand = Next(at, ATo);
            // A "*" without an operand (SELECT TOP 3 * FROM) ends the expression and is copied as
            // the column list. Any other operator without an operand raises, such as a trailing
            // "+".
            if (operand >= ATo || !StartsOperandAfterOperator(operand, ATo)) {
                if (IsOp(op, "*"))
                    return true;  // SELECT TOP 3 * FROM: the columns, no operator
                throw DialectError(QStringLiteral("dem Operator %1 fehlt ein Operand.").arg(FTokens[op].Text), FStatement);
            }
            TNode right;
            if (!Expression(at, ATo, ALevel + 1, right))
                return false;
            AOut = Call(name, AOut, right);
            AAt = at;
        }
    }

    // After a binary operator, any run of signs is passed over before looking for the operand, so
    // a * - -b is accepted.
    bool StartsOperandAfterOperator(size_t AAt, size_t ATo) const
    {
        const TToken& t = FTokens[AAt];
        if (t.Kind == TKind::Operator && (t.Text == QLatin1String("-") || t.Text == QLatin1String("+"))) {
            const size_t next = Next(AAt + 1, ATo);
            return next < ATo && StartsOperandAfterOperator(next, ATo);
        }
        return StartsOperand(AAt, ATo);
    }

    // Signs bind looser than "^", as in Access: -2 ^ 2 becomes access_neg(access_pow(2, 2, '2 ^
    // 2')).
    bool Unary(size_t& AAt, size_t ATo, TNode& AOut)
    {
        const size_t at = Next(AAt, ATo);
        if (IsOp(at, "-") || IsOp(at, "+")) {
            const bool minus = IsOp(at, "-");
            size_t inner = at + 1;
            TNode operand;
            if (!Unary(inner, ATo, operand))
                return false;
            AOut = operand;
            AOut.From = at;
            if (minus) {
                // A unary "+" leaves the operand as it is and only widens its From; "-" on a
                // number literal becomes part of the literal.
                AOut.Text = operand.Number ? QLatin1Char('-') + operand.Text
                                           : QStringLiteral("access_neg(%1)").arg(operand.Text);
                AOut.Concat = false;
                AOut.Number = false;
            }
            AAt = inner;
            return true;
        }
        return Power(AAt, ATo, AOut);
    }

    bool Power(size_t& AAt, size_t ATo, TNode& AOut)
    {
        if (!Primary(AAt, ATo, AOut))
            return false;
        for (;;) {
            const size_t op = Next(AAt, ATo);
            if (!IsOp(op, "^"))
                return true;
            // The exponent may carry one sign and is a Primary only: 2 ^ -1 becomes access_pow(2,
            // -1, '2 ^ -1'), and 2 ^ 3 ^ 2 groups from the left.
            size_t at = Next(op + 1, ATo);
            bool minus = false;
            if (IsOp(at, "-") || IsOp(at, "+")) {
                minus = IsOp(at, "-");
                ++at;
            }
            TNode right;
            if (!Primary(at, ATo, right))
                return false;
            if (minus)
                right.Text = right.Number ? QLatin1Char('-') + right.Text : QStringLiteral("access_neg(%1)").arg(right.Text);
            AOut = Call(QStringLiteral("access_pow"), AOut, right);
            AAt = at;
        }
    }

    // A literal, a name (t.a, [t].[a], t.*), a function call, a parameter or
    // a bracketed group (its contents rewritten).
    bool Primary(size_t& AAt, size_t ATo, TNode& AOut)
    {
        const size_t at = Next(AAt, ATo);
        // Returns false when no operand starts here or a bracket does not close inside the range,
        // so the caller can fall back.
        if (at >= ATo || !StartsOperand(at, ATo))
            return false;
        const TToken& t = FTokens[at];
        AOut = TNode();
        AOut.From = at;
        size_t end = at + 1;
        if (t.Kind == TKind::Open) {
            const size_t close = Matching(FTokens, at);
            if (close >= ATo)
                return false;
            // Brackets are kept and their contents rewritten through Range, which recurses into
            // this parser.
            AOut.Text = t.Text + Range(at + 1, close) + FTokens[close].Text;
            end = close + 1;
        } else if (t.Kind == TKind::Word || t.Kind == TKind::Name) {
            AOut.Text = t.Text;
            // Dotted names.
            for (;;) {
                const size_t dot = Next(end, ATo);
                // A dot must be directly followed by a word, a name or "*"; the blanks between the
                // parts are copied with them.
                if (!IsOp(dot, ".") || dot + 1 >= ATo)
                    break;
                const TToken& part = FTokens[dot + 1];
                if (part.Kind != TKind::Word && part.Kind != TKind::Name && !(part.Kind == TKind::Operator && part.Text == QLatin1String("*")))
                    break;
                AOut.Text += Join(FTokens, end, dot + 2);
                end = dot + 2;
            }
            const size_t open = Next(end, ATo);
            // Only a Word followed by "(" is a call; its arguments are rewritten through Range,
            // and their commas are copied.
            if (t.Kind == TKind::Word && open < ATo && FTokens[open].Kind == TKind::Open) {
                const size_t close = Matching(FTokens, open);
                if (close >= ATo)
                    return false;
                AOut.Text += Join(FTokens, end, open) + FTokens[open].Text + Range(open + 1, close) + FTokens[close].Text;
                end = close + 1;
            }
        } else {
            AOut.Text = t.Text;
            AOut.Number = t.Kind == TKind::Number;
        }
        AOut.To = end;
        AAt = end;
        return true;
    }
};

// Splits at the loosest of Imp, Eqv, Xor (in that order) at depth 0 of each
// part between commas and clause words: a Xor b -> access_xor((a), (b), 'a Xor b').
QString RewriteLogical(const TTokens& ATokens, size_t AFrom, size_t ATo, const QString& AStatement)
{
    static const char* const clauseWords[] = {"SELECT", "FROM", "WHERE", "AS", "ON", "GROUP", "ORDER", "HAVING", "BY",
                                              "JOIN", "SET", "VALUES", "WHEN", "THEN", "ELSE", "END", "CASE", "UNION",
                                              "LIMIT", "INTO", "PIVOT", "TRANSFORM", "EXCEPT", "INTERSECT"};
    auto isClause = [&](const TToken& t) {
        if (t.Kind == TKind::Comma || t.Kind == TKind::Semicolon)
            return true;
        for (const char* word : clauseWords)
            if (t.Is(word))
                return true;
        return false;
    };
    QString out;
    size_t part = AFrom;
    for (size_t i = AFrom; i <= ATo; ++i) {
        const bool end = i == ATo;
        if (!end && ATokens[i].Kind == TKind::Open) {
            // std::min keeps an unmatched "(" from moving the scan beyond the range.
            const size_t close = std::min(Matching(ATokens, i), ATo - 1);
            i = close;
            continue;
        }
        if (!end && !isClause(ATokens[i]))
            continue;
        // [part, i) is one expression: split it at its loosest logical operator.
        size_t split = SIZE_MAX;
        const char* name = nullptr;
        // Imp is looked for first, then Eqv, then Xor, so the first operator found is the loosest
        // and becomes the split.
        for (const auto& op : {std::pair{"IMP", "access_imp"}, std::pair{"EQV", "access_eqv"}, std::pair{"XOR", "access_xor"}}) {
            int depth = 0;
            for (size_t k = part; k < i; ++k) {
                if (ATokens[k].Kind == TKind::Open)
                    ++depth;
                else if (ATokens[k].Kind == TKind::Close)
                    --depth;
                else if (depth == 0 && ATokens[k].Is(op.first))
                    split = k;  // the last one: these operators bind from the left
            }
            if (split != SIZE_MAX) {
                name = op.second;
                break;
            }
        }
        if (split == SIZE_MAX) {
            // A part without a logical operator gets only the arithmetic rewrite.
            out += TOperatorRewrite(ATokens, AStatement).Range(part, i);
        } else {
            size_t first = NextSignificant(ATokens, part);
            size_t last = i;
            while (last > first && !Significant(ATokens[last - 1]))
                --last;
            // Blanks and comments around the part stay outside the call; the recursion handles any
            // further logical operators on either side.
            out += Join(ATokens, part, first);
            out += QStringLiteral("%1((%2), (%3), %4)")
                       .arg(QString::fromLatin1(name), RewriteLogical(ATokens, first, split, AStatement).trimmed(),
                            RewriteLogical(ATokens, split + 1, last, AStatement).trimmed(), SqlText(Join(ATokens, first, last).simplified()));
            out += Join(ATokens, last, i);
        }
        // The separator is copied after its part; the final pass (i == ATo) has none.
        if (!end)
            out += ATokens[i].Text;
        part = i + 1;
    }
    return out;
}

// x ALike p -> x LIKE p (the connection's LIKE reads ANSI-92 wildcards);
// x In (a, Null, b) -> x In (a, b): Null in the list never matches.
void RewriteComparisons(TTokens& ATokens)
{
    for (size_t i = 0; i < ATokens.size(); ++i) {
        if (ATokens[i].Is("ALIKE")) {
            ATokens[i].Text = QStringLiteral("LIKE");
            continue;
        }
        if (!ATokens[i].Is("IN"))
            continue;
        const size_t open = NextSignificant(ATokens, i + 1);
        if (open >= ATokens.size() || ATokens[open].Kind != TKind::Open)
            continue;
        const size_t close = Matching(ATokens, open);
        // An IN list that starts with SELECT is a subquery and is left alone.
        if (close >= ATokens.size() || ATokens[NextSignificant(ATokens, open + 1)].Is("SELECT"))
            continue;
        std::vector<std::pair<size_t, size_t>> items;
        size_t start = open + 1;
        int depth = 0;
        // Items are cut at depth-0 commas, and the closing bracket ends the last item.
        for (size_t k = open + 1; k <= close; ++k) {
            if (k < close && ATokens[k].Kind == TKind::Open)
                ++depth;
            else if (k < close && ATokens[k].Kind == TKind::Close)
                --depth;
            else if (k == close || (depth == 0 && ATokens[k].Kind == TKind::Comma)) {
                items.push_back({start, k});
                start = k + 1;
            }
        }
        QStringList kept;
        bool dropped = false;
        for (const auto& [from, to] : items) {
            const QString item = Join(ATokens, from, to).trimmed();
            // x In (1, Null, 2) becomes x In (1, 2); x In (Null) becomes x In ().
            if (item.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                dropped = true;
            else
                kept << item;
        }
        if (!dropped)
            continue;
        // The list goes in as one Word token holding the new text. Re-tokenizing turns it back
        // into real tokens, so later positions and passes see proper brackets and commas.
        TTokens replaced(ATokens.begin(), ATokens.begin() + std::ptrdiff_t(open));
        replaced.push_back({TKind::Word, QLatin1Char('(') + kept.join(QStringLiteral(", ")) + QLatin1Char(')')});
        replaced.insert(replaced.end(), ATokens.begin() + std::ptrdiff_t(close + 1), ATokens.end());
        ATokens = Tokenize(Join(replaced));
    }
}

// Unnamed expression columns of a SELECT list get Access's names Expr1000,
// Expr1001, ... (columns, t.col, * and t.* keep theirs).
void NameExpressionColumns(TTokens& ATokens)
{
    // The counter runs over the whole statement, so a second SELECT goes on with Expr1001 after
    // the first one's Expr1000.
    int counter = 1000;
    TTokens out;
    for (size_t i = 0; i < ATokens.size(); ++i) {
        out.push_back(ATokens[i]);
        if (!ATokens[i].Is("SELECT"))
            continue;
        // The list ends at FROM (or the end of the level) at its own depth.
        size_t k = i + 1;
        size_t itemStart = k;
        int depth = 0;
        // Skip DISTINCT, ALL, DISTINCTROW, TOP n [PERCENT].
        for (;;) {
            const size_t w = NextSignificant(ATokens, k);
            if (w < ATokens.size() && (ATokens[w].Is("DISTINCT") || ATokens[w].Is("ALL") || ATokens[w].Is("DISTINCTROW"))) {
                k = w + 1;
            } else if (w < ATokens.size() && ATokens[w].Is("TOP")) {
                // The token after TOP is taken as the count without a check; RewriteTop validates
                // it later.
                k = NextSignificant(ATokens, w + 1) + 1;
                const size_t p = NextSignificant(ATokens, k);
                if (p < ATokens.size() && ATokens[p].Is("PERCENT"))
                    k = p + 1;
            } else {
                break;
            }
        }
        out.insert(out.end(), ATokens.begin() + std::ptrdiff_t(i + 1), ATokens.begin() + std::ptrdiff_t(std::min(k, ATokens.size())));
        itemStart = k;
        auto finishItem = [&](size_t AEnd) {
            // [itemStart, AEnd): one column of the list.
            std::vector<size_t> significant;
            for (size_t s = itemStart; s < AEnd; ++s)
                if (Significant(ATokens[s]))
                    significant.push_back(s);
            // An empty item has nothing to name.
            bool named = significant.empty();
            if (!named) {
                // A plain (dotted) name or * keeps its name; AS gives one.
                bool plain = true;
                // A plain name alternates names and dots: t.a is [t, ., a], with names at even
                // positions, dots at odd ones and an odd count.
                for (size_t n = 0; n < significant.size(); ++n) {
                    const TToken& t = ATokens[significant[n]];
                    const bool even = n % 2 == 0;
                    if (even ? !((t.Kind == TKind::Word && !IsKeyword(t)) || t.Kind == TKind::Name ||
                                 (t.Kind == TKind::Operator && t.Text == QLatin1String("*")))
                             : !(t.Kind == TKind::Operator && t.Text == QLatin1String(".")))
                        plain = false;
                }
                named = plain && significant.size() % 2 == 1;
                // An AS anywhere among the item's tokens counts as a given name.
                for (size_t n = 0; n < significant.size() && !named; ++n)
                    named = ATokens[significant[n]].Is("AS");
            }
            // The alias goes after the last significant token and before trailing blanks: "a + 1 ,
            // b" becomes "a + 1 AS Expr1000 , b".
            size_t last = AEnd;
            while (last > itemStart && !Significant(ATokens[last - 1]))
                --last;
            out.insert(out.end(), ATokens.begin() + std::ptrdiff_t(itemStart), ATokens.begin() + std::ptrdiff_t(last));
            if (!named)
                out.push_back({TKind::Word, QStringLiteral(" AS Expr%1").arg(counter++)});
            out.insert(out.end(), ATokens.begin() + std::ptrdiff_t(last), ATokens.begin() + std::ptrdiff_t(AEnd));
        };
        for (; k < ATokens.size(); ++k) {
            const TToken& t = ATokens[k];
            if (t.Kind == TKind::Open) {
                ++depth;
                continue;
            }
            if (t.Kind == TKind::Close) {
                // A closing bracket below the list's own depth ends it, because the SELECT sits in
                // a subquery.
                if (depth-- == 0)
                    break;
                continue;
            }
            if (depth != 0)
                continue;
            if (t.Kind == TKind::Comma) {
                finishItem(k);
                out.push_back(t);
                itemStart = k + 1;
                continue;
            }
            if (t.Is("FROM") || t.Is("INTO") || t.Is("WHERE") || t.Is("GROUP") || t.Is("ORDER") || t.Is("HAVING") ||
                t.Is("UNION") || t.Is("LIMIT") || t.Kind == TKind::Semicolon)
                break;
        }
        finishItem(k);
        // The outer loop resumes at the token that ended the list, which it copies next.
        i = k - 1;
    }
    // Re-tokenizing splits each inserted " AS ExprN" Word into real tokens.
    ATokens = Tokenize(Join(out));
}

// SELECT [DISTINCT] TOP n [PERCENT] ... -> SELECT [DISTINCT] ... LIMIT n
// (PERCENT: the first n percent of the rows, rounded up, as Access counts).
void RewriteTop(TTokens& ATokens, const QString& AStatement)
{
    for (size_t i = 0; i < ATokens.size(); ++i) {
        if (!ATokens[i].Is("TOP"))
            continue;
        // TOP belongs to the SELECT (and DISTINCT/ALL/DISTINCTROW) before it.
        size_t before = i;
        while (before > 0 && !Significant(ATokens[before - 1]))
            --before;
        if (before == 0)
            continue;
        const TToken& previous = ATokens[before - 1];
        // Only a TOP right after SELECT, DISTINCT, ALL or DISTINCTROW is the row limit.
        if (!previous.Is("SELECT") && !previous.Is("DISTINCT") && !previous.Is("ALL") && !previous.Is("DISTINCTROW"))
            continue;
        const size_t count = NextSignificant(ATokens, i + 1);
        bool whole = false;
        // The count must be a Number token that parses as a whole number; TOP 2.5 and TOP n raise.
        if (count < ATokens.size() && ATokens[count].Kind == TKind::Number)
            ATokens[count].Text.toLongLong(&whole);
        if (!whole)
            throw DialectError(QStringLiteral("nach TOP muss eine ganze Zahl stehen."), AStatement);
        const QString n = ATokens[count].Text;
        size_t after = count + 1;
        const size_t percentAt = NextSignificant(ATokens, after);
        const bool percent = percentAt < ATokens.size() && ATokens[percentAt].Is("PERCENT");
        if (percent)
            after = percentAt + 1;
        // SELECT ... starts at the SELECT before TOP.
        size_t select = before - 1;
        while (select > 0 && !ATokens[select].Is("SELECT"))
            --select;
        // LIMIT goes at the end of the SELECT's level: "SELECT TOP 3 a FROM t ORDER BY a" becomes
        // "SELECT a FROM t ORDER BY a LIMIT 3".
        const size_t end = ScopeEnd(ATokens, i);
        // The body is the SELECT without "TOP n [PERCENT]", which the PERCENT form counts its rows
        // from.
        TTokens body(ATokens.begin() + std::ptrdiff_t(select), ATokens.begin() + std::ptrdiff_t(i));
        body.insert(body.end(), ATokens.begin() + std::ptrdiff_t(std::min(NextSignificant(ATokens, after), end)),
                    ATokens.begin() + std::ptrdiff_t(end));
        const QString query = Join(body);
        QString limit = QStringLiteral(" LIMIT ") + n;
        if (percent)
            limit = QStringLiteral(" LIMIT (SELECT (count(*) * %1 + 99) / 100 FROM (%2))").arg(n, query);
        TTokens replaced(ATokens.begin(), ATokens.begin() + std::ptrdiff_t(i));
        // The blank after "TOP n" goes with it.
        size_t rest = NextSignificant(ATokens, after);
        replaced.insert(replaced.end(), ATokens.begin() + std::ptrdiff_t(std::min(rest, end)), ATokens.begin() + std::ptrdiff_t(end));
        replaced.push_back({TKind::Word, limit});
        replaced.insert(replaced.end(), ATokens.begin() + std::ptrdiff_t(end), ATokens.end());
        ATokens = Tokenize(Join(replaced));
        // The tokens were rebuilt, so the scan starts over; the handled TOP is gone, and each TOP
        // is rewritten once.
        i = 0;
    }
}

// A position of a word at depth 0 from AFrom on (size() when none).
size_t FindTopLevel(const TTokens& ATokens, size_t AFrom, const char* AWord)
{
    // Depth counts from AFrom, so a word inside a deeper bracket is passed over.
    int depth = 0;
    for (size_t i = AFrom; i < ATokens.size(); ++i) {
        if (ATokens[i].Kind == TKind::Open)
            ++depth;
        else if (ATokens[i].Kind == TKind::Close)
            --depth;
        else if (depth == 0 && ATokens[i].Is(AWord))
            return i;
    }
    return ATokens.size();
}

QString ValueLiteral(const QVariant& AValue)
{
    // Numbers are written as they are; every other type, text included, becomes a quoted literal.
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return AValue.toString();
    default:
        return SqlText(AValue.toString());
    }
}

// TRANSFORM agg SELECT list FROM ... GROUP BY ... PIVOT expr [IN (v, ...)]
// -> SELECT list, agg(CASE WHEN expr = v THEN arg END) AS [v], ... FROM ... GROUP BY ...
QString RewriteTransform(const TTokens& ATokens, const QString& AStatement, const TAccessDialectValues& AValues)
{
    // Example: TRANSFORM Sum(q) SELECT p FROM t GROUP BY p PIVOT k IN (1, 2) becomes SELECT p,
    // Sum(CASE WHEN (k) = 1 THEN q END) AS [1], Sum(CASE WHEN (k) = 2 THEN q END) AS [2] FROM t
    // GROUP BY p.
    const size_t transform = NextSignificant(ATokens, 0);
    const size_t select = FindTopLevel(ATokens, transform + 1, "SELECT");
    const size_t pivot = FindTopLevel(ATokens, select, "PIVOT");
    if (select >= ATokens.size() || pivot >= ATokens.size())
        throw DialectError(QStringLiteral("ein Kreuztabellen-TRANSFORM braucht die Form TRANSFORM Aggregat SELECT ... "
                                          "PIVOT Ausdruck [IN (Werte)]."),
                           AStatement);
    const TTokens aggregate(ATokens.begin() + std::ptrdiff_t(transform + 1), ATokens.begin() + std::ptrdiff_t(select));
    const size_t from = FindTopLevel(ATokens, select, "FROM");
    // This also covers a statement with no FROM at all, since FindTopLevel then gives size().
    if (from >= pivot)
        throw DialectError(QStringLiteral("dem SELECT der Kreuztabelle fehlt FROM."), AStatement);
    size_t in = FindTopLevel(ATokens, pivot, "IN");
    const size_t end = ScopeEnd(ATokens, pivot);
    // The pivot expression runs from PIVOT up to IN, or to the end of the level.
    const QString pivotExpression = Join(ATokens, pivot + 1, std::min(in, end)).trimmed();
    if (pivotExpression.isEmpty())
        throw DialectError(QStringLiteral("nach PIVOT fehlt der Ausdruck."), AStatement);

    QList<QVariant> values;
    QStringList literals;
    if (in < end) {
        const size_t open = NextSignificant(ATokens, in + 1);
        if (open >= end || ATokens[open].Kind != TKind::Open)
            throw DialectError(QStringLiteral("nach PIVOT ... IN fehlt die Liste der Werte in Klammern."), AStatement);
        const size_t close = Matching(ATokens, open);
        QString current;
        for (size_t i = open + 1; i < close; ++i) {
            if (ATokens[i].Kind == TKind::Comma) {
                literals << current.trimmed();
                current.clear();
            } else {
                current += ATokens[i].Text;
            }
        }
        literals << current.trimmed();
    } else {
        // Without an IN list the column values must be queried, which needs AValues.
        if (!AValues)
            throw DialectError(QStringLiteral("die Spalten der Kreuztabelle lassen sich hier nicht ermitteln; nennen Sie "
                                              "sie mit PIVOT ... IN (Werte)."),
                               AStatement);
        // FROM up to GROUP BY / HAVING / ORDER BY of the SELECT.
        size_t fromEnd = pivot;
        for (const char* word : {"GROUP", "HAVING", "ORDER"})
            fromEnd = std::min(fromEnd, FindTopLevel(ATokens, from, word));
        // The value query reuses FROM and WHERE but cuts GROUP BY, HAVING and ORDER BY, and sorts
        // by the first column.
        values = AValues(QStringLiteral("SELECT DISTINCT %1 %2 ORDER BY 1").arg(pivotExpression, Join(ATokens, from, fromEnd).trimmed()));
        for (const QVariant& value : values)
            literals << (value.isNull() ? QString() : ValueLiteral(value));
    }

    static const char* const aggregates[] = {"SUM", "COUNT", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"};
    QStringList columns;
    for (qsizetype v = 0; v < literals.size(); ++v) {
        const QString& literal = literals[v];
        const QString condition = literal.isEmpty() ? QStringLiteral("(%1) IS NULL").arg(pivotExpression)
                                                    : QStringLiteral("(%1) = %2").arg(pivotExpression, literal);
        QString expression;
        bool wrapped = false;
        for (size_t i = 0; i < aggregate.size(); ++i) {
            const bool isAggregate = std::any_of(std::begin(aggregates), std::end(aggregates),
                                                 [&](const char* name) { return aggregate[i].Is(name); });
            const size_t open = NextSignificant(aggregate, i + 1);
            if (isAggregate && open < aggregate.size() && aggregate[open].Kind == TKind::Open) {
                const size_t close = Matching(aggregate, open);
                QString argument = Join(aggregate, open + 1, close).trimmed();
                // Count(*) becomes Count(CASE WHEN ... THEN 1 END), because "*" cannot stand in a
                // CASE.
                if (argument == QLatin1String("*"))
                    argument = QStringLiteral("1");
                expression += aggregate[i].Text + QStringLiteral("(CASE WHEN %1 THEN %2 END)").arg(condition, argument);
                i = close;
                wrapped = true;
            } else {
                expression += aggregate[i].Text;
            }
        }
        // Without a known aggregate function, nothing would be split per value, so the statement
        // is refused.
        if (!wrapped)
            throw DialectError(QStringLiteral("der Wert einer Kreuztabelle muss eine Aggregatfunktion sein (Sum, Count, "
                                              "Avg, Min, Max)."),
                               AStatement);
        // Queried values are named by their text; listed literals lose their quotes, so 'A' names
        // the column A.
        QString name = literal.isEmpty() ? QStringLiteral("<>")
                                         : (v < values.size() ? values[v].toString()
                                                              : (literal.startsWith(QLatin1Char('\'')) ||
                                                                         literal.startsWith(QLatin1Char('"'))
                                                                     ? literal.mid(1, literal.size() - 2)
                                                                     : literal));
        // "]" is doubled so the name stays inside one bracketed identifier.
        columns << expression.trimmed() + QStringLiteral(" AS [") + name.replace(QLatin1Char(']'), QStringLiteral("]]")) +
                       QLatin1Char(']');
    }
    // Leading blanks, the SELECT list, the new columns, FROM through GROUP BY, then whatever
    // follows the PIVOT clause (such as ";").
    QString result = Join(ATokens, 0, transform) + Join(ATokens, select, from).trimmed();
    if (!columns.isEmpty())
        result += QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    result += QLatin1Char(' ') + Join(ATokens, from, pivot).trimmed() + Join(ATokens, end, ATokens.size());
    return result;
}

}  // namespace

QString AccessToSQLite(const QString& AStatement, const TAccessDialectValues& AValues)
{
    TTokens tokens = Tokenize(AStatement);
    const size_t first = NextSignificant(tokens, 0);
    // Definitions keep their text: SQLite reads their defaults and checks itself.
    const bool definition = first < tokens.size() &&
                            (tokens[first].Is("CREATE") || tokens[first].Is("ALTER") || tokens[first].Is("DROP"));
    bool hasForm = false;
    // A quick scan for any token a pass could change; a statement without one is returned
    // unchanged. A bare SELECT counts, because its columns may need Expr names.
    for (size_t i = 0; i < tokens.size() && !hasForm; ++i) {
        const TToken& t = tokens[i];
        hasForm = t.Kind == TKind::Date || t.Is("TOP") || t.Is("MOD") || t.Is("TRANSFORM") || t.Is("SELECT") ||
                  t.Is("XOR") || t.Is("EQV") || t.Is("IMP") || t.Is("ALIKE") || t.Is("IN") ||
                  (t.Kind == TKind::Operator && QStringLiteral("&+-*/\\^").contains(t.Text)) || KeywordFunction(tokens, i);
    }
    if (!hasForm || definition)
        return AStatement;
    const bool crosstab = first < tokens.size() && tokens[first].Is("TRANSFORM");
    // Order matters. Dates become text before the operators are parsed, or their "/" and ":" would
    // be read as operators. Left, Right and IsNull are renamed first so the operator pass reads
    // them as calls. Columns are named before the operator pass and skipped for TRANSFORM, whose
    // list is rebuilt. TOP and TRANSFORM come last.
    RewriteDates(tokens, AStatement);
    RewriteKeywordFunctions(tokens);
    RewriteComparisons(tokens);
    if (!crosstab)
        NameExpressionColumns(tokens);
    // RewriteLogical returns text, which is tokenized again for the next passes.
    tokens = Tokenize(RewriteLogical(tokens, 0, tokens.size(), AStatement));
    RewriteTop(tokens, AStatement);
    if (crosstab)
        tokens = Tokenize(RewriteTransform(tokens, AStatement, AValues));
    return Join(tokens);
}

QStringList AccessDialectForms()
{
    // One human-readable line per rewrite AccessToSQLite performs; nothing parses these texts.
    return {
        QStringLiteral("SELECT TOP n ... -> SELECT ... LIMIT n"),
        QStringLiteral("SELECT TOP n PERCENT ... -> the first n percent of the rows, rounded up"),
        QStringLiteral("#m/d/yyyy#, #yyyy-mm-dd#, #hh:nn[:ss] [AM|PM]# (also date and time together) -> 'YYYY-MM-DD HH:MM:SS'"),
        QStringLiteral("a & b -> access_concat(a, b): NULL counts as empty text"),
        QStringLiteral("a + b, a - b, a * b, a / b, a \\ b, a Mod b, a ^ b, -a -> access_add, access_sub, access_mul, "
                       "access_div, access_idiv, access_mod, access_pow, access_neg (Access's rules, the expression's "
                       "text last for errors)"),
        QStringLiteral("a Xor b, a Eqv b, a Imp b -> access_xor, access_eqv, access_imp"),
        QStringLiteral("a ALike p -> a LIKE p (ANSI-92 wildcards % _ [list] [!list])"),
        QStringLiteral("x In (a, Null, b) -> x In (a, b)"),
        QStringLiteral("unnamed expression columns -> AS Expr1000, Expr1001, ..."),
        QStringLiteral("Left(...), Right(...), IsNull(...) -> access_left, access_right, access_isnull (SQLite keywords)"),
        QStringLiteral("TRANSFORM agg SELECT ... PIVOT expr [IN (v, ...)] -> one agg column per value of expr"),
        QStringLiteral("[name] -> unchanged (SQLite reads it)"),
    };
}
