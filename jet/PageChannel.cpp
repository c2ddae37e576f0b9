// Memory-mapped page access with in-place page writes (pwrite keeps a shared
// mapping coherent on Linux).
#include "jet/PageChannel.h"

#include "jet/JetError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

// Opens the file, rejects anything that is not a regular file, and maps the whole file for
// reading. Throwing from a constructor skips the destructor, so each failure path closes the
// descriptor itself before Fail.
PageChannel::PageChannel(const std::string& path, bool writable) : FPath(path), FWritable(writable) {
    FFd = ::open(path.c_str(), writable ? O_RDWR : O_RDONLY);
    if (FFd < 0) Fail(std::string("cannot open database file: ") + std::strerror(errno), -1);
    struct stat st {};
    if (::fstat(FFd, &st) != 0) {
        // errno is saved first because close() may overwrite it before the message is built.
        int err = errno;
        ::close(FFd);
        FFd = -1;
        Fail(std::string("cannot read database file: ") + std::strerror(err), -1);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(FFd);
        FFd = -1;
        Fail("not a regular file", -1);
    }
    FSize = uint64_t(st.st_size);
    Map();
}

// FFd stays -1 and FMapped stays false, which is what sends WritePage down its in-memory branch.
PageChannel::PageChannel(std::vector<uint8_t> bytes, const std::string& name)
    : FPath(name), FWritable(true), FMemory(std::move(bytes)) {
    FSize = FMemory.size();
    FData = FMemory.data();
}

PageChannel::~PageChannel() {
    Unmap();
    if (FFd >= 0) ::close(FFd);
}

void PageChannel::Map() {
    // mmap refuses a zero length, so an empty file stays unmapped with FData null; every FilePage
    // call then fails its bounds check because FSize is 0.
    if (FSize == 0) return;
    void* p = ::mmap(nullptr, FSize, PROT_READ, MAP_SHARED, FFd, 0);
    if (p == MAP_FAILED) Fail(std::string("cannot map database file: ") + std::strerror(errno), -1);
    FData = static_cast<const uint8_t*>(p);
    FMapped = true;
}

void PageChannel::Unmap() {
    if (FMapped) ::munmap(const_cast<uint8_t*>(FData), FSize);
    FMapped = false;
    FData = nullptr;
}

void PageChannel::Fail(const std::string& what, int64_t page) const {
    throw JetError(what, ErrorContext{FPath, {}, {}, page});
}

const uint8_t* PageChannel::Page(uint32_t number) const {
    if (FOverlay) {
        auto it = FOverlay->find(number);
        if (it != FOverlay->end()) return it->second.data();
    }
    return FilePage(number);
}

void PageChannel::SetOverlay(const std::map<uint32_t, std::vector<uint8_t>>* pages, const uint32_t* pageCount) {
    FOverlay = pages;
    FOverlayCount = pages ? pageCount : nullptr;
}

const uint8_t* PageChannel::FilePage(uint32_t number) const {
    // The product is taken in 64 bits so large page numbers cannot wrap. With page size 4096 and
    // FSize 8192, page 1 passes (4096 + 4096 = 8192) and page 2 fails.
    if (FPageSize == 0 || uint64_t(number) * FPageSize + FPageSize > FSize)
        Fail("page number beyond the end of the file", number);
    return FData + uint64_t(number) * FPageSize;
}

const uint8_t* PageChannel::Bytes(uint64_t offset, uint64_t length) const {
    // The second test catches an offset plus length that wraps past 2^64.
    if (offset + length > FSize || offset + length < offset)
        Fail("file too short (" + std::to_string(FSize) + " bytes)", -1);
    return FData + offset;
}

void PageChannel::WritePage(uint32_t number, const uint8_t* data) {
    if (!FWritable) Fail("database opened read-only", number);
    if (FPageSize == 0) Fail("page size unknown", number);
    uint64_t offset = uint64_t(number) * FPageSize;
    // FMemory may reallocate when resized, so FData and FSize are reset after every write.
    if (!FMapped && FFd < 0) {
        if (offset + FPageSize > FMemory.size()) FMemory.resize(offset + FPageSize);
        std::memcpy(FMemory.data() + offset, data, FPageSize);
        FData = FMemory.data();
        FSize = FMemory.size();
        return;
    }
    uint64_t done = 0;
    // pwrite may write only part of the page, so the loop resumes at `done`; EINTR simply retries.
    while (done < FPageSize) {
        ssize_t n = ::pwrite(FFd, data + done, FPageSize - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(std::string("cannot write page: ") + std::strerror(errno), number);
        }
        done += uint64_t(n);
    }
    // A write past the end grows the file, so it is remapped at the new size. Pointers from
    // earlier Page calls refer to the unmapped region afterwards.
    if (offset + FPageSize > FSize) {
        Unmap();
        FSize = offset + FPageSize;
        Map();
    }
}

void PageChannel::Flush() {
    // Only a writable file-backed channel syncs; an in-memory channel has nothing to flush.
    if (FFd >= 0 && FWritable && ::fsync(FFd) != 0)
        Fail(std::string("cannot flush database file: ") + std::strerror(errno), -1);
}

}  // namespace jet
