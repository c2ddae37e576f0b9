// libFuzzer entry for the Access engine's reader: writes the input to a
// private temporary file, opens it, reads the catalogue, every table
// definition (system tables included) and every value of every row. A
// JetError is the expected end of a damaged input; anything else (crash,
// sanitizer report, other exception, hang) is a finding.

#include "FuzzImage.h"
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/TableReader.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* Target = "fuzz_jet_read";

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
    fuzzimage::Prepare(Target);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzimage::WriteImage(data, size))
        return 0;
    try {
        auto db = jet::Database::Open(fuzzimage::ImagePath(), true);
        ReadAll(*db);
    } catch (const jet::JetError&) {
        // Expected for damaged input.
    }
    return 0;
}
