/*
 * Times one EF import end to end: it sets M_SYSTEM code 310 to 1, generates a November 2024
 * hospital-month for `beds` beds, writes its E and F files into a temporary directory and runs
 * ANALYZE. It then loads the EF settings, points them at those files and times a single
 * RunEFImport call.
 */
#include "EfImportTiming.h"

#include "EfImportRun.h"
#include "EfMonthGen.h"
#include "ui/Ui.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace bench {

TTimedPath TimeEfImport(db::Connection &conn, int beds)
{
    UiScript ui;
    const QDate month(2024, 11, 1);
    db::Query q(conn);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 310"));
    q.execSql();
    const testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn, month, beds);
    QTemporaryDir dir;
    const testsupport::TEfFileCounts files = testsupport::WriteEfMonthFiles(conn, month, dir.path(), 0);
    q.clear();
    q.add(QStringLiteral("ANALYZE"));
    q.execSql();
    TEfState st;
    LoadEFSettings(conn, st);
    st.pathE = files.pathE;
    st.pathF = files.pathF;
    st.autoAdd = true;
    TEfProgress progress;
    QElapsedTimer t;
    t.start();
    const TEfRunResult r = RunEFImport(conn, st, progress);
    TTimedPath p;
    p.path = QStringLiteral("EF import");
    p.size = QStringLiteral("%1 beds, %2 patient-days, %3 E / %4 F lines")
                 .arg(beds)
                 .arg(n.patientDays)
                 .arg(files.eLines)
                 .arg(files.fLines);
    // A single run, so median and worst are the same figure.
    p.medianMs = p.worstMs = double(t.nsecsElapsed()) / 1e6;
    p.targetMs = 60000;
    // Any result but Done fails the row, carrying the texts ui collected.
    if (r != TEfRunResult::Done)
        p.mismatch = QStringLiteral("import did not finish: ") + ui.texts().join(QLatin1Char('/'));
    return p;
}

}  // namespace bench
