// The program's own message dialogs: one general routine and three shorter
// forms. Each call builds a modal dialog with German button captions, places it
// over the main window (kept on the desktop), re-wraps its text to 60 columns,
// shows it and frees it; nothing survives between calls.
// All routines run on the user-interface thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Dialog kind; selects the icon (none for custom).
enum TMsgDlgType : int {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// Button kinds; kind n is bit n of a button set.
enum TMsgDlgBtn : int {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10,
    mbClose = 11,
};
constexpr int MsgDlgBtnCount = 12;

// A set of button kinds, bit n for kind n.
using TMsgDlgButtons = quint16;
constexpr TMsgDlgButtons MsgDlgBtn(TMsgDlgBtn AKind) { return TMsgDlgButtons(1u << AKind); }

// Results of a dialog (the closing button's result; the close box gives mrCancel).
constexpr quint16 mrNone = 0;
constexpr quint16 mrOk = 1;
constexpr quint16 mrCancel = 2;
constexpr quint16 mrAbort = 3;
constexpr quint16 mrRetry = 4;
constexpr quint16 mrIgnore = 5;
constexpr quint16 mrYes = 6;
constexpr quint16 mrNo = 7;
constexpr quint16 mrClose = 8;
constexpr quint16 mrAll = 12;
constexpr quint16 mrNoToAll = 13;
constexpr quint16 mrYesToAll = 14;

// Placement modes.
constexpr quint8 pmNone = 0;     // the toolkit places the dialog
constexpr quint8 pmTopLeft = 1;  // top-left corner at the point
constexpr quint8 pmCentred = 2;  // centred on the point

// Line length the dialog texts are wrapped to.
constexpr int MessageDialogMaxCol = 60;

// German caption of a button kind (kind 11 gets our caption for "close").
QString MsgDlgButtonCaption(TMsgDlgBtn AKind);
// Result a button kind closes the dialog with (mbHelp: mrNone, it does not close).
quint16 MsgDlgButtonResult(TMsgDlgBtn AKind);
// 1-based position of AKind among the kinds of AButtons in bit order; 1 when
// AKind is not in the set.
quint8 MsgDlgButtonPos(TMsgDlgButtons AButtons, TMsgDlgBtn AKind);

// The general routine; returns the dialog's result.
quint16 ShowMessageDialog(const QString& AText, const QString& ACaption, TMsgDlgType ADlgType,
                          TMsgDlgButtons AButtons, quint8 ADefaultPos, int AHelpCtx, int AX, int AY,
                          quint8 APosMode);
// Only an OK button, centred over the main window.
quint16 ShowMessageOK(const QString& AText, const QString& ACaption, TMsgDlgType ADlgType);
// A confirmation whose default button (first in the focus order) is ADefaultBtn.
quint16 ConfirmMessagePos(const QString& AText, const QString& ACaption, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefaultBtn, int AX, int AY, quint8 APosMode);
// ConfirmMessagePos centred over the main window.
quint16 ConfirmMessage(const QString& AText, const QString& ACaption, TMsgDlgButtons AButtons,
                       TMsgDlgBtn ADefaultBtn);

// Where a dialog of ADialogSize goes for the reference point APoint and the
// placement mode: std::nullopt to leave it to the toolkit (mode 0 or a negative
// coordinate). Otherwise kept left of the desktop's right edge, at least 5
// pixels above the bottom limit (the main window's bottom edge when there is a
// main window, else the desktop's) and never left of or above 0.
std::optional<QPoint> CalcDialogPos(const QPoint& APoint, quint8 APosMode, const QSize& ADialogSize,
                                    const QSize& ADesktopSize, const std::optional<QRect>& AMainForm);

// The window the dialogs are placed over (the application's main form); not
// owned, forgotten when it is destroyed. nullptr: none.
void SetMessageDialogMainForm(QWidget* AForm);
QWidget* MessageDialogMainForm();

// What a dialog was asked to show, handed to the answer hook.
struct TMessageDialogRequest {
    QString Text;         // as given
    QString WrappedText;  // as shown (CR LF between lines)
    QString Caption;
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons = 0;
    quint8 DefaultPos = 0;
    int HelpCtx = 0;
    int X = -1;
    int Y = -1;
    quint8 PosMode = pmNone;
};

// Answer hook for automated runs: when set, every dialog is built and placed
// as usual and then, instead of being shown, handed to the hook. A result from
// the hook is returned as the dialog's result; std::nullopt shows the dialog.
using TMessageDialogHook =
    std::function<std::optional<quint16>(const TMessageDialogRequest& ARequest, QDialog& ADialog)>;
void SetMessageDialogHook(TMessageDialogHook AHook);
