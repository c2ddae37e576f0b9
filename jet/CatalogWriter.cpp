// Catalogue and rights rows: the table's row takes the owner Access gives a
// new table (that of the file's other user tables, or the Admin user masked
// as the tables' container is) and, for a user table, the rights Access
// grants on it.
#include "jet/CatalogWriter.h"

#include "jet/Catalog.h"
#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/JetError.h"
#include "jet/RowWriter.h"
#include "jet/TableReader.h"
#include "jet/WriteTransaction.h"

#include <ctime>
#include <map>

namespace jet {

namespace {

[[noreturn]] void Refuse(const std::string& what, const std::string& file, const std::string& table) {
    throw JetError(what + "; nothing was changed", ErrorContext{file, table, {}, -1});
}

// The local time as Access stores a date: days since 30.12.1899.
double Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string text(32, '\0');
    text.resize(std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local));
    double value = 0;
    ParseDateTimeText(text, &value);
    return value;
}

// The rights of a new user table (MSysACEs): those of the model table, as Access
// gives every new table the same; without one, what the tables' container hands
// down to a new table: its inheritable rights but the creator's, not inheritable.
void AddRights(WriteTransaction& tx, int32_t table, int64_t model, int64_t container, const Value& containerOwner) {
    Database& db = tx.Db();
    auto aces = db.FindTable("MSysACEs");
    if (!aces) return;
    const int objectId = aces->ColumnPosition("ObjectId"), sid = aces->ColumnPosition("SID"),
              acm = aces->ColumnPosition("ACM"), inheritable = aces->ColumnPosition("FInheritable");
    if (objectId < 0 || sid < 0 || acm < 0 || inheritable < 0) return;
    std::vector<uint8_t> creator;
    if (containerOwner.GetKind() == Value::Kind::Binary && containerOwner.AsBytes().size() == 2)
        creator = StoredSecurityId(containerOwner.AsBytes(), SecurityIdCreator);
    std::vector<std::vector<Value>> rows;  // SID, ACM, FInheritable
    TableReader reader(db, aces, {objectId, sid, acm, inheritable});
    while (reader.Next()) {
        const int64_t object = reader.Get(0).AsInt();
        const bool fromModel = model && object == model;
        const bool fromContainer = !model && object == container && reader.Get(3).AsInt() != 0 &&
                                   !(reader.Get(1).GetKind() == Value::Kind::Binary && reader.Get(1).AsBytes() == creator);
        if (!fromModel && !fromContainer) continue;
        rows.push_back({reader.Get(1), reader.Get(2), fromModel ? reader.Get(3) : Value::Boolean(false)});
    }
    for (const auto& row : rows) InsertRight(tx, *aces, table, row[0], row[1], row[2]);
}

}  // namespace

void InsertCatalogRow(WriteTransaction& tx, const NewCatalogRow& wanted) {
    auto catalog = tx.Db().Table("MSysObjects");
    std::map<int, Value> row;
    auto set = [&](const char* column, Value value) {
        const int position = catalog->ColumnPosition(column);
        if (position >= 0) row[position] = std::move(value);
    };
    set("Id", Value::Integer(wanted.Id));
    set("ParentId", Value::Integer(wanted.ParentId));
    set("Name", Value::Text(wanted.Name));
    set("Type", Value::Integer(wanted.Type));
    set("DateCreate", Value::DateTime(wanted.Created));
    set("DateUpdate", Value::DateTime(wanted.Created));
    set("Flags", Value::Integer(int32_t(wanted.Flags)));
    if (!wanted.Owner.IsNull()) set("Owner", wanted.Owner);
    if (!wanted.Properties.IsNull()) set("LvProp", wanted.Properties);
    InsertRow(tx, *catalog, row);
}

void InsertRight(WriteTransaction& tx, const TableDef& aces, int32_t object, const Value& sid, const Value& acm,
                 const Value& inheritable) {
    std::map<int, Value> values;
    values[aces.ColumnPosition("ObjectId")] = Value::Integer(object);
    values[aces.ColumnPosition("SID")] = sid;
    values[aces.ColumnPosition("ACM")] = acm;
    values[aces.ColumnPosition("FInheritable")] = inheritable;
    InsertRow(tx, aces, values);
}

bool FindCatalogRow(WriteTransaction& tx, int32_t id, RowLocation* where) {
    Database& db = tx.Db();
    auto catalog = db.Table("MSysObjects");
    const int idColumn = catalog->ColumnPosition("Id"), typeColumn = catalog->ColumnPosition("Type");
    TableReader reader(db, catalog, {idColumn, typeColumn});
    while (reader.Next()) {
        if (reader.Get(0).AsInt() == id && reader.Get(1).AsInt() == CatalogTypeTable) {
            *where = reader.Location();
            return true;
        }
    }
    return false;
}

void AddCatalogRow(WriteTransaction& tx, const std::string& table, uint32_t definitionPage, uint32_t flags) {
    Database& db = tx.Db();
    auto catalog = db.Table("MSysObjects");
    const CatalogEntry* self = db.FindEntry("MSysObjects");
    if (!self) Refuse("damaged catalogue: no entry for MSysObjects", db.Path(), table);
    NewCatalogRow row{int32_t(definitionPage), self->ParentId, table, CatalogTypeTable, Now(), flags};
    // The owner of the file's user tables, as the last one Access created; in a
    // file without one, the Admin user, whose id is masked as the container's.
    const int ownerColumn = catalog->ColumnPosition("Owner");
    int64_t model = 0;
    Value containerOwner = Value::Null();
    if (ownerColumn >= 0) {
        TableReader reader(db, catalog,
                           {catalog->ColumnPosition("Type"), catalog->ColumnPosition("Flags"), ownerColumn,
                            catalog->ColumnPosition("Id")});
        while (reader.Next()) {
            if (reader.Get(3).AsInt() == self->ParentId) containerOwner = reader.Get(2);
            if (reader.Get(0).AsInt() == CatalogTypeTable && reader.Get(1).AsInt() == 0 && !reader.Get(2).IsNull()) {
                row.Owner = reader.Get(2);
                model = reader.Get(3).AsInt();
            }
        }
        if (!model && flags == 0 && containerOwner.GetKind() == Value::Kind::Binary && containerOwner.AsBytes().size() == 2)
            row.Owner = Value::Binary(StoredSecurityId(containerOwner.AsBytes(), SecurityIdAdmin));
    }
    InsertCatalogRow(tx, row);
    if (flags == 0) AddRights(tx, int32_t(definitionPage), model, self->ParentId, containerOwner);
}

}  // namespace jet
