/*
 * Loads the discharges of a period, both as a list of patients and as counts per discharge
 * destination, and turns each into CSV lines and printed pages. Both loaders share the FROM and
 * WHERE lines of addDischargeRows, so the list and the summary filter the same discharges by
 * period, kind, department, ward and exclusion. The list path is LoadDischarges followed by
 * DischargeCsvLines or DrawDischargeList. The summary path is LoadDestinationCounts followed by
 * DestinationCsvLines or DrawDestinationSummary. Both printed forms open with
 * drawDischargeHeading, and both CSV files open with the same four condition lines.
 */
#include "TaiKanStore.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <algorithm>
#include <utility>

namespace {

const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString kMincho = QStringLiteral("ＭＳ 明朝");

QDate dateOf(const QString &yyyyMMdd) { return rpt::DateOfText(yyyyMMdd); }
QString slashDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The discharges of the period under the conditions: FROM (with `joins`)
// and WHERE lines.
void addDischargeRows(db::Query &q, const TTaiCond &c, const QStringList &joins = {})
{
    // Only rows with NKBN 1 and TAIKBN 1 count. The discharge moment is compared as yyyyMMdd text,
    // so both period ends are inclusive whatever the time of day.
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.SQL << joins;
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND D.\"TAIKBN\" = 1"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"TAIDTM\",'YYYYMMDD') BETWEEN :FDTE AND :TDTE"));
    q.setStr(QStringLiteral("FDTE"), c.from.toString(QStringLiteral("yyyyMMdd")), 8);
    q.setStr(QStringLiteral("TDTE"), c.to.toString(QStringLiteral("yyyyMMdd")), 8);
    // A kindItem of 0 or below means every kind. Otherwise the stored kind is kindItem - 1, so
    // item 1 selects BKSYU 0.
    if (c.kindItem > 0) {
        q.add(QStringLiteral("   AND D.\"BKSYU\" = :BKSYU"));
        q.setInt(QStringLiteral("BKSYU"), c.kindItem - 1);
    }
    rpt::AddCodeCondition(q, QStringLiteral("KACD"), c.KACD);
    rpt::AddCodeCondition(q, QStringLiteral("BYOCD"), c.BYOCD);
    // When jogai is set, rows flagged JOGAI 1 are dropped; when it is unset they are kept.
    if (c.jogai)
        q.add(QStringLiteral("   AND D.\"JOGAI\" != 1"));
}

}  // namespace

QString DischargeKindText(int kindItem, bool longRehab)
{
    if (kindItem <= 0)
        return QStringLiteral("全て");
    // Item 5 without longRehab gets a fixed short name. Every other item, and item 5 with
    // longRehab, takes the full name of kind kindItem - 1.
    if (kindItem == 5 && !longRehab)
        return QStringLiteral("回復");
    return rpt::KindNameFull(kindItem - 1);
}

TTaiKanResult LoadDischarges(db::Query &q, const TTaiCond &c)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"TAIDTM\", TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') AS TAIDTE"));
    q.add(QStringLiteral("     , D.\"KACD\", D.\"BYOCD\", D.\"ROOMNO\", D.\"BKSYU\", D.\"ID\", D.\"JOGAI\", D.\"DKBN\", D.\"ZAIKBN\""));
    q.SQL << rpt::StayJoinColumns();
    q.add(QStringLiteral("     , N.\"NYUDTM\" AS NYDTM, TO_CHAR(N.\"NYUDTM\",'YYYY-MM-DD') AS NYUDTE"));
    addDischargeRows(q, c, rpt::StayJoinLines());
    static const char *orders[] = {
        "TAIDTE, Z.\"KANA\", D.\"BYOCD\"",
        "Z.\"KANA\", TAIDTE, D.\"BYOCD\"",
        "D.\"KACD\", TAIDTE, Z.\"KANA\"",
        "D.\"BYOCD\", TAIDTE, Z.\"KANA\"",
    };
    // An out-of-range sort index falls back to discharge-day order. The discharge moment and NTKNO
    // break any remaining ties, so the order is stable between runs.
    q.add(QStringLiteral(" ORDER BY %1, D.\"TAIDTM\", D.\"NTKNO\"")
              .arg(QLatin1String(orders[c.sort >= 0 && c.sort < 4 ? c.sort : 0])));
    db::Dataset d = q.open();

    TTaiKanResult out;
    rpt::TDestinationMaster dest;
    dest.load(q);
    // The legend lists the destinations valid on the period's first day, whatever the discharge
    // days are.
    for (const rpt::TDestination &r : dest.validRows(rpt::DayText(c.from)))
        out.legend << r.TSNM;
    for (d.first(); !d.eof(); d.next()) {
        TTaiRow r;
        r.TAIDTM = d.asDateTime(QStringLiteral("TAIDTM"));
        r.TAIDTE = d.asStr(QStringLiteral("TAIDTE"));
        rpt::ReadListPerson(d, r);
        const QDate taiDay = dateOf(r.TAIDTE);
        r.AGE = rpt::AgeOn(r.BIRTH, taiDay);
        r.NYUDTM = d.asDateTime(QStringLiteral("NYDTM"));
        const QDate nyuDay = dateOf(d.asStr(QStringLiteral("NYUDTE")));
        // Days in hospital count both ends: admission and discharge on the same day give 1, and
        // admission the day before gives 2. An unreadable admission day leaves NSU as TTaiRow sets
        // it.
        if (nyuDay.isValid())
            r.NSU = int(nyuDay.daysTo(taiDay)) + 1;
        r.JOGAI = d.asInt(QStringLiteral("JOGAI"));
        r.DKBN = d.asInt(QStringLiteral("DKBN"));
        r.ZAIKBN = d.asInt(QStringLiteral("ZAIKBN"));
        r.kbn = rpt::ShortDestination(dest, r.ZAIKBN, r.TAIDTE);
        // Every row adds to total, while death-like codes and home returns are counted separately.
        // The rate's denominator is therefore total minus deathLike.
        ++out.total;
        if (rpt::IsDeathLikeCode(r.ZAIKBN))
            ++out.deathLike;
        if (rpt::IsHomeReturn(r.kbn))
            ++out.home;
        out.rows << r;
    }
    return out;
}

QString HomeReturnRateCsv(const TTaiKanResult &r)
{
    // There is no guard for a zero denominator here; DischargeCsvLines checks total == deathLike
    // first and writes a dash instead.
    return rpt::FormatRatio(r.home, r.total - r.deathLike, QStringLiteral("#.00"));
}

QString HomeReturnRatePrint(const TTaiKanResult &r)
{
    // Unlike the CSV form, a period where every discharge is death-like prints 0.00% rather than a
    // dash.
    if (r.total == r.deathLike)
        return QStringLiteral("0.00%");
    return rpt::FormatRatio(r.home, r.total - r.deathLike, QStringLiteral("##0.00")) + QLatin1Char('%');
}

namespace {

// Condition lines 2 to 5 of both files.
QStringList dischargeConditionLines(const TTaiCond &c, bool longRehab)
{
    // The kind line takes longRehab from the caller: the list passes true and the destination
    // summary passes false.
    return {rpt::TCsvLine()
                .text(QStringLiteral("対象日付："))
                .text(slashDate(c.from) + QStringLiteral(" ～ ") + slashDate(c.to))
                .str(),
            rpt::TCsvLine().text(QStringLiteral("種別：")).text(DischargeKindText(c.kindItem, longRehab)).str(),
            rpt::TCsvLine()
                .text(QStringLiteral("病　棟："))
                .text(c.wardText)
                .text(QStringLiteral("診療科："))
                .text(c.deptText)
                .str(),
            rpt::TCsvLine()
                .text(c.jogai ? QStringLiteral("評価集計除外患者除く") : QStringLiteral("評価集計除外患者含む"))
                .str()};
}

}  // namespace

QStringList DischargeCsvLines(const TTaiKanResult &r, const TTaiCond &c)
{
    QStringList lines{QStringLiteral("退院患者一覧")};
    lines << dischargeConditionLines(c, true);
    rpt::TCsvLine h;
    // Seventeen captions, in the same order as each row's cells are appended below.
    for (const char16_t *s : {u"退院日", u"診療科コード", u"診療科名", u"病棟コード", u"病棟名", u"病室番号",
                              u"病室名", u"患者番号", u"氏名", u"かな", u"性別", u"年齢", u"入院日", u"入院日数",
                              u"死亡退院", u"退院経路", u"評価集計除外患者"})
        h.text(QString::fromUtf16(s));
    lines << h.str();
    for (const TTaiRow &t : r.rows) {
        rpt::TCsvLine l;
        l.bare(slashDate(dateOf(t.TAIDTE))).num(t.KACD).escaped(t.KANM).num(t.BYOCD).escaped(t.BYONM);
        l.num(t.ROOMNO).escaped(t.ROOMNM).num(t.ID).escaped(t.KNJNM).escaped(t.KNJANM).text(t.SEX).num(t.AGE);
        l.bare(slashDate(t.NYUDTM.date())).num(t.NSU);
        l.text(t.DKBN == 1 ? QStringLiteral("死亡") : QString());
        l.text(rpt::DestinationFileLabel(t.kbn.KBNNM));
        l.text(t.JOGAI == 1 ? QStringLiteral("除外") : QString());
        lines << l.str();
    }
    // The totals and the rate appear only when c.general() holds.
    if (c.general()) {
        lines << rpt::TCsvLine().text(QStringLiteral("退院患者数：")).num(r.total).str();
        lines << rpt::TCsvLine().text(QStringLiteral("死亡等患者数：")).num(r.deathLike).str();
        lines << rpt::TCsvLine().text(QStringLiteral("自宅等復帰数：")).num(r.home).str();
        rpt::TCsvLine rate;
        rate.text(QStringLiteral("自宅等復帰率："));
        if (r.total == r.deathLike)
            rate.text(QStringLiteral("-"));
        else
            rate.bare(HomeReturnRateCsv(r));
        lines << rate.text(QStringLiteral("%")).str();
    }
    return lines;
}

namespace {

constexpr int kPad = print::kCellPad;

// The heading of both portrait pages: title and the two condition lines.
void drawDischargeHeading(TplPrev &prev, const QString &title, const TTaiCond &c, bool longRehab)
{
    prev.FontName(kPMincho);
    prev.FontStyle(fsNone);
    prev.FontSize(14);
    prev.TextRectCC(150, 1950, 144, 210, title);
    prev.FontName(kMincho);
    prev.FontSize(12);
    prev.TextOutLT(150, 215, QStringLiteral("抽出期間：") + slashDate(c.from) + QStringLiteral(" ～ ") + slashDate(c.to));
    const QString jogai = c.jogai ? QStringLiteral("《除外患者除く》") : QStringLiteral("《除外患者含む》");
    // The kind text is fitted between x 1000 and 40 units left of the exclusion label, which is
    // drawn right-aligned at 1950. This way the two never overlap.
    prev.TextRectFitLT(1000, 1950 - prev.TextWidth(jogai) - 40, 215, 215,
                       QStringLiteral("評価種別：") + DischargeKindText(c.kindItem, longRehab));
    prev.TextOutRT(1950, 215, jogai);
    prev.TextRectFitLT(150, 1000 - 40, 265, 265, QStringLiteral("病　　棟：") + c.wardText);
    prev.TextRectFitLT(1000, 1950, 265, 265, QStringLiteral("診 療 科：") + c.deptText);
    // Leaves the proportional font set for the caller's next drawing.
    prev.FontName(kPMincho);
}

class TTaiKanPrinter {
public:
    TTaiKanPrinter(TplPrev &p, const TTaiKanResult &r, const TTaiCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t)
    {
    }

    void draw()
    {
        drawDischargeHeading(prev, QStringLiteral("退　院　患　者 一 覧"), cond, true);
        // Without the band the legend starts at 330. The band covers 330 to 390, so with it the
        // legend moves to 400.
        int y = 330;
        if (cond.general()) {
            band();
            y = 400;
        }
        // The legend, two names a line.
        prev.FontSize(6);
        for (int i = 0; i < res.legend.size(); i += 2) {
            prev.TextRectFitLT(150, 1000 - 20, y, y, res.legend[i]);
            if (i + 1 < res.legend.size())
                prev.TextRectFitLT(1000, 1950, y, y, res.legend[i + 1]);
            y += 30;
        }
        y += 20;
        heading(y);
        y += 50;
        for (const TTaiRow &r : res.rows) {
            // Rows are 64 high. Once y passes 2800, a new page starts at 144 with its own column
            // heading.
            if (y > 2800) {
                prev.NewPage();
                y = 144;
                heading(y);
                y += 50;
            }
            row(r, y);
            y += 64;
        }
    }

private:
    // Fourteen edges bound thirteen columns; column i runs from kCols[i] to kCols[i + 1].
    static constexpr int kCols[] = {150, 350, 400, 590, 780, 910, 1270, 1340, 1410, 1610, 1730, 1790, 1890, 1950};

    void band()
    {
        const QStringList captions{QStringLiteral("退院患者数"), QStringLiteral("死亡等患者数"),
                                   QStringLiteral("自宅等復帰数"), QStringLiteral("自宅等復帰率")};
        const QStringList values{rpt::FormatInt(res.total, QStringLiteral("#,0")),
                                 rpt::FormatInt(res.deathLike, QStringLiteral("#,0")),
                                 rpt::FormatInt(res.home, QStringLiteral("#,0")), HomeReturnRatePrint(res)};
        // Draws four boxes 450 apart, each made of a 250-wide silver caption cell and a value cell
        // ending at x + 440.
        for (int i = 0; i < 4; ++i) {
            const int x = 150 + i * 450;
            rpt::FillSilver(prev, x, x + 250, 330, 390);
            prev.LineWidth(0);
            prev.RectLine(x, x + 440, 330, 390);
            prev.Line(x + 250, x + 250, 330, 390);
            prev.FontSize(10);
            prev.TextRectFitCC(x + kPad, x + 250 - kPad, 330, 390, captions[i]);
            prev.FontSize(11);
            prev.TextRectFitRC(x + 250 + kPad, x + 430, 330, 390, values[i]);
        }
    }

    void heading(int y)
    {
        rpt::SilverBand(prev, 150, 1950, y, y + 50, 0);
        prev.FontSize(8);
        static const char16_t *captions[] = {u"退院日", u"科",   u"退院時病棟", u"退院時病室", u"患者番号",
                                             u"氏名",   u"性別", u"年齢",       u"入院日",     u"入院日数",
                                             u"死亡",   u"退経路", u"除外"};
        for (int i = 0; i < 13; ++i) {
            prev.Line(kCols[i + 1], kCols[i + 1], y, y + 50);
            prev.TextRectFitCC(kCols[i] + kPad, kCols[i + 1] - kPad, y, y + 50, QString::fromUtf16(captions[i]));
        }
        // The footer is drawn with each column heading, and heading runs once per page, so every
        // page gets the print time and its page number.
        prev.FontSize(8);
        prev.TextOutLT(150, 2842, printTime);
        prev.TextOutRT(1950, 2842, QStringLiteral("%1頁").arg(prev.PageNumber()));
    }

    void row(const TTaiRow &r, int y)
    {
        const int bot = y + 64;
        const int top = y + 24;  // texts sit in the lower part of the row
        prev.LineWidth(0);
        for (int x : kCols)
            prev.Line(x, x, y, bot);
        prev.Line(150, 1950, bot, bot);
        auto cell = [&](int i) { return std::pair<int, int>(kCols[i], kCols[i + 1]); };
        prev.FontSize(10);
        auto centred = [&](int i, const QString &text) {
            prev.TextRectFitCC(kCols[i] + kPad, kCols[i + 1] - kPad, top, bot, text);
        };
        auto right = [&](int i, const QString &text) {
            prev.TextRectFitRC(kCols[i] + kPad, kCols[i + 1] - 5, top, bot, text);
        };
        prev.FontSize(10);
        centred(0, slashDate(dateOf(r.TAIDTE)));
        centred(1, r.KANM);
        // Ward, room and name shrink their font to fit the cell width, then are drawn left-aligned
        // 3 units in.
        for (auto [i, text] : {std::pair<int, QString>(2, r.BYONM), std::pair<int, QString>(3, r.ROOMNM),
                               std::pair<int, QString>(5, r.KNJNM)}) {
            const auto [x1, x2] = cell(i);
            rpt::FitFontSize(prev, text, x2 - kPad - x1 - 3);
            prev.TextRectFitLC(x1 + 3, x2 - kPad, top, bot, text);
        }
        // Restores the size that FitFontSize may have lowered in the loop above.
        prev.FontSize(10);
        right(4, QString::number(r.ID));
        centred(6, r.SEX);
        right(7, QString::number(r.AGE));
        centred(8, slashDate(r.NYUDTM.date()));
        right(9, QString::number(r.NSU));
        if (r.DKBN == 1)
            centred(10, QStringLiteral("死"));
        centred(11, r.kbn.KBNNM);
        if (r.JOGAI == 1)
            centred(12, QStringLiteral("除"));
        // The kana sits in the upper strip of the name column, above the name drawn in the lower
        // part of the row.
        prev.FontSize(7);
        prev.TextRectFitLT(kCols[5] + 3, kCols[6] - kPad, y + 2, top, r.KNJANM);
    }

    TplPrev &prev;
    const TTaiKanResult &res;
    const TTaiCond &cond;
    QString printTime;
};

}  // namespace

void DrawDischargeList(TplPrev &prev, const TTaiKanResult &r, const TTaiCond &c, const QString &printTime)
{
    TTaiKanPrinter(prev, r, c, printTime).draw();
}

// ------------------------------------------------------------ summary

void DestinationDefaultPeriod(const QDate &today, QDate &from, QDate &to)
{
    // to is the last day of the month before today's month. from is the first day of the month
    // five months before that, giving six whole months: any day of the seventh month yields the
    // first of the first month to the end of the sixth.
    to = QDate(today.year(), today.month(), 1).addDays(-1);
    from = QDate(to.year(), to.month(), 1).addMonths(-5);
}

int TTaiSyukeiResult::total() const
{
    int n = 0;
    // Only rows with a code below rpt::kDeathLikeCode count toward the total.
    for (const TTaiSyukeiRow &r : rows)
        if (r.ZAIKBN < rpt::kDeathLikeCode)
            n += r.NINZU;
    return n;
}

int TTaiSyukeiResult::home() const
{
    int n = 0;
    // Rows with ZAIFLG 0 count as returns home.
    for (const TTaiSyukeiRow &r : rows)
        if (r.ZAIFLG == 0)
            n += r.NINZU;
    return n;
}

TTaiSyukeiLoad LoadDestinationCounts(db::Query &q, const TTaiCond &c, const QString &versionStart,
                                     TTaiSyukeiResult &out)
{
    out = TTaiSyukeiResult();
    rpt::TDestinationMaster dest;
    dest.load(q);
    // Each destination of the version becomes a row, in master order, with a zero count, so
    // destinations with no discharges still show.
    const QList<rpt::TDestination> version = dest.versionRows(versionStart);
    if (version.isEmpty())
        return TTaiSyukeiLoad::NoDestinations;
    for (const rpt::TDestination &d : version) {
        QString name = d.TSNM;
        if (d.TSCD == rpt::kDeathLikeCode)
            name += QStringLiteral("(※1)");
        out.rows << TTaiSyukeiRow{d.TSCD, name, 0, d.ZKBN};
    }
    // Death discharges go to this row, which is appended last, because the query maps DKBN 1 to
    // code 999 whatever the destination.
    out.rows << TTaiSyukeiRow{999, QStringLiteral("死亡退院数(※2)"), 0, 1};

    q.clear();
    q.add(QStringLiteral("SELECT CASE WHEN D.\"DKBN\" = 1 THEN 999 ELSE D.\"ZAIKBN\" END AS \"CODE\", COUNT(*) AS \"N\""));
    addDischargeRows(q, c);
    // Groups by the first selected column, which is the mapped code.
    q.add(QStringLiteral(" GROUP BY 1"));
    db::Dataset &d = q.open();
    for (d.first(); !d.eof(); d.next()) {
        const int code = d.asInt(QStringLiteral("CODE"));
        auto it = std::find_if(out.rows.begin(), out.rows.end(), [&](const TTaiSyukeiRow &r) { return r.ZAIKBN == code; });
        // A code with no matching row stops the load at once; out then holds only the counts made
        // so far.
        if (it == out.rows.end())
            return TTaiSyukeiLoad::UnknownCode;
        it->NINZU += d.asInt(QStringLiteral("N"));
    }
    return TTaiSyukeiLoad::Loaded;
}

QString DestinationRatioCsv(const TTaiSyukeiResult &r)
{
    // With a total of 0 the CSV shows a dash, while the printed form leaves the value empty.
    return r.total() == 0 ? QStringLiteral("-") : rpt::FormatRatio(r.home(), r.total(), QStringLiteral("#.00"));
}

QString DestinationRatioPrint(const TTaiSyukeiResult &r)
{
    return r.total() == 0 ? QString() : rpt::FormatRatio(r.home(), r.total(), QStringLiteral("#,0.00"));
}

QStringList DestinationCsvLines(const TTaiSyukeiResult &r, const TTaiCond &c)
{
    QStringList lines{QStringLiteral("退院先集計")};
    lines << dischargeConditionLines(c, false);
    lines << rpt::TCsvLine().text(QStringLiteral("退院患者数(※1※2は除く)")).num(r.total()).str();
    for (const TTaiSyukeiRow &row : r.rows)
        lines << rpt::TCsvLine().text(row.FLDNM).num(row.NINZU).text(QStringLiteral("名")).str();
    if (c.general()) {
        rpt::TCsvLine l;
        l.text(QStringLiteral("自宅等に退院するものの割合")).bare(DestinationRatioCsv(r)).text(QStringLiteral("%"));
        lines << l.str();
    }
    return lines;
}

void DrawDestinationSummary(TplPrev &prev, const TTaiSyukeiResult &r, const TTaiCond &c, const QString &printTime)
{
    drawDischargeHeading(prev, QStringLiteral("退　院　先　集　計　表"), c, false);
    struct Line {
        QString label, value, unit;
    };
    QList<Line> lines;
    lines << Line{QStringLiteral("退院患者数(※1※2は除く)"), rpt::FormatInt(r.total(), QStringLiteral("#,0")),
                  QStringLiteral("名")};
    for (const TTaiSyukeiRow &row : r.rows)
        lines << Line{row.FLDNM, rpt::FormatInt(row.NINZU, QStringLiteral("#,0")), QStringLiteral("名")};
    if (c.general())
        lines << Line{QStringLiteral("自宅等に退院するものの割合"), DestinationRatioPrint(r), QStringLiteral("%")};
    const int top = 330;
    const int h = 72;
    // All lines go on one page, 72 units each starting from 330; the table frame ends at bottom.
    const int bottom = top + h * int(lines.size());
    prev.FontName(kMincho);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = top + i * h;
        if (i > 0) {
            // Thick rules set the total line apart from the destinations and, under general
            // conditions, set the ratio line apart from them too.
            const bool thick = i == 1 || (c.general() && i == lines.size() - 1);
            prev.LineWidth(thick ? 2 : 0);
            prev.Line(200, 1900, y, y);
        }
        prev.FontSize(11);
        // Labels shrink, within the bounds 11 and 6, to fit left of the divider at 1650.
        rpt::FitFontSize(prev, lines[i].label, 1650 - kPad - 220, 11, 6);
        prev.TextRectFitLC(220, 1650 - kPad, y, y + h, lines[i].label);
        prev.FontSize(11);
        prev.TextRectFitRC(1650 + kPad, 1830, y, y + h, lines[i].value);
        prev.TextRectFitLC(1840, 1900 - kPad, y, y + h, lines[i].unit);
    }
    prev.LineWidth(0);
    prev.Line(1650, 1650, top, bottom);
    prev.LineWidth(3);
    prev.RectLine(200, 1900, top, bottom);
    prev.LineWidth(0);
    prev.FontSize(8);
    prev.TextOutLT(200, 2800, printTime);
}
