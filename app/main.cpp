// Program entry of the window application: initialises the application,
// applies the "Amethyst Kamri" look (if it cannot be loaded the default look
// stays), creates the main window and runs the event loop until it closes.
#include "app/MessageDialogs.h"
#include "app/QtListView.h"
#include "app/SchichtwartApplication.h"
#include "app/Schichtwart_Form.h"

#include <QTimer>

namespace {

// Development aid for the documentation: with SW_SCREENSHOT=<file.png> the
// window saves a picture of itself after SW_SCREENSHOT_DELAY milliseconds
// (default 500) and the program ends. SW_SCREENSHOT_DB=<file.mdb> opens that
// database first and selects the borehole type and its first table.
void SelectRow(TQtListView& AView, const QString& ADesc)
{
    const int column = AView.ColumnIndexOf(QStringLiteral("Deskriptor"));
    for (int i = 0; i < AView.ItemCount(); ++i)
        if (AView.CellText(i, column) == ADesc) {
            AView.SetSelectedIndex(i);
            return;
        }
}

void ArmScreenshot(TFrm_QuarexSchichtwart& AWindow)
{
    const QString db = qEnvironmentVariable("SW_SCREENSHOT_DB");
    if (!db.isEmpty() && !qEnvironmentVariable("SW_SCREENSHOT").isEmpty()) {
        AWindow.OpenConnection(ConnectStrForFile(db), db);
        SelectRow(AWindow.LVw_ObjTypes(), QStringLiteral("ABDBSEP3"));
        SelectRow(AWindow.LVw_ObjTables(), QStringLiteral("S3SNDREG"));
    }
    const QString path = qEnvironmentVariable("SW_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("SW_SCREENSHOT_DELAY", &ok);
    if (!ok)
        delay = 500;
    QTimer::singleShot(delay, &AWindow, [&AWindow, path] {
        const bool saved = AWindow.grab().save(path, "PNG");
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    TSchichtwartApplication app(argc, argv);
    // The main window is a top-level window and so has its own task bar button.
    app.ApplyVisualStyle();
    TFrm_QuarexSchichtwart form;
    SetMessageDialogMainForm(&form);
    form.show();
    ArmScreenshot(form);
    return app.exec();
}
