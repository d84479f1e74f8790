// Chain repair: one small broken chain per scenario, what the repair leaves
// in the database, locks held elsewhere, and a consistent database untouched.

#include "ConnectionCut.h"
#include "KesoraU.h"
#include "RepairFixture.h"


using namespace admlist;
using staytest::at;

namespace {
// Adds nothing to RepairDbTest; it only gives these repair cases their own suite name, so each
// case runs on the fixture's database and helpers.
class RepairTest : public RepairDbTest {};
}  // namespace

// Two open stretches of one chain start at 10:00 and 12:00. Repair gives the older one an end one
// second before the newer starts (12:00 → 11:59:59) and leaves the newer open. The repair must
// also leave no transaction open behind it.
TEST_F(RepairTest, TwoOpenStretches)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("2 2024-04-01 11:59:59 1 -"));
    EXPECT_EQ(stretch(2), QStringLiteral("0 - 1 -"));
    EXPECT_FALSE(conn().inTransaction());
}

// The older stretch carries an end on day 2 at 10:00 that does not meet the newer start on day 3
// at 09:00, so it is moved to 08:59:59. The newest row has an end time but an open state, and its
// first field becomes 1 with its end kept.
TEST_F(RepairTest, NewestWithEndButOpenBecomesDischarged)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 2, 10), 2);  // wrong end
    addStay(2, 1, at(2024, 4, 3, 9), 0, 1, at(2024, 4, 9, 15), 0);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(2), QStringLiteral("1 2024-04-09 15:00:00 1 -"));
    EXPECT_EQ(stretch(1), QStringLiteral("2 2024-04-03 08:59:59 1 -"));
}

// Stays 1 and 2 start in the same minute. The lower number, 1, is kept and ends at 11:59:59 before
// stay 3 at 12:00. Stay 2 gets the marks of a removed stretch ('3 p'), yet its row stays in the
// table. Evaluation 20 and its basis move from 2 to 1 and show admin, as rewritten rows do.
TEST_F(RepairTest, SameStartLowerNumberStays)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 10), 0, 1);
    addStay(3, 1, at(2024, 4, 1, 12), 0, 1);
    addEval(20, 2, at(2024, 4, 1, 11));
    addBasis(20, 2);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("2 2024-04-01 11:59:59 1 -"));
    EXPECT_EQ(stretch(2), QStringLiteral("0 - 3 p"));
    EXPECT_EQ(stretch(3), QStringLiteral("0 - 1 -"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 2")), 1);  // kept
    EXPECT_EQ(evaluation(20), QStringLiteral("1 1 1 2024-04-01 11:00 admin"));
    EXPECT_EQ(basis(20), QStringLiteral("1 1 admin"));
}

// A discharge flag of 1 without any end time cannot stand, so the stretch comes back open ('0 - 1
// -').
TEST_F(RepairTest, DischargeFlagWithoutTime)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, QDateTime(), 1);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("0 - 1 -"));
}

// The two stretches are identical in start, end and state. The one holding an evaluation (2) is
// kept even though its number is higher, and 1 is marked removed. Evaluation 20 stays on 2 and is
// not rewritten, which its trailing '-' shows.
TEST_F(RepairTest, IdenticalDuplicatesKeepTheOneWithEvaluations)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 10), 1);
    addStay(2, 1, at(2024, 4, 1, 10), 0, 1, at(2024, 4, 5, 10), 1);
    addEval(20, 2, at(2024, 4, 2, 12));
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("1 2024-04-05 10:00:00 3 p"));
    EXPECT_EQ(stretch(2), QStringLiteral("1 2024-04-05 10:00:00 1 -"));
    EXPECT_EQ(evaluation(20), QStringLiteral("2 1 1 2024-04-02 12:00 -"));
}

// This is the same pair without evaluations, so the tie goes to the lower number and 2 is the one
// marked removed.
TEST_F(RepairTest, IdenticalDuplicatesWithoutEvaluationsKeepLowerNumber)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 10), 1);
    addStay(2, 1, at(2024, 4, 1, 10), 0, 1, at(2024, 4, 5, 10), 1);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("1 2024-04-05 10:00:00 1 -"));
    EXPECT_EQ(stretch(2), QStringLiteral("1 2024-04-05 10:00:00 3 p"));
}

// Stays 3 and 4 share the minute of 1 and 2 but differ in end or in seconds, so they are not
// duplicates. PostgreSQL changes a row's xmin on every UPDATE. Equal xmin before and after
// therefore proves those rows were never written, not merely that their values came out the same.
TEST_F(RepairTest, DuplicateMergeLeavesRowsOfTheSameMinuteWithOtherValues)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 10), 1);
    addStay(2, 1, at(2024, 4, 1, 10), 0, 1, at(2024, 4, 5, 10), 1);
    addStay(3, 1, at(2024, 4, 1, 10), 0, 1, at(2024, 4, 6, 10), 1);      // another end
    addStay(4, 1, at(2024, 4, 1, 10, 0, 30), 0, 1, at(2024, 4, 5, 10), 1);  // other seconds
    const QString before3 = scalar(QStringLiteral("SELECT xmin::text FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 3"));
    const QString before4 = scalar(QStringLiteral("SELECT xmin::text FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 4"));
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("1 2024-04-05 10:00:00 1 -"));
    EXPECT_EQ(stretch(2), QStringLiteral("1 2024-04-05 10:00:00 3 p"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT xmin::text FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 3")), before3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT xmin::text FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 4")), before4);
}

// The start on day 5 lies after the end on day 4. The stretch is marked removed, and its
// evaluation and basis get 3 in their second field. A row count of 1 shows that marking deletes
// nothing.
TEST_F(RepairTest, InvertedStretchMarkedDeletedWithItsEvaluations)
{
    addStay(1, 1, at(2024, 4, 5, 10), 0, 0, at(2024, 4, 4, 10), 1);
    addEval(10, 1, at(2024, 4, 5, 12));
    addBasis(10, 1);
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("1 2024-04-04 10:00:00 3 p"));
    EXPECT_EQ(evaluation(10), QStringLiteral("1 3 0 2024-04-05 12:00 admin"));
    EXPECT_EQ(basis(10), QStringLiteral("1 3 admin"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\"")), 1);
}

// Stay 2 ends before it starts, so it is marked removed. Its evaluation 20, timed day 3 at 08:00,
// falls inside stay 1, which runs to 09:59:59, so the evaluation moves there. Stay 1 keeps its old
// end.
TEST_F(RepairTest, InvertedStretchEvaluationsGoToTheRemainingStretch)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1, at(2024, 4, 2, 10), 1);
    addEval(20, 2, at(2024, 4, 3, 8));
    RepairAdmissionChains();
    EXPECT_EQ(stretch(2), QStringLiteral("1 2024-04-02 10:00:00 3 p"));
    EXPECT_EQ(stretch(1), QStringLiteral("2 2024-04-03 09:59:59 1 -"));
    EXPECT_EQ(evaluation(20), QStringLiteral("1 1 1 2024-04-03 08:00 admin"));
}

// The chain 1→2 closes at 09:59:59 before the next stretch starts at 10:00. Stay 3 is a single
// open stretch of the other chain, and each evaluation lies inside its stretch, so nothing needs
// repair.
TEST_F(RepairTest, ConsistentDatabaseUntouched)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 3, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 3, 10), 0, 1, at(2024, 4, 9, 10), 1);
    addStay(3, 2, at(2024, 4, 1, 10));
    addEval(10, 1, at(2024, 4, 2, 12));
    addEval(20, 2, at(2024, 4, 4, 12));
    addEval(30, 3, at(2024, 4, 4, 12));
    // The row versions are compared after the call, on top of the statement count, so even a write
    // that leaves equal values would fail the test.
    const QString before = versions();
    const quint64 statements = conn().statementCount();
    RepairAdmissionChains();
    // Only the selections: no transaction, no statement per chain.
    EXPECT_EQ(conn().statementCount() - statements, 5u);
    EXPECT_EQ(versions(), before);
}

// Two chains each need the same 11:59:59 end. holdStretch(2) leaves stay 2 locked by the second
// connection, other, whose rollback below releases it.
TEST_F(RepairTest, ChainLockedElsewhereSkippedWithoutWaiting)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    addStay(5, 2, at(2024, 4, 1, 10));
    addStay(6, 2, at(2024, 4, 1, 12), 0, 5);
    holdStretch(2);
    // Skipped, not waited for: a wait would end only after a minute, and the
    // server tells of it.
    exec(QStringLiteral("SET lock_timeout = '60s'"));
    // The watch follows this connection's server process by its pid and reports whether it ever
    // waited on a lock.
    testsupport::TLockWaitWatch watch(service, testsupport::BackendPid(conn()));
    RepairAdmissionChains();
    EXPECT_FALSE(watch.waited());
    EXPECT_TRUE(watch.error().isEmpty()) << watch.error().toStdString();
    // Chain 1 is still unrepaired because its lock was skipped, while chain 5/6 got its end in the
    // same call.
    EXPECT_EQ(stretch(1), QStringLiteral("0 - 1 -"));  // skipped
    EXPECT_EQ(stretch(5), QStringLiteral("2 2024-04-01 11:59:59 1 -"));  // the other chain goes on
    EXPECT_FALSE(conn().inTransaction());
    // After the other transaction is released, the next call repairs chain 1, so a skipped chain
    // is not left out of later runs.
    other->rollbackTrans();
    RepairAdmissionChains();  // a later call repairs
    EXPECT_EQ(stretch(1), QStringLiteral("2 2024-04-01 11:59:59 1 -"));
}

// The caller has its own open transaction with a pending change. Repair does nothing inside it and
// leaves it open. After the rollback, chain 1 is still unrepaired and the BIKO change is gone, so
// nothing was committed under the caller.
TEST_F(RepairTest, NothingWhileATransactionIsOpen)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'mine' WHERE \"NTKNO\" = 2"));
    RepairAdmissionChains();
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(stretch(1), QStringLiteral("0 - 1 -"));
    EXPECT_EQ(cur(2, QStringLiteral("BIKO")), QString());
}

// Once FreeCustQueries has run, the repair has no queries to use and returns without touching
// chain 1.
TEST_F(RepairTest, WithoutQueriesNothingRuns)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    addStay(2, 1, at(2024, 4, 1, 12), 0, 1);
    FreeCustQueries();
    RepairAdmissionChains();
    EXPECT_EQ(stretch(1), QStringLiteral("0 - 1 -"));
}
