// A scan plan as text and back.
#include "jet/sql/ScanPlan.h"

#include <cstdlib>

namespace jet {

namespace {

// For example, {1,4,7} gives "1,4,7", and an empty list gives "".
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(numbers[i]);
    }
    return text;
}

// Each comma-separated field goes through atoi, so an empty field gives 0. An empty text gives no
// numbers at all.
std::vector<int> SplitNumbers(const std::string& text) {
    std::vector<int> numbers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        numbers.push_back(std::atoi(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return numbers;
}

}  // namespace

// Each comparison is flattened into its column and operator, in that order.
std::string ScanPlan::Text() const {
    std::vector<int> pairs;
    for (const NumberText& c : Compared) {
        pairs.push_back(c.Column);
        pairs.push_back(int(c.Op));
    }
    return JoinNumbers(Used) + "|" + JoinNumbers(Equal) + "|" + JoinNumbers(pairs);
}

ScanPlan ScanPlan::Read(const char* text) {
    ScanPlan plan;
    const std::string all = text ? text : "";
    const size_t bar = all.find('|');
    plan.Used = SplitNumbers(all.substr(0, bar));
    // Without a first bar, no second bar is looked for, and the plan keeps only Used.
    const size_t bar2 = bar == std::string::npos ? bar : all.find('|', bar + 1);
    if (bar != std::string::npos) plan.Equal = SplitNumbers(all.substr(bar + 1, bar2 - bar - 1));
    if (bar2 != std::string::npos) {
        const std::vector<int> pairs = SplitNumbers(all.substr(bar2 + 1));  // column, operator, column, ...
        // An odd number left over at the end, with no operator after it, is dropped.
        for (size_t k = 0; k + 1 < pairs.size(); k += 2) plan.Compared.push_back({pairs[k], (unsigned char)pairs[k + 1]});
    }
    return plan;
}

}  // namespace jet
