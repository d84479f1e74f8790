/*
 * Builds the per-ward evaluation summary. LoadWardDays counts patient-days per ward and day from
 * the stretches of a kind and fills a TWardDayFrame index. LoadWardSummary then reads the period's
 * evaluations in one query and, through that frame, subtracts leave days from NOBE and adds item
 * values and criterion counts into the rows. WardSummaryCsvLines turns the result into CSV lines.
 * AppendWardTotals adds the total rows that DrawWardSummary draws through TSummaryPrinter. The CSV
 * and the printed columns both follow the period maxima maxAcnt, maxBcnt and maxCcnt, so one
 * layout holds for every day.
 */
#include "ByoSyukeiStore.h"

#include "CommonU.h"
#include "db/DbArray.h"
#include "ReassignU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <QHash>
#include <QSet>

namespace {

// Font set by TSummaryPrinter for its title and for every page header.
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Builds condition lines on the given alias and binds their parameters on q at once, so the
// returned text must go into the same q. Excluded stays are filtered out only while jogai is off.
// A zero BYOCD or KACD adds no condition and binds nothing.
QString wherePatientConditions(const TByoSyukeiCond &c, db::Query &q, const QString &alias)
{
    QString s;
    if (!c.jogai)
        s += QStringLiteral("   AND %1.\"JOGAI\" = 0").arg(alias);
    if (c.BYOCD) {
        s += QStringLiteral(" AND %1.\"BYOCD\" = :BYOCD").arg(alias);
        q.setInt(QStringLiteral("BYOCD"), c.BYOCD);
    }
    if (c.KACD) {
        s += QStringLiteral(" AND %1.\"KACD\" = :KACD").arg(alias);
        q.setInt(QStringLiteral("KACD"), c.KACD);
    }
    return s;
}

// Columns giving the days of the stretch `d` whose admission row is `n`;
// with `when`, only on the rows that meet it (NULL elsewhere).
QStringList stretchDayColumns(const QString &d, const QString &n, const QString &when = QString())
{
    // Each column is either the bare expression or a CASE that is NULL on rows failing `when`; the
    // alias is the same either way, so stretchDaysOf reads both forms by the same names.
    auto column = [&](const QString &expr, const char *name) {
        return when.isEmpty() ? QStringLiteral(" , %1 AS %2").arg(expr, QLatin1String(name))
                              : QStringLiteral(" , CASE WHEN %1 THEN %2 END AS %3").arg(when, expr, QLatin1String(name));
    };
    // An open stay (TAIKBN 0) gets '9999-12-31' as its leaving text, so text comparisons with any
    // period day treat it as still present; ADMDTE comes from the row joined as n.
    return {
        column(QStringLiteral("TO_CHAR(%1.\"NYUDTM\",'YYYY-MM-DD')").arg(d), "NYUDTE"),
        column(QStringLiteral("CASE WHEN %1.\"TAIKBN\" = 0 THEN '9999-12-31' ELSE TO_CHAR(%1.\"TAIDTM\",'YYYY-MM-DD') END").arg(d),
               "TAIDTE"),
        column(QStringLiteral("%1.\"TAIKBN\"").arg(d), "STAIKBN"),
        column(QStringLiteral("TO_CHAR(%1.\"NYUDTM\",'YYYY-MM-DD')").arg(n), "ADMDTE"),
    };
}

// Reads back the four aliases made by stretchDayColumns; the names here must match them.
rpt::TStretchDays stretchDaysOf(const db::Dataset &d)
{
    rpt::TStretchDays s;
    s.NYUDTE = d.asStr(QStringLiteral("NYUDTE"));
    s.TAIDTE = d.asStr(QStringLiteral("TAIDTE"));
    s.TAIKBN = d.asInt(QStringLiteral("STAIKBN"));
    s.ADMDTE = d.asStr(QStringLiteral("ADMDTE"));
    return s;
}

// Item column name with a two-digit number, e.g. col("A", 5) gives "A05" and col("U", 13) gives
// "U13".
QString col(const char *prefix, int i) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0')); }

}  // namespace

// Exported forms of the file-local helpers, with the same behaviour.
QString StayFilterSql(const TByoSyukeiCond &c, db::Query &q, const QString &alias)
{
    return wherePatientConditions(c, q, alias);
}
QStringList StretchDayColumns(const QString &d, const QString &n) { return stretchDayColumns(d, n); }
rpt::TStretchDays StretchDaysOf(const db::Dataset &d) { return stretchDaysOf(d); }

// Before revision index 6, or for kinds 2 and up, only the overall criterion is shown. From index
// 6, kind 0 shows criteria 1, 2 and the overall one, and other kinds below 2 show criteria 1 and 2
// only; e.g. Kptn 6 with BKSYU 1 gives k1 = k2 = true and k = false.
TCritColumns CritColumnsOf(int Kptn, int BKSYU)
{
    TCritColumns t;
    if (Kptn < 6 || BKSYU >= 2)
        t.k = true;
    else if (BKSYU == 0)
        t.k1 = t.k2 = t.k = true;
    else
        t.k1 = t.k2 = true;
    return t;
}

QString CsvRatio(int k, int NOBE, int Kptn)
{
    if (k == 0)
        return QStringLiteral("0");
    return rpt::FormatRatio(k, NOBE, QStringLiteral("#.##"), Kptn < 6 ? rpt::TRounding::HalfUp : rpt::TRounding::Cut);
}

// Unlike CsvRatio, a zero count is not special-cased here and goes through FormatRatio like any
// other count.
QString PrintRatio(int k, int NOBE, int Kptn)
{
    return rpt::FormatRatio(k, NOBE, QStringLiteral("#0.0"), Kptn < 6 ? rpt::TRounding::HalfUp : rpt::TRounding::Cut);
}

// Resets out and frame first, so every call starts empty. FKptn is the revision index at the
// period start; it picks which item counts apply and is used later for rounding and criteria. The
// function runs two queries: the per-day item counts, then the stretches that overlap the period.
bool LoadWardDays(db::Query &q, const TByoSyukeiCond &c, int stayKind, int itemKind, rpt::TLeaveDayRule rule,
                  TByoSyukeiResult &out, TWardDayFrame &frame)
{
    out = TByoSyukeiResult();
    frame = TWardDayFrame();
    out.FKptn = GetRevisionIndex(c.from.startOfDay());
    const QString fdte = rpt::DayText(c.from), tdte = rpt::DayText(c.to);

    // Item counts of every day; the maxima decide the columns.
    const QHash<QString, rpt::TABfld> counts = rpt::LoadItemCountsRange(
        q, itemKind, c.from, c.to, rpt::ItemCountsWithoutB(itemKind, c.FCKBDSP, out.FKptn));
    // The largest A, B and C counts of any day become the column counts of the CSV and the page; a
    // day with fewer items gets empty cells past its own count.
    for (const rpt::TABfld &t : counts) {
        out.maxAcnt = qMax(out.maxAcnt, t.Acnt);
        out.maxBcnt = qMax(out.maxBcnt, t.Bcnt);
        out.maxCcnt = qMax(out.maxCcnt, t.Ccnt);
    }

    // Stretches of the kind present in the period; their days counted here.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"BYOCD\""));
    q.SQL << stretchDayColumns(QStringLiteral("D"), QStringLiteral("N"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NNTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND D.\"BKSYU\" = :BKSYU"));
    // Overlap test on 'YYYY-MM-DD' texts, which compare in date order: admitted on or before the
    // last day and leaving on or after the first.
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') <= :TDTE"));
    q.add(QStringLiteral("   AND (CASE WHEN D.\"TAIKBN\" = 0 THEN '9999-12-31' ELSE TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') END) >= :FDTE"));
    q.setInt(QStringLiteral("BKSYU"), stayKind);
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    q.add(wherePatientConditions(c, q, QStringLiteral("D")));
    // The ward order of the result is decided below by first patient-day, not by this ORDER BY.
    q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"NTKNO\""));
    db::Dataset stays = q.open();

    const QStringList days = rpt::DaysOf(c.from, c.to);
    // dayIndex maps each day text of the period to its offset: the first day to 0, the tenth to 9.
    for (int i = 0; i < days.size(); ++i)
        frame.dayIndex.insert(days[i], i);
    // Patient-days per ward code and day index.
    QMap<int, QVector<int>> nobe;
    for (stays.first(); !stays.eof(); stays.next()) {
        const rpt::TStretchDays s = stretchDaysOf(stays);
        QVector<int> &v = nobe[stays.asInt(QStringLiteral("BYOCD"))];
        // A ward's vector is sized to the whole period on first use, so every day index is valid.
        // A ward whose stretches add no day keeps all zeros and never gets a row.
        if (v.isEmpty())
            v.resize(days.size());
        // Stretches admitted on or before the first day count from index 0, others from their
        // admission day's index; an admission text not in dayIndex gives -1 and the stretch is
        // skipped.
        const int first = s.NYUDTE <= fdte ? 0 : frame.dayIndex.value(s.NYUDTE, -1);
        if (first < 0)
            continue;
        // Walks from the first counted day while the day text is not past TAIDTE, so open stays
        // run to the period end; IsPatientDay under rule decides each day.
        for (int i = first; i < days.size() && days[i] <= s.TAIDTE; ++i)
            if (rpt::IsPatientDay(s, days[i], rule))
                ++v[i];
    }

    // Wards in the order they first have patients; within a day by code.
    QHash<int, QString> names;
    // Ward names are loaded once, and only when the first ward with a patient-day is found.
    bool namesRead = false;
    for (int i = 0; i < days.size(); ++i) {
        // Days outer, wards inner: a ward is appended on the first day it has a patient-day, and
        // ascending QMap keys break ties within a day. E.g. ward 20 with patients from day 0 and
        // ward 10 from day 3 give the order 20, 10.
        for (auto it = nobe.cbegin(); it != nobe.cend(); ++it) {
            // Days with no patient-day get no row, so frame.row returns nullptr for them and their
            // evaluations are dropped later.
            if (it.value()[i] == 0)
                continue;
            if (!frame.wardIndex.contains(it.key())) {
                if (!namesRead) {
                    names = rpt::LoadWardNames(q);
                    namesRead = true;
                }
                frame.wardIndex.insert(it.key(), out.wards.size());
                out.wards.append(TByoSyukeiWard{it.key(), names.value(it.key()), {}});
                // rowIndex grows with wards, so its index w matches the ward's position in
                // out.wards.
                frame.rowIndex.append(QHash<int, int>());
            }
            const int w = frame.wardIndex.value(it.key());
            TByoSyukeiRow r;
            r.DTE = c.from.addDays(i);
            r.NOBE = it.value()[i];
            // Item counts are per day and shared by all wards; a day missing from counts gives a
            // default TABfld.
            const rpt::TABfld t = counts.value(days[i]);
            r.ASU = t.Acnt;
            r.BSU = t.Bcnt;
            r.CSU = t.Ccnt;
            // The index is taken before the append, so it points at the new row.
            frame.rowIndex[w].insert(i, out.wards[w].rows.size());
            out.wards[w].rows.append(r);
        }
    }
    return !out.wards.isEmpty();
}

// A day text outside the period gives -1, and the overload then returns nullptr.
TByoSyukeiRow *TWardDayFrame::row(TByoSyukeiResult &r, int BYOCD, const QString &day) const
{
    return row(r, BYOCD, dayIndex.value(day, -1));
}

// Both lookups can miss: an unknown ward code, or a day on which that ward has no row. The pointer
// goes into r.wards and holds only while those lists keep their size.
TByoSyukeiRow *TWardDayFrame::row(TByoSyukeiResult &r, int BYOCD, int day) const
{
    const int w = wardIndex.value(BYOCD, -1);
    if (w < 0 || day < 0)
        return nullptr;
    const auto it = rowIndex[w].constFind(day);
    return it == rowIndex[w].cend() ? nullptr : &r.wards[w].rows[it.value()];
}

// The same kind is passed as stay kind and item kind, and the leave-day rule comes from the three
// check box flags. The rows come from LoadWardDays; this function then subtracts leave days from
// NOBE and adds evaluation values into those rows.
bool LoadWardSummary(db::Query &q, const TByoSyukeiCond &c, TByoSyukeiResult &out)
{
    const rpt::TLeaveDayRule rule = rpt::LeaveDayRuleOf(c.taiin, c.tai, c.ntai);
    const QString fdte = rpt::DayText(c.from), tdte = rpt::DayText(c.to);
    TWardDayFrame frame;
    if (!LoadWardDays(q, c, c.BKSYU, c.BKSYU, rule, out, frame))
        return false;

    // Valid evaluations and placeholders of the period, one query. A ward's
    // year is tens of thousands of rows: the day comes as its index in the
    // period and the 50 item values as one array, so that each row is a few
    // fields to read instead of sixty.
    out.kijun = GetKijun(c.BKSYU, c.from.startOfDay());
    // ITEMS is ordered A01..A15, B01..B13, C01..C09, U01..U13, 50 values in all; the unpacking
    // below relies on the offsets 0, 15, 28 and 37.
    QStringList items;
    for (int i = 1; i <= 15; ++i)
        items << QStringLiteral("D.\"%1\"").arg(col("A", i));
    for (int i = 1; i <= 13; ++i)
        items << QStringLiteral("D.\"%1\"").arg(col("B", i));
    for (int i = 1; i <= 9; ++i)
        items << QStringLiteral("D.\"%1\"").arg(col("C", i));
    for (int i = 1; i <= 13; ++i)
        items << QStringLiteral("U.\"%1\"").arg(col("U", i));
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"GAI\", N.\"BYOCD\" AS NBYOCD"));
    // DIX is the day's offset from FDTE, e.g. 2 for the third day, which is the same index that
    // dayIndex and frame.row use.
    q.add(QStringLiteral(" , CAST(D.\"NDTM\" AS date) - CAST(:FDTE AS date) AS DIX"));
    q.add(QStringLiteral(" , ARRAY[%1] AS ITEMS").arg(items.join(QStringLiteral(", "))));
    // The stretch's days matter only to a leave and on the stretch's leaving
    // day; on every other day the evaluation counts.
    q.SQL << stretchDayColumns(QStringLiteral("N"), QStringLiteral("I"),
                               QStringLiteral("D.\"GAI\" <> 0 OR (N.\"TAIKBN\" <> 0 AND CAST(D.\"NDTM\" AS date) = CAST(N.\"TAIDTM\" AS date))"));
    // Adds the SAMEDAYNTKNO column that the leave branch reads.
    q.SQL << rpt::SameDayStayColumn(QStringLiteral("D"), QStringLiteral("N"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
    q.add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" I ON N.\"NNTKNO\" = I.\"NTKNO\" AND I.\"NKBN\" = 1"));
    // Joins the sub-item row as U, the source of the U01..U13 values in ITEMS.
    q.SQL << CurrentA06SubItemJoin(QStringLiteral("D"), QStringLiteral("U"));
    // The period's days as a range on NDTM: midnight to midnight in the
    // session's zone, the zone its day is read in.
    q.add(QStringLiteral(" WHERE D.\"NDTM\" >= CAST(:FDTE AS date)"));
    q.add(QStringLiteral("   AND D.\"NDTM\" < CAST(:TDTE AS date) + 1"));
    q.add(QStringLiteral("   AND D.\"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("   AND D.\"NKBN\" = 1"));
    // Only stretches of the kind: the numerator stays inside the patient-days.
    q.add(QStringLiteral("   AND N.\"BKSYU\" = :BKSYU"));
    // Rows with a nonzero GAI go to the leave branch below; the rest add to the sums.
    q.add(QStringLiteral("   AND ((D.\"ACTKBN\" = 1) OR (D.\"GAI\" = 1))"));
    q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    // Stay filters apply to N, the evaluation's own stretch, as LoadWardDays applied them to D.
    q.add(wherePatientConditions(c, q, QStringLiteral("N")));
    // e is read until q.close() below, and q is not used for anything else in between.
    db::Dataset &e = q.open();

    const QStringList days = rpt::DaysOf(c.from, c.to);
    // Enables the extra A6 point below only from revision index 6 and only for kinds 0 and 3.
    const bool bonusSum = out.FKptn > 5 && (c.BKSYU == 0 || c.BKSYU == 3);
    // Holds the (NTKNO, day index) pairs already deducted, so repeated leave rows for one stretch
    // and day take off only one day.
    QSet<QPair<int, int>> leaveTaken;
    // Field positions read once.
    const int iNtkno = e.fieldIndex(QStringLiteral("NTKNO")), iGai = e.fieldIndex(QStringLiteral("GAI"));
    const int iWard = e.fieldIndex(QStringLiteral("NBYOCD")), iDay = e.fieldIndex(QStringLiteral("DIX"));
    const int iItems = e.fieldIndex(QStringLiteral("ITEMS")), iSame = e.fieldIndex(QStringLiteral("SAMEDAYNTKNO"));
    const int iNyu = e.fieldIndex(QStringLiteral("NYUDTE")), iTai = e.fieldIndex(QStringLiteral("TAIDTE"));
    const int iTaikbn = e.fieldIndex(QStringLiteral("STAIKBN")), iAdm = e.fieldIndex(QStringLiteral("ADMDTE"));
    // Reads each row by the field positions found above, without looking fields up by name.
    for (const QVector<QVariant> &rowv : e.rows) {
        const int dix = rowv[iDay].toInt();
        TByoSyukeiRow *rp = frame.row(out, rowv[iWard].toInt(), dix);
        // Evaluations on a ward and day with no patient-day row are not counted anywhere.
        if (!rp)
            continue;
        TByoSyukeiRow &r = *rp;
        const QString &day = days[dix];
        const int NTKNO = rowv[iNtkno].toInt();
        // Except on leave rows and on the stretch's leaving day, the CASE left these columns NULL,
        // so s holds empty texts and 0. day then differs from s.TAIDTE and the counted test
        // passes.
        rpt::TStretchDays s;
        s.NYUDTE = rowv[iNyu].toString();
        s.TAIDTE = rowv[iTai].toString();
        s.TAIKBN = rowv[iTaikbn].toInt();
        s.ADMDTE = rowv[iAdm].toString();
        if (rowv[iGai].toInt() != 0) {
            // A leave day comes off only where the stretch-day was counted.
            const int same = rowv[iSame].isNull() ? 0 : rowv[iSame].toInt();
            if (rpt::IsPatientDay(s, day, rule) && rpt::LeaveTakesDayOff(same, NTKNO) &&
                !leaveTaken.contains({NTKNO, dix})) {
                leaveTaken.insert({NTKNO, dix});
                --r.NOBE;
            }
            continue;
        }
        // On the leaving day the evaluation counts only with cbTai, or cbNTai
        // for a discharge on the admission day (cbTaiin counts the day only).
        const bool counted = day != s.TAIDTE || rule == rpt::TLeaveDayRule::Leaving ||
                             (rule == rpt::TLeaveDayRule::SameDay && rpt::LeavingDayCounts(s, rule));
        if (!counted)
            continue;
        // NULL items (no sub-item row) read as 0.
        QVector<int> v = db::intArrayValues(rowv[iItems].toString());
        // Padding with zeros to 50 keeps the fixed copy_n offsets inside the vector even for a
        // short array.
        v.resize(15 + 13 + 9 + 13);
        std::array<int, 15> A{};
        std::array<int, 13> B{};
        std::array<int, 9> C{};
        std::array<int, 13> U{};
        std::copy_n(v.begin(), 15, A.begin());
        std::copy_n(v.begin() + 15, 13, B.begin());
        std::copy_n(v.begin() + 28, 9, C.begin());
        std::copy_n(v.begin() + 37, 13, U.begin());
        // Raw item values are added to the day row. A6's extra point goes only into the row, so
        // JudgeCriteria still sees A unchanged.
        for (int i = 0; i < 15; ++i)
            r.A[i] += A[i];
        for (int i = 0; i < 13; ++i)
            r.B[i] += B[i];
        for (int i = 0; i < 9; ++i)
            r.C[i] += C[i];
        // The A6 sum takes U10 too (the judgement does not).
        if (bonusSum && A[5] > 0 && U[0] + U[2] + U[6] + U[7] + U[8] + U[9] + U[10] > 0)
            r.A[5] += 1;
        TJudgeResult j;
        // Each of the Meets, Crit1 and Crit2 flags adds one evaluation to its count; j.B adds into
        // BSUM, which the CSV and the page use as the B total.
        JudgeCriteria(out.FKptn, c.BKSYU, A, B, C, U, out.kijun, j);
        r.KIJO += j.Meets ? 1 : 0;
        r.KIJO1 += j.Crit1 ? 1 : 0;
        r.KIJO2 += j.Crit2 ? 1 : 0;
        r.BSUM += j.B;
    }
    q.close();
    return true;
}

// ------------------------------------------------------------ CSV

QStringList WardSummaryCsvLines(const TByoSyukeiResult &r, const TByoSyukeiCond &c)
{
    // Writes four heading lines (title, conditions, rounding note, blank), the column header, then
    // one line per row with NOBE above 0. Rows with a null DTE are skipped, so totals appended by
    // AppendWardTotals never appear here.
    QStringList lines;
    lines << QStringLiteral("病棟別評価集計一覧");
    rpt::TCsvLine l2;
    l2.text(QStringLiteral("評価種別："))
        .text(rpt::KindNameFull(c.BKSYU))
        .text(QStringLiteral("抽出日付:") + c.from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
              c.to.toString(QStringLiteral("yyyy/MM/dd")))
        .text(QStringLiteral("病棟："))
        .escaped(c.wardText)
        .text(QStringLiteral("診療科："))
        .escaped(c.deptText);
    lines << l2.str();
    lines << QStringLiteral("※R06以降基準以上比率は小数点３桁以降切り捨て");
    lines << QString();

    rpt::TCsvLine h;
    for (const char16_t *t : {u"病棟コード", u"病棟", u"日付", u"延べ数", u"基準1以上", u"基準1以上比率", u"基準2以上",
                              u"基準2以上比率", u"基準以上", u"基準以上比率"})
        h.text(QString::fromUtf16(t));
    // Each group with a positive maximum gets its item columns and then a total; a group whose
    // maximum is 0 gets none. E.g. maxA 3, maxB 0, maxC 2 gives A1計 A2計 A3計 A総計 C1計 C2計 C総計, then
    // the same pattern with 平均.
    const int maxN[3] = {r.maxAcnt, r.maxBcnt, r.maxCcnt};
    const char *g[3] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        if (maxN[k] <= 0)
            continue;
        for (int n = 1; n <= maxN[k]; ++n)
            h.text(QStringLiteral("%1%2計").arg(QLatin1String(g[k])).arg(n));
        h.text(QStringLiteral("%1総計").arg(QLatin1String(g[k])));
    }
    for (int k = 0; k < 3; ++k) {
        if (maxN[k] <= 0)
            continue;
        for (int n = 1; n <= maxN[k]; ++n)
            h.text(QStringLiteral("%1%2平均").arg(QLatin1String(g[k])).arg(n));
        h.text(QStringLiteral("%1総平均").arg(QLatin1String(g[k])));
    }
    lines << h.str();

    // All three criterion pairs are always written; a pair not shown for this revision and kind
    // becomes two empty cells, so the data lines up with the fixed header.
    const TCritColumns cc = CritColumnsOf(r.FKptn, c.BKSYU);
    for (const TByoSyukeiWard &w : r.wards) {
        for (const TByoSyukeiRow &row : w.rows) {
            if (row.NOBE == 0 || row.DTE.isNull())
                continue;
            rpt::TCsvLine l;
            l.num(w.BYOCD).escaped(w.BYONM).bare(row.DTE.toString(QStringLiteral("yyyy/MM/dd"))).num(row.NOBE);
            auto crit = [&](bool on, int k) {
                if (on)
                    l.num(k).bare(CsvRatio(k, row.NOBE, r.FKptn));
                else
                    l.empty().empty();
            };
            crit(cc.k1, row.KIJO1);
            crit(cc.k2, row.KIJO2);
            crit(cc.k, row.KIJO);
            const int dayN[3] = {row.ASU, row.BSU, row.CSU};
            // Maps group and zero-based item number to the row's A, B or C array.
            auto item = [&](int k, int n) { return k == 0 ? row.A[n] : k == 1 ? row.B[n] : row.C[n]; };
            for (int k = 0; k < 3; ++k) {
                if (maxN[k] <= 0)
                    continue;
                int total = 0;
                for (int n = 1; n <= maxN[k]; ++n) {
                    total += item(k, n - 1);
                    if (n > dayN[k])
                        l.empty();
                    else
                        l.num(item(k, n - 1));
                }
                // The B total is BSUM from JudgeCriteria; the A and C totals are the summed items.
                l.num(k == 1 ? row.BSUM : total);
            }
            for (int k = 0; k < 3; ++k) {
                if (maxN[k] <= 0)
                    continue;
                qint64 sum = 0;
                for (int n = 1; n <= maxN[k]; ++n) {
                    if (n > dayN[k]) {
                        l.empty();
                        continue;
                    }
                    sum += item(k, n - 1);
                    // Each average is the item sum over NOBE, e.g. 12 over 8 for an A1 sum of 12
                    // on a day with NOBE 8.
                    l.bare(rpt::FormatGeneral(item(k, n - 1), row.NOBE));
                }
                // The average total uses the summed items for every group, B included, not BSUM.
                l.bare(rpt::FormatGeneral(sum, row.NOBE));
            }
            lines << l.str();
        }
    }
    return lines;
}

// ------------------------------------------------------------ print

void AppendWardTotals(TByoSyukeiResult &r)
{
    // Each ward gets a total row with a null DTE; the last ward also gets the grand total, which
    // therefore follows that ward's total.
    if (r.wards.isEmpty())
        return;
    TByoSyukeiRow grand;
    grand.grandTotal = true;
    auto add = [](TByoSyukeiRow &t, const TByoSyukeiRow &d) {
        t.NOBE += d.NOBE;
        t.KIJO += d.KIJO;
        t.KIJO1 += d.KIJO1;
        t.KIJO2 += d.KIJO2;
        t.BSUM += d.BSUM;
        for (int i = 0; i < 15; ++i)
            t.A[i] += d.A[i];
        for (int i = 0; i < 13; ++i)
            t.B[i] += d.B[i];
        for (int i = 0; i < 9; ++i)
            t.C[i] += d.C[i];
    };
    for (TByoSyukeiWard &w : r.wards) {
        TByoSyukeiRow total;
        for (const TByoSyukeiRow &d : w.rows) {
            add(total, d);
            add(grand, d);
        }
        // Total rows take the period maxima as their item counts, so the printer fills every item
        // column for them.
        total.ASU = r.maxAcnt;
        total.BSU = r.maxBcnt;
        total.CSU = r.maxCcnt;
        w.rows.append(total);
    }
    grand.ASU = r.maxAcnt;
    grand.BSU = r.maxBcnt;
    grand.CSU = r.maxCcnt;
    r.wards.last().rows.append(grand);
}

namespace {

using TItemCol = TWardItemCol;

constexpr int kPad = print::kCellPad;

// Splits x 700..2860 (width 2160) into one column per item plus one total per non-empty group. The
// item width is (2160 - 80·c) / e, where c is the non-empty groups and e the items. E.g. maxA 15,
// maxB 13, maxC 9 give c 3, e 37, w (2160 - 240) / 37 = 51, and rest 2160 - 1887 = 273, so each
// total is 91 wide.
QList<TItemCol> itemColumns(int maxA, int maxB, int maxC, int *itemWidth)
{
    QList<TItemCol> cols;
    const int maxN[3] = {maxA, maxB, maxC};
    int c = 0;
    for (int k = 0; k < 3; ++k)
        c += maxN[k] > 0 ? 1 : 0;
    const int e = maxA + maxB + maxC;
    *itemWidth = 0;
    if (e == 0)
        return cols;
    int w = (2160 - 80 * c) / e;
    // E.g. maxA 5 alone gives (2160 - 80) / 5 = 416, above 80, so w = 2160 / 6 = 360 and the
    // single total takes the rest, 360.
    if (w > 80)
        w = 2160 / (e + c);
    *itemWidth = w;
    const int rest = 2160 - e * w;
    int x = 700;
    bool firstTotal = true;
    for (int k = 0; k < 3; ++k) {
        if (maxN[k] <= 0)
            continue;
        for (int n = 1; n <= maxN[k]; ++n) {
            cols.append({x, x + w, k, n});
            x += w;
        }
        // The first total also takes rest % c, so the last column ends exactly at 2860.
        int tw = rest / c;
        if (firstTotal)
            tw += rest % c;
        firstTotal = false;
        cols.append({x, x + tw, k, 0});
        x += tw;
    }
    return cols;
}

// Draws pages from a result that already holds AppendWardTotals rows. The item columns and
// criterion flags are worked out once in the constructor and shared by the header and every row.
class TSummaryPrinter {
public:
    TSummaryPrinter(TplPrev &p, const TByoSyukeiResult &r, const TByoSyukeiCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t)
    {
        cols = itemColumns(r.maxAcnt, r.maxBcnt, r.maxCcnt, &itemWidth);
        crit = CritColumnsOf(r.FKptn, c.BKSYU);
    }

    // The header starts at y 300 and each row is 84 high. sumOnly keeps only total rows, and day
    // rows with NOBE 0 are skipped in either mode. Past y 1915 the page ends with a thick line
    // under the ward column, and the next page starts its header at 132 and repeats the ward name.
    void draw(bool sumOnly)
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(14);
        prev.TextRectCC(100, 2860, 130, 200, rpt::SpacedTitle(QStringLiteral("病棟別評価集計一覧")));
        prev.FontSize(12);
        prev.TextRectFitLT(100, 2860, 200, 200,
                           ToFullWidth(QStringLiteral("【抽出期間】：") + rpt::JapaneseDate(cond.from) +
                                       QStringLiteral("　～　") + rpt::JapaneseDate(cond.to)) +
                               QStringLiteral("　【病　棟】：") + cond.wardText + QStringLiteral("　【診療科】：") +
                               cond.deptText);
        prev.TextOutLB(100, 295, rpt::EvalFormTitle(cond.BKSYU, res.FKptn));
        int y = 300;
        DrawWardSummaryHeader(y);
        y += 84;
        for (int wi = 0; wi < res.wards.size(); ++wi) {
            const TByoSyukeiWard &w = res.wards[wi];
            bool nameDue = true;
            bool firstRow = true;
            for (const TByoSyukeiRow &row : w.rows) {
                const bool total = row.DTE.isNull();
                if (row.NOBE == 0 && !total)
                    continue;
                if (sumOnly && !total)
                    continue;
                if (y > 1915) {
                    thick();
                    prev.Line(100, 250, y, y);
                    prev.NewPage();
                    y = 132;
                    DrawWardSummaryHeader(y);
                    y += 84;
                    nameDue = true;
                }
                // A thick rule goes above the first printed row of every ward except the first.
                if (firstRow && wi > 0) {
                    thick();
                    prev.Line(100, 250, y, y);
                }
                drawRow(w, row, y, nameDue);
                nameDue = false;
                firstRow = false;
                y += 84;
            }
        }
    }

    // Column heading and page footer of a page whose heading is at y.
    void DrawWardSummaryHeader(int y)
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(9);
        prev.TextOutRB(2860, y - 3, QStringLiteral("[ 明細 上段:合計 下段:平均 ]"));
        prev.BrushStyle(bsSolid);
        prev.BrushColor(QColor(0xC0, 0xC0, 0xC0));
        prev.FillRect(100, 2860, y, y + 84);
        prev.BrushColor(Qt::white);
        thick();
        prev.RectLine(100, 2860, y, y + 84);
        thin();
        for (int x : {250, 380, 460, 540, 620, 700})
            prev.Line(x, x, y, y + 84);
        // The half-height line splits the three criterion columns into a count above a percentage.
        prev.Line(460, 700, y + 42, y + 42);
        prev.FontSize(10);
        prev.TextRectCC(100, 250, y, y + 84, QStringLiteral("病棟"));
        prev.TextRectCC(250, 380, y, y + 84, QStringLiteral("日付"));
        prev.FontSize(7);
        prev.TextRectCC(380, 460, y, y + 84, QStringLiteral("延べ数"));
        prev.FontSize(9);
        prev.TextRectCC(460, 540, y, y + 42, QStringLiteral("(1)"));
        prev.TextRectCC(540, 620, y, y + 42, QStringLiteral("(2)"));
        prev.FontSize(6);
        prev.TextRectFitCC(620 + kPad, 700 - kPad, y, y + 42, QStringLiteral("基準以上"));
        prev.FontSize(9);
        for (int x : {460, 540, 620})
            prev.TextRectCC(x, x + 80, y + 42, y + 84, QStringLiteral("％"));
        // 9 points for item columns wider than 71, else 8; drawRow makes the same choice.
        prev.FontSize(itemWidth > 71 ? 9 : 8);
        const char *g[3] = {"A", "B", "C"};
        for (const TItemCol &ic : cols) {
            if (ic.x2 > ic.x1)
                prev.Line(ic.x2, ic.x2, y, y + 84);
            const QString cap = ic.n ? QStringLiteral("%1%2").arg(QLatin1String(g[ic.group])).arg(ic.n)
                                     : QStringLiteral("%1計").arg(QLatin1String(g[ic.group]));
            prev.TextRectFitCC(ic.x1 + kPad, ic.x2 - kPad, y, y + 84, cap);
        }
        // Drawn with every header, so each page, the first included, gets its footer.
        PrintPageFooter(prev, printTime, prev.PageNumber(),
                        TPageFooterLayout{100, 2860, 2000, true, 9});
    }

private:
    void thick() { prev.LineWidth(2); }
    void thin() { prev.LineWidth(0); }

    // Each row has two 42-high bands: counts on top, and ratios or averages below.
    void drawRow(const TByoSyukeiWard &w, const TByoSyukeiRow &row, int y, bool nameDue)
    {
        const bool total = row.DTE.isNull();
        const int mid = y + 42, bot = y + 84;
        // Frame.
        thick();
        prev.Line(100, 100, y, bot);
        prev.Line(2860, 2860, y, bot);
        prev.Line(250, 2860, bot, bot);
        thin();
        for (int x : {250, 380, 460, 540, 620, 700})
            prev.Line(x, x, y, bot);
        prev.Line(460, 700, mid, mid);
        if (!cols.isEmpty())
            prev.Line(700, 2860, mid, mid);
        for (const TItemCol &ic : cols)
            if (ic.x2 > ic.x1)
                prev.Line(ic.x2, ic.x2, y, bot);

        // Ward label.
        QString label;
        // Grand total, ward total (ward name plus 計), or the ward name only on the first row of a
        // ward or of a page.
        if (row.grandTotal)
            label = QStringLiteral("総合計");
        else if (total)
            label = w.BYONM + QStringLiteral("計");
        else if (nameDue)
            label = w.BYONM;
        if (!label.isEmpty()) {
            rpt::FitFontSize(prev, label, 250 - kPad - 105);
            prev.TextRectFitLC(105, 250 - kPad, y, bot, label);
        }
        // From revision index 6 the grand total also gets the cut-ratio note just below its row.
        if (row.grandTotal) {
            thick();
            prev.Line(100, 315, bot, bot);
            thin();
            if (res.FKptn >= 6) {
                prev.FontSize(8);
                prev.TextOutLT(460, y + 86, QStringLiteral("※R06以降基準以上比率は小数点2桁以降切り捨て"));
            }
        }
        prev.FontSize(10);
        // Day rows show the year in the top band and MM/dd below; total rows show no date.
        if (!total) {
            prev.TextRectLC(260, 380, y, mid, row.DTE.toString(QStringLiteral("yyyy")));
            prev.TextRectCC(250, 380, mid, bot, row.DTE.toString(QStringLiteral("MM/dd")));
        }
        prev.TextRectFitRC(380 + kPad, 455, y, bot, QString::number(row.NOBE));
        auto critCell = [&](bool on, int x, int k) {
            if (!on)
                return;
            prev.TextRectFitRC(x + kPad, x + 75, y, mid, QString::number(k));
            prev.TextRectFitRC(x + kPad, x + 75, mid, bot, PrintRatio(k, row.NOBE, res.FKptn));
        };
        critCell(crit.k1, 460, row.KIJO1);
        critCell(crit.k2, 540, row.KIJO2);
        critCell(crit.k, 620, row.KIJO);

        prev.FontSize(itemWidth > 71 ? 9 : 8);
        const int dayN[3] = {row.ASU, row.BSU, row.CSU};
        int sums[3] = {0, 0, 0};
        // sums collects each group's items within the day's count, and the group's total column
        // follows its items in cols, so it prints that sum; B prints BSUM instead.
        for (const TItemCol &ic : cols) {
            if (ic.n == 0) {
                const int v = ic.group == 1 ? row.BSUM : sums[ic.group];
                cell(ic, y, v, row.NOBE);
                continue;
            }
            // Items past the day's count stay empty; total rows carry the maxima as counts, so
            // they print every item.
            if (ic.n > dayN[ic.group])
                continue;
            const int v = ic.group == 0 ? row.A[ic.n - 1] : ic.group == 1 ? row.B[ic.n - 1] : row.C[ic.n - 1];
            sums[ic.group] += v;
            cell(ic, y, v, row.NOBE);
        }
    }

    void cell(const TItemCol &ic, int y, int v, int nobe)
    {
        // Count on top, and below it the count over NOBE in the "0.00" format, e.g. 12 over 8.
        prev.TextRectFitRC(ic.x1 + kPad, ic.x2 - kPad, y, y + 42, QString::number(v));
        prev.TextRectFitRC(ic.x1 + kPad, ic.x2 - kPad, y + 42, y + 84,
                           rpt::FormatQuotient(v, nobe, QStringLiteral("0.00")));
    }

    TplPrev &prev;
    // Held by reference, so the result and the condition must outlive the printer.
    const TByoSyukeiResult &res;
    const TByoSyukeiCond &cond;
    QString printTime;
    QList<TItemCol> cols;
    int itemWidth = 0;
    TCritColumns crit;
};

}  // namespace

// Exported form of itemColumns with the same computation.
QList<TWardItemCol> WardItemColumns(int maxA, int maxB, int maxC, int *itemWidth)
{
    return itemColumns(maxA, maxB, maxC, itemWidth);
}

void DrawWardSummary(TplPrev &prev, const TByoSyukeiResult &r, const TByoSyukeiCond &c, const QString &printTime,
                     bool sumOnly)
{
    // The printer is a temporary that lives only for this call, so its references to r and c stay
    // valid.
    TSummaryPrinter(prev, r, c, printTime).draw(sumOnly);
}
