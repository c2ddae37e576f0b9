// The question before the SEP3 correction: shows the statements that will run
// (those an earlier run already did marked as skipped), what blocks the
// correction (indexes named with the statement that removes them), a choice to
// copy the database file to a backup beside it first (on by default) and a
// choice to remove the blocking indexes first (off by default). The dialog
// only asks; the window does the work.
#pragma once

#include "analyser/SEP3Korrektur.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

// What the user chose in the dialog.
struct TSEP3Choice {
    bool Backup = false;       // copy the file to ABackupPath first
    bool DropIndexes = false;  // remove the blocking indexes first
};

class TSEP3ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // ABackupPath: where the backup would go; empty when the database is no
    // file (then no backup is offered).
    TSEP3ConfirmDialog(const TSEP3Plan& APlan, const QString& ABackupPath, QWidget* AParent = nullptr);

    TSEP3Choice Choice() const;

private:
    void UpdateOkButton();

    const TSEP3Plan FPlan;
    QCheckBox* FBackup = nullptr;       // "Sicherung anlegen" (nullptr without a file)
    QCheckBox* FDropIndexes = nullptr;  // "Index vorher entfernen" (nullptr when nothing blocks)
    QPushButton* FOk = nullptr;         // "Korrigieren"
};
