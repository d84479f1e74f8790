// The customised reports: the menu, the customised daily list (movement
// notes, its own day totals, the whole-number ratio) and the customised
// per-ward summary (stays of one kind, the best evaluation of another).

#include "CustStore.h"
#include "FrmCust1_1U.h"
#include "FrmCust1_3U.h"
#include "FrmCustMenu1U.h"
#include "FrmMainMenuU.h"
#include "Golden.h"
#include "ReportFixture.h"
#include "ui/Ui.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

using testsupport::Stay;

// Fixture on top of ReportTest; day11 wraps the day-list load so most cases below need only a day
// number and a ward code.
class CustTest : public ReportTest {
protected:
    // Builds a fresh condition, query and result for day d of the fixture's month and returns
    // whatever LoadCustDayList filled in; ward defaults to 0 and is passed through unchanged as
    // BYOCD.
    TCustDayResult day11(int d, int ward = 0)
    {
        TDayKanCond c;
        c.day = day(d);
        c.BYOCD = ward;
        db::Query q(conn());
        TCustDayResult r;
        LoadCustDayList(q, c, r);
        return r;
    }
};

TEST_F(CustTest, MenuOpensTheCustomisedReports)
{
    // The main menu must know the button that leads to this menu before the menu itself is driven.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtnCust")));
    UiScript ui;
    QStringList opened;
    // The modal hook records each dialog's object name and returns 0 at once, so no click blocks
    // and the order of clicks becomes the order of names.
    ui.onModal = [&](QDialog *d) {
        opened << d->objectName();
        return 0;
    };
    TFrmCustMenu1 m;
    EXPECT_TRUE(m.bbtnCust2->isEnabled());
    m.bbtnCust1->click();
    m.bbtnCust2->click();
    m.bbtnCust3->click();
    // The three clicks must give exactly these three names in this order; a missing, extra or
    // swapped dialog fails the comparison.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("FrmCust1_1"), QStringLiteral("FrmCust1_2"),
                                   QStringLiteral("FrmCust1_3")}));
}

TEST_F(CustTest, MovementNotes)
{
    seedMonth(QDate(2024, 11, 1));
    struct Case {
        const char *name;
        int d, NTKNO;
        const char16_t *note;
    };
    // Each case is a day, a stay number and the note expected on that stay's line; the middle case
    // expects an empty note on a day without movement.
    const Case cases[] = {
        {"admitted", 3, 2, u"入院"},
        {"transferred_out", 10, 2, u"転出"},
        {"transferred_in", 10, 3, u"転入"},
        {"admitted_and_discharged", 15, 4, u"退院"},
        {"middle", 12, 3, u""},
    };
    for (const Case &c : cases) {
        const TCustDayResult r = day11(c.d);
        // found stops a stay that is absent from the day's list from passing silently, since then
        // the inner check would never run.
        bool found = false;
        for (const TDayKanLine &l : r.lines)
            if (l.s.NTKNO == c.NTKNO) {
                found = true;
                EXPECT_EQ(l.BIKO, QString::fromUtf16(c.note)) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(CustTest, DayTotals)
{
    seedMonth(QDate(2024, 11, 1));
    // Day 6, ward 2: the excluded stay is listed with its evaluation but
    // never counted.
    TCustDayResult r = day11(6, 2);
    // Stay 5 must appear with INPKBN 0, while FNOBE stays at 2 and FKIJO at 0.
    bool excludedListed = false;
    for (const TDayKanLine &l : r.lines)
        if (l.s.NTKNO == 5 && l.INPKBN == 0)
            excludedListed = true;
    EXPECT_TRUE(excludedListed);
    EXPECT_EQ(r.FNOBE, 2);
    EXPECT_EQ(r.FKIJO, 0);
    // Day 12, ward 2: the leave day is counted in FGAI, not FNOBE.
    r = day11(12, 2);
    EXPECT_EQ(r.FNOBE, 2);
    EXPECT_EQ(r.FGAI, 1);
    // Day 5, ward 1: one of three meets the criterion.
    r = day11(5, 1);
    EXPECT_EQ(r.FNOBE, 3);
    EXPECT_EQ(r.FKIJO, 1);
    // With cbTAI a transfer-out day adds nothing, a discharge day one.
    TDayKanCond c;
    c.day = day(10);
    c.BYOCD = 1;
    c.tai = true;
    db::Query q(conn());
    LoadCustDayList(q, c, r);
    EXPECT_EQ(r.FNOBE, 1);
    // Only day and ward change here; tai stays true for this second load.
    c.day = day(20);
    c.BYOCD = 2;
    LoadCustDayList(q, c, r);
    EXPECT_EQ(r.FNOBE, 3);
    // With only cbNTai a discharge on the admission day counts, another not.
    EXPECT_EQ(day11(15, 1).FNOBE, 2);
    // Day 20 of ward 2 gives 3 with tai and 2 without it.
    EXPECT_EQ(day11(20, 2).FNOBE, 2);
}

TEST_F(CustTest, SingleMarkAndWholeNumberRatioOnPaper)
{
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    // Prints day 5 for the second entry of the ward combo and expects a single one-page preview.
    TFrmCust1_1 f;
    f.FormShow();
    f.dtpDte->setDate(day(5));
    f.cmbByo->setCurrentIndex(1);
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews[0];
    ASSERT_EQ(doc.pageCount(), 1);
    bool totals = false;
    // The totals line must show the ratio 33%, that is 1 meeting the criterion out of 3 stays, as
    // a whole number. No text may be the circled one or contain the other mark, and page 0 must
    // contain ○.
    for (const QString &t : doc.allTexts()) {
        if (t.startsWith(QStringLiteral("〔 対象患者延べ数： 3件")))
            totals = t.contains(QStringLiteral("基準以上比率： 33%"));
        EXPECT_FALSE(t == QStringLiteral("①") || t.contains(QStringLiteral("〇"))) << t.toStdString();
    }
    EXPECT_TRUE(totals);
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("○")));

    QTemporaryDir dir;
    // The save dialog is answered from this queue, so the CSV is written into the temporary
    // directory and the last message must be the success text with caption RIV2.
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("c.csv")));
    f.bbtnCSV->click();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages.last().caption, QStringLiteral("RIV2"));

    // Clearing keeps only this run's messages; a date with no data must give exactly one message,
    // the no-data text, and no file name is queued for it.
    ui.clear();
    f.dtpDte->setDate(QDate(2020, 1, 1));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出対象データはありません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
}

// Two or more evaluations of a stay on a day: the kept one and what it adds,
// whatever order the rows were stored in.
TEST_F(CustTest, KeepBestTable)
{
    // Only month is set, not seedMonth; the tables are emptied and filled by hand below.
    month = QDate(2024, 11, 1);
    struct Eval {
        const char *time;
        std::initializer_list<std::pair<const char *, int>> items;
    };
    // Each case lists a stay's evaluations on day 5 and the KIJO, A01, B01 and C01 expected on the
    // row that is kept.
    struct Case {
        const char *name;
        std::vector<Eval> evals;
        int KIJO, A01, B01, C01;
    };
    const std::vector<Case> cases = {
        {"higher_in_all_replaces", {{"10:00:00", {{"A01", 1}}}, {"11:00:00", {{"A01", 2}}}}, 0, 2, 0, 0},
        {"lower_but_meets_replaces", {{"10:00:00", {{"A01", 2}, {"B01", 1}}}, {"11:00:00", {{"C01", 1}}}}, 1, 0, 0, 1},
        {"lower_and_short_is_kept", {{"10:00:00", {{"A01", 2}}}, {"11:00:00", {{"B01", 1}}}}, 0, 2, 0, 0},
        {"both_meet_higher_a_plus_b_replaces", {{"10:00:00", {{"C01", 1}}}, {"11:00:00", {{"A01", 3}}}}, 1, 3, 0, 0},
        {"both_meet_lower_a_plus_b_kept", {{"10:00:00", {{"A01", 3}}}, {"11:00:00", {{"A01", 1}, {"C01", 1}}}}, 1, 3, 0, 0},
        {"three_rows", {{"09:00:00", {{"A01", 1}}}, {"10:00:00", {{"C01", 1}}}, {"11:00:00", {{"A01", 1}, {"B01", 1}}}},
         1, 0, 0, 1},
    };
    db::Query q(conn());
    // Runs the whole table twice, with rows stored in time order and then reversed, so the
    // expected row must not depend on storage order.
    for (bool reversed : {false, true}) {
        // Clears stays, evaluations and wards before each pass so the second pass starts from the
        // same empty tables.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\"; DELETE FROM \"RIV2\".\"D_NTDATA\"; DELETE FROM \"RIV2\".\"M_BYOTO\""));
        int ward = 30;
        // Each case gets its own ward, 31 upward, holding one stay, so the cases never share a
        // row.
        for (const Case &c : cases) {
            ++ward;
            testsupport::insertWard(conn(), ward, QString::fromLatin1(c.name));
            testsupport::insertStay(conn(), Stay(ward, ward, at(1, "10:00")).at(ward, 1).kind(1));
            // Numbers follow the times; the rows go in forwards or backwards.
            std::vector<testsupport::Evaluation> rows;
            int n = 0;
            for (const Eval &e : c.evals) {
                ++n;
                // The evaluation number is ward*10+n, e.g. ward 33's third row is 333, unique
                // while a case has fewer than ten rows; only the first row gets 1 as the fourth
                // argument.
                testsupport::Evaluation ev(ward * 10 + n, ward, 0, n == 1 ? 1 : 0, at(5, e.time));
                for (const auto &i : e.items)
                    ev.item(i.first, i.second);
                rows.push_back(ev);
            }
            if (reversed)
                std::reverse(rows.begin(), rows.end());
            for (const auto &ev : rows)
                testsupport::insertEvaluation(conn(), ev);
        }
        TByoSyukeiCond c;
        c.from = day(1);
        c.to = day(30);
        c.BKSYU = 1;
        TByoSyukeiResult r;
        ASSERT_TRUE(LoadCustWardSummary(q, c, 0, r));
        ward = 30;
        for (const Case &k : cases) {
            ++ward;
            // Finds the case's ward and its day-5 row; NOBE must be 1 because the ward holds a
            // single stay.
            const TByoSyukeiRow *row = nullptr;
            for (const TByoSyukeiWard &w : r.wards)
                if (w.BYOCD == ward)
                    for (const TByoSyukeiRow &x : w.rows)
                        if (x.DTE == day(5))
                            row = &x;
            ASSERT_TRUE(row) << k.name;
            EXPECT_EQ(row->NOBE, 1) << k.name;
            // The case name and the pass are appended so a failure shows which order broke it.
            EXPECT_EQ(row->KIJO, k.KIJO) << k.name << (reversed ? " reversed" : "");
            EXPECT_EQ(row->A[0], k.A01) << k.name << (reversed ? " reversed" : "");
            EXPECT_EQ(row->B[0], k.B01) << k.name << (reversed ? " reversed" : "");
            EXPECT_EQ(row->C[0], k.C01) << k.name << (reversed ? " reversed" : "");
        }
    }
}

TEST_F(CustTest, CustomisedSummaryOfTheSeededMonth)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    TByoSyukeiCond c;
    c.from = day(1);
    c.to = day(30);
    c.BKSYU = 0;
    TByoSyukeiResult r;
    ASSERT_TRUE(LoadCustWardSummary(q, c, 0, r));
    // Reads r when called, so after each reload below it sees the new result; it returns null when
    // the ward or day has no row.
    auto rowOf = [&](int w, int d) -> const TByoSyukeiRow * {
        for (const TByoSyukeiWard &x : r.wards)
            if (x.BYOCD == w)
                for (const TByoSyukeiRow &y : x.rows)
                    if (y.DTE == day(d))
                        return &y;
        return nullptr;
    };
    // Day 4: the earlier, not valid evaluation meets the criterion and is kept.
    ASSERT_TRUE(rowOf(1, 4));
    EXPECT_EQ(rowOf(1, 4)->KIJO, 1);
    EXPECT_EQ(rowOf(1, 4)->C[0], 1);
    EXPECT_EQ(rowOf(1, 4)->A[0], 0);
    // The leave days come off as in the summary.
    EXPECT_EQ(rowOf(2, 12)->NOBE, 2);
    // No sub-item rule: A06 2 alone does not meet the criterion.
    EXPECT_EQ(rowOf(2, 15)->KIJO, 0);

    // Stays of the HCU kind judged by general evaluations.
    c.BKSYU = 1;
    ASSERT_TRUE(LoadCustWardSummary(q, c, 0, r));
    // With BKSYU 1 only one ward has rows in the seeded month.
    ASSERT_EQ(r.wards.size(), 1);
    EXPECT_EQ(rowOf(1, 5)->NOBE, 1);
    EXPECT_EQ(rowOf(1, 5)->KIJO, 1);
    EXPECT_EQ(rowOf(1, 6)->NOBE, 1);
    EXPECT_EQ(rowOf(1, 6)->KIJO, 0);

    QTemporaryDir dir;
    QString err;
    const QString file = dir.filePath(QStringLiteral("c3.csv"));
    // Back to BKSYU 0 before writing, so the CSV is built from the kind-0 result and compared byte
    // for byte with its golden file.
    c.BKSYU = 0;
    ASSERT_TRUE(LoadCustWardSummary(q, c, 0, r));
    ASSERT_TRUE(rpt::SaveCsvLines(file, CustWardSummaryCsvLines(r, c, 0), &err));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(matchesGolden(QStringLiteral("cust_summary_kind0.csv"), f.readAll()));
}

TEST_F(CustTest, CustomisedSummaryScreen)
{
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmCust1_3 f;
    f.FormShow();
    // On show the screen preselects item 1 and offers four kinds; item 0 and the month's range
    // must print one preview whose grand-total line starts with 111 stays, with no message shown.
    EXPECT_EQ(f.rgpBBKSYU->itemIndex(), 1);
    EXPECT_EQ(f.rgpBKSYU->count(), 4);
    f.rgpBBKSYU->setItemIndex(0);
    f.dtpFDte->setDate(day(1));
    f.dtpTDte->setDate(day(30));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    bool grand = false;
    for (const QString &t : ui.previews[0]->allTexts())
        if (t.startsWith(QStringLiteral("【総合計】 延べ数： 111　基準以上： ")))
            grand = true;
    EXPECT_TRUE(grand);
    EXPECT_TRUE(ui.messages.isEmpty());
}

}  // namespace
}  // namespace reports
