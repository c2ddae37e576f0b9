#include "app/Schichtwart_Form.h"

#include "analyser/Obj_DBAnalyser.h"
#include "analyser/SEP3Korrektur.h"
#include "app/AccessBrowserView.h"
#include "app/MessageDialogs.h"
#include "analyser/Obj_QXObjekttypLV.h"
#include "analyser/Obj_QXTabellenFeldLV.h"
#include "analyser/Obj_QXTabellenStrukturLV.h"
#include "app/QtListView.h"
#include "app/SEP3ConfirmDialog.h"
#include "generaldb/ADOConnection.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "ui_Schichtwart_Form.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

#include <sqlite3.h>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>

const QString DBOpenFilter = QStringLiteral("Access-Datenbank (*.mdb,*.accdb)|*.mdb;*.accdb");

namespace {

// Status bar panels: widths and the texts they carry in the form file.
constexpr int PanelWidths[3] = {100, 200, 40};
const char* const PanelDesignTexts[3] = {"", "Bereit", "Version 1.0     "};

QString ChooseWithOpenDialog(QWidget* AParent, const QString& AFilter)
{
    QFileDialog dialog(AParent);
    // Starts in the folder of the database opened last.
    const QStringList recent = QSettings().value(QStringLiteral("RecentFiles")).toStringList();
    if (!recent.isEmpty() && QFileInfo(recent.first()).absoluteDir().exists())
        dialog.setDirectory(QFileInfo(recent.first()).absolutePath());
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(AFilter.split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool ConfirmWithDialog(const TSEP3Plan& APlan, const QString& ABackupPath, TSEP3Choice& AChoice)
{
    TSEP3ConfirmDialog dialog(APlan, ABackupPath, MessageDialogMainForm());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AChoice = dialog.Choice();
    return true;
}

// Restores the cursor and re-enables a control when a handler ends, also on error.
class TBusyGuard {
public:
    explicit TBusyGuard(QWidget* ADisabled) : FDisabled(ADisabled)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (FDisabled)
            FDisabled->setEnabled(false);
    }
    ~TBusyGuard()
    {
        if (FDisabled)
            FDisabled->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    QWidget* FDisabled;
};

// Marks a read as running for a scope; the flag drops again on leaving it,
// also when an exception passes.
class TReadingGuard {
public:
    explicit TReadingGuard(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TReadingGuard() { FFlag = false; }
    TReadingGuard(const TReadingGuard&) = delete;
    TReadingGuard& operator=(const TReadingGuard&) = delete;

private:
    bool& FFlag;
};

// Tables with more rows than this are counted only after the user agrees.
constexpr quint32 LargeTableRows = 100000;
// Distance of the progress bar from the left edge of the field list: clear of
// the field count label.
constexpr int ProgressIndent = 168;
// The client area as the form file lays it out, and the smallest window.
constexpr QSize DesignClientSize(457, 645);
constexpr QSize MinimumWindowSize(380, 540);

}  // namespace

QString QtFileFilter(const QString& AFilter)
{
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Qt's dialog matches patterns with the file system's letter case; files
        // from Windows shares often carry upper-case endings (.MDB).
        for (const QString& pattern : QStringList(patterns))
            if (!patterns.contains(pattern.toUpper()))
                patterns << pattern.toUpper();
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

TFrm_QuarexSchichtwart::TFrm_QuarexSchichtwart(QWidget* AParent)
    : QMainWindow(AParent), FileChooser(ChooseWithOpenDialog), CorrectionConfirmer(ConfirmWithDialog),
      FUi(new Ui::TFrm_QuarexSchichtwart)
{
    FUi->setupUi(this);
    // The form's client area is the Quarex view; the table view stands behind it.
    QWidget* client = takeCentralWidget();
    FViews = new QStackedWidget(this);
    FViews->setObjectName(QStringLiteral("Stk_Views"));
    FViews->addWidget(client);
    FBrowserView = new TAccessBrowserView(FViews);
    FViews->addWidget(FBrowserView);
    setCentralWidget(FViews);
    SetupFont();
    SetupStatusBar();
    for (TQtListView* view : {FUi->LVw_ObjTypes, FUi->LVw_ObjTables, FUi->LVw_ObjFields})
        view->ApplyColumnWidths(view->property("ColumnWidths").toString());

    // Placed at the centre of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    connect(FUi->Btn_DBOpen, &QPushButton::clicked, this, [this] { Btn_DBOpenClick(); });
    connect(FUi->Btn_Schichtwart, &QPushButton::clicked, this, [this] { Btn_SchichtwartClick(); });
    connect(FUi->Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    FUi->gbExportSeperator->installEventFilter(this);
    FUi->LVw_ObjTypes->OnSelectItem = [this](TQtListView* ASender, int AItem, bool ASelected) {
        LVw_ObjTypesSelectItem(ASender, AItem, ASelected);
    };
    FUi->LVw_ObjTables->OnSelectItem = [this](TQtListView* ASender, int AItem, bool ASelected) {
        LVw_ObjTablesSelectItem(ASender, AItem, ASelected);
    };
    FUi->LVw_ObjFields->OnColumnClick = [this](TQtListView* ASender, int AColumn) {
        LVw_ObjFieldsColumnClick(ASender, AColumn);
    };

    // The cancel button keeps its caption "X"; its tooltip and accessible name say what it does.
    FUi->Btn_Cancel->setToolTip(tr("Abbrechen"));
    FUi->Btn_Cancel->setAccessibleName(tr("Abbrechen"));
    SetupComfort();
    FormCreate();
}

TFrm_QuarexSchichtwart::~TFrm_QuarexSchichtwart()
{
    FormDestroy();
    delete FUi;
}

void TFrm_QuarexSchichtwart::SetupFont()
{
    // Tahoma at 11 pixels where installed, otherwise the system's sans font at that height.
    const QString tahoma = QStringLiteral("Tahoma");
    QFont f = QFontDatabase::hasFamily(tahoma) ? QFont(tahoma) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(11);
    setFont(f);
}

void TFrm_QuarexSchichtwart::SetupComfort()
{
    // The window grows and shrinks: at the form's size every control keeps its
    // place; larger, the lists take the room; smaller, down to a minimum.
    for (QWidget* w : FUi->ClientArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        FDesignGeometry.insert(w, w->geometry());
    FUi->ClientArea->installEventFilter(this);
    setMinimumSize(MinimumWindowSize);

    // Several fields can be selected and copied; types and tables drive the
    // lists below them and keep one selected row.
    FUi->LVw_ObjFields->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { Btn_DBOpenClick(); });
    auto* about = new QShortcut(QKeySequence::HelpContents, this);
    connect(about, &QShortcut::activated, this, [this] { ShowAbout(); });
    setAcceptDrops(true);

    // Recent files: the open button's context menu.
    FUi->Btn_DBOpen->setContextMenuPolicy(Qt::CustomContextMenu);
    FUi->Btn_DBOpen->setToolTip(QStringLiteral("Öffnen (Strg+O); rechte Maustaste: zuletzt geöffnete Dateien"));
    connect(FUi->Btn_DBOpen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { ShowRecentFilesMenu(FUi->Btn_DBOpen->mapToGlobal(APos)); });

    FViewSwitch = new QToolButton(FUi->SB_Status);
    FViewSwitch->setObjectName(QStringLiteral("Btn_ViewSwitch"));
    FViewSwitch->setText(tr("Tabellen"));
    FViewSwitch->setToolTip(tr("Zwischen der Quarex-Ansicht und den Tabellen der Datei wechseln (Strg+Tab)"));
    FViewSwitch->setAutoRaise(true);
    connect(FViewSwitch, &QToolButton::clicked, this, [this] { ShowBrowserView(!BrowserViewShown()); });
    FUi->SB_Status->addPermanentWidget(FViewSwitch);
    auto* switchView = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(switchView, &QShortcut::activated, this, [this] { ShowBrowserView(!BrowserViewShown()); });

    auto* aboutButton = new QToolButton(FUi->SB_Status);
    aboutButton->setObjectName(QStringLiteral("Btn_About"));
    aboutButton->setText(QStringLiteral("?"));
    aboutButton->setToolTip(QStringLiteral("Über Schichtwart (F1)"));
    aboutButton->setAutoRaise(true);
    connect(aboutButton, &QToolButton::clicked, this, [this] { ShowAbout(); });
    FUi->SB_Status->addPermanentWidget(aboutButton);
}

void TFrm_QuarexSchichtwart::LayoutClientArea()
{
    // Extra room (or less) against the form's client area, shared by the three
    // lists: a fifth to the object types, two fifths each to tables and fields.
    const int dx = FUi->ClientArea->width() - DesignClientSize.width();
    const int dy = FUi->ClientArea->height() - DesignClientSize.height();
    const int types = dy / 5;
    const int tables = (dy - types) / 2;
    const int fields = dy - types - tables;
    struct TPlace {
        QWidget* Widget;
        int Shift;   // moved down by
        int Grow;    // grows in height by
        bool Wide;   // grows with the width
    };
    const TPlace places[] = {
        {FUi->Btn_DBOpen, 0, 0, true},
        {FUi->edt_Connection, 0, 0, true},
        {FUi->LVw_ObjTypes, 0, types, true},
        {FUi->Lab_Loctables, types, 0, false},
        {FUi->LVw_ObjTables, types, tables, true},
        {FUi->Lab_LocFields, types + tables, 0, false},
        {FUi->LVw_ObjFields, types + tables, fields, true},
        {FUi->Mem_CheckReport, dy, 0, true},
        {FUi->Btn_Schichtwart, dy, 0, true},
    };
    for (const TPlace& p : places) {
        const QRect design = FDesignGeometry.value(p.Widget);
        if (p.Wide || p.Grow)
            p.Widget->setGeometry(design.x(), design.y() + p.Shift, design.width() + (p.Wide ? dx : 0),
                                  design.height() + p.Grow);
        else
            p.Widget->move(design.x(), design.y() + p.Shift);
    }
    // A count in progress keeps its bar beside the field label.
    if (FUi->PgB_DBProgress->isVisible()) {
        const QRect list = FUi->LVw_ObjFields->geometry();
        FUi->PgB_DBProgress->move(list.left() + ProgressIndent, list.top() - FUi->PgB_DBProgress->height() - 2);
        FUi->Btn_Cancel->move(FUi->PgB_DBProgress->x() + FUi->PgB_DBProgress->width() + 5, FUi->PgB_DBProgress->y());
    }
}

void TFrm_QuarexSchichtwart::dragEnterEvent(QDragEnterEvent* AEvent)
{
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() && !FReading)
        AEvent->acceptProposedAction();
}

void TFrm_QuarexSchichtwart::dropEvent(QDropEvent* AEvent)
{
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile() || FReading)
        return;
    AEvent->acceptProposedAction();
    OpenFile(urls.first().toLocalFile());
}

void TFrm_QuarexSchichtwart::OpenFile(const QString& AFileName)
{
    if (FReading)
        return;
    const QString path = QFileInfo(AFileName).absoluteFilePath();
    OpenConnection(ConnectStrForFile(path), path);
    RememberRecentFile(path);
    // The lists' export dialogs start beside the database.
    for (TQtListView* view : {FUi->LVw_ObjTypes, FUi->LVw_ObjTables, FUi->LVw_ObjFields})
        view->ExportFolder = QFileInfo(path).absolutePath();
}

QStringList TFrm_QuarexSchichtwart::RecentFiles() const
{
    QSettings settings;
    QStringList files;
    for (const QString& file : settings.value(QStringLiteral("RecentFiles")).toStringList())
        if (QFileInfo::exists(file) && !files.contains(file) && files.size() < RecentFileCount)
            files << file;
    return files;
}

void TFrm_QuarexSchichtwart::RememberRecentFile(const QString& AFileName)
{
    QStringList files = RecentFiles();
    files.removeAll(AFileName);
    files.prepend(AFileName);
    QSettings settings;
    settings.setValue(QStringLiteral("RecentFiles"), files.mid(0, RecentFileCount));
}

void TFrm_QuarexSchichtwart::ShowRecentFilesMenu(const QPoint& APos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RecentFilesMenu"));
    const QStringList files = RecentFiles();
    if (files.isEmpty())
        menu.addAction(QStringLiteral("Keine zuletzt geöffneten Dateien"))->setEnabled(false);
    for (const QString& file : files)
        menu.addAction(file, this, [this, file] { OpenFile(file); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Über Schichtwart"), this, [this] { ShowAbout(); });
    menu.exec(APos);
}

QString TFrm_QuarexSchichtwart::AboutText()
{
    return QStringLiteral("Schichtwart, Version 1.0\n"
                          "Zeigt den Katalog einer Quarex-Geodatenbank und prüft und korrigiert die Objektart "
                          "ABDBSEP3.\n\n"
                          "Access-Dateien (.mdb, .accdb) liest und schreibt die eigene Access-Engine des "
                          "Programms, ohne Microsoft Access.\n\n"
                          "Bibliotheken:\n"
                          "Qt %1 (LGPL 3)\n"
                          "SQLite %2 (gemeinfrei)\n"
                          "PostgreSQL-Anbindung über Qts Treiber und libpq (PostgreSQL-Lizenz)")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()));
}

void TFrm_QuarexSchichtwart::ShowAbout()
{
    ShowMessageOK(AboutText(), QStringLiteral("Über Schichtwart"), mtInformation);
}

void TFrm_QuarexSchichtwart::SetupStatusBar()
{
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(QString::fromUtf8(PanelDesignTexts[i]), FUi->SB_Status);
        panel->setObjectName(QStringLiteral("SB_Status_Panel%1").arg(i));
        panel->setFixedWidth(PanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment((i == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        FUi->SB_Status->addWidget(panel);
        FPanels << panel;
    }
}

TQtListView& TFrm_QuarexSchichtwart::LVw_ObjTypes() const { return *FUi->LVw_ObjTypes; }
TQtListView& TFrm_QuarexSchichtwart::LVw_ObjTables() const { return *FUi->LVw_ObjTables; }
TQtListView& TFrm_QuarexSchichtwart::LVw_ObjFields() const { return *FUi->LVw_ObjFields; }

QLabel* TFrm_QuarexSchichtwart::StatusPanel(int APanel) const
{
    return APanel >= 0 && APanel < FPanels.size() ? FPanels[APanel] : nullptr;
}

QString TFrm_QuarexSchichtwart::StatusPanelText(int APanel) const
{
    const QLabel* panel = StatusPanel(APanel);
    return panel ? panel->text() : QString();
}

void TFrm_QuarexSchichtwart::SetStatusPanelText(int APanel, const QString& AText)
{
    if (QLabel* panel = StatusPanel(APanel))
        panel->setText(AText);
}

void TFrm_QuarexSchichtwart::SetLabelCaption(QLabel* ALabel, const QString& ACaption)
{
    // The labels size themselves to their text.
    ALabel->setText(ACaption);
    ALabel->adjustSize();
}

void TFrm_QuarexSchichtwart::FormCreate()
{
    setWindowTitle(QStringLiteral("Schichtwart"));
    SetLabelCaption(FUi->Lab_Loctables, QString());
    SetLabelCaption(FUi->Lab_LocFields, QString());
    SetStatusPanelText(2, QStringLiteral("1.0"));
    SetStatusPanelText(1, QString());
    SetStatusPanelText(0, QString());
    FUi->edt_Connection->setText(QString());
    GlobalCancel = false;
    PerLoctype = false;
    Korrektur = 0;
    FUi->Mem_CheckReport->clear();
    DBAnalyser = new TDB_Analyser();
    TQuarexDB* db = DBAnalyser->QuarexDB;
    db->OnDBProgress = [this](TObject* Sender, int DBProgress, bool& ACancel) {
        DoDBProgress(Sender, DBProgress, ACancel);
    };
    db->OnDBProgress2Messages = [this](TObject* Sender, int DBProgress, const QString& Message1,
                                       const QString& Message2, bool& ACancel) {
        DoDBProgress2Messages(Sender, DBProgress, Message1, Message2, ACancel);
    };
    db->OnQuarexDBProgress = [this](TObject* Sender, int DBProgress, TQXActionType DBActionType,
                                    const QString& Message1, const QString& Message2, bool& ACancel) {
        DoQuarexDBProgress(Sender, DBProgress, DBActionType, Message1, Message2, ACancel);
    };
}

void TFrm_QuarexSchichtwart::FormDestroy()
{
    if (!DBAnalyser)
        return;
    FBrowserView->SetConnection(nullptr, QString());
    DBAnalyser->QuarexDB->DBClose();
    delete DBAnalyser;
    DBAnalyser = nullptr;
}

TQuarexDB* TFrm_QuarexSchichtwart::QuarexDB() const { return DBAnalyser->QuarexDB; }

bool TFrm_QuarexSchichtwart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FUi->ClientArea && AEvent->type() == QEvent::Resize)
        LayoutClientArea();
    // A click on the frame of the export group box opens a database, like the open button.
    if (AWatched == FUi->gbExportSeperator && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        Btn_DBOpenClick();
        return true;
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

void TFrm_QuarexSchichtwart::Btn_DBOpenClick()
{
    // A file chosen now could not be opened until the read ends: no dialog at all.
    if (FReading)
        return;
    const QString fileName = FileChooser ? FileChooser(this, QtFileFilter(DBOpenFilter)) : QString();
    if (fileName.isEmpty())
        return;
    OpenFile(fileName);
}

void TFrm_QuarexSchichtwart::OpenConnection(const QString& AConnectStr, const QString& AShownPath)
{
    if (FReading || FBrowserView->Busy())
        return;
    ConnectStr = AConnectStr;
    FUi->edt_Connection->setText(AShownPath);
    // The check belongs to the database it ran on: a new database starts without one.
    ResetCheck();
    // The lists go first: the reader closes the old database before it opens
    // the new one, so whatever happens next, no row of the old one may stay.
    ClearLists();
    FBrowserView->SetConnection(nullptr, QString());
    try {
        TReadingGuard reading(FReading);
        OpenDatabase();
        setWindowTitle(QStringLiteral("Schichtwart – %1").arg(QFileInfo(AShownPath).fileName()));
    } catch (const EGeneralDBError&) {
        // A database without the Quarex catalogue is still a database: its
        // tables go to the table view; the Quarex view stays empty.
        if (QuarexDB()->Connected() && !QuarexDB()->MissingCatalogueTables().isEmpty()) {
            setWindowTitle(QStringLiteral("Schichtwart – %1").arg(QFileInfo(AShownPath).fileName()));
            FBrowserStale = true;
            ShowBrowserView(true);
            return;
        }
        NothingOpen();
        throw;
    } catch (...) {
        NothingOpen();
        throw;
    }
    FBrowserStale = true;
    if (BrowserViewShown()) {
        FBrowserView->SetConnection(QuarexDB()->ADOConnection(), AShownPath);
        FBrowserStale = false;
    }
}

void TFrm_QuarexSchichtwart::NothingOpen()
{
    // Nothing is open now; the window must not pretend otherwise.
    FUi->edt_Connection->clear();
    setWindowTitle(QStringLiteral("Schichtwart"));
    ClearLists();
    FBrowserStale = false;
}

void TFrm_QuarexSchichtwart::ShowBrowserView(bool AShow)
{
    if (FReading || FBrowserView->Busy())
        return;
    if (AShow && FBrowserStale && QuarexDB()->Connected()) {
        FBrowserStale = false;
        FBrowserView->SetConnection(QuarexDB()->ADOConnection(), FUi->edt_Connection->text());
    }
    FViews->setCurrentIndex(AShow ? 1 : 0);
    FViewSwitch->setText(AShow ? tr("Quarex") : tr("Tabellen"));
    // The tables want room: a window at the form's width grows when it shows them.
    if (AShow && width() < 900) {
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
        resize(std::min(960, screen.width()), height());
    }
}

bool TFrm_QuarexSchichtwart::BrowserViewShown() const { return FViews->currentIndex() == 1; }

void TFrm_QuarexSchichtwart::ClearLists()
{
    FUi->LVw_ObjTypes->Clear();
    FUi->LVw_ObjTables->Clear();
    SetLabelCaption(FUi->Lab_Loctables, QString());
    ClearFieldList();
    LocType.clear();
    FTypeRow = -1;
    FTableRow = -1;
}

void TFrm_QuarexSchichtwart::ClearFieldList()
{
    FUi->LVw_ObjFields->Clear();
    SetLabelCaption(FUi->Lab_LocFields, QString());
}

void TFrm_QuarexSchichtwart::RestoreSelection(TQtListView* AView, int ARow)
{
    FIgnoreSelect = true;
    try {
        AView->SetSelectedIndex(ARow >= 0 && ARow < AView->ItemCount() ? ARow : -1);
    } catch (...) {
        FIgnoreSelect = false;
        throw;
    }
    FIgnoreSelect = false;
}

bool TFrm_QuarexSchichtwart::SelectionMoved(TQtListView* AView, int AItem, bool ASelected) const
{
    // A selection moving from one row to another reports the old row as
    // deselected after the new one is already selected; the report of the new
    // row does the work, so this one is skipped.
    return !ASelected && AView->HasSelection() && AView->SelectedIndex() != AItem;
}

void TFrm_QuarexSchichtwart::ResetCheck()
{
    Korrektur = 0;
    FUi->Mem_CheckReport->clear();
    FUi->Btn_Schichtwart->setEnabled(false);
}

void TFrm_QuarexSchichtwart::OpenDatabase()
{
    FFeldCounts.clear();
    FFeldCountsTable.clear();
    QuarexDB()->OpenDB(ConnectStr, QString());
    LoadObjTypes();
}

void TFrm_QuarexSchichtwart::LoadObjTypes()
{
    ClearLists();
    QuarexDB()->GetLocTypes();
    FillObjekttypListView(FUi->LVw_ObjTypes, QuarexDB()->Objekttypen());
}

void TFrm_QuarexSchichtwart::LoadObjTables()
{
    if (!FUi->LVw_ObjTypes->HasSelection())
        return;
    FUi->LVw_ObjTables->Clear();
    LocType = FUi->LVw_ObjTypes->SelectedText(QStringLiteral("Deskriptor"));
    QuarexDB()->GetLocTables(LocType, PerLoctype);
    FillTabellenListView(FUi->LVw_ObjTables, QuarexDB()->ObjektTabellen());
    SetLabelCaption(FUi->Lab_Loctables, QStringLiteral("%1 Tabellen").arg(FUi->LVw_ObjTables->ItemCount()));
    CheckSEP3(LocType);
}

void TFrm_QuarexSchichtwart::LoadObjFields()
{
    TQtListView* tables = FUi->LVw_ObjTables;
    if (!tables->HasSelection())
        return;
    const QString descriptor = tables->SelectedText(QStringLiteral("Deskriptor"));
    bool ok = false;
    const qint64 count64 = tables->SelectedText(QStringLiteral("Anz")).toLongLong(&ok);
    if (!ok)
        return;
    const quint32 count = static_cast<quint32>(count64);
    if (count > LargeTableRows) {
        const QString text = QStringLiteral("Die Tabelle %1 beinhaltet mehr als 100.000 Datensätze! Sollen die "
                                            "Daten wirklich geladen werden?")
                                 .arg(descriptor);
        if (ConfirmMessage(text, QStringLiteral("Schichtwart"), TMsgDlgButtons(MsgDlgBtn(mbOK) | MsgDlgBtn(mbCancel)),
                           mbCancel) == 2)
            return;
    }
    ClearFieldList();
    FUi->LVw_ObjFields->SetSortIndicator(-1, false);
    FFeldCounts.clear();
    FFeldCountsTable.clear();

    // The progress bar and its cancel button go on the line of the field
    // count label, above the field list: below it they would hide behind the
    // check report.
    QProgressBar* bar = FUi->PgB_DBProgress;
    const QRect list = FUi->LVw_ObjFields->geometry();
    bar->move(list.left() + ProgressIndent, list.top() - bar->height() - 2);
    FUi->Btn_Cancel->move(bar->x() + bar->width() + 5, bar->y());
    bar->setMaximum(100);
    bar->setValue(0);
    bar->show();
    FUi->Btn_Cancel->show();
    bar->raise();
    FUi->Btn_Cancel->raise();

    QuarexDB()->GetLocFelder(descriptor, QStringLiteral("field_cnt"), false);
    QuarexDB()->GetLocFelderCount(descriptor, LocType, PerLoctype);
    FillFeldListView(FUi->LVw_ObjFields, QuarexDB()->ObjektFelder());
    FFeldCounts = FeldCountsOf(QuarexDB()->ObjektFelder());
    FFeldCountsTable = descriptor;

    bar->hide();
    FUi->Btn_Cancel->hide();
    SetLabelCaption(FUi->Lab_LocFields,
                    QStringLiteral("%1 Tabellenfelder").arg(FUi->LVw_ObjFields->ItemCount()));
}

void TFrm_QuarexSchichtwart::CheckSEP3(const QString& ALocType)
{
    Korrektur = 0;
    FUi->Mem_CheckReport->clear();
    QStringList report;
    Korrektur = SEP3Check(QuarexDB(), ALocType, report);
    for (const QString& line : report)
        FUi->Mem_CheckReport->appendPlainText(line);
    FUi->Btn_Schichtwart->setEnabled(Korrektur > 0);
}

void TFrm_QuarexSchichtwart::Btn_SchichtwartClick()
{
    if (FReading || Korrektur <= 0)
        return;
    // The correction changes the database under the table view: it reads again when next shown.
    FBrowserView->SetConnection(nullptr, QString());
    FBrowserStale = true;
    const QString typeDesc = LocType;
    const QString tableDesc =
        FUi->LVw_ObjTables->HasSelection() ? FUi->LVw_ObjTables->SelectedText(QStringLiteral("Deskriptor")) : QString();
    QStringList done;
    {
        // The plan, the question, the backup and the statements: no other read meanwhile.
        TReadingGuard reading(FReading);
        const TSEP3Plan plan = SEP3PlanCorrection(QuarexDB(), Korrektur);
        const QString file = QFileInfo(FUi->edt_Connection->text()).isFile() ? FUi->edt_Connection->text() : QString();
        TSEP3Choice choice;
        if (!CorrectionConfirmer || !CorrectionConfirmer(plan, file.isEmpty() ? QString() : SEP3BackupPath(file), choice))
            return;
        if (!plan.Runnable() && !choice.DropIndexes)
            return;
        TBusyGuard busy(nullptr);
        if (choice.Backup && !file.isEmpty())
            done << QStringLiteral("Sicherung angelegt: %1").arg(SEP3MakeBackup(file));
        TSEP3Outcome outcome;
        SEP3Correct(QuarexDB(), Korrektur, {}, &outcome, choice.DropIndexes);
        for (const QString& statement : outcome.Done)
            done << QStringLiteral("Ausgeführt: %1").arg(statement);
        for (const QString& statement : outcome.Skipped)
            done << QStringLiteral("Übersprungen (bereits erledigt): %1").arg(statement);
    }
    // All three lists show the database as it is now: read again, same rows selected.
    ShowDatabaseAgain(typeDesc, tableDesc);
    QStringList report = done;
    report << FUi->Mem_CheckReport->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    FUi->Mem_CheckReport->setPlainText(report.join(QLatin1Char('\n')));
    ShowMessageOK(SEP3DoneMessage, SEP3DoneTitle, mtInformation);
}

void TFrm_QuarexSchichtwart::ShowDatabaseAgain(const QString& ATypeDesc, const QString& ATableDesc)
{
    {
        TReadingGuard reading(FReading);
        OpenDatabase();
    }
    SelectRowByDescriptor(FUi->LVw_ObjTypes, ATypeDesc);
    if (!ATableDesc.isEmpty())
        SelectRowByDescriptor(FUi->LVw_ObjTables, ATableDesc);
}

void TFrm_QuarexSchichtwart::SelectRowByDescriptor(TQtListView* AView, const QString& ADesc)
{
    const int column = AView->ColumnIndexOf(QStringLiteral("Deskriptor"));
    for (int i = 0; i < AView->ItemCount(); ++i)
        if (AView->CellText(i, column) == ADesc) {
            AView->SetSelectedIndex(i);
            return;
        }
}

void TFrm_QuarexSchichtwart::Btn_CancelClick()
{
    GlobalCancel = true;
}

void TFrm_QuarexSchichtwart::LVw_ObjTypesSelectItem(TObject* Sender, int AItem, bool ASelected)
{
    TQtListView* types = FUi->LVw_ObjTypes;
    if (FIgnoreSelect || SelectionMoved(types, AItem, ASelected))
        return;
    // One read at a time: the reader's current lists serve only one. A refused
    // click must not leave another row highlighted than the one shown.
    if (FReading) {
        RestoreSelection(types, FTypeRow);
        return;
    }
    TReadingGuard reading(FReading);
    TBusyGuard busy(FUi->LVw_ObjTables);
    FTypeRow = types->SelectedIndex();
    ClearFieldList();
    if (FTypeRow >= 0)
        FTableRow = -1;
    LoadObjTables();
}

void TFrm_QuarexSchichtwart::LVw_ObjTablesSelectItem(TObject* Sender, int AItem, bool ASelected)
{
    TQtListView* tables = FUi->LVw_ObjTables;
    if (FIgnoreSelect || SelectionMoved(tables, AItem, ASelected))
        return;
    if (FReading) {
        RestoreSelection(tables, FTableRow);
        return;
    }
    TReadingGuard reading(FReading);
    TBusyGuard busy(FUi->LVw_ObjFields);
    FTableRow = tables->SelectedIndex();
    if (AItem >= 0 && AItem < tables->ItemCount())
        tables->topLevelItem(AItem)->setSelected(ASelected);
    QApplication::processEvents();
    LoadObjFields();
}

void TFrm_QuarexSchichtwart::LVw_ObjFieldsColumnClick(TObject* Sender, int AColumn)
{
    if (FReading)
        return;
    TReadingGuard reading(FReading);
    TQtListView* fields = FUi->LVw_ObjFields;
    TBusyGuard busy(fields);
    QApplication::processEvents();
    fields->Clear();

    static const QHash<QString, QString> sortColumns = {
        {QStringLiteral("Name"), QStringLiteral("field_long")}, {QStringLiteral("Anz"), QStringLiteral("field_cnt")},
        {QStringLiteral("Deskriptor"), QStringLiteral("field_name")}, {QStringLiteral("Typ"), QStringLiteral("field_type")},
        {QStringLiteral("WB"), QStringLiteral("field_dic")}, {QStringLiteral("OPT"), QStringLiteral("field_opt")},
    };
    const QString sortColumn = sortColumns.value(fields->ColumnCaption(AColumn));
    if (sortColumn.isEmpty())
        return;
    const bool descending = fields->ColumnTag(AColumn) == 1;
    fields->SetColumnTag(AColumn, descending ? 0 : 1);
    fields->SetSortIndicator(AColumn, descending);

    TQtListView* tables = FUi->LVw_ObjTables;
    if (!tables->HasSelection()) {
        SetLabelCaption(FUi->Lab_LocFields, QString());
        return;
    }
    const QString descriptor = tables->SelectedText(QStringLiteral("Deskriptor"));
    QuarexDB()->GetLocFelder(descriptor, sortColumn, descending);
    // The re-read fields come without counts; they keep those of the last count pass.
    if (descriptor == FFeldCountsTable)
        KeepFeldCounts(QuarexDB()->ObjektFelder(), FFeldCounts);
    FillFeldListView(fields, QuarexDB()->ObjektFelder());
}

void TFrm_QuarexSchichtwart::DoDBProgress(TObject* Sender, int DBProgress, bool& ACancel)
{
    FUi->PgB_DBProgress->setValue(DBProgress);
    QApplication::processEvents();
}

void TFrm_QuarexSchichtwart::DoDBProgress2Messages(TObject* Sender, int DBProgress, const QString& Message1,
                                                   const QString& Message2, bool& ACancel)
{
    FUi->PgB_DBProgress->setValue(DBProgress);
    SetStatusPanelText(0, Message1);
    SetStatusPanelText(1, Message2);
    QApplication::processEvents();
}

void TFrm_QuarexSchichtwart::DoQuarexDBProgress(TObject* Sender, int DBProgress, TQXActionType DBActionType,
                                                const QString& Message1, const QString& Message2, bool& ACancel)
{
    // Measurement progress is not shown.
}
