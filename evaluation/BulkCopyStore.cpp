/*
 * Copies each chosen stretch's earlier evaluation into a new current evaluation dated on the list
 * day. PrepareBulkCopy must fill the TBulkWindow first, because the copy reads its KIJUN time, its
 * method and each kind's item-version bounds Ystr/Yend. LoadBulkEvaluators supplies the SHOCD
 * stamped on the copies. CollectBulkTargets supplies the stretches. CopyEvaluationForDay then
 * handles one stretch per call, in its own transaction, writing the evaluation, basis and sub-item
 * rows through the SaveEvalU inserts. The SETHYO reader and writer keep the dialog's three choices
 * in the settings file.
 */
#include "BulkCopyStore.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "IniFile.h"
#include "SaveEvalU.h"
#include "StayPicksU.h"
#include "db/DbArray.h"

namespace {

const QString kSection = QStringLiteral("SETHYO");
// Must match the SQL 'YYYY-MM-DD' of TO_CHAR, because the day tests compare text, not dates.
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Column names with a two-digit number: colName('B', 1) gives "B01" and colName('U', 13) gives
// "U13".
QString colName(QChar g, int i)
{
    return QStringLiteral("%1%2").arg(g).arg(i, 2, 10, QLatin1Char('0'));
}

// Text in the 'YYYY-MM-DD HH24:MI:SS' form that TO_TIMESTAMP in the source query expects.
QString stamp(const QDate &d, const QTime &t)
{
    return QDateTime(d, t).toString(kStamp);
}

// Current evaluation of the stretch (any kind, any source) dated on the day.
bool evaluatedOnDay(db::Query &q, int NTKNO, const QDate &day)
{
    // Only current rows (NKBN 1) count, and there is no BKSYU filter, so an evaluation of another
    // kind that day also blocks the copy.
    q.clear();
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"
                         " AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = :DTE LIMIT 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setStr(QStringLiteral("DTE"), day.toString(kDay));
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

// HYNO of the items of each group valid on the day, in HYNO order.
std::array<QVector<int>, 3> itemLists(db::Query &q, int BKSYU, const QDate &day)
{
    // The list position of a HYNO is the index into A, B or C. If the valid group 1 items have
    // HYNO 3, 5 and 8, then HYNO 8 maps to position 2 and so to r.B[2].
    std::array<QVector<int>, 3> lists;
    q.clear();
    q.add(QStringLiteral("SELECT \"AB\", \"HYNO\" FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = :BKSYU AND \"AB\" BETWEEN 0 AND 2"
                         " AND :DTE BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD')"
                         " AND COALESCE(TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), '9999-12-31')"
                         " ORDER BY \"AB\", \"HYNO\""));
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setStr(QStringLiteral("DTE"), day.toString(kDay));
    db::Dataset &d = q.open();
    for (int r = 0; r < d.recordCount(); ++r)
        lists[d.value(r, QStringLiteral("AB")).toInt()].append(d.value(r, QStringLiteral("HYNO")).toInt());
    q.close();
    return lists;
}

TCopyResult copyOne(db::Connection &c, const TBulkWindow &w, int SHOCD, const TBulkTarget &t, bool previousDay)
{
    db::Query q(c);
    const int k = t.BKSYU;
    // Under method II only B01..B13 are copied; the A and C values and the sub-item U flags are
    // not read from the source.
    const bool methodII = w.method == 1 && (k == 0 || k == 3);
    const QDateTime dayStart = w.day.startOfDay();
    // Revision index of the day; further down, it picks which A slot takes the emergency-admission
    // value.
    const int R = GetRevisionIndex(dayStart);
    // Tested once before the transaction so that an already evaluated stretch costs no lock. It is
    // tested again after numbering.
    if (evaluatedOnDay(q, t.NTKNO, w.day))
        return TCopyResult::Nothing;
    // Read before the transaction; the sub-item loop maps HYNO to value indexes through it.
    const std::array<QVector<int>, 3> items = itemLists(q, k, w.day);

    db::TransactionGuard guard(c);
    // The stretch row stays locked until the end, as the input form locks
    // it, and the evaluations are numbered under the shared lock: an
    // evaluation saved elsewhere meanwhile is seen by the repeated test.
    // The stretch as locked, not as the list read it: a transfer or a
    // discharge saved since may have ended it on the day or before, and the
    // copy must lie inside it.
    QDateTime to;
    {
        const db::Dataset &row = LockStayStretch(q, t.NTKNO);
        if (row.isEmpty())
            return TCopyResult::Nothing;
        // A null TAIDTM leaves `to` invalid, which means an open stretch.
        to = row.isNull(QStringLiteral("TAIDTM")) ? QDateTime() : row.asDateTime(QStringLiteral("TAIDTM"));
        // The stretch covers the day only if its kind is unchanged, it was admitted on or before
        // the day, and it is open or ends on or after the day.
        const bool covers = row.asInt(QStringLiteral("BKSYU")) == k
            && row.asDateTime(QStringLiteral("NYUDTM")).date() <= w.day && (!to.isValid() || to.date() >= w.day);
        q.close();
        if (!covers)
            return TCopyResult::Nothing;
    }
    const int INPKNO = NextEvaluationNumber(q);
    if (evaluatedOnDay(q, t.NTKNO, w.day))
        return TCopyResult::Nothing;

    // Source: the valid evaluation first, then the latest, of any current
    // stretch of the chain and kind that is not excluded.
    q.clear();
    q.add(QStringLiteral("SELECT I.* FROM \"RIV2\".\"D_INPDT\" I"
                         " JOIN \"RIV2\".\"D_NTDATA\" S ON S.\"NTKNO\" = I.\"NTKNO\" AND S.\"NKBN\" = 1"
                         " AND COALESCE(S.\"JOGAI\", 0) = 0 AND S.\"ID\" = :ID AND S.\"NNTKNO\" = :NNTKNO AND S.\"BKSYU\" = :BKSYU"
                         " WHERE I.\"NKBN\" = 1 AND I.\"GAI\" = 0 AND I.\"BKSYU\" = :BKSYU2"
                         " AND I.\"NDTM\" BETWEEN TO_TIMESTAMP(:F, 'YYYY-MM-DD HH24:MI:SS') AND TO_TIMESTAMP(:T, 'YYYY-MM-DD HH24:MI:SS')"
                         " AND I.\"NDTM\" BETWEEN TO_TIMESTAMP(:YF, 'YYYY-MM-DD HH24:MI:SS') AND TO_TIMESTAMP(:YT, 'YYYY-MM-DD HH24:MI:SS')"
                         " ORDER BY I.\"ACTKBN\" DESC, I.\"NDTM\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("ID"), t.ID);
    q.setInt(QStringLiteral("NNTKNO"), t.NNTKNO);
    q.setInt(QStringLiteral("BKSYU"), k);
    q.setInt(QStringLiteral("BKSYU2"), k);
    // With previousDay the source must lie on the day before, 00:00:00 to 23:59:59. Otherwise it
    // may lie anywhere from 23:59:59 of the version start day through the end of the list day. In
    // both cases the YF/YT pair also keeps it inside the kind's item version.
    if (previousDay) {
        q.setStr(QStringLiteral("F"), stamp(w.day.addDays(-1), QTime(0, 0, 0)));
        q.setStr(QStringLiteral("T"), stamp(w.day.addDays(-1), QTime(23, 59, 59)));
    } else {
        q.setStr(QStringLiteral("F"), stamp(w.Ystr[k], QTime(23, 59, 59)));
        q.setStr(QStringLiteral("T"), stamp(w.day, QTime(23, 59, 59)));
    }
    q.setStr(QStringLiteral("YF"), stamp(w.Ystr[k], QTime(0, 0, 0)));
    q.setStr(QStringLiteral("YT"), stamp(w.Yend[k], QTime(23, 59, 59)));
    // Held in its own Dataset so that q can be reused for the basis and sub-item queries while src
    // is still read.
    db::Dataset src = q.open();
    q.close();
    if (src.isEmpty())
        return TCopyResult::Nothing;

    TEvalRecord r;
    r.NTKNO = t.NTKNO;
    r.BKSYU = k;
    r.ACTKBN = 1;  // the stretch has no other evaluation that day
    r.SHOCD = SHOCD;
    // Every copy takes B01..B13. A01..A15 and C01..C09 are taken only outside method II.
    for (int i = 0; i < 13; ++i)
        r.B[i] = src.asInt(colName(QLatin1Char('B'), i + 1));
    if (!methodII) {
        for (int i = 0; i < 15; ++i)
            r.A[i] = src.asInt(colName(QLatin1Char('A'), i + 1));
        for (int i = 0; i < 9; ++i)
            r.C[i] = src.asInt(colName(QLatin1Char('C'), i + 1));
    }
    const int srcNo = src.asInt(QStringLiteral("INPKNO"));
    const int srcRno = src.asInt(QStringLiteral("RNO"));

    q.clear();
    // Basis texts of the B items; if the source has no D_INPDTK row, BKON keeps the record's
    // defaults.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("INPKNO"), srcNo);
    q.setInt(QStringLiteral("RNO"), srcRno);
    if (!q.open().isEmpty())
        for (int i = 0; i < 13; ++i)
            r.BKON[i] = q.asStr(colName(QLatin1Char('B'), i + 1));
    q.close();

    // Stamped at KIJUN on the day, or at the stretch end if that comes earlier. With KIJUN 10:00
    // and a discharge at 08:30 that day, NDTM is 08:30.
    QDateTime when(w.day, w.KIJUN);
    if (to.isValid() && to < when)
        when = to;
    r.NDTM = when.toString(kStamp);

    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1"
                         " ORDER BY \"AB\", \"HYNO\", \"POS\""));
    q.setInt(QStringLiteral("INPKNO"), srcNo);
    q.setInt(QStringLiteral("RNO"), srcRno);
    db::Dataset subs = q.open();
    q.close();

    // Kinds 0 and 3 outside method II overwrite one A slot with the emergency-admission state at
    // `when`: slot 7 up to revision 4, slot 6 after that. A st[0] of 1 writes 2, any other value
    // writes 0, and -9 keeps the copied value. This runs before the sub-item loop so that the
    // value test there sees the new A value.
    if ((k == 0 || k == 3) && !methodII) {
        const std::array<int, 10> st = GetEmergencyAdmissionState(1, t.NTKNO, k, t.ID, when);
        if (st[0] != -9)
            r.A[R <= 4 ? 7 : 6] = st[0] == 1 ? 2 : 0;
    }

    // Each source sub-item is located by its HYNO's position in today's item list of its group. An
    // AB outside 0..2, or a HYNO no longer valid, ends the copy with SubItemFailed before commit.
    // When the parent item's copied value is 0, or its position lies past the array, all U flags
    // are cleared.
    for (int row = 0; row < subs.recordCount(); ++row) {
        TEvalRecord::TSub s;
        s.AB = subs.value(row, QStringLiteral("AB")).toInt();
        s.HYNO = subs.value(row, QStringLiteral("HYNO")).toInt();
        s.POS = subs.value(row, QStringLiteral("POS")).toInt();
        if (!methodII)
            for (int i = 0; i < 13; ++i)
                s.U[i] = subs.value(row, colName(QLatin1Char('U'), i + 1)).toInt();
        const int n = (s.AB >= 0 && s.AB <= 2) ? items[s.AB].indexOf(s.HYNO) : -1;
        if (n < 0)
            return TCopyResult::SubItemFailed;
        const int value = s.AB == 0 ? (n < 15 ? r.A[n] : 0) : s.AB == 1 ? (n < 13 ? r.B[n] : 0) : (n < 9 ? r.C[n] : 0);
        if (value == 0)
            s.U.fill(0);
        r.subs.append(s);
    }

    // The three inserts share INPKNO and RNO 1. The commit comes last, so every earlier return
    // leaves nothing committed.
    InsertEvaluationRow(q, INPKNO, true, r);
    InsertBasisRow(q, INPKNO, 1, r);
    InsertSubItemRows(q, INPKNO, 1, r, false);
    guard.commit();
    return TCopyResult::Done;
}

}  // namespace

bool PrepareBulkCopy(db::Query &q, const QDate &day, TBulkWindow &w)
{
    // Reset first so that fields from an earlier run never carry over; KIJUN falls back to
    // midnight.
    w = TBulkWindow();
    w.day = day;
    w.KIJUN = QTime(0, 0, 0);
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("CODE"), 20);
    q.open();
    if (!q.isEmpty() && !q.isNull(QStringLiteral("DTM1")))
        w.KIJUN = q.asDateTime(QStringLiteral("DTM1")).time();
    // Reuses the code 20 query; only the CODE parameter changes.
    q.setInt(QStringLiteral("CODE"), 310);
    q.open();
    if (!q.isEmpty() && !q.isNull(QStringLiteral("NUM1")))
        w.method = q.asInt(QStringLiteral("NUM1"));

    const QString dte = day.toString(kDay);
    // For each kind 0..3, the first item-version period that contains the day. With none, a wide
    // fixed range stands in, so the source query's version bounds filter nothing.
    for (int k = 0; k < 4; ++k) {
        q.clear();
        q.add(QStringLiteral("SELECT TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') AS \"YS\","
                             " COALESCE(TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), '9999-12-31') AS \"YE\""
                             " FROM \"RIV2\".\"M_HYOFLD\" WHERE \"BKSYU\" = :BKSYU"
                             " AND :DTE BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD')"
                             " AND COALESCE(TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), '9999-12-31')"
                             " ORDER BY \"YDTESTR\" LIMIT 1"));
        q.setInt(QStringLiteral("BKSYU"), k);
        q.setStr(QStringLiteral("DTE"), dte);
        q.open();
        if (q.isEmpty()) {
            w.Ystr[k] = QDate(1899, 12, 30);
            w.Yend[k] = QDate(2300, 12, 31);
        } else {
            w.Ystr[k] = QDate::fromString(q.asStr(QStringLiteral("YS")), kDay);
            w.Yend[k] = QDate::fromString(q.asStr(QStringLiteral("YE")), kDay);
            // A version that starts on the day itself stops the whole run. w is then only partly
            // filled and must not be used.
            if (w.Ystr[k] == day) {
                q.close();
                return false;
            }
        }
    }
    q.close();
    return true;
}

QVector<TBulkEvaluator> LoadBulkEvaluators(db::Query &q, int BYOCD, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT S.\"SHOCD\", S.\"SHONM\" FROM \"RIV2\".\"M_SHOKU\" S"
                         " JOIN \"RIV2\".\"M_SHOKIN\" K ON K.\"SHOCD\" = S.\"SHOCD\" AND K.\"BYOCD\" = :BYOCD"
                         " AND :DTE BETWEEN TO_CHAR(K.\"HDTESTR\", 'yyyy-mm-dd')"
                         " AND COALESCE(TO_CHAR(K.\"HDTEEND\", 'yyyy-mm-dd'), '9999-12-31')"
                         " WHERE S.\"ACTKBN\" = 1 AND S.\"DELKBN\" = 0"
                         " ORDER BY S.\"SORT\", S.\"SHOCD\""));
    // Only active, undeleted staff whose assignment to the ward covers the day; ordered by SORT,
    // then SHOCD.
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setStr(QStringLiteral("DTE"), day.toString(kDay));
    db::Dataset &d = q.open();
    QVector<TBulkEvaluator> out;
    for (int r = 0; r < d.recordCount(); ++r)
        out.append({d.value(r, QStringLiteral("SHOCD")).toInt(), d.value(r, QStringLiteral("SHONM")).toString()});
    q.close();
    return out;
}

QVector<TBulkTarget> CollectBulkTargets(db::Query &q, const TDayListFilter &f, bool all,
                                        const QVector<int> &selected, bool leaveOutLeaving)
{
    const QString dte = f.date.toString(kDay);
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"ID\", D.\"BKSYU\", D.\"NNTKNO\", D.\"TAIDTM\", D.\"TAIKBN\""
                         " FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" BETWEEN 0 AND 3"));
    // "All" mode keeps stretches current on the day, within the list filters, that have no current
    // evaluation of their own kind dated that day.
    if (all) {
        q.add(QStringLiteral(" AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"
                             " AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31')"
                             " AND NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NTKNO\" = D.\"NTKNO\""
                             " AND I.\"NKBN\" = 1 AND I.\"BKSYU\" = D.\"BKSYU\" AND TO_CHAR(I.\"NDTM\", 'YYYY-MM-DD') = :DTE2)"));
        q.setStr(QStringLiteral("DTE"), dte);
        q.setStr(QStringLiteral("DTE2"), dte);
        AddStayPicks(q, f.KACD, f.BYOCD, f.ID);
        q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"NTKNO\""));
    } else {
        // With nothing selected, no query runs and the result is empty.
        if (selected.isEmpty())
            return {};
        // The selection is passed as one array parameter. No date or evaluation test applies in
        // this branch; copyOne checks both later.
        q.add(QStringLiteral(" AND D.\"NTKNO\" = ANY(CAST(:NOS AS integer[]))"));
        q.setStr(QStringLiteral("NOS"), db::arrayLiteral(selected));
    }
    db::Dataset d = q.open();
    q.close();
    QVector<TBulkTarget> out;
    auto take = [&](int r) {
        TBulkTarget t;
        t.NTKNO = d.value(r, QStringLiteral("NTKNO")).toInt();
        t.ID = d.value(r, QStringLiteral("ID")).toInt();
        t.BKSYU = d.value(r, QStringLiteral("BKSYU")).toInt();
        t.NNTKNO = d.value(r, QStringLiteral("NNTKNO")).toInt();
        const QVariant tai = d.value(r, QStringLiteral("TAIDTM"));
        // TAIDTM is kept only when TAIKBN is non-zero. A row with an end time but TAIKBN 0 counts
        // as open and is never dropped by leaveOutLeaving.
        if (!tai.isNull() && d.value(r, QStringLiteral("TAIKBN")).toInt() != 0)
            t.TAIDTM = tai.toDateTime();
        if (leaveOutLeaving && t.TAIDTM.isValid() && t.TAIDTM.date() == f.date)
            return;
        out.append(t);
    };
    if (all) {
        for (int r = 0; r < d.recordCount(); ++r)
            take(r);
    } else {
        // Walks `selected` in its own order, so the result follows the selection. A repeated
        // number gives repeated targets, and a number with no current row gives none.
        for (int n : selected)
            for (int r = 0; r < d.recordCount(); ++r)
                if (d.value(r, QStringLiteral("NTKNO")).toInt() == n)
                    take(r);
    }
    return out;
}

TCopyResult CopyEvaluationForDay(db::Connection &c, const TBulkWindow &w, int SHOCD, const TBulkTarget &t,
                                 bool previousDay)
{
    // Only db::DbError becomes Failed; any other exception reaches the caller.
    try {
        return copyOne(c, w, SHOCD, t, previousDay);
    } catch (const db::DbError &) {
        return TCopyResult::Failed;
    }
}

TSetHyoSettings ReadSetHyoSettings()
{
    TSetHyoSettings s;
    int v = 0;
    // TAI is true only when the read succeeds and the value is 1.
    s.TAI = ReadIniInt(kSection, QStringLiteral("TAI"), v) && v == 1;
    // v is reset before each key so that a value from the previous key cannot carry over. SEL1 and
    // SEL2 become 1 only for a stored 1, and 0 for anything else or nothing.
    v = 0;
    ReadIniInt(kSection, QStringLiteral("SEL1"), v);
    s.SEL1 = v == 1 ? 1 : 0;
    v = 0;
    ReadIniInt(kSection, QStringLiteral("SEL2"), v);
    s.SEL2 = v == 1 ? 1 : 0;
    return s;
}

void WriteSetHyoSettings(const TSetHyoSettings &s)
{
    WriteIniInt(kSection, QStringLiteral("TAI"), s.TAI ? 1 : 0);
    WriteIniInt(kSection, QStringLiteral("SEL1"), s.SEL1);
    WriteIniInt(kSection, QStringLiteral("SEL2"), s.SEL2);
}
