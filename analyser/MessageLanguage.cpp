// The language of the messages (see header).
#include "analyser/MessageLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

QString MessageLanguage()
{
    // The variables are checked in this order, and the first non-empty one decides even when it is
    // not German. For example, LC_ALL unset and LANG "de_AT.UTF-8" gives "de", while LC_ALL "C"
    // gives "en".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        return value.startsWith(QLatin1String("de")) ? QStringLiteral("de") : QStringLiteral("en");
    }
    return QStringLiteral("en");
}

bool InstallMessageTranslation(QCoreApplication& AApplication)
{
    // German needs no translator because the German texts are the source texts.
    if (MessageLanguage() == QLatin1String("de"))
        return false;
    // The application is the translator's parent, so it lives as long as the application. If
    // loading fails, it is deleted right away.
    auto* translator = new QTranslator(&AApplication);
    if (!translator->load(QStringLiteral(":/i18n/schichtwart_en.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
