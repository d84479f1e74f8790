// Vacant-bed search: the conditions, rooms without a free bed, outputs in
// query order with the conditions of the moment of output, an empty result.

#include "BedsFixture.h"

#include "Codec.h"
#include "FrmReportDlgU.h"
#include "FrmSrcBedU.h"
#include "print/Document.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace bedstest {
namespace {

using testsupport::Stay;

// The rooms are built so each search condition selects a known subset: category 6 in 104, a men's
// rule in 103, and a women's private room with a quoted comment in 301. Room 105 has a period
// ending the day before, room 106 is hidden, and ward 2 is hidden.
class VacancyTest : public BedsTest {
protected:
    void SetUp() override
    {
        BedsTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        ward(2, QStringLiteral("隠し"), 1);
        ward(3, QStringLiteral("西病棟"));
        for (int no : {101, 102, 103, 105})
            room(1, no, QStringLiteral("%1号").arg(no));
        room(1, 104, QStringLiteral("104号"), 6);
        room(1, 106, QStringLiteral("106号"), 0, 1);
        room(2, 201, QStringLiteral("201号"));
        room(3, 301, QStringLiteral("301号"));
        const QString open = QStringLiteral("1899-12-31"), end = QStringLiteral("9999-12-31");
        detail(1, 101, open, end, 2);
        detail(1, 102, open, end, 2);
        detail(1, 103, open, end, 4, 1);
        detail(1, 104, open, end, 1);
        detail(1, 105, open, QStringLiteral("2024-06-09"), 1);
        detail(1, 106, open, end, 1);
        detail(2, 201, open, end, 1);
        detail(3, 301, open, end, 1, 2, 1, QStringLiteral("a\"b"));
        // n advances together with i, so stays and patients 1-2 go to room 101, 3-5 to 102 and 6
        // to 103.
        int n = 0;
        for (int i = 0; i < 2; ++i, ++n)
            stay(Stay(n + 1, n + 1, at("2024-06-01 08:00:00")).at(1, 101));
        for (int i = 0; i < 3; ++i, ++n)
            stay(Stay(n + 1, n + 1, at("2024-06-01 08:00:00")).at(1, 102));
        // Discharged at the very moment searched: still there.
        stay(Stay(n + 1, n + 1, at("2024-06-01 08:00:00")).at(1, 103).ends(at("2024-06-10 10:00:00"), 1));
    }
    void TearDown() override
    {
        f.reset();
        BedsTest::TearDown();
    }
    TFrmSrcBed *open()
    {
        f = std::make_unique<TFrmSrcBed>();
        f->show();
        settle();
        f->pdeSrcDtm->setDate(QDate(2024, 6, 10));
        f->tmeSrcTim->setTime(QTime(10, 0));
        return f.get();
    }
    // Lists ROOMNO:AKI pairs in the grid's current order.
    QString listed()
    {
        QStringList out;
        const db::Dataset &d = f->dbgMei->dataset();
        for (int r = 0; r < d.recordCount(); ++r)
            out << QStringLiteral("%1:%2").arg(d.value(r, QStringLiteral("ROOMNO")).toInt()).arg(d.value(r, QStringLiteral("AKI")).toInt());
        return out.join(QLatin1Char(' '));
    }
    std::unique_ptr<TFrmSrcBed> f;
};

TEST_F(VacancyTest, ConditionTable)
{
    open();
    struct Case {
        const char *name;
        int ward;  // combo index
        int kind, sex;
        bool priv, full;
        const char *rooms;
    };
    // Free beds at 10:00 are 101: 2 - 2 = 0, 102: 2 - 3 = -1, 103: 4 - 1 = 3, and 104 and 301: 1 -
    // 0 = 1. The full-rooms box adds 101 and 102; 105, 106 and 201 appear in no case.
    const Case cases[] = {
        {"a free bed", 0, 0, 0, false, false, "103:3 104:1 301:1"},
        {"full rooms too", 0, 0, 0, false, true, "101:0 102:-1 103:3 104:1 301:1"},
        {"category 6", 0, 7, 0, false, true, "104:1"},
        {"women's rooms", 0, 0, 3, false, true, "301:1"},
        {"men's rooms", 0, 0, 2, false, true, "103:3"},
        {"private rooms", 0, 0, 0, true, true, "301:1"},
        {"one ward", 2, 0, 0, false, false, "301:1"},
    };
    ASSERT_EQ(f->cmbBYO->count(), 3);  // 全て and the two shown wards
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets all five conditions because the form keeps them between searches.
        f->cmbBYO->setCurrentIndex(c.ward);
        f->cmbBKSYU->setCurrentIndex(c.kind);
        f->rgrpRSex->setItemIndex(c.sex);
        f->cbKositu->setChecked(c.priv);
        f->cbAki->setChecked(c.full);
        f->bbtnSrc->click();
        EXPECT_EQ(listed(), QString::fromLatin1(c.rooms));
    }
    f->cmbBYO->setCurrentIndex(0);
    // The ward and the free-bed box are left from the last case; category index 7 again gives room
    // 104, whose category name is checked here.
    f->cmbBKSYU->setCurrentIndex(7);
    f->bbtnSrc->click();
    ASSERT_EQ(f->dbgMei->dataset().recordCount(), 1);
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("BKNM")).toString(), QStringLiteral("療届"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(VacancyTest, CsvFollowsQueryOrderAndTheConditionsOfTheOutput)
{
    open();
    f->bbtnSrc->click();
    f->dbgMei->titleClick(0);
    f->dbgMei->titleClick(0);  // grid sorted by ward, descending
    f->cbAki->setChecked(true);  // changed after the search
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aki.csv"));
    // The queued path answers the save-file prompt.
    ui.fileNames.enqueue(path);
    f->bbtnCSV->click();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("出力します。よろしいですか？"), QStringLiteral("正常に出力しました。")}));
    // The grid keeps its own order; the file follows the query.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("ROOMNO")).toInt(), 301);
    // After the output, the grid holds the five rooms that the now-checked box selects, still
    // sorted with 301 first.
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 5);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The rate is occupants over beds as a percentage with one decimal: 101 gives 2/2 = 100.0, 102
    // gives 3/2 = 150.0 and 103 gives 1/4 = 25.0. The comment a"b is written with its quote
    // doubled, and the rows run by ward and room.
    const QStringList expected{
        QStringLiteral("令和 6年6月10日 10:00時点　空床検索結果一覧"),
        QStringLiteral("【病棟】全て"),
        QStringLiteral("【病室種別】全て"),
        QStringLiteral("【性別規則】全て"),
        QStringLiteral("[空きなしでも印刷]"),
        QStringLiteral("\"病棟コード\",\"病棟名\",\"病室番号\",\"病室名\",\"病室種別\",\"性別規則\",\"個室\",\"定員\",\"入室数\","
                       "\"空床数\",\"指定時点利用率(%)\",\"コメント\""),
        QStringLiteral("1,\"東病棟\",101,\"101号\",\"一般\",\"指定無\",\"\",2,2,0,100.0,\"\""),
        QStringLiteral("1,\"東病棟\",102,\"102号\",\"一般\",\"指定無\",\"\",2,3,-1,150.0,\"\""),
        QStringLiteral("1,\"東病棟\",103,\"103号\",\"一般\",\"男部屋\",\"\",4,1,3,25.0,\"\""),
        QStringLiteral("1,\"東病棟\",104,\"104号\",\"療届\",\"指定無\",\"\",1,0,1,0.0,\"\""),
        QStringLiteral("3,\"西病棟\",301,\"301号\",\"一般\",\"女部屋\",\"○\",1,0,1,0.0,\"a\"\"b\""),
    };
    // The file is compared byte for byte with the expected lines encoded as CP932.
    EXPECT_EQ(file.readAll(), codec::linesToCp932(expected).bytes);
}

TEST_F(VacancyTest, EmptyResult)
{
    open();
    // No search runs before this output. 東病棟 with private rooms only selects nothing, because the
    // one private room is 301 in 西病棟.
    f->cmbBYO->setCurrentIndex(1);
    f->cbKositu->setChecked(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.csv"));
    ui.fileNames.enqueue(path);
    f->bbtnCSV->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    ASSERT_TRUE(codec::cp932ToLines(file.readAll(), lines));
    // The six lines are the title, three condition lines, the private-only line and the column
    // header, with no data lines.
    EXPECT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.value(1), QStringLiteral("【病棟】東病棟"));
    EXPECT_EQ(lines.value(4), QStringLiteral("[個室のみ対象]"));

    ui.clear();
    // Printing the same empty result still gives one portrait page with the title and the
    // conditions line.
    f->bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews[0];
    EXPECT_EQ(doc.title, QStringLiteral("空床検索結果一覧"));
    EXPECT_EQ(doc.orientation, print::Orientation::Portrait);
    ASSERT_EQ(doc.pageCount(), 1);
    const print::Page &p = doc.pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("令和　６年６月１０日　１０：００時点　空床検索結果一覧")));
    EXPECT_TRUE(p.hasText(QStringLiteral("抽出条件：【病棟】東病棟【病室種別】全て【性別規則】全て")));
    const print::Op *rate = p.findText(QStringLiteral("0.0%"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->y1, 350);
    EXPECT_EQ(p.findAll(QStringLiteral("0")).size(), 3);
}

TEST_F(VacancyTest, NoShownWardLeavesTheButtonsDisabled)
{
    // With every ward hidden, the ward list has nothing to offer. The screen reports this under
    // its caption 空床検索 and disables search and both outputs.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"DSPKBN\" = 1"));
    open();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。")});
    EXPECT_EQ(ui.messages.value(0).caption, QStringLiteral("空床検索"));
    EXPECT_FALSE(f->bbtnSrc->isEnabled());
    EXPECT_FALSE(f->bbtnCSV->isEnabled());
    EXPECT_FALSE(f->bbtnPrint->isEnabled());
}

}  // namespace
}  // namespace bedstest
