/*
 * Works out the grid code of one stretch day, first from the stretch and stay dates and then from
 * the day's current evaluation rows. GetDayCode reads those rows and passes them to
 * DayCodeFromRows. UpdateMonthCell writes a code into the matching D1..D31 column of the stretch's
 * T_HYOUKA row.
 */
#include "DayCodeU.h"

#include "DmMainU.h"

int StretchDayBaseCode(const TStretchDays &s, const QDate &d)
{
    // The stay bounds are checked before the stretch bounds, so a day that is both outside the
    // stay and before the stretch gives 0, not 5.
    if (s.admission.isValid() && d < s.admission)
        return dcOutsideStay;
    if (s.discharge.isValid() && d > s.discharge)
        return dcOutsideStay;
    if (s.start.isValid() && d < s.start)
        return dcOtherStretch;
    // An end date counts only once the stretch is closed (TAIKBN not 0).
    if (s.TAIKBN != 0 && s.end.isValid() && d > s.end)
        return dcOtherStretch;
    return dcNone;
}

int DayCodeFromRows(const QVector<TDayEval> &rows)
{
    if (rows.isEmpty())
        return dcNone;
    bool outing = false;
    for (const TDayEval &r : rows) {
        // A valid non-placeholder row returns at once, while placeholders are only noted, so the
        // order of the rows does not change the result.
        if (r.ACTKBN == 1 && r.GAI != 1)
            return r.EFKFLG == 1 ? dcValidEF : dcValid;
        if (r.GAI == 1)
            outing = true;
    }
    return outing ? dcOuting : dcOtherOnly;
}

int GetDayCode(db::Connection &conn, int NTKNO, const QDate &day)
{
    db::Query q(conn);
    q.add(QStringLiteral("SELECT \"ACTKBN\", \"GAI\", \"EFKFLG\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    // Matches on the date part only, compared as text.
    q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = :NDTM"));
    q.add(QStringLiteral(" ORDER BY \"ACTKBN\" DESC"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setStr(QStringLiteral("NDTM"), day.toString(QStringLiteral("yyyy-MM-dd")), 10);
    q.open();
    QVector<TDayEval> rows;
    for (q.first(); !q.eof(); q.next())
        rows.push_back({q.asInt(QStringLiteral("ACTKBN")), q.asInt(QStringLiteral("GAI")),
                        q.asInt(QStringLiteral("EFKFLG"))});
    return DayCodeFromRows(rows);
}

int GetDayCode(int NTKNO, const QDate &day)
{
    return GetDayCode(dmMAIN->ADOCPOST, NTKNO, day);
}

bool UpdateMonthCell(db::Connection &conn, int NTKNO, int dayOfMonth, int code)
{
    if (dayOfMonth < 1 || dayOfMonth > 31)
        return false;
    try {
        db::Query q(conn);
        q.add(QStringLiteral("UPDATE \"T_HYOUKA\" SET"));
        // The column is one of D1..D31, chosen by the checked day number.
        q.add(QStringLiteral(" \"D%1\" = :STS").arg(dayOfMonth));
        q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO"));
        q.setInt(QStringLiteral("STS"), code);
        q.setInt(QStringLiteral("NTKNO"), NTKNO);
        // Updating no row still returns true.
        q.execSql();
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}
