/*
 * Builds the SQL pieces the bed screens share, plus the readers and writers of M_ROOMKIN. Dates
 * and moments travel as fixed-width, zero-padded text and are compared with TO_CHAR of the stored
 * columns, which keeps text order equal to time order. A room query is assembled as RoomScopeFrom,
 * then OccupantCountJoin, then ShownRoomsWhere, with BindMoment binding :DTE and :DTM, the order
 * ReadRoomBeds follows. The writers run on the caller's connection and neither open nor commit a
 * transaction.
 */
#include "BedStore.h"

#include "ReportKitU.h"

namespace beds {

QString DateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString MomentText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString OccupancyWhere(const QString &alias)
{
    // With alias T each column becomes T."NKBN" and so on, because arg fills every %1 with the
    // same text; an empty alias leaves the columns unqualified.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // A stay without TAIDTM counts as open up to the far end, so it occupies a bed at every moment
    // from its NYUDTM on.
    return QStringLiteral("   WHERE %1\"NKBN\" = 1 AND :DTM BETWEEN TO_CHAR(%1\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS')"
                          "     AND TO_CHAR(COALESCE(%1\"TAIDTM\",TO_TIMESTAMP('9999-12-31 23:59:59','YYYY-MM-DD HH24:MI:SS')),"
                          "'YYYY-MM-DD HH24:MI:SS')")
        .arg(a);
}

QString OccupantCountJoin()
{
    // The subquery reads a single table, so OccupancyWhere runs without an alias; its :DTM is the
    // one BindMoment binds.
    return QStringLiteral(" LEFT JOIN (SELECT \"BYOCD\", \"ROOMNO\", COUNT(*) AS \"NIN\" FROM \"RIV2\".\"D_NTDATA\"") +
           OccupancyWhere() +
           QStringLiteral("  GROUP BY \"BYOCD\", \"ROOMNO\") N ON N.\"BYOCD\" = S.\"BYOCD\" AND N.\"ROOMNO\" = S.\"ROOMNO\"");
}

QString RoomScopeFrom()
{
    // The joins are LEFT, but the DSPKBN = 0 tests of ShownRoomsWhere reject rows without a
    // matching ward or room, since null never equals 0.
    return QStringLiteral(
        "  FROM \"RIV2\".\"M_ROOMKIN\" S"
        " LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON S.\"BYOCD\" = B.\"BYOCD\""
        " LEFT JOIN \"RIV2\".\"M_ROOM\"  R ON S.\"BYOCD\" = R.\"BYOCD\" AND S.\"ROOMNO\" = R.\"ROOMNO\"");
}

QString ShownRoomsWhere(bool asDayText)
{
    // With asDayText the day text is compared with each stored date's text; otherwise :DTE becomes
    // a midnight timestamp compared with the stored values.
    return (asDayText ? QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(S.\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(S.\"YDTEEND\",'YYYY-MM-DD')")
                      : QStringLiteral(" WHERE TO_TIMESTAMP(:DTE,'YYYY-MM-DD') BETWEEN S.\"YDTESTR\" AND S.\"YDTEEND\"")) +
           QStringLiteral("   AND B.\"DSPKBN\" = 0 AND R.\"DSPKBN\" = 0");
}

void BindMoment(db::Query &q, const QDate &date, const QDateTime &moment)
{
    q.setStr(QStringLiteral("DTE"), DateText(date), 10);
    q.setStr(QStringLiteral("DTM"), MomentText(moment), 20);
}

QList<RoomBeds> ReadRoomBeds(db::Connection &c, const QDate &date, const QDateTime &moment)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.\"BYOCD\", S.\"ROOMNO\", R.\"ROOMNM\", R.\"BKSYU\", S.\"SEXTYP\", S.\"PVFLG\","
                         " S.\"NINZU\", COALESCE(N.\"NIN\", 0) AS \"NIN\""));
    q.add(RoomScopeFrom());
    q.add(OccupantCountJoin());
    q.add(ShownRoomsWhere());
    q.add(QStringLiteral(" ORDER BY S.\"BYOCD\", S.\"ROOMNO\""));
    BindMoment(q, date, moment);
    const db::Dataset &d = q.open();
    QList<RoomBeds> out;
    for (int r = 0; r < d.recordCount(); ++r) {
        RoomBeds b;
        b.BYOCD = d.value(r, QStringLiteral("BYOCD")).toInt();
        b.ROOMNO = d.value(r, QStringLiteral("ROOMNO")).toInt();
        b.ROOMNM = d.value(r, QStringLiteral("ROOMNM")).toString();
        b.BKSYU = d.value(r, QStringLiteral("BKSYU")).toInt();
        b.SEXTYP = d.value(r, QStringLiteral("SEXTYP")).toInt();
        b.PVFLG = d.value(r, QStringLiteral("PVFLG")).toInt();
        b.NINZU = d.value(r, QStringLiteral("NINZU")).toInt();
        b.NIN = d.value(r, QStringLiteral("NIN")).toInt();
        out << b;
    }
    return out;
}

bool PeriodOverlaps(db::Connection &c, int BYOCD, int ROOMNO, const RoomPeriod &p,
                    const std::optional<QString> &correcting)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_ROOMKIN\""));
    q.add(QStringLiteral(" WHERE \"BYOCD\"  = :BYOCD"));
    q.add(QStringLiteral("   AND \"ROOMNO\" = :ROOMNO"));
    // The two tests together catch every overlap of closed ranges: a stored start inside the new
    // range, or the new start inside a stored range. A stored range 10 to 20 and a new one 15 to
    // 25 meet by the second test; a new one 5 to 12 meets by the first.
    q.add(QStringLiteral("   AND ((TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') BETWEEN :STRDTE AND :ENDDTE)"));
    q.add(QStringLiteral("    OR  (:YDTESTR BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')))"));
    if (correcting) {
        // The period being corrected is skipped by its stored start, so changing that period's own
        // dates does not clash with itself.
        q.add(QStringLiteral("   AND \"YDTESTR\" != TO_DATE(:YDTESTR_M,'YYYY-MM-DD')"));
        q.setStr(QStringLiteral("YDTESTR_M"), *correcting, 10);
    }
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    // An open end is sent as kOpenStart or kOpenEnd, which sort before or after every real day
    // text.
    q.setStr(QStringLiteral("STRDTE"), p.startText(), 10);
    q.setStr(QStringLiteral("ENDDTE"), p.endText(), 10);
    q.setStr(QStringLiteral("YDTESTR"), p.startText(), 10);
    return !q.open().isEmpty();
}

static void BindValues(db::Query &q, const RoomPeriod &p)
{
    q.setStr(QStringLiteral("YDTESTR"), p.startText(), 10);
    q.setStr(QStringLiteral("YDTEEND"), p.endText(), 10);
    q.setInt(QStringLiteral("SEXTYP"), p.SEXTYP);
    // PVFLG is stored as 1 or 0, and a private room stores one bed whatever NINZU holds; the
    // comment is cut to 64 characters.
    q.setInt(QStringLiteral("PVFLG"), p.private_ ? 1 : 0);
    q.setInt(QStringLiteral("NINZU"), p.storedBeds());
    q.setStr(QStringLiteral("COMM"), p.COMM.left(64), 64);
}

void InsertRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const RoomPeriod &p, const QString &user)
{
    db::Query q(c);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOMKIN\""));
    q.add(QStringLiteral("( \"BYOCD\", \"ROOMNO\", \"YDTESTR\", \"YDTEEND\", \"SEXTYP\", \"PVFLG\", \"NINZU\", \"COMM\","
                         " \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\") VALUES"));
    q.add(QStringLiteral("( :BYOCD, :ROOMNO, TO_TIMESTAMP(:YDTESTR,'YYYY-MM-DD')"));
    // The update columns stay null on insert and are filled by UpdateRoomPeriod; the user id is
    // cut to 24 characters.
    q.add(QStringLiteral(", TO_TIMESTAMP(:YDTEEND,'YYYY-MM-DD'), :SEXTYP, :PVFLG, :NINZU, :COMM, NOW() ,:INSUSERID, NULL, NULL)"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    BindValues(q, p);
    q.setStr(QStringLiteral("INSUSERID"), user.left(24), 24);
    q.execSql();
}

void UpdateRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const QString &oldStart, const RoomPeriod &p,
                      const QString &user)
{
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_ROOMKIN\" SET "));
    q.add(QStringLiteral("  \"YDTESTR\" = TO_TIMESTAMP(:YDTESTR,'YYYY-MM-DD')"));
    q.add(QStringLiteral(", \"YDTEEND\" = TO_TIMESTAMP(:YDTEEND,'YYYY-MM-DD')"));
    q.add(QStringLiteral(", \"SEXTYP\" = :SEXTYP, \"PVFLG\" = :PVFLG, \"NINZU\" = :NINZU, \"COMM\" = :COMM"));
    q.add(QStringLiteral(", \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"BYOCD\"   = :BYOCD"));
    q.add(QStringLiteral("   AND \"ROOMNO\"  = :ROOMNO"));
    // The row is found by its old start, so the new values may move the start itself.
    q.add(QStringLiteral("   AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR_M"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    BindValues(q, p);
    q.setStr(QStringLiteral("UPDUSERID"), user.left(24), 24);
    q.setStr(QStringLiteral("YDTESTR_M"), oldStart, 10);
    q.execSql();
}

void DeleteRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const QString &start)
{
    db::Query q(c);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOMKIN\""));
    q.add(QStringLiteral(" WHERE \"BYOCD\"  = :BYOCD"));
    q.add(QStringLiteral("   AND \"ROOMNO\" = :ROOMNO"));
    // The start text, within the ward and room, picks the period to remove.
    q.add(QStringLiteral("   AND \"YDTESTR\" = TO_DATE(:YDTESTR,'YYYY-MM-DD')"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    q.setStr(QStringLiteral("YDTESTR"), start, 10);
    q.execSql();
}

db::Dataset ReadAllWards(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\""));
    q.add(QStringLiteral(" ORDER BY \"BYOCD\""));
    return q.open();
}

// An n of 0 returns 0.0 without dividing.
QString RateText(qint64 k, qint64 n) { return n == 0 ? QStringLiteral("0.0") : rpt::FormatRatio(k, n, QStringLiteral("##0.0")); }

// The CR LF breaks the warning into two lines.
QString NoWardText() { return QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。"); }

}  // namespace beds
