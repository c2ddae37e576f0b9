/*
 * Text helpers: blank trimming, cutting at characters or substrings, padding, fields, wildcard
 * matching, line splitting and word-wrapping, fixed-format numbers and dates, and bit tests.
 * Integer parsing goes through one scanner, ScanInt, whose result TryStrToInt, TryStrToInt64 and
 * the date-part reader FixedPartToInt each interpret with their own range rules. Decimal parsing
 * relies on DecimalNumberLength to decide how much of a text is a number. Dates use the layout
 * dd.mm.yyyy, optionally followed by hh:nn:ss:zzz, at fixed character positions. Parsing failures
 * mostly yield 0 or the empty text; StrToInt, StrToInt64 and TextToDateTime raise EConvertError
 * instead.
 */
#include "common/String_Extended.h"

#include "common/DateUtils.h"
#include "common/LocaleText.h"

#include <QStringList>
#include <QUuid>

#include <cmath>

namespace {

// Every code unit up to 32 counts as blank, so tabs, line breaks and other control characters are
// trimmed along with spaces.
inline bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

inline bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Digit value of a hex character in either case, or -1 for anything else, which ends ScanInt's
// digit loop.
inline int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Upper-cases a to z only; every other character stays.
QString AsciiUpper(const QString& S)
{
    QString r = S;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return r;
}

// Position of the first ASubText in AText (exact or a-z folded), -1 when
// absent. An empty ASubText is never found.
int FindSub(const QString& AText, const QString& ASubText, bool ACaseSensitive)
{
    if (ASubText.isEmpty())
        return -1;
    if (ACaseSensitive)
        return AText.indexOf(ASubText, 0, Qt::CaseSensitive);
    return AsciiUpper(AText).indexOf(AsciiUpper(ASubText), 0, Qt::CaseSensitive);
}

// The whole-number reader shared by TextToInt and the date parts: leading
// blanks, optional sign, optional hex marker ($, x, X, 0x, 0X), digits.
struct TIntScan {
    bool Complete = false;  // the text ended right after at least one digit
    bool Hex = false;
    bool Negative = false;
    bool Overflow = false;  // magnitude beyond ALimit
    quint64 Magnitude = 0;  // value of the digits read (up to the first other character)
};

// Example: "  -0x1F" skips the blanks, sets Negative, sees the 0x marker, and reads 1 and F as 31,
// Complete. "12ab" stops at a with Magnitude 12 and Complete false.
TIntScan ScanInt(const QString& S, quint64 ALimit = 0xFFFFFFFFull)
{
    TIntScan r;
    const int n = S.size();
    int i = 0;
    while (i < n && IsBlank(S[i]))
        ++i;
    if (i < n && (S[i] == QLatin1Char('+') || S[i] == QLatin1Char('-'))) {
        r.Negative = S[i] == QLatin1Char('-');
        ++i;
    }
    // A single $, x or X marks hex by itself, so "x10" reads as 16; a 0 followed by x or X is the
    // two-character marker.
    if (i < n && (S[i] == QLatin1Char('$') || S[i] == QLatin1Char('x') || S[i] == QLatin1Char('X'))) {
        r.Hex = true;
        ++i;
    } else if (i + 1 < n && S[i] == QLatin1Char('0')
               && (S[i + 1] == QLatin1Char('x') || S[i + 1] == QLatin1Char('X'))) {
        r.Hex = true;
        i += 2;
    }
    const int base = r.Hex ? 16 : 10;
    int digits = 0;
    while (i < n) {
        const int v = r.Hex ? HexValue(S[i]) : (IsDigit(S[i]) ? S[i].unicode() - '0' : -1);
        if (v < 0)
            break;
        if (!r.Overflow) {
            // Tests Magnitude * base + v <= ALimit without forming a product that could wrap; once
            // over, later digits are still counted but not added.
            if (r.Magnitude > (ALimit - static_cast<quint64>(v)) / base)
                r.Overflow = true;
            else
                r.Magnitude = r.Magnitude * base + v;
        }
        ++digits;
        ++i;
    }
    // Trailing blanks make a scan incomplete: in "5 " the loop stops before the blank, so i never
    // reaches n.
    r.Complete = digits > 0 && i == n;
    return r;
}

// The fixed-position reader of the date parts: the digits up to the first
// other character; the sign counts only when the part ends after its digits.
int FixedPartToInt(const QString& S)
{
    const TIntScan r = ScanInt(S);
    if (r.Overflow)
        return 0;
    const qint64 v = static_cast<qint64>(r.Magnitude);
    if (v > 0x7FFFFFFF)
        return 0;
    // So "-5" gives -5, but "-5." gives 5 because the part does not end after its digits, and any
    // value over 2147483647 gives 0.
    return r.Complete && r.Negative ? static_cast<int>(-v) : static_cast<int>(v);
}

// Length of the longest leading decimal number of S from position AStart
// ([sign] digits [. digits] [(E|e) [sign] digits], at least one mantissa
// digit); 0 when there is none.
int DecimalNumberLength(const QString& S, int AStart)
{
    const int n = S.size();
    int i = AStart;
    if (i < n && (S[i] == QLatin1Char('+') || S[i] == QLatin1Char('-')))
        ++i;
    int mantissaDigits = 0;
    while (i < n && IsDigit(S[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && S[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(S[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0;
    // The exponent is taken only with at least one digit: "12.5e" has length 4 with the e left
    // out; ".5" and "-.5" count, while a lone "." or sign gives 0.
    if (i < n && (S[i] == QLatin1Char('e') || S[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (S[j] == QLatin1Char('+') || S[j] == QLatin1Char('-')))
            ++j;
        int expDigits = 0;
        while (j < n && IsDigit(S[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i - AStart;
}

// One line word-wrapped; the pieces in order.
QStringList WrapOneLine(const QString& ALine, int AMaxCol)
{
    // Break characters are space, tab and hyphen; the one chosen stays at the end of the piece it
    // closes.
    auto isBreak = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('-');
    };
    QStringList pieces;
    const int n = ALine.size();
    int start = 0;
    while (n - start > AMaxCol) {
        // Candidates: break characters outside quotes after the piece's first
        // character; the last one that keeps the piece within AMaxCol wins,
        // otherwise the first one after it (a long word stays whole).
        int lastFit = -1;
        int firstBeyond = -1;
        QChar quote;
        // Quoted text is skipped whole, so breaks inside '...' or "..." are never used; an
        // unclosed quote hides every break after it.
        for (int p = start; p < n; ++p) {
            const QChar c = ALine[p];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                continue;
            }
            if (p > start && isBreak(c)) {
                if (p - start + 1 <= AMaxCol) {
                    lastFit = p;
                } else {
                    firstBeyond = p;
                    break;
                }
            }
        }
        // Example with AMaxCol 5 on "aaa bbb ccc": the space at 3 fits (piece length 4), the one
        // at 7 does not, so "aaa " is cut; the next round cuts "bbb " and "ccc" remains.
        const int breakAt = lastFit >= 0 ? lastFit : firstBeyond;
        if (breakAt < 0)
            break;  // no place to break: the rest stays whole
        pieces.append(ALine.mid(start, breakAt - start + 1));
        start = breakAt + 1;
        // Further break characters right after the cut are dropped, so the next piece does not
        // start with blanks or hyphens.
        while (start < n && isBreak(ALine[start]))
            ++start;
    }
    // An empty line yields one empty piece rather than none.
    if (start < n || pieces.isEmpty())
        pieces.append(ALine.mid(start));
    return pieces;
}

const QString CRLF = QStringLiteral("\r\n");

}  // namespace

// ---------------------------------------------------------------- helpers

QString TrimRightBlanks(const QString& AText)
{
    int n = AText.size();
    while (n > 0 && IsBlank(AText[n - 1]))
        --n;
    return AText.left(n);
}

QString TrimLeftBlanks(const QString& AText)
{
    int i = 0;
    while (i < AText.size() && IsBlank(AText[i]))
        ++i;
    return AText.mid(i);
}

QString TrimBlanks(const QString& AText)
{
    return TrimLeftBlanks(TrimRightBlanks(AText));
}

// ------------------------------------------------------ cutting and padding

QString PadText(const QString& AText, QChar AChar, int ALength, bool ALeft)
{
    // A text already at or beyond ALength is returned unchanged, never cut.
    if (AText.size() >= ALength)
        return AText;
    const QString pad(ALength - AText.size(), AChar);
    return ALeft ? pad + AText : AText + pad;
}

QString IntToTextZero(int AValue, int AWidth)
{
    return PadText(QString::number(AValue), QLatin1Char('0'), AWidth, true);
}

QString TextBeforeChar(const QString& AText, QChar AChar)
{
    const int p = AText.indexOf(AChar);
    // A missing character gives the empty text; the part before it is right-trimmed, so "key = v"
    // with '=' gives "key".
    return p >= 0 ? TrimRightBlanks(AText.left(p)) : QString();
}

QString TextAfterChar(const QString& AText, QChar AChar, bool ATrimRight)
{
    const int p = AText.indexOf(AChar);
    if (p < 0)
        return QString();
    const QString rest = AText.mid(p + 1);
    return ATrimRight ? TrimRightBlanks(rest) : rest;
}

QString TextBefore(const QString& AText, const QString& ASubText, bool ACaseSensitive)
{
    const int p = FindSub(AText, ASubText, ACaseSensitive);
    return p >= 0 ? TrimRightBlanks(AText.left(p)) : QString();
}

QString TextAfter(const QString& AText, const QString& ASubText, bool ACaseSensitive)
{
    const int p = FindSub(AText, ASubText, ACaseSensitive);
    // Unlike TextBefore, a missing substring returns the whole text, untrimmed; SplitText relies
    // on this to take the rest as its last piece.
    return p >= 0 ? AText.mid(p + ASubText.size()) : AText;
}

// Without "(" the search for ")" runs on the whole text, so "abc)" gives "abc"; "f(x )" gives "x"
// after the right trims; no ")" gives the empty text.
QString TextInBrackets(const QString& AText)
{
    QString work = AText;
    const int open = work.indexOf(QLatin1Char('('));
    if (open >= 0)
        work = TrimRightBlanks(work.mid(open + 1));
    const int close = work.indexOf(QLatin1Char(')'));
    return close >= 0 ? TrimRightBlanks(work.left(close)) : QString();
}

QString InBrackets(const QString& AText)
{
    return QLatin1Char('(') + AText + QLatin1Char(')');
}

// Doubles each single quote inside and wraps the text in single quotes: it's becomes 'it''s'.
QString QuoteText(const QString& AText)
{
    QString inner = AText;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString ReplaceChar(const QString& AText, QChar AOld, QChar ANew)
{
    QString r = AText;
    r.replace(AOld, ANew);
    return r;
}

// ------------------------------------------------------------------ fields

QString TextField(const QString& AText, QChar ASep, quint16 AIndex)
{
    if (AText.isEmpty())
        return QString();
    // Empty parts are kept, so for "a;;b" index 1 is empty and index 2 is "b"; an index past the
    // last part gives the empty text.
    const QStringList parts = AText.split(ASep, Qt::KeepEmptyParts);
    return AIndex < parts.size() ? parts[AIndex] : QString();
}

// ------------------------------------------------------ matching, wrapping

namespace {

// The one character consumes exactly one text character; the any character tries each later start
// for the rest of the mask and succeeds at the first that matches. A mismatch moves si to the end
// to leave the loop. The final test then accepts only a fully used mask, or one whose sole
// remaining character is any, so "ab" matches "ab*" and the empty text matches "*".
bool MatchFrom(const QString& s, int si, const QString& m, int mi, QChar any, QChar one)
{
    const int sn = s.size();
    const int mn = m.size();
    while (si < sn && mi < mn) {
        const QChar c = m[mi];
        if (c == one) {
            ++si;
            ++mi;
        } else if (c == any) {
            ++mi;
            while (si < sn && !MatchFrom(s, si, m, mi, any, one))
                ++si;
            if (si < sn)
                return true;  // the rest matched from here
        } else if (s[si] == c) {
            ++si;
            ++mi;
        } else {
            si = sn;
        }
    }
    if (si >= sn && mi >= mn)
        return true;
    return mn - mi == 1 && m[mi] == any;
}

}  // namespace

bool MatchWildcard(const QString& AText, const QString& AMask, QChar AAnyChar, QChar AOneChar,
                   bool ACaseSensitive)
{
    if (ACaseSensitive)
        return MatchFrom(AText, 0, AMask, 0, AAnyChar, AOneChar);
    // Case-insensitive matching upper-cases both text and mask with AnsiUpperCase, unlike FindSub,
    // which folds only a to z.
    return MatchFrom(AnsiUpperCase(AText), 0, AnsiUpperCase(AMask), 0, AAnyChar, AOneChar);
}

// CR LF, a lone CR and a lone LF each end one line: "a\r\n\r\nb" gives a, empty, b, while LF CR
// counts as two breaks. A final break adds no empty line, and the empty text gives no lines.
QStringList SplitLines(const QString& AText)
{
    QStringList lines;
    const int n = AText.size();
    int start = 0;
    while (start < n) {
        int p = start;
        while (p < n && AText[p] != QLatin1Char('\r') && AText[p] != QLatin1Char('\n'))
            ++p;
        lines.append(AText.mid(start, p - start));
        if (p < n && AText[p] == QLatin1Char('\r'))
            ++p;
        if (p < n && AText[p] == QLatin1Char('\n'))
            ++p;
        start = p;
    }
    return lines;
}

// Each input line is wrapped on its own, and all pieces are joined with CR LF, with no break after
// the last.
QString WrapLines(const QString& AText, int AMaxCol)
{
    QString result;
    for (const QString& line : SplitLines(AText)) {
        if (!result.isEmpty())
            result += CRLF;
        result += WrapOneLine(line, AMaxCol).join(CRLF);
    }
    return result;
}

// ------------------------------------------------------------- identifiers

QString NewGUIDText()
{
    // The result is the UUID in braces, upper-cased; a null UUID from the generator raises instead
    // of being returned.
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        throw Exception(QStringLiteral("Error creating GUID"));
    return id.toString(QUuid::WithBraces).toUpper();
}

// ----------------------------------------------------------------- numbers

QString FloatToTextDot(double AValue, int ADigits)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The decimal point is always a dot, whatever the locale; the decimal count is clamped to
    // 0..18.
    const int digits = qBound(0, ADigits, 18);
    const bool negative = std::signbit(AValue);
    const double v = std::fabs(AValue);

    // 15 significant digits and the decimal exponent of the first one.
    const QString sci = QString::number(v, 'e', 14);  // d.dddddddddddddde+XX
    const int ePos = sci.indexOf(QLatin1Char('e'));
    const QString sig = sci.left(1) + sci.mid(2, ePos - 2);  // 15 digits
    const int exponent = sci.mid(ePos + 1).toInt();
    // Example: 1234.5678 gives sig "123456780000000", exponent 3 and intDigits 4; with 2 decimals,
    // 4 + 2 <= 15 takes the plain 'f' branch and gives "1234.57".
    const int intDigits = exponent + 1;

    QString body;
    // More than 15 integer digits after rounding switches to exponent form: 1e20 gives "1E20".
    if (intDigits > 15) {
        // Exponent notation: mantissa without trailing zeros, "E", exponent.
        QString frac = sig.mid(1);
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        body = sig.left(1);
        if (!frac.isEmpty())
            body += QLatin1Char('.') + frac;
        body += QLatin1Char('E') + QString::number(exponent);
    } else if (intDigits + digits <= 15) {
        // Rounding at the last decimal keeps within 15 significant digits.
        body = QString::number(v, 'f', digits);
    } else {
        // Rounded to 15 significant digits; the decimals beyond are zeros.
        QString intPart;
        QString fracPart;
        // Example: 123456789012.345678 with 6 decimals has 12 integer digits, and 18 > 15, so sig
        // rounds to 123456789012346, splits into "123456789012" and "346", and pads to
        // "123456789012.346000".
        if (exponent >= 0) {
            intPart = sig.left(intDigits);
            fracPart = sig.mid(intDigits);
        } else {
            intPart = QStringLiteral("0");
            // Below 1, the fraction is the zeros between the point and the first significant
            // digit, then all 15 significant digits; leftJustified pads or cuts that to the
            // requested count.
            fracPart = QString(-exponent - 1, QLatin1Char('0')) + sig;
        }
        fracPart = fracPart.leftJustified(digits, QLatin1Char('0'), true);
        body = digits > 0 ? intPart + QLatin1Char('.') + fracPart : intPart;
    }
    // The minus sign is added only when a digit 1 to 9 appears before any E, so -0.0, or a
    // negative value that rounds to zeros, prints without a sign.
    bool nonZero = false;
    for (QChar c : body) {
        if (c == QLatin1Char('E'))
            break;
        if (c.unicode() >= '1' && c.unicode() <= '9') {
            nonZero = true;
            break;
        }
    }
    return negative && nonZero ? QLatin1Char('-') + body : body;
}

double TextToFloat(const QString& AText)
{
    QString s = AText;
    // A comma counts as the decimal separator, and the whole trimmed text must be one number:
    // "1,5" gives 1.5 but "1.5x" gives 0, as does an infinite result such as from "1e400".
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s = TrimBlanks(s);
    if (s.isEmpty())
        return 0;
    if (DecimalNumberLength(s, 0) != s.size())
        return 0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Reads only the leading number after blanks and ignores the rest: "  12.5kg" gives 12.5; commas
// are not converted here.
double TextToFloatRaw(const QString& AText)
{
    if (AText.isEmpty())
        return 0;
    int i = 0;
    while (i < AText.size() && IsBlank(AText[i]))
        ++i;
    const int len = DecimalNumberLength(AText, i);
    if (len == 0)
        return 0;
    return AText.mid(i, len).toDouble();
}

qint32 TextToInt(const QString& AText)
{
    qint32 v = 0;
    return TryStrToInt(AText, v) ? v : 0;
}

// Leading blanks are allowed, trailing ones are not. Decimal texts must fit qint32, while hex
// texts may use all 32 bits: "$FFFFFFFF" and "-$1" both give -1, and "$100000000" overflows the
// scan and fails.
bool TryStrToInt(const QString& AText, qint32& AValue)
{
    const TIntScan r = ScanInt(AText);
    if (!r.Complete || r.Overflow)
        return false;
    if (r.Hex) {
        // Hexadecimal: any 32-bit pattern, read as a signed number.
        const quint32 bits = static_cast<quint32>(r.Magnitude);
        AValue = static_cast<qint32>(r.Negative ? 0u - bits : bits);
        return true;
    }
    // Magnitude is at most 4294967295 here, so the qint64 holds it and the range test decides;
    // "-2147483648" passes.
    const qint64 v = r.Negative ? -static_cast<qint64>(r.Magnitude) : static_cast<qint64>(r.Magnitude);
    if (v < -2147483648LL || v > 2147483647LL)
        return false;
    AValue = static_cast<qint32>(v);
    return true;
}

qint32 StrToInt(const QString& AText)
{
    qint32 v = 0;
    if (!TryStrToInt(AText, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return v;
}

bool TryStrToInt64(const QString& AText, qint64& AValue)
{
    // The limit is the full 64-bit range, so a decimal magnitude of 2^63 is scanned and then
    // accepted only for a negative value.
    const TIntScan r = ScanInt(AText, ~0ull);
    if (!r.Complete || r.Overflow)
        return false;
    if (r.Hex) {
        // Hexadecimal: any 64-bit pattern, read as a signed number.
        const quint64 bits = r.Negative ? 0ull - r.Magnitude : r.Magnitude;
        AValue = static_cast<qint64>(bits);
        return true;
    }
    constexpr quint64 maxPositive = 9223372036854775807ull;
    if (r.Negative) {
        if (r.Magnitude > maxPositive + 1)
            return false;
        // Unsigned subtraction gives the two's complement pattern without negating 2^63 in signed
        // arithmetic.
        AValue = static_cast<qint64>(0ull - r.Magnitude);
    } else {
        if (r.Magnitude > maxPositive)
            return false;
        AValue = static_cast<qint64>(r.Magnitude);
    }
    return true;
}

qint64 StrToInt64(const QString& AText)
{
    qint64 v = 0;
    if (!TryStrToInt64(AText, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return v;
}

// ------------------------------------------------------------------- dates

QString DateToText(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);  // all parts stay 0 when the value cannot be split
    auto part = [](int v, int width) {
        // A part of 0 prints as blanks of its width, so an undecodable value gives "  .  .    ".
        return v == 0 ? QString(width, QLatin1Char(' ')) : IntToTextZero(v, width);
    };
    return part(d, 2) + QLatin1Char('.') + part(m, 2) + QLatin1Char('.') + part(y, 4);
}

TDateTime TextToDate(const QString& AText)
{
    if (TrimBlanks(AText).isEmpty())
        return 0;
    // Parts sit at fixed positions of dd.mm.yyyy (0-1, 3-4, 6-9), and the separator characters are
    // not checked. FixedPartToInt reads "5 " as 5, and any invalid combination gives 0.
    const int day = FixedPartToInt(AText.mid(0, 2));
    const int month = FixedPartToInt(AText.mid(3, 2));
    const int year = FixedPartToInt(AText.mid(6, 4));
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        return 0;
    return result;
}

QString DateTimeToText(TDateTime AValue)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    if (!DecodeDateTime(AValue, y, m, d, h, n, s, ms))
        return QStringLiteral("  .  .          :  :  :   ");
    return IntToTextZero(d, 2) + QLatin1Char('.') + IntToTextZero(m, 2) + QLatin1Char('.')
           + IntToTextZero(y, 4) + QLatin1Char(' ') + IntToTextZero(h, 2) + QLatin1Char(':')
           + IntToTextZero(n, 2) + QLatin1Char(':') + IntToTextZero(s, 2) + QLatin1Char(':')
           + IntToTextZero(ms, 3);
}

TDateTime TextToDateTime(const QString& AText)
{
    if (AText.isEmpty())
        return 0;
    // Same positions as TextToDate, plus hh:nn:ss:zzz at 11, 14, 17 and 20, but read with
    // TextToInt, which gives 0 for a part with trailing blanks or other characters. An invalid
    // result raises rather than returning 0.
    const int day = TextToInt(AText.mid(0, 2));
    const int month = TextToInt(AText.mid(3, 2));
    const int year = TextToInt(AText.mid(6, 4));
    int hour = 0, minute = 0, second = 0, msec = 0;
    // A text of at most 10 characters is a date only, with all time parts 0.
    if (AText.size() > 10) {
        hour = TextToInt(AText.mid(11, 2));
        minute = TextToInt(AText.mid(14, 2));
        second = TextToInt(AText.mid(17, 2));
        msec = TextToInt(AText.mid(20, 3));
    }
    TDateTime result = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("\"%1\" is not a valid date and time").arg(AText));
    return result;
}

// -------------------------------------------------------------------- bits

bool BitIsSet(quint32 AValue, quint8 ABit)
{
    if (ABit > 31)
        return false;
    // Example: bit 13 lies in byte 1 (bits 8 to 15), where it is bit 5; bits above 31 read as
    // clear.
    const int byteValue = static_cast<int>((AValue >> (8 * (ABit / 8))) & 0xFFu);
    return ByteBitIsSet(byteValue, static_cast<quint8>(ABit % 8));
}

bool ByteBitIsSet(int AValue, quint8 ABit)
{
    if (ABit > 7)
        return false;
    // Only the low byte of AValue is looked at, and bits above 7 read as clear.
    return ((AValue & 0xFF) >> ABit) & 1;
}
