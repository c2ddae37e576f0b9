// generate-key-codes: writes the key-code tables of the text key encoder
// (jet/TextKeyCodeTables.inc, jet/Jet3KeyCodeTable.inc) from the stored keys
// of the shared index-codes files. Writes nothing when a key does not fit a
// known shape; TextKeyCodesTest fails while the checked-in tables differ from
// what this writes.
//
//   generate-key-codes [shared-folder [jet-folder]]
//   (or: cmake --build build --target key-codes)
#include "KeyCodeTables.h"

#include <exception>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::cout << "wrote " << file.string() << "\n";
}

bool Report(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) std::cerr << "generate-key-codes: " << problem << "\n";
    return problems.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3) {
        std::cerr << "usage: generate-key-codes [shared-folder [jet-folder]]\n";
        return 2;
    }
    const fs::path shared = argc > 1 ? fs::path(argv[1]) : fs::path(SW_SHARED_DIR);
    const fs::path jet = argc > 2 ? fs::path(argv[2]) : fs::path(SW_SOURCE_DIR) / "jet";
    try {
        std::vector<fs::path> files;
        for (const auto& name : keycodes::IndexCodeFiles()) files.push_back(shared / name);
        const keycodes::TextKeyCodeTables tables = keycodes::DeriveTextKeyCodes(files);
        const keycodes::Jet3KeyCodeTable jet3 = keycodes::DeriveJet3KeyCodes(shared / keycodes::Access97CodesFile);
        const bool derived = Report(tables.Problems) & Report(jet3.Problems);
        if (!derived || tables.Older.empty() || tables.Newer.empty() || jet3.Codes.empty()) {
            std::cerr << "generate-key-codes: the stored keys do not give whole tables; nothing was written\n";
            return 1;
        }
        Write(jet / "TextKeyCodeTables.inc", keycodes::TextKeyCodeTablesText(tables));
        Write(jet / "Jet3KeyCodeTable.inc", keycodes::Jet3KeyCodeTableText(jet3));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "generate-key-codes: " << e.what() << "; nothing more was written\n";
        return 1;
    }
}
