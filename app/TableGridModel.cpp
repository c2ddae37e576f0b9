/*
 * Presents a row window as a flat Qt table model whose cells are fetched from the window only when
 * a view asks for them. SetWindow and Reload reset the model and recount the rows; data turns each
 * raw value into text, colour, alignment or tooltip through DisplayText. Edits go through setData
 * to the OnEdit callback, after which the window's cache is dropped and the whole row repainted.
 */
#include "app/TableGridModel.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QGuiApplication>

#include <climits>

TTableGridModel::TTableGridModel(QObject* AParent) : QAbstractTableModel(AParent) {}

TTableGridModel::~TTableGridModel() = default;

void TTableGridModel::SetWindow(std::unique_ptr<TRowWindow> AWindow)
{
    // Counted before the reset starts, so a RowCount that throws leaves the model and its old
    // window untouched.
    const qint64 rows = AWindow ? AWindow->RowCount() : 0;
    beginResetModel();
    FWindow = std::move(AWindow);
    // Qt counts rows as int, so a larger window shows only its first INT_MAX rows.
    FRows = int(std::min<qint64>(rows, INT_MAX));
    FReadFailed = false;
    FSortColumn = -1;
    endResetModel();
}

void TTableGridModel::Reload()
{
    if (!FWindow)
        return;
    beginResetModel();
    FWindow->Reset();
    try {
        FRows = int(std::min<qint64>(FWindow->RowCount(), INT_MAX));
    } catch (...) {
        endResetModel();
        throw;
    }
    FReadFailed = false;
    endResetModel();
}

void TTableGridModel::SetSortColumn(int AColumn, bool ADescending)
{
    FSortColumn = AColumn;
    FSortDescending = ADescending;
    // Repaints every horizontal header so the old arrow disappears and the new one appears.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

QString TTableGridModel::DisplayText(const QVariant& AValue)
{
    if (AValue.isNull())
        return QStringLiteral("NULL");
    if (AValue.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(Binärdaten, %1 Bytes)").arg(AValue.toByteArray().size());
    if (AValue.typeId() == QMetaType::Double)
        return QString::number(AValue.toDouble(), 'g', 15);
    return AValue.toString();
}

int TTableGridModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TTableGridModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() || !FWindow ? 0 : int(FWindow->ColumnNames().size());
}

QVariant TTableGridModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!FWindow || !AIndex.isValid() || FLoading)
        return {};
    if (ARole != Qt::DisplayRole && ARole != Qt::EditRole && ARole != Qt::ForegroundRole &&
        ARole != Qt::TextAlignmentRole && ARole != Qt::ToolTipRole)
        return {};
    QVariant value;
    // Marks the read in progress so a data call nested inside Value returns an empty variant
    // instead of reading again.
    FLoading = true;
    try {
        value = FWindow->Value(AIndex.row(), AIndex.column());
    } catch (const Exception& e) {
        FLoading = false;
        // Reported only once until SetWindow or Reload clears the flag.
        if (!FReadFailed) {
            FReadFailed = true;
            const QString message = e.Message();
            auto* self = const_cast<TTableGridModel*>(this);
            // Queued, so the signal is emitted after this paint returns rather than from inside a
            // const data call.
            QMetaObject::invokeMethod(self, [self, message] { emit self->ReadFailed(message); }, Qt::QueuedConnection);
        }
        return {};
    }
    FLoading = false;
    switch (ARole) {
    case Qt::DisplayRole:
        return DisplayText(value);
    case Qt::EditRole:
        return value.isNull() ? QString() : DisplayText(value);
    case Qt::ForegroundRole:
        if (value.isNull())
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::TextAlignmentRole: {
        const int type = value.typeId();
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::ToolTipRole: {
        const QString text = DisplayText(value);
        // Only text longer than 40 characters gets a tooltip, cut to its first 2000 characters.
        return text.size() > 40 ? text.left(2000) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TTableGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    if (!FWindow || ASection < 0 || ASection >= FWindow->ColumnNames().size())
        return {};
    return FWindow->ColumnNames()[ASection];
}

Qt::ItemFlags TTableGridModel::flags(const QModelIndex& AIndex) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(AIndex);
    if (FEditable && OnEdit && AIndex.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

bool TTableGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    if (ARole != Qt::EditRole || !FEditable || !OnEdit || !AIndex.isValid())
        return false;
    // No write when the text is unchanged; a NULL cell edits as an empty string, so leaving it
    // empty writes nothing.
    if (data(AIndex, Qt::EditRole).toString() == AValue.toString())
        return false;
    QString error;
    if (!OnEdit(AIndex.row(), AIndex.column(), AValue.toString(), error)) {
        emit EditFailed(error);
        return false;
    }
    // Drops the cached block so the repaint reads the row as written.
    FWindow->Reset();
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    return true;
}
