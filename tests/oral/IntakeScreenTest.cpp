// The case entry and the case list on the real database: the lock held while
// a case is open, refusals from a second workstation, failed saves and the
// list's sort and delete.

#include "IntakeFixture.h"

#include "ConnectionCut.h"
#include "FrmInpKSKU.h"
#include "FrmMainMenuU.h"
#include "FrmOpt3MainU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace oraltest;

namespace {

// Text the entry screen is expected to show when it opens a case whose row another connection
// holds; the list's delete refusal in the same test expects this text without its final sentence.
const QString kLocked = QStringLiteral("この情報は他で使用中のためロックされています。参照のみとなります。");

// Fixture adding a second connection, other, on which tests take row locks or change data the
// screens did not change, and a UiScript that records the screens' messages and feeds queued
// answers to their questions.
class IntakeScreenTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        other = secondConnection();
    }
    void TearDown() override
    {
        // The second connection is rolled back and dropped before the fixture's own, so a lock
        // taken by holdOnOther cannot outlast the test; the main rollback also ends any
        // transaction a test or screen left open.
        other->rollbackQuietly();
        other.reset();
        conn().rollbackQuietly();
        IntakeTest::TearDown();
    }
    void onOther(const QString &sql)
    {
        // Runs one statement on the second connection; a db::DbError from execSql, such as a
        // NOWAIT refusal, propagates to the caller.
        db::Query q(*other);
        q.add(sql);
        q.execSql();
    }
    void holdOnOther(int KNO)
    {
        // The lock lasts as long as other's transaction, until a test or TearDown rolls it back.
        other->beginTrans();
        onOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = %1 FOR UPDATE").arg(KNO));
    }
    // Counts every case row, so a test can see whether a save wrote one or a delete removed one.
    int cases() { return count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_KSK\"")); }
    std::unique_ptr<db::Connection> other;
    UiScript ui;
};

TEST_F(IntakeScreenTest, NewCaseThroughTheScreen)
{
    // A new case: with FintKNO at its default the form starts blank, its intake date set to the
    // server's date.
    TFrmInpKSK f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.dtpIDTE->date(), GetServerNow().date());
    f.nedtID->setValue(2);
    // Leaving the ID field looks the patient up; patient 2 fills the name, sex and birth-date
    // labels, born 1950-01-01.
    f.nedtIDExit();
    EXPECT_EQ(f.lblKANNM->text(), QStringLiteral("鈴木"));
    EXPECT_EQ(f.lblSEX->text(), QStringLiteral("男性"));
    EXPECT_EQ(f.lblBIRTH->text(), QStringLiteral("昭和25年(1950) 1月1日"));
    f.dtpIDTE->setDate(QDate(2024, 1, 31));
    // The age follows the intake date: on 2024-01-31 the 1 January birthday has passed, so 2024 −
    // 1950 = 74.
    EXPECT_EQ(f.lblAGE->text(), QStringLiteral("74"));
    f.cbxKDTE->setChecked(true);
    f.dtpKDTE->setDate(QDate(2024, 2, 28));
    f.cbB6->click();
    f.cbB8->click();  // one reason at most
    EXPECT_FALSE(f.cbB6->isChecked());
    // An empty diagnosis asks first; No keeps the dialog and writes nothing.
    ui.answers.enqueue(false);
    // With the diagnosis empty the save asks first; the queued No makes the click return without
    // writing, so the table stays empty and the dialog has no result.
    f.bbtnUpdate->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("病名未入力ですが更新してよろしいですか？"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("経口摂取回復率管理"));
    EXPECT_EQ(cases(), 0);
    EXPECT_EQ(f.result(), 0);
    // A diagnosis made of quotes, a semicolon and a statement must be stored as plain text: the
    // row read back holds it unchanged, and the read-back query still finds the table.
    f.edtBYOMEI->setText(QStringLiteral("'); DROP TABLE \"RIV2\".\"D_KSK\";--"));
    // No question this time since the diagnosis is filled in; the save accepts the dialog and
    // gives number 1, the first in the empty table.
    f.bbtnUpdate->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.FintKNO, 1);
    // The flags read back as B4=1, B8=1, B9=1, B6=0: the later B8 click left B6 cleared before the
    // save.
    EXPECT_EQ(row(1, QStringLiteral("\"B4\"||''||\"B8\"||\"B9\"||\"B6\"||' '||\"BYOMEI\"")),
              QStringLiteral("1110 '); DROP TABLE \"RIV2\".\"D_KSK\";--"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(IntakeScreenTest, DeathOrReferralDisablesTheReasons)
{
    TFrmInpKSK f;
    f.show();
    QApplication::processEvents();
    // Ticking B7 first shows that ticking the date box both clears a ticked reason and disables
    // all three.
    f.cbB7->click();
    f.cbxDDTE->click();
    for (QCheckBox *b : {f.cbB6, f.cbB7, f.cbB8}) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_FALSE(b->isEnabled());
    }
    // Unticking re-enables the reasons but does not bring back B7's tick.
    f.cbxDDTE->click();
    for (QCheckBox *b : {f.cbB6, f.cbB7, f.cbB8}) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(b->isEnabled());
    }
    f.cbxSDTE->click();
    EXPECT_FALSE(f.cbB6->isEnabled());
    // The date buttons act only while the date's box is ticked.
    f.cbxKDTE->setChecked(false);
    const QDate was = f.dtpKDTE->date();
    // Here 3 reaches the KDTE field and 2 the SDTE field; the SDTE check shows both fields started
    // on the same date and a step moves one day.
    f.stepDate(3, 1);
    EXPECT_EQ(f.dtpKDTE->date(), was);
    f.stepDate(2, 1);
    EXPECT_EQ(f.dtpSDTE->date(), was.addDays(1));
}

TEST_F(IntakeScreenTest, ACaseOpenElsewhereIsReadOnlyAndCannotBeDeleted)
{
    // addCase in the empty table gives number 1, which holdOnOther then locks from the second
    // connection.
    const int kno = addCase(own(1, QDate(2024, 4, 10)));
    holdOnOther(kno);
    // Refused, not kept waiting: a wait would end only here after a minute,
    // and the server tells of it.
    exec(QStringLiteral("SET lock_timeout = '60s'"));
    // The watch follows the main connection's server process, so waited() reports whether it ever
    // stood in a lock wait during the test.
    testsupport::TLockWaitWatch watch(service, testsupport::BackendPid(conn()));
    {
        // Within this scope the entry opens the locked case read-only: one message, update
        // disabled, no transaction left; the scope destroys the form before the list opens.
        TFrmInpKSK f;
        f.FintKNO = kno;
        f.show();
        QApplication::processEvents();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, kLocked);
        EXPECT_FALSE(f.bbtnUpdate->isEnabled());
        EXPECT_FALSE(conn().inTransaction());
    }
    ui.clear();
    TFrmOpt3Main m;
    m.show();
    QApplication::processEvents();
    // The list refuses the delete with its own message and caption, and the case row remains.
    EXPECT_FALSE(m.DeleteIntakeCase(kno));
    EXPECT_FALSE(watch.waited());
    EXPECT_TRUE(watch.error().isEmpty()) << watch.error().toStdString();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("この情報は他で使用中のためロックされています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(cases(), 1);
}

TEST_F(IntakeScreenTest, TheEntryHoldsItsLockUntilItCloses)
{
    const int kno = addCase(own(1, QDate(2024, 4, 10)));
    // On the heap so the form can be destroyed between the two lock attempts on the second
    // connection.
    auto *f = new TFrmInpKSK;
    f->FintKNO = kno;
    f->show();
    QApplication::processEvents();
    // With no transaction already open, the entry starts its own and locks the case row, as the
    // failing NOWAIT below shows.
    EXPECT_TRUE(f->ownsTransaction());
    EXPECT_EQ(f->nedtID->value(), 1);
    EXPECT_EQ(f->edtBYOMEI->text(), QStringLiteral("脳梗塞"));
    other->beginTrans();
    // The query names case 1 directly, the number addCase gave in the empty table; NOWAIT turns
    // the held lock into a db::DbError instead of a wait.
    EXPECT_THROW(onOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = 1 FOR UPDATE NOWAIT")),
                 db::DbError);
    other->rollbackQuietly();
    // Rejecting and destroying the form ends its transaction, after which the same NOWAIT lock
    // succeeds.
    f->reject();
    delete f;
    EXPECT_FALSE(conn().inTransaction());
    other->beginTrans();
    EXPECT_NO_THROW(onOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = 1 FOR UPDATE NOWAIT")));
}

TEST_F(IntakeScreenTest, ACaseDeletedMeanwhileClosesTheEntry)
{
    TFrmInpKSK f;
    // Case 7 does not exist in the empty table, as for a case deleted after the list was loaded.
    f.FintKNO = 7;
    f.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("データが削除されています。"));
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(IntakeScreenTest, AFailedSaveKeepsTheEntryAndARetryWrites)
{
    // A rule the database enforces for the moment makes the first save fail.
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"D_KSK\" ADD CONSTRAINT \"no_x\" CHECK (\"BIKO\" <> 'x')"));
    TFrmInpKSK f;
    f.show();
    QApplication::processEvents();
    f.nedtID->setValue(1);
    f.edtBYOMEI->setText(QStringLiteral("誤嚥性肺炎"));
    f.edtBIKO->setText(QStringLiteral("x"));
    // The CHECK rejects BIKO 'x': one failure message, no result, no case number assigned, the
    // input kept and the transaction rolled back.
    f.bbtnUpdate->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新に失敗しました。"));
    EXPECT_EQ(f.result(), 0);
    EXPECT_EQ(f.FintKNO, 0);
    EXPECT_EQ(f.edtBYOMEI->text(), QStringLiteral("誤嚥性肺炎"));
    EXPECT_FALSE(conn().inTransaction());
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"D_KSK\" DROP CONSTRAINT \"no_x\""));
    // Same input, constraint gone: the retry writes without any edit.
    f.bbtnUpdate->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(cases(), 1);
}

// An update of a case removed after a failed save is a failure, not an OK.
TEST_F(IntakeScreenTest, UpdatingAVanishedCaseFails)
{
    const int kno = addCase(own(1, QDate(2024, 4, 10)));
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"D_KSK\" ADD CONSTRAINT \"no_x\" CHECK (\"BIKO\" <> 'x')"));
    TFrmInpKSK f;
    f.FintKNO = kno;
    f.show();
    QApplication::processEvents();
    f.edtBIKO->setText(QStringLiteral("x"));
    f.bbtnUpdate->click();  // fails and gives the lock back
    // Had the failed save kept the row locked, this DELETE, which has no NOWAIT, would block on
    // the second connection.
    onOther(QStringLiteral("DELETE FROM \"RIV2\".\"D_KSK\""));
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"D_KSK\" DROP CONSTRAINT \"no_x\""));
    ui.clear();
    // The retry updates no row; the failure message and zero cases show the save counts that as a
    // failure.
    f.bbtnUpdate->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新に失敗しました。"));
    EXPECT_EQ(f.result(), 0);
    EXPECT_EQ(cases(), 0);
}

TEST_F(IntakeScreenTest, AnotherScreensTransactionIsNeitherCommittedNorEnded)
{
    const int kno = addCase(own(1, QDate(2024, 4, 10)));
    // A transaction opened before the form, carrying a change of its own.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '仮' WHERE \"ID\" = 2"));
    {
        TFrmInpKSK f;
        f.FintKNO = kno;
        f.show();
        QApplication::processEvents();
        // The entry finds the transaction already open and neither starts nor owns one.
        EXPECT_FALSE(f.ownsTransaction());
        f.edtBIKO->setText(QStringLiteral("変更"));
        f.bbtnUpdate->click();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    // The outer transaction is still open after the save and the form's end; rolling it back
    // undoes the entry's note and the name change alike, so the form neither committed nor ended
    // it.
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(row(kno, QStringLiteral("COALESCE(\"BIKO\", '')")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 2")), QStringLiteral("鈴木"));
}

TEST_F(IntakeScreenTest, ListSortsByDateAndDeletesAfterTheQuestion)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtnOpt3")));
    ksk::TIntakeCase a = own(1, QDate(2024, 4, 10));
    a.JKBN = 1;
    addCase(a);
    ksk::TIntakeCase b = own(2, QDate(2023, 1, 5));
    b.SDTE = QDate(2024, 5, 1);  // referred: listed by its referral date
    addCase(b);
    // Numbers follow insertion: 1 (2024-04-10, JKBN 1), 2 (intake 2023-01-05, referral
    // 2024-05-01), 3 (2024-02-01).
    addCase(own(2, QDate(2024, 2, 1)));
    TFrmOpt3Main m;
    m.show();
    QApplication::processEvents();
    EXPECT_EQ(m.lblKENSU->text(), QStringLiteral("3"));
    const db::Dataset &d = m.dbgMei->dataset();
    ASSERT_EQ(d.recordCount(), 3);
    // Sorted on DTE newest first: case 2 by its referral date 2024-05-01, then case 1
    // (2024-04-10), then case 3 (2024-02-01).
    EXPECT_EQ(d.value(0, QStringLiteral("KNO")).toInt(), 2);
    EXPECT_EQ(d.value(1, QStringLiteral("KNO")).toInt(), 1);
    EXPECT_EQ(d.value(2, QStringLiteral("KNO")).toInt(), 3);
    EXPECT_EQ(d.value(1, QStringLiteral("JKBNNM")).toString(), QStringLiteral("有"));
    EXPECT_EQ(d.value(2, QStringLiteral("JKBNNM")).toString(), QStringLiteral("無"));
    EXPECT_EQ(d.value(0, QStringLiteral("SKBNNM")).toString(), QStringLiteral("紹介"));
    EXPECT_EQ(m.FOldField, QStringLiteral("DTE"));
    // Another column sorts descending first.
    m.dbgMei->titleClick(0);
    EXPECT_EQ(m.dbgMei->dataset().value(0, QStringLiteral("KNO")).toInt(), 3);
    EXPECT_FALSE(m.FSortAsc);
    // Filtering on patient 2 keeps cases 2 and 3; the reload keeps the column sort, so case 3
    // stays first.
    m.nedtID->setValue(2);
    m.LoadIntakeCases();
    EXPECT_EQ(m.lblKENSU->text(), QStringLiteral("2"));
    EXPECT_EQ(m.dbgMei->dataset().value(0, QStringLiteral("KNO")).toInt(), 3);

    m.dbgMei->setCurrentRecNo(0);
    // The first question is answered No: the message names case 3, the row under the cursor, and
    // nothing is deleted.
    ui.answers.enqueue(false);
    m.bbtnDelete->click();
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("№ 3を削除します。よろしいですか？"));
    EXPECT_EQ(cases(), 3);
    // The second click, with no answer queued, deletes case 3 and reloads, leaving patient 2 with
    // one case.
    m.bbtnDelete->click();
    EXPECT_EQ(cases(), 2);
    EXPECT_EQ(m.lblKENSU->text(), QStringLiteral("1"));
}

}  // namespace
