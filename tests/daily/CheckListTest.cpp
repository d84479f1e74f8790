// The monthly check list driven headless: kinds, the list of unentered
// stretches, the printed page read back from its recorded operations.

#include "DailyFixture.h"
#include "FrmMainSelectU.h"
#include "FrmOutChkLstU.h"
#include "print/Document.h"
#include "print/Render.h"
#include "print/plPrev.h"
#include "ui/Ui.h"
#include "widgets/plYearMonthEdit.h"
#include "PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace daily {
namespace {

// Wards, rooms and departments are seeded for every test; the UiScript records previews, messages
// and modal dialogs so the form runs without a screen.
class CheckListTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        organisation();
    }
    // FDTE is set before FormShow, which reads it to choose the month shown (29 February opens on
    // 1 February, as a later test checks).
    std::unique_ptr<TFrmOutChkLst> open(const QDate &day = QDate(2024, 6, 20))
    {
        auto f = std::make_unique<TFrmOutChkLst>();
        f->FDTE = day.startOfDay();
        f->FormShow();
        return f;
    }
    // Previews are cleared first, so a null result means the print click produced no preview at
    // all.
    std::shared_ptr<const print::Document> print(TFrmOutChkLst &f)
    {
        ui.previews.clear();
        f.bbtnPrintClick();
        return ui.previews.isEmpty() ? nullptr : ui.previews.last();
    }
    // The y of the row whose patient number text is `ID` on `page`.
    static int rowTop(const print::Page &page, int ID)
    {
        // The patient number column's text starts at x 570 + kCellPad; -1 means no row for that
        // number on the page.
        for (const print::Op *o : page.textOps())
            if (o->call == QLatin1String("TextRectFitRC") && o->x1 == 570 + print::kCellPad &&
                o->text == QString::number(ID))
                return o->y1;
        return -1;
    }
    // What is drawn inside the day cell of `day` on the row at y: its text
    // (fitted inside the cell's rules) and its diagonals.
    static QString cell(const print::Page &page, int Y, int day, int w)
    {
        // Day d spans x 960 + (d − 1)·w to 960 + d·w; with w = 63, day 12 runs from 1653 to 1716.
        const int x1 = 960 + (day - 1) * w, x2 = 960 + day * w;
        QString s;
        for (const print::Op &o : page.ops) {
            if (o.kind == print::Op::Text && o.x1 == x1 + print::kCellPad && o.x2 == x2 - print::kCellPad && o.y1 == Y)
                s += o.text;
            // A line from the cell's top-left to bottom-right (row height 50) reads as ＼ and the
            // reverse as ／, so a cross reads ＼／ in drawing order.
            if (o.kind == print::Op::Line && o.x1 == x1 && o.x2 == x2 && o.y1 == Y && o.y2 == Y + 50)
                s += QStringLiteral("＼");
            if (o.kind == print::Op::Line && o.x1 == x1 && o.x2 == x2 && o.y1 == Y + 50 && o.y2 == Y)
                s += QStringLiteral("／");
        }
        return s;
    }
    UiScript ui;
};

// W is the right edge of the last day, 960 + days·w: 960 + 28·67 = 2836 and 960 + 31·61 = 2851.
TEST(CheckListColumns, WidthsByDaysOfTheMonth)
{
    struct Case {
        int days, w, W;
    } cases[] = {{28, 67, 2836}, {29, 65, 2845}, {30, 63, 2850}, {31, 61, 2851}};
    for (const Case &c : cases) {
        const TCheckListColumns cols = CheckListColumns(c.days);
        EXPECT_EQ(cols.w, c.w) << c.days;
        EXPECT_EQ(cols.W, c.W) << c.days;
    }
}

// Stretch 1 ends at 14:00 on the 12th, when stretch 2 starts as a chained stretch of kind 1; the
// evaluations make day 3 valid, day 4 a placeholder, and day 12 of stretch 2 valid.
TEST_F(CheckListTest, TransferOnThe12thPrintsBlankThenDiagonalAndTheNextStretchDiagonalUpToThe11th)
{
    patient(1, QStringLiteral("あおき"), QStringLiteral("青木"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(1, 1, "2024-06-01 10:00").ends("2024-06-12 14:00", 2));
    stretch(Stretch(2, 1, "2024-06-12 14:00").chain(1).kind(1).ends("2024-06-20 10:00", 1));
    evaluation(2, 1, "2024-06-12 23:59", 1);
    evaluation(1, 0, "2024-06-03 23:59", 1);
    evaluation(1, 0, "2024-06-04 00:00", 0, 1);
    auto f = open();
    // Unticked here; the next test shows that with it ticked at open, a stretch whose days are all
    // entered is left out.
    f->chkMinyu->setChecked(false);
    auto doc = print(*f);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->orientation, print::Orientation::Landscape);
    EXPECT_EQ(doc->title, QStringLiteral("評価入力月別確認表"));
    const print::Page &p = doc->pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("2024年6月評価入力月別確認表")));
    EXPECT_TRUE(p.hasText(QStringLiteral("【種別】一般,HCU,ICU,地域包括ケア 【病棟】全て 【診療科】全て 【出力順】かな順")));
    EXPECT_TRUE(p.hasText(QStringLiteral("1頁")));
    // Both stretches have the same kana: by patient number, then start.
    const QList<const print::Op *> ids = p.findAll(QStringLiteral("1"));
    // The ternary picks which variable is assigned: the first matching op sets `first`, and any
    // later one sets `second`.
    int first = -1, second = -1;
    for (const print::Op *o : ids)
        if (o->call == QLatin1String("TextRectFitRC") && o->x1 == 570 + print::kCellPad)
            (first < 0 ? first : second) = o->y1;
    // Rows start at y 240 and are 50 apart, so the second stretch sits one row below the first.
    ASSERT_EQ(first, 240);
    ASSERT_EQ(second, 290);
    // June has 30 days, which gives w = 63 per the widths table above.
    const int w = 63;
    struct Case {
        int Y, day;
        const char *drawn;
    } cases[] = {
        {first, 1, "未"},  {first, 3, "○"},  {first, 4, "外"}, {first, 11, "未"}, {first, 12, ""},
        {first, 13, "＼"}, {first, 20, "＼"}, {first, 21, "＼／"}, {second, 1, "＼"}, {second, 11, "＼"}, {second, 12, "○"},
        {second, 20, "未"}, {second, 21, "＼／"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell(p, c.Y, c.day, w), QString::fromUtf8(c.drawn)) << c.Y << "/" << c.day;
    // The kind-1 stretch is labelled HCU on the second row.
    EXPECT_EQ(p.findText(QStringLiteral("HCU"))->y1, 290);
}

// Patient 2's only evaluation of day 5 is EF-made (EFKFLG 1) and still prints as 未, while patient
// 1's hand-made valid day removes its stretch from the list.
TEST_F(CheckListTest, OnlyUnenteredKeepsAnEfOnlyStretchAndLeavesOutADoneOne)
{
    patient(1, QStringLiteral("あ"), QStringLiteral("亜"), 0, QStringLiteral("1950-01-01"));
    patient(2, QStringLiteral("い"), QStringLiteral("伊"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(1, 1, "2024-06-05 10:00").ends("2024-06-05 20:00", 1));  // one day, valid
    stretch(Stretch(2, 2, "2024-06-05 10:00").ends("2024-06-05 20:00", 1));  // one day, EF only
    evaluation(1, 0, "2024-06-05 19:00", 1);
    evaluation(2, 0, "2024-06-05 19:00", 1, 0, 1);
    auto f = open();
    auto doc = print(*f);
    ASSERT_TRUE(doc);
    EXPECT_EQ(rowTop(doc->pages[0], 1), -1);
    EXPECT_EQ(rowTop(doc->pages[0], 2), 240);
    EXPECT_EQ(cell(doc->pages[0], 240, 5, 63), QStringLiteral("未"));

    // Only the stretch with every day done: nothing to print.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"JOGAI\" = 1 WHERE \"NTKNO\" = 2"));
    // Earlier messages are dropped so the count below covers only this print.
    ui.clear();
    EXPECT_FALSE(print(*f));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("出力対象となるデータはありませんでした。"));
}

// Written to PDF and read back as text, the title, name, ward, column head and page number all
// survive.
TEST_F(CheckListTest, PdfOfTheLandscapePageReadsBack)
{
    patient(1, QStringLiteral("あおき"), QStringLiteral("青木一郎"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(1, 1, "2024-06-01 10:00"));
    auto f = open();
    auto doc = print(*f);
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    ASSERT_TRUE(print::writePdf(*doc, pdf, &error)) << error.toStdString();
    const QString text = testsupport::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    for (const char *t : {"2024年6月評価入力月別確認表", "青木一郎", "東病棟", "患者番号", "1頁"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

// All four kinds start ticked; the first three unticks pass silently, and the fourth is refused
// with a warning and left ticked.
TEST_F(CheckListTest, TheLastTickedKindStaysTicked)
{
    auto f = open();
    for (int i = 0; i < 3; ++i)
        f->chkBKSYU[i]->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    f->chkBKSYU[3]->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("最低一つはチェックが必要です。"));
    EXPECT_TRUE(f->chkBKSYU[3]->isChecked());
}

TEST_F(CheckListTest, Row35OpensPageTwoWithItsOwnHeadAndFoot)
{
    for (int i = 1; i <= 35; ++i) {
        // Kana are zero-padded (かな01 … かな35) so that kana order matches number order and row 35 is
        // last.
        patient(i, QStringLiteral("かな%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("患者"), 0,
                QStringLiteral("1950-01-01"));
        stretch(Stretch(i, i, "2024-02-01 10:00"));
    }
    auto f = open(QDate(2025, 2, 3));  // 28 days
    auto doc = print(*f);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    // Page 1 holds 34 rows, from 240 to 240 + 33·50 = 1890.
    EXPECT_EQ(rowTop(doc->pages[0], 34), 240 + 33 * 50);
    EXPECT_EQ(rowTop(doc->pages[0], 35), -1);
    // Page 2 has no title, so its rows start at 140 instead of 240.
    EXPECT_EQ(rowTop(doc->pages[1], 35), 140);
    EXPECT_FALSE(doc->pages[1].hasText(QStringLiteral("2025年2月評価入力月別確認表")));
    EXPECT_TRUE(doc->pages[1].hasText(QStringLiteral("患者番号")));
    EXPECT_TRUE(doc->pages[1].hasText(QStringLiteral("2頁")));
    const print::Op *pageNo = doc->pages[1].findText(QStringLiteral("2頁"));
    EXPECT_EQ(pageNo->x1, 2836);  // W of 28 days
    // Page 2 repeats the day heads, which stop at 28 for February 2025.
    EXPECT_TRUE(doc->pages[1].hasText(QStringLiteral("28")));
    EXPECT_FALSE(doc->pages[1].hasText(QStringLiteral("29")));
}

TEST_F(CheckListTest, ALongNameIsCutAtACharacterBoundary)
{
    // By the two-bytes-per-character count that gives 61 (1 + 30·2), the cut kept below is 1 +
    // 24·2 = 49 bytes.
    const QString longName = QStringLiteral("a") + QString(30, QChar(0x5C71));  // 61 bytes
    patient(1, QStringLiteral("やま"), longName, 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(1, 1, "2024-06-01 10:00"));
    auto f = open();
    auto doc = print(*f);
    ASSERT_TRUE(doc);
    const QString cut = QStringLiteral("a") + QString(24, QChar(0x5C71));
    const print::Op *name = doc->pages[0].findText(cut);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font.size, 8);  // too wide at 9 point
    // The cut is stored in the row data as well, not only in the printed text.
    EXPECT_EQ(f->aryDT[0].KNAME, cut);
}

// The opener's day picks the month, the next-month button moves it forward, and the T_HYOCHK work
// table exists only while the form is open.
TEST_F(CheckListTest, OpensOnTheOpenersMonthAndFromTheDailyScreensLink)
{
    auto f = open(QDate(2024, 2, 29));
    EXPECT_EQ(f->pdeYM->date(), QDate(2024, 2, 1));
    f->btnMAftClick();
    EXPECT_EQ(f->pdeYM->date(), QDate(2024, 3, 1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'T_HYOCHK'")), 1);
    f->close();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'T_HYOCHK'")), 0);

    ASSERT_TRUE(bool(MainSelectLinks().OutChkLst));
    QDate proposed;
    // The link opens the form modally; the handler records the form's FDTE and returns 0 without
    // showing anything.
    ui.onModal = [&](QDialog *d) {
        auto *c = qobject_cast<TFrmOutChkLst *>(d);
        if (c)
            proposed = c->FDTE.date();
        return 0;
    };
    // Called with no parent and a day, the link must pass that day on as FDTE.
    MainSelectLinks().OutChkLst(nullptr, QDate(2024, 7, 9));
    EXPECT_EQ(proposed, QDate(2024, 7, 9));
    // The daily screen offers its button now that the list exists.
    TFrmMainSelect daily;
    EXPECT_TRUE(daily.bbtnChkLst->isEnabled());
}

}  // namespace
}  // namespace daily
