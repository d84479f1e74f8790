/*
 * Builds and runs the SQL behind the unit screens: the day list of stay rows with their current
 * unit row and outing, the stay-row look-up for a patient and day, the current, changed and
 * recalled units, and the versioned save. Most functions take a caller's db::Query, clear it, set
 * its text and parameters, and either return the open dataset or read one row and close the query,
 * so one query object can serve several calls in a row. Days are bound as zero-padded text and
 * compared with TO_CHAR of the server columns. A unit row is current while its NKBN is 1;
 * SaveUnits retires it and inserts the next version under the same INPKNO.
 */
#include "UnitStore.h"

#include "IniFile.h"
#include "StayPicksU.h"

namespace wards {

namespace {
// Settings-file section read by ReadUnitDaySettings.
const QString kSection = QStringLiteral("TANISELECT");

// Same zero-padded form as the SQL's TO_CHAR(..., 'YYYY-MM-DD'), so text equality and BETWEEN give
// the same order as the dates.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Reads TAN1..TAN5 of the dataset's current row into slots 0..4; the caller must have checked that
// the dataset is not at eof.
TUnits unitsOf(const db::Dataset &d)
{
    TUnits u{};
    for (int i = 0; i < 5; ++i)
        u[i] = d.asInt(QStringLiteral("TAN%1").arg(i + 1));
    return u;
}

// The units of the first row the query reads, if any.
std::optional<TUnits> firstUnits(db::Query &q)
{
    // Only the first row is read, so the ORDER BY the caller built decides which unit row wins.
    db::Dataset &d = q.open();
    std::optional<TUnits> u;
    if (!d.eof())
        u = unitsOf(d);
    // Closed on both paths so the same query can be cleared and filled again by the next call.
    q.close();
    return u;
}
}  // namespace

// ------------------------------------------------------------ day list

db::Dataset &OpenUnitDayList(db::Query &q, const TUnitDayFilter &f)
{
    // The caller's query may still hold text and bindings from an earlier call.
    q.clear();
    q.add(QStringLiteral("SELECT D.*,"));
    q.add(QStringLiteral("  TO_CHAR(D.\"NYUDTM\", 'YYYY/MM/DD HH24:MI') AS \"NDTM\","));
    q.add(QStringLiteral("  COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY/MM/DD HH24:MI'), '') AS \"TDTM\","));
    q.add(QStringLiteral("  B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\", P.\"NAME\", P.\"KANA\", P.\"SEX\","));
    q.add(QStringLiteral("  CASE WHEN P.\"SEX\" = 0 THEN '男' ELSE '女' END AS \"SEXNM\","));
    q.add(QStringLiteral("  CASE WHEN D.\"JOGAI\" = 1 THEN '除' ELSE '' END AS \"JOGMK\","));
    // G holds each stay row at most once (DISTINCT NTKNO), so this join never duplicates a list
    // row; GAIHAKU is 1 when any current outing row (GAI 1) falls on the day.
    q.add(QStringLiteral("  CASE WHEN G.\"NTKNO\" IS NULL THEN 0 ELSE 1 END AS \"GAIHAKU\","));
    q.add(QStringLiteral("  CASE WHEN G.\"NTKNO\" IS NULL THEN '' ELSE '外泊' END AS \"GAIMK\","));
    q.add(QStringLiteral("  T.\"TAN1\", T.\"TAN2\", T.\"TAN3\", T.\"TAN4\", T.\"TAN5\","));
    // SUMI is 1 when the stay row has a current unit row or an outing on the day; UnitDayRowColour
    // paints rows with SUMI 0 yellow.
    q.add(QStringLiteral("  CASE WHEN T.\"INPKNO\" IS NULL AND G.\"NTKNO\" IS NULL THEN 0 ELSE 1 END AS \"SUMI\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_KANJA\" P ON P.\"ID\" = D.\"ID\" AND P.\"ACTKBN\" = 1 AND P.\"DELKBN\" = 0"));
    // At most one current unit row per stay row and day; the newest if not.
    q.add(QStringLiteral("LEFT JOIN LATERAL (SELECT U.* FROM \"RIV2\".\"D_INPTANI\" U"));
    q.add(QStringLiteral("  WHERE U.\"NTKNO\" = D.\"NTKNO\" AND U.\"NKBN\" = 1"));
    q.add(QStringLiteral("  AND TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD') = :DTE ORDER BY U.\"INPKNO\" DESC LIMIT 1) T ON TRUE"));
    q.add(QStringLiteral("LEFT JOIN (SELECT DISTINCT I.\"NTKNO\" FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral("  WHERE I.\"NKBN\" = 1 AND I.\"GAI\" = 1 AND TO_CHAR(I.\"NDTM\", 'YYYY-MM-DD') = :DTE) G"));
    q.add(QStringLiteral("  ON G.\"NTKNO\" = D.\"NTKNO\""));
    q.add(QStringLiteral("WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = :BKSYU"));
    // The day counts from the admission day through the leaving day inclusive; a stay without
    // TAIDTM reads as '9999-12-31' and so covers every later day.
    q.add(QStringLiteral("  AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("  AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31')"));
    // With jogai set, stay rows marked JOGAI 1 drop out of the list.
    if (f.jogai)
        q.add(QStringLiteral("  AND D.\"JOGAI\" <> 1"));
    // Appended after the WHERE conditions and before ORDER BY, so whatever AddStayPicks adds joins
    // the WHERE clause.
    AddStayPicks(q, f.KACD, f.BYOCD, f.ID);
    q.add(QStringLiteral("ORDER BY D.\"BYOCD\", D.\"ROOMNO\", P.\"KANA\", D.\"NTKNO\""));
    // DTE is bound once but used in three places: the unit join, the outing join and the day
    // range.
    q.setStr(QStringLiteral("DTE"), dayText(f.day));
    // The mode picks the stay kind: FCKKBN 0 gives BKSYU 3, FCKKBN 1 gives 4.
    q.setInt(QStringLiteral("BKSYU"), KindOfMode(f.FCKKBN));
    // Returned open; the caller walks and closes it.
    return q.open();
}

// Only the JOGAI key sets fileFound; a JOGAI value other than 1 leaves jogai false, and the return
// values for KA and BYO are ignored.
TUnitDaySettings ReadUnitDaySettings()
{
    TUnitDaySettings s;
    int v = 0;
    if (!ReadIniInt(kSection, QStringLiteral("JOGAI"), v))
        return s;
    s.fileFound = true;
    s.jogai = v == 1;
    ReadIniInt(kSection, QStringLiteral("KA"), s.KA);
    ReadIniInt(kSection, QStringLiteral("BYO"), s.BYO);
    return s;
}

QColor UnitDayRowColour(bool sumi) { return sumi ? QColor(Qt::white) : QColor(0xFF, 0xFF, 0xB3); }

// ------------------------------------------------------------ unit input

TStayOfDay FindStayOfDay(db::Query &q, int ID, int kind, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"BKSYU\", B.\"BYONM\", R.\"ROOMNM\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral("WHERE D.\"ID\" = :ID AND D.\"NKBN\" = 1"));
    // With kind < 0 the condition and its BKSYU binding are both left out, so a stay row of any
    // kind can match.
    if (kind >= 0) {
        q.add(QStringLiteral("  AND D.\"BKSYU\" = :BKSYU"));
        q.setInt(QStringLiteral("BKSYU"), kind);
    }
    q.add(QStringLiteral("  AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("  AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31')"));
    // A same-day transfer: the stretch that began last holds the day.
    q.add(QStringLiteral("ORDER BY D.\"NYUDTM\" DESC, D.\"NTKNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("DTE"), dayText(day));
    db::Dataset &d = q.open();
    TStayOfDay s;
    // Without a matching row every field keeps its default; NTKNO 0 is the "none" that LoadUnits
    // tests.
    if (!d.eof()) {
        s.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        s.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        s.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        s.BYONM = d.asStr(QStringLiteral("BYONM"));
        s.ROOMNM = d.asStr(QStringLiteral("ROOMNM"));
    }
    q.close();
    return s;
}

namespace {
// Text shared by CurrentUnits and SaveUnits: the current unit rows of one stay row and day, newest
// INPKNO first and, within it, the highest RNO; only the selected columns differ. The query is
// left unopened.
void selectCurrent(db::Query &q, int NTKNO, const QDate &day, const QString &columns)
{
    q.clear();
    q.add(QStringLiteral("SELECT %1 FROM \"RIV2\".\"D_INPTANI\"").arg(columns));
    q.add(QStringLiteral("WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = :DTE"));
    q.add(QStringLiteral("ORDER BY \"INPKNO\" DESC, \"RNO\" DESC"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setStr(QStringLiteral("DTE"), dayText(day));
}
}  // namespace

std::optional<TUnits> CurrentUnits(db::Query &q, int NTKNO, const QDate &day)
{
    selectCurrent(q, NTKNO, day, QStringLiteral("\"TAN1\", \"TAN2\", \"TAN3\", \"TAN4\", \"TAN5\""));
    return firstUnits(q);
}

// Two look-ups through one query: FindStayOfDay closes it before CurrentUnits clears and reuses
// it. No stay row (NTKNO 0) or no unit row gives five zeros.
TUnits LoadUnits(db::Query &q, int ID, int kind, const QDate &day)
{
    const TStayOfDay s = FindStayOfDay(q, ID, kind, day);
    if (s.NTKNO == 0)
        return TUnits{};
    return CurrentUnits(q, s.NTKNO, day).value_or(TUnits{});
}

bool HasUnitChanges(db::Query &q, int NTKNO, const QDate &day, const TUnits &units)
{
    const std::optional<TUnits> cur = CurrentUnits(q, NTKNO, day);
    // A missing current row counts as a change even when `units` are all zeros.
    return !cur || *cur != units;
}

bool HasOutingPlaceholder(db::Query &q, int NTKNO, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT COUNT(*) AS \"CNT\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral("WHERE \"NTKNO\" = :NTKNO AND \"GAI\" = 1 AND \"NKBN\" = 1"));
    q.add(QStringLiteral("  AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = :DTE"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setStr(QStringLiteral("DTE"), dayText(day));
    // COUNT(*) always yields exactly one row, so the dataset is read without an eof check.
    const bool found = q.open().asInt(QStringLiteral("CNT")) > 0;
    q.close();
    return found;
}

void SaveUnits(db::Connection &c, int NTKNO, int kind, const QDate &day, const TUnits &units,
               const QString &userId)
{
    // The sum picks the path: {0,2,0,0,1} sums to 3 and writes a new version; all zeros sum to 0,
    // so the current row is only retired and nothing is inserted.
    qint64 total = 0;
    for (int u : units)
        total += u;
    // Every statement below runs under this guard; commit is reached only when none of them
    // throws.
    db::TransactionGuard tx(c);
    db::Query q(c);
    selectCurrent(q, NTKNO, day, QStringLiteral("\"INPKNO\", \"RNO\", \"INSDTM\", \"INSUSERID\""));
    db::Dataset &cur = q.open();
    int INPKNO = 0;
    int RNO = 0;
    QDateTime INSDTM;
    QString INSUSERID = userId;
    // An existing version hands on its INPKNO, RNO and original insert time and user, so the next
    // version keeps the row's first creator.
    if (!cur.eof()) {
        INPKNO = cur.asInt(QStringLiteral("INPKNO"));
        RNO = cur.asInt(QStringLiteral("RNO"));
        INSDTM = cur.asDateTime(QStringLiteral("INSDTM"));
        INSUSERID = cur.asStr(QStringLiteral("INSUSERID"));
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPTANI\" SET \"NKBN\" = :NKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID"));
        q.add(QStringLiteral("WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        // The retired row gets NKBN 2 when new units follow and 3 when the units are all zero;
        // either way it is no longer current.
        q.setInt(QStringLiteral("NKBN"), total != 0 ? 2 : 3);
        q.setStr(QStringLiteral("USERID"), userId, 24);
        q.setInt(QStringLiteral("INPKNO"), INPKNO);
        q.execSql();
    } else {
        q.clear();
        // A new row takes one above the table's highest INPKNO (1 for an empty table), and the
        // server's NOW() becomes its INSDTM.
        q.add(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 AS \"NO\", NOW() AS \"SVRDTM\" FROM \"RIV2\".\"D_INPTANI\""));
        db::Dataset &n = q.open();
        INPKNO = n.asInt(QStringLiteral("NO"));
        INSDTM = n.asDateTime(QStringLiteral("SVRDTM"));
    }
    if (total != 0) {
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPTANI\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\","));
        q.add(QStringLiteral("  \"ACTKBN\", \"NDTM\", \"SHOCD\", \"TAN1\", \"TAN2\", \"TAN3\", \"TAN4\", \"TAN5\", \"INSDTM\", \"INSUSERID\")"));
        q.add(QStringLiteral("VALUES (:INPKNO, :RNO, :NTKNO, 1, :BKSYU, 1, CAST(:NDTM AS timestamp), 0,"));
        q.add(QStringLiteral("  :TAN1, :TAN2, :TAN3, :TAN4, :TAN5, :INSDTM, :INSUSERID)"));
        q.setInt(QStringLiteral("INPKNO"), INPKNO);
        // RNO counts versions under one INPKNO: 1 for a new row, the previous RNO plus 1
        // otherwise.
        q.setInt(QStringLiteral("RNO"), RNO + 1);
        q.setInt(QStringLiteral("NTKNO"), NTKNO);
        q.setInt(QStringLiteral("BKSYU"), kind);
        // Stored at midnight so TO_CHAR of NDTM gives back exactly the day text used by the
        // look-ups.
        q.setStr(QStringLiteral("NDTM"), dayText(day) + QStringLiteral(" 00:00:00"));
        for (int i = 0; i < 5; ++i)
            q.setInt(QStringLiteral("TAN%1").arg(i + 1), units[i]);
        q.setDateTime(QStringLiteral("INSDTM"), INSDTM);
        q.setStr(QStringLiteral("INSUSERID"), INSUSERID, 24);
        q.execSql();
    }
    tx.commit();
}

// Searches every stay row sharing the chain number NNTKNO, not only the stay row of the day, for
// the latest current unit row of the kind dated strictly before the day; on equal NDTM the higher
// INPKNO wins.
std::optional<TUnits> RecallUnits(db::Query &q, int chainNNTKNO, int kind, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT U.\"TAN1\", U.\"TAN2\", U.\"TAN3\", U.\"TAN4\", U.\"TAN5\" FROM \"RIV2\".\"D_INPTANI\" U"));
    q.add(QStringLiteral("WHERE U.\"NKBN\" = 1 AND U.\"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("  AND U.\"NTKNO\" IN (SELECT N.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" N WHERE N.\"NNTKNO\" = :NNTKNO)"));
    q.add(QStringLiteral("  AND TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD') < :DTE"));
    q.add(QStringLiteral("ORDER BY U.\"NDTM\" DESC, U.\"INPKNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("BKSYU"), kind);
    q.setInt(QStringLiteral("NNTKNO"), chainNNTKNO);
    q.setStr(QStringLiteral("DTE"), dayText(day));
    return firstUnits(q);
}

QString UnitKindLabel(int BKSYU)
{
    static const char *const labels[] = {"一般", "ＨＣＵ", "ＩＣＵ", "地域包括", "回復期", "療養", "療養(届)"};
    // BKSYU 0..6 index the labels; any other value gives an empty string.
    return BKSYU >= 0 && BKSYU <= 6 ? QString::fromUtf8(labels[BKSYU]) : QString();
}

}  // namespace wards
