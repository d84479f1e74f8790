// Admission list: its filters, the actions a row offers, the sort rule, the
// double click, the row found again after a dialog, its settings, empty
// masters, and the chain repair before the list is read.

#include "FrmInpNyuU.h"
#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "FrmNTMainU.h"
#include "IniFile.h"
#include "RepairFixture.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace admlist;
using staytest::at;

namespace {

// Fixture of the list tests: the repair fixture with all six NTMAIN settings zeroed before each
// test and the list form closed after it, ahead of the base teardown.
class NTMainTest : public RepairDbTest {
protected:
    void SetUp() override
    {
        RepairDbTest::SetUp();
        ASSERT_TRUE(EnsureAppFolder());
        for (const char *k : {"KA", "BYO", "NONLY", "TTNO", "JOGAI", "MOJI"})
            WriteIniInt(QStringLiteral("NTMAIN"), QString::fromLatin1(k), 0);
    }
    void TearDown() override
    {
        // Closing comes before the base teardown, so the form is destroyed (and its settings are
        // written) before the fixture's own cleanup runs.
        closeList();
        RepairDbTest::TearDown();
    }

    // The list as the main menu opens it (FintID 0), shown.
    TFrmNTMain &openList(int FintID = 0)
    {
        // FintID 0 builds the form directly, as the main menu does. Any other value goes through
        // OpenNTMainForPatient. Either way the global FrmNTMain must be set afterwards, because it
        // is dereferenced on return.
        if (FintID == 0) {
            FrmNTMain = new TFrmNTMain;
            FrmNTMain->FintID = 0;
            FrmNTMain->show();
        } else {
            OpenNTMainForPatient(nullptr, FintID);
        }
        return *FrmNTMain;
    }
    void closeList()
    {
        CloseNTMain();
        // Runs the pending deleteLater, so the form is really gone before NTMainExists or the
        // saved settings are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<int> listed(const TAdmListFilter &f)
    {
        db::Query q(conn());
        QList<int> r;
        // Reads the query result in its own order; the expected lists in Filters depend on that
        // order.
        for (db::Dataset &d = OpenAdmissionList(q, f); !d.eof(); d.next())
            r << d.asInt(QStringLiteral("NTKNO"));
        return r;
    }
    static QList<int> shown(TFrmNTMain &f)
    {
        QList<int> r;
        for (int i = 0; i < f.list().recordCount(); ++i)
            r << f.list().value(i, QStringLiteral("NTKNO")).toInt();
        return r;
    }
    static int currentNTKNO(TFrmNTMain &f)
    {
        const int r = f.dbgMei->currentRecNo();
        // currentRecNo is negative when no row is selected, and the helper then returns 0, which
        // is never a stay number used here.
        return r < 0 ? 0 : f.list().value(r, QStringLiteral("NTKNO")).toInt();
    }
    static void select(TFrmNTMain &f, int ntkno)
    {
        // With no match the selection is left as it was. With several matches the last one wins.
        for (int i = 0; i < f.list().recordCount(); ++i)
            if (f.list().value(i, QStringLiteral("NTKNO")).toInt() == ntkno)
                f.dbgMei->setCurrentRecNo(i);
    }
    static int readNTMain(const char *key)
    {
        // -1 marks a key that was never written, unlike a saved 0.
        int v = -1;
        ReadIniInt(QStringLiteral("NTMAIN"), QString::fromLatin1(key), v);
        return v;
    }
};

}  // namespace

// Stay 1 runs from 23:00 on 03-31 to 00:30 on 04-01, and stay 2 follows it, still open. Stay 4
// ended on 03-31 and stay 5 begins on 04-02, so with nOnly on 04-01 they drop out and 1, 2, 3 and
// 6 remain. The date only matters with nOnly: the unfiltered case lists 5 as well. Stay 7 is a
// superseded version and never appears. Stay 6 is the only one in department 2 and the only one
// outside ward 1.
TEST_F(NTMainTest, Filters)
{
    addStay(1, 1, at(2024, 3, 31, 23), 0, 0, at(2024, 4, 1, 0, 30), 2);  // over midnight
    addStay(2, 1, at(2024, 4, 1, 0, 30, 1), 0, 1);                        // open, same stay
    addStay(3, 2, at(2024, 3, 1, 10));                                    // open since March
    addStay(4, 2, at(2024, 3, 1, 10), 0, 0, at(2024, 3, 31, 15), 1);      // ended the day before
    addStay(5, 2, at(2024, 4, 2, 10));                                    // begins the day after
    testsupport::insertStay(conn(), testsupport::Stay(6, 1, "2024-04-01 10:00").at(2, 201, 2).excluded());
    testsupport::insertStay(conn(), testsupport::Stay(7, 1, "2024-04-01 11:00").version(1, 2));  // superseded

    struct Case {
        const char *name;
        TAdmListFilter f;
        QList<int> expected;
    };
    auto f = [](auto set) {
        // Every case starts from 2024-04-01, and the lambda then changes only the fields it names.
        TAdmListFilter x;
        x.date = QDate(2024, 4, 1);
        set(x);
        return x;
    };
    const Case cases[] = {
        {"everything current", f([](TAdmListFilter &) {}), {1, 2, 3, 4, 5, 6}},
        {"in hospital on 2024-04-01", f([](TAdmListFilter &x) { x.nOnly = true; }), {1, 2, 3, 6}},
        {"in hospital on 2024-03-31", f([](TAdmListFilter &x) { x.nOnly = true; x.date = QDate(2024, 3, 31); }),
         {1, 3, 4}},
        {"closed ones hidden", f([](TAdmListFilter &x) { x.ttno = true; }), {2, 3, 5, 6}},
        {"excluded hidden", f([](TAdmListFilter &x) { x.jogai = true; }), {1, 2, 3, 4, 5}},
        {"department", f([](TAdmListFilter &x) { x.KACD = 2; }), {6}},
        {"ward", f([](TAdmListFilter &x) { x.BYOCD = 1; }), {1, 2, 3, 4, 5}},
        {"patient", f([](TAdmListFilter &x) { x.ID = 2; }), {3, 4, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.f), c.expected) << c.name;
}

TEST_F(NTMainTest, ActionEnabling)
{
    struct Case {
        bool row;
        int TAIKBN, NYUKBN;
        // The six flags, in the order named here, follow AdmissionActions. An open admission
        // (TAIKBN 0, NYUKBN 1) offers discharge, transfer, cancelling the admission and details.
        // An open transfer-in (NYUKBN 2) offers cancelling the transfer instead of the admission.
        // A discharge (TAIKBN 1) offers cancelling it and details. A row closed by a transfer
        // (TAIKBN 2) offers details only.
        TAdmActions expected;  // inpTai inpTen backNyu backTai backTen shosai
    };
    const Case cases[] = {
        {false, 0, 0, {false, false, false, false, false, false}},
        {true, 0, 1, {true, true, true, false, false, true}},
        {true, 0, 2, {true, true, false, false, true, true}},
        {true, 1, 1, {false, false, false, true, false, true}},
        {true, 1, 2, {false, false, false, true, false, true}},
        {true, 2, 1, {false, false, false, false, false, true}},
        {true, 2, 2, {false, false, false, false, false, true}},
    };
    // Compared with ==, because one expectation per flag would hide which case failed.
    for (const Case &c : cases)
        EXPECT_TRUE(AdmissionActions(c.row, c.TAIKBN, c.NYUKBN) == c.expected)
            << c.row << " TAIKBN " << c.TAIKBN << " NYUKBN " << c.NYUKBN;
}

TEST_F(NTMainTest, EmptyListDisablesAllButAdmission)
{
    TFrmNTMain &f = openList();
    EXPECT_TRUE(f.list().isEmpty());
    // With no rows the count label is empty rather than "0".
    EXPECT_TRUE(f.lblKENSU->text().isEmpty());
    EXPECT_TRUE(f.actInpNyu->isEnabled());
    for (QAction *a : {f.actInpTai, f.actInpTen, f.actBackNyu, f.actBackTai, f.actBackTen, f.actShosai})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(f.bbtnShosai->isEnabled());
    // Admission is the one action that needs no selected row.
    EXPECT_TRUE(f.bbtnInpNyu->isEnabled());
}

TEST_F(NTMainTest, RowActionsFollowSelection)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1);
    addStay(3, 2, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 9, 10), 1);
    TFrmNTMain &f = openList();
    EXPECT_EQ(f.lblKENSU->text(), QStringLiteral("3"));
    // Stay 2 is an open transfer-in, so cancelling the transfer is offered and cancelling the
    // admission is not.
    select(f, 2);
    EXPECT_TRUE(f.bbtnBackTen->isEnabled());
    EXPECT_FALSE(f.bbtnBackNyu->isEnabled());
    // Stay 1 is closed by a transfer, so it cannot be discharged but still shows its details.
    select(f, 1);
    EXPECT_FALSE(f.bbtnInpTai->isEnabled());
    EXPECT_TRUE(f.bbtnShosai->isEnabled());
    select(f, 3);
    EXPECT_TRUE(f.bbtnBackTai->isEnabled());
}

TEST_F(NTMainTest, SortRule)
{
    addStay(1, 2, at(2024, 4, 2, 10));
    addStay(2, 1, at(2024, 4, 1, 10));
    addStay(3, 2, at(2024, 4, 3, 10));
    TFrmNTMain &f = openList();
    EXPECT_EQ(shown(f), QList<int>({1, 2, 3}));
    // Sorting by patient ID puts 2 (patient 1) first; patient 2's stays 1 and 3 then keep their
    // previous order.
    f.dbgMei->titleClick(9);  // 患者ID: first click ascending
    EXPECT_EQ(shown(f), QList<int>({2, 1, 3}));
    EXPECT_EQ(f.FOldField, QStringLiteral("ID"));
    EXPECT_TRUE(f.FSortAsc);
    // A new column starts descending: 3 (04-03), 1 (04-02), 2 (04-01).
    f.dbgMei->titleClick(5);  // 入室日時: another column descending
    EXPECT_EQ(shown(f), QList<int>({3, 1, 2}));
    EXPECT_FALSE(f.FSortAsc);
    f.dbgMei->titleClick(5);  // the same column again: ascending
    EXPECT_EQ(shown(f), QList<int>({2, 1, 3}));
    EXPECT_TRUE(f.FSortAsc);
    // Re-reading the list keeps the sort, so the order is unchanged.
    f.bbtnRequery->click();  // kept over a re-read
    EXPECT_EQ(shown(f), QList<int>({2, 1, 3}));
}

TEST_F(NTMainTest, TransferRowWithoutSourceOpensNothing)
{
    // Stay 2's source must end one second before stay 2 begins, as 09:59:59 does in the next test.
    // Here it ends at 09:00, so no source is found: the double click opens no dialog and shows one
    // warning.
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 0), 2);  // not one second before
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1);
    TFrmNTMain &f = openList();
    select(f, 2);
    int dialogs = 0;
    ui->onModal = [&dialogs](QDialog *) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    f.dbgMeiDblClick();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("入退院管理"));
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("転入元データ矛盾エラーが発生しました。"));
}

TEST_F(NTMainTest, DoubleClickOpensTheRowsDialog)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1);
    // RNO 4 makes the transfer dialog's FintSRNO come from the row itself rather than a default of
    // 1.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"RNO\" = 4 WHERE \"NTKNO\" = 2"));
    addStay(3, 2, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 9, 10), 1);
    TFrmNTMain &f = openList();
    QString seen;
    ui->onModal = [&seen](QDialog *d) {
        if (auto *t = qobject_cast<TFrmInpTai *>(d))
            seen = QStringLiteral("Tai %1 %2").arg(t->FintNTKNO).arg(t->FintUPD);
        else if (auto *n = qobject_cast<TFrmInpNyu *>(d))
            seen = QStringLiteral("Nyu %1 %2").arg(n->FintKNO).arg(n->FintUPD);
        else if (auto *t2 = qobject_cast<TFrmInpTen *>(d))
            seen = QStringLiteral("Ten %1 %2 %3 %4").arg(t2->FintMNTKNO).arg(t2->FintSNTKNO).arg(t2->FintSRNO).arg(t2->FintUPD);
        return int(QDialog::Rejected);
    };
    struct Case {
        int ntkno;
        QString expected;
    };
    // Stay 1, closed by a transfer, opens its own admission input. Stay 2 opens the transfer input
    // with source 1, target 2 and RNO 4. Stay 3, a discharge, opens the discharge input.
    const Case cases[] = {
        {1, QStringLiteral("Nyu 1 1")},  // closed by a transfer: its own input
        {2, QStringLiteral("Ten 1 2 4 1")},
        {3, QStringLiteral("Tai 3 1")},
    };
    for (const Case &c : cases) {
        seen.clear();
        select(f, c.ntkno);
        f.dbgMeiDblClick();
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(NTMainTest, RowLocatedAfterEachDialog)
{
    for (int i = 1; i <= 30; ++i)
        addStay(i, 1 + i % 2, at(2024, 4, 1, 10).addSecs(i * 60));
    TFrmNTMain &f = openList();
    select(f, 5);
    // Each dialog writes a row and hands its number back.
    struct Case {
        QAction *action;
        int written;
    };
    const Case cases[] = {{f.actInpNyu, 40}, {f.actInpTai, 41}, {f.actInpTen, 42}};
    for (const Case &c : cases) {
        // Each accepted dialog inserts row c.written and hands its number back through the
        // dialog's own field. The list is then expected to be re-read with that row current. c is
        // captured by reference and is only used during this iteration's trigger.
        ui->onModal = [this, &c](QDialog *d) {
            addStay(c.written, 2, at(2024, 5, 1, 10));
            if (auto *n = qobject_cast<TFrmInpNyu *>(d))
                n->FintKNO = c.written;
            else if (auto *t = qobject_cast<TFrmInpTai *>(d))
                t->FintNTKNO = c.written;
            else if (auto *t2 = qobject_cast<TFrmInpTen *>(d))
                t2->FintSNTKNO = c.written;
            return int(QDialog::Accepted);
        };
        select(f, 5);
        c.action->trigger();
        EXPECT_EQ(currentNTKNO(f), c.written) << c.action->objectName().toStdString();
    }
    // A cancelled dialog leaves the list as it was.
    ui->onModal = [](QDialog *) { return int(QDialog::Rejected); };
    // A rejected dialog must leave stay 7 current, not move the selection to the first row.
    select(f, 7);
    f.actInpNyu->trigger();
    EXPECT_EQ(currentNTKNO(f), 7);
}

TEST_F(NTMainTest, DoubleClickKeepsTheView)
{
    for (int i = 1; i <= 60; ++i)
        addStay(i, 1, at(2024, 4, 1, 10).addSecs(i * 60), 0, 0, at(2024, 4, 2, 10), 1);
    TFrmNTMain &f = openList();
    f.resize(1000, 500);
    f.dbgMei->setTopRecNo(20);
    f.dbgMei->setCurrentRecNo(23);
    // The top row is read back after being set, because the grid may adjust a top row it cannot
    // show.
    const int top = f.dbgMei->topRecNo();
    ui->onModal = [](QDialog *) { return int(QDialog::Accepted); };
    f.dbgMeiDblClick();
    EXPECT_EQ(f.dbgMei->topRecNo(), top);
    EXPECT_EQ(f.dbgMei->currentRecNo(), 23);
}

TEST_F(NTMainTest, DischargeCancelledFromTheList)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 9, 10), 1);
    addStay(2, 2, at(2024, 4, 1, 10));
    TFrmNTMain &f = openList();
    select(f, 1);
    // Queues a yes for the confirmation the cancel button asks.
    ui->answers.enqueue(true);
    f.bbtnBackTai->click();
    // The discharge is undone (TAIKBN 0), the row stays current, and it now counts as an open
    // admission, so cancelling the admission is enabled.
    EXPECT_EQ(cur(1, QStringLiteral("TAIKBN")), QStringLiteral("0"));
    EXPECT_EQ(currentNTKNO(f), 1);
    EXPECT_TRUE(f.actBackNyu->isEnabled());
}

TEST_F(NTMainTest, OpenedForAPatient)
{
    // Every filter is saved as on, to show that a list opened for a patient ignores them all.
    for (const char *k : {"KA", "BYO", "NONLY", "TTNO", "JOGAI"})
        WriteIniInt(QStringLiteral("NTMAIN"), QString::fromLatin1(k), 1);
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 10), 1);
    addStay(2, 2, at(2024, 4, 1, 10));
    TFrmNTMain &f = openList(1);
    EXPECT_TRUE(NTMainExists());
    // A second open for patient 2 is ignored while a list exists, so FintID stays 1.
    OpenNTMainForPatient(nullptr, 2);  // one is open: nothing happens
    EXPECT_EQ(FrmNTMain->FintID, 1);
    EXPECT_EQ(f.cmbKa->currentIndex(), 0);
    EXPECT_EQ(f.cmbByo->currentIndex(), 0);
    EXPECT_FALSE(f.cbNOnly->isChecked());
    EXPECT_FALSE(f.cbTTno->isChecked());
    EXPECT_FALSE(f.cbJogai->isChecked());
    // The date picker is disabled because nOnly is unticked.
    EXPECT_FALSE(f.dtpDte->isEnabled());
    EXPECT_EQ(f.nedtID->value(), 1);
    EXPECT_EQ(shown(f), QList<int>({1}));
    f.pmFontBig->trigger();
    closeList();
    EXPECT_FALSE(NTMainExists());
    // Closing leaves the saved filters at 1, while the font choice is still saved as MOJI 1.
    for (const char *k : {"KA", "BYO", "NONLY", "TTNO", "JOGAI"})
        EXPECT_EQ(readNTMain(k), 1) << k;
    EXPECT_EQ(readNTMain("MOJI"), 1);
}

TEST_F(NTMainTest, OpenedFromTheMainMenuKeepsItsFilters)
{
    WriteIniInt(QStringLiteral("NTMAIN"), QStringLiteral("BYO"), 2);
    WriteIniInt(QStringLiteral("NTMAIN"), QStringLiteral("TTNO"), 1);
    WriteIniInt(QStringLiteral("NTMAIN"), QStringLiteral("MOJI"), 1);
    // Kind 3 puts these two stays in ward 2, and stay 3 stays in ward 1.
    addStay(1, 1, at(2024, 4, 1, 10), 3);                                  // ward 2, open
    addStay(2, 1, at(2024, 4, 1, 10), 3, 0, at(2024, 4, 2, 10), 1);        // ward 2, closed
    addStay(3, 1, at(2024, 4, 1, 10));                                     // ward 1
    TFrmNTMain &f = openList();
    EXPECT_EQ(f.cmbByo->currentData().toInt(), 2);
    EXPECT_TRUE(f.cbTTno->isChecked());
    EXPECT_TRUE(f.largeFont());
    EXPECT_TRUE(f.pmFontBig->isChecked());
    // Ward 2 with ttno ticked leaves only the open stay 1.
    EXPECT_EQ(shown(f), QList<int>({1}));
    f.cbTTno->click();
    EXPECT_EQ(shown(f), QList<int>({1, 2}));
    f.cbNOnly->click();
    EXPECT_TRUE(f.dtpDte->isEnabled());
    f.pmFontReg->trigger();
    closeList();
    // Closing saves the filters as the user left them: TTNO off, NONLY on, regular font, ward
    // unchanged.
    EXPECT_EQ(readNTMain("BYO"), 2);
    EXPECT_EQ(readNTMain("TTNO"), 0);
    EXPECT_EQ(readNTMain("NONLY"), 1);
    EXPECT_EQ(readNTMain("MOJI"), 0);
}

TEST_F(NTMainTest, PatientNumberTypedAndLeft)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 2, at(2024, 4, 1, 10));
    TFrmNTMain &f = openList();
    f.nedtID->setValue(2);
    // The typed number is applied only when the field emits exited, and a value of 0 clears the
    // patient filter.
    Q_EMIT f.nedtID->exited();
    EXPECT_EQ(shown(f), QList<int>({2}));
    f.nedtID->setValue(0);
    Q_EMIT f.nedtID->exited();
    EXPECT_EQ(shown(f), QList<int>({1, 2}));
}

TEST_F(NTMainTest, EmptyMastersWarn)
{
    struct Case {
        const char *name;
        const char *sql;
        QString warning;
    };
    const Case cases[] = {
        {"no department", "UPDATE \"RIV2\".\"M_KA\" SET \"DSPKBN\" = 1",
         QStringLiteral("診療科が登録されていません。診療科の登録をお願いします。")},
        {"no ward", "DELETE FROM \"RIV2\".\"M_BYOTO\"", QStringLiteral("入院可能な病棟が登録されていません。病棟の登録をお願いします。")},
        {"no room", "UPDATE \"RIV2\".\"M_ROOM\" SET \"DSPKBN\" = 1",
         QStringLiteral("入院可能な病室が登録されていません。病室の登録をお願いします。")},
    };
    addStay(1, 1, at(2024, 4, 1, 10));
    for (const Case &c : cases) {
        // Each master change is made inside a transaction that is rolled back after opening, so
        // the next case sees full masters again.
        conn().beginTrans();
        exec(QString::fromUtf8(c.sql));
        ui->clear();
        TFrmNTMain &f = openList();
        conn().rollbackTrans();
        // Exactly one warning per case, with the list's caption.
        EXPECT_EQ(ui->texts(), QStringList({c.warning})) << c.name;
        EXPECT_EQ(ui->messages.value(0).caption, QStringLiteral("入退院管理")) << c.name;
        EXPECT_FALSE(f.actInpNyu->isEnabled()) << c.name;
        EXPECT_FALSE(f.bbtnInpNyu->isEnabled()) << c.name;
        EXPECT_EQ(shown(f), QList<int>({1})) << c.name;  // the rest works
        closeList();
    }
}

// With gintCustKbn 1 the repair runs on opening: stay 1, open and followed by transfer stay 2, is
// shown closed by a transfer (TAIKBN 2). No transaction is left open. TearDown resets gintCustKbn
// to 0.
TEST_F(NTMainTest, RepairRunsBeforeTheList)
{
    gintCustKbn = 1;
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    TFrmNTMain &f = openList();
    ASSERT_EQ(shown(f), QList<int>({1, 2}));
    EXPECT_EQ(f.list().value(0, QStringLiteral("TAIKBN")).toInt(), 2);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(NTMainTest, RefreshInsideATransactionWritesAndCommitsNothing)
{
    gintCustKbn = 1;
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    // A transaction opened by the caller holds an uncommitted edit of stay 2.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'mine' WHERE \"NTKNO\" = 2"));
    TFrmNTMain &f = openList();
    f.bbtnRequery->click();
    // The refresh must neither commit nor end the caller's transaction, yet it must read that
    // transaction's uncommitted BIKO.
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(f.list().value(1, QStringLiteral("BIKO")).toString(), QStringLiteral("mine"));
    conn().rollbackTrans();
    // After the rollback stay 1 is still open ("0 - 1 -"), so nothing the refresh wrote outlived
    // the transaction.
    EXPECT_EQ(stretch(1), QStringLiteral("0 - 1 -"));
    EXPECT_EQ(cur(2, QStringLiteral("BIKO")), QString());
}
