// Drives the widgets in tests: mouse clicks and keys delivered through the
// application, and modal dialogs: runs a routine that opens one and, once it is
// up, hands it to an action (click, key, close). A dialog the action leaves
// open is ended with DriverLeftOpen so no test can hang.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>

namespace apptest {

// Result a dialog is ended with when the action did not close it.
constexpr int DriverLeftOpen = 999;

// What the driver saw of the dialog before the action ran.
struct TModalSeen {
    bool Found = false;          // a modal dialog came up
    bool LeftOpen = false;       // the action did not close it
    QString Title;
    QStringList ButtonsLeftToRight;
    QStringList FocusOrder;      // push buttons in keyboard focus order
    QString FocusButton;         // caption of the button with the focus
    QString DefaultButton;       // caption of the default button
    QString MessageText;         // text of the label named "Message"
    bool HasIcon = false;        // a label named "Image" with a picture
    QPoint Pos;
    QSize Size;
};

inline QStringList ButtonsLeftToRight(QWidget* ADialog)
{
    QList<QPushButton*> buttons = ADialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList out;
    for (QPushButton* b : buttons)
        out << b->text();
    return out;
}

inline QStringList FocusOrder(QWidget* ADialog)
{
    QStringList out;
    for (QWidget* w = ADialog->nextInFocusChain(); w && w != ADialog; w = w->nextInFocusChain())
        if (auto* b = qobject_cast<QPushButton*>(w); b && (b->focusPolicy() & Qt::TabFocus))
            out << b->text();
    return out;
}

inline QPushButton* ButtonByText(QWidget* ADialog, const QString& AText)
{
    for (QPushButton* b : ADialog->findChildren<QPushButton*>())
        if (b->text() == AText)
            return b;
    return nullptr;
}

// A left mouse click (press and release) at a point of a widget, delivered
// through the application like a real one.
inline void ClickAt(QWidget* AWidget, QPoint APos)
{
    QMouseEvent press(QEvent::MouseButtonPress, APos, AWidget->mapToGlobal(APos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, APos, AWidget->mapToGlobal(APos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}

// The centre of row ARow of a list in its viewport's coordinates (the list
// must be shown); an invalid point for a row that does not exist.
inline QPoint RowPoint(QTreeWidget& AView, int ARow)
{
    QTreeWidgetItem* item = AView.topLevelItem(ARow);
    return item ? AView.visualItemRect(item).center() : QPoint();
}

// Clicks row ARow of a list through its viewport, as the mouse does.
inline void ClickRow(QTreeWidget& AView, int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    const QPoint at = RowPoint(AView, ARow);
    QTest::mouseClick(AView.viewport(), Qt::LeftButton, AModifiers, at);
}

// Puts a click on row ARow (or on a widget's point) into the event queue: it
// arrives at the next pending-event pass, for example while a read runs.
inline void PostClickAt(QWidget* AWidget, QPoint APos)
{
    QCoreApplication::postEvent(AWidget, new QMouseEvent(QEvent::MouseButtonPress, APos, AWidget->mapToGlobal(APos),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(AWidget, new QMouseEvent(QEvent::MouseButtonRelease, APos, AWidget->mapToGlobal(APos),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
inline void PostClickRow(QTreeWidget& AView, int ARow) { PostClickAt(AView.viewport(), RowPoint(AView, ARow)); }

// Sends a key press and release to the widget with the focus (or the dialog).
inline void SendKey(QWidget* ADialog, Qt::Key AKey)
{
    QWidget* target = ADialog->focusWidget() ? ADialog->focusWidget() : ADialog;
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Runs AOpen (which shows a modal dialog and returns its result); once the
// dialog is up, records what it shows into ASeen and runs AAction on it.
template <typename TOpen>
auto RunModal(TOpen AOpen, const std::function<void(QDialog*)>& AAction, TModalSeen& ASeen)
{
    ASeen = TModalSeen();
    int tries = 0;
    std::function<void()> poll;
    poll = [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries < 1000)
                QTimer::singleShot(0, poll);
            return;
        }
        ASeen.Found = true;
        ASeen.Title = dialog->windowTitle();
        ASeen.ButtonsLeftToRight = ButtonsLeftToRight(dialog);
        ASeen.FocusOrder = FocusOrder(dialog);
        if (auto* f = qobject_cast<QPushButton*>(dialog->focusWidget()))
            ASeen.FocusButton = f->text();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault())
                ASeen.DefaultButton = b->text();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Message")))
            ASeen.MessageText = label->text();
        if (auto* image = dialog->findChild<QLabel*>(QStringLiteral("Image")))
            ASeen.HasIcon = !image->pixmap().isNull();
        ASeen.Pos = dialog->pos();
        ASeen.Size = dialog->size();
        AAction(dialog);
        QTimer::singleShot(0, [&ASeen, dialog = QPointer<QDialog>(dialog)]() {
            if (dialog && dialog->isVisible()) {
                ASeen.LeftOpen = true;
                dialog->done(DriverLeftOpen);
            }
        });
    };
    QTimer::singleShot(0, poll);
    return AOpen();
}

}  // namespace apptest
