// Opening a database: header, format, catalogue; table definitions on demand.
#include "jet/Database.h"

#include "jet/JetError.h"
#include "jet/TableReader.h"

namespace jet {

class PageChannel {};

Database::~Database() = default;

std::unique_ptr<Database> Database::Open(const std::string& path, bool readOnly) {
    throw JetError("not implemented yet", ErrorContext{path, {}, {}, -1});
}

std::string Database::VersionName() const { return {}; }
uint32_t Database::PageSize() const { return 0; }
uint32_t Database::PageCount() const { return 0; }
std::vector<std::string> Database::TableNames(bool) const { return {}; }
std::vector<std::string> Database::QueryNames() const { return {}; }
std::vector<std::string> Database::LinkedTableNames() const { return {}; }
const CatalogEntry* Database::FindEntry(const std::string&) const { return nullptr; }
bool Database::HasTable(const std::string&) const { return false; }
std::shared_ptr<const TableDef> Database::Table(const std::string& name) {
    throw JetError("not implemented yet", ErrorContext{FPath, name, {}, -1});
}
std::shared_ptr<const TableDef> Database::FindTable(const std::string&) { return nullptr; }
std::unique_ptr<TableReader> Database::OpenReader(const std::string& table, const std::vector<int>& projection) {
    return std::make_unique<TableReader>(*this, Table(table), projection);
}
std::unique_ptr<TableReader> Database::OpenReader(const std::string& table) {
    auto def = Table(table);
    std::vector<int> all;
    for (size_t i = 0; i < def->Columns.size(); ++i) all.push_back(int(i));
    return std::make_unique<TableReader>(*this, def, all);
}
uint64_t Database::CountRows(const std::string&) { return 0; }

}  // namespace jet
