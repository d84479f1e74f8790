// The stay-row unit: numbering of stretches and versions, the numbering lock
// between workstations, versions, deletes, the lock-and-compare step and the
// exit-mark table.

#include "StayFixture.h"

#include <chrono>
#include <future>
#include <thread>

using namespace staytest;

namespace {

class StayRowsTest : public StayDbTest {
protected:
    // Short alias for the fixture's main connection.
    db::Connection &c() { return conn(); }
};

// A current-version row of its own chain in ward 1 room 101, department 1, entry kind 1; the end
// stays invalid so it is written as an open stay.
TrecNTDATA newRow(int ntkno, int rno, int id)
{
    TrecNTDATA r;
    r.NTKNO = ntkno;
    r.RNO = rno;
    r.ID = id;
    r.NYUDTM = at(2024, 5, 1, 10, 0);
    r.KACD = 1;
    r.NYUKBN = 1;
    r.BYOCD = 1;
    r.ROOMNO = 101;
    r.NNTKNO = ntkno;
    return r;
}

}  // namespace

TEST_F(StayRowsTest, NumbersStartAtOneAndCountEveryState)
{
    db::Query q(c());
    // The numbering calls run inside a transaction that is rolled back, so nothing they take is
    // kept.
    c().beginTrans();
    EXPECT_EQ(NextStayNumber(q), 1);
    EXPECT_EQ(NextStayVersion(q, 1), 1);
    c().rollbackTrans();

    addStay(5, 1, at(2024, 5, 1, 10, 0));
    // Stretch 9 exists only with NKBN 3, and stretch 5 gains a version 3 with NKBN 3; the expected
    // 10 (9 + 1) and 4 (3 + 1) show that both counters look past current rows.
    testsupport::Stay cancelled(9, 2, at(2024, 5, 2, 10, 0));
    cancelled.version(1, 3);
    testsupport::insertStay(c(), cancelled);
    testsupport::Stay old(5, 1, at(2024, 5, 1, 9, 0));
    old.version(3, 3);
    testsupport::insertStay(c(), old);
    c().beginTrans();
    EXPECT_EQ(NextStayNumber(q), 10);
    EXPECT_EQ(NextStayVersion(q, 5), 4);
    c().rollbackTrans();
}

TEST_F(StayRowsTest, InsertWritesNullsForEmptyEndAndRemark)
{
    db::Query q(c());
    TrecNTDATA r = newRow(3, 1, 1);
    r.BIKO = QString();
    r.KHKBN = 1;
    r.NKKBN = 1;
    InsertStayRow(q, r);
    // An empty remark and an invalid end are written as NULL, the inserting user is recorded, and
    // no update stamp is set on insert.
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 3 AND \"TAIDTM\" IS NULL AND \"BIKO\" IS NULL"
                    " AND \"NKBN\" = 1 AND \"INSUSERID\" = 'admin' AND \"UPDDTM\" IS NULL AND \"KHKBN\" = 1 AND \"NKKBN\" = 1"),
              1);
    EXPECT_EQ(curTime(3, "NYUDTM"), "2024-05-01 10:00:00");
}

TEST_F(StayRowsTest, VersionAndDeleteMarks)
{
    addStay(5, 1, at(2024, 5, 1, 10, 0));
    db::Query q(c());
    // Returns the affected row count; the marked row also gets the update user and stamp.
    EXPECT_EQ(MarkStayVersion(q, 5, 1, 2), 1);
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 5 AND \"NKBN\" = 2 AND \"UPDUSERID\" = 'admin'"
                    " AND \"UPDDTM\" IS NOT NULL"),
              1);
    addStay(6, 1, at(2024, 6, 1, 10, 0));
    EXPECT_EQ(DeleteStretch(q, 6), 1);
    // The second call finds no NKBN 1 row left, so it affects nothing and returns 0.
    EXPECT_EQ(DeleteStretch(q, 6), 0);  // only the current version
    EXPECT_EQ(cur(6, "NKBN"), "");
}

TEST_F(StayRowsTest, CompareFindsOthersChangesButNotBlanksAroundTheRemark)
{
    addStay(5, 1, at(2024, 5, 1, 10, 0));
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'メモ' WHERE \"NTKNO\" = 5");
    db::Query q(c());
    // The record is read while the row is locked and the query closed, so the comparisons below
    // run against this copy.
    const TrecNTDATA loaded = stay::readRecord(LockCurrentStretch(q, 5));
    q.close();

    // Only blanks around the remark differ, so the comparison still answers Same.
    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = '  メモ ' WHERE \"NTKNO\" = 5");
    c().beginTrans();
    EXPECT_EQ(LockAndCompare(q, 5, 0, loaded), TCompare::Same);
    c().rollbackTrans();

    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"JRIYU\" = 1 WHERE \"NTKNO\" = 5");
    c().beginTrans();
    EXPECT_EQ(LockAndCompare(q, 5, 0, loaded), TCompare::Changed);
    c().rollbackTrans();

    // The other changes are kept; with no NKBN 1 row left, the answer is Deleted, not Changed.
    changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 5");
    c().beginTrans();
    EXPECT_EQ(LockAndCompare(q, 5, 0, loaded), TCompare::Deleted);
    c().rollbackTrans();
}

TEST_F(StayRowsTest, LockRefusedAtOnceWhenAnotherWorkstationHoldsTheRow)
{
    addStay(5, 1, at(2024, 5, 1, 10, 0));
    holdStretch(5);
    db::Query q(c());
    c().beginTrans();
    try {
        // Must throw rather than wait: the other workstation never releases before teardown, so a
        // waiting lock would hang the run.
        LockCurrentStretch(q, 5);
        FAIL() << "lock taken";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isLockFailure());
    }
    c().rollbackTrans();
}

TEST_F(StayRowsTest, ReassignErrorRaises)
{
    addStay(5, 1, at(2024, 5, 1, 10, 0));
    // The trigger makes the update inside ReassignStay fail, which must surface as a DbError.
    breakReassign();
    c().beginTrans();
    EXPECT_THROW(ReassignStay(5), db::DbError);
    c().rollbackTrans();
}

TEST_F(StayRowsTest, ExitMarkTable)
{
    struct Case {
        const char *name;
        int from, to, mark;
    };
    // A mark of 1 only for leaving kind 3 or 4 into a different kind other than 4→0; staying in
    // the same kind, leaving kind 4 for 0, or leaving from kind 0 or 1 gives 0.
    const Case cases[] = {
        {"care to general", 3, 0, 1}, {"rehab to general", 4, 0, 0}, {"rehab to care", 4, 3, 1},
        {"care to care", 3, 3, 0},    {"rehab to rehab", 4, 4, 0},   {"rehab to ICU", 4, 2, 1},
        {"care to HCU", 3, 1, 1},     {"general to care", 0, 3, 0},  {"HCU to rehab", 1, 4, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(ExitMark(k.from, k.to), k.mark) << k.name;
}

// Two workstations admitting at once: the second waits for the first's
// numbering lock and takes the next number; both succeed.
TEST_F(StayRowsTest, TwoWorkstationsNumberingAtOnceBothSucceed)
{
    // Stay 7 already exists, so the first number handed out is 8.
    addStay(7, 1, at(2024, 5, 1, 10, 0));
    // The main thread waits on this until the other thread has numbered and inserted inside its
    // still-open transaction.
    std::promise<void> locked;
    std::string otherError;
    int otherNo = 0;
    const QString svc = service;
    std::thread t([&] {
        bool signalled = false;
        try {
            // A connection of its own, as the thread must not share the fixture's connection.
            db::Connection oc(QStringLiteral("NUMBERING"));
            oc.open(svc, QStringLiteral("postgres"), QString());
            oc.beginTrans();
            db::Query q(oc);
            otherNo = NextStayNumber(q);
            InsertStayRow(q, newRow(otherNo, 1, 2));
            locked.set_value();
            signalled = true;
            // The delay keeps the numbering lock held; without it the main thread could see only
            // stay 7 and also pick 8.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            oc.commitTrans();
        } catch (const std::exception &e) {
            otherError = e.what();
            // The promise is still fulfilled on failure, so the main thread does not wait forever.
            if (!signalled)
                locked.set_value();
        }
    });
    locked.get_future().wait();
    db::Query q(c());
    c().beginTrans();
    const int mine = NextStayNumber(q);
    InsertStayRow(q, newRow(mine, 1, 1));
    c().commitTrans();
    // Joined before the checks so otherError and otherNo are final.
    t.join();
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(otherNo, 8);
    EXPECT_EQ(mine, 9);
    // Stays 7, 8 and 9.
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\""), 3);
}
