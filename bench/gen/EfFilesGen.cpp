/*
 * Builds a deterministic EF month in the database and on disk. Inside one transaction it empties
 * and refills four list tables with generate_series, adds back-to-back nine-night stays for every
 * bed to D_NTDATA and nine evaluations per D_NTDATA row to D_INPDT, then commits and runs ANALYZE.
 * It then walks every bed and day of the month with the same stay arithmetic the SQL uses, so each
 * file line carries a data id and admission date that match an inserted stay. Each patient-day
 * yields fifteen acts, each written as one E line and three F lines. The returned counts are the
 * stays inserted and the lines written.
 */
#include "EfFilesGen.h"

#include "EfFiles.h"
#include "Seed.h"

#include <QDir>

namespace bench {

namespace {

// Runs one statement on a fresh query; whatever execSql returns is dropped.
void exec(db::Connection &c, const QString &sql)
{
    db::Query q(c);
    q.add(sql);
    q.execSql();
}

// Codes of the list: A codes 140000000.., C codes 150000000.., drugs 640000000...
constexpr int kACodes = 1500;
constexpr int kCCodes = 400;
constexpr int kDrugs = 300;

}  // namespace

TEfMonthCounts GenerateEfMonth(db::Connection &c, const QDate &month, int beds, const QString &dir)
{
    TEfMonthCounts n;
    const QDate first(month.year(), month.month(), 1);
    const int days = first.daysInMonth();
    // Stay k of bed b runs from day k*9 + b%9 - 9 of the month at 10:00 to nine days later at
    // 9:00, so beds start staggered and each stay ends the morning the next begins; with 30 days
    // STAYS is 30/9+1 = 4 and generate_series(0, 4) yields five stays a bed.
    constexpr int nights = 9;

    // The deletes and inserts below commit together at tx.commit(); ANALYZE runs only after the
    // commit.
    db::TransactionGuard tx(c);
    // Only the list tables are emptied; D_NTDATA and D_INPDT rows are appended to whatever is
    // already there.
    for (const char *t : {"M_EFCONV", "M_JOGAIDRUG", "M_RDYJS_C", "M_YJSH"})
        exec(c, QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(t)));
    // A codes: HYNO runs 10..150 in steps of ten as g cycles mod 15, POS alternates 1 and 2, UNO
    // cycles mod 14.
    exec(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_EFCONV\" (\"RDCD\",\"AB\",\"HYNO\",\"POS\",\"UNO\",\"SKNM\",\"YDTESTR\",\"YDTEEND\",\"H1ONLY\",\"BKSYU\")"
                           " SELECT 140000000 + g, 0, 10 * (1 + g % 15), 1 + g % 2, g % 14, '行為', '2024-06-01', '2999-12-31', 0, 0"
                           " FROM generate_series(0, %1) g").arg(kACodes - 1));
    // C codes: HYNO is 10..90 by g mod 9, and UNO is nonzero only on rows with HYNO 70 (g mod 9 =
    // 6).
    exec(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_EFCONV\" (\"RDCD\",\"AB\",\"HYNO\",\"POS\",\"UNO\",\"SKNM\",\"YDTESTR\",\"YDTEEND\",\"H1ONLY\",\"BKSYU\")"
                           " SELECT 150000000 + g, 2, 10 * (1 + g % 9), 1, CASE WHEN g % 9 = 6 THEN 1 + g % 13 ELSE 0 END, '手術',"
                           " '2024-06-01', '2999-12-31', 0, 0 FROM generate_series(0, %1) g").arg(kCCodes - 1));
    // Each drug code maps to a seven-digit zero-padded code, e.g. 640000012 to 0000012; the next
    // insert names those codes so that each pair of consecutive codes shares one SBNM.
    exec(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_RDYJS_C\" SELECT 640000000 + g, LPAD(CAST(g AS text), 7, '0') FROM generate_series(0, %1) g").arg(kDrugs - 1));
    exec(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_YJSH\" (\"YJSCD\",\"SBNM\") SELECT LPAD(CAST(g AS text), 7, '0'), '成分' || (g / 2)"
                           " FROM generate_series(0, %1) g").arg(kDrugs - 1));
    // Only every seventh drug (g = 0, 7, 14, ...) is listed, with FLG0 and FLG1 alternating by the
    // parity of g.
    exec(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_JOGAIDRUG\" (\"RDCD\",\"YDTESTR\",\"YDTEEND\",\"FLG0\",\"FLG1\")"
                           " SELECT 640000000 + g, '2024-06-01', '2999-12-31', g % 2, 1 - g % 2 FROM generate_series(0, %1, 7) g").arg(kDrugs - 1));

    // Beds × stays of nine nights from before the month to after it.
    db::Query q(c);
    // NTKNO, ID and NNTKNO are all b*100+k, unique while k stays under 100; BYOCD is 1+b/50, so
    // bed 49 is in ward 1 and bed 50 in ward 2, and ROOMNO is the bed number.
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","
                         " \"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"KHKBN\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT b * 100 + k, 1, 1, b * 100 + k,"
                         " CAST(:FIRST AS timestamp) + INTERVAL '10 hours' + ((k * 9 + b % 9 - 9) * INTERVAL '1 day'),"
                         " CAST(:FIRST AS timestamp) + INTERVAL '9 hours' + (((k + 1) * 9 + b % 9 - 9) * INTERVAL '1 day'),"
                         " 1, 0, 1, 1, 0, 1 + b / 50, b, 0, b * 100 + k, 0, NOW(), 'bench'"
                         " FROM generate_series(1, CAST(:BEDS AS integer)) b, generate_series(0, CAST(:STAYS AS integer)) k"));
    q.setStr(QStringLiteral("FIRST"), first.toString(Qt::ISODate));
    q.setInt(QStringLiteral("BEDS"), beds);
    q.setInt(QStringLiteral("STAYS"), days / nights + 1);
    // n.stays takes the value execSql returns for the INSERT ... SELECT.
    n.stays = q.execSql();
    // Cleared so the D_INPDT statement starts from empty text.
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",\"NDTM\",\"SHOCD\",\"GAI\",\"EFKFLG\","
                         " \"A01\",\"A02\",\"A03\",\"A04\",\"A05\",\"A06\",\"A07\",\"A08\",\"A09\",\"A10\",\"A11\",\"A12\",\"A13\",\"A14\",\"A15\","
                         " \"B01\",\"B02\",\"B03\",\"B04\",\"B05\",\"B06\",\"B07\",\"B08\",\"B09\",\"B10\",\"B11\",\"B12\",\"B13\","
                         " \"C01\",\"C02\",\"C03\",\"C04\",\"C05\",\"C06\",\"C07\",\"C08\",\"C09\",\"INSDTM\",\"INSUSERID\")"));
    // Every D_NTDATA row in the table gets nine evaluations, on its admission day and the eight
    // days after at 15:00, numbered from 1 by ROW_NUMBER; all A and C items are 0 and only B02 and
    // B06 are 1.
    q.add(QStringLiteral("SELECT ROW_NUMBER() OVER (), 1, D.\"NTKNO\", 1, 0, 1, DATE_TRUNC('day', D.\"NYUDTM\") + g * INTERVAL '1 day' + INTERVAL '15 hours',"
                         " 1, 0, 0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,1,0,0,0,1,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, NOW(), 'bench'"
                         " FROM \"RIV2\".\"D_NTDATA\" D, generate_series(0, 8) g"));
    q.execSql();
    tx.commit();
    // ANALYZE after the commit gives the planner statistics that include the new rows.
    exec(c, QStringLiteral("ANALYZE"));

    // The files: every patient-day of the month in every bed.
    QStringList e, f;
    for (int b = 1; b <= beds; ++b) {
        for (int d = 0; d < days; ++d) {
            // Inverts the SQL's admission formula: for bed 10 (b%9 = 1), day 0 gives k = 8/9 = 0,
            // admitted eight days before the month, and day 10 gives k = 18/9 = 2, admitted that
            // day; a changeover day goes to the stay admitted then.
            const int k = (d - b % 9 + 9) / 9;  // stay of the bed on that day
            const int id = b * 100 + k;
            const QDate admit = first.addDays(k * 9 + b % 9 - 9);
            const QDate day = first.addDays(d);
            testsupport::EfAct a;
            a.dataId = id;
            a.nyu = admit.toString(QStringLiteral("yyyyMMdd"));
            a.day = day;
            a.name = QStringLiteral("処置・検査の行為名称");
            // seqno d*100+s keeps the fifteen acts of a day distinct and in order.
            for (int s = 0; s < 15; ++s) {
                a.seqno = d * 100 + s;
                // Acts 0-2 are injections with dtkbn 33, acts 3-9 get 40 and acts 10-14 get 50.
                a.dtkbn = s < 3 ? 33 : (s < 10 ? 40 : 50);
                // r mixes id, day and act so codes vary across beds and days while staying
                // reproducible.
                const int r = (id * 31 + d * 7 + s * 13);
                // The s == 11 and s == 12 branches fire only on their conditions; otherwise those
                // acts fall through to the A code range.
                if (s < 3)
                    a.rdcd = 640000000 + r % kDrugs;            // injections
                else if (s == 10 && r % 11 == 0)
                    a.rdcd = 150000000 + r % kCCodes;           // a C item now and then
                else if (s == 11 && day == admit && id % 5 == 0)
                    a.rdcd = 140000000 + 6 * 15;                // emergency item (A07) code region
                else if (s == 12 && r % 97 == 0)
                    a.rdcd = 190107290;                         // overnight leave
                else
                    a.rdcd = 140000000 + r % (kACodes * 2);     // half in the list
                e << testsupport::efELine(a);
                ++n.eLines;
                // Three F lines per act: the first repeats the act's code, the other two take the
                // next drugs for injections or a 170000000-range code, which no list inserted here
                // contains.
                for (int x = 0; x < 3; ++x) {
                    testsupport::EfAct fa = a;
                    if (x > 0)
                        fa.rdcd = s < 3 ? 640000000 + (r + x) % kDrugs : 170000000 + r % 1000;
                    f << testsupport::efFLine(fa);
                    ++n.fLines;
                }
            }
        }
    }
    // mkpath creates dir and any missing parents before the files are written.
    QDir().mkpath(dir);
    testsupport::writeEfFile(dir + QStringLiteral("/EnBench.txt"), e);
    testsupport::writeEfFile(dir + QStringLiteral("/FnBench.txt"), f);
    return n;
}

}  // namespace bench
