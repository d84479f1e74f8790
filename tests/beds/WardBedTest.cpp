// Ward bed status: blocks at the moment, census at the end of the date and
// the date's discharges, rates from sums, the CSV bytes and the page break.

#include "BedsFixture.h"

#include "Codec.h"
#include "FrmOutByoBedU.h"
#include "print/Document.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace bedstest {
namespace {

using testsupport::Stay;

// Five wards with stays placed around the date 2024-06-10. Each test opens the form at a chosen
// moment, and the expected CSV rows below are traced from this data.
class WardBedTest : public BedsTest {
protected:
    void SetUp() override
    {
        BedsTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        ward(2, QStringLiteral("西病棟"));
        ward(3, QStringLiteral("南\"新\"棟"));
        ward(4, QStringLiteral("HCU病棟"));
        ward(5, QStringLiteral("北病棟"));
        room(1, 101, QStringLiteral("101"));
        room(1, 102, QStringLiteral("102"));
        room(1, 103, QStringLiteral("103"));
        room(2, 201, QStringLiteral("201"));
        room(3, 301, QStringLiteral("301"));
        // The extra argument puts ward 4 in another category. It is therefore absent from the
        // default CSV, and it is the only ward AggregateWardBeds returns for category 1.
        room(4, 401, QStringLiteral("401"), 1);
        room(5, 501, QStringLiteral("501"));
        // The validity range of every room detail spans each date the tests use.
        const QString open = QStringLiteral("1899-12-31"), end = QStringLiteral("9999-12-31");
        detail(1, 101, open, end, 4);
        detail(1, 102, open, end, 1, 1, 1);  // private men's room
        detail(1, 103, open, end, 2, 2);
        detail(2, 201, open, end, 2);
        // Ward 3's rates come out as 0.0 in the CSV, with no division by its zero capacity.
        detail(3, 301, open, end, 0);        // capacity 0
        detail(4, 401, open, end, 2);        // another category
        // The expected CSV counts this room under 指定無, the unspecified column group.
        detail(5, 501, open, end, 1, 7);     // a sex rule written outside the system
        // The date 2024-06-10, the moment 09:00.
        stay(Stay(1, 1, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 1));
        // Stay 2 leaves ward 1 at 10:00 by transfer (kind 2), and stay 3 of the same patient
        // starts in ward 2 at that instant. So the patient counts in ward 1 at 09:00 and in ward 2
        // at the end of the date, and is in no ward's discharges.
        stay(Stay(2, 2, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 2));
        stay(Stay(3, 2, at("2024-06-10 10:00:00")).at(2, 201).chain(2));
        // This stay is admitted after 09:00, so room 103 is empty at the moment, but its 15:00
        // discharge still counts for the date.
        stay(Stay(4, 3, at("2024-06-10 11:00:00")).at(1, 103).ends(at("2024-06-10 15:00:00"), 1));
        // Ending at 23:59:59, this stay is both in ward 1's census at the end of the date and
        // among its discharges. That gives 14.3 as 1/7 and 57.1 as (1 + 3 discharges)/7.
        stay(Stay(5, 4, at("2024-06-01 08:00:00")).at(1, 102).ends(at("2024-06-10 23:59:59"), 1));
        // Three open stays in ward 2's two beds leave -1 empty. With the transferred patient the
        // end-of-date census is 4 of 2, hence 200.0 for both rates.
        for (int i = 0; i < 3; ++i)
            stay(Stay(6 + i, 5 + i, at("2024-06-01 08:00:00")).at(2, 201));
        stay(Stay(9, 8, at("2024-06-01 08:00:00")).at(4, 401));
        stay(Stay(10, 9, at("2024-06-01 08:00:00")).at(5, 501));
    }
    void TearDown() override
    {
        // The form is destroyed before the base teardown runs, so it never outlives what the base
        // fixture tears down.
        f.reset();
        BedsTest::TearDown();
    }
    TFrmOutByoBed *open(const QDateTime &moment)
    {
        f = std::make_unique<TFrmOutByoBed>();
        // Date and time are set after FormShow, so they replace whatever FormShow put in the
        // controls.
        f->FormShow();
        f->dtpDte->setDate(moment.date());
        f->tmeSrcTim->setTime(moment.time());
        return f.get();
    }
    std::unique_ptr<TFrmOutByoBed> f;
};

TEST_F(WardBedTest, CsvBytes)
{
    open(at("2024-06-10 09:00:00"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("beds.csv"));
    // The CSV is read back from this path, so the queued name must be the one the form writes to.
    ui.fileNames.enqueue(path);
    f->bbtnCSV->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("正常に出力しました。")});
    EXPECT_EQ(ui.messages.value(0).caption, QStringLiteral("病棟別病床情報"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString z6 = QStringLiteral("0,0,0,0,0,0");
    // Quotes in a ward name are doubled, and the CSV title pads the year with a half-width space.
    // Totals come from summed counts, not averaged rates: 6 of 10 beds is 60.0, (6 + 3
    // discharges)/10 is 90.0, and ward 2's -1 brings the empty total down to 3.
    const QStringList expected{
        QStringLiteral("\"病棟別病床情報一覧　（令和 6年6月10日 9時0分時点）\""),
        QStringLiteral("\"一般\""),
        QStringLiteral("\"病棟コード\",\"病棟名\",\"病床利用率[%]\",\"病床稼働率[%]\","
                       "\"指定無 定員\",\"指定無 内個室\",\"指定無 入室数\",\"指定無 内個室\",\"指定無 空人数\",\"指定無 内個室\","
                       "\"男部屋 定員\",\"男部屋 内個室\",\"男部屋 入室数\",\"男部屋 内個室\",\"男部屋 空人数\",\"男部屋 内個室\","
                       "\"女部屋 定員\",\"女部屋 内個室\",\"女部屋 入室数\",\"女部屋 内個室\",\"女部屋 空人数\",\"女部屋 内個室\","
                       "\"計 定員\",\"計 内個室\",\"計 入室数\",\"計 内個室\",\"計 空人数\",\"計 内個室\""),
        QStringLiteral("1,\"東病棟\",14.3,57.1,4,0,2,0,2,0,1,1,1,1,0,0,2,0,0,0,2,0,7,1,3,1,4,0"),
        QStringLiteral("2,\"西病棟\",200.0,200.0,2,0,3,0,-1,0,%1,%1,2,0,3,0,-1,0").arg(z6),
        QStringLiteral("3,\"南\"\"新\"\"棟\",0.0,0.0,%1,%1,%1,%1").arg(z6),
        QStringLiteral("5,\"北病棟\",100.0,100.0,1,0,1,0,0,0,%1,%1,1,0,1,0,0,0").arg(z6),
        QStringLiteral("0,\"病棟合計\",60.0,90.0,7,0,6,0,1,0,1,1,1,1,0,0,2,0,0,0,2,0,10,1,7,1,3,0"),
    };
    // 28 header columns (code, name, two rates and four groups of six) give 27 commas.
    EXPECT_EQ(expected[2].count(QLatin1Char(',')), 27);
    // The whole file is compared byte for byte with the expected lines encoded to CP932.
    EXPECT_EQ(file.readAll(), codec::linesToCp932(expected).bytes);
}

TEST_F(WardBedTest, NothingToListAndAnotherCategory)
{
    open(at("2024-06-10 09:00:00"));
    // The combo's third category lists no ward in this data, so printing ends with the no-data
    // message and no preview.
    f->cmbBKSYU->setCurrentIndex(2);
    f->bbtnPrint->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("該当する情報がありませんでした。")});
    EXPECT_TRUE(ui.previews.isEmpty());

    // Aggregating category 1 directly yields ward 4 and the total row; stay 9 is its one patient.
    const QList<beds::TWardBedRow> rows =
        beds::AggregateWardBeds(conn(), {at("2024-06-10 09:00:00"), 1, QStringLiteral("ＨＣＵ")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].BYOCD, 4);
    EXPECT_EQ(rows[0].NINZU[3], 1);
    EXPECT_EQ(rows[1].BYONM, QStringLiteral("病棟合計"));
}

TEST_F(WardBedTest, PagesBreakAfterTwentyThreeRows)
{
    // Adds 21 wards coded 10 to 30, each with two beds and no stays; they list after wards 1, 2, 3
    // and 5.
    for (int w = 10; w < 31; ++w) {
        ward(w, QStringLiteral("病棟%1").arg(w));
        room(w, 1, QStringLiteral("1"));
        detail(w, 1, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"), 2);
    }
    open(at("2024-06-10 09:00:00"));  // 4 + 21 wards and the total
    f->bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews[0];
    EXPECT_EQ(doc.title, QStringLiteral("病棟別病床情報一覧"));
    EXPECT_EQ(doc.orientation, print::Orientation::Landscape);
    ASSERT_EQ(doc.pageCount(), 2);
    // The printed title uses full-width digits and spaces where the CSV title uses half-width
    // ones.
    const QString title = QStringLiteral("病棟別病床情報一覧　（令和　６年６月１０日　９時０分時点）");
    for (const print::Page &p : doc.pages) {
        EXPECT_TRUE(p.hasText(title));
        EXPECT_TRUE(p.hasText(QStringLiteral("【種別】：一般")));
        EXPECT_TRUE(p.hasText(QStringLiteral("病棟名")));
    }
    // Page 1 holds 23 rows: wards 1, 2, 3, 5 and 10 to 28. Rows start at y 300 with a pitch of 70,
    // so the 23rd sits at 300 + 22 × 70 = 1840.
    const print::Op *last1 = doc.pages[0].findText(QStringLiteral("病棟28"));
    ASSERT_NE(last1, nullptr);  // the 23rd row
    EXPECT_EQ(last1->y1, 300 + 22 * 70);
    // Page 2 starts again at y 300 with wards 29 and 30, followed by the total row.
    const print::Op *first2 = doc.pages[1].findText(QStringLiteral("病棟29"));
    ASSERT_NE(first2, nullptr);
    EXPECT_EQ(first2->y1, 300);
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("病棟合計")));
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("2頁")));
    // Ward 1's utilisation rate from the CSV appears here with a percent sign.
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("14.3%")));
}

}  // namespace
}  // namespace bedstest
