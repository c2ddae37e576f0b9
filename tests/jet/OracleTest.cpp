// Compares every table of every shared Access file, read through the SQLite
// bridge (SELECT * FROM "table"), with an independent reading by mdb-export.
// Numbers and dates are normalised by column type before the comparison. Where
// mdb-export cannot show a value faithfully, both sides are mapped to the same
// mark and the values are checked another way by a test of their own:
// - zero-length text: mdb-export writes it like NULL (EmptyTextIsNotNull);
// - dates before 1900: mdb-export writes "1900-01-00 00:00:00" (DatesBefore1900);
// - Jet 3 text bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
//   0x90, 0x9D): we give U+0081 etc. as Windows does, mdb-export writes '?';
// - Jet 3 GUIDs: with "-b hex" mdb-export writes the hex of their text form,
//   and that text lacks the dash before the last group; GUIDs are compared
//   without dashes, and ours must have the 8-4-4-4-12 form.
// Column-specific differences are listed in KnownDifferences.
#include "jet/Database.h"
#include "jet/JetError.h"
#include "jet/sql/SqlBridge.h"
#include "jet/TableReader.h"
#include "jet/TableDef.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const NullMark = "<NULL>";

// Differences that are mdb-export's, not ours. Each entry names the column,
// says why, and names the test that checks the column another way.
struct KnownDifference {
    const char* File;    // file name, "*" for any
    const char* Table;
    const char* Column;  // "*" for every column of the table
    const char* Why;
};

const KnownDifference KnownDifferences[] = {
    // Column types mdb-export does not know (0x46, 0x47): it prints nothing,
    // we hand out the stored bytes. Checked by OracleTest.UnknownColumnTypesGiveStoredBytes.
    {"unsupportedFieldsTestV2007.accdb", "Test", "UnknownVar", "type unknown to mdb-export"},
    {"unsupportedFieldsTestV2007.accdb", "Test", "UnknownFix", "type unknown to mdb-export"},
};

const KnownDifference* FindKnown(const std::string& file, const std::string& table, const std::string& column) {
    for (const auto& known : KnownDifferences) {
        if ((std::string(known.File) == "*" || file == known.File) && table == known.Table &&
            (std::string(known.Column) == "*" || column == known.Column))
            return &known;
    }
    return nullptr;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command and returns its standard output; stderr goes nowhere.
bool RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}

// One CSV field as mdb-export writes it: quoted text or a bare word, where an
// empty bare field is NULL.
struct CsvField {
    std::string Text;
    bool Quoted = false;
};

std::vector<std::vector<CsvField>> ParseCsv(const std::string& text) {
    std::vector<std::vector<CsvField>> rows;
    std::vector<CsvField> row;
    CsvField field;
    size_t i = 0;
    const size_t n = text.size();
    bool atFieldStart = true;
    while (i < n) {
        char c = text[i];
        if (atFieldStart && c == '"') {
            field.Quoted = true;
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field.Text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.Text += text[i++];
            }
            atFieldStart = false;
            continue;
        }
        if (c == ',') {
            row.push_back(field);
            field = CsvField();
            atFieldStart = true;
            ++i;
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field = CsvField();
            atFieldStart = true;
            ++i;
        } else {
            field.Text += c;
            atFieldStart = false;
            ++i;
        }
    }
    if (!atFieldStart || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    if (text == "-0") text = "0";
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The comparable text of a number, by column type. Singles carry about seven
// significant digits, doubles fifteen; currency has four decimals.
std::string NormaliseNumber(jet::ColumnType type, double value) {
    switch (type) {
    case jet::ColumnType::Single:
        return Format("%.6g", value);
    case jet::ColumnType::Currency:
        return Format("%.4f", value);
    case jet::ColumnType::Boolean:
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
    case jet::ColumnType::BigInt:
    case jet::ColumnType::Complex:
        return Format("%.0f", value);
    default:
        return Format("%.14g", value);
    }
}

bool IsNumeric(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Boolean:
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
    case jet::ColumnType::Currency:
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
    case jet::ColumnType::Decimal:
    case jet::ColumnType::BigInt:
    case jet::ColumnType::Complex:
        return true;
    default:
        return false;
    }
}

bool IsDate(jet::ColumnType type) {
    return type == jet::ColumnType::DateTime || type == jet::ColumnType::ExtDateTime;
}

const char* const EmptyMark = "<NULL or empty>";
const char* const Before1900Mark = "<before 1900>";

bool IsText(jet::ColumnType type) { return type == jet::ColumnType::Text || type == jet::ColumnType::Memo; }

// Our dates carry ".mmm" when the time has milliseconds; mdb-export prints
// whole seconds only.
std::string NormaliseDate(const std::string& text) {
    if (text < "1900-01-01" || text == "1900-01-00 00:00:00") return Before1900Mark;
    return text.substr(0, 19);
}

// C1 control characters (U+0080..U+009F, from undefined Windows-1252 bytes) as '?'.
std::string C1AsQuestionMark(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            result += '?';
            ++i;
        } else {
            result += char(c);
        }
    }
    return result;
}

std::string WithoutDashes(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != '-') result += c;
    return result;
}

bool IsBracedGuid(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// mdb-export's "-b hex" form of a Jet 3 GUID: the hex digits of its text.
std::string UnhexGuid(const std::string& text) {
    if (text.empty() || text[0] == '{' || text.size() % 2) return text;
    std::string decoded;
    for (size_t i = 0; i < text.size(); i += 2) decoded += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return decoded;
}

std::string NormaliseOurs(jet::ColumnType type, bool jet3, sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return IsText(type) ? EmptyMark : NullMark;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return IsNumeric(type) ? NormaliseNumber(type, sqlite3_column_double(statement, column))
                               : reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        int size = sqlite3_column_bytes(statement, column);
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (int i = 0; i < size; ++i) {
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 15];
        }
        return hex;
    }
    default: {
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                         size_t(sqlite3_column_bytes(statement, column)));
        if (IsDate(type)) return NormaliseDate(text);
        if (type == jet::ColumnType::Guid)
            return IsBracedGuid(text) ? WithoutDashes(Upper(text)) : "<malformed GUID> " + text;
        if (IsText(type) && text.empty()) return EmptyMark;
        return jet3 ? C1AsQuestionMark(text) : text;
    }
    }
}

std::string NormaliseTheirs(jet::ColumnType type, const CsvField& field) {
    if (IsText(type) && field.Text.empty()) return EmptyMark;
    if (!field.Quoted && field.Text.empty()) return NullMark;
    if (IsNumeric(type)) {
        char* end = nullptr;
        double value = std::strtod(field.Text.c_str(), &end);
        if (end && *end == '\0' && !field.Text.empty()) return NormaliseNumber(type, value);
        return field.Text;
    }
    if (IsDate(type)) return NormaliseDate(field.Text);
    if (type == jet::ColumnType::Guid) return WithoutDashes(Upper(UnhexGuid(field.Text)));
    if (type == jet::ColumnType::Binary || type == jet::ColumnType::OLE) return Upper(field.Text);
    return field.Text;
}

// A value as one line of a report: control characters as \xNN, long texts cut.
std::string Shorten(const std::string& text) {
    std::string shown;
    for (unsigned char c : text.size() > 80 ? text.substr(0, 77) + "..." : text) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F && !shown.empty() && shown.back() == char(0xC2))) {
            if (c >= 0x80) shown.pop_back();
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += char(c);
        }
    }
    return shown;
}

struct Table {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
};

// The oracle run over one file. Collects every mismatch as one line.
class FileOracle {
public:
    FileOracle(const fs::path& file, std::string displayName) : FFile(file), FName(std::move(displayName)) {}

    void Run() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, sqlite3_close);
        std::unique_ptr<jet::SqlSession> session;
        std::unique_ptr<jet::Database> database;
        try {
            session = jet::SqlSession::Attach(db, FFile.string());
            database = jet::Database::Open(FFile.string());
        } catch (const std::exception& e) {
            Mismatch("*", "*", std::string("cannot open: ") + e.what(), "readable");
            return;
        }

        std::string listing;
        ASSERT_TRUE(RunCommand("mdb-tables -1 " + ShellQuote(FFile.string()), listing)) << FName;
        std::vector<std::string> theirTables;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) theirTables.push_back(line);
        std::vector<std::string> ourTables = session->TableNames();
        std::set<std::string> ours(ourTables.begin(), ourTables.end());
        std::set<std::string> theirs(theirTables.begin(), theirTables.end());
        for (const auto& name : theirs)
            if (!ours.count(name)) Mismatch(name, "*", "table missing", "listed");
        for (const auto& name : ours)
            if (!theirs.count(name)) Mismatch(name, "*", "listed", "table missing");

        for (const auto& name : ourTables) {
            if (!theirs.count(name)) continue;
            ++FTables;
            CompareTable(db, *database, name);
        }
        session.reset();
    }

    const std::vector<std::string>& Mismatches() const { return FMismatches; }
    int Tables() const { return FTables; }
    long Rows() const { return FRows; }

private:
    void Mismatch(const std::string& table, const std::string& column, const std::string& ours,
                  const std::string& theirs) {
        FMismatches.push_back(FName + " | " + table + " | " + column + " | ours: " + Shorten(ours) +
                              " | mdb-export: " + Shorten(theirs));
    }

    void CompareTable(sqlite3* db, jet::Database& database, const std::string& name) {
        std::shared_ptr<const jet::TableDef> def;
        try {
            def = database.Table(name);
        } catch (const std::exception& e) {
            Mismatch(name, "*", std::string("definition unreadable: ") + e.what(), "readable");
            return;
        }

        Table ours;
        std::vector<jet::ColumnType> types;
        const bool jet3 = database.Version() == jet::FormatVersion::Jet3;
        std::string sql = "SELECT * FROM \"" + name + "\"";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            Mismatch(name, "*", std::string("SELECT fails: ") + sqlite3_errmsg(db), "readable");
            return;
        }
        const int columnCount = sqlite3_column_count(statement);
        for (int c = 0; c < columnCount; ++c) {
            ours.Columns.push_back(sqlite3_column_name(statement, c));
            const jet::ColumnDef* column = def->FindColumn(ours.Columns.back());
            types.push_back(column ? column->Type() : jet::ColumnType::Text);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < columnCount; ++c)
                row.push_back(NormaliseOurs(types[size_t(c)], jet3, statement, c));
            ours.Rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            Mismatch(name, "*", std::string("SELECT fails while stepping: ") + sqlite3_errmsg(db), "readable");
            sqlite3_finalize(statement);
            return;
        }
        sqlite3_finalize(statement);

        std::string csv;
        if (!RunCommand("mdb-export -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' -b hex " +
                            ShellQuote(FFile.string()) + " " + ShellQuote(name),
                        csv)) {
            Mismatch(name, "*", "readable", "mdb-export fails");
            return;
        }
        auto parsed = ParseCsv(csv);
        if (parsed.empty()) {
            Mismatch(name, "*", "readable", "no header");
            return;
        }
        Table theirs;
        for (const auto& field : parsed[0]) theirs.Columns.push_back(field.Text);
        if (theirs.Columns != ours.Columns) {
            std::string a, b;
            for (const auto& c : ours.Columns) a += c + ",";
            for (const auto& c : theirs.Columns) b += c + ",";
            Mismatch(name, "(columns)", a, b);
            return;
        }
        for (size_t r = 1; r < parsed.size(); ++r) {
            if (parsed[r].size() != ours.Columns.size()) {
                Mismatch(name, "*", "row of " + std::to_string(ours.Columns.size()) + " fields",
                         "row " + std::to_string(r) + " has " + std::to_string(parsed[r].size()) + " fields");
                return;
            }
            std::vector<std::string> row;
            for (size_t c = 0; c < parsed[r].size(); ++c) row.push_back(NormaliseTheirs(types[c], parsed[r][c]));
            theirs.Rows.push_back(std::move(row));
        }

        // Columns whose difference is mdb-export's: compared elsewhere.
        std::vector<bool> skip(ours.Columns.size(), false);
        for (size_t c = 0; c < ours.Columns.size(); ++c)
            if (FindKnown(FFile.filename().string(), name, ours.Columns[c])) {
                skip[c] = true;
                for (auto& row : ours.Rows) row[c] = "-";
                for (auto& row : theirs.Rows) row[c] = "-";
            }

        FRows += long(ours.Rows.size());
        if (ours.Rows.size() != theirs.Rows.size()) {
            Mismatch(name, "(rows)", std::to_string(ours.Rows.size()) + " rows",
                     std::to_string(theirs.Rows.size()) + " rows");
            return;
        }
        if (ours.Rows == theirs.Rows) return;
        // Same rows in another order is no difference.
        auto sortedOurs = ours.Rows;
        auto sortedTheirs = theirs.Rows;
        std::sort(sortedOurs.begin(), sortedOurs.end());
        std::sort(sortedTheirs.begin(), sortedTheirs.end());
        if (sortedOurs == sortedTheirs) return;
        // Both read the data pages in the same order: report cell by cell.
        std::map<size_t, int> reported;  // per column, so one bad column does not flood the list
        for (size_t r = 0; r < ours.Rows.size(); ++r)
            for (size_t c = 0; c < ours.Columns.size(); ++c)
                if (ours.Rows[r][c] != theirs.Rows[r][c] && reported[c]++ < 3)
                    Mismatch(name, ours.Columns[c], ours.Rows[r][c], theirs.Rows[r][c]);
    }

    fs::path FFile;
    std::string FName;
    std::vector<std::string> FMismatches;
    int FTables = 0;
    long FRows = 0;
};

// Writes the mismatches where the engine's developers look for them, when asked to.
void RecordMismatches(const std::string& title, const std::vector<std::string>& mismatches) {
    const char* target = std::getenv("SW_JET_MISMATCHES");
    if (!target || !*target || mismatches.empty()) return;
    std::ofstream out(target, std::ios::app);
    out << "\n## " << title << " (file | table | column | ours | mdb-export)\n";
    for (const auto& line : mismatches) out << "- " << line << "\n";
}

void CheckFolder(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testsupport::SharedDir() / folder)) {
        std::string extension = entry.path().extension().string();
        if (extension == ".mdb" || extension == ".accdb") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;
    std::vector<std::string> mismatches;
    int tables = 0;
    for (const auto& file : files) {
        FileOracle oracle(file, file.filename().string());
        oracle.Run();
        tables += oracle.Tables();
        mismatches.insert(mismatches.end(), oracle.Mismatches().begin(), oracle.Mismatches().end());
    }
    RecordMismatches(folder, mismatches);
    EXPECT_GT(tables, 0);
    std::string all;
    for (const auto& line : mismatches) all += line + "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " differences from mdb-export:\n" << all;
}

TEST(OracleTest, JetSamplesMatchMdbExport) { CheckFolder("jet-samples"); }

TEST(OracleTest, QuarexFixturesMatchMdbExport) { CheckFolder("fixtures"); }

TEST(OracleTest, LargeFixtureMatchesMdbExport) {
    testsupport::TempDir temp;
    fs::path file = temp.UnpackLargeFixture("quarex_large_v2003.mdb");
    FileOracle oracle(file, file.filename().string());
    oracle.Run();
    RecordMismatches("large fixture", oracle.Mismatches());
    EXPECT_GT(oracle.Rows(), 150000);
    std::string all;
    for (const auto& line : oracle.Mismatches()) all += line + "\n";
    EXPECT_TRUE(oracle.Mismatches().empty()) << all;
}

// mdb-export cannot print dates before 1900 (see KnownDifferences), so the
// dates of that file are checked against their stored day numbers instead:
// SQLite's own calendar must turn our text back into the same days.
TEST(OracleTest, DatesBefore1900) {
    fs::path file = testsupport::SharedFile("jet-samples/oldDatesV2007.accdb");
    auto database = jet::Database::Open(file.string());
    auto def = database->Table("Table1");
    const int position = def->ColumnPosition("DateField");
    ASSERT_GE(position, 0);
    std::vector<double> stored;
    auto reader = database->OpenReader("Table1", {position});
    while (reader->Next()) stored.push_back(reader->Get(0).IsNull() ? NAN : reader->Get(0).AsDouble());
    ASSERT_FALSE(stored.empty());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, sqlite3_close);
    auto session = jet::SqlSession::Attach(db, file.string());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT DateField, julianday(DateField) - julianday('1899-12-30') FROM Table1",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    size_t row = 0;
    bool sawBefore1900 = false;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ASSERT_LT(row, stored.size());
        const double days = stored[row++];
        if (std::isnan(days)) {
            EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_NULL);
            continue;
        }
        std::string text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sawBefore1900 = sawBefore1900 || text < "1900";
        // Access keeps the time of a negative day as a positive fraction:
        // -1.25 is 29.12.1899 06:00, that is -0.75 calendar days from 30.12.1899.
        const double whole = std::trunc(days);
        const double calendarDays = whole + std::fabs(days - whole);
        EXPECT_NEAR(sqlite3_column_double(statement, 1), calendarDays, 1e-6) << text << " from " << days;
    }
    sqlite3_finalize(statement);
    EXPECT_EQ(row, stored.size());
    EXPECT_TRUE(sawBefore1900);
}

}  // namespace

// mdb-export writes zero-length text like NULL, so the oracle cannot tell them
// apart. The row's null mask can: a column whose bit is set holds a value
// (perhaps of length zero), a clear bit is NULL. quarex_sys_locstrs holds both.
TEST(OracleTest, EmptyTextIsNotNull) {
    fs::path file = testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb");
    auto database = jet::Database::Open(file.string());
    ASSERT_EQ(database->Version(), jet::FormatVersion::Jet4);
    auto def = database->Table("quarex_sys_locstrs");
    std::map<int64_t, std::vector<bool>> present;  // by row location: null-mask bit per checked column
    const std::vector<std::string> columns = {"FIELD_DIC", "FIELD_UNIT", "FIELD_LONG"};
    auto reader = database->OpenReader("quarex_sys_locstrs", {});
    while (reader->Next()) {
        std::vector<uint8_t> raw = reader->RawRow();
        ASSERT_GE(raw.size(), 2u);
        const size_t columnCount = size_t(raw[0] | (raw[1] << 8));  // Jet 4: 16-bit column count first
        const size_t maskSize = (columnCount + 7) / 8;
        ASSERT_GE(raw.size(), maskSize);
        const uint8_t* mask = raw.data() + raw.size() - maskSize;
        std::vector<bool> bits;
        for (const auto& name : columns) {
            const int number = def->FindColumn(name)->Number;
            bits.push_back((mask[number / 8] >> (number % 8)) & 1);
        }
        present[reader->Location().Packed()] = bits;
    }
    ASSERT_FALSE(present.empty());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, sqlite3_close);
    auto session = jet::SqlSession::Attach(db, file.string());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rowid, FIELD_DIC, FIELD_UNIT, FIELD_LONG FROM quarex_sys_locstrs", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    int empty = 0, null = 0, rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        const auto& bits = present.at(sqlite3_column_int64(statement, 0));
        for (size_t c = 0; c < columns.size(); ++c) {
            const bool isNull = sqlite3_column_type(statement, int(c) + 1) == SQLITE_NULL;
            EXPECT_EQ(!isNull, bits[c]) << columns[c] << " in row " << rows;
            if (isNull) ++null;
            if (!isNull && sqlite3_column_bytes(statement, int(c) + 1) == 0) ++empty;
        }
    }
    sqlite3_finalize(statement);
    EXPECT_EQ(size_t(rows), present.size());
    EXPECT_GT(empty, 0) << "the table should hold zero-length texts";
}

// Column types mdb-export does not know (see KnownDifferences) come out as the
// stored bytes: a variable-length one as its bytes ("somedata" in compressed
// Unicode after the FF FE mark), a fixed one as its 4 bytes.
TEST(OracleTest, UnknownColumnTypesGiveStoredBytes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, sqlite3_close);
    auto session =
        jet::SqlSession::Attach(db, testsupport::SharedFile("jet-samples/unsupportedFieldsTestV2007.accdb").string());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT hex(UnknownVar), typeof(UnknownVar), hex(UnknownFix), typeof(UnknownFix) "
                                 "FROM Test ORDER BY ID",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < 4; ++c) {
            // Hex is Access's on the bridge: Null stays Null.
            const unsigned char* text = sqlite3_column_text(statement, c);
            row.push_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"FFFE736F6D6564617461", "blob", "37000000", "blob"}));
    for (const auto& row : rows) {
        EXPECT_EQ(row[3], "blob");
        EXPECT_EQ(row[2].size(), 8u);
    }
}
