// The functions of Access SQL on a SQLite connection (see AccessFunctions.h).
#include "jet/sql/AccessFunctions.h"

#include "jet/expr/ExprFunctions.h"
#include "jet/expr/ExprOperators.h"
#include "jet/expr/ExprText.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace jet {

// Registered with any number of arguments, without user data, by RegisterAccessFunctions; the
// Concat function below serves it.
const char* const AccessConcatFunction = "access_concat";

namespace {

using expr::ExprError;
using expr::Value;

// "YYYY-MM-DD HH:MM:SS", the form the bridge gives dates in.
bool IsBridgeDate(const unsigned char* t, int n)
{
    // The bridge's date form is exactly 19 bytes long, so a text of any other length stays a text.
    if (n != 19)
        return false;
    // Each 'd' must be a digit, and each other position must equal its punctuation mark exactly.
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        if (shape[i] == 'd' ? !std::isdigit(t[i]) : t[i] != static_cast<unsigned char>(shape[i]))
            return false;
    return true;
}

// Integers that fit Access's Long become Long, and larger ones become Double (3000000000 gives the
// Double 3e9). A text in the bridge's date form with valid parts becomes a Date. Every other text,
// and any blob, reaches the default branch and becomes a Text.
Value FromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Value::Null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        return n >= -2147483648LL && n <= 2147483647LL ? Value::Long(n) : Value::Double(double(n));
    }
    case SQLITE_FLOAT:
        return Value::Double(sqlite3_value_double(v));
    default: {
        const unsigned char* t = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        // The shape check has already made sure that all six fields are digits, so sscanf fills
        // each of them.
        if (t && IsBridgeDate(t, n)) {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            std::sscanf(reinterpret_cast<const char*>(t), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
            const int64_t day = expr::DayNumber(y, mo, d);
            // A day is accepted only when turning its day number back into parts gives the same
            // day of the month; together with the ranges for month, hour, minute and second, this
            // makes a malformed date stay a plain text.
            if (mo >= 1 && mo <= 12 && expr::PartsOf(double(day)).Day == d && h < 24 && mi < 60 && s < 60)
                return Value::Date(expr::Serial(day, h * 3600.0 + mi * 60 + s));
        }
        // The text is copied with its byte count, so embedded zero bytes are kept. A null text
        // pointer gives the empty text.
        return Value::Text(t ? std::string(reinterpret_cast<const char*>(t), size_t(n)) : std::string());
    }
    }
}

// Dates go back in the bridge's form, so that FromSqlite reads them as dates again. Integer kinds
// go as int64 and every other kind goes as a double. SQLITE_TRANSIENT makes SQLite copy the text
// before v goes away.
void ToSqlite(sqlite3_context* context, const Value& v)
{
    switch (v.Kind) {
    case expr::Type::Null:
        return sqlite3_result_null(context);
    case expr::Type::Boolean:
    case expr::Type::Byte:
    case expr::Type::Integer:
    case expr::Type::Long:
        return sqlite3_result_int64(context, sqlite3_int64(v.Number));
    case expr::Type::Date: {
        const expr::DateParts p = expr::PartsOf(v.Number);
        char buffer[48];
        // The buffer is larger than the 19 characters a four-digit year needs, which leaves room
        // for wider years.
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(p.Year), p.Month,
                      p.Day, p.Hour, p.Minute, p.Second);
        return sqlite3_result_text(context, buffer, -1, SQLITE_TRANSIENT);
    }
    case expr::Type::Text:
        return sqlite3_result_text(context, v.String.data(), int(v.String.size()), SQLITE_TRANSIENT);
    default:
        return sqlite3_result_double(context, v.Number);
    }
}

void Fail(sqlite3_context* context, const std::string& message)
{
    sqlite3_result_error(context, message.c_str(), int(message.size()));
}

std::vector<Value> Arguments(int argc, sqlite3_value** argv)
{
    std::vector<Value> values;
    values.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        values.push_back(FromSqlite(argv[i]));
    return values;
}

// Every Access function: the name it was registered under is its user data.
void CallAccessFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // The user data is the Access name of the function, a pointer into the Functions() table that
    // RegisterAccessFunctions passed in.
    const char* name = static_cast<const char*>(sqlite3_user_data(context));
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_BLOB && std::string(name) == "Hex") {
        // Bytes (no Access value) keep SQLite's hex(): their bytes in hexadecimal.
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
        std::string text;
        char digits[3];
        // Each byte becomes two uppercase digits; digits holds those two and the terminator.
        for (int i = 0; i < sqlite3_value_bytes(argv[0]); ++i) {
            std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
            text += digits;
        }
        return sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // An ExprError from the evaluator becomes the SQL error of the call.
    try {
        ToSqlite(context, expr::CallFunction(name, Arguments(argc, argv)));
    } catch (const ExprError& error) {
        Fail(context, error.what());
    }
}

struct OperatorFunction {
    const char* Name;
    // An operator is registered both with Operands arguments and with one more; the extra argument
    // is the Access text of the expression.
    int Operands;  // 1: unary minus
    expr::Op Operator;
};

const OperatorFunction Operators[] = {
    {"access_add", 2, expr::Op::Add},   {"access_sub", 2, expr::Op::Sub},   {"access_mul", 2, expr::Op::Mul},
    {"access_div", 2, expr::Op::Div},   {"access_idiv", 2, expr::Op::IntDiv}, {"access_mod", 2, expr::Op::Mod},
    {"access_pow", 2, expr::Op::Pow},   {"access_xor", 2, expr::Op::Xor},   {"access_eqv", 2, expr::Op::Eqv},
    {"access_imp", 2, expr::Op::Imp},   {"access_alike", 2, expr::Op::ALike}, {"access_neg", 1, expr::Op::Sub},
};

// With argc equal to Operands + 1, the last argument is the expression text, which is used only to
// name the expression in an error message. An error then reads, for example, "<message> in
// expression 'a + b'".
void CallOperator(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto* op = static_cast<const OperatorFunction*>(sqlite3_user_data(context));
    try {
        const Value a = FromSqlite(argv[0]);
        // access_neg carries Op::Sub in the table, but this branch calls only Negate for a
        // one-operand function.
        ToSqlite(context, op->Operands == 1 ? expr::Negate(a) : expr::Binary(op->Operator, a, FromSqlite(argv[1])));
    } catch (const ExprError& error) {
        std::string message = error.what();
        if (argc > op->Operands && sqlite3_value_type(argv[op->Operands]) == SQLITE_TEXT)
            message += " in expression '" + std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[op->Operands]))) + "'";
        Fail(context, message);
    }
}

// a & b & ...: NULL counts as the empty text; NULL only when all are.
void Concat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    try {
        // Starting from Null means the result stays NULL only when every operand is NULL, because
        // Concat treats a NULL as the empty text next to a non-NULL operand.
        Value result = Value::Null();
        for (int i = 0; i < argc; ++i)
            result = expr::Binary(expr::Op::Concat, result, FromSqlite(argv[i]));
        ToSqlite(context, result);
    } catch (const ExprError& error) {
        Fail(context, error.what());
    }
}

// Access names SQLite reads as keywords, and the SQLite names they get.
const char* SqliteName(const std::string& name)
{
    if (name == "Left")
        return "access_left";
    if (name == "Right")
        return "access_right";
    if (name == "IsNull")
        return "access_isnull";
    return nullptr;
}

// Without Varies, a function is flagged deterministic, so SQLite may treat calls with equal
// arguments as giving equal results. No destructor is passed, because the user data points to
// static names and table entries.
int Register(sqlite3* db, const char* name, int arguments, bool varies, void* data,
             void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int flags = SQLITE_UTF8 | (varies ? 0 : SQLITE_DETERMINISTIC);
    const int rc = sqlite3_create_function_v2(db, name, arguments, flags, data, function, nullptr, nullptr, nullptr);
    // SQLite replaces no function while a statement runs (a file attached
    // from inside a statement, as the loadable extension does, which
    // registers them when it is loaded); those registered before serve.
    return rc == SQLITE_BUSY ? SQLITE_OK : rc;
}

}  // namespace

int RegisterAccessFunctions(sqlite3* db)
{
    for (const expr::FunctionInfo& f : expr::Functions()) {
        const std::string name = f.Name;
        if (name == "IIf")
            continue;  // SQLite's iif takes only the branch it needs, as Access's IIf does in queries
        const char* registered = SqliteName(name) ? SqliteName(name) : f.Name;
        // The cast only fits the user-data parameter; CallAccessFunction only reads the name.
        void* data = const_cast<char*>(f.Name);
        // A negative maximum means any number of arguments, so the function gets a single
        // registration with -1.
        if (f.MaxArguments < 0) {
            if (int rc = Register(db, registered, -1, f.Varies, data, CallAccessFunction); rc != SQLITE_OK)
                return rc;
            continue;
        }
        // With a minimum of 1 and a maximum of 3, registrations are made for 1, 2 and 3 arguments,
        // so SQLite's own function of that name keeps its other arities.
        for (int n = f.MinArguments; n <= f.MaxArguments; ++n)
            if (int rc = Register(db, registered, n, f.Varies, data, CallAccessFunction); rc != SQLITE_OK)
                return rc;
    }
    // Each operator is registered with its operand count, and with one argument more for the
    // expression text.
    for (const OperatorFunction& op : Operators)
        for (int n = op.Operands; n <= op.Operands + 1; ++n)
            if (int rc = Register(db, op.Name, n, false, const_cast<OperatorFunction*>(&op), CallOperator); rc != SQLITE_OK)
                return rc;
    return Register(db, AccessConcatFunction, -1, false, nullptr, Concat);
}

}  // namespace jet
