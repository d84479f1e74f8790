// Re-attaching a repaired chain's evaluations: which evaluation of a
// row-day becomes valid, evaluations moved to the chain's edge or dropped,
// and a gap between stretches refused with nothing written.

#include "ChainResyncU.h"
#include "EvalRulesU.h"
#include "RepairFixture.h"

using namespace admlist;
using staytest::at;

namespace {

// Runs the resync inside its own transaction and commits only when it reports success. A refused
// resync is rolled back, so the tests can check that nothing was written.
class ResyncTest : public RepairDbTest {
protected:
    bool resync(int nntkno, const QString &removed = QString())
    {
        conn().beginTrans();
        const bool ok = ResyncChainEvaluations(nntkno, removed);
        if (ok)
            conn().commitTrans();
        else
            conn().rollbackTrans();
        return ok;
    }
};

// One evaluation's kind and a single item value for each of the groups A, B and C, inserted below
// as A01, B01 and C01.
struct Eval {
    int kind;
    int a, b, c;  // A, B and C sums (one item each)
};

}  // namespace

// Each case writes a row-day's evaluations and checks which one ends with ACTKBN 1 (valid) while
// the others read 0.
TEST_F(ResyncTest, ValidEvaluationOfARowDay)
{
    const QDate after16(2017, 6, 1);
    const QDate before16(2015, 6, 1);
    // General-ward thresholds on both days: A >= 2 and B >= 3.
    for (const QDate &d : {after16, before16}) {
        const TKijun k = GetKijun(0, d.startOfDay());
        ASSERT_EQ(k.ATEN, 2);
        ASSERT_EQ(k.BTEN, 3);
        ASSERT_EQ(k.JOKEN, 0);
    }
    // before16 must precede the 2016 revision start and after16 must not. Otherwise the two 'extra
    // rule' cases would test the same side and could not differ.
    ASSERT_LT(before16, GetRevisionStartDate(2016).date());
    ASSERT_GE(after16, GetRevisionStartDate(2016).date());

    struct Case {
        const char *name;
        QDate day;
        QList<Eval> evals;  // in time order
        int valid;          // index of the valid one; -1 none
    };
    // 'Both meeting' cases compare totals: 3+4=7 against 2+4=6 keeps the earlier one, and 7
    // against 2+6=8 picks the later one.
    const Case cases[] = {
        {"higher in every group wins", after16, {{0, 1, 1, 0}, {0, 2, 1, 0}}, 1},
        {"equal sums: the later", after16, {{0, 1, 1, 0}, {0, 1, 1, 0}}, 1},
        {"lower B but meeting the thresholds", after16, {{0, 1, 5, 0}, {0, 2, 3, 0}}, 1},
        {"meeting by the extra rule from the 2016 start", after16, {{0, 1, 5, 0}, {0, 0, 0, 1}}, 1},
        {"no extra rule before the 2016 start", before16, {{0, 1, 5, 0}, {0, 0, 0, 1}}, 0},
        {"both meeting, later lower total", after16, {{0, 3, 4, 0}, {0, 2, 4, 0}}, 0},
        {"both meeting, later higher total", after16, {{0, 3, 4, 0}, {0, 2, 6, 0}}, 1},
        {"another kind never valid", after16, {{0, 1, 0, 0}, {1, 5, 5, 5}}, 0},
        {"another kind first", after16, {{1, 5, 5, 5}, {0, 1, 0, 0}}, 1},
        {"only another kind", after16, {{1, 1, 1, 1}}, -1},
    };
    // Case n gets stay n×100 and evaluations numbered from there; case 3, for example, uses stay
    // 300 with evaluations 300 and 301. This way no two cases share rows.
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        const int ntkno = n * 100;
        // The stay opens three days before the evaluated day at 10:00, so every evaluation (09:00,
        // 10:00, … on that day) lies inside the open stretch.
        testsupport::Stay s(ntkno, 1, QDateTime(c.day.addDays(-3), QTime(10, 0)));
        s.chain(ntkno);
        testsupport::insertStay(conn(), s);
        for (int i = 0; i < c.evals.size(); ++i) {
            const Eval &e = c.evals[i];
            // Evaluation i is timed at 9+i o'clock, which keeps the table's time order. The fourth
            // argument is 1 only for the first one, so cases expecting index 1 show the valid mark
            // moving off it.
            testsupport::Evaluation ev(ntkno + i, ntkno, e.kind, i == 0 ? 1 : 0, QDateTime(c.day, QTime(9 + i, 0)));
            ev.item("A01", e.a).item("B01", e.b).item("C01", e.c);
            testsupport::insertEvaluation(conn(), ev);
        }
        ASSERT_TRUE(resync(ntkno)) << c.name;
        for (int i = 0; i < c.evals.size(); ++i)
            EXPECT_EQ(count(QStringLiteral("SELECT \"ACTKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1").arg(ntkno + i)),
                      i == c.valid ? 1 : 0)
                << c.name << " evaluation " << i;
    }
}

// Evaluation 10 at 09:00 lies before the 10:00 start, so its time moves to 10:00 and it shows
// admin. Evaluation 11 on the next day lies inside the stretch and is not rewritten.
TEST_F(ResyncTest, EvaluationBeforeTheStartMovesToIt)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addEval(10, 1, at(2024, 4, 1, 9));
    addEval(11, 1, at(2024, 4, 2, 9));
    ASSERT_TRUE(resync(1));
    EXPECT_EQ(evaluation(10), QStringLiteral("1 1 1 2024-04-01 10:00 admin"));
    EXPECT_EQ(evaluation(11), QStringLiteral("1 1 1 2024-04-02 09:00 -"));  // unchanged
}

// Discharge is on day 5 at 11:00. The evaluation on day 6 is dropped together with its basis (3 in
// their second field). The one at 15:00 on the discharge day itself moves back to the 11:00 end.
TEST_F(ResyncTest, DayAfterDischargeDropped)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 11), 1);
    addEval(10, 1, at(2024, 4, 6, 9));
    addBasis(10, 1);
    addEval(11, 1, at(2024, 4, 5, 15));  // discharge day: moves to the end
    ASSERT_TRUE(resync(1));
    EXPECT_EQ(evaluation(10), QStringLiteral("1 3 0 2024-04-06 09:00 admin"));
    EXPECT_EQ(basis(10), QStringLiteral("1 3 admin"));
    EXPECT_EQ(evaluation(11), QStringLiteral("1 1 1 2024-04-05 11:00 admin"));
}

// Stay 2 is marked out of the chain and its number is passed as removed. Each of its evaluations
// goes to the stretch that contains its time: day 2 12:00 to stay 1, and day 3 12:00 to stay 3,
// which starts at 10:00.
TEST_F(ResyncTest, RemovedStretchEvaluationsFollowTheirTime)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 59, 59), 2);
    addStay(3, 1, at(2024, 4, 3, 10), 0, 1);
    testsupport::insertStay(conn(), testsupport::Stay(2, 1, "2024-04-02 10:00").chain(1).version(1, 3));
    addEval(20, 2, at(2024, 4, 2, 12));
    addBasis(20, 2);
    addEval(21, 2, at(2024, 4, 3, 12));
    ASSERT_TRUE(resync(1, QStringLiteral("2")));
    EXPECT_EQ(evaluation(20), QStringLiteral("1 1 1 2024-04-02 12:00 admin"));
    EXPECT_EQ(basis(20), QStringLiteral("1 1 admin"));
    EXPECT_EQ(evaluation(21), QStringLiteral("3 1 1 2024-04-03 12:00 admin"));
}

// Stay 1 ends on day 2 at 09:59:59 and stay 2 starts on day 3 at 10:00, so evaluation 11 at 12:00
// on day 2 has no stretch. The resync fails, and the rollback also undoes the move of evaluation
// 10. One plain message names INPKNO 11.
TEST_F(ResyncTest, GapRefusedWithNothingWritten)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 2, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1);
    addEval(10, 1, at(2024, 4, 1, 9));  // would move
    addEval(11, 1, at(2024, 4, 2, 12));  // in the gap
    const QString before = versions();
    EXPECT_FALSE(resync(1));
    EXPECT_EQ(versions(), before);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].kind, Ui::Kind::Plain);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("同期時 評価割付時管理番号喪失エラー INPKNO:11"));
}

// The evaluation at 09:00 moves to the 10:00 start, so its row is rewritten. Nulls in SHOCD,
// EFKFLG and A05 must stay null rather than become 0, and the insert time must keep its
// milliseconds (.250).
TEST_F(ResyncTest, StoredValuesKeptAsRead)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    testsupport::Evaluation e(10, 1, 0, 0, at(2024, 4, 1, 9));
    e.SHOCD.reset();
    e.EFKFLG.reset();
    testsupport::insertEvaluation(conn(), e);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"A05\" = NULL, \"INSDTM\" = '2024-04-01 09:10:11.25'"));
    ASSERT_TRUE(resync(1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws('/', COALESCE(\"SHOCD\"::text, 'null'), COALESCE(\"EFKFLG\"::text, 'null'),"
                                    " COALESCE(\"A05\"::text, 'null'), TO_CHAR(\"INSDTM\", 'HH24:MI:SS.MS'), \"ACTKBN\")"
                                    " FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 10")),
              QStringLiteral("null/null/null/09:10:11.250/1"));
}
