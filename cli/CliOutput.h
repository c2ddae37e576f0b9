// Plain output of schichtwart-cli: tab-separated fields, one row per line,
// with tabs, line breaks and backslashes inside a value escaped, and the text
// form of every value a statement can return. Owns nothing.
#pragma once

#include "common/SystemTypes.h"

#include <QString>
#include <QStringList>

class TListViewIntf;

// A value as one field: tab -> "\t", line feed -> "\n", carriage return ->
// "\r", backslash -> "\\", any other control character (C0, DEL, C1) ->
// "\xHH"; everything else unchanged.
QString EscapeField(const QString& AText);
// An error text for stderr: every control character but the line feed as "\xHH".
QString EscapeMessage(const QString& AText);

// One output line: the escaped fields joined by tabs.
QString RowLine(const QStringList& AFields);

// A statement's value as text: NULL empty, integers in decimal, reals in the
// shortest form that reads back exactly, dates "YYYY-MM-DD HH:MM:SS",
// Booleans 1/0, binary data as hexadecimal, texts unchanged.
QString ValueText(const Variant& AValue);

// One line per row of the list view (its column captions are not printed).
QStringList ListViewLines(const TListViewIntf& AListView);
