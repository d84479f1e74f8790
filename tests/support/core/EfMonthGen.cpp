#include "EfMonthGen.h"

#include "Seed.h"

namespace testsupport {

namespace {

void run(db::Connection &conn, const QStringList &sql, const QDate &first, const QDate &last, int beds = 0)
{
    db::Query q(conn);
    q.SQL = sql;
    const QString text = q.text();
    if (text.contains(QLatin1String(":F")))
        q.setStr(QStringLiteral("F"), first.toString(QStringLiteral("yyyy-MM-dd")));
    if (text.contains(QLatin1String(":L")))
        q.setStr(QStringLiteral("L"), last.toString(QStringLiteral("yyyy-MM-dd")));
    if (text.contains(QLatin1String(":BEDS")))
        q.setInt(QStringLiteral("BEDS"), beds);
    q.execSql();
}

int countOf(db::Connection &conn, const QString &sql)
{
    db::Query q(conn);
    q.add(sql);
    return q.open().rows[0][0].toInt();
}

// Patient-days of the month: every stay day from the admission day to the
// leaving day, as the sweep walks them.
const char *kStayDays =
    " FROM \"RIV2\".\"D_NTDATA\" D,"
    " LATERAL generate_series(GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:F AS date)),"
    "                         LEAST(COALESCE(CAST(D.\"TAIDTM\" AS date), CAST(:L AS date)), CAST(:L AS date)), INTERVAL '1 day') G(DAY)";

}  // namespace

TEfMonthCounts GenerateEfHospitalMonth(db::Connection &conn, const QDate &month, int beds)
{
    const QDate F(month.year(), month.month(), 1);
    const QDate L = F.addMonths(1).addDays(-1);
    TEfMonthCounts n;
    db::TransactionGuard guard(conn);
    for (int w = 1; w <= (beds + 49) / 50; ++w)
        insertWard(conn, w, QStringLiteral("病棟%1").arg(w));
    insertDept(conn, 1, QStringLiteral("内科"), QStringLiteral("内"));
    run(conn, {QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\")"
                              " SELECT (b - 1) / 50 + 1, b, b || '号室', 0 FROM generate_series(1, CAST(:BEDS AS integer)) b")},
        F, L, beds);

    // Stays of 5 to 17 days back to back: leaving at 09:00 on the day the next
    // patient comes at 10:00; the last stay of a bed is still open.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","),
         QStringLiteral("  \"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"KHKBN\",\"INSDTM\",\"INSUSERID\")"),
         QStringLiteral("SELECT S.NO, 1, 1, S.NO, S.STR + INTERVAL '10 hours',"),
         QStringLiteral("       CASE WHEN S.STR + S.LEN * INTERVAL '1 day' <= CAST(:L AS timestamp) THEN S.STR + S.LEN * INTERVAL '1 day' + INTERVAL '9 hours' END,"),
         QStringLiteral("       1, 0, 1, CASE WHEN S.STR + S.LEN * INTERVAL '1 day' <= CAST(:L AS timestamp) THEN 1 ELSE 0 END, 0,"),
         QStringLiteral("       (S.B - 1) / 50 + 1, S.B, S.KIND, S.NO, CASE WHEN S.KIND = 0 AND S.K % 4 = 0 THEN 1 ELSE 0 END, NOW(), 'bench'"),
         QStringLiteral("  FROM (SELECT b AS B, k AS K, b * 100 + k AS NO, 5 + b % 13 AS LEN,"),
         QStringLiteral("               CASE b % 10 WHEN 0 THEN 2 WHEN 1 THEN 1 WHEN 2 THEN 3 ELSE 0 END AS KIND,"),
         QStringLiteral("               CAST(:F AS timestamp) + (k * (5 + b % 13) - b % (5 + b % 13)) * INTERVAL '1 day' AS STR"),
         QStringLiteral("          FROM generate_series(1, CAST(:BEDS AS integer)) b, generate_series(0, 40) k) S"),
         QStringLiteral(" WHERE S.STR <= CAST(:L AS timestamp)")},
        F, L, beds);
    n.stays = countOf(conn, QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\""));

    // One evaluation on nine days in ten: at 08:00 on a leaving day, else 23:00;
    // a third of the general ones with a special-treatment sub-item.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",\"NDTM\",\"SHOCD\",\"GAI\",\"EFKFLG\","),
         QStringLiteral("  \"A01\",\"A02\",\"A03\",\"A04\",\"A05\",\"A06\",\"A07\",\"A08\",\"A09\",\"A10\",\"A11\",\"A12\",\"A13\",\"A14\",\"A15\","),
         QStringLiteral("  \"B01\",\"B02\",\"B03\",\"B04\",\"B05\",\"B06\",\"B07\",\"B08\",\"B09\",\"B10\",\"B11\",\"B12\",\"B13\","),
         QStringLiteral("  \"C01\",\"C02\",\"C03\",\"C04\",\"C05\",\"C06\",\"C07\",\"C08\",\"C09\",\"INSDTM\",\"INSUSERID\")"),
         QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY D.\"NTKNO\", G.DAY), 1, D.\"NTKNO\", 1, D.\"BKSYU\", 1,"),
         QStringLiteral("       G.DAY + CASE WHEN G.DAY = CAST(D.\"TAIDTM\" AS date) THEN INTERVAL '8 hours' ELSE INTERVAL '23 hours' END, 1, 0, 0,"),
         QStringLiteral("       (D.\"NTKNO\" + EXTRACT(DAY FROM G.DAY)::int) % 2, 0, 0, 0, 0, CASE WHEN D.\"NTKNO\" % 3 = 0 THEN 2 ELSE 0 END, 0, 0, 0, 0, 0, 0, 0, 0, 0,"),
         QStringLiteral("       1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NOW(), 'bench'"),
         QString::fromLatin1(kStayDays),
         QStringLiteral(" WHERE (D.\"NTKNO\" + EXTRACT(DAY FROM G.DAY)::int) % 10 <> 0")},
        F, L);
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\",\"BKSYU\",\"AB\",\"HYNO\",\"POS\",\"RNO\",\"NKBN\","),
         QStringLiteral("  \"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")"),
         QStringLiteral("SELECT \"INPKNO\", 0, 0, 60, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, \"INPKNO\" % 2, 0, 0, 0"),
         QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" WHERE \"BKSYU\" = 0 AND \"INPKNO\" % 3 = 0")},
        F, L);
    n.evaluations = countOf(conn, QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\""));

    db::Query q(conn);
    q.SQL = {QStringLiteral("SELECT COUNT(*)") + QString::fromLatin1(kStayDays) + QStringLiteral(" WHERE D.\"BKSYU\" IN (0,1,2,3)")};
    q.setStr(QStringLiteral("F"), F.toString(QStringLiteral("yyyy-MM-dd")));
    q.setStr(QStringLiteral("L"), L.toString(QStringLiteral("yyyy-MM-dd")));
    n.patientDays = q.open().rows[0][0].toInt();

    // Conversion codes: A01, A02 (general and ICU), A05 (general and HCU),
    // A06 position 2 with sub-items 1 and 2.
    const QString from = EfMonthConvVersion().toString(QStringLiteral("yyyy-MM-dd"));
    struct Code { int RDCD, HYNO, POS, UNO, BKSYU; } codes[] = {
        {100000010, 10, 1, 0, 0}, {100000020, 20, 1, 0, 0}, {100000020, 20, 1, 0, 2}, {100000050, 50, 1, 0, 0},
        {100000050, 50, 1, 0, 1}, {100000061, 60, 2, 1, 0}, {100000062, 60, 2, 2, 0},
    };
    for (const Code &c : codes)
        insertRow(conn, QStringLiteral("M_EFCONV"),
                  {{"RDCD", c.RDCD}, {"AB", 0}, {"HYNO", c.HYNO}, {"POS", c.POS}, {"UNO", c.UNO}, {"BKSYU", c.BKSYU},
                   {"H1ONLY", 0}, {"YDTESTR", from}, {"YDTEEND", QStringLiteral("2999-12-31")}});
    guard.commit();
    return n;
}

void StageEfMonth(db::Connection &conn, const QDate &month, TEfMonthCounts &counts)
{
    const QDate F(month.year(), month.month(), 1);
    const QDate L = F.addMonths(1).addDays(-1);
    db::TransactionGuard guard(conn);
    // Acts of each patient-day by (patient + day) residues; a leave day now and then.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_EFDATA\" (\"ID\",\"TAIDTE\",\"NYUDTE\",\"DTKBN\",\"SEQNO\",\"RDCD\",\"JDTE\",\"GAI\")"),
         QStringLiteral("SELECT D.\"ID\", '00000000', TO_CHAR(D.\"NYUDTM\",'YYYYMMDD'), 30,"),
         QStringLiteral("       EXTRACT(DAY FROM G.DAY)::int * 10 + C.NO, C.RDCD, G.DAY, CASE WHEN C.NO = 0 THEN 1 ELSE 0 END"),
         QString::fromLatin1(kStayDays),
         QStringLiteral("  CROSS JOIN (VALUES (0, 190107290, 41), (1, 100000010, 3), (2, 100000020, 4), (3, 100000050, 5),"),
         QStringLiteral("                     (4, 100000061, 7), (5, 100000062, 11)) C(NO, RDCD, M)"),
         QStringLiteral(" WHERE (D.\"ID\" + EXTRACT(DAY FROM G.DAY)::int) % C.M = 0")},
        F, L);
    // Zero to three injection drugs a day.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_USEDRUG\" (\"ID\",\"DTE\",\"RDCD\",\"SBNM\",\"FLG0\",\"FLG1\")"),
         QStringLiteral("SELECT D.\"ID\", TO_CHAR(G.DAY,'YYYYMMDD'), 620000000 + X, 'S' || X, CASE WHEN X = 3 THEN 1 ELSE 0 END, 0"),
         QString::fromLatin1(kStayDays),
         QStringLiteral("  CROSS JOIN generate_series(1, 3) X"),
         QStringLiteral(" WHERE X <= (D.\"ID\" + EXTRACT(DAY FROM G.DAY)::int) % 4")},
        F, L);
    // A C record on one patient-day in 25: C1, or C7 with sub-item 1.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDT\" (\"OCKNO\",\"RNO\",\"NKBN\",\"ID\",\"DTE\",\"BKSYU\",\"C1\",\"C2\",\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"C8\",\"C9\",\"INSDTM\",\"INSUSERID\")"),
         QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY D.\"ID\", G.DAY), 1, 1, D.\"ID\", G.DAY, 0,"),
         QStringLiteral("       1 - D.\"ID\" % 2, 0, 0, 0, 0, 0, D.\"ID\" % 2, 0, 0, NOW(), 'bench'"),
         QString::fromLatin1(kStayDays),
         QStringLiteral(" WHERE (D.\"ID\" + EXTRACT(DAY FROM G.DAY)::int) % 25 = 0")},
        F, L);
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDTU\" (\"OCKNO\",\"RNO\",\"HYNO\",\"POS\",\"NKBN\","),
         QStringLiteral("  \"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")"),
         QStringLiteral("SELECT \"OCKNO\", 1, 70, 1, 1, \"C7\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM \"RIV2\".\"D_OPEDT\"")},
        F, L);
    counts.acts = countOf(conn, QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_EFDATA\""));
    guard.commit();
}

}  // namespace testsupport
