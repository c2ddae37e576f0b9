// The plan of one scan of a virtual table, as xBestIndex chooses it and
// xFilter carries it out: the columns the statement reads, the columns its
// equality filters compare (their values come first among xFilter's
// arguments) and the number-against-text comparisons the bridge makes itself
// (their texts follow). SQLite hands a plan over as text; Text and Read are
// each other's inverse.
#pragma once

#include <string>
#include <vector>

namespace jet {

struct ScanPlan {
    struct NumberText {
        int Column = 0;        // position of a number column
        unsigned char Op = 0;  // SQLITE_INDEX_CONSTRAINT_* comparing it with a text
    };
    std::vector<int> Used;      // column positions the statement reads
    std::vector<int> Equal;     // column positions of the equality filters, in argument order
    std::vector<NumberText> Compared;

    // "<used>|<equal>|<column,op,...>", each a comma-separated list.
    std::string Text() const;
    // The plan a Text() gave (nullptr: an empty plan).
    static ScanPlan Read(const char* text);
};

}  // namespace jet
