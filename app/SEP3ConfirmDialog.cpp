// The question before the SEP3 correction (see header).
#include "app/SEP3ConfirmDialog.h"

#include "app/Schichtwart_Form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One line per step in plan order; steps an earlier run already did get a skip note in front, so
// the user still sees the full plan.
QString StepsText(const TSEP3Plan& APlan)
{
    QStringList lines;
    for (const TSEP3Step& step : APlan.Steps)
        lines << (step.AlreadyDone ? QStringLiteral("(bereits erledigt, wird übersprungen) ") : QString()) +
                     step.Statement;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// FPlan keeps a copy of the plan because UpdateOkButton asks it whether it can run each time the
// checkbox changes.
TSEP3ConfirmDialog::TSEP3ConfirmDialog(const TSEP3Plan& APlan, const QString& ABackupPath, QWidget* AParent)
    : QDialog(AParent), FPlan(APlan)
{
    setObjectName(QStringLiteral("SEP3ConfirmDialog"));
    setWindowTitle(QStringLiteral("Objektart SEP3 korrigieren"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(QStringLiteral("Diese Anweisungen werden in einer Transaktion ausgeführt "
                                            "(alle oder keine):"),
                             this);
    intro->setObjectName(QStringLiteral("Intro"));
    layout->addWidget(intro);
    auto* statements = new QPlainTextEdit(StepsText(APlan), this);
    statements->setObjectName(QStringLiteral("Statements"));
    statements->setReadOnly(true);
    statements->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Wide enough for the longest statement, within reason.
    int longest = 0;
    for (const QString& line : statements->toPlainText().split(QLatin1Char('\n')))
        longest = std::max(longest, statements->fontMetrics().horizontalAdvance(line));
    // The longest line plus 40 pixels is clamped to 560..1000: 300 gives 560, 900 gives 940 and
    // 1200 gives 1000. Longer lines scroll sideways because wrapping is off.
    statements->setMinimumSize(std::clamp(longest + 40, 560, 1000), 150);
    layout->addWidget(statements);

    // Shown only when the plan drops columns that hold values.
    if (!APlan.Losses.isEmpty()) {
        auto* losses = new QLabel(QStringLiteral("Mit den Spalten gehen ihre Werte verloren:\n") +
                                      APlan.Losses.join(QLatin1Char('\n')),
                                  this);
        losses->setObjectName(QStringLiteral("Losses"));
        losses->setWordWrap(true);
        layout->addWidget(losses);
    }

    if (!APlan.Problems.isEmpty()) {
        auto* problems = new QLabel(QStringLiteral("Vorher zu beheben, sonst wird nichts geändert:\n") +
                                        APlan.Problems.join(QLatin1Char('\n')),
                                    this);
        problems->setObjectName(QStringLiteral("Problems"));
        problems->setWordWrap(true);
        problems->setStyleSheet(QStringLiteral("color: #a00000;"));
        layout->addWidget(problems);
        // The remove-indexes choice exists only when SEP3OnlyRemovableIndexes accepts the plan;
        // otherwise FDropIndexes stays null and the problems block the correction.
        if (SEP3OnlyRemovableIndexes(APlan)) {
            FDropIndexes = new QCheckBox(APlan.BlockingIndexes.size() == 1
                                             ? QStringLiteral("Den Index vorher entfernen")
                                             : QStringLiteral("Die Indizes vorher entfernen"),
                                         this);
            FDropIndexes->setObjectName(QStringLiteral("DropIndexes"));
            FDropIndexes->setChecked(false);
            layout->addWidget(FDropIndexes);
            connect(FDropIndexes, &QCheckBox::toggled, this, [this] { UpdateOkButton(); });
        }
    }

    // A backup is offered only when a path is given, and it starts checked.
    if (!ABackupPath.isEmpty()) {
        FBackup = new QCheckBox(QStringLiteral("Vorher eine Sicherung anlegen: %1").arg(ABackupPath), this);
        FBackup->setObjectName(QStringLiteral("Backup"));
        FBackup->setChecked(true);
        layout->addWidget(FBackup);
    }

    auto* buttons = new QDialogButtonBox(this);
    FOk = buttons->addButton(QStringLiteral("Korrigieren"), QDialogButtonBox::AcceptRole);
    FOk->setObjectName(QStringLiteral("Ok"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Cancel is the default button, so Enter declines the correction.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs last, after FDropIndexes may have been created, to set the OK button's starting state.
    UpdateOkButton();
}

void TSEP3ConfirmDialog::UpdateOkButton()
{
    // OK is enabled when the plan can run as is, or when the user has agreed to remove the
    // blocking indexes.
    FOk->setEnabled(FPlan.Runnable() || (FDropIndexes && FDropIndexes->isChecked()));
}

TSEP3Choice TSEP3ConfirmDialog::Choice() const
{
    TSEP3Choice choice;
    // An absent checkbox counts as not chosen.
    choice.Backup = FBackup && FBackup->isChecked();
    choice.DropIndexes = FDropIndexes && FDropIndexes->isChecked();
    return choice;
}
