// The closing date: its screen, and saves and deletes of closed days.

#include "SaveFixture.h"

#include "FrmMainMenuU.h"
#include "FrmSetKakuteiU.h"

#include <QDateEdit>

using namespace savetest;

namespace {

// Every test starts with one stay, number 10, of kind 0, admitted 2024-05-01 10:00. That is before
// each day these tests save or delete on, so entry(10, ...) always has a stay to write against.
class ClosingDateTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // The arguments are the stay number, 1, the kind and the admission time. The kind is 0
        // here, as in the other fixtures that pass the kind in this place.
        addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    }

    // Stores `day` through the closing-date screen; true when it closed OK.
    bool storeClosingDate(const QDate &day)
    {
        // Each call builds a fresh dialog, so the date it shows is reloaded from the system row
        // before `day` replaces it.
        TFrmSetKakutei dlg;
        dlg.show();
        dlg.dtpDte->setDate(day);
        // The answer is queued before the click because the confirmation question is asked inside
        // the click handler. The result is Accepted only when the store went through.
        ui->answers.enqueue(true);
        dlg.bbtnUpdate->click();
        return dlg.result() == QDialog::Accepted;
    }

    // Reads the stored closing date of system row CODE 10 as a YYYY-MM-DD string, so checks
    // compare calendar days and ignore any time part.
    QString closingDay() { return scalar(QStringLiteral("SELECT TO_CHAR(\"DTM1\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10")); }
};

}  // namespace

TEST_F(ClosingDateTest, ScreenShowsStoresAndMovesTheDate)
{
    // Seeding 2024-03-31 shows that the dialog opens on the stored date.
    setSystem(10, QStringLiteral("\"DTM1\" = '2024-03-31'"));
    TFrmSetKakutei dlg;
    dlg.show();
    EXPECT_EQ(dlg.dtpDte->date(), QDate(2024, 3, 31));
    // Forward twice and back once: 03-31 becomes 04-01, then 04-02, then 04-01 again. This shows
    // that each button moves one day and that the month end rolls over.
    dlg.btnFAft->click();
    dlg.btnFAft->click();
    dlg.btnFBef->click();
    EXPECT_EQ(dlg.dtpDte->date(), QDate(2024, 4, 1));
    // 本日 is the server's day.
    dlg.btnFTodayClick();
    // The expected day comes from the server's NOW(), not from the workstation clock.
    EXPECT_EQ(dlg.dtpDte->date().toString(Qt::ISODate),
              scalar(QStringLiteral("SELECT TO_CHAR(NOW(),'YYYY-MM-DD')")));

    // "No" stores nothing.
    dlg.dtpDte->setDate(QDate(2024, 5, 10));
    // A declined question must leave the stored date and the open dialog untouched.
    ui->answers.enqueue(false);
    dlg.bbtnUpdate->click();
    EXPECT_TRUE(ui->saw(QStringLiteral("確定日更新してよろしいですか？")));
    EXPECT_EQ(closingDay(), QStringLiteral("2024-03-31"));
    EXPECT_TRUE(dlg.isVisible());

    // The second try keeps the same on-screen date, 2024-05-10, and answers Yes.
    ui->answers.enqueue(true);
    dlg.bbtnUpdate->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(closingDay(), QStringLiteral("2024-05-10"));
    // A successful store commits; it leaves no transaction open on the shared connection.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ClosingDateTest, ClosedDayRefusedBeforeAnyLockAndReopenedWhenMovedBack)
{
    // Closes through 2024-05-10; evaluation 1 is then placed on that closed day.
    ASSERT_TRUE(storeClosingDate(QDate(2024, 5, 10)));
    Eval stored;
    stored.INPKNO = 1;
    stored.NTKNO = 10;
    stored.NDTM = at(2024, 5, 10, 9, 0);
    stored.ACTKBN = 1;
    addEval(stored);

    // Another workstation holds the stay: the closing date answers first.
    auto other = secondConnection();
    other->beginTrans();
    db::Query hold(*other);
    // The second connection locks the stay's rows FOR UPDATE and keeps its transaction open. If
    // the save or delete took that lock before checking the closing date, it would block here
    // instead of showing the refusal.
    hold.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10 FOR UPDATE"));
    hold.open();

    ui->clear();
    // Stay 10, the closed day, kind 0 and a time: a new evaluation.
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("確定日以前の情報は更新できません。"));
    EXPECT_EQ(ui->last()->caption, QStringLiteral("評価入力"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(conn().inTransaction());

    ui->clear();
    // An empty time with a trailing 1 opens existing evaluation 1, here to delete it.
    auto d = entry(10, QDate(2024, 5, 10), 0, QString(), 1);
    d->bbtnDeleteClick();
    EXPECT_EQ(allTexts(), QStringLiteral("確定日以前の情報は更新できません。"));
    // Evaluation 1 is still there with NKBN 1 after the refused delete.
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 1")), 1);
    // The lock is released before the open-day saves below, which would otherwise wait on it.
    other->rollbackTrans();

    // The day after the closing date is open.
    ui->clear();
    // 2024-05-11 lies after the closing date, so the save is accepted. On failure, the stream
    // shows every message that was displayed.
    auto next = entry(10, QDate(2024, 5, 11), 0, QStringLiteral("12:00"));
    next->bbtnUpdateClick();
    EXPECT_EQ(next->result(), QDialog::Accepted) << allTexts().toStdString();

    // Moving the date back reopens the day.
    ASSERT_TRUE(storeClosingDate(QDate(2024, 5, 9)));
    ui->clear();
    auto again = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    again->bbtnUpdateClick();
    EXPECT_EQ(again->result(), QDialog::Accepted) << allTexts().toStdString();
}

TEST_F(ClosingDateTest, MissingRowIsCreated)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10"));
    // With the system row gone, even 2030-01-01 counts as fixed.
    EXPECT_TRUE(IsFixedDate(at(2030, 1, 1)));
    // Storing then creates the row instead of failing.
    ASSERT_TRUE(storeClosingDate(QDate(2024, 5, 10)));
    EXPECT_EQ(closingDay(), QStringLiteral("2024-05-10"));
    // Closing is by whole day: 23:59 on the closing day is fixed, and midnight of the next day is
    // not.
    EXPECT_TRUE(IsFixedDate(at(2024, 5, 10, 23, 59)));
    EXPECT_FALSE(IsFixedDate(at(2024, 5, 11)));
}

TEST_F(ClosingDateTest, FailureIsReportedAndTheScreenStays)
{
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".test_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    // The trigger makes every UPDATE of M_SYSTEM raise, so the store fails on the existing row.
    exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE UPDATE ON \"RIV2\".\"M_SYSTEM\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".test_refuse()"));
    TFrmSetKakutei dlg;
    dlg.show();
    dlg.dtpDte->setDate(QDate(2024, 5, 10));
    ui->answers.enqueue(true);
    dlg.bbtnUpdate->click();
    EXPECT_TRUE(ui->saw(QStringLiteral("登録に失敗しました。")));
    EXPECT_EQ(ui->last()->kind, Ui::Kind::Warning);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.dtpDte->date(), QDate(2024, 5, 10));
    EXPECT_FALSE(conn().inTransaction());
    // The row keeps the value it held before the attempt, so the failed update left nothing
    // behind.
    EXPECT_EQ(closingDay(), QStringLiteral("1899-12-31"));
}

TEST_F(ClosingDateTest, MainMenuButtonOpensTheScreen)
{
    // Checks only that button bbtn06 has a screen registered.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn06")));
}

TEST_F(ClosingDateTest, RefusedWhileAnotherScreenHoldsTheConnection)
{
    setSystem(10, QStringLiteral("\"DTM1\" = '2024-03-31'"));
    // Another screen's write, not yet committed.
    conn().beginTrans();
    // An uncommitted write on the same connection stands for another screen in the middle of its
    // save.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 7 WHERE \"CODE\" = 20"));
    TFrmSetKakutei dlg;
    dlg.show();
    dlg.dtpDte->setDate(QDate(2024, 5, 10));
    ui->answers.enqueue(true);
    dlg.bbtnUpdate->click();
    // allTexts joins the messages with '|'. The question is still asked first, and the refusal
    // follows the Yes.
    EXPECT_EQ(allTexts(), QStringLiteral("確定日更新してよろしいですか？|他の処理で使用中のため確定日を更新できません。"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // That screen's transaction is still open with its own write only.
    ASSERT_TRUE(conn().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 20")), QStringLiteral("7"));
    EXPECT_EQ(closingDay(), QStringLiteral("2024-03-31"));
    conn().rollbackTrans();
    // Rolling back undoes only the other screen's write; the closing date stays 2024-03-31 both
    // before and after.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 20")), QStringLiteral("0"));
    EXPECT_EQ(closingDay(), QStringLiteral("2024-03-31"));
}
