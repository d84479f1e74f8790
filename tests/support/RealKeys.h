#pragma once
// Real windows and real keys on the offscreen platform: a window shown and
// activated (focus changes and their events need an active window there),
// and text typed key by key into the focused control.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

inline void settleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Shows `w` and waits until it is the active window.
inline bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    settleEvents();
    return QTest::qWaitForWindowActive(w, 2000) && QApplication::activeWindow() == w;
}

// Types `text` into `w` one key at a time as a keyboard does; characters
// beyond ASCII (Japanese, full-width) arrive as key events carrying their
// text, as an input method's keyboard sends them.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A click as the window system delivers it: to the window, which finds the
// control under the pointer and gives it the focus before it gets the press.
inline void clickInWindow(QWidget *w, QPoint pos = QPoint(-1, -1))
{
    if (pos == QPoint(-1, -1))
        pos = w->rect().center();
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, pos));
}

}  // namespace testsupport
