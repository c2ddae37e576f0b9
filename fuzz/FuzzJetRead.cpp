// libFuzzer entry for the Access engine's reader: writes the input to a
// private temporary file, opens it, reads the catalogue, every table
// definition (system tables included) and every value of every row. A
// JetError is the expected end of a damaged input; anything else (crash,
// sanitizer report, other exception, hang) is a finding.

#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/TableReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per process, rewritten for each input (in /dev/shm when present).
const std::string& ImagePath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/fuzz_jet_read_" + std::to_string(getpid()) + ".mdb";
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

void ReadAll(jet::Database& db) {
    for (const std::string& name : db.TableNames(true)) {
        try {
            auto def = db.Table(name);
            auto reader = db.OpenReader(name);
            uint64_t sink = 0;
            while (reader->Next()) {
                for (const jet::Value& value : reader->Values())
                    sink += value.ToString().size();
                sink += reader->RawRow().size();
            }
            (void)sink;
        } catch (const jet::JetError&) {
            // A damaged table ends in a clear error; go on with the next one.
        }
    }
    (void)db.QueryNames();
    (void)db.LinkedTableNames();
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
        auto db = jet::Database::Open(ImagePath(), true);
        ReadAll(*db);
    } catch (const jet::JetError&) {
        // Expected for damaged input.
    }
    return 0;
}
