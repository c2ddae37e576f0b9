// Composes JetError messages: description first, then file, table, column, page.
#include "jet/JetError.h"

namespace jet {

// The full message goes to std::runtime_error, while the bare description is kept apart so
// Description() returns it without the suffix.
JetError::JetError(const std::string& what, const ErrorContext& context)
    : std::runtime_error(Compose(what, context)), FContext(context), FDescription(what) {}

std::string JetError::Compose(const std::string& what, const ErrorContext& context) {
    std::string text = what;
    std::string where;
    auto add = [&where](const std::string& part) {
        where += where.empty() ? "" : ", ";
        where += part;
    };
    if (!context.File.empty()) add("file '" + context.File + "'");
    if (!context.Table.empty()) add("table '" + context.Table + "'");
    if (!context.Column.empty()) add("column '" + context.Column + "'");
    // Page 0 is a real page and is shown; only a negative page is left out.
    if (context.Page >= 0) add("page " + std::to_string(context.Page));
    // With what "bad value", File "a.mdb" and Page 3, the text is "bad value (file 'a.mdb', page
    // 3)". With no context at all, the description stands alone.
    if (!where.empty()) text += " (" + where + ")";
    return text;
}

}  // namespace jet
