// The window's list view through the list-view interface the presenters use:
// columns, rows, sub-items, row data, Tags, selection with its events, the
// click on empty space and on a header, and index errors.
#include "app/QtListView.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so gtest prints the text when a comparison fails.
std::string S(const QString& AText) { return AText.toStdString(); }

// One OnSelectItem call: the row and whether it became selected. The defaulted == lets whole event
// sequences be compared.
struct TSelectEvent {
    int Item;
    bool Selected;
    bool operator==(const TSelectEvent&) const = default;
};

class QtListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed size and the column widths of 200, 90 and 40 keep the click test's points
        // inside known columns and leave empty space below two rows.
        View.resize(437, 150);
        Intf().AddColumn("Name", 200);
        Intf().AddColumn("Deskriptor", 90);
        Intf().AddColumn("Anz", 40);
        // Records every selection event and checks that the sender is the view itself.
        View.OnSelectItem = [this](TQtListView* ASender, int AItem, bool ASelected) {
            EXPECT_EQ(ASender, &View);
            Events.push_back({AItem, ASelected});
        };
    }
    // Everything below goes through the interface, as the presenters see it.
    TListViewIntf& Intf() { return View; }

    TQtListView View;
    std::vector<TSelectEvent> Events;
};

}  // namespace

TEST_F(QtListView, ColumnsThroughTheInterface)
{
    EXPECT_EQ(Intf().ColumnCount(), 3);
    EXPECT_EQ(S(Intf().ColumnCaption(1)), "Deskriptor");
    EXPECT_EQ(Intf().ColumnWidth(0), 200);
    EXPECT_EQ(Intf().ColumnIndexOf("Anz"), 2);
    // ColumnIndexOf matches captions case-sensitively and gives -1 when none matches. Columns
    // without a tag read 0.
    EXPECT_EQ(Intf().ColumnIndexOf("anz"), -1);
    Intf().SetColumnTag(2, 1);
    EXPECT_EQ(Intf().ColumnTag(2), 1);
    EXPECT_EQ(Intf().ColumnTag(0), 0);
    Intf().SetColumnWidth(2, 60);
    EXPECT_EQ(View.columnWidth(2), 60);
    Intf().SetColumnCaption(0, "Feld");
    EXPECT_EQ(S(View.headerItem()->text(0)), "Feld");
    // A row is added before ClearColumns to show that clearing the columns also drops the rows.
    Intf().AddRow("x");
    Intf().ClearColumns();
    EXPECT_EQ(Intf().ColumnCount(), 0);
    EXPECT_EQ(Intf().ItemCount(), 0);
}

TEST_F(QtListView, RowsSubItemsAndDataShowInTheWidget)
{
    TObject object;
    // AddRow returns the new row's index. Sub-items fill columns 1 onward, so "12" lands in column
    // 2.
    const int row = Intf().AddRow("Bohrungen", {"ABDBSEP3", "12"});
    EXPECT_EQ(row, 0);
    Intf().SetItemData(row, &object);
    EXPECT_EQ(Intf().AddRow("Pegel", {"PEGEL"}), 1);
    EXPECT_EQ(Intf().ItemCount(), 2);
    EXPECT_EQ(View.topLevelItemCount(), 2);
    EXPECT_EQ(S(View.topLevelItem(0)->text(2)), "12");
    EXPECT_EQ(Intf().SubItemCount(0), 2);
    EXPECT_EQ(Intf().SubItemCount(1), 1);
    // CellText takes a column index and reads empty past a row's last sub-item. SubItem, by
    // contrast, throws for an index out of range.
    EXPECT_EQ(S(Intf().CellText(1, 2)), "") << "missing sub-item reads empty";
    EXPECT_EQ(Intf().ItemData(0), &object);
    EXPECT_EQ(Intf().ItemData(1), nullptr);
    EXPECT_FALSE(View.topLevelItem(0)->flags() & Qt::ItemIsEditable);

    Intf().SetItemCaption(0, "Aufschluß Bohrdatenbank SEP 3.3.1");
    // SubItem indexes count sub-items from 0, so index 1 is column 2.
    Intf().SetSubItem(0, 1, "13");
    EXPECT_EQ(S(View.topLevelItem(0)->text(0)), "Aufschluß Bohrdatenbank SEP 3.3.1");
    EXPECT_EQ(S(Intf().SubItem(0, 1)), "13");

    // Deleting row 0 moves the rows below up, so "Pegel" becomes row 0.
    Intf().DeleteItem(0);
    EXPECT_EQ(Intf().ItemCount(), 1);
    EXPECT_EQ(S(Intf().ItemCaption(0)), "Pegel");
    Intf().Clear();
    EXPECT_EQ(Intf().ItemCount(), 0);
    EXPECT_EQ(Intf().ColumnCount(), 3) << "Clear keeps the columns";
}

TEST_F(QtListView, BadIndexesRaise)
{
    Intf().AddRow("a", {"b"});
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    };
    // Row 0 has a single sub-item, so sub-item 1 is out of range. Every case must throw
    // EListViewError.
    const TCase cases[] = {
        {"caption of row 1", [this] { Intf().ItemCaption(1); }},
        {"caption of row -1", [this] { Intf().ItemCaption(-1); }},
        {"sub-item 1", [this] { Intf().SubItem(0, 1); }},
        {"set sub-item -1", [this] { Intf().SetSubItem(0, -1, "x"); }},
        {"column 3", [this] { Intf().ColumnCaption(3); }},
        {"tag of column -1", [this] { Intf().SetColumnTag(-1, 1); }},
        {"delete row 5", [this] { Intf().DeleteItem(5); }},
        {"select row 2", [this] { Intf().SetSelectedIndex(2); }},
    };
    for (const TCase& c : cases)
        EXPECT_THROW(c.Call(), EListViewError) << c.Name;
}

TEST_F(QtListView, SelectionReportsOldRowBeforeNewRow)
{
    Intf().AddRow("a");
    Intf().AddRow("b");
    EXPECT_EQ(Intf().SelectedIndex(), -1);
    // Each change reports the old row's deselection before the new row's selection. Setting -1
    // only deselects.
    Intf().SetSelectedIndex(0);
    Intf().SetSelectedIndex(1);
    EXPECT_EQ(Intf().SelectedIndex(), 1);
    // SelectedText reads the selected row's cell in the column with that caption.
    EXPECT_EQ(S(Intf().SelectedText("Name")), "b");
    Intf().SetSelectedIndex(-1);
    EXPECT_EQ(Intf().SelectedIndex(), -1);
    const std::vector<TSelectEvent> expected = {{0, true}, {0, false}, {1, true}, {1, false}};
    EXPECT_EQ(Events, expected);
}

TEST_F(QtListView, ClickOnRowSelectsClickOnEmptySpaceDeselects)
{
    Intf().AddRow("a");
    Intf().AddRow("b");
    View.show();
    QWidget* port = View.viewport();
    auto click = [port](QPoint APos) { apptest::ClickAt(port, APos); };
    const QRect second = View.visualItemRect(View.topLevelItem(1));
    // x = 300 lies in the third column (290 up to 330), so a click on a sub-item must still select
    // the whole row.
    click(QPoint(300, second.center().y()));  // on a sub-item column: whole-row selection
    EXPECT_EQ(Intf().SelectedIndex(), 1);
    // The viewport is taller than two rows, so this point hits no row and clears the selection.
    click(QPoint(100, port->height() - 5));  // below the last row
    EXPECT_EQ(Intf().SelectedIndex(), -1);
    const std::vector<TSelectEvent> expected = {{1, true}, {1, false}};
    EXPECT_EQ(Events, expected);
}

TEST_F(QtListView, HeaderClickReportsTheColumn)
{
    std::vector<int> clicked;
    View.OnColumnClick = [&](TQtListView*, int AColumn) { clicked.push_back(AColumn); };
    // Emits the header signal directly instead of clicking. OnColumnClick must receive the section
    // index as the column.
    emit View.header()->sectionClicked(2);
    emit View.header()->sectionClicked(0);
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
}

TEST_F(QtListView, HeldUpdatesSuspendPainting)
{
    // Updates are counted: painting stays off until every BeginUpdate has its EndUpdate.
    Intf().BeginUpdate();
    Intf().BeginUpdate();
    EXPECT_FALSE(View.updatesEnabled());
    Intf().EndUpdate();
    EXPECT_FALSE(View.updatesEnabled());
    Intf().EndUpdate();
    EXPECT_TRUE(View.updatesEnabled());
}

TEST_F(QtListView, ColumnWidthsFromText)
{
    // Widths are read from comma-separated text, blanks allowed. A part that is no number leaves
    // that column's width unchanged.
    View.ApplyColumnWidths("120, 80,x");
    EXPECT_EQ(View.columnWidth(0), 120);
    EXPECT_EQ(View.columnWidth(1), 80);
    EXPECT_EQ(View.columnWidth(2), 40) << "a width that is no number is left alone";
}
