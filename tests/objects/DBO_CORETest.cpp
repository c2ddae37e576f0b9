// Compact field entries and descriptions, and the compact sparse record.
#include "objects/DBO_CORE.h"

#include <gtest/gtest.h>

namespace {

// Each size keeps only its low 8 bits: 300 minus 256 gives 44, and 513 minus 512 gives 1.
TEST(TQXO_DF_FldEntry, CreateKeepsLowBitsOfTheSizes)
{
    TQXO_DF_FldEntry e("A", 'C', 300, 513, 7, ftWideString);
    EXPECT_EQ(e.FldName, "A");
    EXPECT_EQ(e.FldType, QChar('C'));
    EXPECT_EQ(e.FldUnits1, 44);
    EXPECT_EQ(e.FldUnits2, 1);
    EXPECT_EQ(e.FldOpt, 7);
    EXPECT_EQ(e.FldBDETyp, ftWideString);
}

TEST(TQXO_DF_FldEntry, PhysicalDecimalsFollowUnitConversion)
{
    TQXO_DF_FldEntry e("A", 'N', 10, 2, 0, ftFloat);
    EXPECT_FALSE(e.UnitConversion());
    EXPECT_EQ(e.PhysicalFldUnits2(), 2);
    // Bit 19 alone switches unit conversion on.
    e.FldOpt |= 1 << 19;
    EXPECT_TRUE(e.UnitConversion());
    // With the flag set, the physical decimals are 4, two more than the stored 2.
    EXPECT_EQ(e.PhysicalFldUnits2(), 4);
    // Plain assignment clears bit 19, and bit 18 does not count as the flag.
    e.FldOpt = 1 << 18;
    EXPECT_FALSE(e.UnitConversion());
}

TEST(TQXO_DF_TabDef, AssignMakesNewEntries)
{
    TQXO_DF_TabDef source;
    source.Insert(new TQXO_DF_FldEntry("A", 'C', 10, 0, 1, ftString));
    // 524288 is 1 << 19, so this entry carries the unit conversion flag.
    source.Insert(new TQXO_DF_FldEntry("B", 'N', 8, 2, 524288, ftFloat));
    TQXO_DF_TabDef target;
    target.Insert(new TQXO_DF_FldEntry("OLD", 'M', 0, 0, 0, ftMemo));
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 2);
    // Assign replaces the old entry with new copies, not shared pointers.
    EXPECT_NE(target.At(1), source.At(1));
    EXPECT_EQ(target.At(1)->FldName, "B");
    EXPECT_EQ(target.At(1)->FldUnits2, 2);
    EXPECT_EQ(target.At(1)->FldOpt, 524288);
    EXPECT_EQ(target.At(1)->FldBDETyp, ftFloat);
    // Assigning from itself keeps the entries, while a null source empties the list.
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 2);
    target.Assign(nullptr);
    EXPECT_EQ(target.Count(), 0);
}

TEST(TQXO_DF_DataRecord, SetValueKeepsOneEntryPerColumn)
{
    TQXO_DF_DataRecord r(3);
    EXPECT_EQ(r.RecID, 3);
    // A column with no entry reads as an empty string and as 0.
    EXPECT_EQ(r.GetStringValue(0), "");
    EXPECT_EQ(r.GetIntValue(0), 0);

    r.SetValue(5, "x");
    r.SetStringValue(2, "y");
    // Entries are kept in insertion order, so column 5 sits at position 0 and column 2 at position
    // 1.
    EXPECT_EQ(r.Data()->Count(), 2);
    EXPECT_EQ(r.GetIdxOfIdx(5), 0);
    EXPECT_EQ(r.GetIdxOfIdx(2), 1);
    EXPECT_EQ(r.GetIdxOfIdx(9), -1);

    r.SetValue(5, "z");  // replaced in place
    EXPECT_EQ(r.GetIdxOfIdx(5), 0);
    EXPECT_EQ(r.GetStringValue(5), "z");
    EXPECT_EQ(r.Data()->Count(), 2);

    // An empty value deletes the entry, and the later entries move down one position.
    r.SetValue(5, "");
    EXPECT_EQ(r.Data()->Count(), 1);
    EXPECT_EQ(r.GetIdxOfIdx(2), 0);
    r.SetValue(7, "");  // absent and empty: nothing
    EXPECT_EQ(r.Data()->Count(), 1);
}

TEST(TQXO_DF_DataRecord, IntegerValues)
{
    TQXO_DF_DataRecord r(0);
    // Zero is stored as the text "0", so it stays an entry, unlike an empty string.
    r.SetIntValue(1, 0);
    EXPECT_EQ(r.GetStringValue(1), "0");
    EXPECT_EQ(r.Data()->Count(), 1);
    r.SetIntValue(1, -12);
    EXPECT_EQ(r.GetStringValue(1), "-12");
    EXPECT_EQ(r.GetIntValue(1), -12);
    r.SetIntValue(2, 2147483647);
    EXPECT_EQ(r.GetIntValue(2), 2147483647);
    r.SetValue(3, "12a");
    // Text that is not a whole number reads as 0.
    EXPECT_EQ(r.GetIntValue(3), 0);
}

TEST(TQXO_DF_DataRecord, AssignCopiesRecordNumberAndValues)
{
    TQXO_DF_DataRecord source(9);
    source.SetValue(4, "a");
    source.SetValue(1, "b");
    TQXO_DF_DataRecord target(2);
    target.SetValue(0, "old");
    target.Assign(&source);
    EXPECT_EQ(target.RecID, 9);
    ASSERT_EQ(target.Data()->Count(), 2);
    // Value takes a position, not a column number, and the old column 0 is gone after Assign.
    EXPECT_EQ(target.Value(0)->Idx, 4);
    EXPECT_EQ(target.Value(1)->HDat, "b");
    EXPECT_NE(target.Value(0), source.Value(0));
    EXPECT_EQ(target.GetStringValue(0), "");

    target.Assign(&target);  // from itself: unchanged
    EXPECT_EQ(target.Data()->Count(), 2);
    EXPECT_EQ(target.GetStringValue(4), "a");
}

}  // namespace
