// The one error type of the Access engine. Every failure (unreadable file,
// damaged page, unknown table, encrypted file, bad value) becomes a JetError
// whose message names the file and, where known, the table, page and column,
// so the message alone lets a user or developer act.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace jet {

// What was being done and on what, carried alongside the message text.
struct ErrorContext {
    std::string File;    // database file path
    std::string Table;   // table name, empty when not table-related
    std::string Column;  // column name, empty when not column-related
    int64_t Page = -1;   // page number, -1 when not page-related
};

class JetError : public std::runtime_error {
public:
    JetError(const std::string& what, const ErrorContext& context);
    const ErrorContext& Context() const { return FContext; }
    // The bare description without the context suffix.
    const std::string& Description() const { return FDescription; }

private:
    static std::string Compose(const std::string& what, const ErrorContext& context);
    ErrorContext FContext;
    std::string FDescription;
};

}  // namespace jet
