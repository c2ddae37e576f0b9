// The message dialogs as the user meets them: captions, results of buttons,
// Enter, Esc and the close box, focus order, text wrapping, placement, and the
// answer hook.
#include "app/MessageDialogs.h"
#include "ModalDriver.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Most confirm tests use this set, the OR of the single-button sets that MsgDlgBtn gives for OK
// and Cancel.
const TMsgDlgButtons OkCancel = MsgDlgBtn(mbOK) | MsgDlgBtn(mbCancel);

// Finds the button by its exact caption and clicks it. If none matches, the fatal assertion
// returns from this helper only, so the action ends with the dialog still open, RunModal ends it
// with DriverLeftOpen, and the test fails instead of hanging.
void ClickButton(QDialog* ADialog, const QString& ACaption)
{
    QPushButton* b = ButtonByText(ADialog, ACaption);
    ASSERT_NE(b, nullptr) << "no button " << ACaption.toStdString();
    b->click();
}

// Joins with '|' so a whole button or focus order compares as one string and prints readably when
// it differs.
std::string Join(const QStringList& AList) { return AList.join(QLatin1Char('|')).toStdString(); }

// Resets hook and main form around each test.
class MessageDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hook and main form are set through free functions and stay in force after the test that
        // set them. Both are cleared before and after each test. TearDown also runs when a test
        // stops at a fatal assertion.
        SetMessageDialogHook(nullptr);
        SetMessageDialogMainForm(nullptr);
    }
    void TearDown() override
    {
        SetMessageDialogHook(nullptr);
        SetMessageDialogMainForm(nullptr);
    }
};

}  // namespace

TEST_F(MessageDialogs, ConfirmOkCancelShowsTwoButtonsCancelFirstInFocusOrderOkFocused)
{
    TModalSeen seen;
    // RunModal returns whatever ConfirmMessage returned once the click has ended the modal loop.
    const quint16 result = RunModal([] { return ConfirmMessage("Frage?", "Schichtwart", OkCancel, mbCancel); },
                                    [](QDialog* d) { ClickButton(d, "OK"); }, seen);
    ASSERT_TRUE(seen.Found);
    EXPECT_EQ(result, mrOk);
    // Left to right the buttons follow bit order, OK before Abbrechen. The focus order starts with
    // the default kind mbCancel. Focus and the default button stay on OK all the same.
    EXPECT_EQ(Join(seen.ButtonsLeftToRight), "OK|Abbrechen");
    EXPECT_EQ(Join(seen.FocusOrder), "Abbrechen|OK");
    EXPECT_EQ(seen.FocusButton.toStdString(), "OK");
    EXPECT_EQ(seen.DefaultButton.toStdString(), "OK");
    EXPECT_EQ(seen.Title.toStdString(), "Schichtwart");
    EXPECT_TRUE(seen.HasIcon);  // confirmation icon
}

TEST_F(MessageDialogs, ConfirmOkCancelResultsPerWayOfClosing)
{
    struct TCase {
        const char* Name;
        std::function<void(QDialog*)> Action;
        quint16 Expected;
    };
    // Enter acts on the focused OK. Esc and the close box both count as Cancel.
    const TCase cases[] = {
        {"click OK", [](QDialog* d) { ClickButton(d, "OK"); }, mrOk},
        {"click Abbrechen", [](QDialog* d) { ClickButton(d, "Abbrechen"); }, mrCancel},
        {"Enter", [](QDialog* d) { SendKey(d, Qt::Key_Return); }, mrOk},
        {"Esc", [](QDialog* d) { SendKey(d, Qt::Key_Escape); }, mrCancel},
        {"close box", [](QDialog* d) { d->close(); }, mrCancel},
    };
    for (const TCase& c : cases) {
        TModalSeen seen;
        const quint16 result =
            RunModal([] { return ConfirmMessage("Frage?", "Schichtwart", OkCancel, mbCancel); }, c.Action, seen);
        EXPECT_TRUE(seen.Found) << c.Name;
        // LeftOpen false shows the action itself ended the dialog, not the driver's fallback.
        EXPECT_FALSE(seen.LeftOpen) << c.Name;
        EXPECT_EQ(result, c.Expected) << c.Name;
    }
}

TEST_F(MessageDialogs, EveryButtonKindHasItsGermanCaptionAndResult)
{
    struct TCase {
        TMsgDlgBtn Kind;
        const char* Caption;
        quint16 Result;
    };
    // Every kind is shown alone. Its caption must match MsgDlgButtonCaption, and clicking it must
    // return the listed number.
    const TCase cases[] = {
        {mbYes, "Ja", 6},          {mbNo, "Nein", 7},          {mbOK, "OK", 1},
        {mbCancel, "Abbrechen", 2}, {mbAbort, "Beenden", 3},    {mbRetry, "Wiederholen", 4},
        {mbIgnore, "Ignorieren", 5}, {mbAll, "Alle", 12},       {mbNoToAll, "Alle nein", 13},
        {mbYesToAll, "Alle ja", 14}, {mbClose, "Schließen", 8},
    };
    for (const TCase& c : cases) {
        const QString caption = QString::fromUtf8(c.Caption);
        EXPECT_EQ(MsgDlgButtonCaption(c.Kind), caption) << c.Caption;
        TModalSeen seen;
        const quint16 result =
            RunModal([&] { return ShowMessageDialog("Text", "Titel", mtCustom, MsgDlgBtn(c.Kind), 0, 0, -1, -1, 2); },
                     [&](QDialog* d) { ClickButton(d, caption); }, seen);
        EXPECT_EQ(Join(seen.ButtonsLeftToRight), c.Caption);
        EXPECT_FALSE(seen.HasIcon) << "custom dialogs carry no icon";
        EXPECT_EQ(result, c.Result) << c.Caption;
    }
}

TEST_F(MessageDialogs, HelpButtonDoesNotCloseTheDialog)
{
    TModalSeen seen;
    bool openAfterHelp = false;
    const quint16 result = RunModal(
        [] { return ShowMessageDialog("Text", "Titel", mtWarning, MsgDlgBtn(mbOK) | MsgDlgBtn(mbHelp), 0, 7, -1, -1, 2); },
        [&](QDialog* d) {
            // Clicking Hilfe must leave the dialog visible, and the 7 passed in must be kept as
            // its HelpContext property. The close box then ends it with mrCancel.
            ClickButton(d, "Hilfe");
            openAfterHelp = d->isVisible();
            EXPECT_EQ(d->property("HelpContext").toInt(), 7);
            d->close();
        },
        seen);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(result, mrCancel);
}

TEST_F(MessageDialogs, AllButtonsInBitOrderWithOneWidth)
{
    TModalSeen seen;
    QList<int> widths;
    // The set 0x0FFF brings up all twelve kinds, and every push button's width is read before
    // closing.
    RunModal([] { return ShowMessageDialog("Text", "Titel", mtCustom, 0x0FFF, 0, 0, -1, -1, 2); },
             [&](QDialog* d) {
                 for (QPushButton* b : d->findChildren<QPushButton*>())
                     widths << b->width();
                 d->close();
             },
             seen);
    EXPECT_EQ(Join(seen.ButtonsLeftToRight),
              "Ja|Nein|OK|Abbrechen|Beenden|Wiederholen|Ignorieren|Alle|Alle nein|Alle ja|Hilfe|Schließen");
    ASSERT_EQ(widths.size(), 12);
    // All twelve buttons share one width, whatever the length of their captions.
    for (int w : widths)
        EXPECT_EQ(w, widths.first());
}

TEST_F(MessageDialogs, EnterAndEscapeButtonsFollowTheButtonSet)
{
    struct TCase {
        const char* Name;
        TMsgDlgButtons Buttons;
        quint16 OnEnter;
        quint16 OnEsc;  // DriverLeftOpen: Esc does nothing
    };
    // In these cases Enter picks OK, else Yes, else Retry. Esc picks Cancel, else No, else OK. In
    // the Abort/Retry/Ignore set Esc does nothing, so the driver ends the dialog with
    // DriverLeftOpen.
    const TCase cases[] = {
        {"OK+Abbrechen", OkCancel, mrOk, mrCancel},
        {"Ja+Nein", MsgDlgBtn(mbYes) | MsgDlgBtn(mbNo), mrYes, mrNo},
        {"Ja+Nein+Abbrechen", MsgDlgBtn(mbYes) | MsgDlgBtn(mbNo) | MsgDlgBtn(mbCancel), mrYes, mrCancel},
        {"OK", MsgDlgBtn(mbOK), mrOk, mrOk},
        {"Beenden+Wiederholen+Ignorieren", MsgDlgBtn(mbAbort) | MsgDlgBtn(mbRetry) | MsgDlgBtn(mbIgnore), mrRetry,
         DriverLeftOpen},
    };
    for (const TCase& c : cases) {
        auto open = [&] { return ShowMessageDialog("Text", "Titel", mtWarning, c.Buttons, 0, 0, -1, -1, 2); };
        TModalSeen seen;
        // The same seen is reused, which works because RunModal resets it on each call.
        EXPECT_EQ(RunModal(open, [](QDialog* d) { SendKey(d, Qt::Key_Return); }, seen), c.OnEnter) << c.Name;
        EXPECT_EQ(RunModal(open, [](QDialog* d) { SendKey(d, Qt::Key_Escape); }, seen), c.OnEsc) << c.Name;
        // The close box gives mrCancel for every set here, even those without a Cancel button.
        EXPECT_EQ(RunModal(open, [](QDialog* d) { d->close(); }, seen), mrCancel) << c.Name << " close box";
    }
}

TEST_F(MessageDialogs, DefaultPositionPutsThatButtonFirstInFocusOrder)
{
    const TMsgDlgButtons ync = MsgDlgBtn(mbYes) | MsgDlgBtn(mbNo) | MsgDlgBtn(mbCancel);
    struct TCase {
        TMsgDlgBtn Default;
        const char* FocusOrder;
    };
    // The default kind comes first in the focus order and the rest follow in bit order. A kind not
    // in the set leaves the plain order.
    const TCase cases[] = {
        {mbYes, "Ja|Nein|Abbrechen"},
        {mbNo, "Nein|Ja|Abbrechen"},
        {mbCancel, "Abbrechen|Ja|Nein"},
        {mbIgnore, "Ja|Nein|Abbrechen"},  // not in the set: the leftmost button
    };
    for (const TCase& c : cases) {
        TModalSeen seen;
        RunModal([&] { return ConfirmMessagePos("Frage?", "Titel", ync, c.Default, -1, -1, 2); },
                 [](QDialog* d) { d->close(); }, seen);
        EXPECT_EQ(Join(seen.FocusOrder), c.FocusOrder) << "default " << int(c.Default);
        EXPECT_EQ(seen.FocusButton.toStdString(), "Ja") << "Yes has the focus when OK is absent";
    }
}

TEST_F(MessageDialogs, ButtonPositionInSet)
{
    struct TCase {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Kind;
        quint8 Expected;
    };
    // MsgDlgButtonPos counts 1-based among the buttons present. Close is 3rd in Yes|No|Close
    // because absent kinds are skipped, and Help is 11th when all twelve are present. A kind
    // missing from the set, or an empty set, gives 1.
    const TCase cases[] = {
        {OkCancel, mbCancel, 2},
        {OkCancel, mbOK, 1},
        {OkCancel, mbYes, 1},
        {MsgDlgBtn(mbYes) | MsgDlgBtn(mbNo) | MsgDlgBtn(mbClose), mbClose, 3},
        {0, mbOK, 1},
        {0x0FFF, mbHelp, 11},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MsgDlgButtonPos(c.Buttons, c.Kind), c.Expected) << "set " << c.Buttons << " kind " << int(c.Kind);
}

TEST_F(MessageDialogs, ShowMessageOkInformationHasIconAndOneOkButton)
{
    TModalSeen seen;
    // With mtInformation, ShowMessageOK must show a single OK button, an icon, the caption as the
    // title and the text unchanged.
    const quint16 result =
        RunModal([] { return ShowMessageOK("Die Korrektur wurde ausgeführt!", "Schichtwart", mtInformation); },
                 [](QDialog* d) { ClickButton(d, "OK"); }, seen);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Join(seen.ButtonsLeftToRight), "OK");
    EXPECT_TRUE(seen.HasIcon);
    EXPECT_EQ(seen.Title.toStdString(), "Schichtwart");
    EXPECT_EQ(seen.MessageText.toStdString(), "Die Korrektur wurde ausgeführt!");
}

TEST_F(MessageDialogs, LongLineIsWrappedAtABlankToSixtyColumns)
{
    // Twenty words joined by single blanks plus '!' make 100 characters, too long for one
    // 60-column line.
    QStringList words;
    for (int i = 0; i < 20; ++i)
        words << QStringLiteral("wort");  // 20 x 4 + 19 blanks = 99 characters
    const QString text = words.join(QLatin1Char(' ')) + QLatin1Char('!');
    ASSERT_EQ(text.size(), 100);
    TModalSeen seen;
    RunModal([&] { return ShowMessageOK(text, "Schichtwart", mtInformation); },
             [](QDialog* d) { ClickButton(d, "OK"); }, seen);
    // Expects exactly two lines, each at most 60 characters after trimming. Rejoining them with
    // one blank gives the text back, so the break replaced a blank and split no word.
    const QStringList lines = seen.MessageText.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << seen.MessageText.toStdString();
    for (const QString& line : lines)
        EXPECT_LE(line.trimmed().size(), 60) << line.toStdString();
    EXPECT_EQ(QString(lines[0].trimmed() + QLatin1Char(' ') + lines[1].trimmed()), text);
}

TEST_F(MessageDialogs, CalcDialogPosTable)
{
    // Every expectation follows from a 1920x1080 desktop. For example, at the right edge 1800+200
    // passes 1920, so x becomes 1920-200 = 1720.
    const QSize desktop(1920, 1080);
    const std::optional<QRect> none;
    struct TCase {
        const char* Name;
        QPoint Point;
        quint8 Mode;
        QSize Dialog;
        std::optional<QRect> MainForm;
        std::optional<QPoint> Expected;
    };
    // Mode 2 centres: (500-200/2, 400-100/2) = (400, 350), and 201/2 = 100 gives the same point.
    // The desktop bottom keeps 5 pixels free: 1080-5-100 = 975. With a main form its bottom rules
    // instead: 500+200-5-300 = 395. A negative result becomes 0, as with 0+200-5-300, 50-100 for
    // x, and 1920-2000 for the too-wide dialog.
    const TCase cases[] = {
        {"mode 0 leaves it to the toolkit", {500, 500}, 0, {200, 100}, none, std::nullopt},
        {"negative x", {-5, 500}, 2, {200, 100}, none, std::nullopt},
        {"negative y", {500, -1}, 1, {200, 100}, none, std::nullopt},
        {"mode 1 top-left at the point", {500, 400}, 1, {200, 100}, none, QPoint(500, 400)},
        {"mode 2 centred", {500, 400}, 2, {200, 100}, none, QPoint(400, 350)},
        {"mode 2 odd size rounds toward zero", {500, 400}, 2, {201, 101}, none, QPoint(400, 350)},
        {"other mode works like 1", {500, 400}, 7, {200, 100}, none, QPoint(500, 400)},
        {"right edge", {1800, 400}, 1, {200, 100}, none, QPoint(1720, 400)},
        {"exactly at the right edge stays", {1720, 400}, 1, {200, 100}, none, QPoint(1720, 400)},
        {"desktop bottom minus 5", {500, 1000}, 1, {200, 100}, none, QPoint(500, 975)},
        {"just above the limit stays", {500, 975}, 1, {200, 100}, none, QPoint(500, 975)},
        {"main window bottom limit", {500, 600}, 2, {200, 300}, QRect(300, 500, 400, 200), QPoint(400, 395)},
        {"main window near top: not above 0", {500, 100}, 2, {200, 300}, QRect(300, 0, 400, 200), QPoint(400, 0)},
        {"left of the origin becomes 0", {50, 500}, 2, {200, 100}, none, QPoint(0, 450)},
        {"wider than the desktop", {10, 10}, 1, {2000, 100}, none, QPoint(0, 10)},
    };
    for (const TCase& c : cases) {
        const std::optional<QPoint> got = CalcDialogPos(c.Point, c.Mode, c.Dialog, desktop, c.MainForm);
        // Presence is compared first, so *c.Expected is read only when both sides hold a value.
        ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.Name;
        if (got) {
            EXPECT_EQ(*got, *c.Expected) << c.Name << ": got " << got->x() << "," << got->y();
        }
    }
}

TEST_F(MessageDialogs, DialogIsCentredOverTheMainFormAndKeptAboveItsBottom)
{
    QWidget mainForm;
    mainForm.setGeometry(100, 100, 457, 664);
    mainForm.show();
    SetMessageDialogMainForm(&mainForm);
    TModalSeen seen;
    RunModal([] { return ConfirmMessage("Frage?", "Schichtwart", OkCancel, mbCancel); },
             [](QDialog* d) { d->close(); }, seen);
    // The expected place comes from CalcDialogPos with the main frame's centre (halves rounded
    // down), the virtual desktop size, and the frame as the bottom limit.
    const QRect frame = mainForm.frameGeometry();
    const QPoint centre(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const std::optional<QPoint> expected = CalcDialogPos(centre, 2, seen.Size, desktop, frame);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(seen.Pos, *expected);
}

TEST_F(MessageDialogs, WithoutMainFormTheDialogIsCentredOnTheScreen)
{
    TModalSeen seen;
    RunModal([] { return ConfirmMessage("Frage?", "Schichtwart", OkCancel, mbCancel); },
             [](QDialog* d) { d->close(); }, seen);
    // Without a main form the reference point is the centre of the primary screen's size. The
    // virtual size serves as the desktop, and no window gives a bottom limit.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre(screen->size().width() / 2, screen->size().height() / 2);
    const std::optional<QPoint> expected =
        CalcDialogPos(centre, 2, seen.Size, screen->virtualSize(), std::nullopt);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(seen.Pos, *expected);
}

TEST_F(MessageDialogs, GivenPointPlacesTheTopLeftCorner)
{
    TModalSeen seen;
    // With mode 1 the point (20, 30) becomes the dialog's top-left corner unchanged.
    RunModal([] { return ConfirmMessagePos("Frage?", "Titel", OkCancel, mbOK, 20, 30, 1); },
             [](QDialog* d) { d->close(); }, seen);
    EXPECT_EQ(seen.Pos, QPoint(20, 30));
}

TEST_F(MessageDialogs, HookAnswersInsteadOfShowingAndSeesTheRequest)
{
    TMessageDialogRequest seen;
    QStringList buttons;
    // The hook gets the request and the already built dialog, so its buttons can be read.
    // Returning a value ends the call with that value, so no modal dialog appears and no RunModal
    // is needed.
    SetMessageDialogHook([&](const TMessageDialogRequest& r, QDialog& d) -> std::optional<quint16> {
        seen = r;
        buttons = ButtonsLeftToRight(&d);
        return mrCancel;
    });
    const quint16 result = ConfirmMessage("Die Tabelle X beinhaltet mehr als 100.000 Datensätze!", "Schichtwart",
                                          OkCancel, mbCancel);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(seen.Caption.toStdString(), "Schichtwart");
    EXPECT_EQ(seen.DlgType, mtConfirmation);
    EXPECT_EQ(seen.Buttons, OkCancel);
    // DefaultPos 2 is mbCancel's place in OK|Cancel, as MsgDlgButtonPos gives it. ConfirmMessage
    // asks for mode 2 with X -1.
    EXPECT_EQ(seen.DefaultPos, 2);
    EXPECT_EQ(seen.PosMode, 2);
    EXPECT_EQ(seen.X, -1);
    EXPECT_EQ(Join(buttons), "OK|Abbrechen");
}

TEST_F(MessageDialogs, HookWithoutAnswerShowsTheDialog)
{
    int calls = 0;
    // A hook that returns nullopt is called once, and the dialog is then shown and answered as
    // usual.
    SetMessageDialogHook([&](const TMessageDialogRequest&, QDialog&) -> std::optional<quint16> {
        ++calls;
        return std::nullopt;
    });
    TModalSeen seen;
    const quint16 result = RunModal([] { return ShowMessageOK("Hallo", "Schichtwart", mtInformation); },
                                    [](QDialog* d) { ClickButton(d, "OK"); }, seen);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.Found);
    EXPECT_EQ(result, mrOk);
}
