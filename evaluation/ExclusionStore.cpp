/*
 * Database access for excluding stays from the ward figures, working on D_NTDATA and M_KANJA in
 * the RIV2 schema. The two readers take a caller's query, clear it and run their own statement, so
 * whatever the query held before is dropped. SetExclusion builds its own query on the given
 * connection and writes inside a TransactionGuard, committing only after the update has run
 * without raising.
 */
#include "ExclusionStore.h"

db::Dataset &OpenAdmissions(db::Query &q, int ID)
{
    q.clear();
    // Left joins keep an admission whose ward, room or department has no master row, and those
    // names then come back null. Each CASE turns a code into a short label, and any code not
    // listed gives an empty string.
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"JOGAI\", D.\"JRIYU\","
                         " TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD HH24:MI') AS \"NYUIN\","
                         " B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\","
                         " CASE D.\"BKSYU\" WHEN 0 THEN '一般' WHEN 1 THEN 'HCU' WHEN 2 THEN 'ICU' WHEN 3 THEN 'ケア'"
                         " WHEN 4 THEN '回復' WHEN 5 THEN '療養' WHEN 6 THEN '療届' ELSE '' END AS \"HYOMK\","
                         " CASE WHEN D.\"JOGAI\" = 1 THEN '除外' ELSE '' END AS \"JOMK\","
                         " CASE D.\"JRIYU\" WHEN 1 THEN '短期' WHEN 2 THEN '小児' WHEN 3 THEN '産科' ELSE '' END AS \"RIYU\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"
                         " LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""
                         " LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""
                         " LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""
                         " WHERE D.\"ID\" = :ID AND D.\"NKBN\" = 1 AND D.\"NYUKBN\" = 1"
                         " ORDER BY D.\"NYUDTM\" DESC"));
    q.setInt(QStringLiteral("ID"), ID);
    return q.open();
}

void SetExclusion(db::Connection &c, int flag, int NNTKNO, int reason)
{
    db::TransactionGuard guard(c);
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"JOGAI\" = :JOGAI, \"JRIYU\" = :JRIYU"
                         " WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("JOGAI"), flag);
    // The reason is kept only when the flag is exactly 1. Flag 0 with reason 2, or any other flag
    // value, writes JRIYU 0.
    q.setInt(QStringLiteral("JRIYU"), flag == 1 ? reason : 0);
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.execSql();
    guard.commit();
}

TJogaiPatient LoadJogaiPatient(db::Query &q, int ID)
{
    TJogaiPatient p;
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), ID);
    const db::Dataset &d = q.open();
    if (!d.isEmpty()) {
        p.found = true;
        p.KANA = d.asStr(QStringLiteral("KANA"));
        p.NAME = d.asStr(QStringLiteral("NAME"));
        // A null BIRTH leaves the field an invalid date-time, and a null SEX reads as 0.
        if (!d.isNull(QStringLiteral("BIRTH")))
            p.BIRTH = d.asDateTime(QStringLiteral("BIRTH"));
        p.SEX = d.isNull(QStringLiteral("SEX")) ? 0 : d.asInt(QStringLiteral("SEX"));
    }
    // Closing frees the query for the caller's next statement.
    q.close();
    return p;
}
