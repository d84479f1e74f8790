/*
 * Reads and writes the ward assignment periods of staff members kept in RIV2.M_SHOKIN, along with
 * the staff and ward lists they are chosen from. A period is identified by staff code, ward code
 * and its start day compared as 'YYYY-MM-DD' text, which is the key TPeriodKey carries for update
 * and delete. Overlaps takes the same key, so an edited period can be checked against every period
 * except the one it replaces. Each write runs in its own TransactionGuard and commits only after
 * its statement returns. Open starts and ends travel as the day texts 1899-12-31 and 9999-12-31.
 */
#include "AssignStore.h"

namespace assignstore {

// Sentinel day texts for an open start and an open end; LoadAssignments shows stored dates equal
// to these as blanks.
const QString kOpenStart = QStringLiteral("1899-12-31");
const QString kOpenEnd = QStringLiteral("9999-12-31");

// An invalid QDate means no start was given and maps to the open-start text.
QString StartText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : kOpenStart;
}

QString EndText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : kOpenEnd;
}

db::Dataset LoadStaffList(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"SHOCD\", \"SHONM\", \"SHOKNM\" FROM \"RIV2\".\"M_SHOKU\""));
    // Only rows with ACTKBN 1 and DELKBN 0 are listed, the same filter CollectAssignments applies
    // in its join.
    q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    return q.open();
}

db::Dataset LoadWards(db::Connection &c)
{
    db::Query q(c);
    // Only wards with DSPKBN 0 are returned, in ward-code order.
    q.add(QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    return q.open();
}

db::Dataset LoadAssignments(db::Connection &c, int shocd)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.\"SHOCD\", S.\"BYOCD\", S.\"HDTESTR\", S.\"HDTEEND\", B.\"BYONM\","));
    // HSTR and HEND are display texts in YYYY/MM/DD form, blank when the stored date is the
    // open-start or open-end sentinel. The raw HDTESTR and HDTEEND stay in the result for use as
    // keys.
    q.add(QStringLiteral("  (CASE WHEN TO_CHAR(S.\"HDTESTR\",'YYYYMMDD') = '18991231' THEN ''"));
    q.add(QStringLiteral("   ELSE TO_CHAR(S.\"HDTESTR\",'YYYY/MM/DD') END) AS \"HSTR\","));
    q.add(QStringLiteral("  (CASE WHEN TO_CHAR(S.\"HDTEEND\",'YYYYMMDD') = '99991231' THEN ''"));
    q.add(QStringLiteral("   ELSE TO_CHAR(S.\"HDTEEND\",'YYYY/MM/DD') END) AS \"HEND\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKIN\" S"));
    // The inner join drops periods whose ward is hidden or missing from M_BYOTO.
    q.add(QStringLiteral("  JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = S.\"BYOCD\" AND B.\"DSPKBN\" = 0"));
    q.add(QStringLiteral(" WHERE S.\"SHOCD\" = :SHOCD"));
    q.add(QStringLiteral(" ORDER BY S.\"HDTESTR\", S.\"BYOCD\""));
    q.setInt(QStringLiteral("SHOCD"), shocd);
    return q.open();
}

bool Overlaps(db::Connection &c, int shocd, int byocd, const QString &start, const QString &end,
              const TPeriodKey *self)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"M_SHOKIN\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"BYOCD\" = :BYOCD"));
    // Two periods overlap when the stored start lies inside the new range, or the new start lies
    // inside the stored range; a NULL stored end counts as 9999-12-31. Zero-padded 'YYYY-MM-DD'
    // text sorts in the same order as the dates. Example: a stored 2024-04-01 to 2024-09-30 and a
    // new period from 2024-06-01 onward match through the second test.
    q.add(QStringLiteral("   AND ((TO_CHAR(\"HDTESTR\",'YYYY-MM-DD') BETWEEN :STRDTE AND :ENDDTE)"));
    q.add(QStringLiteral("    OR (:HDTESTR BETWEEN TO_CHAR(\"HDTESTR\",'YYYY-MM-DD')"));
    q.add(QStringLiteral("                     AND TO_CHAR(COALESCE(\"HDTEEND\", TIMESTAMP '9999-12-31'),'YYYY-MM-DD')))"));
    q.setInt(QStringLiteral("SHOCD"), shocd);
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setStr(QStringLiteral("STRDTE"), start, 10);
    q.setStr(QStringLiteral("ENDDTE"), end, 10);
    // HDTESTR repeats start under its own name for the second test.
    q.setStr(QStringLiteral("HDTESTR"), start, 10);
    if (self) {
        // Only the corrected period itself; another period of the target
        // ward with the same start is a real overlap.
        q.add(QStringLiteral("   AND NOT (\"BYOCD\" = :BYOCD_M AND TO_CHAR(\"HDTESTR\",'YYYY-MM-DD') = :HDTESTR_M)"));
        q.setInt(QStringLiteral("BYOCD_M"), self->BYOCD);
        q.setStr(QStringLiteral("HDTESTR_M"), self->HDTESTR, 10);
    }
    // One row is enough to answer, so the search stops at the first hit.
    q.add(QStringLiteral(" LIMIT 1"));
    return !q.open().isEmpty();
}

void InsertAssignment(db::Connection &c, int shocd, int byocd, const QString &start, const QString &end,
                      const QString &byUser)
{
    // If execSql throws, commit is never reached.
    db::TransactionGuard tx(c);
    db::Query q(c);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKIN\""));
    q.add(QStringLiteral(" (\"SHOCD\", \"BYOCD\", \"HDTESTR\", \"HDTEEND\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
    q.add(QStringLiteral(" VALUES (:SHOCD, :BYOCD, TO_TIMESTAMP(:HDTESTR,'YYYY-MM-DD'), TO_TIMESTAMP(:HDTEEND,'YYYY-MM-DD'),"));
    // A new row gets the insert time and user, and its update columns stay NULL until
    // UpdateAssignment sets them.
    q.add(QStringLiteral("  NOW(), :INSUSERID, NULL, NULL)"));
    q.setInt(QStringLiteral("SHOCD"), shocd);
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setStr(QStringLiteral("HDTESTR"), start, 10);
    q.setStr(QStringLiteral("HDTEEND"), end, 10);
    q.setStr(QStringLiteral("INSUSERID"), byUser, 24);
    q.execSql();
    tx.commit();
}

void UpdateAssignment(db::Connection &c, int shocd, const TPeriodKey &old, int byocd, const QString &start,
                      const QString &end, const QString &byUser)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SHOKIN\" SET \"BYOCD\" = :BYOCD,"));
    q.add(QStringLiteral("  \"HDTESTR\" = TO_TIMESTAMP(:HDTESTR,'YYYY-MM-DD'), \"HDTEEND\" = TO_TIMESTAMP(:HDTEEND,'YYYY-MM-DD'),"));
    q.add(QStringLiteral("  \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // The row is found by its old ward and start through the _M parameters, because the SET may
    // change both. If no row matches, nothing changes and no error is raised here.
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"BYOCD\" = :BYOCD_M AND TO_CHAR(\"HDTESTR\",'YYYY-MM-DD') = :HDTESTR_M"));
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setStr(QStringLiteral("HDTESTR"), start, 10);
    q.setStr(QStringLiteral("HDTEEND"), end, 10);
    q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
    q.setInt(QStringLiteral("SHOCD"), shocd);
    q.setInt(QStringLiteral("BYOCD_M"), old.BYOCD);
    q.setStr(QStringLiteral("HDTESTR_M"), old.HDTESTR, 10);
    q.execSql();
    tx.commit();
}

void DeleteAssignment(db::Connection &c, int shocd, const TPeriodKey &key)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\""));
    // The start is matched as day text, so any time part of the stored timestamp does not matter.
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"BYOCD\" = :BYOCD AND TO_CHAR(\"HDTESTR\",'YYYY-MM-DD') = :HDTESTR"));
    q.setInt(QStringLiteral("SHOCD"), shocd);
    q.setInt(QStringLiteral("BYOCD"), key.BYOCD);
    q.setStr(QStringLiteral("HDTESTR"), key.HDTESTR, 10);
    q.execSql();
    tx.commit();
}

void DeleteAllAssignments(db::Connection &c)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    // With no WHERE clause, the rows of every staff member are removed in one transaction.
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\""));
    q.execSql();
    tx.commit();
}

bool FindAssignmentEnd(db::Connection &c, int shocd, int byocd, const QString &start, QString &end)
{
    db::Query q(c);
    // A NULL end comes back as 1899-12-30, the same day text DateTextOrEmptyDay uses for an empty
    // date.
    q.add(QStringLiteral("SELECT TO_CHAR(COALESCE(\"HDTEEND\", TIMESTAMP '1899-12-30'),'YYYY-MM-DD') AS \"HEND\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKIN\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"BYOCD\" = :BYOCD AND TO_CHAR(\"HDTESTR\",'YYYY-MM-DD') = :HDTESTR"));
    q.setInt(QStringLiteral("SHOCD"), shocd);
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setStr(QStringLiteral("HDTESTR"), start, 10);
    const db::Dataset &d = q.open();
    // When no row matches, end is left as it was.
    if (d.isEmpty())
        return false;
    end = d.asStr(QStringLiteral("HEND"));
    return true;
}

QList<TAssignOutRow> CollectAssignments(db::Connection &c, const QDate &day, int byocd, bool withHidden)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.\"BYOCD\", B.\"BYONM\", S.\"SHOCD\", K.\"SHOKNM\", K.\"SHONM\", S.\"HDTESTR\", S.\"HDTEEND\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKIN\" S"));
    q.add(QStringLiteral("  JOIN \"RIV2\".\"M_SHOKU\" K ON K.\"SHOCD\" = S.\"SHOCD\" AND K.\"ACTKBN\" = 1 AND K.\"DELKBN\" = 0"));
    q.add(QStringLiteral("  JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = S.\"BYOCD\""));
    // A NULL start counts as 1899-12-30 and a NULL end as 9999-12-31, so open-ended periods cover
    // every day; both ends are inclusive.
    q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(COALESCE(S.\"HDTESTR\", TIMESTAMP '1899-12-30'),'YYYY-MM-DD')"));
    q.add(QStringLiteral("               AND TO_CHAR(COALESCE(S.\"HDTEEND\", TIMESTAMP '9999-12-31'),'YYYY-MM-DD')"));
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyy-MM-dd")), 10);
    // A ward code of 0 means all wards.
    if (byocd != 0) {
        q.add(QStringLiteral("   AND S.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), byocd);
    }
    // Unlike LoadAssignments, this query includes hidden wards unless withHidden is false.
    if (!withHidden)
        q.add(QStringLiteral("   AND B.\"DSPKBN\" = 0"));
    // Rows are sorted by ward code, then by SHOKNM within each ward.
    q.add(QStringLiteral(" ORDER BY S.\"BYOCD\", K.\"SHOKNM\""));
    db::Dataset &d = q.open();
    QList<TAssignOutRow> rows;
    for (d.first(); !d.eof(); d.next()) {
        TAssignOutRow r;
        r.BYOCD = d.asInt(QStringLiteral("BYOCD"));
        r.BYONM = d.asStr(QStringLiteral("BYONM"));
        r.SHOCD = d.asInt(QStringLiteral("SHOCD"));
        r.SHOKNM = d.asStr(QStringLiteral("SHOKNM"));
        r.SHONM = d.asStr(QStringLiteral("SHONM"));
        // NULL dates become invalid QDateTime values rather than a sentinel day.
        r.HDTESTR = d.isNull(QStringLiteral("HDTESTR")) ? QDateTime() : d.asDateTime(QStringLiteral("HDTESTR"));
        r.HDTEEND = d.isNull(QStringLiteral("HDTEEND")) ? QDateTime() : d.asDateTime(QStringLiteral("HDTEEND"));
        rows << r;
    }
    return rows;
}

}  // namespace assignstore
