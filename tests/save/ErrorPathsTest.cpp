// The refusals and failures of a save or delete that leave nothing written,
// and which revisions and kinds ask the emergency and state questions.

#include "SaveFixture.h"

#include <QPushButton>

using namespace savetest;

namespace {

// Question asked when the emergency option is pressed but the stay lacks the admission's flag; it
// is shared by the tests below.
const QString kNotFlagged =
    QStringLiteral("この患者は入院日当日に救急搬送がチェックされていませんが救急搬送患者としてよろしいですか？");

class ErrorPathsTest : public SaveTest {
protected:
    // Installs a trigger that raises on every row of `event` on `table`, so that write fails
    // inside the save's own transaction. Call it at most once per table per test, because CREATE
    // TRIGGER fails if the name already exists there.
    void refuseOn(const QString &table, const QString &event)
    {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION \"RIV2\".test_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                            "'disk full'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE %1 ON \"RIV2\".\"%2\" FOR EACH ROW EXECUTE FUNCTION "
                            "\"RIV2\".test_refuse()")
                 .arg(event, table));
    }
    QString stayVersions()
    {
        // Lists every stay row as NTKNO/RNO/NKBN/KHKBN, so any extra version row left by a failed
        // save shows up as a second entry.
        return scalar(QStringLiteral("SELECT string_agg(\"NTKNO\"||'/'||\"RNO\"||'/'||\"NKBN\"||'/'||\"KHKBN\", ' '"
                                     " ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\""));
    }
};

}  // namespace

TEST_F(ErrorPathsTest, NoEvaluatorChosen)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    // Index -1 leaves no evaluator chosen.
    f->cmbSHO->setCurrentIndex(-1);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("評価者が選択されていません。"));
    EXPECT_EQ(ui->last()->caption, QStringLiteral("評価入力"));
    EXPECT_TRUE(f->isVisible());
    // The save button is usable again after the refusal.
    EXPECT_TRUE(f->bbtnUpdate->isEnabled());
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ErrorPathsTest, EmergencyOptionMissingFromTheForm)
{
    // The 2022 list of this hospital lacks the emergency item (A row 06).
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYOFLD\" WHERE \"BKSYU\" = 0 AND \"AB\" = 0 AND \"HYNO\" = 70"
                        " AND \"YDTESTR\" = '2022-10-01'"));
    // With these name and field rows removed, the form is built without the emergency option,
    // which the save's item check then reports.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 0 AND \"AB\" = 0 AND \"HYNO\" = 70"
                        " AND \"YDTESTR\" = '2022-10-01'"));
    addStay(10, 1, 0, at(2023, 6, 10, 8, 0));
    auto f = entry(10, QDate(2023, 6, 10), 0, QStringLiteral("12:00"));
    ASSERT_EQ(f->optionButton(0, 6, 2), nullptr);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("評価項目チェック時に異常が検出されました。一度終了し再処理してください。\r\n"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ErrorPathsTest, StayVersionWriteFails)
{
    addStay(10, 1, 0, at(2023, 6, 10, 8, 0));
    // The new stay version needs an INSERT into D_NTDATA, and this trigger makes that INSERT fail.
    refuseOn(QStringLiteral("D_NTDATA"), QStringLiteral("INSERT"));
    auto f = entry(10, QDate(2023, 6, 10), 0, QStringLiteral("12:00"));
    choose(*f, 0, 6, 2);
    ui->answers.enqueue(true);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), kNotFlagged + QStringLiteral("|救急搬送区分更新に失敗しました。|入院情報の救急搬送区分更新に失敗しました。"));
    EXPECT_TRUE(f->isVisible());
    // Only the original version 1 row remains, with KHKBN still 0.
    EXPECT_EQ(stayVersions(), QStringLiteral("10/1/1/0"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ErrorPathsTest, StayVersionUndoneByALaterNo)
{
    addStay(10, 1, 0, at(2023, 6, 10, 8, 0));
    auto f = entry(10, QDate(2023, 6, 10), 0, QStringLiteral("12:00"));
    // The emergency option is chosen first. The two group-1 choices then set up the state question
    // that follows it.
    choose(*f, 0, 6, 2);
    choose(*f, 1, 1, 0);
    choose(*f, 1, 7, 1);
    ui->answers.enqueue(true);   // yes, an emergency admission
    // The No comes after the Yes has already written the flagged stay version within the same
    // transaction.
    ui->answers.enqueue(false);  // no to the state question
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), kNotFlagged + QStringLiteral("|移乗（患者の状態）は自立ですが介助の実施ありです。よろしいですか？"));
    EXPECT_TRUE(f->isVisible());
    // The flagged stay version went with the rollback.
    EXPECT_EQ(stayVersions(), QStringLiteral("10/1/1/0"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ErrorPathsTest, DeleteFails)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    Eval e;
    e.INPKNO = 1;
    e.NTKNO = 10;
    e.NDTM = at(2024, 5, 10, 12, 0);
    e.ACTKBN = 1;
    addEval(e);
    // The trigger covers only UPDATE, so the next INSERT still succeeds, and the delete fails when
    // it updates that row.
    refuseOn(QStringLiteral("D_INPDTK"), QStringLiteral("UPDATE"));
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\") VALUES (1, 1, 10, 1)"));
    auto f = entry(10, QDate(2024, 5, 10), 0, QString(), 1);
    ui->answers.enqueue(true);
    f->bbtnDelete->click();
    EXPECT_EQ(allTexts(), QStringLiteral("削除してよろしいですか？|削除に失敗しました。処理を終了します。"));
    // A failed delete closes the form as Rejected rather than leaving it open.
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_FALSE(f->isVisible());
    // Evaluation 1 is still present and valid.
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 1 AND \"ACTKBN\" = 1")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ErrorPathsTest, PlaceholderCountsInTheDuplicateTimeCheck)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    Eval p;
    p.INPKNO = 1;
    p.NTKNO = 10;
    p.NDTM = at(2024, 5, 10, 0, 0);
    p.ACTKBN = 1;
    // Makes evaluation 1 a placeholder at 00:00 of the day.
    p.placeholder();
    addEval(p);
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("00:00"));
    f->bbtnUpdateClick();
    // A placeholder at the same time still blocks a new entry, so the single row stays.
    EXPECT_EQ(allTexts(), QStringLiteral("同一評価時間で既に入力がされています。"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// Which revision indexes and kinds ask the two questions. Every entry is
// admitted the same morning, has the emergency option pressed without the
// admission's flag and a B state "independent" with help given; every
// question is answered No.
TEST_F(ErrorPathsTest, QuestionsByRevisionAndKind)
{
    // The suffix of the state question; the full text starts with the label of B item 1.
    const QString stateQuestion = QStringLiteral("は自立ですが介助の実施ありです。よろしいですか？");
    struct Case {
        const char *name;
        QDate day;
        int kind;
        const char *expected;  // messages; empty: saved without a question
    } cases[] = {
        {"index 1, kind 0", QDate(2015, 6, 1), 0, ""},
        {"index 2, kind 0", QDate(2017, 6, 1), 0, "emergency"},
        {"index 3, kind 3", QDate(2019, 6, 1), 3, "emergency"},
        {"index 4, kind 0", QDate(2021, 6, 1), 0, "emergency"},
        {"index 4, kind 1", QDate(2021, 6, 1), 1, "state"},
        {"index 4, kind 3", QDate(2021, 6, 1), 3, "emergency"},
        {"index 5, kind 2", QDate(2023, 6, 1), 2, "state"},
        {"index 5, kind 4", QDate(2023, 6, 1), 4, ""},
        {"index 6, kind 0", QDate(2025, 6, 1), 0, "emergency"},
        {"index 6, kind 1", QDate(2025, 6, 1), 1, "state"},
        {"index 1, kind 1", QDate(2015, 6, 1), 1, ""},
    };
    // Each case uses its own stay number from 11 upward, so rows from earlier cases do not share a
    // stay.
    int ntkno = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++ntkno;
        addStay(ntkno, 1, c.kind, QDateTime(c.day, QTime(8, 0)));
        ui->clear();
        // Answers every question No, however many are asked.
        ui->defaultAnswer = false;
        auto f = entry(ntkno, c.day, c.kind, QStringLiteral("12:00"));
        // The revision index is taken at midnight, as the day's choice also uses.
        const int kptn = GetRevisionIndex(QDateTime(c.day, QTime(0, 0)));
        // The emergency option, where this form has one.
        if (TShineSpeedButton *b = f->optionButton(0, kptn <= 4 ? 7 : 6, 2); b && !b->isHidden())
            b->click();
        // The state answers are given only where the form has both options.
        if (f->optionButton(1, 1, 0) && f->optionButton(1, 7, 1)) {
            choose(*f, 1, 1, 0);
            choose(*f, 1, 7, 1);
        }
        // The label is read before the save, because the state question begins with it.
        const QString label = f->itemLabel(1, 1) ? f->itemLabel(1, 1)->text() : QString();
        f->bbtnUpdateClick();
        const QString expected = QLatin1String(c.expected);
        if (expected.isEmpty()) {
            EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
        } else if (expected == QLatin1String("emergency")) {
            EXPECT_EQ(allTexts(), kNotFlagged + QStringLiteral("|救急搬送チェックを外してください。"));
        } else {
            EXPECT_EQ(allTexts(), label + stateQuestion);
        }
        EXPECT_FALSE(conn().inTransaction());
    }
}
