// Row locks of save and delete against a second workstation, and a shared
// connection already busy with another screen's work.

#include "ConnectionCut.h"
#include "SaveFixture.h"

using namespace savetest;

namespace {

class LockTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
        Eval e;
        e.INPKNO = 1;
        e.NTKNO = 10;
        e.NDTM = at(2024, 5, 9, 9, 0);
        e.ACTKBN = 1;
        addEval(e);
        Eval mine = e;
        mine.INPKNO = 2;
        mine.NDTM = at(2024, 5, 10, 9, 0);
        addEval(mine);
        other = secondConnection();
    }

    void TearDown() override
    {
        other->rollbackQuietly();
        other.reset();
        SaveTest::TearDown();
    }

    void holdOnOther(const QString &sql)
    {
        other->beginTrans();
        db::Query q(*other);
        q.add(sql);
        q.open();
    }

    QString snapshot()
    {
        return scalar(QStringLiteral("SELECT string_agg(\"INPKNO\"||'/'||\"RNO\"||'/'||\"NKBN\"||'/'||\"ACTKBN\", ' ' ORDER BY \"INPKNO\", \"RNO\")"
                                     " FROM \"RIV2\".\"D_INPDT\""))
               + scalar(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDTK\""))
               + scalar(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDTU\""));
    }

    std::unique_ptr<db::Connection> other;
};

}  // namespace

TEST_F(LockTest, StayHeldElsewhere)
{
    holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10 FOR UPDATE"));
    const QString before = snapshot();
    for (int inpkno : {0, 2}) {
        SCOPED_TRACE(inpkno);
        ui->clear();
        auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"), inpkno);
        f->bbtnUpdateClick();
        EXPECT_EQ(allTexts(), QStringLiteral("他で使用中のためロックされています。現在登録できません。"));
        EXPECT_EQ(ui->last()->caption, QStringLiteral("評価入力"));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(snapshot(), before);
    }
}

// A new evaluation being saved elsewhere holds the stay row; a deletion,
// which chooses the day's valid evaluation again, waits for none of it and
// goes ahead on none of it.
TEST_F(LockTest, DeletionWhileTheStayIsHeldElsewhere)
{
    holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10 FOR UPDATE"));
    const QString before = snapshot();
    testsupport::TLockWaitWatch watch(service, testsupport::BackendPid(conn()));
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"), 2);
    ui->answers.enqueue(true);
    f->bbtnDeleteClick();
    EXPECT_TRUE(ui->saw(QStringLiteral("この評価入力は現在他で使用中のため削除できません。"))) << allTexts().toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(watch.waited());
}

TEST_F(LockTest, EvaluationOfTheStretchHeldElsewhere)
{
    holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1 FOR UPDATE"));
    const QString before = snapshot();

    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"), 2);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("他で使用中のためロックされています。現在登録できません。"));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(snapshot(), before);

    ui->clear();
    ui->answers.enqueue(true);
    f->bbtnDeleteClick();
    EXPECT_TRUE(ui->saw(QStringLiteral("この評価入力は現在他で使用中のため削除できません。")));
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(snapshot(), before);

    // Released, the same entry saves.
    other->rollbackTrans();
    ui->clear();
    f->bbtnUpdateClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
}

TEST_F(LockTest, ConnectionBusyWithAnotherScreen)
{
    // Another screen's change is open on the shared connection.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'other screen' WHERE \"NTKNO\" = 10"));

    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("この入院情報は他で使用中のためロックされています。更新できません。"));
    EXPECT_EQ(ui->last()->caption, QStringLiteral("入院入力"));
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());

    ui->clear();
    auto d = entry(10, QDate(2024, 5, 10), 0, QString(), 2);
    ui->answers.enqueue(true);
    d->bbtnDeleteClick();
    EXPECT_TRUE(ui->saw(QStringLiteral("この評価入力は他の不明な処理で使用中のため削除できません。")));
    EXPECT_FALSE(d->bbtnUpdate->isEnabled());
    EXPECT_TRUE(d->bbtnDelete->isEnabled());

    // Closing the forms leaves that work to its owner.
    f->bbtnClose->click();
    d->bbtnClose->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT \"BIKO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 2);
}

// The emergency flag goes on the admission's first stretch, which the form
// did not lock: held elsewhere, the save is refused at once instead of
// waiting on the other workstation, and nothing is written.
TEST_F(LockTest, EmergencyFlagOnAnAdmissionRowHeldElsewhere)
{
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '2024-05-03 07:59:59', \"TAIKBN\" = 2 WHERE \"NTKNO\" = 10"));
    addStay(11, 1, 0, at(2024, 5, 3, 8, 0), QDateTime(), 0, 302, 10);
    // A wait would end only after a minute, and the server tells of it.
    exec(QStringLiteral("SET lock_timeout = '60s'"));
    const QString stays = QStringLiteral("SELECT string_agg(\"NTKNO\"||'/'||\"RNO\"||'/'||\"NKBN\"||'/'||\"KHKBN\", ' '"
                                         " ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\"");
    const QString before = scalar(stays) + snapshot();
    holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 10 FOR UPDATE"));

    auto f = entry(11, QDate(2024, 5, 3), 0, QStringLiteral("12:00"));
    choose(*f, 0, 6, 2);
    ui->answers.enqueue(true);
    testsupport::TLockWaitWatch watch(service, testsupport::BackendPid(conn()));
    f->bbtnUpdateClick();
    EXPECT_FALSE(watch.waited());
    EXPECT_TRUE(watch.error().isEmpty()) << watch.error().toStdString();
    EXPECT_EQ(allTexts(), QStringLiteral("この患者は入院日当日に救急搬送がチェックされていませんが救急搬送患者としてよろしいですか？"
                                         "|救急搬送区分更新に失敗しました。|入院情報の救急搬送区分更新に失敗しました。"));
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_FALSE(conn().inTransaction());
    other->rollbackTrans();
    EXPECT_EQ(scalar(stays) + snapshot(), before);
}
