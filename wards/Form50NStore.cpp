#include "Form50NStore.h"

#include "EvalRulesU.h"
#include "ReportKitU.h"
#include "WardSheetKit.h"
#include "db/DbArray.h"
#include "print/plPrev.h"

namespace wards {

TForm50NCounts CountCommunityCareDays(db::Query &q, const TForm50NCond &c)
{
    TForm50NCounts n;
    // Thresholds and revision of each day of the period, read once; the
    // period falls into runs of days that share them.
    const QVector<TDayKijun> rules = GetKijunOfDays(3, c.from, c.to);
    QVector<int> runStart;  // day index where each run begins
    for (int i = 0; i < rules.size(); ++i) {
        const TDayKijun &a = rules[i];
        if (i > 0) {
            const TDayKijun &b = rules[i - 1];
            if (a.Kptn == b.Kptn && a.Kijun.ATEN == b.Kijun.ATEN && a.Kijun.BTEN == b.Kijun.BTEN &&
                a.Kijun.JOKEN == b.Kijun.JOKEN)
                continue;
        }
        runStart << i;
    }
    if (runStart.isEmpty())
        return n;

    // One query: the patient-days (the leaving day included; leave days come
    // off below) beside the period's adopted evaluations and placeholders,
    // counted on the server by run of days and by the sums the judgement
    // uses: a quarter holds thousands of evaluations but a few hundred such
    // groups.
    q.clear();
    TStayDayFilter f;
    f.from = c.from;
    f.to = c.to;
    f.BKSYU = 3;
    f.withExcluded = c.withExcluded;
    f.BYOCD = c.BYOCD;
    f.last = TLastDay::Leaving;
    f.skipOuting = false;
    AddStayDays(q, f);
    q.add(QStringLiteral(", E AS (SELECT width_bucket(CAST(I.\"NDTM\" AS date) - CAST(:FROMR AS date), CAST(:RUNS AS integer[])) AS \"RUN\","));
    q.add(QStringLiteral("  I.\"GAI\","));
    q.add(QStringLiteral("  I.\"A01\"+I.\"A02\"+I.\"A03\"+I.\"A04\"+I.\"A05\"+I.\"A06\"+I.\"A07\"+I.\"A08\"+I.\"A09\"+I.\"A10\""
                         "+I.\"A11\"+I.\"A12\"+I.\"A13\"+I.\"A14\"+I.\"A15\" AS \"ASUM\","));
    q.add(QStringLiteral("  I.\"B01\"+I.\"B02\"+I.\"B03\"+I.\"B04\"+I.\"B05\"+I.\"B06\"+I.\"B07\"+I.\"B08\"+I.\"B09\"+I.\"B10\""
                         "+I.\"B11\"+I.\"B12\"+I.\"B13\" AS \"BSUM\","));
    q.add(QStringLiteral("  I.\"C01\"+I.\"C02\"+I.\"C03\"+I.\"C04\"+I.\"C05\"+I.\"C06\"+I.\"C07\"+I.\"C08\"+I.\"C09\" AS \"CSUM\","));
    q.add(QStringLiteral("  CASE WHEN I.\"B06\" > 0 OR I.\"B07\" > 0 THEN 1 ELSE 0 END AS \"B67\", COUNT(*) AS \"N\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("WHERE I.\"NKBN\" = 1 AND I.\"BKSYU\" = 3 AND (I.\"ACTKBN\" = 1 OR I.\"GAI\" = 1)"));
    // The period's days as a range on NDTM: midnight to midnight in the
    // session's zone, the zone its day is read in above.
    q.add(QStringLiteral("  AND I.\"NDTM\" >= CAST(:FROMR AS date) AND I.\"NDTM\" < CAST(:TOR AS date) + 1"));
    if (!c.withExcluded)
        q.add(QStringLiteral("  AND N.\"JOGAI\" = 0"));
    if (c.BYOCD != 0) {
        q.add(QStringLiteral("  AND N.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), c.BYOCD);
    }
    q.add(QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 6)"));
    // The patient-days on every row; one row of nulls when no evaluation.
    q.add(QStringLiteral("SELECT X.\"NYU\", E.* FROM"));
    q.add(QStringLiteral("  (SELECT COALESCE(SUM(GREATEST(\"LASTD\" - \"FIRSTD\" + 1, 0)), 0) AS \"NYU\" FROM SR) X"));
    q.add(QStringLiteral("  LEFT JOIN E ON TRUE"));
    q.setStr(QStringLiteral("FROMR"), rpt::DayText(c.from));
    q.setStr(QStringLiteral("TOR"), rpt::DayText(c.to));
    q.setStr(QStringLiteral("RUNS"), db::arrayLiteral(runStart));
    db::Dataset rows = q.open();
    q.close();

    if (!rows.isEmpty())
        n.FintNYUSU = rows.value(0, QStringLiteral("NYU")).toLongLong();
    for (rows.first(); !rows.eof(); rows.next()) {
        if (rows.isNull(QStringLiteral("RUN")))
            continue;
        const qint64 count = rows.asInt(QStringLiteral("N"));
        if (rows.asInt(QStringLiteral("GAI")) == 1) {
            n.FintNYUSU -= count;  // an overnight-leave day is no patient-day
            continue;
        }
        const int run = rows.asInt(QStringLiteral("RUN"));
        if (run < 1 || run > runStart.size())
            continue;
        const TDayKijun &it = rules[runStart[run - 1]];
        const int A = rows.asInt(QStringLiteral("ASUM"));
        const int B = rows.asInt(QStringLiteral("BSUM"));
        const int C = rows.asInt(QStringLiteral("CSUM"));
        const TKijun &k = it.Kijun;
        const bool base = k.JOKEN != 0 ? (A >= k.ATEN || B >= k.BTEN) : (A >= k.ATEN && B >= k.BTEN);
        if (base || (it.Kptn > 1 && JudgeExtraCriteria(it.Kptn, 3, A, B, C, 0)))
            n.FintOVSU += count;
        if (c.FCKBDSP == 1 && rows.asInt(QStringLiteral("B67")) == 1)
            n.FintBSU += count;
    }
    return n;
}

void DrawForm50Admissions(TplPrev &p, const TForm50NCounts &n, const TForm50NCond &c)
{
    TSheetHead h;
    h.title = QStringLiteral("地域包括ケア入院患者構成期間集計");
    h.from = c.from;
    h.to = c.to;
    h.ward = c.wardText;
    DrawSheetHead(p, h);

    const int xL = 190, xCnt = 1300, xRat = 1620, xR = 1920;
    const int top = 470, headH = 80, rowH = 120;
    const QString cnt = QStringLiteral("#,0");
    // Heading.
    p.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    p.FillRect(xL, xR, top, top + headH);
    p.BrushColor(Qt::white);
    p.FontSize(14);
    p.TextRectLC(xL + 10, xCnt, top, top + headH, QStringLiteral("入 院 患 者"));
    p.TextRectCC(xCnt, xRat, top, top + headH, QStringLiteral("人 数"));
    p.TextRectCC(xRat, xR, top, top + headH, QStringLiteral("割 合"));
    p.LineWidth(5);
    p.Line(xL, xR, top + headH, top + headH);
    p.FontSize(12);
    int y = top + headH;
    // Row 1: patient-days, the share crossed out.
    p.TextRectLC(xL + 10, xCnt - 10, y, y + rowH, QStringLiteral("入院患者延べ数"));
    p.TextRectRC(xCnt, xRat - 60, y, y + rowH, rpt::FormatInt(n.FintNYUSU, cnt));
    p.TextRectLC(xRat - 55, xRat, y, y + rowH, QStringLiteral("名"));
    p.LineWidth(1);
    p.Line(xRat, xR, y, y + rowH);
    p.LineWidth(3);
    p.Line(xL, xR, y + rowH, y + rowH);
    y += rowH;
    // A row with its count and share, framed on its own from `t`.
    auto shareRow = [&](int t, const QString &caption, qint64 count) {
        p.FontSize(12);
        QStringList cap{caption};
        p.StringListOut(cap, 0, 2, 55, xL + 10, xCnt - 10, y + 5, y + rowH);
        p.TextRectRC(xCnt, xRat - 60, y, y + rowH, rpt::FormatInt(count, cnt));
        p.TextRectLC(xRat - 55, xRat, y, y + rowH, QStringLiteral("名"));
        p.TextRectRC(xRat, xR - 60, y, y + rowH, Figure(count * 100, n.FintNYUSU, QStringLiteral("0.00")));
        p.TextRectLC(xR - 55, xR, y, y + rowH, QStringLiteral("%"));
        y += rowH;
        p.LineWidth(3);
        p.Line(xCnt, xCnt, t, y);
        p.Line(xRat, xRat, t, y);
        p.LineWidth(5);
        p.RectLine(xL, xR, t, y);
    };
    shareRow(top, QStringLiteral("上記のうち重症度、医療・看護必要度の基準を満たす患者の延べ数"), n.FintOVSU);
    if (c.FCKBDSP == 1)
        shareRow(y, QStringLiteral("診療・療養上の指示が通じる又は危険行動に該当する患者の延べ数"), n.FintBSU);
}

}  // namespace wards
