// The file a fuzz target hands to the engine: one per process (in /dev/shm
// when present), rewritten for each input and removed when the process ends
// normally (scripts/fuzz sweeps up after workers ended on a timeout).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzimage {

// The image's path; the first call fixes it (prefix names the target, e.g.
// "fuzz_jet_read"), later calls return the same path.
inline const std::string& ImagePath(const char* prefix = "fuzz_jet") {
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + prefix +
                                    "_" + std::to_string(getpid()) + ".mdb";
    return path;
}

// Fixes the image's path and removes the file when the process ends (call
// once, from LLVMFuzzerInitialize).
inline void Prepare(const char* prefix) {
    ImagePath(prefix);
    std::atexit([] { std::remove(ImagePath().c_str()); });
}

inline bool WriteImage(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(ImagePath().c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace fuzzimage
