// What the data layer knows about a statement text before it reaches an
// engine: where a second statement would begin (read through the SQL
// tokenizer, as each engine reads it), and the short form in which a
// statement or an engine text appears in an error message. Owns nothing;
// pure functions.
#pragma once

#include "generaldb/SQLTokenizer.h"

#include <QString>

// The 0-based position at which a second statement begins: the first character
// after a ";" outside quotes and comments that is neither blank, nor part of a
// comment, nor another ";". -1 when the text holds one statement at most.
int SecondStatementStart(const QString& AText, TSQLDialect ADialect);

// Raises EGeneralDBError when the text holds a second statement; the message
// names where it begins and says that nothing was run.
void CheckSingleStatement(const QString& AText, TSQLDialect ADialect);

// A statement or engine text as an error message shows it: unchanged up to
// 400 characters; a longer one as its first 240 and last 80 characters with
// the total length between them.
QString ShortStatementText(const QString& AText);
