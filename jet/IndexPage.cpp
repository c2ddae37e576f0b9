// Index page layout.
#include "jet/IndexPage.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"

#include <algorithm>
#include <cstring>

namespace jet {

namespace {

// Jet 3 keeps the prefix length in one byte; the byte after it (0x15, and
// 0x1A in later versions) is left as it stands.
constexpr IndexPageFormat Jet3IndexPages{0x04, 0x03, 0x02, 0x04, 0x08, 0x0C, 0x10, 0x14, 1, 0x16, 0xF8, 4, 4};
// Formats with UnicodeText use this layout, with a two-byte prefix length; all others use the Jet
// 3 one.
constexpr IndexPageFormat Jet4IndexPages{0x04, 0x03, 0x02, 0x04, 0x0C, 0x10, 0x14, 0x18, 2, 0x1B, 0x1E0, 4, 4};

// Marked noreturn so callers can use it as a plain guard; the page number goes into the error
// context.
[[noreturn]] void Damaged(const std::string& file, const std::string& table, uint32_t page, const std::string& what) {
    throw JetError("damaged index page: " + what, ErrorContext{file, table, {}, int64_t(page)});
}

// Reads n bytes most significant first; for example 00 01 02 with n = 3 gives 258. It is used for
// the row and child pointers inside entries.
uint32_t ReadBigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

const IndexPageFormat& IndexPageFormatFor(const Format& format) {
    return format.UnicodeText ? Jet4IndexPages : Jet3IndexPages;
}

// The row pointer is the RowPointerSize bytes just before the child pointer, or at the very end on
// a leaf: three bytes of page, then one byte of row. For example, a leaf entry ending 00 00 2A 05
// gives page 42, row 5. DecodeIndexPage's minimum length guarantees the bytes are there.
RowLocation IndexPage::EntryRow(size_t i, const IndexPageFormat& layout) const {
    const auto& e = Entries.at(i);
    size_t end = e.size() - (Leaf ? 0 : layout.ChildPointerSize);
    const uint8_t* p = e.data() + end - layout.RowPointerSize;
    return RowLocation{ReadBigEndian(p, 3), p[3]};
}

// Reads the last four bytes, which on intermediate entries are the child page number; on a leaf
// they would be the row pointer.
uint32_t IndexPage::Child(size_t i) const {
    const auto& e = Entries.at(i);
    return ReadBigEndian(e.data() + e.size() - 4, 4);
}

std::vector<uint8_t> IndexPage::KeyAndRow(size_t i, const IndexPageFormat& layout) const {
    const auto& e = Entries.at(i);
    return std::vector<uint8_t>(e.begin(), e.end() - (Leaf ? 0 : layout.ChildPointerSize));
}

IndexPage DecodeIndexPage(const uint8_t* page, uint32_t number, const Format& format, const std::string& file,
                          const std::string& table) {
    const IndexPageFormat& l = IndexPageFormatFor(format);
    IndexPage result;
    result.Number = number;
    // Any other page type is refused before a single header field is trusted.
    if (page[0] != l.LeafType && page[0] != l.IntermediateType) Damaged(file, table, number, "not an index page");
    result.Leaf = page[0] == l.LeafType;
    result.Prev = ReadU32(page + l.PrevPageOffset);
    result.Next = ReadU32(page + l.NextPageOffset);
    result.PrefixLength = l.PrefixLengthSize == 1 ? page[l.PrefixLengthOffset] : ReadU16(page + l.PrefixLengthOffset);
    result.Tail = result.Leaf ? 0 : ReadU32(page + l.TailPageOffset);
    uint32_t freeSpace = ReadU16(page + l.FreeSpaceOffset);
    // Keeps end at or above EntriesOffset, so the entry lengths below cannot wrap around.
    if (freeSpace > format.PageSize - l.EntriesOffset) Damaged(file, table, number, "free space beyond the page");
    uint32_t end = format.PageSize - freeSpace;
    uint32_t start = l.EntriesOffset;
    const uint32_t minimum = l.RowPointerSize + (result.Leaf ? 0 : l.ChildPointerSize);
    // Each entry is at least `minimum` bytes long, so this is an upper bound on the entry count.
    result.Entries.reserve((end - start) / minimum);
    // Every entry after the first is stored without the shared prefix; the prefix is copied back
    // from the first entry, which is stored whole. `start` advances to where the next entry
    // begins.
    auto entryEndingAt = [&](uint32_t pos) {
        const uint32_t shared = result.Entries.empty() ? 0 : result.PrefixLength;
        // The prefix must come from the first entry, so it cannot be longer than that entry.
        if (shared > 0 && shared > result.Entries.front().size())
            Damaged(file, table, number, "prefix longer than the first entry");
        std::vector<uint8_t> entry(shared + (pos - start));
        if (shared > 0) std::memcpy(entry.data(), result.Entries.front().data(), shared);
        std::memcpy(entry.data() + shared, page + start, pos - start);
        // An entry must at least hold its row pointer and, on intermediate pages, its child
        // pointer; EntryRow and Child rely on this.
        if (entry.size() < minimum) Damaged(file, table, number, "entry shorter than its pointers");
        result.Entries.push_back(std::move(entry));
        start = pos;
    };
    // Bit i of the mask set: an entry ends i bytes after the first one starts
    // (bits from 1 to the used length; the last entry ends there anyway).
    const uint32_t span = end - l.EntriesOffset;
    for (uint32_t byte = 0; byte * 8 < span; ++byte) {
        // `bits &= bits - 1` clears the lowest set bit, and ctz gives its position. For example, a
        // first mask byte of 0x14 ends entries 2 and 4 bytes after EntriesOffset.
        for (uint32_t bits = page[l.BitmaskOffset + byte]; bits != 0; bits &= bits - 1) {
            const uint32_t bit = byte * 8 + uint32_t(__builtin_ctz(bits));
            // Set bits come in rising order, so every later bit is past the used bytes as well.
            if (bit >= span) break;
            // A bit at 0 would make an empty entry and is skipped.
            if (bit > 0) entryEndingAt(l.EntriesOffset + bit);
        }
    }
    // The last entry always ends at `end`, even though the encoder also sets its bit; a page with
    // no used bytes has no entries.
    if (span > 0) entryEndingAt(end);
    return result;
}

bool KeyAndRowBelow(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, size_t rowPointerSize) {
    // Where an entry is shorter than a row pointer, it counts as all row pointer with an empty
    // key.
    const size_t aKey = aSize >= rowPointerSize ? aSize - rowPointerSize : 0;
    const size_t bKey = bSize >= rowPointerSize ? bSize - rowPointerSize : 0;
    // For example, keys 01 41 and 01 41 42 agree over two bytes, so the shorter one is lower,
    // whatever its row pointer bytes are.
    const int keys = std::memcmp(a, b, std::min(aKey, bKey));
    if (keys != 0) return keys < 0;
    if (aKey != bKey) return aKey < bKey;
    return std::lexicographical_compare(a + aKey, a + aSize, b + bKey, b + bSize);
}

bool EntryBelow(const IndexPage& page, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const IndexPageFormat& layout) {
    const size_t child = page.Leaf ? 0 : layout.ChildPointerSize;
    // Entries too short to hold a child pointer fall back to comparing their whole bytes.
    if (a.size() < child || b.size() < child) return a < b;
    return KeyAndRowBelow(a.data(), a.size() - child, b.data(), b.size() - child, layout.RowPointerSize);
}

uint32_t EffectivePrefixLength(const IndexPage& index) {
    if (index.Entries.empty()) return 0;
    const auto& first = index.Entries.front();
    // The prefix is kept at least one byte shorter than the first entry.
    uint32_t prefix = std::min<uint32_t>(index.PrefixLength, uint32_t(first.size()) - 1);
    for (const auto& e : index.Entries) {
        // Most entries share all of it: one comparison instead of a byte loop.
        if (e.size() >= prefix && std::memcmp(e.data(), first.data(), prefix) == 0) continue;
        uint32_t common = 0;
        while (common < prefix && common < e.size() && e[common] == first[common]) ++common;
        // The prefix only ever shrinks, so the result is shared by every entry.
        prefix = std::min(prefix, common);
    }
    return prefix;
}

uint32_t CommonPrefixLength(const std::vector<std::vector<uint8_t>>& entries) {
    if (entries.size() < 2) return 0;
    IndexPage probe;
    probe.Entries = entries;
    // It starts from the first entry's full length, so only what the entries share limits it.
    probe.PrefixLength = uint32_t(entries.front().size());
    return EffectivePrefixLength(probe);
}

namespace {

// The shared prefix as the page can record it (one byte on Jet 3 pages).
uint32_t StoredPrefixLength(const IndexPage& index, const IndexPageFormat& l) {
    // The shared prefix is cut to the largest value the prefix-length field can hold. A shorter
    // stored prefix only costs space.
    return std::min<uint32_t>(EffectivePrefixLength(index), l.PrefixLengthSize == 1 ? 0xFF : 0xFFFF);
}

// Bytes the entries take written with that prefix, from the page's start.
size_t EncodedEnd(const IndexPage& index, const IndexPageFormat& l, uint32_t prefix) {
    size_t pos = l.EntriesOffset;
    // For example, entries of 10, 8 and 9 bytes with prefix 5 end at EntriesOffset + 10 + 3 + 4.
    for (size_t i = 0; i < index.Entries.size(); ++i) pos += index.Entries[i].size() - (i == 0 ? 0 : prefix);
    return pos;
}

}  // namespace

bool IndexPageSpace::Fits(const Format& format) const { return End <= format.PageSize; }

IndexPageSpace MeasureIndexPage(const IndexPage& index, const Format& format) {
    const IndexPageFormat& l = IndexPageFormatFor(format);
    IndexPageSpace space;
    space.Prefix = StoredPrefixLength(index, l);
    space.End = EncodedEnd(index, l, space.Prefix);
    return space;
}

IndexPageSpace MeasureIndexPageAfterInsert(const IndexPage& index, size_t slot, const Format& format) {
    const IndexPageFormat& l = IndexPageFormatFor(format);
    const uint32_t prefix = index.PrefixLength;
    const std::vector<uint8_t>& first = index.Entries.front();
    const std::vector<uint8_t>& added = index.Entries.at(slot);
    // A new first entry, or one that does not share the prefix, changes what all share.
    if (slot == 0 || prefix >= first.size() || prefix > (l.PrefixLengthSize == 1 ? 0xFFu : 0xFFFFu) ||
        added.size() < prefix || std::memcmp(added.data(), first.data(), prefix) != 0)
        return MeasureIndexPage(index, format);
    // Every entry, the new one included, still shares the old prefix, so only the total length
    // changes.
    IndexPageSpace space;
    space.Prefix = prefix;
    space.End = EncodedEnd(index, l, prefix);
    return space;
}

bool IndexPageFits(const IndexPage& index, const Format& format) { return MeasureIndexPage(index, format).Fits(format); }

void EncodeIndexPage(const IndexPage& index, uint8_t* page, const Format& format, const std::string& file,
                     const std::string& table) {
    EncodeIndexPage(index, MeasureIndexPage(index, format), page, format, file, table);
}

void EncodeIndexPage(const IndexPage& index, const IndexPageSpace& space, uint8_t* page, const Format& format,
                     const std::string& file, const std::string& table) {
    const IndexPageFormat& l = IndexPageFormatFor(format);
    const uint32_t prefix = space.Prefix;
    // The check comes before the page is touched, so a page that does not fit is left exactly as
    // it was.
    if (!space.Fits(format))
        throw JetError("index page full; nothing was changed", ErrorContext{file, table, {}, int64_t(index.Number)});
    // Header bytes before the bitmask (owner, the byte after the prefix length and the like) are
    // kept; the bitmask and entry area are zeroed so no stale bits or bytes remain.
    std::memset(page + l.BitmaskOffset, 0, format.PageSize - l.BitmaskOffset);
    uint32_t pos = l.EntriesOffset;
    for (size_t i = 0; i < index.Entries.size(); ++i) {
        const auto& e = index.Entries[i];
        uint32_t skip = i == 0 ? 0 : prefix;
        if (e.size() < skip || pos + (e.size() - skip) > format.PageSize)  // a layout not made for these entries
            throw JetError("index page laid out wrongly; nothing was changed",
                           ErrorContext{file, table, {}, int64_t(index.Number)});
        std::memcpy(page + pos, e.data() + skip, e.size() - skip);
        pos += uint32_t(e.size() - skip);
        // Each entry's end is marked, the last one included; DecodeIndexPage ignores that last bit
        // because it ends at `end` anyway.
        uint32_t bit = pos - l.EntriesOffset;
        page[l.BitmaskOffset + bit / 8] |= uint8_t(1u << (bit % 8));
    }
    page[0] = index.Leaf ? l.LeafType : l.IntermediateType;
    if (l.PrefixLengthSize == 1) page[l.PrefixLengthOffset] = uint8_t(prefix);
    else WriteU16(page + l.PrefixLengthOffset, uint16_t(prefix));
    // Free space is what follows the last entry, which matches how DecodeIndexPage finds `end`.
    WriteU16(page + l.FreeSpaceOffset, uint16_t(format.PageSize - pos));
    WriteU32(page + l.PrevPageOffset, index.Prev);
    WriteU32(page + l.NextPageOffset, index.Next);
    WriteU32(page + l.TailPageOffset, index.Leaf ? 0 : index.Tail);  // a leaf names no tail
}

}  // namespace jet
