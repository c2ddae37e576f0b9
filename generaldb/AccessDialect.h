// The Access SQL dialect on top of the SQLite SQL our Access engine runs:
// rewrites the forms SQLite does not read or reads with other rules (TOP n
// [PERCENT], #date# literals, the operators + - * / \ Mod ^ & Xor Eqv Imp
// ALike, Null in In lists, the functions Left, Right and IsNull whose names
// SQLite reads as keywords, TRANSFORM ... PIVOT crosstabs) into SQLite forms,
// one entry of a table of forms each; unnamed expression columns get
// Access's names Expr1000, Expr1001, ... Text without these forms comes back
// unchanged, character for character; texts in quotes and [names] are never
// touched, and "--" right before an operand is two minus signs as in Access.
// Definitions (CREATE, ALTER, DROP) pass unchanged. Malformed forms raise
// EGeneralDBError.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Runs a statement and returns the first column of its rows (the crosstab
// rewrite asks for the distinct pivot values this way).
using TAccessDialectValues = std::function<QList<QVariant>(const QString& AStatement)>;

// The statement as SQLite SQL. AValues is needed only for a crosstab without
// an IN list; without it such a statement raises EGeneralDBError.
QString AccessToSQLite(const QString& AStatement, const TAccessDialectValues& AValues = {});

// The forms the rewrite knows, one line each ("form -> what SQLite gets"), for
// documentation and error texts.
QStringList AccessDialectForms();
