// The date pickers take a date typed whole, through real keys on a shown
// screen: how the entry starts, ends and is read, with dates and times, and
// what a text that is no date in range leaves.

#include "StartupTestUtil.h"

#include "FrmOBaseU.h"
#include "RealKeys.h"
#include "widgets/DatePicker.h"
#include "widgets/plDateEdit.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::typeText;

namespace {

struct PickerScreen : TFrmOBase {
    TDatePicker *date;
    TDateTimePicker *moment;
    QLineEdit *after;
    PickerScreen()
    {
        auto *l = new QVBoxLayout(pnlClient);
        date = new TDatePicker(QDate(2026, 12, 15), pnlClient);
        date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        date->setMinimumDate(QDate(1900, 1, 1));
        moment = new TDateTimePicker(pnlClient);
        moment->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
        moment->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        after = new QLineEdit(pnlClient);
        for (QWidget *w : std::initializer_list<QWidget *>{date, moment, after})
            l->addWidget(w);
    }
};

QString textOf(QDateTimeEdit *e) { return e->findChild<QLineEdit *>()->text(); }

}  // namespace

TEST(DatePicker, TypedDatesAndTimesAreRead)
{
    struct Case {
        const char *text;
        QDateTime dateTime;  // null: refused
    };
    const Case cases[] = {
        {"2027/03/31 9:30", QDateTime(QDate(2027, 3, 31), QTime(9, 30))},
        {"R9.3.31　09:05", QDateTime(QDate(2027, 3, 31), QTime(9, 5))},
        {"２０２７／０３／３１　２３：５９", QDateTime(QDate(2027, 3, 31), QTime(23, 59))},
        {"20270331", QDateTime(QDate(2027, 3, 31), QTime(7, 0))},  // the time given
        {"2027/03/31 24:00", QDateTime()},
        {"2027/03/319:30", QDateTime()},
        {"2027/02/30 9:30", QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jpera::parseDateTime(QString::fromUtf8(c.text), QTime(7, 0)), c.dateTime) << c.text;
}

TEST(DatePicker, EntryIsReadWhenItEnds)
{
    PickerScreen f;
    ASSERT_TRUE(testsupport::showActive(&f));
    QSignalSpy refused(f.date, &TDatePicker::entryRefused);

    // Entered with the window, the field selects its first section; a whole
    // date typed over it is read as typed.
    ASSERT_EQ(QApplication::focusWidget(), f.date);
    EXPECT_EQ(f.date->findChild<QLineEdit *>()->selectedText(), QStringLiteral("2026"));
    typeText(f.date, QStringLiteral("2027/1/2"));
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(f.date->date(), QDate(2027, 1, 2));
    // A section typed over on its own is read in its place.
    f.date->setFocus(Qt::TabFocusReason);
    f.date->setSelectedSection(QDateTimeEdit::MonthSection);
    typeText(f.date, QStringLiteral("2"));
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(f.date->date(), QDate(2027, 2, 2));

    // Reached with Tab the whole date is selected: typing replaces it, and
    // Enter moves on with the date taken.
    f.after->setFocus(Qt::TabFocusReason);
    f.date->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.date->findChild<QLineEdit *>()->selectedText(), QStringLiteral("2027/02/02"));
    typeText(f.date, QStringLiteral("2027/3/31"));
    EXPECT_EQ(textOf(f.date), QStringLiteral("2027/3/31"));  // as typed while it lasts
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.moment);
    EXPECT_EQ(f.date->date(), QDate(2027, 3, 31));
    EXPECT_EQ(textOf(f.date), QStringLiteral("2027/03/31"));

    // Tab after a typed date leaves the field, not for the date's next section.
    f.date->setFocus(Qt::TabFocusReason);
    typeText(f.date, QStringLiteral("R9.4.1"));
    QTest::keyClick(f.date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.moment);
    EXPECT_EQ(f.date->date(), QDate(2027, 4, 1));

    // Keys that delete start an entry too: the day typed anew.
    f.date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.date, Qt::Key_End);
    QTest::keyClick(f.date, Qt::Key_Backspace);
    QTest::keyClick(f.date, Qt::Key_Backspace);
    typeText(f.date, QStringLiteral("15"));
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(f.date->date(), QDate(2027, 4, 15));

    // A pasted date.
    QApplication::clipboard()->setText(QStringLiteral("令和9年5月1日"));
    f.date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.date, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(f.date->date(), QDate(2027, 5, 1));
    EXPECT_EQ(refused.count(), 0);

    // No such day, a day before the range, a time where none is shown: the
    // entry is refused with a word and stays as typed, the date the last,
    // and a click elsewhere does not leave the field.
    for (const char *bad : {"2027/02/29", "1899/12/31", "2027/05/02 9:30", "あした"}) {
        SCOPED_TRACE(bad);
        UiScript ui;
        f.date->setFocus(Qt::TabFocusReason);
        f.date->selectAll();
        typeText(f.date, QString::fromUtf8(bad));
        QTest::mouseClick(f.after, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), f.date);
        EXPECT_EQ(f.date->date(), QDate(2027, 5, 1));
        EXPECT_EQ(textOf(f.date), QString::fromUtf8(bad));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("日付が正しくありません。"));
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_EQ(refused.takeLast().value(0).toString(), QString::fromUtf8(bad));
        // A date set by the program replaces the entry.
        f.date->setDate(QDate(2027, 5, 1));
        EXPECT_EQ(textOf(f.date), QStringLiteral("2027/05/01"));
    }

    // The arrows step the date as before once an entry is read.
    f.date->setFocus(Qt::TabFocusReason);
    typeText(f.date, QStringLiteral("2027/06/10"));
    QTest::keyClick(f.date, Qt::Key_Up);
    EXPECT_NE(f.date->date(), QDate(2027, 5, 1));
    EXPECT_GT(f.date->date(), QDate(2027, 6, 10));
}

TEST(DatePicker, DateAndTimeTypedTogetherOrTheDateAlone)
{
    PickerScreen f;
    ASSERT_TRUE(testsupport::showActive(&f));
    f.moment->setFocus(Qt::TabFocusReason);
    typeText(f.moment, QStringLiteral("2027/03/31 9:30"));
    QTest::keyClick(f.moment, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.after);
    EXPECT_EQ(f.moment->dateTime(), QDateTime(QDate(2027, 3, 31), QTime(9, 30)));
    EXPECT_EQ(textOf(f.moment), QStringLiteral("2027/03/31 09:30"));

    f.moment->setFocus(Qt::TabFocusReason);
    typeText(f.moment, QStringLiteral("R9.4.1"));
    QTest::keyClick(f.moment, Qt::Key_Return);
    EXPECT_EQ(f.moment->dateTime(), QDateTime(QDate(2027, 4, 1), QTime(9, 30)));
}
