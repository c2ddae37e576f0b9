// libFuzzer entry for the consistency checker: writes the input to a private
// temporary file and runs the whole check on it (row counts, every value with
// its long-value chains, usage maps, every index page and key). The checker
// reports what it finds; a JetError is the expected end of a file that cannot
// be opened at all; anything else (crash, sanitizer report, other exception,
// hang) is a finding.

#include "FuzzImage.h"
#include "jet/JetError.h"
#include "jet/Verify.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* Target = "fuzz_jet_verify";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzimage::Prepare(Target);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzimage::WriteImage(data, size))
        return 0;
    try {
        const jet::VerifyReport report = jet::VerifyDatabase(fuzzimage::ImagePath());
        (void)report.Ok();
    } catch (const jet::JetError&) {
        // Expected when the file cannot be opened at all.
    }
    return 0;
}
