// The table view, driven by real input: clicks on table rows, column headers,
// the edit switch and the view switch; typed filters, searches and SQL;
// Ctrl+Enter, Ctrl+C, Delete; scrolling a large table. On copies of the
// shared samples and fixtures.
#include "WindowFixture.h"

#include "app/AccessBrowserView.h"
#include "app/TableGridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace apptest;

// Builds on the SchichtwartBrowser fixture and uses its Form, Temp, Chosen and Shown. The helpers
// reach controls by object name and drive them with real mouse and key events.
class AccessBrowserView : public SchichtwartBrowser {
protected:
    // Opens a copy of a shared file through the open button; the window is shown.
    void OpenCopy(const std::string& AShared)
    {
        // The form is shown first, since the clicks go to its widgets. Chosen is set before the
        // open button is clicked, and tests later change Chosen between clicks to open other
        // files.
        Form->show();
        Chosen = Q(Temp.Copy(testsupport::SharedFile(AShared)));
        QTest::mouseClick(Ctl<QPushButton>("Btn_DBOpen"), Qt::LeftButton);
        QApplication::processEvents();
    }
    template <typename T>
    T* Ctl(const char* AName) const
    {
        // A missing control records a failure but still returns null. EXPECT_NE does not stop the
        // test.
        T* control = Form->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(control, nullptr) << AName;
        return control;
    }
    TAccessBrowserView& View() const { return Form->BrowserView(); }
    QTreeWidget* Tables() const { return Ctl<QTreeWidget>("LVw_BrowserTables"); }
    QTableView* Grid() const { return Ctl<QTableView>("Grd_Rows"); }
    QString Message() const { return View().Message(); }
    void ClickTableRow(const QString& AName)
    {
        QTreeWidget* list = Tables();
        // Exactly one entry in column 0 must match. The click lands at the centre of its rectangle
        // on the viewport, which takes the mouse input. The view must then show that table.
        const auto items = list->findItems(AName, Qt::MatchExactly, 0);
        ASSERT_EQ(items.size(), 1) << S(AName);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items[0]).center());
        QApplication::processEvents();
        ASSERT_EQ(S(View().CurrentTable()), S(AName));
    }
    void ClickHeader(QTableView* AGrid, int AColumn)
    {
        QHeaderView* header = AGrid->horizontalHeader();
        // The point is the middle of the section in viewport coordinates, which allows for
        // horizontal scrolling, at half the header's height.
        const QPoint at(header->sectionViewportPosition(AColumn) + header->sectionSize(AColumn) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    QString Cell(QTableView* AGrid, int ARow, int AColumn) const
    {
        // Cell reads through the model, not the painted grid, so rows outside the visible area can
        // be read too.
        return AGrid->model()->index(ARow, AColumn).data().toString();
    }
    QStringList ColumnTexts(QTableView* AGrid, int AColumn) const
    {
        QStringList texts;
        for (int r = 0; r < AGrid->model()->rowCount(); ++r)
            texts << Cell(AGrid, r, AColumn);
        return texts;
    }
    void ClickTab(const QString& ATitle)
    {
        auto* pages = Ctl<QTabWidget>("Tab_Browser");
        QTabBar* bar = pages->tabBar();
        // The tab is found by its title. If no tab has that title, a failure is recorded and
        // nothing is clicked.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == ATitle) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << S(ATitle);
    }
    // Types a statement into the query box and runs it with Ctrl+Enter.
    void RunSQL(const QString& AStatement)
    {
        ClickTab(QStringLiteral("SQL"));
        auto* box = Ctl<QPlainTextEdit>("Mem_SQL");
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, AStatement);
        // The view runs the statement on Ctrl+Return. A plain Return would only insert a line
        // break in the box.
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void DoubleClickCell(int ARow, int AColumn)
    {
        const QRect rect = Grid()->visualRect(Grid()->model()->index(ARow, AColumn));
        // The first click makes the cell current. The double click then opens an editor only when
        // editing is allowed.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QApplication::processEvents();
    }
};

TEST_F(AccessBrowserView, AFileWithoutTheQuarexCatalogueOpensInTheTableView)
{
    OpenCopy("jet-samples/indexTestV2000.mdb");
    // The file has no Quarex catalogue, yet no message box appears and the table view opens
    // directly. The switch offers the Quarex view.
    EXPECT_TRUE(Shown.isEmpty()) << S(Shown.value(0).Text);
    ASSERT_TRUE(Form->BrowserViewShown());
    ASSERT_EQ(Tables()->topLevelItemCount(), 3);
    EXPECT_EQ(S(Tables()->topLevelItem(1)->text(1)), "3");
    EXPECT_EQ(S(Ctl<QToolButton>("Btn_ViewSwitch")->text()), "Quarex");
    // Dialogs start beside the database; the progress's cancel button says what it does.
    EXPECT_EQ(S(Form->LVw_ObjFields().ExportFolder), S(QFileInfo(Chosen).absolutePath()));
    EXPECT_EQ(S(Ctl<QPushButton>("Btn_Cancel")->toolTip()), "Abbrechen");
    EXPECT_EQ(S(Ctl<QPushButton>("Btn_Cancel")->text()), "X");

    ClickTableRow(QStringLiteral("Table1"));
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    EXPECT_EQ(Grid()->model()->columnCount(), 5);
    EXPECT_EQ(S(Cell(Grid(), 1, 3)), "baz11");
    // The message has the form "<table>: <count> Zeilen".
    EXPECT_EQ(S(Message()), "Table1: 4 Zeilen");

    // The structure page lists columns with their types and the indexes.
    ClickTab(QStringLiteral("Struktur"));
    auto* columns = Ctl<QTreeWidget>("LVw_Columns");
    ASSERT_EQ(columns->topLevelItemCount(), 5);
    EXPECT_EQ(S(columns->topLevelItem(3)->text(0)), "data");
    EXPECT_EQ(S(columns->topLevelItem(3)->text(1)), "VARCHAR(50)");
    EXPECT_GT(Ctl<QTreeWidget>("LVw_Indexes")->topLevelItemCount(), 0);
}

TEST_F(AccessBrowserView, HeaderClicksSortFilterRowAndFindSelect)
{
    OpenCopy("jet-samples/indexTestV2000.mdb");
    ClickTableRow(QStringLiteral("Table1"));
    // The first header click sorts column 3 ascending, the second descending, and the sort
    // indicator stays on column 3.
    ClickHeader(Grid(), 3);
    EXPECT_EQ(ColumnTexts(Grid(), 3), (QStringList{"baz0", "baz11", "baz11-2", "baz13"}));
    ClickHeader(Grid(), 3);
    EXPECT_EQ(ColumnTexts(Grid(), 3), (QStringList{"baz13", "baz11-2", "baz11", "baz0"}));
    EXPECT_EQ(Grid()->horizontalHeader()->sortIndicatorSection(), 3);

    auto* filter = Ctl<QLineEdit>("Edt_Filter3");
    QTest::mouseClick(filter, Qt::LeftButton);
    // The box keeps the rows whose column 3 contains "baz11", which are baz11 and baz11-2, in
    // their descending order. Clearing the box and pressing Return brings back all 4 rows.
    QTest::keyClicks(filter, QStringLiteral("baz11"));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(ColumnTexts(Grid(), 3), (QStringList{"baz11-2", "baz11"})) << "filtered, still sorted";
    EXPECT_EQ(S(Message()), "Table1: 2 Zeilen (gefiltert)");
    filter->clear();
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(Grid()->model()->rowCount(), 4);

    // Ctrl+F in the grid moves focus to the find box. The search ignores case, so "BAZ0" finds
    // baz0, the last row (3) in descending order. Searching again wraps around to the same single
    // match.
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    auto* find = Ctl<QLineEdit>("Edt_Find");
    EXPECT_TRUE(find->hasFocus());
    QTest::keyClicks(find, QStringLiteral("BAZ0"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(Grid()->currentIndex().row(), 3);
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(Grid()->currentIndex().row(), 3) << "the only match, found again from the start";
    find->setText(QStringLiteral("nirgends"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_TRUE(Message().contains(QStringLiteral("nicht gefunden"))) << S(Message());
}

TEST_F(AccessBrowserView, CopiesSelectedRowsAndExportsCsvWithBom)
{
    OpenCopy("jet-samples/indexTestV2000.mdb");
    ClickTableRow(QStringLiteral("Table2"));
    const QRect first = Grid()->visualRect(Grid()->model()->index(0, 0));
    const QRect second = Grid()->visualRect(Grid()->model()->index(1, 1));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    // A click and then a Shift+click select two rows. The first copied line has one tab between
    // each pair of the grid's columns, so the copy spans every column although the block covered
    // two.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, second.center());
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << S(QApplication::clipboard()->text());
    EXPECT_EQ(lines[0].count(QLatin1Char('\t')), Grid()->model()->columnCount() - 1);

    const QString file = Q(Temp.path() / "export.csv");
    QString startFolder;
    // The chooser is replaced, so no dialog opens. It records the folder offered at the start and
    // returns the target file.
    View().SaveFileChooser = [&](QWidget*, const QString&, const QString& AFolder, const QString&) {
        startFolder = AFolder;
        return file;
    };
    QMenu* menu = Ctl<QToolButton>("Btn_Export")->menu();
    ASSERT_NE(menu, nullptr);
    menu->actions().at(1)->trigger();  // CSV for Excel, with BOM
    EXPECT_EQ(S(QFileInfo(startFolder).absolutePath()), S(QFileInfo(Chosen).absolutePath()))
        << "starts in the database's folder";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The file must start with the three bytes of the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(10).toHex().toStdString();
    // Four line ends mean a header plus three data lines, one more than the two rows selected, so
    // the export is not limited to the selection.
    EXPECT_EQ(bytes.count('\n'), 1 + 3);
}

TEST_F(AccessBrowserView, QueryBoxRunsAccessSqlShowsErrorsInPlaceAndKeepsHistory)
{
    OpenCopy("jet-samples/indexTestV2000.mdb");
    // The statement uses TOP and the & operator of Access SQL. Descending by id, baz13 comes
    // first; a header click then sorts ascending on column 1.
    RunSQL(QStringLiteral("SELECT TOP 2 id, data & '!' AS d FROM Table1 ORDER BY id DESC"));
    auto* result = Ctl<QTableView>("Grd_Result");
    ASSERT_EQ(result->model()->rowCount(), 2) << S(Message());
    EXPECT_EQ(S(Cell(result, 0, 1)), "baz13!");
    EXPECT_EQ(S(Message()), "2 Zeilen");
    // A header click sorts the result.
    ClickHeader(result, 1);
    EXPECT_EQ(S(Cell(result, 0, 1)), "baz11-2!");

    RunSQL(QStringLiteral("SELECT nichtda FROM Table1"));
    EXPECT_TRUE(Message().contains(QStringLiteral("nichtda"))) << S(Message());
    // An error shows only as the view's message; Shown stays empty.
    EXPECT_TRUE(Shown.isEmpty()) << "errors stay in place, no message box";

    // Writing needs the switch: refused without it, and nothing changed.
    RunSQL(QStringLiteral("DELETE FROM Table1"));
    EXPECT_TRUE(Message().contains(QStringLiteral("Bearbeiten"))) << S(Message());
    // A count of 4 shows that the refused DELETE removed nothing.
    RunSQL(QStringLiteral("SELECT COUNT(*) FROM Table1"));
    EXPECT_EQ(S(Cell(result, 0, 0)), "4");

    auto* history = Ctl<QComboBox>("Cmb_History");
    // The history lists the newest statement first and keeps failed and refused statements too.
    // Item 3 is therefore the first query. Emitting activated acts like a choice in the list and
    // loads that query into the box.
    ASSERT_GE(history->count(), 4);
    EXPECT_EQ(S(history->itemText(0)), "SELECT COUNT(*) FROM Table1");
    history->activated(3);
    EXPECT_EQ(S(Ctl<QPlainTextEdit>("Mem_SQL")->toPlainText()), "SELECT TOP 2 id, data & '!' AS d FROM Table1 ORDER BY id DESC");
}

TEST_F(AccessBrowserView, EditingOnlyWithTheSwitchEachChangeWrittenOrRefusedInPlace)
{
    OpenCopy("jet-samples/indexTestV2000.mdb");
    ClickTableRow(QStringLiteral("Table1"));
    auto* edit = Ctl<QCheckBox>("Chk_Edit");
    ASSERT_FALSE(edit->isChecked()) << "off by default";
    DoubleClickCell(0, 3);
    // Without the switch, a double click opens no editor and the delete button stays disabled.
    EXPECT_EQ(Grid()->findChildren<QLineEdit*>().size(), 0) << "no editor without the switch";
    EXPECT_FALSE(Ctl<QPushButton>("Btn_DeleteRows")->isEnabled());

    // The click is near the left edge, where the check box's indicator is.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    ASSERT_TRUE(edit->isChecked());
    DoubleClickCell(0, 3);
    QLineEdit* editor = Grid()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Neuer Text"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(S(Cell(Grid(), 0, 3)), "Neuer Text") << S(Message());

    // The engine's refusal (text longer than the column's 50 characters) shows in place.
    DoubleClickCell(1, 3);
    editor = Grid()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Sixty characters exceed the column's 50. The cell keeps baz11, and the refusal appears as
    // the message, not in a box.
    QTest::keyClicks(editor, QString(60, QLatin1Char('x')));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(S(Cell(Grid(), 1, 3)), "baz11");
    EXPECT_FALSE(Message().isEmpty());
    EXPECT_TRUE(Shown.isEmpty());

    // Delete: the row selected, the Delete key, the question answered OK.
    const QRect row = Grid()->visualRect(Grid()->model()->index(3, 0));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::keyClick(Grid(), Qt::Key_Delete);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Grid()->model()->rowCount(), 3);
    EXPECT_FALSE(ColumnTexts(Grid(), 3).contains(QStringLiteral("baz13")));

    // A new row through its form (a left-out otherfk2 would get its default 0, which Table3 lacks).
    View().NewRowAsker = [](const QList<TBrowserColumn>&, QHash<QString, QString>& ATexts) {
        ATexts.insert(QStringLiteral("id"), QStringLiteral("9"));
        ATexts.insert(QStringLiteral("data"), QStringLiteral("neu"));
        ATexts.insert(QStringLiteral("otherfk2"), QStringLiteral("10"));
        return true;
    };
    QTest::mouseClick(Ctl<QPushButton>("Btn_AddRow"), Qt::LeftButton);
    EXPECT_EQ(Grid()->model()->rowCount(), 4) << S(Message());
    EXPECT_TRUE(ColumnTexts(Grid(), 3).contains(QStringLiteral("neu")));

    // The changes are in the file: opened again, switch off.
    const QString file = Chosen;
    // Opening another copy first and then the edited file again makes the grid read the file
    // afresh. Opening turns the edit switch off.
    Chosen = Q(Temp.Copy(testsupport::SharedFile("jet-samples/indexTestV2000.mdb"), "other.mdb"));
    QTest::mouseClick(Ctl<QPushButton>("Btn_DBOpen"), Qt::LeftButton);
    Chosen = file;
    QTest::mouseClick(Ctl<QPushButton>("Btn_DBOpen"), Qt::LeftButton);
    EXPECT_FALSE(Ctl<QCheckBox>("Chk_Edit")->isChecked());
    ClickTableRow(QStringLiteral("Table1"));
    ClickHeader(Grid(), 0);
    // Sorted by id, the list shows the edited first row, the unchanged rows, no baz13, and the new
    // row with id 9 last.
    EXPECT_EQ(ColumnTexts(Grid(), 3), (QStringList{"Neuer Text", "baz11", "baz11-2", "neu"}));
}

TEST_F(AccessBrowserView, AQuarexFileShowsBothViewsAndTheQuarexViewStaysAsItWas)
{
    // A Quarex demo file opens in the Quarex view, not the table view.
    OpenDemo(TQuarexDemoVariant::Level2);
    Form->show();
    ASSERT_FALSE(Form->BrowserViewShown());
    const int types = Form->LVw_ObjTypes().ItemCount();
    ASSERT_GT(types, 0);
    const QSize quarexSize = Form->findChild<QWidget*>("ClientArea")->size();
    auto* switcher = Ctl<QToolButton>("Btn_ViewSwitch");
    QTest::mouseClick(switcher, Qt::LeftButton);
    ASSERT_TRUE(Form->BrowserViewShown());
    EXPECT_GT(Tables()->topLevelItemCount(), 5);
    // MatchFixedString compares without case, so the catalogue table is found whatever case its
    // name is listed in.
    EXPECT_FALSE(Tables()->findItems(QStringLiteral("quarex_sys_loctypes"), Qt::MatchFixedString).isEmpty());
    QTest::mouseClick(switcher, Qt::LeftButton);
    EXPECT_FALSE(Form->BrowserViewShown());
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), types);
    // After the switch back and a resize, the client area keeps its recorded size and the field
    // list sits at a fixed rectangle.
    Form->resize(457, 664);
    QApplication::processEvents();
    EXPECT_EQ(Form->findChild<QWidget*>("ClientArea")->size(), quarexSize);
    EXPECT_EQ(Form->findChild<QWidget*>("LVw_ObjFields")->geometry(), QRect(8, 395, 437, 150));
}

TEST_F(AccessBrowserView, ALargeTableScrollsAtOnceWithABoundedCache)
{
    Form->show();
    Chosen = Q(Temp.UnpackLargeFixture());
    QTest::mouseClick(Ctl<QPushButton>("Btn_DBOpen"), Qt::LeftButton);
    QTest::mouseClick(Ctl<QToolButton>("Btn_ViewSwitch"), Qt::LeftButton);
    ASSERT_TRUE(Form->BrowserViewShown());
    // The large fixture holds 150000 rows in this table. The list entry's own text is passed on
    // because the search ignored case.
    const auto items = Tables()->findItems(QStringLiteral("quarex_loc_S3SNDDAT"), Qt::MatchFixedString);
    ASSERT_EQ(items.size(), 1);
    ClickTableRow(items[0]->text(0));
    const int rows = Grid()->model()->rowCount();
    ASSERT_EQ(rows, 150000);
    auto* model = qobject_cast<TTableGridModel*>(Grid()->model());
    ASSERT_NE(model, nullptr);

    // Ctrl+End, the wheel, Page Up and a drag of the scroll bar to the middle.
    Grid()->setFocus();
    // A click makes a cell current, so Ctrl+End can move to the last row.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, Grid()->visualRect(model->index(0, 0)).center());
    QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Grid()->currentIndex().row(), rows - 1);
    EXPECT_FALSE(Cell(Grid(), rows - 1, 0).isEmpty());
    // An angle delta of 120 per notch makes this five notches away from the user, which scrolls
    // upward.
    QWheelEvent wheel(QPointF(20, 20), Grid()->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120 * 5),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid()->viewport(), &wheel);
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    // Setting the scroll bar to half its maximum stands for dragging it to the middle.
    Grid()->verticalScrollBar()->setValue(Grid()->verticalScrollBar()->maximum() / 2);
    Grid()->viewport()->grab();  // paints, so the visible rows are read
    // The top visible row must lie between a third and two thirds of the rows, and it must have
    // been read.
    EXPECT_LT(Grid()->rowAt(0), rows * 2 / 3);
    EXPECT_GT(Grid()->rowAt(0), rows / 3);
    EXPECT_FALSE(Cell(Grid(), Grid()->rowAt(0), 0).isEmpty());
    // After visits to the end and the middle, the cache holds at most BlockRows times MaxBlocks
    // rows.
    EXPECT_LE(model->Window()->CachedRows(), TRowWindow::BlockRows * TRowWindow::MaxBlocks);
    // The count is formatted by the current locale, for example with a thousands separator.
    EXPECT_EQ(S(Message()), S(QStringLiteral("%1: %2 Zeilen").arg(items[0]->text(0), QLocale().toString(150000))));

    // A change in the middle of the large table, while the grid reads it.
    auto* edit = Ctl<QCheckBox>("Chk_Edit");
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    const int row = Grid()->rowAt(Grid()->viewport()->height() / 2);
    // The PETRO column is looked up by name in the window's column list and scrolled into view
    // before it is edited.
    const int petro = model->Window()->ColumnNames().indexOf(QStringLiteral("PETRO"));
    ASSERT_GE(petro, 0);
    Grid()->scrollTo(model->index(row, petro));
    DoubleClickCell(row, petro);
    QLineEdit* editor = Grid()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Basalt"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(S(Cell(Grid(), row, petro)), "Basalt") << S(Message());
    // Writing one cell leaves the row count unchanged.
    EXPECT_EQ(Grid()->model()->rowCount(), rows);
}

TEST_F(AccessBrowserView, TheCancelButtonStopsARunningStatement)
{
    Form->show();
    Chosen = Q(Temp.UnpackLargeFixture());
    QTest::mouseClick(Ctl<QPushButton>("Btn_DBOpen"), Qt::LeftButton);
    QTest::mouseClick(Ctl<QToolButton>("Btn_ViewSwitch"), Qt::LeftButton);
    View().SetPumpInterval(0);
    auto* cancel = Ctl<QPushButton>("Btn_CancelStatement");
    EXPECT_FALSE(cancel->isEnabled()) << "nothing runs";
    bool clicked = false;
    // A zero-time timer fires only when the event loop runs, so this lambda runs while RunSQL's
    // statement is working. It records whether the button was enabled, then clicks it.
    QTimer::singleShot(0, cancel, [&] {
        clicked = cancel->isEnabled();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    RunSQL(QStringLiteral("SELECT * FROM quarex_loc_S3SNDDAT ORDER BY PETRO DESC, TEUFE"));
    EXPECT_TRUE(clicked) << "the button was usable while the statement ran";
    // A cancelled statement leaves the message "Abgebrochen.", an empty result and the button
    // disabled again.
    EXPECT_EQ(S(Message()), "Abgebrochen.");
    EXPECT_EQ(Ctl<QTableView>("Grd_Result")->model()->rowCount(), 0);
    EXPECT_FALSE(cancel->isEnabled());
    // The next statement runs as usual.
    RunSQL(QStringLiteral("SELECT COUNT(*) FROM quarex_loc_S3SNDDAT"));
    EXPECT_EQ(S(Cell(Ctl<QTableView>("Grd_Result"), 0, 0)), "150000");
}

}  // namespace
