// Plain output of schichtwart-cli: tab-separated fields, one row per line,
// with tabs, line breaks and backslashes inside a value escaped, and the text
// form of every value a statement can return. Owns nothing.
#pragma once

#include "common/SystemTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class TListViewIntf;

// A value as one field: tab -> "\t", line feed -> "\n", carriage return ->
// "\r", backslash -> "\\", any other control character (C0, DEL, C1) ->
// "\xHH"; everything else unchanged.
QString EscapeField(const QString& AText);
// An error text for stderr: every control character but the line feed as "\xHH".
QString EscapeMessage(const QString& AText);

// A number with its noun: "1 Tabelle", "2 Tabellen", "0 Tabellen".
QString CountText(qint64 ACount, const QString& AOne, const QString& AMany);

// One output line: the escaped fields joined by tabs.
QString RowLine(const QStringList& AFields);

// A statement's value as text: NULL empty, integers in decimal, reals in the
// shortest form that reads back exactly, dates "YYYY-MM-DD HH:MM:SS",
// Booleans 1/0, binary data as hexadecimal, texts unchanged.
QString ValueText(const Variant& AValue);

// One line per row of the list view; with AHeader first a line of its column captions.
QStringList ListViewLines(const TListViewIntf& AListView, bool AHeader = false);

// How sql and export print a result: plain (RowLine, the default of sql), csv
// (RFC 4180: a field in double quotes when it holds the delimiter, a quote, a
// line break or is empty text, quotes doubled; NULL an empty field, so it stays
// distinct from empty text), tsv (tabs, EscapeField, NULL as "\N") or json
// (one array of objects; NULL null, numbers as numbers, other values as text).
class TRowPrinter {
public:
    // AFormat: "plain", "csv", "tsv" or "json" (empty: plain); AHeader: the
    // header line of column names (json has none); ADelimiter: csv only.
    TRowPrinter(const QString& AFormat, bool AHeader, QChar ADelimiter = QLatin1Char(','));
    // Each returns the text to print as one or more lines (no final line
    // break), or an empty string when nothing is due yet.
    QString Begin(const QStringList& ANames);
    QString Row(const std::vector<Variant>& AValues);
    QString End();

private:
    QString CsvField(const Variant& AValue) const;
    QString JsonObject(const std::vector<Variant>& AValues) const;
    QString FFormat;
    bool FHeader;
    QChar FDelimiter;
    QStringList FNames;
    QString FPending;  // json: the last object, printed with its comma once the next one comes
    bool FBegun = false;
};
