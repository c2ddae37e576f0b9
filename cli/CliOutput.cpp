// Plain output of schichtwart-cli (see header).
#include "cli/CliOutput.h"

#include "common/ListViewIntf.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <functional>

namespace {

// C0 and C1 control characters and DEL: what a terminal may take as a command.
bool IsControl(QChar AChar)
{
    // Below 0x20 covers C0, including tab, line feed and carriage return; 0x7F to 0x9F covers DEL
    // and C1. U+0085 counts, U+00A0 does not.
    const char16_t u = AChar.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// "\xHH" for a control character.
QString ControlEscape(QChar AChar)
{
    // Only characters up to 0x9F get here, so two zero-padded hex digits always suffice: ESC
    // (0x1B) becomes "\x1b", with lowercase digits.
    return QStringLiteral("\\x%1").arg(static_cast<uint>(AChar.unicode()), 2, 16, QLatin1Char('0'));
}

}  // namespace

namespace {

// Tab, line feed, carriage return and backslash as "\t", "\n", "\r", "\\";
// every other character as AOther gives it.
QString Backslashed(const QString& AText, const std::function<QString(QChar)>& AOther)
{
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        case '\\':
            result += QLatin1String("\\\\");
            break;
        default:
            result += AOther(c);
        }
    }
    return result;
}

}  // namespace

QString EscapeField(const QString& AText)
{
    // Tab, line feed, carriage return and backslash get their short escapes before IsControl is
    // asked, so "a<TAB>b<ESC>" becomes "a\tb\x1b".
    return Backslashed(AText, [](QChar c) { return IsControl(c) ? ControlEscape(c) : QString(c); });
}

QString EscapeMessage(const QString& AText)
{
    // Unlike EscapeField, the line feed passes through so a message keeps its lines; tab and
    // carriage return become "\x09" and "\x0d", and backslashes are not doubled.
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText)
        result += IsControl(c) && c != QLatin1Char('\n') ? ControlEscape(c) : QString(c);
    return result;
}

QString CountText(qint64 ACount, const QString& AOne, const QString& AMany)
{
    // Only a count of exactly 1 takes AOne; 0 and negative counts take AMany, e.g. "0 Zeilen".
    return QString::number(ACount) + QLatin1Char(' ') + (ACount == 1 ? AOne : AMany);
}

QString RowLine(const QStringList& AFields)
{
    // Escaping each field first turns any tab inside it into "\t", so the tabs of the join are the
    // only separators.
    QStringList escaped;
    escaped.reserve(AFields.size());
    for (const QString& field : AFields)
        escaped << EscapeField(field);
    return escaped.join(QLatin1Char('\t'));
}

QString ValueText(const Variant& AValue)
{
    // Null and invalid values give the same empty text as an empty string; only the tsv format of
    // TRowPrinter tells them apart.
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(AValue.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(AValue.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest text that reads back to the same double, e.g. 0.1 gives "0.1".
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        // A midnight time is added so date values look like date-time values.
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::QByteArray:
        // Two lowercase hex digits per byte, no prefix.
        return QString::fromLatin1(AValue.toByteArray().toHex());
    default:
        return AValue.toString();
    }
}

// The column count is read once; each item gives one escaped, tab-joined line in column order,
// after the optional caption line.
QStringList ListViewLines(const TListViewIntf& AListView, bool AHeader)
{
    QStringList lines;
    const int columns = AListView.ColumnCount();
    if (AHeader) {
        QStringList captions;
        for (int column = 0; column < columns; ++column)
            captions << AListView.ColumnCaption(column);
        lines << RowLine(captions);
    }
    for (int item = 0; item < AListView.ItemCount(); ++item) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << AListView.CellText(item, column);
        lines << RowLine(cells);
    }
    return lines;
}

// An empty format means "plain". Row and Begin treat "json", "csv" and "tsv" specially; any other
// format gets escaped, tab-separated text.
TRowPrinter::TRowPrinter(const QString& AFormat, bool AHeader, QChar ADelimiter)
    : FFormat(AFormat.isEmpty() ? QStringLiteral("plain") : AFormat), FHeader(AHeader), FDelimiter(ADelimiter)
{
}

// The names are kept as JSON keys, and FBegun lets End close the array. json always opens with
// "[", even without a header or names.
QString TRowPrinter::Begin(const QStringList& ANames)
{
    FNames = ANames;
    FBegun = true;
    if (FFormat == QLatin1String("json"))
        return QStringLiteral("[");
    if (!FHeader || ANames.isEmpty())
        return QString();
    if (FFormat == QLatin1String("csv")) {
        QStringList fields;
        for (const QString& name : ANames)
            fields << CsvField(Variant(name));
        return fields.join(FDelimiter);
    }
    return RowLine(ANames);
}

QString TRowPrinter::CsvField(const Variant& AValue) const
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    const QString text = ValueText(AValue);
    // Only text-typed values are quoted when empty, so an empty string reads "" while null stays
    // bare. Quotes are doubled: a"b becomes "a""b".
    const bool textValue = AValue.typeId() == QMetaType::QString;
    if ((textValue && text.isEmpty()) || text.contains(FDelimiter) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

namespace {

QString JsonText(const QString& AText)
{
    return QLatin1Char('"') + Backslashed(AText, [](QChar c) {
               if (c == QLatin1Char('"'))
                   return QStringLiteral("\\\"");
               if (c.unicode() < 0x20)
                   return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
               return QString(c);
           }) + QLatin1Char('"');
}

QString JsonValue(const Variant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QStringLiteral("null");
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and infinity are not JSON numbers, so they become null.
        if (!std::isfinite(AValue.toDouble()))
            return QStringLiteral("null");
        [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Numbers go unquoted through ValueText; dates, hex bytes and everything else become JSON
        // strings.
        return ValueText(AValue);
    default:
        return JsonText(ValueText(AValue));
    }
}

}  // namespace

QString TRowPrinter::JsonObject(const std::vector<Variant>& AValues) const
{
    QStringList members;
    for (size_t i = 0; i < AValues.size(); ++i)
        members << JsonText(FNames.value(int(i))) + QLatin1Char(':') + JsonValue(AValues[i]);
    return QStringLiteral("  {") + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString TRowPrinter::Row(const std::vector<Variant>& AValues)
{
    // Each object is held back one row so that only the last goes out without a comma: for rows A
    // and B, Row(A) returns "", Row(B) returns "  {A},", and End returns "  {B}\n]".
    if (FFormat == QLatin1String("json")) {
        const QString previous = FPending;
        FPending = JsonObject(AValues);
        return previous.isEmpty() ? QString() : previous + QLatin1Char(',');
    }
    QStringList fields;
    for (const Variant& value : AValues) {
        if (FFormat == QLatin1String("csv"))
            fields << CsvField(value);
        else if (FFormat == QLatin1String("tsv") && (value.isNull() || !value.isValid()))
            fields << QStringLiteral("\\N");
        else
            fields << EscapeField(ValueText(value));
    }
    return fields.join(FFormat == QLatin1String("csv") ? FDelimiter : QLatin1Char('\t'));
}

QString TRowPrinter::End()
{
    // Non-json formats have no closing line, and neither does json when Begin never ran.
    if (FFormat != QLatin1String("json") || !FBegun)
        return QString();
    const QString last = FPending;
    FPending.clear();
    // With no rows only "]" follows Begin's "[", giving an empty array.
    return last.isEmpty() ? QStringLiteral("]") : last + QStringLiteral("\n]");
}
