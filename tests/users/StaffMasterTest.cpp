// The staff master: versions, empty texts as NULL, the evaluator's delete
// refusal, one current version under concurrent saves, and the reading taken
// from the input method.

#include "UsersFixture.h"

#include "FrmMntShokuU.h"
#include "FrmReShokuU.h"
#include "FrmSrcShokuU.h"
#include "PeopleKit.h"
#include "StaffStore.h"
#include "widgets/DBGridEx.h"
#include "widgets/ImeReading.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

namespace users {
namespace {

// Adds a form opener and a version reader for the staff master (M_SHOKU) tests.
class StaffMasterTest : public UsersTest {
protected:
    // settle() runs after show() so events queued while showing are handled before the test reads
    // or edits the form.
    std::unique_ptr<TFrmMntShoku> open()
    {
        auto f = std::make_unique<TFrmMntShoku>();
        f->show();
        settle();
        return f;
    }
    // Gives one joined text per stored version of the code, in RNO order, with NULL for database
    // nulls. BIRTH is formatted as YYYY-MM-DD so the text does not depend on how timestamps print.
    QStringList versions(int code)
    {
        return rows(QStringLiteral("SELECT \"RNO\", \"ACTKBN\", \"DELKBN\", \"SHONM\", \"SHOKNM\","
                                   " TO_CHAR(\"BIRTH\",'YYYY-MM-DD'), \"KEITAI\", \"BIKO\" FROM \"RIV2\".\"M_SHOKU\""
                                   " WHERE \"SHOCD\" = %1 ORDER BY \"RNO\"")
                        .arg(code));
    }
};

TEST_F(StaffMasterTest, SavesVersionsWithEmptyTextsAndBirthAsNull)
{
    // One save scenario: an action on the form, then the full expected version list and the status
    // label text. An empty status means the label must be hidden.
    struct Step {
        const char *name;
        std::function<void(TFrmMntShoku &)> act;
        QStringList versions;  // RNO|ACTKBN|DELKBN|SHONM|SHOKNM|BIRTH|KEITAI|BIKO
        QString status;
    };
    // The steps run in order on one form, and each expects the rows left by all the earlier steps.
    const Step steps[] = {
        {"new staff member, empty optional texts and birth",
         [](TFrmMntShoku &f) {
             // The trailing blanks of the name are trimmed but the inner blank is kept. The
             // all-blank mobile, the untouched note and the empty birth are all stored as NULL, as
             // the first expected row shows.
             f.edtName->setText(QStringLiteral("看護 花子  "));
             f.edtKana->setText(QStringLiteral("かんご はなこ"));
             f.edtKeitai->setText(QStringLiteral("   "));
             f.bbtnInsertClick();
         },
         {"1|1|0|看護 花子|かんご はなこ|NULL|NULL|NULL"}, QStringLiteral("更　新")},
        {"nothing changed",
         [](TFrmMntShoku &f) { f.bbtnInsertClick(); },
         {"1|1|0|看護 花子|かんご はなこ|NULL|NULL|NULL"}, QStringLiteral("更　新")},
        {"only the birth date",
         [](TFrmMntShoku &f) {
             // Changing only the birth date adds version 2 and clears ACTKBN on version 1, so
             // exactly one version stays current. The "nothing changed" step before this one added
             // no version.
             f.pdeBirth->setDate(QDate(1980, 4, 1));
             f.bbtnInsertClick();
         },
         {"1|0|0|看護 花子|かんご はなこ|NULL|NULL|NULL", "2|1|0|看護 花子|かんご はなこ|1980-04-01|NULL|NULL"},
         QStringLiteral("更　新")},
        {"only the mobile",
         [](TFrmMntShoku &f) {
             // "090-1 " is stored as "090-1", so trailing blanks are trimmed from the mobile as
             // well.
             f.edtKeitai->setText(QStringLiteral("090-1 "));
             f.bbtnInsertClick();
         },
         {"1|0|0|看護 花子|かんご はなこ|NULL|NULL|NULL", "2|0|0|看護 花子|かんご はなこ|1980-04-01|NULL|NULL",
          "3|1|0|看護 花子|かんご はなこ|1980-04-01|090-1|NULL"},
         QStringLiteral("更　新")},
        {"deleted",
         [](TFrmMntShoku &f) { f.bbtnDeleteClick(); },
         {"1|0|0|看護 花子|かんご はなこ|NULL|NULL|NULL", "2|0|0|看護 花子|かんご はなこ|1980-04-01|NULL|NULL",
          "3|1|1|看護 花子|かんご はなこ|1980-04-01|090-1|NULL"},
         QString()},
        {"entered again",
         [](TFrmMntShoku &f) {
             // After the delete, re-entering code 12 shows the new-entry status again. The save
             // adds version 4 from the typed fields only: the reading, birth and mobile of version
             // 3 are not carried over and are stored as NULL.
             f.nedtCD->setValue(12);
             f.nedtCDExit();
             EXPECT_EQ(f.lblSts->text(), QStringLiteral("新　規"));
             f.edtName->setText(QStringLiteral("看護 花子"));
             f.edtBiko->setText(QStringLiteral("再雇用"));
             f.bbtnInsertClick();
         },
         {"1|0|0|看護 花子|かんご はなこ|NULL|NULL|NULL", "2|0|0|看護 花子|かんご はなこ|1980-04-01|NULL|NULL",
          "3|1|1|看護 花子|かんご はなこ|1980-04-01|090-1|NULL", "4|1|0|看護 花子|NULL|NULL|NULL|再雇用"},
         QStringLiteral("更　新")},
    };
    auto f = open();
    // A code with no rows starts in new-entry state with delete disabled.
    f->nedtCD->setValue(12);
    f->nedtCDExit();
    EXPECT_EQ(f->lblSts->text(), QStringLiteral("新　規"));
    EXPECT_FALSE(f->bbtnDelete->isEnabled());
    for (const Step &s : steps) {
        s.act(*f);
        EXPECT_EQ(versions(12), s.versions) << s.name;
        // isVisibleTo(form) checks the label's own visibility relative to the form, not whether a
        // window is on screen.
        if (s.status.isEmpty())
            EXPECT_FALSE(f->lblSts->isVisibleTo(f.get())) << s.name;
        else
            EXPECT_EQ(f->lblSts->text(), s.status) << s.name;
    }
    // Version 1 records the fixture's logged-in user, admin, as its updater.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"UPDUSERID\" FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = 12 AND \"RNO\" = 1")),
              QStringLiteral("admin"));
}

TEST_F(StaffMasterTest, ValidationAgeAndTheEvaluatorsDeleteRefusal)
{
    auto f = open();
    // Saving with no code reports only the missing-code message; nothing after that check runs.
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("職員コードが未入力です。")});
    ui.clear();
    f->nedtCD->setValue(3);
    f->nedtCDExit();
    // A name made only of blanks counts as not entered.
    f->edtName->setText(QStringLiteral("  "));
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("氏名が未入力です。")});

    // A birth date tomorrow gives an age of -1; the test expects the negative value, not a clamp
    // to zero.
    f->pdeBirth->setDate(QDate::currentDate().addDays(1));
    f->ShowAge();
    EXPECT_EQ(f->lblAGE->text(), QStringLiteral("-1"));
    f->pdeBirth->setDate(QDate(1980, 4, 1));
    f->ShowAge();
    // The birth label shows the date as y/M/d without zero padding, followed by the era form in
    // parentheses.
    EXPECT_EQ(f->lblBIRTH->text(), QStringLiteral("1980/4/1 (昭和55年4月1日)"));
    f->pdeBirth->clearDate();
    f->ShowAge();
    EXPECT_TRUE(f->lblAGE->text().isEmpty());

    // An evaluator in a superseded evaluation version still cannot go.
    staff(8, QStringLiteral("評価者"), QStringLiteral("ひょうか"));
    // The evaluation row is written straight to the database with NKBN 2 and SHOCD 8. Deleting
    // staff 8 must then be refused with the evaluation-data message.
    testsupport::Evaluation e(1, 1, 0, 0, QStringLiteral("2024-06-01 10:00"));
    e.NKBN = 2;
    e.SHOCD = 8;
    testsupport::insertEvaluation(conn(), e);
    ui.clear();
    f->nedtCD->setValue(8);
    f->nedtCDExit();
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("評価入力データがあります。削除できません。")});
    // No M_SHOKU row of any code is flagged deleted, so the refusal wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKU\" WHERE \"DELKBN\" = 1")), 0);
    ui.clear();
    // nedtCDExit is not called here, yet the delete still reports the unknown code 99, so the
    // delete checks the number in the edit itself.
    f->nedtCD->setValue(99);
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("存在しない職員コードです。")});
}

TEST_F(StaffMasterTest, TwoWorkstationsSavingOneCodeLeaveOneCurrentVersion)
{
    // Staff 20 starts with version 1; both saves below change the name, so each one must add a
    // version.
    staff(20, QStringLiteral("元"), QStringLiteral("もと"));
    // The fixture connection's transaction stays open, so whatever lock its save takes is held
    // until commitTrans.
    conn().beginTrans();
    staffstore::TStaffInput a;
    a.SHOCD = 20;
    a.SHONM = QStringLiteral("甲");
    staffstore::SaveStaff(conn(), a, QStringLiteral("admin"));
    std::string otherError;
    const QString svc = service;
    // The worker saves the same code on its own connection in its own thread. It captures svc, a
    // local copy of service, and turns any exception into otherError for the main thread to
    // report.
    std::thread worker([&]() {
        try {
            db::Connection c2(QStringLiteral("WORKER"));
            c2.open(svc, QStringLiteral("postgres"), QString());
            staffstore::TStaffInput b;
            b.SHOCD = 20;
            b.SHONM = QStringLiteral("乙");
            staffstore::SaveStaff(c2, b, QStringLiteral("other"));
            c2.close();
        } catch (const std::exception &e) {
            otherError = e.what();
        }
    });
    // Polls pg_locks up to 200 times, 20 ms apart (about 4 s), each time on a fresh connection,
    // for an advisory lock that is not granted, meaning the worker is blocked. If none appears in
    // time, the test commits anyway.
    for (int i = 0; i < 200; ++i) {
        db::Connection probe(QStringLiteral("PROBE"));
        probe.open(service, QStringLiteral("postgres"), QString());
        db::Query q(probe);
        q.add(QStringLiteral("SELECT COUNT(*) AS N FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"));
        const bool waiting = q.open().asInt(QStringLiteral("N")) > 0;
        probe.close();
        if (waiting)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Committing releases the lock; the worker's save then runs on top of version 2.
    conn().commitTrans();
    worker.join();
    EXPECT_TRUE(otherError.empty()) << otherError;
    // The saves were serialised: 元 and 甲 are superseded, and only the worker's 乙 is current.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\", \"ACTKBN\", \"SHONM\" FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = 20"
                                  " ORDER BY \"RNO\"")),
              (QStringList{QStringLiteral("1|0|元"), QStringLiteral("2|0|甲"), QStringLiteral("3|1|乙")}));
}

TEST(ImeReading, EachCommittedConversionAppendsItsReading)
{
    // appended is what ImeReadingStep should return for this preedit/commit pair, given the
    // reading state left by the earlier events.
    struct Event {
        const char *preedit;
        const char *commit;
        const char *appended;
    };
    struct Case {
        const char *name;
        QList<Event> events;
    };
    // kana starts empty for each case and carries state across that case's events. The cases show
    // that a kana preedit is remembered and a commit appends it. A commit with no kana preedit
    // appends nothing. Both half- and full-width blanks append a half-width space. A commit
    // arriving with the next preedit uses the previous kana. A preedit emptied without a commit
    // forgets the kana.
    const Case cases[] = {
        {"kana typed, converted, committed",
         {{"や", "", ""}, {"やまだ", "", ""}, {"山田", "", ""}, {"", "山田", "やまだ"}}},
        {"two conversions", {{"はな", "", ""}, {"花", "", ""}, {"", "花", "はな"}, {"こ", "", ""}, {"子", "", ""}, {"", "子", "こ"}}},
        {"kana committed as it is", {{"さくら", "", ""}, {"", "さくら", "さくら"}}},
        {"commit without a reading", {{"", "ABC", ""}}},
        {"a blank committed", {{"", " ", " "}, {"", "　", " "}}},
        {"commit with the next composition begun", {{"たに", "", ""}, {"谷", "", ""}, {"かわ", "谷", "たに"}, {"", "川", "かわ"}}},
        {"abandoned composition", {{"あ", "", ""}, {"", "", ""}, {"", "亜", ""}}},
    };
    for (const Case &c : cases) {
        QString kana;
        for (const Event &e : c.events)
            EXPECT_EQ(widgets::ImeReadingStep(kana, QString::fromUtf8(e.preedit), QString::fromUtf8(e.commit)),
                      QString::fromUtf8(e.appended))
                << c.name << " " << e.preedit << "/" << e.commit;
    }
    // Full-width katakana, half-width katakana with a voiced mark, and the long-vowel mark all
    // count as kana. A kanji makes the text not kana, and an empty string is also not kana.
    EXPECT_TRUE(widgets::IsAllKana(QStringLiteral("ヤマダｶﾞー")));
    EXPECT_FALSE(widgets::IsAllKana(QStringLiteral("山だ")));
    EXPECT_FALSE(widgets::IsAllKana(QString()));
}

TEST_F(StaffMasterTest, TheNameEditFillsTheReadingFromTheInputMethod)
{
    auto f = open();
    // Sends a QInputMethodEvent straight to edtName, adding the commit string only when one is
    // given, as an input method would.
    auto ime = [&](const QString &preedit, const QString &commit) {
        QInputMethodEvent e(preedit, {});
        if (!commit.isEmpty())
            e.setCommitString(commit);
        QApplication::sendEvent(f->edtName, &e);
    };
    ime(QStringLiteral("かんご"), QString());
    ime(QStringLiteral("看護"), QString());
    ime(QString(), QStringLiteral("看護"));
    ime(QStringLiteral("はなこ"), QString());
    ime(QStringLiteral("花子"), QString());
    ime(QString(), QStringLiteral("花子"));
    // The name holds only the committed text. The reading collects both kana preedits and is shown
    // in half-width katakana.
    EXPECT_EQ(f->edtName->text(), QStringLiteral("看護花子"));
    EXPECT_EQ(f->edtKana->text(), QStringLiteral("ｶﾝｺﾞﾊﾅｺ"));
    // The reading stays editable; emptying the name empties it.
    f->edtKana->setText(QStringLiteral("カンゴハナコ"));
    EXPECT_EQ(f->edtKana->text(), QStringLiteral("カンゴハナコ"));
    f->edtName->clear();
    EXPECT_TRUE(f->edtKana->text().isEmpty());
}

TEST_F(StaffMasterTest, SearchPickerFindsCurrentStaffByEveryFilter)
{
    // staff() lets `more` override or add columns, giving each member distinct address, phone,
    // birth and sex values to filter on.
    staff(1, QStringLiteral("一"), QStringLiteral("いち"), 1, 1, 0,
          {{"ADR1", QStringLiteral("東京都")}, {"TEL", QStringLiteral("03-1111")}, {"BIRTH", QStringLiteral("1970-01-02")}});
    staff(2, QStringLiteral("二"), QStringLiteral("に"), 1, 1, 0,
          {{"ADR1", QStringLiteral("大阪府")}, {"ADR2", QStringLiteral("北区")}, {"KEITAI", QStringLiteral("090-2222")},
           {"SEX", 1}});
    // Deleted, with an older version that matches every filter.
    staff(3, QStringLiteral("三"), QStringLiteral("いちさん"), 1, 0, 0, {{"ADR1", QStringLiteral("東京都")}});
    staff(3, QStringLiteral("三"), QStringLiteral("いちさん"), 2, 1, 1, {{"ADR1", QStringLiteral("東京都")}});
    struct Case {
        const char *name;
        staffstore::TStaffSearch f;
        QList<int> codes;
    };
    // Builds a search with only the birth date set, plus whether the birth filter is ticked.
    auto birth = [](const QDate &d, bool use) {
        staffstore::TStaffSearch s;
        s.birth = d;
        s.useBirth = use;
        return s;
    };
    staffstore::TStaffSearch kana, adr, adr2, tel, mob, sex;
    // Staff 3's reading also contains the kana, but it is deleted. The surrounding blanks must be
    // ignored for staff 1 to match.
    kana.kana = QStringLiteral(" いち ");
    // The fragment matches inside 東京都, so address search is a substring match.
    adr.adr = QStringLiteral("京都");
    // The fragment spans the end of ADR1 and the start of ADR2, so both lines are searched joined.
    adr2.adr = QStringLiteral("府北");
    // The tel filter matches staff 1 by TEL and, in the next line's case, staff 2 by KEITAI, so it
    // searches both numbers.
    tel.tel = QStringLiteral("1111");
    mob.tel = QStringLiteral("2222");
    sex.sex = 1;
    const Case cases[] = {
        {"all", {}, {1, 2}},
        {"reading", kana, {1}},
        {"address line 1", adr, {1}},
        {"joined address", adr2, {2}},
        {"telephone", tel, {1}},
        {"mobile", mob, {2}},
        {"sex", sex, {2}},
        {"birth ticked", birth(QDate(1970, 1, 2), true), {1}},
        {"birth unticked", birth(QDate(1970, 1, 2), false), {1, 2}},
    };
    for (const Case &c : cases) {
        db::Dataset d = staffstore::SearchStaff(conn(), c.f);
        // Sorted by code so the comparison does not depend on the order the query returns.
        d.sortBy(QStringLiteral("SHOCD"), true);
        QList<int> got;
        for (int i = 0; i < d.recordCount(); ++i)
            got << d.value(i, QStringLiteral("SHOCD")).toInt();
        EXPECT_EQ(got, c.codes) << c.name;
    }

    // The picker: sorted by code, Enter in the list chooses the row.
    TFrmSrcShoku pick;
    pick.show();
    settle();
    // On show the picker already lists the two current, undeleted members, with no search pressed.
    ASSERT_EQ(pick.list().recordCount(), 2);
    EXPECT_EQ(pick.list().value(0, QStringLiteral("SHOCD")).toInt(), 1);
    // Column 3 shows the sex label for SEX 1, column 4 the birth date in era form, and column 6
    // ADR1 and ADR2 joined.
    EXPECT_EQ(pick.dbgMei->model()->index(1, 3).data().toString(), QStringLiteral("女性"));
    EXPECT_EQ(pick.dbgMei->model()->index(0, 4).data().toString(), QStringLiteral("昭和45年1月2日"));
    EXPECT_EQ(pick.dbgMei->model()->index(1, 6).data().toString(), QStringLiteral("大阪府北区"));
    // Return on the focused grid accepts the dialog with the current row's code in FintCD.
    pick.dbgMei->setCurrentRecNo(1);
    pick.dbgMei->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(pick.dbgMei, &enter);
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(pick.FintCD, 2);

    // Nothing found: OK is disabled.
    TFrmSrcShoku none;
    none.show();
    settle();
    // No member's phone contains "999", so the empty result leaves OK disabled.
    none.edtTel->setText(QStringLiteral("999"));
    none.bbtnSrcClick();
    EXPECT_FALSE(none.bbtnOk->isEnabled());
}

TEST_F(StaffMasterTest, HistoryShowsEveryVersionColouredAndFiltersByCode)
{
    // Version 1 is superseded; version 2 is flagged deleted; version 3 is current and carries a
    // birth date and SEX 1.
    staff(4, QStringLiteral("四"), QStringLiteral("よん"), 1, 0, 0);
    staff(4, QStringLiteral("四"), QStringLiteral("よん"), 2, 1, 1);
    staff(4, QStringLiteral("四"), QStringLiteral("よん"), 3, 1, 0, {{"BIRTH", QStringLiteral("1990-05-06")}, {"SEX", 1}});
    staff(5, QStringLiteral("五"), QStringLiteral("ご"));
    TFrmReShoku h;
    // FintCD is set before show so the first load lists only code 4.
    h.FintCD = 4;
    h.show();
    settle();
    ASSERT_EQ(h.list().recordCount(), 3);
    const QColor colours[] = {QColor(212, 212, 212), QColor(192, 192, 192), QColor(Qt::white)};
    const char *const status[] = {"修正済", "削除済", ""};
    const char *const delnm[] = {"", "○", ""};
    // Moving the current record updates lblSts, so the label is checked for each row in turn.
    for (int r = 0; r < 3; ++r) {
        h.dbgMei->setCurrentRecNo(r);
        EXPECT_EQ(h.dbgMei->model()->index(r, 1).data().toInt(), r + 1);
        EXPECT_EQ(h.dbgMei->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), colours[r]) << r;
        EXPECT_EQ(h.lblSts->isVisibleTo(&h), r < 2) << r;
        if (r < 2) {
            EXPECT_EQ(h.lblSts->text(), QString::fromUtf8(status[r]));
        }
        EXPECT_EQ(h.dbgMei->model()->index(r, 4).data().toString(), QString::fromUtf8(delnm[r]));
    }
    // After the loop the current record is version 3, so the detail labels show its era-form birth
    // date and sex label.
    EXPECT_EQ(h.details[QStringLiteral("BIRTH")]->text(), QStringLiteral("平成2年5月6日"));
    EXPECT_EQ(h.details[QStringLiteral("SEX")]->text(), QStringLiteral("女性"));
    // Code 0 with the filter button lists every code: the three versions of staff 4 plus staff 5.
    h.nedtCD->setValue(0);
    h.bbtnFilterClick();
    EXPECT_EQ(h.list().recordCount(), 4);
}

}  // namespace
}  // namespace users
