/*
 * Runs SQL through Qt's SQL module as a dataset-style query. The SQL lines tell the query before
 * and after each change: before, so a change can be refused while a walk holds the query; after,
 * so the result and prepared statement are dropped. ParseADOParameters turns ":name" markers into
 * positional "?" text and a parameter list. Open, Stream and ExecSQL run that text unprepared when
 * there are no parameters, otherwise through a cached prepared statement bound by position. Open
 * loads the whole result into memory and picks each column's kind from its declared or server
 * type, or else from its values. It then builds TField objects that read the current row through
 * the First/Next/Prior/Last cursor. Engine failures become EGeneralDBError carrying the engine
 * text, after the session is told via StatementFailed.
 */
#include "generaldb/ADOQuery.h"

#include "common/DateUtils.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/GeneralDBError.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Statement lines

void TSQLLines::Changing()
{
    // Changing fires before every modification, so a callback that throws leaves the lines as they
    // were; unset callbacks are skipped.
    if (FOnChanging)
        FOnChanging();
}

void TSQLLines::Changed()
{
    if (FOnChange)
        FOnChange();
}

void TSQLLines::Clear()
{
    Changing();
    FLines.clear();
    Changed();
}

void TSQLLines::Add(const QString& ALine)
{
    Changing();
    FLines.append(ALine);
    Changed();
}

void TSQLLines::SetText(const QString& AText)
{
    Changing();
    // Replaces all lines with a single entry holding the whole text, line breaks included.
    FLines = QStringList{AText};
    Changed();
}

// ---------------------------------------------------------------------------
// Parameters

namespace {

// Unicode letters and digits count, not only ASCII.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

// Example: "SELECT * FROM t WHERE a = :id AND b = 'x:y'" gives EngineText "SELECT * FROM t WHERE a
// = ? AND b = 'x:y'" and Names ["id"]. A name used twice yields two entries, each bound separately
// by position.
TADOParsedSQL ParseADOParameters(const QString& ACommandText)
{
    TADOParsedSQL result;
    const QString& s = ACommandText;
    const int n = static_cast<int>(s.size());
    QChar closer;  // the quote that ends the literal we are in; null outside
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        // Inside a literal every character is copied verbatim, so colons in strings or quoted
        // names never start a parameter.
        if (!closer.isNull()) {
            result.EngineText += c;
            if (c == closer) {
                // Example: 'it''s' stays one literal because the doubled quote is copied and the
                // scan stays inside. A ']' ends a bracketed name at once.
                if (closer != QLatin1Char(']') && i + 1 < n && s[i + 1] == closer) {
                    result.EngineText += s[++i];  // a doubled quote stays inside
                } else {
                    closer = QChar();
                }
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            closer = c;
        } else if (c == QLatin1Char('[')) {
            closer = QLatin1Char(']');
        } else if (c == QLatin1Char(':')) {
            // A colon after a name character or another colon does not start a parameter, so
            // "x::int" and "a:b" pass through unchanged.
            const bool afterName = i > 0 && (IsNameChar(s[i - 1]) || s[i - 1] == QLatin1Char(':'));
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            // ":?" becomes an unnamed positional parameter, listed under the name "?".
            if (!afterName && next == QLatin1Char('?')) {
                result.Names.append(QStringLiteral("?"));
                result.EngineText += QLatin1Char('?');
                ++i;
                continue;
            }
            // Example: ":id " consumes "id", appends the name and emits a single "?".
            if (!afterName && !next.isNull() && IsNameChar(next)) {
                int j = i + 1;
                while (j < n && IsNameChar(s[j]))
                    ++j;
                result.Names.append(s.mid(i + 1, j - i - 1));
                result.EngineText += QLatin1Char('?');
                // Set to the last name character so the loop's increment lands on the first
                // character after the name.
                i = j - 1;
                continue;
            }
        }
        result.EngineText += c;
    }
    return result;
}

TADOParameter& TADOParameters::Items(int AIndex)
{
    // Delegates to the const overload so the range check lives in one place.
    return const_cast<TADOParameter&>(static_cast<const TADOParameters*>(this)->Items(AIndex));
}

const TADOParameter& TADOParameters::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EGeneralDBError(
            QStringLiteral("Parameterindex %1 liegt außerhalb des gültigen Bereichs (die Anweisung hat %2 Parameter).")
                .arg(AIndex)
                .arg(Count()));
    return FItems[static_cast<size_t>(AIndex)];
}

void TADOParameters::ClearValues()
{
    // Keeps the names and the count; only the values go back to null.
    for (TADOParameter& p : FItems)
        p.Value = Variant();
}

QList<Variant> TADOParameters::Values() const
{
    QList<Variant> result;
    for (const TADOParameter& p : FItems)
        result.append(p.Value);
    return result;
}

// ---------------------------------------------------------------------------
// Value conversions

namespace {

bool IsDateType(TFieldType AType) { return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp; }

// The engine-independent text form of a date-time value for statements:
// "YYYY-MM-DD HH:MM:SS", with ".zzz" only when there are milliseconds.
QString DateTimeText(const QDateTime& AValue)
{
    const QTime t = AValue.time();
    // Example: a value with 0 ms gives "…HH:mm:ss"; one with 250 ms gets ".250".
    return AValue.toString(t.msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A stored date text ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.zzz]", "T" allowed) as a
// local date-time; invalid when the text has none of these forms.
QDateTime ParseDateText(const QString& AText)
{
    // The time part and the seconds are optional, and surrounding whitespace is allowed. Fraction
    // digits past the third are matched but dropped.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,3})\d*)?)?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(AText);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Fields that match the pattern can still be out of range (month 13, hour 25); QDate and QTime
    // validity rejects them.
    if (!date.isValid())
        return QDateTime();
    QString ms = m.captured(7);
    // Right-pads the fraction to milliseconds: ".5" becomes 500 ms and ".05" becomes 50 ms.
    while (!ms.isEmpty() && ms.size() < 3)
        ms += QLatin1Char('0');
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// The field kind of a declared SQL column type.
TFieldType TypeFromDeclaration(const QString& ADeclared)
{
    // Strips size and collation first. Example: "varchar(50) collate nocase" becomes "VARCHAR" and
    // maps to ftWideString.
    QString t = ADeclared.trimmed().toUpper();
    for (const QString& cut : {QStringLiteral("("), QStringLiteral(" COLLATE")}) {
        const int at = t.indexOf(cut);
        if (at >= 0)
            t = t.left(at).trimmed();
    }
    // An empty declaration gives ftUnknown, which makes ReadResult fall back to TypeFromValues.
    if (t.isEmpty())
        return ftUnknown;
    struct TEntry {
        const char* Name;
        TFieldType Type;
    };
    static const TEntry exact[] = {
        {"SMALLINT", ftSmallint},   {"SHORT", ftSmallint},      {"INT2", ftSmallint},
        {"INTEGER", ftInteger},     {"INT", ftInteger},         {"LONG", ftInteger},
        {"INT4", ftInteger},        {"MEDIUMINT", ftInteger},   {"BIGINT", ftLargeint},
        {"INT8", ftLargeint},       {"COUNTER", ftAutoInc},     {"AUTOINCREMENT", ftAutoInc},
        {"IDENTITY", ftAutoInc},    {"BYTE", ftWord},           {"TINYINT", ftWord},
        {"BIT", ftBoolean},         {"BOOLEAN", ftBoolean},     {"BOOL", ftBoolean},
        {"YESNO", ftBoolean},       {"LOGICAL", ftBoolean},     {"LOGICAL1", ftBoolean},
        {"FLOAT", ftFloat},         {"DOUBLE", ftFloat},        {"DOUBLE PRECISION", ftFloat},
        {"REAL", ftFloat},          {"SINGLE", ftFloat},        {"FLOAT4", ftFloat},
        {"FLOAT8", ftFloat},        {"IEEESINGLE", ftFloat},    {"IEEEDOUBLE", ftFloat},
        {"NUMBER", ftFloat},        {"DECIMAL", ftBCD},         {"NUMERIC", ftBCD},
        {"CURRENCY", ftBCD},        {"MONEY", ftBCD},           {"DATE", ftDateTime},
        {"TIME", ftDateTime},       {"DATETIME", ftDateTime},   {"TIMESTAMP", ftDateTime},
        {"MEMO", ftWideMemo},       {"LONGTEXT", ftWideMemo},   {"LONGCHAR", ftWideMemo},
        {"NOTE", ftWideMemo},       {"CLOB", ftWideMemo},       {"TEXT", ftWideString},
        {"VARCHAR", ftWideString},  {"CHAR", ftWideString},     {"NVARCHAR", ftWideString},
        {"NCHAR", ftWideString},    {"CHARACTER", ftWideString}, {"STRING", ftWideString},
        {"ALPHANUMERIC", ftWideString}, {"GUID", ftGuid},       {"UNIQUEIDENTIFIER", ftGuid},
        {"IMAGE", ftBlob},          {"BLOB", ftBlob},           {"LONGBINARY", ftBlob},
        {"OLEOBJECT", ftBlob},      {"GENERAL", ftBlob},        {"BINARY", ftVarBytes},
        {"VARBINARY", ftVarBytes},
    };
    // Exact names are tried before the substring rules. So "BIGINT" gives ftLargeint and "TINYINT"
    // gives ftWord, rather than both falling to ftInteger through "INT".
    for (const TEntry& e : exact)
        if (t == QLatin1String(e.Name))
            return e.Type;
    // Anything else by SQLite's affinity rules.
    if (t.contains(QLatin1String("INT")))
        return ftInteger;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ftWideString;
    if (t.contains(QLatin1String("BLOB")))
        return ftBlob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return ftFloat;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return ftDateTime;
    // Any declaration no rule catches, such as "NUMERICAL", ends up as ftFloat.
    return ftFloat;  // numeric affinity
}

// The field kind of a column without a declared type, from its values.
TFieldType TypeFromValues(const std::vector<std::vector<Variant>>& ARows, int AColumn)
{
    // Nulls are skipped, so a column holding only nulls falls through to ftWideString.
    bool anyInt = false, anyLarge = false, anyFloat = false, anyText = false, anyBlob = false;
    for (const auto& row : ARows) {
        const Variant& v = row[static_cast<size_t>(AColumn)];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt: {
            const qint64 x = v.toLongLong();
            // Example: 3000000000 does not fit 32 bits and sets anyLarge; 42 sets anyInt.
            if (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max())
                anyInt = true;
            else
                anyLarge = true;
            break;
        }
        case QMetaType::Double:
            anyFloat = true;
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        // Any other type, strings included, counts as text.
        default:
            anyText = true;
            break;
        }
    }
    // Precedence: text anywhere wins, and blobs mixed with numbers also give text. Otherwise blob,
    // float, large and integer win in that order. Example: values 1 and 2.5 give ftFloat.
    if (anyText || (anyBlob && (anyInt || anyLarge || anyFloat)))
        return ftWideString;
    if (anyBlob)
        return ftBlob;
    if (anyFloat)
        return ftFloat;
    if (anyLarge)
        return ftLargeint;
    if (anyInt)
        return ftInteger;
    return ftWideString;
}

// A value read for a column of kind AType: dates come as text from the
// engines, Yes/No values as numbers.
void ConvertReadValue(TFieldType AType, Variant& AValue)
{
    // A null value stays null for every kind.
    if (AValue.isNull())
        return;
    // Date text that ParseDateText rejects stays a string.
    if (IsDateType(AType) && (AValue.typeId() == QMetaType::QString)) {
        const QDateTime dt = ParseDateText(AValue.toString());
        if (dt.isValid())
            AValue = dt;
    } else if (AType == ftBoolean && AValue.typeId() != QMetaType::QString) {
        AValue = AValue.toLongLong() != 0;
    }
}

// A server's column type (from the result's description, which a server
// such as PostgreSQL sends even for an empty result) as a declaration that
// TypeFromDeclaration knows; empty where the description says nothing.
QString ServerColumnType(const QSqlQuery& AStatement, const QSqlField& AField)
{
    constexpr int kPostgreSQLSmallint = 21;  // the type id of int2
    const QSqlDriver* driver = AStatement.driver();
    // For PostgreSQL the column's type id is checked before the metatype, so an int2 column always
    // maps to SMALLINT.
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL && AField.typeID() == kPostgreSQLSmallint)
        return QStringLiteral("SMALLINT");
    switch (AField.metaType().id()) {
    case QMetaType::Short:
        return QStringLiteral("SMALLINT");
    case QMetaType::Int:
        return QStringLiteral("INTEGER");
    case QMetaType::LongLong:
        return QStringLiteral("BIGINT");
    case QMetaType::Float:
    case QMetaType::Double:
        return QStringLiteral("DOUBLE");
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return QStringLiteral("DATETIME");
    case QMetaType::Bool:
        return QStringLiteral("BOOLEAN");
    case QMetaType::QByteArray:
        return QStringLiteral("BLOB");
    case QMetaType::QString:
        return QStringLiteral("VARCHAR");
    // An unknown metatype gives an empty declaration, which leads to value-based inference in
    // ReadResult.
    default:
        return QString();
    }
}

// The declared column types of a statement's result (empty where none):
// SQLite's declarations, or the types a server describes its columns with.
QStringList DeclaredTypes(const QSqlQuery& AStatement, int AColumns)
{
    QStringList declared;
    sqlite3_stmt* handle = nullptr;
    // The SQLite statement handle is taken only when the result's handle variant names
    // sqlite3_stmt*; otherwise it stays null and every declaration is empty.
    const QVariant h = AStatement.result() ? AStatement.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        handle = *static_cast<sqlite3_stmt* const*>(h.constData());
    // Any driver other than SQLite uses the server description; with no driver the SQLite path is
    // taken.
    const bool server = AStatement.driver() && AStatement.driver()->dbmsType() != QSqlDriver::SQLite;
    const QSqlRecord record = server ? AStatement.record() : QSqlRecord();
    for (int i = 0; i < AColumns; ++i) {
        if (server) {
            declared.append(ServerColumnType(AStatement, record.field(i)));
            continue;
        }
        // sqlite3_column_decltype gives null for columns without a declared type, such as
        // expressions; these become empty strings.
        const char* decl = handle ? sqlite3_column_decltype(handle, i) : nullptr;
        declared.append(decl ? QString::fromUtf8(decl) : QString());
    }
    return declared;
}

QString ValueText(const Variant& AValue)
{
    // Byte arrays are read as Latin-1, one character per byte.
    return AValue.typeId() == QMetaType::QByteArray ? QString::fromLatin1(AValue.toByteArray()) : AValue.toString();
}

QString RangeText(const Variant& AValue)
{
    return QStringLiteral("\"%1\"").arg(ValueText(AValue));
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

TField::TField(TADOQuery* AQuery, int AIndex, const QString& AName, TFieldType ADataType)
    : FQuery(AQuery), FIndex(AIndex), FFieldName(AName), FDataType(ADataType)
{
}

TField::~TField() = default;

// Nothing is cached in the field: every read goes to the query's current row, and CheckActive
// there throws once the query is closed.
Variant TField::Value() const { return FQuery->CurrentValue(FIndex); }

bool TField::IsNull() const { return Value().isNull(); }

QString TField::AsString() const
{
    const Variant v = Value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        QLocale locale = QLocale();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits, the default locale's decimal sign and no grouping. Example:
        // 1234.5 gives "1234.5" in the C locale, not "1,234.5".
        return locale.toString(v.toDouble(), 'g', 15);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QLocale locale = QLocale();
        QString text = locale.toString(dt.date(), QLocale::ShortFormat);
        // Midnight omits the time, so a pure date shows only the short date.
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    default:
        return ValueText(v);
    }
}

qint64 TField::AsLargeInt() const
{
    const Variant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // 9.2e18 lies just inside the qint64 range, so the cast below cannot overflow. NaN and
        // infinities are refused.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EConvertError(QStringLiteral("%1 ist kein gültiger ganzzahliger Wert (Feld \"%2\").").arg(RangeText(v), FFieldName));
        // Example: 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
        return static_cast<qint64>(std::nearbyint(d));  // halves to the even neighbour
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return static_cast<qint64>(std::nearbyint(QDateTimeToDateTime(v.toDateTime())));
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Whitespace is trimmed, but the text must be a whole number: " 12 " gives 12, while
        // "12.0" throws.
        const qint64 x = ValueText(v).trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("%1 ist kein gültiger ganzzahliger Wert (Feld \"%2\").").arg(RangeText(v), FFieldName));
        return x;
    }
    default:
        return v.toLongLong();
    }
}

int TField::AsInteger() const
{
    const qint64 x = AsLargeInt();
    // Example: 3000000000 passes AsLargeInt but throws here.
    if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
        throw EConvertError(
            QStringLiteral("Der Wert %1 des Feldes \"%2\" liegt außerhalb des Bereichs ganzer 32-Bit-Zahlen.").arg(x).arg(FFieldName));
    return static_cast<int>(x);
}

double TField::AsFloat() const
{
    const Variant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = ValueText(v).trimmed();
        bool ok = false;
        // Example: "2.5" succeeds on the C-locale attempt whatever the default locale is.
        double d = QLocale::c().toDouble(text, &ok);  // "." first, then the locale's form
        if (!ok)
            d = QLocale().toDouble(text, &ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("%1 ist kein gültiger Gleitkommawert (Feld \"%2\").").arg(RangeText(v), FFieldName));
        return d;
    }
    default:
        return v.toDouble();
    }
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(v.toDateTime());
    case QMetaType::QDate:
        return QDateToDateTime(v.toDate());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QDateTime dt = ParseDateText(ValueText(v));
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("%1 ist kein gültiges Datum und keine gültige Uhrzeit (Feld \"%2\").")
                                    .arg(RangeText(v), FFieldName));
        return QDateTimeToDateTime(dt);
    }
    default:
        return v.toDouble();
    }
}

bool TField::AsBoolean() const
{
    const Variant v = Value();
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = ValueText(v).trimmed();
        // Whitespace is trimmed and "-1" also counts as true; any other text such as "yes" throws.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
            text == QLatin1String("-1"))
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
        throw EConvertError(QStringLiteral("%1 ist kein gültiger Wahrheitswert (Feld \"%2\").").arg(RangeText(v), FFieldName));
    }
    case QMetaType::Double:
        return v.toDouble() != 0;
    default:
        // Integers and other types are true when nonzero.
        return v.toLongLong() != 0;
    }
}

// ---------------------------------------------------------------------------
// The query

TADOQuery::TADOQuery(TADOConnection* AConnection)
    : FSQL([this] { CheckUnlocked(QStringLiteral("Das Ändern der SQL-Anweisung")); }, [this] { StatementChanged(); })
{
    // The SQL lines call CheckUnlocked before a change, so a change can throw while locked, and
    // StatementChanged after it.
    SetConnection(AConnection);
}

TADOQuery::~TADOQuery()
{
    // Result and prepared statement go before the query unregisters from the connection.
    ClearResult();
    DropPrepared();
    if (FConnection)
        FConnection->UnregisterClient(this);
}

void TADOQuery::CheckUnlocked(const QString& AAction) const
{
    // Any nonzero lock count refuses the action and names the shortened statement text.
    if (FLockCount > 0)
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: die Abfrage wird gerade von einem laufenden "
                                             "Lesevorgang durchlaufen (\"%2\").")
                                  .arg(AAction, ShortStatementText(CommandText())));
}

void TADOQuery::SetConnection(TADOConnection* AConnection)
{
    // Setting the same connection again is a no-op, so an open result survives.
    if (AConnection == FConnection)
        return;
    CheckUnlocked(QStringLiteral("Das Wechseln der Verbindung"));
    // The result and the prepared statement belong to the old database, so both are dropped before
    // switching.
    Close();
    DropPrepared();
    if (FConnection)
        FConnection->UnregisterClient(this);
    FConnection = AConnection;
    if (FConnection)
        FConnection->RegisterClient(this);
}

void TADOQuery::StatementChanged()
{
    Close();
    DropPrepared();
    // Forces a reparse on next use; the reparse rebuilds the parameter list, so values set before
    // the change are lost.
    FParametersParsed = false;
}

void TADOQuery::ParseParameters()
{
    if (FParametersParsed)
        return;
    const TADOParsedSQL parsed = ParseADOParameters(CommandText());
    FEngineText = parsed.EngineText;
    // Rebuilding resets every parameter value to null, in the order of the names in the text.
    FParameters.FItems.clear();
    for (const QString& name : parsed.Names)
        FParameters.FItems.push_back(TADOParameter{name, Variant()});
    FParametersParsed = true;
}

TADOParameters& TADOQuery::Parameters()
{
    // Parsing on demand keeps the list matched to the current text.
    ParseParameters();
    return FParameters;
}

void TADOQuery::CheckConnection(const QString& AAction) const
{
    if (FConnection == nullptr)
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: die Abfrage ist an keine Verbindung gebunden.").arg(AAction));
    if (!FConnection->Connected())
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: keine Verbindung zur Datenbank.").arg(AAction));
}

void TADOQuery::DropPrepared() { FPrepared.reset(); }

// The statement is prepared once and reused until the text or connection changes or the connection
// closes. It is forward-only, since results are read in a single pass.
QSqlQuery& TADOQuery::PreparedStatement(const QString& AAction)
{
    CheckConnection(AAction);
    ParseParameters();
    if (!FPrepared) {
        FConnection->CheckSingleStatement(FEngineText);
        auto statement = std::make_unique<QSqlQuery>(FConnection->Database());
        statement->setForwardOnly(true);
        if (!statement->prepare(SessionText())) {
            const QSqlError error = statement->lastError();
            const QString engine = EngineErrorText(error);
            // The session is told of the failure before the exception leaves.
            StatementFailed();
            throw EGeneralDBError(
                QStringLiteral("Die SQL-Anweisung konnte nicht vorbereitet werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(CommandText())),
                engine, CommandText());
        }
        FPrepared = std::move(statement);
    }
    return *FPrepared;
}

void TADOQuery::Prepare()
{
    CheckUnlocked(QStringLiteral("Das Vorbereiten der SQL-Anweisung"));
    PreparedStatement(QStringLiteral("Das Vorbereiten der SQL-Anweisung"));
}

// Index i binds to the i-th marker in the text, matching the order of the parsed names.
void TADOQuery::BindParameters(QSqlQuery& AStatement)
{
    for (int i = 0; i < FParameters.Count(); ++i) {
        Variant v = FParameters.Items(i).Value;
        // Dates travel as text in one form every engine of ours reads back.
        if (v.typeId() == QMetaType::QDateTime)
            v = DateTimeText(v.toDateTime());
        else if (v.typeId() == QMetaType::QDate)
            v = DateTimeText(QDateTime(v.toDate(), QTime(0, 0)));
        AStatement.bindValue(i, v.isNull() ? Variant() : v);
    }
}

QString TADOQuery::SessionText() const
{
    return FConnection->Session()->EngineStatement(FEngineText);
}

// The returned statement is owned either by ASingle (unprepared run) or by FPrepared, so callers
// must keep ASingle alive while they read from it.
QSqlQuery& TADOQuery::Run(const QString& AAction, TADOTraceKind AKind, std::unique_ptr<QSqlQuery>& ASingle)
{
    CheckUnlocked(AAction);
    Close();
    CheckConnection(AAction);
    ParseParameters();
    if (FEngineText.trimmed().isEmpty())
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: die SQL-Anweisung ist leer.").arg(AAction));
    // The trace is sent before execution, so failing statements are traced too.
    TADOStatementTrace trace;
    trace.Kind = AKind;
    trace.CommandText = CommandText();
    trace.EngineText = FEngineText;
    trace.Params = FParameters.Values();
    FConnection->Trace(trace);

    QSqlQuery* statement;
    bool ok;
    // Once Prepare() has been called, even a parameterless run goes through the prepared
    // statement.
    if (FParameters.Count() == 0 && !FPrepared) {  // a parameterless statement runs unprepared
        ASingle = std::make_unique<QSqlQuery>(FConnection->Database());
        ASingle->setForwardOnly(true);
        statement = ASingle.get();
        ok = statement->exec(SessionText());
    } else {
        statement = &PreparedStatement(AAction);
        BindParameters(*statement);
        ok = statement->exec();
    }
    if (!ok) {
        const QSqlError error = statement->lastError();
        const QString engine = EngineErrorText(error);
        StatementFailed();
        // Finishing releases the failed statement before the exception.
        statement->finish();
        throw EGeneralDBError(
            QStringLiteral("Die Abfrage konnte nicht geöffnet werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(CommandText())), engine,
            CommandText());
    }
    return *statement;
}

void TADOQuery::Open()
{
    std::unique_ptr<QSqlQuery> single;
    // The local `single` keeps an unprepared statement alive until ReadResult has consumed it.
    ReadResult(Run(QStringLiteral("Das Öffnen der Abfrage"), TADOTraceKind::Open, single));
}

// Rows go straight to the callbacks without being stored. FActive, the fields and the cursor are
// left as Close set them.
void TADOQuery::Stream(const std::function<void(const QStringList& ANames)>& AOnColumns,
                       const std::function<void(const std::vector<Variant>& ARow)>& AOnRow)
{
    std::unique_ptr<QSqlQuery> single;
    QSqlQuery& statement = Run(QStringLiteral("Das Lesen der Abfrage"), TADOTraceKind::Open, single);
    const QSqlRecord record = statement.record();
    const int columns = record.count();
    const QStringList declared = DeclaredTypes(statement, columns);
    std::vector<TFieldType> types;
    QStringList names;
    for (int i = 0; i < columns; ++i) {
        // Only declarations are used; a column of unknown kind delivers its values unconverted.
        types.push_back(TypeFromDeclaration(declared[i]));
        names << record.fieldName(i);
    }
    try {
        if (AOnColumns)
            AOnColumns(names);
        // One row vector is reused for every row, so AOnRow must copy anything it wants to keep.
        std::vector<Variant> row(static_cast<size_t>(columns));
        while (statement.next()) {
            for (int i = 0; i < columns; ++i) {
                Variant v = statement.value(i);
                // Maps every engine null to the same empty Variant.
                if (v.isNull())
                    v = Variant();
                ConvertReadValue(types[static_cast<size_t>(i)], v);
                row[static_cast<size_t>(i)] = std::move(v);
            }
            AOnRow(row);
        }
    } catch (...) {
        statement.finish();
        throw;
    }
    // next() returns false both at the end and on failure, so the error is checked only after the
    // loop.
    const QSqlError error = statement.lastError();
    statement.finish();
    if (error.isValid()) {
        const QString engine = EngineErrorText(error);
        StatementFailed();
        throw EGeneralDBError(
            QStringLiteral("Das Ergebnis der Abfrage konnte nicht gelesen werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(CommandText())),
            engine, CommandText());
    }
}

// All rows are read before any kind is chosen, because value-based inference looks at the whole
// column.
void TADOQuery::ReadResult(QSqlQuery& AStatement)
{
    const QSqlRecord record = AStatement.record();
    const int columns = record.count();
    const QStringList declared = DeclaredTypes(AStatement, columns);
    std::vector<std::vector<Variant>> rows;
    while (AStatement.next()) {
        std::vector<Variant> row(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const Variant v = AStatement.value(i);
            row[static_cast<size_t>(i)] = v.isNull() ? Variant() : v;
        }
        rows.push_back(std::move(row));
    }
    // A failure is detected only here, since the read loop above also ends on an error.
    const QSqlError error = AStatement.lastError();
    AStatement.finish();
    if (error.isValid()) {
        const QString engine = EngineErrorText(error);
        StatementFailed();
        throw EGeneralDBError(
            QStringLiteral("Das Ergebnis der Abfrage konnte nicht gelesen werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(CommandText())),
            engine, CommandText());
    }
    std::vector<std::unique_ptr<TField>> fields;
    for (int i = 0; i < columns; ++i) {
        TFieldType type = TypeFromDeclaration(declared[i]);
        // Only columns without a usable declaration are inferred from their values.
        if (type == ftUnknown)
            type = TypeFromValues(rows, i);
        for (auto& row : rows)
            ConvertReadValue(type, row[static_cast<size_t>(i)]);
        fields.push_back(std::make_unique<TField>(this, i, record.fieldName(i), type));
    }
    // Assigned only after every step succeeded; on failure the query stays closed, as Run left it.
    FFields = std::move(fields);
    FRows = std::move(rows);
    FActive = true;
    First();
}

// Returns the number of rows affected.
qint64 TADOQuery::ExecSQL()
{
    const QString action = QStringLiteral("Das Ausführen der SQL-Anweisung");
    CheckUnlocked(action);
    Close();
    CheckConnection(action);
    ParseParameters();
    if (FEngineText.trimmed().isEmpty())
        throw EGeneralDBError(QStringLiteral("%1 ist nicht möglich: die SQL-Anweisung ist leer.").arg(action));
    TADOStatementTrace trace;
    trace.Kind = TADOTraceKind::Execute;
    trace.CommandText = CommandText();
    trace.EngineText = FEngineText;
    trace.Params = FParameters.Values();
    FConnection->Trace(trace);

    if (FParameters.Count() == 0 && !FPrepared) {
        qint64 rows = 0;
        const QString text = SessionText();
        // Parameterless, unprepared statements first try the session's native path; when that
        // reports false, they go through Execute.
        if (FConnection->Session()->TryExecuteNative(FConnection->Tracer(), text, rows))
            return rows;
        return FConnection->Session()->Execute(text);
    }
    QSqlQuery& statement = PreparedStatement(action);
    BindParameters(statement);
    // The change count is taken before execution and handed to RowsAffected together with the
    // statement.
    const qint64 changesBefore = FConnection->Session()->ChangeCount();
    if (!statement.exec()) {
        const QSqlError error = statement.lastError();
        const QString engine = EngineErrorText(error);
        StatementFailed();
        statement.finish();
        throw EGeneralDBError(
            QStringLiteral("Die SQL-Anweisung konnte nicht ausgeführt werden: %1\nAnweisung: %2").arg(ShortStatementText(engine), ShortStatementText(CommandText())),
            engine, CommandText());
    }
    const qint64 rows = FConnection->Session()->RowsAffected(statement, changesBefore);
    statement.finish();
    return rows;
}

void TADOQuery::ClearResult()
{
    FFields.clear();
    FRows.clear();
    // -1 with both flags set means there is no current row.
    FRow = -1;
    FEof = true;
    FBof = true;
}

void TADOQuery::Close()
{
    // Closing is also refused while a walk holds the query.
    CheckUnlocked(QStringLiteral("Das Schließen der Abfrage"));
    FActive = false;
    ClearResult();
}

void TADOQuery::StatementFailed()
{
    if (FConnection && FConnection->Session())
        FConnection->Session()->StatementFailed();
}

void TADOQuery::ConnectionClosing()
{
    // The connection goes whether or not a walk holds us: drop the result.
    FActive = false;
    ClearResult();
    DropPrepared();
}

void TADOQuery::ConnectionDestroyed()
{
    ConnectionClosing();
    // Cleared so the destructor does not unregister from a connection that is gone.
    FConnection = nullptr;
}

void TADOQuery::CheckActive() const
{
    if (!FActive)
        throw EGeneralDBError(QStringLiteral("Die Abfrage ist nicht geöffnet: \"%1\"").arg(ShortStatementText(CommandText())));
}

int TADOQuery::RecordCount() const
{
    CheckActive();
    return static_cast<int>(FRows.size());
}

// No active check: a closed query reports 0 fields.
int TADOQuery::FieldCount() const { return static_cast<int>(FFields.size()); }

TField* TADOQuery::Fields(int AIndex) const
{
    CheckActive();
    if (AIndex < 0 || AIndex >= FieldCount())
        throw EGeneralDBError(
            QStringLiteral("Feldindex %1 liegt außerhalb des gültigen Bereichs (das Ergebnis hat %2 Felder).").arg(AIndex).arg(FieldCount()));
    return FFields[static_cast<size_t>(AIndex)].get();
}

TField* TADOQuery::FindField(const QString& AName) const
{
    // The first case-insensitive match wins. A closed query has no fields, so this gives nullptr
    // there.
    for (const auto& field : FFields)
        if (field->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TADOQuery::FieldByName(const QString& AName) const
{
    CheckActive();
    TField* field = FindField(AName);
    if (field == nullptr)
        throw EGeneralDBError(QStringLiteral("Feld \"%1\" nicht gefunden.").arg(AName));
    return field;
}

void TADOQuery::First()
{
    CheckActive();
    // On an empty result the row stays -1 and both Bof and Eof are set.
    FRow = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
}

void TADOQuery::Next()
{
    CheckActive();
    // At the last row Next stays put and only sets Eof.
    if (FRow + 1 < static_cast<int>(FRows.size())) {
        ++FRow;
        FBof = false;
        FEof = false;
    } else {
        FEof = true;
    }
}

void TADOQuery::Prior()
{
    CheckActive();
    // At the first row Prior stays put and only sets Bof.
    if (FRow > 0) {
        --FRow;
        FEof = false;
        FBof = false;
    } else {
        FBof = true;
    }
}

void TADOQuery::Last()
{
    CheckActive();
    // Eof is set at once, so a "while not Eof" loop started after Last does not run. On an empty
    // result the row becomes -1.
    FRow = static_cast<int>(FRows.size()) - 1;
    FEof = true;
    FBof = FRows.empty();
}

Variant TADOQuery::CurrentValue(int AIndex) const
{
    CheckActive();
    // With no current row every field reads as null.
    if (FRow < 0 || FRow >= static_cast<int>(FRows.size()))
        return Variant();
    return FRows[static_cast<size_t>(FRow)][static_cast<size_t>(AIndex)];
}
