// Declared types, filter classes and value conversions of the SQLite bridge.
#include "jet/sql/SqlTypes.h"

#include "jet/DateText.h"
#include "jet/TextCodec.h"
#include "jet/sql/SqlFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace jet {

// Each double quote in the name is written twice, so a"b becomes "a""b" once the outer quotes are
// added.
std::string QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

std::string SqlTableName(const std::vector<std::string>& tables, size_t i) {
    const std::string& name = tables.at(i);
    constexpr char Reserved[] = "sqlite_";
    // The prefix length is the literal's size less its terminating zero. A shorter name, or one
    // whose first seven characters differ from the prefix under SameName, keeps its own name.
    if (name.size() < sizeof Reserved - 1 || !SameName(name.substr(0, sizeof Reserved - 1), Reserved)) return name;
    std::string declared = "access_" + name;
    // The prefix is added again while any table matches under SameName. With tables sqlite_x and
    // access_sqlite_x, table 0 is declared as access_access_sqlite_x.
    while (std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return SameName(t, declared); }))
        declared = "access_" + declared;
    return declared;
}

// Every numeric kind compares as a number, Complex included (it is declared INTEGER). Dates
// compare as text because ResultValue hands them to SQLite as text. Binary, OLE and any other kind
// get None.
ValueClass ClassOf(const ColumnDef& column) {
    switch (column.Type()) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::Decimal:
    case ColumnType::BigInt:
    case ColumnType::Complex:
        return ValueClass::Number;
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid:
    case ColumnType::DateTime:
    case ColumnType::ExtDateTime:
        return ValueClass::Text;
    default:
        return ValueClass::None;
    }
}

std::string DeclaredType(const ColumnDef& column, bool jet3) {
    // The collation suffix is built once and used only by the Text, Memo and Guid cases.
    const std::string text = std::string(" COLLATE ") + (jet3 ? Access97Collation : AccessCollation);
    switch (column.Type()) {
    case ColumnType::Boolean:
        return "BOOLEAN";
    case ColumnType::Byte:
        return "TINYINT";
    case ColumnType::Integer:
        return "SMALLINT";
    case ColumnType::Long:
    case ColumnType::Complex:
        return "INTEGER";
    case ColumnType::BigInt:
        return "BIGINT";
    case ColumnType::Currency:
        return "CURRENCY";
    case ColumnType::Single:
        return "FLOAT";
    case ColumnType::Double:
        return "DOUBLE";
    case ColumnType::Decimal:
        // Precision and scale come from the column, so precision 18 with scale 4 is declared
        // DECIMAL(18,4) followed by the decimal collation.
        return "DECIMAL(" + std::to_string(column.Precision) + "," + std::to_string(column.Scale) + ") COLLATE " +
               AccessDecimalCollation;
    case ColumnType::DateTime:
    case ColumnType::ExtDateTime:
        return "DATETIME COLLATE " + std::string(AccessDateCollation);
    case ColumnType::Text:  // Length counts bytes: two per character after Jet 3
        // For a file that is not Jet 3, a Length of 100 bytes declares VARCHAR(50).
        return "VARCHAR(" + std::to_string(jet3 ? column.Length : column.Length / 2) + ")" + text;
    case ColumnType::Memo:
        return "LONGTEXT" + text;
    case ColumnType::Guid:
        return "TEXT" + text;
    case ColumnType::Binary:
    case ColumnType::OLE:
        return "BLOB";
    }
    // A kind not handled above gets no declared type; TableSchema then writes the column name
    // alone.
    return "";
}

std::string TableSchema(const TableDef& def, bool jet3) {
    std::string sql = "CREATE TABLE x(";
    for (size_t i = 0; i < def.Columns.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteIdentifier(def.Columns[i].Name);
        std::string type = DeclaredType(def.Columns[i], jet3);
        // Columns are written in the order of def.Columns, so each column's number in SQLite is
        // its index there.
        if (!type.empty()) sql += " " + type;
    }
    return sql + ")";
}

void ResultValue(sqlite3_context* context, const Value& value) {
    switch (value.GetKind()) {
    case Value::Kind::Null:
        sqlite3_result_null(context);
        return;
    case Value::Kind::Boolean:
        // Booleans go out as 1 or 0; currency goes out as a double, like a real.
        sqlite3_result_int(context, value.AsBool() ? 1 : 0);
        return;
    case Value::Kind::Integer:
        sqlite3_result_int64(context, value.AsInt());
        return;
    case Value::Kind::Real:
    case Value::Kind::Currency:
        sqlite3_result_double(context, value.AsDouble());
        return;
    case Value::Kind::Decimal:
        // Exact, as its text: a double holds fifteen digits, a decimal up to 28. Compared with
        // a number, SQLite takes the text as a number (the column's numeric affinity).
        sqlite3_result_text(context, value.AsText().data(), int(value.AsText().size()), SQLITE_TRANSIENT);
        return;
    case Value::Kind::DateTime: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is a local
        // that ends with this case.
        std::string text = DateTimeText(value.AsDouble());
        if (text.empty())
            sqlite3_result_null(context);
        else
            sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case Value::Kind::Text:
    case Value::Kind::Guid:
        sqlite3_result_text(context, value.AsText().data(), int(value.AsText().size()), SQLITE_TRANSIENT);
        return;
    case Value::Kind::Binary:
        // An empty value is a zero-length blob, not NULL (SQLite takes a blob without bytes as NULL).
        if (value.AsBytes().empty()) sqlite3_result_zeroblob(context, 0);
        else sqlite3_result_blob(context, value.AsBytes().data(), int(value.AsBytes().size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_null(context);
}

Value ValueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    // Only the storage class decides the kind. Integers come back as Integer whatever the column's
    // declared type, and no Boolean, Currency, Decimal or DateTime Value is made here.
    case SQLITE_INTEGER: return Value::Integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return Value::Real(sqlite3_value_double(value));
    case SQLITE_TEXT:
        // The text pointer is fetched before the byte count, so the count describes that same text
        // conversion.
        return Value::Text(std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                       size_t(sqlite3_value_bytes(value))));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const uint8_t*>(sqlite3_value_blob(value));
        return Value::Binary(std::vector<uint8_t>(data, data + sqlite3_value_bytes(value)));
    }
    default: return Value::Null();
    }
}

}  // namespace jet
