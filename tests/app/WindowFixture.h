// The window over a real database, for tests that drive it: a fresh window
// per test with its file chooser, its correction question and its message
// dialogs answered from the fixture; SQLite demo databases built in a
// temporary folder; rows found by their descriptor.
#pragma once

#include "ModalDriver.h"
#include "app/MessageDialogs.h"
#include "app/QtListView.h"
#include "app/Schichtwart_Form.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QSettings>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace apptest {

inline std::string S(const QString& AText) { return AText.toStdString(); }

inline QString Q(const std::filesystem::path& APath) { return QString::fromStdString(APath.string()); }

inline const QString Level1Name = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.2.2");
inline const QString Level2Name = QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1");

class SchichtwartBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = std::make_unique<TFrm_QuarexSchichtwart>();
        Form->FileChooser = [this](QWidget*, const QString&) {
            ++ChooserCalls;
            return Chosen;
        };
        // The correction's question: answered with Choice (no backup) and recorded.
        Form->CorrectionConfirmer = [this](const TSEP3Plan& APlan, const QString& ABackupPath, TSEP3Choice& AChoice) {
            Plans << APlan;
            BackupPaths << ABackupPath;
            AChoice = Choice;
            return ConfirmAnswer;
        };
        SetMessageDialogHook([this](const TMessageDialogRequest& r, QDialog&) -> std::optional<quint16> {
            Shown << r;
            return Answer;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHook(nullptr);
        Form.reset();
    }

    // A demo database of the variant in the temp folder, opened in the window.
    TQuarexDemoBuilder OpenDemo(TQuarexDemoVariant AVariant, int ASize = 60)
    {
        TQuarexDemoOptions options;
        options.Variant = AVariant;
        options.Size = ASize;
        const QString file = Q(Temp.path() / "demo.sqlite");
        TQuarexDemoBuilder::CreateSQLiteFile(file, options);
        Form->OpenConnection(TQuarexDemoBuilder::SQLiteConnection(file), file);
        return TQuarexDemoBuilder(options);
    }
    static int RowOf(TListViewIntf& AView, const QString& ACaption, const QString& AText)
    {
        const int column = AView.ColumnIndexOf(ACaption);
        for (int i = 0; i < AView.ItemCount(); ++i)
            if (AView.CellText(i, column) == AText)
                return i;
        return -1;
    }
    void SelectType(const QString& ADesc)
    {
        const int row = RowOf(Form->LVw_ObjTypes(), QStringLiteral("Deskriptor"), ADesc);
        ASSERT_GE(row, 0) << S(ADesc);
        Form->LVw_ObjTypes().SetSelectedIndex(row);
    }
    void SelectTable(const QString& ADesc)
    {
        const int row = RowOf(Form->LVw_ObjTables(), QStringLiteral("Deskriptor"), ADesc);
        ASSERT_GE(row, 0) << S(ADesc);
        Form->LVw_ObjTables().SetSelectedIndex(row);
    }
    int TypeRow(const char* ADesc) { return RowOf(Form->LVw_ObjTypes(), QStringLiteral("Deskriptor"), ADesc); }
    int TableRow(const char* ADesc) { return RowOf(Form->LVw_ObjTables(), QStringLiteral("Deskriptor"), ADesc); }
    // Clicks the row of a type or table through its list's viewport (the window must be shown).
    void ClickType(const char* ADesc) { ClickRow(Form->LVw_ObjTypes(), TypeRow(ADesc)); }
    void ClickTable(const char* ADesc) { ClickRow(Form->LVw_ObjTables(), TableRow(ADesc)); }
    QStringList Column(TListViewIntf& AView, const QString& ACaption) const
    {
        QStringList out;
        for (int i = 0; i < AView.ItemCount(); ++i)
            out << AView.CellText(i, AView.ColumnIndexOf(ACaption));
        return out;
    }
    QString Report() const { return Form->findChild<QPlainTextEdit*>("Mem_CheckReport")->toPlainText(); }
    QPushButton* CorrectButton() const { return Form->findChild<QPushButton*>("Btn_Schichtwart"); }
    QString LabelText(const char* AName) const { return Form->findChild<QLabel*>(AName)->text(); }

    testsupport::TempDir Temp;
    std::unique_ptr<TFrm_QuarexSchichtwart> Form;
    QString Chosen;
    int ChooserCalls = 0;
    QList<TSEP3Plan> Plans;    // plans the correction's question was shown
    QStringList BackupPaths;   // backup paths it offered
    TSEP3Choice Choice;        // what it answers
    bool ConfirmAnswer = true;
    QList<TMessageDialogRequest> Shown;
    quint16 Answer = mrOk;
};

}  // namespace apptest
