/*
 * Reads one day's (or a period's) stays and their evaluations from the database, builds the daily
 * evaluation list with its day totals, and renders that list as CSV lines or printed pages.
 * LoadPeriodStretches runs two queries: the stretches overlapping the period, indexed by NTKNO,
 * then every evaluation of the kind in the period, each attached to its stretch through that
 * index. LoadDayStretches is its one-day case. LoadDayEvaluations walks those stretches to make
 * the lines and count FNOBE, FKIJO, FKIJO1, FKIJO2 and FGAI. DayItemColumns lays out the A/B/C
 * item columns that DrawItemCaptions and DrawItemValues share, and TDayListPrinter draws title,
 * headings, rows, page breaks and the summary in page order.
 */
#include "DayKanStore.h"

#include "CommonU.h"
#include "DayListKitU.h"
#include "ReassignU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <QHash>

namespace {

// Font set at the start of the printed list and kept for every page.
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Item column name with a two-digit number, e.g. col("A", 3) gives "A03" and col("B", 12) gives
// "B12".
QString col(const char *prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
}

// Ward, department, kind (cbYuko) and exclusion filters on the stretch `a`.
QStringList stretchFilters(const TDayKanCond &c, db::Query &q, const QString &a)
{
    // Each filter both appends its clause and binds its parameter on q, so the clauses must go
    // into the same query whose parameters were set here.
    QStringList l;
    if (c.BYOCD) {
        l << QStringLiteral(" AND %1.\"BYOCD\" = :BYOCD").arg(a);
        q.setInt(QStringLiteral("BYOCD"), c.BYOCD);
    }
    if (c.KACD) {
        l << QStringLiteral(" AND %1.\"KACD\" = :KACD").arg(a);
        q.setInt(QStringLiteral("KACD"), c.KACD);
    }
    if (c.yuko) {
        l << QStringLiteral(" AND %1.\"BKSYU\" = :BKSYU").arg(a);
        q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    }
    // Under SQL comparison rules a NULL JOGAI also fails this test, so such stretches are dropped
    // too.
    if (c.jogai)
        l << QStringLiteral(" AND %1.\"JOGAI\" != 1").arg(a);
    return l;
}

// Field positions of a result, looked up once by name.
class TColumns {
public:
    // Positions are kept in the order of `names`, and operator[] takes a position in that list,
    // not a result column. A missing name throws DbError with SQLSTATE 42703, so later reads never
    // index with -1.
    TColumns(const db::Dataset &d, std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            const int i = d.fieldIndex(QString::fromLatin1(n));
            if (i < 0)
                throw db::DbError(QStringLiteral("42703"), QStringLiteral("field not found: ") + QLatin1String(n));
            m_index << i;
        }
    }
    int operator[](int i) const { return m_index[i]; }

private:
    QVector<int> m_index;
};

}  // namespace

// The one-day case: the period runs from c.day to c.day, with the default score expressions.
QList<TDayStretchEvals> LoadDayStretches(db::Query &q, const TDayKanCond &c, bool withSubItems)
{
    return LoadPeriodStretches(q, c, c.day, withSubItems);
}

QList<TDayStretchEvals> LoadPeriodStretches(db::Query &q, const TDayKanCond &c, const QDate &to, bool withSubItems,
                                            const TScoreSql &scores)
{
    // Both bounds as YYYY-MM-DD texts, the form the text tests below compare with.
    const QString fdte = rpt::DayText(c.day), tdte = rpt::DayText(to);
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"ID\", D.\"JOGAI\", D.\"BKSYU\", D.\"TAIKBN\", D.\"NYUKBN\""));
    q.add(QStringLiteral("     , D.\"BYOCD\", B.\"BYONM\", D.\"ROOMNO\", R.\"ROOMNM\", D.\"KACD\", K.\"KARNM\""));
    q.add(QStringLiteral("     , Z.\"KANA\", Z.\"NAME\""));
    q.add(QStringLiteral("     , TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') AS NYUDTE"));
    // A stay not yet left gets the latest possible day text, so every later-day test treats it as
    // still present.
    q.add(QStringLiteral("     , CASE WHEN D.\"TAIDTM\" IS NULL THEN '9999-12-31' ELSE TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') END AS TAIDTE"));
    q.add(QStringLiteral("     , TO_CHAR(N.\"NYUDTM\",'YYYY-MM-DD') AS ADMDTE"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\"  B ON D.\"BYOCD\" = B.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\"   R ON D.\"BYOCD\" = R.\"BYOCD\" AND D.\"ROOMNO\" = R.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\"     K ON D.\"KACD\"  = K.\"KACD\""));
    // Only the single-day list takes the per-stretch look-ups; a period joins the patient and
    // admission tables directly.
    if (c.day == to) {
        // A day lists at most the beds, and finding each stretch's patient and
        // admission row by its key beats reading both tables whole (OFFSET 0
        // keeps the look-ups per stretch).
        q.add(QStringLiteral(" LEFT JOIN LATERAL (SELECT Z.\"KANA\", Z.\"NAME\" FROM \"RIV2\".\"M_KANJA\" Z"
                             " WHERE Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0 OFFSET 0) Z ON TRUE"));
        q.add(QStringLiteral(" LEFT JOIN LATERAL (SELECT N.\"NYUDTM\" FROM \"RIV2\".\"D_NTDATA\" N"
                             " WHERE N.\"NTKNO\" = D.\"NNTKNO\" AND N.\"NKBN\" = 1 OFFSET 0) N ON TRUE"));
    } else {
        q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\"  Z ON (D.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0)"));
        q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NNTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    }
    q.add(QStringLiteral(" WHERE D.\"NKBN\"   = 1"));
    // The range lets the index on the start find the candidates; the day
    // texts decide.
    q.add(QStringLiteral("   AND D.\"NYUDTM\" < CAST(:TDTE AS date) + 1"));
    q.add(QStringLiteral("   AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:FDTE AS date))"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') <= :TDTE"));
    q.add(QStringLiteral("   AND (CASE WHEN D.\"TAIDTM\" IS NULL THEN '9999-12-31' ELSE TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') END) >= :FDTE"));
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    q.SQL << stretchFilters(c, q, QStringLiteral("D"));
    q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"KACD\", D.\"ID\", D.\"NTKNO\""));
    // `index` maps a stretch's NTKNO to its position in `out`; a repeated NTKNO would keep only
    // the last position.
    QList<TDayStretchEvals> out;
    QHash<int, int> index;
    {
        const db::Dataset &st = q.open();
        const TColumns f(st, {"NTKNO", "BYOCD", "BYONM", "ROOMNO", "ROOMNM", "KACD", "KARNM", "ID", "KANA", "NAME",
                              "JOGAI", "BKSYU", "TAIKBN", "NYUKBN", "NYUDTE", "TAIDTE", "ADMDTE"});
        out.reserve(st.rows.size());
        index.reserve(st.rows.size());
        for (const QVector<QVariant> &r : st.rows) {
            TDayStretch s;
            // The reads below go in the order of the names given to TColumns, so both lists must
            // change together.
            int i = 0;
            s.NTKNO = r[f[i++]].toInt();
            s.BYOCD = r[f[i++]].toInt();
            s.BYONM = r[f[i++]].toString();
            s.ROOMNO = r[f[i++]].toInt();
            s.ROOMNM = r[f[i++]].toString();
            s.KACD = r[f[i++]].toInt();
            s.KANM = r[f[i++]].toString();
            s.ID = r[f[i++]].toInt();
            s.KANA = r[f[i++]].toString();
            s.NAME = r[f[i++]].toString();
            s.JOGAI = r[f[i++]].toInt();
            s.BKSYU = r[f[i++]].toInt();
            s.TAIKBN = r[f[i++]].toInt();
            s.NYUKBN = r[f[i++]].toInt();
            s.days.NYUDTE = r[f[i++]].toString();
            s.days.TAIDTE = r[f[i++]].toString();
            // The stretch's leaving kind is copied into its days, which the patient-day rule
            // reads.
            s.days.TAIKBN = s.TAIKBN;
            s.days.ADMDTE = r[f[i++]].toString();
            index.insert(s.NTKNO, out.size());
            out.append({s, {}});
        }
    }
    // No stretch means no evaluation can be attached, so the second query is skipped.
    if (out.isEmpty())
        return out;

    // Every current evaluation of the kind on the day, one query, with the
    // columns the lines use.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"INPKNO\", D.\"ACTKBN\", D.\"GAI\", D.\"NDTM\""));
    {
        QStringList items;
        // 15 A, 13 B and 9 C columns, in order and adjacent, so the loop below reads each group by
        // offset from its first column.
        for (int k = 1; k <= 15; ++k)
            items << QStringLiteral("D.\"%1\"").arg(col("A", k));
        for (int k = 1; k <= 13; ++k)
            items << QStringLiteral("D.\"%1\"").arg(col("B", k));
        for (int k = 1; k <= 9; ++k)
            items << QStringLiteral("D.\"%1\"").arg(col("C", k));
        // Sub-item columns come only from the joined U rows, so they are selected only when that
        // join is added.
        if (withSubItems)
            for (int k = 1; k <= 13; ++k)
                items << QStringLiteral("U.\"%1\"").arg(col("U", k));
        q.add(QStringLiteral(" ,") + items.join(QLatin1Char(',')));
    }
    // Must supply the SAMEDAYNTKNO column that TColumns below requires, or the load throws.
    q.SQL << rpt::SameDayStayColumn(QStringLiteral("D"), QStringLiteral("N"));
    q.add(QStringLiteral(" , TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') AS NDTE"));
    // Each optional score expression becomes a column only when given; an absent one leaves its
    // index at -1 and its sum unread.
    if (!scores.A.isEmpty())
        q.add(QStringLiteral(" , ") + scores.A + QStringLiteral(" AS ASUM"));
    if (!scores.B.isEmpty())
        q.add(QStringLiteral(" , ") + scores.B + QStringLiteral(" AS BSUM"));
    if (!scores.C.isEmpty())
        q.add(QStringLiteral(" , ") + scores.C + QStringLiteral(" AS CSUM"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
    // Inner join: an evaluation with no admission row (NKBN 1) in D_NTDATA is not read.
    q.add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    if (withSubItems)
        q.SQL << CurrentA06SubItemJoin(QStringLiteral("D"), QStringLiteral("U"));
    // The days as a range on NDTM in the session's zone, the zone of the
    // text test, so that the index reads only the period's rows.
    q.add(QStringLiteral(" WHERE D.\"NDTM\" >= CAST(:FDTE AS date)"));
    q.add(QStringLiteral("   AND D.\"NDTM\" < CAST(:TDTE AS date) + 1"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') BETWEEN :FDTE AND :TDTE"));
    q.add(QStringLiteral("   AND D.\"NKBN\"  = 1"));
    // Only evaluations of c.BKSYU, whether or not the kind filter on the stretches is on.
    q.add(QStringLiteral("   AND D.\"BKSYU\" = :BKSYU"));
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    // The listed stretches' own filters: fewer rows over a long period.
    q.SQL << stretchFilters(c, q, QStringLiteral("N"));
    // Ordered by time within a stretch, so each stretch's evals list is in time order and
    // evals.first() is its earliest evaluation.
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\", D.\"NDTM\", D.\"INPKNO\""));
    const db::Dataset &e = q.open();
    const TColumns f(e, {"NTKNO", "INPKNO", "ACTKBN", "GAI", "NDTM", "SAMEDAYNTKNO", "NDTE"});
    // First column of each item group; the loop adds offsets 0..14, 0..12 and 0..8.
    const int iA = e.fieldIndex(col("A", 1)), iB = e.fieldIndex(col("B", 1)), iC = e.fieldIndex(col("C", 1));
    const int iU = withSubItems ? e.fieldIndex(col("U", 1)) : -1;
    const int iASUM = scores.A.isEmpty() ? -1 : e.fieldIndex(QStringLiteral("ASUM"));
    const int iBSUM = scores.B.isEmpty() ? -1 : e.fieldIndex(QStringLiteral("BSUM"));
    const int iCSUM = scores.C.isEmpty() ? -1 : e.fieldIndex(QStringLiteral("CSUM"));
    for (const QVector<QVariant> &r : e.rows) {
        // Evaluations of stretches not listed by the first query are skipped.
        const int i = index.value(r[f[0]].toInt(), -1);
        if (i < 0)
            continue;
        TDayEvaluation v;
        v.INPKNO = r[f[1]].toInt();
        v.ACTKBN = r[f[2]].toInt();
        v.GAI = r[f[3]].toInt();
        v.NDTM = r[f[4]].toDateTime();
        for (int k = 0; k < 15; ++k)
            v.A[k] = r[iA + k].toInt();
        for (int k = 0; k < 13; ++k)
            v.B[k] = r[iB + k].toInt();
        for (int k = 0; k < 9; ++k)
            v.C[k] = r[iC + k].toInt();
        if (iU >= 0)
            for (int k = 0; k < 13; ++k)
                v.U[k] = r[iU + k].toInt();  // no sub-item row reads as 0
        v.SAMEDAY = r[f[5]].toInt();
        v.NDTE = r[f[6]].toString();
        if (iASUM >= 0)
            v.ASUM = r[iASUM].toInt();
        if (iBSUM >= 0)
            v.BSUM = r[iBSUM].toInt();
        if (iCSUM >= 0)
            v.CSUM = r[iCSUM].toInt();
        out[i].evals.append(v);
    }
    return out;
}

void LoadDayEvaluations(db::Query &q, const TDayKanCond &c, TDayKanResult &out)
{
    // Resets the result, so every total starts from 0.
    out = TDayKanResult();
    // Threshold and revision of the day in one read.
    const TDayKijun k = GetKijunOfDays(c.BKSYU, c.day, c.day).value(0);
    out.kijun = k.Kijun;
    out.Kptn = k.Kptn;
    out.ab = rpt::LoadItemCounts(q, c.BKSYU, c.day, rpt::ItemCountsWithoutB(c.BKSYU, c.FCKBDSP, out.Kptn));
    const QString day = rpt::DayText(c.day);
    // `tai` wins over `ntai` when both are set.
    const rpt::TLeaveDayRule rule = c.tai ? rpt::TLeaveDayRule::Discharge
                                  : c.ntai ? rpt::TLeaveDayRule::SameDay
                                           : rpt::TLeaveDayRule::None;

    const QList<TDayStretchEvals> stretches = LoadDayStretches(q, c, true);
    // Reserves an upper bound of lines: each stretch gives one line per evaluation, or one 未評価
    // line when it has none (other kinds then give none).
    qsizetype lines = 0;
    for (const TDayStretchEvals &se : stretches)
        lines += qMax<qsizetype>(1, se.evals.size());
    out.lines.reserve(lines);
    for (const TDayStretchEvals &se : stretches) {
        const TDayStretch &s = se.s;
        // A stretch of another kind can still be listed when it has evaluations of the kind, but
        // it never counts in FNOBE.
        const bool ofKind = s.BKSYU == c.BKSYU;
        const bool counts = ofKind && s.JOGAI == 0 && rpt::IsPatientDay(s.days, day, rule);
        // Marks the leaving day; a stay not yet left carries the placeholder day text and never
        // matches.
        const int tai = s.days.TAIDTE == day ? 1 : 0;
        if (counts)
            ++out.FNOBE;
        // A stretch of the kind with no evaluation gets one line with INPKBN 9, shown as 未評価, and
        // no item values.
        if (se.evals.isEmpty()) {
            if (!ofKind)
                continue;
            TDayKanLine l;
            l.s = s;
            l.INPKBN = 9;
            l.TAI = tai;
            l.NOB = counts ? 1 : 0;
            out.lines.append(l);
            continue;
        }
        // One decision per stretch from its first evaluation of the day: a
        // leave day takes off a counted day unless another stretch began.
        int nob = 0;
        // For example, a counted stretch whose first evaluation is not a leave gets nob 1 on all
        // its lines. If that first one is a leave (GAI 1), nob stays 0 and LeaveTakesDayOff
        // decides whether the day is taken back off FNOBE.
        if (counts) {
            const TDayEvaluation &first = se.evals.first();
            if (first.GAI == 1) {
                if (rpt::LeaveTakesDayOff(first.SAMEDAY, s.NTKNO))
                    --out.FNOBE;
            } else {
                nob = 1;
            }
        }
        // Every evaluation of the stretch becomes a line, and all share the stretch's one nob
        // decision.
        for (const TDayEvaluation &v : se.evals) {
            TDayKanLine l;
            l.s = s;
            l.TAI = tai;
            l.ACTKBN = v.ACTKBN;
            l.NDTM = v.NDTM;
            l.NOB = nob;
            l.INPKBN = v.GAI;
            l.A = v.A;
            l.B = v.B;
            l.C = v.C;
            l.U = v.U;
            TJudgeResult j;
            // JudgeCriteria supplies the sums and the three criterion flags the line carries.
            JudgeCriteria(out.Kptn, c.BKSYU, l.A, l.B, l.C, l.U, out.kijun, j);
            l.Asum = j.A;
            l.Bsum = j.B;
            l.Csum = j.C;
            l.KIJUN = j.Meets ? 1 : 0;
            l.KIJO1 = j.Crit1 ? 1 : 0;
            l.KIJO2 = j.Crit2 ? 1 : 0;
            // FGAI counts every leave evaluation that takes the day off, whether or not the
            // stretch counts. Only current (ACTKBN 1) evaluations of a counted stretch add to
            // FKIJO and its two parts, each such line adding its own flags.
            if (v.GAI == 1) {
                if (rpt::LeaveTakesDayOff(v.SAMEDAY, s.NTKNO))
                    ++out.FGAI;
            } else if (l.ACTKBN == 1 && l.NOB == 1) {
                out.FKIJO += l.KIJUN;
                out.FKIJO1 += l.KIJO1;
                out.FKIJO2 += l.KIJO2;
            }
            out.lines.append(l);
        }
    }
}

// ------------------------------------------------------------ CSV

QStringList DayListCsvLines(const TDayKanResult &r, const TDayKanCond &c)
{
    // Title, extraction day, list conditions, column heading, then one line per list line.
    QStringList lines;
    lines << QStringLiteral("日別患者評価一覧");
    lines << rpt::TCsvLine().escaped(QStringLiteral("【抽出日付】:") + c.day.toString(QStringLiteral("yyyy/MM/dd"))).str();
    lines << rpt::ListConditionLines(c.BKSYU, c.wardText, c.deptText, c.jogai);

    rpt::TCsvLine h;
    // Fourteen fixed headings, then the item captions that ab selects.
    for (const char16_t *t : {u"病棟コード", u"病棟名", u"病室コード", u"病室名", u"評価種別", u"診療科コード", u"診療科名",
                              u"患者番号", u"患者氏名", u"基準以上", u"有効", u"評価時刻", u"除外", u"退院"})
        h.text(QString::fromUtf16(t));
    rpt::AppendItemCaptions(h, r.ab);
    lines << h.str();

    for (const TDayKanLine &l : r.lines) {
        rpt::TCsvLine o;
        o.num(l.s.BYOCD).escaped(l.s.BYONM).num(l.s.ROOMNO).escaped(l.s.ROOMNM).text(rpt::KindName(l.s.BKSYU));
        o.num(l.s.KACD).escaped(l.s.KANM).num(l.s.ID).escaped(l.s.NAME);
        QString marks;
        // Marks in the order ①, ②, 〇, matching the printed list.
        if (l.KIJO1)
            marks += QStringLiteral("①");
        if (l.KIJO2)
            marks += QStringLiteral("②");
        if (l.KIJUN)
            marks += QStringLiteral("〇");
        o.text(marks);
        o.text(l.ACTKBN == 1 ? QStringLiteral("○") : QString());
        // INPKBN 0 shows the evaluation time, 1 外泊, 9 未評価; any other value leaves the cell empty.
        o.text(l.INPKBN == 0   ? l.NDTM.toString(QStringLiteral("HH:mm"))
               : l.INPKBN == 1 ? QStringLiteral("外泊")
               : l.INPKBN == 9 ? QStringLiteral("未評価")
                               : QString());
        o.text(l.s.JOGAI == 1 ? QStringLiteral("除外") : QString());
        o.text(l.TAI == 1 ? QStringLiteral("退出日") : QString());
        // Item values only for an evaluated, non-leave line; the other lines end after the 退院
        // column.
        if (l.INPKBN == 0)
            rpt::AppendItemValues(o, r.ab, l.A, l.B, l.C, l.Asum, l.Bsum, l.Csum);
        lines << o.str();
    }
    return lines;
}

// ------------------------------------------------------------ print

QList<TDayItemCol> DayItemColumns(const rpt::TABfld &ab, bool alwaysATotal)
{
    // Example: Acnt 15, Bcnt 13, Ccnt 9 gives e 37 and g 3, so w = 1540 / 40 = 38 and rest = 1540
    // - 1406 = 134. Each total column is 134 / 3 = 44 wide, and the first one gets the remainder 2
    // more (46), filling 1320..2860 exactly.
    QList<TDayItemCol> cols;
    const int n[3] = {ab.Acnt, ab.Bcnt, ab.Ccnt};
    bool has[3];
    int g = 0;
    for (int k = 0; k < 3; ++k) {
        // `alwaysATotal` keeps an A total column even with no A items.
        has[k] = n[k] > 0 || (k == 0 && alwaysATotal);
        g += has[k] ? 1 : 0;
    }
    const int e = n[0] + n[1] + n[2];
    // No group also means no item (e is 0), and returning here avoids dividing by zero below.
    if (g == 0)
        return cols;
    const int w = 1540 / (e + g);
    const int rest = 1540 - e * w;
    int x = 1320;
    bool first = true;
    for (int k = 0; k < 3; ++k) {
        if (!has[k])
            continue;
        // Each group is its item columns (n from 1) followed by its total column (n 0).
        for (int i = 1; i <= n[k]; ++i) {
            cols.append({x, x + w, k, i});
            x += w;
        }
        int tw = rest / g;
        if (first)
            tw += rest % g;
        first = false;
        cols.append({x, x + tw, k, 0});
        x += tw;
    }
    return cols;
}

void DrawItemCaptions(TplPrev &prev, const QList<TDayItemCol> &cols, int y, int bot)
{
    // Width of the A total column, or 0 when there is none; the caption font is sized by fitting
    // "A15" into it.
    int aTotal = 0;
    for (const TDayItemCol &ic : cols)
        if (ic.group == 0 && ic.n == 0)
            aTotal = ic.x2 - ic.x1;
    rpt::FitFontSize(prev, QStringLiteral("A15"), aTotal, 9, 6);
    const char *g[3] = {"A", "B", "C"};
    for (const TDayItemCol &ic : cols) {
        // A column of no width gets neither border nor caption.
        if (ic.x2 <= ic.x1)
            continue;
        // Each column draws its own right border.
        prev.Line(ic.x2, ic.x2, y, bot);
        prev.TextRectFitCC(ic.x1 + print::kCellPad, ic.x2 - print::kCellPad, y, bot,
                           ic.n ? QStringLiteral("%1%2").arg(QLatin1String(g[ic.group])).arg(ic.n)
                                : QStringLiteral("%1計").arg(QLatin1String(g[ic.group])));
    }
}

void DrawItemValues(TplPrev &prev, const QList<TDayItemCol> &cols, const rpt::TABfld &ab, std::span<const int> A,
                    std::span<const int> B, std::span<const int> C, int Asum, int Bsum, int Csum, int y, int bot)
{
    const int n[3] = {ab.Acnt, ab.Bcnt, ab.Ccnt};
    const int sums[3] = {Asum, Bsum, Csum};
    const std::span<const int> v[3] = {A, B, C};
    for (const TDayItemCol &ic : cols) {
        if (ic.x2 <= ic.x1)
            continue;
        // A total column (n 0) prints its group's sum in bold, then the style returns to none.
        if (ic.n == 0) {
            prev.FontStyle(fsBold);
            prev.TextRectFitRC(ic.x1 + print::kCellPad, ic.x2 - 5, y, bot, QString::number(sums[ic.group]));
            prev.FontStyle(fsNone);
        } else if (ic.n <= n[ic.group] && ic.n <= int(v[ic.group].size())) {
            prev.TextRectFitRC(ic.x1 + print::kCellPad, ic.x2 - 5, y, bot, QString::number(v[ic.group][ic.n - 1]));
        }
    }
}

void DrawRowBottom(TplPrev &prev, bool wardEnds, bool sameRoom, int xWard, int xRoom, int bot)
{
    // After the last row of a ward a thick line spans the whole table. Otherwise the line starts
    // at the room column when the next row is in the same room, leaving the ward and room cells
    // open, or at the ward column, leaving the ward cell open.
    if (wardEnds) {
        prev.LineWidth(2);
        prev.Line(100, 2860, bot, bot);
        prev.LineWidth(0);
    } else {
        prev.Line(sameRoom ? xRoom : xWard, 2860, bot, bot);
    }
}

namespace {

// Keeps references to the result and condition, so both must outlive the printer; DrawDayList uses
// it as a temporary.
class TDayListPrinter {
public:
    // Item columns without a forced A total.
    TDayListPrinter(TplPrev &p, const TDayKanResult &r, const TDayKanCond &c, const QString &t)
        : prev(p), res(r), cond(c), printTime(t), cols(DayItemColumns(r.ab, false))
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
        // Rows are 50 high, starting under the heading at 300 on the first page and at 200 on
        // later pages.
        int y = 300;
        header(y);
        y += 50;
        bool pageTop = true;
        for (int i = 0; i < res.lines.size(); ++i) {
            // Before a row below 1949, a thick line closes the page and the next page gets the
            // heading and footer again.
            if (y > 1949) {
                prev.LineWidth(2);
                prev.Line(100, 2860, y, y);
                prev.NewPage();
                y = 200;
                header(y);
                y += 50;
                pageTop = true;
            }
            // The neighbouring lines decide how ward and room cells are drawn and which bottom
            // line ends the row.
            const TDayKanLine *prevLine = i > 0 ? &res.lines[i - 1] : nullptr;
            const TDayKanLine *nextLine = i + 1 < res.lines.size() ? &res.lines[i + 1] : nullptr;
            line(res.lines[i], prevLine, nextLine, y, pageTop);
            pageTop = false;
            y += 50;
        }
        // A summary that would start below 1949 goes to a new page; that page gets no heading, so
        // its footer is printed here.
        if (y > 1949) {
            prev.NewPage();
            PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2860, 1960, true, 9});
            y = 200;
        }
        summary(y);
    }

    // DrawDayListHeader: the column heading at y and the page footer.
    void header(int y)
    {
        daylist::DrawHeadBand(prev, rpt::EvalFormTitle(cond.BKSYU, res.Kptn), kColumnLines, y,
                              QStringLiteral("※集計内基準以上比率は小数点2桁以降切り捨て"));
        // Each caption carries its own x range, so the array order does not follow the columns (有効
        // lies left of 評価時刻).
        static constexpr daylist::TCaption caps[] = {
            {100, 270, u"病棟"},          {270, 430, u"病室"},        {430, 510, u"評価"},
            {510, 570, u"科"},            {570, 740, u"患者番号"},    {740, 980, u"氏名"},
            {980, 1080, u"基準以上", 6},  {1150, 1260, u"評価時刻", 6}, {1080, 1150, u"有効", 7},
            {1260, 1320, u"除外", 7}};
        daylist::DrawCaptions(prev, caps, y);
        DrawItemCaptions(prev, cols, y, y + 50);
        // The footer is drawn with every heading, so each page with rows gets exactly one.
        PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2860, 1960, true, 9});
    }

private:
    void line(const TDayKanLine &l, const TDayKanLine *above, const TDayKanLine *below, int y, bool pageTop)
    {
        const int bot = y + 50;
        daylist::DrawRowFrame(prev, kColumnLines, cols, y, bot);
        daylist::DrawWardRoom(prev, l.s, above ? &above->s : nullptr, pageTop, 430, y, bot);
        prev.FontSize(10);
        prev.TextRectFitCC(430 + kPad, 510 - kPad, y, bot, rpt::KindShort(l.s.BKSYU));
        daylist::DrawPatient(prev, l.s, 740, 980, y, bot);
        prev.FontSize(10);
        QString marks;
        if (l.KIJO1)
            marks += QStringLiteral("①");
        if (l.KIJO2)
            marks += QStringLiteral("②");
        if (l.KIJUN)
            marks += QStringLiteral("〇");
        if (!marks.isEmpty())
            prev.TextRectFitCC(980 + kPad, 1080 - kPad, y, bot, marks);
        if (l.ACTKBN == 1)
            prev.TextRectFitCC(1080 + kPad, 1150 - kPad, y, bot, QStringLiteral("○"));
        // On the leaving day 退 takes the cell, even for an excluded stretch.
        if (l.TAI == 1)
            prev.TextRectFitCC(1260 + kPad, 1320 - kPad, y, bot, QStringLiteral("退"));
        else if (l.s.JOGAI == 1)
            prev.TextRectFitCC(1260 + kPad, 1320 - kPad, y, bot, QStringLiteral("除"));
        // Anything but an evaluated line prints 外泊 for INPKBN 1 and 未評価 for every other value, in
        // a smaller font.
        if (l.INPKBN == 0) {
            prev.TextRectFitCC(1150 + kPad, 1260 - kPad, y, bot, l.NDTM.toString(QStringLiteral("HH:mm")));
        } else {
            prev.FontSize(9);
            prev.TextRectFitCC(1150 + kPad, 1260 - kPad, y, bot,
                               l.INPKBN == 1 ? QStringLiteral("外泊") : QStringLiteral("未評価"));
            prev.FontSize(10);
        }
        if (l.INPKBN == 0)
            DrawItemValues(prev, cols, res.ab, l.A, l.B, l.C, l.Asum, l.Bsum, l.Csum, y, bot);
        // The ward ends when there is no next line or it has another BYOCD; "same room" compares
        // ROOMNO alone.
        DrawRowBottom(prev, !below || below->s.BYOCD != l.s.BYOCD, below && below->s.ROOMNO == l.s.ROOMNO, 270, 430,
                      bot);
    }

    // "-" when nothing counts (no division by zero), "0" for no hits, otherwise the ratio to
    // FNOBE, cut and formatted as #0.0.
    QString ratio(int k) const
    {
        if (res.FNOBE == 0)
            return QStringLiteral("-");
        if (k == 0)
            return QStringLiteral("0");
        return rpt::FormatRatio(k, res.FNOBE, QStringLiteral("#0.0"), rpt::TRounding::Cut);
    }

    void summary(int y)
    {
        prev.FontSize(8);
        const QString gap = QStringLiteral("件　　");
        QString s = QStringLiteral("対象患者延べ数： ") + QString::number(res.FNOBE) + gap;
        auto part = [&](const QString &label, const QString &rlabel, int k) {
            s += label + QString::number(k) + gap + rlabel + ratio(k) + QStringLiteral("%　　");
        };
        // From revision index 6, kinds 0 and 1 show criteria 1 and 2, kind 1 shows no overall
        // line, and other kinds show only the overall one; earlier revisions show only the overall
        // one.
        if (res.Kptn >= 6) {
            if (cond.BKSYU == 0 || cond.BKSYU == 1) {
                part(QStringLiteral("延べ数内基準1以上： "), QStringLiteral("基準1以上比率： "), res.FKIJO1);
                part(QStringLiteral("延べ数内基準2以上： "), QStringLiteral("基準2以上比率： "), res.FKIJO2);
            }
            if (cond.BKSYU != 1)
                part(QStringLiteral("延べ数内基準以上： "), QStringLiteral("基準以上比率： "), res.FKIJO);
        } else {
            part(QStringLiteral("延べ数内基準以上： "), QStringLiteral("基準以上比率： "), res.FKIJO);
        }
        // Count of leave evaluations that took a day off, as counted into FGAI.
        s += QStringLiteral("外泊二日目以降数： ") + QString::number(res.FGAI) + QStringLiteral("人");
        prev.TextRectFitLT(100, 2860, y + 5, y + 5, s);
    }

    // x of the fixed column borders; the item columns follow from 1320.
    static constexpr int kColumnLines[] = {270, 430, 510, 570, 740, 980, 1080, 1150, 1260, 1320};
    static constexpr int kPad = print::kCellPad;

    TplPrev &prev;
    const TDayKanResult &res;
    const TDayKanCond &cond;
    QString printTime;
    QList<TDayItemCol> cols;
};

}  // namespace

void DrawDayList(TplPrev &prev, const TDayKanResult &r, const TDayKanCond &c, const QString &printTime)
{
    TDayListPrinter(prev, r, c, printTime).draw();
}
