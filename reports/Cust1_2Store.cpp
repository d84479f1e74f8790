/*
 * Builds the score-range detail list of patient-days and turns it into CSV lines and printed
 * pages. LoadScoreDetails takes the stretches and evaluations from LoadScoreDays and keeps the
 * evaluated days whose SQL sums pass the chosen range. In the zero listing it also keeps the days
 * without an evaluation. It scores each kept row with CustScore against one set of thresholds,
 * then sorts the rows. ScoreDetailCsvLines and DrawScoreDetails only read the filled
 * TScoreDetailResult. The printer holds references to the preview, result and condition, so these
 * must stay alive while draw runs.
 */
#include "Cust1_2Store.h"

#include "CommonU.h"
#include "CustStore.h"
#include "DayListKitU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <algorithm>

namespace {

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Picks the test by c.sel, with inclusive bounds. 0 checks A in [A, AT], 1 checks B in [B, BT], 2
// needs the C score to equal C exactly, and any other value needs both the A and the B range. For
// example, sel 0 with A=3 and AT=5 accepts a = 3, 4 or 5.
bool inRange(const TScoreDetailCond &c, int a, int b, int cs)
{
    switch (c.sel) {
    case 0:
        return a >= c.A && a <= c.AT;
    case 1:
        return b >= c.B && b <= c.BT;
    case 2:
        return cs == c.C;
    default:
        return a >= c.A && a <= c.AT && b >= c.B && b <= c.BT;
    }
}

}  // namespace

void LoadScoreDetails(db::Query &q, const TScoreDetailCond &c, TScoreDetailResult &out)
{
    // Resets the result so that a reused object keeps no rows, counts or thresholds from an
    // earlier load.
    out = TScoreDetailResult();
    const int kind = c.days.BKSYU;
    const QDateTime first = c.days.from.startOfDay();
    // The revision index and thresholds are read once, from the first day of the period, and apply
    // to every row, so every day in the period is scored by the first day's rules.
    out.R = GetRevisionIndex(first);
    out.kijun = GetKijun(kind, first);
    // The item counts that size the CSV and print item columns are taken at FdtmYSTR, not at the
    // report's first day.
    out.ab = rpt::LoadItemCounts(q, kind, c.FdtmYSTR, false);
    // Decided once for the whole load. When the not-listed flag is off and every bound is zero,
    // days without an evaluation are listed as well.
    const bool zero = c.zeroListing();

    TScoreDays days;
    // The A, B and C SQL depend on out.R and the kind, so out.R must be set before this call.
    LoadScoreDays(q, c.days, TScoreSql{AScoreSql(out.R, kind, false), BScoreSql(out.R, kind), CScoreSql()}, false,
                  days);
    for (const TScoreDay &d : days.days) {
        // evaluation(d) is null when the day has no usable evaluation. stretch(d) supplies ward,
        // room and patient in both cases.
        const TDayEvaluation *e = days.evaluation(d);
        TScoreDetailRow row;
        row.s = days.stretch(d);
        if (!e) {
            if (!zero)
                continue;
            // An unevaluated row takes midnight of its day as NDTM, so it sorts among the ward's
            // rows by date. INPKBN 9 tells the CSV and the printer to show the not-evaluated text
            // and to skip the item values.
            row.NDTM = QDate::fromString(d.DTE, QStringLiteral("yyyy-MM-dd")).startOfDay();
            row.INPKBN = 9;
            out.rows.append(row);
            continue;
        }
        // The range on the SQL scores; the row shows the rules' own.
        if (!inRange(c, e->ASUM, e->BSUM, e->CSUM))
            continue;
        row.NDTM = e->NDTM;
        row.INPKBN = 0;
        // TAI is 1 only when this day is the stretch's leaving date.
        row.TAI = row.s.days.TAIDTE == d.DTE ? 1 : 0;
        row.A = e->A;
        row.B = e->B;
        row.C = e->C;
        // The sums and KIJO shown for the row come from CustScore on the item arrays, using the
        // thresholds of the period's first day.
        const TCustScore sc = CustScore(out.R, kind, out.kijun, row.A, row.B, row.C);
        row.Asum = sc.A;
        row.Bsum = sc.B;
        row.Csum = sc.C;
        row.KIJO = sc.meets ? 1 : 0;
        // Gives the movement text for the day: admission or transfer-in, or discharge or
        // transfer-out. When a stretch starts and ends on this day, the leaving text wins. The
        // text is empty on other days.
        row.BIKO = MovementNote(row.s, d.DTE);
        out.rows.append(row);
    }
    // Orders by ward code, room number, evaluation time, then reading. For example, two rows in
    // one room at 09:00 and 08:00 put the 08:00 row first. stable_sort keeps the LoadScoreDays
    // order for rows that are equal on all four keys.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const TScoreDetailRow &x, const TScoreDetailRow &y) {
        if (x.s.BYOCD != y.s.BYOCD)
            return x.s.BYOCD < y.s.BYOCD;
        if (x.s.ROOMNO != y.s.ROOMNO)
            return x.s.ROOMNO < y.s.ROOMNO;
        if (x.NDTM != y.NDTM)
            return x.NDTM < y.NDTM;
        return x.s.KANA < y.s.KANA;
    });
}

// ------------------------------------------------------------ CSV

QStringList ScoreDetailCsvLines(const TScoreDetailResult &r, const TScoreDetailCond &c)
{
    const QString slash = QStringLiteral("yyyy/MM/dd");
    QStringList lines;
    lines << QStringLiteral("評価別得点別明細");
    lines << rpt::TCsvLine()
                 .text(QStringLiteral("【抽出日付】：") + c.days.from.toString(slash) + QStringLiteral(" ～ ") +
                       c.days.to.toString(slash))
                 .str();
    lines << rpt::TCsvLine().text(QStringLiteral("【評価種別】：")).text(rpt::KindNameFull(c.days.BKSYU)).str();
    lines << rpt::TCsvLine().text(QStringLiteral("【病棟】：")).escaped(c.wardText).str();
    lines << rpt::TCsvLine().text(QStringLiteral("【診療科】：")).escaped(c.deptText).str();
    // Each option line is written only when its flag is set, so the number of condition lines
    // before the blank line varies.
    if (c.mihyo)
        lines << QStringLiteral("【未評価は集計に含まない場合はチェック】");
    if (c.days.jogai)
        lines << QStringLiteral("【集計除外患者も集計に含む場合はチェック】");
    if (c.days.tai)
        lines << QStringLiteral("【退出日（退院日・退棟日）も集計に含む場合はチェック】");
    // The blank line separates the condition block from the column heading.
    lines << QString();

    rpt::TCsvLine h;
    for (const char16_t *t : {u"病棟コード", u"病棟名", u"病室コード", u"病室名", u"日付", u"診療科コード", u"診療科名",
                              u"患者番号", u"患者氏名", u"基準以上", u"備考", u"評価時刻", u"除外", u"退出"})
        h.text(QString::fromUtf16(t));
    // The item captions follow the fixed captions, and r.ab sets how many there are. Data rows
    // must append their values through the same r.ab so that the columns line up.
    rpt::AppendItemCaptions(h, r.ab);
    lines << h.str();

    for (const TScoreDetailRow &row : r.rows) {
        rpt::TCsvLine o;
        o.num(row.s.BYOCD).escaped(row.s.BYONM).num(row.s.ROOMNO).escaped(row.s.ROOMNM);
        o.bare(row.NDTM.date().toString(slash));
        o.num(row.s.KACD).escaped(row.s.KANM).num(row.s.ID).escaped(row.s.NAME);
        o.text(row.KIJO ? QStringLiteral("○") : QString());
        o.text(row.BIKO);
        // An evaluated row shows its time of day. An unevaluated row shows the not-evaluated text
        // in this column instead.
        o.text(row.INPKBN == 0 ? row.NDTM.toString(QStringLiteral("HH:mm")) : QStringLiteral("未評価"));
        o.text(row.s.JOGAI == 1 ? QStringLiteral("除外") : QString());
        o.text(row.TAI == 1 ? QStringLiteral("退出日") : QString());
        // Unevaluated rows stop after the fixed columns and get no item cells, so they are shorter
        // than evaluated rows.
        if (row.INPKBN == 0)
            rpt::AppendItemValues(o, r.ab, row.A, row.B, row.C, row.Asum, row.Bsum, row.Csum);
        lines << o.str();
    }
    return lines;
}

// ------------------------------------------------------------ print

namespace {

// Draws the list onto a TplPrev. The item columns are computed once from the result's item counts
// in the constructor. Because the class holds references, it is used only as the temporary in
// DrawScoreDetails.
class TScoreDetailPrinter {
public:
    TScoreDetailPrinter(TplPrev &p, const TScoreDetailResult &r, const TScoreDetailCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t), cols(DayItemColumns(r.ab, false))
    {
    }

    void draw()
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.LineWidth(0);
        prev.FontSize(12);
        prev.TextRectCC(110, 2860, 120, 190, rpt::SpacedTitle(QStringLiteral("評価別得点別明細")));
        prev.FontSize(11);
        // Only the text up to the date range goes through ToFullWidth; the ward and department
        // texts are appended as given. The line shows only the lower bounds cond.A, cond.B and
        // cond.C, whatever sel is.
        const QString cond1 =
            ToFullWidth(QStringLiteral("【Ａ項目】：") + QString::number(cond.A) + QStringLiteral("点　【Ｂ項目】：") +
                        QString::number(cond.B) + QStringLiteral("点　【Ｃ項目】：") + QString::number(cond.C) +
                        QStringLiteral("　【抽出日付】：") + rpt::JapaneseDate(cond.days.from) + QStringLiteral("～") +
                        rpt::JapaneseDate(cond.days.to)) +
            QStringLiteral("　【病　棟】：") + cond.wardText + QStringLiteral("　【診療科】：") + cond.deptText +
            QStringLiteral(" ");
        prev.TextRectFitLB(110, 2860, 205, 205, cond1);
        QString opts;
        if (cond.days.jogai)
            opts += QStringLiteral("（集計除外患者も集計に含む）");
        if (cond.mihyo)
            opts += QStringLiteral("（未評価は集計に含まない）");
        if (cond.days.tai)
            opts += QStringLiteral("（退出日も集計に含む）");
        prev.FontSize(10);
        prev.TextOutLB(110, 250, opts);
        int y = 300;
        // The first page gets the caption band only when there are rows.
        if (!res.rows.isEmpty()) {
            DrawScoreDetailHeader(y);
            y += 50;
        }
        bool pageTop = true;
        for (int i = 0; i < res.rows.size(); ++i) {
            // Before a row that would start below 1949, a thick rule closes the table and a new
            // page starts at 200 with a fresh header. From 350 in steps of 50, page one holds 32
            // rows (350 to 1900), and the row at 1950 moves to page two.
            if (y > 1949) {
                prev.LineWidth(2);
                prev.Line(100, 2860, y, y);
                prev.LineWidth(0);
                prev.NewPage();
                y = 200;
                DrawScoreDetailHeader(y);
                y += 50;
                pageTop = true;
            }
            // Each row receives its neighbours so it can suppress a repeated ward or room name and
            // choose the style of its bottom rule.
            const TScoreDetailRow *above = i > 0 ? &res.rows[i - 1] : nullptr;
            const TScoreDetailRow *below = i + 1 < res.rows.size() ? &res.rows[i + 1] : nullptr;
            // pageTop is true only for the first row after a header, so that row names its ward
            // and room again.
            row(res.rows[i], above, below, y, pageTop);
            pageTop = false;
            y += 50;
        }
        // If the last row ends past 1949, the count goes on a new page that gets a footer but no
        // header.
        if (y > 1949) {
            prev.NewPage();
            footer();
            y = 200;
        }
        prev.FontSize(11);
        prev.FontStyle(fsBold);
        // The row count is right-aligned under the table with thousands separators. For example,
        // 1234 rows print as "1,234件".
        prev.TextOutRT(2860, y + 5, rpt::FormatInt(res.rows.size(), QStringLiteral("#,0")) + QStringLiteral("件"));
        prev.FontStyle(fsNone);
    }

private:
    // Called from the header drawing, so each page that gets a header gets exactly one footer.
    void footer() { PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2860, 1960, true, 9}); }

    // The caption band at y, the kind heading above it and the page footer.
    void DrawScoreDetailHeader(int y)
    {
        // The revision passed to the form title is at least 1. The result's R itself is left
        // unchanged.
        daylist::DrawHeadBand(prev, rpt::EvalFormTitle(cond.days.BKSYU, qMax(1, res.R)), kColumnLines, y);
        // The x ranges must agree with kColumnLines and with the cell ranges that row() uses.
        static constexpr daylist::TCaption caps[] = {
            {100, 270, u"病棟"},         {270, 420, u"病室"},      {420, 510, u"日付"},
            {510, 570, u"科"},           {570, 750, u"患者番号"},  {750, 990, u"氏名"},
            {990, 1080, u"基準以上", 6}, {1080, 1145, u"備考", 6}, {1145, 1250, u"評価時刻", 6},
            {1260, 1320, u"除外", 7}};
        daylist::DrawCaptions(prev, caps, y);
        DrawItemCaptions(prev, cols, y, y + 50);
        footer();
    }

    void row(const TScoreDetailRow &r, const TScoreDetailRow *above, const TScoreDetailRow *below, int y, bool pageTop)
    {
        const int bot = y + 50;
        daylist::DrawRowFrame(prev, kColumnLines, cols, y, bot);
        // The ward and room block spans up to x=420. It uses the previous row's stretch and
        // pageTop to decide whether to repeat the names.
        daylist::DrawWardRoom(prev, r.s, above ? &above->s : nullptr, pageTop, 420, y, bot);
        prev.FontSize(10);
        prev.TextRectFitCC(420 + kPad, 510 - kPad, y, bot, r.NDTM.toString(QStringLiteral("MM/dd")));
        daylist::DrawPatient(prev, r.s, 750, 990, y, bot);
        prev.FontSize(10);
        if (r.KIJO)
            prev.TextRectFitCC(990 + kPad, 1080 - kPad, y, bot, QStringLiteral("○"));
        prev.FontSize(8);
        prev.TextRectFitCC(1080 + kPad, 1145 - kPad, y, bot, r.BIKO);
        prev.TextRectFitCC(1145 + kPad, 1250 - kPad, y, bot,
                           r.INPKBN == 0 ? r.NDTM.toString(QStringLiteral("HH:mm")) : QStringLiteral("未評価"));
        prev.FontSize(10);
        // The one mark column shows the leaving mark before the exclusion mark. The CSV writes
        // these two in separate columns.
        if (r.TAI == 1)
            prev.TextRectFitCC(1260 + kPad, 1320 - kPad, y, bot, QStringLiteral("退"));
        else if (r.s.JOGAI == 1)
            prev.TextRectFitCC(1260 + kPad, 1320 - kPad, y, bot, QStringLiteral("除"));
        if (r.INPKBN == 0)
            DrawItemValues(prev, cols, res.ab, r.A, r.B, r.C, r.Asum, r.Bsum, r.Csum, y, bot);
        // A full bottom rule is drawn after the last row or at a change of ward. When the next row
        // is in the same room, the rule across the room column (270 to 420) is treated
        // differently.
        DrawRowBottom(prev, !below || below->s.BYOCD != r.s.BYOCD, below && below->s.ROOMNO == r.s.ROOMNO, 270, 420,
                      bot);
    }

    // These are the positions of the vertical rules that the caption band and every row frame
    // share.
    static constexpr int kColumnLines[] = {270, 420, 510, 570, 750, 990, 1080, 1145, 1250, 1260, 1320};
    static constexpr int kPad = print::kCellPad;

    TplPrev &prev;
    const TScoreDetailResult &res;
    const TScoreDetailCond &cond;
    QString printTime;
    QList<TDayItemCol> cols;
};

}  // namespace

// The printer is a temporary, so its references to r and c only need to last for this call.
void DrawScoreDetails(TplPrev &prev, const TScoreDetailResult &r, const TScoreDetailCond &c, const QString &printTime)
{
    TScoreDetailPrinter(prev, r, c, printTime).draw();
}
