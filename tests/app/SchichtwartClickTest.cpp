// The window under real input: rows clicked through the list viewports,
// clicks arriving while a read runs, the correction with its question, and
// what the window shows after a failed open. Each case here once went wrong
// under real clicks although the handlers called directly were fine.
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "generaldb/ADOConnection.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace apptest;

class SchichtwartClicks : public SchichtwartBrowser {
protected:
    void SetUp() override
    {
        SchichtwartBrowser::SetUp();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // Records every statement the reader's connection runs from now on.
    void TraceStatements()
    {
        Form->QuarexDB()->ADOConnection()->OnTrace = [this](const TADOStatementTrace& ATrace) {
            Statements << ATrace.CommandText;
        };
    }
    int StatementsWith(const QString& APart) const
    {
        int n = 0;
        for (const QString& s : Statements)
            n += s.contains(APart, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }
    QString Selected(TQtListView& AView) const
    {
        return AView.HasSelection() ? AView.SelectedText(QStringLiteral("Deskriptor")) : QString();
    }

    QStringList Statements;
};

// Fault: moving the selection from one row to another ran the handler for
// the old row's deselection as well, and it loaded the new row a second time.
TEST_F(SchichtwartClicks, MovingTheSelectionLoadsOnce)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    TraceStatements();
    ClickType("ABDBSEP3");
    const int checkReads = StatementsWith(QStringLiteral("quarex_sys_locstrs"));
    ASSERT_GT(checkReads, 0);
    ClickType("GWMESS");
    Statements.clear();
    ClickType("ABDBSEP3");
    EXPECT_EQ(StatementsWith(QStringLiteral("quarex_sys_locstrs")), checkReads) << "the check ran once";
    EXPECT_EQ(Form->GetKorrektur(), 2);

    // Two large tables: a click from one to the other asks once and counts once.
    TQtListView& tables = Form->LVw_ObjTables();
    tables.SetSubItem(TableRow("S3SNDREG"), 1, QStringLiteral("200000"));
    tables.SetSubItem(TableRow("S3SNDDAT"), 1, QStringLiteral("300000"));
    ClickTable("S3SNDREG");
    ASSERT_EQ(Shown.size(), 1);
    Shown.clear();
    Statements.clear();
    ClickTable("S3SNDDAT");
    ASSERT_EQ(Shown.size(), 1) << "one question for one click";
    EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("S3SNDDAT")));
    QStringList counted = Statements;
    counted.removeDuplicates();
    EXPECT_EQ(counted.size(), Statements.size()) << "no statement of the count ran twice";
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 11);
}

// Fault: a type clicked while fields were counted was refused but stayed
// highlighted, so the correction later renamed the wrong row on screen.
TEST_F(SchichtwartClicks, ClickRefusedDuringACountKeepsTheShownRowHighlighted)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    PostClickRow(Form->LVw_ObjTypes(), TypeRow("GWMESS"));
    PostClickRow(Form->LVw_ObjTables(), TableRow("S3SNDREG"));
    ClickTable("S3SNDDAT");  // the posted clicks arrive while its fields are counted
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Selected(Form->LVw_ObjTypes())), "ABDBSEP3");
    EXPECT_EQ(S(Selected(Form->LVw_ObjTables())), "S3SNDDAT");
    EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), 3);
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 11);
    EXPECT_TRUE(Shown.isEmpty());

    CorrectButton()->click();
    TQtListView& types = Form->LVw_ObjTypes();
    EXPECT_EQ(S(types.CellText(TypeRow("ABDBSEP3"), 0)), S(Level2Name));
    EXPECT_NE(S(types.CellText(TypeRow("GWMESS"), 0)), S(Level2Name));
}

// Fault: after the correction the field list still showed the dropped fields
// and the report kept only the verdict.
TEST_F(SchichtwartClicks, AfterTheCorrectionAllListsShowTheDatabaseAsItIsNow)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    ASSERT_EQ(S(LabelText("Lab_LocFields")), "11 Tabellenfelder");
    CorrectButton()->click();
    ASSERT_EQ(Plans.size(), 1);
    EXPECT_EQ(Plans[0].Level, 2);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(S(Shown[0].Text), "Die Korrektur der Objektart SEP3 wurde ausgeführt!");

    EXPECT_EQ(S(Selected(Form->LVw_ObjTypes())), "ABDBSEP3");
    EXPECT_EQ(S(Form->LVw_ObjTypes().SelectedText(QStringLiteral("Name"))), S(Level2Name));
    EXPECT_EQ(S(Selected(Form->LVw_ObjTables())), "S3SNDREG");
    EXPECT_EQ(S(Column(Form->LVw_ObjFields(), "Deskriptor").join(',')),
              "PRJ_ID,LOCID,SNAME,XCOORD,YCOORD,ZGELAENDE,BOHRDATUM,ENDTEUFE,ZWECK");
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "9 Tabellenfelder");
    QStringList expected;
    for (const QString& statement : SEP3CorrectionStatements(2))
        expected << QStringLiteral("Ausgeführt: ") + statement;
    expected << QStringLiteral("Die Korrektur der Objektart SEP3 ist NICHT notwendig!");
    EXPECT_EQ(S(Report()), S(expected.join(QLatin1Char('\n'))));
    EXPECT_FALSE(CorrectButton()->isEnabled());
    EXPECT_FALSE(Form->Reading());
}

// Fault: after a failed open the lists still showed the old database.
TEST_F(SchichtwartClicks, FailedOpenLeavesNoOldDatabaseOnScreen)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    const QString bad = Q(Temp.path() / "kaputt.mdb");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Chosen = bad;
    QTest::mouseClick(Form->findChild<QPushButton*>("Btn_DBOpen"), Qt::LeftButton);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0].DlgType, mtError);
    for (TQtListView* view : {&Form->LVw_ObjTypes(), &Form->LVw_ObjTables(), &Form->LVw_ObjFields()})
        EXPECT_EQ(view->ItemCount(), 0) << S(view->objectName());
    EXPECT_EQ(S(Form->findChild<QLineEdit*>("edt_Connection")->text()), "");
    EXPECT_EQ(S(LabelText("Lab_Loctables")), "");
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "");
    EXPECT_EQ(S(Report()), "");
    EXPECT_FALSE(CorrectButton()->isEnabled());
}

// Fault: the field count label kept its number when the field list emptied.
TEST_F(SchichtwartClicks, FieldCountLabelFollowsTheFieldList)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    ASSERT_EQ(S(LabelText("Lab_LocFields")), "11 Tabellenfelder");
    ClickType("GWMESS");
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 0);
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "");
    ClickType("ABDBSEP3");
    ClickTable("S3SNDDAT");
    ASSERT_EQ(S(LabelText("Lab_LocFields")), "11 Tabellenfelder");
    // A click on empty space below the rows deselects the type: fields empty, label too.
    TQtListView& types = Form->LVw_ObjTypes();
    QTest::mouseClick(types.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, types.viewport()->height() - 3));
    EXPECT_FALSE(types.HasSelection());
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 0);
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "");
}

// Fault: the progress bar and its cancel button lay behind the check report.
TEST_F(SchichtwartClicks, ProgressBarAndCancelButtonAreFullyVisibleDuringACount)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    QWidget* client = Form->findChild<QWidget*>("ClientArea");
    QStringList seen;
    bool looked = false;
    int tries = 0;
    // Looks at the window at each pending-event pass until the count shows its bar.
    std::function<void()> look = [&] {
        if (!Form->findChild<QWidget*>("PgB_DBProgress")->isVisible()) {
            if (++tries < 1000)
                QTimer::singleShot(0, look);
            return;
        }
        looked = true;
        for (const char* name : {"PgB_DBProgress", "Btn_Cancel"}) {
            auto* w = Form->findChild<QWidget*>(name);
            if (!w->isVisible()) {
                seen << QStringLiteral("%1 hidden").arg(name);
                continue;
            }
            const QRect r = w->geometry();
            for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
                QWidget* top = client->childAt(p);
                if (top != w && !w->isAncestorOf(top))
                    seen << QStringLiteral("%1 covered at %2,%3 by %4")
                                .arg(name)
                                .arg(p.x())
                                .arg(p.y())
                                .arg(top ? top->objectName() : QStringLiteral("nothing"));
            }
        }
    };
    QTimer::singleShot(0, look);
    ClickTable("S3SNDREG");
    EXPECT_TRUE(looked);
    EXPECT_EQ(S(seen.join(QStringLiteral("; "))), "");
    EXPECT_FALSE(Form->findChild<QProgressBar*>("PgB_DBProgress")->isVisible());
}

// Fault: long counts and the new type name were cut off.
TEST_F(SchichtwartClicks, ColumnsFitTheirContent)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    TQtListView& tables = Form->LVw_ObjTables();
    tables.SetSubItem(TableRow("S3SNDDAT"), 1, QStringLiteral("2500000000"));
    CorrectButton()->click();
    for (TQtListView* view : {&Form->LVw_ObjTypes(), &Form->LVw_ObjTables(), &Form->LVw_ObjFields()}) {
        ASSERT_GT(view->ItemCount(), 0) << S(view->objectName());
        for (int c = 0; c < view->ColumnCount(); ++c)
            EXPECT_GE(view->ColumnWidth(c), view->ContentWidth(c)) << S(view->objectName()) << " column " << c;
    }
    TQtListView& types = Form->LVw_ObjTypes();
    EXPECT_GE(types.ColumnWidth(0), types.fontMetrics().horizontalAdvance(Level2Name));
    tables.SetSubItem(0, 1, QStringLiteral("25000000000000"));
    EXPECT_GE(tables.ColumnWidth(2), tables.ContentWidth(2));
}

// Fault: at the window's default size the widened columns pushed "OPT" out of the field list.
TEST_F(SchichtwartClicks, AtTheDefaultSizeTheFieldListShowsEveryColumn)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    QApplication::processEvents();
    TQtListView& fields = Form->LVw_ObjFields();
    ASSERT_GT(fields.ItemCount(), 5);
    int total = 0;
    for (int c = 0; c < fields.ColumnCount(); ++c) {
        EXPECT_GE(fields.ColumnWidth(c), fields.ContentWidth(c)) << "column " << c;
        total += fields.ColumnWidth(c);
    }
    EXPECT_LE(total, fields.viewport()->width());
}

// Fault: a type clicked during the check after the correction started a
// nested read; the open button during a read showed the file dialog and then
// dropped the chosen file.
TEST_F(SchichtwartClicks, NoSecondReadStartsWhileOneRuns)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");
    ClickTable("S3SNDREG");
    Form->CorrectionConfirmer = [this](const TSEP3Plan&, const QString&, TSEP3Choice&) {
        PostClickRow(Form->LVw_ObjTypes(), TypeRow("GWMESS"));
        return true;
    };
    CorrectButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(Shown.size(), 1) << S(Shown.value(1).Text);
    EXPECT_EQ(Shown[0].DlgType, mtInformation);
    EXPECT_FALSE(Form->Reading());

    Shown.clear();
    ChooserCalls = 0;
    PostClickAt(Form->findChild<QPushButton*>("Btn_DBOpen"), QPoint(5, 5));
    ClickTable("S3SNDDAT");
    QCoreApplication::processEvents();
    EXPECT_EQ(ChooserCalls, 0) << "no file dialog while the fields are counted";
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 10);
    EXPECT_TRUE(Shown.isEmpty());
}

// The question before the correction, answered in the real dialog.
TEST_F(SchichtwartClicks, ConfirmationShowsTheStatementsAndMakesTheBackup)
{
    const auto file = Temp.path() / "demo.sqlite";
    Form->CorrectionConfirmer = nullptr;
    Form->CorrectionConfirmer = [](const TSEP3Plan& APlan, const QString& ABackupPath, TSEP3Choice& AChoice) {
        TSEP3ConfirmDialog dialog(APlan, ABackupPath);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        AChoice = dialog.Choice();
        return true;
    };
    OpenDemo(TQuarexDemoVariant::Level2);
    ClickType("ABDBSEP3");

    // Abbrechen: nothing changes, no backup.
    TModalSeen seen;
    RunModal([&] { CorrectButton()->click(); return 0; },
             [](QDialog* d) { QTest::mouseClick(ButtonByText(d, QStringLiteral("Abbrechen")), Qt::LeftButton); }, seen);
    ASSERT_TRUE(seen.Found);
    EXPECT_FALSE(seen.LeftOpen);
    EXPECT_EQ(Form->GetKorrektur(), 2);
    EXPECT_FALSE(QFileInfo::exists(Q(Temp.path() / "demo.bak.sqlite")));

    // Korrigieren with the backup left on.
    QString statements;
    bool backupChecked = false;
    RunModal([&] { CorrectButton()->click(); return 0; },
             [&](QDialog* d) {
                 statements = d->findChild<QPlainTextEdit*>("Statements")->toPlainText();
                 backupChecked = d->findChild<QCheckBox*>("Backup")->isChecked();
                 QTest::mouseClick(ButtonByText(d, QStringLiteral("Korrigieren")), Qt::LeftButton);
             },
             seen);
    ASSERT_TRUE(seen.Found);
    EXPECT_EQ(S(seen.Title), "Objektart SEP3 korrigieren");
    EXPECT_EQ(S(statements), S(SEP3CorrectionStatements(2).join(QLatin1Char('\n'))));
    EXPECT_TRUE(backupChecked) << "the backup is on by default";
    const QString backup = Q(Temp.path() / "demo.bak.sqlite");
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_TRUE(Report().startsWith(QStringLiteral("Sicherung angelegt: ") + QFileInfo(backup).absoluteFilePath()));
    EXPECT_EQ(Form->GetKorrektur(), 0);
    (void)file;
}

// An index on a dropped column blocks the correction: the question names it,
// nothing runs unless the user agrees to remove it (off by default).
TEST_F(SchichtwartClicks, BlockingIndexIsNamedAndRemovedOnlyOnRequest)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    Form->QuarexDB()->QUERY_ExecSQL(QStringLiteral("create index ix_guid on quarex_loc_s3sndreg (QUAREXGUID)"));
    ClickType("ABDBSEP3");
    Choice = TSEP3Choice();
    CorrectButton()->click();
    ASSERT_EQ(Plans.size(), 1);
    ASSERT_EQ(Plans[0].BlockingIndexes.size(), 1);
    EXPECT_EQ(S(Plans[0].BlockingIndexes[0].Name), "ix_guid");
    EXPECT_EQ(S(Plans[0].BlockingIndexes[0].DropStatement), "DROP INDEX \"ix_guid\"");
    EXPECT_TRUE(Shown.isEmpty()) << "nothing ran, nothing to report";
    EXPECT_TRUE(Form->QuarexDB()->TABLE_FieldExists("quarex_loc_s3sndreg", "MBERICHT"));
    EXPECT_EQ(Form->GetKorrektur(), 2);

    // The real dialog: the correction button stays off until the index may go.
    TSEP3ConfirmDialog dialog(Plans[0], QString());
    auto* ok = ButtonByText(&dialog, QStringLiteral("Korrigieren"));
    auto* drop = dialog.findChild<QCheckBox*>("DropIndexes");
    ASSERT_TRUE(ok && drop);
    EXPECT_FALSE(drop->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLabel*>("Problems")->text().contains(QStringLiteral("ix_guid")));
    drop->click();
    EXPECT_TRUE(ok->isEnabled());

    Choice.DropIndexes = true;
    CorrectButton()->click();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Report().startsWith(QStringLiteral("Ausgeführt: DROP INDEX \"ix_guid\"\n")));
    EXPECT_FALSE(Form->QuarexDB()->TABLE_FieldExists("quarex_loc_s3sndreg", "QUAREXGUID"));
    EXPECT_EQ(Form->GetKorrektur(), 0);
}

}  // namespace

namespace {

// Files as Windows shares name them: an upper-case ending in a folder whose
// name holds ';' opens through the open button; an Access file without the
// Quarex catalogue is named as such, in German.
TEST_F(SchichtwartClicks, OpenButtonTakesAnyCaseAndSemicolonsAndNamesNonQuarexFiles)
{
    const auto folder = Temp.path() / "Geo;Daten 2024";
    std::filesystem::create_directories(folder);
    const auto copy = Temp.Copy(testsupport::SharedFile("fixtures/quarex_demo_v2000.mdb"));
    const auto upper = folder / "BOHRUNGEN.MDB";
    std::filesystem::rename(copy, upper);
    std::filesystem::permissions(upper, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    Chosen = Q(upper);
    QTest::mouseClick(Form->findChild<QPushButton*>("Btn_DBOpen"), Qt::LeftButton);
    EXPECT_TRUE(Shown.isEmpty()) << S(Shown.value(0).Text);
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 4);
    EXPECT_EQ(S(Form->findChild<QLineEdit*>("edt_Connection")->text()), S(Chosen));
    ClickType("ABDBSEP3");
    EXPECT_EQ(Form->GetKorrektur(), 2);

    Chosen = Q(Temp.Copy(testsupport::SharedFile("jet-samples/delColTestV2000.mdb")));
    QTest::mouseClick(Form->findChild<QPushButton*>("Btn_DBOpen"), Qt::LeftButton);
    // Not a Quarex database: no error; its tables open in the table view, the Quarex lists stay empty.
    EXPECT_TRUE(Shown.isEmpty()) << S(Shown.value(0).Text);
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 0);
    EXPECT_TRUE(Form->BrowserViewShown());
    EXPECT_EQ(S(Form->findChild<QLineEdit*>("edt_Connection")->text()), S(Chosen));
    EXPECT_EQ(Form->findChild<QTreeWidget*>("LVw_BrowserTables")->topLevelItemCount(), 1);
}

}  // namespace
