// The format description of each file version (Jet 3, Jet 4, ACE): every
// version-dependent size and offset of the header, table definition, column
// and index descriptors, data pages and rows, in one table per version,
// addressed by field name. Nothing else in the engine hard-codes them.
#pragma once

#include <cstdint>

namespace jet {

// The file versions the engine knows; ACE versions share one format description.
enum class FormatVersion { Jet3, Jet4, Ace12, Ace14, Ace15, Ace16, Ace17 };

struct Format {
    const char* Name;               // "Jet3", "Jet4", "ACE"
    uint32_t PageSize;
    bool UnicodeText;               // text stored as UCS-2 (may be compressed) vs. code page bytes

    // Header page (page 0).
    uint32_t HeaderVersionOffset;   // byte holding the version code
    uint32_t HeaderMaskedOffset;    // start of the RC4-masked area
    uint32_t HeaderMaskedLength;    // its length
    uint32_t HeaderCodePageOffset;  // text code page (inside the masked area)
    uint32_t HeaderDbKeyOffset;     // encryption key, 0 when not encrypted
    uint32_t HeaderPasswordOffset;  // database password
    uint32_t HeaderPasswordLength;
    uint32_t HeaderCreationDateOffset;  // double, masks the password (0 = no mask)
    uint32_t HeaderSortOrderOffset;

    // Page types.
    uint8_t PageTypeData;
    uint8_t PageTypeTableDef;
    uint8_t PageTypeUsageMap;

    // Table definition page.
    uint32_t TdefNextPageOffset;    // next page of the definition chain
    uint32_t TdefLengthOffset;      // total bytes of the definition (Unicode formats)
    uint32_t TdefContinuationHeader; // bytes skipped on continuation pages
    uint32_t TdefRowCountOffset;
    uint32_t TdefAutoNumberOffset;
    uint32_t TdefTableTypeOffset;
    uint32_t TdefMaxColumnsOffset;
    uint32_t TdefVarColumnsOffset;
    uint32_t TdefColumnCountOffset;
    uint32_t TdefIndexCountOffset;  // logical indexes
    uint32_t TdefRealIndexCountOffset; // physical indexes
    uint32_t TdefOwnedPagesOffset;  // row pointer of the data usage map
    uint32_t TdefFreePagesOffset;
    uint32_t TdefHeaderEnd;         // where the per-index row counts begin
    uint32_t TdefRealIndexCountEntry; // size of one physical index row-count entry

    // Column descriptor.
    uint32_t ColumnEntrySize;
    uint32_t ColumnTypeOffset;
    uint32_t ColumnNumberOffset;
    uint32_t ColumnVarIndexOffset;
    uint32_t ColumnMiscOffset;       // sort order / precision+scale / complex id
    uint32_t ColumnCodePageOffset;   // Jet 3 text code page (0 = none)
    uint32_t ColumnFlagsOffset;
    uint32_t ColumnExtFlagsOffset;   // 0 = none
    uint32_t ColumnFixedOffsetOffset;
    uint32_t ColumnLengthOffset;
    uint32_t NameLengthSize;         // bytes of a name's length prefix

    // Physical index descriptor.
    uint32_t RealIndexEntrySize;
    uint32_t RealIndexColumnsOffset;  // 10 x (column number 2, order 1)
    uint32_t RealIndexUsageMapOffset;
    uint32_t RealIndexFirstPageOffset;
    uint32_t RealIndexFlagsOffset;
    uint32_t RealIndexMaxColumns;

    // Logical index descriptor.
    uint32_t IndexEntrySize;
    uint32_t IndexNumberOffset;
    uint32_t IndexDataNumberOffset;
    uint32_t IndexTypeOffset;

    // Data page.
    uint32_t DataFreeSpaceOffset;
    uint32_t DataOwnerOffset;       // table definition page owning the data page
    uint32_t DataRowCountOffset;
    uint32_t DataRowTableOffset;    // first entry of the row offsets table
    uint16_t RowOffsetMask;
    uint16_t RowDeletedFlag;
    uint16_t RowOverflowFlag;       // the row is a pointer to the row's real place

    // Row layout.
    uint32_t RowColumnCountSize;    // 1 (Jet 3) or 2
    uint32_t RowVarCountSize;       // 1 (Jet 3) or 2
    uint32_t RowVarOffsetSize;      // 1 (Jet 3, with jump table) or 2
    bool RowHasJumpTable;
    uint32_t RowJumpSpan;           // bytes of row covered by one jump table entry

    // Long values (memo / OLE).
    uint32_t LongValueHeaderSize;

    // Usage maps.
    uint32_t UsageMapPageHeader;    // bytes before the bitmap on a reference map page
    uint32_t FreePagesMapPointer;   // row pointer of the database's map of free pages (bit set = free)

    // What Access writes into a new table definition beyond the fields above.
    uint16_t TdefPageMark;          // bytes 2-3 of each definition page (Jet 3: "VC"); 0: the page's free space there
    bool DefinitionMarks;           // header, column and index descriptors carry Access's marks (Jet 4 / ACE)
    uint32_t IndexRelatedIndexOffset; // logical index: the related table's index (-1: no relationship)
    uint32_t IndexCascadeOffset;    // logical index: the two cascade bytes Access sets to 4
    uint8_t RealIndexDescending;    // order byte of a descending index column
    uint8_t RealIndexFlagsAlways;   // physical index flag bits Access always sets
    uint32_t NewInlineMapSize;      // bytes of a new inline usage map row (kind, start page, bitmap)
};

// Stored values that are the same in every version, read and written alike.
constexpr uint8_t UserTableType = 0x4E;          // table definition: table type byte
constexpr uint8_t SystemTableType = 0x53;
constexpr uint8_t IndexFlagUnique = 0x01;        // physical index flags
constexpr uint8_t IndexFlagIgnoreNulls = 0x02;
constexpr uint8_t IndexFlagRequired = 0x08;
constexpr uint8_t IndexTypePrimary = 0x01;       // logical index type byte
constexpr uint8_t IndexTypeForeign = 0x02;
constexpr uint16_t UnusedIndexColumn = 0xFFFF;   // an empty slot of a physical index's column list
constexpr uint8_t IndexOrderAscending = 0x01;    // order byte of an index column; readers take any other
                                                 // as descending (files show 0x00 and 0x02)

// The description for a version; Ace* share one table.
const Format& FormatFor(FormatVersion version);

}  // namespace jet
