// The window's second view, for any database the connection opened: on the
// left the tables (row counts; linked tables and saved queries marked), on the
// right three pages: "Daten" (the rows in a grid that reads them block by
// block, a filter row, find, sorting by a click on a column header, copying,
// export, and with the "Bearbeiten" switch changing, adding and deleting
// rows), "Struktur" (columns, types, key, indexes) and "SQL" (a query box for
// Access SQL with history; Ctrl+Enter runs; results in a grid; errors in
// place). Every statement can be cancelled while it runs; nothing is written
// while the switch is off. All data access goes through TTableBrowser and
// TRowWindow of the data layer. User-interface thread only.
#pragma once

#include "generaldb/TableBrowser.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TFilterRow;
class TTableGridModel;

class TAccessBrowserView : public QWidget {
    Q_OBJECT
public:
    explicit TAccessBrowserView(QWidget* AParent = nullptr);
    ~TAccessBrowserView() override;

    // Shows the tables of the open connection (read now); nullptr empties the view.
    void SetConnection(TADOConnection* AConnection, const QString& AFileName);
    // Whether a connection is shown.
    bool HasConnection() const { return FBrowser != nullptr; }
    // Lets go of every result (before the connection closes or writes elsewhere).
    void ReleaseResults();

    // Shows a table's (or a query's) rows and structure; false when it is not listed.
    bool ShowTable(const QString& AName);
    QString CurrentTable() const { return FTable; }
    // Runs the query box's text, as Ctrl+Enter does.
    void RunQuery();
    // Puts a statement into the query box.
    void SetQueryText(const QString& AStatement);
    // Shows a page: 0 "Daten", 1 "Struktur", 2 "SQL".
    void ShowPage(int APage);
    // Stops the running statement (the "Abbrechen" button).
    void CancelStatement() { FCancelRequested = true; }
    bool Busy() const { return FBusy; }
    // The text of the message line (errors and results, in place).
    QString Message() const;

    // Asks for a file to write: caption, start folder, filter in; the path out
    // (empty: cancelled). Qt's save dialog by default; tests put their own here.
    std::function<QString(QWidget* AParent, const QString& ACaption, const QString& AFolder, const QString& AFilter)>
        SaveFileChooser;
    // Asks for the values of a new row: column names and types in, the texts
    // per column out; false when cancelled. A form dialog by default.
    std::function<bool(const QList<TBrowserColumn>& AColumns, QHash<QString, QString>& ATexts)> NewRowAsker;

    // Exports the rows the current page shows (the data page's table or the
    // query result): CSV with ';' (with a byte order mark when ABom) or, for a
    // file ending in .sqlite/.db/.sqlite3, into a table of a SQLite file.
    void ExportTo(const QString& AFileName, bool ABom);
    // Copies the selected rows of the grid of the current page (tab-separated, with a header line).
    void CopySelectedRows();
    // Finds the next row holding the find field's text.
    void FindNext();
    // Deletes the selected rows (after asking); needs the switch.
    void DeleteSelectedRows();
    // Adds a row (values asked by NewRowAsker); needs the switch.
    void AddRow();

    // Called while a statement runs and between steps of long reads; lets the
    // window breathe and returns whether the user asked to stop.
    bool Pump();
    // How often Pump lets the window breathe, in milliseconds (100 by default).
    void SetPumpInterval(int AMilliseconds) { FPumpInterval = AMilliseconds; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildControls();
    void LoadTableList();
    void TableSelected(QTreeWidgetItem* AItem);
    void ShowRows();
    void ShowStructure();
    void HeaderClicked(TTableGridModel* AModel, int AColumn);
    void EditSwitched(bool AOn);
    bool WriteCell(int ARow, int AColumn, const QString& AText, QString& AError);
    QHash<QString, QVariant> KeyOfRow(int ARow);
    void ReleaseCursors();
    void SetMessage(const QString& AText, bool AError = false);
    void AddHistory(const QString& AStatement);
    void ExportAsked(bool ABom, bool ASQLite);
    QTableView* CurrentGrid() const;
    TTableGridModel* CurrentModel() const;
    QString DatabaseFolder() const;
    // Runs AAction with the busy state set (cursor, cancel button); errors end
    // up in the message line; returns false on an error.
    bool RunBusy(const std::function<void()>& AAction);

    TADOConnection* FConnection = nullptr;
    std::unique_ptr<TTableBrowser> FBrowser;
    QString FFileName;
    QList<TBrowserTable> FTables;
    QString FTable;                  // the table the data page shows
    QList<TBrowserColumn> FColumns;  // its structure
    QStringList FFilters;            // filter text per column
    bool FBusy = false;
    bool FCancelRequested = false;
    QElapsedTimer FPumpTimer;
    int FPumpInterval = 100;

    QTreeWidget* FTableList = nullptr;
    QTabWidget* FPages = nullptr;
    QTableView* FGrid = nullptr;
    TTableGridModel* FModel = nullptr;
    TFilterRow* FFilterRow = nullptr;
    QLineEdit* FFind = nullptr;
    QCheckBox* FEdit = nullptr;
    QPushButton* FAddRow = nullptr;
    QPushButton* FDeleteRows = nullptr;
    QTreeWidget* FColumnList = nullptr;
    QTreeWidget* FIndexList = nullptr;
    QPlainTextEdit* FSQL = nullptr;
    QComboBox* FHistory = nullptr;
    QTableView* FResultGrid = nullptr;
    TTableGridModel* FResultModel = nullptr;
    QLabel* FMessage = nullptr;
    QPushButton* FCancel = nullptr;
};
