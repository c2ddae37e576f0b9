/*
 * A QTreeWidget set up as a flat, whole-row, read-only report list that also implements the
 * list-view interface, so callers fill it by row and column index. Column captions, tags and form
 * widths live in the header item under private roles, and each row is a top-level item whose
 * column 0 also holds its sub-item count and a data pointer. Interface methods that take an index
 * throw EListViewError when it is out of range. Cell changes refit the columns unless updates are
 * suspended through SetUpdateState, which fits once on resume. Selection changes, header clicks,
 * copying and export go out through the std::function members and the context menu.
 */
#include "app/QtListView.h"

#include "common/SystemTypes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Roles above Qt::UserRole keep these values apart from Qt's own display data; the row roles are
// stored on column 0 only.
constexpr int DataRole = Qt::UserRole;          // row: the TObject shown (not owned)
constexpr int SubCountRole = Qt::UserRole + 1;  // row: number of sub-items
constexpr int TagRole = Qt::UserRole + 2;       // header: the column's Tag
constexpr int BaseWidthRole = Qt::UserRole + 3; // header: the column's width from the form

}  // namespace

TQtListView::TQtListView(QWidget* AParent) : QTreeWidget(AParent)
{
    setColumnCount(0);
    // No root decoration and no expanding: rows are only top-level items, never children.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The selection stays visible when the list loses the focus.
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);

    // Context menu: copy the selected rows, export the list.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("CopyAction"));
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits Ctrl+C to when this list has the focus, so several lists in one window
    // do not share one shortcut.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
    addAction(copy);
    auto* exportList = new QAction(QStringLiteral("Liste exportieren…"), this);
    exportList->setObjectName(QStringLiteral("ExportAction"));
    connect(exportList, &QAction::triggered, this, [this] { ExportAsked(false); });
    addAction(exportList);
    auto* exportBom = new QAction(tr("Liste für Excel exportieren (mit BOM)…"), this);
    exportBom->setObjectName(QStringLiteral("ExportBomAction"));
    connect(exportBom, &QAction::triggered, this, [this] { ExportAsked(true); });
    addAction(exportBom);
    // The default chooser reads ExportFolder at each call, so a folder set after construction
    // still applies; an empty result means cancelled.
    ExportFileChooser = [this](QWidget* AParent) {
        return QFileDialog::getSaveFileName(AParent, QStringLiteral("Liste exportieren"), ExportFolder,
                                            QStringLiteral("CSV-Datei (*.csv);;Tabulator-getrennt (*.tsv)"));
    };

    // Row-level reports go through SelectionChanged, which calls OnSelectItem only when it is set.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TQtListView::SelectionChanged);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int AColumn) {
        if (OnColumnClick)
            OnColumnClick(this, AColumn);
    });
}

TQtListView::~TQtListView() = default;

void TQtListView::ApplyColumnWidths(const QString& AWidths)
{
    // Empty parts are dropped before indexing, so "200,,40" gives column 0 a width of 200 and
    // column 1 a width of 40. Parts that are not numbers keep their column's width, and parts
    // beyond columnCount are ignored. Each width applied also becomes the base width that
    // FitColumns never goes below.
    const QStringList parts = AWidths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        bool ok = false;
        const int width = parts[c].trimmed().toInt(&ok);
        if (ok) {
            setColumnWidth(c, width);
            headerItem()->setData(c, BaseWidthRole, width);
        }
    }
}

void TQtListView::FitColumns()
{
    // With no rows there is nothing to measure, so the widths stay as they are.
    if (topLevelItemCount() == 0)
        return;
    // First pass: each column becomes at least its base width and at least its content width, so
    // base 100 with content 140 gives 140, and base 100 with content 60 gives 100. A column
    // without a stored base uses its current width as its floor.
    for (int c = 0; c < columnCount(); ++c) {
        const int base = headerItem()->data(c, BaseWidthRole).toInt();
        const int needed = ContentWidth(c);
        const int width = std::max(base > 0 ? base : columnWidth(c), needed);
        if (width != columnWidth(c))
            setColumnWidth(c, width);
    }
    // Widened columns may push the last ones out of sight: the room comes
    // from columns wider than their content, the first ones first, so every
    // column stays visible and none cuts its content where there is room.
    const int rowsHeight = topLevelItemCount() * std::max(1, sizeHintForRow(0));
    // The vertical scroll bar takes room only when all rows, each at the height of the first, are
    // taller than the viewport.
    const int scrollBar = rowsHeight > viewport()->height() ? verticalScrollBar()->sizeHint().width() : 0;
    const int available = width() - 2 * frameWidth() - scrollBar;
    int total = 0;
    for (int c = 0; c < columnCount(); ++c)
        total += columnWidth(c);
    // Second pass, left to right: each column gives up only what exceeds its content until the
    // total fits. With 400 available and a total of 460, column 0 at 200 with content 150 gives 50
    // (total 410), then column 1 with slack 30 gives 10 (total 400) and the loop stops. If the
    // slack runs out first, the total stays above available.
    for (int c = 0; c < columnCount() && total > available; ++c) {
        const int slack = columnWidth(c) - ContentWidth(c);
        if (slack <= 0)
            continue;
        const int take = std::min(slack, total - available);
        setColumnWidth(c, columnWidth(c) - take);
        total -= take;
    }
}

int TQtListView::ContentWidth(int AColumn) const
{
    // The larger of the widest cell and the caption's section hint, so a narrow column still shows
    // its caption whole.
    return std::max(sizeHintForColumn(AColumn), header()->sectionSizeHint(AColumn));
}

void TQtListView::SetSortIndicator(int AColumn, bool ADescending)
{
    // A negative column hides the arrow; the order is still passed to the header.
    header()->setSortIndicatorShown(AColumn >= 0);
    header()->setSortIndicator(AColumn, ADescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TQtListView::SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected)
{
    // Collects each row touched by the ranges once, in ascending order, so a row covered by
    // several ranges is reported only once.
    auto rows = [](const QItemSelection& ASelection) {
        QList<int> out;
        for (const QItemSelectionRange& range : ASelection)
            for (int r = range.top(); r <= range.bottom(); ++r)
                if (!out.contains(r))
                    out << r;
        std::sort(out.begin(), out.end());
        return out;
    };
    if (!OnSelectItem)
        return;
    for (int r : rows(ADeselected))
        OnSelectItem(this, r, false);
    for (int r : rows(ASelected))
        OnSelectItem(this, r, true);
}

void TQtListView::mousePressEvent(QMouseEvent* AEvent)
{
    // A click on empty space below the rows deselects, as users expect of a report list.
    if (!indexAt(AEvent->position().toPoint()).isValid()) {
        clearSelection();
        // The event is accepted here and never reaches the base class, so the base class does no
        // press handling on empty space.
        AEvent->accept();
        return;
    }
    QTreeWidget::mousePressEvent(AEvent);
}

void TQtListView::keyPressEvent(QKeyEvent* AEvent)
{
    // Accepting and returning keeps the base class from handling the same key as well.
    if (AEvent == QKeySequence::Copy) {
        CopySelection();
        AEvent->accept();
        return;
    }
    QTreeWidget::keyPressEvent(AEvent);
}

QString TQtListView::RowsText(bool ASelectedOnly, QChar ASeparator) const
{
    // Any separator other than a tab means CSV mode, and CSV quoting then applies to that
    // separator.
    const bool csv = ASeparator != QLatin1Char('\t');
    auto cell = [&](QString AText) {
        // Tab mode cannot quote, so tabs and line feeds inside a cell become spaces to keep one
        // row per line and one cell per column.
        if (!csv) {
            AText.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return AText;
        }
        // A cell is quoted only when it holds the separator, a quote or a line break, and inner
        // quotes are doubled: say "x" becomes """x""" and a;b becomes "a;b".
        if (AText.contains(ASeparator) || AText.contains(QLatin1Char('"')) || AText.contains(QLatin1Char('\n')) ||
            AText.contains(QLatin1Char('\r')))
            return QLatin1Char('"') + AText.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return AText;
    };
    QString out;
    QStringList line;
    // The header line is always written, even when no row qualifies.
    for (int c = 0; c < columnCount(); ++c)
        line << cell(headerItem()->text(c));
    out += line.join(ASeparator) + QLatin1Char('\n');
    for (int r = 0; r < topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = topLevelItem(r);
        if (ASelectedOnly && !item->isSelected())
            continue;
        line.clear();
        for (int c = 0; c < columnCount(); ++c)
            line << cell(item->text(c));
        out += line.join(ASeparator) + QLatin1Char('\n');
    }
    return out;
}

void TQtListView::CopySelection() const
{
    // With nothing selected, the clipboard is left untouched rather than receiving only the header
    // line.
    if (selectedItems().isEmpty())
        return;
    QApplication::clipboard()->setText(RowsText(true, QLatin1Char('\t')));
}

void TQtListView::ExportToFile(const QString& AFileName, bool ABom) const
{
    const QString lower = AFileName.toLower();
    // Letter case of the ending does not matter, so DATA.TSV also writes tabs.
    const bool tabs = lower.endsWith(QStringLiteral(".tsv")) || lower.endsWith(QStringLiteral(".txt"));
    QFile file(AFileName);
    // A failed open and a short write or failed flush both raise Exception with the path and Qt's
    // error text; the file closes when QFile leaves scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Die Liste konnte nicht nach %1 exportiert werden: %2")
                            .arg(AFileName, file.errorString()));
    // The byte order mark goes before the UTF-8 text only when asked for; the body is the same
    // either way.
    const QByteArray bytes = (ABom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                             RowsText(false, tabs ? QLatin1Char('\t') : QLatin1Char(';')).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Die Liste konnte nicht nach %1 exportiert werden: %2")
                            .arg(AFileName, file.errorString()));
}

void TQtListView::ExportAsked(bool ABom)
{
    // Without a chooser, or when the user cancels, the name is empty and nothing is written.
    const QString fileName = ExportFileChooser ? ExportFileChooser(this) : QString();
    if (!fileName.isEmpty())
        ExportToFile(fileName, ABom);
}

void TQtListView::CheckColumn(int AColumn) const
{
    if (AColumn < 0 || AColumn >= columnCount())
        throw EListViewError(QStringLiteral("List view column index out of bounds (%1)").arg(AColumn));
}

QTreeWidgetItem* TQtListView::CheckedItem(int AItem) const
{
    // topLevelItem yields null past the last row; negative indexes are turned away before it is
    // asked.
    QTreeWidgetItem* item = AItem >= 0 ? topLevelItem(AItem) : nullptr;
    if (!item)
        throw EListViewError(QStringLiteral("List view item index out of bounds (%1)").arg(AItem));
    return item;
}

int TQtListView::ColumnCount() const { return columnCount(); }

int TQtListView::AddColumn(const QString& ACaption, int AWidth)
{
    // The new column's index is the old count. Its tag starts at 0, and its width also becomes the
    // base width that FitColumns keeps as a minimum.
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, ACaption);
    headerItem()->setData(column, TagRole, 0);
    headerItem()->setData(column, BaseWidthRole, AWidth);
    setColumnWidth(column, AWidth);
    return column;
}

QString TQtListView::ColumnCaption(int AColumn) const
{
    CheckColumn(AColumn);
    return headerItem()->text(AColumn);
}

void TQtListView::SetColumnCaption(int AColumn, const QString& ACaption)
{
    CheckColumn(AColumn);
    headerItem()->setText(AColumn, ACaption);
}

int TQtListView::ColumnWidth(int AColumn) const
{
    CheckColumn(AColumn);
    return columnWidth(AColumn);
}

void TQtListView::SetColumnWidth(int AColumn, int AWidth)
{
    CheckColumn(AColumn);
    // The width also becomes the new base, so a later FitColumns does not go below it.
    headerItem()->setData(AColumn, BaseWidthRole, AWidth);
    setColumnWidth(AColumn, AWidth);
}

int TQtListView::ColumnTag(int AColumn) const
{
    CheckColumn(AColumn);
    return headerItem()->data(AColumn, TagRole).toInt();
}

void TQtListView::SetColumnTag(int AColumn, int ATag)
{
    CheckColumn(AColumn);
    headerItem()->setData(AColumn, TagRole, ATag);
}

void TQtListView::ClearColumns()
{
    // clear() drops the rows, then the column count falls to zero.
    clear();
    setColumnCount(0);
}

int TQtListView::ItemCount() const { return topLevelItemCount(); }

int TQtListView::AddItem()
{
    // Constructing the item with the tree as parent appends the row at the end, so its index is
    // the last one.
    auto* item = new QTreeWidgetItem(this);
    // Without Qt::ItemIsEditable the row can only be selected, in line with NoEditTriggers.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The sub-item count starts at 0, and AddSubItem raises it.
    item->setData(0, SubCountRole, 0);
    return topLevelItemCount() - 1;
}

void TQtListView::DeleteItem(int AItem)
{
    // Deleting the item takes it out of the tree, and every row after it moves up one index.
    delete CheckedItem(AItem);
}

QString TQtListView::ItemCaption(int AItem) const { return CheckedItem(AItem)->text(0); }

void TQtListView::SetItemCaption(int AItem, const QString& ACaption)
{
    CheckedItem(AItem)->setText(0, ACaption);
    // While updates are off, fitting waits for SetUpdateState(false).
    if (updatesEnabled())
        FitColumns();
}

int TQtListView::SubItemCount(int AItem) const { return CheckedItem(AItem)->data(0, SubCountRole).toInt(); }

void TQtListView::AddSubItem(int AItem, const QString& AText)
{
    QTreeWidgetItem* item = CheckedItem(AItem);
    const int count = item->data(0, SubCountRole).toInt();
    // Sub-item n lives in column n + 1, after the caption: with a count of 0 the text goes to
    // column 1 and the count becomes 1.
    item->setText(count + 1, AText);
    item->setData(0, SubCountRole, count + 1);
}

QString TQtListView::SubItem(int AItem, int ASubItem) const
{
    QTreeWidgetItem* item = CheckedItem(AItem);
    // Only indexes below the stored count are valid, whatever the column count.
    if (ASubItem < 0 || ASubItem >= item->data(0, SubCountRole).toInt())
        throw EListViewError(QStringLiteral("List view sub-item index out of bounds (%1)").arg(ASubItem));
    return item->text(ASubItem + 1);
}

void TQtListView::SetSubItem(int AItem, int ASubItem, const QString& AText)
{
    QTreeWidgetItem* item = CheckedItem(AItem);
    if (ASubItem < 0 || ASubItem >= item->data(0, SubCountRole).toInt())
        throw EListViewError(QStringLiteral("List view sub-item index out of bounds (%1)").arg(ASubItem));
    item->setText(ASubItem + 1, AText);
    if (updatesEnabled())
        FitColumns();
}

TObject* TQtListView::ItemData(int AItem) const
{
    // Read back from the quintptr stored by SetItemData; a row without data gives 0 and so a null
    // pointer.
    return reinterpret_cast<TObject*>(CheckedItem(AItem)->data(0, DataRole).value<quintptr>());
}

void TQtListView::SetItemData(int AItem, TObject* AData)
{
    CheckedItem(AItem)->setData(0, DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(AData)));
}

// Removes the rows only; unlike ClearColumns, the columns stay.
void TQtListView::Clear() { clear(); }

int TQtListView::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Gives -1 with no selection; otherwise the index of the first item that selectedItems
    // returns.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TQtListView::SetSelectedIndex(int AItem)
{
    // Any negative index clears the selection; an index past the end throws through CheckedItem.
    if (AItem < 0) {
        clearSelection();
        return;
    }
    setCurrentItem(CheckedItem(AItem));
}

void TQtListView::SetUpdateState(bool Updating)
{
    // Passing true stops repaints during a batch fill; passing false repaints and fits the columns
    // once for the whole batch.
    setUpdatesEnabled(!Updating);
    if (!Updating)
        FitColumns();
}
