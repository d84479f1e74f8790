// Two workstations saving new evaluations of different patients at once.

#include "SaveFixture.h"

#include "SaveEvalU.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace savetest;

namespace {

class ConcurrencyTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
        addStay(20, 2, 0, at(2024, 5, 1, 10, 0));
    }
};

}  // namespace

TEST_F(ConcurrencyTest, BothNewEvaluationsAreSaved)
{
    std::atomic<int> stage{0};  // 1: the other has its number, 2: it committed, -1: it failed
    std::atomic<int> otherNumber{0};
    const QString svc = service;

    // The other workstation: takes its number and keeps its transaction open
    // for a moment, as a save in progress does.
    std::thread other([&] {
        try {
            db::Connection c(QStringLiteral("WORKSTATION2"));
            c.open(svc, QStringLiteral("postgres"), QString());
            c.beginTrans();
            db::Query q(c);
            LockStayStretch(q, 20);
            const int no = NextEvaluationNumber(q);
            TEvalRecord r;
            r.NTKNO = 20;
            r.NDTM = QStringLiteral("2024-05-10 12:00:00");
            r.SHOCD = kStaff;
            InsertEvaluationRow(q, no, true, r);
            InsertBasisRow(q, no, 1, r);
            otherNumber = no;
            stage = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            c.commitTrans();
            stage = 2;
        } catch (...) {
            stage = -1;
        }
    });
    while (stage == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(stage, 1);

    // This workstation saves while the other has not committed yet.
    auto f = entry(10, QDate(2024, 5, 10), 0, QStringLiteral("12:00"));
    f->bbtnUpdateClick();
    other.join();

    EXPECT_EQ(stage, 2);
    EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(otherNumber, 1);
    EXPECT_EQ(f->FintINPKNO, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"INPKNO\"||'/'||\"NTKNO\", ' ' ORDER BY \"INPKNO\") FROM \"RIV2\".\"D_INPDT\"")),
              QStringLiteral("1/20 2/10"));
}
