// The daily patient evaluation list: its lines, its day totals, their
// agreement with the per-ward summary, its CSV and pages.

#include "ByoSyukeiStore.h"
#include "DayKanStore.h"
#include "FrmMainMenuU.h"
#include "FrmOutDayKanU.h"
#include "Golden.h"
#include "ReportFixture.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

class DayListTest : public ReportTest {
protected:
    // Runs LoadDayEvaluations on a fresh query over the fixture's connection and returns what it
    // filled in. The call's own return value is ignored, so the tests judge a load only by the
    // result's lines and totals.
    TDayKanResult load(const TDayKanCond &c)
    {
        db::Query q(conn());
        TDayKanResult r;
        LoadDayEvaluations(q, c, r);
        return r;
    }
    // Builds a condition for day d of the seeded month and the given ward. Every other field keeps
    // TDayKanCond's defaults, so each test switches ntai, tai or yuko on itself. CsvAndPages calls
    // it with the default ward 0.
    TDayKanCond cond(int d, int ward = 0) const
    {
        TDayKanCond c;
        c.day = day(d);
        c.BYOCD = ward;
        return c;
    }
};

// Every day and ward of the seeded month: the list's totals equal the
// summary's row where both count the same days.
TEST_F(DayListTest, TotalsAgreeWithTheSummaryEveryDay)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    // Pairs the day list's two boxes with the summary's two boxes that are meant to count the same
    // days. When countsToo is false, only the patient-days (FNOBE against NOBE) are compared, not
    // the criterion counts.
    struct Mode {
        const char *name;
        bool ntai, tai;    // list boxes
        bool sTaiin, sNTai; // summary boxes
        bool countsToo;    // the criterion counts are comparable too
    };
    // The third mode sets the list's tai against the summary's taiin. As noted below, the summary
    // then counts the discharge day without its evaluation, so its KIJO figures cannot match the
    // list's.
    const Mode modes[] = {
        {"same_day_discharge", true, false, false, true, true},
        {"none", false, false, false, false, true},
        // The summary counts a discharge day without its evaluation.
        {"discharge_day", false, true, true, false, false},
    };
    // The summary is loaded once per mode for days 1 to 30. It is then checked against 60 separate
    // day lists: 2 wards times 30 days.
    for (const Mode &m : modes) {
        TByoSyukeiCond sc;
        sc.from = day(1);
        sc.to = day(30);
        sc.ntai = m.sNTai;
        sc.taiin = m.sTaiin;
        TByoSyukeiResult s;
        ASSERT_TRUE(LoadWardSummary(q, sc, s));
        for (int w : {1, 2}) {
            for (int d = 1; d <= 30; ++d) {
                TDayKanCond c = cond(d, w);
                c.ntai = m.ntai;
                c.tai = m.tai;
                const TDayKanResult r = load(c);
                // If the summary has no row for this ward and day, the list is compared against a
                // default-constructed row.
                TByoSyukeiRow row;
                for (const TByoSyukeiWard &sw : s.wards)
                    if (sw.BYOCD == w)
                        for (const TByoSyukeiRow &x : sw.rows)
                            if (x.DTE == day(d))
                                row = x;
                // Patient-days are compared in every mode. A failure message names the mode, the
                // ward and the day, so one run shows every disagreeing day.
                EXPECT_EQ(r.FNOBE, row.NOBE) << m.name << " ward " << w << " day " << d;
                if (!m.countsToo)
                    continue;
                EXPECT_EQ(r.FKIJO, row.KIJO) << m.name << " ward " << w << " day " << d;
                EXPECT_EQ(r.FKIJO1, row.KIJO1) << m.name << " ward " << w << " day " << d;
                EXPECT_EQ(r.FKIJO2, row.KIJO2) << m.name << " ward " << w << " day " << d;
            }
        }
    }
}

TEST_F(DayListTest, LinesOfADay)
{
    seedMonth(QDate(2024, 11, 1));
    // Day 4, ward 1: stretch 1 with two evaluations, stretch 2, stretch 7,
    // and the HCU stretch 10 (listed only with general evaluations: none).
    const TDayKanResult r = load(cond(4, 1));
    // Each line is reduced to NTKNO:INPKBN:ACTKBN:NOB:Asum, so their order and contents are
    // checked in one comparison.
    QStringList got;
    for (const TDayKanLine &l : r.lines)
        got << QStringLiteral("%1:%2:%3:%4:%5").arg(l.s.NTKNO).arg(l.INPKBN).arg(l.ACTKBN).arg(l.NOB).arg(l.Asum);
    // Four lines and no stretch 10. Stretch 1 gives two lines: the first with ACTKBN 0 and Asum 0,
    // the second with ACTKBN 1 and Asum 1.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1:0:0:1:0"), QStringLiteral("1:0:1:1:1"), QStringLiteral("2:9:0:1:0"),
                                QStringLiteral("7:9:0:1:0")}));
    // FNOBE is 3 even though the NOB fields add up to 4. Stretch 1's two lines give a single
    // patient-day, and stretches 2 and 7 give one each.
    EXPECT_EQ(r.FNOBE, 3);
    EXPECT_EQ(r.FKIJO, 0);
    // The invalid evaluation met the criterion; it is marked but not counted.
    EXPECT_EQ(r.lines[0].KIJUN, 1);
}

// A day's evaluations run from its first to its last second: the ones a
// second before and at the next midnight belong to the days beside it.
TEST_F(DayListTest, EvaluationsAtTheDaysEdges)
{
    seedMonth(QDate(2024, 11, 1));
    // Adds four evaluations for stretch 7: the last second of day 3, the first and last seconds of
    // day 4, and the first second of day 5. Only the two on day 4 may appear.
    evaluation(7, 0, 3, QStringLiteral("23:59:59"), 1, {{"A01", 1}});
    evaluation(7, 0, 4, QStringLiteral("00:00:00"), 1, {{"A02", 1}});
    evaluation(7, 0, 4, QStringLiteral("23:59:59"), 0, {{"A03", 1}});
    evaluation(7, 0, 5, QStringLiteral("00:00:00"), 1, {{"A04", 1}});
    const TDayKanResult r = load(cond(4, 1));
    QStringList got;
    for (const TDayKanLine &l : r.lines)
        if (l.s.NTKNO == 7)
            got << QStringLiteral("%1:%2:%3").arg(l.NDTM.toString(QStringLiteral("HH:mm:ss"))).arg(l.ACTKBN).arg(l.Asum);
    // The lines come in time order. Their ACTKBN follows the fifth argument given to evaluation.
    // The bare stretch-7 line seen in LinesOfADay (7:9:0:1:0) is gone once the day has
    // evaluations.
    EXPECT_EQ(got, (QStringList{QStringLiteral("00:00:00:1:1"), QStringLiteral("23:59:59:0:1")}));
}

TEST_F(DayListTest, OtherKindListedOnlyWithEvaluationsOfTheKind)
{
    seedMonth(QDate(2024, 11, 1));
    TDayKanResult r = load(cond(5, 1));
    // On day 5 stretch 10 must appear exactly once, with NOB 0 (no patient-day) but KIJUN 1. Its
    // mark still stays out of FKIJO.
    int hcuLines = 0;
    for (const TDayKanLine &l : r.lines)
        if (l.s.NTKNO == 10) {
            ++hcuLines;
            EXPECT_EQ(l.NOB, 0);
            EXPECT_EQ(l.KIJUN, 1);
        }
    EXPECT_EQ(hcuLines, 1);
    EXPECT_EQ(r.FKIJO, 1);  // stretch 2's evaluation only
    TDayKanCond c = cond(5, 1);
    // With yuko set, the same day lists no stretch-10 line at all.
    c.yuko = true;
    r = load(c);
    for (const TDayKanLine &l : r.lines)
        EXPECT_NE(l.s.NTKNO, 10);
}

TEST_F(DayListTest, LeavesAndLeavingDays)
{
    seedMonth(QDate(2024, 11, 1));
    struct Case {
        const char *name;
        int d, ward;
        bool tai, ntai;
        int FNOBE, FGAI;
    };
    // Each case gives the day, the ward, both boxes and the expected FNOBE and FGAI. Example:
    // same_day_stay gives FNOBE 2 with ntai and 1 without. A leave lowers FNOBE and raises FGAI,
    // except on a moved stretch whose successor began that day, where FGAI stays 0.
    const Case cases[] = {
        {"plain_leave", 12, 2, false, true, 2, 1},
        {"moved_stretch_leave_successor_began", 6, 1, false, true, 2, 0},
        {"discharge_day_leave_not_counted", 25, 1, false, true, 1, 1},
        // With cbTAI the discharge day counts, and its leave takes it off again.
        {"discharge_day_leave_with_tai", 25, 1, true, true, 1, 1},
        {"same_day_stay_ntai", 15, 1, false, true, 2, 0},
        {"same_day_stay_none", 15, 1, false, false, 1, 0},
        {"transfer_out_day_tai", 10, 1, true, true, 1, 0},
        {"discharge_day_tai", 20, 2, true, true, 3, 0},
    };
    for (const Case &c : cases) {
        TDayKanCond k = cond(c.d, c.ward);
        k.tai = c.tai;
        k.ntai = c.ntai;
        const TDayKanResult r = load(k);
        EXPECT_EQ(r.FNOBE, c.FNOBE) << c.name;
        EXPECT_EQ(r.FGAI, c.FGAI) << c.name;
    }
}

TEST_F(DayListTest, CsvAndPages)
{
    seedMonth(QDate(2024, 11, 1));
    TDayKanCond c = cond(15);
    c.ntai = true;
    const TDayKanResult r = load(c);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.csv"));
    QString err;
    // ASSERT stops the test if writing fails; err receives the message. The written file is then
    // compared byte for byte with the golden CSV.
    ASSERT_TRUE(rpt::SaveCsvLines(file, DayListCsvLines(r, c), &err));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(matchesGolden(QStringLiteral("daylist_kind0_r6.csv"), f.readAll()));

    // The printer is set to landscape before CallSetting, and the preview is bound to it before
    // BeginDoc. The fixed time string given to DrawDayList keeps the page dump comparable with the
    // golden file from run to run.
    TplSetPrinter sp;
    sp.SetOrientation(poLandscape);
    sp.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &sp;
    prev.Title = QStringLiteral("日別患者評価一覧");
    prev.BeginDoc();
    DrawDayList(prev, r, c, QStringLiteral("2024/12/01 09:00:00"));
    prev.EndDoc();
    EXPECT_TRUE(matchesGolden(QStringLiteral("daylist_pages.txt"), dumpDocument(*prev.Document())));
}

// Names with a comma or a quote stay one cell.
TEST_F(DayListTest, CsvTextsAreEscaped)
{
    seedMonth(QDate(2024, 11, 1));
    // Gives patient 1 a name holding both a double quote and a comma, which are the two characters
    // CSV quoting must handle.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '東\"一,郎' WHERE \"ID\" = 1"));
    const TDayKanCond c = cond(2, 1);
    const QStringList lines = DayListCsvLines(load(c), c);
    bool found = false;
    // The expected cell is wrapped in quotes, with the inner quote doubled. The comma inside it
    // therefore does not split the cell.
    for (const QString &l : lines)
        if (l.contains(QStringLiteral("\"東\"\"一,郎\"")))
            found = true;
    // On failure all lines are printed so the broken cell can be seen.
    EXPECT_TRUE(found) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DayListTest, ScreenMessagesAndOutputs)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn12")));
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmOutDayKan f;
    f.FormShow();
    // The date picker starts on the server's current day.
    EXPECT_EQ(f.dtpDte->date(), GetServerNow().date());
    // Checking cbTAI hides cbNTai, and unchecking it shows cbNTai again.
    f.cbTAI->click();
    EXPECT_FALSE(f.cbNTai->isVisibleTo(&f));
    f.cbTAI->click();
    EXPECT_TRUE(f.cbNTai->isVisibleTo(&f));

    f.dtpDte->setDate(QDate(2020, 1, 1));
    // A day without data gives exactly one message, with the screen's own caption.
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出対象データはありません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("日別患者評価一覧出力"));

    // ui.clear() empties the recorded messages and previews, so each step's counts start from
    // zero.
    ui.clear();
    f.dtpDte->setDate(day(15));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("日別患者評価一覧"));
    QTemporaryDir dir;
    // The queued name answers the next save dialog. Here the success message carries the screen's
    // caption, unlike the summary screen, which reports success under RIV2.
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("x.csv")));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("日別患者評価一覧出力"));
}

}  // namespace
}  // namespace reports
