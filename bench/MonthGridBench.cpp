// Timing of the monthly grid on a generated 60-bed ward-month: the screen
// opens (the month filled into T_HYOUKA and the grid shown) in under half a
// second. Run by scripts/bench, not by CI.

#include "CoreDbTest.h"
#include "FrmMainSelect2U.h"
#include "MonthGridStore.h"
#include "WardMonthGen.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

namespace {

class MonthGridBench : public testsupport::CoreDbTest {};

TEST_F(MonthGridBench, WardMonthOpensInUnderHalfASecond)
{
    const QDate month = GetServerNow().date();
    QElapsedTimer gen;
    gen.start();
    const bench::TWardMonthCounts n = bench::GenerateWardMonth(conn(), month);
    std::printf("generated %d patients, %d stretches, %d evaluations (%d patient-days) in %lld ms\n", n.patients,
                n.stretches, n.evaluations, n.patientDays, gen.elapsed());
    ASSERT_GE(n.patientDays, 60 * 25);
    UiScript ui;

    // The store alone.
    CreateMonthTable(conn(), TMonthTable::Grid);
    TMonthScope scope;
    scope.month = month;
    QElapsedTimer t;
    t.start();
    const QVector<TMonthRow> rows = ComputeMonthRows(conn(), scope);
    const qint64 compute = t.elapsed();
    ASSERT_EQ(FillMonthTable(conn(), TMonthTable::Grid, scope), TFillResult::Done);
    const qint64 fill = t.elapsed();
    db::Query q(conn());
    const int shown = OpenMonthGrid(q).recordCount();
    const qint64 grid = t.elapsed();
    DropMonthTable(conn(), TMonthTable::Grid);
    std::printf("store: %lld rows computed in %lld ms, filled by %lld ms, grid of %d rows read by %lld ms\n",
                qint64(rows.size()), compute, fill, shown, grid);

    // The screen: from its creation until the filled grid is painted.
    t.restart();
    auto *f = new TFrmMainSelect2;
    f->setWindowState(Qt::WindowNoState);
    f->resize(1400, 800);
    f->show();
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->started(); }, 10000));
    f->repaint();
    QApplication::processEvents();
    const qint64 open = t.elapsed();
    std::printf("screen: %d rows shown in %lld ms\n", f->list().recordCount(), open);
    EXPECT_EQ(f->list().recordCount(), shown);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_LT(open, 500);
    f->close();
    delete f;
}

}  // namespace
