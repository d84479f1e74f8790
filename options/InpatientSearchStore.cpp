/*
 * Builds, without running it, the in-patient location query. Stay rows D are joined to ward, room,
 * department and the patient's active, undeleted master row, and limited by the occupancy
 * condition. Each filter that is set adds an AND clause with its own parameter. The moment
 * parameter is bound last, on every call.
 */
#include "InpatientSearchStore.h"

#include "BedStore.h"

namespace beds {

void PrepareInpatientQuery(db::Query &q, const TInpatientCond &c)
{
    // A missing part of the address reads as empty, so the column shows the
    // other part and the search finds it.
    const QString adr = QStringLiteral("(COALESCE(Z.\"ADR1\",'') || COALESCE(Z.\"ADR2\",''))");
    q.add(QStringLiteral("SELECT B.\"BYONM\""));
    q.add(QStringLiteral("     , R.\"ROOMNM\""));
    q.add(QStringLiteral("     , K.\"KANM\""));
    q.add(QStringLiteral("     , Z.\"KANA\""));
    q.add(QStringLiteral("     , Z.\"NAME\""));
    q.add(QStringLiteral("     , D.\"ID\""));
    q.add(QStringLiteral("     , D.\"NNTKNO\""));
    // The cast gives the joined address a fixed text type and the column name ADR that the grid
    // uses.
    q.add(QStringLiteral(",CAST(") + adr + QStringLiteral(" AS character varying(255)) AS ADR"));
    q.add(QStringLiteral(",CAST((CASE WHEN Z.\"SEX\" = 0"));
    // SEX 0 reads as 男; any other value reads as 女.
    q.add(QStringLiteral("  THEN '男' ELSE '女' END) AS character varying(1)) AS SEXNM"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON D.\"BYOCD\" = B.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\"  R ON D.\"BYOCD\" = R.\"BYOCD\" AND D.\"ROOMNO\" = R.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\"    K ON D.\"KACD\"  = K.\"KACD\""));
    // The patient conditions sit in the ON clause, so a stay without a matching patient row still
    // appears, with empty patient fields.
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON D.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    // The occupancy rule on the stretches themselves (no room detail needed).
    q.add(OccupancyWhere(QStringLiteral("D")));
    if (c.BYOCD != 0) {
        q.add(QStringLiteral(" AND D.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), c.BYOCD);
    }
    if (c.KACD != 0) {
        q.add(QStringLiteral(" AND D.\"KACD\" = :KACD"));
        q.setInt(QStringLiteral("KACD"), c.KACD);
    }
    if (c.sexItem > 0) {
        q.add(QStringLiteral(" AND Z.\"SEX\" = :SEX"));
        // sexItem 1 becomes SEX 0 and sexItem 2 becomes SEX 1, matching the 男 test above.
        q.setInt(QStringLiteral("SEX"), c.sexItem - 1);
    }
    if (c.ID > 0) {
        q.add(QStringLiteral(" AND D.\"ID\" = :ID"));
        q.setInt(QStringLiteral("ID"), c.ID);
    }
    const QString kana = c.kana.trimmed();
    if (!kana.isEmpty()) {
        q.add(QStringLiteral(" AND Z.\"KANA\" LIKE :KANA"));
        // The trimmed text is wrapped for a substring match: " ヤマ " becomes "%ヤマ%".
        q.setStr(QStringLiteral("KANA"), QLatin1Char('%') + kana + QLatin1Char('%'));
    }
    const QString address = c.address.trimmed();
    if (!address.isEmpty()) {
        // The search uses the same null-safe concatenation as the shown column, so a match on
        // either part is found.
        q.add(QStringLiteral(" AND ") + adr + QStringLiteral(" LIKE :ADR"));
        q.setStr(QStringLiteral("ADR"), QLatin1Char('%') + address + QLatin1Char('%'));
    }
    // DTM is bound on every call, at width 20; no clause above uses it, so it serves the occupancy
    // condition.
    q.setStr(QStringLiteral("DTM"), MomentText(c.moment), 20);
}

}  // namespace beds
