// The language of the program's messages, chosen by the user's locale: German
// when LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty)
// names German ("de", "de_DE.UTF-8", ...), English otherwise. German texts are
// the source texts; English comes from the translation built into the program
// (translations/schichtwart_en.ts, compiled by lrelease). Owns nothing; the
// translator lives as long as the application.
#pragma once

#include <QString>

class QCoreApplication;

// "de" or "en" for the current environment.
QString MessageLanguage();
// Installs the English translation on AApplication unless the language is
// German; false when it is German or the translation is missing.
bool InstallMessageTranslation(QCoreApplication& AApplication);
