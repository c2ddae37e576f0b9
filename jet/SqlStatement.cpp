// A small tokenizer and a recursive reader for the statement kinds the engine
// carries out itself.
#include "jet/SqlStatement.h"

#include "jet/JetError.h"
#include "jet/TextCodec.h"

#include <cctype>
#include <cstdlib>

namespace jet {

namespace {

struct Token {
    enum class Kind { Word, Number, Punct, String } TokenKind = Kind::Punct;
    std::string Text;     // identifier without quotes, number, punctuation character, string contents
    bool Quoted = false;  // a quoted identifier is never a keyword
};

// Splits the text into words, numbers, quoted strings and single punctuation characters, and skips
// whitespace and both kinds of comment. For example, "DROP TABLE [Order Details];" gives the
// unquoted word DROP, the unquoted word TABLE and the quoted word "Order Details"; the semicolon
// is dropped at the end.
std::vector<Token> Tokenize(const std::string& sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '"' || c == '`' || c == '[' || c == '\'') {
            // Square brackets close with "]". The other three quote characters close with
            // themselves. A single quote makes a String token, and the others make a quoted Word.
            const char close = c == '[' ? ']' : char(c);
            Token token;
            token.TokenKind = c == '\'' ? Token::Kind::String : Token::Kind::Word;
            token.Quoted = true;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled closing character stands for one literal character, so 'it''s'
                    // reads as it's. This does not apply to "]": in "[a]]" the first "]" ends the
                    // name.
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                        token.Text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.Text += sql[i++];
            }
            // An unclosed quote runs to the end of the text, and the token keeps what was read.
            tokens.push_back(token);
        } else if (std::isdigit(c)) {
            Token token;
            token.TokenKind = Token::Kind::Number;
            while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) token.Text += sql[i++];
            tokens.push_back(token);
        } else if (std::isalpha(c) || c == '_' || c == '$' || c >= 0x80) {
            Token token;
            token.TokenKind = Token::Kind::Word;
            while (i < n) {
                const unsigned char d = static_cast<unsigned char>(sql[i]);
                if (!(std::isalnum(d) || d == '_' || d == '$' || d >= 0x80)) break;
                token.Text += sql[i++];
            }
            tokens.push_back(token);
        } else {
            Token token;
            token.Text = std::string(1, sql[i]);
            tokens.push_back(token);
            ++i;
        }
    }
    // Only one trailing ";" is dropped. In "COMMIT;;" the other ";" remains, and ExpectEnd reports
    // it.
    if (!tokens.empty() && tokens.back().TokenKind == Token::Kind::Punct && tokens.back().Text == ";") tokens.pop_back();
    return tokens;
}

// Changes only ASCII a to z. Other bytes, including UTF-8 sequences, pass through, so keyword
// tests are exact while names with non-ASCII letters are left untouched.
std::string Upper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

// A cursor over the tokens. Take* methods advance only on a match, Is* methods only look, and
// Expect*, Name, Number and Fail throw a JetError instead of returning on a mismatch.
class Reader {
public:
    Reader(std::vector<Token> tokens, const std::string& sql) : FTokens(std::move(tokens)), FSql(sql) {}

    bool ForeignSchema = false;  // a table of another schema than "main" was named: not the file's
    std::string LastTable;       // the table named last

    bool AtEnd() const { return FAt >= FTokens.size(); }
    // The next token is the keyword (unquoted word, any case).
    bool IsKeyword(const char* keyword, size_t ahead = 0) const {
        // "ahead" looks past the cursor without moving it. A quoted word never matches, so [DROP]
        // can name a table or column.
        const size_t at = FAt + ahead;
        return at < FTokens.size() && FTokens[at].TokenKind == Token::Kind::Word && !FTokens[at].Quoted &&
               Upper(FTokens[at].Text) == keyword;
    }
    // Compares the whole token text, and only at the cursor.
    bool IsPunct(const char* punct) const {
        return !AtEnd() && FTokens[FAt].TokenKind == Token::Kind::Punct && FTokens[FAt].Text == punct;
    }
    bool TakeKeyword(const char* keyword) {
        if (!IsKeyword(keyword)) return false;
        ++FAt;
        return true;
    }
    bool TakePunct(const char* punct) {
        if (!IsPunct(punct)) return false;
        ++FAt;
        return true;
    }
    void ExpectKeyword(const char* keyword) {
        if (!TakeKeyword(keyword)) Fail(std::string("expected ") + keyword);
    }
    void ExpectPunct(const char* punct) {
        if (!TakePunct(punct)) Fail(std::string("expected \"") + punct + "\"");
    }
    // Any Word is accepted, quoted or not and including unquoted keywords. A 'string' token is not
    // accepted.
    std::string Name(const char* what) {
        if (AtEnd() || FTokens[FAt].TokenKind != Token::Kind::Word) Fail(std::string("expected ") + what);
        return FTokens[FAt++].Text;
    }
    // A table name, with an optional "main." in front.
    std::string TableName() {
        // "main.Orders" and "Orders" both give Orders. "aux.Orders" gives Orders too, but it sets
        // ForeignSchema, which later hands the whole statement to SQLite.
        std::string name = Name("a table name");
        if (IsPunct(".")) {
            if (!SameName(name, "main")) ForeignSchema = true;
            ++FAt;
            name = Name("a table name after \"main.\"");
        }
        // Recorded so that a later failure can still report which table the statement was about.
        LastTable = name;
        return name;
    }
    int Number(const char* what) {
        if (AtEnd() || FTokens[FAt].TokenKind != Token::Kind::Number) Fail(std::string("expected ") + what);
        // The token holds only decimal digits, so the value read is never negative.
        return int(std::strtol(FTokens[FAt++].Text.c_str(), nullptr, 10));
    }
    // Used after the last expected part so that any leftover token is an error rather than being
    // silently ignored.
    void ExpectEnd() {
        if (!AtEnd()) Fail("unexpected \"" + FTokens[FAt].Text + "\"");
    }
    // The message gives what was expected, the token at the cursor (or "at the end") and the full
    // statement text.
    [[noreturn]] void Fail(const std::string& what) const {
        std::string near = AtEnd() ? "at the end" : "at \"" + FTokens[FAt].Text + "\"";
        throw JetError("cannot read the statement: " + what + " " + near + "; nothing was changed: " + FSql,
                       ErrorContext{});
    }

private:
    std::vector<Token> FTokens;
    // A reference: the text passed to the constructor must outlive the Reader.
    const std::string& FSql;
    size_t FAt = 0;
};

// Reads "(" name [ASC|DESC] {"," ...} ")". At least one column is required, so "()" fails with
// "expected a column name".
std::vector<IndexColumnSpec> IndexColumns(Reader& in) {
    std::vector<IndexColumnSpec> columns;
    in.ExpectPunct("(");
    do {
        IndexColumnSpec column;
        column.Name = in.Name("a column name");
        // ASC is the default and is only consumed when present.
        if (in.TakeKeyword("DESC")) column.Ascending = false;
        else in.TakeKeyword("ASC");
        columns.push_back(column);
    } while (in.TakePunct(","));
    in.ExpectPunct(")");
    return columns;
}

// PRIMARY KEY (cols) | UNIQUE (cols), after an optional CONSTRAINT name.
bool TableConstraint(Reader& in, SqlStatement& statement) {
    // Returns false without consuming anything when no constraint starts here, which lets the
    // caller read a column instead.
    IndexSpec index;
    if (in.TakeKeyword("CONSTRAINT")) index.Name = in.Name("a constraint name");
    if (in.TakeKeyword("PRIMARY")) {
        in.ExpectKeyword("KEY");
        // A primary key also implies uniqueness and no nulls.
        index.Primary = index.Unique = index.DisallowNull = true;
    } else if (in.TakeKeyword("UNIQUE")) {
        index.Unique = true;
    } else if (!index.Name.empty()) {
        // "CONSTRAINT name" must be followed by PRIMARY KEY or UNIQUE.
        in.Fail("expected PRIMARY KEY or UNIQUE");
    } else {
        return false;
    }
    index.Columns = IndexColumns(in);
    statement.Indexes.push_back(index);
    return true;
}

// Reads a name, a type word and an optional "(size[, scale])". "DECIMAL(10, 2)" gives TypeName
// DECIMAL, Size 10 and Scale 2, and "TEXT" leaves both at -1.
ColumnSpec Column(Reader& in) {
    ColumnSpec column;
    column.Name = in.Name("a column name");
    column.TypeName = Upper(in.Name("a column type"));
    if (in.TakePunct("(")) {
        column.Size = in.Number("a size");
        if (in.TakePunct(",")) column.Scale = in.Number("a second number");
        in.ExpectPunct(")");
    }
    // Modifiers may come in any order and may repeat. The loop stops at the first other token and
    // leaves "," or ")" to the caller.
    for (;;) {
        if (in.TakeKeyword("NOT")) {
            in.ExpectKeyword("NULL");
            column.NotNull = true;
        } else if (in.TakeKeyword("NULL")) {
            // A bare NULL is accepted and has no effect, so "NOT NULL NULL" still leaves NotNull
            // set.
            continue;
        } else if (in.IsKeyword("CONSTRAINT") || in.IsKeyword("PRIMARY") || in.IsKeyword("UNIQUE")) {
            // When CONSTRAINT is absent, the test above guarantees that PRIMARY or UNIQUE comes
            // next. A constraint name may also precede NOT NULL.
            if (in.TakeKeyword("CONSTRAINT")) column.ConstraintName = in.Name("a constraint name");
            if (in.TakeKeyword("PRIMARY")) {
                in.ExpectKeyword("KEY");
                column.PrimaryKey = true;
            } else if (in.TakeKeyword("UNIQUE")) {
                column.Unique = true;
            } else if (in.TakeKeyword("NOT")) {
                in.ExpectKeyword("NULL");
                column.NotNull = true;
            } else {
                in.Fail("expected PRIMARY KEY, UNIQUE or NOT NULL");
            }
        } else {
            // Anything else, such as DEFAULT, ends the column, and the caller's ExpectPunct then
            // reports it.
            break;
        }
    }
    return column;
}

// A refused statement carries only the text that describes what it would have done.
SqlStatement Refused(const std::string& what) {
    SqlStatement statement;
    statement.Kind = StatementKind::Refused;
    statement.Refusal = what;
    return statement;
}

}  // namespace

namespace {

// Declared ahead of its definition because ParseSqlStatement calls it.
SqlStatement Parse(Reader& in);

}  // namespace

namespace {

// Statements the engine carries out itself are short (a table of 255 columns
// takes a few kilobytes): one this long is refused before it is read.
constexpr size_t LongestOwnStatement = 1'000'000;

// The statement's first word, upper-cased (spaces and comments skipped).
std::string FirstWord(const std::string& sql) {
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            while (i < n && sql[i] != '\n') ++i;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    // Only ASCII letters count, and at most 16 of them. In "BEGIN2" the word is BEGIN, and a
    // statement starting with "(" gives an empty word.
    while (i < n && std::isalpha(static_cast<unsigned char>(sql[i])) && word.size() < 16)
        word += char(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

// The first words of the statements that Parse handles, whether it carries them out or refuses
// them.
bool OwnKind(const std::string& word) {
    for (const char* own : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "ATTACH", "DETACH", "VACUUM",
                            "REINDEX", "ANALYZE", "CREATE", "DROP", "ALTER"})
        if (word == own) return true;
    return false;
}

}  // namespace

SqlStatement ParseSqlStatement(const std::string& sql) {
    // SQLite's own statements (SELECT, INSERT, ...) are not read here at all,
    // so a long one costs nothing.
    const std::string first = FirstWord(sql);
    // Any other first word (SELECT, INSERT, an empty text) returns Other without tokenizing.
    if (!OwnKind(first)) return SqlStatement{};
    // Checked before tokenizing so that an oversized text is never copied into tokens.
    if (sql.size() > LongestOwnStatement) {
        SqlStatement statement;
        statement.Kind = StatementKind::Invalid;
        statement.Error = "the " + first + " statement is " + std::to_string(sql.size()) +
                          " bytes long; statements that define tables and indexes take at most " +
                          std::to_string(LongestOwnStatement);
        return statement;
    }
    // The Reader borrows sql, which lives until this function returns.
    Reader in(Tokenize(sql), sql);
    SqlStatement statement;
    try {
        statement = Parse(in);
    } catch (const JetError& error) {
        // Resetting drops the columns and indexes read before the fault.
        statement = SqlStatement{};
        statement.Kind = StatementKind::Invalid;
        statement.Table = in.LastTable;
        statement.Error = error.Description();
    }
    // A table of another schema is left to SQLite even when reading it failed.
    if (in.ForeignSchema) return SqlStatement{};
    return statement;
}

namespace {

// Dispatches on the first keyword. Each branch either reads the statement up to ExpectEnd and
// returns its kind, returns Refused, or throws through Fail.
SqlStatement Parse(Reader& in) {
    SqlStatement statement;
    if (in.TakeKeyword("BEGIN")) {
        // At most one of DEFERRED, IMMEDIATE and EXCLUSIVE is taken.
        if (!in.TakeKeyword("DEFERRED") && !in.TakeKeyword("IMMEDIATE")) in.TakeKeyword("EXCLUSIVE");
        if (in.TakeKeyword("TRANSACTION") || in.TakeKeyword("TRANS") || in.TakeKeyword("WORK"))
            if (!in.AtEnd()) in.Name("a transaction name");
        in.ExpectEnd();
        statement.Kind = StatementKind::Begin;
        return statement;
    }
    if (in.TakeKeyword("COMMIT") || in.TakeKeyword("END")) {
        if (in.TakeKeyword("TRANSACTION") || in.TakeKeyword("TRANS") || in.TakeKeyword("WORK"))
            if (!in.AtEnd()) in.Name("a transaction name");
        in.ExpectEnd();
        statement.Kind = StatementKind::Commit;
        return statement;
    }
    if (in.IsKeyword("ROLLBACK")) {
        in.TakeKeyword("ROLLBACK");
        // The TRANSACTION word is optional and carries no meaning.
        if (in.TakeKeyword("TRANSACTION") || in.TakeKeyword("TRANS") || in.TakeKeyword("WORK")) {
        }
        if (in.IsKeyword("TO")) return Refused("savepoints");
        // Unlike BEGIN and COMMIT, a name is allowed here even without TRANSACTION, so "ROLLBACK
        // x" is accepted.
        if (!in.AtEnd()) in.Name("a transaction name");
        in.ExpectEnd();
        statement.Kind = StatementKind::Rollback;
        return statement;
    }
    if (in.IsKeyword("SAVEPOINT") || in.IsKeyword("RELEASE")) return Refused("savepoints");
    if (in.IsKeyword("ATTACH") || in.IsKeyword("DETACH")) return Refused("attaching other databases");
    if (in.IsKeyword("VACUUM") || in.IsKeyword("REINDEX") || in.IsKeyword("ANALYZE"))
        return Refused("maintenance of SQLite's own database");
    if (in.TakeKeyword("CREATE")) {
        // These checks only look, so the refusal does not depend on what follows.
        if (in.IsKeyword("TEMP") || in.IsKeyword("TEMPORARY")) return Refused("temporary tables, views and triggers");
        if (in.IsKeyword("VIEW") || in.IsKeyword("TRIGGER") || in.IsKeyword("VIRTUAL"))
            return Refused("views, triggers and virtual tables");
        if (in.TakeKeyword("TABLE")) {
            // Only the DROP form accepts IF EXISTS.
            if (in.IsKeyword("IF")) in.Fail("CREATE TABLE IF NOT EXISTS is not supported; expected a table name");
            statement.Kind = StatementKind::CreateTable;
            statement.Table = in.TableName();
            in.ExpectPunct("(");
            // Column definitions and table constraints may be interleaved and are separated by
            // ",".
            do {
                if (TableConstraint(in, statement)) continue;
                statement.Columns.push_back(Column(in));
                // Only columns count toward the limit. The 256th column fails even if constraints
                // come between them.
                if (statement.Columns.size() > 255) in.Fail("a table holds at most 255 columns");
            } while (in.TakePunct(","));
            in.ExpectPunct(")");
            in.ExpectEnd();
            return statement;
        }
        IndexSpec index;
        if (in.TakeKeyword("UNIQUE")) index.Unique = true;
        // "CREATE UNIQUE TABLE" also fails here, because TABLE was only tested before UNIQUE.
        if (!in.TakeKeyword("INDEX")) in.Fail("expected TABLE, INDEX or UNIQUE INDEX");
        statement.Kind = StatementKind::CreateIndex;
        index.Name = in.Name("an index name");
        in.ExpectKeyword("ON");
        statement.Table = in.TableName();
        index.Columns = IndexColumns(in);
        if (in.TakeKeyword("WITH")) {
            // Options follow each other with no separator, as in "WITH PRIMARY DISALLOW NULL".
            // Every token up to the end must begin an option.
            do {
                if (in.TakeKeyword("PRIMARY")) {
                    index.Primary = index.Unique = index.DisallowNull = true;
                } else if (in.TakeKeyword("DISALLOW")) {
                    in.ExpectKeyword("NULL");
                    index.DisallowNull = true;
                } else if (in.TakeKeyword("IGNORE")) {
                    in.ExpectKeyword("NULL");
                    index.IgnoreNull = true;
                } else {
                    in.Fail("expected PRIMARY, DISALLOW NULL or IGNORE NULL");
                }
            } while (!in.AtEnd());
        }
        in.ExpectEnd();
        statement.Indexes.push_back(index);
        return statement;
    }
    if (in.TakeKeyword("DROP")) {
        if (in.IsKeyword("VIEW") || in.IsKeyword("TRIGGER")) return Refused("views and triggers");
        if (in.TakeKeyword("TABLE")) {
            statement.Kind = StatementKind::DropTable;
            // IF must be followed by EXISTS. "DROP TABLE IF" fails rather than naming a table IF.
            if (in.TakeKeyword("IF")) {
                in.ExpectKeyword("EXISTS");
                statement.IfExists = true;
            }
            statement.Table = in.TableName();
            in.ExpectEnd();
            return statement;
        }
        // Follows the form "DROP INDEX name ON table".
        if (in.TakeKeyword("INDEX")) {
            statement.Kind = StatementKind::DropIndex;
            statement.Names.push_back(in.Name("an index name"));
            in.ExpectKeyword("ON");
            statement.Table = in.TableName();
            in.ExpectEnd();
            return statement;
        }
        // Fail does not return, so DROP never falls through to ALTER.
        in.Fail("expected TABLE or INDEX");
    }
    if (in.TakeKeyword("ALTER")) {
        in.ExpectKeyword("TABLE");
        statement.Table = in.TableName();
        if (in.TakeKeyword("ADD")) {
            // Constraints are refused only directly after ADD. Any later entry is read as a
            // column.
            if (in.IsKeyword("CONSTRAINT") || in.IsKeyword("PRIMARY") || in.IsKeyword("UNIQUE"))
                in.Fail("adding constraints is not supported (use CREATE INDEX); expected a column");
            statement.Kind = StatementKind::AddColumns;
            bool first = true;
            do {
                // After the first entry, each further entry may repeat ADD, and COLUMN is always
                // optional: "ADD COLUMN A TEXT, ADD B LONG, C DOUBLE".
                if (!first) in.TakeKeyword("ADD");
                first = false;
                in.TakeKeyword("COLUMN");
                statement.Columns.push_back(Column(in));
                if (statement.Columns.size() > 255) in.Fail("a table holds at most 255 columns");
            } while (in.TakePunct(","));
            in.ExpectEnd();
            return statement;
        }
        if (in.TakeKeyword("DROP")) {
            if (in.IsKeyword("CONSTRAINT")) in.Fail("dropping constraints is not supported (use DROP INDEX); expected a column");
            statement.Kind = StatementKind::DropColumns;
            // "DROP COLUMN A, COLUMN B" and "DROP A, B" give the same Names.
            do {
                in.TakeKeyword("COLUMN");
                statement.Names.push_back(in.Name("a column name"));
            } while (in.TakePunct(","));
            in.ExpectEnd();
            return statement;
        }
        in.Fail("only ALTER TABLE ... ADD [COLUMN] and ALTER TABLE ... DROP [COLUMN] are supported; expected ADD or DROP");
    }
    // Reached when the first token is none of the keywords, as with "BEGIN2", where FirstWord saw
    // BEGIN. The statement then goes to SQLite as Other.
    return statement;
}

}  // namespace

}  // namespace jet
