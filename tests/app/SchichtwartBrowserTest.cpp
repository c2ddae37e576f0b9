// The window over a real database: object types, tables and fields listed
// with their counts, the question before large tables, re-sorting the field
// list, the borehole check and its correction on copies, and errors while
// opening. SQLite demo databases are built in a temporary folder; the Access
// samples are copied there first.
#include "app/MessageDialogs.h"
#include "analyser/Obj_QXTabellenFeldLV.h"
#include "app/QtListView.h"
#include "app/Schichtwart_Form.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace apptest;

// Opens the Level2 demo and checks that the type list mirrors quarex_sys_loctypes row for row.
// Each row's name comes from gen_name, and its count is the number of quarex_loc_locreg rows whose
// LOCTYPE equals the descriptor. With no type selected yet, the tables, fields, label, report and
// correction button must all still be empty or off.
TEST_F(SchichtwartBrowser, OpenListsTheObjectTypesWithTheirCounts)
{
    const TQuarexDemoBuilder demo = OpenDemo(TQuarexDemoVariant::Level2);
    TQtListView& types = Form->LVw_ObjTypes();
    const TQuarexDemoTable* loctypes = demo.Table(QStringLiteral("quarex_sys_loctypes"));
    const TQuarexDemoTable* locreg = demo.Table(QStringLiteral("quarex_loc_locreg"));
    ASSERT_TRUE(loctypes && locreg);
    // Equal row counts, together with the lookup of each descriptor below, mean that no type is
    // missing and none is extra.
    ASSERT_EQ(types.ItemCount(), loctypes->Rows.size());
    for (const QVariantList& row : loctypes->Rows) {
        const QString desc = row[loctypes->ColumnIndex(QStringLiteral("gen_desc"))].toString();
        // Rows are found by descriptor text rather than by loop position, so the order in which
        // the list sorts its types does not matter.
        const int i = RowOf(types, QStringLiteral("Deskriptor"), desc);
        ASSERT_GE(i, 0) << S(desc);
        EXPECT_EQ(types.CellText(i, 0), row[loctypes->ColumnIndex(QStringLiteral("gen_name"))].toString()) << S(desc);
        int count = 0;
        // Counts by plain string comparison of LOCTYPE against the descriptor; for example, three
        // locreg rows with LOCTYPE ABDBSEP3 must make column 2 read "3".
        for (const QVariantList& reg : locreg->Rows)
            count += reg[locreg->ColumnIndex(QStringLiteral("LOCTYPE"))].toString() == desc ? 1 : 0;
        EXPECT_EQ(S(types.CellText(i, 2)), std::to_string(count)) << S(desc);
    }
    // Nothing is selected after opening, so the dependent lists have nothing to show.
    EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), 0);
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 0);
    EXPECT_EQ(S(LabelText("Lab_Loctables")), "");
    EXPECT_EQ(S(Report()), "");
    EXPECT_FALSE(CorrectButton()->isEnabled());
}

// Each case opens a fresh demo variant and selects one type. Tables is the expected length of the
// table list, Level is the expected value of GetKorrektur and Report is the exact check text.
// Level2 flags both MBERICHT and QUAREXGUID in S3SNDREG, Level1 flags only MBERICHT, and Corrected
// flags neither; GWMESS and LEER expect level 0 and no report text.
TEST_F(SchichtwartBrowser, SelectingTypesListsTablesAndRunsTheCheck)
{
    struct TCase {
        TQuarexDemoVariant Variant;
        const char* Type;
        int Tables;
        int Level;
        const char* Report;
    };
    const TCase cases[] = {
        {TQuarexDemoVariant::Level2, "ABDBSEP3", 3, 2,
         "Die Tabelle S3SNDREG enthält das Feld MBERICHT.\nDie Tabelle S3SNDREG enthält das Feld QUAREXGUID.\n"
         "Die Korrektur der Objektart SEP3 ist notwendig!"},
        {TQuarexDemoVariant::Level1, "ABDBSEP3", 3, 1,
         "Die Tabelle S3SNDREG enthält das Feld MBERICHT.\nDie Korrektur der Objektart SEP3 ist notwendig!"},
        {TQuarexDemoVariant::Corrected, "ABDBSEP3", 3, 0, "Die Korrektur der Objektart SEP3 ist NICHT notwendig!"},
        {TQuarexDemoVariant::Level2, "GWMESS", 2, 0, ""},
        {TQuarexDemoVariant::Level2, "LEER", 0, 0, ""},
    };
    for (const TCase& c : cases) {
        const TQuarexDemoBuilder demo = OpenDemo(c.Variant);
        SelectType(QString::fromLatin1(c.Type));
        EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), c.Tables) << c.Type;
        // The label is the table count followed by " Tabellen", so LEER with no tables expects "0
        // Tabellen".
        EXPECT_EQ(S(LabelText("Lab_Loctables")), std::to_string(c.Tables) + " Tabellen") << c.Type;
        EXPECT_EQ(S(Form->GetLocType()), c.Type);
        EXPECT_EQ(Form->GetKorrektur(), c.Level) << c.Type;
        EXPECT_EQ(S(Report()), c.Report) << c.Type;
        // The correction button must be enabled exactly when the check found something to correct.
        EXPECT_EQ(CorrectButton()->isEnabled(), c.Level > 0) << c.Type;
        EXPECT_TRUE(Form->LVw_ObjTables().isEnabled());
        // Every listed table's count must equal the rows of its demo table, looked up under
        // quarex_loc_ first and then under quarex_adc_.
        for (int i = 0; i < Form->LVw_ObjTables().ItemCount(); ++i) {
            const QString table = Form->LVw_ObjTables().CellText(i, 1);
            const TQuarexDemoTable* t = demo.Table(QStringLiteral("quarex_loc_") + table);
            if (!t)
                t = demo.Table(QStringLiteral("quarex_adc_") + table);
            ASSERT_NE(t, nullptr) << S(table);
            EXPECT_EQ(Form->LVw_ObjTables().CellText(i, 2).toInt(), t->Rows.size()) << S(table);
        }
    }
}

// Loads the fields of S3SNDREG from the Level2 demo and checks their order, the per-field counts,
// the formatted columns of one full row and the label, then checks what deselecting the table and
// then the type does.
TEST_F(SchichtwartBrowser, SelectingATableListsItsFieldsWithCounts)
{
    const TQuarexDemoBuilder demo = OpenDemo(TQuarexDemoVariant::Level2);
    SelectType(QStringLiteral("ABDBSEP3"));
    SelectTable(QStringLiteral("S3SNDREG"));
    TQtListView& fields = Form->LVw_ObjFields();
    const TQuarexDemoTable* reg = demo.Table(QStringLiteral("quarex_loc_S3SNDREG"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(S(Column(fields, "Deskriptor").join(',')),
              "PRJ_ID,LOCID,SNAME,XCOORD,YCOORD,ZGELAENDE,BOHRDATUM,ENDTEUFE,ZWECK,MBERICHT,QUAREXGUID");
    for (int i = 0; i < fields.ItemCount(); ++i) {
        const QString name = fields.CellText(i, 1);
        // Column 2 holds each field's count of non-null values, so fields with gaps show less than
        // the table's row count.
        EXPECT_EQ(fields.CellText(i, 2).toInt(), reg->NonNullCount(name)) << S(name);
    }
    const int zweck = RowOf(fields, "Deskriptor", "ZWECK");
    // Compares the whole ZWECK row as one '|'-joined line. Lines is indexed one past the row
    // index, so its first entry comes before the data rows; the count part is taken from the list
    // itself.
    EXPECT_EQ(S(fields.Lines("|")[zweck + 1]), "Bohrzweck|ZWECK|" + S(fields.CellText(zweck, 2)) + "|C|10|SEP3_ZWECK|PC");
    const int bericht = RowOf(fields, "Deskriptor", "MBERICHT");
    EXPECT_EQ(S(fields.CellText(bericht, 3)), "M|0");
    EXPECT_EQ(S(fields.CellText(bericht, 5)), "64") << "no dictionary: the option value as a number";
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "11 Tabellenfelder");
    // Once the count has finished, the progress bar and the cancel button are hidden again.
    EXPECT_FALSE(Form->findChild<QProgressBar*>("PgB_DBProgress")->isVisible());
    EXPECT_FALSE(Form->findChild<QPushButton*>("Btn_Cancel")->isVisible());
    EXPECT_TRUE(fields.isEnabled());
    // No message box was raised, because S3SNDREG is below the size that triggers the question.
    EXPECT_TRUE(Shown.isEmpty());

    // Deselecting the table leaves the fields; deselecting the type empties them, tables and check stay.
    Form->LVw_ObjTables().SetSelectedIndex(-1);
    // The 11 fields loaded for S3SNDREG stay listed after the table is deselected.
    EXPECT_EQ(fields.ItemCount(), 11);
    Form->LVw_ObjTypes().SetSelectedIndex(-1);
    EXPECT_EQ(fields.ItemCount(), 0);
    EXPECT_EQ(Form->LVw_ObjTables().ItemCount(), 3);
    // Deselecting the type keeps the level from the last check, so the correction stays possible.
    EXPECT_EQ(Form->GetKorrektur(), 2);
    EXPECT_TRUE(CorrectButton()->isEnabled());
}

// Overwrites the shown count of S3SNDDAT with each case's text and then selects that table. Asked
// says whether a question must appear, and Loaded says whether the field list must be replaced.
// Non-numeric or empty text raises no question and loads nothing.
TEST_F(SchichtwartBrowser, QuestionBeforeTablesAboveHundredThousandRows)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    SelectType(QStringLiteral("ABDBSEP3"));
    struct TCase {
        const char* Anz;
        quint16 Answer;
        bool Asked;
        bool Loaded;
    };
    const TCase cases[] = {
        {"100000", mrOk, false, true},      {"100001", mrOk, true, true},  {"100001", mrCancel, true, false},
        {"4294967296", mrOk, false, true},  // lowest 32 bits: 0
        {"4295167296", mrCancel, true, false},  // lowest 32 bits: 200000
        {"-1", mrCancel, true, false},          // lowest 32 bits: 4294967295
        {"abc", mrOk, false, false},            {"", mrOk, false, false},
    };
    TQtListView& tables = Form->LVw_ObjTables();
    const int row = RowOf(tables, "Deskriptor", "S3SNDDAT");
    for (const TCase& c : cases) {
        // Deselecting first makes the later SetSelectedIndex(row) a real change, so the selection
        // handler runs again for every case.
        tables.SetSelectedIndex(-1);
        Form->LVw_ObjFields().Clear();
        // The placeholder row "vorher" shows whether the field list was replaced (11 rows) or left
        // alone (1 row).
        Form->LVw_ObjFields().AddRow("vorher");
        tables.SetSubItem(row, 1, QString::fromLatin1(c.Anz));
        Shown.clear();
        Answer = c.Answer;
        tables.SetSelectedIndex(row);
        ASSERT_EQ(Shown.size(), c.Asked ? 1 : 0) << c.Anz;
        if (c.Asked) {
            EXPECT_EQ(S(Shown[0].Text), "Die Tabelle S3SNDDAT beinhaltet mehr als 100.000 Datensätze! Sollen die Daten "
                                        "wirklich geladen werden?");
            EXPECT_EQ(S(Shown[0].Caption), "Schichtwart");
            EXPECT_EQ(Shown[0].Buttons, MsgDlgBtn(mbOK) | MsgDlgBtn(mbCancel));
            // Position 2 is the second of the two buttons, Cancel.
            EXPECT_EQ(Shown[0].DefaultPos, 2) << "Abbrechen is the default button";
        }
        EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), c.Loaded ? 11 : 1) << c.Anz;
        EXPECT_TRUE(Form->LVw_ObjFields().isEnabled());
    }
}

// Captures each field's count after loading S3SNDDAT, then clicks column headers in turn. The
// clicks on Anz give the loaded order, then the reversed order, then the loaded order again. The
// clicks on Deskriptor give ascending, then descending name order. After every click, each
// descriptor must still show the count captured at the start.
TEST_F(SchichtwartBrowser, ReSortPerColumnKeepsTheCountsOfTheLastCountPass)
{
    const TQuarexDemoBuilder demo = OpenDemo(TQuarexDemoVariant::Level2);
    SelectType(QStringLiteral("ABDBSEP3"));
    SelectTable(QStringLiteral("S3SNDDAT"));
    TQtListView& fields = Form->LVw_ObjFields();
    QHash<QString, QString> counts;
    for (int i = 0; i < fields.ItemCount(); ++i)
        counts.insert(fields.CellText(i, 1), fields.CellText(i, 2));
    const QStringList byCnt = Column(fields, "Deskriptor");
    // The order as loaded is taken as the count-sorted order that the first click on Anz must
    // reproduce.
    QStringList reversed(byCnt.rbegin(), byCnt.rend());
    QStringList byName = byCnt;
    // std::sort with QString's operator< sorts by code points, so upper-case descriptors sort in
    // plain character order.
    std::sort(byName.begin(), byName.end());

    struct TStep {
        const char* Column;
        QStringList Expected;
    };
    const TStep steps[] = {
        {"Anz", byCnt}, {"Anz", reversed}, {"Deskriptor", byName}, {"Anz", byCnt}, {"Deskriptor",
                                                                                   QStringList(byName.rbegin(), byName.rend())},
    };
    for (const TStep& s : steps) {
        const int column = fields.ColumnIndexOf(QString::fromLatin1(s.Column));
        // Emits the header's signal directly, which runs the same sort handler that a click on the
        // header would.
        fields.header()->sectionClicked(column);
        EXPECT_EQ(Column(fields, "Deskriptor"), s.Expected) << s.Column;
        for (int i = 0; i < fields.ItemCount(); ++i)
            EXPECT_EQ(fields.CellText(i, 2), counts.value(fields.CellText(i, 1))) << S(fields.CellText(i, 1));
        EXPECT_TRUE(fields.isEnabled());
    }
    EXPECT_EQ(S(LabelText("Lab_LocFields")), "11 Tabellenfelder");

    // Without a selected table the list stays empty; the column's direction still turns.
    Form->LVw_ObjTables().SetSelectedIndex(-1);
    // With no table selected, a header click must not refill the list, but the column's sort
    // direction still turns.
    fields.header()->sectionClicked(fields.ColumnIndexOf("Typ"));
    EXPECT_EQ(fields.ItemCount(), 0);
    // Typ was clicked once here, so its tag must read 1.
    EXPECT_EQ(fields.ColumnTag(fields.ColumnIndexOf("Typ")), 1);
}

// Runs the correction on a writable SQLite copy for the Level2 and Level1 demos. Afterwards it
// checks the single information message, the renamed type and the "NICHT notwendig" verdict. It
// also checks that the flagged columns are gone from the database, and that reopening the file
// shows the new name.
TEST_F(SchichtwartBrowser, CorrectionOnSQLiteCopies)
{
    struct TCase {
        TQuarexDemoVariant Variant;
        int Level;
        QString Name;
        bool DatHasGuid;
    };
    const TCase cases[] = {
        {TQuarexDemoVariant::Level2, 2, Level2Name, false},
        {TQuarexDemoVariant::Level1, 1, Level1Name, false},
    };
    for (const TCase& c : cases) {
        OpenDemo(c.Variant);
        SelectType(QStringLiteral("ABDBSEP3"));
        ASSERT_EQ(Form->GetKorrektur(), c.Level);
        Shown.clear();
        // A click on the correction button must raise exactly one information message.
        CorrectButton()->click();
        ASSERT_EQ(Shown.size(), 1);
        EXPECT_EQ(S(Shown[0].Text), "Die Korrektur der Objektart SEP3 wurde ausgeführt!");
        EXPECT_EQ(S(Shown[0].Caption), "Schichtwart");
        EXPECT_EQ(Shown[0].DlgType, mtInformation);
        TQtListView& types = Form->LVw_ObjTypes();
        // The selected type row must show the new name that matches the case's level right after
        // the correction.
        EXPECT_EQ(S(types.CellText(types.SelectedIndex(), 0)), S(c.Name));
        EXPECT_TRUE(Report().endsWith(QStringLiteral("\nDie Korrektur der Objektart SEP3 ist NICHT notwendig!")));
        EXPECT_EQ(Form->GetKorrektur(), 0);
        EXPECT_FALSE(CorrectButton()->isEnabled());

        TQuarexDB* db = Form->QuarexDB();
        // The columns are looked up with lower-case table names in the live database rather than
        // in the lists on screen.
        EXPECT_FALSE(db->TABLE_FieldExists("quarex_loc_s3sndreg", "MBERICHT"));
        EXPECT_FALSE(db->TABLE_FieldExists("quarex_loc_s3sndreg", "QUAREXGUID"));
        EXPECT_FALSE(db->TABLE_FieldExists("quarex_loc_s3snddat", "QUAREXGUID"));
        // A fresh read shows the new name.
        const QString file = Q(Temp.path() / "demo.sqlite");
        // Reopening the same file reads the name from the database, which proves the rename was
        // written and not only shown in the list.
        Form->OpenConnection(TQuarexDemoBuilder::SQLiteConnection(file), file);
        EXPECT_EQ(S(types.CellText(RowOf(types, "Deskriptor", "ABDBSEP3"), 0)), S(c.Name));
    }
}

// A fresh open must drop the level, report and button state left by the previous database's check.
TEST_F(SchichtwartBrowser, OpeningAnotherDatabaseResetsTheCheck)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    SelectType(QStringLiteral("ABDBSEP3"));
    ASSERT_TRUE(CorrectButton()->isEnabled());
    OpenDemo(TQuarexDemoVariant::Corrected);
    EXPECT_EQ(Form->GetKorrektur(), 0);
    EXPECT_EQ(S(Report()), "");
    EXPECT_FALSE(CorrectButton()->isEnabled());
}

// Writes 4096 'x' bytes under an .mdb name and opens it through a click on the open button. It
// expects one error message, an empty connection field, an empty type list and no read still in
// progress. A later open of Level1 must still work.
TEST_F(SchichtwartBrowser, UnreadableFileShowsTheErrorAndTheWindowStaysUsable)
{
    OpenDemo(TQuarexDemoVariant::Level2);
    const QString bad = Q(Temp.path() / "kaputt.mdb");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Chosen = bad;
    // The window is shown so that the positional click reaches the open button.
    Form->show();
    Shown.clear();
    apptest::ClickAt(Form->findChild<QPushButton*>("Btn_DBOpen"), QPoint(5, 5));
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0].DlgType, mtError);
    EXPECT_FALSE(Shown[0].Text.isEmpty());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(S(Form->findChild<QLineEdit*>("edt_Connection")->text()), "") << "no database is open";
    EXPECT_EQ(Form->LVw_ObjTypes().ItemCount(), 0) << "no row of the closed database stays";
    // After the failure no read may still be marked as running, or later clicks would be refused.
    EXPECT_FALSE(Form->Reading());

    OpenDemo(TQuarexDemoVariant::Level1);
    SelectType(QStringLiteral("ABDBSEP3"));
    EXPECT_EQ(Form->GetKorrektur(), 1);
}

TEST_F(SchichtwartBrowser, LargeTableAsksAndCountsAfterOk)
{
    // 10 layers per borehole: 10001 boreholes give 100010 layer rows.
    OpenDemo(TQuarexDemoVariant::Corrected, 10001);
    SelectType(QStringLiteral("ABDBSEP3"));
    const int row = RowOf(Form->LVw_ObjTables(), "Deskriptor", "S3SNDDAT");
    // 100010 is above the 100000 threshold, so selecting this table must ask first.
    ASSERT_EQ(S(Form->LVw_ObjTables().CellText(row, 2)), "100010");
    Answer = mrCancel;
    SelectTable(QStringLiteral("S3SNDDAT"));
    ASSERT_EQ(Shown.size(), 1);
    // Cancel leaves the field list empty, because it was already empty and no placeholder was
    // added.
    EXPECT_EQ(Form->LVw_ObjFields().ItemCount(), 0);
    // Deselecting the table makes the next selection fire again and ask a second time.
    Form->LVw_ObjTables().SetSelectedIndex(-1);
    Answer = mrOk;
    SelectTable(QStringLiteral("S3SNDDAT"));
    ASSERT_EQ(Shown.size(), 2);
    TQtListView& fields = Form->LVw_ObjFields();
    ASSERT_EQ(fields.ItemCount(), 10);
    // RECID has no nulls, so its count equals all 100010 rows.
    EXPECT_EQ(S(fields.CellText(RowOf(fields, "Deskriptor", "RECID"), 2)), "100010");
}

// Pins the text for each option value. For example, 0xA0 gives PC and 0xE0 gives EDT like 0xC0.
// 0x20040 gives C although 0x40 gives TXT. 1 or 0x100 alone give empty text.
TEST(SchichtwartPresenters, FeldOptToText)
{
    const std::pair<int, const char*> cases[] = {
        {0, "C"},      {0x80, "C"},    {0x40, "TXT"},  {0xA0, "PC"},   {0xC0, "EDT"},   {0xE0, "EDT"},
        {0x84, "CSP"}, {0xC4, "CSP"},  {0x88, "CSS"},  {0x90, "CST"},  {0x380, "C"},    {0x340, "TXT"},
        {0x3C0, "EDT"}, {0x20040, "C"}, {0x20380, "C"}, {1, ""},        {0x100, ""},
    };
    for (const auto& [opt, text] : cases)
        EXPECT_EQ(S(FeldOptToText(opt)), text) << opt;
}

}  // namespace

namespace {

// The correction on copies of the shared Access databases, opened through the open button.
TEST_F(SchichtwartBrowser, CorrectionOnAccessCopies)
{
    struct TCase {
        const char* File;
        int Level;
        QString Name;
    };
    const TCase cases[] = {
        {"fixtures/quarex_demo_v2000.mdb", 2, Level2Name},
        {"fixtures/quarex_demo_v2007.accdb", 2, Level2Name},
        {"fixtures/quarex_level1_v2003.mdb", 1, Level1Name},
    };
    for (const TCase& c : cases) {
        const auto copy = Temp.Copy(testsupport::SharedFile(c.File));
        // Adds owner write permission to the copy so the correction can write to it, whatever the
        // shared fixture's permissions are.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        Chosen = Q(copy);
        // The handler is called directly and opens the file set in Chosen.
        Form->Btn_DBOpenClick();
        SelectType(QStringLiteral("ABDBSEP3"));
        ASSERT_EQ(Form->GetKorrektur(), c.Level) << c.File;
        Shown.clear();
        // Calls the correction handler directly instead of clicking the button, and expects
        // exactly one message from it.
        Form->Btn_SchichtwartClick();
        ASSERT_EQ(Shown.size(), 1) << c.File;
        EXPECT_EQ(S(Shown[0].Text), "Die Korrektur der Objektart SEP3 wurde ausgeführt!");
        EXPECT_TRUE(Report().endsWith(QStringLiteral("\nDie Korrektur der Objektart SEP3 ist NICHT notwendig!")))
            << c.File;
        TQuarexDB* db = Form->QuarexDB();
        EXPECT_FALSE(db->TABLE_FieldExists("quarex_loc_s3sndreg", "MBERICHT")) << c.File;
        EXPECT_FALSE(db->TABLE_FieldExists("quarex_loc_s3sndreg", "QUAREXGUID")) << c.File;
        // Read again from the file: new name, check finds nothing.
        Form->Btn_DBOpenClick();
        TQtListView& types = Form->LVw_ObjTypes();
        EXPECT_EQ(S(types.CellText(RowOf(types, "Deskriptor", "ABDBSEP3"), 0)), S(c.Name)) << c.File;
        SelectType(QStringLiteral("ABDBSEP3"));
        EXPECT_EQ(Form->GetKorrektur(), 0) << c.File;
        Form->Btn_DBOpenClick();  // release the file before the next case
    }
}

}  // namespace
