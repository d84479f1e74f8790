// Timing of the EF import on a generated 500-bed month (about 15,000
// patient-days, 300,000 E and 900,000 F lines, evaluations on nine days in
// ten): the files imported end to end, every phase printed, the whole run in
// under 60 s; then the evaluation step alone on staged rows. Run by
// scripts/bench, not by CI.

#include "CoreDbTest.h"
#include "EfImportRun.h"
#include "EfMonthGen.h"
#include "EfSweep.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Prints the time of each phase, named by the status texts.
class PhaseClock {
public:
    // The run timer starts at construction, so the first phase is measured from that moment.
    explicit PhaseClock(const QString &first) : m_phase(first) { m_run.start(); }
    void status(const QString &s)
    {
        // Every status text starting with 入院管理番号 counts as the sweep phase, so the stream of such
        // texts makes one timed line rather than one per text.
        const QString name = s.startsWith(QStringLiteral("入院管理番号")) ? QStringLiteral("sweep (days and writes)") : s;
        // A status that repeats the current phase starts no new one.
        if (name != m_phase)
            close(name);
    }
    // Prints the phase that ends now with the time since its mark; an empty phase prints nothing,
    // so a second close() only moves the mark.
    void close(const QString &next = QString())
    {
        if (!m_phase.isEmpty())
            std::printf("  %-28s %6lld ms\n", qPrintable(m_phase), m_run.elapsed() - m_mark);
        m_phase = next;
        m_mark = m_run.elapsed();
    }
    qint64 elapsed() const { return m_run.elapsed(); }

private:
    QElapsedTimer m_run;
    QString m_phase;
    qint64 m_mark = 0;
};

class BenchProgress : public TEfProgress {
public:
    explicit BenchProgress(PhaseClock &c) : m_clock(c) {}
    void status(const QString &s) override
    {
        // Empty status texts are dropped, so they neither end nor start a phase.
        if (!s.isEmpty())
            m_clock.status(s);
    }

private:
    PhaseClock &m_clock;
};

class EfImportBench : public testsupport::CoreDbTest {};

TEST_F(EfImportBench, HospitalMonthFilesInUnderAMinute)
{
    UiScript ui;
    const QDate month(2024, 11, 1);
    QElapsedTimer t;
    t.start();
    // Method two is switched on (M_SYSTEM 310, NUM1 1), the setting ReadMethodTwo reads, before
    // anything is generated.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 310"));
    const testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn(), month, 500);
    QTemporaryDir dir;
    const testsupport::TEfFileCounts files = testsupport::WriteEfMonthFiles(conn(), month, dir.path(), 0);
    // Statistics are gathered after generating, so the timed plans see the generated table sizes.
    exec(QStringLiteral("ANALYZE"));
    std::printf("generated %d stays, %d patient-days, %d evaluations, %d E and %d F lines in %lld ms\n", n.stays,
                n.patientDays, n.evaluations, files.eLines, files.fLines, t.elapsed());

    TEfState st;
    LoadEFSettings(conn(), st);
    st.pathE = files.pathE;
    st.pathF = files.pathF;
    st.autoAdd = true;
    PhaseClock clock(QStringLiteral("files read and checked"));
    BenchProgress p(clock);
    // On failure the collected UI texts are printed, showing which message stopped the run.
    ASSERT_EQ(RunEFImport(conn(), st, p), TEfRunResult::Done) << ui.texts().join(QLatin1Char('|')).toStdString();
    clock.close();
    // The total counts from the clock's construction, so it includes the phase of reading and
    // checking the files.
    const qint64 total = clock.elapsed();
    std::printf("import: %lld ms, %d log lines, %d current evaluations\n", total, int(st.ErrLog.size()),
                count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")));
    EXPECT_LT(total, 60000);
}

TEST_F(EfImportBench, EvaluationStepOnStagedRows)
{
    UiScript ui;
    const QDate month(2024, 11, 1);
    testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn(), month, 500);
    testsupport::StageEfMonth(conn(), month, n);
    exec(QStringLiteral("ANALYZE"));
    std::printf("generated %d stays, %d patient-days, %d evaluations, %d staged acts\n", n.stays, n.patientDays,
                n.evaluations, n.acts);
    // LoadEFSettings and the files are not used here: the run state is set directly, the period
    // running from the month's first day to its last (addMonths(1).addDays(-1)).
    ef::TEfRunState st;
    st.FHY2 = 1;
    st.FKptn = 6;
    st.MaxIdx = ef::EfMaxIdx(6);
    st.AutoAdd = true;
    st.FYDTESTR = testsupport::EfMonthConvVersion();
    st.STRDTE = month;
    st.ENDDTE = month.addMonths(1).addDays(-1);
    PhaseClock clock(QStringLiteral("start"));
    ef::TEfProgress p;
    p.status = [&](const QString &s) { clock.status(s); };
    // The statement count is taken before the step so that only the evaluation step's statements
    // are printed.
    const quint64 before = conn().statementCount();
    ASSERT_TRUE(ef::ApplyEFToEvaluations(conn(), st, p)) << ui.texts().join(QLatin1Char('|')).toStdString();
    clock.close();
    std::printf("evaluation step: %lld ms, %llu statements, %d log lines\n", clock.elapsed(),
                static_cast<unsigned long long>(conn().statementCount() - before), int(st.ErrLog.size()));
    EXPECT_LT(clock.elapsed(), 60000);
}

}  // namespace
