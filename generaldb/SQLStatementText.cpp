// Statement texts before they reach an engine (see header).
#include "generaldb/SQLStatementText.h"

#include "generaldb/GeneralDBError.h"

namespace {

bool IsWordChar(QChar AChar, TSQLDialect ADialect)
{
    return AChar.isLetterOrNumber() || AChar == QLatin1Char('_') || AChar.unicode() >= 0x80 ||
           (ADialect == TSQLDialect::PostgreSQL && AChar == QLatin1Char('$'));
}

// The position just past a quoted run that opens at AStart and closes with
// AClose; the closing character doubled stands for itself (unless ADoubling is
// false), a backslash escapes the next character when ABackslash is set. The
// end of the text when the run is not closed.
int SkipQuoted(const QString& AText, int AStart, QChar AClose, bool ADoubling, bool ABackslash)
{
    const int n = static_cast<int>(AText.size());
    int i = AStart + 1;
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

// A PostgreSQL dollar quote opening at AStart ("$$" or "$tag$"): the position
// just past its closing delimiter (the end of the text when it is not closed);
// -1 when no dollar quote opens here ("$1" is a parameter).
int SkipDollarQuoted(const QString& AText, int AStart)
{
    const int n = static_cast<int>(AText.size());
    int j = AStart + 1;
    if (j < n && AText[j].isDigit())
        return -1;
    while (j < n && AText[j] != QLatin1Char('$') && IsWordChar(AText[j], TSQLDialect::Standard))
        ++j;
    if (j >= n || AText[j] != QLatin1Char('$'))
        return -1;
    const QString delimiter = AText.mid(AStart, j - AStart + 1);
    const qsizetype close = AText.indexOf(delimiter, j + 1);
    return close < 0 ? n : static_cast<int>(close + delimiter.size());
}

// The position just past a comment opening at AStart ("--" or "/*"); -1 when
// none opens there.
int SkipComment(const QString& AText, int AStart, TSQLDialect ADialect)
{
    const int n = static_cast<int>(AText.size());
    if (AStart + 1 >= n)
        return -1;
    const QChar c = AText[AStart];
    const QChar next = AText[AStart + 1];
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = AText.indexOf(QLatin1Char('\n'), AStart + 2);
        return end < 0 ? n : static_cast<int>(end + 1);
    }
    if (c != QLatin1Char('/') || next != QLatin1Char('*'))
        return -1;
    int depth = 1;
    int i = AStart + 2;
    while (i < n) {
        if (AText[i] == QLatin1Char('*') && i + 1 < n && AText[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (ADialect == TSQLDialect::PostgreSQL && AText[i] == QLatin1Char('/') && i + 1 < n &&
                   AText[i + 1] == QLatin1Char('*')) {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return n;
}

}  // namespace

int SecondStatementStart(const QString& AText, TSQLDialect ADialect)
{
    const bool pg = ADialect == TSQLDialect::PostgreSQL;
    const int n = static_cast<int>(AText.size());
    bool separated = false;  // a ";" stood outside quotes and comments
    int i = 0;
    while (i < n) {
        const QChar c = AText[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int commentEnd = SkipComment(AText, i, ADialect);
        if (commentEnd >= 0) {
            i = commentEnd;
            continue;
        }
        if (c == QLatin1Char(';')) {
            separated = true;
            ++i;
            continue;
        }
        if (separated)
            return i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = SkipQuoted(AText, i, c, true, false);
        } else if (!pg && c == QLatin1Char('[')) {
            i = SkipQuoted(AText, i, QLatin1Char(']'), false, false);
        } else if (!pg && c == QLatin1Char('`')) {
            i = SkipQuoted(AText, i, c, true, false);
        } else if (pg && c == QLatin1Char('$')) {
            const int end = SkipDollarQuoted(AText, i);
            i = end < 0 ? i + 1 : end;
        } else if (IsWordChar(c, ADialect)) {
            int j = i + 1;
            while (j < n && IsWordChar(AText[j], ADialect))
                ++j;
            // E'...': PostgreSQL's string with backslash escapes.
            if (pg && j == i + 1 && (c == QLatin1Char('E') || c == QLatin1Char('e')) && j < n &&
                AText[j] == QLatin1Char('\''))
                j = SkipQuoted(AText, j, QLatin1Char('\''), true, true);
            i = j;
        } else {
            ++i;
        }
    }
    return -1;
}

void CheckSingleStatement(const QString& AText, TSQLDialect ADialect)
{
    const int second = SecondStatementStart(AText, ADialect);
    if (second < 0)
        return;
    throw EGeneralDBError(QStringLiteral("Die SQL-Anweisung wurde nicht ausgeführt: sie enthält nach dem \";\" eine "
                                         "zweite Anweisung (ab Zeichen %1: \"%2\"). Es wird immer nur eine Anweisung "
                                         "je Aufruf ausgeführt.\nAnweisung: %3")
                              .arg(second + 1)
                              .arg(AText.mid(second, 60).simplified(), ShortStatementText(AText)),
                          QString(), AText);
}

QString ShortStatementText(const QString& AText)
{
    constexpr int kLimit = 400;
    constexpr int kHead = 240;
    constexpr int kTail = 80;
    if (AText.size() <= kLimit)
        return AText;
    return QStringLiteral("%1 […] %2 (insgesamt %3 Zeichen)").arg(AText.left(kHead), AText.right(kTail)).arg(AText.size());
}
