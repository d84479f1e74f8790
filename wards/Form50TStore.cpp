/*
 * Counts a period's community-care ward exits and prints them as the discharge form. Discharges
 * are grouped on the server by destination code and folded into FTAISU slots. Transfers are either
 * classified by the stretch that starts one second after the exit or, in the newer layout, only
 * counted. The line lists turn the counters into printed rows, and HomeRatio reads its numerator
 * from those lists by position, so list order, ratio indexes and RatioLabel must change together.
 */
#include "Form50TStore.h"

#include "ReportKitU.h"
#include "StayPicksU.h"
#include "WardSheetKit.h"
#include "print/plPrev.h"

namespace wards {

// Maps a destination code to an FTAISU slot: 24 gives 4 in the newer layout and 9 in the older.
// Unlisted codes fall to slot 5 in the newer layout but to 0 in the older one, and countDischarges
// drops slot 0.
int DestinationCounter(int ZAIKBN, bool newer)
{
    switch (ZAIKBN) {
    case 0: return 1;
    case 10: return newer ? 2 : 3;
    case 20: return newer ? 5 : 2;
    case 24: return newer ? 4 : 9;
    case 26: return newer ? 3 : 8;
    case 30: return newer ? 5 : 5;
    case 40: return newer ? 5 : 4;
    case 50:
    case 60: return newer ? 5 : 6;
    case 70: return newer ? 5 : 7;
    default: return newer ? 5 : 0;
    }
}

// Takes the lowest-NTKNO stretch admitted in the minute of the exit plus one second and maps its
// BKSYU: 5 to 1, 6 to 2, and any other kind to 3. No row is read as -1 and gives 0.
int GetNextStayKind(db::Query &q, int ID, const QDateTime &exit)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"BKSYU\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = :ID AND \"NKBN\" = 1"));
    q.add(QStringLiteral("  AND TO_CHAR(\"NYUDTM\", 'YYYYMMDDHH24MI') = :AT ORDER BY \"NTKNO\""));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("AT"), exit.addSecs(1).toString(QStringLiteral("yyyyMMddHHmm")));
    db::Dataset &d = q.open();
    const int kind = d.eof() ? -1 : d.asInt(QStringLiteral("BKSYU"));
    q.close();
    return kind < 0 ? 0 : kind == 5 ? 1 : kind == 6 ? 2 : 3;
}

namespace {

// Builds the shared exit query without opening it, filtered by the kind condition, the exit day
// text within the period, the exclusion flag and the ward picks. Callers append their own grouping
// or ordering before opening.
void exitsOf(db::Query &q, const TForm50TCond &c, const QString &select, const QString &kindCondition)
{
    q.clear();
    q.add(select);
    q.add(QStringLiteral("FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 3 AND ") + kindCondition);
    q.add(QStringLiteral("  AND TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD') BETWEEN :FROMD AND :TOD"));
    if (!c.withExcluded)
        q.add(QStringLiteral("  AND D.\"JOGAI\" = 0"));
    AddStayPicks(q, 0, c.BYOCD, 0);
    q.setStr(QStringLiteral("FROMD"), rpt::DayText(c.from));
    q.setStr(QStringLiteral("TOD"), rpt::DayText(c.to));
}

// Code 990 is kept out by the query, and groups mapped to slot 0 are skipped, so FTAISU[0] stays
// 0.
void countDischarges(db::Query &q, const TForm50TCond &c, TForm50TCounts &n)
{
    exitsOf(q, c, QStringLiteral("SELECT D.\"ZAIKBN\", COUNT(*) AS \"N\""),
            QStringLiteral("D.\"TAIKBN\" = 1 AND D.\"DKBN\" = 0 AND D.\"ZAIKBN\" <> 990"));
    q.add(QStringLiteral("GROUP BY D.\"ZAIKBN\""));
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const int k = DestinationCounter(d.asInt(QStringLiteral("ZAIKBN")), n.newer);
        if (k > 0)
            n.FTAISU[k] += d.asInt(QStringLiteral("N"));
    }
    q.close();
}

const QString kTransfers = QStringLiteral("D.\"TAIKBN\" = 2 AND D.\"TKKBN\" = 1");

}  // namespace

// Stops at the first transfer, in exit order, that has no following stretch: badID is set, false
// is returned, and FTENSU is left only partly filled.
bool CountDischargesByDestination(db::Query &q, const TForm50TCond &c, TForm50TCounts &n)
{
    n = TForm50TCounts();
    countDischarges(q, c, n);
    // The next stretch of every transfer, looked up in one query.
    exitsOf(q, c, QStringLiteral("SELECT D.\"ID\", D.\"NTKNO\", X.\"BKSYU\" AS \"NEXTKIND\""), kTransfers);
    // Index 2 puts the lateral join after the FROM line and before WHERE. It matches
    // GetNextStayKind's rule, so a transfer with no next stretch yields a null NEXTKIND.
    q.SQL.insert(2, QStringLiteral(
        "LEFT JOIN LATERAL (SELECT N.\"BKSYU\" FROM \"RIV2\".\"D_NTDATA\" N WHERE N.\"ID\" = D.\"ID\" AND N.\"NKBN\" = 1"
        " AND TO_CHAR(N.\"NYUDTM\", 'YYYYMMDDHH24MI') = TO_CHAR(D.\"TAIDTM\" + INTERVAL '1 second', 'YYYYMMDDHH24MI')"
        " ORDER BY N.\"NTKNO\" LIMIT 1) X ON TRUE"));
    q.add(QStringLiteral("ORDER BY D.\"TAIDTM\", D.\"NTKNO\""));
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        if (d.isNull(QStringLiteral("NEXTKIND"))) {
            n.badID = d.asInt(QStringLiteral("ID"));
            q.close();
            return false;
        }
        const int kind = d.asInt(QStringLiteral("NEXTKIND"));
        ++n.FTENSU[kind == 5 ? 1 : kind == 6 ? 2 : 3];
    }
    q.close();
    return true;
}

// Transfers become one total in FTENSU[1] with no next-stretch lookup, so this variant has no
// failure result. The aggregate query returns exactly one row, which is read without a loop.
void CountDischargesByDestinationH30(db::Query &q, const TForm50TCond &c, TForm50TCounts &n)
{
    n = TForm50TCounts();
    n.newer = true;
    countDischarges(q, c, n);
    exitsOf(q, c, QStringLiteral("SELECT COUNT(*) AS \"N\""), kTransfers);
    n.FTENSU[1] = q.open().asInt(QStringLiteral("N"));
    q.close();
}

// Older example: slots 1..9 holding 2,1,1,0,0,3,4,0,1 give ① 12, (2) 2, (4) 1, (6) 0 and (8) 7.
QList<TForm50TLine> DischargeLines(const TForm50TCounts &n)
{
    const auto &t = n.FTAISU;
    if (n.newer)
        return {{QStringLiteral("① 退院患者数（死亡または死亡同様集計に含めない患者は除く）"), t[1] + t[2] + t[3] + t[4] + t[5], false, false, true},
                {QStringLiteral("(1) 在宅(自宅及び居住系介護施設等)"), t[1]},
                {QStringLiteral("(2) 介護老人保健施設"), t[2]},
                {QStringLiteral("(3) 有床診療所"), t[3] + t[4]},
                {QStringLiteral("(4) うち、介護サービス提供あり"), t[4], true},
                {QStringLiteral("(5) (1)～(3)を除く病院"), t[5], false, true}};
    int all = 0;
    for (int i = 1; i <= 9; ++i)
        all += t[i];
    return {{QStringLiteral("① 退院患者数"), all, false, false, true},
            {QStringLiteral("(1) 在宅(自宅及び居住系介護施設等)"), t[1]},
            {QStringLiteral("(2) 介護老人保健施設"), t[2] + t[3]},
            {QStringLiteral("(3) 内、在宅強化型施設又は在宅復帰・療養支援機能加算届出施設"), t[3], true},
            {QStringLiteral("(4) 有床診療所"), t[8] + t[9]},
            {QStringLiteral("(5) 内、在宅復帰機能強化又は療養病床在宅復帰機能強化加算届出施設"), t[9], true, true},
            {QStringLiteral("(6) 他院の療養病棟"), t[4] + t[5]},
            {QStringLiteral("(7) 内、在宅復帰機能強化加算届出病棟"), t[5], true},
            {QStringLiteral("(8) (1)～(7)を除く病院"), t[6] + t[7]},
            {QStringLiteral("    内、回復期・地域包括ケア病棟"), t[6], true}};
}

QList<TForm50TLine> TransferLines(const TForm50TCounts &n)
{
    const auto &t = n.FTENSU;
    if (n.newer)
        return {{QStringLiteral("② 転棟患者数"), t[1], false, false, true}};
    return {{QStringLiteral("② 転棟患者数"), t[1] + t[2] + t[3], false, false, true},
            {QStringLiteral("(9) 自院の療養病棟"), t[1] + t[2]},
            {QStringLiteral("(10) 内、在宅復帰機能強化加算届出病棟"), t[2], true},
            {QStringLiteral("    自院の療養病棟以外の病棟"), t[3], true}};
}

QString RatioLabel(bool newer)
{
    return newer ? QStringLiteral("在宅等へ退出した患者の割合((1)+(4))/(①+②)")
                 : QStringLiteral("在宅等へ退出した患者の割合((1)+(3)+(5)+(7)+(10))/(①+②)");
}

// Newer example: ① 8, ② 2, (1) 3 and (4) 1 pass 400 over 10 to rpt::FormatQuotient. A zero
// denominator returns empty text, which lines() leaves as a blank value cell.
QString HomeRatio(const TForm50TCounts &n)
{
    const QList<TForm50TLine> d = DischargeLines(n), t = TransferLines(n);
    const qint64 den = d[0].count + t[0].count;
    if (den == 0)
        return QString();
    const qint64 num = n.newer ? d[1].count + d[4].count
                               : d[1].count + d[3].count + d[5].count + d[7].count + t[2].count;
    return rpt::FormatQuotient(num * 100, den, QStringLiteral("#0.00"));
}

namespace {
// Draws one block from y and returns its bottom: an 80-high grey title band, 80-high rows and an
// optional ratio row. Top lines are ruled across the full width, detail lines only from x 360, and
// 内訳 is written once in the first detail row.
int lines(TplPrev &p, int y, const QString &head, const QList<TForm50TLine> &rows, bool ratio,
          const TForm50TCounts &n)
{
    const int top = y;
    p.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    p.FillRect(190, 1920, y, y + 80);
    p.BrushColor(Qt::white);
    p.FontSize(14);
    p.TextRectFitLC(200, 1920 - print::kCellPad, y, y + 80, head);
    y += 80;
    p.LineWidth(3);
    p.Line(190, 1920, y, y);
    int detailTop = -1;
    for (const TForm50TLine &r : rows) {
        const int b = y + 80;
        p.FontSize(r.small ? 11 : 12);
        const int x = r.top ? 200 : r.indent ? 420 : 370;
        if (!r.top && detailTop < 0) {
            detailTop = y;
            p.FontSize(12);
            p.TextRectFitCC(190 + print::kCellPad, 360 - print::kCellPad, y, y + 80, QStringLiteral("内訳"));
            p.FontSize(r.small ? 11 : 12);
        }
        p.TextRectFitLC(x, 1700 - print::kCellPad, y, b, r.label);
        p.FontSize(12);
        p.TextRectFitRC(1700 + print::kCellPad, 1860, y, b, rpt::FormatInt(r.count, QStringLiteral("#,0")));
        p.TextRectFitLC(1860, 1920 - print::kCellPad, y, b, QStringLiteral("名"));
        p.LineWidth(r.top ? 3 : 1);
        p.Line(r.top ? 190 : 360, 1920, b, b);
        y = b;
    }
    if (detailTop >= 0) {
        p.LineWidth(3);
        p.Line(360, 360, detailTop, y);
    }
    if (ratio) {
        const int b = y + 80;
        p.FontSize(12);
        p.TextRectFitLC(200, 1700 - print::kCellPad, y, b, RatioLabel(n.newer));
        const QString r = HomeRatio(n);
        if (!r.isEmpty()) {
            p.TextRectFitRC(1700 + print::kCellPad, 1860, y, b, r);
            p.TextRectFitLC(1860, 1920 - print::kCellPad, y, b, QStringLiteral("%"));
        }
        p.LineWidth(3);
        p.Line(190, 1920, y, y);
        y = b;
    }
    p.LineWidth(3);
    p.Line(1700, 1700, top + 80, y);
    p.LineWidth(5);
    p.RectLine(190, 1920, top, y);
    return y;
}
}  // namespace

void PrintForm50Discharges(TplPrev &p, const TForm50TCounts &n, const TForm50TCond &c)
{
    TSheetHead h;
    h.title = QStringLiteral("地域包括ケア退院患者構成期間集計");
    h.from = c.from;
    h.to = c.to;
    h.ward = c.wardText;
    DrawSheetHead(p, h);
    lines(p, 470, QStringLiteral("退 院 患 者"), DischargeLines(n), false, n);
    // This fixed start sits below the discharge block, which ends at 1350 with the older ten lines
    // and at 1030 with the newer six.
    lines(p, n.newer ? 1110 : 1410, QStringLiteral("転 棟 患 者"), TransferLines(n), true, n);
}

}  // namespace wards
