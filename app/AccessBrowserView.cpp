/*
 * A widget for browsing an Access database: a table list on the left, and tabs for a table's rows
 * (a grid with a filter field over each column), its columns and indexes, and free SQL with a
 * result grid. Row data lives in TRowWindow objects held by the two TTableGridModel instances;
 * ShowRows builds a new window from the filter texts and the sort column. Every database action
 * runs through RunBusy, which sets FBusy, enables the cancel button and turns exceptions into the
 * message line. Long reads get Pump as their OnProgress callback, so events are processed and the
 * cancel flag is checked. Writes happen only while "Bearbeiten" is checked, and each write is
 * preceded by ReleaseCursors.
 */
#include "app/AccessBrowserView.h"

#include "app/MessageDialogs.h"
#include "app/TableGridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// One filter field above each column of the grid, kept in line with the
// header's sections while columns are resized and the grid scrolls.
class TFilterRow : public QWidget {
public:
    // Three signals trigger Relayout: column resizes, horizontal scrolling, and changes to the
    // vertical header's geometry, because the width of that header moves where the first column
    // starts.
    TFilterRow(QTableView* AView, QWidget* AParent) : QWidget(AParent), FView(AView)
    {
        setObjectName(QStringLiteral("FilterRow"));
        const auto relayout = [this] { Relayout(); };
        connect(AView->horizontalHeader(), &QHeaderView::sectionResized, this, relayout);
        connect(AView->horizontalScrollBar(), &QScrollBar::valueChanged, this, relayout);
        connect(AView->verticalHeader(), &QHeaderView::geometriesChanged, this, relayout);
        // A QLineEdit that is never shown provides the height, so the row is exactly one edit
        // field tall.
        QLineEdit probe;
        setFixedHeight(probe.sizeHint().height());
    }
    // Replaces every field with one per name, so an empty list leaves the row blank. Pressing
    // Return in any field calls OnApply, and the owner then reads all fields at once through
    // Texts.
    void SetColumns(const QStringList& ANames)
    {
        qDeleteAll(FEdits);
        FEdits.clear();
        for (int i = 0; i < ANames.size(); ++i) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("Edt_Filter%1").arg(i));
            edit->setPlaceholderText(QObject::tr("Filter"));
            edit->setToolTip(QObject::tr("Filter für %1: Text (enthält), =, <>, <, >, <=, >= Wert, NULL oder NOT NULL; "
                                         "Eingabetaste wendet an")
                                 .arg(ANames[i]));
            edit->setClearButtonEnabled(true);
            // OnApply may be unset, so it is checked before each call.
            connect(edit, &QLineEdit::returnPressed, this, [this] {
                if (OnApply)
                    OnApply();
            });
            FEdits << edit;
        }
        Relayout();
    }
    // One text per field, in column order. ShowRows pairs text i with FColumns[i].
    QStringList Texts() const
    {
        QStringList texts;
        for (const QLineEdit* edit : FEdits)
            texts << edit->text();
        return texts;
    }
    // ATexts.value(i) gives an empty string past the end of the list, so a shorter list clears the
    // remaining fields.
    void SetTexts(const QStringList& ATexts)
    {
        for (int i = 0; i < FEdits.size(); ++i)
            FEdits[i]->setText(ATexts.value(i));
    }
    // Section positions are relative to the grid's viewport, so each field is shifted right by the
    // frame width plus the vertical header's width. Example: frame 1 and header 30 give left 31; a
    // section at viewport x 100 that is 120 wide gets a field at x 131, width 120.
    void Relayout()
    {
        const QHeaderView* header = FView->horizontalHeader();
        const int left = FView->frameWidth() + FView->verticalHeader()->width();
        for (int i = 0; i < FEdits.size(); ++i) {
            const int x = header->sectionViewportPosition(i);
            const int w = header->sectionSize(i);
            FEdits[i]->setGeometry(left + x, 0, w, height());
            // A field is hidden when its column has zero width, starts past the right edge, or
            // ends left of the grid's start. Example: with left 31, x -150 and w 120, the field
            // ends at 1, which is not greater than 31, so it is hidden.
            FEdits[i]->setVisible(w > 0 && left + x < width() && left + x + w > left);
        }
    }
    std::function<void()> OnApply;

protected:
    // The width feeds the visibility test in Relayout, so every resize lays the fields out again.
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QWidget::resizeEvent(AEvent);
        Relayout();
    }

private:
    QTableView* FView;
    QList<QLineEdit*> FEdits;
};

namespace {

// The number of most recent statements AddHistory keeps in the settings and in the combo box.
constexpr int HistorySize = 50;
const char* const HistoryKey = "SqlHistory";

// The text for the "Art" column of the table list; a kind outside the switch gets an empty text.
QString KindText(TBrowserTable::TKind AKind)
{
    switch (AKind) {
    case TBrowserTable::Table:
        return QObject::tr("Tabelle");
    case TBrowserTable::LinkedTable:
        return QObject::tr("verknüpft");
    case TBrowserTable::LinkedODBC:
        return QObject::tr("verknüpft (ODBC)");
    case TBrowserTable::SavedQuery:
        return QObject::tr("Abfrage");
    }
    return QString();
}

// The setup shared by the data grid and the result grid. Any key may start an editor here; whether
// a cell actually accepts the change is decided by the model (SetEditable, OnEdit).
QTableView* NewGrid(QWidget* AParent, const QString& AName, TTableGridModel* AModel)
{
    auto* grid = new QTableView(AParent);
    grid->setObjectName(AName);
    grid->setModel(AModel);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultSectionSize(120);
    // Rows have a fixed height derived from the font, so the view never measures rows one by one.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column widths from the first rows only: the rest are not read for it.
    grid->horizontalHeader()->setResizeContentsPrecision(TRowWindow::BlockRows / 4);
    return grid;
}

// Columns as wide as their first rows need, within limits.
void FitColumns(QTableView* AGrid)
{
    // Widths are clamped to 60…320 pixels afterwards: a content width of 20 becomes 60, and one of
    // 500 becomes 320.
    AGrid->resizeColumnsToContents();
    QHeaderView* header = AGrid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(c, std::clamp(header->sectionSize(c), 60, 320));
}

// The default for SaveFileChooser. That member can be replaced by any function with the same
// signature.
QString ChooseSaveFile(QWidget* AParent, const QString& ACaption, const QString& AFolder, const QString& AFilter)
{
    return QFileDialog::getSaveFileName(AParent, ACaption, AFolder, AFilter);
}

// The form that asks the values of a new row, one field per column.
bool AskNewRow(QWidget* AParent, const QList<TBrowserColumn>& AColumns, QHash<QString, QString>& ATexts)
{
    // Returns false when the dialog is cancelled, and then ATexts is left untouched.
    QDialog dialog(AParent);
    dialog.setObjectName(QStringLiteral("NewRowDialog"));
    dialog.setWindowTitle(QObject::tr("Neue Zeile"));
    auto* form = new QFormLayout(&dialog);
    QList<QLineEdit*> edits;
    for (const TBrowserColumn& column : AColumns) {
        auto* edit = new QLineEdit(&dialog);
        // The placeholder shows the column's type, plus "Pflicht" when the column is NOT NULL.
        edit->setPlaceholderText(column.Type + (column.NotNull ? QObject::tr(", Pflicht") : QString()));
        form->addRow(column.Name, edit);
        edits << edit;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only fields that were filled enter ATexts. An empty field leaves its column out of the
    // insert rather than setting it to empty text.
    for (int i = 0; i < AColumns.size(); ++i)
        if (!edits[i]->text().isEmpty())
            ATexts.insert(AColumns[i].Name, edits[i]->text());
    return true;
}

}  // namespace

// The default NewRowAsker captures this, so the dialog is parented to the view. The pump timer
// starts here so that the first Pump already has an elapsed time to compare.
TAccessBrowserView::TAccessBrowserView(QWidget* AParent)
    : QWidget(AParent), SaveFileChooser(ChooseSaveFile),
      NewRowAsker([this](const QList<TBrowserColumn>& AColumns, QHash<QString, QString>& ATexts) {
          return AskNewRow(this, AColumns, ATexts);
      })
{
    setObjectName(QStringLiteral("AccessBrowser"));
    BuildControls();
    FPumpTimer.start();
}

// Drops the row windows of both models in the destructor body, before the child models are
// destroyed.
TAccessBrowserView::~TAccessBrowserView() { ReleaseResults(); }

void TAccessBrowserView::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("BrowserSplitter"));
    layout->addWidget(splitter, 1);

    FTableList = new QTreeWidget(splitter);
    FTableList->setObjectName(QStringLiteral("LVw_BrowserTables"));
    FTableList->setHeaderLabels({tr("Tabelle"), tr("Zeilen"), tr("Art")});
    FTableList->setRootIsDecorated(false);
    FTableList->setAllColumnsShowFocus(true);
    FTableList->setMinimumWidth(220);
    FTableList->setColumnWidth(0, 150);
    FTableList->setColumnWidth(1, 60);
    FTableList->header()->setDefaultAlignment(Qt::AlignLeft);
    // Selecting a table in the list loads its structure and rows through TableSelected.
    connect(FTableList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* ACurrent) { TableSelected(ACurrent); });

    FPages = new QTabWidget(splitter);
    FPages->setObjectName(QStringLiteral("Tab_Browser"));
    // The right side (the tabs) takes any extra width when the splitter grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({290, 670});

    // ---- Daten ----
    auto* dataPage = new QWidget(FPages);
    dataPage->setObjectName(QStringLiteral("Page_Data"));
    auto* dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(4, 4, 4, 4);
    dataLayout->setSpacing(2);
    auto* tools = new QHBoxLayout;
    FFind = new QLineEdit(dataPage);
    FFind->setObjectName(QStringLiteral("Edt_Find"));
    FFind->setPlaceholderText(tr("Suchen (Strg+F, Eingabetaste: weiter)"));
    FFind->setClearButtonEnabled(true);
    connect(FFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    tools->addWidget(FFind, 1);
    FEdit = new QCheckBox(tr("Bearbeiten"), dataPage);
    FEdit->setObjectName(QStringLiteral("Chk_Edit"));
    FEdit->setToolTip(tr("Erst mit diesem Schalter schreibt das Programm in die Datenbank: Zellen ändern, "
                         "Zeilen anfügen und löschen, ändernde SQL-Anweisungen"));
    connect(FEdit, &QCheckBox::toggled, this, [this](bool AOn) { EditSwitched(AOn); });
    tools->addWidget(FEdit);
    FAddRow = new QPushButton(tr("Neue Zeile…"), dataPage);
    FAddRow->setObjectName(QStringLiteral("Btn_AddRow"));
    connect(FAddRow, &QPushButton::clicked, this, [this] { AddRow(); });
    tools->addWidget(FAddRow);
    FDeleteRows = new QPushButton(tr("Zeilen löschen"), dataPage);
    FDeleteRows->setObjectName(QStringLiteral("Btn_DeleteRows"));
    connect(FDeleteRows, &QPushButton::clicked, this, [this] { DeleteSelectedRows(); });
    tools->addWidget(FDeleteRows);
    auto* exportButton = new QToolButton(dataPage);
    exportButton->setObjectName(QStringLiteral("Btn_Export"));
    exportButton->setText(tr("Exportieren"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->addAction(tr("Als CSV…"), this, [this] { ExportAsked(false, false); });
    exportMenu->addAction(tr("Als CSV für Excel (mit BOM)…"), this, [this] { ExportAsked(true, false); });
    exportMenu->addAction(tr("In SQLite-Datei…"), this, [this] { ExportAsked(false, true); });
    exportButton->setMenu(exportMenu);
    tools->addWidget(exportButton);
    dataLayout->addLayout(tools);

    FModel = new TTableGridModel(this);
    FGrid = NewGrid(dataPage, QStringLiteral("Grd_Rows"), FModel);
    // The filter row sits in the same layout directly above the grid. Applying it copies every
    // field's text into FFilters, then rereads the rows through ShowRows.
    FFilterRow = new TFilterRow(FGrid, dataPage);
    FFilterRow->OnApply = [this] {
        FFilters = FFilterRow->Texts();
        RunBusy([this] { ShowRows(); });
    };
    dataLayout->addWidget(FFilterRow);
    dataLayout->addWidget(FGrid, 1);
    // The model calls this for each cell edit. A false return, with AError filled, refuses the
    // edit.
    FModel->OnEdit = [this](int ARow, int AColumn, const QString& AText, QString& AError) {
        return WriteCell(ARow, AColumn, AText, AError);
    };
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int AColumn) { HeaderClicked(FModel, AColumn); });
    FPages->addTab(dataPage, tr("Daten"));

    // ---- Struktur ----
    auto* structurePage = new QSplitter(Qt::Vertical, FPages);
    structurePage->setObjectName(QStringLiteral("Page_Structure"));
    FColumnList = new QTreeWidget(structurePage);
    FColumnList->setObjectName(QStringLiteral("LVw_Columns"));
    FColumnList->setHeaderLabels({tr("Spalte"), tr("Typ"), tr("Pflicht"), tr("Schlüssel")});
    FColumnList->setRootIsDecorated(false);
    FColumnList->setColumnWidth(0, 180);
    FColumnList->setColumnWidth(1, 130);
    FIndexList = new QTreeWidget(structurePage);
    FIndexList->setObjectName(QStringLiteral("LVw_Indexes"));
    FIndexList->setHeaderLabels({tr("Index"), tr("Spalten")});
    FIndexList->setRootIsDecorated(false);
    FIndexList->setColumnWidth(0, 180);
    FPages->addTab(structurePage, tr("Struktur"));

    // ---- SQL ----
    auto* sqlPage = new QWidget(FPages);
    sqlPage->setObjectName(QStringLiteral("Page_SQL"));
    auto* sqlLayout = new QVBoxLayout(sqlPage);
    sqlLayout->setContentsMargins(4, 4, 4, 4);
    auto* sqlTools = new QHBoxLayout;
    FHistory = new QComboBox(sqlPage);
    FHistory->setObjectName(QStringLiteral("Cmb_History"));
    FHistory->setToolTip(tr("Verlauf: frühere Anweisungen"));
    // The history is loaded from QSettings when the view is built. Index -1 keeps the placeholder
    // visible until the user picks an entry.
    FHistory->addItems(QSettings().value(QString::fromLatin1(HistoryKey)).toStringList());
    FHistory->setCurrentIndex(-1);
    FHistory->setPlaceholderText(tr("Verlauf"));
    // Picking a history entry replaces the editor's text with that statement; it does not run it.
    connect(FHistory, &QComboBox::activated, this, [this](int AIndex) {
        FSQL->setPlainText(FHistory->itemText(AIndex));
        FSQL->setFocus();
    });
    sqlTools->addWidget(FHistory, 1);
    auto* run = new QPushButton(tr("Ausführen (Strg+Eingabe)"), sqlPage);
    run->setObjectName(QStringLiteral("Btn_RunSQL"));
    connect(run, &QPushButton::clicked, this, [this] { RunQuery(); });
    sqlTools->addWidget(run);
    sqlLayout->addLayout(sqlTools);
    FSQL = new QPlainTextEdit(sqlPage);
    FSQL->setObjectName(QStringLiteral("Mem_SQL"));
    FSQL->setPlaceholderText(tr("Access-SQL, z. B. SELECT TOP 100 * FROM Tabelle WHERE Name LIKE 'A*'"));
    FSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The event filter turns Ctrl+Return in the SQL editor into RunQuery.
    FSQL->installEventFilter(this);
    auto* sqlSplit = new QSplitter(Qt::Vertical, sqlPage);
    sqlSplit->addWidget(FSQL);
    FResultModel = new TTableGridModel(this);
    FResultGrid = NewGrid(sqlSplit, QStringLiteral("Grd_Result"), FResultModel);
    sqlSplit->addWidget(FResultGrid);
    sqlSplit->setSizes({120, 400});
    sqlLayout->addWidget(sqlSplit, 1);
    connect(FResultGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int AColumn) { HeaderClicked(FResultModel, AColumn); });
    FPages->addTab(sqlPage, tr("SQL"));

    // ---- message line ----
    auto* bottom = new QHBoxLayout;
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("Lab_BrowserMessage"));
    FMessage->setWordWrap(true);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(FMessage, 1);
    FCancel = new QPushButton(tr("Abbrechen"), this);
    FCancel->setObjectName(QStringLiteral("Btn_CancelStatement"));
    FCancel->setToolTip(tr("Bricht die laufende Anweisung ab"));
    // The cancel button is enabled only while RunBusy is executing an action.
    FCancel->setEnabled(false);
    connect(FCancel, &QPushButton::clicked, this, [this] { CancelStatement(); });
    bottom->addWidget(FCancel);
    layout->addLayout(bottom);

    // Read and edit failures reported by either model appear in the message line as errors.
    for (TTableGridModel* model : {FModel, FResultModel}) {
        connect(model, &TTableGridModel::ReadFailed, this, [this](const QString& AText) { SetMessage(AText, true); });
        connect(model, &TTableGridModel::EditFailed, this, [this](const QString& AText) { SetMessage(AText, true); });
    }
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Ctrl+F reacts only while focus is inside this view; it switches to the data page and selects
    // the search text.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        FPages->setCurrentIndex(0);
        FFind->setFocus();
        FFind->selectAll();
    });
    for (QTableView* grid : {FGrid, FResultGrid})
        grid->installEventFilter(this);
    // Sets the starting state: the grid is not editable and the add and delete buttons are
    // disabled.
    EditSwitched(false);
}

// Returning true consumes the key. Three keys are handled: Ctrl+Return in the SQL editor, the copy
// shortcut in either grid, and Delete in the data grid only while editing is on. Everything else
// goes to the base class.
bool TAccessBrowserView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (AWatched == FSQL && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            RunQuery();
            return true;
        }
        if ((AWatched == FGrid || AWatched == FResultGrid) && key->matches(QKeySequence::Copy)) {
            CopySelectedRows();
            return true;
        }
        // Keys typed into a cell's editor go to the editor, not here.
        if (AWatched == FGrid && key->key() == Qt::Key_Delete && FEdit->isChecked()) {
            DeleteSelectedRows();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Clears everything tied to the previous database before switching. Editing is switched off, so a
// newly opened database never starts out writable. A null connection leaves the view empty, with
// no browser.
void TAccessBrowserView::SetConnection(TADOConnection* AConnection, const QString& AFileName)
{
    ReleaseResults();
    FTableList->clear();
    FTables.clear();
    FTable.clear();
    FColumns.clear();
    FColumnList->clear();
    FIndexList->clear();
    FFilterRow->SetColumns({});
    FEdit->setChecked(false);
    SetMessage(QString());
    FConnection = AConnection;
    FFileName = AFileName;
    FBrowser.reset();
    if (!AConnection)
        return;
    FBrowser = std::make_unique<TTableBrowser>(AConnection);
    // The browser's progress callback is Pump, so the cancel button works while tables are listed.
    FBrowser->OnProgress = [this] { return Pump(); };
    RunBusy([this] { LoadTableList(); });
}

// Null checks cover calls made before BuildControls has created the models.
void TAccessBrowserView::ReleaseResults()
{
    if (FModel)
        FModel->SetWindow(nullptr);
    if (FResultModel)
        FResultModel->SetWindow(nullptr);
}

void TAccessBrowserView::ReleaseCursors()
{
    // A write goes to pages an open read may be standing on: reads start afresh after it.
    for (TTableGridModel* model : {FModel, FResultModel})
        if (model->Window())
            model->Window()->Reset();
}

// The list's signals are blocked while it is cleared and refilled, so TableSelected does not fire
// for each change.
void TAccessBrowserView::LoadTableList()
{
    FTables = FBrowser->Tables();
    const QSignalBlocker block(FTableList);
    FTableList->clear();
    for (const TBrowserTable& table : FTables) {
        auto* item = new QTreeWidgetItem(FTableList);
        item->setText(0, table.Name);
        // A negative row count is left blank.
        item->setText(1, table.Rows >= 0 ? QLocale().toString(table.Rows) : QString());
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, KindText(table.Kind));
        if (!table.Source.isEmpty())
            item->setToolTip(0, tr("Quelle: %1").arg(table.Source));
        // Linked tables and saved queries are shown in italics.
        if (table.Kind != TBrowserTable::Table) {
            QFont font = item->font(0);
            font.setItalic(true);
            item->setFont(0, font);
        }
    }
    for (int c = 0; c < 3; ++c)
        FTableList->resizeColumnToContents(c);
    // Only plain tables are counted in the message. Example: five tables plus two linked ones give
    // "5 Tabellen".
    const int tables = int(std::count_if(FTables.begin(), FTables.end(),
                                         [](const TBrowserTable& t) { return t.Kind == TBrowserTable::Table; }));
    SetMessage(tables == 1 ? tr("1 Tabelle") : tr("%1 Tabellen").arg(tables));
}

// Selects the first item whose name matches exactly; the selection fires TableSelected. Returns
// false when no item has that name.
bool TAccessBrowserView::ShowTable(const QString& AName)
{
    for (int i = 0; i < FTableList->topLevelItemCount(); ++i)
        if (FTableList->topLevelItem(i)->text(0) == AName) {
            FTableList->setCurrentItem(FTableList->topLevelItem(i));
            return true;
        }
    return false;
}

void TAccessBrowserView::TableSelected(QTreeWidgetItem* AItem)
{
    if (!AItem || !FBrowser)
        return;
    // Selecting again after the current event puts the list's selection back to the table the grid
    // still shows.
    if (FBusy) {
        // One statement at a time: the list keeps showing the table in the grid.
        QTimer::singleShot(0, this, [this] { ShowTable(FTable); });
        return;
    }
    // LoadTableList fills FTables and the list in the same order, so the item's index finds its
    // table.
    const int index = FTableList->indexOfTopLevelItem(AItem);
    const TBrowserTable table = FTables.value(index);
    FTable = table.Name;
    // Filters and columns belong to one table, so they are cleared on every switch.
    FFilters.clear();
    FColumns.clear();
    FModel->SetWindow(nullptr);
    FColumnList->clear();
    FIndexList->clear();
    // Saved queries and linked tables only get a message; the grid stays empty and no filter
    // fields are shown.
    if (table.Kind == TBrowserTable::SavedQuery) {
        FFilterRow->SetColumns({});
        SetMessage(tr("„%1“ ist eine gespeicherte Abfrage; ihre Anweisung liest das Programm noch nicht. "
                      "Im SQL-Teil lässt sich eine eigene Abfrage ausführen.").arg(table.Name));
        return;
    }
    if (table.Kind != TBrowserTable::Table) {
        FFilterRow->SetColumns({});
        SetMessage(tr("„%1“ ist eine verknüpfte Tabelle; ihre Zeilen liegen in %2.").arg(table.Name, table.Source));
        return;
    }
    // The structure is read first: FColumns supplies the filter fields' names and the column names
    // that ShowRows uses.
    RunBusy([this] {
        ShowStructure();
        QStringList names;
        for (const TBrowserColumn& column : FColumns)
            names << column.Name;
        FFilterRow->SetColumns(names);
        ShowRows();
    });
}

// Fills FColumns. ShowRows and WriteCell use a grid column number as an index into this list.
void TAccessBrowserView::ShowStructure()
{
    FColumns = FBrowser->Columns(FTable);
    for (const TBrowserColumn& column : FColumns) {
        auto* item = new QTreeWidgetItem(FColumnList);
        item->setText(0, column.Name);
        item->setText(1, column.Type);
        item->setText(2, column.NotNull ? tr("ja") : QString());
        item->setText(3, column.Key ? tr("ja") : QString());
    }
    for (const TADOIndexInfo& index : FBrowser->Indexes(FTable)) {
        auto* item = new QTreeWidgetItem(FIndexList);
        item->setText(0, index.Name);
        item->setText(1, index.Columns.join(QStringLiteral(", ")));
    }
}

// Each non-empty filter text becomes a condition from FilterCondition, which also appends its
// values to values; the conditions are joined with AND. Example: filters {"", ">5"} on columns A
// and B give only B's condition. The loop stops at the shorter of FFilters and FColumns.
void TAccessBrowserView::ShowRows()
{
    QStringList conditions;
    QList<QVariant> values;
    for (int i = 0; i < FFilters.size() && i < FColumns.size(); ++i) {
        const QString condition = FilterCondition(FColumns[i].Name, FFilters[i], values);
        if (!condition.isEmpty())
            conditions << condition;
    }
    const int sortColumn = FModel->SortColumn();
    const bool descending = FModel->SortDescending();
    auto window = TRowWindow::ForTable(FConnection, FTable, conditions.join(QStringLiteral(" AND ")), values,
                                       sortColumn >= 0 ? FColumns.value(sortColumn).Name : QString(), descending);
    window->OnProgress = [this] { return Pump(); };
    window->RowCount();
    // The first rows are read here, where the cancel button works (a sort
    // happens at this point); the rest as the grid asks for them.
    window->Value(0, 0);
    // Cleared so that reads the grid triggers later run without pumping events or checking the
    // cancel flag.
    window->OnProgress = {};
    // Column widths are refitted only when the column names differ from the previous window's, so
    // refiltering or resorting the same table keeps the user's widths.
    const bool sameColumns = FModel->Window() && FModel->Window()->ColumnNames() == window->ColumnNames();
    FModel->SetWindow(std::move(window));
    if (!sameColumns)
        FitColumns(FGrid);
    FModel->SetSortColumn(sortColumn, descending);
    FGrid->horizontalHeader()->setSortIndicatorShown(sortColumn >= 0);
    if (sortColumn >= 0)
        FGrid->horizontalHeader()->setSortIndicator(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    FFilterRow->Relayout();
    const qint64 rows = FModel->Window()->RowCount();
    SetMessage(conditions.isEmpty() ? tr("%1: %2 Zeilen").arg(FTable, QLocale().toString(rows))
                                    : tr("%1: %2 Zeilen (gefiltert)").arg(FTable, QLocale().toString(rows)));
}

// Ignored while busy or when the grid holds no window.
void TAccessBrowserView::HeaderClicked(TTableGridModel* AModel, int AColumn)
{
    TTableGridModel* model = AModel;
    if (!model->Window() || FBusy)
        return;
    // First click ascending, each further click on the same column reverses.
    const bool descending = model->SortColumn() == AColumn && !model->SortDescending();
    // For the data grid the sort is stored in the model and ShowRows reads the rows again with
    // that order.
    if (model == FModel) {
        FModel->SetSortColumn(AColumn, descending);
        RunBusy([this] { ShowRows(); });
        return;
    }
    // For the result grid a new window ordered by the column is built from the current result
    // window. The statement is not run again.
    RunBusy([&] {
        auto window = TRowWindow::Ordered(*FResultModel->Window(), AColumn, descending);
        window->OnProgress = [this] { return Pump(); };
        window->RowCount();
        window->Value(0, 0);
        window->OnProgress = {};
        FResultModel->SetWindow(std::move(window));
        FResultModel->SetSortColumn(AColumn, descending);
        FResultGrid->horizontalHeader()->setSortIndicatorShown(true);
        FResultGrid->horizontalHeader()->setSortIndicator(AColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
}

// Turning editing off also closes any persistent editor open at the current cell.
void TAccessBrowserView::EditSwitched(bool AOn)
{
    FModel->SetEditable(AOn);
    FAddRow->setEnabled(AOn);
    FDeleteRows->setEnabled(AOn);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    if (!AOn)
        FGrid->closePersistentEditor(FGrid->currentIndex());
}

// Takes the row's values for the columns returned by RowKey. A key column that is missing from the
// window's columns is left out, so the key can be partial or empty.
QHash<QString, QVariant> TAccessBrowserView::KeyOfRow(int ARow)
{
    QHash<QString, QVariant> key;
    const QList<QVariant> row = FModel->Window()->Row(ARow);
    const QStringList names = FModel->Window()->ColumnNames();
    for (const QString& column : FBrowser->RowKey(FTable)) {
        const int at = int(names.indexOf(column));
        if (at >= 0)
            key.insert(column, row.value(at));
    }
    return key;
}

// Refuses while editing is off, while a statement is running, or without a browser. An invalid
// QVariant from ValueForColumn means the text did not convert, and AError then holds the reason.
bool TAccessBrowserView::WriteCell(int ARow, int AColumn, const QString& AText, QString& AError)
{
    if (!FEdit->isChecked() || FBusy || !FBrowser) {
        AError = tr("Geändert wird nur mit eingeschaltetem „Bearbeiten“.");
        return false;
    }
    const TBrowserColumn column = FColumns.value(AColumn);
    const QVariant value = ValueForColumn(column.Type, AText, AError);
    if (!value.isValid())
        return false;
    try {
        // The key is read from the window before ReleaseCursors resets the open reads. Exceptions
        // are returned through AError rather than shown by RunBusy.
        const QHash<QString, QVariant> key = KeyOfRow(ARow);
        ReleaseCursors();
        FBrowser->UpdateCell(FTable, key, column.Name, value);
    } catch (const Exception& e) {
        AError = e.Message();
        return false;
    }
    SetMessage(tr("%1 geändert.").arg(column.Name));
    return true;
}

// Only columns given a text are converted. The first conversion that fails shows an error and
// nothing is inserted.
void TAccessBrowserView::AddRow()
{
    if (!FEdit->isChecked() || FBusy || !FBrowser || FColumns.isEmpty())
        return;
    QHash<QString, QString> texts;
    if (!NewRowAsker || !NewRowAsker(FColumns, texts))
        return;
    QHash<QString, QVariant> values;
    for (const TBrowserColumn& column : FColumns) {
        if (!texts.contains(column.Name))
            continue;
        QString error;
        const QVariant value = ValueForColumn(column.Type, texts.value(column.Name), error);
        if (!value.isValid()) {
            SetMessage(QStringLiteral("%1: %2").arg(column.Name, error), true);
            return;
        }
        values.insert(column.Name, value);
    }
    ReleaseCursors();
    if (RunBusy([&] {
            FBrowser->InsertRow(FTable, values);
            // Reloading makes the row count in the message include the new row.
            FModel->Reload();
        }))
        SetMessage(tr("Zeile angefügt; %1 hat jetzt %2 Zeilen.")
                       .arg(FTable, QLocale().toString(FModel->Window()->RowCount())));
}

// Cells are reduced to distinct rows, so a row with several selected cells is deleted once.
void TAccessBrowserView::DeleteSelectedRows()
{
    if (!FEdit->isChecked() || FBusy || !FBrowser || !FModel->Window())
        return;
    QList<int> rows;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    if (rows.isEmpty())
        return;
    const QString question = rows.size() == 1 ? tr("Die markierte Zeile aus %1 löschen?").arg(FTable)
                                              : tr("Die %1 markierten Zeilen aus %2 löschen?").arg(rows.size()).arg(FTable);
    // The confirmation defaults to Cancel, and a return of 2 leaves without deleting.
    if (ConfirmMessage(question, QStringLiteral("Schichtwart"), TMsgDlgButtons(MsgDlgBtn(mbOK) | MsgDlgBtn(mbCancel)),
                       mbCancel) == 2)
        return;
    // Keys are read from the window before ReleaseCursors and the delete.
    QList<QHash<QString, QVariant>> keys;
    for (int row : rows)
        keys << KeyOfRow(row);
    ReleaseCursors();
    if (RunBusy([&] {
            FBrowser->DeleteRows(FTable, keys);
            FModel->Reload();
        }))
        SetMessage(rows.size() == 1 ? tr("1 Zeile gelöscht.") : tr("%1 Zeilen gelöscht.").arg(rows.size()));
}

// The statement is added to the history before it runs, so refused or failing statements are kept
// too.
void TAccessBrowserView::RunQuery()
{
    if (FBusy || !FBrowser)
        return;
    const QString statement = FSQL->toPlainText().trimmed();
    if (statement.isEmpty())
        return;
    FPages->setCurrentIndex(2);
    AddHistory(statement);
    // A statement that can change data needs editing switched on. Both windows are dropped before
    // the write, so the data grid stays empty until a table is chosen again.
    if (!FBrowser->IsReadOnlyStatement(statement)) {
        if (!FEdit->isChecked()) {
            SetMessage(tr("Diese Anweisung kann die Datenbank ändern; ausgeführt wird sie erst mit eingeschaltetem "
                          "„Bearbeiten“ (Seite Daten)."),
                       true);
            return;
        }
        qint64 rows = 0;
        FModel->SetWindow(nullptr);
        FResultModel->SetWindow(nullptr);
        if (RunBusy([&] { rows = FBrowser->ExecuteWrite(statement); })) {
            SetMessage(rows == 1 ? tr("Ausgeführt; 1 Zeile betroffen.") : tr("Ausgeführt; %1 Zeilen betroffen.").arg(rows));
            // The table list is read again after a write, so its names and row counts reflect the
            // change.
            RunBusy([this] { LoadTableList(); });
        }
        return;
    }
    FResultModel->SetWindow(nullptr);
    qint64 rows = 0;
    // The count and the first rows are read with Pump active, so a read-only statement can be
    // cancelled.
    if (RunBusy([&] {
            auto window = TRowWindow::FromAccessSQL(FConnection, statement);
            window->OnProgress = [this] { return Pump(); };
            rows = window->RowCount();
            window->Value(0, 0);
            window->OnProgress = {};
            FResultModel->SetWindow(std::move(window));
            FitColumns(FResultGrid);
            FResultGrid->horizontalHeader()->setSortIndicatorShown(false);
        }))
        SetMessage(rows == 1 ? tr("1 Zeile") : tr("%1 Zeilen").arg(QLocale().toString(rows)));
}

void TAccessBrowserView::SetQueryText(const QString& AStatement) { FSQL->setPlainText(AStatement); }

void TAccessBrowserView::ShowPage(int APage) { FPages->setCurrentIndex(APage); }

// An existing copy of the statement moves to the top instead of appearing twice. Example: [B, A,
// C] plus A gives [A, B, C]. The list is then cut to HistorySize. The combo box is refilled with
// its signals blocked.
void TAccessBrowserView::AddHistory(const QString& AStatement)
{
    QStringList history = QSettings().value(QString::fromLatin1(HistoryKey)).toStringList();
    history.removeAll(AStatement);
    history.prepend(AStatement);
    history = history.mid(0, HistorySize);
    QSettings().setValue(QString::fromLatin1(HistoryKey), history);
    const QSignalBlocker block(FHistory);
    FHistory->clear();
    FHistory->addItems(history);
    FHistory->setCurrentIndex(-1);
}

// Tab 2 is the SQL page, so the data grid also serves when the structure page is showing.
QTableView* TAccessBrowserView::CurrentGrid() const { return FPages->currentIndex() == 2 ? FResultGrid : FGrid; }

TTableGridModel* TAccessBrowserView::CurrentModel() const
{
    return FPages->currentIndex() == 2 ? FResultModel : FModel;
}

// Copies whole rows, even when only one cell of a row is selected. The first line holds the column
// names, followed by one line per distinct row in ascending order. Cells are separated by tabs,
// tabs inside values become spaces, and nulls become empty cells.
void TAccessBrowserView::CopySelectedRows()
{
    QTableView* grid = CurrentGrid();
    TTableGridModel* model = CurrentModel();
    if (!model->Window())
        return;
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    QStringList lines{model->Window()->ColumnNames().join(QLatin1Char('\t'))};
    // Rows are read inside RunBusy because reading them may go to the database and can be
    // cancelled.
    RunBusy([&] {
        for (int row : rows) {
            QStringList cells;
            for (const QVariant& value : model->Window()->Row(row))
                cells << (value.isNull() ? QString() : TTableGridModel::DisplayText(value).replace(QLatin1Char('\t'), QLatin1Char(' ')));
            lines << cells.join(QLatin1Char('\t'));
        }
    });
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    SetMessage(rows.size() == 1 ? tr("1 Zeile kopiert.") : tr("%1 Zeilen kopiert.").arg(rows.size()));
}

// The search starts at the row after the current one, or at row 0 when no cell is current.
// Example: current row 9 searches from row 10.
void TAccessBrowserView::FindNext()
{
    const QString text = FFind->text();
    if (text.isEmpty() || !FModel->Window() || FBusy)
        return;
    FPages->setCurrentIndex(0);
    const qint64 from = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() + 1 : 0;
    qint64 found = -1;
    // The progress callback is cleared on both the normal path and the exception path. The rethrow
    // lets RunBusy report the error or the cancel.
    if (!RunBusy([&] {
            FModel->Window()->OnProgress = [this] { return Pump(); };
            try {
                found = FModel->Window()->Find(text, from);
            } catch (...) {
                FModel->Window()->OnProgress = {};
                throw;
            }
            FModel->Window()->OnProgress = {};
        }))
        return;
    if (found < 0) {
        SetMessage(tr("„%1“ nicht gefunden.").arg(text), true);
        return;
    }
    // The match keeps the current column, or column 0. The message counts rows from 1.
    const QModelIndex index = FModel->index(int(found), std::max(0, FGrid->currentIndex().column()));
    FGrid->setCurrentIndex(index);
    FGrid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    SetMessage(tr("„%1“ in Zeile %2.").arg(text, QLocale().toString(found + 1)));
}

// The folder of the open database, used as the default folder for exports.
QString TAccessBrowserView::DatabaseFolder() const { return QFileInfo(FFileName).absolutePath(); }

// The default file name is the table name, or "Abfrage" on the SQL page, with a suffix matching
// the menu choice. An empty file name means the dialog was cancelled.
void TAccessBrowserView::ExportAsked(bool ABom, bool ASQLite)
{
    TTableGridModel* model = CurrentModel();
    if (!model->Window() || !SaveFileChooser)
        return;
    const QString base = FPages->currentIndex() == 2 ? tr("Abfrage") : FTable;
    const QString file = SaveFileChooser(
        this, ASQLite ? tr("In SQLite-Datei exportieren") : tr("Als CSV exportieren"),
        QDir(DatabaseFolder()).filePath(base + (ASQLite ? QStringLiteral(".sqlite") : QStringLiteral(".csv"))),
        ASQLite ? tr("SQLite-Datenbank (*.sqlite *.sqlite3 *.db)") : tr("CSV-Datei (*.csv)"));
    if (file.isEmpty())
        return;
    ExportTo(file, ABom);
}

void TAccessBrowserView::ExportTo(const QString& AFileName, bool ABom)
{
    TTableGridModel* model = CurrentModel();
    if (!model->Window() || FBusy)
        return;
    // The format follows the suffix of the chosen name, not the menu entry: a name ending in
    // .sqlite, .sqlite3 or .db is written as SQLite, anything else as CSV.
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    const bool sqlite = suffix == QLatin1String("sqlite") || suffix == QLatin1String("sqlite3") ||
                        suffix == QLatin1String("db");
    qint64 rows = 0;
    const bool done = RunBusy([&] {
        TRowWindow* window = model->Window();
        window->OnProgress = [this] { return Pump(); };
        try {
            if (sqlite) {
                QStringList types;
                // Column types are passed only for the data grid, taken from FColumns; the result
                // grid passes an empty list.
                if (model == FModel)
                    for (const TBrowserColumn& column : FColumns)
                        types << column.Type;
                const QString table = model == FModel ? FTable : QStringLiteral("Abfrage");
                rows = ExportSQLite(*window, AFileName, table, types);
            } else {
                // The CSV export uses semicolons, with a BOM only when ABom is set.
                rows = ExportCSV(*window, AFileName, QLatin1Char(';'), ABom);
            }
        } catch (...) {
            window->OnProgress = {};
            throw;
        }
        window->OnProgress = {};
    });
    if (done)
        SetMessage(tr("%1 Zeilen nach %2 exportiert.").arg(QLocale().toString(rows), AFileName));
}

QString TAccessBrowserView::Message() const { return FMessage->text(); }

// An error sets red text; any other message clears the style.
void TAccessBrowserView::SetMessage(const QString& AText, bool AError)
{
    FMessage->setText(AText);
    FMessage->setStyleSheet(AError ? QStringLiteral("color: #b00020;") : QString());
}

// Events are processed at most once per FPumpInterval, so frequent progress calls cost little. The
// returned cancel flag is what the callers of OnProgress see, and processing events is what lets a
// click on the cancel button arrive at all.
bool TAccessBrowserView::Pump()
{
    if (FPumpTimer.elapsed() >= FPumpInterval) {
        FPumpTimer.restart();
        QApplication::processEvents();
    }
    return FCancelRequested;
}

// Runs one action at a time: while busy it returns false at once without running AAction. The
// cancel flag is reset for each action.
bool TAccessBrowserView::RunBusy(const std::function<void()>& AAction)
{
    if (FBusy)
        return false;
    FBusy = true;
    FCancelRequested = false;
    FCancel->setEnabled(true);
    FPumpTimer.restart();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool ok = true;
    try {
        AAction();
    } catch (const EStatementCancelled&) {
        ok = false;
        SetMessage(tr("Abgebrochen."), true);
    } catch (const Exception& e) {
        ok = false;
        SetMessage(e.Message(), true);
    }
    QApplication::restoreOverrideCursor();
    FCancel->setEnabled(false);
    FBusy = false;
    // True only when the action finished without throwing.
    return ok;
}
