#pragma once
// Real windows for the keyboard-focus tests: shown and activated on the
// offscreen platform, focus moved with real focus changes, message boxes
// shown for real and closed with a key.

#include "CoreDbTest.h"
#include "RealKeys.h"
#include "widgets/FocusColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace focustest {

inline void settle() { testsupport::settleEvents(); }
using testsupport::showActive;

// The controls of `window` that have the focus colour now (an inner edit of
// a spin or combo box counts as its box).
inline QList<QWidget *> cyanControls(QWidget *window)
{
    QList<QWidget *> r;
    for (QWidget *c : window->findChildren<QWidget *>())
        if (widgets::focusColorTarget(c) == c && c->palette().color(QPalette::Base) == widgets::focusCyan())
            r << c;
    return r;
}

inline QString names(const QList<QWidget *> &ws)
{
    QStringList r;
    for (QWidget *w : ws)
        r << QStringLiteral("%1(%2)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    return r.join(QLatin1Char(' '));
}

// While it lives, every message box that opens is answered as a person
// would: once it is the active window, a key press (Enter by default) goes
// to the control focused in it; with `clickYes`, a question's はい is
// clicked instead. Remembers the texts of the boxes.
class BoxCloser {
public:
    explicit BoxCloser(Qt::Key key = Qt::Key_Return, bool clickYes = false) : m_key(key), m_clickYes(clickYes)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    QStringList texts;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box || box == m_last)
            return;
        m_last = box;
        texts << box->text();
        if (QAbstractButton *yes = m_clickYes ? box->button(QMessageBox::Yes) : nullptr) {
            QTest::mouseClick(yes, Qt::LeftButton);
            return;
        }
        QWidget *k = QApplication::focusWidget();
        QTest::keyClick(k && k->window() == box ? k : box, m_key);
    }
    Qt::Key m_key;
    bool m_clickYes;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// A flow that goes wrong must fail, not wait for ever: once `seconds` have
// passed, every modal window still open is closed, one after the other.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int seconds = 30)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_timer.setInterval(50);
            if (QWidget *m = QApplication::activeModalWidget()) {
                fired = true;
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        m_timer.start(seconds * 1000);
    }
    bool fired = false;

private:
    QTimer m_timer;
};

// Runs `step` once `ready` holds, polled from the event loop (steps inside a
// modal dialog's own loop).
inline void when(const std::function<bool()> &ready, const std::function<void()> &step)
{
    auto *t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t, ready, step] {
        if (!ready())
            return;
        t->stop();
        t->deleteLater();
        step();
    });
    t->start(10);
}

}  // namespace focustest
