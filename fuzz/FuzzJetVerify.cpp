// libFuzzer entry for the consistency checker: writes the input to a private
// temporary file and runs the whole check on it (row counts, every value with
// its long-value chains, usage maps, every index page and key). The checker
// reports what it finds; a JetError is the expected end of a file that cannot
// be opened at all; anything else (crash, sanitizer report, other exception,
// hang) is a finding.

#include "jet/JetError.h"
#include "jet/Verify.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ImagePath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/fuzz_jet_verify_" + std::to_string(getpid()) + ".mdb";
    }();
    return path;
}

bool WriteImage(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(ImagePath().c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit([] { std::remove(ImagePath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteImage(data, size))
        return 0;
    try {
        const jet::VerifyReport report = jet::VerifyDatabase(ImagePath());
        (void)report.Ok();
    } catch (const jet::JetError&) {
        // Expected when the file cannot be opened at all.
    }
    return 0;
}
