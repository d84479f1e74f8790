// Discharge input: closing the row, death, destinations by date, the
// evaluation questions, corrections, the new refusals and the protocol.

#include "FrmInpTaiU.h"
#include "InpTenStore.h"
#include "StayFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace staytest;

namespace {

// Discharge tests on the stay database fixture; the two helpers open the discharge form on a stay
// and read back the time of one evaluation.
class DischargeTest : public StayDbTest {
protected:
    // Builds the form for stay ntkno, shows it and runs pending events before setting the
    // discharge time; an invalid t (the default) leaves the time the form loaded, which the
    // correction tests rely on.
    std::unique_ptr<TFrmInpTai> open(int ntkno, const QDateTime &t = QDateTime())
    {
        auto f = std::make_unique<TFrmInpTai>();
        f->FintNTKNO = ntkno;
        f->show();
        // Pending events run first, so the time set below lands on a form that has finished
        // showing.
        QApplication::processEvents();
        if (t.isValid())
            f->pdeTDTM->setValue(t);
        return f;
    }
    QString evalTime(int inpkno)
    {
        // The text format matches the "yyyy-MM-dd HH:mm:ss" strings in the expectations; once the
        // evaluation is removed the result is an empty string, as the No case expects.
        return scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_INPDT\""
                                     " WHERE \"INPKNO\" = %1 AND \"NKBN\" = 1")
                          .arg(inpkno));
    }
};

}  // namespace

// A discharge at the admission minute itself (10:00) is refused; one minute later it closes the
// row with TAIKBN 1 and RNO 1, and no transaction is left open.
TEST_F(DischargeTest, AtTheStartRefusedAMinuteLaterAccepted)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    auto f = open(1, at(2024, 5, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "現在入室以前の退院日時は指定できません。");
    // Clears the recorded messages, so the next allTexts sees only the second attempt.
    ui->clear();
    f->pdeTDTM->setValue(at(2024, 5, 1, 10, 1));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(curTime(1, "TAIDTM"), "2024-05-01 10:01:00");
    EXPECT_EQ(cur(1, "TAIKBN"), "1");
    EXPECT_EQ(cur(1, "ZAIKBN"), "0");  // first destination of the day
    EXPECT_EQ(cur(1, "RNO"), "1");
    EXPECT_FALSE(conn().inTransaction());
}

// Table-driven: death forces destination 990 and DKBN 1, and the destination box is disabled only
// while death is checked; TKKBN comes out 1 for stay kinds 3 and 4 and 0 for kinds 0 and 1.
TEST_F(DischargeTest, DeathStores990AndExitMarksByKind)
{
    struct Case {
        const char *name;
        int kind;
        bool death;
        QString zaikbn, dkbn, tkkbn;
    };
    const Case cases[] = {
        {"general, death", 0, true, "990", "1", "0"},
        {"community care", 3, false, "0", "0", "1"},
        {"rehabilitation", 4, false, "0", "0", "1"},
        {"HCU", 1, false, "0", "0", "0"},
    };
    // n numbers both the stay and its patient (10 + n), so each case works on rows of its own.
    int n = 1;
    for (const Case &k : cases) {
        addPatient(10 + n, QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
        addStay(n, 10 + n, at(2024, 5, 1, 10, 0), k.kind);
        auto f = open(n, at(2024, 5, 3, 10, 0));
        f->cbDKBN->setChecked(k.death);
        EXPECT_EQ(f->cmbZAIKBN->isEnabled(), !k.death) << k.name;
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), "") << k.name;
        EXPECT_EQ(cur(n, "ZAIKBN"), k.zaikbn) << k.name;
        EXPECT_EQ(cur(n, "DKBN"), k.dkbn) << k.name;
        EXPECT_EQ(cur(n, "TKKBN"), k.tkkbn) << k.name;
        ++n;
    }
}

// An evaluation later on the discharge day brings one Yes/No/Cancel question: Yes moves it to the
// discharge time, No lets the re-fitting remove it, and Cancel writes nothing and keeps the form
// open.
TEST_F(DischargeTest, EvaluationsLaterOnTheDay)
{
    struct Case {
        const char *name;
        Ui::Answer answer;
        QString evalAfter;  // empty: removed by the re-fitting
        bool written;
    };
    const Case cases[] = {
        {"Yes moves it to the discharge", Ui::Answer::Yes, "2024-05-03 10:00:00", true},
        {"No leaves it to be removed", Ui::Answer::No, "", true},
        {"Cancel writes nothing", Ui::Answer::Cancel, "2024-05-03 15:00:00", false},
    };
    int n = 1;
    for (const Case &k : cases) {
        // Each case is shifted by 10 * n days, so the stays of patient 1 never overlap: the first
        // case is admitted on 05-11 and discharged on 05-13.
        addStay(n, 1, at(2024, 5, 1, 10, 0).addDays(10 * n));
        addEval(n, n, at(2024, 5, 3, 15, 0).addDays(10 * n));
        addEval(100 + n, n, at(2024, 5, 3, 10, 0).addDays(10 * n));  // at the minute itself: not asked about
        ui->clear();
        ui->choices.enqueue(k.answer);
        auto f = open(n, at(2024, 5, 3, 10, 0).addDays(10 * n));
        f->bbtnUpdate->click();
        // Exactly one message: only the 15:00 evaluation triggers the question.
        ASSERT_EQ(ui->messages.size(), 1) << k.name;
        EXPECT_EQ(ui->messages.first().kind, Ui::Kind::YesNoCancel);
        EXPECT_EQ(ui->messages.first().text, "退院日当日に退院時刻以降の評価が入力されています。\r\n評価時刻を退院時刻にしますか？\r\n"
                                             "(いいえを選択した場合は評価は削除されます)");
        // The expected time gets the same shift as the case; for example, n = 1 with Yes gives
        // "2024-05-03 10:00:00" plus 10 days, which is "2024-05-13 10:00:00", the discharge time
        // of that case.
        const QString expected = k.evalAfter.isEmpty()
                                     ? QString()
                                     : QDateTime::fromString(k.evalAfter, "yyyy-MM-dd HH:mm:ss")
                                           .addDays(10 * n)
                                           .toString("yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(evalTime(n), expected) << k.name;
        EXPECT_EQ(cur(n, "TAIKBN"), k.written ? "1" : "0") << k.name;
        // The form closes only when the discharge was written.
        EXPECT_EQ(f->isVisible(), !k.written) << k.name;
        EXPECT_FALSE(conn().inTransaction()) << k.name;
        // the next stay of the patient begins after this one
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIKBN\" = 1, \"TAIDTM\" = \"NYUDTM\" + interval '5 days'"
                            " WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 AND \"TAIKBN\" = 0").arg(n));
        ++n;
    }
}

// An evaluation on the day after the discharge brings a deletion question; declining it leaves the
// database unchanged and the form open.
TEST_F(DischargeTest, NextDayEvaluationAsks)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 4, 9, 0));
    // false answers the deletion question with No.
    ui->answers.enqueue(false);
    const QString before = snapshot();
    auto f = open(1, at(2024, 5, 3, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "退院日翌日以降の評価が入力されています。\r\n評価は削除されますがよろしいですか？");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(conn().inTransaction());
}

// A stay discharged on 2018-09-20 with destination 990 is corrected to 2018-10-02, inside the
// destination period that starts on 2018-10-01. Code 990, KHKBN and KAIKBN are kept; the new
// version is RNO 2, and RNO 1 remains as NKBN 2.
TEST_F(DischargeTest, CorrectionAcrossTheDestinationPeriodsKeeps990)
{
    // The stay is created already closed on 2018-09-20.
    addStay(1, 1, at(2018, 9, 1, 10, 0), 0, 0, at(2018, 9, 20, 10, 0), 1);
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = 990, \"KHKBN\" = 1, \"KAIKBN\" = 2 WHERE \"NTKNO\" = 1");
    auto f = open(1);
    EXPECT_EQ(stayform::currentCode(f->cmbZAIKBN), 990);
    // The form shows lblUPD when it is opened on a stay that is already closed.
    EXPECT_TRUE(f->lblUPD->isVisibleTo(f.get()));
    f->pdeTDTM->setValue(at(2018, 10, 2, 10, 0));
    // The change of date keeps 990 selected.
    EXPECT_EQ(stayform::currentCode(f->cmbZAIKBN), 990);
    EXPECT_EQ(f->S.FYDTESTR, QDate(2018, 10, 1));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(1, "RNO"), "2");
    EXPECT_EQ(curTime(1, "TAIDTM"), "2018-10-02 10:00:00");
    EXPECT_EQ(cur(1, "ZAIKBN"), "990");
    EXPECT_EQ(cur(1, "KHKBN"), "1");
    EXPECT_EQ(cur(1, "KAIKBN"), "2");
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 AND \"RNO\" = 1 AND \"NKBN\" = 2"), 1);

    // unchanged: nothing written
    ui->clear();
    // Reopening and saving without a change is accepted but writes nothing.
    const QString before = snapshot();
    auto g = open(1);
    g->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(g->result(), QDialog::Accepted);
    EXPECT_EQ(snapshot(), before);
}

// A discharge at the next admission of the same patient (06-01 10:00) is refused. One minute
// earlier, an empty destination is refused, until death is checked, which stores 990.
TEST_F(DischargeTest, NewRefusals)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addStay(5, 1, at(2024, 6, 1, 10, 0));  // a later stay of the same patient
    auto f = open(1, at(2024, 6, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "退院日時が同一患者の次の入院日時以降になっています。");
    ui->clear();
    f->pdeTDTM->setValue(at(2024, 6, 1, 9, 59));
    // Emptying the combo leaves no destination selected.
    f->cmbZAIKBN->clear();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "退院先が選択されていません。");
    EXPECT_EQ(cur(1, "TAIKBN"), "0");
    ui->clear();
    f->cbDKBN->setChecked(true);  // death needs no destination
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(1, "ZAIKBN"), "990");
}

// Four conflicts with the other session: the stretch lock held, the evaluation lock held, the row
// changed, and the row set to NKBN 3. Each one gets its own refusal.
TEST_F(DischargeTest, ProtocolAgainstAnotherWorkstation)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 2, 9, 0));
    const QString before = snapshot();
    {
        auto f = open(1, at(2024, 5, 3, 10, 0));
        // The other session holds the stretch lock until the rollback below releases it.
        holdStretch(1);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), "この入院情報は他で使用中のためロックされています。現在登録できません。");
        EXPECT_FALSE(conn().inTransaction());
        other->rollbackTrans();
    }
    {
        ui->clear();
        auto f = open(1, at(2024, 5, 3, 10, 0));
        holdEvaluation(1);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgEvalLocked);
        // After the evaluation-lock refusal, the save button stays disabled.
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
        other->rollbackTrans();
    }
    // Neither lock refusal changed anything.
    EXPECT_EQ(snapshot(), before);
    {
        ui->clear();
        auto f = open(1, at(2024, 5, 3, 10, 0));
        // The row changes after the form has loaded it, so the form's copy is stale when it saves.
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ROOMNO\" = 102 WHERE \"NTKNO\" = 1");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgChanged);
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    }
    {
        ui->clear();
        auto f = open(1, at(2024, 5, 3, 10, 0));
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 1");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgDeleted);
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Workstation A's list still shows the row open while B transfers the
// patient; A then discharges that row. Before, the discharge reopened the
// transferred-out row and closed it as a discharge, its successor left open.
TEST_F(DischargeTest, RowTransferredOutElsewhereIsRefused)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    {
        // The transfer runs through the ten functions in the order load, validate and lock, then
        // save; it closes stay 1 with TAIKBN 2 and opens stay 2 at ward 2, room 201.
        TTenState s;
        s.FintMNTKNO = 1;
        ASSERT_TRUE(ten::LoadTransferRows(s));
        TTenInput in;
        in.TDTM = at(2024, 5, 2, 16, 37);
        placeAt(in, 2, 201);
        in.BKSYU = 3;
        ASSERT_TRUE(ten::ValidateAndLockTransfer(s, in).ok);
        ASSERT_TRUE(ten::SaveTransfer(s, in));
    }
    ASSERT_EQ(allTexts(), "");
    const QString before = snapshot();

    // The form is opened on stay 1 after the transfer, as workstation A's list still offers it.
    auto a = open(1, at(2024, 5, 3, 13, 17));
    a->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), tai::kMsgTransferredOut);
    EXPECT_FALSE(a->bbtnUpdate->isEnabled());
    EXPECT_EQ(snapshot(), before);
    // Stay 1 stays transferred out, and its successor, stay 2, stays open.
    EXPECT_EQ(cur(1, "TAIKBN"), "2");
    EXPECT_EQ(cur(2, "TAIKBN"), "0");
    EXPECT_FALSE(conn().inTransaction());
}

// A transaction already open on this connection at the click makes the save refuse and disables
// the button.
TEST_F(DischargeTest, OpenTransactionRefused)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    auto f = open(1, at(2024, 5, 3, 10, 0));
    conn().beginTrans();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "この退院情報は他で使用中のためロックされています。更新できません。");
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    conn().rollbackTrans();
}

// breakReassign makes the re-fitting fail after Yes has moved the evaluation; the error leaves the
// database as before, the form open and the memo still typed.
TEST_F(DischargeTest, ReassignErrorLeavesEverythingAndKeepsTheDialogOpen)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 3, 15, 0));
    breakReassign();
    const QString before = snapshot();
    ui->choices.enqueue(Ui::Answer::Yes);  // moved times roll back too
    auto f = open(1, at(2024, 5, 3, 10, 0));
    f->edtBIKO->setText(QStringLiteral("メモ"));
    f->bbtnUpdate->click();
    EXPECT_EQ(ui->messages.last().text, "登録に失敗しました。");
    EXPECT_EQ(ui->messages.last().kind, Ui::Kind::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edtBIKO->text(), QStringLiteral("メモ"));
}
