// Null-mask counting and the count statement's shape.
#include "jet/sql/FieldCount.h"

#include "jet/ColumnCodec.h"
#include "jet/Database.h"
#include "jet/DateText.h"
#include "jet/RowDecoder.h"
#include "jet/sql/SqlFunctions.h"
#include "jet/TableReader.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace jet {

namespace {

// Days since 30.12.1899 well inside the years 1 to 9999: the bridge shows
// every such date. Values nearer the ends are checked through its text form.
constexpr double SafeFirstDay = -693500.0;  // in the year 1
constexpr double SafeLastDay = 2958400.0;   // in the year 9999

// The stored 8 bytes are read as a double day count. A value inside the safe range counts without
// formatting, while one outside it counts only when DateTimeText can show it. The caller has made
// sure the bytes are at least 8 long.
bool DateShown(const uint8_t* data) {
    double days = 0;
    std::memcpy(&days, data, sizeof days);  // stored little-endian, as the machine's doubles
    if (days > SafeFirstDay && days < SafeLastDay) return true;
    return !DateTimeText(days).empty();
}

// One token of a statement: a name (bare or quoted), a text literal or one
// punctuation mark.
struct Word {
    std::string Text;
    // True for bare words and for names quoted with ", [ or `.
    bool Name = false;
    // True for a '...' text literal, which counts as no name.
    bool Literal = false;
};

// Reads the next token from sql at *at; false at the end or on text this
// shape never contains (literals, comments).
bool NextWord(const std::string& sql, size_t* at, Word* word) {
    size_t i = *at;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r')) ++i;
    if (i >= sql.size()) return false;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    word->Text.clear();
    word->Name = c != '\'';
    word->Literal = c == '\'';
    // A doubled closing mark inside quotes stands for one mark ("a""b" reads as a"b), except
    // inside brackets, where the first ']' always ends the name.
    if (c == '"' || c == '[' || c == '`' || c == '\'') {
        const char close = c == '[' ? ']' : char(c);
        for (++i; i < sql.size(); ++i) {
            if (sql[i] != close) {
                word->Text += sql[i];
            } else if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                word->Text += close;
                ++i;
            } else {
                *at = i + 1;
                return true;
            }
        }
        return false;  // unterminated
    }
    // Bytes from 0x80 up count as name characters, so a UTF-8 name stays one word.
    if (std::isalnum(c) || c == '_' || c == '$' || c >= 0x80) {
        while (i < sql.size()) {
            const unsigned char d = static_cast<unsigned char>(sql[i]);
            if (!(std::isalnum(d) || d == '_' || d == '$' || d >= 0x80)) break;
            word->Text += sql[i++];
        }
        *at = i;
        return true;
    }
    // A '-' or '/' may begin a comment, so it ends the reading and the statement does not match.
    if (c == '-' || c == '/') return false;
    word->Name = false;
    word->Text = std::string(1, sql[i]);
    *at = i + 1;
    return true;
}

// Only ASCII letters are folded, so non-ASCII bytes must match exactly.
bool SameAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

FilledRowCounts CountFilledRows(Database& db, std::shared_ptr<const TableDef> def, int groupColumn) {
    const TableDef& table = *def;
    FilledRowCounts groups;
    // Creating the "" entry in advance means a table without rows still yields one zero per
    // column.
    if (groupColumn < 0) groups[""].assign(table.Columns.size(), 0);
    RowDecoder decoder(db.Channel(), db.GetFormat(), table, db.CodePage());
    CodecContext context;  // only for the error a damaged fixed value raises
    context.Channel = &db.Channel();
    context.FileFormat = &db.GetFormat();
    context.Table = &table.Name;
    TableReader reader(db, def, {});
    while (reader.Next()) {
        // The row's location is read right after the row, so that page numbers in errors name the
        // page the row came from.
        const std::vector<uint8_t> row = reader.RawRow();
        decoder.Parse(row.data(), uint32_t(row.size()), reader.StoredLocation().Page);
        context.Page = reader.StoredLocation().Page;
        std::string key;
        if (groupColumn >= 0) {
            const Value group = decoder.Decode(groupColumn);
            if (group.GetKind() != Value::Kind::Text) continue;  // NULL equals nothing
            // The value is turned into a collation key, so texts that compare as equal under
            // Access's text rules share one group.
            key = db.Version() == FormatVersion::Jet3 ? Access97CollationKey(group.AsText()) : CollationKey(group.AsText());
        }
        std::vector<int64_t>& counts = groups[key];
        // A new group starts with a zero for every column; for an existing group, resize changes
        // nothing.
        counts.resize(table.Columns.size(), 0);
        for (size_t i = 0; i < table.Columns.size(); ++i) {
            const ColumnDef& column = table.Columns[i];
            if (column.Type() == ColumnType::Boolean) {  // never NULL: the mask bit is the value
                ++counts[i];
                continue;
            }
            const uint8_t* data = nullptr;
            size_t length = 0;
            // A column whose null-mask bit marks it as NULL is not counted.
            if (!decoder.Stored(column, &data, &length)) continue;
            // For a fixed-width type, a stored value shorter than the type raises the same error
            // full decoding would, so the count fails where the statement would.
            const int fixed = FixedSizeOf(column.Type());
            if (fixed > 0 && length < size_t(fixed)) DecodeColumn(column, data, length, context);  // throws
            // A date the bridge cannot show is NULL in decoded rows and therefore is not counted.
            if (column.Type() == ColumnType::DateTime && !DateShown(data)) continue;
            ++counts[i];
        }
    }
    return groups;
}

bool IsFieldCountStatement(const std::string& sql, const std::string& table, const std::string& column,
                           CountCondition* condition) {
    std::vector<Word> words;
    size_t at = 0;
    // The longest accepted form ("... FROM main.t WHERE ... AND g = 'v';") has 18 words. Any text
    // left after 20 words, or where NextWord stops, makes the check below refuse the statement.
    for (Word word; words.size() < 20 && NextWord(sql, &at, &word);) words.push_back(word);
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
    if (at < sql.size()) return false;
    if (!words.empty() && !words.back().Name && words.back().Text == ";") words.pop_back();

    size_t k = 0;
    // Each matcher moves k forward only when its word matches.
    auto keyword = [&](const char* text) {
        return k < words.size() && words[k].Name && SameAscii(words[k].Text, text) && (++k, true);
    };
    auto mark = [&](const char* text) {
        return k < words.size() && !words[k].Name && !words[k].Literal && words[k].Text == text && (++k, true);
    };
    auto name = [&](const std::string& expected) {
        return k < words.size() && words[k].Name && SameAscii(words[k].Text, expected) && (++k, true);
    };
    if (!keyword("SELECT") || !keyword("COUNT") || !mark("(") || !name(column) || !mark(")") || !keyword("FROM"))
        return false;
    // When the word after next is '.', the table is qualified, and only "main." is accepted as its
    // qualifier.
    if (k + 1 < words.size() && !words[k + 1].Name && words[k + 1].Text == "." && !(keyword("main") && mark(".")))
        return false;
    if (!name(table) || !keyword("WHERE") || !name(column) || !keyword("IS") || !keyword("NOT") || !keyword("NULL"))
        return false;
    if (!condition) return k == words.size();
    // The condition must be exactly the last three words: a name, '=' and a literal.
    if (!keyword("AND") || k + 3 != words.size() || !words[k].Name || words[k + 1].Name || words[k + 1].Literal ||
        words[k + 1].Text != "=" || !words[k + 2].Literal)
        return false;
    condition->Column = words[k].Text;
    condition->Value = words[k + 2].Text;
    return true;
}

bool OnlyFieldCountRunning(sqlite3* db, const std::string& table, const std::string& column,
                           const CountCondition* condition) {
    bool running = false;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        // Statements that are prepared but not stepping are ignored.
        if (!sqlite3_stmt_busy(statement)) continue;
        const char* sql = sqlite3_sql(statement);
        CountCondition found;
        // Any other running statement means the column's values might be used for more than
        // counting.
        if (!sql || !IsFieldCountStatement(sql, table, column, condition ? &found : nullptr)) return false;
        if (condition && (!SameAscii(found.Column, condition->Column) || found.Value != condition->Value)) return false;
        running = true;
    }
    return running;
}

}  // namespace jet
