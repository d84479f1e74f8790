/*
 * Builds the period evaluation list and its CSV text. LoadPeriodEvaluations fills a
 * TKikanKanResult with one line per day, stay and evaluation, judging each against the thresholds,
 * revision index and item counts taken once from the period's first day. PeriodListCsvLines then
 * turns that result into CSV lines, using the result's item counts for both the caption row and
 * every value row. The condition passed to the CSV step must be the one the result was loaded
 * with, since its kind picks the criterion columns.
 */
#include "KikanKanStore.h"

#include <QHash>

void LoadPeriodEvaluations(db::Query &q, const TKikanKanCond &c, TKikanKanResult &out)
{
    // Reset so that lines from an earlier call never carry over; kijun, Kptn and ab are fixed here
    // from the first day and reused for every day of the period.
    out = TKikanKanResult();
    const QDateTime start = c.from.startOfDay();
    out.kijun = GetKijun(c.BKSYU, start);
    out.Kptn = GetRevisionIndex(start);
    out.ab = rpt::LoadItemCounts(q, c.BKSYU, c.from, rpt::ItemCountsWithoutB(c.BKSYU, c.FCKBDSP, out.Kptn));

    TDayKanCond dc;
    dc.day = c.from;
    dc.BKSYU = c.BKSYU;
    dc.BYOCD = c.BYOCD;
    dc.KACD = c.KACD;
    dc.yuko = c.yuko;
    dc.jogai = c.jogai;
    // Only the first day and the filters go in the day condition; the period end is passed
    // separately, so one load covers all days.
    const QList<TDayStretchEvals> stretches = LoadPeriodStretches(q, dc, c.to, true);
    // Each stretch's evaluations by day, in time order.
    QList<QHash<QString, QList<const TDayEvaluation *>>> byDay;
    // The stored pointers point into stretches[i].evals, which stay in place because stretches is
    // const and outlives byDay.
    byDay.reserve(stretches.size());
    for (const TDayStretchEvals &se : stretches) {
        QHash<QString, QList<const TDayEvaluation *>> h;
        for (const TDayEvaluation &v : se.evals)
            h[v.NDTE].append(&v);
        byDay.append(h);
    }
    // Lines come out day by day, then in stretch order, then in each day's evaluation order; a
    // period whose from is after to adds none.
    for (QDate d = c.from; d <= c.to; d = d.addDays(1)) {
        const QString day = rpt::DayText(d);
        for (int i = 0; i < stretches.size(); ++i) {
            const TDayStretch &s = stretches[i].s;
            // A text comparison, which depends on DayText and the stretch's day fields sharing one
            // sortable format.
            if (day < s.days.NYUDTE || day > s.days.TAIDTE)
                continue;
            // Example: a stay whose TAIDTE equals the current day text gets TAI 1 on that day
            // only, 0 on every earlier day.
            const int tai = s.days.TAIDTE == day ? 1 : 0;
            const QList<const TDayEvaluation *> evals = byDay[i].value(day);
            if (evals.isEmpty()) {
                // A day without evaluations yields an INPKBN 9 line only for a stay of the
                // condition's kind; stays of other kinds are skipped for that day.
                if (s.BKSYU != c.BKSYU)
                    continue;
                TKikanKanLine k{d, {}};
                k.l.s = s;
                k.l.INPKBN = 9;
                k.l.TAI = tai;
                out.lines.append(k);
                continue;
            }
            for (const TDayEvaluation *v : evals) {
                TKikanKanLine k{d, {}};
                TDayKanLine &l = k.l;
                l.s = s;
                l.TAI = tai;
                l.ACTKBN = v->ACTKBN;
                l.NDTM = v->NDTM;
                l.INPKBN = v->GAI;
                l.A = v->A;
                l.B = v->B;
                l.C = v->C;
                l.U = v->U;
                TJudgeResult j;
                // Judged with the period's Kptn and kijun rather than the day's own, so every line
                // follows first-day rules.
                JudgeCriteria(out.Kptn, c.BKSYU, l.A, l.B, l.C, l.U, out.kijun, j);
                l.Asum = j.A;
                l.Bsum = j.B;
                l.Csum = j.C;
                l.KIJUN = j.Meets ? 1 : 0;
                l.KIJO1 = j.Crit1 ? 1 : 0;
                l.KIJO2 = j.Crit2 ? 1 : 0;
                out.lines.append(k);
            }
        }
    }
}

QStringList PeriodListCsvLines(const TKikanKanResult &r, const TKikanKanCond &c)
{
    const QString slash = QStringLiteral("yyyy/MM/dd");
    QStringList lines;
    lines << QStringLiteral("日別患者評価一覧");
    lines << rpt::TCsvLine()
                 .text(QStringLiteral("【抽出日付】:"))
                 .bare(c.from.toString(slash))
                 .text(QStringLiteral("～"))
                 .bare(c.to.toString(slash))
                 .str();
    lines << rpt::ListConditionLines(c.BKSYU, c.wardText, c.deptText, c.jogai);

    // 17 fixed captions, then one per counted item from r.ab, matching the value cells written
    // only for INPKBN 0 lines.
    rpt::TCsvLine h;
    for (const char16_t *t : {u"日付", u"病棟コード", u"病棟名", u"病室コード", u"病室名", u"評価種別", u"診療科コード",
                              u"診療科名", u"患者番号", u"患者氏名", u"基準1以上", u"基準2以上", u"基準以上", u"有効",
                              u"評価時刻", u"除外", u"退院"})
        h.text(QString::fromUtf16(t));
    rpt::AppendItemCaptions(h, r.ab);
    lines << h.str();

    // Criterion columns by the kind and revision of the period.
    const bool r6 = r.Kptn >= 6;
    const QString maru = QStringLiteral("○"), zero = QStringLiteral("〇");
    for (const TKikanKanLine &k : r.lines) {
        const TDayKanLine &l = k.l;
        rpt::TCsvLine o;
        o.bare(k.HDTE.toString(slash));
        o.num(l.s.BYOCD).escaped(l.s.BYONM).num(l.s.ROOMNO).escaped(l.s.ROOMNM);
        o.text(rpt::KindName(l.s.BKSYU));
        o.num(l.s.KACD).escaped(l.s.KANM).num(l.s.ID).escaped(l.s.NAME);
        // Example: Kptn 6 with kind 0 fills all three marks, kind 1 leaves 基準以上 blank, and before
        // Kptn 6 or for other kinds only 基準以上 can be marked; the 基準1以上 column writes `zero`, the
        // others `maru`.
        if (r6 && c.BKSYU == 0)
            o.text(l.KIJO1 ? zero : QString()).text(l.KIJO2 ? maru : QString()).text(l.KIJUN ? maru : QString());
        else if (r6 && c.BKSYU == 1)
            o.text(l.KIJO1 ? zero : QString()).text(l.KIJO2 ? maru : QString()).text(QString());
        else
            o.text(QString()).text(QString()).text(l.KIJUN ? maru : QString());
        o.text(l.ACTKBN == 1 ? maru : QString());
        // INPKBN 0 prints the evaluation time, 1 prints 外泊, and any other value, including the 9
        // of a day without evaluation, prints 未評価.
        o.text(l.INPKBN == 0   ? l.NDTM.toString(QStringLiteral("HH:mm"))
               : l.INPKBN == 1 ? QStringLiteral("外泊")
                               : QStringLiteral("未評価"));
        o.text(l.s.JOGAI == 1 ? QStringLiteral("除外") : QString());
        o.text(l.TAI == 1 ? QStringLiteral("退出日") : QString());
        // Other lines end after the 退院 column, so they are shorter than the caption row.
        if (l.INPKBN == 0)
            rpt::AppendItemValues(o, r.ab, l.A, l.B, l.C, l.Asum, l.Bsum, l.Csum);
        lines << o.str();
    }
    return lines;
}
