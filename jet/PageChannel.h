// Whole-page access to a database file: maps the file into memory for
// reading and writes whole pages back in place. Owns the file descriptor and
// the mapping. Every page number is checked; a page outside the file is a
// JetError naming the file and page. An overlay (the pages of a write
// transaction not yet in the file) can be laid over the file, so that readers
// see changes that are still pending.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jet {

class PageChannel {
public:
    // Opens the file; pageSize may be set later (after the header was read).
    PageChannel(const std::string& path, bool writable);
    // A channel over bytes in memory (tests build small files this way).
    PageChannel(std::vector<uint8_t> bytes, const std::string& name);
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    const std::string& Path() const { return FPath; }
    uint64_t FileSize() const { return FSize; }
    void SetPageSize(uint32_t pageSize) { FPageSize = pageSize; }
    uint32_t PageSize() const { return FPageSize; }
    // Pages as readers see them: the file's, or the overlay's count while one is laid over it.
    uint32_t PageCount() const { return FOverlayCount ? *FOverlayCount : FilePageCount(); }
    uint32_t FilePageCount() const { return FPageSize ? uint32_t(FSize / FPageSize) : 0; }
    bool Writable() const { return FWritable; }

    // The bytes of one page (valid while the channel lives and the page is not rewritten).
    const uint8_t* Page(uint32_t number) const;
    // The page as stored in the file, whatever overlay is laid over it.
    const uint8_t* FilePage(uint32_t number) const;
    // Lays pending pages (page number -> bytes) over the file; pageCount
    // counts the file's pages plus those the overlay adds. Both must outlive
    // the overlay; nullptr removes it.
    void SetOverlay(const std::map<uint32_t, std::vector<uint8_t>>* pages, const uint32_t* pageCount);
    // Raw bytes at the start of the file (for the header before the page size is known).
    const uint8_t* Bytes(uint64_t offset, uint64_t length) const;
    // Replaces a page's bytes (length = page size). Throws when read-only.
    void WritePage(uint32_t number, const uint8_t* data);
    // Flushes written pages to disk.
    void Flush();

private:
    [[noreturn]] void Fail(const std::string& what, int64_t page) const;
    void Map();
    void Unmap();

    std::string FPath;
    int FFd = -1;
    bool FWritable = false;
    uint64_t FSize = 0;
    uint32_t FPageSize = 0;
    const uint8_t* FData = nullptr;  // mapped file, or FMemory's bytes
    bool FMapped = false;            // FData is an mmap region
    std::vector<uint8_t> FMemory;    // in-memory channel contents
    const std::map<uint32_t, std::vector<uint8_t>>* FOverlay = nullptr;  // pending pages shown to readers
    const uint32_t* FOverlayCount = nullptr;                             // page count with the overlay
};

}  // namespace jet
