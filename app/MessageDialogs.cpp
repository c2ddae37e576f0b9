// Message dialogs: a small QDialog with icon, text and a row of push buttons in
// bit order, built, placed, shown modally and freed by ShowMessageDialog.
#include "app/MessageDialogs.h"

#include "common/String_Extended.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace {

struct TButtonKindInfo {
    const char* Name;     // object name of the push button
    const char* Caption;  // German caption (UTF-8)
    quint16 Result;
};

const std::array<TButtonKindInfo, MsgDlgBtnCount> ButtonKinds = {{
    {"Yes", "Ja", mrYes},
    {"No", "Nein", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Abbrechen", mrCancel},
    {"Abort", "Beenden", mrAbort},
    {"Retry", "Wiederholen", mrRetry},
    {"Ignore", "Ignorieren", mrIgnore},
    {"All", "Alle", mrAll},
    {"NoToAll", "Alle nein", mrNoToAll},
    {"YesToAll", "Alle ja", mrYesToAll},
    {"Help", "Hilfe", mrNone},
    {"Close", "Schließen", mrClose},
}};

// Titles by kind; ShowMessageDialog always replaces them with its caption.
const std::array<const char*, 5> KindTitles = {"Warnung", "Fehler", "Information", "Bestätigen", ""};

// Smallest width of a dialog button; all buttons of one dialog share a width.
constexpr int MinButtonWidth = 75;
constexpr int ButtonHeight = 25;

QPointer<QWidget> GMainForm;
TMessageDialogHook GHook;

// The dialog: Esc presses the escape button (if there is one), anything that
// rejects the dialog (the close box) ends it with mrCancel.
class TMessageDialog : public QDialog {
public:
    explicit TMessageDialog(QWidget* AParent) : QDialog(AParent) {}

    QPushButton* EscapeButton = nullptr;  // pressed by Esc; nullptr: Esc does nothing

    void reject() override { done(mrCancel); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        if (AEvent->key() == Qt::Key_Escape) {
            if (EscapeButton)
                EscapeButton->click();
            AEvent->accept();
            return;
        }
        QDialog::keyPressEvent(AEvent);
    }
};

bool HasKind(TMsgDlgButtons AButtons, TMsgDlgBtn AKind) { return (AButtons & MsgDlgBtn(AKind)) != 0; }

QStyle::StandardPixmap KindIcon(TMsgDlgType AType)
{
    switch (AType) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;  // no icon
    }
}

// The first of the kinds present, or -1.
int FirstPresent(TMsgDlgButtons AButtons, std::initializer_list<TMsgDlgBtn> AKinds)
{
    for (TMsgDlgBtn kind : AKinds)
        if (HasKind(AButtons, kind))
            return kind;
    return -1;
}

// Builds the dialog with icon, text and buttons.
void BuildDialog(TMessageDialog& ADialog, const QString& AText,
                 TMsgDlgType ADlgType, TMsgDlgButtons AButtons, quint8 ADefaultPos)
{
    std::array<QPushButton*, MsgDlgBtnCount> buttons{};
    ADialog.setObjectName(QStringLiteral("MessageDialog"));
    const int kind = int(ADlgType);
    ADialog.setWindowTitle(kind >= 0 && kind < int(KindTitles.size()) ? QString::fromUtf8(KindTitles[kind])
                                                                      : QString());

    auto* outer = new QVBoxLayout(&ADialog);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const QStyle::StandardPixmap icon = KindIcon(ADlgType);
    if (icon != QStyle::SP_CustomBase) {
        auto* image = new QLabel(&ADialog);
        image->setObjectName(QStringLiteral("Image"));
        const int size = ADialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &ADialog);
        image->setPixmap(ADialog.style()->standardIcon(icon, nullptr, &ADialog).pixmap(size, size));
        image->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        top->addWidget(image, 0, Qt::AlignTop);
    }
    auto* message = new QLabel(&ADialog);
    message->setObjectName(QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(false);
    message->setText(QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    top->addWidget(message, 1, Qt::AlignVCenter);
    outer->addLayout(top);

    // Buttons stand left to right in bit order. The one at ADefaultPos (1-based,
    // among the buttons present) comes first in the focus order, the others
    // follow in bit order; the focus chain follows the order of creation.
    QList<int> kinds;
    for (int k = 0; k < MsgDlgBtnCount; ++k)
        if (HasKind(AButtons, TMsgDlgBtn(k)))
            kinds << k;
    QList<int> creationOrder = kinds;
    if (ADefaultPos != 0 && ADefaultPos <= creationOrder.size())
        creationOrder.move(ADefaultPos - 1, 0);

    int width = MinButtonWidth;
    for (int k : creationOrder) {
        auto* button = new QPushButton(QString::fromUtf8(ButtonKinds[k].Caption), &ADialog);
        button->setObjectName(QString::fromLatin1(ButtonKinds[k].Name));
        button->setAutoDefault(true);
        width = std::max(width, button->sizeHint().width());
        const quint16 result = ButtonKinds[k].Result;
        // The help button has no action: the program has no help file, so the
        // dialog's help context leads nowhere.
        if (k != mbHelp)
            QObject::connect(button, &QPushButton::clicked, &ADialog, [&ADialog, result] { ADialog.done(result); });
        buttons[k] = button;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    for (int k : kinds)
        row->addWidget(buttons[k]);
    for (QPushButton* button : buttons)
        if (button)
            button->setFixedSize(width, ButtonHeight);
    row->addStretch(1);
    outer->addLayout(row);

    // Enter: OK, else Yes, else Retry. Esc: Cancel, else No, else OK.
    const int def = FirstPresent(AButtons, {mbOK, mbYes, mbRetry});
    if (def >= 0) {
        buttons[def]->setDefault(true);
        buttons[def]->setFocus();
    }
    const int esc = FirstPresent(AButtons, {mbCancel, mbNo, mbOK});
    ADialog.EscapeButton = esc >= 0 ? buttons[esc] : nullptr;
}

}  // namespace

QString MsgDlgButtonCaption(TMsgDlgBtn AKind)
{
    if (AKind < 0 || AKind >= MsgDlgBtnCount)
        return QString();
    return QString::fromUtf8(ButtonKinds[AKind].Caption);
}

quint16 MsgDlgButtonResult(TMsgDlgBtn AKind)
{
    if (AKind < 0 || AKind >= MsgDlgBtnCount)
        return mrNone;
    return ButtonKinds[AKind].Result;
}

quint8 MsgDlgButtonPos(TMsgDlgButtons AButtons, TMsgDlgBtn AKind)
{
    if (AKind < 0 || AKind >= MsgDlgBtnCount || !HasKind(AButtons, AKind))
        return 1;
    quint8 pos = 0;
    for (int k = 0; k <= AKind; ++k)
        if (HasKind(AButtons, TMsgDlgBtn(k)))
            ++pos;
    return pos;
}

std::optional<QPoint> CalcDialogPos(const QPoint& APoint, quint8 APosMode, const QSize& ADialogSize,
                                    const QSize& ADesktopSize, const std::optional<QRect>& AMainForm)
{
    if (APosMode == pmNone)
        return std::nullopt;
    if (APoint.x() < 0 || APoint.y() < 0)
        return std::nullopt;
    const int w = ADialogSize.width();
    const int h = ADialogSize.height();
    int x = APoint.x();
    int y = APoint.y();
    if (APosMode == pmCentred) {
        x -= w / 2;  // integer division rounds toward zero
        y -= h / 2;
    }
    if (x + w > ADesktopSize.width())
        x = ADesktopSize.width() - w;
    const int bottom = AMainForm ? AMainForm->top() + AMainForm->height() : ADesktopSize.height();
    if (y + h > bottom - 5)
        y = bottom - h - 5;
    return QPoint(std::max(x, 0), std::max(y, 0));
}

void SetMessageDialogMainForm(QWidget* AForm) { GMainForm = AForm; }

QWidget* MessageDialogMainForm() { return GMainForm.data(); }

void SetMessageDialogHook(TMessageDialogHook AHook) { GHook = std::move(AHook); }

quint16 ShowMessageDialog(const QString& AText, const QString& ACaption, TMsgDlgType ADlgType,
                          TMsgDlgButtons AButtons, quint8 ADefaultPos, int AHelpCtx, int AX, int AY,
                          quint8 APosMode)
{
    TMessageDialogRequest request;
    request.Text = AText;
    request.WrappedText = WrapLines(AText, MessageDialogMaxCol);
    request.Caption = ACaption;
    request.DlgType = ADlgType;
    request.Buttons = AButtons;
    request.DefaultPos = ADefaultPos;
    request.HelpCtx = AHelpCtx;
    request.X = AX;
    request.Y = AY;
    request.PosMode = APosMode;

    QWidget* mainForm = MessageDialogMainForm();
    // The dialog belongs to this call alone; a guarded pointer, because the
    // parent might be destroyed while the dialog runs.
    QPointer<TMessageDialog> dialog = new TMessageDialog(mainForm);
    struct TFree {
        QPointer<TMessageDialog>& D;
        ~TFree() { delete D.data(); }
    } freeDialog{dialog};

    BuildDialog(*dialog, request.WrappedText, ADlgType, AButtons, ADefaultPos);
    dialog->setProperty("HelpContext", AHelpCtx);
    // Sizes are in device-independent pixels; Qt scales them by the screen's
    // pixels per inch itself, so no scaling of our own is needed.
    dialog->adjustSize();

    // Reference point: the given one, else the main window's centre, else the screen's.
    QPoint ref(AX, AY);
    std::optional<QRect> mainRect;
    if (mainForm)
        mainRect = mainForm->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (AX == -1) {
        if (mainRect)
            ref = QPoint(mainRect->left() + mainRect->width() / 2, mainRect->top() + mainRect->height() / 2);
        else if (screen)
            ref = QPoint(screen->size().width() / 2, screen->size().height() / 2);
    }
    // A -1 left in the point: Qt centres a dialog over its parent by itself.
    if (ref.x() != -1 && ref.y() != -1) {
        const QSize desktop = screen ? screen->virtualSize() : QSize();
        if (const std::optional<QPoint> pos = CalcDialogPos(ref, APosMode, dialog->size(), desktop, mainRect))
            dialog->move(*pos);
    }
    dialog->setWindowTitle(ACaption);

    if (GHook) {
        if (const std::optional<quint16> answer = GHook(request, *dialog))
            return *answer;
    }
    const int result = dialog->exec();
    return dialog ? quint16(result) : mrCancel;
}

quint16 ShowMessageOK(const QString& AText, const QString& ACaption, TMsgDlgType ADlgType)
{
    return ShowMessageDialog(AText, ACaption, ADlgType, MsgDlgBtn(mbOK), 0, 0, -1, -1, pmCentred);
}

quint16 ConfirmMessagePos(const QString& AText, const QString& ACaption, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefaultBtn, int AX, int AY, quint8 APosMode)
{
    return ShowMessageDialog(AText, ACaption, mtConfirmation, AButtons, MsgDlgButtonPos(AButtons, ADefaultBtn), 0,
                             AX, AY, APosMode);
}

quint16 ConfirmMessage(const QString& AText, const QString& ACaption, TMsgDlgButtons AButtons,
                       TMsgDlgBtn ADefaultBtn)
{
    return ConfirmMessagePos(AText, ACaption, AButtons, ADefaultBtn, -1, -1, pmCentred);
}
