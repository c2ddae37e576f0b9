// The SQL tokenizer (see header).
#include "generaldb/SQLTokenizer.h"

#include <QStringList>

#include <cstdint>

namespace {

// Blanks as both lexers read them (SQLite's and PostgreSQL's agree): space,
// tab, line feed, form feed, carriage return. Any other character, a
// vertical tab or a non-ASCII space included, is no blank to them.
bool IsBlank(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Where a -- comment ends: before the line end (not included). PostgreSQL
// ends it at a line feed or a carriage return, SQLite at a line feed only.
qsizetype LineCommentEnd(const QString& AText, qsizetype AStart, TSQLDialect ADialect)
{
    const qsizetype n = AText.size();
    for (qsizetype i = AStart; i < n; ++i)
        if (AText[i] == QLatin1Char('\n') || (ADialect == TSQLDialect::PostgreSQL && AText[i] == QLatin1Char('\r')))
            return i;
    return n;
}

// Both lexers take every non-ASCII character into a name.
bool IsWordStart(QChar AChar) { return AChar.isLetter() || AChar == QLatin1Char('_') || AChar.unicode() >= 0x80; }

bool IsWordPart(QChar AChar)
{
    return IsWordStart(AChar) || AChar.isDigit() || AChar == QLatin1Char('$');
}

// The position just past a quoted run that opens at AStart and closes with
// AClose; the closing character doubled stands for itself when ADoubling is
// set, a backslash escapes the next character when ABackslash is set. The end
// of the text when the run is not closed.
qsizetype QuotedEnd(const QString& AText, qsizetype AStart, QChar AClose, bool ADoubling, bool ABackslash)
{
    const qsizetype n = AText.size();
    qsizetype i = AStart + 1;
    while (i < n) {
        const QChar c = AText[i];
        if (ABackslash && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == AClose) {
            if (ADoubling && i + 1 < n && AText[i + 1] == AClose) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// A PostgreSQL dollar quote opening at AStart ("$$" or "$tag$", the tag not
// starting with a digit): the position just past its closing delimiter (the
// end of the text when it is not closed); -1 when none opens here.
qsizetype DollarQuotedEnd(const QString& AText, qsizetype AStart)
{
    const qsizetype n = AText.size();
    qsizetype j = AStart + 1;
    if (j < n && AText[j].isDigit())
        return -1;
    while (j < n && (AText[j].isLetterOrNumber() || AText[j] == QLatin1Char('_') || AText[j].unicode() >= 0x80))
        ++j;
    if (j >= n || AText[j] != QLatin1Char('$'))
        return -1;
    const QString delimiter = AText.mid(AStart, j - AStart + 1);
    const qsizetype close = AText.indexOf(delimiter, j + 1);
    return close < 0 ? n : close + delimiter.size();
}

// The position just past a /* comment opening at AStart (nested ones count in PostgreSQL).
qsizetype BlockCommentEnd(const QString& AText, qsizetype AStart, bool ANested)
{
    const qsizetype n = AText.size();
    int depth = 1;
    qsizetype i = AStart + 2;
    while (i < n) {
        if (AText[i] == QLatin1Char('*') && i + 1 < n && AText[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (ANested && AText[i] == QLatin1Char('/') && i + 1 < n && AText[i + 1] == QLatin1Char('*')) {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return n;
}

}  // namespace

TSQLTokens TokenizeSQL(const QString& AText, TSQLDialect ADialect)
{
    const bool pg = ADialect == TSQLDialect::PostgreSQL;
    TSQLTokens tokens;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    auto add = [&](TSQLTokenKind AKind, qsizetype AEnd) {
        tokens.push_back({AKind, AText.mid(i, AEnd - i)});
        i = AEnd;
    };
    while (i < n) {
        const QChar c = AText[i];
        const QChar next = i + 1 < n ? AText[i + 1] : QChar();
        if (IsBlank(c)) {
            qsizetype j = i;
            while (j < n && IsBlank(AText[j]))
                ++j;
            add(TSQLTokenKind::Space, j);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-') &&
                   (ADialect != TSQLDialect::Access || i + 2 >= n || IsBlank(AText[i + 2]))) {
            add(TSQLTokenKind::Comment, LineCommentEnd(AText, i + 2, ADialect));
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            add(TSQLTokenKind::Comment, BlockCommentEnd(AText, i, pg));
        } else if (c == QLatin1Char('\'')) {
            add(TSQLTokenKind::Text, QuotedEnd(AText, i, c, true, false));
        } else if (c == QLatin1Char('"')) {
            add(TSQLTokenKind::Name, QuotedEnd(AText, i, c, true, false));
        } else if (!pg && c == QLatin1Char('[')) {
            add(TSQLTokenKind::Name, QuotedEnd(AText, i, QLatin1Char(']'), false, false));
        } else if (!pg && c == QLatin1Char('`')) {
            add(TSQLTokenKind::Name, QuotedEnd(AText, i, c, true, false));
        } else if (ADialect == TSQLDialect::Access && c == QLatin1Char('#')) {
            const qsizetype end = AText.indexOf(QLatin1Char('#'), i + 1);
            add(TSQLTokenKind::Date, end < 0 ? n : end + 1);
        } else if (pg && c == QLatin1Char('$') && DollarQuotedEnd(AText, i) >= 0) {
            add(TSQLTokenKind::Text, DollarQuotedEnd(AText, i));
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            qsizetype j = i;
            while (j < n && (AText[j].isLetterOrNumber() || AText[j] == QLatin1Char('.') ||
                             ((AText[j] == QLatin1Char('+') || AText[j] == QLatin1Char('-')) &&
                              (AText[j - 1] == QLatin1Char('e') || AText[j - 1] == QLatin1Char('E')))))
                ++j;
            add(TSQLTokenKind::Number, j);
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordPart(AText[j]))
                ++j;
            // E'...': PostgreSQL's string with backslash escapes.
            if (pg && j == i + 1 && (c == QLatin1Char('E') || c == QLatin1Char('e')) && j < n &&
                AText[j] == QLatin1Char('\''))
                add(TSQLTokenKind::Text, QuotedEnd(AText, j, QLatin1Char('\''), true, true));
            else
                add(TSQLTokenKind::Word, j);
        } else if (c == QLatin1Char('(')) {
            add(TSQLTokenKind::Open, i + 1);
        } else if (c == QLatin1Char(')')) {
            add(TSQLTokenKind::Close, i + 1);
        } else if (c == QLatin1Char(',')) {
            add(TSQLTokenKind::Comma, i + 1);
        } else if (c == QLatin1Char(';')) {
            add(TSQLTokenKind::Semicolon, i + 1);
        } else {
            static const QStringList pairs = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||"),
                                              QStringLiteral("<<"), QStringLiteral(">>")};
            add(TSQLTokenKind::Operator, i + 1 < n && pairs.contains(AText.mid(i, 2)) ? i + 2 : i + 1);
        }
    }
    return tokens;
}

QString JoinSQLTokens(const TSQLTokens& ATokens, size_t AFrom, size_t ATo)
{
    QString text;
    for (size_t i = AFrom; i < ATokens.size() && i < ATo; ++i)
        text += ATokens[i].Text;
    return text;
}
