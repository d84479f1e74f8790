/*
 * Builds and draws the rehabilitation evaluation check list of patients in a kind-4 stay at one
 * moment. LoadPatientEvaluations selects the stay rows open at c.moment with name, ward, room and
 * the period's entry and exit times. It then takes first and last evaluation scores per chain from
 * LoadStayScores in a single call. NothingToPrint reports whether every record is flagged NOFLG.
 * DrawCheckList draws the unflagged records as rows of a 14-column table, calling pageHead at the
 * start of each page.
 */
#include "ChkKaiStore.h"

#include "CommonU.h"
#include "ReportKitU.h"
#include "WardSheetKit.h"
#include "print/plPrev.h"

#include <QHash>

namespace wards {

namespace {
// A null field gives an invalid QDateTime, which ymd prints as empty text.
QDateTime dt(const db::Dataset &d, const char *f)
{
    const QString n = QString::fromLatin1(f);
    return d.isNull(n) ? QDateTime() : d.asDateTime(n);
}
}  // namespace

QList<TrecPrn> LoadPatientEvaluations(db::Query &q, const TChkKaiCond &c)
{
    // The query object is reused, so earlier SQL and parameters are cleared first.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NNTKNO\", D.\"ID\", D.\"BYOCD\", D.\"ROOMNO\", P.\"NAME\", P.\"KANA\", B.\"BYONM\", R.\"ROOMNM\","));
    q.add(QStringLiteral("  E.\"NYUDTM\" AS \"ENTDTM\", X.\"TAIDTM\" AS \"EXTDTM\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_KANJA\" P ON P.\"ID\" = D.\"ID\" AND P.\"ACTKBN\" = 1 AND P.\"DELKBN\" = 0"));
    // The entry row of the stay row's own period (latest begun by then) and
    // the exit row that closes it (first from the stay row on).
    q.add(QStringLiteral("LEFT JOIN LATERAL (SELECT J.\"NYUDTM\" FROM \"RIV2\".\"D_NTDATA\" J WHERE J.\"NNTKNO\" = D.\"NNTKNO\""));
    q.add(QStringLiteral("  AND J.\"NKBN\" = 1 AND J.\"NKKBN\" = 1 AND J.\"BKSYU\" = 4 AND J.\"NYUDTM\" <= D.\"NYUDTM\""));
    q.add(QStringLiteral("  ORDER BY J.\"NYUDTM\" DESC, J.\"NTKNO\" DESC LIMIT 1) E ON TRUE"));
    q.add(QStringLiteral("LEFT JOIN LATERAL (SELECT T.\"TAIDTM\" FROM \"RIV2\".\"D_NTDATA\" T WHERE T.\"NNTKNO\" = D.\"NNTKNO\""));
    q.add(QStringLiteral("  AND T.\"NKBN\" = 1 AND T.\"TKKBN\" = 1 AND T.\"BKSYU\" = 4 AND T.\"NYUDTM\" >= D.\"NYUDTM\""));
    q.add(QStringLiteral("  ORDER BY T.\"NYUDTM\", T.\"NTKNO\" LIMIT 1) X ON TRUE"));
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 4 AND D.\"JOGAI\" <> 1"));
    // The moment and both bounds are compared as same-format minute text, so the text order is the
    // time order. Both bounds are inclusive, and an open stay counts as ending 9999-12-31 23:59.
    q.add(QStringLiteral("  AND :MOMENT BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD HH24:MI')"));
    q.add(QStringLiteral("  AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD HH24:MI'), '9999-12-31 23:59')"));
    // Sort 1 orders by kana, sort 2 by ward and room, and anything else by entry time. NTKNO
    // breaks remaining ties.
    switch (c.sort) {
    case 1:
        q.add(QStringLiteral("ORDER BY P.\"KANA\", E.\"NYUDTM\", D.\"NTKNO\""));
        break;
    case 2:
        q.add(QStringLiteral("ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"NTKNO\""));
        break;
    default:
        q.add(QStringLiteral("ORDER BY E.\"NYUDTM\", P.\"KANA\", D.\"NTKNO\""));
    }
    q.setStr(QStringLiteral("MOMENT"), c.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    QList<TrecPrn> recs;
    // Distinct chain numbers in first-seen order, so LoadStayScores is asked once for every chain.
    QList<int> chains;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TrecPrn r;
        r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        r.ID = d.asInt(QStringLiteral("ID"));
        r.KNJ_NAME = d.asStr(QStringLiteral("NAME"));
        r.ANK_NAME = d.asStr(QStringLiteral("KANA"));
        r.BYONM = d.asStr(QStringLiteral("BYONM"));
        r.ROOMNM = d.asStr(QStringLiteral("ROOMNM"));
        r.NYUDTM = dt(d, "ENTDTM");
        r.TAIDTM = dt(d, "EXTDTM");
        recs << r;
        if (!chains.contains(r.NNTKNO))
            chains << r.NNTKNO;
    }
    // An empty result returns before the score query runs.
    if (recs.isEmpty())
        return recs;

    // Stays excluded from aggregation are never listed, so every row counts.
    const QHash<int, TStayScores> scores = LoadStayScores(q, chains, true);
    for (TrecPrn &r : recs) {
        const auto it = scores.constFind(r.NNTKNO);
        // A record whose chain has no scores keeps empty dates, and its score cells print blank.
        if (it == scores.constEnd())
            continue;
        r.NHDTM = it->firstAt;
        r.NATEN = it->A1;
        r.NBTEN = it->B1;
        // Several evaluations at one time count as one.
        if (it->lastAt != it->firstAt) {
            r.THDTM = it->lastAt;
            r.TATEN = it->A2;
            r.TBTEN = it->B2;
            // With c.mihyo, a record with two distinct evaluation times is flagged and left out,
            // so only unevaluated or once-evaluated stays print.
            r.NOFLG = c.mihyo;
        }
    }
    return recs;
}

bool NothingToPrint(const QList<TrecPrn> &recs)
{
    for (const TrecPrn &r : recs)
        if (!r.NOFLG)
            return false;
    // True for an empty list as well.
    return true;
}

namespace {
struct Col {
    const char *caption;
    int width;
};
// Widths add up to 2435, so with kLeft the table ends at x 2685 on the page.
const Col kCols[] = {{"患者番号", 150}, {"患者氏名", 395}, {"病棟", 225},        {"病室", 225},
                     {"入棟対象日", 180}, {"評価日", 180},  {"Ａ項目", 110},      {"日常生活機能", 130},
                     {"退棟対象日", 180}, {"評価日", 180},  {"Ａ項目", 110},      {"日常生活機能", 130},
                     {"Ａ項目", 110},     {"日常生活機能", 130}};
constexpr int kLeft = 250;
constexpr int kRowH = 70;

QString ymd(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// Draws the page number, the moment title and the optional note, then two caption rows. It leaves
// y at 380, the top of the first data row.
void pageHead(TplPrev &p, const TChkKaiCond &c, int &y)
{
    p.FontSize(9);
    p.TextOutRB(2800, 2050, QStringLiteral("%1頁").arg(p.PageNumber()));
    p.FontSize(12);
    const QDateTime &m = c.moment;
    const QString title = QStringLiteral("%1年%2月%3日 %4時%5分").arg(m.date().year()).arg(m.date().month())
                              .arg(m.date().day()).arg(m.time().hour()).arg(m.time().minute()) +
                          QStringLiteral("時点入院中患者　回復期リハ評価入力確認リスト");
    p.TextOutCT(2970 / 2, 100, ToFullWidth(title));
    if (c.mihyo) {
        p.FontSize(10);
        p.TextOutLT(kLeft, 180, QStringLiteral("※未評価、又は評価が一つのみ対象"));
    }
    // Group captions over the last ten columns, then the column captions.
    int x = kLeft;
    // Fifteen edges for fourteen columns; xs[i + 1] is the right edge of column i.
    int xs[15];
    for (int i = 0; i < 14; ++i) {
        xs[i] = x;
        x += kCols[i].width;
    }
    xs[14] = x;
    const int y1 = 240, y2 = y1 + kRowH, y3 = y2 + kRowH;
    p.FontSize(10);
    const struct {
        int from, to;
        const char *text;
    } groups[] = {{4, 8, "入棟"}, {8, 12, "退棟"}, {12, 14, "改善"}};
    for (const auto &g : groups) {
        p.RectLine(xs[g.from], xs[g.to], y1, y2);
        p.TextRectFitCC(xs[g.from] + print::kCellPad, xs[g.to] - print::kCellPad, y1, y2, QString::fromUtf8(g.text));
    }
    for (int i = 0; i < 14; ++i) {
        // The longer 日常生活機能 caption is set at 7 points to fit its narrow column.
        p.FontSize(QString::fromUtf8(kCols[i].caption) == QStringLiteral("日常生活機能") ? 7 : 10);
        p.RectLine(xs[i], xs[i + 1], i < 4 ? y1 : y2, y3);
        p.TextRectFitCC(xs[i] + print::kCellPad, xs[i + 1] - print::kCellPad, i < 4 ? y1 : y2, y3,
                        QString::fromUtf8(kCols[i].caption));
    }
    y = y3;
}
}  // namespace

void DrawCheckList(TplPrev &p, const QList<TrecPrn> &recs, const TChkKaiCond &c, int Kptn)
{
    p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    p.LineWidth(1);
    int y = 0;
    bool started = false;
    for (const TrecPrn &r : recs) {
        if (r.NOFLG)
            continue;
        // A page begins before the first printed row and after any row that leaves y past 1900.
        // Rows start at 380 + 70k, so a page holds 22 rows: k = 21 starts at 1850 and the next y
        // is 1920.
        if (!started || y > 1900) {
            if (started)
                p.NewPage();
            started = true;
            pageHead(p, c, y);
        }
        const int b = y + kRowH;
        int x = kLeft;
        // Fourteen empty cells. The name, ward and room cells are drawn straight from the record,
        // and the other cells stay blank when their date is invalid.
        QStringList cells(14);
        cells[0] = QString::number(r.ID);
        cells[4] = ymd(r.NYUDTM);
        if (r.NHDTM.isValid()) {
            cells[5] = ymd(r.NHDTM);
            cells[6] = QString::number(r.NATEN);
            cells[7] = QString::number(r.NBTEN);
        }
        cells[8] = ymd(r.TAIDTM);
        if (r.THDTM.isValid()) {
            cells[9] = ymd(r.THDTM);
            cells[10] = QString::number(r.TATEN);
            cells[11] = QString::number(r.TBTEN);
        }
        // Improvement is the entry score minus the exit score, and it is shown only when both
        // evaluations exist.
        if (r.NHDTM.isValid() && r.THDTM.isValid()) {
            cells[12] = QString::number(r.NATEN - r.TATEN);
            cells[13] = QString::number(r.NBTEN - r.TBTEN);
        }
        for (int i = 0; i < 14; ++i) {
            const int x2 = x + kCols[i].width;
            const int pad = print::kCellPad;
            p.RectLine(x, x2, y, b);
            p.FontSize(10);
            switch (i) {
            // Kana is drawn small in the top 30 units of the row. The kanji name is fitted to the
            // column width below it.
            case 1:
                p.FontSize(8);
                p.TextRectFitLT(x + 10, x2 - pad, y + 2, y + 30, r.ANK_NAME);
                rpt::FitFontSize(p, r.KNJ_NAME, x2 - pad - x - 10);
                p.TextRectFitLB(x + 10, x2 - pad, y + 30, b - 2, r.KNJ_NAME);
                break;
            case 2:
            case 3: {
                const QString &t = i == 2 ? r.BYONM : r.ROOMNM;
                rpt::FitFontSize(p, t, x2 - pad - x - 10);
                p.TextRectFitLC(x + 10, x2 - pad, y, b, t);
                break;
            }
            case 6:
            case 10:
            case 12:
                if (!cells[i].isEmpty()) {
                    if (Kptn > 2)
                        p.Line(x, x2, y, b);  // the A score no longer applies
                    else
                        p.TextRectFitRC(x + pad, x2 - 10, y, b, cells[i]);
                }
                break;
            default:
                // Dates are centred, and numbers are right-aligned with a 10-unit right margin.
                if (i == 4 || i == 5 || i == 8 || i == 9)
                    p.TextRectFitCC(x + pad, x2 - pad, y, b, cells[i]);
                else
                    p.TextRectFitRC(x + pad, x2 - 10, y, b, cells[i]);
            }
            x = x2;
        }
        // The next row starts on this row's bottom edge; a y past 1900 starts a new page on the
        // next unflagged record.
        y = b;
    }
}

}  // namespace wards
