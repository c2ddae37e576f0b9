/*
 * Implements the shared parts of TListViewIntf and the in-memory TMemoryListView. The shared parts
 * are the nesting update counter and helpers that build rows and read cell text using only the
 * pure virtual accessors. TMemoryListView keeps columns and rows in QLists, and each of its
 * indexed accessors checks the index first and raises EListViewError when it is out of range. The
 * base helpers bound column and sub-item indexes themselves and so never raise for those, but they
 * pass item indexes through unchecked. The single selected index is adjusted when rows are deleted
 * or cleared.
 */
#include "common/ListViewIntf.h"

// ----------------------------------------------------------- TListViewIntf

TListViewIntf::~TListViewIntf() = default;

void TListViewIntf::BeginUpdate()
{
    // Only the step from 0 to 1 signals; for example Begin, Begin, End, End gives one
    // SetUpdateState(true) and one SetUpdateState(false).
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TListViewIntf::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the count never goes negative and the next BeginUpdate
    // still signals the start.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

int TListViewIntf::AddRow(const QString& ACaption, const QStringList& ASubItems)
{
    // Works for any implementation, because it builds the row through the virtual calls using the
    // returned index.
    const int item = AddItem();
    SetItemCaption(item, ACaption);
    for (const QString& s : ASubItems)
        AddSubItem(item, s);
    return item;
}

int TListViewIntf::ColumnIndexOf(const QString& ACaption) const
{
    const int n = ColumnCount();
    // When captions repeat, the first match wins.
    for (int c = 0; c < n; ++c)
        if (ColumnCaption(c) == ACaption)
            return c;
    return -1;
}

QString TListViewIntf::CellText(int AItem, int AColumn) const
{
    // Column 0 is the caption even when the view has no columns; an invalid AItem raises in
    // TMemoryListView.
    if (AColumn == 0)
        return ItemCaption(AItem);
    // A short row gives empty text instead of raising; for example, column 3 of a row with two
    // sub-items checks 2 >= 2 and returns empty.
    if (AColumn < 0 || AColumn - 1 >= SubItemCount(AItem))
        return QString();
    return SubItem(AItem, AColumn - 1);
}

QString TListViewIntf::SelectedText(const QString& ACaption) const
{
    const int item = SelectedIndex();
    const int column = ColumnIndexOf(ACaption);
    // Either missing piece gives empty text, so callers cannot tell "nothing selected" from an
    // empty cell.
    if (item < 0 || column < 0)
        return QString();
    return CellText(item, column);
}

QStringList TListViewIntf::Lines(const QString& ASeparator) const
{
    QStringList lines;
    const int columns = ColumnCount();
    QStringList parts;
    for (int c = 0; c < columns; ++c)
        parts.append(ColumnCaption(c));
    // The caption line always comes first, even with no rows; with no columns every line is empty.
    lines.append(parts.join(ASeparator));
    const int rows = ItemCount();
    for (int r = 0; r < rows; ++r) {
        parts.clear();
        for (int c = 0; c < columns; ++c)
            parts.append(CellText(r, c));
        lines.append(parts.join(ASeparator));
    }
    return lines;
}

// --------------------------------------------------------- TMemoryListView

TMemoryListView::~TMemoryListView() = default;

void TMemoryListView::CheckColumn(int AColumn) const
{
    // FColumns.size() is a qsizetype, so the comparison also covers very large lists.
    if (AColumn < 0 || AColumn >= FColumns.size())
        throw EListViewError(QStringLiteral("List view column index out of bounds (%1)").arg(AColumn));
}

void TMemoryListView::CheckItem(int AItem) const
{
    if (AItem < 0 || AItem >= FItems.size())
        throw EListViewError(QStringLiteral("List view item index out of bounds (%1)").arg(AItem));
}

int TMemoryListView::ColumnCount() const
{
    return static_cast<int>(FColumns.size());
}

int TMemoryListView::AddColumn(const QString& ACaption, int AWidth)
{
    // The Tag starts at 0, as TListViewIntf promises.
    FColumns.append(TColumn{ACaption, AWidth, 0});
    return static_cast<int>(FColumns.size()) - 1;
}

QString TMemoryListView::ColumnCaption(int AColumn) const
{
    CheckColumn(AColumn);
    return FColumns[AColumn].Caption;
}

void TMemoryListView::SetColumnCaption(int AColumn, const QString& ACaption)
{
    CheckColumn(AColumn);
    FColumns[AColumn].Caption = ACaption;
}

int TMemoryListView::ColumnWidth(int AColumn) const
{
    CheckColumn(AColumn);
    return FColumns[AColumn].Width;
}

void TMemoryListView::SetColumnWidth(int AColumn, int AWidth)
{
    CheckColumn(AColumn);
    FColumns[AColumn].Width = AWidth;
}

int TMemoryListView::ColumnTag(int AColumn) const
{
    CheckColumn(AColumn);
    return FColumns[AColumn].Tag;
}

void TMemoryListView::SetColumnTag(int AColumn, int ATag)
{
    CheckColumn(AColumn);
    FColumns[AColumn].Tag = ATag;
}

void TMemoryListView::ClearColumns()
{
    // Clear runs first so that rows and selection go along with the columns.
    Clear();
    FColumns.clear();
}

int TMemoryListView::ItemCount() const
{
    return static_cast<int>(FItems.size());
}

int TMemoryListView::AddItem()
{
    FItems.append(TItem{});
    return static_cast<int>(FItems.size()) - 1;
}

void TMemoryListView::DeleteItem(int AItem)
{
    CheckItem(AItem);
    // The selection stays on the same row: with row 5 selected, deleting row 2 moves it to 4, and
    // deleting row 5 clears it to -1.
    FItems.removeAt(AItem);
    if (FSelected == AItem)
        FSelected = -1;
    else if (FSelected > AItem)
        --FSelected;
}

QString TMemoryListView::ItemCaption(int AItem) const
{
    CheckItem(AItem);
    return FItems[AItem].Caption;
}

void TMemoryListView::SetItemCaption(int AItem, const QString& ACaption)
{
    CheckItem(AItem);
    FItems[AItem].Caption = ACaption;
}

int TMemoryListView::SubItemCount(int AItem) const
{
    CheckItem(AItem);
    return static_cast<int>(FItems[AItem].SubItems.size());
}

void TMemoryListView::AddSubItem(int AItem, const QString& AText)
{
    CheckItem(AItem);
    FItems[AItem].SubItems.append(AText);
}

QString TMemoryListView::SubItem(int AItem, int ASubItem) const
{
    CheckItem(AItem);
    const QStringList& subs = FItems[AItem].SubItems;
    if (ASubItem < 0 || ASubItem >= subs.size())
        throw EListViewError(QStringLiteral("List view sub-item index out of bounds (%1)").arg(ASubItem));
    return subs[ASubItem];
}

void TMemoryListView::SetSubItem(int AItem, int ASubItem, const QString& AText)
{
    CheckItem(AItem);
    QStringList& subs = FItems[AItem].SubItems;
    if (ASubItem < 0 || ASubItem >= subs.size())
        throw EListViewError(QStringLiteral("List view sub-item index out of bounds (%1)").arg(ASubItem));
    subs[ASubItem] = AText;
}

TObject* TMemoryListView::ItemData(int AItem) const
{
    CheckItem(AItem);
    return FItems[AItem].Data;
}

void TMemoryListView::SetItemData(int AItem, TObject* AData)
{
    CheckItem(AItem);
    FItems[AItem].Data = AData;
}

void TMemoryListView::Clear()
{
    FItems.clear();
    FSelected = -1;
}

void TMemoryListView::SetSelectedIndex(int AItem)
{
    // Any negative value clears the selection instead of raising, so -1 is not the only accepted
    // clear value.
    if (AItem < 0) {
        FSelected = -1;
        return;
    }
    CheckItem(AItem);
    FSelected = AItem;
}

void TMemoryListView::SetUpdateState(bool Updating)
{
    // Counts only the end of the outermost hold, because EndUpdate passes false only when its
    // count returns to 0.
    if (!Updating)
        ++FUpdateBatches;
}
