/*
 * Builds the admission movements list. LoadMovements runs one query over the stretch table and its
 * stay joins, filtered by period, checked movement kinds and ward, and fills each discharged row's
 * route from a destination master read once. MovementCsvLines and DrawMovementList turn those rows
 * into CSV lines and printed pages, both reading the same TNTCond and showing its checked kinds
 * through movementNames. The CSV cells and the printed columns are laid out separately, so a
 * column added to one needs its own change in the other.
 */
#include "NTStore.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

namespace {

const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString kMincho = QStringLiteral("ＭＳ 明朝");

QString minuteText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
}
QString slashDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

}  // namespace

// The checked kinds always come in the order 入院, 転入, 転出, 退院; the CSV writes each as its own cell
// and the page wraps each in brackets.
QStringList TNTCond::movementNames() const
{
    QStringList out;
    if (nyu)
        out << QStringLiteral("入院");
    if (tin)
        out << QStringLiteral("転入");
    if (tout)
        out << QStringLiteral("転出");
    if (tai)
        out << QStringLiteral("退院");
    return out;
}

QList<TNTRow> LoadMovements(db::Query &q, const TNTCond &c)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"BYOCD\", D.\"ROOMNO\", D.\"BKSYU\", D.\"KACD\", D.\"ID\""));
    q.add(QStringLiteral("     , D.\"NYUKBN\", D.\"NYUDTM\", D.\"TAIKBN\", D.\"TAIDTM\", D.\"JOGAI\", D.\"DKBN\", D.\"BIKO\""));
    q.add(QStringLiteral("     , D.\"ZAIKBN\", TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') AS TAIDTE"));
    q.add(QStringLiteral("     , TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') AS NYUDTE"));
    q.SQL << rpt::StayJoinColumns();
    q.add(QStringLiteral("     , N.\"NYUDTM\" AS NYUIN, T.\"TAIDTM\" AS TAIIN"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.SQL << rpt::StayJoinLines(true);
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    // A stretch is in the period when its start day or its end day falls between FDTE and TDTE,
    // and the yyyyMMdd texts sort as the dates do. For a period from the 1st to the 10th, a
    // stretch from the 8th to the 12th matches on its start.
    q.add(QStringLiteral("   AND (TO_CHAR(D.\"NYUDTM\",'YYYYMMDD') BETWEEN :FDTE AND :TDTE"));
    q.add(QStringLiteral("     OR TO_CHAR(D.\"TAIDTM\",'YYYYMMDD') BETWEEN :FDTE AND :TDTE"));
    if (c.zai) {
        // Began before and still there after the period (an open stretch never ends).
        q.add(QStringLiteral("     OR (TO_CHAR(D.\"NYUDTM\",'YYYYMMDD') <= :FDTE"));
        q.add(QStringLiteral("         AND COALESCE(TO_CHAR(D.\"TAIDTM\",'YYYYMMDD'),'99991231') >= :TDTE)"));
    }
    // Closes the OR group, so the kind and ward tests below bind every branch, the spanning one
    // included.
    q.add(QStringLiteral("       )"));
    q.setStr(QStringLiteral("FDTE"), c.from.toString(QStringLiteral("yyyyMMdd")), 8);
    q.setStr(QStringLiteral("TDTE"), c.to.toString(QStringLiteral("yyyyMMdd")), 8);
    // Each checked box adds one OR'd test on the stretch's own codes: admission and transfer in by
    // NYUKBN, transfer out and discharge by TAIKBN. The test is not tied to the period, so a
    // stretch admitted in the period and later transferred out matches with only 転出 checked.
    QStringList kinds;
    if (c.nyu)
        kinds << QStringLiteral("D.\"NYUKBN\" = 1");
    if (c.tin)
        kinds << QStringLiteral("D.\"NYUKBN\" = 2");
    if (c.tout)
        kinds << QStringLiteral("D.\"TAIKBN\" = 2");
    if (c.tai)
        kinds << QStringLiteral("D.\"TAIKBN\" = 1");
    q.add(QStringLiteral("   AND (%1)").arg(kinds.join(QStringLiteral(" OR "))));
    rpt::AddCodeCondition(q, QStringLiteral("BYOCD"), c.BYOCD);
    // Sort 1 groups each patient's stretches; otherwise the list runs by start time. NTKNO orders
    // stretches that tie on the earlier keys.
    q.add(c.sort == 1 ? QStringLiteral(" ORDER BY D.\"ID\", D.\"NYUDTM\", D.\"NTKNO\"")
                      : QStringLiteral(" ORDER BY D.\"NYUDTM\", D.\"ID\", D.\"NTKNO\""));
    db::Dataset d = q.open();

    QList<TNTRow> out;
    if (d.isEmpty())
        return out;
    rpt::TDestinationMaster dest;
    dest.load(q);
    for (d.first(); !d.eof(); d.next()) {
        TNTRow r;
        r.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        rpt::ReadListPerson(d, r);
        // Age on the stretch's start day, taken from the NYUDTE text.
        r.AGE = rpt::AgeOn(r.BIRTH, rpt::DateOfText(d.asStr(QStringLiteral("NYUDTE"))));
        r.NYUKBN = d.asInt(QStringLiteral("NYUKBN"));
        r.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
        r.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
        r.TAIDTM = d.asDateTime(QStringLiteral("TAIDTM"));
        r.JOGAI = d.asInt(QStringLiteral("JOGAI"));
        r.DKBN = d.asInt(QStringLiteral("DKBN"));
        r.BIKO = d.asStr(QStringLiteral("BIKO"));
        r.ZAIKBN = d.asInt(QStringLiteral("ZAIKBN"));
        r.NYUIN = d.asDateTime(QStringLiteral("NYUIN"));
        r.TAIIN = d.asDateTime(QStringLiteral("TAIIN"));
        // Only a discharge (TAIKBN 1) gets a route: the death text when DKBN is set, otherwise the
        // destination name for ZAIKBN as of the discharge day. Transfers keep an empty route.
        if (r.TAIKBN == 1)
            r.ROUTE = r.DKBN != 0 ? QStringLiteral("死亡退院")
                                  : rpt::FullDestination(dest, r.ZAIKBN, d.asStr(QStringLiteral("TAIDTE"))).KBNNM;
        out << r;
    }
    return out;
}

// Four condition lines, the caption line, then one line per row whose 25 cells follow the captions
// in order.
QStringList MovementCsvLines(const QList<TNTRow> &rows, const TNTCond &c)
{
    QStringList lines{rpt::TCsvLine().text(QStringLiteral("入退出情報一覧")).str(),
                      rpt::TCsvLine()
                          .text(QStringLiteral("対象日付："))
                          .text(slashDate(c.from) + QStringLiteral(" ～ ") + slashDate(c.to))
                          .str(),
                      rpt::TCsvLine().text(QStringLiteral("病　棟：")).text(c.wardText).str()};
    rpt::TCsvLine kinds;
    kinds.text(QStringLiteral("出力対象区分："));
    for (const QString &k : c.movementNames())
        kinds.text(k);
    lines << kinds.str();
    rpt::TCsvLine h;
    // These captions and the cells pushed per row must stay in the same order and number.
    for (const char16_t *s : {u"病棟コード", u"病棟名", u"病室番号", u"病室名", u"種別", u"診療科コード",
                              u"診療科名", u"患者番号", u"氏名", u"かな", u"性別", u"生年月日", u"年齢",
                              u"入室区分", u"入室日時", u"退室区分", u"退室日時", u"死亡", u"評価集計除外患者",
                              u"備考", u"退院経路", u"入院管理番号", u"入院時管理番号", u"入院日時", u"退院日時"})
        h.text(QString::fromUtf16(s));
    lines << h.str();
    for (const TNTRow &r : rows) {
        rpt::TCsvLine l;
        l.num(r.BYOCD).escaped(r.BYONM).num(r.ROOMNO).escaped(r.ROOMNM).text(rpt::KindShortAll(r.BKSYU));
        l.num(r.KACD).escaped(r.KANM).num(r.ID).escaped(r.KNJNM).escaped(r.KNJANM).text(r.SEX);
        l.bare(slashDate(r.BIRTH)).num(r.AGE);
        // Any NYUKBN other than 1 is written as 転入.
        l.text(r.NYUKBN == 1 ? QStringLiteral("入院") : QStringLiteral("転入")).bare(minuteText(r.NYUDTM));
        // Without a discharge or transfer out, both the kind cell and the time cell are still
        // written, empty, so the later cells stay under their captions.
        if (r.TAIKBN == 1)
            l.text(QStringLiteral("退院")).bare(minuteText(r.TAIDTM));
        else if (r.TAIKBN == 2)
            l.text(QStringLiteral("転出")).bare(minuteText(r.TAIDTM));
        else
            l.text(QString()).empty();
        l.text(r.DKBN != 0 ? QStringLiteral("○") : QString());
        l.text(r.JOGAI != 0 ? QStringLiteral("除外") : QString());
        l.escaped(r.BIKO).text(r.ROUTE);
        l.num(r.NTKNO).num(r.NNTKNO).bare(minuteText(r.NYUIN)).bare(minuteText(r.TAIIN));
        lines << l.str();
    }
    return lines;
}

namespace {

constexpr int kPad = print::kCellPad;

// Draws the list in one pass. It keeps references to the rows and the condition, so both must
// outlive draw.
class TNTPrinter {
public:
    TNTPrinter(TplPrev &p, const QList<TNTRow> &r, const TNTCond &c, const QString &t)
        : prev(p), rows(r), cond(c), printTime(t)
    {
    }

    // Rows are 60 high and a new page starts once y passes 1830: the first page starts its rows at
    // 380 and holds 25, later pages start at 200 and hold 28.
    void draw()
    {
        prev.FontName(kPMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(14);
        prev.TextRectCC(150, 2830, 140, 210, QStringLiteral("入 退 出 情 報 一 覧"));
        prev.FontName(kMincho);
        prev.FontSize(12);
        prev.TextOutLT(150, 215, QStringLiteral("抽出期間：") + slashDate(cond.from) + QStringLiteral(" ～ ") +
                                     slashDate(cond.to));
        QString kinds;
        for (const QString &k : cond.movementNames())
            kinds += QLatin1Char('[') + k + QLatin1Char(']');
        // The ward text stops 40 short of the kinds list, which is right-aligned to 2850 on the
        // same line, so the two never overlap; the width is measured at the current 12-point face.
        prev.TextRectFitLT(150, 2850 - prev.TextWidth(kinds) - 40, 265, 265, QStringLiteral("病　　棟：") + cond.wardText);
        prev.TextOutRT(2850, 265, kinds);
        prev.FontName(kPMincho);
        int y = 330;
        heading(y);
        y += 50;
        for (const TNTRow &r : rows) {
            if (y > 1830) {
                prev.NewPage();
                y = 150;
                heading(y);
                y += 50;
            }
            row(r, y);
            y += 60;
        }
    }

private:
    // Sixteen edges bound the fifteen columns; column i spans kCols[i] to kCols[i + 1], in
    // captions and cells alike.
    static constexpr int kCols[] = {130,  370,  560,  660,  730,  930,  1240, 1330,
                                    1420, 1510, 1840, 1930, 2260, 2350, 2430, 2850};

    void heading(int y)
    {
        // The silver band and the right rule of each column; the footer is printed here, so every
        // page gets one with the page number current at its heading.
        rpt::SilverBand(prev, 130, 2850, y, y + 50, 0);
        prev.FontSize(10);
        static const char16_t *captions[] = {u"病棟", u"病室", u"種別", u"科", u"患者番号", u"氏名", u"性別", u"年齢",
                                             u"入区", u"入室日時", u"退区", u"退室日時", u"死亡", u"除外", u"備考"};
        for (int i = 0; i < 15; ++i) {
            prev.Line(kCols[i + 1], kCols[i + 1], y, y + 50);
            prev.TextRectFitCC(kCols[i] + kPad, kCols[i + 1] - kPad, y, y + 50, QString::fromUtf16(captions[i]));
        }
        PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{130, 2850, 1900, true, 10});
    }

    // A text left in column `col` at the largest size that fits, narrowed below 6 points.
    void fit(int col, const QString &text, int y, int bot)
    {
        const int left = kCols[col] + 3, right = kCols[col + 1] - kPad;
        rpt::FitFontSize(prev, text, right - left);
        prev.TextRectFitLC(left, right, y, bot, text);
        // Back to the 10 points the following cells expect, after FitFontSize changed the size.
        prev.FontSize(10);
    }

    void cell(int col, const QString &text, int y, int bot)
    {
        prev.TextRectFitCC(kCols[col] + kPad, kCols[col + 1] - kPad, y, bot, text);
    }

    // Each row draws all sixteen vertical rules and its own bottom rule, so the grid grows with
    // the rows.
    void row(const TNTRow &r, int y)
    {
        const int bot = y + 60;
        prev.LineWidth(0);
        for (int x : kCols)
            prev.Line(x, x, y, bot);
        prev.Line(130, 2850, bot, bot);
        prev.FontSize(10);
        fit(0, r.BYONM, y, bot);
        fit(1, r.ROOMNM, y, bot);
        cell(2, rpt::KindShortAll(r.BKSYU), y, bot);
        cell(3, r.KANM, y, bot);
        // The patient number and the age are right-aligned, 5 short of their column's right edge.
        prev.TextRectFitRC(kCols[4] + kPad, kCols[5] - 5, y, bot, QString::number(r.ID));
        fit(5, r.KNJNM, y, bot);
        cell(6, r.SEX, y, bot);
        prev.TextRectFitRC(kCols[7] + kPad, kCols[8] - 5, y, bot, QString::number(r.AGE));
        cell(8, r.NYUKBN == 1 ? QStringLiteral("入院") : QStringLiteral("転入"), y, bot);
        cell(9, minuteText(r.NYUDTM), y, bot);
        if (r.TAIKBN == 1 || r.TAIKBN == 2) {
            cell(10, r.TAIKBN == 1 ? QStringLiteral("退院") : QStringLiteral("転出"), y, bot);
            cell(11, minuteText(r.TAIDTM), y, bot);
        }
        if (r.DKBN != 0)
            cell(12, QStringLiteral("○"), y, bot);
        if (r.JOGAI != 0)
            cell(13, QStringLiteral("除"), y, bot);
        fit(14, r.BIKO, y, bot);
    }

    TplPrev &prev;
    const QList<TNTRow> &rows;
    const TNTCond &cond;
    QString printTime;
};

}  // namespace

void DrawMovementList(TplPrev &prev, const QList<TNTRow> &rows, const TNTCond &c, const QString &printTime)
{
    TNTPrinter(prev, rows, c, printTime).draw();
}
