// Per-version constants of the Access file format.
#include "jet/Format.h"

namespace jet {

namespace {

// Builds the Jet 3 table at compile time; the braces zero every field first, and then each field
// gets its Jet 3 value, so a zero below is deliberate and means "none" where Format.h says so.
constexpr Format MakeJet3() {
    Format f{};
    f.Name = "Jet3";
    f.PageSize = 2048;
    f.UnicodeText = false;
    f.HeaderVersionOffset = 0x14;
    f.HeaderMaskedOffset = 0x18;
    f.HeaderMaskedLength = 126;
    f.HeaderCodePageOffset = 0x3C;
    f.HeaderDbKeyOffset = 0x3E;
    f.HeaderPasswordOffset = 0x42;
    f.HeaderPasswordLength = 20;
    // A zero here makes DatabaseHeader::Read skip the creation-date mask, so Jet 3 password bytes
    // are tested against zero alone.
    f.HeaderCreationDateOffset = 0;
    f.HeaderSortOrderOffset = 0x56;
    f.PageTypeData = 0x01;
    f.PageTypeTableDef = 0x02;
    f.PageTypeUsageMap = 0x05;
    f.TdefNextPageOffset = 0x04;
    f.TdefLengthOffset = 0x08;
    f.TdefContinuationHeader = 8;
    f.TdefRowCountOffset = 0x0C;
    f.TdefAutoNumberOffset = 0x10;
    f.TdefTableTypeOffset = 0x14;
    f.TdefMaxColumnsOffset = 0x15;
    f.TdefVarColumnsOffset = 0x17;
    f.TdefColumnCountOffset = 0x19;
    f.TdefIndexCountOffset = 0x1B;
    f.TdefRealIndexCountOffset = 0x1F;
    f.TdefOwnedPagesOffset = 0x23;
    f.TdefFreePagesOffset = 0x27;
    f.TdefHeaderEnd = 0x2B;
    f.TdefRealIndexCountEntry = 8;
    f.ColumnEntrySize = 18;
    f.ColumnTypeOffset = 0;
    f.ColumnNumberOffset = 1;
    f.ColumnVarIndexOffset = 3;
    f.ColumnMiscOffset = 9;
    f.ColumnCodePageOffset = 11;
    f.ColumnFlagsOffset = 13;
    // Zero: Jet 3 column descriptors carry no extended flags byte.
    f.ColumnExtFlagsOffset = 0;
    f.ColumnFixedOffsetOffset = 14;
    f.ColumnLengthOffset = 16;
    f.NameLengthSize = 1;
    f.RealIndexEntrySize = 39;
    f.RealIndexColumnsOffset = 0;
    f.RealIndexUsageMapOffset = 30;
    f.RealIndexFirstPageOffset = 34;
    f.RealIndexFlagsOffset = 38;
    f.RealIndexMaxColumns = 10;
    f.IndexEntrySize = 20;
    f.IndexNumberOffset = 0;
    f.IndexDataNumberOffset = 4;
    f.IndexTypeOffset = 19;
    f.DataFreeSpaceOffset = 2;
    f.DataOwnerOffset = 4;
    f.DataRowCountOffset = 8;
    f.DataRowTableOffset = 10;
    f.RowOffsetMask = 0x1FFF;
    f.RowDeletedFlag = 0x8000;
    f.RowOverflowFlag = 0x4000;
    f.RowColumnCountSize = 1;
    f.RowVarCountSize = 1;
    f.RowVarOffsetSize = 1;
    f.RowHasJumpTable = true;
    f.RowJumpSpan = 256;
    f.LongValueHeaderSize = 12;
    f.UsageMapPageHeader = 4;
    // The page number is shifted left by eight with the row in the low byte: (1 << 8) | 0 = 0x100.
    f.FreePagesMapPointer = 0x100;  // page 1, row 0
    f.TdefPageMark = 0x4356;
    f.DefinitionMarks = false;
    f.IndexRelatedIndexOffset = 9;
    f.IndexCascadeOffset = 17;
    f.RealIndexDescending = 0x00;
    f.RealIndexFlagsAlways = 0x00;
    // The 5 bytes before the bitmap hold the kind and the start page; 128 bytes of bits cover 1024
    // pages.
    f.NewInlineMapSize = 133;  // 128 bytes of bits
    return f;
}

// Starts from the Jet 3 table and overrides only what differs, so a field not set here keeps its
// Jet 3 value. That includes the page type codes, RowOffsetMask, LongValueHeaderSize,
// UsageMapPageHeader, FreePagesMapPointer and RowJumpSpan. The name parameter lets Jet 4 and ACE
// share this body.
constexpr Format MakeJet4(const char* name) {
    Format f = MakeJet3();
    f.Name = name;
    f.PageSize = 4096;
    f.UnicodeText = true;
    f.HeaderMaskedLength = 128;
    f.HeaderPasswordLength = 40;
    // A nonzero offset turns on the creation-date mask over the password bytes in
    // DatabaseHeader::Read.
    f.HeaderCreationDateOffset = 0x72;
    f.HeaderSortOrderOffset = 0x6E;
    f.TdefRowCountOffset = 0x10;
    f.TdefAutoNumberOffset = 0x14;
    f.TdefTableTypeOffset = 0x28;
    f.TdefMaxColumnsOffset = 0x29;
    f.TdefVarColumnsOffset = 0x2B;
    f.TdefColumnCountOffset = 0x2D;
    f.TdefIndexCountOffset = 0x2F;
    f.TdefRealIndexCountOffset = 0x33;
    f.TdefOwnedPagesOffset = 0x37;
    f.TdefFreePagesOffset = 0x3B;
    f.TdefHeaderEnd = 0x3F;
    f.TdefRealIndexCountEntry = 12;
    f.ColumnEntrySize = 25;
    f.ColumnTypeOffset = 0;
    f.ColumnNumberOffset = 5;
    f.ColumnVarIndexOffset = 7;
    f.ColumnMiscOffset = 11;
    // Zero: text here is UCS-2, so columns carry no code page of their own.
    f.ColumnCodePageOffset = 0;
    f.ColumnFlagsOffset = 15;
    f.ColumnExtFlagsOffset = 16;
    f.ColumnFixedOffsetOffset = 21;
    f.ColumnLengthOffset = 23;
    f.NameLengthSize = 2;
    f.RealIndexEntrySize = 52;
    f.RealIndexColumnsOffset = 4;
    f.RealIndexUsageMapOffset = 34;
    f.RealIndexFirstPageOffset = 38;
    f.RealIndexFlagsOffset = 46;
    f.IndexEntrySize = 28;
    f.IndexNumberOffset = 4;
    f.IndexDataNumberOffset = 8;
    f.IndexTypeOffset = 23;
    f.DataRowCountOffset = 12;
    f.DataRowTableOffset = 14;
    f.RowColumnCountSize = 2;
    f.RowVarCountSize = 2;
    f.RowVarOffsetSize = 2;
    f.RowHasJumpTable = false;
    // Zero: writers put the page's free space in bytes 2-3 instead of a mark.
    f.TdefPageMark = 0;
    f.DefinitionMarks = true;
    f.IndexRelatedIndexOffset = 13;
    f.IndexCascadeOffset = 21;
    f.RealIndexDescending = 0x02;
    f.RealIndexFlagsAlways = 0x80;
    // Again 5 bytes of kind and start page, then 64 bytes of bits covering 512 pages.
    f.NewInlineMapSize = 69;  // 64 bytes of bits
    return f;
}

// All three tables are constants with static storage, so FormatFor can hand out references that
// stay valid for the whole program.
constexpr Format Jet3Format = MakeJet3();
constexpr Format Jet4Format = MakeJet4("Jet4");
constexpr Format AceFormat = MakeJet4("ACE");

}  // namespace

// Jet3 and Jet4 get their own tables; every Ace* value, and any other value, falls to the default
// and gets the shared ACE table.
const Format& FormatFor(FormatVersion version) {
    switch (version) {
    case FormatVersion::Jet3: return Jet3Format;
    case FormatVersion::Jet4: return Jet4Format;
    default: return AceFormat;
    }
}

}  // namespace jet
