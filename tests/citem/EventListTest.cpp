// The C-item event list: opened from the main menu and the daily screen's
// link, the patient filter, add with re-selection, delete with its stamps and
// a delete refused at once against a held lock.

#include "CItemFixture.h"
#include "FrmInpCU.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelectU.h"
#include "FrmSelInpCU.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/ShineSpeedButton.h"
#include "widgets/plDateEdit.h"

#include <QLabel>

namespace citem {
namespace {

class EventListTest : public CItemTest {
protected:
    // FintID is the patient filter; 0 lists every patient. InitOperationList fills the grid before
    // the test reads it.
    std::unique_ptr<TFrmSelInpC> open(int FintID)
    {
        auto f = std::make_unique<TFrmSelInpC>();
        f->FintID = FintID;
        f->InitOperationList();
        return f;
    }
    QList<int> listed(TFrmSelInpC &f)
    {
        QList<int> l;
        const db::Dataset &d = f.dbgMei->dataset();
        for (int i = 0; i < d.recordCount(); ++i)
            l << d.value(i, QStringLiteral("OCKNO")).toInt();
        return l;
    }
    UiScript ui;
};

TEST_F(EventListTest, RegisteredOnTheMenuAndTheDailyLink)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn22")));
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn23")));
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn24")));
    ASSERT_TRUE(bool(MainSelectLinks().SelInpC));
    int seen = -1;
    // Stands in for the modal list and records the patient number the daily link passed in.
    ui.onModal = [&](QDialog *d) {
        auto *f = qobject_cast<TFrmSelInpC *>(d);
        EXPECT_NE(f, nullptr);
        if (f)
            seen = f->FintID;
        return int(QDialog::Rejected);
    };
    MainSelectLinks().SelInpC(nullptr, 2);
    EXPECT_EQ(seen, 2);
}

TEST_F(EventListTest, EveryPatientFromTheMenuAndOneWithTheFilter)
{
    // The events are on 2001, on two days of 2021 and on 2100-12-31. The second 2021 event is then
    // marked deleted (NKBN 3).
    event(1, QDate(2001, 1, 1), {1}, QStringLiteral("古い"));
    event(2, QDate(2021, 4, 1), {3});
    const int gone = event(1, QDate(2021, 4, 2), {3});
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 3 WHERE \"OCKNO\" = %1").arg(gone));
    event(1, QDate(2100, 12, 31), {2});
    auto f = open(0);
    EXPECT_EQ(f->nedtID->text(), QString());
    // The default date range runs from 2000-01-01 to 2100-12-31, so both extreme events are
    // listed. The deleted one is not, and the list runs newest first: 4, 2, 1.
    EXPECT_EQ(f->dtpDteF->date(), QDate(2000, 1, 1));
    EXPECT_EQ(f->dtpDteT->date(), QDate(2100, 12, 31));
    EXPECT_EQ(listed(*f), (QList<int>{4, 2, 1}));
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("3"));
    const db::Dataset &d = f->dbgMei->dataset();
    EXPECT_EQ(d.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("患者二"));
    EXPECT_EQ(d.value(1, QStringLiteral("SEXNM")).toString(), QStringLiteral("女"));
    EXPECT_EQ(d.value(1, QStringLiteral("C3N")).toString(), QStringLiteral("○"));
    EXPECT_EQ(d.value(1, QStringLiteral("C1N")).toString(), QString());
    // After the filter is set to patient 1, reloading lists only that patient's current events.
    f->nedtID->setValue(1);
    f->LoadOperationList();
    EXPECT_EQ(listed(*f), (QList<int>{4, 1}));
}

TEST_F(EventListTest, DeleteMarksBothTablesAndTheLastRowClearsTheCount)
{
    const int no = event(1, QDate(2021, 4, 1), {7});
    auto f = open(0);
    ASSERT_EQ(f->currentOCKNO(), no);
    // The queued answer confirms the delete prompt.
    ui.answers << true;
    f->bbtnDelClick();
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("削除します。よろしいですか？"));
    // The event row is marked 3 with the user and update time, and its sub-item row is marked 3
    // too.
    EXPECT_EQ(scalar("SELECT \"NKBN\" || ':' || \"UPDUSERID\" || ':' || (\"UPDDTM\" IS NOT NULL) FROM \"RIV2\".\"D_OPEDT\""),
              QStringLiteral("3:admin:true"));
    EXPECT_EQ(scalar("SELECT string_agg(CAST(\"NKBN\" AS text), ',') FROM \"RIV2\".\"D_OPEDTU\""), QStringLiteral("3"));
    EXPECT_TRUE(listed(*f).isEmpty());
    // Once the last row is gone, the count label is empty rather than "0".
    EXPECT_EQ(f->lblKENSU->text(), QString());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(EventListTest, DeleteAgainstAHeldLockFailsAtOnce)
{
    const int no = event(1, QDate(2021, 4, 1), {7});
    auto other = secondConnection();
    other->beginTrans();
    db::Query q(*other);
    // The other connection holds the lock on the event rows for the whole delete attempt.
    LockCItemEventRows(q, no);
    auto f = open(0);
    // The delete returns false with a failure message instead of waiting for the lock. The event
    // stays current, and no transaction is left open.
    EXPECT_FALSE(f->DeleteOperation(no));
    EXPECT_TRUE(ui.saw(QStringLiteral("削除に失敗しました。")));
    other->rollbackTrans();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\" WHERE \"NKBN\" = 1"), 1);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(EventListTest, NewEventIsSelectedAfterAdding)
{
    event(1, QDate(2021, 4, 1), {1});
    event(1, QDate(2021, 4, 2), {1});
    auto f = open(1);
    // Drives the add dialog: it expects patient 1 and saves a new event dated 2021-03-30 with
    // every item on its first option. The dialog returns 7 if validation or saving fails.
    ui.onModal = [](QDialog *d) {
        auto *in = qobject_cast<TFrmInpC *>(d);
        EXPECT_NE(in, nullptr);
        if (!in)
            return int(QDialog::Rejected);
        EXPECT_EQ(in->FID, 1);
        in->LoadAndLockOperation();
        in->dtpDte->setDate(QDate(2021, 3, 30));
        for (int i = 0; i < in->itemCount(); ++i)
            in->optionButton(i, 0)->setDown(true);
        return in->ValidateOperation() && in->SaveOperation() ? int(QDialog::Accepted) : 7;
    };
    f->dbgMei->titleClick(6);  // by date, ascending
    f->bbtnAddClick();
    // The new event, number 3, sorts first by date ascending and becomes the current row. The
    // count label rises to 3.
    EXPECT_EQ(listed(*f), (QList<int>{3, 1, 2}));
    EXPECT_EQ(f->currentOCKNO(), 3);
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("3"));
}

}  // namespace
}  // namespace citem
