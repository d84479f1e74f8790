// The three cancellations of the admission list: refusals, questions, the
// rows they write, the ward-period mark they restore, stale list rows and
// locks held elsewhere.

#include "CancelStayU.h"
#include "FrmInpTenU.h"
#include "StayFixture.h"

#include <QComboBox>
#include <QPushButton>

using namespace staytest;

namespace {

class CancelTest : public StayDbTest {
protected:
    // Stay 1 of patient 1: row 1 (kind k1) from 05-01 10:00, transferred at
    // 05-02 10:00 into row 2 (kind k2), open.
    void transferred(int k1 = 0, int k2 = 3)
    {
        addStay(1, 1, at(2024, 5, 1, 10, 0), k1, 1, at(2024, 5, 2, 9, 59, 59), 2);
        addStay(2, 1, at(2024, 5, 2, 10, 0), k2, 1);
    }
};

}  // namespace

TEST_F(CancelTest, AdmissionWithEvaluationsAsksTwiceAndDeletesThem)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 2, 9, 0));
    EXPECT_TRUE(cancel::CancelAdmission(1, at(2024, 5, 1, 10, 0)));
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[0].caption, "RIV2");
    EXPECT_EQ(ui->messages[0].text, "既に必要度評価入力されています。\r\n入力したデータが削除されますがよろしいですか？");
    EXPECT_EQ(ui->messages[1].caption, "入退院管理");
    EXPECT_EQ(ui->messages[1].text, "入院を取消します。よろしいですか？");
    EXPECT_EQ(scalar("SELECT \"NKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1"), "3");
    EXPECT_EQ(scalar("SELECT \"NKBN\"||'/'||\"ACTKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1"), "3/0");
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(CancelTest, Refusals)
{
    transferred();
    // admission followed by a transfer
    EXPECT_FALSE(cancel::CancelAdmission(1, at(2024, 5, 1, 10, 0)));
    EXPECT_EQ(allTexts(), "入院後転出処理がされています。\r\n先に転出処理を取り消してください。");
    // transfer-in whose own stretch is closed (as the list shows it)
    ui->clear();
    EXPECT_FALSE(cancel::CancelTransferIn(1, 2, 1));
    EXPECT_EQ(allTexts(), "転入後に退院・転出処理がされています。\r\n先に退院・転出処理を取り消してください。");
    // closing date
    ui->clear();
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2024-05-02' WHERE \"CODE\" = 10");
    EXPECT_FALSE(cancel::CancelTransferIn(1, 2, 0));
    EXPECT_EQ(allTexts(), "確定日以前の情報は更新できません。");
    // nothing left open, nothing written
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" <> 1"), 0);
}

TEST_F(CancelTest, NoToTheFinalQuestionWritesNothing)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
    const QString before = snapshot();
    ui->answers.enqueue(false);
    EXPECT_FALSE(cancel::CancelDischarge(1));
    EXPECT_EQ(allTexts(), "退院を取消します。よろしいですか？");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(CancelTest, DischargeReopensAsANewVersion)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0), 3, 0, at(2024, 5, 3, 10, 0), 1);
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = 990, \"DKBN\" = 1, \"TKKBN\" = 1, \"NKKBN\" = 1, \"KHKBN\" = 1 WHERE \"NTKNO\" = 1");
    EXPECT_TRUE(cancel::CancelDischarge(1));
    EXPECT_EQ(scalar("SELECT \"NKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 AND \"RNO\" = 1"), "3");
    EXPECT_EQ(cur(1, "RNO"), "2");
    EXPECT_EQ(cur(1, "TAIKBN"), "0");
    EXPECT_EQ(cur(1, "TAIDTM"), "");
    EXPECT_EQ(cur(1, "ZAIKBN"), "0");
    EXPECT_EQ(cur(1, "DKBN"), "0");
    EXPECT_EQ(cur(1, "TKKBN"), "0");
    EXPECT_EQ(cur(1, "NKKBN"), "1");
    EXPECT_EQ(cur(1, "KHKBN"), "1");
}

TEST_F(CancelTest, TransferInReopensTheSourceAndGivesItTheEvaluations)
{
    transferred();
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"KHKBN\" = 1 WHERE \"NTKNO\" = 1");
    addEval(1, 2, at(2024, 5, 3, 9, 0));
    EXPECT_TRUE(cancel::CancelTransferIn(1, 2, 0));
    EXPECT_EQ(allTexts(), "既に必要度評価入力されていますが転入を取り消してよろしいですか？|転入を取消します。よろしいですか？");
    EXPECT_EQ(cur(2, "NKBN"), "");
    EXPECT_EQ(cur(1, "RNO"), "2");
    EXPECT_EQ(cur(1, "TAIKBN"), "0");
    EXPECT_EQ(cur(1, "KHKBN"), "1");
    EXPECT_EQ(scalar("SELECT \"NTKNO\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1 AND \"NKBN\" = 1"), "1");
}

// Ward-period marks restored by a transfer-in cancellation, by the exit-mark
// rule for the row that follows the period row.
TEST_F(CancelTest, WardPeriodRestored)
{
    struct Case {
        const char *name;
        int kind;       // the ward kind left and entered again
        QString mark;   // TKKBN of the first period row afterwards
    };
    const Case cases[] = {
        {"3 to 0 to 3: the care period ends again", 3, "1"},
        {"4 to 0 to 4: leaving rehabilitation for general sets no mark", 4, "0"},
    };
    int base = 1;
    for (const Case &k : cases) {
        addPatient(20 + base, QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
        addStay(base, 20 + base, at(2024, 5, 1, 10, 0), k.kind, base, at(2024, 5, 2, 9, 59, 59), 2);
        addStay(base + 1, 20 + base, at(2024, 5, 2, 10, 0), 0, base, at(2024, 5, 3, 9, 59, 59), 2);
        addStay(base + 2, 20 + base, at(2024, 5, 3, 10, 0), k.kind, base);
        // as the transfer input leaves them: the period continued
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TKKBN\" = 0 WHERE \"NTKNO\" = %1").arg(base));
        EXPECT_TRUE(cancel::CancelTransferIn(base, base + 2, 0)) << k.name;
        EXPECT_EQ(cur(base, "TKKBN"), k.mark) << k.name;
        EXPECT_EQ(cur(base + 1, "TAIKBN"), "0") << k.name;
        base += 3;
    }
}

TEST_F(CancelTest, StaleListRowIsCheckedUnderTheLock)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    // another workstation transfers the patient after the list was read
    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIKBN\" = 2, \"TAIDTM\" = '2024-05-02 09:59:59' WHERE \"NTKNO\" = 1");
    changeOnOther("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"NYUKBN\",\"TAIKBN\",\"NNTKNO\","
                  "\"BKSYU\",\"KACD\",\"BYOCD\",\"ROOMNO\",\"JOGAI\",\"DKBN\") VALUES (2,1,1,1,'2024-05-02 10:00',2,0,1,0,1,1,101,0,0)");
    const QString before = snapshot();
    EXPECT_FALSE(cancel::CancelAdmission(1, at(2024, 5, 1, 10, 0)));
    EXPECT_EQ(allTexts(), "入院後転出処理がされています。\r\n先に転出処理を取り消してください。");
    EXPECT_EQ(snapshot(), before);

    // a discharge cancelled elsewhere after the list was read
    addStay(5, 2, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
    ui->clear();
    // the second workstation reopens it between the first look and the lock
    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIKBN\" = 0 WHERE \"NTKNO\" = 5");
    EXPECT_FALSE(cancel::CancelDischarge(5));
    EXPECT_EQ(allTexts(), "データ矛盾が発生しました。");
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(CancelTest, LockHeldElsewhere)
{
    transferred();
    holdStretch(1);
    const QString before = snapshot();
    EXPECT_FALSE(cancel::CancelTransferIn(1, 2, 0));
    EXPECT_EQ(allTexts(), "他で使用中のためロックされています。現在取消できません。");
    EXPECT_EQ(ui->messages.last().kind, Ui::Kind::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(CancelTest, OpenTransactionRefused)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
    conn().beginTrans();
    EXPECT_FALSE(cancel::CancelDischarge(1));
    EXPECT_EQ(allTexts(), "他で使用中のためロックされています。現在取消できません。");
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(cur(1, "TAIKBN"), "1");
}

TEST_F(CancelTest, ReassignErrorLeavesEverything)
{
    transferred();
    addStay(5, 2, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
    breakReassign();
    const QString before = snapshot();
    EXPECT_FALSE(cancel::CancelTransferIn(1, 2, 0));
    EXPECT_EQ(ui->messages.last().text, "転入取消に失敗しました。");
    EXPECT_FALSE(cancel::CancelDischarge(5));
    EXPECT_EQ(ui->messages.last().text, "退院取消に失敗しました。");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}

// The transfer input and its cancellation agree: 4 -> 0 -> 4 leaves no mark.
TEST_F(CancelTest, RoundTripWithTheTransferInput)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0), 4);
    auto go = [&](int source, const QDateTime &t, int ward) {
        TFrmInpTen f;
        f.FintMNTKNO = source;
        f.show();
        f.pdeTDTM->setValue(t);
        stayform::selectCode(f.cmbBYO, ward);
        f.bbtnUpdate->click();
        return f.FintSNTKNO;
    };
    const int general = go(1, at(2024, 5, 2, 10, 0), 1);
    const int back = go(general, at(2024, 5, 3, 10, 0), 3);
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(1, "TKKBN"), "0");
    EXPECT_TRUE(cancel::CancelTransferIn(1, back, 0));
    EXPECT_EQ(cur(1, "TKKBN"), "0");
}

// A discharge reopened runs on without end: a later stay of the patient (a
// re-admission after it, open or discharged again) would then run alongside
// it, two open stays of one patient. Refused; an earlier stay is no bar.
TEST_F(CancelTest, DischargeFollowedByAnotherStayOfThePatient)
{
    struct Case {
        const char *name;
        QDateTime from, to;
        int taikbn;
        bool refused;
    } cases[] = {
        {"admitted again, open", at(2024, 5, 5, 10, 0), QDateTime(), 0, true},
        {"admitted again, discharged", at(2024, 5, 5, 10, 0), at(2024, 5, 7, 10, 0), 1, true},
        {"admitted again the same minute", at(2024, 5, 3, 10, 0), QDateTime(), 0, true},
        {"an earlier stay only", at(2024, 4, 1, 10, 0), at(2024, 4, 3, 10, 0), 1, false},
    };
    for (const Case &k : cases) {
        exec("DELETE FROM \"RIV2\".\"D_NTDATA\"");
        ui->clear();
        addStay(1, 1, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
        addStay(5, 1, k.from, 0, 0, k.to, k.taikbn);
        const QString before = snapshot();
        EXPECT_EQ(cancel::CancelDischarge(1), !k.refused) << k.name;
        if (k.refused) {
            EXPECT_EQ(allTexts(), "退院後の入院情報が登録されています。\r\n先に退院後の入院を取り消してください。") << k.name;
            EXPECT_EQ(snapshot(), before) << k.name;
        } else {
            EXPECT_EQ(cur(1, "TAIKBN"), "0") << k.name;
        }
        EXPECT_FALSE(conn().inTransaction()) << k.name;
    }
}

// Another workstation admitting the patient holds the patient's master row
// until it commits: the cancellation cannot decide meanwhile that no later
// stay exists, and is refused at once with nothing written.
TEST_F(CancelTest, DischargeWhileThePatientIsBeingAdmittedElsewhere)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0), 0, 0, at(2024, 5, 3, 10, 0), 1);
    const QString before = snapshot();
    holdOnOther("SELECT \"ID\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 1 AND \"ACTKBN\" = 1 FOR UPDATE");
    EXPECT_FALSE(cancel::CancelDischarge(1));
    EXPECT_EQ(allTexts(), "他で使用中のためロックされています。現在取消できません。");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}
