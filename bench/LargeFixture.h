// The shared large fixture for the benchmarks: where the shared folder is
// (SW_SHARED_DIR in the environment, else the one the build was given) and the
// unpacking of quarex_large_v2003.mdb.xz (150,000 rows in quarex_loc_S3SNDDAT).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

inline std::filesystem::path SharedDir() {
    const char* env = std::getenv("SW_SHARED_DIR");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(SW_SHARED_DIR);
}

// Unpacks the large fixture to ATarget; throws naming the packed file when that fails.
inline void UnpackLargeFixture(const std::filesystem::path& ATarget) {
    const std::filesystem::path packed = SharedDir() / "fixtures" / "quarex_large_v2003.mdb.xz";
    if (!std::filesystem::exists(packed)) throw std::runtime_error("shared fixture missing: " + packed.string());
    const std::string command = "xz -dc '" + packed.string() + "' > '" + ATarget.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot unpack " + packed.string());
}

}  // namespace bench
