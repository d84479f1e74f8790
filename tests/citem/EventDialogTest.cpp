// The C-item event dialog: versions of one event, numbering, the same-day
// refusal, unanswered items, hidden options, C7 sub-items, the remark, the
// date change, a deleted event and the locks between two workstations.

#include "CItemFixture.h"
#include "FrmInpCU.h"
#include "widgets/NumberEdit.h"
#include "widgets/ShineSpeedButton.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace citem {
namespace {

class EventDialogTest : public CItemTest {
protected:
    // FID is the patient number and FOCKNO the event number; 0 is used for a new event.
    // LoadAndLockOperation runs before the test touches the dialog, as the screen would.
    std::unique_ptr<TFrmInpC> open(int FID, int FOCKNO)
    {
        auto f = std::make_unique<TFrmInpC>();
        f->FID = FID;
        f->FOCKNO = FOCKNO;
        f->LoadAndLockOperation();
        return f;
    }
    // Presses option p of every item (the C7 sub-item dialog answered by `ticks`).
    void answerAll(TFrmInpC &f, int p)
    {
        for (int i = 0; i < f.itemCount(); ++i)
            f.optionButton(i, p)->setDown(true);
    }
    QString eventRow(int OCKNO, int RNO)
    {
        // Returns one version of an event as "NKBN|ID|date|C1..C9|BIKO", with a null remark shown
        // as empty.
        return scalar(QStringLiteral("SELECT \"NKBN\" || '|' || \"ID\" || '|' || TO_CHAR(\"DTE\", 'YYYY-MM-DD') || '|' ||"
                                     " \"C1\" || \"C2\" || \"C3\" || \"C4\" || \"C5\" || \"C6\" || \"C7\" || \"C8\" || \"C9\""
                                     " || '|' || COALESCE(\"BIKO\", '') FROM \"RIV2\".\"D_OPEDT\""
                                     " WHERE \"OCKNO\" = %1 AND \"RNO\" = %2")
                          .arg(OCKNO)
                          .arg(RNO));
    }
    UiScript ui;
};

TEST_F(EventDialogTest, NewEventTakesNumberOneAndStoresItemsAndSubItems)
{
    auto f = open(1, 0);
    f->dtpDte->setDate(QDate(2021, 4, 1));
    ASSERT_EQ(f->itemCount(), 9);
    answerAll(*f, 0);
    // The option presses give C3 and C7 the second option. The sub-item values are set directly in
    // FaryUFld, in place of the sub-item dialog.
    f->optionButton(2, 1)->setDown(true);
    f->FaryUFld[0].USTS.UFld = {1, 1};
    f->optionButton(6, 1)->setDown(true);
    // The remark is saved as "  術後": trailing spaces and tab are dropped, while leading spaces are
    // kept.
    f->edtBiko->setText(QStringLiteral("  術後 \t "));
    ASSERT_TRUE(f->ValidateOperation());
    ASSERT_TRUE(f->SaveOperation());
    // The first event written gets number 1.
    EXPECT_EQ(f->FOCKNO, 1);
    EXPECT_EQ(eventRow(1, 1), QStringLiteral("1|1|2021-04-01|001000100|  術後"));
    EXPECT_EQ(scalar("SELECT \"HYNO\" || '/' || \"POS\" || '/' || \"NKBN\" || '/' || \"U01\" || \"U02\" || \"U03\" FROM \"RIV2\".\"D_OPEDTU\""),
              QStringLiteral("70/1/1/110"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(EventDialogTest, CorrectionsMakeVersionsWithOnlyTheLastCurrent)
{
    const int no = event(1, QDate(2021, 4, 1), {3, 7});
    for (int round = 0; round < 2; ++round) {
        // Only the event number is passed. The dialog takes patient 1 from the stored event and
        // opens inside a transaction of its own.
        auto f = open(0, no);
        EXPECT_EQ(f->FID, 1);
        EXPECT_TRUE(f->ownsTransaction());
        EXPECT_TRUE(f->optionButton(2, 1)->isDown());
        f->optionButton(3, 1)->setDown(true);
        ASSERT_TRUE(f->ValidateOperation());
        ASSERT_TRUE(f->SaveOperation());
        EXPECT_FALSE(conn().inTransaction());
    }
    // Two saves leave versions 1 and 2 superseded (NKBN 2) and version 3 current. The sub-item
    // rows follow the same versions.
    EXPECT_EQ(scalar("SELECT string_agg(\"RNO\" || ':' || \"NKBN\", ',' ORDER BY \"RNO\") FROM \"RIV2\".\"D_OPEDT\""),
              QStringLiteral("1:2,2:2,3:1"));
    EXPECT_EQ(scalar("SELECT string_agg(\"RNO\" || ':' || \"NKBN\" || ':' || \"U01\", ',' ORDER BY \"RNO\") FROM \"RIV2\".\"D_OPEDTU\""),
              QStringLiteral("1:2:1,2:2:1,3:1:1"));
    EXPECT_EQ(eventRow(no, 3), QStringLiteral("1|1|2021-04-01|001100100|"));
    // Both superseded versions carry the update stamp of the user who replaced them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\" WHERE \"RNO\" < 3 AND \"UPDDTM\" IS NOT NULL AND \"UPDUSERID\" = 'admin'"), 2);
}

TEST_F(EventDialogTest, SameDayRefusedOnlyByCurrentEvents)
{
    // Three events on consecutive days: one superseded (NKBN 2), one deleted (NKBN 3) and one
    // current.
    const int superseded = event(1, QDate(2021, 4, 2), {1});
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 2 WHERE \"OCKNO\" = %1").arg(superseded));
    const int deleted = event(1, QDate(2021, 4, 3), {1});
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 3 WHERE \"OCKNO\" = %1").arg(deleted));
    event(1, QDate(2021, 4, 4), {1});
    struct Case {
        const char *name;
        QDate day;
        bool refused;
    } cases[] = {{"superseded", {2021, 4, 2}, false}, {"deleted", {2021, 4, 3}, false}, {"current", {2021, 4, 4}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the messages makes saw() check only this case's messages.
        ui.clear();
        auto f = open(1, 0);
        f->dtpDte->setDate(c.day);
        answerAll(*f, 0);
        EXPECT_EQ(f->ValidateOperation(), !c.refused);
        EXPECT_EQ(ui.saw(QStringLiteral("同一日で既に入力がされています。")), c.refused);
    }
}

TEST_F(EventDialogTest, RefusalsInOrder)
{
    // Opens with no patient number at all, so the first refusal is the missing number.
    auto f = open(0, 0);
    f->dtpDte->setDate(QDate(2021, 4, 1));
    EXPECT_FALSE(f->ValidateOperation());
    // 99 is not among the fixture's patients, so the second refusal is an unknown patient.
    f->nedtID->setValue(99);
    EXPECT_FALSE(f->ValidateOperation());
    f->nedtID->setValue(1);
    // Only the first and fifth items are answered, so the third message lists the other seven
    // items by name.
    f->optionButton(0, 0)->setDown(true);
    f->optionButton(4, 1)->setDown(true);
    EXPECT_FALSE(f->ValidateOperation());
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("患者番号が入力されていません。"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("存在しない患者番号です。"));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("以下の項目が未選択です。\r\n開胸手術（１２日間）\r\n開腹手術（７日間）\r\n骨の手術（１１日間）\r\n"
                                                "全身麻酔・脊椎麻酔の手術（５日間）\r\n救命等に係る内科的治療（５日間）\r\n"
                                                "別に定める検査（２日間）\r\n別に定める手術（６日間）"));
    EXPECT_EQ(ui.messages[2].caption, QStringLiteral("Ｃ項目該当日入力"));
}

TEST_F(EventDialogTest, HiddenStoredOptionIsSavedAsZero)
{
    const int no = event(1, QDate(2021, 4, 1), {});
    // This gives C2 the stored value 2, the hidden third option, on the only version.
    exec("UPDATE \"RIV2\".\"D_OPEDT\" SET \"C2\" = 2");
    auto f = open(0, no);
    ASSERT_NE(f->optionButton(1, 2), nullptr);
    EXPECT_TRUE(f->optionButton(1, 2)->isDown());
    EXPECT_TRUE(f->optionButton(1, 2)->isHidden());
    // Saving without any change writes a new version (RNO 2) in which C2 is 0.
    ASSERT_TRUE(f->SaveOperation());
    EXPECT_EQ(eventRow(no, 2), QStringLiteral("1|1|2021-04-01|000000000|"));
}

TEST_F(EventDialogTest, C7WithoutSubItemsFallsBackToNone)
{
    auto f = open(1, 0);
    f->dtpDte->setDate(QDate(2021, 4, 1));
    int opened = 0;
    // Stands in for the sub-item dialog and accepts it with nothing ticked. The count shows it is
    // opened exactly once.
    ui.onModal = [&](QDialog *d) {
        ++opened;
        EXPECT_NE(qobject_cast<TFrmInpUFld *>(d), nullptr);
        return int(QDialog::Accepted);  // nothing ticked
    };
    f->optionButton(6, 1)->setDown(true);
    f->sbFLDClick(f->optionButton(6, 1));
    EXPECT_EQ(opened, 1);
    // With no sub-item ticked, C7 falls back to its first option, and the second option is
    // released.
    EXPECT_TRUE(f->optionButton(6, 0)->isDown());
    EXPECT_FALSE(f->optionButton(6, 1)->isDown());
}

TEST_F(EventDialogTest, DateChangeClearsChoices)
{
    const int no = event(1, QDate(2021, 4, 1), {1});
    auto f = open(0, no);
    EXPECT_TRUE(f->optionButton(0, 1)->isDown());
    // Moving the date forward by one day releases all 18 buttons of the nine items. Validation
    // then refuses on unanswered items.
    f->btnAftClick();
    EXPECT_EQ(f->dtpDte->date(), QDate(2021, 4, 2));
    for (int i = 0; i < 9; ++i)
        for (int p = 0; p < 2; ++p)
            EXPECT_FALSE(f->optionButton(i, p)->isDown());
    EXPECT_FALSE(f->ValidateOperation());
    EXPECT_TRUE(ui.last()->text.startsWith(QStringLiteral("以下の項目が未選択です。")));
}

TEST_F(EventDialogTest, ItemLabelShowsItsHelp)
{
    auto f = open(1, 0);
    f->dtpDte->setDate(QDate(2021, 4, 1));
    // The help combo starts on its first entry and switches to the clicked label's item.
    EXPECT_EQ(f->cmbHFld->currentIndex(), 0);
    f->lblFLDNMClick(f->tsC->findChild<QWidget *>(QStringLiteral("lblCFLD02")));
    EXPECT_EQ(f->cmbHFld->currentText(), QStringLiteral("開腹手術（７日間）"));
    EXPECT_FALSE(f->memTeigi->toPlainText().isEmpty());
}

TEST_F(EventDialogTest, DeletedEventOpensReadOnly)
{
    const int no = event(1, QDate(2021, 4, 1), {1});
    exec("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 3");
    auto f = open(1, no);
    // A deleted event opens with a notice and update disabled. The patient number stays 0 and no
    // transaction is opened.
    EXPECT_TRUE(ui.saw(QStringLiteral("入力が削除されています。")));
    EXPECT_FALSE(f->bbtnUpd->isEnabled());
    EXPECT_EQ(f->nedtID->value(), 0);
    EXPECT_FALSE(conn().inTransaction());
    // Pressing the disabled update handler writes no current version.
    f->bbtnUpdClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\" WHERE \"NKBN\" = 1"), 0);
}

TEST_F(EventDialogTest, HeldLockOpensReadOnlyAndClosingEndsTheTransaction)
{
    const int no = event(1, QDate(2021, 4, 1), {1});
    // A second connection holds the event rows' lock in its own transaction.
    auto other = secondConnection();
    other->beginTrans();
    db::Query q(*other);
    LockCItemEventRows(q, no);
    {
        auto f = open(0, no);
        EXPECT_TRUE(ui.saw(QStringLiteral("この入院情報は他で使用中のためロックされています。参照のみとなります。")));
        EXPECT_EQ(ui.last()->caption, QStringLiteral("評価入力"));
        EXPECT_FALSE(f->bbtnUpd->isEnabled());
        // The locked case opens read-only with a notice and without a transaction of its own.
        EXPECT_FALSE(conn().inTransaction());
    }
    other->rollbackTrans();
    ui.clear();
    auto f = open(0, no);
    // Once the other connection has rolled back, the dialog takes the lock inside a transaction.
    // Rejecting the dialog ends that transaction without any message.
    EXPECT_TRUE(conn().inTransaction());
    f->reject();
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EventDialogTest, ForeignTransactionIsNeitherJoinedNorEnded)
{
    const int no = event(1, QDate(2021, 4, 1), {1});
    // The caller's transaction is already open, so the dialog disables update. Rejecting it leaves
    // the caller's transaction running.
    conn().beginTrans();
    {
        auto f = open(0, no);
        EXPECT_FALSE(f->bbtnUpd->isEnabled());
        f->reject();
    }
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
}

TEST_F(EventDialogTest, NewEventsSavedAtOnceGetDistinctNumbers)
{
    // The first workstation has taken its number and not yet committed.
    TCItemEvent a;
    a.ID = 1;
    a.DTE = QDate(2021, 4, 1);
    conn().beginTrans();
    db::Query qa(conn());
    WriteCItemEvent(qa, a, QStringLiteral("admin"));
    EXPECT_EQ(a.OCKNO, 1);
    // The second waits for it instead of reading the same highest number.
    auto other = secondConnection();
    // The 300 ms lock timeout makes the waiting write fail with DbError instead of blocking the
    // test.
    other->execBatch(QStringLiteral("SET lock_timeout = '300ms'"));
    TCItemEvent b;
    b.ID = 2;
    b.DTE = QDate(2021, 4, 1);
    other->beginTrans();
    db::Query qb(*other);
    EXPECT_THROW(WriteCItemEvent(qb, b, QStringLiteral("other")), db::DbError);
    other->rollbackTrans();
    conn().commitTrans();
    // The number is cleared back to 0 after the failed attempt. The retry then takes the next
    // number, 2, once the first workstation has committed.
    b.OCKNO = 0;
    other->beginTrans();
    WriteCItemEvent(qb, b, QStringLiteral("other"));
    other->commitTrans();
    EXPECT_EQ(b.OCKNO, 2);
    EXPECT_EQ(scalar("SELECT string_agg(\"OCKNO\" || ':' || \"ID\", ',' ORDER BY \"OCKNO\") FROM \"RIV2\".\"D_OPEDT\""),
              QStringLiteral("1:1,2:2"));
}

}  // namespace
}  // namespace citem
