// The checks of a save in their order: stay, duplicate time, unselected
// items, emergency transport, state and assistance.

#include "SaveFixture.h"

using namespace savetest;

namespace {

// Each test below builds its stays and evaluations through the SaveTest helpers and checks the
// messages, the rows written and the connection's transaction state.
class ChecksTest : public SaveTest {};

// kBeforeEntry is the refusal for a time before the entry of an open stretch; kOutsideStay is the
// refusal when a closed stretch does not cover the time, whether before entry or after leaving.
const QString kBeforeEntry = QStringLiteral("入室前の時間です。評価時間を修正してください。");
const QString kOutsideStay = QStringLiteral(
    "入力中に入院情報が変更又は削除され、この病室に存在しない状態となりました。画面を閉じて必要に応じて再処理してください。");

}  // namespace

// The entry is at 10:30:45, so 10:30 is accepted only because seconds are dropped; 15:30 at a
// 15:30 leaving is accepted and 15:31 is refused.
TEST_F(ChecksTest, StayTestAtMinutePrecision)
{
    struct Case {
        const char *name;
        QDateTime leaving;  // invalid: the stretch is open
        const char *time;
        QString refusal;    // empty: saved
    } cases[] = {
        {"open, a minute before entry", QDateTime(), "10:29", kBeforeEntry},
        {"open, at entry", QDateTime(), "10:30", QString()},
        {"closed, before entry", at(2024, 5, 10, 15, 30), "10:29", kOutsideStay},
        {"closed, at entry", at(2024, 5, 10, 15, 30), "10:30", QString()},
        {"closed, at leaving", at(2024, 5, 10, 15, 30), "15:30", QString()},
        {"closed, after leaving", at(2024, 5, 10, 15, 30), "15:31", kOutsideStay},
    };
    // Each case gets its own stretch number, so the NTKNO filter on D_INPDT counts only that
    // case's evaluation.
    int ntkno = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This clears the collected messages so that allTexts holds only this case's dialogs.
        ui->clear();
        // Entry at 10:30:45: the seconds do not count.
        addStay(++ntkno, 1, 0, at(2024, 5, 10, 10, 30, 45), c.leaving, c.leaving.isValid() ? 1 : 0);
        auto f = entry(ntkno, QDate(2024, 5, 10), 0, QLatin1String(c.time));
        f->bbtnUpdateClick();
        if (c.refusal.isEmpty()) {
            // An accepted save closes the form and writes exactly one evaluation row for the
            // stretch.
            EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
            EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NTKNO\" = %1").arg(ntkno)), 1);
        } else {
            // A refusal shows only its message, keeps the form open and writes nothing.
            EXPECT_EQ(allTexts(), c.refusal);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NTKNO\" = %1").arg(ntkno)), 0);
        }
        // No case, saved or refused, may leave a transaction open on the test connection.
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Every mistyped time gets the same message, and the field keeps the text as typed. The same time
// typed with full-width digits and colon is then read as 12:05 on the form's day.
TEST_F(ChecksTest, MistypedTimeIsRefusedNotReplaced)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    for (const char *typed : {"12:5", "25:00", "1260", "１２時"}) {
        SCOPED_TRACE(typed);
        ui->clear();
        f->pdeNtim->setText(QString::fromUtf8(typed));
        // The focus leaving the field must not bring back the old time either.
        Q_EMIT f->pdeNtim->editingFinished();
        // The update is pressed after editingFinished, so the check sees whatever the field holds
        // once the focus has left it.
        f->bbtnUpdateClick();
        EXPECT_EQ(allTexts(), QStringLiteral("評価時間が正しくありません。時:分で入力してください。"));
        EXPECT_EQ(f->pdeNtim->text(), QString::fromUtf8(typed));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
        EXPECT_FALSE(conn().inTransaction());
    }
    ui->clear();
    // Full-width characters pass the time check, as the stored 12:05:00 shows.
    f->pdeNtim->setText(QStringLiteral("１２：０５"));
    f->bbtnUpdateClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_INPDT\"")),
              QStringLiteral("2024-05-10 12:05:00"));
}

// Each case changes the stretch row in D_NTDATA after the form has opened. Each change has its own
// refusal, and none of them writes an evaluation.
TEST_F(ChecksTest, StayChangedWhileTheFormWasOpen)
{
    struct Case {
        const char *name;
        const char *change;
        const char16_t *refusal;
    } cases[] = {
        {"kind", "\"BKSYU\" = 1", u"入力中に入院情報の評価種別が変更されました。画面を閉じて必要に応じて再処理してください。"},
        {"patient", "\"ID\" = 2", u"入力中に入院情報の患者が変更されました。画面を閉じて必要に応じて再処理してください。"},
        {"deleted", "\"NKBN\" = 3",
         u"入院情報が削除され、この病室に存在しない状態となりました。画面を閉じて必要に応じて再処理してください。"},
    };
    int ntkno = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        addStay(++ntkno, 1, 0, at(2024, 5, 1, 10, 0));
        auto f = entry(ntkno, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
        // The change is made behind the open form. The refusal therefore comes from reading the
        // stretch again at save time, not from the values the form loaded.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET %1 WHERE \"NTKNO\" = %2").arg(QLatin1String(c.change)).arg(ntkno));
        f->bbtnUpdateClick();
        EXPECT_EQ(allTexts(), QString::fromUtf16(c.refusal));
        EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Two evaluations already exist on 10 May, at 12:00 and at 14:00.
TEST_F(ChecksTest, DuplicateTimeOfTheSameKind)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    Eval e;
    e.INPKNO = 1;
    e.NTKNO = 10;
    e.NDTM = at(2024, 5, 10, 12, 0);
    e.ACTKBN = 1;
    addEval(e);
    // The same Eval is reused, so the second row differs only in INPKNO, time and ACTKBN.
    e.INPKNO = 2;
    e.NDTM = at(2024, 5, 10, 14, 0);
    e.ACTKBN = 0;
    addEval(e);

    auto same = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    same->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("同一評価時間で既に入力がされています。"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 2);

    // Another kind at the same time is accepted.
    ui->clear();
    auto other = entry(10, QDate(2024, 5, 10), 1, QStringLiteral("12:00"));
    other->bbtnUpdateClick();
    EXPECT_EQ(other->result(), QDialog::Accepted) << allTexts().toStdString();

    // A correction that keeps its own time is not tested; one moved onto
    // another evaluation's time is.
    ui->clear();
    // With a null time and evaluation 2 passed last, the correction keeps 14:00. That time matches
    // only evaluation 2 itself, so the save is accepted.
    auto keep = entry(10, QDate(2024, 5, 10), 0, QString(), 2);
    keep->bbtnUpdateClick();
    EXPECT_EQ(keep->result(), QDialog::Accepted) << allTexts().toStdString();
    ui->clear();
    auto moved = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"), 2);
    moved->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("同一評価時間で既に入力がされています。"));
}

// The stay began in 2014 and the form is for 1 June 2025. The message lists every unselected item
// on its own line after the heading, joined by CR LF, and nothing is saved.
TEST_F(ChecksTest, UnselectedItemsAreListed)
{
    addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
    auto f = openForm(10, 0, QDate(2025, 6, 1), 0);
    f->SetGroupZero(1);
    f->SetGroupZero(2);
    // Defaults left A07 chosen; A01..A06 are not.
    f->optionButton(0, 0, 1)->click();
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("以下の項目が未選択です。\r\n"
                                         "呼吸ケア（喀痰吸引のみの場合を除く）\r\n"
                                         "注射薬剤３種類以上の管理\r\n"
                                         "シリンジポンプの管理\r\n"
                                         "輸血や血液製剤の管理\r\n"
                                         "専門的な治療・処置"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

// Stretch 10 ends at 08:00 on 10 June, when stretch 11 begins; the evaluations are on stretch 11.
TEST_F(ChecksTest, EmergencyTransportQuestions)
{
    const QString notFlagged =
        QStringLiteral("この患者は入院日当日に救急搬送がチェックされていませんが救急搬送患者としてよろしいですか？");
    // Admission (10) and a transfer into another stretch (11) on the 2022 revision.
    addStay(10, 1, 0, at(2023, 6, 9, 22, 0), at(2023, 6, 10, 8, 0), 2);
    addStay(11, 1, 0, at(2023, 6, 10, 8, 0), QDateTime(), 0, 302, 10);

    // Not flagged, pressed, answered No: nothing is written.
    auto f = entry(11, QDate(2023, 6, 10), 0, QStringLiteral("12:00"));
    // Item 0/6 is pressed with value 2; the later count of A07 = 2 rows shows that this is the A07
    // column.
    choose(*f, 0, 6, 2);
    // Queued answers reply to the questions in order, and false is No.
    ui->answers.enqueue(false);
    f->bbtnUpdateClick();
    // A No brings a second, informational message; allTexts joins the messages with a bar.
    EXPECT_EQ(allTexts(), notFlagged + QStringLiteral("|救急搬送チェックを外してください。"));
    EXPECT_EQ(ui->last()->kind, Ui::Kind::Information);
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    // D_NTDATA still has its two rows, so No writes no flagged version.
    EXPECT_EQ(rows(QStringLiteral("D_NTDATA")), 2);
    EXPECT_FALSE(conn().inTransaction());

    // Yes: the admission's first stretch gets a flagged version in the same transaction.
    ui->clear();
    ui->answers.enqueue(true);
    // The same form is pressed again. This time Yes lets the save go through, with only the
    // question shown.
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), notFlagged);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // Stretch 10 keeps version 1 with NKBN 2 and gains version 2 with NKBN 1 and KHKBN 1. Stretch
    // 11 stays as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"NTKNO\"||'/'||\"RNO\"||'/'||\"NKBN\"||'/'||\"KHKBN\", ' ' ORDER BY \"NTKNO\", \"RNO\")"
                                    " FROM \"RIV2\".\"D_NTDATA\"")),
              QStringLiteral("10/1/2/0 10/2/1/1 11/1/1/0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"UPDUSERID\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10 AND \"RNO\" = 2")),
              QStringLiteral("admin"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"A07\" = 2")), 1);

    // Now flagged: leaving the item unpressed asks.
    ui->clear();
    // On the next day the flag is already set, so the form opens with item 0/6 down at 2.
    auto g = openForm(11, 0, QDate(2023, 6, 11), 0);
    ASSERT_EQ(down(*g, 0, 6), 2);  // the default follows the flag
    // Every item is then set to zero, which takes the transport item off. Answering No to the
    // question leaves the single saved evaluation.
    chooseAllZero(*g);
    g->pdeNtim->setTime(QTime(12, 0));
    ui->answers.enqueue(false);
    g->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("この患者は救急搬送患者ですがよろしいですか？"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 1);

    // After the window the question names the item; Yes saves.
    ui->clear();
    // On 20 June the question names the item and its five-day period. Yes saves a second
    // evaluation.
    auto h = entry(11, QDate(2023, 6, 20), 0, QStringLiteral("12:00"));
    choose(*h, 0, 6, 2);
    ui->answers.enqueue(true);
    h->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("救急搬送後の入院（５日間）は超過等対象外期間ですがよろしいですか？"));
    EXPECT_EQ(h->result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 2);
}

// Items 1/1 and 1/4 are chosen as independent (0), while their assistance items 1/7 and 1/10 are
// given (1).
TEST_F(ChecksTest, StateIndependentButAssistanceGiven)
{
    addStay(10, 1, 0, at(2023, 1, 1, 10, 0));
    auto f = entry(10, QDate(2023, 6, 10), 0, QStringLiteral("12:00"));
    choose(*f, 1, 1, 0);
    choose(*f, 1, 7, 1);
    choose(*f, 1, 4, 0);
    choose(*f, 1, 10, 1);
    // Yes to the first question moves on to the second, and No there stops the save, so both texts
    // appear and nothing is written.
    ui->answers.enqueue(true);
    ui->answers.enqueue(false);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("移乗（患者の状態）は自立ですが介助の実施ありです。よろしいですか？|"
                                         "衣服の着脱（患者の状態）は自立ですが介助の実施ありです。よろしいですか？"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());

    // Kind 3 is not asked.
    ui->clear();
    // On a kind 3 form, item 1/7 is only set down after group 1 is zeroed. The save is accepted
    // without any question.
    auto care = entry(10, QDate(2023, 6, 10), 3, QStringLiteral("12:00"));
    care->SetGroupZero(1);
    care->optionButton(1, 7, 1)->setDown(true);
    care->bbtnUpdateClick();
    EXPECT_EQ(care->result(), QDialog::Accepted) << allTexts().toStdString();
}
