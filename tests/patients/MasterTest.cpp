// The patient master: the version sequence of one number, texts as stored,
// the refusals, row locks against a second workstation, and the reading
// taken from the input method.

#include "PatientsFixture.h"

#include "FrmDispInfoU.h"
#include "FrmMainMenuU.h"
#include "FrmMntKanjaU.h"
#include "FrmNTMainU.h"
#include "FrmOutKanjaU.h"
#include "FrmReKanjaU.h"
#include "FrmSrcKanjaU.h"
#include "KanjaStore.h"
#include "PeopleKit.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace patients {
namespace {

// Adds a helper that opens the maintenance form, optionally on a number, and a helper that types
// the two fields a save needs.
class MasterTest : public PatientsTest {
protected:
    // Shows the form and lets pending events run. A non-zero id is put in nedtID and nedtIDExit is
    // called, which loads that number. An id of 0 leaves the number empty.
    std::unique_ptr<TFrmMntKanja> open(int id = 0)
    {
        auto f = std::make_unique<TFrmMntKanja>();
        f->show();
        settle();
        if (id != 0) {
            f->nedtID->setValue(id);
            f->nedtIDExit();
        }
        return f;
    }
    // Name and birth date: what a save needs.
    static void fill(TFrmMntKanja &f, const QString &name)
    {
        f.edtName->setText(name);
        f.pdeBirth->setDate(QDate(1950, 3, 4));
    }
};

// The patient master must be registered with the main menu under the button name bbtn02.
TEST_F(MasterTest, TheMainMenuOpensThePatientMaster)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn02")));
}

// The steps act on one form in order, each starting from what the last one left. Saving unchanged
// asks but adds nothing. Changing only the mobile retires version 1 and adds version 2. Deleting
// marks version 2 deleted without adding a row and sets the status back to new. Saving again adds
// version 3. After every step at most one version is current and no transaction is left open.
TEST_F(MasterTest, SavesAndDeletesVersionsOfOneNumber)
{
    struct Step {
        const char *name;
        std::function<void(TFrmMntKanja &)> act;
        QStringList versions;  // RNO|ACTKBN|DELKBN
        QStringList messages;
        const char *status;
    };
    const Step steps[] = {
        {"first save", [](TFrmMntKanja &f) { fill(f, QStringLiteral("山田 太郎")); f.bbtnInsertClick(); },
         {"1|1|0"}, {QStringLiteral("更新します。\r\nよろしいですか？")}, "更　新"},
        {"saved unchanged", [](TFrmMntKanja &f) { f.bbtnInsertClick(); },
         {"1|1|0"}, {QStringLiteral("更新します。\r\nよろしいですか？")}, "更　新"},
        {"only the mobile changed",
         [](TFrmMntKanja &f) { f.edtKeitai->setText(QStringLiteral("090-1111-2222")); f.bbtnInsertClick(); },
         {"1|0|0", "2|1|0"}, {QStringLiteral("更新します。\r\nよろしいですか？")}, "更　新"},
        {"deleted", [](TFrmMntKanja &f) { f.bbtnDeleteClick(); },
         {"1|0|0", "2|0|1"}, {QStringLiteral("削除します。\r\nよろしいですか？")}, "新　規"},
        {"registered again", [](TFrmMntKanja &f) { fill(f, QStringLiteral("山田 太郎")); f.bbtnInsertClick(); },
         {"1|0|0", "2|0|1", "3|1|0"}, {QStringLiteral("更新します。\r\nよろしいですか？")}, "更　新"},
    };
    // Number 7 has no rows yet, so the form starts in the new state with delete disabled.
    auto f = open(7);
    EXPECT_EQ(f->lblSts->text(), QStringLiteral("新　規"));
    EXPECT_FALSE(f->bbtnDelete->isEnabled());
    for (const Step &s : steps) {
        ui.clear();
        s.act(*f);
        EXPECT_EQ(versions(7), s.versions) << s.name;
        EXPECT_EQ(ui.texts(), s.messages) << s.name;
        EXPECT_EQ(f->lblSts->text(), QString::fromUtf8(s.status)) << s.name;
        EXPECT_LE(currentVersions(7), 1) << s.name;
        EXPECT_FALSE(conn().inTransaction()) << s.name;
    }
    // The retired and the deleted version carry who retired them.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\", \"UPDUSERID\", \"UPDDTM\" IS NOT NULL, \"KEITAI\""
                                  " FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 7 ORDER BY \"RNO\"")),
              (QStringList{QStringLiteral("1|admin|true|NULL"), QStringLiteral("2|admin|true|090-1111-2222"),
                           QStringLiteral("3|NULL|false|NULL")}));
    // Version 3 stores a NULL mobile, so the mobile typed for version 2 was not carried into it.
    // The name typed last stays on the form after the save.
    EXPECT_EQ(f->edtName->text(), QStringLiteral("山田 太郎"));
}

// Only trailing blanks are cut. The name keeps its two leading blanks and inner tab, the reading
// keeps its leading blank, and the address loses its CR LF. Optional texts made only of blanks,
// such as ADR2 and TEL here, are stored as NULL. The birth date is stored at midnight.
TEST_F(MasterTest, TextsAreCutAtTheEndOnlyAndEmptyOptionalTextsStoredAsNull)
{
    auto f = open(8);
    fill(*f, QStringLiteral("  山田\t花子 \t "));
    f->edtKana->setText(QStringLiteral(" ﾔﾏﾀﾞ  "));
    f->edtAdr1->setText(QStringLiteral("東京都\r\n"));
    f->edtAdr2->setText(QStringLiteral("   "));
    f->edtTEL->setText(QStringLiteral("\t"));
    f->rgSex->setItemIndex(1);
    f->bbtnInsertClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"NAME\", \"KANA\", \"ADR1\", \"ADR2\", \"TEL\", \"POSTCD\", \"KEITAI\","
                                  " \"FAX\", \"MAIL\", \"BIKO\", \"SEX\", TO_CHAR(\"BIRTH\",'YYYY-MM-DD HH24:MI')"
                                  " FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 8")),
              QStringList{QStringLiteral("  山田\t花子| ﾔﾏﾀﾞ|東京都|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1|1950-03-04 00:00")});
    // The same texts typed again are no change.
    ui.clear();
    // A blank and a tab cut to empty, which matches the stored NULL, so the save finds no change
    // and adds no version.
    f->edtTEL->setText(QStringLiteral(" \t"));
    f->bbtnInsertClick();
    EXPECT_EQ(versions(8), QStringList{QStringLiteral("1|1|0")});
}

// Each case opens a fresh form. The checks run in the order number, name, birth date, then the
// question, so each case shows exactly one message. A refusal moves focus to the field at fault,
// while answering No leaves focus where it was. The table stays empty in every case.
TEST_F(MasterTest, RefusesMissingFieldsInOrderAndWritesNothing)
{
    struct Case {
        const char *name;
        int id;
        const char *typedName;
        bool birth;
        const char *message;
        const char *focus;  // empty: where it was
    };
    const Case cases[] = {
        {"no number", 0, "山田", true, "患者番号が未入力です。", "nedtID"},
        {"no name", 9, " \t", true, "氏名が未入力です。", "edtName"},
        {"no birth date", 9, "山田", false, "生年月日が未入力です。", "pdeBirth"},
        {"question answered No", 9, "山田", true, "更新します。\r\nよろしいですか？", ""},
    };
    for (const Case &c : cases) {
        // The "no number" case passes 0, so open leaves the number edit empty.
        auto f = open(c.id);
        // Leaving the number edit loads the number: first move on, then type.
        f->edtBiko->setFocus();
        settle();
        // Recorded after pending events have run, so the No case can check that focus did not
        // move.
        const QWidget *before = f->focusWidget();
        f->edtName->setText(QString::fromUtf8(c.typedName));
        // A null QDate gives the form no birth date.
        f->pdeBirth->setDate(c.birth ? QDate(1960, 1, 1) : QDate());
        ui.clear();
        // The queued answer declines the question. The cases refused earlier never reach it.
        ui.answers.enqueue(false);
        f->bbtnInsertClick();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        ASSERT_TRUE(f->focusWidget()) << c.name;
        if (*c.focus) {
            EXPECT_EQ(f->focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.name;
        } else {
            EXPECT_EQ(f->focusWidget(), before) << c.name;
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")), 0) << c.name;
    }
}

// A birth exactly 30 years back gives age 30, and 1989-01-08 shows as Heisei year 1. A birth
// tomorrow gives -1, so the age is not clamped. Clearing the date empties both labels.
TEST_F(MasterTest, ShowsAgeAndEraBirthDate)
{
    auto f = open(1);
    const QDate today = QDate::currentDate();
    f->pdeBirth->setDate(today.addYears(-30));
    f->pdeBirthExit();
    EXPECT_EQ(f->lblAGE->text(), QStringLiteral("30"));
    f->pdeBirth->setDate(QDate(1989, 1, 8));
    f->pdeBirthExit();
    EXPECT_EQ(f->lblBIRTH->text(), QStringLiteral("1989/1/8 (平成1年1月8日)"));
    f->pdeBirth->setDate(today.addDays(1));
    f->pdeBirthExit();
    EXPECT_EQ(f->lblAGE->text(), QStringLiteral("-1"));
    f->pdeBirth->clearDate();
    f->pdeBirthExit();
    EXPECT_TRUE(f->lblAGE->text().isEmpty());
    EXPECT_TRUE(f->lblBIRTH->text().isEmpty());
}

// Number 3 has an open stay and number 4 a finished one; both refuse the delete before asking.
// Number 5's stay row, built with version(1, 2), does not block its delete, which marks version 1
// deleted. Number 99 has no rows and is refused before any question.
TEST_F(MasterTest, DeleteRefusedForUnknownNumbersAndPatientsWithStayRows)
{
    patient(3, QStringLiteral("入院中"), QStringLiteral("ﾆｭｳｲﾝ"));
    patient(4, QStringLiteral("退院済"), QStringLiteral("ﾀｲｲﾝ"));
    patient(5, QStringLiteral("旧版のみ"), QStringLiteral("ｷｭｳ"));
    testsupport::insertStay(conn(), testsupport::Stay(30, 3, QStringLiteral("2024-05-01 10:00")));
    testsupport::insertStay(conn(), testsupport::Stay(40, 4, QStringLiteral("2024-05-01 10:00"))
                                        .ends(QStringLiteral("2024-05-10 10:00"), 1));
    testsupport::insertStay(conn(), testsupport::Stay(50, 5, QStringLiteral("2024-05-01 10:00")).version(1, 2));
    struct Case {
        int id;
        QStringList messages;
        const char *after;  // RNO|ACTKBN|DELKBN
    };
    const Case cases[] = {
        {99, {QStringLiteral("存在しない患者番号です。")}, nullptr},
        {3, {QStringLiteral("入院情報があります。削除できません。")}, "1|1|0"},
        {4, {QStringLiteral("入院情報があります。削除できません。")}, "1|1|0"},
        {5, {QStringLiteral("削除します。\r\nよろしいですか？")}, "1|0|1"},
    };
    for (const Case &c : cases) {
        auto f = open(c.id);
        ui.clear();
        f->bbtnDeleteClick();
        EXPECT_EQ(ui.texts(), c.messages) << c.id;
        if (c.after) {
            EXPECT_EQ(versions(c.id), QStringList{QString::fromLatin1(c.after)}) << c.id;
        }
    }
}

// Save and delete each ask first and then report the lock. The typed name stays on the form, and
// no transaction is left open on this side. After the other side rolls back, the row is unchanged.
TEST_F(MasterTest, AVersionHeldByAnotherWorkstationIsNeitherSavedNorDeleted)
{
    patient(6, QStringLiteral("旧"), QStringLiteral("ｷｭｳ"), 1, 1, 0, {{"BIRTH", QStringLiteral("1950-01-01")}});
    auto other = secondConnection();
    other->beginTrans();
    db::Query hold(*other);
    // FOR UPDATE inside the other connection's open transaction keeps number 6's row locked until
    // its rollback.
    hold.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 6 FOR UPDATE"));
    hold.open();

    auto f = open(6);
    f->edtName->setText(QStringLiteral("新"));
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。\r\nよろしいですか？"),
                                       QStringLiteral("この患者情報は他で使用中のためロックされています。現在更新できません。")}));
    EXPECT_EQ(f->edtName->text(), QStringLiteral("新"));
    ui.clear();
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("削除します。\r\nよろしいですか？"),
                                       QStringLiteral("この患者情報は他で使用中のためロックされています。現在削除できません。")}));
    EXPECT_FALSE(conn().inTransaction());
    other->rollbackTrans();
    EXPECT_EQ(versions(6), QStringList{QStringLiteral("1|1|0")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 6")), QStringLiteral("旧"));
}

// Save and delete run on the connection where other code has begun a transaction with an
// uncommitted BIKO change. Both fail instead of joining or committing that transaction. It is
// still open afterwards, and rolling it back leaves version 1 with BIKO NULL, so nothing was
// committed.
TEST_F(MasterTest, AnotherScreensOpenTransactionIsNeitherJoinedNorCommitted)
{
    patient(2, QStringLiteral("旧"), QStringLiteral("ｷｭｳ"), 1, 1, 0, {{"BIRTH", QStringLiteral("1950-01-01")}});
    auto f = open(2);
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"BIKO\" = 'other screen' WHERE \"ID\" = 2"));
    f->edtName->setText(QStringLiteral("新"));
    f->bbtnInsertClick();
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。\r\nよろしいですか？"), QStringLiteral("更新に失敗しました。"),
                                       QStringLiteral("削除します。\r\nよろしいですか？"), QStringLiteral("削除に失敗しました。")}));
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\", \"NAME\", \"BIKO\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 2")),
              QStringList{QStringLiteral("1|旧|NULL")});
}

// The worker inserts version 1 of number 11 in an uncommitted transaction, so the form's save
// waits on the key. The worker commits once a lock wait shows. The form's insert then meets the
// committed key, reports failure and keeps the typed name. The worker's row is the only one.
TEST_F(MasterTest, TwoFirstRegistrationsOfOneNumberMeetOnTheKey)
{
    auto f = open(11);
    fill(*f, QStringLiteral("後から"));
    std::atomic<bool> inserted{false};
    std::string otherError;
    const QString svc = service;
    std::thread worker([&]() {
        try {
            db::Connection c2(QStringLiteral("WORKER"));
            c2.open(svc, QStringLiteral("postgres"), QString());
            c2.beginTrans();
            people::TPersonInput p;
            p.code = 11;
            p.name = QStringLiteral("先に");
            p.birth = QDate(1940, 1, 1);
            people::InsertVersion(c2, people::kPatients, p, QStringLiteral("other"));
            inserted = true;
            // Commit once this workstation's insert waits on the key.
            for (int i = 0; i < 300; ++i) {
                db::Query q(c2);
                // Polls up to 300 times at 20 ms, about 6 seconds, for any ungranted lock request
                // in the server. The worker commits either way when the loop ends.
                q.add(QStringLiteral("SELECT COUNT(*) AS \"N\" FROM pg_locks WHERE NOT granted"));
                if (q.open().asInt(QStringLiteral("N")) > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            c2.commitTrans();
            c2.close();
        } catch (const std::exception &e) {
            otherError = e.what();
        }
    });
    // Waits until the worker's row exists, or the worker has failed, so the form's save starts
    // only after the uncommitted insert.
    while (!inserted && otherError.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f->bbtnInsertClick();
    worker.join();
    EXPECT_TRUE(otherError.empty()) << otherError;
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。\r\nよろしいですか？"), QStringLiteral("更新に失敗しました。")}));
    EXPECT_EQ(f->edtName->text(), QStringLiteral("後から"));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\", \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 11")),
              QStringList{QStringLiteral("1|先に")});
}

// Two threads each save number 12 twenty-five times, with a new name each time, so every save is a
// change. Whatever the mix of done and refused results, exactly one version must stay current. The
// row count and the highest RNO must both equal 1 plus the saves done, so each done save added one
// version with no gap in numbering.
TEST_F(MasterTest, TwoWorkstationsSavingAtOnceLeaveOneCurrentVersion)
{
    patient(12, QStringLiteral("元"), QStringLiteral("ﾓﾄ"), 1, 1, 0, {{"BIRTH", QStringLiteral("1950-01-01")}});
    const QString svc = service;
    // A save refused by the other's lock, or meeting its new version on the
    // key, writes nothing; anything else is a fault.
    struct Tally {
        int done = 0, refused = 0;
        std::string error;
    };
    auto run = [svc](const QString &connName, const QString &name, Tally *t) {
        try {
            db::Connection c(connName);
            c.open(svc, QStringLiteral("postgres"), QString());
            for (int i = 0; i < 25; ++i) {
                people::TPersonInput p;
                p.code = 12;
                p.name = name + QString::number(i);
                p.birth = QDate(1950, 1, 1);
                try {
                    // Any TWrite other than Done counts as refused.
                    const kanja::TWrite w = kanja::SavePatient(c, p, connName);
                    (w == kanja::TWrite::Done ? t->done : t->refused)++;
                } catch (const db::DbError &e) {
                    // 23505 is PostgreSQL's unique violation: the other thread's new version took
                    // the key first. Any other database error is rethrown and ends this thread's
                    // run, with its text kept in the tally.
                    if (e.sqlState() != QLatin1String("23505"))
                        throw;
                    t->refused++;
                }
            }
            c.close();
        } catch (const std::exception &e) {
            t->error = e.what();
        }
    };
    Tally a, b;
    std::thread ta(run, QStringLiteral("WS_A"), QStringLiteral("甲"), &a);
    std::thread tb(run, QStringLiteral("WS_B"), QStringLiteral("乙"), &b);
    ta.join();
    tb.join();
    EXPECT_TRUE(a.error.empty()) << a.error;
    EXPECT_TRUE(b.error.empty()) << b.error;
    EXPECT_EQ(currentVersions(12), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 12")), 1 + a.done + b.done);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(\"RNO\") FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 12")), 1 + a.done + b.done);
}

// Each case opens a fresh form and sends input method events to the name. Only kana pre-edit feeds
// the reading, converted to half-width katakana, so やまだ gives ﾔﾏﾀﾞ. The converted pre-edit 山田 adds
// nothing, and neither does a commit with no pre-edit before it. A committed blank of either width
// adds a half-width blank.
TEST_F(MasterTest, TheNameFillsItsReadingFromTheInputMethod)
{
    struct Event {
        const char *preedit;
        const char *commit;
    };
    struct Case {
        const char *name;
        QList<Event> events;
        const char *kana;
    };
    const Case cases[] = {
        {"kana pre-edit, then the converted name", {{"やまだ", ""}, {"山田", ""}, {"", "山田"}}, "ﾔﾏﾀﾞ"},
        {"a committed blank", {{"", "　"}}, " "},
        {"a commit without pre-edit", {{"", "山田"}}, ""},
        {"two pieces and a blank", {{"やまだ", ""}, {"", "山田"}, {"", " "}, {"はなこ", ""}, {"花子", ""}, {"", "花子"}},
         "ﾔﾏﾀﾞ ﾊﾅｺ"},
    };
    for (const Case &c : cases) {
        auto f = open(1);
        for (const Event &e : c.events) {
            // The attribute list is empty; a commit string is set only when the event has one.
            QInputMethodEvent ev(QString::fromUtf8(e.preedit), {});
            if (*e.commit)
                ev.setCommitString(QString::fromUtf8(e.commit));
            QApplication::sendEvent(f->edtName, &ev);
        }
        EXPECT_EQ(f->edtKana->text(), QString::fromUtf8(c.kana)) << c.name;
    }
    // The reading stays editable; emptying the name empties it.
    auto f = open(1);
    f->edtName->setText(QStringLiteral("山田"));
    f->edtKana->setText(QStringLiteral("ﾔﾏﾀﾞ"));
    // Clearing the name empties the reading, even though the reading was typed directly.
    f->edtName->clear();
    EXPECT_TRUE(f->edtKana->text().isEmpty());
}

// The handler records each dialog's class name, and the histories' numbers, in opening order. It
// accepts the search after setting FintID to 21 and rejects every other dialog. The search
// therefore loads number 21 into the master, and both histories then open on 21.
TEST_F(MasterTest, OpensTheSearchBothHistoriesAndTheList)
{
    patient(21, QStringLiteral("検索"), QStringLiteral("ｹﾝｻｸ"));
    QStringList seen;
    int historyId = -1, stayHistoryId = -1;
    ui.onModal = [&](QDialog *d) {
        seen << d->metaObject()->className();
        if (auto *h = dynamic_cast<TFrmReKanja *>(d))
            historyId = h->FintID;
        if (auto *h = dynamic_cast<TFrmDispInfo *>(d))
            stayHistoryId = h->FintID;
        if (auto *s = dynamic_cast<TFrmSrcKanja *>(d)) {
            s->FintID = 21;
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    auto f = open();
    f->sbSrcClick();
    EXPECT_EQ(f->nedtID->value(), 21);
    EXPECT_EQ(f->edtName->text(), QStringLiteral("検索"));
    EXPECT_EQ(f->lblSts->text(), QStringLiteral("更　新"));
    f->bbtnReClick();
    f->bbtnOutClick();
    EXPECT_TRUE(f->bbtnNT->isEnabled());
    f->bbtnNTClick();
    EXPECT_EQ(historyId, 21);
    EXPECT_EQ(stayHistoryId, 21);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("TFrmSrcKanja"), QStringLiteral("TFrmReKanja"),
                                 QStringLiteral("TFrmOutKanja"), QStringLiteral("TFrmDispInfo")}));
    // Number 22 has no rows, so loading it disables the stay history button.
    f->nedtID->setValue(22);
    f->nedtIDExit();
    EXPECT_FALSE(f->bbtnNT->isEnabled());
}

// With no admission list open, FNTFLG is false and the button opens one for number 23. That list
// closes with the master and is gone once events run. With a list already opened from the menu for
// number 0, FNTFLG is true, and the button leaves that list as it was. It stays open after the
// master closes.
TEST_F(MasterTest, AnAdmissionListOpenedHereClosesWithTheMasterOneOpenBeforeStays)
{
    patient(23, QStringLiteral("管理"), QStringLiteral("ｶﾝﾘ"));
    {
        auto f = open(23);
        EXPECT_FALSE(f->FNTFLG);
        f->bbtnNTkanClick();
        settle();
        ASSERT_TRUE(FrmNTMain);
        EXPECT_EQ(FrmNTMain->FintID, 23);
        EXPECT_TRUE(FrmNTMain->isVisible());
        f->close();
        settle();
        EXPECT_TRUE(!FrmNTMain || !FrmNTMain->isVisible());
    }
    settle();
    EXPECT_FALSE(FrmNTMain);

    QWidget menu;
    OpenNTMainForPatient(&menu, 0);
    settle();
    ASSERT_TRUE(FrmNTMain);
    // QPointer turns null if the list is deleted, so checking it afterwards shows the list
    // outlived the master.
    QPointer<TFrmNTMain> before = FrmNTMain;
    {
        auto f = open(23);
        EXPECT_TRUE(f->FNTFLG);
        f->bbtnNTkanClick();  // one is open: nothing happens
        EXPECT_EQ(FrmNTMain, before);
        EXPECT_EQ(FrmNTMain->FintID, 0);
        f->close();
        settle();
    }
    settle();
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->isVisible());
    // Closed here so no admission list outlives this test.
    CloseNTMain();
    settle();
}

}  // namespace
}  // namespace patients
