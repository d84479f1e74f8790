// The date and time boxes of the stay screens and of the patient master,
// given an entry that cannot be read and left by Tab or by a click on the
// save button: one warning, the focus back in the box, nothing written; then
// a readable entry saves what was typed.

#include "EntryRefusal.h"
#include "FrmInpNyuU.h"
#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "FrmMntKanjaU.h"
#include "StayFixture.h"
#include "StayFormKit.h"
#include "TimeEditU.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace staytest;
using testsupport::Leave;

namespace {

// Shares the stay database fixture; birthOf reads the stored birth date back.
class EntryRefusalTest : public StayDbTest {
protected:
    // Returns an empty string while patient id has no row, as the refusal case expects.
    QString birthOf(int id)
    {
        return scalar(QStringLiteral("SELECT TO_CHAR(\"BIRTH\",'YYYY-MM-DD') FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = %1").arg(id));
    }
};

// One screen and one box of it: the entry refused with its warning, then the entry that saves,
// with a reader of the stored value and the text it should give.
struct StayCase {
    const char *name;
    // The screen ready to save, shown; its date and time box.
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<QWidget *(QDialog *)> box;
    const char *bad;
    const char *warning;
    const char *good;
    // What the database holds of the saved entry, and what it should.
    std::function<QString()> stored;
    const char *expected;
};

// Takes the first TStayDateTime child of the form; both boxes under test belong to it.
TStayDateTime *stayTime(QDialog *d) { return d->findChild<TStayDateTime *>(); }

}  // namespace

TEST_F(EntryRefusalTest, StayDatesAndTimes)
{
    // The good entries change only the date or the time part, so the other part keeps this value;
    // for example, date "20261220" keeps 01:10 and gives "2026-12-20 01:10:00".
    const QDateTime prefilled = at(2026, 12, 16, 1, 10);
    // Adds stay 1 (admitted on 12-10) each time it runs, because every try first deletes all stay
    // rows.
    auto discharge = [this, prefilled]() -> std::unique_ptr<QDialog> {
        addStay(1, 1, at(2026, 12, 10, 9, 0));
        auto f = std::make_unique<TFrmInpTai>();
        f->FintNTKNO = 1;
        f->show();
        QApplication::processEvents();
        f->pdeTDTM->setValue(prefilled);
        return f;
    };
    // nedtIDExit is called after the ID is set, so the form takes patient 1.
    auto admission = [prefilled]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TFrmInpNyu>();
        f->show();
        QApplication::processEvents();
        f->nedtID->setValue(1);
        f->nedtIDExit();
        f->pdeNDTM->setValue(prefilled);
        return f;
    };
    // Ward 2, room 201 are chosen, so only the date decides whether the transfer saves.
    auto transfer = [this, prefilled]() -> std::unique_ptr<QDialog> {
        addStay(1, 1, at(2026, 12, 10, 9, 0));
        auto f = std::make_unique<TFrmInpTen>();
        f->FintMNTKNO = 1;
        f->show();
        QApplication::processEvents();
        f->pdeTDTM->setValue(prefilled);
        stayform::selectCode(f->cmbBYO, 2);
        stayform::selectCode(f->cmbROOM, 201);
        return f;
    };
    auto dateBox = [](QDialog *d) -> QWidget * { return stayTime(d)->edtDate; };
    auto timeBox = [](QDialog *d) -> QWidget * { return stayTime(d)->edtTime; };
    auto dischargedAt = [this] { return curTime(1, QStringLiteral("TAIDTM")); };
    // The transfer creates the only current stay row other than stay 1; its admission time is the
    // transfer time.
    auto transferredAt = [this] {
        return scalar(QStringLiteral("SELECT TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_NTDATA\""
                                     " WHERE \"NTKNO\" <> 1 AND \"NKBN\" = 1"));
    };
    auto admittedAt = [this] {
        return scalar(QStringLiteral("SELECT TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_NTDATA\""
                                       " WHERE \"ID\" = 1 AND \"NKBN\" = 1"));
    };
    const StayCase cases[] = {
        {"退院入力's date", discharge, dateBox, "20261232", "日付が正しくありません。", "20261220", dischargedAt,
         "2026-12-20 01:10:00"},
        {"退院入力's time", discharge, timeBox, "2570", "時刻が正しくありません。", "0930", dischargedAt,
         "2026-12-16 09:30:00"},
        {"入院入力's date", admission, dateBox, "2026125", "日付が正しくありません。", "2026/12/5", admittedAt,
         "2026-12-05 01:10:00"},
        {"入院入力's time", admission, timeBox, "12:5", "時刻が正しくありません。", "12:50", admittedAt,
         "2026-12-16 12:50:00"},
        {"転入入力's date", transfer, dateBox, "20231345", "日付が正しくありません。", "R8.12.18", transferredAt,
         "2026-12-18 01:10:00"},
    };
    for (const StayCase &c : cases) {
        // Each case is tried once with Tab and once with a click on save.
        for (Leave way : {Leave::Tab, Leave::ClickSave}) {
            SCOPED_TRACE(std::string(c.name) + ", left by " + testsupport::nameOf(way));
            // Each try on a database of its own rows.
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\""));
            std::unique_ptr<QDialog> f = c.open();
            ASSERT_TRUE(testsupport::showActive(f.get()));
            // All three forms name their save button bbtnUpdate.
            auto *save = f->findChild<QPushButton *>(QStringLiteral("bbtnUpdate"));
            ASSERT_TRUE(save);
            const QString before = snapshot();
            // Types the bad entry, leaves the box in the given way, and checks for one warning
            // with the focus back in the box.
            testsupport::expectRefused(*ui, c.box(f.get()), save, way, QString::fromUtf8(c.bad),
                                       QString::fromUtf8(c.warning));
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(f->isVisible());
            // A readable entry followed by save must be accepted and stored.
            testsupport::typeAndSave(c.box(f.get()), save, QString::fromUtf8(c.good));
            EXPECT_EQ(allTexts(), "");
            EXPECT_EQ(f->result(), QDialog::Accepted);
            EXPECT_EQ(c.stored(), QString::fromUtf8(c.expected));
            f->close();
        }
    }
}

// The patient master form gets the same treatment for its birth date; patient 3 is deleted before
// each try, so an empty birthOf means no row was inserted.
TEST_F(EntryRefusalTest, PatientBirthDate)
{
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 3"));
        TFrmMntKanja f(nullptr);
        ASSERT_TRUE(testsupport::showActive(&f));
        // Each box gets the focus before its value is set, as when a user types.
        f.nedtID->setFocus();
        f.nedtID->setValue(3);
        f.edtName->setFocus();
        f.edtName->setText(QStringLiteral("山田　次郎"));
        testsupport::expectRefused(*ui, f.pdeBirth, f.bbtnInsert, way, QStringLiteral("20231345"),
                                   QStringLiteral("日付が正しくありません。"));
        EXPECT_EQ(birthOf(3), QString());
        testsupport::typeAndSave(f.pdeBirth, f.bbtnInsert, QStringLiteral("19900515"));
        EXPECT_EQ(birthOf(3), QStringLiteral("1990-05-15"));
        f.close();
    }
}
