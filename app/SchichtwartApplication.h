// The application object: a QApplication whose event delivery catches every
// error that leaves a handler and shows its text in an error message box, so
// the window stays open. Also applies the program's visual style, carried as
// a resource, and Qt's own German texts (file dialog, standard buttons). Names
// the organisation and application for the settings (recent files). Owns the
// translator it installs.
#pragma once

#include <QApplication>

class QTranslator;

class TSchichtwartApplication : public QApplication {
    Q_OBJECT
public:
    TSchichtwartApplication(int& argc, char** argv);
    ~TSchichtwartApplication() override;

    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    // Applies the "Amethyst Kamri" style sheet from the resources; false (and
    // the default look stays) when it cannot be read.
    bool ApplyVisualStyle();

    // Loads Qt's German translations (qtbase_de from Qt's translations folder,
    // Debian package qt6-translations-l10n); false when they are not installed.
    bool InstallGermanTranslations();

    // Shows an error text to the user (the default handler of the program).
    static void ShowException(const QString& AMessage);

private:
    QTranslator* FQtTranslator = nullptr;  // Qt's German texts once installed (child of the application)
};
