/*
 * Loads the rows of the connection-local check-list table, joined to their stretch, ward, room,
 * department and patient, and draws them as a page-sized table. LoadCheckListRows turns each
 * joined row into a TPrn whose 31 day codes come from columns D1..D31. DrawCheckList lays out
 * fixed text columns up to x 960, then one column per day of the month, sized by CheckListColumns,
 * and turns each day code into a mark through CheckListMark. T_HYOCHK must already hold the month
 * being printed, and head.month should be that month, because the day count comes from head.month
 * rather than from the rows.
 */
#include "OutChkLstStore.h"

#include "Codec.h"
#include "DayCodeU.h"
#include "MonthGridStore.h"
#include "print/plPrev.h"

// Every join is a LEFT JOIN, so each T_HYOCHK row is printed even when no current stretch (NKBN =
// 1) or no active, undeleted patient matches it; those cells then come out empty.
QVector<TPrn> LoadCheckListRows(db::Connection &conn, TCheckListOrder order)
{
    db::Query q(conn);
    q.add(QStringLiteral("SELECT H.*, D.\"ID\", D.\"BKSYU\", B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\", Z.\"NAME\", Z.\"KANA\""));
    q.add(QStringLiteral(" FROM \"T_HYOCHK\" H"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" D ON D.\"NTKNO\" = H.\"NTKNO\" AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    // Kana order breaks ties by patient ID and then admission time, so several stretches of one
    // patient stay together in time order. The other order sorts by ward, room and admission time.
    if (order == TCheckListOrder::Kana)
        q.add(QStringLiteral(" ORDER BY Z.\"KANA\", D.\"ID\", D.\"NYUDTM\""));
    else
        q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"NYUDTM\""));
    db::Dataset &d = q.open();
    QVector<TPrn> out;
    out.reserve(d.recordCount());
    for (d.first(); !d.eof(); d.next()) {
        TPrn p;
        p.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        p.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        // Column D(i+1) goes to STS[i]. Days past the month's end hold 0 in the table and are
        // never drawn, because the drawing loop stops at the month's day count.
        for (int i = 0; i < 31; ++i)
            p.STS[i] = d.asInt(QStringLiteral("D%1").arg(i + 1));
        p.BYONM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("BYONM")), 50);
        p.ROOMNM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("ROOMNM")), 50);
        // The department name is cut to 2 CP932 bytes to fit the narrow 420..480 column. The other
        // texts get 50 bytes.
        p.KANM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("KARNM")), 2);
        p.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        p.ID = d.asInt(QStringLiteral("ID"));
        p.KNAME = codec::cutToCp932Bytes(d.asStr(QStringLiteral("NAME")), 50);
        p.KANA = codec::cutToCp932Bytes(d.asStr(QStringLiteral("KANA")), 50);
        out.push_back(p);
    }
    return out;
}

// Integer division drops the remainder, so the day columns never pass x 2860. With 31 days, w =
// 1900 / 31 = 61 and W = 960 + 31·61 = 2851. With 28 days, w = 67 and W = 2836. A day count of
// zero or less returns zeros instead of dividing by zero.
TCheckListColumns CheckListColumns(int days)
{
    TCheckListColumns c;
    if (days <= 0)
        return c;
    c.w = 1900 / days;
    c.W = 960 + days * c.w;
    return c;
}

TCheckListMark CheckListMark(int code)
{
    // The cases match the printed legend: outside the stay is ×, another stretch's day is ＼, valid
    // is ○, outing is 外. Another kind only, nothing entered, or an EF-only evaluation are all 未.
    switch (code) {
    case dcOutsideStay:
        return {QString(), 2};
    case dcValid:
        return {QStringLiteral("○"), 0};
    case dcOtherOnly:
    case dcNone:
    case ccValidEF:
        return {QStringLiteral("未"), 0};
    case dcOuting:
        return {QStringLiteral("外"), 0};
    case dcOtherStretch:
        return {QString(), 1};
    default:  // the transfer-out day: evaluated in the next ward
        return {QString(), 0};
    }
}

namespace {

// Vertical rules of each data row: the table's left edge at 120 and the right edge of each of the
// six text columns. The last one, 960, is also where day 1 begins.
const int kColumnLines[] = {120, 280, 420, 480, 570, 740, 960};
constexpr int kPad = print::kCellPad;

// Text left-aligned in a box, its font shrunk from `size` down to `least`
// while wider than `maxWidth`.
// `text` left in x1..x2 (x2 its cell's rule) at the largest size from `size`
// down to `least` that fits, narrowed to the cell below that.
void shrinkText(TplPrev &P, int x1, int x2, int y1, int y2, const QString &text, double size, double least)
{
    // The loop lowers the size one point at a time. From 10 with a floor of 8 it tries 10, 9 and
    // 8, then stops at 8 even if the text is still too wide, and leaves the final fitting to
    // TextRectFitLC.
    const int right = x2 - kPad;
    P.FontSize(size);
    while (P.FontSize() > least && P.TextWidth(text) > right - x1)
        P.FontSize(P.FontSize() - 1);
    P.TextRectFitLC(x1, right, y1, y2, text);
}

// BKSYU 0..3 map to short kind captions. Any other value leaves the kind cell blank.
QString kindLabel(int BKSYU)
{
    switch (BKSYU) {
    case 0:
        return QStringLiteral("一般");
    case 1:
        return QStringLiteral("HCU");
    case 2:
        return QStringLiteral("ICU");
    case 3:
        return QStringLiteral("ケア");
    default:
        return QString();
    }
}

}  // namespace

void DrawCheckList(TplPrev &P, const QVector<TPrn> &rows, const TCheckListHead &head)
{
    // The day count comes from the head's month, so a 30-day month draws 30 columns even though
    // every row carries 31 codes.
    const int n = MonthLast(head.month).day();
    const TCheckListColumns cols = CheckListColumns(n);
    const int w = cols.w;
    const int W = cols.W;
    P.FontName(QStringLiteral("ＭＳ Ｐ明朝"));

    // Draws the 40-unit column-head band at y H, plus the legend and foot at the fixed bottom of
    // the page. It returns the y where the first data row starts. The page number is read when the
    // frame is drawn, which is just after NewPage.
    auto pageFrame = [&](int H) {
        // Table head.
        P.FontSize(10);
        P.BrushColor(QColor(192, 192, 192));
        P.BrushStyle(bsSolid);
        P.FillRect(120, W, H, H + 40);
        P.LineWidth(1);
        P.RectLine(120, W, H, H + 40);
        // Only the inner rules are drawn here; the outer rectangle already supplies the 120 and W
        // edges.
        for (int x : {280, 420, 480, 570, 740, 960})
            P.Line(x, x, H, H + 40);
        P.TextRectFitCC(120 + kPad, 280 - kPad, H, H + 40, QStringLiteral("病棟"));
        P.TextRectFitCC(280 + kPad, 420 - kPad, H, H + 40, QStringLiteral("病室"));
        P.TextRectFitCC(420 + kPad, 480 - kPad, H, H + 40, QStringLiteral("科"));
        P.TextRectFitCC(480 + kPad, 570 - kPad, H, H + 40, QStringLiteral("評価"));
        P.TextRectFitCC(570 + kPad, 740 - kPad, H, H + 40, QStringLiteral("患者番号"));
        P.TextRectFitCC(740 + kPad, 960 - kPad, H, H + 40, QStringLiteral("患者氏名"));
        for (int d = 1; d <= n; ++d) {
            // Day d spans [960 + (d−1)·w, 960 + d·w]. With w = 61, day 1 is 960..1021 and day 31
            // is 2790..2851.
            const int x1 = 960 + (d - 1) * w;
            const int x2 = 960 + d * w;
            P.TextRectFitCC(x1 + kPad, x2 - kPad, H, H + 40, QString::number(d));
            P.Line(x2, x2, H, H + 40);
        }
        // Legend and foot.
        P.FontSize(9);
        P.TextOutLT(120, 1950,
                    QStringLiteral("[×]:入院期間外 [＼]:別病室入院日 [○]：入力済み [未]：未入力/別種別/EF取込みのみ の入力 "
                                   "[外]:外泊 [　]:転出日のため転出先で評価"));
        P.FontSize(8);
        P.TextOutRT(W - 100, 1960, head.printTime);
        P.TextOutRT(W, 1960, QString::number(P.PageNumber()) + QStringLiteral("頁"));
        P.FontSize(10);
        return H + 40;
    };

    // First page head.
    P.FontSize(16);
    P.TextRectCC(0, 2960, 100, 160,
                 head.month.toString(QStringLiteral("yyyy年M月")) + QStringLiteral("評価入力月別確認表"));
    P.FontSize(10);
    P.TextRectFitLC(120, W, 160, 200,
                 QStringLiteral("【種別】") + head.kinds.join(QLatin1Char(',')) + QStringLiteral(" 【病棟】") + head.ward
                     + QStringLiteral(" 【診療科】") + head.dept + QStringLiteral(" 【出力順】") + head.order);
    // On the first page the head starts at 200, under the title and the condition line. Later
    // pages start at 100, so they hold more rows.
    int Y = pageFrame(200);

    for (int r = 0; r < rows.size(); ++r) {
        // Rows are 50 high, and a row starting below 1900 opens a new page. The first page starts
        // rows at 240 and fits 34 (240..1890). Later pages start at 140 and fit 36. The r > 0
        // guard keeps the first row on the first page.
        if (r > 0 && Y >= 1900) {
            P.NewPage();
            Y = pageFrame(100);
        }
        const TPrn &p = rows[r];
        P.FontSize(10);
        P.LineWidth(1);
        for (int x : kColumnLines)
            P.Line(x, x, Y, Y + 50);
        // Only the bottom rule is drawn per row. The top comes from the head band or from the row
        // above.
        P.Line(120, W, Y + 50, Y + 50);
        for (int d = 1; d <= n; ++d) {
            const int x1 = 960 + (d - 1) * w;
            const int x2 = 960 + d * w;
            P.Line(x2, x2, Y, Y + 50);
            const TCheckListMark m = CheckListMark(p.STS[d - 1]);
            // One diagonal runs from top-left to bottom-right (＼). The second adds bottom-left to
            // top-right, and together they make ×.
            if (m.diagonals >= 1)
                P.Line(x1, x2, Y, Y + 50);
            if (m.diagonals >= 2)
                P.Line(x1, x2, Y + 50, Y);
            if (!m.text.isEmpty())
                P.TextRectFitCC(x1 + kPad, x2 - kPad, Y, Y + 50, m.text);
        }
        shrinkText(P, 125, 280, Y, Y + 50, p.BYONM, 10, 8);
        shrinkText(P, 285, 420, Y, Y + 50, p.ROOMNM, 10, 8);
        P.FontSize(10);
        P.TextRectFitCC(420 + kPad, 480 - kPad, Y, Y + 50, p.KANM);
        P.TextRectFitCC(480 + kPad, 570 - kPad, Y, Y + 50, kindLabel(p.BKSYU));
        // The patient number is right-aligned and ends 5 units before the 740 rule.
        P.TextRectFitRC(570 + kPad, 735, Y, Y + 50, QString::number(p.ID));
        // The name fills the lower 30 units of the cell, and the kana sits above it at 7 points in
        // the top 20.
        shrinkText(P, 745, 960, Y + 20, Y + 50, p.KNAME, 9, 8);
        P.FontSize(7);
        P.TextRectFitLC(745, 960 - kPad, Y, Y + 20, p.KANA);
        Y += 50;
    }
}
