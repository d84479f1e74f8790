/*
 * Builds the vacant-bed search for a chosen moment, reads its rows, and writes them out either as
 * CSV lines or as a printed list. PrepareVacancyQuery composes the SQL and binds its parameters,
 * CollectVacancyRows runs it and maps each record to a TVacancyRow, and both outputs then take
 * those rows together with the same condition, whose texts and option flags head the output. The
 * printed header, numbers and row grid share the kCols edges, but DrawVacancyList repeats several
 * of those edges as literals, so a change to the grid must be made in both places.
 */
#include "VacancyStore.h"

#include "BedStore.h"
#include "CommonU.h"
#include "ReportKitU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

namespace beds {

namespace {
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");


// 'gg e年m月d日 hh:nn' of the moment.
QString momentText(const QDateTime &t)
{
    // The date in era form followed by the time as hours and minutes, with no seconds.
    return jpera::format(t.date(), QStringLiteral("gg e年m月d日 ")) + t.time().toString(QStringLiteral("hh:mm"));
}

QString optionMarks(const TVacancyCond &c)
{
    // Empty when neither option is set; when both are set the two marks are joined.
    return (c.withFull ? QStringLiteral("[空きなしでも印刷]") : QString()) +
           (c.privateOnly ? QStringLiteral("[個室のみ対象]") : QString());
}

// Font size from 10 down to 8 while the text is wider than `width`.
void fit(TplPrev &prev, const QString &text, int width) { rpt::FitFontSize(prev, text, width, 10, 8); }

// Eleven x edges bounding ten columns: column i spans kCols[i] to kCols[i+1], and 120 and 2000 are
// the table's outer edges.
const int kCols[] = {120, 420, 690, 820, 950, 1050, 1180, 1310, 1440, 1570, 2000};
constexpr int kPad = print::kCellPad;
}  // namespace

void PrepareVacancyQuery(db::Query &q, const TVacancyCond &c)
{
    q.add(QStringLiteral("SELECT B.\"BYONM\""));
    q.add(QStringLiteral("     , R.\"ROOMNM\""));
    q.add(QStringLiteral("     , S.\"NINZU\""));
    q.add(QStringLiteral("     , S.\"COMM\""));
    q.add(QStringLiteral("     , N.\"NIN\""));
    q.add(QStringLiteral("     , S.\"PVFLG\""));
    q.add(QStringLiteral("     , S.\"BYOCD\""));
    q.add(QStringLiteral("     , S.\"ROOMNO\""));
    // COALESCE counts a missing occupant count as 0, so a room with NINZU 4 and no occupants gets
    // AKI 4.
    q.add(QStringLiteral("     , (S.\"NINZU\" - COALESCE(N.\"NIN\",0)) AS AKI"));
    q.add(QStringLiteral(",CAST((CASE WHEN R.\"BKSYU\" = 0 THEN '一般'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 1 THEN 'HCU'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 2 THEN 'ICU'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 3 THEN '地域'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 4 THEN '回復'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 5 THEN '療養'"));
    q.add(QStringLiteral("  WHEN R.\"BKSYU\" = 6 THEN '療届'"));
    q.add(QStringLiteral("  ELSE '' END) AS character varying(3)) AS BKNM"));
    q.add(QStringLiteral(",CAST((CASE WHEN S.\"SEXTYP\" = 0"));
    q.add(QStringLiteral("  THEN '指定無' WHEN S.\"SEXTYP\" = 1"));
    q.add(QStringLiteral("  THEN '男部屋' ELSE '女部屋' END) AS character varying(3)) AS KINM"));
    q.add(QStringLiteral(",CAST((CASE WHEN S.\"PVFLG\" = 1"));
    q.add(QStringLiteral("  THEN '○' ELSE '' END) AS character varying(1)) AS PVMK"));
    q.add(RoomScopeFrom());
    q.add(OccupantCountJoin());
    q.add(ShownRoomsWhere(true));
    // A BYOCD of 0 means every ward.
    if (c.BYOCD != 0) {
        q.add(QStringLiteral(" AND S.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), c.BYOCD);
    }
    // kindItem and sexItem are list positions where 0 means any; position n selects code n - 1, so
    // kindItem 3 gives BKSYU 2, which the CASE above names ICU.
    if (c.kindItem > 0) {
        q.add(QStringLiteral(" AND R.\"BKSYU\" = :BKSYU"));
        q.setInt(QStringLiteral("BKSYU"), c.kindItem - 1);
    }
    if (c.sexItem > 0) {
        q.add(QStringLiteral(" AND S.\"SEXTYP\" = :SEXTYP"));
        q.setInt(QStringLiteral("SEXTYP"), c.sexItem - 1);
    }
    // Without withFull, rooms whose vacancy is 0 or below are dropped, using the same expression
    // as AKI.
    if (!c.withFull)
        q.add(QStringLiteral(" AND ((S.\"NINZU\" - COALESCE(N.\"NIN\",0)) > 0)"));
    if (c.privateOnly)
        q.add(QStringLiteral(" AND S.\"PVFLG\" = 1"));
    // Sorting by ward keeps each ward's rooms together, so DrawVacancyList prints a ward name only
    // when BYONM changes.
    q.add(QStringLiteral(" ORDER BY S.\"BYOCD\", S.\"ROOMNO\""));
    BindMoment(q, c.moment.date(), c.moment);
}

QList<TVacancyRow> CollectVacancyRows(db::Connection &conn, const TVacancyCond &c)
{
    db::Query q(conn);
    PrepareVacancyQuery(q, c);
    const db::Dataset &d = q.open();
    QList<TVacancyRow> rows;
    for (int r = 0; r < d.recordCount(); ++r) {
        TVacancyRow v;
        v.BYOCD = d.value(r, QStringLiteral("BYOCD")).toInt();
        v.ROOMNO = d.value(r, QStringLiteral("ROOMNO")).toInt();
        v.BYONM = d.value(r, QStringLiteral("BYONM")).toString();
        v.ROOMNM = d.value(r, QStringLiteral("ROOMNM")).toString();
        // BKSYU and RSEX receive the display texts BKNM and KINM rather than the codes.
        v.BKSYU = d.value(r, QStringLiteral("BKNM")).toString();
        v.RSEX = d.value(r, QStringLiteral("KINM")).toString();
        v.PVROOM = d.value(r, QStringLiteral("PVFLG")).toInt();
        // TEIIN is the room's capacity, while the row's NINZU holds the occupant count NIN; a null
        // NIN reads as 0, matching the COALESCE.
        v.TEIIN = d.value(r, QStringLiteral("NINZU")).toInt();
        v.NINZU = d.value(r, QStringLiteral("NIN")).toInt();
        v.COMM = d.value(r, QStringLiteral("COMM")).toString();
        rows << v;
    }
    return rows;
}

QStringList VacancyCsvLines(const QList<TVacancyRow> &rows, const TVacancyCond &c)
{
    QStringList lines;
    // Five heading lines come before the column header; the options line is empty when no option
    // is set.
    lines << momentText(c.moment) + QStringLiteral("時点　空床検索結果一覧");
    lines << QStringLiteral("【病棟】") + c.wardText;
    lines << QStringLiteral("【病室種別】") + c.kindText;
    lines << QStringLiteral("【性別規則】") + c.sexText;
    lines << optionMarks(c);
    rpt::TCsvLine h;
    for (const char *t : {"病棟コード", "病棟名", "病室番号", "病室名", "病室種別", "性別規則", "個室", "定員", "入室数",
                          "空床数", "指定時点利用率(%)", "コメント"})
        h.text(QString::fromUtf8(t));
    lines << h.str();
    for (const TVacancyRow &r : rows) {
        rpt::TCsvLine l;
        // Free-text fields go through escaped, and the rate is written bare.
        l.num(r.BYOCD).escaped(r.BYONM).num(r.ROOMNO).escaped(r.ROOMNM).text(r.BKSYU).text(r.RSEX)
            .text(r.PVROOM == 1 ? QStringLiteral("○") : QString())
            .num(r.TEIIN).num(r.NINZU).num(r.vacant()).bare(RateText(r.NINZU, r.TEIIN)).escaped(r.COMM);
        lines << l.str();
    }
    return lines;
}

namespace {
// Draws the grey title band from y 350 to 400 with the column titles, plus the page footer; it is
// called again for every new page.
void PrintVacancyHeader(TplPrev &prev, const QString &printTime)
{
    prev.FontName(kMincho);
    prev.FontStyle(fsNone);
    prev.BrushStyle(bsSolid);
    prev.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    prev.FillRect(120, 2000, 350, 400);
    prev.BrushColor(Qt::white);
    prev.LineWidth(2);
    prev.RectLine(120, 2000, 350, 400);
    prev.LineWidth(0);
    const char *titles[] = {"病棟名", "病室名", "病室種別", "性別規則", "個室", "定員", "入室数", "空床数", "現利用率", "コメント"};
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            prev.Line(kCols[i], kCols[i], 350, 400);
        // 病室種別, 性別規則 and 現利用率 use size 8 so they fit their narrow columns.
        prev.FontSize(i == 2 || i == 3 || i == 8 ? 8 : 10);
        prev.TextRectFitCC(kCols[i] + kPad, kCols[i + 1] - kPad, 350, 400, QString::fromUtf8(titles[i]));
    }
    PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2000, 2805, true, 9});
}

// Fills columns 5 to 8 with capacity, occupants, vacancy and rate; for example, beds 4 and
// occupants 3 print 4, 3, 1 and RateText(3, 4) followed by %.
void PrintNumbers(TplPrev &prev, int y, int beds, int occupants)
{
    prev.FontSize(11);
    prev.TextRectFitRC(kCols[5] + kPad, kCols[6] - 5, y, y + 50, QString::number(beds));
    prev.TextRectFitRC(kCols[6] + kPad, kCols[7] - 5, y, y + 50, QString::number(occupants));
    prev.TextRectFitRC(kCols[7] + kPad, kCols[8] - 5, y, y + 50, QString::number(beds - occupants));
    prev.TextRectFitRC(kCols[8] + kPad, kCols[9] - 5, y, y + 50, RateText(occupants, beds) + QLatin1Char('%'));
}
}  // namespace

void DrawVacancyList(TplPrev &prev, const QList<TVacancyRow> &rows, const TVacancyCond &c, const QString &printTime)
{
    prev.FontName(kMincho);
    prev.FontStyle(fsNone);
    prev.FontSize(14);
    prev.TextOutLT(180, 180, MapString(momentText(c.moment), mapFullWidth) + QStringLiteral("時点　空床検索結果一覧"));
    prev.FontSize(11);
    prev.TextRectFitLT(180, 2000, 250, 250,
                       QStringLiteral("抽出条件：【病棟】") + c.wardText + QStringLiteral("【病室種別】") + c.kindText +
                           QStringLiteral("【性別規則】") + c.sexText);
    prev.TextOutLT(180, 300, optionMarks(c));
    PrintVacancyHeader(prev, printTime);
    int y = 400;
    bool pageTop = true;
    int beds = 0, occupants = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const TVacancyRow &r = rows[i];
        // Rows are 50 high and start at 400, so a page holds (2700 - 400) / 50 = 46 rows before a
        // break.
        if (y >= 2700) {
            prev.NewPage();
            PrintVacancyHeader(prev, printTime);
            y = 400;
            pageTop = true;
        }
        const int bot = y + 50;
        // rows[i - 1] is read only when pageTop is false, which never holds at i = 0.
        const bool newWard = pageTop || r.BYONM != rows[i - 1].BYONM;
        if (newWard) {
            // The ward column gets a dividing line only where the ward changes within a page; row
            // lines below start at 420, so a ward's rooms share one open name cell.
            if (!pageTop) {
                prev.LineWidth(0);
                prev.Line(120, 420, y, y);
            }
            fit(prev, r.BYONM, 420 - kPad - 125);
            prev.TextRectFitLC(125, 420 - kPad, y, bot, r.BYONM);
        }
        fit(prev, r.ROOMNM, 690 - kPad - 425);
        prev.TextRectFitLC(425, 690 - kPad, y, bot, r.ROOMNM);
        prev.FontSize(10);
        prev.TextRectFitLC(695, 820 - kPad, y, bot, r.BKSYU);
        prev.TextRectFitLC(825, 950 - kPad, y, bot, r.RSEX);
        if (r.PVROOM == 1)
            prev.TextRectFitCC(950 + kPad, 1050 - kPad, y, bot, QStringLiteral("○"));
        PrintNumbers(prev, y, r.TEIIN, r.NINZU);
        fit(prev, r.COMM, 2000 - kPad - 1575);
        prev.TextRectFitLC(1575, 2000 - kPad, y, bot, r.COMM);
        prev.LineWidth(0);
        for (int k = 1; k < 10; ++k)
            prev.Line(kCols[k], kCols[k], y, bot);
        // The last row closes the table with a thick line across the full width.
        const bool last = i == rows.size() - 1;
        if (last) {
            prev.LineWidth(2);
            prev.Line(120, 2000, bot, bot);
        } else {
            prev.Line(420, 2000, bot, bot);
        }
        prev.LineWidth(2);
        prev.Line(120, 120, y, bot);
        prev.Line(2000, 2000, y, bot);
        prev.LineWidth(0);
        // The totals cover every page and print once, after the last row.
        beds += r.TEIIN;
        occupants += r.NINZU;
        y = bot;
        pageTop = false;
    }
    // Totals directly below the last row (below the band when empty).
    PrintNumbers(prev, rows.isEmpty() ? 350 : y, beds, occupants);
}

}  // namespace beds
