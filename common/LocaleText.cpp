#include "common/LocaleText.h"

#include <QCollator>
#include <QLocale>

#include <optional>

namespace {

// One collator per thread and case mode, rebuilt when the default locale
// changes (QCollator is not safe to share between threads).
struct TCollatorCache {
    QLocale Locale{QLocale::c()};
    std::optional<QCollator> Collator;
};

int CollatedCompare(const QString& S1, const QString& S2, Qt::CaseSensitivity CS)
{
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        // The C locale has no collation: code unit order, case folded on request.
        const int r = QString::compare(S1, S2, CS);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    thread_local TCollatorCache cache[2];
    TCollatorCache& c = cache[CS == Qt::CaseSensitive ? 1 : 0];
    if (!c.Collator || c.Locale != locale) {
        c.Locale = locale;
        c.Collator.emplace(locale);
        c.Collator->setCaseSensitivity(CS);
        c.Collator->setNumericMode(false);
        c.Collator->setIgnorePunctuation(false);
    }
    const int r = c.Collator->compare(S1, S2);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

int AnsiCompareText(const QString& S1, const QString& S2)
{
    return CollatedCompare(S1, S2, Qt::CaseInsensitive);
}

int AnsiCompareStr(const QString& S1, const QString& S2)
{
    return CollatedCompare(S1, S2, Qt::CaseSensitive);
}

bool AnsiSameText(const QString& S1, const QString& S2)
{
    return AnsiCompareText(S1, S2) == 0;
}

QString AnsiUpperCase(const QString& S)
{
    return QLocale().toUpper(S);
}

QString AnsiLowerCase(const QString& S)
{
    return QLocale().toLower(S);
}
