// Access 97 text keys.
#include "jet/Jet3TextKey.h"

#include "jet/TextKeyCodes.h"

#include <algorithm>

namespace jet {

namespace {

#include "jet/Jet3KeyCodeTable.inc"

}  // namespace

std::span<const Jet3KeyCode> Jet3KeyCodes() { return Jet3Codes; }

const Jet3KeyCode* FindJet3KeyCode(char32_t c) {
    auto it = std::lower_bound(std::begin(Jet3Codes), std::end(Jet3Codes), c,
                               [](const Jet3KeyCode& code, char32_t wanted) { return code.Char < wanted; });
    return it != std::end(Jet3Codes) && it->Char == c ? &*it : nullptr;
}

bool AppendJet3TextKey(std::vector<uint8_t>& key, std::u32string_view text, std::string& refusal) {
    if (!text.empty() && text.back() == U' ') {
        refusal = "a blank at the end of the text (its Access 97 key is not known)";
        return false;
    }
    std::vector<uint8_t> accents;
    std::vector<char32_t> owners;  // the character of each accent place
    for (char32_t c : text) {
        const Jet3KeyCode* code = FindJet3KeyCode(c);
        if (!code) {
            refusal = "the character " + KeyCharName(c) + " (no known Access 97 index code)";
            return false;
        }
        key.insert(key.end(), code->Primary, code->Primary + code->PrimarySize);
        if (code->Accent != Jet3Accent::None) {
            accents.push_back(code->Accent);
            owners.push_back(c);
        }
    }
    // Plain letters at the end leave no trace; an unknown place before an
    // accent would decide where that accent stands.
    size_t last = accents.size();
    while (last > 0 && accents[last - 1] <= Jet3Accent::Plain) --last;
    for (size_t i = 0; i < last; ++i)
        if (accents[i] == Jet3Accent::Unknown) {
            refusal = "the character " + KeyCharName(owners[i]) + " before an accented letter (its Access 97 key is not known)";
            return false;
        }
    std::vector<uint8_t> halves{0};
    halves.insert(halves.end(), accents.begin(), accents.begin() + long(last));
    halves.push_back(0);
    if (halves.size() % 2) halves.push_back(0);
    for (size_t i = 0; i < halves.size(); i += 2) key.push_back(uint8_t(halves[i] << 4 | halves[i + 1]));
    return true;
}

}  // namespace jet
