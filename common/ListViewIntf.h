// The report-style list view as the lower layers see it: columns (caption,
// width, Tag) and rows (caption = first column, sub-items = the further
// columns), a single selection and held updates. Presenters and the list-view
// fillers write through TListViewIntf; the window adapts its Qt widget to it,
// the CLI and tests use TMemoryListView. No widget code lives here.
#pragma once

#include "common/SystemTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// Raised for a column, row or sub-item index outside the list view.
class EListViewError : public Exception {
public:
    using Exception::Exception;
};

class TListViewIntf : public TObject {
public:
    TListViewIntf() = default;
    ~TListViewIntf() override;

    // ---- columns ----
    virtual int ColumnCount() const = 0;
    virtual int AddColumn(const QString& ACaption, int AWidth) = 0;  // returns its index
    virtual QString ColumnCaption(int AColumn) const = 0;
    virtual void SetColumnCaption(int AColumn, const QString& ACaption) = 0;
    virtual int ColumnWidth(int AColumn) const = 0;
    virtual void SetColumnWidth(int AColumn, int AWidth) = 0;
    virtual int ColumnTag(int AColumn) const = 0;  // free integer per column, 0 at start
    virtual void SetColumnTag(int AColumn, int ATag) = 0;
    virtual void ClearColumns() = 0;  // removes all columns and all rows

    // ---- rows ----
    virtual int ItemCount() const = 0;
    // Appends a row with an empty caption and no sub-items; returns its index.
    virtual int AddItem() = 0;
    virtual void DeleteItem(int AItem) = 0;
    virtual QString ItemCaption(int AItem) const = 0;
    virtual void SetItemCaption(int AItem, const QString& ACaption) = 0;
    virtual int SubItemCount(int AItem) const = 0;
    virtual void AddSubItem(int AItem, const QString& AText) = 0;
    virtual QString SubItem(int AItem, int ASubItem) const = 0;
    virtual void SetSubItem(int AItem, int ASubItem, const QString& AText) = 0;
    // A reference to the object shown in a row (not owned), nullptr at start.
    virtual TObject* ItemData(int AItem) const = 0;
    virtual void SetItemData(int AItem, TObject* AData) = 0;
    // Removes all rows; the columns stay.
    virtual void Clear() = 0;

    // ---- selection (single) ----
    virtual int SelectedIndex() const = 0;  // -1 when no row is selected
    virtual void SetSelectedIndex(int AItem) = 0;  // -1 clears the selection

    // ---- held updates (nesting counted; the view repaints once at the end) ----
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // ---- conveniences built on the above ----
    // Appends a row with a caption and sub-items; returns its index.
    int AddRow(const QString& ACaption, const QStringList& ASubItems = {});
    // Index of the first column with this caption (exact), or -1.
    int ColumnIndexOf(const QString& ACaption) const;
    // The text shown in a cell: column 0 is the caption, column c > 0 is
    // sub-item c - 1; empty when the row has no such sub-item.
    QString CellText(int AItem, int AColumn) const;
    // The selected row's text in the column captioned ACaption; empty when no
    // row is selected or no column has that caption.
    QString SelectedText(const QString& ACaption) const;
    bool HasSelection() const { return SelectedIndex() >= 0; }
    // The view as text lines: the column captions, then one line per row with
    // its cells (CellText), each line's parts joined by ASeparator.
    QStringList Lines(const QString& ASeparator) const;

protected:
    // Called when the outermost BeginUpdate starts (true) and EndUpdate ends (false).
    virtual void SetUpdateState(bool Updating) {}

private:
    int FUpdateCount = 0;
};

// The list view used by the lower layers' tests and by the command line:
// everything kept in memory, nothing shown.
class TMemoryListView : public TListViewIntf {
public:
    TMemoryListView() = default;
    ~TMemoryListView() override;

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

    int SelectedIndex() const override { return FSelected; }
    void SetSelectedIndex(int AItem) override;

    // How often the outermost update hold ended (lets tests see one repaint).
    int UpdateBatches() const { return FUpdateBatches; }

protected:
    void SetUpdateState(bool Updating) override;

private:
    struct TColumn {
        QString Caption;
        int Width = 0;
        int Tag = 0;
    };
    struct TItem {
        QString Caption;
        QStringList SubItems;
        TObject* Data = nullptr;  // not owned
    };
    void CheckColumn(int AColumn) const;
    void CheckItem(int AItem) const;

    QList<TColumn> FColumns;
    QList<TItem> FItems;
    int FSelected = -1;
    int FUpdateBatches = 0;
};

// The name the list-view fillers use for the list view they fill.
using TListView = TListViewIntf;

// Holds a list view's updates for a scope: BeginUpdate now, EndUpdate on
// leaving it, also when an exception passes.
class TListViewUpdateHold {
public:
    explicit TListViewUpdateHold(TListViewIntf& AView) : FView(AView) { FView.BeginUpdate(); }
    ~TListViewUpdateHold() { FView.EndUpdate(); }
    TListViewUpdateHold(const TListViewUpdateHold&) = delete;
    TListViewUpdateHold& operator=(const TListViewUpdateHold&) = delete;

private:
    TListViewIntf& FView;
};
