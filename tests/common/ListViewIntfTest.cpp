/*
 * Exercises an in-memory list view through its column, row, selection and update-batch operations.
 * Each test builds a TMemoryListView, mostly with the three field columns from AddFieldColumns.
 * The tests check that out-of-range indexes throw EListViewError, that missing sub-items read as
 * empty, that the selected index follows deleted rows, and that nested BeginUpdate/EndUpdate pairs
 * count as one batch, also when TListViewUpdateHold is left through an exception.
 */
#include "common/ListViewIntf.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A list view with the columns of the field list.
void AddFieldColumns(TListView& lv)
{
    lv.AddColumn("Name", 132);
    lv.AddColumn("Deskriptor", 78);
    lv.AddColumn("Anz", 52);
}

// Empty TObject subclass whose address serves as item data.
struct Tagged : TObject {};

}  // namespace

TEST(ListView, ColumnsKeepCaptionWidthAndTag)
{
    TMemoryListView lv;
    AddFieldColumns(lv);
    EXPECT_EQ(lv.ColumnCount(), 3);
    EXPECT_EQ(lv.ColumnCaption(1), "Deskriptor");
    EXPECT_EQ(lv.ColumnWidth(2), 52);
    EXPECT_EQ(lv.ColumnTag(0), 0);
    lv.SetColumnTag(0, 1);
    lv.SetColumnWidth(0, 10);
    lv.SetColumnCaption(2, "Anzahl");
    EXPECT_EQ(lv.ColumnTag(0), 1);
    EXPECT_EQ(lv.ColumnWidth(0), 10);
    EXPECT_EQ(lv.ColumnIndexOf("Anzahl"), 2);
    EXPECT_EQ(lv.ColumnIndexOf("anzahl"), -1);  // captions compare exactly
    EXPECT_THROW(lv.ColumnCaption(3), EListViewError);
    EXPECT_THROW(lv.SetColumnTag(-1, 0), EListViewError);
}

TEST(ListView, RowsCaptionsAndSubItems)
{
    TMemoryListView lv;
    AddFieldColumns(lv);
    Tagged data;
    // AddRow takes the caption and the sub-item texts and returns the new row index; AddItem adds
    // an empty row that is then filled step by step.
    const int r0 = lv.AddRow("Tiefe", {"TIEFE", "12"});
    const int r1 = lv.AddItem();
    lv.SetItemCaption(r1, "Name");
    lv.AddSubItem(r1, "NAME");
    lv.SetItemData(r1, &data);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(lv.ItemCount(), 2);
    EXPECT_EQ(lv.SubItemCount(0), 2);
    EXPECT_EQ(lv.SubItem(0, 1), "12");
    lv.SetSubItem(0, 1, "13");
    // CellText counts the caption as column 0, so column 2 is sub-item 1.
    EXPECT_EQ(lv.CellText(0, 2), "13");
    EXPECT_EQ(lv.CellText(0, 0), "Tiefe");
    EXPECT_EQ(lv.CellText(1, 2), "");  // a missing sub-item reads as empty
    EXPECT_EQ(lv.ItemData(1), &data);
    EXPECT_EQ(lv.ItemData(0), nullptr);
    // Row 1 has only one sub-item, so sub-item index 1 is out of range.
    EXPECT_THROW(lv.SubItem(1, 1), EListViewError);
    EXPECT_THROW(lv.ItemCaption(2), EListViewError);
    EXPECT_THROW(lv.AddSubItem(-1, "x"), EListViewError);
}

TEST(ListView, SelectionFollowsRows)
{
    TMemoryListView lv;
    AddFieldColumns(lv);
    for (const char* name : {"a", "b", "c"})
        lv.AddRow(name, {QString(name).toUpper(), "1"});
    EXPECT_FALSE(lv.HasSelection());
    EXPECT_EQ(lv.SelectedText("Deskriptor"), "");
    lv.SetSelectedIndex(2);
    EXPECT_EQ(lv.SelectedText("Deskriptor"), "C");
    EXPECT_EQ(lv.SelectedText("Fehlt"), "");
    // Deleting row 0 while row 2 is selected shifts the selection to 1; deleting that row
    // afterwards clears it to -1.
    lv.DeleteItem(0);
    EXPECT_EQ(lv.SelectedIndex(), 1);  // the selected row moved up
    lv.DeleteItem(1);
    EXPECT_EQ(lv.SelectedIndex(), -1);  // the selected row is gone
    EXPECT_THROW(lv.SetSelectedIndex(5), EListViewError);
    lv.SetSelectedIndex(0);
    lv.Clear();
    EXPECT_EQ(lv.ItemCount(), 0);
    EXPECT_EQ(lv.SelectedIndex(), -1);
    EXPECT_EQ(lv.ColumnCount(), 3);  // Clear keeps the columns
    lv.AddRow("x");
    lv.ClearColumns();
    EXPECT_EQ(lv.ColumnCount(), 0);
    EXPECT_EQ(lv.ItemCount(), 0);
}

TEST(ListView, NestedUpdatesEndOnce)
{
    TMemoryListView lv;
    lv.BeginUpdate();
    lv.BeginUpdate();
    lv.AddRow("a");
    lv.EndUpdate();
    // Only the outermost EndUpdate completes a batch; UpdateBatches counts the completed batches.
    EXPECT_EQ(lv.UpdateBatches(), 0);
    lv.EndUpdate();
    EXPECT_EQ(lv.UpdateBatches(), 1);
    lv.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(lv.UpdateBatches(), 1);
    EXPECT_EQ(lv.UpdateCount(), 0);
}

TEST(ListView, UpdateHoldEndsAlsoOnError)
{
    TMemoryListView lv;
    try {
        TListViewUpdateHold hold(lv);
        EXPECT_EQ(lv.UpdateCount(), 1);
        // The hold begins an update when it is built and ends it when it is destroyed, so the
        // throw still closes the batch.
        lv.SubItem(0, 0);  // no row: raises
    } catch (const EListViewError&) {
    }
    EXPECT_EQ(lv.UpdateCount(), 0);
    EXPECT_EQ(lv.UpdateBatches(), 1);
}

TEST(ListView, LinesShowCaptionsAndCells)
{
    TMemoryListView lv;
    AddFieldColumns(lv);
    lv.AddRow("Tiefe", {"TIEFE", "12"});
    lv.AddRow("Name", {"NAME"});  // a row with a missing last cell
    // Lines gives the column captions joined by the separator first, then one line per row holding
    // each column's cell text; a missing cell leaves an empty field after the last separator.
    EXPECT_EQ(lv.Lines(";"), QStringList({"Name;Deskriptor;Anz", "Tiefe;TIEFE;12", "Name;NAME;"}));
    TMemoryListView empty;
    // A view with no columns and no rows still yields one empty header line.
    EXPECT_EQ(empty.Lines("\t"), QStringList({""}));
}
