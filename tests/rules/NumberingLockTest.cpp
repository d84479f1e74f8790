// New evaluations are numbered highest INPKNO + 1. A save on another
// workstation holds the numbering lock while its new row is not committed
// yet; the overnight-leave and re-fitting routines must wait for it and
// number after it instead of taking the same number.

#include "ConnectionCut.h"
#include "OutingU.h"
#include "ReassignU.h"
#include "RulesFixture.h"

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace rulestest;

namespace {

// The advisory key of the numbering lock ("RIV2DINP").
const QString kNumberingKey = QStringLiteral("5929365158303977040");

// The input form's save on another connection, run on its own thread (a
// connection belongs to the thread that opened it): takes the numbering lock,
// inserts the next evaluation and commits once the session `waiter` waits
// for it, as the server tells (or when finished without).
class ConcurrentSave {
public:
    ConcurrentSave(const QString &service, int ntkno, int waiter)
    {
        std::future<void> ready = m_ready.get_future();
        m_thread = std::thread([this, service, ntkno, waiter] { run(service, ntkno, waiter); });
        ready.wait();
    }
    ~ConcurrentSave() { finish(); }
    void finish()
    {
        m_finish = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    int inpkno = 0;
    QString error;
    std::atomic<bool> waited{false};

private:
    void run(const QString &service, int ntkno, int waiter)
    {
        bool signalled = false;
        try {
            db::Connection c(QStringLiteral("CONCURRENTSAVE"));
            c.open(service, QStringLiteral("postgres"), QString());
            c.beginTrans();
            {
                db::Query q(c);
                q.add(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:KEY AS bigint))"));
                q.setStr(QStringLiteral("KEY"), kNumberingKey);
                q.open();
                q.clear();
                q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",\"NDTM\",\"GAI\")"));
                q.add(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1, 1, CAST(:NTKNO AS integer), 1, 0, 1, NOW(), 0"));
                q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\""));
                q.setInt(QStringLiteral("NTKNO"), ntkno);
                q.execSql();
                q.clear();
                q.add(QStringLiteral("SELECT MAX(\"INPKNO\") AS N FROM \"RIV2\".\"D_INPDT\""));
                inpkno = q.open().asInt(QStringLiteral("N"));
            }
            m_ready.set_value();
            signalled = true;
            waited = testsupport::WaitUntilWaiting(c, waiter, m_finish);
            c.commitTrans();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            if (!signalled)
                m_ready.set_value();
        }
    }

    std::promise<void> m_ready;
    std::atomic<bool> m_finish{false};
    std::thread m_thread;
};

class NumberingLockTest : public RulesDbTest {};

TEST_F(NumberingLockTest, PlaceholdersWaitForAConcurrentSaveAndNumberAfterIt)
{
    // A stay without a transfer for the leave.
    stretch(10, 10, QStringLiteral("2021-09-01 10:00:00"), QStringLiteral("2021-09-10 11:00:00"), 1, 0);
    eval(1, 10, 0, 1, QStringLiteral("2021-09-02 12:00:00"), {{"A01", 1}});
    // A transfer day whose placeholder exists only in the outgoing stretch.
    stretch(40, 40, QStringLiteral("2021-07-01 10:00:00"), QStringLiteral("2021-07-05 13:59:59"), 2, 0);
    stretch(41, 40, QStringLiteral("2021-07-05 14:00:00"), QString(), 0, 3);
    placeholder(2, 40, 0, 1, QStringLiteral("2021-07-05"));
    // Nothing may wait for long should the lock not come free.
    exec(QStringLiteral("SET lock_timeout = '60s'"));

    struct Case {
        const char *routine;
        std::function<bool()> write;
        int ntkno;  // stretch of the placeholder the routine adds
    };
    const QList<Case> cases{
        {"SetForcedOuting", [] { return SetForcedOuting(10, dt("2021-09-04 09:00:00")); }, 10},
        {"ReassignEvaluations",
         [this] {
             conn().beginTrans();
             const QString r = ReassignEvaluations(40);
             conn().commitTrans();
             return r.isEmpty();
         },
         41},
    };
    const int pid = testsupport::BackendPid(conn());
    for (const Case &c : cases) {
        UiScript ui;
        ConcurrentSave save(service, 10, pid);
        ASSERT_TRUE(save.error.isEmpty()) << save.error.toStdString();
        EXPECT_TRUE(c.write()) << c.routine;
        save.finish();
        EXPECT_TRUE(save.waited) << c.routine;
        EXPECT_TRUE(save.error.isEmpty()) << save.error.toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << c.routine << ": " << ui.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_FALSE(conn().inTransaction());
        // The save keeps its number; the routine's placeholder comes right after.
        EXPECT_EQ(rows(QStringLiteral("SELECT \"NTKNO\",\"GAI\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1")
                           .arg(save.inpkno)),
                  QStringList{QStringLiteral("10|0")})
            << c.routine;
        EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NTKNO\",\"GAI\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" > %1")
                           .arg(save.inpkno)),
                  QStringList{QStringLiteral("%1|%2|1").arg(save.inpkno + 1).arg(c.ntkno)})
            << c.routine;
    }
}

}  // namespace
