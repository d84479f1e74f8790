// Bulk blank sheets: which pages, in which order, each drawn as its own
// day's sheet; the dialog's settings.

#include "BulkFixture.h"
#include "FrmSelHyoU.h"
#include "IniFile.h"
#include "SheetBatchStore.h"
#include "SheetPrintU.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QFile>
#include <gtest/gtest.h>

namespace bulk {
namespace {

// Fixture that deletes the settings file before and after each test, so a day count stored by one
// test cannot reach the next.
class SheetBatchTest : public BulkTest {
protected:
    void SetUp() override
    {
        BulkTest::SetUp();
        EnsureAppFolder();
        QFile::remove(IniFileName());
    }
    void TearDown() override
    {
        QFile::remove(IniFileName());
        BulkTest::TearDown();
    }
    // Reduces each sheet to "stay number/MMdd" so an expected order can be written as plain
    // strings; for example, stay 10 on July 9 gives "10/0709".
    QStringList keys(const QVector<TSheetRec> &s)
    {
        QStringList r;
        for (const TSheetRec &x : s)
            r << QStringLiteral("%1/%2").arg(x.NTKNO).arg(x.DTE.toString(QStringLiteral("MMdd")));
        return r;
    }
    // Runs CollectSheets on a fresh query over the test connection. The cases show that `days`
    // counts from `first` inclusive: 2024-07-09 with 3 days gives 0709, 0710 and 0711.
    QVector<TSheetRec> collect(const QVector<int> &stays, const QDate &first, int days, bool leaveOut)
    {
        db::Query q(conn());
        return CollectSheets(q, stays, first, days, leaveOut);
    }
    // Builds the document in the same sequence the tests use for their hand-built expected
    // documents (BeginDoc, same font, content, EndDoc), so comparisons differ only in the drawn
    // content.
    std::shared_ptr<const print::Document> draw(const QVector<TSheetRec> &sheets)
    {
        TplPrev p;
        p.BeginDoc();
        p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
        DrawSheets(p, sheets);
        p.EndDoc();
        return p.Document();
    }
};

// The stay list names 9 twice, but stay 9 still gets only its three sheets. Stays are ordered by
// number as text, so "10" comes before "9", and then by day within each stay.
TEST_F(SheetBatchTest, StaysByNumberAsTextThenDay)
{
    stay(Stay(9, 1009, "2024-07-01 10:00"));
    stay(Stay(10, 1010, "2024-07-01 10:00"));
    EXPECT_EQ(keys(collect({9, 10, 9}, QDate(2024, 7, 9), 3, true)),
              (QStringList{"10/0709", "10/0710", "10/0711", "9/0709", "9/0710", "9/0711"}));
}

TEST_F(SheetBatchTest, OnlyDaysOfTheStretchAndNeverExcluded)
{
    struct Case {
        const char *name;
        Stay stay;
        bool leaveOut;
        QStringList expected;
    };
    // The first and fourth cases show that a stay's sheets start on its own first day inside the
    // stretch. The second and third cases show the last day depends on the end arguments and on
    // leaveOut. An excluded stay gives no sheet even with leaveOut false.
    const QList<Case> cases{
        {"begins inside", Stay(1, 1001, "2024-07-10 15:00"), true, {"1/0710", "1/0711"}},
        {"ends inside, day kept", Stay(1, 1001, "2024-07-01 10:00").ends("2024-07-10 14:00", 1), false, {"1/0709", "1/0710"}},
        {"ends inside, day left out", Stay(1, 1001, "2024-07-01 10:00").ends("2024-07-10 14:00", 2), true, {"1/0709"}},
        {"open, every day", Stay(1, 1001, "2024-07-01 10:00"), true, {"1/0709", "1/0710", "1/0711"}},
        {"excluded", Stay(1, 1001, "2024-07-01 10:00").excluded(), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses stay number 1, so the stays table is emptied first; otherwise the
        // previous case's stay would be collected too.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\""));
        stay(c.stay);
        EXPECT_EQ(keys(collect({1}, QDate(2024, 7, 9), 3, c.leaveOut)), c.expected);
    }
}

TEST_F(SheetBatchTest, EachPageIsItsOwnDaysSheet)
{
    insertRow(conn(), "M_BYOTO", {{"BYOCD", 1}, {"BYONM", QStringLiteral("東病棟")}, {"DSPKBN", 0}});
    insertRow(conn(), "M_ROOM", {{"BYOCD", 1}, {"ROOMNO", 101}, {"ROOMNM", QStringLiteral("101号室")}, {"DSPKBN", 0}});
    insertRow(conn(), "M_KANJA", {{"ID", 1001}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("ﾔﾏﾀﾞ")},
                                  {"NAME", QStringLiteral("山田　太郎")}, {"DELKBN", 0}});
    // A period across the start of an item version.
    const QDate start = versionStart();
    // The stay opens 30 days before the version start, so it covers both collected days: the day
    // before the version and its first day.
    stay(Stay(1, 1001, start.addDays(-30).startOfDay()));
    const auto doc = draw(collect({1}, start.addDays(-1), 2, true));
    TplPrev expected;
    expected.BeginDoc();
    expected.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    QList<int> pagesOfDay;
    for (int i = 0; i < 2; ++i) {
        // When i is 0 the day is start - 1, and when i is 1 it is start itself. Each expected day
        // gets the same header and master drawing the batch should produce.
        const QDateTime day = start.addDays(i - 1).startOfDay();
        if (i > 0)
            expected.NewPage();
        const int before = expected.PageCount();
        PrintSheetHeader(expected, 0, 0, day, QStringLiteral("東病棟"), QStringLiteral("101号室"), QStringLiteral("1001"),
                         QStringLiteral("山田　太郎"), QStringLiteral("ﾔﾏﾀﾞ"));
        PrintSheetFromMasters(0, expected, day);
        // The page count before drawing already includes the day's first page, added by BeginDoc
        // or NewPage. A one-page sheet therefore gives 0 + 1 = 1.
        pagesOfDay << expected.PageCount() - before + 1;
    }
    expected.EndDoc();
    ASSERT_EQ(doc->pageCount(), expected.Document()->pageCount());
    EXPECT_EQ(doc->allTexts(), expected.Document()->allTexts());
    // The two days' sheets differ, so the check above tells them apart.
    const QStringList all = doc->allTexts();
    QStringList first, second;
    for (int p = 0; p < doc->pageCount(); ++p)
        (p < pagesOfDay[0] ? first : second) << doc->pages[p].texts();
    // Each day's own date line is removed once, so the inequality below holds only if the sheets
    // differ in more than their dates.
    first.removeAt(first.indexOf(QStringLiteral("%1年 %2月 %3日").arg(start.addDays(-1).year()).arg(start.addDays(-1).month()).arg(start.addDays(-1).day())));
    second.removeAt(second.indexOf(QStringLiteral("%1年 %2月 %3日").arg(start.year()).arg(start.month()).arg(start.day())));
    EXPECT_NE(first, second);
}

TEST_F(SheetBatchTest, LongTermCareBefore2016IsTitleOnly)
{
    // This is a kind-5 stay dated 2015. The expected page is drawn by PrintSheetHeader alone, with
    // no PrintSheetFromMasters call.
    stay(Stay(1, 1001, "2015-05-01 10:00").kind(5));
    const auto doc = draw(collect({1}, QDate(2015, 5, 2), 1, true));
    ASSERT_EQ(doc->pageCount(), 1);
    TplPrev one;
    one.BeginDoc();
    one.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    // Ward, room, name and kana are passed empty; only the patient number "1001" is filled in.
    PrintSheetHeader(one, 5, 0, QDate(2015, 5, 2).startOfDay(), QString(), QString(), QStringLiteral("1001"), QString(),
                     QString());
    one.EndDoc();
    EXPECT_EQ(doc->pages[0].texts(), one.Document()->pages[0].texts());
}

TEST_F(SheetBatchTest, StoredDayCountShownInRange)
{
    struct Case {
        int stored;
        int shown;
    };
    // The stored day count is clamped into the spinner's shown range: 0 shows as 1, 40 shows as
    // 31, and 7 is kept as 7.
    for (const Case &c : {Case{0, 1}, Case{40, 31}, Case{7, 7}}) {
        WriteIniInt(QStringLiteral("SELHYO"), QStringLiteral("DAY"), c.stored);
        TFrmSelHyo d;
        d.FdtmDTE = D.startOfDay();
        d.LoadSheetOptions();
        // Streaming c.stored into the failure message names the failing case.
        EXPECT_EQ(d.nedtDay->value(), c.shown) << c.stored;
    }
}

}  // namespace
}  // namespace bulk
