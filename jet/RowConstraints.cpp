// Row rules from the definition (primary key) and the stored column
// properties (Required, AllowZeroLength, Expression, DefaultValue,
// ValidationRule, ValidationText), plus the relationships.
#include "jet/RowConstraints.h"

#include "jet/AccessText.h"
#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/JetError.h"
#include "jet/Properties.h"
#include "jet/RowWriter.h"
#include "jet/TextCodec.h"
#include "jet/expr/Expression.h"

#include <cmath>

namespace jet {

namespace {

// Text and Memo are the kinds kept as text: ToExpr and FromExpr leave their values as text, and
// CheckRow applies AllowZeroLength only to them.
bool IsText(const ColumnDef& column) { return column.Type() == ColumnType::Text || column.Type() == ColumnType::Memo; }

bool IsDate(const ColumnDef& column) {
    // Both date types count as dates for converting values; CheckRow's check of date text looks
    // only at DateTime.
    return column.Type() == ColumnType::DateTime || column.Type() == ColumnType::ExtDateTime;
}

// Gives "" when there is no set, no such property, or a property that is not text; callers read ""
// as no default or no rule.
std::string TextProperty(const PropertySet* set, const char* name) {
    const Value* v = set ? set->Find(name) : nullptr;
    return v && v->GetKind() == Value::Kind::Text ? v->AsText() : std::string();
}

// A stored or about-to-be-stored value as the expression sees it: of the
// column's kind (a date column's text is a date, a number column's text a
// number).
expr::Value ToExpr(const ColumnDef& column, const Value& value) {
    switch (value.GetKind()) {
    case Value::Kind::Null: return expr::Value::Null();
    case Value::Kind::Boolean: return expr::Value::Bool(value.AsBool());
    case Value::Kind::DateTime: return expr::Value::Date(value.AsDouble());
    case Value::Kind::Currency: return expr::Value::Of(expr::Type::Currency, value.AsDouble());
    case Value::Kind::Decimal: return expr::Value::Of(expr::Type::Decimal, value.AsDouble());
    case Value::Kind::Real: return expr::Value::Double(value.AsDouble());
    case Value::Kind::Integer:
        // An Integer in a Boolean column reaches the rule as a Bool with any nonzero value True: 0
        // gives False, 5 gives True.
        if (column.Type() == ColumnType::Boolean) return expr::Value::Bool(value.AsInt() != 0);
        return expr::WholeNumber(double(value.AsInt()));
    case Value::Kind::Text: {
        double number = 0;
        // Text in a date column becomes a date only when it parses; text that fails still gets the
        // number test below, since a date column is neither text nor Guid.
        if (IsDate(column) && ParseDateTimeText(value.AsText(), &number)) return expr::Value::Date(number);
        // Text and Guid columns keep their text, so a code such as '007' compares as text; in
        // other columns text that reads as a number becomes a Double.
        if (!IsText(column) && column.Type() != ColumnType::Guid && AccessTextToNumber(value.AsText(), &number))
            return expr::Value::Double(number);
        // Text that is neither date nor number stays text, so the rule can still compare it or
        // fail on it.
        return expr::Value::Text(value.AsText());
    }
    default: return expr::Value::Text(value.ToString());
    }
}

// An expression's result as a value for the column (a default value).
Value FromExpr(const ColumnDef& column, const expr::Value& v) {
    // A default that evaluates to Null leaves the column NULL, though FillDefaults still marks it
    // given.
    if (v.IsNull()) return Value::Null();
    if (IsText(column) || column.Type() == ColumnType::Guid) return Value::Text(expr::ToText(v));
    if (IsDate(column)) return Value::DateTime(expr::ToDate(v));
    if (column.Type() == ColumnType::Boolean) return Value::Boolean(expr::ToBool(v));
    if (v.IsText()) return Value::Text(v.String);  // the column's own conversion reads it
    const double number = v.Number;
    // A whole number below 9.2e18 in size fits int64_t and is stored as Integer: 42.0 gives
    // Integer 42, while 2.5 or 1e19 gives Real.
    if (number == std::floor(number) && std::fabs(number) < 9.2e18) return Value::Integer(int64_t(number));
    return Value::Real(number);
}

// A broken validation rule: its own text, else Access's standard message naming the rule.
std::string Refusal(const std::string& rule, const std::string& text, const std::string& where) {
    // The rule's own ValidationText replaces the standard message entirely; either way the message
    // ends by saying nothing was changed.
    const std::string message =
        !text.empty() ? text
                      : "One or more values are prohibited by the validation rule '" + rule + "' set for '" + where +
                            "'. Enter a value that the expression for this field can accept.";
    return message + "; nothing was changed";
}

}  // namespace

RowConstraints RowConstraints::Read(Database& db, std::shared_ptr<const TableDef> table) {
    // The properties are read once here; a column with no property set keeps the ColumnRule
    // defaults: not required, '' allowed, no default, no rule.
    TableProperties properties = ReadTableProperties(db, table->Name);
    std::vector<ColumnRule> rules(table->Columns.size());
    for (size_t i = 0; i < table->Columns.size(); ++i) {
        const PropertySet* set = properties.Column(table->Columns[i].Name);
        if (!set) continue;
        rules[i].DefaultValue = TextProperty(set, "DefaultValue");
        rules[i].ValidationRule = TextProperty(set, "ValidationRule");
        rules[i].ValidationText = TextProperty(set, "ValidationText");
        rules[i].Required = set->Flag("Required", false);
        rules[i].AllowZeroLength = set->Flag("AllowZeroLength", true);
        const Value* expression = set->Find("Expression");
        // Only a non-empty text Expression marks the column calculated; the expression itself is
        // not kept, because CheckRow refuses any value for such a column.
        rules[i].Calculated = expression && expression->GetKind() == Value::Kind::Text && !expression->AsText().empty();
    }
    // Primary-key columns become Required whatever their stored property says; key entries with a
    // negative position are skipped.
    if (const IndexDef* key = table->PrimaryKey())
        for (const IndexColumn& c : key->Columns)
            if (c.ColumnPosition >= 0) rules[size_t(c.ColumnPosition)].Required = true;
    // The table's own properties sit in the block named after the table.
    const PropertySet* own = nullptr;
    // The unnamed block is tried first, then the one under the table's folded name; the named
    // block is taken only when no column of the table has the table's own name.
    for (const std::string& key : {std::string(), FoldName(table->Name)}) {
        auto at = properties.Objects.find(key);
        if (at != properties.Objects.end() && (key.empty() || table->ColumnPosition(table->Name) < 0)) {
            own = &at->second;
            break;
        }
    }
    // The constructor sizes the rules to the columns; the table rule and every relationship of the
    // file are added afterwards.
    RowConstraints result(std::move(table), std::move(rules), db.Path());
    result.SetTableRule(TextProperty(own, "ValidationRule"), TextProperty(own, "ValidationText"));
    result.FRelationships = ReadRelationships(db);
    return result;
}

RowConstraints::RowConstraints(std::shared_ptr<const TableDef> table, std::vector<ColumnRule> rules, std::string file)
    : FTable(std::move(table)), FRules(std::move(rules)), FFile(std::move(file)) {
    // Rules given short are padded with ColumnRule defaults, so Rule(position) and every loop here
    // can index by column position.
    FRules.resize(FTable->Columns.size());
}

void RowConstraints::SetTableRule(std::string rule, std::string text) {
    FTableRule = std::move(rule);
    FTableRuleText = std::move(text);
}

bool RowConstraints::HasDefaults() const {
    // True as soon as one column has a non-empty DefaultValue, whatever its kind.
    for (const ColumnRule& rule : FRules)
        if (!rule.DefaultValue.empty()) return true;
    return false;
}

void RowConstraints::FillDefaults(std::vector<Value>& values, std::vector<bool>& given,
                                  const std::vector<bool>& named) const {
    const TableDef& table = *FTable;
    // given grows to the size of values with new entries false; entries already set stay as they
    // are.
    given.resize(values.size(), false);
    for (size_t i = 0; i < table.Columns.size() && i < values.size(); ++i) {
        const ColumnDef& column = table.Columns[i];
        const std::string& text = FRules[i].DefaultValue;
        // Skipped: columns with no default, a value already present, an AutoNumber, AutoGuid or
        // calculated value, or a name in the statement, so an explicit NULL there stays NULL.
        if (text.empty() || !values[i].IsNull() || column.IsAutoNumber() || column.IsAutoGuid() || FRules[i].Calculated ||
            (i < named.size() && named[i]))
            continue;
        try {
            // The default is parsed and evaluated again for each row filled, then converted to the
            // column's type by FromExpr.
            values[i] = FromExpr(column, expr::Expression::Parse(text).Evaluate());
        } catch (const expr::ExprError& e) {
            // A default that cannot be parsed or evaluated stops the insert before anything is
            // written, naming the default and its column.
            throw JetError("the default value '" + text + "' of column '" + column.Name + "' gives no value (" +
                               e.what() + "); nothing was changed",
                           ErrorContext{FFile, table.Name, column.Name, -1});
        }
        given[i] = true;
    }
}

// Evaluates a validation rule; false only when it gives a value that is not
// True (Null passes, as in Access). A rule that cannot be evaluated refuses
// the row, naming the rule and why.
bool RowConstraints::Keeps(const std::string& rule, const std::string& column, const std::vector<Value>& values) const {
    const TableDef& table = *FTable;
    // own is the column the rule belongs to, -1 for the table rule; an empty name in the rule
    // stands for it, as in '<1000'.
    const int own = column.empty() ? -1 : table.ColumnPosition(column);
    auto resolve = [&](const std::string& name) -> expr::Value {
        int position = name.empty() ? own : table.ColumnPosition(name);
        const size_t dot = name.find_last_of(".!");
        // A qualified name such as 'T.Price' or 'T!Price' that is no column falls back to the part
        // after its last '.' or '!'.
        if (position < 0 && dot != std::string::npos) position = table.ColumnPosition(name.substr(dot + 1));
        // Unknown names and positions past values throw ExprError, which the catch below turns
        // into a refusal of the row.
        if (position < 0 || size_t(position) >= values.size())
            throw expr::ExprError("unknown name '" + name + "'");
        return ToExpr(table.Columns[size_t(position)], values[size_t(position)]);
    };
    try {
        const expr::Value result = expr::Expression::Parse(rule, true).Evaluate(resolve);
        // Null passes; otherwise the result's truth decides, so '<1000' keeps 999 and refuses
        // 1000.
        return result.IsNull() || expr::ToBool(result);
    } catch (const expr::ExprError& e) {
        throw JetError("the validation rule '" + rule + "' cannot be checked (" + e.what() + "); nothing was changed",
                       ErrorContext{FFile, table.Name, column, -1});
    }
}

void RowConstraints::CheckRow(const std::vector<Value>& values, const std::vector<bool>& changed) const {
    const TableDef& table = *FTable;
    for (size_t i = 0; i < table.Columns.size() && i < values.size(); ++i) {
        // Only the columns the statement sets are checked; the others were checked when they were
        // written.
        if (i >= changed.size() || !changed[i]) continue;
        const ColumnDef& column = table.Columns[i];
        const ColumnRule& rule = FRules[i];
        const Value& value = values[i];
        auto refuse = [&](const std::string& what) {
            throw JetError(what + "; nothing was changed", ErrorContext{FFile, table.Name, column.Name, -1});
        };
        // A calculated column is refused for any value, NULL included, before the NULL checks.
        if (rule.Calculated)
            refuse("column '" + column.Name + "' is a calculated column; its values cannot be written");
        if (value.IsNull()) {
            const IndexDef* key = table.PrimaryKey();
            bool inKey = false;
            if (key)
                for (const IndexColumn& c : key->Columns) inKey = inKey || c.ColumnPosition == int(i);
            // NULL in a key column is refused even when Required is unset, as with rules handed
            // straight to the constructor.
            if (inKey) refuse("column '" + column.Name + "' is part of the primary key and cannot be NULL");
            if (rule.Required) refuse("column '" + column.Name + "' is required and cannot be NULL");
            continue;
        }
        // '' is refused only in a text column whose AllowZeroLength is off; NULL has already been
        // handled above.
        if (IsText(column) && !rule.AllowZeroLength && value.GetKind() == Value::Kind::Text && value.AsText().empty())
            refuse("column '" + column.Name + "' does not allow a zero-length text ('')");
        // Text for a DateTime column must parse as a date; ExtDateTime text is not checked here.
        if (column.Type() == ColumnType::DateTime && value.GetKind() == Value::Kind::Text) {
            double days = 0;
            if (!ParseDateTimeText(value.AsText(), &days))
                refuse("'" + value.AsText() + "' is no valid date for column '" + column.Name +
                       "' (YYYY-MM-DD HH:MM:SS, a day of the month that exists)");
        }
    }
    // Validation rules, the columns' first (on the columns the statement sets), then the table's.
    bool any = false;
    // This second pass starts only after every changed column has passed the checks above, so a
    // NULL or '' fault is reported before any rule is evaluated.
    for (size_t i = 0; i < table.Columns.size() && i < values.size(); ++i) {
        if (i >= changed.size() || !changed[i]) continue;
        any = true;
        const ColumnRule& rule = FRules[i];
        if (rule.ValidationRule.empty() || Keeps(rule.ValidationRule, table.Columns[i].Name, values)) continue;
        throw JetError(Refusal(rule.ValidationRule, rule.ValidationText, table.Name + "." + table.Columns[i].Name),
                       ErrorContext{FFile, table.Name, table.Columns[i].Name, -1});
    }
    // The table rule runs only when at least one column is changed; with none marked, CheckRow
    // checks nothing.
    if (any && !FTableRule.empty() && !Keeps(FTableRule, "", values))
        throw JetError(Refusal(FTableRule, FTableRuleText, table.Name), ErrorContext{FFile, table.Name, "", -1});
}

void RowConstraints::BeforeInsert(WriteTransaction& tx, const std::vector<Value>& values,
                                  const std::vector<bool>& given) const {
    // The columns marked in given are the ones CheckRow checks.
    CheckRow(values, given);
    if (!FRelationships.empty()) BeforeRowInsert(tx, FRelationships, *FTable, values);
}

void RowConstraints::BeforeChange(WriteTransaction& tx, const RowLocation& row, const std::vector<Value>& values,
                                  const std::vector<bool>& changed) const {
    // Only a table rule needs the stored values, as column rules see just the changed columns.
    if (!FTableRule.empty()) {
        // The table's rule sees the whole row: the columns the statement leaves as they are come from the file.
        std::vector<int> kept;
        for (size_t i = 0; i < FTable->Columns.size(); ++i)
            if (i >= changed.size() || !changed[i]) kept.push_back(int(i));
        // With 3 columns and only column 1 changed, kept is {0, 2}: those are read from the file,
        // then whole[1] takes the new value; when every column changes nothing is read.
        std::vector<Value> whole = kept.empty() ? values : ReadRowValues(tx, *FTable, row, kept);
        whole.resize(FTable->Columns.size());
        for (size_t i = 0; i < values.size() && i < whole.size(); ++i)
            if (i < changed.size() && changed[i]) whole[i] = values[i];
        CheckRow(whole, changed);
    } else {
        CheckRow(values, changed);
    }
    // The relationship checks get the statement's values and changed flags, not the merged row.
    if (!FRelationships.empty()) BeforeRowChange(tx, FRelationships, *FTable, row, values, changed);
}

void RowConstraints::BeforeDelete(WriteTransaction& tx, const RowLocation& row) const {
    // A row that goes is checked only against relationships; no column or table rule applies.
    if (!FRelationships.empty()) BeforeRowDelete(tx, FRelationships, *FTable, row);
}

}  // namespace jet
