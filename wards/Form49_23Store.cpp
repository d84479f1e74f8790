/*
 * Counts and prints the rehabilitation-ward period tally in two layouts. LoadRehabKijun supplies
 * the admission thresholds. CountForm49_23 (four destination groups) or CountForm49_23H30 (one row
 * per destination of a master version plus a transfer row) then selects the period's discharges,
 * counts the score improvements of their chains, and finally counts the admissions. Both counters
 * share one db::Query, so each step clears it and reads its rows before the next step runs. The
 * print functions turn the matching counts into Row lists that block draws as framed tables of
 * counts and shares.
 */
#include "Form49_23Store.h"

#include "ReportKitU.h"
#include "StayPicksU.h"
#include "WardSheetKit.h"
#include "print/plPrev.h"

namespace wards {

namespace {

// One selected discharge row; GRPKBN is 0 in the newer layout, whose query does not join the
// destination master.
struct TExit {
    int NNTKNO = 0;
    int TAIKBN = 0;
    int ZAIKBN = 0;
    int GRPKBN = 0;
};

// The day of `column` within the period, the exclusion and the ward.
void setPeriod(db::Query &q, const TForm49_23Cond &c, const char *column)
{
    // Callers have already written the WHERE clause, so each condition here starts with AND; the
    // day is compared as YYYY-MM-DD text, so the time of day never matters.
    q.add(QStringLiteral("  AND TO_CHAR(D.\"%1\", 'YYYY-MM-DD') BETWEEN :FROMD AND :TOD").arg(QLatin1String(column)));
    q.setStr(QStringLiteral("FROMD"), rpt::DayText(c.from));
    q.setStr(QStringLiteral("TOD"), rpt::DayText(c.to));
    if (!c.withExcluded)
        q.add(QStringLiteral("  AND D.\"JOGAI\" = 0"));
    AddStayPicks(q, 0, c.BYOCD, 0);
}

// The exits the query selects, with the stay scores of their chains.
QList<TExit> readExits(db::Query &q, const TForm49_23Cond &c, QHash<int, TStayScores> &scores)
{
    QList<TExit> exits;
    QList<int> chains;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TExit e;
        e.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        e.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
        e.ZAIKBN = d.asInt(QStringLiteral("ZAIKBN"));
        e.GRPKBN = d.asInt(QStringLiteral("GRPKBN"));
        exits << e;
        chains << e.NNTKNO;
    }
    // Scores are loaded only after the dataset has been read to the end, because LoadStayScores is
    // handed the same query object.
    scores = LoadStayScores(q, chains, c.withExcluded);
    return exits;
}

void improvement(TForm49_23Counts &n, const QHash<int, TStayScores> &scores, int NNTKNO)
{
    const TStayScores s = scores.value(NNTKNO);
    // Only exits whose admission B score reaches BTEN count. The gain is the admission score minus
    // the later one, and a gain of 4 counts in both FintKAI3 and FintKAI4. Example: BTEN 10, B1 12
    // and B2 8 give a gain of 4, so all three counters rise.
    if (s.B1 >= n.BTEN) {
        ++n.FintOV10;
        const int gain = s.B1 - s.B2;
        if (gain >= 3)
            ++n.FintKAI3;
        if (gain >= 4)
            ++n.FintKAI4;
    }
}

// Ward entries of kind 4 in the period with their scores at admission.
void countAdmissions(db::Query &q, const TForm49_23Cond &c, TForm49_23Counts &n)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 4 AND D.\"NKKBN\" = 1"));
    setPeriod(q, c, "NYUDTM");
    QList<int> chains;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        chains << d.asInt(QStringLiteral("NNTKNO"));
    const QHash<int, TStayScores> scores = LoadStayScores(q, chains, c.withExcluded);
    // Each entry row counts once, so a chain with two entry rows in the period is counted twice,
    // both times with the same scores.
    for (int chain : chains) {
        const TStayScores s = scores.value(chain);
        ++n.FintNYUSU;
        if (s.B1 >= n.BTEN)
            ++n.FintNOV10;
        if (s.A1 >= n.ATEN)
            ++n.FintNOVA1;
    }
}

}  // namespace

void LoadRehabKijun(db::Query &q, const QDate &from, int &ATEN, int &BTEN)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"ATEN\", \"BTEN\" FROM \"RIV2\".\"M_HKIJUN\" WHERE \"BKSYU\" = 4"));
    // The start date becomes midnight in YYYYMMDDHH24MISS text and is compared with the row's
    // bounds in the same text form, so string order follows time order.
    q.add(QStringLiteral("  AND :DTM BETWEEN TO_CHAR(\"STRDTM\", 'YYYYMMDDHH24MISS') AND TO_CHAR(\"ENDDTM\", 'YYYYMMDDHH24MISS')"));
    q.add(QStringLiteral("ORDER BY \"STRDTM\", \"RNO\""));
    q.setStr(QStringLiteral("DTM"), from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000"));
    db::Dataset &d = q.open();
    // When several rows are valid, the earliest-starting one is read; with none, ATEN falls back
    // to 1 and BTEN to 10.
    ATEN = d.eof() ? 1 : d.asInt(QStringLiteral("ATEN"));
    BTEN = d.eof() ? 10 : d.asInt(QStringLiteral("BTEN"));
    q.close();
}

TForm49_23Counts CountForm49_23(db::Query &q, const TForm49_23Cond &c, int ATEN, int BTEN)
{
    TForm49_23Counts n;
    n.ATEN = ATEN;
    n.BTEN = BTEN;
    // Discharges with a destination valid on the discharge day, deaths out.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NNTKNO\", D.\"TAIKBN\", D.\"ZAIKBN\", T.\"GRPKBN\" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("JOIN \"RIV2\".\"M_TAISAKI\" T ON T.\"TSCD\" = D.\"ZAIKBN\""));
    // The destination master row must be valid on the discharge day, compared as day text.
    q.add(QStringLiteral("  AND TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD') BETWEEN TO_CHAR(T.\"YDTESTR\", 'YYYY-MM-DD') AND TO_CHAR(T.\"YDTEEND\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 4 AND D.\"TAIKBN\" = 1 AND D.\"DKBN\" = 0 AND T.\"GRPKBN\" <> 99"));
    setPeriod(q, c, "TAIDTM");
    QHash<int, TStayScores> scores;
    const QList<TExit> exits = readExits(q, c, scores);
    for (const TExit &e : exits) {
        // A group the layout has no row for is counted in none (nor in 計).
        if (e.GRPKBN >= 1 && e.GRPKBN <= 4)
            ++n.FaryTSaki[e.GRPKBN];
        // Improvement is counted for every selected exit, including those in no group row.
        improvement(n, scores, e.NNTKNO);
    }
    countAdmissions(q, c, n);
    return n;
}

TForm49_23Counts CountForm49_23H30(db::Query &q, const TForm49_23Cond &c, const QDate &FdtmK30,
                                   const QDate &accepted, int ATEN, int BTEN)
{
    TForm49_23Counts n;
    n.newer = true;
    n.ATEN = ATEN;
    n.BTEN = BTEN;
    // The destination version that begins on the revision start; without one
    // the version the period check accepted, so no discharge drops out unseen.
    for (const QDate &start : {FdtmK30, accepted}) {
        // The search stops at the first date that yields rows or at an invalid date, so `accepted`
        // is read only when FdtmK30 is valid and has no rows.
        if (!n.FaryTSakiH30.isEmpty() || !start.isValid())
            break;
        q.clear();
        q.add(QStringLiteral("SELECT \"TSCD\", \"TSNM\", \"KZKBN\" FROM \"RIV2\".\"M_TAISAKI\" WHERE \"TSCD\" <> 990"));
        q.add(QStringLiteral("  AND TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') = :DTE"));
        q.setStr(QStringLiteral("DTE"), rpt::DayText(start));
        q.add(QStringLiteral("ORDER BY \"TSCD\""));
        for (db::Dataset &d = q.open(); !d.eof(); d.next())
            n.FaryTSakiH30 << TTsakiH30{d.asInt(QStringLiteral("TSCD")), d.asStr(QStringLiteral("TSNM")),
                                        d.asInt(QStringLiteral("KZKBN")), 0};
    }
    // The transfer row goes last with KZKBN 1, so it counts toward 計 but never toward 在宅復帰; its
    // index marks where the master rows end.
    n.FaryTSakiH30 << TTsakiH30{0, QStringLiteral("一般病棟以外への転棟患者"), 1, 0};
    const int transfer = n.FaryTSakiH30.size() - 1;

    q.clear();
    q.add(QStringLiteral("SELECT D.\"NNTKNO\", D.\"TAIKBN\", D.\"ZAIKBN\", 0 AS \"GRPKBN\" FROM \"RIV2\".\"D_NTDATA\" D"));
    // This layout selects by TKKBN and leaves out code 990, as the master rows above do; there is
    // no destination join, so GRPKBN is 0.
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 4 AND D.\"TKKBN\" = 1 AND D.\"ZAIKBN\" <> 990"));
    setPeriod(q, c, "TAIDTM");
    QHash<int, TStayScores> scores;
    const QList<TExit> exits = readExits(q, c, scores);
    for (const TExit &e : exits) {
        // A transfer (TAIKBN 2) goes to the last row. Any other exit goes to the first master row
        // with its destination code; an exit whose code has no row appears in no table row but is
        // still counted for improvement.
        if (e.TAIKBN == 2) {
            ++n.FaryTSakiH30[transfer].NIN;
        } else {
            for (int i = 0; i < transfer; ++i)
                if (n.FaryTSakiH30[i].TSCD == e.ZAIKBN) {
                    ++n.FaryTSakiH30[i].NIN;
                    break;
                }
        }
        improvement(n, scores, e.NNTKNO);
    }
    countAdmissions(q, c, n);
    return n;
}

// ------------------------------------------------------------ printing

namespace {

constexpr int kPad = print::kCellPad;

struct Row {
    QString label;
    int count = 0;
    qint64 den = 0;       // ratio denominator
    bool crossed = false;  // ratio cell crossed out
    bool destination = false;
    bool firstDestination = false;
};

void heading(TplPrev &p, int y, const QString &text)
{
    // Grey band 80 units high with the three column titles; its column borders at 1470 and 1720
    // match the ones block draws.
    p.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    p.FillRect(190, 1920, y, y + 80);
    p.BrushColor(Qt::white);
    p.FontSize(14);
    p.TextRectFitLC(200, 1470 - kPad, y, y + 80, text);
    p.TextRectFitCC(1470 + kPad, 1720 - kPad, y, y + 80, QStringLiteral("人 数"));
    p.TextRectFitCC(1720 + kPad, 1920 - kPad, y, y + 80, QStringLiteral("割 合"));
}

// A block: heading band and rows from `y`; returns the y below it.
int block(TplPrev &p, int y, const QString &head, const QList<Row> &rows)
{
    const int top = y;
    heading(p, y, head);
    y += 80;
    p.LineWidth(3);
    p.Line(190, 1920, y, y);
    int destTop = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const int b = y + 80;
        p.FontSize(12);
        // The first destination row records destTop, where the merged 退院先 cell begins.
        if (r.firstDestination) {
            destTop = y;
            p.TextRectFitLC(200, 360 - kPad, y, b, QStringLiteral("退院先"));
        }
        p.TextRectFitLC(r.destination ? 370 : 200, 1470 - kPad, y, b, r.label);
        p.TextRectFitRC(1470 + kPad, 1630, y, b, rpt::FormatInt(r.count, QStringLiteral("#,0")));
        p.TextRectFitLC(1650, 1720 - kPad, y, b, QStringLiteral("名"));
        if (r.crossed) {
            p.LineWidth(1);
            p.Line(1720, 1920, y, b);
        } else {
            // Share = count × 100 / den: 3 out of a total of 12 prints 25.00.
            p.TextRectFitRC(1720 + kPad, 1860, y, b, Figure(qint64(r.count) * 100, r.den, QStringLiteral("0.00")));
            p.TextRectFitLC(1860, 1920 - kPad, y, b, QStringLiteral("%"));
        }
        const bool nextIsDest = i + 1 < rows.size() && rows[i + 1].destination;
        // Between two destination rows the rule is thin and starts at 360, so the 退院先 cell stays
        // unbroken; every other row ends with a thick full-width rule.
        p.LineWidth(r.destination && nextIsDest ? 1 : 3);
        p.Line(r.destination && nextIsDest ? 360 : 190, 1920, b, b);
        y = b;
        // After the last destination row, the 退院先 cell's right border is drawn from destTop down.
        if (r.destination && !nextIsDest && destTop >= 0) {
            p.LineWidth(3);
            p.Line(360, 360, destTop, b);
        }
    }
    p.LineWidth(3);
    // Column borders and the outer frame are drawn last, so they span the full height the rows
    // reached.
    p.Line(1470, 1470, top, y);
    p.Line(1720, 1720, top, y);
    p.LineWidth(5);
    p.RectLine(190, 1920, top, y);
    return y;
}

void head(TplPrev &p, const TForm49_23Cond &c)
{
    TSheetHead h;
    h.title = QStringLiteral("回復期リハビリ病棟期間集計");
    h.from = c.from;
    h.to = c.to;
    h.ward = c.wardText;
    DrawSheetHead(p, h);
}

QList<Row> improvementRows(const TForm49_23Counts &n, qint64 den)
{
    return {Row{QStringLiteral("退院患者の内、入院時の生活機能評価が%1点以上の患者").arg(n.BTEN), n.FintOV10, den},
            Row{QStringLiteral("上記の内、退院時日常生活機能評価が入院時比較３点以上改善"), n.FintKAI3, den},
            Row{QStringLiteral("上記の内、退院時日常生活機能評価が入院時比較４点以上改善"), n.FintKAI4, den}};
}

QList<Row> admissionRows(const TForm49_23Counts &n, bool withA)
{
    // The admission-count row is its own denominator, so its share cell is crossed out rather than
    // showing 100.00.
    QList<Row> r{Row{QStringLiteral("入院患者数"), n.FintNYUSU, n.FintNYUSU, true},
                 Row{QStringLiteral("入院時の生活機能評価が10点以上の患者"), n.FintNOV10, n.FintNYUSU}};
    if (withA)
        r << Row{QStringLiteral("入院時の看護必要度Ａ項目の得点が１点以上の患者"), n.FintNOVA1, n.FintNYUSU};
    return r;
}

}  // namespace

void PrintForm49_23(TplPrev &p, const TForm49_23Counts &n, const TForm49_23Cond &c)
{
    head(p, c);
    // The total covers the four groups only, so exits in any other group fall outside 計 and every
    // share.
    const qint64 total = n.FaryTSaki[1] + n.FaryTSaki[2] + n.FaryTSaki[3] + n.FaryTSaki[4];
    static const char *const groups[] = {"在宅", "介護老人保健施設", "他の回復期リハビリテーション病棟",
                                         "上記を除く病院、有床診療所"};
    QList<Row> rows;
    for (int g = 1; g <= 4; ++g)
        rows << Row{QString::fromUtf8(groups[g - 1]), n.FaryTSaki[g], total, false, true, g == 1};
    rows << Row{QStringLiteral("計"), int(total), total, true};
    rows << improvementRows(n, total);
    block(p, 470, QStringLiteral("退 院 患 者"), rows);
    // The older layout always has eight discharge rows ending at 1190, so the admission block can
    // sit at a fixed y; its A-score row appears only when Kptn is below 3.
    block(p, 1250, QStringLiteral("入 院 患 者"), admissionRows(n, n.Kptn < 3));
}

void PrintForm49_23H30(TplPrev &p, const TForm49_23Counts &n, const TForm49_23Cond &c)
{
    head(p, c);
    qint64 total = 0, home = 0;
    // The total includes the transfer row, and home sums the rows with ZKBN 0. Example: home rows
    // of 6 and 2 out of a total of 10 print 在宅復帰 as 80.00.
    for (const TTsakiH30 &t : n.FaryTSakiH30) {
        total += t.NIN;
        if (t.ZKBN == 0)
            home += t.NIN;
    }
    QList<Row> rows;
    for (int i = 0; i < n.FaryTSakiH30.size(); ++i)
        rows << Row{n.FaryTSakiH30[i].TSNM, n.FaryTSakiH30[i].NIN, total, false, true, i == 0};
    rows << Row{QStringLiteral("計（死亡または死亡同様集計に含めない患者は除く）"), int(total), total, true};
    rows << Row{QStringLiteral("在宅復帰"), int(home), total};
    rows << improvementRows(n, total);
    // The number of destination rows depends on the master version, so the admission block follows
    // the returned bottom of the discharge block with an 80-unit gap.
    const int e = block(p, 470, QStringLiteral("退 院 患 者"), rows);
    block(p, e + 80, QStringLiteral("入 院 患 者"), admissionRows(n, false));
}

}  // namespace wards
