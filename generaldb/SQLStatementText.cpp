// Statement texts before they reach an engine (see header).
#include "generaldb/SQLStatementText.h"

#include "generaldb/GeneralDBError.h"

#include <QStringList>

// Returns the offset of the first significant token after a separating ";", or -1; e.g. "SELECT 1;
// SELECT 2" gives 10, and "SELECT 1;" gives -1.
int SecondStatementStart(const QString& AText, TSQLDialect ADialect)
{
    const bool pg = ADialect == TSQLDialect::PostgreSQL;
    bool separated = false;  // a ";" stood outside quotes and comments
    // SQLite's CREATE TRIGGER holds statements between BEGIN and END: there a
    // ";" ends the whole only right after END.
    QStringList firstWords;
    QString lastWord;
    bool trigger = false;
    int position = 0;
    for (const TSQLToken& token : TokenizeSQL(AText, ADialect)) {
        const int start = position;
        // Every token's length counts, comments and whitespace included, so offsets index AText.
        position += static_cast<int>(token.Text.size());
        if (!token.Significant())
            continue;
        if (token.Kind == TSQLTokenKind::Semicolon) {
            // Once true it stays true; inside a trigger a ";" separates only straight after END.
            separated = separated || !trigger || lastWord == QLatin1String("END");
            // Cleared so a later ";" inside a trigger needs its own END.
            lastWord.clear();
            continue;
        }
        if (separated)
            return start;
        if (token.Kind != TSQLTokenKind::Word && token.Kind != TSQLTokenKind::Number)
            continue;
        lastWord = token.Text.toUpper();
        // Only the first three words decide trigger mode; PostgreSQL never enters it.
        if (!pg && firstWords.size() < 3) {
            firstWords << lastWord;
            trigger = firstWords.value(0) == QLatin1String("CREATE") &&
                      (firstWords.value(1) == QLatin1String("TRIGGER") ||
                       ((firstWords.value(1) == QLatin1String("TEMP") || firstWords.value(1) == QLatin1String("TEMPORARY")) &&
                        firstWords.value(2) == QLatin1String("TRIGGER")));
        }
    }
    return -1;
}

void CheckSingleStatement(const QString& AText, TSQLDialect ADialect)
{
    const int second = SecondStatementStart(AText, ADialect);
    if (second < 0)
        return;
    // Shows a 1-based position and up to 60 collapsed characters of the second statement; the full
    // text goes to Statement.
    throw EGeneralDBError(QStringLiteral("Die SQL-Anweisung wurde nicht ausgeführt: sie enthält nach dem \";\" eine "
                                         "zweite Anweisung (ab Zeichen %1: \"%2\"). Es wird immer nur eine Anweisung "
                                         "je Aufruf ausgeführt.\nAnweisung: %3")
                              .arg(second + 1)
                              .arg(AText.mid(second, 60).simplified(), ShortStatementText(AText)),
                          QString(), AText);
}

QString ShortStatementText(const QString& AText)
{
    constexpr int kLimit = 400;
    constexpr int kHead = 240;
    constexpr int kTail = 80;
    // E.g. 1000 characters give the first 240, a marker, the last 80 and the total 1000.
    if (AText.size() <= kLimit)
        return AText;
    return QStringLiteral("%1 […] %2 (insgesamt %3 Zeichen)").arg(AText.left(kHead), AText.right(kTail)).arg(AText.size());
}
