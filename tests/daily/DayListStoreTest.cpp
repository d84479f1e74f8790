// The day's list of stretches: which appear, their marks, colours and filters.

#include "DailyFixture.h"
#include "MainSelectStore.h"

#include <QMap>

namespace daily {
namespace {

// The day every list test reads by default. Stretch 7 ends on 9 June and stretch 8 begins on 11
// June, so moving the date one day either way brings one of them into the list.
const QDate kDay(2024, 6, 10);

class DayListStoreTest : public DailyTest {
protected:
    // Seven patients, each with one stay, except 1002, which holds the chained stretches 2 and 3,
    // and 1006, which holds 7 and 8. The comments below say what each stretch stands for in the
    // list.
    void SetUp() override
    {
        DailyTest::SetUp();
        organisation();
        // Born on 11 June, so DerivedColumns expects KAGE 73 for stretch 1: on 10 June 2024 the
        // 74th birthday is a day away. The fourth argument 0 gives SEXNM 男.
        patient(1001, QStringLiteral("あおき"), QStringLiteral("青木"), 0, QStringLiteral("1950-06-11"));
        // Born on 10 June, so on kDay KAGE is already 74. The fourth argument 1 gives SEXNM 女 for
        // stretches 2 and 3.
        patient(1002, QStringLiteral("いとう"), QStringLiteral("伊藤"), 1, QStringLiteral("1950-06-10"));
        patient(1003, QStringLiteral("うえだ"), QStringLiteral("上田"), 0, QStringLiteral("1960-01-01"));
        patient(1004, QStringLiteral("えんどう"), QStringLiteral("遠藤"), 1, QStringLiteral("1970-01-01"));
        patient(1005, QStringLiteral("おおた"), QStringLiteral("太田"), 0, QStringLiteral("1940-01-01"));
        patient(1006, QStringLiteral("かとう"), QStringLiteral("加藤"), 0, QStringLiteral("1940-01-01"));
        patient(1007, QStringLiteral("きむら"), QStringLiteral("木村"), 0, QStringLiteral("1940-01-01"));

        // 1: valid general evaluation and an HCU one of another kind; an older version of the row.
        stretch(Stretch(1, 1001, "2024-06-01 10:00").version(1, 2));
        // Every expected list holds stretch 1 once, so the list must show a single row for a
        // stretch that has two versions.
        stretch(Stretch(1, 1001, "2024-06-01 10:00").version(2, 1));
        evaluation(1, 0, "2024-06-10 23:59", 1);
        evaluation(1, 1, "2024-06-10 12:00", 0);
        // Dated 9 June, it must not count for kDay's marks, which come from the two evaluations
        // dated 10 June.
        evaluation(1, 0, "2024-06-09 23:59", 1);  // another day
        // 2 -> 3: transferred within the day from a general room to the HCU ward.
        stretch(Stretch(2, 1002, "2024-06-05 10:00").at(1, 102).ends("2024-06-10 14:00", 2));
        // Starts at the minute stretch 2 ends, so on kDay both are listed: 2 with TDTM 14:00 and 3
        // with NDTM 14:00. NSU for 3 runs from 5 June to 10 June inclusive, giving 6; stretch 1,
        // from 1 June, gives 10. The department given here is what the filter KACD = 2 matches.
        stretch(Stretch(3, 1002, "2024-06-10 14:00").chain(2).at(2, 201, 2).kind(1));
        evaluation(3, 1, "2024-06-10 23:59", 1);
        // 4: on overnight leave.
        stretch(Stretch(4, 1003, "2024-06-01 10:00"));
        // At 00:00 with the leave flag set, MarksAndColoursOfEachRow expects 外泊, ― in five mark
        // columns, GAIHAKU 1, NOINP 0 and a white row.
        evaluation(4, 0, "2024-06-10 00:00", 0, 1);
        // 5: only an evaluation of the EF import.
        stretch(Stretch(5, 1004, "2024-06-01 10:00"));
        // An EF-import evaluation alone shows no mark and leaves the row light yellow with NOINP
        // 0.
        evaluation(5, 0, "2024-06-10 23:59", 1, 0, 1);
        // 6: long-term care kind with a general evaluation; 7, 8 outside the day.
        stretch(Stretch(6, 1005, "2024-06-01 10:00").kind(5));
        // Dropped whenever ryo is set. With ryo off it shows ○ and NOINP 1, yet stays white,
        // unlike stretch 1.
        evaluation(6, 0, "2024-06-10 23:59", 0);
        // Ends on 9 June, so it is listed only for that date; stretch 8 is listed only from 11
        // June.
        stretch(Stretch(7, 1006, "2024-06-01 10:00").ends("2024-06-09 18:00", 1));
        stretch(Stretch(8, 1006, "2024-06-11 09:00"));
        // 9: excluded, discharged on the day.
        stretch(Stretch(9, 1007, "2024-06-01 10:00").ends("2024-06-10 11:00", 1).excluded());
    }

    // Rows come back in the dataset's order, so each comparison checks the sort as well as which
    // stretches appear.
    QList<int> listed(const TDayListFilter &f)
    {
        db::Query q(conn());
        db::Dataset &d = OpenDayList(q, f);
        QList<int> r;
        for (d.first(); !d.eof(); d.next())
            r << d.asInt(QStringLiteral("NTKNO"));
        return r;
    }

    // ryo is on by default, which is why every filter case except "all off" lacks stretch 6.
    TDayListFilter day(bool ryo = true)
    {
        TDayListFilter f;
        f.date = kDay;
        f.ryo = ryo;
        return f;
    }
};

TEST_F(DayListStoreTest, StretchesCoveringTheDayInWardRoomKanaOrder)
{
    // Stretch 2 (いとう) comes after きむら because it sits in room 102, so room is compared before
    // kana. Stretch 3 comes last, being on ward 2.
    EXPECT_EQ(listed(day(false)), (QList<int>{1, 4, 5, 6, 9, 2, 3}));
    EXPECT_EQ(listed(day(true)), (QList<int>{1, 4, 5, 9, 2, 3}));

    TDayListFilter before = day();
    before.date = QDate(2024, 6, 9);
    // On 9 June stretch 2 is still open and 3 has not begun. Stretch 7 appears and 8 does not, and
    // 9 is listed because it ends on the 10th.
    EXPECT_EQ(listed(before), (QList<int>{1, 4, 5, 7, 9, 2}));
    TDayListFilter after = day();
    after.date = QDate(2024, 6, 11);
    // On 11 June stretches 2, 7 and 9 have ended, and 3 and 8 cover the day.
    EXPECT_EQ(listed(after), (QList<int>{1, 4, 5, 8, 3}));
}

// Each case sets one field on top of day(), so stretch 6 stays out. jogai removes only the
// excluded 9. sumi leaves exactly the rows expected light yellow (5, 9, 2). ten drops stretch 2,
// ended by transfer, and keeps 9, whose end has the other code.
TEST_F(DayListStoreTest, Filters)
{
    struct Case {
        const char *name;
        std::function<void(TDayListFilter &)> set;
        QList<int> expected;
    } cases[] = {
        {"jogai", [](TDayListFilter &f) { f.jogai = true; }, {1, 4, 5, 2, 3}},
        {"sumi", [](TDayListFilter &f) { f.sumi = true; }, {5, 9, 2}},
        {"ten", [](TDayListFilter &f) { f.ten = true; }, {1, 4, 5, 9, 3}},
        {"ward", [](TDayListFilter &f) { f.BYOCD = 2; }, {3}},
        {"dept", [](TDayListFilter &f) { f.KACD = 2; }, {3}},
        {"patient", [](TDayListFilter &f) { f.ID = 1002; }, {2, 3}},
        {"all off", [](TDayListFilter &f) { f.ryo = false; }, {1, 4, 5, 6, 9, 2, 3}},
    };
    // A fresh filter per case keeps one case's setting from leaking into the next.
    for (const Case &c : cases) {
        TDayListFilter f = day();
        c.set(f);
        EXPECT_EQ(listed(f), c.expected) << c.name;
    }
}

TEST_F(DayListStoreTest, MarksAndColoursOfEachRow)
{
    struct Row {
        int NTKNO;
        const char *marks;  // GAIMK|KANMK|HCUMK|ICUMK|KEAMK|KAIMK|JOGMK
        int GAIHAKU;
        int NOINP;
        TDayRowColour colour;
    } expected[] = {
        {1, "|○|○||||", 0, 1, TDayRowColour::LightBlue},
        {2, "|||||", 0, 0, TDayRowColour::LightYellow},
        {3, "||○||||", 0, 1, TDayRowColour::LightBlue},
        {4, "外泊|―|―|―|―|―|", 1, 0, TDayRowColour::White},
        {5, "||||||", 0, 0, TDayRowColour::LightYellow},
        {6, "|○|||||", 0, 1, TDayRowColour::White},
        {9, "||||||除", 0, 0, TDayRowColour::LightYellow},
    };
    db::Query q(conn());
    // ryo is off so that stretch 6 can be located.
    db::Dataset &d = OpenDayList(q, day(false));
    for (const Row &e : expected) {
        ASSERT_TRUE(d.locate(QStringLiteral("NTKNO"), e.NTKNO)) << e.NTKNO;
        QStringList marks;
        for (const char *f : {"GAIMK", "KANMK", "HCUMK", "ICUMK", "KEAMK", "KAIMK", "JOGMK"})
            marks << d.asStr(QString::fromLatin1(f));
        QString want = QString::fromUtf8(e.marks);
        // Row 2's "|||||" has five bars and gains one, giving seven empty fields to match the
        // seven joined columns; strings that already have six bars are left as they are.
        while (want.count(QLatin1Char('|')) < 6)
            want += QLatin1Char('|');
        EXPECT_EQ(marks.join(QLatin1Char('|')), want) << e.NTKNO;
        EXPECT_EQ(d.asInt(QStringLiteral("GAIHAKU")), e.GAIHAKU) << e.NTKNO;
        EXPECT_EQ(d.asInt(QStringLiteral("NOINP")), e.NOINP) << e.NTKNO;
        // The colour is read for the record that locate just moved to.
        EXPECT_EQ(DayRowColour(d, d.recNo()), e.colour) << e.NTKNO;
    }
    EXPECT_EQ(DayRowColourValue(TDayRowColour::LightYellow), QColor(255, 255, 179));
    EXPECT_EQ(DayRowColourValue(TDayRowColour::LightBlue), QColor(191, 223, 255));
}

TEST_F(DayListStoreTest, DerivedColumns)
{
    db::Query q(conn());
    db::Dataset &d = OpenDayList(q, day());
    ASSERT_TRUE(d.locate(QStringLiteral("NTKNO"), 3));
    EXPECT_EQ(d.asInt(QStringLiteral("NSU")), 6);  // counted from the chain's admission
    EXPECT_EQ(d.asStr(QStringLiteral("NDTM")), QStringLiteral("2024/06/10 14:00"));
    EXPECT_EQ(d.asStr(QStringLiteral("TDTM")), QString());
    EXPECT_EQ(d.asStr(QStringLiteral("BYONM")), QStringLiteral("西病棟"));
    EXPECT_EQ(d.asStr(QStringLiteral("ROOMNM")), QStringLiteral("201号室"));
    EXPECT_EQ(d.asStr(QStringLiteral("KARNM")), QStringLiteral("外"));
    EXPECT_EQ(d.asStr(QStringLiteral("BKNM")), QStringLiteral("HCU"));
    EXPECT_EQ(d.asStr(QStringLiteral("SEXNM")), QStringLiteral("女"));
    EXPECT_EQ(d.asInt(QStringLiteral("KAGE")), 74);
    ASSERT_TRUE(d.locate(QStringLiteral("NTKNO"), 2));
    EXPECT_EQ(d.asStr(QStringLiteral("TDTM")), QStringLiteral("2024/06/10 14:00"));
    ASSERT_TRUE(d.locate(QStringLiteral("NTKNO"), 1));
    EXPECT_EQ(d.asInt(QStringLiteral("KAGE")), 73);
    EXPECT_EQ(d.asInt(QStringLiteral("NSU")), 10);
    EXPECT_EQ(d.asStr(QStringLiteral("SEXNM")), QStringLiteral("男"));
}

// The evaluation is written inside an open transaction. Had OpenDayList committed, the rollback
// could not remove it and the count would be 1.
TEST_F(DayListStoreTest, LoadingNeverCommitsAnotherTransaction)
{
    conn().beginTrans();
    evaluation(2, 0, "2024-06-10 23:59", 1);
    db::Query q(conn());
    OpenDayList(q, day());
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = 2")), 0);
}

// Separators fall every three digits from the right: 1234567 gives 1,234,567, and 999 gets none.
TEST(FormatCount, ThousandsSeparators)
{
    EXPECT_EQ(FormatCount(0), QStringLiteral("0"));
    EXPECT_EQ(FormatCount(999), QStringLiteral("999"));
    EXPECT_EQ(FormatCount(1234), QStringLiteral("1,234"));
    EXPECT_EQ(FormatCount(1234567), QStringLiteral("1,234,567"));
}

// The top is clamped so a full page stays shown: with 50 rows and 20 visible it is at most 30.
// With 12 rows and 20 visible the top is 0 and the selection drops to the last row, 11. No rows
// gives -1 for both.
TEST(ListPosition, TopRowAndSelectionComeBack)
{
    struct Case {
        int top, cur, count, visible;
        int wantTop, wantCur;
    } cases[] = {
        {10, 13, 50, 20, 10, 13},  // plenty of rows
        {0, 0, 50, 20, 0, 0},
        {40, 45, 50, 20, 30, 45},  // the last page cannot scroll further
        {10, 13, 12, 20, 0, 11},   // the list shrank below the old selection
        {5, 7, 0, 20, -1, -1},     // empty list
    };
    for (const Case &c : cases) {
        const TListPos p = RestoreListPos(c.top, c.cur, c.count, c.visible);
        EXPECT_EQ(p.top, c.wantTop) << c.top << "/" << c.cur << "/" << c.count;
        EXPECT_EQ(p.cur, c.wantCur) << c.top << "/" << c.cur << "/" << c.count;
    }
}

}  // namespace
}  // namespace daily
