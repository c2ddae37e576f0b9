// The consistency checker of an Access file: for every local table, the
// definition's counts and slots against each other and every stored row, the
// recorded row count against the live rows (a warning), every value readable
// (long-value chains included), the usage map naming only data pages of the
// table, and every index (one entry per live row, pointing at live rows of the
// table, in key order, each key the encoding of its row's values where the key
// encoder knows the types and characters, parents' entries not below their
// children's last entries). A journal of an interrupted write beside the file is reported
// first. Reads only.
#pragma once

#include <string>
#include <vector>

namespace jet {

struct VerifyReport {
    std::vector<std::string> Problems;  // one line per finding, naming table and page
    // What Access itself leaves so and the engine sets right on the next
    // write (a row count the definition records wrongly): no damage.
    std::vector<std::string> Warnings;
    int TablesChecked = 0;
    int IndexesChecked = 0;
    bool Ok() const { return Problems.empty(); }
};

// Checks the file at path (opened read-only). A file that cannot be opened at
// all throws JetError; everything found inside is reported, not thrown.
VerifyReport VerifyDatabase(const std::string& path);

}  // namespace jet
