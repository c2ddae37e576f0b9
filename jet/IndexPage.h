// Index pages of Jet 3, Jet 4 and ACE files: leaf pages (entries = key + row
// pointer) and intermediate pages (entries = the last entry of a child page +
// the child's page number), chained left to right. Entries share a page-wide
// prefix that only the first entry stores in full; a bitmask marks where each
// further entry begins. Decodes a page into whole entries and encodes them
// back with the page's own prefix length, byte for byte as stored.
#pragma once

#include "jet/RowLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct Format;

// Layout of an index page per format version.
struct IndexPageFormat {
    uint8_t LeafType;          // page type of a leaf page
    uint8_t IntermediateType;  // page type of an intermediate page
    uint32_t FreeSpaceOffset;
    uint32_t OwnerOffset;      // table definition page
    uint32_t PrevPageOffset;
    uint32_t NextPageOffset;
    uint32_t TailPageOffset;   // intermediate pages: last leaf below
    uint32_t PrefixLengthOffset;
    uint32_t PrefixLengthSize;  // bytes of the prefix length (Jet 3: 1, later: 2)
    uint32_t BitmaskOffset;
    uint32_t EntriesOffset;
    uint32_t ChildPointerSize;  // bytes of the child page number behind an intermediate entry
    uint32_t RowPointerSize;    // bytes of the row pointer behind a key (3 page + 1 row)
};

const IndexPageFormat& IndexPageFormatFor(const Format& format);

struct IndexPage {
    uint32_t Number = 0;
    bool Leaf = true;
    uint32_t Prev = 0;
    uint32_t Next = 0;
    uint32_t PrefixLength = 0;
    uint32_t Tail = 0;  // intermediate pages: the last child, which has no entry of its own
    std::vector<std::vector<uint8_t>> Entries;  // whole entries (prefix restored)

    // Leaf entries: the row the entry points at. Intermediate: the row of the
    // child's last entry.
    RowLocation EntryRow(size_t i, const IndexPageFormat& layout) const;
    // Intermediate entries: the child page.
    uint32_t Child(size_t i) const;
    // The entry without the child page (intermediate) = key + row pointer.
    std::vector<uint8_t> KeyAndRow(size_t i, const IndexPageFormat& layout) const;
};

// Reads an index page; damage (wrong type, entries beyond the page) is a JetError.
IndexPage DecodeIndexPage(const uint8_t* page, uint32_t number, const Format& format, const std::string& file,
                          const std::string& table);
// The order of index entries: by key first, then by row pointer. `a` and `b`
// are a key followed by its row pointer (`rowPointerSize` bytes, no child
// pointer). It differs from comparing the bytes whole only where one key is
// the beginning of another (a zero-length binary keys as its flag byte alone):
// that key is the lower one.
bool KeyAndRowBelow(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, size_t rowPointerSize);
// The same for two entries of one page (intermediate ones without their child pointers).
bool EntryBelow(const IndexPage& page, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const IndexPageFormat& layout);
// The prefix EncodeIndexPage will use: the page's own prefix length, shortened
// to what all entries still share.
uint32_t EffectivePrefixLength(const IndexPage& index);
// The longest prefix all entries share (0 for fewer than two entries), for a
// page written afresh.
uint32_t CommonPrefixLength(const std::vector<std::vector<uint8_t>>& entries);
// Whether the entries fit one page with that prefix.
bool IndexPageFits(const IndexPage& index, const Format& format);

// How EncodeIndexPage lays the entries out: the prefix length it stores and
// where the entries end (bytes from the page's start).
struct IndexPageSpace {
    uint32_t Prefix = 0;
    size_t End = 0;
    bool Fits(const Format& format) const;
};
IndexPageSpace MeasureIndexPage(const IndexPage& index, const Format& format);
// MeasureIndexPage for a page that has just taken one entry at `slot`, when
// before that every entry shared the page's prefix length with the first (as
// on a page decoded or just written): only the new entry is compared.
IndexPageSpace MeasureIndexPageAfterInsert(const IndexPage& index, size_t slot, const Format& format);

// Writes the entries back into a copy of the page (header kept, prefix length
// kept when still common to all entries, otherwise shortened), the page type
// from Leaf. Throws when the entries do not fit.
void EncodeIndexPage(const IndexPage& index, uint8_t* page, const Format& format, const std::string& file,
                     const std::string& table);
// The same with the layout MeasureIndexPage gave for these entries.
void EncodeIndexPage(const IndexPage& index, const IndexPageSpace& space, uint8_t* page, const Format& format,
                     const std::string& file, const std::string& table);

}  // namespace jet
