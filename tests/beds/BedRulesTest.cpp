// The rules every bed screen shares: which room details take part on a date
// and which stretches occupy a bed at a moment; the overlap of periods.

#include "BedsFixture.h"

#include "BedStore.h"

namespace bedstest {
namespace {

using testsupport::Stay;

TEST_F(BedsTest, OccupancyAndValidityAtOneMoment)
{
    ward(1, QStringLiteral("東病棟"));
    ward(2, QStringLiteral("隠し病棟"), 1);
    room(1, 101, QStringLiteral("101号"));
    room(1, 102, QStringLiteral("102号"));
    room(1, 103, QStringLiteral("103号"));
    room(1, 104, QStringLiteral("104号"), 0, 1);  // hidden room
    room(1, 105, QStringLiteral("105号"));        // no detail
    room(1, 106, QStringLiteral("106号"));
    room(2, 201, QStringLiteral("201号"));
    // Detail periods include both their dates: 106's one-day period counts on 2024-06-10, while
    // 103's period ending 2024-06-09 does not.
    detail(1, 101, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 2);
    detail(1, 102, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 4);
    detail(1, 103, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-09"), 4);  // ended the day before
    detail(1, 104, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 4);
    detail(1, 106, QStringLiteral("2024-06-10"), QStringLiteral("2024-06-10"), 1);  // the date alone
    detail(2, 201, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 4);
    detail(1, 999, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 4);  // no such room

    // T = 2024-06-10 10:00:00.
    stay(Stay(1, 1, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 1));  // ends at T
    // Stays 1, 2 and 3 all touch T and all count for room 101, so its three occupants exceed its
    // two beds; stays 6 to 9 count for no room.
    stay(Stay(2, 2, at("2024-06-10 10:00:00")).at(1, 101));                                     // starts at T
    stay(Stay(3, 3, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 2));  // moves at T
    stay(Stay(4, 3, at("2024-06-10 10:00:00")).at(1, 102).chain(3));
    stay(Stay(5, 4, at("2024-06-01 08:00:00")).at(1, 102).excluded());                          // excluded: counts
    stay(Stay(6, 5, at("2024-06-01 08:00:00")).at(1, 101).version(1, 2));                       // superseded
    stay(Stay(7, 6, at("2024-06-01 08:00:00")).at(1, 101).version(1, 3));                       // deleted
    stay(Stay(8, 7, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 09:59:59"), 1));  // gone before T
    stay(Stay(9, 8, at("2024-06-10 10:00:01")).at(1, 101));                                     // comes after T
    // Rooms 105 and 103 have no detail valid on the date, so neither room is returned and these
    // stays count nowhere.
    stay(Stay(10, 9, at("2024-06-01 08:00:00")).at(1, 105));                                    // room without detail
    stay(Stay(11, 10, at("2024-06-01 08:00:00")).at(1, 103));                                   // detail ended

    const QList<beds::RoomBeds> rooms = beds::ReadRoomBeds(conn(), QDate(2024, 6, 10), at("2024-06-10 10:00:00"));
    struct Expect {
        int room, beds, occupants, vacant;
    };
    // Worked numbers: 101 has 2 beds and stays 1, 2 and 3, giving vacant 2 - 3 = -1; 102 has 4
    // beds and stays 4 and 5, giving 2; 106 has its one bed free. Room 104 (hidden), 201 (hidden
    // ward) and 999 (no M_ROOM row) are left out, and the rest come back in room-number order.
    const Expect expected[] = {{101, 2, 3, -1}, {102, 4, 2, 2}, {106, 1, 0, 1}};
    ASSERT_EQ(rooms.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].room);
        EXPECT_EQ(rooms[i].BYOCD, 1);
        EXPECT_EQ(rooms[i].ROOMNO, expected[i].room);
        EXPECT_EQ(rooms[i].NINZU, expected[i].beds);
        EXPECT_EQ(rooms[i].NIN, expected[i].occupants);
        EXPECT_EQ(rooms[i].vacant(), expected[i].vacant);
    }
}

// Checks PeriodOverlaps for ward 1 against a room's stored periods. Both ends of every period are
// included, so two periods that share a single date overlap.
TEST_F(BedsTest, PeriodOverlapTable)
{
    ward(1, QStringLiteral("東病棟"));
    room(1, 101, QStringLiteral("101号"));
    room(1, 102, QStringLiteral("102号"));
    // Room 101's two stored periods leave a gap from 2024-07-01 to 2024-08-31.
    detail(1, 101, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"), 4);
    detail(1, 101, QStringLiteral("2024-09-01"), QStringLiteral("9999-12-31"), 4);
    detail(1, 102, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 4);  // open/open

    struct Case {
        const char *name;
        int room;
        QDate start, end;      // null: open
        const char *correcting;  // stored start of the corrected period
        bool overlaps;
    };
    // The correcting cases pass the stored start 2024-04-01, which takes that period out of the
    // comparison. Its own dates then meet nothing, a period ending 2024-08-31 stays inside the
    // gap, and an end of 2024-09-15 reaches the period starting 2024-09-01.
    const Case cases[] = {
        {"gap between the periods", 101, {2024, 7, 1}, {2024, 8, 31}, nullptr, false},
        {"ends on a stored start", 101, {2024, 7, 1}, {2024, 9, 1}, nullptr, true},
        {"ends on the first day", 101, {2024, 3, 1}, {2024, 4, 1}, nullptr, true},
        {"ends the day before", 101, {2024, 3, 1}, {2024, 3, 31}, nullptr, false},
        {"starts on a stored end", 101, {2024, 6, 30}, {2024, 7, 31}, nullptr, true},
        {"inside an open end", 101, {2030, 1, 1}, {}, nullptr, true},
        {"open on both ends", 101, {}, {}, nullptr, true},
        {"correction meets not itself", 101, {2024, 4, 1}, {2024, 6, 30}, "2024-04-01", false},
        {"correction moved within the gap", 101, {2024, 4, 1}, {2024, 8, 31}, "2024-04-01", false},
        {"correction reaching the next period", 101, {2024, 4, 1}, {2024, 9, 15}, "2024-04-01", true},
        {"a stored open period meets everything", 102, {2024, 1, 1}, {2024, 1, 1}, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        beds::RoomPeriod p;
        p.start = c.start;
        p.end = c.end;
        // A null pointer in the table becomes std::nullopt, which is how a new period is checked,
        // as opposed to a correction.
        const std::optional<QString> corr = c.correcting ? std::optional<QString>(QString::fromLatin1(c.correcting))
                                                         : std::nullopt;
        EXPECT_EQ(beds::PeriodOverlaps(conn(), 1, c.room, p, corr), c.overlaps);
    }
}

}  // namespace
}  // namespace bedstest
