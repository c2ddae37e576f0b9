// Pins the application's default locale for the lifetime of a test and
// restores the previous one afterwards, so locale-dependent routines are
// checked under German and under C regardless of the machine's settings.
#pragma once

#include <QLocale>

class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : FPrevious(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(FPrevious); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    static QLocale German() { return QLocale(QLocale::German, QLocale::Germany); }
    static QLocale C() { return QLocale::c(); }

private:
    QLocale FPrevious;
};
