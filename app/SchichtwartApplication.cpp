/*
 * Sets up the application object: its names, Qt's German translations, a style sheet from the
 * resources, and event delivery that turns escaping exceptions into an error message.
 */
#include "app/SchichtwartApplication.h"

#include "app/MessageDialogs.h"
#include "common/SystemTypes.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

// The style sheet lives in the resources of this static library; they must be
// registered by name before first use (outside any namespace).
static void InitAppResources() { Q_INIT_RESOURCE(resources); }

TSchichtwartApplication::TSchichtwartApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Schichtwart"));
    setApplicationName(QStringLiteral("Schichtwart"));
}

bool TSchichtwartApplication::InstallGermanTranslations()
{
    // A second call keeps the translator already installed and reports success.
    if (FQtTranslator)
        return true;
    auto* translator = new QTranslator(this);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load leaves nothing installed and nothing owned.
        delete translator;
        return false;
    }
    installTranslator(translator);
    FQtTranslator = translator;
    return true;
}

TSchichtwartApplication::~TSchichtwartApplication() = default;

bool TSchichtwartApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    // After the error is shown, the event counts as handled, so delivery goes on.
    return true;
}

bool TSchichtwartApplication::ApplyVisualStyle()
{
    // The static library's resources must be registered before the ":/" path can be opened.
    InitAppResources();
    QFile file(QStringLiteral(":/style/AmethystKamri.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

void TSchichtwartApplication::ShowException(const QString& AMessage)
{
    ShowMessageOK(AMessage, QStringLiteral("Schichtwart"), mtError);
}
