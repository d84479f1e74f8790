// Timing of the EF import on a generated 500-bed month: files read and
// checked, staging, C records and emergency flags (everything before the
// evaluation sweep) must take well under the minute a month may take.
// Run by scripts/bench, not by CI.

#include "CoreDbTest.h"
#include "EfImportRun.h"
#include "EfFilesGen.h"
#include "OptionTablesU.h"
#include "ui/Ui.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class EfLoadBench : public testsupport::CoreDbTest {};

TEST_F(EfLoadBench, FiveHundredBedMonthLoadsWellUnderAMinute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(EnsureIdToSnoTable());
    QElapsedTimer gen;
    gen.start();
    const bench::TEfMonthCounts n = bench::GenerateEfMonth(conn(), QDate(2024, 11, 1), 500, dir.path());
    std::printf("generated %d stays, %d E lines, %d F lines in %lld ms\n", n.stays, n.eLines, n.fLines,
                static_cast<long long>(gen.elapsed()));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 310"));

    TEfState st;
    LoadEFSettings(conn(), st);
    st.pathE = dir.filePath(QStringLiteral("EnBench.txt"));
    st.pathF = dir.filePath(QStringLiteral("FnBench.txt"));
    st.user = QStringLiteral("bench");
    UiScript ui;
    TEfProgress progress;
    QElapsedTimer t;
    t.start();
    const quint64 before = conn().statementCount();
    const TEfRunResult r = RunEFImport(conn(), st, progress);
    const qint64 ms = t.elapsed();
    std::printf("EF run without sweep: %lld ms, %llu statements\n", static_cast<long long>(ms),
                static_cast<unsigned long long>(conn().statementCount() - before));
    EXPECT_EQ(r, TEfRunResult::Done) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_LT(ms, 30000);
    std::printf("staged: %s acts, %s C records, %s used drugs\n",
                qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_EFDATA\""))),
                qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\""))),
                qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_USEDRUG\""))));
}

}  // namespace
