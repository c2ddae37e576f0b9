// Connection strings (see header).
#include "generaldb/ADOConnectionString.h"

#include "generaldb/GeneralDBError.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A key that holds (or, written without "=", starts) a password; never echoed.
bool IsPasswordKey(const QString& AKey)
{
    // This is a prefix test, so any key starting with Password or Pwd, such as PasswordHint or
    // Pwd2, is treated as secret.
    return AKey.startsWith(QLatin1String("Password"), Qt::CaseInsensitive) ||
           AKey.startsWith(QLatin1String("Pwd"), Qt::CaseInsensitive);
}

}  // namespace

QString TADOConnectionString::QuoteValue(const QString& AValue)
{
    // Examples: abc stays abc; a;b becomes "a;b"; " x" gets quotes to keep its blank; a"b stays as
    // it is because only a leading quote makes Parse read a quoted value.
    if (!AValue.contains(QLatin1Char(';')) && !AValue.startsWith(QLatin1Char('"')) &&
        !AValue.startsWith(QLatin1Char('\'')) && AValue.trimmed() == AValue)
        return AValue;
    QString quoted = AValue;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Walks the text once with index i, reading a key, optional blanks, then a quoted or plain value;
// each round also consumes the ";" that ends the pair. Empty parts, as in ";;" or a trailing ";",
// are skipped.
TADOConnectionString TADOConnectionString::Parse(const QString& AText)
{
    TADOConnectionString result;
    const int n = static_cast<int>(AText.size());
    int i = 0;
    while (i < n) {
        // key: up to "=" (a part without "=" is an error unless it is blank)
        int start = i;
        while (i < n && AText[i] != QLatin1Char('=') && AText[i] != QLatin1Char(';'))
            ++i;
        const QString key = AText.mid(start, i - start).trimmed();
        // Example: Provider=X;abc raises an error naming abc. Password=a;b raises the masked
        // message, because b is probably the rest of the password.
        if (i >= n || AText[i] == QLatin1Char(';')) {
            // After a password the part is most likely the rest of it (a ";" in
            // a password without quotes): never echoed.
            if (!key.isEmpty() && !result.FItems.isEmpty() && IsPasswordKey(result.FItems.last().first))
                throw EGeneralDBError(QStringLiteral("Ungültige Verbindungszeichenfolge: der Teil nach dem Passwort hat "
                                                     "kein \"=\". Ein Passwort mit \";\" gehört in Anführungszeichen "
                                                     "(Password=\"...\")."));
            if (!key.isEmpty())
                throw EGeneralDBError(QStringLiteral("Ungültige Verbindungszeichenfolge: der Teil \"%1\" hat kein \"=\".")
                                          .arg(IsPasswordKey(key) ? key.left(key.indexOf(QLatin1Char(' ')) + 1) + QStringLiteral("***")
                                                                  : key));
            ++i;
            continue;
        }
        ++i;  // the "="
        while (i < n && IsBlank(AText[i]))
            ++i;
        QString value;
        // A quoted value keeps its blanks, and the quote doubled stands for one quote: "a""b"
        // gives a"b.
        if (i < n && (AText[i] == QLatin1Char('"') || AText[i] == QLatin1Char('\''))) {
            const QChar quote = AText[i++];
            bool closed = false;
            while (i < n) {
                if (AText[i] == quote) {
                    if (i + 1 < n && AText[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += AText[i++];
            }
            if (!closed)
                throw EGeneralDBError(
                    QStringLiteral("Ungültige Verbindungszeichenfolge: der Wert von \"%1\" hat kein schließendes "
                                   "Anführungszeichen.")
                        .arg(key));
            while (i < n && IsBlank(AText[i]))
                ++i;
            // Only blanks may follow the closing quote before ";". For example "x"y is refused,
            // and the rest of the text is masked before it is shown.
            if (i < n && AText[i] != QLatin1Char(';'))
                throw EGeneralDBError(
                    QStringLiteral("Ungültige Verbindungszeichenfolge: nach dem Wert von \"%1\" folgt \"%2\" statt \";\".")
                        .arg(key, IsPasswordKey(key) ? QStringLiteral("***") : MaskConnectionPassword(AText.mid(i))));
        } else {
            start = i;
            while (i < n && AText[i] != QLatin1Char(';'))
                ++i;
            value = AText.mid(start, i - start).trimmed();
        }
        // Steps over the ";", or past the end, which ends the loop.
        ++i;  // the ";" (or the end)
        // Checked after the value is read so that the message can show the value, as for =abc.
        if (key.isEmpty())
            throw EGeneralDBError(
                QStringLiteral("Ungültige Verbindungszeichenfolge: ein Wert \"%1\" ohne Schlüssel.").arg(value));
        result.FItems.append({key, value});
    }
    return result;
}

bool TADOConnectionString::Has(const QString& AKey) const
{
    for (const auto& item : FItems)
        if (item.first.compare(AKey, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TADOConnectionString::Value(const QString& AKey) const
{
    QString result;
    for (const auto& item : FItems)
        if (item.first.compare(AKey, Qt::CaseInsensitive) == 0)
            result = item.second;  // the last one wins
    return result;
}

QString MaskConnectionPassword(const QString& AConnection)
{
    // Group 1 keeps the key and "=". Group 2 is the value: a quoted string (its closing quote
    // optional) or plain text plus any following parts without "=". So Password=a;b;User=x becomes
    // Password=***;User=x.
    static const QRegularExpression password(
        QStringLiteral(R"(((?:^|;)\s*(?:Password|Pwd)\s*=\s*)("(?:[^"]|"")*"?|'(?:[^']|'')*'?|[^;]*(?:;[^;=]*(?=;|$))*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = AConnection;
    result.replace(password, QStringLiteral("\\1***"));
    return result;
}

QString DataSourceFile(const TADOConnectionString& AParams, bool AAllowMemory)
{
    const QString source = AParams.Value(QStringLiteral("Data Source"));
    if (source.isEmpty())
        throw EGeneralDBError(QStringLiteral(
            "Die Verbindung kann nicht geöffnet werden: die Verbindungszeichenfolge nennt keine Datenquelle (Data Source)."));
    // ":memory:" passes only when allowed and only when written exactly that way; otherwise it is
    // checked as a file name.
    if (AAllowMemory && source == QLatin1String(":memory:"))
        return source;
    const QFileInfo info(source);
    if (!info.exists())
        throw EGeneralDBError(QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(source));
    if (info.isDir())
        throw EGeneralDBError(QStringLiteral("\"%1\" ist ein Ordner, keine Datenbankdatei.").arg(source));
    return source;
}
