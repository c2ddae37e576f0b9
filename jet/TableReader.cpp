// Row cursor over a table's data pages.
#include "jet/TableReader.h"

#include "jet/Database.h"

namespace jet {

class RowDecoder {};

TableReader::TableReader(Database& db, std::shared_ptr<const TableDef> def, std::vector<int> projection)
    : FDb(db), FDef(std::move(def)), FProjection(std::move(projection)) {}
TableReader::~TableReader() = default;
bool TableReader::Next() { return false; }
void TableReader::Rewind() {}
bool TableReader::Seek(const RowLocation&) { return false; }
std::vector<uint8_t> TableReader::RawRow() const { return {}; }
Value TableReader::Column(int) const { return {}; }
bool TableReader::LoadRow(const RowLocation&) { return false; }

}  // namespace jet
