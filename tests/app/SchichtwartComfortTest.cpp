// What a user of a desktop database tool expects of the window: files opened
// from the command line, a drop, Ctrl+O and the recent files, the title
// naming the file, a window that grows, Qt's dialogs in German, rows copied
// and lists exported, the sort arrow and the "Über Schichtwart" box.
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "app/SchichtwartApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace {

using namespace apptest;

// Each test starts from the browser fixture's window, with an empty recent-files list, shown on
// screen and exposed before it runs.
class SchichtwartComfort : public SchichtwartBrowser {
protected:
    // The base SetUp builds the window and installs the chooser and message hooks first. Only then
    // is the window shown, because key clicks, drops and viewport clicks need a mapped window.
    void SetUp() override
    {
        SchichtwartBrowser::SetUp();
        // Clears the stored list so entries from earlier runs or tests cannot show up in
        // RecentFiles().
        QSettings().remove(QStringLiteral("RecentFiles"));
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // A writable copy of a shared Access file in the temp folder.
    QString AccessCopy(const char* AName)
    {
        // The copy is renamed to AName because the title and the recent list show that file name.
        // Owner write is then added, whatever mode the copy came with, so the window can open it
        // for writing.
        const auto copy = Temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
        const auto target = Temp.path() / AName;
        std::filesystem::rename(copy, target);
        std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        return Q(target);
    }
    // Returns an empty string when the file cannot be opened. Split on "\n", that gives a
    // one-element list, so a missing export fails the size check instead of crashing.
    static QString ReadFile(const QString& APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(SchichtwartComfort, OpenedFilesNameTheTitleAndHeadTheRecentFiles)
{
    // Before any open, the title is the plain program name.
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart");
    const QString first = AccessCopy("erste.mdb");
    const QString second = AccessCopy("zweite.mdb");
    Form->OpenFile(first);
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart – erste.mdb");
    // The shared Access demo file holds four object types.
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 4);

    // Ctrl+O asks for the file as the open button does.
    Chosen = second;
    // Ctrl+O runs the same chooser as the open button, which the ChooserCalls counter shows.
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ChooserCalls, 1);
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart – zweite.mdb");
    // The most recently opened file heads the list.
    EXPECT_EQ(Form->RecentFiles(), (QStringList{second, first}));
    Form->OpenFile(first);
    // Reopening "erste" moves it to the front instead of adding a second entry.
    EXPECT_EQ(Form->RecentFiles(), (QStringList{first, second})) << "no file twice, newest first";
    // Once the file is deleted from disk, RecentFiles() leaves it out at the next read, with no
    // other call needed.
    QFile::remove(second);
    EXPECT_EQ(Form->RecentFiles(), QStringList{first}) << "a file that is gone is left out";

    // A failed open leaves the plain title.
    Chosen = Q(Temp.path() / "fehlt.mdb");
    // The chosen path does not exist. The open fails, the title falls back to the plain name, and
    // the error is the only dialog shown in this test.
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart");
    EXPECT_EQ(Shown.size(), 1);
}

TEST_F(SchichtwartComfort, ADroppedFileOpens)
{
    const QString file = AccessCopy("gezogen.mdb");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag enter must be accepted, or a real drag would never be followed by a drop. sendEvent
    // delivers the drop regardless, so this check is what proves the window takes file URLs.
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    EXPECT_EQ(S(Form->windowTitle()), "Schichtwart – gezogen.mdb");
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 4);
}

TEST_F(SchichtwartComfort, TheWindowGrowsAndShrinks)
{
    // Finds a control by object name and returns its geometry relative to the client area.
    auto geometry = [this](const char* AName) { return Form->findChild<QWidget*>(AName)->geometry(); };
    Form->resize(1000, 900);
    QApplication::processEvents();
    // Read after processEvents so the resize has been laid out.
    const int clientHeight = Form->findChild<QWidget*>("ClientArea")->height();
    // Full-width controls keep 20 pixels in all. At the design width 457 they are 437 wide at x 8,
    // so 12 pixels remain on the right.
    for (const char* name : {"Btn_DBOpen", "edt_Connection", "LVw_ObjTypes", "LVw_ObjTables", "LVw_ObjFields",
                             "Mem_CheckReport", "Btn_Schichtwart"})
        EXPECT_EQ(geometry(name).width(), Form->findChild<QWidget*>("ClientArea")->width() - 20) << name;
    EXPECT_GT(geometry("LVw_ObjTypes").height(), 100);
    EXPECT_GT(geometry("LVw_ObjTables").height(), 150);
    EXPECT_GT(geometry("LVw_ObjFields").height(), 150);
    // At the design size the client is 645 high and the button spans 615 to 639 (615+25-1), which
    // is 645-6.
    EXPECT_EQ(geometry("Btn_Schichtwart").bottom(), clientHeight - 6) << "the button keeps its distance to the bottom";
    // At the design size the label sits at 376 and the fields list at 395: 395-19.
    EXPECT_EQ(geometry("Lab_LocFields").top(), geometry("LVw_ObjFields").top() - 19);
    // The fields list ends at 544 (395+150-1), so the report starts at 551.
    EXPECT_EQ(geometry("Mem_CheckReport").top(), geometry("LVw_ObjFields").bottom() + 7);

    // Far too small a request is clamped by the window's minimum size, and the lists keep usable
    // heights.
    Form->resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(Form->width(), 380);
    EXPECT_GE(Form->height(), 540);
    EXPECT_GE(geometry("LVw_ObjTypes").height(), 70);
    EXPECT_GE(geometry("LVw_ObjFields").height(), 100);

    // Back at the form's size every control is where the form file puts it.
    Form->resize(457, 664);
    QApplication::processEvents();
    EXPECT_EQ(geometry("LVw_ObjFields"), QRect(8, 395, 437, 150));
    EXPECT_EQ(geometry("Btn_Schichtwart"), QRect(8, 615, 437, 25));
}

TEST_F(SchichtwartComfort, QtDialogsSpeakGerman)
{
    auto* app = qobject_cast<TSchichtwartApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Returns false when Qt's German catalogues cannot be loaded; the ASSERT then stops the test
    // with the package hint.
    ASSERT_TRUE(app->InstallGermanTranslations()) << "Qt's German translations (qt6-translations-l10n) are missing";
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    // The '&' mnemonic markers are stripped because a translation may place an accelerator
    // anywhere in the word.
    EXPECT_EQ(S(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'))), "Abbrechen");
    EXPECT_EQ(S(box.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&'))), "Öffnen");
}

TEST_F(SchichtwartComfort, SelectedRowsCopyAndListsExport)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    TQtListView& types = Form->LVw_ObjTypes();
    TQtListView& fields = Form->LVw_ObjFields();
    // The fields list allows extended selection, so Ctrl-click adds row 3 to row 1 instead of
    // replacing it.
    ClickRow(fields, 1);
    ClickRow(fields, 3, Qt::ControlModifier);
    EXPECT_EQ(fields.selectedItems().size(), 2) << "several fields can be selected";
    // The clipboard is cleared first so text left from elsewhere cannot satisfy the checks.
    QApplication::clipboard()->clear();
    QTest::keyClick(&fields, Qt::Key_C, Qt::ControlModifier);
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header line plus the two selected rows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(S(lines[0]), "Name\tDeskriptor\tAnz\tTyp\tWB\tOPT");
    // Lines() puts the header first, so data row 1 is entry 2 and row 3 is entry 4.
    EXPECT_EQ(S(lines[1]), S(fields.Lines("\t")[2]));
    EXPECT_EQ(S(lines[2]), S(fields.Lines("\t")[4]));

    // The context menu's "Liste exportieren…": every row, CSV or tab-separated by the ending.
    QAction* exportAction = types.findChild<QAction*>("ExportAction");
    ASSERT_NE(exportAction, nullptr);
    EXPECT_EQ(S(exportAction->text()), "Liste exportieren…");
    EXPECT_TRUE(types.actions().contains(exportAction));
    // The caption mixes the CSV separator and quotes, to exercise quoting. It must come out as
    // "Bohrungen; ""alt""", wrapped in quotes with the inner quotes doubled.
    types.SetItemCaption(0, QStringLiteral("Bohrungen; \"alt\""));
    for (const char* name : {"typen.csv", "typen.tsv"}) {
        const QString file = Q(Temp.path() / name);
        // Replaces the save dialog, so each trigger writes straight to the given path.
        types.ExportFileChooser = [file](QWidget*) { return file; };
        exportAction->trigger();
        const QStringList out = ReadFile(file).split(QLatin1Char('\n'));
        // Example: with four types, the split yields 6 parts, namely the header, 4 rows and the
        // empty rest.
        ASSERT_EQ(out.size(), types.ItemCount() + 2) << name;  // header, rows, empty rest after the last "\n"
        // The file ending picks the separator: ";" for .csv, a tab otherwise.
        if (QString::fromLatin1(name).endsWith(QStringLiteral(".csv"))) {
            EXPECT_EQ(S(out[0]), "Name;Deskriptor;Anz");
            EXPECT_TRUE(out[1].startsWith(QStringLiteral("\"Bohrungen; \"\"alt\"\"\";"))) << S(out[1]);
        } else {
            EXPECT_EQ(S(out[0]), "Name\tDeskriptor\tAnz");
            EXPECT_EQ(S(out[2]), S(types.Lines("\t")[2]));
        }
    }
    // "Liste für Excel exportieren…": the same with a byte order mark first.
    QAction* exportBom = types.findChild<QAction*>("ExportBomAction");
    ASSERT_NE(exportBom, nullptr);
    EXPECT_TRUE(types.actions().contains(exportBom));
    // typen.csv is still on disk from the loop above, written from the same edited rows.
    const QString plain = Q(Temp.path() / "typen.csv");
    const QString withBom = Q(Temp.path() / "typen-excel.csv");
    types.ExportFileChooser = [withBom](QWidget*) { return withBom; };
    exportBom->trigger();
    QFile a(plain), b(withBom);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The Excel export must equal the plain CSV byte for byte, preceded only by the three UTF-8
    // byte order mark bytes.
    EXPECT_EQ(b.readAll(), QByteArray("\xEF\xBB\xBF") + a.readAll());
    EXPECT_TRUE(types.findChild<QAction*>("CopyAction") != nullptr);
}

TEST_F(SchichtwartComfort, SortColumnShowsItsArrow)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDDAT");
    TQtListView& fields = Form->LVw_ObjFields();
    QHeaderView* header = fields.header();
    // A freshly filled list shows the catalogue order, so no arrow is shown.
    EXPECT_FALSE(header->isSortIndicatorShown());
    const int anz = fields.ColumnIndexOf(QStringLiteral("Anz"));
    // Clicks 5 pixels inside the "Anz" section at half the header height, so the click lands on
    // that section and not on a neighbour or a divider.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(anz) + 5, header->height() / 2));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), anz);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same section flips the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(anz) + 5, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A fresh count shows the fields in catalogue order again: no arrow.
    ClickTable("S3SNDREG");
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(SchichtwartComfort, AboutBoxNamesVersionEngineAndLibraries)
{
    auto* about = Form->findChild<QToolButton*>("Btn_About");
    ASSERT_NE(about, nullptr);
    // The box goes through the message dialog hook, so Shown records it.
    QTest::mouseClick(about, Qt::LeftButton);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(S(Shown[0].Caption), "Über Schichtwart");
    // "Qt " and "SQLite " carry a trailing space, so each name must be followed by more text and
    // not merely occur inside a word.
    for (const char* part : {"Version 1.0", "Access-Engine", "Qt ", "LGPL", "SQLite ", "PostgreSQL"})
        EXPECT_TRUE(Shown[0].Text.contains(QString::fromUtf8(part))) << part;
    // F1 opens the same box a second time.
    QTest::keyClick(Form.get(), Qt::Key_F1);
    EXPECT_EQ(Shown.size(), 2);
}

}  // namespace
