// The main window as the user first sees it: layout, captions, status bar,
// tab order, the open button with its file chooser and connection strings,
// the progress handlers and the cancel button; and the application object
// that shows errors leaving a handler.
#include "app/MessageDialogs.h"
#include "app/QtListView.h"
#include "app/SchichtwartApplication.h"
#include "app/Schichtwart_Form.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "ModalDriver.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Expected connection templates; %1 takes the path as ConnectStrForFile writes it, quoted where
// needed.
const QString JetProvider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False");
const QString AceProvider = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1");

// Converts to std::string so gtest prints readable text when a comparison fails.
std::string S(const QString& AText) { return AText.toStdString(); }

// A fresh window per test; its chooser answers from a list and records the filters.
class SchichtwartForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set to true before construction, so StartState can prove that creating the window resets
        // it.
        GlobalCancel = true;  // FormCreate must clear it
        Form = std::make_unique<TFrm_QuarexSchichtwart>();
        // Each call records its filter and hands out the next queued answer. An empty queue yields
        // an empty string, the same as a cancelled dialog.
        Form->FileChooser = [this](QWidget*, const QString& AFilter) {
            Filters << AFilter;
            return Answers.isEmpty() ? QString() : Answers.takeFirst();
        };
    }
    void TearDown() override
    {
        // Several tests install hooks that capture locals by reference. Removing the hook keeps a
        // later dialog from reaching a dead lambda.
        SetMessageDialogHook(nullptr);
        Form.reset();
        // Leaves the flag false for the next test, whatever this one did.
        GlobalCancel = false;
    }
    // Returns null without failing; the geometry loop checks null itself with ASSERT.
    QWidget* Control(const char* AName) const { return Form->findChild<QWidget*>(QString::fromLatin1(AName)); }
    // A control of the window by its name; fails the test when it is missing.
    template <typename T>
    T* Ctl(const char* AName) const
    {
        T* w = Form->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(w, nullptr) << "no control " << AName;
        return w;
    }

    std::unique_ptr<TFrm_QuarexSchichtwart> Form;
    QStringList Answers;  // what the chooser returns, one per call ("" = cancelled)
    QStringList Filters;  // the filters the chooser was given
};

// Clicks 5 pixels inside the widget's top-left corner, through the helper's real mouse events.
void Click(QWidget* AWidget) { apptest::ClickAt(AWidget, QPoint(5, 5)); }

}  // namespace

TEST_F(SchichtwartForm, StartState)
{
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart");
    EXPECT_EQ(S(Form->StatusPanelText(0)), "");
    EXPECT_EQ(S(Form->StatusPanelText(1)), "");
    // The third status panel holds the version from the start.
    EXPECT_EQ(S(Form->StatusPanelText(2)), "1.0");
    EXPECT_EQ(S(Ctl<QLabel>("Lab_Loctables")->text()), "");
    EXPECT_EQ(S(Ctl<QLabel>("Lab_LocFields")->text()), "");
    EXPECT_EQ(S(Ctl<QLineEdit>("edt_Connection")->text()), "");
    EXPECT_TRUE(Ctl<QLineEdit>("edt_Connection")->isReadOnly());
    EXPECT_EQ(S(Ctl<QPlainTextEdit>("Mem_CheckReport")->toPlainText()), "");
    EXPECT_TRUE(Ctl<QPlainTextEdit>("Mem_CheckReport")->isReadOnly());
    EXPECT_EQ(Ctl<QPlainTextEdit>("Mem_CheckReport")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(Ctl<QPushButton>("Btn_Schichtwart")->isEnabled());
    // isHidden reports an explicit hide before the window is ever shown.
    EXPECT_TRUE(Ctl<QProgressBar>("PgB_DBProgress")->isHidden());
    EXPECT_TRUE(Ctl<QPushButton>("Btn_Cancel")->isHidden());
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 0);
    EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), 0);
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 0);
    // The constructor cleared the flag that SetUp set to true.
    EXPECT_FALSE(GlobalCancel);
    EXPECT_FALSE(Form->GetPerLoctype());
    EXPECT_EQ(Form->GetKorrektur(), 0);
    EXPECT_EQ(S(Form->GetConnectStr()), "");

    // Shown, the hidden controls stay hidden.
    Form->show();
    // show() on the window must not reveal controls that were explicitly hidden.
    EXPECT_FALSE(Ctl<QProgressBar>("PgB_DBProgress")->isVisible());
    EXPECT_FALSE(Ctl<QPushButton>("Btn_Cancel")->isVisible());
    EXPECT_TRUE(Ctl<QPushButton>("Btn_DBOpen")->isVisible());
}

TEST_F(SchichtwartForm, ClientAreaAndStatusBar)
{
    Form->show();
    // 664 is the 645-pixel client area plus the 19-pixel status bar.
    EXPECT_EQ(Form->size(), QSize(457, 664));
    EXPECT_EQ(Ctl<QWidget>("ClientArea")->geometry(), QRect(0, 0, 457, 645));
    EXPECT_EQ(Ctl<QStatusBar>("SB_Status")->height(), 19);
    const int widths[] = {100, 200, 40};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Form->StatusPanel(i), nullptr) << i;
        EXPECT_EQ(Form->StatusPanel(i)->width(), widths[i]) << "panel " << i;
        EXPECT_EQ(Form->StatusPanel(i)->parentWidget(), Ctl<QStatusBar>("SB_Status")) << "panel " << i;
    }
    // Only the version panel is right-aligned.
    EXPECT_TRUE(Form->StatusPanel(2)->alignment() & Qt::AlignRight);
    EXPECT_FALSE(Form->StatusPanel(0)->alignment() & Qt::AlignRight);
}

TEST_F(SchichtwartForm, ControlPlacesAndSizes)
{
    struct TCase {
        const char* Name;
        QRect Geometry;
    };
    // Rectangles are relative to each control's parent; the radio buttons' rectangles are relative
    // to the group box that is checked as their parent below.
    const TCase cases[] = {
        {"Btn_DBOpen", {8, 5, 437, 25}},         {"edt_Connection", {8, 35, 437, 21}},
        {"LVw_ObjTypes", {8, 66, 437, 100}},     {"LVw_ObjTables", {8, 203, 437, 150}},
        {"PgB_DBProgress", {176, 366, 101, 17}}, {"Btn_Cancel", {294, 366, 17, 17}},
        {"LVw_ObjFields", {8, 395, 437, 150}},   {"Mem_CheckReport", {8, 551, 437, 58}},
        {"Btn_Schichtwart", {8, 615, 437, 25}},  {"gbExportSeperator", {1254, 6, 185, 55}},
        {"rbTabulator", {12, 16, 113, 17}},      {"rbSemicolon", {12, 34, 113, 17}},
    };
    for (const TCase& c : cases) {
        QWidget* w = Control(c.Name);
        ASSERT_NE(w, nullptr) << c.Name;
        EXPECT_EQ(w->geometry(), c.Geometry) << c.Name;
    }
    EXPECT_EQ(Ctl<QLabel>("Lab_Loctables")->pos(), QPoint(8, 184));
    EXPECT_EQ(Ctl<QLabel>("Lab_LocFields")->pos(), QPoint(8, 376));
    EXPECT_EQ(Ctl<QRadioButton>("rbTabulator")->parentWidget(), Ctl<QGroupBox>("gbExportSeperator"));
    EXPECT_EQ(Ctl<QRadioButton>("rbSemicolon")->parentWidget(), Ctl<QGroupBox>("gbExportSeperator"));
}

TEST_F(SchichtwartForm, CaptionsHintAndDesignState)
{
    EXPECT_EQ(S(Ctl<QPushButton>("Btn_DBOpen")->text()), "Quarex-Access-Datenbank öffnen");
    EXPECT_EQ(S(Ctl<QPushButton>("Btn_Cancel")->text()), "X");
    EXPECT_EQ(S(Ctl<QPushButton>("Btn_Schichtwart")->text()), "Objektart SEP3 korrigieren");
    EXPECT_EQ(S(Ctl<QGroupBox>("gbExportSeperator")->title()), "Export Seperator");
    // The dynamic "Tag" property is read through QObject::property.
    EXPECT_EQ(Ctl<QGroupBox>("gbExportSeperator")->property("Tag").toInt(), 1);
    EXPECT_EQ(S(Ctl<QRadioButton>("rbTabulator")->text()), "Tabulator");
    EXPECT_TRUE(Ctl<QRadioButton>("rbTabulator")->isChecked());
    EXPECT_EQ(S(Ctl<QRadioButton>("rbSemicolon")->text()), "Semicolon");
    EXPECT_FALSE(Ctl<QRadioButton>("rbSemicolon")->isChecked());
    EXPECT_EQ(S(Ctl<TQtListView>("LVw_ObjFields")->toolTip()),
              "OPT: C = Code, PC = Code Pflicht, TXT = Langtext, EDT = Langtext editierbar, CSP = Code Sig. primär, "
              "CSS = Code Sig. sekundär, CST = Code Sig. tertiär");
    EXPECT_EQ(Ctl<QProgressBar>("PgB_DBProgress")->maximum(), 100);
}

TEST_F(SchichtwartForm, ListColumnsWidthsAndBehaviour)
{
    struct TCase {
        TQtListView* View;
        QStringList Captions;
        QList<int> Widths;
    };
    const TCase cases[] = {
        {&Form->LVw_ObjTypes(), {"Name", "Deskriptor", "Anz"}, {200, 90, 40}},
        {&Form->LVw_ObjTables(), {"Name", "Deskriptor", "Anz", "Typ"}, {200, 90, 60, 40}},
        {&Form->LVw_ObjFields(), {"Name", "Deskriptor", "Anz", "Typ", "WB", "OPT"}, {132, 78, 52, 43, 65, 38}},
    };
    for (const TCase& c : cases) {
        const std::string name = S(c.View->objectName());
        ASSERT_EQ(c.View->ColumnCount(), c.Captions.size()) << name;
        for (int i = 0; i < c.Captions.size(); ++i) {
            EXPECT_EQ(c.View->ColumnCaption(i), c.Captions[i]) << name << " column " << i;
            EXPECT_EQ(c.View->ColumnWidth(i), c.Widths[i]) << name << " column " << i;
            EXPECT_EQ(c.View->ColumnTag(i), 0) << name << " column " << i;
        }
        // Types and tables drive the lists below them: one row; fields may be several (to copy).
        EXPECT_EQ(c.View->selectionMode(), c.View == &Form->LVw_ObjFields() ? QAbstractItemView::ExtendedSelection
                                                                             : QAbstractItemView::SingleSelection)
            << name;
        EXPECT_EQ(c.View->selectionBehavior(), QAbstractItemView::SelectRows) << name;
        EXPECT_EQ(c.View->editTriggers(), QAbstractItemView::NoEditTriggers) << name;
        EXPECT_FALSE(c.View->rootIsDecorated()) << name;
        // Clickable sections are what the sort arrow test clicks.
        EXPECT_TRUE(c.View->header()->sectionsClickable()) << name;
        const QPalette pal = c.View->palette();
        // The inactive highlight equals the active one, so a list keeps its selection coloured
        // after focus moves to another list.
        EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight))
            << name << ": selection visible without focus";
    }
}

TEST_F(SchichtwartForm, TabOrder)
{
    const QStringList expected = {"LVw_ObjTypes",   "LVw_ObjFields",     "Btn_DBOpen",    "PgB_DBProgress",
                                  "Btn_Cancel",     "edt_Connection",    "gbExportSeperator", "LVw_ObjTables",
                                  "Btn_Schichtwart", "Mem_CheckReport"};
    QStringList chain;
    // Walks the focus chain once round, from the window back to it. Only the named controls are
    // kept, each at its first occurrence, so inner widgets such as viewports do not disturb the
    // order.
    for (QWidget* w = Form->nextInFocusChain(); w && w != Form.get(); w = w->nextInFocusChain())
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    EXPECT_EQ(S(chain.join(QLatin1Char(' '))), S(expected.join(QLatin1Char(' '))));
}

TEST_F(SchichtwartForm, FontIsTahomaOrTheSansFontAtElevenPixels)
{
    EXPECT_EQ(Form->font().pixelSize(), 11);
    EXPECT_EQ(Ctl<QPushButton>("Btn_DBOpen")->font().pixelSize(), 11);
    // Tahoma when installed, otherwise the system's general font; the 11-pixel size holds either
    // way.
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                                 ? QStringLiteral("Tahoma")
                                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(S(Form->font().family()), S(expected));
}

TEST_F(SchichtwartForm, ConnectionStringPerExtension)
{
    struct TCase {
        const char* File;
        QString Expected;
    };
    // The extension decides the provider, in any letter case. A path containing ';' is wrapped in
    // quotes, with inner quotes doubled. Any other ending, or ".mdb" only in a directory name,
    // gives an empty string.
    const TCase cases[] = {
        {"/daten/geo/demo.mdb", JetProvider.arg("/daten/geo/demo.mdb")},
        {"/daten/geo/demo.accdb", AceProvider.arg("/daten/geo/demo.accdb")},
        {"/daten/geo v2/Bohrungen.2024.mdb", JetProvider.arg("/daten/geo v2/Bohrungen.2024.mdb")},
        {"/daten/geo/DEMO.MDB", JetProvider.arg("/daten/geo/DEMO.MDB")},
        {"/daten/geo/demo.Mdb", JetProvider.arg("/daten/geo/demo.Mdb")},
        {"/daten/geo/demo.ACCDB", AceProvider.arg("/daten/geo/demo.ACCDB")},
        {"/daten/geo;alt/demo.mdb", JetProvider.arg("\"/daten/geo;alt/demo.mdb\"")},
        {"/daten/\"geo\";alt/demo.accdb", AceProvider.arg("\"/daten/\"\"geo\"\";alt/demo.accdb\"")},
        {"/daten/geo/demo.mdb.bak", ""},
        {"/daten/geo/demo.sqlite", ""},
        {"/daten/geo.mdb/demo", ""},
        {"/daten/geo/mdb", ""},
    };
    for (const TCase& c : cases) {
        const QString file = QString::fromUtf8(c.File);
        // The free function and the window must agree for every case.
        EXPECT_EQ(S(ConnectStrForFile(file)), S(c.Expected)) << c.File;
        Answers = {file};
        // None of these files exist and the handler is called directly, so the open's exception
        // reaches the test. The connect string is nevertheless already stored.
        EXPECT_ANY_THROW(Form->Btn_DBOpenClick()) << "no such file: " << c.File;
        EXPECT_EQ(S(Form->GetConnectStr()), S(c.Expected)) << c.File;
        EXPECT_EQ(S(Ctl<QLineEdit>("edt_Connection")->text()), "") << "the failed open leaves no path: " << c.File;
    }
    ASSERT_FALSE(Filters.isEmpty());
    // The window passes the filter already converted to Qt's form.
    EXPECT_EQ(S(Filters.first()), "Access-Datenbank (*.mdb,*.accdb) (*.mdb *.accdb *.MDB *.ACCDB)");
}

TEST_F(SchichtwartForm, OpenButtonClickAsksTheChooser)
{
    QList<TMessageDialogRequest> shown;
    // Clicked through the event loop, the open's error is caught and shown, so the hook sees
    // exactly one dialog.
    SetMessageDialogHook([&](const TMessageDialogRequest& r, QDialog&) -> std::optional<quint16> {
        shown << r;
        return mrOk;
    });
    Answers = {"/daten/a.accdb"};
    Form->show();
    Click(Ctl<QPushButton>("Btn_DBOpen"));
    EXPECT_EQ(Filters.size(), 1);
    EXPECT_EQ(shown.size(), 1) << "the missing file is reported";
    // Even though the file is missing, the stored connect string is the ACE one for the chosen
    // path.
    EXPECT_EQ(S(Form->GetConnectStr()), S(AceProvider.arg("/daten/a.accdb")));
}

TEST_F(SchichtwartForm, ClickOnExportGroupBoxOpensLikeTheOpenButton)
{
    SetMessageDialogHook([](const TMessageDialogRequest&, QDialog&) -> std::optional<quint16> { return mrOk; });
    Answers = {"/daten/b.mdb"};
    Form->show();
    // A click on the group box runs the open handler, which shows up as one chooser call.
    Click(Ctl<QGroupBox>("gbExportSeperator"));
    EXPECT_EQ(Filters.size(), 1);
    EXPECT_EQ(S(Form->GetConnectStr()), S(JetProvider.arg("/daten/b.mdb")));
}

TEST_F(SchichtwartForm, CancellingTheChooserChangesNothing)
{
    Answers = {"/daten/erste.mdb"};
    // The first open fails but leaves a connect string. The rows are then added by hand to have
    // something to lose.
    EXPECT_ANY_THROW(Form->Btn_DBOpenClick());
    Form->LVw_ObjTypes().AddRow("Bohrungen", {"ABDBSEP3", "12"});
    Form->LVw_ObjTables().AddRow("Stammdaten", {"S3SNDREG", "40", "1"});
    Form->LVw_ObjFields().AddRow("Bericht", {"MBERICHT", "3", "M|0", "", "0"});
    const QString connect = Form->GetConnectStr();
    const QString shown = Ctl<QLineEdit>("edt_Connection")->text();

    Answers = {""};
    // The chooser was asked, which the second filter shows, but its empty answer changes neither
    // the connection nor the lists.
    Form->Btn_DBOpenClick();
    EXPECT_EQ(Filters.size(), 2);
    EXPECT_EQ(Form->GetConnectStr(), connect);
    EXPECT_EQ(S(Ctl<QLineEdit>("edt_Connection")->text()), S(shown));
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 1);
    EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), 1);
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 1);
}

TEST_F(SchichtwartForm, CancelButtonOnlySetsTheFlag)
{
    ASSERT_FALSE(GlobalCancel);
    // click() works on the hidden button; it only sets the flag, without showing the button or
    // writing the status.
    Ctl<QPushButton>("Btn_Cancel")->click();
    EXPECT_TRUE(GlobalCancel);
    EXPECT_TRUE(Ctl<QPushButton>("Btn_Cancel")->isHidden());
    EXPECT_EQ(S(Form->StatusPanelText(0)), "");
}

TEST_F(SchichtwartForm, ProgressHandlers)
{
    TObject sender;
    bool cancel = false;
    // The handler copies the percentage to the bar.
    Form->DoDBProgress(&sender, 42, cancel);
    EXPECT_EQ(Ctl<QProgressBar>("PgB_DBProgress")->value(), 42);
    EXPECT_FALSE(cancel);

    cancel = true;
    Form->DoDBProgress(&sender, 50, cancel);
    // The flag comes back unchanged in both directions.
    EXPECT_TRUE(cancel) << "the handler neither reads nor writes the flag";

    cancel = false;
    // The two messages go to panels 0 and 1; panel 2 keeps the version.
    Form->DoDBProgress2Messages(&sender, 73, "Tabelle S3SNDREG", "Feld MBERICHT", cancel);
    EXPECT_EQ(Ctl<QProgressBar>("PgB_DBProgress")->value(), 73);
    EXPECT_EQ(S(Form->StatusPanelText(0)), "Tabelle S3SNDREG");
    EXPECT_EQ(S(Form->StatusPanelText(1)), "Feld MBERICHT");
    EXPECT_EQ(S(Form->StatusPanelText(2)), "1.0");
    EXPECT_FALSE(cancel);

    // With the qxa_MesFieldCount kind, neither the bar nor the first panel changes.
    Form->DoQuarexDBProgress(&sender, 10, qxa_MesFieldCount, "a", "b", cancel);
    EXPECT_EQ(Ctl<QProgressBar>("PgB_DBProgress")->value(), 73);
    EXPECT_EQ(S(Form->StatusPanelText(0)), "Tabelle S3SNDREG");
    EXPECT_FALSE(cancel);
}

TEST_F(SchichtwartForm, ErrorLeavingAHandlerIsShownAndTheWindowStays)
{
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        const char* Shown;
    };
    // Both the program's Exception and a std::exception must reach the same error dialog, carrying
    // their message text.
    const TCase cases[] = {
        {"Exception", [] { throw Exception(QStringLiteral("Datei nicht lesbar: demo.mdb")); },
         "Datei nicht lesbar: demo.mdb"},
        {"std::exception", [] { throw std::runtime_error("Speicher voll"); }, "Speicher voll"},
    };
    for (const TCase& c : cases) {
        QList<TMessageDialogRequest> shown;
        SetMessageDialogHook([&](const TMessageDialogRequest& r, QDialog&) -> std::optional<quint16> {
            shown << r;
            return mrOk;
        });
        // The chooser is replaced per case and captures c by reference, which is valid while the
        // loop body runs.
        Form->FileChooser = [&c](QWidget*, const QString&) -> QString {
            c.Throw();
            return QString();
        };
        Form->show();
        Click(Ctl<QPushButton>("Btn_DBOpen"));  // goes through the application's event delivery
        ASSERT_EQ(shown.size(), 1) << c.Name;
        EXPECT_EQ(S(shown[0].Text), c.Shown) << c.Name;
        EXPECT_EQ(shown[0].DlgType, mtError) << c.Name;
        // The error dialog offers only an OK button.
        EXPECT_EQ(shown[0].Buttons, MsgDlgBtn(mbOK)) << c.Name;
        EXPECT_TRUE(Form->isVisible()) << c.Name;
    }
}

TEST(SchichtwartFormUnits, QtFileFilter)
{
    struct TCase {
        const char* Filter;
        const char* Expected;
    };
    // Caption and pattern alternate between '|' marks. A pattern's ';' becomes a space, each
    // lowercase pattern gains an uppercase twin, and "*.*" stays single. Pairs are joined by ";;",
    // and an empty filter stays empty.
    const TCase cases[] = {
        {"Access-Datenbank (*.mdb,*.accdb)|*.mdb;*.accdb", "Access-Datenbank (*.mdb,*.accdb) (*.mdb *.accdb *.MDB *.ACCDB)"},
        {"Text|*.txt|Alle|*.*", "Text (*.txt *.TXT);;Alle (*.*)"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(S(QtFileFilter(QString::fromUtf8(c.Filter))), c.Expected) << c.Filter;
    EXPECT_EQ(S(DBOpenFilter), "Access-Datenbank (*.mdb,*.accdb)|*.mdb;*.accdb");
}

TEST(SchichtwartFormUnits, ExtractFileExt)
{
    struct TCase {
        const char* File;
        const char* Expected;
    };
    // The extension runs from the last dot of the last path component and keeps the dot. A dot
    // only in a directory gives "", a trailing dot gives ".", and a name that starts with its dot
    // still counts.
    const TCase cases[] = {
        {"/a/b.mdb", ".mdb"}, {"/a/b.c.accdb", ".accdb"}, {"/a.b/c", ""}, {"c", ""},
        {"/a/b.", "."},       {"/a/.mdb", ".mdb"},        {"b.MDB", ".MDB"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(S(ExtractFileExt(QString::fromUtf8(c.File))), c.Expected) << c.File;
}

TEST(SchichtwartApp, VisualStyleIsCarriedAsAResource)
{
    auto* app = qobject_cast<TSchichtwartApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString before = app->styleSheet();
    // The style sheet is loaded from a resource; the previous sheet is put back afterwards so
    // later tests keep their look.
    ASSERT_TRUE(app->ApplyVisualStyle());
    EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("QPushButton")));
    app->setStyleSheet(before);
}
