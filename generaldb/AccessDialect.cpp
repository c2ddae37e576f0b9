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
    while (i > AAt && !Significant(ATokens[i - 1]))
        --i;
    return i;
}

QString SqlText(const QString& AText)
{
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
        if (token.Text.size() < 2 || !token.Text.endsWith(QLatin1Char('#')))
            throw DialectError(QStringLiteral("das Datum %1 hat kein schließendes #.").arg(token.Text), AStatement);
        QString inner = token.Text.mid(1, token.Text.size() - 2).simplified();
        QDate date(1899, 12, 30);
        QTime clock(0, 0);
        QString timePart;
        QString datePart = inner;
        const QRegularExpressionMatch onlyTime = time.match(inner);
        if (onlyTime.hasMatch()) {
            datePart.clear();
            timePart = inner;
        } else if (inner.contains(QLatin1Char(' '))) {
            datePart = inner.section(QLatin1Char(' '), 0, 0);
            timePart = inner.section(QLatin1Char(' '), 1, -1);
        }
        bool ok = true;
        if (!datePart.isEmpty()) {
            QRegularExpressionMatch m = us.match(datePart);
            if (m.hasMatch()) {
                int year = m.captured(3).toInt();
                if (m.captured(3).size() == 2)
                    year += year < 30 ? 2000 : 1900;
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
                    ok = hour >= 1 && hour <= 12;
                    hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
                }
                clock = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt());
            }
        }
        if (!ok || !date.isValid() || !clock.isValid())
            throw DialectError(QStringLiteral("%1 ist kein Datum (erwartet #Monat/Tag/Jahr#, #Jahr-Monat-Tag#, "
                                              "jeweils mit Uhrzeit, oder #Stunde:Minute[:Sekunde]#).")
                                   .arg(token.Text),
                               AStatement);
        token = {TKind::Text, SqlText(date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                      clock.toString(QStringLiteral("HH:mm:ss")))};
    }
}

// a Mod b -> a % b
void RewriteMod(TTokens& ATokens)
{
    for (TToken& token : ATokens)
        if (token.Is("MOD"))
            token = {TKind::Operator, QStringLiteral("%")};
}

// Functions whose Access names are SQLite keywords, under the names the
// engine's connection knows them by.
const char* const KeywordFunctions[][2] = {
    {"LEFT", "access_left"}, {"RIGHT", "access_right"}, {"ISNULL", "access_isnull"}};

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
    for (size_t i = 0; i < ATokens.size(); ++i)
        if (const char* name = KeywordFunction(ATokens, i))
            ATokens[i].Text = QString::fromLatin1(name);
}

// Words that end an operand of "&" (everything binding looser than it).
bool EndsOperand(const TToken& AToken)
{
    static const char* const words[] = {"SELECT", "FROM",  "WHERE",   "AND",   "OR",    "NOT",  "AS",     "ON",
                                        "WHEN",   "THEN",  "ELSE",    "END",   "CASE",  "BY",   "HAVING", "LIKE",
                                        "IS",     "IN",    "BETWEEN", "SET",   "VALUES", "JOIN", "UNION",  "ORDER",
                                        "GROUP",  "ASC",   "DESC",    "LIMIT", "DISTINCT", "TOP", "INTO", "ESCAPE",
                                        "GLOB",   "PIVOT", "TRANSFORM", "WITH", "EXCEPT", "INTERSECT", "ALL", "COLLATE"};
    if (AToken.Kind == TKind::Comma || AToken.Kind == TKind::Semicolon)
        return true;
    if (AToken.Kind == TKind::Operator) {
        static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<"),
                                                QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("&")};
        return comparisons.contains(AToken.Text);
    }
    if (AToken.Kind == TKind::Word)
        for (const char* word : words)
            if (AToken.Is(word))
                return true;
    return false;
}

// a & b & c -> access_concat(a, b, c): NULL counts as empty text, as in Access.
void RewriteConcat(TTokens& ATokens, const QString& AStatement)
{
    for (size_t i = 0; i < ATokens.size(); ++i) {
        if (ATokens[i].Kind != TKind::Operator || ATokens[i].Text != QLatin1String("&"))
            continue;
        // Left operand: back to the first token that ends it at this depth.
        size_t start = i;
        int depth = 0;
        while (start > 0) {
            const TToken& t = ATokens[start - 1];
            if (t.Kind == TKind::Close)
                ++depth;
            else if (t.Kind == TKind::Open && depth-- == 0)
                break;
            else if (depth == 0 && EndsOperand(t))
                break;
            --start;
        }
        while (start < i && !Significant(ATokens[start]))
            ++start;
        // Operands to the right, joined by further "&".
        std::vector<QString> operands{Join(ATokens, start, i).trimmed()};
        size_t end = i;
        while (end < ATokens.size() && ATokens[end].Kind == TKind::Operator && ATokens[end].Text == QLatin1String("&")) {
            size_t j = end + 1;
            depth = 0;
            while (j < ATokens.size()) {
                const TToken& t = ATokens[j];
                if (t.Kind == TKind::Open)
                    ++depth;
                else if (t.Kind == TKind::Close && depth-- == 0)
                    break;
                else if (depth == 0 && EndsOperand(t))
                    break;
                ++j;
            }
            operands.push_back(Join(ATokens, end + 1, j).trimmed());
            const size_t next = NextSignificant(ATokens, j);
            const bool more = next < ATokens.size() && ATokens[next].Kind == TKind::Operator &&
                              ATokens[next].Text == QLatin1String("&");
            end = more ? next : j;
            if (!more)
                break;
        }
        for (const QString& operand : operands)
            if (operand.isEmpty())
                throw DialectError(QStringLiteral("dem Operator & fehlt ein Operand."), AStatement);
        QStringList list(operands.begin(), operands.end());
        // Trailing blanks before the end stay where they were.
        size_t keep = end;
        while (keep > start && !Significant(ATokens[keep - 1]))
            --keep;
        TTokens replaced(ATokens.begin(), ATokens.begin() + std::ptrdiff_t(start));
        replaced.push_back({TKind::Word, QStringLiteral("access_concat(") + list.join(QStringLiteral(", ")) + QLatin1Char(')')});
        replaced.insert(replaced.end(), ATokens.begin() + std::ptrdiff_t(keep), ATokens.end());
        ATokens = Tokenize(Join(replaced));
        i = 0;
    }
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
        if (!previous.Is("SELECT") && !previous.Is("DISTINCT") && !previous.Is("ALL") && !previous.Is("DISTINCTROW"))
            continue;
        const size_t count = NextSignificant(ATokens, i + 1);
        bool whole = false;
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
        const size_t end = ScopeEnd(ATokens, i);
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
        i = 0;
    }
}

// A position of a word at depth 0 from AFrom on (size() when none).
size_t FindTopLevel(const TTokens& ATokens, size_t AFrom, const char* AWord)
{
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
    const size_t transform = NextSignificant(ATokens, 0);
    const size_t select = FindTopLevel(ATokens, transform + 1, "SELECT");
    const size_t pivot = FindTopLevel(ATokens, select, "PIVOT");
    if (select >= ATokens.size() || pivot >= ATokens.size())
        throw DialectError(QStringLiteral("ein Kreuztabellen-TRANSFORM braucht die Form TRANSFORM Aggregat SELECT ... "
                                          "PIVOT Ausdruck [IN (Werte)]."),
                           AStatement);
    const TTokens aggregate(ATokens.begin() + std::ptrdiff_t(transform + 1), ATokens.begin() + std::ptrdiff_t(select));
    const size_t from = FindTopLevel(ATokens, select, "FROM");
    if (from >= pivot)
        throw DialectError(QStringLiteral("dem SELECT der Kreuztabelle fehlt FROM."), AStatement);
    size_t in = FindTopLevel(ATokens, pivot, "IN");
    const size_t end = ScopeEnd(ATokens, pivot);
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
        if (!AValues)
            throw DialectError(QStringLiteral("die Spalten der Kreuztabelle lassen sich hier nicht ermitteln; nennen Sie "
                                              "sie mit PIVOT ... IN (Werte)."),
                               AStatement);
        // FROM up to GROUP BY / HAVING / ORDER BY of the SELECT.
        size_t fromEnd = pivot;
        for (const char* word : {"GROUP", "HAVING", "ORDER"})
            fromEnd = std::min(fromEnd, FindTopLevel(ATokens, from, word));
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
                if (argument == QLatin1String("*"))
                    argument = QStringLiteral("1");
                expression += aggregate[i].Text + QStringLiteral("(CASE WHEN %1 THEN %2 END)").arg(condition, argument);
                i = close;
                wrapped = true;
            } else {
                expression += aggregate[i].Text;
            }
        }
        if (!wrapped)
            throw DialectError(QStringLiteral("der Wert einer Kreuztabelle muss eine Aggregatfunktion sein (Sum, Count, "
                                              "Avg, Min, Max)."),
                               AStatement);
        QString name = literal.isEmpty() ? QStringLiteral("<>")
                                         : (v < values.size() ? values[v].toString()
                                                              : (literal.startsWith(QLatin1Char('\'')) ||
                                                                         literal.startsWith(QLatin1Char('"'))
                                                                     ? literal.mid(1, literal.size() - 2)
                                                                     : literal));
        columns << expression.trimmed() + QStringLiteral(" AS [") + name.replace(QLatin1Char(']'), QStringLiteral("]]")) +
                       QLatin1Char(']');
    }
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
    bool hasForm = false;
    for (size_t i = 0; i < tokens.size() && !hasForm; ++i) {
        const TToken& t = tokens[i];
        hasForm = t.Kind == TKind::Date || t.Is("TOP") || t.Is("MOD") || t.Is("TRANSFORM") ||
                  (t.Kind == TKind::Operator && t.Text == QLatin1String("&")) || KeywordFunction(tokens, i);
    }
    if (!hasForm)
        return AStatement;
    RewriteDates(tokens, AStatement);
    RewriteMod(tokens);
    RewriteKeywordFunctions(tokens);
    // TOP first: its number would otherwise count as part of an operand of "&".
    RewriteTop(tokens, AStatement);
    RewriteConcat(tokens, AStatement);
    const size_t first = NextSignificant(tokens, 0);
    if (first < tokens.size() && tokens[first].Is("TRANSFORM"))
        tokens = Tokenize(RewriteTransform(tokens, AStatement, AValues));
    return Join(tokens);
}

QStringList AccessDialectForms()
{
    return {
        QStringLiteral("SELECT TOP n ... -> SELECT ... LIMIT n"),
        QStringLiteral("SELECT TOP n PERCENT ... -> the first n percent of the rows, rounded up"),
        QStringLiteral("#m/d/yyyy#, #yyyy-mm-dd#, #hh:nn[:ss] [AM|PM]# (also date and time together) -> 'YYYY-MM-DD HH:MM:SS'"),
        QStringLiteral("a & b -> access_concat(a, b): NULL counts as empty text"),
        QStringLiteral("a Mod b -> a % b"),
        QStringLiteral("Left(...), Right(...), IsNull(...) -> access_left, access_right, access_isnull (SQLite keywords)"),
        QStringLiteral("TRANSFORM agg SELECT ... PIVOT expr [IN (v, ...)] -> one agg column per value of expr"),
        QStringLiteral("[name] -> unchanged (SQLite reads it)"),
    };
}
