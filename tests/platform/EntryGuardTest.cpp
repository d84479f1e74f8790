// A date, month, time or date-and-time box whose entry cannot be read holds
// its window: on a shown window, with real keys and clicks, every way of
// leaving the box or acting on the window is refused with one warning, the
// box keeps the focus and the text as typed, selected, and nothing acts.
// Closing still closes, and a readable entry is what the window acts on.

#include "RealKeys.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"
#include "widgets/EntryGuard.h"
#include "widgets/plDateEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using testsupport::clickInWindow;
using testsupport::showActive;
using testsupport::typeText;

namespace {

// What each kind of box is: how it is made with its first value, what a
// screen reads from it, an entry that cannot be read with its warning, and
// one that can with what it reads as.
struct Kind {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    std::function<QString(QWidget *)> value;
    const char *bad;  // empty: the text is deleted
    const char *warning;
    const char *good;
    const char *goodValue;
    bool enterByClick = false;  // the cursor placed at the end of the shown text
};

QLineEdit *editOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    return box->findChild<QLineEdit *>();
}

QString dateOf(QWidget *w) { return qobject_cast<TplDateEdit *>(w)->date().toString(Qt::ISODate); }
QString pickedOf(QWidget *w)
{
    return qobject_cast<QDateTimeEdit *>(w)->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// An era date box showing `d`.
std::function<QWidget *(QWidget *)> eraDate(const QDate &d, bool allowEmpty = true)
{
    return [d, allowEmpty](QWidget *p) {
        auto *e = new TplDateEdit(p);
        e->setAllowEmpty(allowEmpty);
        e->setDate(d);
        return e;
    };
}

// A date picker showing 2026-12-15 in `format`.
std::function<QWidget *(QWidget *)> picker(const QString &format)
{
    return [format](QWidget *p) {
        auto *d = new TDatePicker(QDate(2026, 12, 15), p);
        d->setDisplayFormat(format);
        return d;
    };
}

const Kind kKinds[] = {
    {"era date", eraDate(QDate(2026, 12, 15)), dateOf, "20261232", "日付が正しくありません。", "20261231",
     "2026-12-31"},
    {"era date typed into its shown text", eraDate(QDate(1985, 5, 15)), dateOf, "19900515",
     "日付が正しくありません。", "19900515", "1990-05-15", true},
    {"era date that must hold one, emptied", eraDate(QDate(2026, 12, 15), false), dateOf, "",
     "日付を入力してください。", "R8.12.1", "2026-12-01"},
    {"seven digits", eraDate(QDate(2026, 12, 15)), dateOf, "2026125", "日付が正しくありません。", "2026/12/5",
     "2026-12-05"},
    {"year and month",
     [](QWidget *p) {
         auto *m = new TplYearMonthEdit(p);
         m->setDate(QDate(2026, 12, 1));
         return m;
     },
     [](QWidget *w) { return qobject_cast<TplYearMonthEdit *>(w)->date().toString(Qt::ISODate); }, "202613",
     "年月が正しくありません。", "202701", "2027-01-01"},
    {"date picker", picker(QStringLiteral("yyyy/MM/dd")), pickedOf, "20261232", "日付が正しくありません。",
     "2027/1/5", "2027-01-05 00:00"},
    {"date picker emptied", picker(QStringLiteral("yyyy年M月d日")), pickedOf, "", "日付を入力してください。",
     "2026/12/16", "2026-12-16 00:00"},
    {"date and time picker",
     [](QWidget *p) {
         auto *d = new TDateTimePicker(p);
         d->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
         d->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
         return d;
     },
     pickedOf, "2026/12/15 25:00", "日時が正しくありません。", "2026/12/16 9:30", "2026-12-16 09:30"},
    {"time",
     [](QWidget *p) {
         auto *t = new TTimeEdit(p);
         t->setTime(QTime(1, 10));
         return t;
     },
     [](QWidget *w) { return qobject_cast<TTimeEdit *>(w)->time().toString(QStringLiteral("HH:mm")); }, "2570",
     "時刻が正しくありません。", "2359", "23:59"},
};

// A window as the screens are: the box, another field, a save button that
// is the default, a speed button that takes no focus, F5 and a shortcut
// that act on the window, and the close button.
class Screen : public QDialog {
public:
    explicit Screen(const Kind &k) : m_kind(k)
    {
        setWindowTitle(QStringLiteral("入力"));
        auto *l = new QVBoxLayout(this);
        box = k.make(this);
        other = new QLineEdit(this);
        auto *buttons = new QHBoxLayout;
        save = new QPushButton(QStringLiteral("登録"), this);
        save->setDefault(true);
        speed = new QToolButton(this);
        speed->setText(QStringLiteral("翌日"));
        speed->setFocusPolicy(Qt::NoFocus);
        close = new QPushButton(QStringLiteral("閉じる"), this);
        close->setObjectName(QStringLiteral("bbtnClose"));
        close->setAutoDefault(false);
        l->addWidget(box);
        l->addWidget(other);
        buttons->addWidget(save);
        buttons->addWidget(speed);
        buttons->addWidget(close);
        l->addLayout(buttons);
        connect(save, &QPushButton::clicked, this, [this] { acted << QStringLiteral("登録 ") + value(); });
        connect(speed, &QToolButton::clicked, this, [this] { acted << QStringLiteral("翌日 ") + value(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
        connect(shortcut, &QShortcut::activated, this, [this] { acted << QStringLiteral("Ctrl+S ") + value(); });
        other->installEventFilter(this);
    }
    QString value() const { return m_kind.value(box); }
    QString text() const { return editOf(box)->text(); }

    QWidget *box;
    QLineEdit *other;
    QPushButton *save;
    QToolButton *speed;
    QPushButton *close;
    QStringList acted;
    int otherEntered = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_F5) {
            acted << QStringLiteral("F5 ") + value();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == other && e->type() == QEvent::FocusIn)
            ++otherEntered;
        return false;
    }

private:
    const Kind &m_kind;
};

// Puts the typing point into the box and types `text` (none: deletes what
// it shows).
void enter(Screen &s, const Kind &k, const char *text)
{
    if (k.enterByClick) {
        QLineEdit *e = editOf(s.box);
        clickInWindow(e, QPoint(e->width() - 4, e->height() / 2));
        e->end(false);
    } else {
        s.box->setFocus(Qt::TabFocusReason);
        editOf(s.box)->selectAll();
    }
    if (*text)
        typeText(QApplication::focusWidget(), QString::fromUtf8(text));
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
}

struct Way {
    const char *name;
    std::function<void(Screen &)> act;
    const char *acted;  // what the window does with a readable entry, or null
    bool leaves;        // the focus goes on with a readable entry
};

const Way kWays[] = {
    {"Tab", [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }, nullptr, true},
    {"Shift+Tab",
     [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier); }, nullptr,
     true},
    {"Enter", [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, "登録", false},
    {"a click into the other field", [](Screen &s) { clickInWindow(s.other); }, nullptr, true},
    {"a click on the save button", [](Screen &s) { clickInWindow(s.save); }, "登録", true},
    {"a click sent to the save button itself", [](Screen &s) { QTest::mouseClick(s.save, Qt::LeftButton); }, "登録",
     true},
    {"a double click on the save button",
     [](Screen &s) {
         QWidget *top = s.save->window();
         QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            s.save->mapTo(top, s.save->rect().center()));
     },
     "登録", true},
    {"a click on a button that takes no focus", [](Screen &s) { clickInWindow(s.speed); }, "翌日", false},
    {"F5", [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); }, "F5", false},
    {"a shortcut", [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); },
     "Ctrl+S", false},
};

QStringList texts(const UiScript &ui)
{
    QStringList r;
    for (const UiScript::Message &m : ui.messages)
        r << m.text;
    return r;
}

TEST(EntryGuard, AnEntryThatCannotBeReadHoldsItsWindow)
{
    for (const Kind &k : kKinds) {
        for (const Way &w : kWays) {
            SCOPED_TRACE(std::string(k.name) + ", left by " + w.name);
            UiScript ui;
            Screen s(k);
            ASSERT_TRUE(showActive(&s));
            const QString before = s.value();
            enter(s, k, k.bad);
            const QString typed = s.text();
            w.act(s);
            testsupport::settleEvents();
            EXPECT_EQ(texts(ui), QStringList{QString::fromUtf8(k.warning)});
            EXPECT_EQ(ui.messages.value(0).caption, QStringLiteral("入力"));
            EXPECT_EQ(QApplication::focusWidget(), s.box);
            EXPECT_EQ(s.text(), typed);
            EXPECT_EQ(editOf(s.box)->selectedText(), typed);
            EXPECT_EQ(s.value(), before);
            EXPECT_TRUE(s.acted.isEmpty()) << s.acted.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(s.otherEntered, 0);
            EXPECT_TRUE(s.isVisible());

            // The selected entry is typed over; then the same way goes through
            // with what the box shows.
            ui.messages.clear();
            s.box->setFocus(Qt::TabFocusReason);
            editOf(s.box)->selectAll();
            typeText(s.box, QString::fromUtf8(k.good));
            w.act(s);
            testsupport::settleEvents();
            EXPECT_TRUE(ui.messages.isEmpty()) << texts(ui).join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(s.value(), QString::fromUtf8(k.goodValue));
            // A double click presses a button twice, with the same entry.
            s.acted.removeDuplicates();
            if (w.acted) {
                EXPECT_EQ(s.acted, QStringList{QString::fromUtf8(w.acted) + QLatin1Char(' ') + QString::fromUtf8(k.goodValue)});
            } else {
                EXPECT_TRUE(s.acted.isEmpty());
            }
            if (w.leaves) {
                EXPECT_NE(QApplication::focusWidget(), s.box);
            }
        }
    }
}

TEST(EntryGuard, ClosingTheWindowIsNeverRefused)
{
    const std::pair<const char *, std::function<void(Screen &)>> closers[] = {
        {"the close button", [](Screen &s) { clickInWindow(s.close); }},
        {"the close button, sent to it", [](Screen &s) { QTest::mouseClick(s.close, Qt::LeftButton); }},
        {"Esc", [](Screen &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    for (const Kind &k : kKinds) {
        for (const auto &[name, closeIt] : closers) {
            SCOPED_TRACE(std::string(k.name) + ", closed by " + name);
            UiScript ui;
            Screen s(k);
            ASSERT_TRUE(showActive(&s));
            enter(s, k, k.bad);
            closeIt(s);
            testsupport::settleEvents();
            EXPECT_FALSE(s.isVisible());
            EXPECT_EQ(s.result(), QDialog::Rejected);
            EXPECT_TRUE(ui.messages.isEmpty()) << texts(ui).join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(s.acted.isEmpty());
        }
    }
}

// Another window taking the keyboard leaves the entry as typed and says
// nothing; back in the window, leaving the box is refused as before.
TEST(EntryGuard, AnotherWindowLeavesTheEntryAsTyped)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        UiScript ui;
        Screen s(k);
        ASSERT_TRUE(showActive(&s));
        const QString before = s.value();
        enter(s, k, k.bad);
        const QString typed = s.text();
        {
            QWidget elsewhere;
            elsewhere.resize(200, 100);
            ASSERT_TRUE(showActive(&elsewhere));
            EXPECT_EQ(s.text(), typed);
        }
        ASSERT_TRUE(showActive(&s));
        EXPECT_EQ(QApplication::focusWidget(), s.box);
        EXPECT_EQ(s.text(), typed);
        EXPECT_EQ(s.value(), before);
        EXPECT_TRUE(ui.messages.isEmpty());
        clickInWindow(s.save);
        EXPECT_EQ(texts(ui), QStringList{QString::fromUtf8(k.warning)});
        EXPECT_TRUE(s.acted.isEmpty());
    }
}

// A handler that reads boxes on its own (a save reached another way) is told
// the same, with the focus put into the box.
TEST(EntryGuard, AHandlerReadingTheBoxesIsRefusedToo)
{
    UiScript ui;
    Screen s(kKinds[0]);
    ASSERT_TRUE(showActive(&s));
    auto *second = new TplDateEdit(&s);
    second->setDate(QDate(2026, 1, 1));
    s.layout()->addWidget(second);
    testsupport::settleEvents();
    second->setFocus(Qt::TabFocusReason);
    typeText(second, QStringLiteral("2026/1/32"));
    // The focus on the close button, as when closing asked and was answered no.
    s.close->setFocus();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(widgets::entriesRead({s.box, second}));
    EXPECT_EQ(texts(ui), QStringList{QStringLiteral("日付が正しくありません。")});
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(second->date(), QDate(2026, 1, 1));
    second->selectAll();
    typeText(second, QStringLiteral("2026/1/31"));
    EXPECT_TRUE(widgets::entriesRead({s.box, second}));
    EXPECT_EQ(second->date(), QDate(2026, 1, 31));
}

}  // namespace
