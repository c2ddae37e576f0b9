// The program's only window: lets the user pick an Access file, builds the
// connection string for it, shows the catalogue in three list views, the
// check report and the progress of long reads. The fixed layout comes from
// Schichtwart_Form.ui; behaviour lives here. The window holds no SQL and no
// copy of the data beyond what it shows. User-interface thread only.
#pragma once

#include "analyser/DatabaseFiles.h"
#include "app/SEP3ConfirmDialog.h"
#include "quarexdb/QuarexDB.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;
class TAccessBrowserView;
class TDB_Analyser;
class TQtListView;

namespace Ui {
class TFrm_QuarexSchichtwart;
}

// Filter of the open dialog, in the "description|patterns|..." form.
extern const QString DBOpenFilter;

// The Qt file dialog filter for a "description|pattern;pattern|..." filter:
// "description (pattern pattern);;...".
QString QtFileFilter(const QString& AFilter);

class TFrm_QuarexSchichtwart : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrm_QuarexSchichtwart(QWidget* AParent = nullptr);
    ~TFrm_QuarexSchichtwart() override;

    // Asks for the database file: parent window and Qt filter in, the full
    // path out (empty when the user cancels). Qt's open dialog by default;
    // tests put their own here.
    using TFileChooser = std::function<QString(QWidget* AParent, const QString& AFilter)>;
    TFileChooser FileChooser;

    // Asks before the correction: the plan and the backup path (empty when the
    // database is no file) in, true and the user's choice out when the user
    // agrees. The correction dialog by default; tests put their own here.
    using TCorrectionConfirmer =
        std::function<bool(const TSEP3Plan& APlan, const QString& ABackupPath, TSEP3Choice& AChoice)>;
    TCorrectionConfirmer CorrectionConfirmer;

    // The list views (the other controls are found by their names).
    TQtListView& LVw_ObjTypes() const;
    TQtListView& LVw_ObjTables() const;
    TQtListView& LVw_ObjFields() const;

    // Status bar panels 0..2 (widths 100, 200, 40; the third right-aligned).
    QString StatusPanelText(int APanel) const;
    void SetStatusPanelText(int APanel, const QString& AText);
    QLabel* StatusPanel(int APanel) const;

    // Read-only views of the window's state.
    const QString& GetConnectStr() const { return ConnectStr; }
    const QString& GetLocType() const { return LocType; }
    bool GetPerLoctype() const { return PerLoctype; }
    int GetKorrektur() const { return Korrektur; }

    // Opens the database of a connection string and lists its object types;
    // AShownPath goes into the path field. The open button ends here with the
    // connection string built for the chosen file; tests open other kinds of
    // database (SQLite) through it directly.
    void OpenConnection(const QString& AConnectStr, const QString& AShownPath);
    // Opens a database file (from the command line, a drop, the recent files
    // or the open button): its connection string by its ending, the path shown.
    // On success the file heads the recent files and the title names it.
    void OpenFile(const QString& AFileName);
    // The recent files, newest first (at most RecentFileCount), as kept in
    // the settings; files that no longer exist are left out.
    QStringList RecentFiles() const;
    static constexpr int RecentFileCount = 8;
    // The "Über Schichtwart" box: version, the engine, the libraries and their licences.
    void ShowAbout();
    static QString AboutText();
    // The geo database reader of the window's analyser.
    TQuarexDB* QuarexDB() const;
    // Whether a read started by a handler is still running (pending events run
    // during it); handlers and the open button refuse to start another meanwhile.
    bool Reading() const { return FReading; }

    // The second view, for any Access file: tables, rows, structure, SQL. A
    // file without the Quarex catalogue opens in it; for a Quarex file it is
    // the other side of the switch in the status bar ("Tabellen"/"Quarex").
    TAccessBrowserView& BrowserView() const { return *FBrowserView; }
    // Shows the table view (true) or the Quarex view (false); refused while a
    // read runs. The table view reads the table list when first shown.
    void ShowBrowserView(bool AShow);
    bool BrowserViewShown() const;

    // ---- handlers ----
    void Btn_DBOpenClick();
    void Btn_SchichtwartClick();
    void Btn_CancelClick();
    void LVw_ObjTypesSelectItem(TObject* Sender, int AItem, bool ASelected);
    void LVw_ObjTablesSelectItem(TObject* Sender, int AItem, bool ASelected);
    void LVw_ObjFieldsColumnClick(TObject* Sender, int AColumn);

    // ---- progress handlers, attached to the reader's events ----
    void DoDBProgress(TObject* Sender, int DBProgress, bool& ACancel);
    void DoDBProgress2Messages(TObject* Sender, int DBProgress, const QString& Message1, const QString& Message2,
                               bool& ACancel);
    void DoQuarexDBProgress(TObject* Sender, int DBProgress, TQXActionType DBActionType, const QString& Message1,
                            const QString& Message2, bool& ACancel);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    void FormCreate();
    void FormDestroy();
    void OpenDatabase();
    void ResetCheck();
    void ClearLists();
    void NothingOpen();
    void ClearFieldList();
    void RestoreSelection(TQtListView* AView, int ARow);
    bool SelectionMoved(TQtListView* AView, int AItem, bool ASelected) const;
    void LoadObjTypes();
    void LoadObjTables();
    void LoadObjFields();
    void CheckSEP3(const QString& ALocType);
    void ShowDatabaseAgain(const QString& ATypeDesc, const QString& ATableDesc);
    void SelectRowByDescriptor(TQtListView* AView, const QString& ADesc);
    void SetLabelCaption(QLabel* ALabel, const QString& ACaption);
    void SetupStatusBar();
    void SetupFont();
    void SetupComfort();
    void LayoutClientArea();
    void RememberRecentFile(const QString& AFileName);
    void ShowRecentFilesMenu(const QPoint& APos);

    Ui::TFrm_QuarexSchichtwart* FUi = nullptr;  // the controls of the form file, owned
    QList<QLabel*> FPanels;                     // the status bar's three panels

    TDB_Analyser* DBAnalyser = nullptr;  // owner of the reader; none until the database layer is wired
    QString ConnectStr;                  // from the chosen file; empty for an unknown extension
    QString LocType;                     // descriptor of the selected object type
    bool PerLoctype = false;             // count per object type; nothing changes it
    int Korrektur = 0;                   // correction level of the last check: 0, 1 or 2
    bool FReading = false;               // a handler's read is running
    bool FIgnoreSelect = false;          // selection set back by the window itself: no handler runs
    int FTypeRow = -1;                   // object type row whose tables are shown
    int FTableRow = -1;                  // table row whose fields are shown (or being counted)
    QHash<QString, int> FFeldCounts;     // field name -> count of the last count pass
    QString FFeldCountsTable;            // descriptor of the table those counts belong to
    QHash<QWidget*, QRect> FDesignGeometry;  // each control's place in the form file (default size)
    QStackedWidget* FViews = nullptr;         // the Quarex view (the form's client area) and the table view
    TAccessBrowserView* FBrowserView = nullptr;
    QToolButton* FViewSwitch = nullptr;       // status bar switch between the two views
    bool FBrowserStale = false;               // the table view shows another state of the database than it has
};
