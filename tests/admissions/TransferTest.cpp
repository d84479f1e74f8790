// Transfer input: closing the source one second before, the ward-period
// marks, corrections, the checks and the protocol against another
// workstation.

#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "StayFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace staytest;

namespace {

class TransferTest : public StayDbTest {
protected:
    // `corrected` names the stretch being corrected (0 for a new transfer), `rno` its version, and
    // FintUPD switches the dialog into correction mode; events are processed so the dialog's
    // loading, and any message it shows, happens before the caller edits fields.
    std::unique_ptr<TFrmInpTen> open(int source, int corrected = 0, int rno = 0)
    {
        auto f = std::make_unique<TFrmInpTen>();
        f->FintMNTKNO = source;
        f->FintSNTKNO = corrected;
        f->FintSRNO = rno;
        f->FintUPD = corrected != 0 ? 1 : 0;
        f->show();
        QApplication::processEvents();
        return f;
    }
    // A transfer of the open stretch `source` at `t` into a room: 101 kind
    // 0, 201 and 202 kind 3, 301 kind 4 (the ward is the room / 100).
    std::unique_ptr<TFrmInpTen> transfer(int source, const QDateTime &t, int room)
    {
        auto f = open(source);
        f->pdeTDTM->setValue(t);
        // A `room` below 100 is a ward code alone, with no room chosen: transfer(1, t, 2) picks
        // ward 2, while 301 picks ward 3 then room 301.
        stayform::selectCode(f->cmbBYO, room < 100 ? room : room / 100);
        if (room >= 100)
            stayform::selectCode(f->cmbROOM, room);
        return f;
    }
    int doTransfer(int source, const QDateTime &t, int room)
    {
        auto f = transfer(source, t, room);
        f->bbtnUpdate->click();
        // Any message means the transfer did not go through; the UI record is cleared so the next
        // step starts empty.
        EXPECT_EQ(allTexts(), "") << "transfer of " << source;
        ui->clear();
        // FintSNTKNO is the number of the new stretch, so chains of transfers can be built from
        // the return value.
        return f->FintSNTKNO;
    }
};

}  // namespace

TEST_F(TransferTest, ClosesTheSourceOneSecondBefore)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    // 00:01 is the earliest allowed time of the day; the source must then end at 00:00:59.
    auto f = transfer(1, at(2024, 5, 3, 0, 1), 2);
    f->edtBIKO->setText(QStringLiteral("転棟  "));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The new stretch takes the next free number, here 2.
    EXPECT_EQ(f->FintSNTKNO, 2);
    EXPECT_EQ(curTime(1, "TAIDTM"), "2024-05-03 00:00:59");
    EXPECT_EQ(cur(1, "TAIKBN"), "2");
    // The source's end is written into its current version, not into a new version.
    EXPECT_EQ(cur(1, "RNO"), "1");  // in place
    EXPECT_EQ(curTime(2, "NYUDTM"), "2024-05-03 00:01:00");
    EXPECT_EQ(cur(2, "NYUKBN"), "2");
    EXPECT_EQ(cur(2, "NNTKNO"), "1");
    EXPECT_EQ(cur(2, "BKSYU"), "3");
    // Trailing blanks of the remark are dropped.
    EXPECT_EQ(cur(2, "BIKO"), "転棟");
    EXPECT_EQ(cur(2, "NKKBN"), "1");
    // The dialog commits and leaves no transaction open.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(TransferTest, FieldRefusals)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    struct Case {
        const char *name;
        QDateTime t;
        int ward;
        QString message;
    };
    const Case cases[] = {
        {"midnight", at(2024, 5, 3, 0, 0), 2, "０時０分は仕様上指定できません。０時１分等での対応をお願いします。"},
        {"at the source's start", at(2024, 5, 1, 10, 0), 2, "現在入室以前の転入日時は指定できません。"},
        {"nothing differs", at(2024, 5, 3, 10, 0), 1, "全ての項目が転出前と変更ありません。"},
    };
    for (const Case &k : cases) {
        ui->clear();
        auto f = transfer(1, k.t, k.ward);
        // A remark is typed in every case, so "nothing differs" also shows that a remark alone
        // does not count as a change.
        f->edtBIKO->setText(QStringLiteral("変えた"));
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), k.message) << k.name;
        EXPECT_TRUE(f->isVisible()) << k.name;
    }
    // No refusal wrote a row; only the seeded stay exists.
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\""), 1);
}

// Marks as one table: the exit mark of the source and the entry mark of the
// new row, over a chain of transfers.
TEST_F(TransferTest, WardPeriodMarks)
{
    struct Case {
        const char *name;
        int firstKind;
        QList<int> rooms;
        QList<QString> expected;  // per row of the chain: "BKSYU/NKKBN/TKKBN"
    };
    // Each expected row is "BKSYU/NKKBN/TKKBN" in entry order; e.g. "4 to 3": the kind-4 source
    // gets exit mark 1 and the new kind-3 row entry mark 1, while in "4 to 0 to 4 continues" the
    // second entry into kind 4 gets entry mark 0.
    const Case cases[] = {
        {"3 to 0", 3, {101}, {"3/0/1", "0/0/0"}},
        {"4 to 0", 4, {101}, {"4/0/0", "0/0/0"}},
        {"4 to 3", 4, {201}, {"4/0/1", "3/1/0"}},
        {"3 to 3", 3, {202}, {"3/0/0", "3/0/0"}},
        {"first entry into 4", 0, {301}, {"0/0/0", "4/1/0"}},
        {"4 to 0 to 4 continues", 0, {301, 101, 301}, {"0/0/0", "4/1/0", "0/0/0", "4/0/0"}},
        {"3 to 1 to 3 reopens", 3, {102, 201}, {"3/0/0", "1/0/0", "3/0/0"}},
    };
    int base = 1;
    int patient = 10;
    for (const Case &k : cases) {
        addPatient(patient, QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
        addStay(base, patient, at(2024, 5, 1, 10, 0), k.firstKind);
        // The first row's entry mark is cleared so only marks written by the transfers show.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKKBN\" = 0 WHERE \"NTKNO\" = %1").arg(base));
        int src = base;
        int day = 2;
        for (int w : k.rooms)
            src = doTransfer(src, at(2024, 5, day++, 10, 0), w);
        const QString got = scalar(QStringLiteral("SELECT string_agg(\"BKSYU\"||'/'||\"NKKBN\"||'/'||\"TKKBN\", ' ' ORDER BY \"NYUDTM\")"
                                                  " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = %1 AND \"NKBN\" = 1")
                                   .arg(base));
        QStringList exp;
        for (const QString &e : k.expected)
            exp << e;
        EXPECT_EQ(got, exp.join(' ')) << k.name;
        // Numbers grow by max + 1, so starting the next case after the chain's last stretch gives
        // it unused numbers.
        base = src + 1;
        ++patient;
    }
}

TEST_F(TransferTest, CategoryOnlyOnTheFirstEntryIntoRehabilitation)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    auto f = transfer(1, at(2024, 5, 2, 10, 0), 3);
    // The category list is open only when the transfer is the chain's first entry into kind 4
    // (ward 3).
    EXPECT_TRUE(f->cmbKAIKBN->isEnabled());
    f->cmbKAIKBN->setCurrentIndex(1);
    f->bbtnUpdate->click();
    EXPECT_EQ(cur(2, "KAIKBN"), "1");
    // After leaving ward 3 for ward 1, a second entry into ward 3 no longer offers the category.
    const int back = doTransfer(2, at(2024, 5, 3, 10, 0), 1);
    auto g = transfer(back, at(2024, 5, 4, 10, 0), 3);
    EXPECT_FALSE(g->cmbKAIKBN->isEnabled());
}

TEST_F(TransferTest, CorrectionOfALaterClosedRowKeepsItsEnd)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    const int second = doTransfer(1, at(2024, 5, 2, 10, 0), 2);  // kind 3
    const int third = doTransfer(second, at(2024, 5, 5, 10, 0), 1);
    // The second row (kind 3) was closed by the move into kind 0 and carries exit mark 1.
    ASSERT_EQ(cur(second, "TKKBN"), "1");
    // correct the second row's time and remark
    auto f = open(1, second, 1);
    EXPECT_EQ(f->slblTitle->text(), QStringLiteral("転入入力　【修正】"));
    f->pdeTDTM->setValue(at(2024, 5, 2, 11, 0));
    f->edtBIKO->setText(QStringLiteral("直し"));
    f->bbtnUpdate->click();
    // The changed time crosses a kind boundary, so the dialog asks for confirmation; the scripted
    // answer lets it continue.
    EXPECT_EQ(allTexts(), "転入日時が変更され、転入前の評価種別と転入後の評価種別が違っています。\r\n"
                          "入力済み必要度があれば入力が有効でなくなる可能性がありますがよろしいですか？");
    // A correction writes a new version of the corrected row.
    EXPECT_EQ(cur(second, "RNO"), "2");
    EXPECT_EQ(cur(second, "TAIKBN"), "2");
    // The end, exit kind and marks set by the later transfer are kept in the new version.
    EXPECT_EQ(curTime(second, "TAIDTM"), "2024-05-05 09:59:59");
    EXPECT_EQ(cur(second, "DKBN"), "0");
    EXPECT_EQ(cur(second, "TKKBN"), "1");
    EXPECT_EQ(cur(second, "NKKBN"), "1");
    // The source's end follows the corrected time, one second before 11:00.
    EXPECT_EQ(curTime(1, "TAIDTM"), "2024-05-02 10:59:59");
    // The row after the corrected one keeps its entry mark.
    EXPECT_EQ(cur(third, "NKKBN"), "0");

    // a time at or after that end is refused
    ui->clear();
    // Version 2 is now the current one, so the correction is opened against it.
    auto g = open(1, second, 2);
    g->pdeTDTM->setValue(at(2024, 5, 5, 10, 0));
    g->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "転入日時が既に入力済みの退出日時以降になっています。");

    // an unchanged correction writes nothing
    ui->clear();
    // Taken after the refused attempt, so only the unchanged correction is checked.
    const QString before = snapshot();
    auto h = open(1, second, 2);
    h->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(h->result(), QDialog::Accepted);
    EXPECT_EQ(snapshot(), before);
}

// Correcting the first transfer of a chain: a correction that keeps the
// kinds keeps the source's exit mark as stored (a re-entry may have cleared
// it to continue the period); one that changes the kind derives it again.
TEST_F(TransferTest, CorrectionKeepsTheSourceExitMarkUnlessAKindChanges)
{
    struct Case {
        const char *name;
        int firstKind;
        int out;        // room of the first transfer
        int back;       // room of the re-entry, 0 none
        QDateTime time; // corrected time of the first transfer
        int room;       // room chosen in the correction
        const char *expected;  // per row of the chain: "BKSYU/NKKBN/TKKBN"
    };
    const Case cases[] = {
        {"3 to 0 to 3, time corrected", 3, 101, 201, at(2024, 5, 3, 8, 0), 101, "3/1/0 0/0/0 3/0/0"},
        {"4 to 0 to 4, time corrected", 4, 101, 301, at(2024, 5, 3, 8, 0), 101, "4/1/0 0/0/0 4/0/0"},
        {"4 to 1 to 4, time corrected", 4, 102, 301, at(2024, 5, 3, 8, 0), 102, "4/1/0 1/0/0 4/0/0"},
        {"3 to 0, corrected into kind 3", 3, 101, 0, at(2024, 5, 3, 0, 1), 202, "3/1/0 3/0/0"},
        {"4 to 0, corrected into kind 1", 4, 101, 0, at(2024, 5, 3, 0, 1), 102, "4/1/1 1/0/0"},
    };
    int base = 1;
    int patient = 10;
    for (const Case &k : cases) {
        addPatient(patient, QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
        addStay(base, patient, at(2024, 5, 1, 10, 0), k.firstKind);
        // The first row's entry mark is set to 1, so the first part of each expected string is
        // "x/1/".
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKKBN\" = 1 WHERE \"NTKNO\" = %1").arg(base));
        const int first = doTransfer(base, at(2024, 5, 3, 0, 1), k.out);
        int last = first;
        if (k.back != 0)
            last = doTransfer(first, at(2024, 5, 10, 10, 0), k.back);
        auto f = open(base, first, 1);
        f->pdeTDTM->setValue(k.time);
        // The room is always chosen here, so the corrected kind comes from the room code.
        stayform::selectCode(f->cmbBYO, k.room / 100);
        stayform::selectCode(f->cmbROOM, k.room);
        f->bbtnUpdate->click();
        EXPECT_EQ(f->result(), QDialog::Accepted) << k.name << ": " << allTexts().toStdString();
        ui->clear();
        EXPECT_EQ(cur(first, "RNO"), "2") << k.name;
        const QString got = scalar(QStringLiteral("SELECT string_agg(\"BKSYU\"||'/'||\"NKKBN\"||'/'||\"TKKBN\", ' ' ORDER BY \"NYUDTM\")"
                                                  " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = %1 AND \"NKBN\" = 1")
                                   .arg(base));
        EXPECT_EQ(got.toStdString(), k.expected) << k.name;
        // Next case starts after the chain's last number, keeping numbers unused.
        base = last + 1;
        ++patient;
    }
}

TEST_F(TransferTest, ProtocolAgainstAnotherWorkstation)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 2, 9, 0));
    const QString before = snapshot();
    {
        // The dialog is opened before the lock is taken, so the conflict is found only on saving.
        auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
        holdStretch(1);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgEvalLocked);
        // After a lock conflict the save button stays disabled.
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
        EXPECT_FALSE(conn().inTransaction());
        // Releases the lock so the next block can take it.
        other->rollbackTrans();
    }
    {
        ui->clear();
        auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
        // A lock on the evaluation row refuses the save with the same message as a lock on the
        // stay.
        holdEvaluation(1);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgEvalLocked);
        other->rollbackTrans();
    }
    // Neither refused save wrote anything.
    EXPECT_EQ(snapshot(), before);
    {
        ui->clear();
        auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
        // A remark of blanks only counts as unchanged; the room change after it is what is
        // reported.
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = '  ' WHERE \"NTKNO\" = 1");  // blanks: no change
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ROOMNO\" = 102 WHERE \"NTKNO\" = 1");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgChanged);
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    }
    {
        ui->clear();
        auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
        // These committed changes build on the earlier ones; the dialog, opened before this one,
        // now finds no current row.
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 1");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgDeleted);
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Workstation A's list still shows the row open while B transfers or
// discharges the patient; A then opens the transfer from that row. Before,
// A's transfer closed the row a second time and the chain forked.
TEST_F(TransferTest, RowLeftElsewhereBeforeTheDialogOpenedIsRefused)
{
    struct Case {
        const char *name;
        bool discharged;  // B discharged instead of transferring
    };
    const Case cases[] = {{"transferred by B", false}, {"discharged by B", true}};
    int id = 0;
    for (const Case &k : cases) {
        ++id;
        const int source = id * 10;
        // Each case uses its own patient and source number (10, then 20).
        addStay(source, id, at(2024, 5, 1, 10, 0));
        if (k.discharged) {
            auto b = std::make_unique<TFrmInpTai>();
            b->FintNTKNO = source;
            b->show();
            QApplication::processEvents();
            b->pdeTDTM->setValue(at(2024, 5, 2, 16, 0));
            b->bbtnUpdate->click();
        } else {
            doTransfer(source, at(2024, 5, 2, 16, 37), 2);
        }
        ASSERT_EQ(allTexts(), "") << k.name;
        // B's action must have closed the source before A's dialog is opened from it.
        ASSERT_NE(cur(source, "TAIKBN"), "0") << k.name;
        const QString before = snapshot();

        // A's dialog opens after B's change; the closed source is found when saving.
        auto a = transfer(source, at(2024, 5, 3, 14, 5), 301);
        a->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), ten::kMsgSourceClosed) << k.name;
        EXPECT_FALSE(a->bbtnUpdate->isEnabled()) << k.name;
        EXPECT_NE(a->result(), QDialog::Accepted) << k.name;
        // Nothing is written, no transaction is left open, and the button stays disabled.
        EXPECT_EQ(snapshot(), before) << k.name;
        EXPECT_FALSE(conn().inTransaction()) << k.name;
        ui->clear();
    }
}

TEST_F(TransferTest, RemarkBlanksAreNoChangeByOthers)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'メモ' WHERE \"NTKNO\" = 1");
    auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
    // Blanks around the same remark do not count as another workstation's change, so the transfer
    // is accepted.
    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = ' メモ  ' WHERE \"NTKNO\" = 1");
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_F(TransferTest, OpenTransactionRefused)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
    // A transaction already open on this connection makes the dialog refuse as if the stay were
    // locked.
    conn().beginTrans();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "この入院情報は他で使用中のためロックされています。現在更新できません。");
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    conn().rollbackTrans();
    // The rollback removes nothing the dialog wrote, since only the seeded stay exists.
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\""), 1);
}

TEST_F(TransferTest, ReassignErrorLeavesEverythingAndKeepsTheDialogOpen)
{
    addStay(1, 1, at(2024, 5, 1, 10, 0));
    addEval(1, 1, at(2024, 5, 2, 9, 0));
    // The evaluation and the trigger make the re-fitting step fail during the save.
    breakReassign();
    const QString before = snapshot();
    auto f = transfer(1, at(2024, 5, 3, 10, 0), 2);
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "登録に失敗しました。");
    // The stay rows written before the failure are rolled back with it.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f->isVisible());
    // The new stretch number is not kept after a failed save.
    EXPECT_EQ(f->FintSNTKNO, 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(TransferTest, MissingSourceEndsWithCancel)
{
    // Stretch 42 does not exist; the dialog shows its message while loading and ends rejected.
    auto f = open(42);
    QApplication::processEvents();
    EXPECT_EQ(allTexts(), "転入元データが削除されています。");
    EXPECT_EQ(f->result(), QDialog::Rejected);
}
