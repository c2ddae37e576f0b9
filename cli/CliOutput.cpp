// Plain output of schichtwart-cli (see header).
#include "cli/CliOutput.h"

#include "common/ListViewIntf.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

// C0 and C1 control characters and DEL: what a terminal may take as a command.
bool IsControl(QChar AChar)
{
    const char16_t u = AChar.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// "\xHH" for a control character.
QString ControlEscape(QChar AChar)
{
    return QStringLiteral("\\x%1").arg(static_cast<uint>(AChar.unicode()), 2, 16, QLatin1Char('0'));
}

}  // namespace

QString EscapeField(const QString& AText)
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
            result += IsControl(c) ? ControlEscape(c) : QString(c);
        }
    }
    return result;
}

QString EscapeMessage(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText)
        result += IsControl(c) && c != QLatin1Char('\n') ? ControlEscape(c) : QString(c);
    return result;
}

QString RowLine(const QStringList& AFields)
{
    QStringList escaped;
    escaped.reserve(AFields.size());
    for (const QString& field : AFields)
        escaped << EscapeField(field);
    return escaped.join(QLatin1Char('\t'));
}

QString ValueText(const Variant& AValue)
{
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
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::QByteArray:
        return QString::fromLatin1(AValue.toByteArray().toHex());
    default:
        return AValue.toString();
    }
}

QStringList ListViewLines(const TListViewIntf& AListView)
{
    QStringList lines;
    const int columns = AListView.ColumnCount();
    for (int item = 0; item < AListView.ItemCount(); ++item) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << AListView.CellText(item, column);
        lines << RowLine(cells);
    }
    return lines;
}
