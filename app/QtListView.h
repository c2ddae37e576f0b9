// The window's report-style list view: a QTreeWidget (whole-row, single
// selection, no editing, selection shown also without focus, a click on empty
// space deselects) that is at the same time the list-view interface the
// presenters and data layers fill, so they never see Qt Widgets.
// Rows are top-level items; sub-items are the further columns; the column
// Tags and row data live in the header item and the rows themselves.
#pragma once

#include "common/ListViewIntf.h"

#include <QTreeWidget>

#include <functional>

class TQtListView : public QTreeWidget, public TListViewIntf {
    Q_OBJECT
public:
    explicit TQtListView(QWidget* AParent = nullptr);
    ~TQtListView() override;

    // Selection of a row changed: the row and whether it is now selected.
    // A change of selection reports the old row (false) before the new (true).
    std::function<void(TQtListView* Sender, int AItem, bool ASelected)> OnSelectItem;
    // A click on a column header.
    std::function<void(TQtListView* Sender, int AColumn)> OnColumnClick;
    // Asks for the file "Liste exportieren…" writes to: the parent in, the
    // path out (empty: cancelled; the ending .tsv or .txt gives tab-separated
    // text, anything else CSV). Qt's save dialog by default (starting in
    // ExportFolder); tests put their own here.
    std::function<QString(QWidget* AParent)> ExportFileChooser;
    // The folder the save dialog starts in (the window sets the database's).
    QString ExportFolder;

    // The rows as text: a header line of the column captions, then one line per
    // row (only the selected ones when ASelectedOnly), cells separated by
    // ASeparator. With ASeparator ';' cells holding ';', '"' or a line break
    // are quoted as CSV quotes them. Lines end in "\n".
    QString RowsText(bool ASelectedOnly, QChar ASeparator) const;
    // Ctrl+C and the context menu's "Kopieren": the selected rows,
    // tab-separated with the header line, to the clipboard.
    void CopySelection() const;
    // Writes all rows with the header line to a file in UTF-8: tab-separated
    // for .tsv and .txt, CSV (';') otherwise; with ABom a byte order mark
    // first (Excel under Windows reads umlauts then; the context menu's "Liste
    // für Excel exportieren…"). Raises Exception when the file cannot be written.
    void ExportToFile(const QString& AFileName, bool ABom = false) const;

    // Column widths from a comma-separated text ("200,90,40"), as the form file
    // carries them in the property "ColumnWidths".
    void ApplyColumnWidths(const QString& AWidths);
    // Widens every column whose content (or caption) does not fit; a column
    // never becomes narrower than its width from the form. Runs after each fill
    // and each change of a cell text.
    void FitColumns();
    // The width a column needs to show its caption and every cell uncut.
    int ContentWidth(int AColumn) const;
    // Shows the sort arrow on a column (descending or ascending); -1 hides it.
    void SetSortIndicator(int AColumn, bool ADescending);

    // ---- TListViewIntf ----
    int ColumnCount() const override;
    int AddColumn(const QString& ACaption, int AWidth) override;
    QString ColumnCaption(int AColumn) const override;
    void SetColumnCaption(int AColumn, const QString& ACaption) override;
    int ColumnWidth(int AColumn) const override;
    void SetColumnWidth(int AColumn, int AWidth) override;
    int ColumnTag(int AColumn) const override;
    void SetColumnTag(int AColumn, int ATag) override;
    void ClearColumns() override;

    int ItemCount() const override;
    int AddItem() override;
    void DeleteItem(int AItem) override;
    QString ItemCaption(int AItem) const override;
    void SetItemCaption(int AItem, const QString& ACaption) override;
    int SubItemCount(int AItem) const override;
    void AddSubItem(int AItem, const QString& AText) override;
    QString SubItem(int AItem, int ASubItem) const override;
    void SetSubItem(int AItem, int ASubItem, const QString& AText) override;
    TObject* ItemData(int AItem) const override;
    void SetItemData(int AItem, TObject* AData) override;
    void Clear() override;

    int SelectedIndex() const override;
    void SetSelectedIndex(int AItem) override;

protected:
    void SetUpdateState(bool Updating) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void ExportAsked(bool ABom);
    void CheckColumn(int AColumn) const;
    QTreeWidgetItem* CheckedItem(int AItem) const;
    void SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected);
};
