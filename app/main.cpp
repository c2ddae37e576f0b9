// Program entry of the window application: initialises the application,
// applies the "Amethyst Kamri" look (if it cannot be loaded the default look
// stays) and Qt's German texts, creates the main window, opens the database
// file named on the command line (`schichtwart [FILE]`) and runs the event
// loop until the window closes.
#include "app/AccessBrowserView.h"
#include "app/MessageDialogs.h"
#include "app/QtListView.h"
#include "app/SchichtwartApplication.h"
#include "app/Schichtwart_Form.h"

#include "common/SystemTypes.h"

#include <QTimer>

#include <exception>

namespace {

// Development aid for the documentation: with SW_SCREENSHOT=<file.png> the
// window saves a picture of itself after SW_SCREENSHOT_DELAY milliseconds
// (default 500) and the program ends. SW_SCREENSHOT_DB=<file.mdb> opens that
// database first and selects the borehole type and its first table;
// SW_SCREENSHOT_SCENE=confirm then pictures the question before the
// correction, SW_SCREENSHOT_SCENE=corrected the window after it;
// SW_SCREENSHOT_SCENE=rows, structure or sql pictures the table view with the
// table SW_SCREENSHOT_TABLE (sql: the statement SW_SCREENSHOT_SQL run).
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
    const QString scene = qEnvironmentVariable("SW_SCREENSHOT_SCENE");
    QWidget* shot = &AWindow;
    if (scene == QLatin1String("confirm") && AWindow.GetKorrektur() > 0) {
        auto* dialog = new TSEP3ConfirmDialog(SEP3PlanCorrection(AWindow.QuarexDB(), AWindow.GetKorrektur()),
                                              SEP3BackupPath(db), &AWindow);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        shot = dialog;
    } else if (scene == QLatin1String("corrected") && AWindow.GetKorrektur() > 0) {
        AWindow.CorrectionConfirmer = [](const TSEP3Plan&, const QString&, TSEP3Choice& AChoice) {
            AChoice.Backup = false;
            return true;
        };
        SetMessageDialogHook([](const TMessageDialogRequest&, QDialog&) -> std::optional<quint16> { return mrOk; });
        AWindow.Btn_SchichtwartClick();
        SetMessageDialogHook(nullptr);
    }
    const QStringList tableScenes = {QStringLiteral("rows"), QStringLiteral("structure"), QStringLiteral("sql")};
    if (tableScenes.contains(scene)) {
        AWindow.resize(960, 640);
        AWindow.ShowBrowserView(true);
        TAccessBrowserView& view = AWindow.BrowserView();
        view.ShowTable(qEnvironmentVariable("SW_SCREENSHOT_TABLE"));
        view.ShowPage(int(tableScenes.indexOf(scene)));
        if (scene == QLatin1String("sql")) {
            view.SetQueryText(qEnvironmentVariable("SW_SCREENSHOT_SQL"));
            view.RunQuery();
        }
    }
    QTimer::singleShot(delay, &AWindow, [shot, path] {
        const bool saved = shot->grab().save(path, "PNG");
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    TSchichtwartApplication app(argc, argv);
    // The main window is a top-level window and so has its own task bar button.
    app.ApplyVisualStyle();
    app.InstallGermanTranslations();
    TFrm_QuarexSchichtwart form;
    SetMessageDialogMainForm(&form);
    form.show();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        // Shown like any error of a handler; the window stays open and empty.
        try {
            form.OpenFile(args.at(1));
        } catch (const Exception& e) {
            TSchichtwartApplication::ShowException(e.Message());
        } catch (const std::exception& e) {
            TSchichtwartApplication::ShowException(QString::fromUtf8(e.what()));
        }
    }
    ArmScreenshot(form);
    return app.exec();
}
