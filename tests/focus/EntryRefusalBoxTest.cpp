// An entry a date box cannot read, met with the real message box: a click on
// the save button brings up one box, closed with a key; then the keyboard is
// in the date box with the typed text selected, so that the next keys replace
// it, and nothing was saved.

#include "FocusKit.h"

#include "FrmMntKanjaU.h"
#include "FrmMntShokinU.h"
#include "PeopleKit.h"
#include "Seed.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace focustest;

namespace {

class EntryRefusalBoxTest : public testsupport::CoreDbTest {};

QLineEdit *editOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    return box->findChild<QLineEdit *>();
}

// Types `bad` over `box`, clicks `save`, and checks what follows the box.
void refusedThenSaved(QWidget *box, QPushButton *save, const QString &bad, const QString &good)
{
    BoxCloser boxes(Qt::Key_Return, true);
    ModalWatchdog watchdog(20);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    testsupport::typeText(box, bad);
    testsupport::clickInWindow(save);
    settle();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("日付が正しくありません。")});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(editOf(box)->text(), bad);
    EXPECT_EQ(editOf(box)->selectedText(), bad);
    // The next keys replace the entry; the save goes through.
    boxes.texts.clear();
    testsupport::typeText(QApplication::focusWidget(), good);
    testsupport::clickInWindow(save);
    settle();
    EXPECT_FALSE(watchdog.fired);
}

TEST_F(EntryRefusalBoxTest, TheRealBoxHandsTheKeyboardBackToTheDate)
{
    testsupport::insertWard(conn(), 10, QStringLiteral("東"));
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHONM\", \"SHOKNM\", \"SEX\", \"DELKBN\")"
                        " VALUES (1, 1, 1, '看護 花子', 'かんご はなこ', 1, 0)"));
    {
        SCOPED_TRACE("patient master's birth date");
        auto f = std::make_unique<TFrmMntKanja>(nullptr);
        ASSERT_TRUE(showActive(f.get()));
        f->nedtID->setFocus();
        f->nedtID->setValue(3);
        f->edtName->setFocus();
        f->edtName->setText(QStringLiteral("山田　次郎"));
        refusedThenSaved(f->pdeBirth, f->bbtnInsert, QStringLiteral("20231345"), QStringLiteral("19900515"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"BIRTH\",'YYYY-MM-DD') FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 3")),
                  QStringLiteral("1990-05-15"));
        f->close();
        settle();
    }
    {
        SCOPED_TRACE("assignment's end");
        auto f = std::make_unique<TFrmMntShokin>();
        ASSERT_TRUE(showActive(f.get()));
        f->cmbBYO->setCurrentIndex(0);
        f->dtpHdteEnd->setChecked(true);
        refusedThenSaved(f->dtpHdteEnd->edit, f->bbtnInsert, QStringLiteral("2027/02/30"), QStringLiteral("2027/02/28"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"HDTEEND\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SHOKIN\"")),
                  QStringLiteral("2027-02-28"));
        f->close();
        settle();
    }
}

}  // namespace
