// ADO connection strings ("Key=Value;..."): parsing, quoting a value so that
// it parses back unchanged, hiding passwords in texts shown to users, and the
// "Data Source" file a file-based provider opens. Owns nothing; a parsed
// string is a plain value.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A parsed connection string: "Key=Value" pairs separated by ";". Keys are
// trimmed and compared case-insensitively; a value may be enclosed in double
// or single quotes (the quote doubled inside stands for itself), otherwise it
// is trimmed. A key given twice keeps its last value.
class TADOConnectionString {
public:
    // Raises EGeneralDBError for a pair without "=" or an unterminated quote.
    static TADOConnectionString Parse(const QString& AText);
    // AValue as written after "Key=" so that Parse gives it back unchanged:
    // enclosed in double quotes (inner ones doubled) when it holds ";" or
    // starts with a quote or with or before a blank; otherwise as it is.
    static QString QuoteValue(const QString& AValue);

    bool Has(const QString& AKey) const;
    QString Value(const QString& AKey) const;  // empty text for an unknown key
    const QList<QPair<QString, QString>>& Items() const { return FItems; }

private:
    QList<QPair<QString, QString>> FItems;  // in order of appearance, keys as written
};

// The connection string with the value of every "Password" or "Pwd" key, and
// the parts without "=" that follow it (the rest of a password holding ";"),
// replaced by "***"; works on strings that do not parse as well.
QString MaskConnectionPassword(const QString& AConnection);

// The "Data Source" of a connection string that must name an existing file;
// raises EGeneralDBError naming what is wrong (missing key, missing file, folder).
// AAllowMemory lets ":memory:" through.
QString DataSourceFile(const TADOConnectionString& AParams, bool AAllowMemory);
