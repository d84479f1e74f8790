// The score-range detail list: its listings, order, checks, CSV and pages.

#include "Cust1_2Store.h"
#include "FrmCust1_2U.h"
#include "Golden.h"
#include "ReportFixture.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

// Fixture for the score-range detail tests: cond builds a checked condition, load runs
// LoadScoreDetails on it, and keys flattens the rows into strings so each test can compare both
// which rows appear and their order in one assertion.
class ScoreDetailTest : public ReportTest {
protected:
    // Covers days from..to of the seeded month for ward BYOCD. The period check must pass, and it
    // writes into c.FdtmYSTR, which the returned condition carries. UiScript lives for the check
    // so any message it raises is collected rather than shown.
    TScoreDetailCond cond(int from, int to, int ward)
    {
        TScoreDetailCond c;
        c.days.from = day(from);
        c.days.to = day(to);
        c.days.BYOCD = ward;
        db::Query q(conn());
        UiScript ui;
        EXPECT_TRUE(rpt::CheckReportPeriod(q, c.days.from, c.days.to, rpt::TPeriodMaster::ItemsOfKind, 0,
                                           QStringLiteral("x"), QString(), {}, nullptr, &c.FdtmYSTR));
        return c;
    }
    // Each call opens a new query on the fixture connection, so a test can change the condition
    // and load again without earlier results carrying over.
    TScoreDetailResult load(const TScoreDetailCond &c)
    {
        db::Query q(conn());
        TScoreDetailResult r;
        LoadScoreDetails(q, c, r);
        return r;
    }
    // Each row becomes "dd HH:mm:NTKNO:INPKBN", taking NTKNO from row.s. For example, a row at
    // 15:00 on the 14th for 8 with INPKBN 0 gives "14 15:00:8:0".
    static QStringList keys(const TScoreDetailResult &r)
    {
        QStringList out;
        for (const TScoreDetailRow &row : r.rows)
            out << QStringLiteral("%1:%2:%3").arg(row.NDTM.toString(QStringLiteral("dd HH:mm"))).arg(row.s.NTKNO).arg(row.INPKBN);
        return out;
    }
};

// Zero ranges list the not-evaluated days too; a revised evaluation is one
// row; a cancelled placeholder leaves its day a not-evaluated day; rows by
// ward, room, time and reading.
TEST_F(ScoreDetailTest, ZeroScoreListing)
{
    seedMonth(QDate(2024, 11, 1));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"KANA\" = 'ア' WHERE \"ID\" = 2"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"KANA\" = 'イ' WHERE \"ID\" = 5"));
    // Two evaluations built with the same values at 15:00 on the 14th. The first is marked NKBN 2
    // and the second has RNO 2, and the expected list below holds a single row for 8.
    testsupport::Evaluation old(700, 8, 0, 1, at(14, QStringLiteral("15:00")));
    old.NKBN = 2;
    testsupport::insertEvaluation(conn(), old);
    testsupport::Evaluation cur(700, 8, 0, 1, at(14, QStringLiteral("15:00")));
    cur.RNO = 2;
    testsupport::insertEvaluation(conn(), cur);
    // A placeholder with NKBN 3 at 00:00. Its 6 shows up below as "14 00:00:6:9", the same INPKBN
    // 9 as the day of 3 that has no evaluation at all.
    testsupport::Evaluation gone(701, 6, 0, 0, at(14, QStringLiteral("00:00")));
    gone.placeholder();
    gone.NKBN = 3;
    testsupport::insertEvaluation(conn(), gone);

    TScoreDetailCond c = cond(14, 14, 2);
    TScoreDetailResult r = load(c);
    // Expected order: the two 00:00 rows with INPKBN 9 come before the evaluated 15:00 row. The
    // evaluated row sums to zero, and the first row carries no BIKO.
    EXPECT_EQ(keys(r), (QStringList{"14 00:00:3:9", "14 00:00:6:9", "14 15:00:8:0"}));
    EXPECT_EQ(r.rows[2].Asum, 0);
    EXPECT_EQ(r.rows[0].BIKO, QString());
    // Not-evaluated days left out: only the evaluated zero day.
    c.mihyo = true;
    // With mihyo set, both INPKBN 9 rows drop out and only the evaluated row stays.
    EXPECT_EQ(keys(load(c)), (QStringList{"14 15:00:8:0"}));
    // Excluded stays counted too.
    c.mihyo = false;
    c.days.jogai = true;
    // With jogai set, a fourth row for 5 appears, placed between 6 and the 15:00 row of 8.
    EXPECT_EQ(keys(load(c)), (QStringList{"14 00:00:3:9", "14 00:00:6:9", "14 00:00:5:9", "14 15:00:8:0"}));
}

TEST_F(ScoreDetailTest, RangesAndCEquality)
{
    seedMonth(QDate(2024, 11, 1));
    evaluation(1, 0, 6, QStringLiteral("15:00:00"), 1, {{"C01", 1}, {"C02", 1}});
    TScoreDetailCond c = cond(1, 30, 1);
    c.sel = 2;
    c.C = 1;
    // With sel 2, C equal to 1 yields only the day-5 row of 2.
    EXPECT_EQ(keys(load(c)), (QStringList{"05 15:00:2:0"}));
    c.C = 2;
    // C equal to 2 swaps it for the single day-6 row built by evaluation() above.
    EXPECT_EQ(keys(load(c)), (QStringList{"06 15:00:1:0"}));
    // A 3: stretch 1 on day 3, the same-day stay 4 on day 15 (its discharge
    // day, counted with cbNTai), stretch 9 not (its only evaluation falls on
    // its leave day).
    c.sel = 0;
    // With sel back at 0, A and AT are both 3.
    c.A = 3;
    c.AT = 3;
    const TScoreDetailResult r = load(c);
    EXPECT_EQ(keys(r), (QStringList{"03 15:00:1:0", "15 12:00:4:0"}));
    // The day-15 row is marked 退院 in BIKO and has TAI 1, while the day-3 row has KIJO 1.
    EXPECT_EQ(r.rows[1].BIKO, QStringLiteral("退院"));
    EXPECT_EQ(r.rows[1].TAI, 1);
    EXPECT_EQ(r.rows[0].KIJO, 1);
    // Clearing ntai drops the day-15 row and keeps the day-3 row.
    c.days.ntai = false;
    EXPECT_EQ(keys(load(c)), (QStringList{"03 15:00:1:0"}));
}

TEST_F(ScoreDetailTest, CsvGolden)
{
    seedMonth(QDate(2024, 11, 1));
    // A name holding both a double quote and a comma forces the CSV writer to quote and escape
    // that field.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '東\"一,郎' WHERE \"ID\" = 1"));
    TScoreDetailCond c = cond(1, 30, 1);
    c.A = 1;
    c.AT = 3;
    c.BT = 12;
    c.wardText = QStringLiteral("東病棟");
    // The file goes into a temporary directory, which is removed when dir leaves scope.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.csv"));
    QString err;
    ASSERT_TRUE(rpt::SaveCsvLines(file, ScoreDetailCsvLines(load(c), c), &err));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    // The saved bytes must equal the golden file exactly, so any change in encoding, quoting or
    // line endings fails here.
    EXPECT_TRUE(matchesGolden(QStringLiteral("score_details_kind0.csv"), f.readAll()));
}

TEST_F(ScoreDetailTest, Pages)
{
    seedMonth(QDate(2024, 11, 1));
    // An empty list: title, conditions and "0件" without band or footer.
    TScoreDetailCond c = cond(1, 30, 3);
    TplPrev prev;
    prev.BeginDoc();
    DrawScoreDetails(prev, load(c), c, QStringLiteral("2024/12/01 09:00:00"));
    prev.EndDoc();
    const print::Document &doc = *prev.Document();
    // Even an empty list prints exactly one page.
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("0件")));
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("評　価　別　得　点　別　明　細")));
    EXPECT_FALSE(doc.pages[0].hasText(QStringLiteral("病棟")));
    EXPECT_FALSE(doc.pages[0].hasText(QStringLiteral("1頁")));

    // The whole month of ward 2, zero ranges: several pages, each with its
    // band and footer, the count on the last.
    c = cond(1, 30, 2);
    const TScoreDetailResult r = load(c);
    TplPrev p2;
    p2.BeginDoc();
    DrawScoreDetails(p2, r, c, QStringLiteral("2024/12/01 09:00:00"));
    p2.EndDoc();
    const print::Document &d2 = *p2.Document();
    // The list must run to at least two pages for the per-page checks to mean anything.
    ASSERT_GE(d2.pages.size(), 2);
    for (int i = 0; i < d2.pages.size(); ++i) {
        // Page i carries the number i+1 followed by 頁, and every page repeats the 患者番号 heading.
        EXPECT_TRUE(d2.pages[i].hasText(QStringLiteral("%1頁").arg(i + 1))) << i;
        EXPECT_TRUE(d2.pages[i].hasText(QStringLiteral("患者番号"))) << i;
    }
    // The total row count appears on the last page only as checked here, formatted as the count
    // followed by 件.
    EXPECT_TRUE(d2.pages.last().hasText(QStringLiteral("%1件").arg(r.rows.size())));
}

TEST_F(ScoreDetailTest, ScreenChecksAndSelection)
{
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmCust1_2 f;
    f.FormShow();
    // The screen opens on choice 3, which shows the A and B fields and hides C with its label.
    EXPECT_EQ(f.rgSel->itemIndex(), 3);
    EXPECT_TRUE(f.nedtA->isVisibleTo(&f));
    EXPECT_TRUE(f.nedtB->isVisibleTo(&f));
    EXPECT_FALSE(f.nedtC->isVisibleTo(&f));
    EXPECT_FALSE(f.lblC->isVisibleTo(&f));

    f.nedtA->setValue(2);
    // Raising nedtA to 2 pulls nedtAT up to 2 as well.
    EXPECT_EQ(f.nedtAT->value(), 2);  // raised with the from-value
    f.nedtB->setValue(3);
    // Choice 1 hides A and zeroes both A and AT, but keeps B at 3.
    f.rgSel->click(1);
    EXPECT_FALSE(f.nedtA->isVisibleTo(&f));
    EXPECT_EQ(f.nedtA->value(), 0);
    EXPECT_EQ(f.nedtAT->value(), 0);
    EXPECT_EQ(f.nedtB->value(), 3);
    // Choice 2 shows C and its label and zeroes B.
    f.rgSel->click(2);
    EXPECT_TRUE(f.nedtC->isVisibleTo(&f));
    EXPECT_TRUE(f.lblC->isVisibleTo(&f));
    EXPECT_EQ(f.nedtB->value(), 0);
    f.nedtC->setValue(1);
    // Choice 0 zeroes C and hides its label again; the screen then returns to choice 3 for the
    // checks below.
    f.rgSel->click(0);
    EXPECT_EQ(f.nedtC->value(), 0);
    EXPECT_FALSE(f.lblC->isVisibleTo(&f));
    f.rgSel->click(3);

    // One row per check. message is the exact text of the single expected warning, or nullptr when
    // the conditions must pass without any message.
    struct Case {
        const char *name;
        QDate from, to;
        int A, AT, B, BT;
        const char16_t *message;  // nullptr: accepted
    };
    // b_13 fails while b_12 passes, so 12 is the highest B value accepted. The 1800 dates lie
    // outside every item period.
    const Case cases[] = {
        {"order", day(5), day(4), 0, 0, 0, 0, u"抽出開始日が抽出終了日より大きくなっています。"},
        {"a_range", day(1), day(30), 3, 1, 0, 0, u"A得点の範囲指定に誤りがあります。"},
        {"b_range", day(1), day(30), 0, 0, 3, 1, u"B得点の範囲指定に誤りがあります。"},
        {"no_item_period", QDate(1800, 1, 1), QDate(1800, 1, 2), 0, 0, 0, 0, u"評価有効期間エラーが発生しました。"},
        {"a_max", day(1), day(30), 99, 99, 0, 0, u"Ａ項目の最大得点以上になっています。"},
        {"b_13", day(1), day(30), 0, 0, 13, 13, u"Ｂ項目の最大得点以上になっています。"},
        {"b_12", day(1), day(30), 0, 0, 12, 12, nullptr},
    };
    // Every case sets all six controls, so values left over from the previous case cannot affect
    // the next one. The cleared ui lets each case count its own messages.
    for (const Case &k : cases) {
        ui.clear();
        f.dtpFDte->setDate(k.from);
        f.dtpTDte->setDate(k.to);
        f.nedtA->setValue(k.A);
        f.nedtAT->setValue(k.AT);
        f.nedtB->setValue(k.B);
        f.nedtBT->setValue(k.BT);
        const bool ok = f.CheckConditions();
        if (!k.message) {
            EXPECT_TRUE(ok) << k.name;
            EXPECT_TRUE(ui.messages.isEmpty()) << k.name;
            continue;
        }
        EXPECT_FALSE(ok) << k.name;
        // Exactly one message per rejected case: the first failing check stops CheckConditions.
        ASSERT_EQ(ui.messages.size(), 1) << k.name;
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf16(k.message)) << k.name;
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2")) << k.name;
    }

    // The list is printed also when empty.
    ui.clear();
    // B at 12 is the accepted value from the table, so the print passes the checks.
    f.nedtB->setValue(12);
    f.bbtnPrint->click();
    // The preview opens even though the list may be empty.
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("評価別得点別明細"));
}

}  // namespace
}  // namespace reports
