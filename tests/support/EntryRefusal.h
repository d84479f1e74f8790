#pragma once
// A date, month or time box of a real screen given an entry that cannot be
// read, with real keys, then left as a user leaves it: by Tab or by a click
// on the screen's save button. The box is refused with one warning, keeps the
// focus and the typed text, selected; then a readable entry is saved.

#include "RealKeys.h"
#include "ui/Ui.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace testsupport {

enum class Leave { Tab, ClickSave };

inline const char *nameOf(Leave way) { return way == Leave::Tab ? "Tab" : "a click on the save button"; }

inline QLineEdit *entryEditOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    return box->findChild<QLineEdit *>();
}

// Puts the focus into `box`, selects what it shows and types `text` over it.
inline void typeOver(QWidget *box, const QString &text)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        typeText(box, text);
}

inline void leave(QWidget *box, QAbstractButton *save, Leave way)
{
    if (way == Leave::Tab)
        QTest::keyClick(box, Qt::Key_Tab);
    else
        clickInWindow(save);
    settleEvents();
}

// Types `bad`, leaves by `way` and checks the refusal; the caller checks that
// nothing was written.
inline void expectRefused(UiScript &ui, QWidget *box, QAbstractButton *save, Leave way, const QString &bad,
                          const QString &warning)
{
    ui.clear();
    typeOver(box, bad);
    const QString typed = entryEditOf(box)->text();
    leave(box, save, way);
    QStringList said;
    for (const UiScript::Message &m : ui.messages)
        said << m.text;
    EXPECT_EQ(said, QStringList{warning});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(entryEditOf(box)->text(), typed);
    EXPECT_EQ(entryEditOf(box)->selectedText(), typed);
    ui.clear();
}

// Types `good` over the refused entry and clicks the save button.
inline void typeAndSave(QWidget *box, QAbstractButton *save, const QString &good)
{
    typeOver(box, good);
    clickInWindow(save);
    settleEvents();
}

}  // namespace testsupport
