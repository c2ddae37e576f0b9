// The application object: a QApplication whose event delivery catches every
// error that leaves a handler and shows its text in an error message box, so
// the window stays open. Also applies the program's visual style, carried as
// a resource. Owns nothing beyond QApplication.
#pragma once

#include <QApplication>

class TSchichtwartApplication : public QApplication {
    Q_OBJECT
public:
    TSchichtwartApplication(int& argc, char** argv);
    ~TSchichtwartApplication() override;

    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    // Applies the "Amethyst Kamri" style sheet from the resources; false (and
    // the default look stays) when it cannot be read.
    bool ApplyVisualStyle();

    // Shows an error text to the user (the default handler of the program).
    static void ShowException(const QString& AMessage);
};
