/*
 * Reads what the day's evaluation list needs from the database. It loads the stretch's current
 * D_NTDATA row for its kind and date span, the same row joined with patient, department, ward and
 * room names for the header, and the day's current D_INPDT rows with their display columns. Each
 * loader clears and refills the caller's query, so the dataset it returns belongs to q.
 * DayListButtons then reads the first row of that list to decide the outing button and whether new
 * entry and correction stay enabled.
 */
#include "SelInpStore.h"

const QString kGaiSetCaption = QStringLiteral("外泊２日目以降");
const QString kGaiCancelCaption = QStringLiteral("外泊取消");

TStretchSpan LoadStretchSpan(db::Query &q, int NTKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"BKSYU\", \"NYUDTM\", \"TAIDTM\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.open();
    TStretchSpan s;
    // With no current row, found stays false and the other fields keep their defaults.
    if (q.isEmpty())
        return s;
    s.found = true;
    s.BKSYU = q.asInt(QStringLiteral("BKSYU"));
    s.first = q.asDateTime(QStringLiteral("NYUDTM")).date();
    // An open stretch (TAIDTM null) ends on 2300-12-31, so a check of a day against last needs no
    // special case.
    s.last = q.isNull(QStringLiteral("TAIDTM")) ? QDate(2300, 12, 31) : q.asDateTime(QStringLiteral("TAIDTM")).date();
    return s;
}

db::Dataset &OpenStayHeader(db::Query &q, int NTKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.*, Z.\"NAME\", Z.\"KANA\", Z.\"SEX\", Z.\"BIRTH\", K.\"KANM\", B.\"BYONM\", R.\"ROOMNM\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = :NTKNO AND D.\"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.open();
}

db::Dataset &OpenDayEvaluations(db::Query &q, int NTKNO, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"INPKNO\", D.\"RNO\", D.\"NTKNO\", D.\"BKSYU\", D.\"GAI\", D.\"ACTKBN\", D.\"EFKFLG\", D.\"NDTM\""));
    // YUKO marks the day's valid evaluation (ACTKBN 1); every other row gets an empty string.
    q.add(QStringLiteral(", CASE WHEN D.\"ACTKBN\" = 1 THEN '○' ELSE '' END AS \"YUKO\""));
    // An outing row (GAI 1) is labelled as an outing whatever its kind. Kinds 0..4 get the same
    // labels as StayKindLabel, and any other kind gets an empty label.
    q.add(QStringLiteral(", CASE WHEN D.\"GAI\" = 1 THEN '外泊' WHEN D.\"BKSYU\" = 0 THEN '一般'"
                         " WHEN D.\"BKSYU\" = 1 THEN 'HCU' WHEN D.\"BKSYU\" = 2 THEN 'ICU'"
                         " WHEN D.\"BKSYU\" = 3 THEN 'ケア' WHEN D.\"BKSYU\" = 4 THEN '回復' ELSE '' END AS \"BKNM\""));
    q.add(QStringLiteral(", TO_CHAR(D.\"NDTM\", 'HH24:MI') AS \"NTM\""));
    q.add(QStringLiteral(", S.\"SHONM\""));
    // A row whose updating user is active shows that user with UPDDTM. Otherwise it shows the
    // inserting user with INSDTM, which also covers an updater whose user row is missing or
    // inactive.
    q.add(QStringLiteral(", CASE WHEN U1.\"USERID\" IS NOT NULL THEN U1.\"USERNM\" ELSE U2.\"USERNM\" END AS \"USERNM\""));
    q.add(QStringLiteral(", TO_CHAR(CASE WHEN U1.\"USERID\" IS NOT NULL THEN D.\"UPDDTM\" ELSE D.\"INSDTM\" END,"
                         " 'YYYY/MM/DD HH24:MI:SS') AS \"UUPDDTM\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_INPDT\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_SHOKU\" S ON S.\"SHOCD\" = D.\"SHOCD\" AND S.\"ACTKBN\" = 1 AND S.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_USER\" U1 ON U1.\"USERID\" = D.\"UPDUSERID\" AND U1.\"ACTKBN\" = 1 AND U1.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_USER\" U2 ON U2.\"USERID\" = D.\"INSUSERID\" AND U2.\"ACTKBN\" = 1 AND U2.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = :NTKNO AND D.\"NKBN\" = 1"));
    // The day is compared with NDTM as 'YYYY-MM-DD' text, so an evaluation at any time within the
    // day matches.
    q.add(QStringLiteral("   AND :DTE = TO_CHAR(D.\"NDTM\", 'YYYY-MM-DD')"));
    // INPKNO breaks ties between evaluations at the same time.
    q.add(QStringLiteral(" ORDER BY D.\"NDTM\", D.\"INPKNO\""));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    // Bound as a 10-character text to match the 'YYYY-MM-DD' form it is compared with.
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyy-MM-dd")), 10);
    return q.open();
}

TDayListButtons DayListButtons(const db::Dataset &list)
{
    TDayListButtons b;
    b.gaiCaption = kGaiSetCaption;
    // Only the first row, the earliest by time, decides. When it is an outing row, the button
    // switches to cancelling (Tag 1) and entry and correction are disabled. An empty list keeps
    // the register caption with both enabled.
    if (!list.isEmpty() && list.value(0, QStringLiteral("GAI")).toInt() != 0) {
        b.gaiTag = 1;
        b.gaiCaption = kGaiCancelCaption;
        b.inpEnabled = false;
        b.updEnabled = false;
    }
    return b;
}

QString StayKindLabel(int BKSYU)
{
    static const char *const labels[] = {"一般", "HCU", "ICU", "ケア", "回復"};
    // Any kind outside 0..4, negatives included, gives an empty label instead of indexing past the
    // table.
    return BKSYU >= 0 && BKSYU <= 4 ? QString::fromUtf8(labels[BKSYU]) : QString();
}
