// Emergency-admission state on real stays: the window by revision, the
// emergency flag of the admission row and the cut at a move into HCU/ICU.

#include "EvalRulesU.h"
#include "RulesFixture.h"

using namespace rulestest;

namespace {

class EmergencyTest : public RulesDbTest {};

struct StateCase {
    int ntkno;
    int kind;
    const char *when;
    int state;
};

TEST_F(EmergencyTest, WindowsAndMoveIntoIntensiveCare)
{
    // Default revision starts (empty threshold table): 2020 revision from
    // 2020-10-01 (window 5 days), 2016/2018 window 2, 2024 from 2024-10-01 window 2.
    // Stay 1: emergency admission D = 2021-03-10 22:00, into ICU on D+1 10:00.
    stretch(1, 1, QStringLiteral("2021-03-10 22:00:00"), QStringLiteral("2021-03-11 09:59:59"), 2, 0, 1);
    stretch(2, 1, QStringLiteral("2021-03-11 10:00:00"), QString(), 0, 2);
    // Stay 3: emergency admission, stays in a general ward.
    stretch(3, 3, QStringLiteral("2021-03-10 22:00:00"), QString(), 0, 0, 1);
    // Stay 4: ordinary admission.
    stretch(4, 4, QStringLiteral("2021-03-10 08:00:00"), QString(), 0, 3, 0);
    // Stay 5: 2018 revision, emergency, transfer within the stay to HCU after the window.
    stretch(5, 5, QStringLiteral("2017-05-01 09:00:00"), QStringLiteral("2017-05-04 09:59:59"), 2, 0, 1);
    stretch(6, 5, QStringLiteral("2017-05-04 10:00:00"), QString(), 0, 1);
    // Stay 7: 2024 revision.
    stretch(7, 7, QStringLiteral("2025-01-10 23:30:00"), QString(), 0, 3, 1);
    // Stay 8: 2014 revision.
    stretch(8, 8, QStringLiteral("2015-06-01 10:00:00"), QString(), 0, 0, 1);

    const StateCase cases[] = {
        {1, 0, "2021-03-10 23:00:00", 1},
        {1, 0, "2021-03-11 09:00:00", 1},
        {1, 0, "2021-03-11 10:00:00", 1},   // at the move itself, not after it
        {1, 0, "2021-03-11 23:59:00", -1},  // after the move into ICU
        {2, 0, "2021-03-12 12:00:00", -1},  // any stretch of the stay
        {1, 0, "2021-03-15 00:00:00", -1},
        {3, 0, "2021-03-10 23:00:00", 1},
        {3, 0, "2021-03-14 23:59:00", 1},   // D+4
        {3, 0, "2021-03-15 00:00:00", -1},  // D+5
        {3, 3, "2021-03-12 12:00:00", 1},   // community care like general
        {4, 3, "2021-03-12 12:00:00", 0},   // no emergency transport
        {4, 3, "2021-03-14 23:59:00", 0},
        {4, 3, "2021-03-15 00:00:00", -1},
        {5, 0, "2017-05-01 12:00:00", 1},
        {5, 0, "2017-05-02 23:59:00", 1},
        {5, 0, "2017-05-03 00:00:00", -1},  // 2 days in 2018
        {7, 3, "2025-01-11 23:59:00", 1},
        {7, 3, "2025-01-12 00:00:00", -1},  // 2 days in 2024
        {8, 0, "2015-06-01 12:00:00", -9},  // before 2016: not applicable
        {999, 0, "2021-03-12 12:00:00", 0}, // stay gone
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "stretch " << c.ntkno << " kind " << c.kind << " " << c.when);
        const auto st = GetEmergencyAdmissionState(GetAutoInputMode(), c.ntkno, c.kind, 100, dt(c.when));
        EXPECT_EQ(st[0], c.state);
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(st[i], 0);
        EXPECT_FALSE(gadoqCommon->active());
    }
}

TEST_F(EmergencyTest, KindsWithoutTheItem)
{
    stretch(1, 1, QStringLiteral("2021-03-10 22:00:00"), QString(), 0, 0, 1);
    for (int kind : {1, 2, 4, 5}) {
        SCOPED_TRACE(kind);
        const auto st = GetEmergencyAdmissionState(1, 1, kind, 100, dt("2021-03-10 23:00:00"));
        EXPECT_EQ(st[0], -9);
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(st[i], -1);
    }
    const auto st6 = GetEmergencyAdmissionState(1, 1, 6, 100, dt("2021-03-10 23:00:00"));
    EXPECT_EQ(st6[0], 1);
}

}  // namespace
