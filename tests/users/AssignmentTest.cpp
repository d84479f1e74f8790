// Staff ward assignments: the overlap rule as a table, the screen's register,
// correct and delete, the code edit that restores an unknown code, and dates
// typed with the keyboard.

#include "UsersFixture.h"

#include "AssignStore.h"
#include "FrmMntShokinU.h"
#include "PeopleKit.h"
#include "RealKeys.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QTableView>
#include <QToolButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>

namespace users {
namespace {

class AssignmentTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        staff(1, QStringLiteral("一"), QStringLiteral("いち"));
        staff(2, QStringLiteral("二"), QStringLiteral("に"));
        ward(10, QStringLiteral("東"));
        ward(20, QStringLiteral("西"));
        ward(30, QStringLiteral("隠"), 1);
    }
};

TEST_F(AssignmentTest, OverlapTable)
{
    assignment(1, 10, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"));
    assignment(1, 20, QStringLiteral("2024-07-01"), QStringLiteral("9999-12-31"));
    assignment(2, 10, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"));
    const assignstore::TPeriodKey self10{10, QStringLiteral("2024-04-01")};
    const assignstore::TPeriodKey self20{20, QStringLiteral("2024-07-01")};
    struct Case {
        const char *name;
        int shocd, byocd;
        const char *start, *end;
        const assignstore::TPeriodKey *self;
        bool overlaps;
    };
    const Case cases[] = {
        {"starts the day after the end", 1, 10, "2024-07-01", "2024-12-31", nullptr, false},
        {"starts on the last day", 1, 10, "2024-06-30", "2024-12-31", nullptr, true},
        {"ends the day before the start", 1, 10, "2024-01-01", "2024-03-31", nullptr, false},
        {"encloses it", 1, 10, "2024-01-01", "2024-12-31", nullptr, true},
        {"inside it", 1, 10, "2024-05-01", "2024-05-02", nullptr, true},
        {"another ward", 1, 20, "2024-04-01", "2024-06-30", nullptr, false},
        {"unticked pair", 1, 10, "1899-12-31", "9999-12-31", nullptr, true},
        {"against an unticked pair", 2, 10, "2030-01-01", "2030-01-31", nullptr, true},
        {"unchanged correction", 1, 10, "2024-04-01", "2024-06-30", &self10, false},
        {"moved onto the other ward's start", 1, 20, "2024-04-01", "2024-06-30", &self10, false},
        // The period of ward 20 starts 2024-07-01; ward 10's period moved
        // into ward 20 with that start must still collide with it.
        {"ward move onto a period with the selected start", 1, 20, "2024-07-01", "2024-08-01", &self10, true},
        {"ward 20 corrected in place", 1, 20, "2024-07-01", "2025-01-01", &self20, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(assignstore::Overlaps(conn(), c.shocd, c.byocd, QString::fromLatin1(c.start),
                                        QString::fromLatin1(c.end), c.self),
                  c.overlaps)
            << c.name;
}

TEST_F(AssignmentTest, WardMoveOntoASameStartPeriodIsRefused)
{
    // The fault this guards: leaving out every row with the selected start,
    // in any ward, would skip the ward-20 row below.
    assignment(1, 10, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    assignment(1, 20, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    const assignstore::TPeriodKey self10{10, QStringLiteral("2024-04-01")};
    EXPECT_TRUE(assignstore::Overlaps(conn(), 1, 20, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"), &self10));
}

TEST_F(AssignmentTest, ScreenRegistersCorrectsAndDeletesPeriods)
{
    TFrmMntShokin f;
    f.show();
    settle();
    ASSERT_EQ(f.staff().recordCount(), 2);
    EXPECT_EQ(f.nedtSHOCD->value(), 1);
    EXPECT_EQ(f.cmbBYO->count(), 2);  // hidden ward not offered
    EXPECT_FALSE(f.bbtnUpdate->isEnabled());

    // Register with both pickers unticked: since ever, open.
    f.cmbBYO->setCurrentIndex(0);
    f.dtpHdteStr->setChecked(false);
    f.dtpHdteEnd->setChecked(false);
    f.bbtnInsertClick();
    EXPECT_EQ(ui.last()->kind, Ui::Kind::PlainConfirmation);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"SHOCD\", \"BYOCD\", TO_CHAR(\"HDTESTR\",'YYYY-MM-DD'),"
                                  " TO_CHAR(\"HDTEEND\",'YYYY-MM-DD'), \"UPDUSERID\" FROM \"RIV2\".\"M_SHOKIN\"")),
              QStringList{QStringLiteral("1|10|1899-12-31|9999-12-31|NULL")});
    ASSERT_EQ(f.periods().recordCount(), 1);
    EXPECT_EQ(f.dbgHai->model()->index(0, 1).data().toString(), QString());
    EXPECT_FALSE(f.dtpHdteStr->checked());

    // A second period in the same ward overlaps the open one.
    ui.clear();
    f.dtpHdteStr->setChecked(true);
    f.dtpHdteStr->setDate(QDate(2024, 4, 1));
    f.bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("既に期間が重複する配属が登録されています。")});

    // End before start.
    ui.clear();
    f.dtpHdteEnd->setChecked(true);
    f.dtpHdteEnd->setDate(QDate(2024, 3, 31));
    f.bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("配属開始が配属終了より大きくなっています。")});

    // Correct the open period to 2024-04-01 .. 2024-06-30.
    ui.clear();
    f.dtpHdteEnd->setDate(QDate(2024, 6, 30));
    f.bbtnUpdateClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"BYOCD\", TO_CHAR(\"HDTESTR\",'YYYY-MM-DD'), TO_CHAR(\"HDTEEND\",'YYYY-MM-DD'),"
                                  " \"UPDUSERID\" FROM \"RIV2\".\"M_SHOKIN\"")),
              QStringList{QStringLiteral("10|2024-04-01|2024-06-30|admin")});
    EXPECT_EQ(f.dbgHai->model()->index(0, 1).data().toString(), QStringLiteral("2024/04/01"));
    EXPECT_TRUE(f.dtpHdteStr->checked());

    // Delete after the confirmation.
    f.bbtnDeleteClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKIN\"")), 0);
    EXPECT_TRUE(f.periods().isEmpty());

    // An unknown staff code is put back.
    ui.clear();
    f.nedtSHOCD->setValue(2);
    f.nedtSHOCDEnter();
    f.nedtSHOCD->setValue(77);
    f.nedtSHOCDExit();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("存在しない職員番号です。職員番号を戻します。")});
    EXPECT_EQ(f.nedtSHOCD->value(), 2);
    EXPECT_EQ(f.lblSHONM->text(), QStringLiteral("二"));
}

// The end of a period typed whole, as a person does: the tick box clicked,
// the date reached with Tab, selected and typed over, Enter. Every form a
// date field reads is taken; a text that is no date is refused with a word
// and stays for the user to mend, the date the last one taken; the period
// is registered with the last date taken.
TEST_F(AssignmentTest, EndDateTypedWholeInEveryForm)
{
    TFrmMntShokin f;
    ASSERT_TRUE(testsupport::showActive(&f));
    f.cmbBYO->setCurrentIndex(0);
    f.dtpHdteStr->setChecked(true);
    f.dtpHdteStr->setDate(QDate(2024, 4, 1));
    QTest::mouseClick(f.dtpHdteEnd->check, Qt::LeftButton);
    ASSERT_TRUE(f.dtpHdteEnd->checked());
    ASSERT_TRUE(f.dtpHdteEnd->edit->isEnabled());

    struct Case {
        const char *typed;
        QDate want;
        const char *shown;  // null: refused, shown as typed
    };
    const Case cases[] = {
        {"2027/03/31", QDate(2027, 3, 31), "2027年3月31日"},
        {"20270401", QDate(2027, 4, 1), "2027年4月1日"},
        {"R9.4.2", QDate(2027, 4, 2), "2027年4月2日"},
        {"令和9年4月3日", QDate(2027, 4, 3), "2027年4月3日"},
        {"２０２７／０４／０４", QDate(2027, 4, 4), "2027年4月4日"},
        {"2027-4-5", QDate(2027, 4, 5), "2027年4月5日"},
        {"2027/02/30", QDate(2027, 4, 5), nullptr},  // no such day
        {"あした", QDate(2027, 4, 5), nullptr},
        {"2027年4月6日", QDate(2027, 4, 6), "2027年4月6日"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        if (QApplication::focusWidget() != f.dtpHdteEnd->edit) {
            f.dtpHdteEnd->check->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QWidget *field = QApplication::focusWidget();
        ASSERT_EQ(field, f.dtpHdteEnd->edit);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        testsupport::typeText(field, QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(f.dtpHdteEnd->value(), c.want);
        const QString shown = f.dtpHdteEnd->edit->findChild<QLineEdit *>()->text();
        if (c.shown) {
            EXPECT_NE(QApplication::focusWidget(), field);  // Enter moved on
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(shown, QString::fromUtf8(c.typed));
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("日付が正しくありません。"));
        }
    }

    ui.clear();
    QTest::mouseClick(f.bbtnInsert, Qt::LeftButton);
    EXPECT_EQ(ui.last()->kind, Ui::Kind::PlainConfirmation);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"BYOCD\", TO_CHAR(\"HDTESTR\",'YYYY-MM-DD'), TO_CHAR(\"HDTEEND\",'YYYY-MM-DD')"
                                  " FROM \"RIV2\".\"M_SHOKIN\"")),
              QStringList{QStringLiteral("10|2024-04-01|2027-04-06")});
}

// The calendar of a date field, opened with a click on its arrow, is a
// Japanese one: the month named in Japanese, the week from Sunday to
// Saturday, Sundays red and Saturdays blue.
TEST_F(AssignmentTest, CalendarOfADateIsJapanese)
{
    TFrmMntShokin f;
    ASSERT_TRUE(testsupport::showActive(&f));
    QTest::mouseClick(f.dtpHdteEnd->check, Qt::LeftButton);
    QDateEdit *date = f.dtpHdteEnd->edit;
    date->setDate(QDate(2026, 12, 15));
    QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, QPoint(date->width() - 6, date->height() / 2));
    QCalendarWidget *calendar = date->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 15));
    EXPECT_EQ(calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text(), QStringLiteral("12月"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
    QStringList header;
    for (int c = 0; c < 7; ++c)
        header << days->data(days->index(0, c)).toString();
    EXPECT_EQ(header.join(QLatin1Char(' ')), QStringLiteral("日 月 火 水 木 金 土"));
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::blue));
    // A day picked in it is the date.
    calendar->setSelectedDate(QDate(2026, 12, 20));
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(f.dtpHdteEnd->value(), QDate(2026, 12, 20));
}

}  // namespace
}  // namespace users
