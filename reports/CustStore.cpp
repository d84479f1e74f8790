/*
 * Scoring helpers plus three customised reports: a daily patient evaluation list with day totals,
 * and a per-ward summary, each with CSV and printed output. CustScore sums the item arrays and
 * CustMeets applies the thresholds and the extra criteria; every loader here scores through them.
 * LoadCustDayList builds one line per evaluation from LoadDayStretches and then calls
 * CountDayTotals, which runs its own SQL on the same query object. LoadCustWardSummary relies on
 * LoadWardDays for the row frame and patient-day counts, then adds each stay's kept evaluation per
 * day. The printers are temporaries that hold references to their result and condition.
 */
#include "CustStore.h"

#include "CommonU.h"
#include "DayListKitU.h"
#include "StayPicksU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <QHash>
#include <QSet>

#include <numeric>

namespace {

constexpr int kPad = print::kCellPad;

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Builds an item column name with a two-digit number. For example, col("A", 3) gives "A03" and
// col("B", 12) gives "B12".
QString col(const char *prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
}

}  // namespace

// When JOKEN is nonzero, either A ≥ ATEN or B ≥ BTEN is enough; when it is zero, both are needed.
// From revision index 2 on, JudgeExtraCriteria can also make a row meet. For example, with ATEN 2,
// BTEN 3, A 2 and B 1, the row meets only when JOKEN is nonzero or the extra criteria hold.
bool CustMeets(int Kptn, int BKSYU, const TKijun &k, int A, int B, int C, int B67)
{
    const bool meets = k.JOKEN != 0 ? (A >= k.ATEN || B >= k.BTEN) : (A >= k.ATEN && B >= k.BTEN);
    return meets || (Kptn >= 2 && JudgeExtraCriteria(Kptn, BKSYU, A, B, C, B67));
}

// A and C are plain sums of their items, while B comes from CalcBScore for the revision and kind.
// B must have at least seven items, because B[5] + B[6] (the sixth and seventh items) are passed
// on as B67. Every caller here passes 13.
TCustScore CustScore(int Kptn, int BKSYU, const TKijun &k, std::span<const int> A, std::span<const int> B,
                     std::span<const int> C)
{
    TCustScore s;
    s.A = std::accumulate(A.begin(), A.end(), 0);
    s.C = std::accumulate(C.begin(), C.end(), 0);
    s.B = CalcBScore(Kptn, BKSYU, B);
    s.meets = CustMeets(Kptn, BKSYU, k, s.A, s.B, s.C, B[5] + B[6]);
    return s;
}

// ------------------------------------------------ customised daily list

QString MovementNote(const TDayStretch &s, const QString &day)
{
    QString note;
    if (s.days.NYUDTE == day)
        note = s.NYUKBN == 1 ? QStringLiteral("入院") : QStringLiteral("転入");
    if (s.days.TAIDTE == day)
        note = s.TAIKBN == 1 ? QStringLiteral("退院") : QStringLiteral("転出");
    return note;
}

void LoadCustDayList(db::Query &q, const TDayKanCond &c, TCustDayResult &out)
{
    // Resets the result so that counts and lines from a previous day are cleared.
    out = TCustDayResult();
    const QDateTime dayStart = c.day.startOfDay();
    out.Kptn = GetRevisionIndex(dayStart);
    out.kijun = GetKijun(c.BKSYU, dayStart);
    // The item counts depend on the day, FCKBDSP and the revision index, so out.Kptn must already
    // be set.
    out.ab = rpt::LoadItemCounts(q, c.BKSYU, c.day, rpt::ItemCountsWithoutB(c.BKSYU, c.FCKBDSP, out.Kptn));
    const QString day = rpt::DayText(c.day);
    for (const TDayStretchEvals &se : LoadDayStretches(q, c, false)) {
        const int tai = se.s.days.TAIDTE == day ? 1 : 0;
        const QString note = MovementNote(se.s, day);
        // A stretch without evaluations becomes one not-evaluated line (INPKBN 9), but only when
        // the stretch's own kind is the selected one. This kind check applies only to stretches
        // that have no evaluation.
        if (se.evals.isEmpty()) {
            if (se.s.BKSYU != c.BKSYU)
                continue;
            TDayKanLine l;
            l.s = se.s;
            l.INPKBN = 9;
            l.TAI = tai;
            l.BIKO = note;
            out.lines.append(l);
            continue;
        }
        // Each evaluation gives its own line, so two evaluations on the same day give two lines.
        // INPKBN takes GAI: 0 shows the time and item values, and 1 shows the leave text.
        for (const TDayEvaluation &v : se.evals) {
            TDayKanLine l;
            l.s = se.s;
            l.TAI = tai;
            l.BIKO = note;
            l.ACTKBN = v.ACTKBN;
            l.NDTM = v.NDTM;
            l.INPKBN = v.GAI;
            l.A = v.A;
            l.B = v.B;
            l.C = v.C;
            const TCustScore sc = CustScore(out.Kptn, c.BKSYU, out.kijun, l.A, l.B, l.C);
            l.Asum = sc.A;
            l.Bsum = sc.B;
            l.Csum = sc.C;
            l.KIJUN = sc.meets ? 1 : 0;
            out.lines.append(l);
        }
    }
    // The totals in the header come from this separate query, not from the lines just built. q is
    // reused there.
    CountDayTotals(q, c, out);
}

// Counts for the day: FNOBE is patient-days, FKIJO is those meeting the criterion, and FGAI is
// rows with GAI 1. Each non-excluded stay of the kind that is in stay on the day is left-joined to
// its active or GAI input of that day.
void CountDayTotals(db::Query &q, const TDayKanCond &c, TCustDayResult &out)
{
    out.FNOBE = out.FKIJO = out.FGAI = 0;
    const QString day = rpt::DayText(c.day);
    // q still holds the SQL and parameters of the previous load, so it must be cleared before the
    // new statement is built.
    q.clear();
    q.add(QStringLiteral("SELECT I.*"));
    q.add(QStringLiteral("     , D.\"TAIKBN\" AS STAIKBN"));
    q.add(QStringLiteral("     , TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') AS TAIDTE"));
    q.add(QStringLiteral("     , TO_CHAR(N.\"NYUDTM\",'YYYY-MM-DD') AS ADMDTE"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NNTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_INPDT\" I ON I.\"NTKNO\" = D.\"NTKNO\""));
    q.add(QStringLiteral("   AND I.\"BKSYU\" = :BKSYU AND I.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND ((I.\"ACTKBN\" = 1) OR (I.\"GAI\" = 1))"));
    q.add(QStringLiteral("   AND TO_CHAR(I.\"NDTM\",'YYYY-MM-DD') = :DTE"));
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND D.\"JOGAI\" != 1"));
    q.add(QStringLiteral("   AND D.\"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD')"));
    // With tai or ntai, the leaving day itself is inside the stay. Otherwise the stay ends the day
    // before leaving. A stay with no leaving time ends at a far-future date, so it stays open.
    if (c.tai || c.ntai)
        q.add(QStringLiteral("   AND (CASE WHEN D.\"TAIDTM\" IS NULL THEN '9999-12-31' ELSE TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') END)"));
    else
        q.add(QStringLiteral("   AND (CASE WHEN D.\"TAIDTM\" IS NULL THEN '9999-12-31'"
                             "  ELSE TO_CHAR((cast((cast(D.\"TAIDTM\" as timestamp) - INTERVAL '1 day') as date)),'YYYY-MM-DD') END)"));
    q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    q.setStr(QStringLiteral("DTE"), day, 10);
    // Applies the department and ward picks from c.KACD and c.BYOCD before the query opens.
    AddStayPicks(q, c.KACD, c.BYOCD, 0);
    db::Dataset &d = q.open();
    for (d.first(); !d.eof(); d.next()) {
        // Rows on a leaving day reach here only with tai or ntai. With tai, only discharges
        // (STAIKBN 1) count. With ntai, only a discharge on the admission day itself counts.
        const bool leaving = !d.isNull(QStringLiteral("TAIDTE")) && d.asStr(QStringLiteral("TAIDTE")) == day;
        if (leaving) {
            const bool discharge = d.asInt(QStringLiteral("STAIKBN")) == 1;
            if (c.tai ? !discharge
                      : !(discharge && d.asStr(QStringLiteral("ADMDTE")) == d.asStr(QStringLiteral("TAIDTE"))))
                continue;
        }
        // Leave rows go into FGAI only; they are neither patient-days nor scored.
        if (!d.isNull(QStringLiteral("GAI")) && d.asInt(QStringLiteral("GAI")) == 1) {
            ++out.FGAI;
            continue;
        }
        ++out.FNOBE;
        // A null column, such as on a stay with no joined input, reads as 0. Such a stay therefore
        // counts in FNOBE with every score 0.
        auto v = [&](const char *p, int i) {
            const QString n = col(p, i);
            return d.isNull(n) ? 0 : d.asInt(n);
        };
        int A = 0, B = 0, C = 0;
        for (int i = 1; i <= 15; ++i)
            A += v("A", i);
        for (int i = 1; i <= 9; ++i)
            C += v("C", i);
        // Up to revision index 3, B is the plain sum of all 13 items. After that, B1, B6 and B7
        // always count, and each of B2 to B5 counts only when its partner six places later is
        // nonzero. For example, B2=2 adds 2 when B8 is 1 and adds nothing when B8 is 0.
        if (out.Kptn <= 3) {
            for (int i = 1; i <= 13; ++i)
                B += v("B", i);
        } else {
            B = v("B", 1) + v("B", 6) + v("B", 7);
            for (int i = 2; i <= 5; ++i)
                B += v("B", i) * (v("B", i + 6) == 0 ? 0 : 1);
        }
        // The sum of B6 and B7 is passed as B67, the same pair that CustScore uses.
        if (CustMeets(out.Kptn, c.BKSYU, out.kijun, A, B, C, v("B", 6) + v("B", 7)))
            ++out.FKIJO;
    }
}

QStringList CustDayListCsvLines(const TCustDayResult &r, const TDayKanCond &c)
{
    QStringList lines;
    lines << QStringLiteral("日別患者評価一覧");
    lines << rpt::TCsvLine().escaped(QStringLiteral("【抽出日付】:") + c.day.toString(QStringLiteral("yyyy/MM/dd"))).str();
    lines << rpt::ListConditionLines(c.BKSYU, c.wardText, c.deptText, c.jogai);
    rpt::TCsvLine h;
    for (const char16_t *t : {u"病棟コード", u"病棟名", u"病室コード", u"病室名", u"評価種別", u"診療科コード", u"診療科名",
                              u"患者番号", u"患者氏名", u"基準以上", u"有効", u"評価時刻", u"備考", u"退院"})
        h.text(QString::fromUtf16(t));
    // The item captions use the same r.ab and flag as AppendItemValues below, so the headings and
    // values line up.
    rpt::AppendItemCaptions(h, r.ab, true);
    lines << h.str();
    for (const TDayKanLine &l : r.lines) {
        rpt::TCsvLine o;
        o.num(l.s.BYOCD).escaped(l.s.BYONM).num(l.s.ROOMNO).escaped(l.s.ROOMNM);
        // Only kinds 0 to 3 get a name; any other kind leaves the cell empty.
        o.text(l.s.BKSYU >= 0 && l.s.BKSYU <= 3 ? rpt::KindName(l.s.BKSYU) : QString());
        o.num(l.s.KACD).escaped(l.s.KANM).num(l.s.ID).escaped(l.s.NAME);
        o.text(l.KIJUN == 1 ? QStringLiteral("○") : QString());
        o.text(l.ACTKBN == 1 ? QStringLiteral("○") : QString());
        // INPKBN 0 shows the evaluation time, 1 the leave text and 9 the not-evaluated text; any
        // other value gives an empty cell. Item values follow only for 0.
        o.text(l.INPKBN == 0   ? l.NDTM.toString(QStringLiteral("HH:mm"))
               : l.INPKBN == 1 ? QStringLiteral("外泊")
               : l.INPKBN == 9 ? QStringLiteral("未評価")
                               : QString());
        o.escaped(l.BIKO);
        o.text(l.TAI == 1 ? QStringLiteral("退出日") : QString());
        if (l.INPKBN == 0)
            rpt::AppendItemValues(o, r.ab, l.A, l.B, l.C, l.Asum, l.Bsum, l.Csum, true);
        lines << o.str();
    }
    return lines;
}

namespace {

// Draws the daily list, reading the result's lines and the totals from CountDayTotals. Item
// columns are computed once in the constructor.
class TCustDayPrinter {
public:
    TCustDayPrinter(TplPrev &p, const TCustDayResult &r, const TDayKanCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t), cols(DayItemColumns(r.ab, true))
    {
    }

    void draw()
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(12);
        prev.TextRectCC(110, 2860, 120, 220, rpt::SpacedTitle(QStringLiteral("日別患者評価一覧")));
        prev.FontSize(11);
        QString cond1 = ToFullWidth(QStringLiteral("【抽出日付】：") + rpt::JapaneseDate(cond.day)) +
                        QStringLiteral("　【病　棟】：") + cond.wardText + QStringLiteral("　【診療科】：") + cond.deptText;
        if (cond.jogai)
            cond1 += QStringLiteral(" （評価集計除外患者チェック対象期間は除く）");
        prev.TextRectFitLB(110, 2860, 210, 210, cond1);
        // The totals share their line with the form title (11 points) at its left.
        const int titleRight = 100 + prev.TextWidth(rpt::EvalFormTitle(cond.BKSYU, res.Kptn));
        prev.FontSize(9);
        prev.TextRectFitRB(titleRight + 40, 2830, 295, 295,
                           QStringLiteral("〔 対象患者延べ数： ") + QString::number(res.FNOBE) + QStringLiteral("件　　") +
                               QStringLiteral("延べ数内基準以上： ") + QString::number(res.FKIJO) +
                               QStringLiteral("件　　") + QStringLiteral("基準以上比率： ") + ratio() +
                               QStringLiteral("%　　") + QStringLiteral("外泊二日目以降数： ") +
                               QString::number(res.FGAI) + QStringLiteral("人 〕"));
        int y = 300;
        // Unlike the score detail list, the header and footer are drawn even when there are no
        // lines.
        DrawCustDayListHeader(y);
        y += 50;
        bool pageTop = true;
        for (int i = 0; i < res.lines.size(); ++i) {
            // The page break is the same as in the score detail list: rows are 50 units tall, and
            // a row starting below 1949 goes on a new page at 200 with a new header.
            if (y > 1949) {
                prev.LineWidth(2);
                prev.Line(100, 2860, y, y);
                prev.NewPage();
                y = 200;
                DrawCustDayListHeader(y);
                y += 50;
                pageTop = true;
            }
            line(res.lines[i], i > 0 ? &res.lines[i - 1] : nullptr,
                 i + 1 < res.lines.size() ? &res.lines[i + 1] : nullptr, y, pageTop);
            pageTop = false;
            y += 50;
        }
    }

    // Returns "-" when there are no patient-days, "0" when none meet the criterion, and otherwise
    // the ratio formatted with "#".
    QString ratio() const
    {
        if (res.FNOBE == 0)
            return QStringLiteral("-");
        if (res.FKIJO == 0)
            return QStringLiteral("0");
        return rpt::FormatRatio(res.FKIJO, res.FNOBE, QStringLiteral("#"));
    }

    // The footer is drawn here, so each page gets exactly one.
    void DrawCustDayListHeader(int y)
    {
        daylist::DrawHeadBand(prev, rpt::EvalFormTitle(cond.BKSYU, res.Kptn), kColumnLines, y);
        static constexpr daylist::TCaption caps[] = {
            {100, 270, u"病棟"},      {270, 430, u"病室"},       {430, 510, u"評価"},        {510, 570, u"科"},
            {570, 750, u"患者番号"},  {750, 990, u"氏名"},       {990, 1080, u"基準以上"},   {1080, 1145, u"有効"},
            {1145, 1250, u"評価時刻"}, {1250, 1320, u"備考"}};
        daylist::DrawCaptions(prev, caps, y);
        DrawItemCaptions(prev, cols, y, y + 50);
        PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2860, 1960, true, 9});
    }

private:
    void line(const TDayKanLine &l, const TDayKanLine *above, const TDayKanLine *below, int y, bool pageTop)
    {
        const int bot = y + 50;
        daylist::DrawRowFrame(prev, kColumnLines, cols, y, bot);
        daylist::DrawWardRoom(prev, l.s, above ? &above->s : nullptr, pageTop, 430, y, bot);
        prev.FontSize(10);
        if (l.s.BKSYU >= 0 && l.s.BKSYU <= 3)
            prev.TextRectFitCC(430 + kPad, 510 - kPad, y, bot, rpt::KindShort(l.s.BKSYU));
        daylist::DrawPatient(prev, l.s, 750, 990, y, bot);
        prev.FontSize(10);
        if (l.KIJUN == 1)
            prev.TextRectFitCC(990 + kPad, 1080 - kPad, y, bot, QStringLiteral("○"));
        if (l.ACTKBN == 1)
            prev.TextRectFitCC(1080 + kPad, 1145 - kPad, y, bot, QStringLiteral("○"));
        // The time prints at 10 points; the leave or not-evaluated text drops to 9 to fit the same
        // cell.
        if (l.INPKBN == 0) {
            prev.TextRectFitCC(1145 + kPad, 1250 - kPad, y, bot, l.NDTM.toString(QStringLiteral("HH:mm")));
        } else {
            prev.FontSize(9);
            prev.TextRectFitCC(1145 + kPad, 1250 - kPad, y, bot,
                               l.INPKBN == 1 ? QStringLiteral("外泊") : QStringLiteral("未評価"));
        }
        prev.FontSize(9);
        if (!l.BIKO.isEmpty())
            prev.TextRectFitCC(1250 + kPad, 1320 - kPad, y, bot, l.BIKO);
        prev.FontSize(10);
        if (l.INPKBN == 0)
            DrawItemValues(prev, cols, res.ab, l.A, l.B, l.C, l.Asum, l.Bsum, l.Csum, y, bot);
        // Same bottom-rule rule as the score detail list, with the room column spanning 270 to
        // 430.
        DrawRowBottom(prev, !below || below->s.BYOCD != l.s.BYOCD, below && below->s.ROOMNO == l.s.ROOMNO, 270, 430,
                      bot);
    }

    // These positions must match the caption ranges and the cell ranges in line().
    static constexpr int kColumnLines[] = {270, 430, 510, 570, 750, 990, 1080, 1145, 1250, 1320};

    TplPrev &prev;
    const TCustDayResult &res;
    const TDayKanCond &cond;
    QString printTime;
    QList<TDayItemCol> cols;
};

}  // namespace

void DrawCustDayList(TplPrev &prev, const TCustDayResult &r, const TDayKanCond &c, const QString &printTime)
{
    TCustDayPrinter(prev, r, c, printTime).draw();
}

// ------------------------------------------- customised per-ward summary

namespace {

// The evaluation currently kept for one stay on one day. It holds the scored sums and the
// criterion result for comparisons, and the raw items so its contribution can be subtracted when
// it is replaced.
struct TKept {
    bool set = false;
    int A = 0, B = 0, C = 0;
    bool meets = false;
    std::array<int, 15> a{};
    std::array<int, 13> b{};
    std::array<int, 9> c{};
};

// Adds (sign 1) or removes (sign −1) one evaluation's items in a day row. Only the B score total
// and the meeting count are stored as sums; A and C totals are formed later from the item columns.
void apply(TByoSyukeiRow &r, const TKept &k, int sign)
{
    for (int i = 0; i < 15; ++i)
        r.A[i] += sign * k.a[i];
    for (int i = 0; i < 13; ++i)
        r.B[i] += sign * k.b[i];
    for (int i = 0; i < 9; ++i)
        r.C[i] += sign * k.c[i];
    r.BSUM += sign * k.B;
    r.KIJO += sign * (k.meets ? 1 : 0);
}

}  // namespace

bool LoadCustWardSummary(db::Query &q, const TByoSyukeiCond &c, int actualKind, TByoSyukeiResult &out)
{
    // tai takes precedence over ntai when both are set.
    const rpt::TLeaveDayRule rule = c.tai    ? rpt::TLeaveDayRule::Leaving
                                    : c.ntai ? rpt::TLeaveDayRule::SameDay
                                             : rpt::TLeaveDayRule::None;
    TWardDayFrame frame;
    // LoadWardDays builds the rows, patient-day counts and FKptn in out and frame. A false result
    // is passed straight back.
    if (!LoadWardDays(q, c, c.BKSYU, actualKind, rule, out, frame))
        return false;
    const int Kptn = out.FKptn;
    const QString fdte = rpt::DayText(c.from), tdte = rpt::DayText(c.to);

    // The counted stays' evaluations of the actual kind and their leave days,
    // in a defined order: stay, time, number.
    q.clear();
    q.add(QStringLiteral("SELECT D.*"));
    q.add(QStringLiteral(" , TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') AS NDTE, N.\"BYOCD\" AS NBYOCD"));
    q.SQL << StretchDayColumns(QStringLiteral("N"), QStringLiteral("I"));
    q.SQL << rpt::SameDayStayColumn(QStringLiteral("D"), QStringLiteral("N"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
    q.add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" I ON N.\"NNTKNO\" = I.\"NTKNO\" AND I.\"NKBN\" = 1"));
    // The timestamp bounds are one day wider on each side. The date-text comparison on the next
    // lines then narrows the rows to exactly FDTE through TDTE.
    q.add(QStringLiteral(" WHERE D.\"NDTM\" >= CAST(:FDTE AS timestamptz) - INTERVAL '1 day'"));
    q.add(QStringLiteral("   AND D.\"NDTM\" < CAST(:TDTE AS timestamptz) + INTERVAL '2 day'"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') BETWEEN :FDTE AND :TDTE"));
    // Leave rows of any kind are read so that they can take days off the patient-day count.
    q.add(QStringLiteral("   AND (D.\"BKSYU\" = :AKSYU OR D.\"GAI\" = 1)"));
    q.add(QStringLiteral("   AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND N.\"BKSYU\" = :BKSYU"));
    q.setInt(QStringLiteral("AKSYU"), actualKind);
    q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    q.add(StayFilterSql(c, q, QStringLiteral("N")));
    // The replacement rule below depends on arrival order within a stay and day, so the order must
    // be fixed.
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\", D.\"NDTM\", D.\"INPKNO\""));
    db::Dataset &e = q.open();

    // Caches the thresholds per evaluation day, so each day is looked up only once.
    QHash<QString, TKijun> kijunOf;
    QHash<QPair<int, QString>, TKept> kept;
    // Ensures a stay's leave lowers a day's NOBE at most once, even when there are several leave
    // rows.
    QSet<QPair<int, QString>> leaveTaken;
    for (e.first(); !e.eof(); e.next()) {
        const QString day = e.asStr(QStringLiteral("NDTE"));
        // Returns null for a ward or day outside the frame; such rows are skipped.
        TByoSyukeiRow *r = frame.row(out, e.asInt(QStringLiteral("NBYOCD")), day);
        if (!r)
            continue;
        const int NTKNO = e.asInt(QStringLiteral("NTKNO"));
        const rpt::TStretchDays s = StretchDaysOf(e);
        // Leave rows never add scores. They lower NOBE only when the day is a patient-day under
        // the rule and LeaveTakesDayOff holds for the same-day stay number.
        if (e.asInt(QStringLiteral("GAI")) != 0) {
            const int same = e.isNull(QStringLiteral("SAMEDAYNTKNO")) ? 0 : e.asInt(QStringLiteral("SAMEDAYNTKNO"));
            if (rpt::IsPatientDay(s, day, rule) && rpt::LeaveTakesDayOff(same, NTKNO) &&
                !leaveTaken.contains({NTKNO, day})) {
                leaveTaken.insert({NTKNO, day});
                --r->NOBE;
            }
            continue;
        }
        if (e.asInt(QStringLiteral("BKSYU")) != actualKind)
            continue;
        // An evaluation on the leaving day counts only under Leaving, or under SameDay when
        // LeavingDayCounts agrees.
        const bool counted = day != s.TAIDTE || rule == rpt::TLeaveDayRule::Leaving ||
                             (rule == rpt::TLeaveDayRule::SameDay && rpt::LeavingDayCounts(s, rule));
        if (!counted)
            continue;
        if (!kijunOf.contains(day))
            kijunOf.insert(day, GetKijun(actualKind, QDate::fromString(day, Qt::ISODate).startOfDay()));
        TKept n;
        n.set = true;
        for (int i = 0; i < 15; ++i)
            n.a[i] = e.asInt(col("A", i + 1));
        for (int i = 0; i < 13; ++i)
            n.b[i] = e.asInt(col("B", i + 1));
        for (int i = 0; i < 9; ++i)
            n.c[i] = e.asInt(col("C", i + 1));
        const TCustScore sc = CustScore(Kptn, actualKind, kijunOf.value(day), n.a, n.b, n.c);
        n.A = sc.A;
        n.B = sc.B;
        n.C = sc.C;
        n.meets = sc.meets;
        // operator[] inserts a TKept with set false for a new stay and day, so the first
        // evaluation is always added.
        TKept &k = kept[{NTKNO, day}];
        if (!k.set) {
            apply(*r, n, 1);
            k = n;
            continue;
        }
        // A further evaluation of the stay that day replaces the kept one
        // when it is lower in none of A, B, C; otherwise only when it meets
        // the criterion and the kept one does not, or both meet it and its
        // A + B is higher.
        const bool lower = n.A < k.A || n.B < k.B || n.C < k.C;
        // For example, the kept evaluation has A 3, B 2, meets. A new one with A 4, B 1, meets is
        // lower in B and has the same A+B of 5, so it is not used. A new one with A 5, B 1 has A+B
        // 6 and replaces it.
        const bool replace = !lower || (n.meets && !k.meets) || (n.meets && k.meets && n.A + n.B > k.A + k.B);
        if (replace) {
            // The old evaluation is removed first, so each stay and day contributes exactly one
            // evaluation to the row.
            apply(*r, k, -1);
            apply(*r, n, 1);
            k = n;
        }
    }
    return true;
}

QStringList CustWardSummaryCsvLines(const TByoSyukeiResult &r, const TByoSyukeiCond &c, int actualKind)
{
    QStringList lines;
    lines << QStringLiteral("病棟別評価集計一覧");
    rpt::TCsvLine l2;
    l2.text(QStringLiteral("評価種別："))
        .text(rpt::KindNameFull(actualKind))
        .text(QStringLiteral("抽出日付:") + c.from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
              c.to.toString(QStringLiteral("yyyy/MM/dd")))
        .text(QStringLiteral("病棟："))
        .escaped(c.wardText)
        .text(QStringLiteral("診療科："))
        .escaped(c.deptText);
    lines << l2.str();
    lines << QString();
    rpt::TCsvLine h;
    for (const char16_t *t : {u"病棟コード", u"病棟", u"日付", u"延べ数", u"基準以上", u"比率"})
        h.text(QString::fromUtf16(t));
    // The A columns are always written. B and C columns appear only when their maximum item count
    // is above zero.
    const int maxN[3] = {r.maxAcnt, r.maxBcnt, r.maxCcnt};
    const char *g[3] = {"A", "B", "C"};
    auto shown = [&](int k) { return k == 0 || maxN[k] > 0; };
    for (int k = 0; k < 3; ++k) {
        if (!shown(k))
            continue;
        for (int n = 1; n <= maxN[k]; ++n)
            h.text(QStringLiteral("%1%2計").arg(QLatin1String(g[k])).arg(n));
        h.text(QStringLiteral("%1総計").arg(QLatin1String(g[k])));
    }
    for (int k = 0; k < 3; ++k) {
        if (!shown(k))
            continue;
        for (int n = 1; n <= maxN[k]; ++n)
            h.text(QStringLiteral("%1%2平均").arg(QLatin1String(g[k])).arg(n));
        h.text(QStringLiteral("%1総平均").arg(QLatin1String(g[k])));
    }
    lines << h.str();
    for (const TByoSyukeiWard &w : r.wards) {
        for (const TByoSyukeiRow &row : w.rows) {
            // Days with no patient-days are left out, and so are total rows, which have a null
            // DTE.
            if (row.NOBE == 0 || row.DTE.isNull())
                continue;
            rpt::TCsvLine l;
            l.num(w.BYOCD).escaped(w.BYONM).bare(row.DTE.toString(QStringLiteral("yyyy/MM/dd"))).num(row.NOBE);
            // Writes "0" when none meet, and otherwise the ratio with up to two decimals.
            l.num(row.KIJO).bare(row.KIJO == 0 ? QStringLiteral("0")
                                               : rpt::FormatRatio(row.KIJO, row.NOBE, QStringLiteral("#.##")));
            const int dayN[3] = {row.ASU, row.BSU, row.CSU};
            auto item = [&](int k, int n) { return k == 0 ? row.A[n] : k == 1 ? row.B[n] : row.C[n]; };
            for (int k = 0; k < 3; ++k) {
                if (!shown(k))
                    continue;
                int total = 0;
                for (int n = 1; n <= maxN[k]; ++n) {
                    total += item(k, n - 1);
                    // An item number beyond the day's own count gets an empty cell, so every row
                    // has maxN columns per group.
                    if (n > dayN[k])
                        l.empty();
                    else
                        l.num(item(k, n - 1));
                }
                // The B total is the scored BSUM. The A and C totals are the sums of their items.
                l.num(k == 1 ? row.BSUM : total);
            }
            for (int k = 0; k < 3; ++k) {
                if (!shown(k))
                    continue;
                qint64 s = 0;
                for (int n = 1; n <= maxN[k]; ++n) {
                    if (n > dayN[k]) {
                        l.empty();
                        continue;
                    }
                    s += item(k, n - 1);
                    // Each average is the item value divided by the day's patient-days, formatted
                    // by FormatGeneral.
                    l.bare(rpt::FormatGeneral(item(k, n - 1), row.NOBE));
                }
                l.bare(rpt::FormatGeneral(k == 1 ? row.BSUM : s, row.NOBE));
            }
            lines << l.str();
        }
    }
    return lines;
}

namespace {

class TCustSummaryPrinter {
public:
    TCustSummaryPrinter(TplPrev &p, const TByoSyukeiResult &r, const TByoSyukeiCond &c, int kind, const QString &t)
        : prev(p), res(r), cond(c), actualKind(kind), printTime(t)
    {
        // WardItemColumns also returns the item column width through the pointer, which chooses
        // the item font size.
        cols = WardItemColumns(r.maxAcnt, r.maxBcnt, r.maxCcnt, &itemWidth);
    }

    void draw(bool sumOnly)
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(14);
        prev.TextRectCC(110, 2860, 130, 200, rpt::SpacedTitle(QStringLiteral("病棟別評価集計一覧")));
        prev.FontSize(12);
        prev.TextRectFitLT(110, 2860, 200, 200,
                           ToFullWidth(QStringLiteral("【抽出期間】：") + rpt::JapaneseDate(cond.from) +
                                       QStringLiteral("　～　") + rpt::JapaneseDate(cond.to)) +
                               QStringLiteral("　【病　棟】：") + cond.wardText + QStringLiteral("　【診療科】：") +
                               cond.deptText);
        const QString form = rpt::EvalFormTitle(actualKind, res.FKptn);
        prev.TextOutLB(110, 295, form);
        const int formRight = 110 + prev.TextWidth(form);
        const TByoSyukeiRow *grand = nullptr;
        // The grand total is taken to be the last row of the last ward, and only when that row has
        // grandTotal set.
        if (!res.wards.isEmpty() && !res.wards.last().rows.isEmpty() && res.wards.last().rows.last().grandTotal)
            grand = &res.wards.last().rows.last();
        if (grand) {
            prev.FontSize(10);
            prev.TextRectFitRB(formRight + 40, 2150, 292, 292,
                               QStringLiteral("【総合計】 延べ数： ") + rpt::FormatInt(grand->NOBE, QStringLiteral("#,0")) +
                                   QStringLiteral("　基準以上： ") + rpt::FormatInt(grand->KIJO, QStringLiteral("#,0")) +
                                   QStringLiteral("　基準以上比率： ") + ratio(*grand, QStringLiteral("##0.0")) +
                                   QStringLiteral("%"));
        }
        int y = 300;
        DrawCustWardSummaryHeader(y);
        y += 84;
        for (int wi = 0; wi < res.wards.size(); ++wi) {
            const TByoSyukeiWard &w = res.wards[wi];
            bool nameDue = true, firstRow = true;
            for (const TByoSyukeiRow &row : w.rows) {
                const bool total = row.DTE.isNull();
                // Day rows with no patient-days are skipped, while total rows always print. With
                // sumOnly, only total rows print.
                if ((row.NOBE == 0 && !total) || (sumOnly && !total))
                    continue;
                // The page break comes when a row would start past 1915. Later pages start at 132
                // because the title block is not repeated.
                if (y > 1915) {
                    prev.LineWidth(2);
                    prev.Line(110, 315, y, y);
                    prev.NewPage();
                    y = 132;
                    DrawCustWardSummaryHeader(y);
                    y += 84;
                    nameDue = true;
                }
                // A thick rule separates wards, drawn above each ward's first printed row except
                // the first ward's.
                if (firstRow && wi > 0) {
                    prev.LineWidth(2);
                    prev.Line(110, 315, y, y);
                }
                drawRow(w, row, y, nameDue);
                nameDue = firstRow = false;
                y += 84;
            }
        }
    }

    void DrawCustWardSummaryHeader(int y)
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(9);
        prev.TextOutRB(2860, y - 3, QStringLiteral("[ 明細 上段:合計 下段:平均 ]"));
        rpt::SilverBand(prev, 110, 2860, y, y + 84, 2);
        for (int x : {315, 510, 620, 700})
            prev.Line(x, x, y, y + 84);
        prev.Line(510, 620, y + 42, y + 42);
        prev.FontSize(10);
        prev.TextRectCC(110, 315, y, y + 84, QStringLiteral("病棟"));
        prev.TextRectCC(315, 510, y, y + 84, QStringLiteral("日付"));
        prev.FontSize(6);
        prev.TextRectFitCC(510 + kPad, 620 - kPad, y, y + 42, QStringLiteral("基準以上"));
        prev.TextRectFitCC(510 + kPad, 620 - kPad, y + 42, y + 84, QStringLiteral("延べ数"));
        prev.FontSize(9);
        prev.TextRectCC(620, 700, y, y + 84, QStringLiteral("％"));
        // Uses 9 points when the item columns are wider than 71 and 8 otherwise; drawRow uses the
        // same rule.
        prev.FontSize(itemWidth > 71 ? 9 : 8);
        const char *g[3] = {"A", "B", "C"};
        for (const TWardItemCol &ic : cols) {
            if (ic.x2 > ic.x1)
                prev.Line(ic.x2, ic.x2, y, y + 84);
            prev.TextRectFitCC(ic.x1 + kPad, ic.x2 - kPad, y, y + 84,
                               ic.n ? QStringLiteral("%1%2").arg(QLatin1String(g[ic.group])).arg(ic.n)
                                    : QStringLiteral("%1計").arg(QLatin1String(g[ic.group])));
        }
        PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{110, 2860, 2000, true, 9});
    }

private:
    // Returns "0.0" instead of dividing when there are no patient-days.
    QString ratio(const TByoSyukeiRow &row, const QString &pattern) const
    {
        if (row.NOBE == 0)
            return QStringLiteral("0.0");
        return rpt::FormatRatio(row.KIJO, row.NOBE, pattern);
    }

    void drawRow(const TByoSyukeiWard &w, const TByoSyukeiRow &row, int y, bool nameDue)
    {
        const bool total = row.DTE.isNull();
        const int mid = y + 42, bot = y + 84;
        prev.LineWidth(2);
        prev.Line(110, 110, y, bot);
        prev.Line(2860, 2860, y, bot);
        prev.Line(315, 2860, bot, bot);
        prev.LineWidth(0);
        for (int x : {315, 510, 620, 700})
            prev.Line(x, x, y, bot);
        prev.Line(510, 620, mid, mid);
        if (!cols.isEmpty())
            prev.Line(700, 2860, mid, mid);
        for (const TWardItemCol &ic : cols)
            if (ic.x2 > ic.x1)
                prev.Line(ic.x2, ic.x2, y, bot);
        QString label;
        // The label is chosen in this order: "総合計" for the grand total, ward name plus "計" for a
        // ward total, and the ward name only on the ward's first row on a page.
        if (row.grandTotal)
            label = QStringLiteral("総合計");
        else if (total)
            label = w.BYONM + QStringLiteral("計");
        else if (nameDue)
            label = w.BYONM;
        if (!label.isEmpty()) {
            // Shrinks the font until the label fits the ward column.
            rpt::FitFontSize(prev, label, 315 - kPad - 115);
            prev.TextRectFitLC(115, 315 - kPad, y, bot, label);
        }
        if (row.grandTotal) {
            prev.LineWidth(2);
            prev.Line(110, 315, bot, bot);
            prev.LineWidth(0);
        }
        prev.FontSize(10);
        if (!total)
            prev.TextRectFitLC(320, 510 - kPad, y, bot, row.DTE.toString(QStringLiteral("yyyy/MM/dd")));
        prev.TextRectFitRC(510 + kPad, 615, y, mid, QString::number(row.KIJO));
        prev.TextRectFitRC(510 + kPad, 615, mid, bot, QString::number(row.NOBE));
        prev.TextRectFitRC(620 + kPad, 695, y, bot, ratio(row, QStringLiteral("#0.0")));
        prev.FontSize(itemWidth > 71 ? 9 : 8);
        const int dayN[3] = {row.ASU, row.BSU, row.CSU};
        int sums[3] = {0, 0, 0};
        // Each cell shows the sum in its upper half and the value per patient-day in its lower
        // half. Items beyond the day's count are skipped and stay blank. For A and C, a group's
        // total column shows the running sum of items drawn before it. B always shows BSUM.
        for (const TWardItemCol &ic : cols) {
            int v;
            if (ic.n == 0) {
                v = ic.group == 1 ? row.BSUM : sums[ic.group];
            } else {
                if (ic.n > dayN[ic.group])
                    continue;
                v = ic.group == 0 ? row.A[ic.n - 1] : ic.group == 1 ? row.B[ic.n - 1] : row.C[ic.n - 1];
                sums[ic.group] += v;
            }
            prev.TextRectFitRC(ic.x1 + kPad, ic.x2 - kPad, y, mid, QString::number(v));
            // The lower half is the value divided by NOBE with two decimals; for example, 7 over 4
            // patient-days prints as 1.75.
            prev.TextRectFitRC(ic.x1 + kPad, ic.x2 - kPad, mid, bot,
                               rpt::FormatQuotient(v, row.NOBE, QStringLiteral("0.00")));
        }
    }

    TplPrev &prev;
    const TByoSyukeiResult &res;
    const TByoSyukeiCond &cond;
    int actualKind;
    QString printTime;
    QList<TWardItemCol> cols;
    int itemWidth = 0;
};

}  // namespace

void DrawCustWardSummary(TplPrev &prev, const TByoSyukeiResult &r, const TByoSyukeiCond &c, int actualKind,
                         const QString &printTime, bool sumOnly)
{
    // sumOnly is passed through to draw, where it limits the output to total rows.
    TCustSummaryPrinter(prev, r, c, actualKind, printTime).draw(sumOnly);
}
