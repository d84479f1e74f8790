// The room-detail screen and the bed menu driven headless: checks in order,
// the private-room rule, writes in their own transaction, the list re-read
// after each write, the ward check of both menus.

#include "BedsFixture.h"

#include "FrmMntRoomkinU.h"
#include "FrmOptMenu1U.h"
#include "FrmMainMenuU.h"
#include "MntMenuLinks.h"
#include "PeopleKit.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace bedstest {
namespace {

// Sets up ward 1 with a plain room and a hidden category-5 room, and ward 2 hidden with no rooms.
// Tests open the room-detail maintenance screen and check what M_ROOMKIN holds after each action.
class RoomDetailScreenTest : public BedsTest {
protected:
    void SetUp() override
    {
        BedsTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        ward(2, QStringLiteral("西病棟"), 1);  // hidden, no rooms: still listed
        room(1, 101, QStringLiteral("101号"));
        room(1, 102, QStringLiteral("102号"), 5, 1);
    }
    void TearDown() override
    {
        f.reset();
        BedsTest::TearDown();
    }
    TFrmMntRoomkin *open()
    {
        f = std::make_unique<TFrmMntRoomkin>();
        f->show();
        settle();
        return f.get();
    }
    // Counts the M_ROOMKIN rows that match a raw SQL condition; the default TRUE counts every row.
    int periods(const QString &where = QStringLiteral("TRUE"))
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_ROOMKIN\" WHERE ") + where);
    }
    // An invalid QDate leaves its date field unchecked. The private box is unchecked first so that
    // setChecked(priv) is a real state change whenever priv is true, because Qt emits toggled only
    // on a change; this makes the screen react to the private box after each new bed count.
    void type(const QDate &from, const QDate &to, int ninzu, bool priv = false)
    {
        f->dtpHdteStr->setChecked(from.isValid());
        if (from.isValid())
            f->dtpHdteStr->setDate(from);
        f->dtpHdteEnd->setChecked(to.isValid());
        if (to.isValid())
            f->dtpHdteEnd->setDate(to);
        f->cbKositu->setChecked(false);
        f->nedtNinzu->setValue(ninzu);
        f->cbKositu->setChecked(priv);
    }
    std::unique_ptr<TFrmMntRoomkin> f;
};

TEST_F(RoomDetailScreenTest, StartShowsEveryWardAndTheFirstRoom)
{
    // Sex rule 2 and a comment are stored so the test can see them carried into the list and the
    // entry fields.
    detail(1, 101, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 4, 2, 0, QStringLiteral("窓側"));
    open();
    ASSERT_EQ(f->cmbBYO->count(), 2);
    EXPECT_EQ(f->cmbBYO->itemText(1), QStringLiteral("西病棟"));
    EXPECT_EQ(f->lblROOMCD->text(), QStringLiteral("101"));
    EXPECT_EQ(f->lblROOMNM->text(), QStringLiteral("101号"));
    // Row 1 of the room list is the hidden category-5 room 102.
    EXPECT_EQ(f->dbgMei->dataset().value(1, QStringLiteral("DSPMK")).toString(), QStringLiteral("×"));
    EXPECT_EQ(f->dbgMei->dataset().value(1, QStringLiteral("BKNM")).toString(), QString());
    const db::Dataset &h = f->dbgHai->dataset();
    ASSERT_EQ(h.recordCount(), 1);
    // The stored 1899-12-31 and 9999-12-31 bounds show as blank, and the date fields start
    // unchecked.
    EXPECT_EQ(h.value(0, QStringLiteral("YSTR")).toString(), QString());
    EXPECT_EQ(h.value(0, QStringLiteral("YEND")).toString(), QString());
    EXPECT_EQ(h.value(0, QStringLiteral("RTYP")).toString(), QStringLiteral("女部屋"));
    EXPECT_FALSE(f->dtpHdteStr->checked());
    EXPECT_FALSE(f->dtpHdteEnd->checked());
    EXPECT_EQ(f->sexRule(), 2);
    EXPECT_EQ(f->nedtNinzu->value(), 4);
    EXPECT_EQ(f->edtComm->text(), QStringLiteral("窓側"));
    EXPECT_TRUE(f->bbtnUpdate->isEnabled());
}

TEST_F(RoomDetailScreenTest, RegistrationStoresPrivateRoomWithOneBedAndRereadsList)
{
    open();
    // Correcting is off while the room has no stored period.
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    type(QDate(2024, 4, 1), QDate(), 3);
    f->cbKositu->setChecked(true);
    // Checking the private box forces the bed count to 1 and locks the field. The later
    // setValue(3) shows that the stored count comes from this rule, not from what the field shows.
    EXPECT_EQ(f->nedtNinzu->value(), 1);
    EXPECT_FALSE(f->nedtNinzu->isEnabled());
    f->nedtNinzu->setValue(3);  // whatever the field shows
    f->edtComm->setText(QStringLiteral("個室"));
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新します。\r\nよろしいですか？")});
    // The unchecked end is stored as 9999-12-31 and the writer as admin, and UPDDTM stays NULL on
    // a new row.
    EXPECT_EQ(periods(QStringLiteral("\"BYOCD\" = 1 AND \"ROOMNO\" = 101 AND \"YDTESTR\" = '2024-04-01'"
                                     " AND \"YDTEEND\" = '9999-12-31' AND \"PVFLG\" = 1 AND \"NINZU\" = 1"
                                     " AND \"COMM\" = '個室' AND \"INSUSERID\" = 'admin' AND \"UPDDTM\" IS NULL")),
              1);
    ASSERT_EQ(f->dbgHai->dataset().recordCount(), 1);
    EXPECT_EQ(f->dbgHai->dataset().value(0, QStringLiteral("YSTR")).toString(), QStringLiteral("2024/04/01"));
    EXPECT_TRUE(f->bbtnDelete->isEnabled());
}

TEST_F(RoomDetailScreenTest, ChecksRefuseInOrderAndWriteNothing)
{
    detail(1, 101, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"), 4);
    open();
    struct Case {
        const char *name;
        QDate from, to;
        int ninzu;
        bool priv;
        bool answer;
        QString message;
    };
    const QString confirm = QStringLiteral("更新します。\r\nよろしいですか？");
    // Each case passes every earlier check. The first fails on its dates even though beds is 0.
    // The second fails on beds with one valid day. The third fails because 2024-06-30 is the
    // stored period's last day. The fourth passes every check and is declined at the confirmation.
    const Case cases[] = {
        {"start after end", {2024, 8, 2}, {2024, 8, 1}, 0, false, true,
         QStringLiteral("配属開始が配属終了より大きくなっています。")},
        {"no beds", {2024, 8, 1}, {2024, 8, 1}, 0, false, true, QStringLiteral("人数を入力してください。")},
        {"overlap", {2024, 6, 30}, {}, 2, false, true, QStringLiteral("既に重複する有効期間が登録されています。")},
        {"answered no", {2024, 7, 1}, {}, 2, false, false, confirm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // A check that refuses before the confirmation leaves the queued answer unused, so the
        // queue is cleared after each case; otherwise a leftover answer would reply to the next
        // case.
        ui.answers.enqueue(c.answer);
        type(c.from, c.to, c.ninzu, c.priv);
        f->bbtnInsertClick();
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().text, c.message);
        EXPECT_EQ(ui.messages.last().caption, QStringLiteral("RIV2"));
        ui.answers.clear();
    }
    // Only the seeded period remains.
    EXPECT_EQ(periods(), 1);
}

TEST_F(RoomDetailScreenTest, WardWithoutRoomsIsRefused)
{
    open();
    // Index 1 is the hidden, roomless 西病棟.
    f->cmbBYO->setCurrentIndex(1);
    settle();
    EXPECT_EQ(f->lblROOMCD->text(), QString());
    EXPECT_EQ(f->lblROOMNM->text(), QString());
    EXPECT_TRUE(f->dbgHai->dataset().isEmpty());
    EXPECT_FALSE(f->bbtnInsert->isEnabled());
    type(QDate(2024, 4, 1), QDate(), 2);
    // The handler is called directly, going past the disabled button, to reach the screen's own
    // check for a ward without rooms.
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病室が登録されてない病棟です。")});
    EXPECT_EQ(periods(), 0);
}

TEST_F(RoomDetailScreenTest, CorrectionKeepsItsOwnPeriodAndRefusesTheNeighbour)
{
    detail(1, 101, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"), 4);
    detail(1, 101, QStringLiteral("2024-09-01"), QStringLiteral("9999-12-31"), 4);
    open();
    ASSERT_EQ(f->dbgHai->dataset().recordCount(), 2);
    // Opening selects the first period. The update with its unchanged dates passes because, as in
    // the overlap table, a corrected period is not compared with itself.
    f->edtComm->setText(QStringLiteral("改装後"));
    f->bbtnUpdateClick();  // same dates: meets not itself
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新します。\r\nよろしいですか？")});
    EXPECT_EQ(periods(QStringLiteral("\"YDTESTR\" = '2024-04-01' AND \"COMM\" = '改装後' AND \"UPDUSERID\" = 'admin'"
                                     " AND \"UPDDTM\" IS NOT NULL")),
              1);
    // After the list is read again, the corrected row stays selected.
    EXPECT_EQ(f->dbgHai->currentRecNo(), 0);

    ui.clear();
    f->dtpHdteStr->setChecked(true);
    f->dtpHdteStr->setDate(QDate(2024, 5, 1));  // the start is part of the key
    f->bbtnUpdateClick();
    // The row is changed in place rather than added, so the count stays at 2.
    EXPECT_EQ(periods(QStringLiteral("\"YDTESTR\" = '2024-05-01' AND \"YDTEEND\" = '2024-06-30'")), 1);
    EXPECT_EQ(periods(), 2);

    ui.clear();
    f->dtpHdteEnd->setChecked(true);
    // An end of 2024-09-01 reaches the next period's first day, which counts as an overlap, so the
    // May row stays as it was.
    f->dtpHdteEnd->setDate(QDate(2024, 9, 1));
    f->bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("既に重複する有効期間が登録されています。")});
    EXPECT_EQ(periods(QStringLiteral("\"YDTESTR\" = '2024-05-01' AND \"YDTEEND\" = '2024-06-30'")), 1);
}

TEST_F(RoomDetailScreenTest, DeletionAsksFirst)
{
    detail(1, 101, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"), 4);
    open();
    // The first confirmation is answered no. The second click has no answer queued and goes ahead,
    // as the row count shows.
    ui.answers.enqueue(false);
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("削除してよろしいですか？")});
    EXPECT_EQ(periods(), 1);
    f->bbtnDeleteClick();
    EXPECT_EQ(periods(), 0);
    EXPECT_TRUE(f->dbgHai->dataset().isEmpty());
    // With the list empty there is nothing selected to delete.
    EXPECT_FALSE(f->bbtnDelete->isEnabled());
}

TEST_F(RoomDetailScreenTest, FailedWriteIsReportedAndRolledBack)
{
    detail(1, 101, QStringLiteral("2024-07-01"), QStringLiteral("2024-07-31"), 4);
    open();
    // A temporary check constraint makes any row with 10 beds fail in the database after the
    // screen's own checks have passed.
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_ROOMKIN\" ADD CONSTRAINT beds_test_no_ten CHECK (\"NINZU\" <> 10)"));
    type(QDate(2024, 1, 1), QDate(2024, 1, 31), 10);
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("登録に失敗しました。"));
    // No transaction is left open and only the seeded row remains, so the failed insert left
    // nothing behind.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(periods(), 1);
    // The list was read again all the same.
    EXPECT_EQ(f->dbgHai->dataset().recordCount(), 1);
}

TEST_F(RoomDetailScreenTest, MenusCheckForAWardFirst)
{
    // The maintenance menu has an entry under bbtn08 and the main menu one under bbtnOpt1; the
    // later MntMenuScreen call uses the first of these.
    EXPECT_TRUE(IsMntMenuScreenRegistered(QStringLiteral("bbtn08")));
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtnOpt1")));
    QStringList opened;
    ui.onModal = [&](QDialog *d) {
        opened << d->objectName();
        return 0;
    };
    // The main menu offers the option only while it is switched on.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 1000"));
    // With the option on, the option menu's button O5 opens the room-detail screen as a modal
    // dialog, and the hook records it by object name.
    TFrmOptMenu1 menu;
    EXPECT_EQ(menu.bbtnO5->text(), QStringLiteral("病室詳細メンテ"));
    menu.bbtnO5->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("FrmMntRoomkin")});

    // Removing every room and ward makes both entry points refuse to open the screen.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\""));
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
    opened.clear();
    menu.bbtnO5->click();
    MntMenuScreen(QStringLiteral("bbtn08"))(menu);
    EXPECT_TRUE(opened.isEmpty());
    // One message comes from the option button and one from the maintenance-menu entry, and
    // neither opens a dialog.
    ASSERT_EQ(ui.messages.size(), 2);
    for (const UiScript::Message &m : ui.messages) {
        EXPECT_EQ(m.text, QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。"));
        EXPECT_EQ(m.caption, QStringLiteral("RIV2"));
    }
}

}  // namespace
}  // namespace bedstest
