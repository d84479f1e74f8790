// The day's evaluations list driven headless: buttons of a placeholder day,
// stepping within the stretch, the day code written back for the monthly
// grid, the header and the input form's inputs.

#include "DailyFixture.h"
#include "DayCodeU.h"
#include "FrmInpHyoukaU.h"
#include "FrmSelInpU.h"
#include "print/Document.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

namespace daily {
namespace {

// Drives the evaluation selection dialog headless against a seeded database. SetUp builds one
// patient with two chained stretches: the first ends on 10 June and the second is open. Each test
// seeds evaluations, opens a TFrmSelInp through open(), then clicks its buttons while the UiScript
// member records messages and answers modal dialogs. column() reads one field of every grid row,
// and monthTable() with cell() create and read a per-day table, so the written-back day code can
// be compared with GetDayCode. Captions and message texts are compared literally, so any change of
// wording in the dialog fails these tests.
class SelInpScreenTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        organisation();
        patient(1, QStringLiteral("さとう はなこ"), QStringLiteral("佐藤 花子"), 1, QStringLiteral("1950-06-10"));
        // 1: general ward from the 8th, transferred out on the 10th; 2: long-term care after it.
        stretch(Stretch(1, 1, "2024-06-08 10:00").ends("2024-06-10 14:00", 2));
        // The second stretch is chained to the first, has kind 5 and no end. Later tests use it
        // for the far stepping limit and for the empty kind label.
        stretch(Stretch(2, 1, "2024-06-10 14:00").chain(1).at(2, 201, 2).kind(5));
    }

    // Stretch number, day and grid flag are set before FormShow, because FormShow loads the header
    // and list from them. fromGrid true makes the dialog write day codes back to T_HYOUKA. The
    // dialog is returned even when FormShow closes it, so tests can still inspect its state.
    std::unique_ptr<TFrmSelInp> open(int NTKNO, const QDate &day, bool fromGrid = false)
    {
        auto f = std::make_unique<TFrmSelInp>();
        f->FintNTKNO = NTKNO;
        f->FdtmNDTE = day.startOfDay();
        f->FblnTMP = fromGrid;
        f->resize(760, 560);
        f->FormShow();
        return f;
    }
    // Collects one field as strings in the grid's record order. For example, NTM on the
    // two-evaluation day gives 09:30 then 23:59.
    QStringList column(TFrmSelInp &f, const char *field)
    {
        QStringList r;
        for (int i = 0; i < f.dbgMei->dataset().recordCount(); ++i)
            r << f.dbgMei->dataset().value(i, QString::fromLatin1(field)).toString();
        return r;
    }
    // Creates a session-local T_HYOUKA with columns D1 to D31 and rows for stretches 1 and 2.
    // Every day column starts null, so any non-null cell was written by the dialog.
    void monthTable()
    {
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << QStringLiteral("\"D%1\" integer").arg(d);
        exec(QStringLiteral("CREATE LOCAL TEMPORARY TABLE \"T_HYOUKA\" (\"NTKNO\" integer NOT NULL,"
                            " \"NNTKNO\" integer, %1, CONSTRAINT \"T_HYOUKA_pkey\" PRIMARY KEY (\"NTKNO\"))"
                            " WITH (OIDS=FALSE)")
                 .arg(days.join(QStringLiteral(", "))));
        for (int n : {1, 2})
            exec(QStringLiteral("INSERT INTO \"T_HYOUKA\" (\"NTKNO\", \"NNTKNO\") VALUES (%1, 1)").arg(n));
    }
    // COALESCE turns a null cell into -1, so -1 means the dialog never wrote that day, as for day
    // 8 in the write-back test.
    int cell(int NTKNO, int day)
    {
        const QString v = scalar(QStringLiteral("SELECT COALESCE(\"D%1\", -1) FROM \"T_HYOUKA\" WHERE \"NTKNO\" = %2")
                                     .arg(day)
                                     .arg(NTKNO));
        return v.toInt();
    }
    UiScript ui;
};

TEST_F(SelInpScreenTest, PlaceholderOnlyDayOffersOnlyTheCancel)
{
    // A lone placeholder evaluation on the 9th. The grid then shows only its outing row, and the
    // outing button offers the cancel with Tag 1.
    evaluation(1, 0, "2024-06-09 00:00", 0, 1);
    auto f = open(1, QDate(2024, 6, 9));
    EXPECT_EQ(column(*f, "BKNM"), QStringList{QStringLiteral("外泊")});
    EXPECT_EQ(f->bbtnGai->text(), QStringLiteral("外泊取消"));
    // The tag is checked both as the member and as the widget's Tag property, so the two must
    // change together whenever the button toggles.
    EXPECT_EQ(f->bbtnGaiTag, 1);
    EXPECT_EQ(f->bbtnGai->property("Tag").toInt(), 1);
    EXPECT_FALSE(f->bbtnInp->isEnabled());
    EXPECT_FALSE(f->bbtnUpd->isEnabled());
    // Any modal opening fails the test. The handlers are called directly rather than through the
    // disabled buttons, which checks that they guard themselves.
    ui.onModal = [](QDialog *) {
        ADD_FAILURE() << "no input form on a placeholder";
        return int(QDialog::Rejected);
    };
    f->bbtnUpdClick();  // a double click on the placeholder row
    f->bbtnInpClick();

    // With no queued answer, the confirmation goes through. Cancelling empties the list, turns the
    // button back to registering with Tag 0 and re-enables new entry.
    f->bbtnGai->click();
    ASSERT_NE(ui.last(), nullptr);
    EXPECT_EQ(ui.last()->text, QStringLiteral("外泊取消してよろしいですか？"));
    EXPECT_EQ(ui.last()->caption, QStringLiteral("入力評価選択"));
    EXPECT_TRUE(f->dbgMei->dataset().isEmpty());
    EXPECT_EQ(f->bbtnGai->text(), QStringLiteral("外泊２日目以降"));
    EXPECT_EQ(f->bbtnGaiTag, 0);
    EXPECT_TRUE(f->bbtnInp->isEnabled());
    EXPECT_FALSE(f->bbtnUpd->isEnabled());

    f->bbtnGai->click();
    EXPECT_EQ(ui.last()->text, QStringLiteral("外泊登録してよろしいですか？"));
    EXPECT_EQ(column(*f, "BKNM"), QStringList{QStringLiteral("外泊")});
    EXPECT_EQ(f->bbtnGaiTag, 1);

    // A closed day refuses the button.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2024-06-09' WHERE \"CODE\" = 10"));
    // Cleared so the size check counts only the refusal. The list keeps its outing row because
    // nothing was written.
    ui.clear();
    f->bbtnGai->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.last()->text, QStringLiteral("確定日以前の情報は更新できません。"));
    EXPECT_EQ(ui.last()->caption, QStringLiteral("入力評価選択"));
    EXPECT_EQ(column(*f, "BKNM"), QStringList{QStringLiteral("外泊")});
}

TEST_F(SelInpScreenTest, SteppingStopsAtTheStretchsFirstAndLastDay)
{
    // One evaluation on the 10th, so the last accepted step lands on a day whose list shows a
    // 12:00 row.
    evaluation(1, 0, "2024-06-10 12:00", 1);
    auto f = open(1, QDate(2024, 6, 9));
    struct Step {
        bool forward;
        const char *day;
        const char *refusal;
    } steps[] = {
        {false, "2024/06/08", nullptr},
        {false, "2024/06/08", "現在入室より前の日付には移動できません。"},
        {true, "2024/06/09", nullptr},
        {true, "2024/06/10", nullptr},
        {true, "2024/06/10", "現在退室より後の日付には移動できません。"},
    };
    for (const Step &s : steps) {
        ui.clear();
        // Label and FdtmNDTE are both checked, so a refused step must leave both on the boundary
        // day. From the 9th, the first step back reaches the 8th, where the stretch starts, and
        // the second is refused.
        s.forward ? f->btnFAft->click() : f->btnFBef->click();
        EXPECT_EQ(f->lblNDte->text(), QString::fromLatin1(s.day));
        EXPECT_EQ(f->FdtmNDTE.date().toString(QStringLiteral("yyyy/MM/dd")), QString::fromLatin1(s.day));
        if (s.refusal) {
            ASSERT_EQ(ui.messages.size(), 1) << s.day;
            EXPECT_EQ(ui.last()->text, QString::fromUtf8(s.refusal));
            EXPECT_EQ(ui.last()->caption, QStringLiteral("入力評価選択"));
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << s.day;
        }
    }
    EXPECT_EQ(column(*f, "NTM"), QStringList{QStringLiteral("12:00")});

    // An open stretch runs up to 2300/12/31.
    auto g = open(2, QDate(2300, 12, 30));
    g->btnFAft->click();
    EXPECT_EQ(g->lblNDte->text(), QStringLiteral("2300/12/31"));
    ui.clear();
    g->btnFAft->click();
    EXPECT_TRUE(ui.saw(QStringLiteral("現在退室より後の日付には移動できません。")));
}

TEST_F(SelInpScreenTest, WrittenBackDayCodeIsTheSharedRoutinesCode)
{
    monthTable();
    // Only the import's valid evaluation exists, so the code expected after the first, cancelled
    // action is still dcValidEF.
    evaluation(1, 0, "2024-06-09 23:59", 1, 0, 1);  // the EF import's valid evaluation only
    auto f = open(1, QDate(2024, 6, 9), true);
    // Opened from the grid, the dialog keeps the whole month of its day as FdtmF to FdtmT. Days
    // outside that range are not written back.
    EXPECT_EQ(f->FdtmF.date(), QDate(2024, 6, 1));
    EXPECT_EQ(f->FdtmT.date(), QDate(2024, 6, 30));

    struct Action {
        const char *name;
        std::function<void()> run;
        int code;
    } actions[] = {
        {"cancelled new entry",
         [&] {
             ui.onModal = [](QDialog *) { return int(QDialog::Rejected); };
             f->bbtnInp->click();
         },
         dcValidEF},
        {"another kind saved",
         [&] {
             ui.onModal = [&](QDialog *) {
                 evaluation(1, 1, "2024-06-09 12:00", 0);
                 return int(QDialog::Accepted);
             };
             f->bbtnInp->click();
         },
         dcValidEF},
        {"overnight leave", [&] { f->bbtnGai->click(); }, dcOuting},
        {"leave cancelled", [&] { f->bbtnGai->click(); }, dcNone},
        {"valid hand entry",
         [&] {
             ui.onModal = [&](QDialog *) {
                 evaluation(1, 0, "2024-06-09 23:59", 1);
                 return int(QDialog::Accepted);
             };
             f->bbtnInp->click();
         },
         dcValid},
    };
    // Each code is checked against a fixed constant and against GetDayCode, so the dialog must
    // write exactly what the shared routine computes. The order matters, because the leave is
    // switched on and then off.
    for (const Action &a : actions) {
        a.run();
        EXPECT_EQ(cell(1, 9), a.code) << a.name;
        EXPECT_EQ(cell(1, 9), GetDayCode(1, QDate(2024, 6, 9))) << a.name;
    }
    EXPECT_EQ(cell(1, 8), -1);  // other days untouched

    // Outside the month it was opened on nothing is written.
    auto g = open(2, QDate(2024, 6, 30), true);
    g->btnFAft->click();
    ui.onModal = [&](QDialog *) {
        evaluation(2, 0, "2024-07-01 10:00", 0);
        return int(QDialog::Accepted);
    };
    g->bbtnInp->click();
    EXPECT_EQ(cell(2, 1), -1);

    // A failing write is reported.
    exec(QStringLiteral("DROP TABLE \"T_HYOUKA\""));
    ui.clear();
    ui.onModal = [](QDialog *) { return int(QDialog::Rejected); };
    f->bbtnInp->click();
    ASSERT_NE(ui.last(), nullptr);
    EXPECT_EQ(ui.last()->text, QStringLiteral("評価一時ファイル更新失敗"));
    EXPECT_EQ(ui.last()->caption, QStringLiteral("RIV2"));

    // Opened from the daily screen nothing is written back.
    auto d = open(1, QDate(2024, 6, 9), false);
    ui.clear();
    d->bbtnInp->click();
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SelInpScreenTest, HeaderListAndInputFormInputs)
{
    // The user row supplies USERNM for both evaluations. One evaluation gets insert fields and the
    // other gets update fields, and UUPDDTM shows the update time when there is one, else the
    // insert time.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERNM\", \"RANK\", \"DELKBN\")"
                        " VALUES ('nurse1', 1, 1, 'x', '看護 一郎', 0, 0)"));
    const int valid = evaluation(1, 0, "2024-06-09 23:59", 1);
    const int other = evaluation(1, 2, "2024-06-09 09:30", 0);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"INSUSERID\" = 'nurse1', \"INSDTM\" = '2024-06-09 10:00'"
                        " WHERE \"INPKNO\" = %1").arg(other));
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"UPDUSERID\" = 'nurse1', \"UPDDTM\" = '2024-06-10 08:15:30'"
                        " WHERE \"INPKNO\" = %1").arg(valid));
    auto f = open(1, QDate(2024, 6, 9));
    EXPECT_EQ(f->lblID->text(), QStringLiteral("1"));
    EXPECT_EQ(f->lblKANNM->text(), QStringLiteral("佐藤 花子"));
    EXPECT_EQ(f->lblSEX->text(), QStringLiteral("女性"));
    // The birth date is shown in era form. The age is 73 rather than 2024 minus 1950, because the
    // date it is counted on falls before 10 June.
    EXPECT_EQ(f->lblBIRTH->text(), QStringLiteral("昭和25年6月10日"));
    EXPECT_EQ(f->lblAGE->text(), QStringLiteral("73"));
    EXPECT_EQ(f->lblBYO->text(), QStringLiteral("東病棟"));
    EXPECT_EQ(f->lblNDTM->text(), QStringLiteral("2024/06/08 10:00"));
    EXPECT_EQ(f->lblTDTM->text(), QStringLiteral("2024/06/10 14:00"));
    EXPECT_EQ(f->lblBKSYU->text(), QStringLiteral("一般"));
    EXPECT_EQ(f->kindIndex(), 0);
    EXPECT_EQ(f->FintDefBKSYU, 0);

    // Every kind of the day, by time; only the own kind's valid one carries ○.
    EXPECT_EQ(column(*f, "NTM"), (QStringList{"09:30", "23:59"}));
    EXPECT_EQ(column(*f, "BKNM"), (QStringList{"ICU", "一般"}));
    EXPECT_EQ(column(*f, "YUKO"), (QStringList{"", "○"}));
    EXPECT_EQ(column(*f, "USERNM"), (QStringList{"看護 一郎", "看護 一郎"}));
    EXPECT_EQ(column(*f, "UUPDDTM"), (QStringList{"2024/06/09 10:00:00", "2024/06/10 08:15:30"}));
    EXPECT_TRUE(f->bbtnInp->isEnabled());
    EXPECT_TRUE(f->bbtnUpd->isEnabled());

    struct Seen {
        int NTKNO = -1, INPKNO = -1, BKSYU = -1;
        QDate day;
    } seen;
    // Records what the dialog hands to the input form, then rejects so that nothing is saved.
    ui.onModal = [&](QDialog *d) {
        auto *form = qobject_cast<TFrmInpHyouka *>(d);
        EXPECT_NE(form, nullptr);
        if (form)
            seen = {form->FintNTKNO, form->FintINPKNO, form->FintBKSYU, form->FdtmNDTE.date()};
        return int(QDialog::Rejected);
    };
    // Index 3 reaches the form as BKSYU 3, with INPKNO 0 marking a new entry. FintDefBKSYU stays
    // the stretch's own kind.
    f->setKindIndex(3);  // a new entry in another kind than the stretch's
    f->bbtnInp->click();
    EXPECT_EQ(seen.NTKNO, 1);
    EXPECT_EQ(seen.INPKNO, 0);
    EXPECT_EQ(seen.BKSYU, 3);
    EXPECT_EQ(seen.day, QDate(2024, 6, 9));
    // Row 0 is the 09:30 ICU evaluation. A correction therefore passes that row's INPKNO and its
    // own kind 2, not the chosen index 3.
    f->dbgMei->setCurrentRecNo(0);
    f->bbtnUpd->click();
    EXPECT_EQ(seen.INPKNO, other);
    EXPECT_EQ(seen.BKSYU, 2);

    // A long-term care stretch starts the choice at 一般 with no kind label.
    auto g = open(2, QDate(2024, 6, 11));
    EXPECT_EQ(g->lblBKSYU->text(), QString());
    EXPECT_EQ(g->kindIndex(), 0);
    // FintDefBKSYU keeps the stretch's kind 5, even though the choice shows index 0 and the kind
    // label is empty.
    EXPECT_EQ(g->FintDefBKSYU, 5);
    EXPECT_EQ(g->lblTDTM->text(), QString());
    EXPECT_TRUE(g->dbgMei->dataset().isEmpty());
    EXPECT_TRUE(g->bbtnInp->isEnabled());
    // Reset so that any form opened by the update click would show. With an empty list, INPKNO
    // stays -1.
    seen = {};
    g->bbtnUpd->click();  // nothing to correct
    EXPECT_EQ(seen.INPKNO, -1);
}

TEST_F(SelInpScreenTest, GoneStretchClosesTheDialog)
{
    // Stretch 99 does not exist, so FormShow warns, marks the dialog as closing and leaves its
    // result Rejected.
    auto f = open(99, QDate(2024, 6, 9));
    ASSERT_NE(ui.last(), nullptr);
    EXPECT_EQ(ui.last()->text, QStringLiteral("入院情報が削除されました。"));
    EXPECT_EQ(ui.last()->caption, QStringLiteral("評価入力選択"));
    EXPECT_EQ(ui.last()->kind, Ui::Kind::Warning);
    EXPECT_TRUE(f->FblnClosing);
    EXPECT_EQ(f->result(), int(QDialog::Rejected));
}

TEST_F(SelInpScreenTest, PrintsTheBlankSheetOfTheChosenKind)
{
    auto f = open(1, QDate(2024, 6, 9));
    f->setKindIndex(1);
    // The first confirmation is answered no, so nothing is previewed. The next click takes the
    // default answer and previews exactly once.
    ui.answers.enqueue(false);
    f->bbtnPrint->click();
    EXPECT_TRUE(ui.previews.isEmpty());
    EXPECT_EQ(ui.last()->text, QStringLiteral("印刷します。\r\nよろしいですか？"));

    f->bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    // The preview must contain the blank sheet title for kind index 1, plus the patient's name and
    // ward taken from the header.
    const print::Document &doc = *ui.previews.first();
    EXPECT_EQ(doc.title, QStringLiteral("評価票印刷"));
    const QStringList texts = doc.allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("ハイケアユニット用の重症度、医療・看護必要度に係る評価票")));
    EXPECT_TRUE(texts.contains(QStringLiteral("佐藤 花子")));
    EXPECT_TRUE(texts.contains(QStringLiteral("東病棟")));
}

}  // namespace
}  // namespace daily
