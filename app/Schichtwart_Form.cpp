#include "app/Schichtwart_Form.h"

#include "analyser/Obj_DBAnalyser.h"
#include "analyser/SEP3Korrektur.h"
#include "app/MessageDialogs.h"
#include "app/Obj_QXObjekttypLV.h"
#include "app/Obj_QXTabellenFeldLV.h"
#include "app/Obj_QXTabellenStrukturLV.h"
#include "app/QtListView.h"
#include "generaldb/ADOConnection.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "ui_Schichtwart_Form.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>

const QString DBOpenFilter = QStringLiteral("Access-Datenbank (*.mdb,*.accdb)|*.mdb;*.accdb");

namespace {

// Status bar panels: widths and the texts they carry in the form file.
constexpr int PanelWidths[3] = {100, 200, 40};
const char* const PanelDesignTexts[3] = {"", "Bereit", "Version 1.0     "};

QString ChooseWithOpenDialog(QWidget* AParent, const QString& AFilter)
{
    QFileDialog dialog(AParent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(AFilter.split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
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

}  // namespace

QString QtFileFilter(const QString& AFilter)
{
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString ExtractFileExt(const QString& AFileName)
{
    const int pos = AFileName.lastIndexOf(QRegularExpression(QStringLiteral("[./]")));
    if (pos < 0 || AFileName[pos] != QLatin1Char('.'))
        return QString();
    return AFileName.mid(pos);
}

QString ConnectStrForFile(const QString& AFileName)
{
    const QString ext = ExtractFileExt(AFileName).toLower();
    const QString source = TADOConnectionString::QuoteValue(AFileName);
    if (ext == QStringLiteral(".mdb"))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
            .arg(source);
    if (ext == QStringLiteral(".accdb"))
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1").arg(source);
    return QString();
}

TFrm_QuarexSchichtwart::TFrm_QuarexSchichtwart(QWidget* AParent)
    : QMainWindow(AParent), FileChooser(ChooseWithOpenDialog), FUi(new Ui::TFrm_QuarexSchichtwart)
{
    FUi->setupUi(this);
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
    DBAnalyser->QuarexDB->DBClose();
    delete DBAnalyser;
    DBAnalyser = nullptr;
}

TQuarexDB* TFrm_QuarexSchichtwart::QuarexDB() const { return DBAnalyser->QuarexDB; }

bool TFrm_QuarexSchichtwart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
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
    const QString fileName = FileChooser ? FileChooser(this, QtFileFilter(DBOpenFilter)) : QString();
    if (fileName.isEmpty())
        return;
    OpenConnection(ConnectStrForFile(fileName), fileName);
}

void TFrm_QuarexSchichtwart::OpenConnection(const QString& AConnectStr, const QString& AShownPath)
{
    if (FReading)
        return;
    ConnectStr = AConnectStr;
    FUi->edt_Connection->setText(AShownPath);
    // The check belongs to the database it ran on: a new database starts without one.
    ResetCheck();
    OpenDatabase();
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
    FUi->LVw_ObjTypes->Clear();
    FUi->LVw_ObjTables->Clear();
    FUi->LVw_ObjFields->Clear();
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
    FUi->LVw_ObjFields->Clear();
    FFeldCounts.clear();
    FFeldCountsTable.clear();

    QProgressBar* bar = FUi->PgB_DBProgress;
    const QRect list = FUi->LVw_ObjFields->geometry();
    bar->move(list.left(), list.top() + list.height() + 4);
    FUi->Btn_Cancel->move(bar->x() + bar->width() + 5, bar->y());
    bar->setMaximum(100);
    bar->show();
    FUi->Btn_Cancel->show();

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
    if (FReading)
        return;
    SEP3Correct(QuarexDB(), Korrektur, [this](const QString& ANewName) {
        if (FUi->LVw_ObjTypes->HasSelection())
            FUi->LVw_ObjTypes->SetItemCaption(FUi->LVw_ObjTypes->SelectedIndex(), ANewName);
    });
    CheckSEP3(LocType);
    ShowMessageOK(SEP3DoneMessage, SEP3DoneTitle, mtInformation);
}

void TFrm_QuarexSchichtwart::Btn_CancelClick()
{
    GlobalCancel = true;
}

void TFrm_QuarexSchichtwart::LVw_ObjTypesSelectItem(TObject* Sender, int AItem, bool ASelected)
{
    // One read at a time: the reader's current lists serve only one.
    if (FReading)
        return;
    TReadingGuard reading(FReading);
    TBusyGuard busy(FUi->LVw_ObjTables);
    FUi->LVw_ObjFields->Clear();
    LoadObjTables();
}

void TFrm_QuarexSchichtwart::LVw_ObjTablesSelectItem(TObject* Sender, int AItem, bool ASelected)
{
    if (FReading)
        return;
    TReadingGuard reading(FReading);
    TBusyGuard busy(FUi->LVw_ObjFields);
    if (AItem >= 0 && AItem < FUi->LVw_ObjTables->ItemCount())
        FUi->LVw_ObjTables->topLevelItem(AItem)->setSelected(ASelected);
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

    TQtListView* tables = FUi->LVw_ObjTables;
    if (!tables->HasSelection())
        return;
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
