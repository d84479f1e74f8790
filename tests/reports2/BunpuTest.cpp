// The score distribution: its score expressions, layouts, populations, CSV
// files and page.

#include "ByoSyukeiStore.h"
#include "BunpuStore.h"
#include "FrmMainMenuU.h"
#include "FrmOutBunpuU.h"
#include "Golden.h"
#include "ReassignU.h"
#include "ReportFixture.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

// Fixture for the score distribution report, whose helpers build a condition, load a result, and
// turn it into CSV bytes or page texts for the tests below.
class BunpuTest : public ReportTest {
protected:
    // Builds a condition for kind `kind` over the seeded days `from` to `to`, with ward 0 by
    // default. It then runs the period check, which must pass and fills `c.FdtmYSTR`; a failure is
    // only flagged, and `c` is still returned.
    TBunpuCond cond(int kind, int from, int to, int ward = 0)
    {
        TBunpuCond c;
        c.days.from = day(from);
        c.days.to = day(to);
        c.days.BKSYU = kind;
        c.days.BYOCD = ward;
        db::Query q(conn());
        // A UiScript stays alive during the check, as the Screen test does while the form shows
        // its messages.
        UiScript ui;
        EXPECT_TRUE(rpt::CheckReportPeriod(q, c.days.from, c.days.to, rpt::TPeriodMaster::ItemsOfKind, kind,
                                           QStringLiteral("x"), QString(), {}, nullptr, &c.FdtmYSTR));
        return c;
    }
    // Loads through a fresh query each time, so one test can load several conditions in turn.
    TBunpuResult load(const TBunpuCond &c)
    {
        db::Query q(conn());
        TBunpuResult r;
        LoadDistribution(q, c, r);
        return r;
    }
    // Writes the lines through the same `SaveCsvLines` path the screen uses and reads the raw
    // bytes back. Golden comparison therefore covers the file's encoding and quoting. The file is
    // read before `dir` is destroyed and removed.
    static QByteArray csvBytes(const TBunpuResult &r, const TBunpuCond &c)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.csv"));
        QString err;
        EXPECT_TRUE(rpt::SaveCsvLines(file, BunpuCsvLines(r, c), &err));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Collects the text of every Text op on every page, in drawing order; drawing ops of other
    // kinds are skipped.
    static QStringList texts(const print::Document &doc)
    {
        QStringList t;
        for (const print::Page &p : doc.pages)
            for (const print::Op &op : p.ops)
                if (op.kind == print::Op::Text)
                    t << op.text;
        return t;
    }
};

// The A and B expressions on stored rows, by revision index and kind.
TEST_F(BunpuTest, ScoreExpressions)
{
    // Every test seeds November 2024; `day(n)` and `at(n, time)` refer to that month.
    seedMonth(QDate(2024, 11, 1));
    struct Case {
        const char *name;
        int R, kind;
        std::array<int, 13> U;
        int A, B;
    };
    // The 13-entry arrays are A06 sub-item flags: `u07` sets index 6, `u10` sets index 9, `u01`
    // sets index 0, and `none` sets nothing.
    const std::array<int, 13> u07{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const std::array<int, 13> u10{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    const std::array<int, 13> u01{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<int, 13> none{};
    // Items: A01 1, A02 1, A06 1; B01 1, B02 2 (no help), B03 1 (help), B09 1.
    const Case cases[] = {
        {"r6_general_u07_bonus", 6, 0, u07, 4, 2},
        {"r6_general_u10_no_bonus", 6, 0, u10, 3, 2},
        {"r6_care_u01_bonus", 6, 3, u01, 4, 2},
        {"r6_hcu_no_bonus", 6, 1, u07, 3, 2},
        {"r5_general_no_bonus", 5, 0, u07, 3, 2},
        {"r6_general_no_subitems", 6, 0, none, 3, 2},
        {"r4_icu_state_times_help", 4, 2, none, 3, 2},
        {"r3_general_plain_b", 3, 0, none, 3, 5},
        {"r6_recovery_plain_b", 6, 4, u07, 3, 5},
        {"r4_recovery_plain_b", 4, 4, none, 3, 5},
    };
    // Each case inserts its own evaluation, numbered from 901, so the queries never see another
    // case's rows.
    int inpkno = 900;
    for (const Case &k : cases) {
        testsupport::Evaluation e(++inpkno, 1, k.kind, 1, at(2, QStringLiteral("10:00")));
        e.item("A01", 1).item("A02", 1).item("A06", 1).item("B01", 1).item("B02", 2).item("B03", 1).item("B09", 1);
        testsupport::insertEvaluation(conn(), e);
        testsupport::insertA06SubItems(conn(), inpkno, 1, k.kind, k.U);
        db::Query q(conn());
        // One row yields all three expressions side by side. The A base is 1 + 1 + 1 = 3, and the
        // cases expecting 4 add one point for the sub-item. Plain B is 1 + 2 + 1 + 1 = 5. No C
        // items are inserted, so the C score must be 0.
        q.add(QStringLiteral("SELECT ") + AScoreSql(k.R, k.kind, true) + QStringLiteral(" AS ASUM, ") +
              BScoreSql(k.R, k.kind) + QStringLiteral(" AS BSUM, ") + CScoreSql() + QStringLiteral(" AS CSUM"));
        q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
        // The A expression can read sub-item columns only through the alias `U` joined to `D`
        // here.
        q.SQL << CurrentA06SubItemJoin(QStringLiteral("D"), QStringLiteral("U"));
        q.add(QStringLiteral(" WHERE D.\"INPKNO\" = :INPKNO"));
        q.setInt(QStringLiteral("INPKNO"), inpkno);
        q.open();
        EXPECT_EQ(q.asInt(QStringLiteral("ASUM")), k.A) << k.name;
        EXPECT_EQ(q.asInt(QStringLiteral("BSUM")), k.B) << k.name;
        EXPECT_EQ(q.asInt(QStringLiteral("CSUM")), 0) << k.name;
    }
}

// The layout depends on kind, revision and `FCKBDSP` together. Kind 3 is A except revision 3 with
// the flag. Kind 4 is AB at revision 2 and B from revision 3 on. Kinds 0 to 2 stay AB.
TEST_F(BunpuTest, LayoutChoice)
{
    struct Case {
        int kind, R, FCKBDSP;
        TBunpuLayout want;
    };
    const Case cases[] = {
        {0, 6, 0, TBunpuLayout::AB}, {1, 0, 0, TBunpuLayout::AB}, {2, 3, 1, TBunpuLayout::AB},
        {3, 2, 1, TBunpuLayout::A},  {3, 3, 0, TBunpuLayout::A},  {3, 3, 1, TBunpuLayout::AB},
        {4, 2, 0, TBunpuLayout::AB}, {4, 3, 0, TBunpuLayout::B},  {4, 6, 1, TBunpuLayout::B},
    };
    // The streamed kind/R/flag triple identifies a failing case.
    for (const Case &k : cases)
        EXPECT_EQ(BunpuLayoutOf(k.kind, k.R, k.FCKBDSP), k.want) << k.kind << "/" << k.R << "/" << k.FCKBDSP;
}

// Every option of the leaving day: the base equals the summary's patient-days.
TEST_F(BunpuTest, BaseIsTheSummarysPatientDays)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    struct Mode {
        bool tai, ntai, jogai;
    };
    // Four combinations of `tai`, `ntai` and `jogai`, each checked for kinds 0, 1 and 3.
    for (const Mode m : {Mode{false, true, false}, Mode{false, false, false}, Mode{true, false, false},
                         Mode{false, true, true}}) {
        for (int kind : {0, 1, 3}) {
            TByoSyukeiCond sc;
            sc.from = day(1);
            sc.to = day(30);
            sc.BKSYU = kind;
            sc.tai = m.tai;
            sc.ntai = m.ntai;
            sc.jogai = m.jogai;
            TByoSyukeiResult s;
            LoadWardSummary(q, sc, s);
            // `nobe` totals the ward summary's patient-days over every ward and row, and serves as
            // the distribution's base.
            int nobe = 0;
            for (const TByoSyukeiWard &w : s.wards)
                for (const TByoSyukeiRow &r : w.rows)
                    nobe += r.NOBE;
            TBunpuCond c = cond(kind, 1, 30);
            c.days.tai = m.tai;
            c.days.ntai = m.ntai;
            c.days.jogai = m.jogai;
            EXPECT_EQ(load(c).FintSum, nobe) << kind << " tai " << m.tai << " ntai " << m.ntai << " jogai " << m.jogai;
            // Guards against the comparison passing trivially with both sides 0.
            EXPECT_GT(nobe, 0);
        }
    }
}

TEST_F(BunpuTest, EvaluatedNotEvaluatedAndLeaveDays)
{
    seedMonth(QDate(2024, 11, 1));
    // Ward 2 on day 12: stretches 3 and 8 not evaluated, 6 on leave (in
    // neither set), 5 excluded.
    TBunpuCond c = cond(0, 12, 12, 2);
    TBunpuResult r = load(c);
    // Two patient-days remain, both in bucket [0][0].
    EXPECT_EQ(r.FintSum, 2);
    EXPECT_EQ(r.FaryCnt[0][0], 2);
    // With `mihyo` set the two not-evaluated stretches drop out, leaving no base.
    c.mihyo = true;
    EXPECT_EQ(load(c).FintSum, 0);

    // The HCU stretch 10 on day 5 has only a general evaluation: an HCU
    // patient-day not evaluated, and no general patient-day.
    r = load(cond(1, 5, 5, 1));
    EXPECT_EQ(r.FintSum, 1);
    EXPECT_EQ(r.FaryCnt[0][0], 1);
    c = cond(0, 5, 5, 1);
    c.mihyo = true;
    r = load(c);
    // Stretch 2's evaluation (C1, A02 1) only.
    EXPECT_EQ(r.FintSum, 1);
    EXPECT_EQ(r.FintAsum, 1);
    // The only patient-day lands in bucket [1][0], matching A 1.
    EXPECT_EQ(r.FaryCnt[1][0], 1);

    // Day 15 ward 1: stretch 3's A06 with U07 on a corrected version is one
    // patient-day of A 3 (2 + the sub-item point); the same-day stay counts
    // only with cbNTai.
    c = cond(0, 15, 15, 2);
    c.mihyo = true;
    r = load(c);
    EXPECT_EQ(r.FintSum, 1);
    EXPECT_EQ(r.FintAsum, 3);
    c = cond(0, 15, 15, 1);
    c.mihyo = true;
    EXPECT_EQ(load(c).FintSum, 1);
    // Clearing `ntai` drops the same-day stay, so the day that counted before is gone.
    c.days.ntai = false;
    EXPECT_EQ(load(c).FintSum, 0);
}

TEST_F(BunpuTest, CsvGoldenPerLayout)
{
    seedMonth(QDate(2024, 11, 1));
    TBunpuCond ab = cond(0, 1, 30, 1);
    // The ward label is set before writing, so it is part of what the golden bytes check.
    ab.wardText = QStringLiteral("東病棟");
    EXPECT_TRUE(matchesGolden(QStringLiteral("bunpu_ab_kind0.csv"), csvBytes(load(ab), ab)));
    const TBunpuCond a = cond(3, 1, 30);
    const TBunpuResult ra = load(a);
    // Kind 3 must load with the A layout, and the kind 4 file below with the B layout, before
    // their CSVs are compared.
    EXPECT_EQ(ra.layout, TBunpuLayout::A);
    EXPECT_TRUE(matchesGolden(QStringLiteral("bunpu_a_kind3.csv"), csvBytes(ra, a)));
    // No convalescent stay: averages and ratios "-".
    const TBunpuCond b = cond(4, 1, 30);
    const TBunpuResult rb = load(b);
    EXPECT_EQ(rb.layout, TBunpuLayout::B);
    EXPECT_EQ(rb.FintSum, 0);
    EXPECT_TRUE(matchesGolden(QStringLiteral("bunpu_b_kind4.csv"), csvBytes(rb, b)));
}

TEST_F(BunpuTest, EmptyPeriodPage)
{
    seedMonth(QDate(2024, 11, 1));
    for (int kind : {0, 4}) {
        // Ward 3 on day 1 has no patient-days for either kind.
        const TBunpuCond c = cond(kind, 1, 1, 3);
        const TBunpuResult r = load(c);
        EXPECT_EQ(r.FintSum, 0);
        TplPrev prev;
        prev.BeginDoc();
        // A fixed stamp keeps the page text independent of the clock.
        DrawBunpu(prev, r, c, QStringLiteral("2024/12/01 09:00:00"));
        prev.EndDoc();
        const QStringList t = texts(*prev.Document());
        // An empty base prints "0 点" and "0%", never "- 点", on a single page. Only kind 4 also
        // prints "-%".
        EXPECT_TRUE(t.contains(QStringLiteral("0 点"))) << kind;
        EXPECT_TRUE(t.contains(QStringLiteral("0%"))) << kind;
        EXPECT_FALSE(t.contains(QStringLiteral("- 点"))) << kind;
        EXPECT_EQ(prev.PageCount(), 1);
        EXPECT_TRUE(t.contains(QStringLiteral("1頁")));
        if (kind == 4)
            EXPECT_TRUE(t.contains(QStringLiteral("-%")));
        else
            EXPECT_FALSE(t.contains(QStringLiteral("-%")));
    }
}

TEST_F(BunpuTest, PageOfAMonth)
{
    seedMonth(QDate(2024, 11, 1));
    TBunpuCond c = cond(0, 1, 30, 1);
    // With `mihyo` set the page carries the note that not-evaluated days are left out.
    c.mihyo = true;
    const TBunpuResult r = load(c);
    TplPrev prev;
    prev.BeginDoc();
    DrawBunpu(prev, r, c, QStringLiteral("2024/12/01 09:00:00"));
    prev.EndDoc();
    const QStringList t = texts(*prev.Document());
    EXPECT_TRUE(t.contains(QStringLiteral("評 価 別 得 点 分 布 表 [ 一 般 ]")));
    EXPECT_TRUE(t.contains(QStringLiteral("[上段:人数　下段：比率]")));
    EXPECT_TRUE(t.contains(QStringLiteral("未評価は集計に含みません。")));
    EXPECT_TRUE(t.contains(QStringLiteral("2024/12/01 09:00:00")));
}

TEST_F(BunpuTest, Screen)
{
    // The form must be reachable from the main menu under `bbtn13`.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn13")));
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmOutBunpu f;
    f.FormShow();
    // The first click hides `cbNTai` and the second shows it again, so the option follows `cbTai`.
    f.cbTai->click();
    EXPECT_FALSE(f.cbNTai->isVisibleTo(&f));
    f.cbTai->click();
    EXPECT_TRUE(f.cbNTai->isVisibleTo(&f));

    // A period across the 2024 item change is refused.
    f.dtpFDte->setDate(QDate(2024, 5, 1));
    f.dtpTDte->setDate(day(30));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("指定された抽出期間内で評価項目の変更があります。")));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("評価別得点分布表出力"));

    // Clearing before each step makes the size checks count only that step's messages and
    // previews.
    ui.clear();
    f.dtpFDte->setDate(day(1));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("評価別得点分布表"));
    QTemporaryDir dir;
    // The queued name answers the save dialog that the CSV button opens.
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("x.csv")));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    // The community-care file (A scores only) is captioned with the title.
    ui.clear();
    // Kind 3's file is captioned with the report title instead of "RIV2".
    f.rgpBKSYU->click(3);
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("y.csv")));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("評価別得点分布表出力"));
}

}  // namespace
}  // namespace reports
