// Row rules from the definition (primary key) and the stored column
// properties (Required, AllowZeroLength, Expression), plus the relationships.
#include "jet/RowConstraints.h"

#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/JetError.h"
#include "jet/Properties.h"
#include "jet/RowWriter.h"

namespace jet {

namespace {

bool IsText(const ColumnDef& column) { return column.Type() == ColumnType::Text || column.Type() == ColumnType::Memo; }

}  // namespace

RowConstraints RowConstraints::Read(Database& db, std::shared_ptr<const TableDef> table) {
    TableProperties properties = ReadTableProperties(db, table->Name);
    std::vector<ColumnRule> rules(table->Columns.size());
    for (size_t i = 0; i < table->Columns.size(); ++i) {
        const PropertySet* set = properties.Column(table->Columns[i].Name);
        if (!set) continue;
        rules[i].Required = set->Flag("Required", false);
        rules[i].AllowZeroLength = set->Flag("AllowZeroLength", true);
        const Value* expression = set->Find("Expression");
        rules[i].Calculated = expression && expression->GetKind() == Value::Kind::Text && !expression->AsText().empty();
    }
    if (const IndexDef* key = table->PrimaryKey())
        for (const IndexColumn& c : key->Columns)
            if (c.ColumnPosition >= 0) rules[size_t(c.ColumnPosition)].Required = true;
    RowConstraints result(std::move(table), std::move(rules), db.Path());
    result.FRelationships = ReadRelationships(db);
    return result;
}

RowConstraints::RowConstraints(std::shared_ptr<const TableDef> table, std::vector<ColumnRule> rules, std::string file)
    : FTable(std::move(table)), FRules(std::move(rules)), FFile(std::move(file)) {
    FRules.resize(FTable->Columns.size());
}

void RowConstraints::CheckRow(const std::vector<Value>& values, const std::vector<bool>& changed) const {
    const TableDef& table = *FTable;
    for (size_t i = 0; i < table.Columns.size() && i < values.size(); ++i) {
        if (i >= changed.size() || !changed[i]) continue;
        const ColumnDef& column = table.Columns[i];
        const ColumnRule& rule = FRules[i];
        const Value& value = values[i];
        auto refuse = [&](const std::string& what) {
            throw JetError(what + "; nothing was changed", ErrorContext{FFile, table.Name, column.Name, -1});
        };
        if (rule.Calculated)
            refuse("column '" + column.Name + "' is a calculated column; its values cannot be written");
        if (value.IsNull()) {
            const IndexDef* key = table.PrimaryKey();
            bool inKey = false;
            if (key)
                for (const IndexColumn& c : key->Columns) inKey = inKey || c.ColumnPosition == int(i);
            if (inKey) refuse("column '" + column.Name + "' is part of the primary key and cannot be NULL");
            if (rule.Required) refuse("column '" + column.Name + "' is required and cannot be NULL");
            continue;
        }
        if (IsText(column) && !rule.AllowZeroLength && value.GetKind() == Value::Kind::Text && value.AsText().empty())
            refuse("column '" + column.Name + "' does not allow a zero-length text ('')");
        if (column.Type() == ColumnType::DateTime && value.GetKind() == Value::Kind::Text) {
            double days = 0;
            if (!ParseDateTimeText(value.AsText(), &days))
                refuse("'" + value.AsText() + "' is no valid date for column '" + column.Name +
                       "' (YYYY-MM-DD HH:MM:SS, a day of the month that exists)");
        }
    }
}

void RowConstraints::BeforeInsert(WriteTransaction& tx, const std::vector<Value>& values,
                                  const std::vector<bool>& given) const {
    CheckRow(values, given);
    if (!FRelationships.empty()) BeforeRowInsert(tx, FRelationships, *FTable, values);
}

void RowConstraints::BeforeChange(WriteTransaction& tx, const RowLocation& row, const std::vector<Value>& values,
                                  const std::vector<bool>& changed) const {
    CheckRow(values, changed);
    if (!FRelationships.empty()) BeforeRowChange(tx, FRelationships, *FTable, row, values, changed);
}

void RowConstraints::BeforeDelete(WriteTransaction& tx, const RowLocation& row) const {
    if (!FRelationships.empty()) BeforeRowDelete(tx, FRelationships, *FTable, row);
}

}  // namespace jet
