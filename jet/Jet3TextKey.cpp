// Access 97 text keys.
#include "jet/Jet3TextKey.h"

#include "jet/TextKeyCodes.h"

#include <algorithm>
#include <array>

namespace jet {

namespace {

#include "jet/Jet3KeyCodeTable.inc"

}  // namespace

std::span<const Jet3KeyCode> Jet3KeyCodes() { return Jet3Codes; }

const Jet3KeyCode* FindJet3KeyCode(char32_t c) {
    if (c < 0x100) {  // most characters: looked up directly
        static const auto direct = [] {
            std::array<const Jet3KeyCode*, 0x100> codes{};
            for (const auto& code : Jet3Codes)
                if (code.Char < 0x100) codes[code.Char] = &code;
            return codes;
        }();
        return direct[c];
    }
    auto it = std::lower_bound(std::begin(Jet3Codes), std::end(Jet3Codes), c,
                               [](const Jet3KeyCode& code, char32_t wanted) { return code.Char < wanted; });
    return it != std::end(Jet3Codes) && it->Char == c ? &*it : nullptr;
}

namespace {

// Primary bytes for a character without code, in order keys only: after
// every character Access 97 has a code for (no primary byte there reaches
// 0xF0), by code point.
void AppendFallback(std::vector<uint8_t>& key, char32_t c) {
    key.push_back(0xF0);
    key.push_back(uint8_t(0x80 | ((c >> 14) & 0x7F)));
    key.push_back(uint8_t(0x80 | ((c >> 7) & 0x7F)));
    key.push_back(uint8_t(0x80 | (c & 0x7F)));
}

// The text part of a key. With refusal (index keys), a text whose key the
// stored keys do not tell is refused; without (order keys), such texts get
// the fallbacks AppendJet3OrderKey describes.
bool AppendText(std::vector<uint8_t>& key, std::u32string_view text, std::string* refusal) {
    if (refusal && !text.empty() && text.back() == U' ') {
        *refusal = "a blank at the end of the text (its Access 97 key is not known)";
        return false;
    }
    thread_local std::vector<uint8_t> accents;
    thread_local std::vector<char32_t> owners;  // the character of each accent place
    accents.clear();
    owners.clear();
    for (char32_t c : text) {
        const Jet3KeyCode* code = FindJet3KeyCode(c);
        if (!code && refusal) {
            *refusal = "the character " + KeyCharName(c) + " (no known Access 97 index code)";
            return false;
        }
        if (!code) {
            AppendFallback(key, c);
            continue;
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
            if (!refusal) {
                accents[i] = Jet3Accent::Plain;
                continue;
            }
            *refusal = "the character " + KeyCharName(owners[i]) + " before an accented letter (its Access 97 key is not known)";
            return false;
        }
    // The half bytes 0, the accents, 0, padded to whole bytes.
    auto half = [&](size_t k) -> uint8_t { return k == 0 || k > last ? 0 : accents[k - 1]; };
    for (size_t k = 0; k < last + 2; k += 2) key.push_back(uint8_t(half(k) << 4 | half(k + 1)));
    return true;
}

}  // namespace

bool AppendJet3TextKey(std::vector<uint8_t>& key, std::u32string_view text, std::string& refusal) {
    return AppendText(key, text, &refusal);
}

void AppendJet3OrderKey(std::vector<uint8_t>& key, std::u32string_view text) { AppendText(key, text, nullptr); }

}  // namespace jet
