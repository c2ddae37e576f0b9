// The Access text collation's quick comparison (primary bytes character by
// character, whole keys only where those are the same) against the comparison
// of whole keys: the sign must agree on every pair. Pairs come from every
// character of the code tables, the texts of the index-codes files and random
// texts built from the characters where the quick path has to give up or
// hand over: case, accents, ß/ss, hyphens, apostrophes, blanks (also at the
// end), combining marks, characters no table holds and bytes that are not UTF-8.
#include "jet/Database.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"
#include "jet/TextKeyCodes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Failures named by both texts; counts how many pairs were compared.
class PairChecker {
public:
    void Check(const std::string& a, const std::string& b) {
        ++FPairs;
        const int quick = Sign(jet::CompareNoCase(a.data(), int(a.size()), b.data(), int(b.size())));
        const int keys = Sign(jet::CompareKeys(a.data(), int(a.size()), b.data(), int(b.size())));
        if (quick != keys && ++FFailures <= 20)
            ADD_FAILURE() << "'" << a << "' vs '" << b << "': quick " << quick << ", keys " << keys;
    }
    void All(const std::vector<std::string>& texts) {
        for (const auto& a : texts)
            for (const auto& b : texts) Check(a, b);
    }
    long Pairs() const { return FPairs; }

private:
    long FPairs = 0;
    int FFailures = 0;
};

std::string Utf8(char32_t c) {
    std::string out;
    jet::AppendUtf8(out, c);
    return out;
}

// Characters the quick path must treat with care, besides every table character.
const std::vector<std::string> Awkward = {
    "a", "A", "b", "B", "s", "S", "ss", "SS", "ß", "ẞ", "ä", "Ä", "á", "à", "â", "e", "é", "É", "o", "ö", "Ö",
    "u", "ü", "Ü", "-", "'", "\u2011", " ", "\t", "\u0301", "\u0308", "²", "2", "æ", "ae", "Æ", "œ", "ø",
    "\u05d0", "\u4e2d", "\U0001F600", "\xff", "\xc3", "\x01", "z", "Z", "ʼ", "\u00a0", "I", "ı", "İ", "ÿ", "Ÿ"};

TEST(CollationTest, QuickComparisonAgreesWithWholeKeysOnEveryTableCharacter) {
    std::vector<std::string> singles;
    for (const auto& code : jet::CharKeyCodes(false)) singles.push_back(Utf8(code.Char));
    for (const auto& code : jet::CharKeyCodes(true)) singles.push_back(Utf8(code.Char));
    singles.insert(singles.end(), Awkward.begin(), Awkward.end());
    PairChecker checker;
    checker.All(singles);
    // Each character between letters and before blanks, against its neighbours' forms.
    std::vector<std::string> framed;
    for (const auto& c : singles) {
        framed.push_back("a" + c + "b");
        framed.push_back("A" + c + "B");
        framed.push_back(c + " ");
        framed.push_back("x" + c);
    }
    for (size_t i = 0; i < framed.size(); ++i)
        for (size_t j = i; j < framed.size() && j < i + 40; ++j) {
            checker.Check(framed[i], framed[j]);
            checker.Check(framed[j], framed[i]);
        }
    EXPECT_GT(checker.Pairs(), 1000000);
}

TEST(CollationTest, PrimaryBytesAreNeverBelowTheEndMark) {
    // The quick path relies on 0x01 ending the primary bytes below every one of them.
    for (bool newer : {false, true})
        for (const auto& code : jet::CharKeyCodes(newer))
            for (int i = 0; i < code.PrimarySize(); ++i)
                EXPECT_GE(code.Bytes[i], 0x02) << "U+" << std::hex << unsigned(code.Char);
}

TEST(CollationTest, QuickComparisonAgreesWithWholeKeysOnRandomTexts) {
    std::vector<std::string> alphabet = Awkward;
    std::mt19937 random(18);
    const auto table = jet::CharKeyCodes(false);
    for (int i = 0; i < 60; ++i) alphabet.push_back(Utf8(table[random() % table.size()].Char));
    auto text = [&](size_t maxLength) {
        std::string out;
        const size_t length = random() % (maxLength + 1);
        for (size_t k = 0; k < length; ++k) out += alphabet[random() % alphabet.size()];
        return out;
    };
    PairChecker checker;
    for (int round = 0; round < 200000; ++round) {
        const std::string a = text(8);
        std::string b;
        switch (round % 4) {
        case 0: b = text(8); break;
        case 1: b = jet::FoldCase(a); break;                                   // case only
        case 2: b = a + std::string(random() % 3, ' '); break;                 // trailing blanks
        default: b = a.substr(0, a.size() / 2) + text(3) + a.substr(a.size() / 2);  // one change inside
        }
        checker.Check(a, b);
        checker.Check(b, a);
    }
}

TEST(CollationTest, QuickComparisonAgreesWithWholeKeysOnTheIndexCodeFilesTexts) {
    std::vector<std::string> texts;
    for (const char* name : {"codes_v2000.mdb", "codes_v2010.accdb"}) {
        const auto file = testsupport::SharedFile(std::string("fixtures/index-codes/") + name);
        auto db = jet::Database::Open(file.string());
        for (const auto& table : db->TableNames()) {
            auto reader = db->OpenReader(table);
            while (reader->Next())
                for (const auto& value : reader->Values())
                    if (value.GetKind() == jet::Value::Kind::Text) texts.push_back(value.AsText());
        }
    }
    ASSERT_GT(texts.size(), 1000u);
    PairChecker checker;
    // Every text against its neighbours in file order and against its folded and blank-padded forms.
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size() && j < i + 30; ++j) {
            checker.Check(texts[i], texts[j]);
            checker.Check(texts[j], texts[i]);
        }
        checker.Check(texts[i], jet::FoldCase(texts[i]));
        checker.Check(texts[i] + " ", texts[i]);
        checker.Check(texts[i] + "-", texts[i]);
    }
}

}  // namespace
