// Nursing-summary entry screen, driven headless: how a stay opens, the
// states a save or delete leaves by rank, failed writes that keep the
// entry, changes made elsewhere meanwhile, every encoding round trip, and
// the copy from the patient's latest other summary.

#include "EntryFixture.h"

#include "FrmCopySummU.h"
#include "FrmInpSummU.h"
#include "PeopleKit.h"
#include "SummaryLinksU.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <atomic>
#include <memory>
#include <thread>

namespace summarytest {
namespace {

// Drives the nursing-summary entry dialog TFrmInpSumm headless against the fixture's database and
// checks three things: the widgets, the messages the ui recorder collects, and the D_SUMM rows
// left behind. open() builds a fresh screen for one stay number and settles the event loop before
// any check. Rows are seeded with version(stay, RNO, NKBN, KFLG) and read back through versions()
// as space-separated "RNO:NKBN:KFLG" strings. column() reads a single field of the NKBN 1 row.
// Failures are injected with refuseSummary and lifted with allowSummary, and ui.answers queues the
// replies to questions; where nothing is queued, the cases expect the question to be taken as yes.
const QString kAsk = QStringLiteral("更新します。よろしいですか？");
const QString kSaved = QStringLiteral("更新しました。");
const QString kSaveFailed = QStringLiteral("登録に失敗しました。処理を終了します。");
const QString kRetireFailed = QStringLiteral("更新履歴の書込に失敗しました。");
const QString kAskDelete = QStringLiteral("削除してよろしいですか？");
const QString kDeleted = QStringLiteral("正常に削除しました。");
// Raised to a user below rank 2 when another connection marked the row completed while this screen
// was open; CompletedElsewhereMeanwhile checks it for both save and delete.
const QString kElsewhere =
    QStringLiteral("入力中に他端末で作成済にされました。管理者権限のない利用者は更新できなくなりました。");

// Holds at most one screen, so each open() destroys the previous dialog before the next one loads.
class EntryScreen : public SummaryEntryTest {
protected:
    TFrmInpSumm *open(int ntkno = 10)
    {
        screen = std::make_unique<TFrmInpSumm>();
        // Set before show() and settle(), because the tests read the labels and lists straight
        // after open() returns.
        screen->FintNTKNO = ntkno;
        screen->show();
        // Processes pending events so that whatever the screen does on showing has finished before
        // the test checks it.
        settle();
        return screen.get();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown, while the fixture state it was built
        // on still exists.
        screen.reset();
        SummaryEntryTest::TearDown();
    }

public:
    // qobject_cast returns null when the column's widget is of another type, so a wrong helper
    // fails at the first use rather than silently misreading.
    QComboBox *combo(const QString &col) { return qobject_cast<QComboBox *>(screen->field(col)); }
    QLineEdit *line(const QString &col) { return qobject_cast<QLineEdit *>(screen->field(col)); }
    QPlainTextEdit *memo(const QString &col) { return qobject_cast<QPlainTextEdit *>(screen->field(col)); }
    peoplekit::TCheckedDate *date(const QString &col)
    {
        return qobject_cast<peoplekit::TCheckedDate *>(screen->field(col));
    }
    // A dialog that was accepted or hidden no longer counts as open. Either a hidden screen or a
    // non-zero result counts as closed.
    bool stillOpen() { return screen->isVisible() && screen->result() == 0; }
    QString column(const QString &col, int ntkno = 10)
    {
        // The cast to text lets numeric and date columns compare as strings; for example, HAISEDTE
        // reads back as "2024-05-18 00:00:00+09". COALESCE turns NULL into '<null>', so NULL stays
        // distinct from an empty string. Only the current version (NKBN 1) is read.
        return scalar(QStringLiteral("SELECT COALESCE(CAST(\"%1\" AS text), '<null>') FROM \"RIV2\".\"D_SUMM\""
                                     " WHERE \"NTKNO\" = %2 AND \"NKBN\" = 1")
                          .arg(col)
                          .arg(ntkno));
    }
    std::unique_ptr<TFrmInpSumm> screen;
};

TEST_F(EntryScreen, AStayWithoutSummaryOpensEmpty)
{
    // Spaces around ADR1 and ADR2 are trimmed and the two parts joined, so ' 東京都 ' and '港区 ' show
    // as one address.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ADR1\" = ' 東京都 ', \"ADR2\" = '港区 ', \"TEL\" = '03-1234',"
                        " \"BIKO\" = '車椅子', \"BIRTH\" = '1950-03-15' WHERE \"ID\" = 100"));
    open();
    EXPECT_EQ(screen->lblID->text(), QStringLiteral("100"));
    EXPECT_EQ(screen->lblNAME->text(), QStringLiteral("山田 花子"));
    EXPECT_EQ(screen->lblKANA->text(), QStringLiteral("やまだ はなこ"));
    EXPECT_EQ(screen->lblSEX->text(), QStringLiteral("男性"));
    EXPECT_EQ(screen->lblBIRTH->text(), QStringLiteral("昭和25年(1950) 3月15日"));
    EXPECT_EQ(screen->lblADR->text(), QStringLiteral("東京都港区"));
    EXPECT_EQ(screen->lblBIKO->text(), QStringLiteral("車椅子"));
    EXPECT_EQ(screen->lblKIKAN->text(), QStringLiteral("令和6(2024)年5月1日～"));
    // A new entry takes its created date from the server clock, not the local one.
    EXPECT_EQ(screen->dtpSDTE->date(), GetServerNow().date());
    EXPECT_EQ(screen->cmbByo->currentText(), QStringLiteral("東病棟"));
    EXPECT_EQ(screen->cmbKa->currentText(), QStringLiteral("内科"));
    // A new entry has no author preselected, which is why the save tests pick index 0 first.
    EXPECT_EQ(screen->cmbSho->currentIndex(), -1);
    ASSERT_EQ(screen->cmbSho->count(), 2);
    EXPECT_EQ(screen->cmbSho->itemText(0), QStringLiteral("看護 二郎"));  // by SORT
    // Delete stays disabled until a stored version exists.
    EXPECT_FALSE(screen->bbtnDelete->isEnabled());
    EXPECT_TRUE(screen->bbtnUpdate->isEnabled());
    EXPECT_FALSE(screen->lblKFLG->isVisible());
    EXPECT_FALSE(screen->cbKFLG->isChecked());
    EXPECT_FALSE(date(QStringLiteral("HAISEDTE"))->checked());
    EXPECT_FALSE(date(QStringLiteral("SEIKEDTE"))->checked());
    EXPECT_FALSE(combo(QStringLiteral("KHOKENLBL"))->isEnabled());
    EXPECT_FALSE(line(QStringLiteral("IHOKENETC"))->isVisible());
    // With the default print settings no out-label is hidden;
    // ContactsHiddenForThePrintSurviveASave shows the opposite case.
    for (int id = 1; id <= 15; ++id)
        EXPECT_FALSE(screen->lblOut[id]->isHidden()) << id;
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryScreen, DischargedStayDefaultsAndAge)
{
    using testsupport::Stay;
    // Admitted to ward 1, moved to ward 2 and discharged there from department 2.
    insertStay(conn(), Stay(40, 100, QStringLiteral("2020-02-01 10:00")).ends(QStringLiteral("2020-02-10 09:59:59"), 2));
    // Stay 41 is chained to stay 40, so opening 40 covers both: the period ends at 41's discharge,
    // and ward, department and author list come from 41.
    insertStay(conn(), Stay(41, 100, QStringLiteral("2020-02-10 10:00")).chain(40).at(2, 201, 2).ends(QStringLiteral("2020-03-20 11:00"), 1));
    // Birth 1950-03-01 and discharge 2020-03-20 give 70, since the birthday has passed by the
    // discharge date.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"BIRTH\" = '1950-03-01' WHERE \"ID\" = 100"));
    open(40);
    EXPECT_EQ(screen->lblKIKAN->text(), QStringLiteral("令和2(2020)年2月1日～令和2(2020)年3月20日"));
    EXPECT_EQ(screen->lblAGE->text(), QStringLiteral("70"));  // on the discharge day
    EXPECT_EQ(screen->cmbByo->currentText(), QStringLiteral("西病棟"));
    EXPECT_EQ(screen->cmbKa->currentText(), QStringLiteral("外科"));
    ASSERT_EQ(screen->cmbSho->count(), 1);
    EXPECT_EQ(screen->cmbSho->itemText(0), QStringLiteral("看護 三郎"));
}

// Each case seeds versions, sets the rank, types into KIOUREKI and then saves or deletes. The rows
// read back show the pattern. Ranks below 2 update an in-progress row in place. Rank 2 saving over
// a completed row marks the old one NKBN 2 and adds RNO 2. An administrator's delete marks NKBN 3.
// Deleting an in-progress version removes only that row.
TEST_F(EntryScreen, StatesByRank)
{
    enum Action { SaveOpen, SaveDone, Delete };
    struct Case {
        const char *name;
        QList<std::array<int, 3>> rowsBefore;  // RNO, NKBN, KFLG
        int rank;
        Action action;
        bool buttonsEnabled;  // 更新 and 削除 as opened
        const char *rowsAfter;
        QStringList messages;
        bool closed;
    };
    const QString ro = QStringLiteral("作成済の看護要約は管理者権限のない利用者は更新できません。");
    const QString roDel = QStringLiteral("作成済の看護要約は管理者権限のない利用者は削除できません。");
    const Case cases[] = {
        {"未作成: first save", {}, 0, SaveOpen, true, "1:1:0", {kAsk, kSaved}, true},
        {"作成中: saved again in place", {{1, 1, 0}}, 0, SaveOpen, true, "1:1:0", {kAsk, kSaved}, true},
        {"作成中: saved completed", {{1, 1, 0}}, 1, SaveDone, true, "1:1:1", {kAsk, kSaved}, true},
        {"作成済: an administrator's save", {{1, 1, 1}}, 2, SaveDone, true, "1:2:1 2:1:1", {kAsk, kSaved}, true},
        {"作成済: an administrator reopens it", {{1, 1, 1}}, 2, SaveOpen, true, "1:2:1 2:1:0", {kAsk, kSaved}, true},
        {"作成中: deleted, older rows stay", {{1, 2, 1}, {2, 1, 0}}, 1, Delete, true, "1:2:1", {kAskDelete, kDeleted}, true},
        {"作成済: an administrator deletes", {{1, 1, 1}}, 2, Delete, true, "1:3:1", {kAskDelete, kDeleted}, true},
        {"作成済: rank 0 cannot save", {{1, 1, 1}}, 0, SaveDone, false, "1:1:1", {ro}, false},
        {"作成済: rank 1 cannot save", {{1, 1, 1}}, 1, SaveDone, false, "1:1:1", {ro}, false},
        {"作成済: rank 0 cannot delete", {{1, 1, 1}}, 0, Delete, false, "1:1:1", {roDel}, false},
        {"作成済: rank 1 cannot delete", {{1, 1, 1}}, 1, Delete, false, "1:1:1", {roDel}, false},
    };
    // Every case starts from an empty D_SUMM, so the rows of one case never leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        for (const auto &r : c.rowsBefore)
            version(10, r[0], r[1], r[2]);
        // The rank is set before open(), because the button states are checked right after
        // loading.
        gintUserRank = c.rank;
        ui.clear();
        open();
        EXPECT_EQ(screen->bbtnUpdate->isEnabled(), c.buttonsEnabled);
        // Delete is enabled only when the rank allows editing and a row exists, e.g. a first save
        // at rank 0 expects it disabled.
        EXPECT_EQ(screen->bbtnDelete->isEnabled(), c.buttonsEnabled && !c.rowsBefore.isEmpty());
        EXPECT_EQ(screen->cbKFLG->isEnabled(), c.buttonsEnabled);
        // A first entry needs an author, or the save stops with the warning from
        // SavingNeedsAnAuthor.
        if (c.rowsBefore.isEmpty())
            screen->cmbSho->setCurrentIndex(0);
        memo(QStringLiteral("KIOUREKI"))->setPlainText(QStringLiteral("糖尿病"));
        if (c.action == Delete) {
            // The handlers are called directly rather than through click(), which would do nothing
            // on a disabled button; this lets the refusal messages for ranks 0 and 1 be checked.
            screen->bbtnDeleteClick();
        } else {
            // The completed check box decides whether the save stores KFLG 0 or 1.
            screen->cbKFLG->setChecked(c.action == SaveDone);
            screen->bbtnUpdateClick();
        }
        EXPECT_EQ(versions(), QString::fromLatin1(c.rowsAfter));
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(!stillOpen(), c.closed);
        // Only the saves that closed the screen are expected to have written the typed KIOUREKI.
        if (c.closed && c.action != Delete) {
            EXPECT_EQ(column(QStringLiteral("KIOUREKI")), QStringLiteral("糖尿病"));
        }
        // Every path, including refusals, must finish or roll back its own transaction.
        EXPECT_FALSE(conn().inTransaction());
        screen.reset();
    }
}

TEST_F(EntryScreen, NoAnswerWritesNothing)
{
    version(10, 1, 1, 0);
    open();
    // Replying no to the save question and then to the delete question leaves the row 1:1:0
    // untouched and the screen open.
    ui.answers.enqueue(false);
    screen->bbtnUpdateClick();
    ui.answers.enqueue(false);
    screen->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), (QStringList{kAsk, kAskDelete}));
    EXPECT_EQ(versions(), QStringLiteral("1:1:0"));
    EXPECT_TRUE(stillOpen());
}

TEST_F(EntryScreen, SavingNeedsAnAuthor)
{
    open();
    // The author check runs before the save question, so the warning is the only message and
    // nothing is asked.
    screen->bbtnUpdateClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("作成者が選択されていません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("看護要約入力"));
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(versions(), QString());
    EXPECT_TRUE(stillOpen());
}

// A refused statement must keep both the typed entry and the stored rows. A retry after lifting
// the refusal then saves exactly what was typed. When a completed version is superseded, the save
// runs two statements: marking the old row (UPDATE) and inserting the successor (INSERT). Either
// one failing leaves the rows as before.
TEST_F(EntryScreen, AFailedWriteKeepsTheEntry)
{
    struct Case {
        const char *name;
        QList<std::array<int, 3>> rowsBefore;
        const char *refused;
        QString message;
        const char *rowsAfterRetry;
    };
    const Case cases[] = {
        {"insert", {}, "INSERT", kSaveFailed, "1:1:0"},
        {"update", {{1, 1, 0}}, "UPDATE", kSaveFailed, "1:1:0"},
        {"supersede: marking the old version", {{1, 1, 1}}, "UPDATE", kRetireFailed, "1:2:1 2:1:0"},
        {"supersede: inserting the successor", {{1, 1, 1}}, "INSERT", kSaveFailed, "1:2:1 2:1:0"},
    };
    const QString typed = QStringLiteral("入院中に転倒あり。\n夜間せん妄あり。");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        for (const auto &r : c.rowsBefore)
            version(10, r[0], r[1], r[2]);
        const QString before = versions();
        ui.clear();
        open();
        if (c.rowsBefore.isEmpty())
            screen->cmbSho->setCurrentIndex(0);
        screen->cbKFLG->setChecked(false);
        memo(QStringLiteral("NKEIKA"))->setPlainText(typed);
        line(QStringLiteral("DR"))->setText(QStringLiteral("医師 太郎"));
        // From here until allowSummary, statements of the named kind on the summary rows fail, as
        // the expected warnings show.
        refuseSummary(QString::fromLatin1(c.refused));
        screen->bbtnUpdateClick();
        EXPECT_EQ(ui.texts(), (QStringList{kAsk, c.message}));
        EXPECT_EQ(ui.last()->kind, Ui::Kind::Warning);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(memo(QStringLiteral("NKEIKA"))->toPlainText(), typed);
        EXPECT_EQ(line(QStringLiteral("DR"))->text(), QStringLiteral("医師 太郎"));
        // In the supersede case where the INSERT is refused, this also proves that the UPDATE
        // marking the old version was rolled back with it.
        EXPECT_EQ(versions(), before);
        EXPECT_FALSE(conn().inTransaction());

        allowSummary(QString::fromLatin1(c.refused));
        ui.clear();
        // The same screen is saved again without reopening, so the retry writes what is still in
        // the widgets.
        screen->bbtnUpdateClick();
        EXPECT_EQ(ui.texts(), (QStringList{kAsk, kSaved}));
        EXPECT_EQ(versions(), QString::fromLatin1(c.rowsAfterRetry));
        EXPECT_EQ(column(QStringLiteral("NKEIKA")), typed);
        screen.reset();
    }
}

TEST_F(EntryScreen, AFailedDeleteKeepsTheScreen)
{
    struct Case {
        const char *name;
        int kflg;
        const char *refused;
        QString message;
    };
    // Deleting an in-progress version is a DELETE. Deleting a completed one is an UPDATE that
    // marks it, as StatesByRank's 1:3:1 shows. Each case refuses the statement its path runs.
    const Case cases[] = {
        {"in progress", 0, "DELETE", QStringLiteral("削除に失敗しました。処理を終了します。")},
        {"completed", 1, "UPDATE", kRetireFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        version(10, 1, 1, c.kflg);
        ui.clear();
        open();
        refuseSummary(QString::fromLatin1(c.refused));
        screen->bbtnDeleteClick();
        EXPECT_EQ(ui.texts(), (QStringList{kAskDelete, c.message}));
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(versions(), QStringLiteral("1:1:%1").arg(c.kflg));
        // Lifted before the next case, so its seeding is not refused.
        allowSummary(QString::fromLatin1(c.refused));
        screen.reset();
    }
}

TEST_F(EntryScreen, AHiddenWardLeavesNoWardAndRefusesTheSave)
{
    // DSPKBN 1 removes ward 1 from the ward list, so the stored ward can't be selected and the
    // list is left at -1.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"DSPKBN\" = 1 WHERE \"BYOCD\" = 1"));
    version(10, 1, 1, 0, QStringLiteral("喘息"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"SHOCD\" = 2, \"KACD\" = 2, \"DR\" = '医師 花子'"));
    open();
    EXPECT_EQ(screen->cmbByo->currentIndex(), -1);
    EXPECT_EQ(screen->cmbKa->currentText(), QStringLiteral("外科"));
    // The author list holds the stored author alone, selected.
    ASSERT_EQ(screen->cmbSho->count(), 1);
    EXPECT_EQ(screen->cmbSho->currentText(), QStringLiteral("看護 二郎"));
    EXPECT_EQ(memo(QStringLiteral("KIOUREKI"))->toPlainText(), QStringLiteral("喘息"));
    EXPECT_EQ(line(QStringLiteral("DR"))->text(), QStringLiteral("医師 花子"));
    memo(QStringLiteral("KIOUREKI"))->setPlainText(QStringLiteral("喘息、高血圧"));
    // Without a ward, the save fails before its question is asked, and the stored KIOUREKI stays
    // as loaded.
    screen->bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), QStringList{kSaveFailed});
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(column(QStringLiteral("KIOUREKI")), QStringLiteral("喘息"));
    // With a ward chosen the same entry saves.
    screen->cmbByo->setCurrentIndex(0);
    ui.clear();
    screen->bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), (QStringList{kAsk, kSaved}));
    EXPECT_EQ(column(QStringLiteral("KIOUREKI")), QStringLiteral("喘息、高血圧"));
    EXPECT_EQ(column(QStringLiteral("BYOCD")), QStringLiteral("2"));
}

TEST_F(EntryScreen, AuthorListFollowsTheWard)
{
    // The stored author is no longer assigned to the ward: appended, selected.
    version(10, 1, 1, 0);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"SHOCD\" = 3"));
    open();
    ASSERT_EQ(screen->cmbSho->count(), 3);
    EXPECT_EQ(screen->cmbSho->itemText(2), QStringLiteral("看護 三郎"));
    EXPECT_EQ(screen->cmbSho->currentIndex(), 2);
    // A change of ward keeps the loaded author while selected ...
    screen->cmbByo->setCurrentIndex(1);
    EXPECT_EQ(screen->cmbSho->count(), 1);
    EXPECT_EQ(screen->cmbSho->currentText(), QStringLiteral("看護 三郎"));
    // ... and drops the selection once another author was picked.
    screen->cmbByo->setCurrentIndex(0);
    screen->cmbSho->setCurrentIndex(0);
    screen->cmbByo->setCurrentIndex(1);
    EXPECT_EQ(screen->cmbSho->currentIndex(), -1);
}

// Another connection marks the open version completed before the user acts. Ranks below 2 get
// kElsewhere and the screen locks with the completed state shown. Rank 2 is asked whether to save
// over it, which supersedes the completed version, or is told before the delete question and then
// deletes.
TEST_F(EntryScreen, CompletedElsewhereMeanwhile)
{
    struct Case {
        const char *name;
        int rank;
        bool del;
        QStringList answers;  // Yes/No after the first question
        QStringList messages;
        const char *rows;
        bool locked;
    };
    const QString askAdmin = QStringLiteral("入力中に他端末で作成済にされました。現在表示されている内容で更新してよろしいですか？");
    const QString askAdminDel = QStringLiteral("入力中に他端末で作成済にされました。");
    const Case cases[] = {
        {"save, rank 1", 1, false, {}, {kAsk, kElsewhere}, "1:1:1", true},
        {"save, rank 2, yes", 2, false, {}, {kAsk, askAdmin, kSaved}, "1:2:1 2:1:0", false},
        {"save, rank 2, no", 2, false, {QStringLiteral("no")}, {kAsk, askAdmin}, "1:1:1", false},
        {"delete, rank 1", 1, true, {}, {kElsewhere}, "1:1:1", true},
        {"delete, rank 2, yes", 2, true, {}, {askAdminDel, kAskDelete, kDeleted}, "1:3:1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        version(10, 1, 1, 0);
        gintUserRank = c.rank;
        ui.clear();
        open();
        // A separate connection commits the change outside the screen's own connection, the way
        // another terminal would.
        auto other = secondConnection();
        db::Query q(*other);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"KFLG\" = 1 WHERE \"NTKNO\" = 10 AND \"NKBN\" = 1"));
        q.execSql();
        // This yes answers the save question. The delete path clears it because its first message
        // is not that question. Each case's answers follow, e.g. "no" replies to the
        // administrator's overwrite question.
        ui.answers.enqueue(true);  // 更新します
        if (c.del)
            ui.answers.clear();
        for (const QString &a : c.answers)
            ui.answers.enqueue(a == QLatin1String("yes"));
        if (c.del)
            screen->bbtnDeleteClick();
        else
            screen->bbtnUpdateClick();
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(versions(), QString::fromLatin1(c.rows));
        if (c.locked) {
            // The save path and the delete path raise the same notice with different captions.
            EXPECT_EQ(ui.last()->caption, c.del ? QStringLiteral("看護要約入力") : QStringLiteral("RIV2"));
            EXPECT_FALSE(screen->bbtnUpdate->isEnabled());
            EXPECT_FALSE(screen->bbtnDelete->isEnabled());
            EXPECT_TRUE(screen->cbKFLG->isChecked());
            EXPECT_TRUE(screen->lblKFLG->isVisible());
            EXPECT_TRUE(stillOpen());
        }
        screen.reset();
    }
}

TEST_F(EntryScreen, TwoFirstSavesAtOnce)
{
    open();
    screen->cmbSho->setCurrentIndex(0);
    memo(QStringLiteral("TOKKI"))->setPlainText(QStringLiteral("こちらの入力"));
    // The other connection inserts a first version and keeps its transaction open for 400 ms while
    // this screen saves its own first version. The expected outcome is that the other commits,
    // this save fails with kSaveFailed, and the typed text stays on the screen.
    std::atomic<int> stage{0};  // 1: the other inserted, 2: committed, -1: failed
    const QString svc = service;
    std::thread other([&] {
        try {
            // A connection of its own, named like another workstation, so its insert is not part
            // of the screen's transaction.
            db::Connection c(QStringLiteral("WORKSTATION2"));
            c.open(svc, QStringLiteral("postgres"), QString());
            summ::TSummary s = entered(0, QStringLiteral("あちらの入力"));
            c.beginTrans();
            db::Query q(c);
            summ::InsertSummaryVersion(q, s, QStringLiteral("nurse2"));
            // Set after the insert but before the commit, so the main thread's save runs while the
            // other row is still uncommitted.
            stage = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            c.commitTrans();
            stage = 2;
        } catch (...) {
            stage = -1;
        }
    });
    // Busy-waits in 5 ms steps until the other thread has inserted or failed.
    while (stage == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(stage, 1);
    screen->bbtnUpdateClick();
    other.join();
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(ui.texts(), (QStringList{kAsk, kSaveFailed}));
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(memo(QStringLiteral("TOKKI"))->toPlainText(), QStringLiteral("こちらの入力"));
    EXPECT_EQ(versions(), QStringLiteral("1:1:0"));
    // The surviving row carries the other connection's user, so the screen's insert is the one
    // that failed.
    EXPECT_EQ(column(QStringLiteral("INSUSERID")), QStringLiteral("nurse2"));
    // Saving again now updates the other's version with this entry.
    ui.clear();
    // The stored row is now an in-progress version, so this save updates it in place with this
    // screen's text.
    screen->bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), (QStringList{kAsk, kSaved}));
    EXPECT_EQ(column(QStringLiteral("TOKKI")), QStringLiteral("こちらの入力"));
}

// Each case makes a first save from an empty table, compares the stored text of chosen columns,
// then reopens the stay and checks how the stored values load back.
TEST_F(EntryScreen, EncodingsRoundTrip)
{
    const QString longMemo = QString(QStringLiteral("経過記録。")).repeated(4000);  // 20,000 characters
    struct Case {
        const char *name;
        std::function<void(EntryScreen &)> enter;
        QList<std::pair<const char *, QString>> stored;  // column, text (or "<null>")
        std::function<void(EntryScreen &)> reopened;
    };
    const Case cases[] = {
        {"start values",
         [](EntryScreen &) {},
         {{"BLOOD", "0"}, {"RH", "0"}, {"YUKETU", "0"}, {"MRSA", "0"}, {"WASI", "0"}, {"HCV", "0"}, {"HBS1", "0"},
          {"HBS2", "0"}, {"SINTEKYU", "0"}, {"MAHILBL", "0"}, {"IHOKEN", "-1"}, {"KHOKEN", "-1"}, {"TOKUKYU", "-1"},
          {"NELBL", "-1"}, {"KHOKENLBL", "0"}, {"IHOKENETC", "<null>"}, {"HAISEDTE", "<null>"},
          {"SEIKEDTE", "<null>"}, {"IH1", "0"}, {"MAHI", ""}, {"DR", ""}, {"KFLG", "0"}, {"SHOCD", "2"}},
         [](EntryScreen &t) {
             // IHOKEN stored as -1 reloads as no selection, while BLOOD stored as 0 reloads as the
             // first item, so -1 and 0 stay distinct.
             EXPECT_EQ(t.combo(QStringLiteral("IHOKEN"))->currentIndex(), -1);
             EXPECT_EQ(t.combo(QStringLiteral("BLOOD"))->currentIndex(), 0);
         }},
        {"手入力 with its text",
         [](EntryScreen &t) {
             // Index 9 is the manual-entry item; it is stored as 99, not as its index, and its
             // typed text goes to IHOKENETC.
             t.combo(QStringLiteral("IHOKEN"))->setCurrentIndex(9);
             t.line(QStringLiteral("IHOKENETC"))->setText(QStringLiteral("共済組合"));
         },
         {{"IHOKEN", "99"}, {"IHOKENETC", QStringLiteral("共済組合")}},
         [](EntryScreen &t) {
             EXPECT_EQ(t.combo(QStringLiteral("IHOKEN"))->currentText(), QStringLiteral("手入力"));
             EXPECT_TRUE(t.line(QStringLiteral("IHOKENETC"))->isVisible());
             EXPECT_EQ(t.line(QStringLiteral("IHOKENETC"))->text(), QStringLiteral("共済組合"));
         }},
        {"another insurance drops the typed text",
         [](EntryScreen &t) {
             t.combo(QStringLiteral("IHOKEN"))->setCurrentIndex(9);
             t.line(QStringLiteral("IHOKENETC"))->setText(QStringLiteral("共済組合"));
             // Leaving the manual-entry item discards the typed text, which is stored as NULL and
             // hidden on reopen.
             t.combo(QStringLiteral("IHOKEN"))->setCurrentIndex(2);
         },
         {{"IHOKEN", "2"}, {"IHOKENETC", "<null>"}},
         [](EntryScreen &t) { EXPECT_FALSE(t.line(QStringLiteral("IHOKENETC"))->isVisible()); }},
        {"介護度 of 認定済",
         [](EntryScreen &t) {
             // KHOKEN index 3 enables the care-level list, whose index 5 is stored as 5.
             t.combo(QStringLiteral("KHOKEN"))->setCurrentIndex(3);
             t.combo(QStringLiteral("KHOKENLBL"))->setCurrentIndex(5);
         },
         {{"KHOKEN", "3"}, {"KHOKENLBL", "5"}},
         [](EntryScreen &t) {
             EXPECT_TRUE(t.combo(QStringLiteral("KHOKENLBL"))->isEnabled());
             EXPECT_EQ(t.combo(QStringLiteral("KHOKENLBL"))->currentText(), QStringLiteral("要介護３"));
         }},
        {"介護度 stored 0 unless 認定済",
         [](EntryScreen &t) {
             t.combo(QStringLiteral("KHOKEN"))->setCurrentIndex(3);
             t.combo(QStringLiteral("KHOKENLBL"))->setCurrentIndex(5);
             // Moving KHOKEN to index 2 disables the care level, and it is stored as 0 even though
             // 5 had been chosen.
             t.combo(QStringLiteral("KHOKEN"))->setCurrentIndex(2);
         },
         {{"KHOKEN", "2"}, {"KHOKENLBL", "0"}},
         [](EntryScreen &t) { EXPECT_FALSE(t.combo(QStringLiteral("KHOKENLBL"))->isEnabled()); }},
        {"care dates",
         [](EntryScreen &t) {
             // Only a checked date is stored. SEIKEDTE has a date set but stays unchecked, so it
             // is stored as NULL.
             t.date(QStringLiteral("HAISEDTE"))->setChecked(true);
             t.date(QStringLiteral("HAISEDTE"))->setDate(QDate(2024, 5, 18));
             t.date(QStringLiteral("SEIKEDTE"))->setDate(QDate(2024, 5, 17));  // unchecked
         },
         {{"HAISEDTE", "2024-05-18 00:00:00+09"}, {"SEIKEDTE", "<null>"}},
         [](EntryScreen &t) {
             EXPECT_TRUE(t.date(QStringLiteral("HAISEDTE"))->checked());
             EXPECT_EQ(t.date(QStringLiteral("HAISEDTE"))->date(), QDate(2024, 5, 18));
             EXPECT_FALSE(t.date(QStringLiteral("SEIKEDTE"))->checked());
         }},
        {"lists, texts, checks and a long memo",
         [longMemo](EntryScreen &t) {
             t.combo(QStringLiteral("BLOOD"))->setCurrentIndex(4);
             t.combo(QStringLiteral("NELBL"))->setCurrentIndex(7);
             t.combo(QStringLiteral("MAHI"))->setEditText(QStringLiteral("左上肢"));
             t.combo(QStringLiteral("HOKOU"))->setEditText(QStringLiteral("手引き歩行"));
             t.line(QStringLiteral("ALLERD"))->setText(QStringLiteral("ペニシリン"));
             // Check boxes are stored as 1 or 0, and IH18, left untouched between them, reads 0.
             static_cast<QCheckBox *>(t.screen->field(QStringLiteral("IH17")))->setChecked(true);
             static_cast<QCheckBox *>(t.screen->field(QStringLiteral("IH20")))->setChecked(true);
             t.memo(QStringLiteral("TOKKI"))->setPlainText(longMemo);
             t.screen->cbKFLG->setChecked(true);
         },
         {{"BLOOD", "4"}, {"NELBL", "7"}, {"MAHI", QStringLiteral("左上肢")}, {"HOKOU", QStringLiteral("手引き歩行")},
          {"ALLERD", QStringLiteral("ペニシリン")}, {"IH17", "1"}, {"IH18", "0"}, {"IH20", "1"}, {"TOKKI", longMemo},
          {"KFLG", "1"}},
         [longMemo](EntryScreen &t) {
             EXPECT_EQ(t.combo(QStringLiteral("BLOOD"))->currentText(), QStringLiteral("ＡＢ"));
             EXPECT_EQ(t.combo(QStringLiteral("HOKOU"))->currentText(), QStringLiteral("手引き歩行"));
             EXPECT_TRUE(static_cast<QCheckBox *>(t.screen->field(QStringLiteral("IH20")))->isChecked());
             EXPECT_EQ(t.memo(QStringLiteral("TOKKI"))->toPlainText(), longMemo);
             EXPECT_TRUE(t.screen->lblKFLG->isVisible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        ui.clear();
        open();
        // Author index 0 is chosen in every case so that no save is refused; in the start values
        // it stores SHOCD 2.
        screen->cmbSho->setCurrentIndex(0);
        c.enter(*this);
        screen->bbtnUpdateClick();
        // A failed save makes every stored comparison meaningless, so the case stops here.
        ASSERT_EQ(ui.texts(), (QStringList{kAsk, kSaved}));
        for (const auto &[col, text] : c.stored)
            EXPECT_EQ(column(QString::fromLatin1(col)), text) << col;
        // Reopening replaces the screen and loads the saved row from the database.
        open();
        c.reopened(*this);
    }
}

TEST_F(EntryScreen, ContactsHiddenForThePrintSurviveASave)
{
    // Setting NUM1 of 2200 and marking groups 2104 and 2112 hides several contact fields and
    // out-labels 4 and 12 on this screen, as the checks below show.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 2200"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DBL1\" = 1 WHERE \"CODE\" IN (2104, 2112)"));
    version(10, 1, 1, 0);
    const QString longAdr = QString(QStringLiteral("東京都千代田区")).repeated(10);  // 70, above the screen's 48
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"R1NAME\" = '山田 太郎', \"R1ZOKU\" = '長男',"
                        " \"R1ADR\" = '%1', \"R1TEL\" = '090-1111-2222', \"R2ZOKU\" = '長女'")
             .arg(longAdr));
    open();
    EXPECT_FALSE(line(QStringLiteral("R1ZOKU"))->isVisible());
    EXPECT_FALSE(line(QStringLiteral("R2ADR"))->isVisible());
    EXPECT_FALSE(line(QStringLiteral("R1TEL"))->isVisible());
    EXPECT_TRUE(line(QStringLiteral("R1NAME"))->isVisible());
    EXPECT_TRUE(screen->lblOut[4]->isHidden());
    EXPECT_TRUE(screen->lblOut[12]->isHidden());
    EXPECT_FALSE(screen->lblOut[3]->isHidden());
    EXPECT_FALSE(screen->lblOut[11]->isHidden());
    // Only R1NAME changes. The hidden fields are written back as loaded, including an address
    // longer than the screen's own field could hold.
    line(QStringLiteral("R1NAME"))->setText(QStringLiteral("山田 次郎"));
    screen->bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), (QStringList{kAsk, kSaved}));
    EXPECT_EQ(column(QStringLiteral("R1NAME")), QStringLiteral("山田 次郎"));
    EXPECT_EQ(column(QStringLiteral("R1ZOKU")), QStringLiteral("長男"));
    EXPECT_EQ(column(QStringLiteral("R1ADR")), longAdr);
    EXPECT_EQ(column(QStringLiteral("R1TEL")), QStringLiteral("090-1111-2222"));
    EXPECT_EQ(column(QStringLiteral("R2ZOKU")), QStringLiteral("長女"));
}

TEST_F(EntryScreen, EditableListsHoldNoMoreThanTheirColumn)
{
    open();
    struct Case {
        const char *column;
        int limit;
    };
    // GLASS is limited to 24 characters, the others to 48. Typing 60 characters keeps only as many
    // as the column takes.
    const Case cases[] = {{"HAISE1", 48}, {"SHOKU1", 48}, {"GLASS", 24}, {"SEIKETU", 48}, {"MAHI", 48}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        QComboBox *cmb = combo(QString::fromLatin1(c.column));
        ASSERT_TRUE(cmb->isEditable());
        cmb->lineEdit()->setText(QString(60, QChar(u'あ')));
        EXPECT_EQ(cmb->currentText().size(), c.limit);
    }
}

TEST_F(EntryScreen, CopyFromTheLatestOtherStay)
{
    using testsupport::Stay;
    // An earlier stay and a later one, both summarised; the later one is taken.
    insertStay(conn(), Stay(20, 100, QStringLiteral("2023-01-10 10:00")).ends(QStringLiteral("2023-02-01 10:00"), 1));
    insertStay(conn(), Stay(30, 100, QStringLiteral("2025-01-10 10:00")));
    // Stay 30 holds a superseded version (NKBN 2) and a current one (RNO 2). The copy must take
    // the current version of the latest stay, not the older stay 20.
    version(20, 1, 1, 1, QStringLiteral("古い既往歴"));
    version(30, 1, 2, 1, QStringLiteral("取消済"));
    version(30, 2, 1, 0, QStringLiteral("新しい既往歴"));
    // This applies to both rows of stay 30, so the copied values come from whichever version is
    // taken, and the KIOUREKI text shows which one.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"BYOMEI\" = '肺炎', \"BLOOD\" = 2, \"ALLERF\" = 'そば',"
                        " \"KHOKEN\" = 3, \"KHOKENLBL\" = 4, \"IH3\" = 1, \"TOKKI\" = '特記' WHERE \"NTKNO\" = 30"));
    struct Case {
        const char *name;
        QList<int> groups;
        QString kioureki, byomei, blood, allerf, tokki;
    };
    const Case cases[] = {
        {"既往歴 only", {1}, QStringLiteral("新しい既往歴"), QString(), QString(), QString(), QString()},
        {"blood and remarks", {2, 9}, QString(), QString(), QStringLiteral("Ｂ"), QStringLiteral("そば"), QStringLiteral("特記")},
        {"nothing chosen", {}, QString(), QString(), QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        open();
        // Runs when the copy dialog is shown modally: it ticks the case's groups, presses OK and
        // returns the dialog's result to the screen.
        ui.onModal = [&c](QDialog *d) {
            auto *dlg = qobject_cast<TFrmCopySumm *>(d);
            for (int g : c.groups)
                dlg->cbFLD[g]->setChecked(true);
            dlg->bbtnOKClick();
            return dlg->result();
        };
        screen->bbtnTenkiClick();
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(memo(QStringLiteral("KIOUREKI"))->toPlainText(), c.kioureki);
        EXPECT_EQ(memo(QStringLiteral("BYOMEI"))->toPlainText(), c.byomei);
        EXPECT_EQ(combo(QStringLiteral("BLOOD"))->currentText(), c.blood);
        EXPECT_EQ(line(QStringLiteral("ALLERF"))->text(), c.allerf);
        EXPECT_EQ(memo(QStringLiteral("TOKKI"))->toPlainText(), c.tokki);
        // Stay 10 has no rows, and copying only fills the widgets without writing.
        EXPECT_EQ(versions(), QString());  // nothing saved
    }
    // Insurance brings the care level with 認定済.
    open();
    ui.onModal = [](QDialog *d) {
        auto *dlg = qobject_cast<TFrmCopySumm *>(d);
        // Group 1 (insurance) brings KHOKEN 3 and care level 4 together, so the level list is
        // enabled and shows the copied level. IH3 arrives with it, while BYOMEI does not.
        dlg->btnSetClick(1);
        dlg->bbtnOKClick();
        return dlg->result();
    };
    screen->bbtnTenkiClick();
    EXPECT_EQ(combo(QStringLiteral("KHOKENLBL"))->currentText(), QStringLiteral("要介護２"));
    EXPECT_TRUE(combo(QStringLiteral("KHOKENLBL"))->isEnabled());
    EXPECT_TRUE(static_cast<QCheckBox *>(screen->field(QStringLiteral("IH3")))->isChecked());
    EXPECT_EQ(memo(QStringLiteral("BYOMEI"))->toPlainText(), QString());
}

TEST_F(EntryScreen, CopyWithoutAnotherSummary)
{
    using testsupport::Stay;
    insertStay(conn(), Stay(20, 100, QStringLiteral("2023-01-10 10:00")));  // no summary
    // Stay 20's only row is a deleted version (NKBN 3), which is not offered for copying, so the
    // dialog never opens.
    version(20, 1, 3, 1);                                                   // only a deleted one
    open();
    bool shown = false;
    ui.onModal = [&shown](QDialog *) {
        shown = true;
        return int(QDialog::Rejected);
    };
    screen->bbtnTenkiClick();
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("この患者の転記可能な看護要約がありません。")});
}

TEST_F(EntryScreen, CopyDialogChoosesAll)
{
    // Tests the dialog on its own: select-all ticks groups 1 to 9, clear-all unticks them, and
    // after OK chosen(g) reports each tick.
    TFrmCopySumm dlg;
    dlg.btnSetAll->click();
    for (int g = 1; g <= 9; ++g)
        EXPECT_TRUE(dlg.cbFLD[g]->isChecked()) << g;
    dlg.btnClrAll->click();
    dlg.cbFLD[4]->setChecked(true);
    dlg.bbtnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    for (int g = 1; g <= 9; ++g)
        EXPECT_EQ(dlg.chosen(g), g == 4) << g;
}

TEST_F(EntryScreen, ClosingEndsNoTransactionItDidNotBegin)
{
    version(10, 1, 1, 0);
    // A transaction begun before the screen opened must survive the close, so the screen does not
    // roll back work it didn't start.
    conn().beginTrans();
    open();
    screen->bbtnCloseClick();
    EXPECT_EQ(screen->result(), QDialog::Rejected);
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
}

TEST_F(EntryScreen, TheListsOpenTheEntryThroughTheirLink)
{
    // Other lists open the entry through this link. It builds the dialog for the stay given, shows
    // it modally, and returns true here because the dialog was accepted.
    ASSERT_TRUE(bool(SummaryLinks().InpSumm));
    int seen = 0;
    ui.onModal = [&seen](QDialog *d) {
        auto *f = qobject_cast<TFrmInpSumm *>(d);
        seen = f ? f->FintNTKNO : -1;
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(SummaryLinks().InpSumm(nullptr, 10));
    EXPECT_EQ(seen, 10);
}

TEST_F(EntryScreen, CreatedDateButtons)
{
    open();
    // The previous-day and next-day buttons move one day from the date shown, and today resets it
    // to the server date.
    screen->dtpSDTE->setDate(QDate(2024, 5, 20));
    screen->btnFBef->click();
    EXPECT_EQ(screen->dtpSDTE->date(), QDate(2024, 5, 19));
    screen->btnFAft->click();
    screen->btnFAft->click();
    EXPECT_EQ(screen->dtpSDTE->date(), QDate(2024, 5, 21));
    screen->btnFToday->click();
    EXPECT_EQ(screen->dtpSDTE->date(), GetServerNow().date());
}

}  // namespace
}  // namespace summarytest
