// The grid's model over a row window of the data layer: as many rows as the
// window counts, each fetched with its block only when a view asks for it, so
// a table of a million rows shows at once and the memory stays that of the
// window's bounded cache. Editable only when the browser's edit switch is on;
// a change goes to OnEdit, which writes it (or says why not). A read error
// while painting is reported once through ReadFailed.
#pragma once

#include "generaldb/TableBrowser.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class TTableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableGridModel(QObject* AParent = nullptr);
    ~TTableGridModel() override;

    // Shows the rows of AWindow (counted here; raises EGeneralDBError); nullptr empties the grid.
    void SetWindow(std::unique_ptr<TRowWindow> AWindow);
    TRowWindow* Window() const { return FWindow.get(); }
    // The rows as the window sees them now (after a write): cache dropped, counted again.
    void Reload();

    void SetEditable(bool AEditable) { FEditable = AEditable; }
    bool Editable() const { return FEditable; }
    // Writes a cell: row, column, the text typed; returns false and the reason when not written.
    std::function<bool(int ARow, int AColumn, const QString& AText, QString& AError)> OnEdit;
    // The sort arrow shown on a column header (-1: none).
    void SetSortColumn(int AColumn, bool ADescending);
    int SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }

    // The text a cell shows.
    static QString DisplayText(const QVariant& AValue);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;

signals:
    void ReadFailed(const QString& AMessage);
    void EditFailed(const QString& AMessage);

private:
    std::unique_ptr<TRowWindow> FWindow;
    int FRows = 0;
    bool FEditable = false;
    int FSortColumn = -1;
    bool FSortDescending = false;
    mutable bool FLoading = false;     // a block is being read: nested paints get nothing
    mutable bool FReadFailed = false;  // ReadFailed told once per window
};
