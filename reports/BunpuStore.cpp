/*
 * Builds a distribution of scored days by A and B score, and turns it into CSV lines or a printed
 * page. LoadDistribution picks a layout (A only, B only or both) from the evaluation kind and
 * revision index, sizes the count table and fills it from the loaded days. BunpuCsvLines and
 * DrawBunpu then read the same TBunpuResult and condition, each branching on the layout.
 * TBunpuPrinter draws top to bottom: the title, the averages box, the table, the notes and the
 * footer.
 */
#include "BunpuStore.h"

#include "print/PageFooter.h"
#include "print/plPrev.h"

namespace {
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");
}

// Kind 3 shows A only, unless the revision index is above 2 and FCKBDSP is 1. Kind 4 shows both up
// to revision 2 and B only after that; other kinds show both. For example, (3, 3, 1) gives AB and
// (4, 3, any) gives B.
TBunpuLayout BunpuLayoutOf(int BKSYU, int R, int FCKBDSP)
{
    if (BKSYU == 3)
        return R > 2 && FCKBDSP == 1 ? TBunpuLayout::AB : TBunpuLayout::A;
    if (BKSYU == 4)
        return R > 2 ? TBunpuLayout::B : TBunpuLayout::AB;
    return TBunpuLayout::AB;
}

void LoadDistribution(db::Query &q, const TBunpuCond &c, TBunpuResult &out)
{
    // Resetting first means the sums and counts start from zero whatever out held.
    out = TBunpuResult();
    const int kind = c.days.BKSYU;
    out.R = GetRevisionIndex(c.days.from.startOfDay());
    out.layout = BunpuLayoutOf(kind, out.R, c.FCKBDSP);
    const TMaxScores m = LoadMaxScores(q, kind, c.FdtmYSTR);
    // The score a layout hides gets a single slot. A shown score gets max + 1 slots, so every
    // score from 0 to the loaded maximum has one. From revision 4 on, B has a fixed 13 columns for
    // kinds other than 4.
    out.nA = out.layout == TBunpuLayout::B ? 1 : m.maxA + 1;
    out.nB = out.layout == TBunpuLayout::A ? 1 : (out.R >= 4 && kind != 4 ? 13 : m.maxB + 1);
    out.FaryCnt = QVector<QVector<int>>(out.nA, QVector<int>(out.nB, 0));

    const bool bonus = AScoreHasBonus(out.R, kind);
    TScoreDays days;
    LoadScoreDays(q, c.days, TScoreSql{AScoreSql(out.R, kind, true), BScoreSql(out.R, kind), QString()}, bonus,
                  days);
    // Days without an evaluation are dropped when mihyo is set. Otherwise they count in cell 0,0
    // and in FintSum without adding to the score sums, so they enter the averages as zeros.
    for (const TScoreDay &d : days.days) {
        const TDayEvaluation *e = days.evaluation(d);
        if (!e) {
            if (c.mihyo)
                continue;
            ++out.FaryCnt[0][0];
            ++out.FintSum;
            continue;
        }
        out.FintAsum += e->ASUM;
        out.FintBsum += e->BSUM;
        ++out.FintSum;
        // A score beyond the table counts in its last row or column.
        const int a = out.layout == TBunpuLayout::B ? 0 : qBound(0, e->ASUM, out.nA - 1);
        // For example, with 13 B columns a B score of 15 lands in column 12, and a negative one in
        // column 0.
        const int b = out.layout == TBunpuLayout::A ? 0 : qBound(0, e->BSUM, out.nB - 1);
        ++out.FaryCnt[a][b];
    }
}

// ------------------------------------------------------------ CSV

QString BunpuFileLabel(int BKSYU, TBunpuLayout layout)
{
    if (layout == TBunpuLayout::A)
        return QStringLiteral("地域包括ケア");
    if (layout == TBunpuLayout::B)
        return QStringLiteral("回復期リハ");
    // Kinds outside 0 to 4 get an empty label.
    static const char16_t *n[] = {u"一般", u"HCU", u"ICU", u"地域包括", u"回復期"};
    return BKSYU >= 0 && BKSYU < 5 ? QString::fromUtf16(n[BKSYU]) : QString();
}

namespace {

QString kindLabel(int BKSYU, TBunpuLayout layout)
{
    if (layout != TBunpuLayout::AB)
        return BunpuFileLabel(BKSYU, layout);
    // Same kinds as BunpuFileLabel, but with HCU and ICU in full-width letters for the CSV header
    // line.
    static const char16_t *n[] = {u"一般", u"ＨＣＵ", u"ＩＣＵ", u"地域包括", u"回復期"};
    return BKSYU >= 0 && BKSYU < 5 ? QString::fromUtf16(n[BKSYU]) : QString();
}

QString csvRatio(qint64 k, qint64 sum)
{
    // A zero denominator prints - instead of calling the formatter.
    return sum == 0 ? QStringLiteral("-") : rpt::FormatRatio(k, sum, QStringLiteral("#.00"));
}

QString csvAverage(qint64 s, qint64 sum) { return sum == 0 ? QStringLiteral("-") : rpt::FormatGeneral(s, sum); }

}  // namespace

QStringList BunpuCsvLines(const TBunpuResult &r, const TBunpuCond &c)
{
    const QString slash = QStringLiteral("yyyy/MM/dd");
    QStringList lines;
    lines << QStringLiteral("評価別得点分布表");
    lines << rpt::TCsvLine()
                 .text(QStringLiteral("【抽出期間】:") + c.days.from.toString(slash) + QStringLiteral(" ～ ") +
                       c.days.to.toString(slash))
                 .str();
    lines << rpt::TCsvLine().text(QStringLiteral("【評価種別】：")).text(kindLabel(c.days.BKSYU, r.layout)).str();
    lines << rpt::TCsvLine().text(QStringLiteral("【病棟】：")).escaped(c.wardText).str();
    lines << rpt::TCsvLine().text(QStringLiteral("【診療科】：")).escaped(c.deptText).str();
    lines << QString();
    if (r.layout != TBunpuLayout::B)
        lines << rpt::TCsvLine().text(QStringLiteral("Ａ得点の平均値")).bare(csvAverage(r.FintAsum, r.FintSum)).str();
    if (r.layout != TBunpuLayout::A)
        lines << rpt::TCsvLine().text(QStringLiteral("Ｂ得点の平均値")).bare(csvAverage(r.FintBsum, r.FintSum)).str();

    // The combined layout writes one line per A score, with a count and ratio for each B column
    // plus the row total. A last line holds the column totals and the grand total; every ratio
    // divides by FintSum.
    if (r.layout == TBunpuLayout::AB) {
        rpt::TCsvLine h;
        h.text(QString());
        for (int b = 0; b < r.nB; ++b)
            h.text(QStringLiteral("B%1点(数)").arg(b)).text(QStringLiteral("%"));
        h.text(QStringLiteral("B計(数)")).text(QStringLiteral("%"));
        lines << h.str();
        // Column sums build up while the rows are written, so the totals line needs no second
        // pass.
        QVector<qint64> colSum(r.nB, 0);
        qint64 grand = 0;
        for (int a = 0; a < r.nA; ++a) {
            rpt::TCsvLine l;
            l.text(QStringLiteral("A%1点").arg(a));
            qint64 row = 0;
            for (int b = 0; b < r.nB; ++b) {
                const int n = r.FaryCnt[a][b];
                l.num(n).bare(csvRatio(n, r.FintSum));
                row += n;
                colSum[b] += n;
            }
            l.num(row).bare(csvRatio(row, r.FintSum));
            grand += row;
            lines << l.str();
        }
        rpt::TCsvLine t;
        t.text(QStringLiteral("A計"));
        for (int b = 0; b < r.nB; ++b)
            t.num(colSum[b]).bare(csvRatio(colSum[b], r.FintSum));
        t.num(grand).bare(csvRatio(grand, r.FintSum));
        lines << t.str();
        return lines;
    }

    // A single-score layout reads column 0 of each row for A, or row 0 for B. That is where
    // LoadDistribution put the counts, by pinning the other index to 0.
    const bool byA = r.layout == TBunpuLayout::A;
    const QString g = byA ? QStringLiteral("A") : QStringLiteral("B");
    lines << rpt::TCsvLine().text(QString()).text(QStringLiteral("(数)")).text(QStringLiteral("%")).str();
    const int n = byA ? r.nA : r.nB;
    qint64 total = 0;
    for (int s = 0; s < n; ++s) {
        const int k = byA ? r.FaryCnt[s][0] : r.FaryCnt[0][s];
        total += k;
        lines << rpt::TCsvLine().text(QStringLiteral("%1%2点").arg(g).arg(s)).num(k).bare(csvRatio(k, r.FintSum)).str();
    }
    lines << rpt::TCsvLine().text(g + QStringLiteral("計")).num(total).str();
    return lines;
}

// ------------------------------------------------------------ print

namespace {

constexpr int kPad = print::kCellPad;
// The footer's line (10 points, bottom at 1950) and the notes above it.
constexpr int kFooterTop = 1910;
// Each note line takes kNoteHeight, and the first starts kNoteGap below the table.
constexpr int kNoteGap = 30;
constexpr int kNoteHeight = 40;

class TBunpuPrinter {
public:
    TBunpuPrinter(TplPrev &p, const TBunpuResult &r, const TBunpuCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t)
    {
    }

    void draw()
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.LineWidth(0);
        prev.FontSize(14);
        prev.TextRectCC(150, 2850, 100, 180, QStringLiteral("評 価 別 得 点 分 布 表 ") + titleTag());
        prev.FontSize(11);
        const QString slash = QStringLiteral("yyyy/MM/dd");
        prev.TextRectFitLB(150, 2850, 240, 240,
                           QStringLiteral("【抽出期間】：") + cond.days.from.toString(slash) + QStringLiteral(" ～ ") +
                               cond.days.to.toString(slash) + QStringLiteral("　【病棟】：") + cond.wardText +
                               QStringLiteral("　【診療科】：") + cond.deptText);
        averages();
        // Each table returns its bottom edge, so the notes start kNoteGap below it; the footer
        // sits at a fixed place whatever the table's size.
        const int bottom = res.layout == TBunpuLayout::AB ? tableAB() : tableOne();
        notes(bottom + kNoteGap);
        PrintPageFooter(prev, printTime, 1, TPageFooterLayout{150, 2850, 1950, false, 10});
    }

private:
    QString titleTag() const
    {
        if (res.layout == TBunpuLayout::A)
            return QStringLiteral("[ 地域包括ケア ]");
        if (res.layout == TBunpuLayout::B)
            return QStringLiteral("[ 回復期 ]");
        static const char16_t *n[] = {u"[ 一 般 ]", u"[ ＨＣＵ ]", u"[ ＩＣＵ ]", u"[地域包括]", u"[ 回復期 ]"};
        const int k = cond.days.BKSYU;
        return k >= 0 && k < 5 ? QString::fromUtf16(n[k]) : QString();
    }

    // A zero sum is tested first, so a report with no days shows 0 点 rather than - 点; cellRatio
    // keeps the same order.
    QString average(qint64 s) const
    {
        if (s == 0)
            return QStringLiteral("0 点");
        if (res.FintSum == 0)
            return QStringLiteral("- 点");
        return rpt::FormatQuotient(s, res.FintSum, QStringLiteral("#0.00")) + QStringLiteral(" 点");
    }

    // The average box: a silver label cell and the value, one row per score.
    void averages()
    {
        QList<QPair<QString, qint64>> rows;
        if (res.layout != TBunpuLayout::B)
            rows << qMakePair(QStringLiteral("Ａ項目平均値"), res.FintAsum);
        if (res.layout != TBunpuLayout::A)
            rows << qMakePair(QStringLiteral("Ｂ項目平均値"), res.FintBsum);
        prev.FontSize(10);
        // Rows start at 260 and are 40 high, so with both scores the box ends at 340, above the
        // table top at 350.
        int y = 260;
        const int h = 40;
        for (const auto &row : rows) {
            // The fill comes before the divider and the bold frame, which are drawn over it.
            rpt::FillSilver(prev, 150, 450, y, y + h);
            prev.LineWidth(0);
            prev.Line(450, 450, y, y + h);
            prev.TextRectFitCC(150 + kPad, 450 - kPad, y, y + h, row.first);
            prev.TextRectFitRC(450 + kPad, 740, y, y + h, average(row.second));
            y += h;
        }
        prev.LineWidth(2);
        prev.RectLine(150, 750, 260, y);
        prev.LineWidth(0);
        for (int yy = 260 + h; yy < y; yy += h)
            prev.Line(150, 750, yy, yy);
    }

    QString cellRatio(qint64 k) const
    {
        if (k == 0)
            return QStringLiteral("0%");
        if (res.FintSum == 0)
            return QStringLiteral("-%");
        return rpt::FormatRatio(k, res.FintSum, QStringLiteral("#0.00")) + QStringLiteral("%");
    }

    // PrintAB: counts above, ratios below, row and column totals.
    int tableAB()
    {
        const int nA = res.nA, nB = res.nB;
        // The 2700 units from 150 to 2850 are split into nB + 2 columns: captions, one per B
        // score, and totals. With nB = 5 each is 385, and the 5-unit remainder is left unused at
        // the right.
        const int cw = 2700 / (nB + 2);
        // Row height is forced even so that each cell's dotted line at h / 2 splits it exactly.
        // With the 1410 table height, 7 rows give 201, made 200.
        const int rh = 2 * ((tableHeight() / (nA + 2)) / 2);
        const int x0 = 150, y0 = 350;
        const int x1 = x0 + cw * (nB + 2), y1 = y0 + rh * (nA + 2);
        // The silver header row and caption column are filled before any text or lines, so they
        // stay underneath.
        rpt::FillSilver(prev, x0, x1, y0, y0 + rh);
        rpt::FillSilver(prev, x0, x0 + cw, y0, y1);
        prev.FontSize(9);
        prev.TextOutRB(x1, y0 - 5, QStringLiteral("[上段:人数　下段：比率]"));
        // Corner.
        prev.LineWidth(0);
        // A diagonal splits the corner cell, with B at its top right for the columns and A at its
        // bottom left for the rows.
        prev.Line(x0, x0 + cw, y0, y0 + rh);
        prev.FontSize(12);
        prev.TextRectRT(x0, x0 + cw - 10, y0 + 5, y0 + rh, QStringLiteral("Ｂ"));
        prev.TextRectLB(x0 + 10, x0 + cw, y0, y0 + rh - 5, QStringLiteral("Ａ"));
        prev.FontSize(10);
        for (int b = 0; b <= nB; ++b) {
            const int x = x0 + cw * (b + 1);
            prev.TextRectFitCC(x + kPad, x + cw - kPad, y0, y0 + rh,
                               b < nB ? QStringLiteral("%1点").arg(b) : QStringLiteral("計"));
        }
        for (int a = 0; a <= nA; ++a) {
            const int y = y0 + rh * (a + 1);
            prev.TextRectFitCC(x0 + kPad, x0 + cw - kPad, y, y + rh,
                               a < nA ? QStringLiteral("%1点").arg(a) : QStringLiteral("計"));
        }
        // colSum has an extra slot for the column of row totals, so the last row, drawn from
        // colSum, ends with the grand total.
        QVector<qint64> colSum(nB + 1, 0);
        for (int a = 0; a <= nA; ++a) {
            qint64 row = 0;
            for (int b = 0; b <= nB; ++b) {
                qint64 k;
                if (a < nA && b < nB) {
                    k = res.FaryCnt[a][b];
                    row += k;
                    colSum[b] += k;
                } else if (a < nA) {
                    // At b == nB the row total is complete, because the inner loop visits the
                    // columns in order.
                    k = row;
                    colSum[nB] += k;
                } else {
                    k = colSum[b];
                }
                cell(x0 + cw * (b + 1), cw, y0 + rh * (a + 1), rh, k);
            }
        }
        // Grid: thin inside, bold frame and caption edges.
        prev.LineWidth(0);
        for (int b = 1; b <= nB + 1; ++b)
            prev.Line(x0 + cw * b, x0 + cw * b, y0, y1);
        for (int a = 1; a <= nA + 1; ++a)
            prev.Line(x0, x1, y0 + rh * a, y0 + rh * a);
        prev.LineWidth(2);
        prev.RectLine(x0, x1, y0, y1);
        prev.LineWidth(0);
        return y1;
    }

    // The count fills the upper half and the ratio the lower, split by a dotted line. The style
    // goes back to solid so that the grid drawn later is not dotted.
    void cell(int x, int w, int y, int h, qint64 k)
    {
        prev.FontSize(9);
        prev.TextRectFitRC(x + kPad, x + w - 10, y, y + h / 2, QString::number(k));
        prev.TextRectFitRC(x + kPad, x + w - 10, y + h / 2, y + h, cellRatio(k));
        prev.LineStyle(lsDot);
        prev.Line(x, x + w, y + h / 2, y + h / 2);
        prev.LineStyle(lsSolid);
    }

    // PrintA / PrintB: score, count, ratio.
    int tableOne()
    {
        const bool byA = res.layout == TBunpuLayout::A;
        const int n = byA ? res.nA : res.nB;
        // The n score rows plus the header and total rows share the height. Unlike in tableAB, the
        // height is not made even, because these cells are not halved.
        const int rh = tableHeight() / (n + 2);
        const int y0 = 350, y1 = y0 + rh * (n + 2);
        rpt::FillSilver(prev, 150, 2850, y0, y0 + rh);
        prev.FontSize(12);
        prev.TextRectCC(150, 1050, y0, y0 + rh, byA ? QStringLiteral("Ａ項目") : QStringLiteral("Ｂ項目"));
        prev.TextRectCC(1050, 1950, y0, y0 + rh, QStringLiteral("人数"));
        prev.TextRectCC(1950, 2850, y0, y0 + rh, QStringLiteral("比率"));
        qint64 total = 0;
        for (int s = 0; s <= n; ++s) {
            const int y = y0 + rh * (s + 1);
            qint64 k;
            QString ratio;
            if (s < n) {
                k = byA ? res.FaryCnt[s][0] : res.FaryCnt[0][s];
                total += k;
                ratio = cellRatio(k);
            } else {
                k = total;
                // The total bypasses cellRatio's zero shortcut, so a zero total with days counted
                // is formatted by FormatRatio rather than shown as 0%.
                ratio = res.FintSum == 0 ? QStringLiteral("-%")
                                         : rpt::FormatRatio(k, res.FintSum, QStringLiteral("#0.00")) + QStringLiteral("%");
            }
            prev.FontSize(10);
            prev.TextRectFitCC(150 + kPad, 1050 - kPad, y, y + rh,
                               s < n ? QStringLiteral("%1点").arg(s) : QStringLiteral("計"));
            prev.FontSize(12);
            prev.TextRectFitRC(1050 + kPad, 1940, y, y + rh, QString::number(k));
            prev.TextRectFitRC(1950 + kPad, 2840, y, y + rh, ratio);
        }
        prev.LineWidth(0);
        // Fixed dividers at 1050 and 1950 give three 900-wide columns for score, count and ratio.
        for (int x : {1050, 1950})
            prev.Line(x, x, y0, y1);
        for (int s = 1; s <= n + 1; ++s)
            prev.Line(150, 2850, y0 + rh * s, y0 + rh * s);
        prev.LineWidth(2);
        prev.RectLine(150, 2850, y0, y1);
        prev.LineWidth(0);
        return y1;
    }

    // The table's height: at most 1500, leaving the notes room above the footer.
    int tableHeight() const { return qMin(1500, kFooterTop - kNoteGap - kNoteHeight * int(noteLines().size()) - 350); }

    // Always three lines, one per rule, so tableHeight works out to 1910 - 30 - 120 - 350 = 1410.
    QStringList noteLines() const
    {
        QStringList n;
        n << (cond.mihyo ? QStringLiteral("未評価は集計に含みません。") : QStringLiteral("未評価も集計に含みます。"));
        n << (cond.days.jogai ? QStringLiteral("集計除外患者も集計に含みます。")
                              : QStringLiteral("集計除外患者は集計に含みません。"));
        if (cond.days.tai)
            n << QStringLiteral("退出日（退院日・退棟日）も集計に含みます。");
        else if (cond.days.ntai)
            n << QStringLiteral("退出日（退院日・退棟日）は集計に含みません。ただし、入院した日に退院した患者は含みます。");
        else
            n << QStringLiteral("退出日（退院日・退棟日）は集計に含みません。");
        return n;
    }

    void notes(int y)
    {
        prev.FontSize(9);
        for (const QString &t : noteLines()) {
            prev.TextOutLT(150, y, t);
            y += kNoteHeight;
        }
    }

    // Held by reference: the preview, result and condition must outlive the printer, which
    // DrawBunpu creates as a temporary for one draw().
    TplPrev &prev;
    const TBunpuResult &res;
    const TBunpuCond &cond;
    QString printTime;
};

}  // namespace

void DrawBunpu(TplPrev &prev, const TBunpuResult &r, const TBunpuCond &c, const QString &printTime)
{
    TBunpuPrinter(prev, r, c, printTime).draw();
}
