/*
 * Fills a database with a synthetic hospital month and writes EF files that match it.
 * GenerateEfHospitalMonth inserts wards, rooms, back-to-back stays, daily evaluations and
 * conversion codes, then returns their counts. StageEfMonth puts the month's acts, drugs and C
 * records straight into tables. WriteEfMonthFiles adds further masters and writes E and F files
 * from the stays instead. Rows are chosen by residues of patient id plus day of month, and
 * kStayDays walks each stay's days in the month. Stays must come first, as the other two read
 * D_NTDATA.
 */
#include "EfMonthGen.h"

#include "Seed.h"

#include <QFile>
#include <QTextStream>

namespace testsupport {

namespace {

// Binds only the parameters the SQL text names, so one helper serves statements using any of :F,
// :L and :BEDS. Dates go in as yyyy-MM-dd strings and are cast in SQL.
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

// First column of the first row; callers pass COUNT(*), which always yields one row.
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
    // F is the month's first day whatever day `month` holds. L is the day before the next month's
    // first, so a 30-day month gives F plus 29 days.
    const QDate F(month.year(), month.month(), 1);
    const QDate L = F.addMonths(1).addDays(-1);
    TEfMonthCounts n;
    // Every insert and count runs in this one transaction, committed only at the end.
    db::TransactionGuard guard(conn);
    // Fifty beds to a ward, rounded up: 120 beds give (120 + 49) / 50 = 3 wards, and 0 beds give
    // none.
    for (int w = 1; w <= (beds + 49) / 50; ++w)
        insertWard(conn, w, QStringLiteral("病棟%1").arg(w));
    insertDept(conn, 1, QStringLiteral("内科"), QStringLiteral("内"));
    // One room per bed, numbered 1 to BEDS; room b goes to ward (b - 1) / 50 + 1, so room 50 is in
    // ward 1 and room 51 in ward 2.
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
    // Bed b has stays of LEN = 5 + b % 13 days, the k-th starting k * LEN - b % LEN days after F.
    // Bed 1 (LEN 6) thus starts stays on days -1, 5 and 11 from F. Stays starting after L are
    // dropped, and ID = NTKNO = b * 100 + k. The count includes the stays begun before the month.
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
    // Only evaluations with BKSYU 0 and INPKNO a multiple of three get one sub-item row each. Its
    // U01 is 1 and its U09 follows INPKNO's parity.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\",\"BKSYU\",\"AB\",\"HYNO\",\"POS\",\"RNO\",\"NKBN\","),
         QStringLiteral("  \"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")"),
         QStringLiteral("SELECT \"INPKNO\", 0, 0, 60, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, \"INPKNO\" % 2, 0, 0, 0"),
         QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" WHERE \"BKSYU\" = 0 AND \"INPKNO\" % 3 = 0")},
        F, L);
    // One evaluation per stay day in the month, skipped where (NTKNO + day of month) % 10 is 0.
    // INPKNO is numbered from 1 in stay and day order.
    n.evaluations = countOf(conn, QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\""));

    db::Query q(conn);
    // The same day walk as kStayDays, counted for BKSYU 0 to 3. It is bound here by hand since
    // run() only executes. A stay from the 28th of the month before to the 3rd counts 3 days, the
    // leaving day included.
    q.SQL = {QStringLiteral("SELECT COUNT(*)") + QString::fromLatin1(kStayDays) + QStringLiteral(" WHERE D.\"BKSYU\" IN (0,1,2,3)")};
    q.setStr(QStringLiteral("F"), F.toString(QStringLiteral("yyyy-MM-dd")));
    q.setStr(QStringLiteral("L"), L.toString(QStringLiteral("yyyy-MM-dd")));
    n.patientDays = q.open().rows[0][0].toInt();

    // Conversion codes: A01, A02 (general and ICU), A05 (general and HCU),
    // A06 position 2 with sub-items 1 and 2.
    const QString from = EfMonthConvVersion().toString(QStringLiteral("yyyy-MM-dd"));
    // Seven conversion rows, valid from EfMonthConvVersion's date onward. 100000020 and 100000050
    // each appear twice, differing only in BKSYU.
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
    // The same F and L as GenerateEfHospitalMonth, so the day walk covers the same patient-days.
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
    // One sub-item row with HYNO 70 per C record, with U01 copied from C7. Odd IDs have C7 = 1 and
    // C1 = 0, so only their records carry the sub-item.
    run(conn,
        {QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDTU\" (\"OCKNO\",\"RNO\",\"HYNO\",\"POS\",\"NKBN\","),
         QStringLiteral("  \"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")"),
         QStringLiteral("SELECT \"OCKNO\", 1, 70, 1, 1, \"C7\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM \"RIV2\".\"D_OPEDT\"")},
        F, L);
    // One act row per patient-day and code whose (ID + day) % M is 0. ID 101 on the 4th gives 105,
    // divisible by 3, 5 and 7, so codes 1, 3 and 4 go in with SEQNO 41, 43 and 44.
    counts.acts = countOf(conn, QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_EFDATA\""));
    // Only the act count is set; the other fields of `counts` keep what the caller gave.
    guard.commit();
}

TEfFileCounts WriteEfMonthFiles(db::Connection &conn, const QDate &month, const QString &dir, qint64 add)
{
    const QDate F(month.year(), month.month(), 1);
    const QDate L = F.addMonths(1).addDays(-1);
    const QString from = EfMonthConvVersion().toString(QStringLiteral("yyyy-MM-dd"));
    {
        // These masters are committed in their own transaction before the stays are read and the
        // files written.
        db::TransactionGuard guard(conn);
        // C1, C7 with sub-item 1, the 2024 emergency item; three injection
        // ingredients, the third excluded for general wards.
        struct Code { int RDCD, AB, HYNO, POS, UNO; } codes[] = {
            {150000010, 2, 10, 1, 0}, {150000071, 2, 70, 1, 1}, {100000070, 0, 70, 2, 0},
        };
        for (const Code &c : codes)
            insertRow(conn, QStringLiteral("M_EFCONV"),
                      {{"RDCD", c.RDCD}, {"AB", c.AB}, {"HYNO", c.HYNO}, {"POS", c.POS}, {"UNO", c.UNO}, {"BKSYU", 0},
                       {"H1ONLY", 0}, {"YDTESTR", from}, {"YDTEEND", QStringLiteral("2999-12-31")}});
        for (int k = 1; k <= 3; ++k) {
            // Zero-padded to ten digits: k = 1 gives YJ0000000001.
            const QString yj = QStringLiteral("YJ%1").arg(k, 10, 10, QLatin1Char('0'));
            // Links each of 620000001 to 620000003 to its YJ code and names it. 620000003 is also
            // the row put into M_JOGAIDRUG below with FLG0 = 1.
            insertRow(conn, QStringLiteral("M_RDYJS_C"), {{"RDCD", 620000000 + k}, {"YJSCD", yj}});
            insertRow(conn, QStringLiteral("M_YJSH"), {{"YJSCD", yj}, {"SBNM", QStringLiteral("成分%1").arg(k)}});
        }
        insertRow(conn, QStringLiteral("M_JOGAIDRUG"),
                  {{"RDCD", 620000003}, {"YDTESTR", from}, {"YDTEEND", QStringLiteral("2999-12-31")}, {"FLG0", 1}, {"FLG1", 0}});
        guard.commit();
    }

    db::Query q(conn);
    q.add(QStringLiteral("SELECT \"ID\", \"NYUDTM\", \"TAIDTM\", \"BKSYU\", \"KHKBN\" FROM \"RIV2\".\"D_NTDATA\""));
    // Stays with NKBN 1 in ID order, so file lines follow patients in turn.
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 ORDER BY \"ID\""));
    // A reference into q's dataset, used while q lives to the end of the function.
    const db::Dataset &stays = q.open();

    TEfFileCounts n;
    n.pathE = dir + QStringLiteral("/EnGen.txt");
    n.pathF = dir + QStringLiteral("/FnGen.txt");
    QFile fe(n.pathE), ff(n.pathF);
    if (!fe.open(QIODevice::WriteOnly) || !ff.open(QIODevice::WriteOnly))
        throw std::runtime_error("EF files cannot be written");
    // Lines collect in memory with tabs and CR LF and are written once at the end, with no CP932
    // step as the fields are all ASCII.
    QByteArray be, bf;
    auto line = [](QByteArray &out, const QList<QByteArray> &fields) {
        out += fields.join('\t');
        out += "\r\n";
    };
    for (int r = 0; r < stays.recordCount(); ++r) {
        const qint64 id = stays.value(r, QStringLiteral("ID")).toLongLong();
        const QDateTime in = stays.value(r, QStringLiteral("NYUDTM")).toDateTime().toLocalTime();
        const QVariant outV = stays.value(r, QStringLiteral("TAIDTM"));
        // A null TAIDTM marks an open stay. It gives an invalid date, written as 00000000, and the
        // day walk then runs to L.
        const QDate out = outV.isNull() ? QDate() : outV.toDateTime().toLocalTime().date();
        const bool emergency = stays.value(r, QStringLiteral("KHKBN")).toInt() == 1;
        // dataId is ID + add; with add 0 it equals the stay's ID.
        const QByteArray dataId = QByteArray::number(id + add);
        const QByteArray nyu = in.date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
        const QByteArray tai = out.isValid() ? out.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray("00000000");
        // Walks the same days as kStayDays: from the later of F and the admission day to the
        // earlier of L and the leaving day, inclusive.
        for (QDate day = std::max(F, in.date()); day <= (out.isValid() ? std::min(out, L) : L); day = day.addDays(1)) {
            // The residue StageEfMonth uses. Codes therefore land on the same patient-days as its
            // acts, C records and drugs, with moduli 41, 3, 4, 5, 7, 11 and 25 and injections by
            // res % 4.
            const int res = int(id) + day.day();
            const QByteArray jd = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            for (int j = 0; j < 20; ++j) {
                // j 0 to 9 carry DTKBN 40 and j = 10 is 30, the injection act. j 11 to 19 take 50
                // + j % 3, giving 52, 50, 51 and so on.
                int dtkbn = j < 10 ? 40 : j == 10 ? 30 : 50 + j % 3;
                int rdcd = 140000000 + j * 10;  // a plain act no master knows
                switch (j) {
                case 0: if (res % 41 == 0) rdcd = 190107290; break;
                case 1: if (res % 3 == 0) rdcd = 100000010; break;
                case 2: if (res % 4 == 0) rdcd = 100000020; break;
                case 3: if (res % 5 == 0) rdcd = 100000050; break;
                case 4: if (res % 7 == 0) rdcd = 100000061; break;
                case 5: if (res % 11 == 0) rdcd = 100000062; break;
                // Odd IDs get 150000071 and even IDs 150000010, the way StageEfMonth sets C7 and
                // C1.
                case 6: if (res % 25 == 0) rdcd = id % 2 ? 150000071 : 150000010; break;
                // Only the admission day of an emergency stay (KHKBN 1) gets 100000070.
                case 7: if (emergency && day == in.date()) rdcd = 100000070; break;
                default: break;
                }
                // Unique within a patient-day: j = 7 on the 15th gives 1507.
                const QByteArray seq = QByteArray::number(day.day() * 100 + j);
                QList<QByteArray> e{"0001", dataId, tai, nyu, QByteArray::number(dtkbn), seq, "0", QByteArray::number(rdcd)};
                // Eight leading fields, padded with empties to 17. The execution date and a 1 then
                // make 19 fields in all.
                while (e.size() < 17)
                    e << QByteArray();
                e << jd << "1";
                line(be, e);
                ++n.eLines;
                for (int k = 1; k <= 3; ++k) {
                    // The injection act's details: up to three ingredients.
                    const int detail = j == 10 && k <= res % 4 ? 620000000 + k : 610000000 + j * 10 + k;
                    line(bf, {"0001", dataId, tai, nyu, QByteArray::number(dtkbn), seq, QByteArray::number(k), "0",
                              QByteArray::number(detail), "1", "0"});
                    ++n.fLines;
                }
            }
        }
    }
    // One write per file. The QFiles close as they leave scope, and the counts report the lines
    // built.
    fe.write(be);
    ff.write(bf);
    return n;
}

}  // namespace testsupport
