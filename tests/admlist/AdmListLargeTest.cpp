// Five years of a 500-bed hospital (about 100,000 stretch rows, written
// server-side in one statement): the admission list of a day holds the
// stays of that day, and the chain repair on this consistent database runs
// only its few selections and writes nothing. Their times are in the timing
// table (scripts/bench).

#include "KesoraU.h"
#include "NTMainStore.h"
#include "RepairFixture.h"

using namespace admlist;

namespace {

class AdmListLarge : public RepairDbTest {
protected:
    // Stays of nine nights back to back in every bed, each bed's last one
    // still open; 50 beds a ward.
    void generate(int beds, int stays)
    {
        db::Query q(conn());
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","));
        q.add(QStringLiteral("  \"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"INSDTM\",\"INSUSERID\")"));
        q.add(QStringLiteral("SELECT b * 1000 + k, 1, 1, b * 1000 + k,"));
        q.add(QStringLiteral("       TIMESTAMP '2020-01-01 10:00' + ((k * 9 + b % 9) * INTERVAL '1 day'),"));
        q.add(QStringLiteral("       CASE WHEN k < CAST(:LAST AS integer)"));
        q.add(QStringLiteral("            THEN TIMESTAMP '2020-01-01 09:00' + (((k + 1) * 9 + b % 9) * INTERVAL '1 day') END,"));
        q.add(QStringLiteral("       1, 0, 1, CASE WHEN k < CAST(:LAST2 AS integer) THEN 1 ELSE 0 END, 0, 1 + b / 50, 101, 0,"));
        q.add(QStringLiteral("       b * 1000 + k, NOW(), 'bench'"));
        q.add(QStringLiteral("  FROM generate_series(0, CAST(:BEDS AS integer) - 1) b, generate_series(0, CAST(:LAST3 AS integer)) k"));
        q.setInt(QStringLiteral("BEDS"), beds);
        for (const char *n : {"LAST", "LAST2", "LAST3"})
            q.setInt(QString::fromLatin1(n), stays - 1);
        q.execSql();
        exec(QStringLiteral("ANALYZE \"RIV2\".\"D_NTDATA\""));
    }
};

}  // namespace

TEST_F(AdmListLarge, ListOfADayAndRepairOfAConsistentDatabase)
{
    generate(500, 203);
    ASSERT_GE(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\"")), 100000);

    TAdmListFilter f;
    f.nOnly = true;
    f.date = QDate(2024, 6, 1);
    db::Query q(conn());
    const quint64 listed = conn().statementCount();
    const int rows = OpenAdmissionList(q, f).recordCount();
    EXPECT_EQ(conn().statementCount() - listed, 1u);
    // Every bed, and both stays of the 56 beds (b % 9 == 2) changing over that day.
    EXPECT_EQ(rows, 556);

    const QString before = scalar(QStringLiteral("SELECT SUM(xmin::text::bigint) FROM \"RIV2\".\"D_NTDATA\""));
    const quint64 repairing = conn().statementCount();
    RepairAdmissionChains();
    EXPECT_EQ(conn().statementCount() - repairing, 5u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(xmin::text::bigint) FROM \"RIV2\".\"D_NTDATA\"")), before);
}
