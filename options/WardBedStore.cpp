/*
 * Builds the ward bed list for one room category at a moment. AggregateWardBeds reads the listed
 * rooms in ward and room order and sums beds and occupants into one row per ward plus a trailing
 * total row, then adds each ward's census and discharges for the date from CountWardOccupancy.
 * Both queries share addRoomWhere, so they cover the same rooms and the same category.
 * WardBedCsvLines and DrawWardBedList take those rows in order; the drawing repeats
 * PrintWardBedHeader on every new page and draws each row with PrintWardBedRow on the same column
 * grid.
 */
#include "WardBedStore.h"

#include "BedStore.h"
#include "CommonU.h"
#include "ReportKitU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

namespace beds {

namespace {
constexpr int kPad = print::kCellPad;
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");
// The CSV and page headings use these in index order, so the order must match the block indices of
// TEIIN, TEIKO, NINZU and NINKO.
const QString kBlockNames[kBlocks] = {QStringLiteral("指定無"), QStringLiteral("男部屋"), QStringLiteral("女部屋"),
                                      QStringLiteral("計")};
// The six sub-columns of each block, in the order every row writes its values: beds, private beds,
// occupants, private occupants, vacant, vacant private.
const QString kSubTitles[6] = {QStringLiteral("定員"),   QStringLiteral("内個室"), QStringLiteral("入室数"),
                               QStringLiteral("内個室"), QStringLiteral("空人数"), QStringLiteral("内個室")};

// The rooms' conditions every query of the list shares.
void addRoomWhere(db::Query &q)
{
    q.add(ShownRoomsWhere());
    q.add(QStringLiteral("   AND R.\"BKSYU\"  = :BKSYU"));
}

// Census at the end of the date and the date's discharges, per ward, in one
// query.
struct DayCounts {
    int KANSUM = 0;
    int TAISUM = 0;
};
QHash<int, DayCounts> CountWardOccupancy(db::Connection &c, const TWardBedCond &cond)
{
    const QDate day = cond.moment.date();
    db::Query q(c);
    // NINSUM is stored as KANSUM. TAISUM adds each room's count from the TSU subquery, and a ward
    // whose rooms have no discharge gets a null sum, which toInt reads as 0.
    q.add(QStringLiteral("SELECT S.\"BYOCD\", SUM(N.\"NIN\") AS \"NINSUM\", SUM(TSU.\"TAI\") AS \"TAISUM\""));
    q.add(RoomScopeFrom());
    q.add(OccupantCountJoin());
    q.add(QStringLiteral(" LEFT JOIN (SELECT \"BYOCD\", \"ROOMNO\", COUNT(*) AS \"TAI\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral("   WHERE \"NKBN\" = 1 AND \"TAIKBN\" = 1"));
    q.add(QStringLiteral("     AND \"TAIDTM\" BETWEEN TO_TIMESTAMP(:DTMF,'YYYY-MM-DD HH24:MI:SS')"
                         " AND TO_TIMESTAMP(:DTMT,'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral("  GROUP BY \"BYOCD\", \"ROOMNO\") TSU ON S.\"BYOCD\" = TSU.\"BYOCD\" AND S.\"ROOMNO\" = TSU.\"ROOMNO\""));
    addRoomWhere(q);
    q.add(QStringLiteral(" GROUP BY S.\"BYOCD\""));
    // DTE and DTM are named by none of the lines written in this function.
    q.setStr(QStringLiteral("DTE"), DateText(day), 10);
    q.setStr(QStringLiteral("DTM"), DateText(day) + QStringLiteral(" 23:59:59"), 20);
    // DTMF and DTMT span 00:00:00 to 23:59:59 of the date, and BETWEEN includes both ends.
    q.setStr(QStringLiteral("DTMF"), DateText(day) + QStringLiteral(" 00:00:00"), 20);
    q.setStr(QStringLiteral("DTMT"), DateText(day) + QStringLiteral(" 23:59:59"), 20);
    q.setInt(QStringLiteral("BKSYU"), cond.BKSYU);
    const db::Dataset &d = q.open();
    QHash<int, DayCounts> out;
    for (int r = 0; r < d.recordCount(); ++r)
        out.insert(d.value(r, QStringLiteral("BYOCD")).toInt(),
                   {d.value(r, QStringLiteral("NINSUM")).toInt(), d.value(r, QStringLiteral("TAISUM")).toInt()});
    return out;
}
}  // namespace

// For example, SEXTYP 2 gives block 2, while -1 or 3 gives block 0.
int SexBlock(int SEXTYP) { return SEXTYP >= 0 && SEXTYP <= 2 ? SEXTYP : 0; }

QString TWardBedRow::useRate() const { return RateText(KANSUM, TEISUM); }
QString TWardBedRow::workRate() const { return RateText(KANSUM + TAISUM, TEISUM); }

QList<TWardBedRow> AggregateWardBeds(db::Connection &c, const TWardBedCond &cond)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT B.\"BYONM\", S.\"NINZU\", N.\"NIN\", S.\"PVFLG\", S.\"BYOCD\", S.\"ROOMNO\","
                         " R.\"BKSYU\", S.\"SEXTYP\""));
    q.add(RoomScopeFrom());
    q.add(OccupantCountJoin());
    addRoomWhere(q);
    q.add(QStringLiteral(" ORDER BY S.\"BYOCD\", S.\"ROOMNO\""));
    BindMoment(q, cond.moment.date(), cond.moment);
    q.setInt(QStringLiteral("BKSYU"), cond.BKSYU);
    const db::Dataset &d = q.open();
    QList<TWardBedRow> rows;
    // With no rooms there is no total row either, so callers see an empty list.
    if (d.isEmpty())
        return rows;
    TWardBedRow sum;
    sum.BYONM = QStringLiteral("病棟合計");
    for (int r = 0; r < d.recordCount(); ++r) {
        const int byo = d.value(r, QStringLiteral("BYOCD")).toInt();
        // A new ward row starts when the code changes, which relies on the ORDER BY. Unsorted
        // records would give one ward several rows.
        if (rows.isEmpty() || rows.last().BYOCD != byo) {
            TWardBedRow w;
            w.BYOCD = byo;
            w.BYONM = d.value(r, QStringLiteral("BYONM")).toString();
            rows << w;
        }
        const int beds = d.value(r, QStringLiteral("NINZU")).toInt();
        const int nin = d.value(r, QStringLiteral("NIN")).toInt();
        const bool priv = d.value(r, QStringLiteral("PVFLG")).toInt() == 1;
        // Each record is added four times: its sex block and block 3, both in its ward row and in
        // the total row. For example, a private men's room with 4 beds and 3 occupants adds 4 to
        // TEIIN[1] and TEIIN[3], and 4 to TEIKO[1] and TEIKO[3], in both rows.
        for (TWardBedRow *t : {&rows.last(), &sum})
            for (int b : {SexBlock(d.value(r, QStringLiteral("SEXTYP")).toInt()), 3}) {
                t->TEIIN[b] += beds;
                t->NINZU[b] += nin;
                if (priv) {
                    t->TEIKO[b] += beds;
                    t->NINKO[b] += nin;
                }
            }
    }
    // The capacity at the date is the beds of the listed rooms (block 計).
    const QHash<int, DayCounts> day = CountWardOccupancy(c, cond);
    // For example, wards with 40 and 30 listed beds give TEISUM 40 and 30, and 70 in the total
    // row.
    for (TWardBedRow &w : rows) {
        w.TEISUM = w.TEIIN[3];
        // A ward missing from the day counts gets a default DayCounts, so 0 census and 0
        // discharges.
        w.KANSUM = day.value(w.BYOCD).KANSUM;
        w.TAISUM = day.value(w.BYOCD).TAISUM;
        sum.TEISUM += w.TEISUM;
        sum.KANSUM += w.KANSUM;
        sum.TAISUM += w.TAISUM;
    }
    // The total row keeps BYOCD 0 and goes last, after the rates' inputs have been summed over
    // every ward.
    rows << sum;
    return rows;
}

QString WardBedMomentText(const QDateTime &t)
{
    // The hour and minute go in through arg(), so 9:05 prints as 9時5分.
    return jpera::format(t.date(), QStringLiteral("gg e年m月d日")) +
           QStringLiteral(" %1時%2分時点").arg(t.time().hour()).arg(t.time().minute());
}

QStringList WardBedCsvLines(const QList<TWardBedRow> &rows, const TWardBedCond &cond)
{
    QStringList lines;
    // The first two lines hold the title with the moment and the category text, ahead of the
    // heading line.
    lines << rpt::TCsvLine().text(QStringLiteral("病棟別病床情報一覧　（") + WardBedMomentText(cond.moment) +
                                  QStringLiteral("）"))
                 .str();
    lines << rpt::TCsvLine().text(cond.kindText).str();
    rpt::TCsvLine h;
    h.text(QStringLiteral("病棟コード")).text(QStringLiteral("病棟名")).text(QStringLiteral("病床利用率[%]"))
        .text(QStringLiteral("病床稼働率[%]"));
    // These 4 × 6 = 24 headings follow the 4 fixed ones, giving 28 columns, the same count each
    // data line writes.
    for (const QString &b : kBlockNames)
        for (const QString &s : kSubTitles)
            h.text(b + QLatin1Char(' ') + s);
    lines << h.str();
    for (const TWardBedRow &w : rows) {
        rpt::TCsvLine l;
        // The name is escaped, while the rates go in bare.
        l.num(w.BYOCD).escaped(w.BYONM).bare(w.useRate()).bare(w.workRate());
        // Vacant counts are derived here as beds minus occupants, for all rooms and for private
        // rooms.
        for (int b = 0; b < kBlocks; ++b)
            l.num(w.TEIIN[b]).num(w.TEIKO[b]).num(w.NINZU[b]).num(w.NINKO[b]).num(w.TEIIN[b] - w.NINZU[b])
                .num(w.TEIKO[b] - w.NINKO[b]);
        lines << l.str();
    }
    return lines;
}

namespace {
void PrintWardBedHeader(TplPrev &prev, const TWardBedCond &cond, int pageNo, const QString &printTime)
{
    prev.FontName(kMincho);
    prev.FontStyle(fsNone);
    prev.FontSize(12);
    const QString kind = QStringLiteral("【種別】：") + cond.kindText;
    // The title is fitted between the left edge and 40 units short of the right-aligned kind text,
    // so the two never overlap.
    prev.TextRectFitLB(130, 2860 - prev.TextWidth(kind) - 40, 190, 190,
                       QStringLiteral("病棟別病床情報一覧　（") + MapString(WardBedMomentText(cond.moment), mapFullWidth) +
                           QStringLiteral("）"));
    prev.TextOutRB(2860, 190, kind);
    prev.BrushStyle(bsSolid);
    prev.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    // A grey heading band from y 200 to 300 across the whole table width, outlined with thick
    // lines.
    prev.FillRect(130, 2860, 200, 300);
    prev.BrushColor(Qt::white);
    prev.LineWidth(2);
    prev.RectLine(130, 2860, 200, 300);
    for (int x : {460, 580, 700, 1240, 1780, 2320})
        prev.Line(x, x, 200, 300);
    prev.FontSize(10);
    prev.TextRectFitCC(130 + kPad, 460 - kPad, 200, 300, QStringLiteral("病棟名"));
    prev.FontSize(9);
    prev.TextRectFitCC(460 + kPad, 580 - kPad, 200, 250, QStringLiteral("病床"));
    prev.TextRectFitCC(460 + kPad, 580 - kPad, 250, 300, QStringLiteral("利用率"));
    prev.TextRectFitCC(580 + kPad, 700 - kPad, 200, 250, QStringLiteral("病床"));
    prev.TextRectFitCC(580 + kPad, 700 - kPad, 250, 300, QStringLiteral("稼働率"));
    for (int b = 0; b < kBlocks; ++b) {
        // Block b starts at 700 + 540·b, so the blocks start at 700, 1240, 1780 and 2320, and the
        // last one ends at 2860.
        const int x0 = 700 + 540 * b;
        prev.LineWidth(0);
        prev.Line(x0, x0 + 540, 250, 250);
        prev.FontSize(9);
        prev.TextRectFitCC(x0 + kPad, x0 + 540 - kPad, 200, 250, kBlockNames[b]);
        prev.FontSize(7);
        for (int s = 0; s < 6; ++s) {
            if (s > 0)
                prev.Line(x0 + 90 * s, x0 + 90 * s, 250, 300);
            // Each sub-column is 90 wide, six to a block, split from the block name by the thin
            // line at y 250.
            prev.TextRectFitCC(x0 + 90 * s + kPad, x0 + 90 * (s + 1) - kPad, 250, 300, kSubTitles[s]);
        }
    }
    prev.LineWidth(0);
    PrintPageFooter(prev, printTime, pageNo, TPageFooterLayout{110, 2860, 1960, true, 9});
}

void PrintWardBedRow(TplPrev &prev, const TWardBedRow &w, int y)
{
    // Every row is 70 high. Thin lines separate the sub-columns, and thick lines mark the column
    // borders and the row's bottom.
    const int bot = y + 70;
    prev.LineWidth(0);
    for (int b = 0; b < kBlocks; ++b)
        for (int s = 1; s < 6; ++s)
            prev.Line(700 + 540 * b + 90 * s, 700 + 540 * b + 90 * s, y, bot);
    prev.LineWidth(2);
    for (int x : {130, 460, 580, 700, 1240, 1780, 2320, 2860})
        prev.Line(x, x, y, bot);
    prev.Line(130, 2860, bot, bot);
    prev.LineWidth(0);
    // The ward name font shrinks from 10 toward 8 until the name fits its cell.
    rpt::FitFontSize(prev, w.BYONM, 460 - kPad - 135, 10, 8);
    prev.TextRectFitLC(135, 460 - kPad, y, bot, w.BYONM);
    prev.FontSize(9);
    prev.TextRectFitRC(460 + kPad, 575, y, bot, w.useRate() + QLatin1Char('%'));
    prev.TextRectFitRC(580 + kPad, 695, y, bot, w.workRate() + QLatin1Char('%'));
    for (int b = 0; b < kBlocks; ++b) {
        const int v[6] = {w.TEIIN[b], w.TEIKO[b], w.NINZU[b], w.NINKO[b], w.TEIIN[b] - w.NINZU[b], w.TEIKO[b] - w.NINKO[b]};
        for (int s = 0; s < 6; ++s) {
            const int x = 700 + 540 * b + 90 * s;
            // The numbers are right-aligned with their right edge at x + 85, inside the 90-wide
            // cell.
            prev.TextRectFitRC(x + kPad, x + 85, y, bot, QString::number(v[s]));
        }
    }
}
}  // namespace

void DrawWardBedList(TplPrev &prev, const QList<TWardBedRow> &rows, const TWardBedCond &cond,
                     const QString &printTime)
{
    // The first page takes the preview's current page number, since the caller has already begun
    // the document.
    PrintWardBedHeader(prev, cond, prev.PageNumber(), printTime);
    int y = 300;
    for (const TWardBedRow &w : rows) {
        // Rows start at y 300 and step by 70, so the rows at y 300 through 1840 fit on a page.
        // That is 23 rows, and the 24th would start at 1910, which triggers the new page.
        if (y > 1900) {
            prev.NewPage();
            PrintWardBedHeader(prev, cond, prev.PageNumber(), printTime);
            y = 300;
        }
        PrintWardBedRow(prev, w, y);
        y += 70;
    }
}

}  // namespace beds
