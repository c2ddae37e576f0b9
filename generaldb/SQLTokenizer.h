// The one reader of SQL text in the data layer: cuts a statement into tokens
// that, joined, give it back character for character, reading quotes, double
// quotes, brackets, comments, dollar quotes and E'' strings as each engine's
// own lexer does. The statement check, the Access dialect, the PostgreSQL
// type rewrite and the command line all read statements through it. Pure
// functions; owns nothing.
#pragma once

#include <QString>

#include <vector>

// How an engine reads quotes and comments.
enum class TSQLDialect {
    // SQLite and the Access engine on it: '...' and "..." (the quote doubled
    // inside), [...], `...`, -- comments up to a line feed, /* */ comments
    // (not nested).
    Standard,
    // PostgreSQL: '...' ('' inside), E'...' (also \' inside), "...", $tag$...$tag$,
    // -- comments up to a line feed or carriage return, nested /* */
    // comments; [ and ` are no quotes.
    PostgreSQL,
    // Access SQL before our rewrite: Standard, but "--" right before an
    // operand is two minus signs (30--7 is 37 in Access; "-- " still starts a
    // comment), and #...# date literals.
    Access
};

enum class TSQLTokenKind {
    Space,      // space, tab, line feed, form feed, carriage return
    Comment,    // -- up to the line end (which is not part of it), or /* ... */
    Word,       // a keyword or plain name: a letter, "_" or non-ASCII character, then also digits and "$"
    Number,     // digits, a decimal point, an exponent
    Text,       // a string literal: '...', E'...', $tag$...$tag$
    Name,       // a quoted name: "...", [...], `...`
    Date,       // #...# (Access)
    Open,       // (
    Close,      // )
    Comma,      // ,
    Semicolon,  // ;
    Operator    // any other character, or one of <= >= <> != == || << >>
};

struct TSQLToken {
    TSQLTokenKind Kind;
    QString Text;
    // True for a Word that is AWord in any letter case.
    bool Is(const char* AWord) const
    {
        return Kind == TSQLTokenKind::Word && Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
    }
    // Neither blank nor a comment.
    bool Significant() const { return Kind != TSQLTokenKind::Space && Kind != TSQLTokenKind::Comment; }
};

using TSQLTokens = std::vector<TSQLToken>;

// The tokens of AText as ADialect reads it. An unclosed quote or comment runs
// to the end of the text.
TSQLTokens TokenizeSQL(const QString& AText, TSQLDialect ADialect);
// The text of tokens [AFrom, ATo) joined.
QString JoinSQLTokens(const TSQLTokens& ATokens, size_t AFrom = 0, size_t ATo = SIZE_MAX);
