// The staff master's birth date and the assignment dates, given an entry that
// cannot be read and left by Tab or by a click on 登録: one warning, the focus
// back in the box, nothing written; then a readable entry saves what was
// typed.

#include "UsersFixture.h"

#include "EntryRefusal.h"
#include "FrmMntShokinU.h"
#include "FrmMntShokuU.h"
#include "PeopleKit.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace users {
namespace {

using testsupport::Leave;

class EntryRefusalTest : public UsersTest {};

TEST_F(EntryRefusalTest, StaffBirthDate)
{
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = 3"));
        TFrmMntShoku f;
        ASSERT_TRUE(testsupport::showActive(&f));
        f.nedtCD->setFocus();
        f.nedtCD->setValue(3);
        f.edtName->setFocus();
        f.edtName->setText(QStringLiteral("看護 花子"));
        testsupport::expectRefused(ui, f.pdeBirth, f.bbtnInsert, way, QStringLiteral("19900532"),
                                   QStringLiteral("日付が正しくありません。"));
        EXPECT_EQ(rows(QStringLiteral("SELECT \"SHOCD\" FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = 3")), QStringList());
        testsupport::typeAndSave(f.pdeBirth, f.bbtnInsert, QStringLiteral("19900515"));
        EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(\"BIRTH\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = 3")),
                  QStringList{QStringLiteral("1990-05-15")});
        f.close();
    }
}

// Both dates of a period, each ticked and typed into: a day that does not
// exist and a date emptied are refused.
TEST_F(EntryRefusalTest, AssignmentDates)
{
    staff(1, QStringLiteral("一"), QStringLiteral("いち"));
    ward(10, QStringLiteral("東"));
    struct Case {
        const char *name;
        bool start;
        const char *bad;
        const char *warning;
        const char *good;
        const char *stored;
    };
    const Case cases[] = {
        {"配属開始日", true, "20260230", "日付が正しくありません。", "2026/4/1", "1|10|2026-04-01|9999-12-31"},
        {"配属終了日", false, "2027/13/01", "日付が正しくありません。", "20270331", "1|10|1899-12-31|2027-03-31"},
        {"配属終了日, emptied", false, "", "日付を入力してください。", "R9.3.30", "1|10|1899-12-31|2027-03-30"},
    };
    const QString periods = QStringLiteral("SELECT \"SHOCD\", \"BYOCD\", TO_CHAR(\"HDTESTR\",'YYYY-MM-DD'),"
                                           " TO_CHAR(\"HDTEEND\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SHOKIN\"");
    for (const Case &c : cases) {
        for (Leave way : {Leave::Tab, Leave::ClickSave}) {
            SCOPED_TRACE(std::string(c.name) + ", left by " + testsupport::nameOf(way));
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\""));
            TFrmMntShokin f;
            ASSERT_TRUE(testsupport::showActive(&f));
            f.cmbBYO->setCurrentIndex(0);
            peoplekit::TCheckedDate *date = c.start ? f.dtpHdteStr : f.dtpHdteEnd;
            testsupport::clickInWindow(date->check);
            ASSERT_TRUE(date->checked());
            testsupport::expectRefused(ui, date->edit, f.bbtnInsert, way, QString::fromUtf8(c.bad),
                                       QString::fromUtf8(c.warning));
            EXPECT_EQ(rows(periods), QStringList());
            testsupport::typeAndSave(date->edit, f.bbtnInsert, QString::fromUtf8(c.good));
            EXPECT_EQ(rows(periods), QStringList{QString::fromUtf8(c.stored)});
            f.close();
        }
    }
}

}  // namespace
}  // namespace users
