// The sparse table data record and its copy into the compact record.
#include "objects/DBO_CORE.h"
#include "objects/Obj_TableDataRecord.h"

#include "common/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// Column numbers in Data order, e.g. "5,2".
QString Columns(const TDBO_TableDataRecord& R)
{
    // Walks Data in storage order, so tests can check the order of the columns and not just which
    // ones are stored.
    QStringList cols;
    for (int i = 0; i < R.Data()->Count(); ++i)
        cols << QString::number(R.Value(i)->Idx);
    return cols.join(u',');
}

// Assign copies both the column number and the text.
TEST(TDBO_TableDataField, CreateAndAssign)
{
    TDBO_TableDataField f(7, "abc");
    EXPECT_EQ(f.Idx, 7);
    EXPECT_EQ(f.HDat, "abc");
    TDBO_TableDataField g(0, "");
    g.Assign(&f);
    EXPECT_EQ(g.Idx, 7);
    EXPECT_EQ(g.HDat, "abc");
}

// A record with nothing stored reads as empty text, 0 and date 0 for any column, and GetIdxOfIdx
// gives -1 for a column that is not stored.
TEST(TDBO_TableDataRecord, NewRecordReadsEmpty)
{
    TDBO_TableDataRecord r;
    EXPECT_EQ(r.GetStringValue(0), "");
    EXPECT_EQ(r.GetIntValue(0), 0);
    EXPECT_EQ(r.GetDate(0), 0.0);
    EXPECT_EQ(r.GetIdxOfIdx(0), -1);
}

// New columns go to the end in the order they were first set, not sorted by number. GetIdxOfIdx
// maps a column number to its storage position, so column 2 stands at position 1.
TEST(TDBO_TableDataRecord, ValuesStandInTheOrderTheyWereFirstSet)
{
    TDBO_TableDataRecord r;
    r.SetStringValue(5, "x");
    r.SetStringValue(2, "y");
    EXPECT_EQ(Columns(r), "5,2");
    EXPECT_EQ(r.GetIdxOfIdx(2), 1);
    TDBO_TableDataField* five = r.Value(0);
    r.SetStringValue(5, "z");  // the same value object takes the new text
    EXPECT_EQ(r.Value(0), five);
    EXPECT_EQ(r.GetStringValue(5), "z");
    EXPECT_EQ(Columns(r), "5,2");
}

// Setting empty text deletes the stored entry and closes the gap: with 1,2,3 stored, emptying 2
// leaves 1,3.
TEST(TDBO_TableDataRecord, EmptyTextRemovesTheValue)
{
    TDBO_TableDataRecord r;
    r.SetStringValue(5, "x");
    r.SetStringValue(5, "");
    EXPECT_EQ(r.Data()->Count(), 0);
    r.SetStringValue(1, "a");
    r.SetStringValue(2, "b");
    r.SetStringValue(3, "c");
    r.SetStringValue(2, "");
    EXPECT_EQ(Columns(r), "1,3");
    r.SetStringValue(9, "");  // absent and empty: nothing
    EXPECT_EQ(Columns(r), "1,3");
}

// Only exactly empty text deletes; a single blank is stored like any other text.
TEST(TDBO_TableDataRecord, BlankIsAValue)
{
    TDBO_TableDataRecord r;
    r.SetStringValue(3, " ");
    EXPECT_EQ(r.Data()->Count(), 1);
    EXPECT_EQ(r.GetStringValue(3), " ");
}

// GetIntValue gives 0 instead of raising for text that does not read or exceeds the int range. It
// reads a "$" prefix as hex, so "$1F" is 31.
TEST(TDBO_TableDataRecord, TypedReads)
{
    struct {
        const char* Text;
        int Int;
    } const ints[] = {{"12", 12}, {"-12", -12}, {"12a", 0}, {" ", 0}, {"2147483648", 0}, {"$1F", 31}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.Text);
        TDBO_TableDataRecord r;
        r.SetStringValue(0, c.Text);
        EXPECT_EQ(r.GetIntValue(0), c.Int);
    }

    TDBO_TableDataRecord r;
    r.SetStringValue(1, "31.12.2014");
    r.SetStringValue(2, "31.02.2014");
    r.SetStringValue(3, "kein Datum");
    // GetDate likewise gives 0 for an impossible date or for text that is no date.
    EXPECT_EQ(r.GetDate(1), EncodeDate(2014, 12, 31));
    EXPECT_EQ(r.GetDate(2), 0.0);
    EXPECT_EQ(r.GetDate(3), 0.0);
}

// Assign first drops the target's own values, so column 0 is gone. It then copies the source's
// values, in the source's order, into new value objects, so later changes to the source do not
// reach the target.
TEST(TDBO_TableDataRecord, AssignBuildsNewValues)
{
    TDBO_TableDataRecord source;
    source.SetStringValue(4, "a");
    source.SetStringValue(1, "b");
    TDBO_TableDataRecord target;
    target.SetStringValue(0, "old");
    target.Assign(&source);
    EXPECT_EQ(Columns(target), "4,1");
    EXPECT_NE(target.Value(0), source.Value(0));
    EXPECT_EQ(target.GetStringValue(1), "b");
    EXPECT_EQ(target.GetStringValue(0), "");
    source.SetStringValue(4, "changed");
    EXPECT_EQ(target.GetStringValue(4), "a");
}

TEST(TDBO_TableDataRecord, AssignFromItselfKeepsTheValues)
{
    TDBO_TableDataRecord r;
    r.SetStringValue(4, "a");
    r.SetStringValue(1, "b");
    // Assigning a record to itself keeps its values instead of clearing them first.
    r.Assign(&r);
    EXPECT_EQ(Columns(r), "4,1");
    EXPECT_EQ(r.GetStringValue(4), "a");
}

// AssignToDFRecord replaces the compact record's values with the source's in source order (3 then
// 0), while record number 7 stays; the old columns 1 and 2 are gone.
TEST(TDBO_TableDataRecord, AssignToDFRecordKeepsTheRecordNumber)
{
    TDBO_TableDataRecord source;
    source.SetStringValue(3, "drei");
    source.SetStringValue(0, "null");
    TQXO_DF_DataRecord dest(7);
    dest.SetValue(1, "a");
    dest.SetValue(2, "b");
    source.AssignToDFRecord(&dest);
    EXPECT_EQ(dest.RecID, 7);
    ASSERT_EQ(dest.Data()->Count(), 2);
    EXPECT_EQ(dest.Value(0)->Idx, 3);
    EXPECT_EQ(dest.Value(0)->HDat, "drei");
    EXPECT_EQ(dest.Value(1)->Idx, 0);
    EXPECT_EQ(dest.GetStringValue(1), "");
}

}  // namespace
