/*
 * Computes and draws Form 49. One query sums each kind-4 stay row's patient-days in the period
 * under the rehabilitation category of its period's entry row. Form49Figures turns those sums into
 * per-day averages and the ratio, and DrawForm49 lays them out as a nine-row table. The only state
 * shared between them is the TForm49Counts that CountForm49Inpatients returns.
 */
#include "Form49Store.h"

#include "WardSheetKit.h"
#include "print/plPrev.h"

namespace wards {

TForm49Counts CountForm49Inpatients(db::Query &q, const TForm49Cond &c)
{
    TForm49Counts n;
    // Inclusive day count: a period from the 1st to the 30th gives 30, the divisor of every
    // average.
    n.FintDAY = c.from.daysTo(c.to) + 1;
    q.clear();
    TStayDayFilter f;
    f.from = c.from;
    f.to = c.to;
    f.BKSYU = 4;
    f.withExcluded = c.withExcluded;
    f.BYOCD = c.BYOCD;
    f.last = TLastDay::BeforeLeaving;
    // AddStayDays writes the leading WITH part defining SR and P, which the SQL below extends with
    // a comma, so it must come right after clear.
    AddStayDays(q, f);
    // Each stay-day once, in the category of the entry row of the stay row's
    // own rehabilitation period (the chain's latest one begun by then).
    // A stay row's days are SD's without a row per day: its days in the
    // period less its leave days among them.
    q.add(QStringLiteral(", R AS (SELECT SR.\"NTKNO\", SR.\"NNTKNO\", SR.\"NYUDTM\","));
    // Example: FIRSTD 10 and LASTD 14 with one P day among them gives 5 - 1 = 4 patient-days.
    q.add(QStringLiteral("  SR.\"LASTD\" - SR.\"FIRSTD\" + 1 - (SELECT COUNT(*) FROM P WHERE P.\"NTKNO\" = SR.\"NTKNO\""));
    q.add(QStringLiteral("    AND P.\"DTE\" BETWEEN SR.\"FIRSTD\" AND SR.\"LASTD\") AS \"N\""));
    q.add(QStringLiteral("  FROM SR WHERE SR.\"LASTD\" >= SR.\"FIRSTD\")"));
    q.add(QStringLiteral("SELECT J.\"KAIKBN\", SUM(R.\"N\") AS \"N\" FROM R"));
    q.add(QStringLiteral("LEFT JOIN LATERAL (SELECT E.\"KAIKBN\" FROM \"RIV2\".\"D_NTDATA\" E"));
    q.add(QStringLiteral("  WHERE E.\"NNTKNO\" = R.\"NNTKNO\" AND E.\"NKBN\" = 1 AND E.\"NKKBN\" = 1 AND E.\"BKSYU\" = 4"));
    q.add(QStringLiteral("    AND E.\"NYUDTM\" <= R.\"NYUDTM\""));
    // Ties on NYUDTM go to the higher NTKNO, so one entry row is picked; the LEFT JOIN keeps stay
    // rows with no entry row, which group under a null KAIKBN.
    q.add(QStringLiteral("  ORDER BY E.\"NYUDTM\" DESC, E.\"NTKNO\" DESC LIMIT 1) J ON TRUE"));
    q.add(QStringLiteral("GROUP BY J.\"KAIKBN\""));
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const qint64 count = d.value(QStringLiteral("N")).toLongLong();
        n.FintNSU += count;
        // A null category, or one outside 1..6, still adds to FintNSU but to no category, so ② to
        // ⑦ can sum to less than ①.
        const int k = d.isNull(QStringLiteral("KAIKBN")) ? 0 : d.asInt(QStringLiteral("KAIKBN"));
        if (k >= 1 && k <= 6)
            n.FaryNSU[k] += count;
    }
    q.close();
    return n;
}

std::array<QString, 9> Form49Figures(const TForm49Counts &n)
{
    const QString pat = QStringLiteral("0.00");
    std::array<QString, 9> r;
    // Example: 300 patient-days over 30 days prints ① as 10.00; with 240 of them in categories
    // 1..6, ⑧ is 8.00 and ⑧／① is 80.00.
    r[0] = Figure(n.FintNSU, n.FintDAY, pat);
    qint64 sub = 0;
    for (int k = 1; k <= 6; ++k) {
        r[k] = Figure(n.FaryNSU[k], n.FintDAY, pat);
        sub += n.FaryNSU[k];
    }
    r[7] = Figure(sub, n.FintDAY, pat);
    // ⑧／① × 100: the day count cancels out.
    r[8] = Figure(sub * 100, n.FintNSU, pat);
    return r;
}

void DrawForm49(TplPrev &p, const TForm49Counts &n, const TForm49Cond &c)
{
    static const char *const captions[] = {
        "当該病棟の１日平均入院患者数",
        "脳血管疾患、脊髄損傷、頭部外傷、くも膜下出血のシャント手術後、脳腫瘍、脳炎、脊髄炎、多発性神経炎、多発性硬化症、"
        "腕神経叢損傷棟の発症、義肢装着訓練を要する状態又は手術後２か月以内（再掲）",
        "大腿骨、骨盤、脊椎、股関節又は膝関節の骨折の発症、二肢以上の多発骨折の発症後又は手術後２か月以内（再掲）",
        "外科手術又は肺炎等の治療時の安静により生じた廃用症候群を有しており、手術後又は発症後２か月以内（再掲）",
        "大腿骨、骨盤、脊椎、股関節又は膝関節の神経、筋又は靭帯損傷後１か月以内（再掲）",
        "股関節又は膝関節の置換術後１か月以内（再掲）",
        "②～⑥に準ずるもの（再掲）",
        "小計（②＋③＋④＋⑤＋⑥＋⑦）",
        "入院患者の比率",
    };
    static const char *const marks[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑧／①"};
    const std::array<QString, 9> fig = Form49Figures(n);

    p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    p.FontSize(18);
    p.TextOutLT(150, 150, QStringLiteral("入院患者構成期間集計出力"));
    p.FontSize(14);
    p.TextOutLT(150, 300, QStringLiteral("抽出期間：") + c.from.toString(QStringLiteral("yyyy/MM/dd")) +
                               QStringLiteral(" ～ ") + c.to.toString(QStringLiteral("yyyy/MM/dd")));
    p.TextRectFitLT(150, 1950, 380, 380, QStringLiteral("病　　棟：") + c.wardText);

    // caption | mark | value | unit
    const int xL = 150, xCap = 1250, xMark = 1450, xVal = 1820, xR = 1950;
    const int top = 500, fixed = 100;
    p.LineWidth(3);
    int y = top;
    for (int i = 0; i < 9; ++i) {
        p.FontSize(12);
        // The ratio row's mark ⑧／① needs a wider cell, so its caption cell gives up 100 units on
        // the left.
        const int markLeft = i == 8 ? xCap - 100 : xCap;
        int bottom = y + fixed;
        // Captions ② to ⑤ are long, so they are wrapped and the row grows to the wrapped text's
        // end plus a margin; the other rows keep the fixed 100-unit height.
        if (i >= 1 && i <= 4) {
            QStringList lines{QString::fromUtf8(captions[i])};
            const int end = p.StringListOut(lines, 0, 2, 50, xL + 20, markLeft - 20, y + 15, y + 2000);
            bottom = std::max(bottom, end + 15);
        } else {
            p.TextRectFitLC(xL + 20, markLeft - 10, y, bottom, QString::fromUtf8(captions[i]));
        }
        p.TextRectFitCC(markLeft + print::kCellPad, xMark - print::kCellPad, y, bottom, QString::fromUtf8(marks[i]));
        p.TextRectFitRC(xMark + print::kCellPad, xVal, y, bottom, fig[i]);
        p.TextRectFitLC(xVal + 20, xR - print::kCellPad, y, bottom, i == 8 ? QStringLiteral("％") : QStringLiteral("名"));
        p.Line(markLeft, markLeft, y, bottom);
        p.Line(xL, xR, bottom, bottom);
        y = bottom;
    }
    // The value column's left rule is drawn once after the loop, when the table's final bottom is
    // known.
    p.Line(xMark, xMark, top, y);
    p.RectLine(xL, xR, top, y);
}

}  // namespace wards
