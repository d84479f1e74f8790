// Five years of a 500-bed hospital (about 100,000 stretch rows, written
// server-side in one statement): the admission list of a day opens in under
// half a second, and the chain repair on this consistent database runs only
// its few selections (about 100 ms on a quiet machine). The best of three
// runs counts; the bound on the repair is loose, as shared CI machines are
// busy, and its statement count is exact.

#include "KesoraU.h"
#include "NTMainStore.h"
#include "RepairFixture.h"

#include <QElapsedTimer>

using namespace admlist;

namespace {

class AdmListBench : public RepairDbTest {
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

    template <class F>
    qint64 best(F run)
    {
        qint64 b = -1;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            run();
            const qint64 ms = t.elapsed();
            b = b < 0 ? ms : std::min(b, ms);
        }
        return b;
    }
};

}  // namespace

TEST_F(AdmListBench, ListOfADayAndRepairOfAConsistentDatabase)
{
    generate(500, 203);
    ASSERT_GE(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\"")), 100000);

    TAdmListFilter f;
    f.nOnly = true;
    f.date = QDate(2024, 6, 1);
    int rows = 0;
    const qint64 list = best([&] {
        db::Query q(conn());
        rows = OpenAdmissionList(q, f).recordCount();
    });
    // Every bed, and both stays of the 56 beds (b % 9 == 2) changing over that day.
    EXPECT_EQ(rows, 556);
    EXPECT_LT(list, 500) << "admission list of a day: " << list << " ms";

    const QString before = scalar(QStringLiteral("SELECT SUM(xmin::text::bigint) FROM \"RIV2\".\"D_NTDATA\""));
    quint64 statements = 0;
    const qint64 repair = best([&] {
        const quint64 s = conn().statementCount();
        RepairAdmissionChains();
        statements = conn().statementCount() - s;
    });
    EXPECT_EQ(statements, 5u);
    EXPECT_LT(repair, 400) << "repair of a consistent database: " << repair << " ms";
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(xmin::text::bigint) FROM \"RIV2\".\"D_NTDATA\"")), before);
}
