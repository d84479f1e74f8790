// Room use: occupant lines then free lines, at least one line a room, the
// room repeated after a page break, wards sharing a room number.

#include "BedsFixture.h"

#include "FrmOutByoShoU.h"
#include "print/Document.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimeEdit>

namespace bedstest {
namespace {

using testsupport::Stay;

// Sets up two wards that share room number 101: ward 1 has rooms with 4, 2 and 0 beds, and ward 2
// has one bed. Patient 11 is in 101 and three patients are in the two-bed 102, so 102 is over-full
// at 2024-06-10 09:00.
class RoomUseTest : public BedsTest {
protected:
    void SetUp() override
    {
        BedsTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        ward(2, QStringLiteral("西病棟"));
        room(1, 101, QStringLiteral("101号"));
        room(1, 102, QStringLiteral("102号"));
        room(1, 103, QStringLiteral("103号"));
        room(2, 101, QStringLiteral("西101号"));
        const QString open = QStringLiteral("1899-12-31"), end = QStringLiteral("9999-12-31");
        detail(1, 101, open, end, 4);
        detail(1, 102, open, end, 2, 2, 0);
        detail(1, 103, open, end, 0);
        detail(2, 101, open, end, 1);
        testsupport::insertPatient(conn(), 11, QStringLiteral("ア"), QStringLiteral("患者一"));
        testsupport::insertPatient(conn(), 12, QStringLiteral("イ"), QStringLiteral("患者二"));
        testsupport::insertPatient(conn(), 13, QStringLiteral("ウ"), QStringLiteral("患者三"));
        testsupport::insertPatient(conn(), 14, QStringLiteral("エ"), QStringLiteral("患者四"));
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"SEX\" = 1 WHERE \"ID\" = 12"));
        // The moment 2024-06-10 09:00.
        stay(Stay(1, 11, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-12 10:00:00"), 1));
        // Stay numbers 5, 3 and 4 are inserted out of order, so the expected line order comes from
        // time in, then stay number, not from insertion.
        stay(Stay(5, 12, at("2024-06-03 08:00:00")).at(1, 102));
        stay(Stay(3, 13, at("2024-06-02 08:00:00")).at(1, 102));
        stay(Stay(4, 14, at("2024-06-02 08:00:00")).at(1, 102));
    }
    TFrmOutByoSho *open()
    {
        f = std::make_unique<TFrmOutByoSho>();
        f->FormShow();
        f->dtpDte->setDate(QDate(2024, 6, 10));
        f->tmeSrcTim->setTime(QTime(9, 0));
        return f.get();
    }
    void TearDown() override
    {
        f.reset();
        BedsTest::TearDown();
    }
    std::unique_ptr<TFrmOutByoSho> f;
};

TEST_F(RoomUseTest, LinesPerBed)
{
    // Ward 0 with the label 全て covers both wards, as the expected lines show.
    const QList<beds::TRoomUseLine> lines =
        beds::CollectRoomUse(conn(), {at("2024-06-10 09:00:00"), 0, QStringLiteral("全て")});
    struct Expect {
        int ward, room, beds, free, id;
        const char *in, *out;
    };
    // Each room gives one line per occupant, then one free line per remaining bed, and always at
    // least one line. Room 101 has 1 + 3 lines. Room 102 has three occupant lines and none free,
    // since AKI is 2 - 3 = -1. Room 103 has one line for its 0 beds. Every line of a room repeats
    // that room's bed count and AKI.
    const Expect expected[] = {
        {1, 101, 4, 3, 11, "2024/06/01 08:00", "2024/06/12 10:00"},
        {1, 101, 4, 3, 0, "", ""},
        {1, 101, 4, 3, 0, "", ""},
        {1, 101, 4, 3, 0, "", ""},
        {1, 102, 2, -1, 13, "2024/06/02 08:00", ""},  // by time in, then stay number
        {1, 102, 2, -1, 14, "2024/06/02 08:00", ""},
        {1, 102, 2, -1, 12, "2024/06/03 08:00", ""},
        {1, 103, 0, 0, 0, "", ""},                    // no beds: still one line
        {2, 101, 1, 1, 0, "", ""},
    };
    ASSERT_EQ(lines.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Expect &e = expected[i];
        EXPECT_EQ(lines[i].BYOCD, e.ward);
        EXPECT_EQ(lines[i].ROOMNO, e.room);
        EXPECT_EQ(lines[i].NINZU, e.beds);
        EXPECT_EQ(lines[i].AKI, e.free);
        EXPECT_EQ(lines[i].ID, e.id);
        EXPECT_EQ(lines[i].NDTM, QString::fromLatin1(e.in));
        EXPECT_EQ(lines[i].TDTM, QString::fromLatin1(e.out));
    }
    EXPECT_EQ(lines[6].KNJNM, QStringLiteral("患者二"));
    EXPECT_EQ(lines[6].SEX, 1);
}

TEST_F(RoomUseTest, PrintRepeatsWardAndRoomAfterPageBreak)
{
    // 40 beds in one room: the page breaks inside it after 36 lines.
    detail(1, 104, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 40);
    room(1, 104, QStringLiteral("104号"));
    open();
    // There are 4 (101) + 3 (102) + 1 (103) = 8 lines before room 104. Page 1 therefore takes 28
    // of 104's 40 lines, and page 2 gets the other 12 plus ward 2's line.
    f->bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews[0];
    EXPECT_EQ(doc.title, QStringLiteral("病室使用情報詳細"));
    EXPECT_EQ(doc.orientation, print::Orientation::Landscape);
    ASSERT_EQ(doc.pageCount(), 2);
    const print::Page &p1 = doc.pages[0];
    const print::Page &p2 = doc.pages[1];
    EXPECT_TRUE(p1.hasText(QStringLiteral("２０２４年６月１０日　０９：００　病 棟 【 全て 】")));
    // Ward cells: ward 1 once on page 1, ward 2 once on page 2, ward 1 again at the top of page 2.
    EXPECT_EQ(p1.findAll(QStringLiteral("東病棟")).size(), 1);
    ASSERT_EQ(p2.findAll(QStringLiteral("東病棟")).size(), 1);
    // Ward 1 and room 104 are written again at y1 295 on page 2, the same height as each other.
    EXPECT_EQ(p2.findText(QStringLiteral("東病棟"))->y1, 295);
    ASSERT_NE(p2.findText(QStringLiteral("104号")), nullptr);
    EXPECT_EQ(p2.findText(QStringLiteral("104号"))->y1, 295);
    // Two wards sharing room number 101 each get their room cells.
    EXPECT_TRUE(p1.hasText(QStringLiteral("101号")));
    // Ward 2's room is the last line, so it lands on page 2.
    EXPECT_TRUE(p2.hasText(QStringLiteral("西101号")));
    EXPECT_EQ(p1.findAll(QStringLiteral("空き")).size() + p2.findAll(QStringLiteral("空き")).size(),
              2 + 3 + 1 + 40 + 1);  // captions of both pages, then 101, 103, 104 and ward 2's room
    EXPECT_TRUE(p1.hasText(QStringLiteral("女性")));
    // -1 is the free count of room 102.
    EXPECT_TRUE(p1.hasText(QStringLiteral("-1")));
}

}  // namespace
}  // namespace bedstest
