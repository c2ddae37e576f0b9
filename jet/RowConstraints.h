// The rules a new or changed row must keep before it is written, as Access
// enforces them: no NULL in a primary-key column or one whose Required
// property is set, no '' where the column does not allow zero length, no text
// that is no real date in a date column, no value for a calculated column, no
// broken enforced relationship, no value against a column's or the table's
// validation rule. Fills the default values of a new row. Owns one table's
// rules (read once).
#pragma once

#include "jet/Relationships.h"
#include "jet/RowLocation.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace jet {

class Database;
class WriteTransaction;

// What Access keeps for one column beyond its type and length.
struct ColumnRule {
    bool Required = false;         // NULL refused (primary-key columns too)
    bool AllowZeroLength = true;   // text/memo: '' accepted (Access stores the property; absent = accepted)
    bool Calculated = false;       // the value comes from an expression: never written
    std::string DefaultValue;      // Access expression stored when a new row has no value ("" none)
    std::string ValidationRule;    // Access expression without its left operand ("<1000"; "" none)
    std::string ValidationText;    // the refusal when the rule is broken ("" Access's standard message)
};

class RowConstraints {
public:
    // The rules of a table: its definition plus the properties stored for it.
    static RowConstraints Read(Database& db, std::shared_ptr<const TableDef> table);
    // Rules given directly (one per column position).
    RowConstraints(std::shared_ptr<const TableDef> table, std::vector<ColumnRule> rules, std::string file);

    // Checks a complete new or changed row: values by column position,
    // changed marks the columns the statement sets (every column for a new
    // row); unchanged columns keep what was checked when they were written.
    // The first broken rule is a JetError naming table and column; nothing is
    // written by then.
    void CheckRow(const std::vector<Value>& values, const std::vector<bool>& changed) const;

    // A new row is about to be stored: CheckRow, then the enforced
    // relationships it refers through (BeforeRowInsert).
    void BeforeInsert(WriteTransaction& transaction, const std::vector<Value>& values,
                      const std::vector<bool>& given) const;
    // A stored row is about to change (CheckRow, then the enforced
    // relationships: see BeforeRowChange) or to go (BeforeRowDelete).
    void BeforeChange(WriteTransaction& transaction, const RowLocation& row, const std::vector<Value>& values,
                      const std::vector<bool>& changed) const;
    void BeforeDelete(WriteTransaction& transaction, const RowLocation& row) const;

    const ColumnRule& Rule(size_t position) const { return FRules.at(position); }
    // The table's own rule, naming columns ("[D]>[C]"), and its refusal text.
    void SetTableRule(std::string rule, std::string text);

    // A new row: each column with a default value that the statement left
    // out gets the default, evaluated and converted to the column's type;
    // given marks it. named marks the columns the statement names (an
    // explicit NULL there stays NULL); empty when that is not known, and
    // then every NULL counts as left out.
    void FillDefaults(std::vector<Value>& values, std::vector<bool>& given, const std::vector<bool>& named = {}) const;
    bool HasDefaults() const;

private:
    bool Keeps(const std::string& rule, const std::string& column, const std::vector<Value>& values) const;

    std::shared_ptr<const TableDef> FTable;
    std::vector<ColumnRule> FRules;  // by column position
    std::string FFile;
    std::string FTableRule, FTableRuleText;
    std::vector<Relationship> FRelationships;  // every relationship of the file (cascades may chain)
};

}  // namespace jet
