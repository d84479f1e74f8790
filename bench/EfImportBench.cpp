// Timing of the EF import's evaluation step on a generated 500-bed month
// (about 15,000 patient-days, evaluations on nine days in ten): every phase
// printed, the whole step in under 60 s. Run by scripts/bench, not by CI.

#include "CoreDbTest.h"
#include "EfMonthGen.h"
#include "EfSweep.h"
#include "ui/Ui.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ef;

namespace {

class EfImportBench : public testsupport::CoreDbTest {};

TEST_F(EfImportBench, HospitalMonthInUnderAMinute)
{
    UiScript ui;
    const QDate month(2024, 11, 1);
    QElapsedTimer t;
    t.start();
    testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn(), month, 500);
    testsupport::StageEfMonth(conn(), month, n);
    exec(QStringLiteral("ANALYZE"));
    std::printf("generated %d stays, %d patient-days, %d evaluations, %d staged acts in %lld ms\n", n.stays,
                n.patientDays, n.evaluations, n.acts, t.elapsed());

    TEfRunState st;
    st.FHY2 = 1;
    st.FKptn = 6;
    st.MaxIdx = EfMaxIdx(6);
    st.AutoAdd = true;
    st.FYDTESTR = testsupport::EfMonthConvVersion();
    st.STRDTE = month;
    st.ENDDTE = month.addMonths(1).addDays(-1);
    // Phases by the status texts: locks, stays and rows read, the day
    // sweep, then the writes and the seven-day limit.
    QString phase;
    qint64 mark = 0;
    QElapsedTimer run;
    auto close = [&](const QString &next) {
        if (!phase.isEmpty())
            std::printf("  %-24s %6lld ms\n", qPrintable(phase), run.elapsed() - mark);
        phase = next;
        mark = run.elapsed();
    };
    TEfProgress p;
    p.status = [&](const QString &s) {
        const QString name = s.startsWith(QStringLiteral("入院管理番号")) ? QStringLiteral("sweep") : s;
        if (name != phase)
            close(name);
    };
    p.progress = [&](int max) {
        if (max == 0)
            close(QString());
    };
    const quint64 before = conn().statementCount();
    run.start();
    ASSERT_TRUE(ApplyEFToEvaluations(conn(), st, p)) << ui.texts().join(QLatin1Char('|')).toStdString();
    const qint64 total = run.elapsed();
    std::printf("evaluation step: %lld ms, %llu statements, %d log lines, %d current evaluations\n", total,
                static_cast<unsigned long long>(conn().statementCount() - before), int(st.ErrLog.size()),
                count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")));
    EXPECT_LT(total, 60000);
}

}  // namespace
