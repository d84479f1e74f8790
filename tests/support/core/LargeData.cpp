/*
 * Fills the patient, staff, stay and summary tables with server-side generate_series inserts, so
 * the number of rows costs no extra statements. `run` binds each named integer parameter and
 * executes at once. InsertSummaryYears clears only M_KANJA; the staff, stay and summary tables are
 * not emptied first.
 */
#include "LargeData.h"

#include <initializer_list>
#include <utility>

namespace testsupport {

namespace {
// Runs `sql` with whole-number parameters.
void run(db::Connection &c, const QString &sql, std::initializer_list<std::pair<const char *, int>> params = {})
{
    db::Query q(c);
    q.add(sql);
    for (const auto &p : params)
        q.setInt(QString::fromLatin1(p.first), p.second);
    q.execSql();
}
}  // namespace

void InsertSummaryYears(db::Connection &c, int stays)
{
    // Example: 10 stays give 3 patients; 2 stays give 0, raised to 1 so `g % P` below never
    // divides by zero.
    const int patients = qMax(1, stays * 3 / 10);
    run(c, QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\""));
    run(c,
        QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\", \"DELKBN\", \"KANA\", \"NAME\", \"SEX\")"
                       " SELECT g, 1, 1, 0, 'かな' || g, '氏名' || g, g % 2 FROM generate_series(1, CAST(:P AS integer)) g"),
        {{"P", patients}});
    run(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"DELKBN\", \"SHONM\")"
                          " SELECT g, 1, 1, 0, '職員' || g FROM generate_series(1, 50) g"));
    // Stay g belongs to patient g % P + 1, in ward g % 2 + 1. Odd g stays open (TAIDTM NULL,
    // TAIKBN 0), multiples of 10 end after 3 days with TAIKBN 2, other even g end after 12 days
    // with TAIKBN 1.
    run(c,
        QStringLiteral(
            "INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"JOGAI\","
            " \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\")"
            " SELECT g, 1, 1, g % CAST(:P AS integer) + 1, TIMESTAMPTZ '2000-01-01 09:00' + g * INTERVAL '2 hours',"
            "  CASE WHEN g % 10 = 0 THEN TIMESTAMPTZ '2000-01-01 09:00' + g * INTERVAL '2 hours' + INTERVAL '3 days'"
            "       WHEN g % 2 = 0 THEN TIMESTAMPTZ '2000-01-01 09:00' + g * INTERVAL '2 hours' + INTERVAL '12 days' END,"
            "  1, 0, 1, CASE WHEN g % 10 = 0 THEN 2 WHEN g % 2 = 0 THEN 1 ELSE 0 END, 0, g % 2 + 1, 101, 0, g"
            " FROM generate_series(1, CAST(:N AS integer)) g"),
        {{"P", patients}, {"N", stays}});
    // For each multiple of 10, a second stretch NTKNO N + g starts when stay g's first stretch
    // ends and ends 12 days after its admission, in ward 2 room 201, with NNTKNO g linking it
    // back; with 20 stays these are 30 and 40.
    run(c,
        QStringLiteral(
            "INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"JOGAI\","
            " \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\")"
            " SELECT CAST(:N AS integer) + g, 1, 1, g % CAST(:P AS integer) + 1,"
            "  TIMESTAMPTZ '2000-01-01 09:00' + g * INTERVAL '2 hours' + INTERVAL '3 days',"
            "  TIMESTAMPTZ '2000-01-01 09:00' + g * INTERVAL '2 hours' + INTERVAL '12 days', 1, 0, 2, 1, 0, 2, 201, 0, g"
            " FROM generate_series(10, CAST(:N2 AS integer), 10) g"),
        {{"P", patients}, {"N", stays}, {"N2", stays}});
    // Stays whose number divides by 3 get no summary; the staff code g % 50 + 1 always lands in
    // the 50 staff rows inserted above.
    run(c,
        QStringLiteral("INSERT INTO \"RIV2\".\"D_SUMM\" (\"NTKNO\", \"RNO\", \"NKBN\", \"KFLG\", \"SDTE\", \"SHOCD\", \"BYOCD\")"
                       " SELECT g, 1, 1, g % 2, TIMESTAMPTZ '2000-01-20' + g * INTERVAL '2 hours', g % 50 + 1, g % 2 + 1"
                       " FROM generate_series(1, CAST(:N AS integer)) g WHERE g % 3 <> 0"),
        {{"N", stays}});
    // Refreshes the planner statistics so queries over these rows are planned as over a table in
    // long use.
    run(c, QStringLiteral("VACUUM ANALYZE"));
}

}  // namespace testsupport
