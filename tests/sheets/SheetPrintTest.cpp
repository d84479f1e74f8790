// Blank evaluation sheets, checked on the recorded page operations.

#include "CoreDbTest.h"
#include "Seed.h"
#include "SheetPrintU.h"

#include <gtest/gtest.h>

using print::Op;

namespace {

// A date of each revision index with the default start dates (1 October).
QDateTime dateOfIndex(int kptn)
{
    // March 1 lies away from the 1 October start dates, so each date falls inside one revision
    // period and not on a boundary; kptn must be 0 to 6.
    static const int years[7] = {2014, 2015, 2017, 2019, 2021, 2023, 2025};
    return QDateTime(QDate(years[kptn], 3, 1), QTime(0, 0));
}

// One item to seed: its name, the labels for positions 0 to 2, and the sub-item names shown under
// position 2.
struct Item {
    QString name;
    QStringList options;  // positions 0, 1, 2; empty text: a hidden option without a label
    // Sub-items are stored at POS 2 only, with UNO numbered from 1.
    QStringList subItems;
};

class SheetTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Only the items each case seeds.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYOFLD\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_UCHIFLD\""));
    }

    // Writes one M_HYONM row per item with HYNO 10, 20, 30 and so on. Each item also gets three
    // M_HYOFLD rows whose score TEN equals the position, plus its sub-items. All rows share the
    // validity range from..to, which starts at 2016-10-01 by default.
    void seed(int kind, int ab, const QList<Item> &items, const QString &from = QStringLiteral("2016-10-01"),
              const QString &to = QStringLiteral("2300-12-31"))
    {
        for (int i = 0; i < items.size(); ++i) {
            const Item &it = items[i];
            // The key of the i-th item: item 0 gets HYNO 10, item 1 gets HYNO 20.
            const testsupport::ItemKey key{kind, ab, 10 * (i + 1), from, to};
            testsupport::insertItemMaster(conn(), "M_HYONM", key, {{"HYNM", it.name}, {"DELKBN", 0}});
            for (int pos = 0; pos < 3; ++pos) {
                // A missing or empty label becomes a hidden option (DSPKBN 1), which the sheet
                // draws as a struck cell, as at position 2 in most cases below.
                const QString label = pos < it.options.size() ? it.options[pos] : QString();
                testsupport::insertItemMaster(conn(), "M_HYOFLD", key,
                                              {{"POS", pos}, {"DSPKBN", label.isEmpty() ? 1 : 0}, {"FLDNM", label},
                                               {"TEN", pos}});
            }
            for (int u = 0; u < it.subItems.size(); ++u)
                testsupport::insertItemMaster(conn(), "M_UCHIFLD", key,
                                              {{"POS", 2}, {"UNO", u + 1}, {"UNM", it.subItems[u]}});
        }
    }

    // One item per group A, B, C for `kind`.
    void seedSmall(int kind)
    {
        // The third option is empty, so each item's 2-point cell is hidden.
        const QStringList yn{QStringLiteral("なし"), QStringLiteral("あり"), QString()};
        seed(kind, 0, {{QStringLiteral("創傷処置"), yn, {}}});
        seed(kind, 1, {{QStringLiteral("寝返り"), {QStringLiteral("できる"), QStringLiteral("できない"), QString()}, {}}});
        seed(kind, 2, {{QStringLiteral("開頭手術"), yn, {}}});
    }

    // Each sheet starts its document with BeginDoc and sets the font before any print call draws
    // onto it.
    std::unique_ptr<TplPrev> newSheet()
    {
        auto p = std::make_unique<TplPrev>();
        p->BeginDoc();
        p->FontName(QStringLiteral("ＭＳ Ｐ明朝"));
        return p;
    }

    // Page i of the recorded document; at() asserts that i is in range.
    static const print::Page &page(const TplPrev &p, int i = 0) { return p.Document()->pages.at(i); }
};

// Looks for a line op with exactly these endpoints in this order, so (1650, 1900, 740, 680) is a
// stroke from bottom left to top right. A width of -1 accepts any line width.
bool hasLine(const print::Page &page, int x1, int x2, int y1, int y2, int width = -1)
{
    for (const Op *op : page.ofKind(Op::Line))
        if (op->x1 == x1 && op->x2 == x2 && op->y1 == y1 && op->y2 == y2 && (width < 0 || op->lineWidth == width))
            return true;
    return false;
}

// The centre of a text op's box, used where texts are compared by the middle of their row or
// column.
double centreY(const Op *op) { return op->top + op->height / 2; }
double centreX(const Op *op) { return op->left + op->width / 2; }

}  // namespace

// Index 0 and 1 pick a fixed body by kind, with none for kinds 5 and 6; from index 2 on, every
// kind is drawn from the masters.
TEST_F(SheetTest, BodyFollowsRevisionIndexAndKind)
{
    using B = TSheetBody;
    const B M = B::FromMasters;
    // Rows: revision index 0..6; columns: kind 0..6.
    const B want[7][7] = {
        {B::GeneralEra0, B::HcuEra0, B::IcuEra0, B::CommunityCare, B::Rehab, B::None, B::None},
        {B::GeneralEra1, B::HcuEra1, B::IcuEra1, B::CommunityCare, B::Rehab, B::None, B::None},
        {M, M, M, M, M, M, M},
        {M, M, M, M, M, M, M},
        {M, M, M, M, M, M, M},
        {M, M, M, M, M, M, M},
        {M, M, M, M, M, M, M},
    };
    // A text only the body in question draws.
    const QMap<B, QString> mark{
        {B::GeneralEra0, QStringLiteral("＜一般病棟用の重症度・看護必要度に係る基準＞")},
        {B::HcuEra0, QStringLiteral("＜重症度・看護必要度に係る基準＞")},
        {B::IcuEra0, QStringLiteral("＜重症度に係る基準＞")},
        {B::GeneralEra1, QStringLiteral("＜一般病棟用の重症度、医療・看護必要度に係る基準＞")},
        {B::HcuEra1, QStringLiteral("＜ハイケアユニット用の重症度、医療・看護必要度に係る基準＞")},
        {B::IcuEra1, QStringLiteral("＜特定集中治療室用の重症度、医療・看護必要に係る基準＞")},
        {B::Rehab, QStringLiteral("日常生活機能評価表")},
        {B::FromMasters, QStringLiteral("Ａ　モニタリング及び処置等")},
    };
    // All seven kinds get masters, so a FromMasters body always has the A caption to draw.
    for (int kind = 0; kind <= 6; ++kind)
        seedSmall(kind);
    for (int kptn = 0; kptn <= 6; ++kptn) {
        for (int kind = 0; kind <= 6; ++kind) {
            SCOPED_TRACE(QStringLiteral("index %1 kind %2").arg(kptn).arg(kind).toStdString());
            EXPECT_EQ(ChooseSheetBody(kptn, kind), want[kptn][kind]);
            auto p = newSheet();
            PrintSheetBody(*p, kptn, kind, dateOfIndex(kptn));
            const QStringList texts = p->Document()->allTexts();
            // Each mark must appear exactly when its body is the chosen one. CommunityCare and
            // None have no mark, so for them every mark must be missing.
            for (auto it = mark.begin(); it != mark.end(); ++it)
                EXPECT_EQ(texts.contains(it.value()), it.key() == want[kptn][kind]) << it.value().toStdString();
            // The community-care body is the 2014 A block alone.
            if (want[kptn][kind] == B::CommunityCare) {
                EXPECT_TRUE(texts.contains(QStringLiteral(" ⑩ドレナージの管理)")));
                EXPECT_TRUE(texts.contains(QStringLiteral("Ａ得点")));
                EXPECT_FALSE(texts.contains(QStringLiteral("Ｂ得点")));
            }
            // A None body adds no operation at all to the first page.
            if (want[kptn][kind] == B::None) {
                EXPECT_TRUE(p->Document()->pages[0].ops.isEmpty());
            }
        }
    }
}

TEST_F(SheetTest, TwoPointCaptionAndGroupTitles)
{
    // Kinds 0 to 4 are seeded with one item in each of the three groups.
    for (int kind = 0; kind <= 4; ++kind)
        seedSmall(kind);
    struct Case {
        int kind;
        int kptn;
        const char16_t *twoPoints;
        const char16_t *bTitle;
    } cases[] = {
        {0, 6, u"２・３点", u"Ｂ　患者の状況等"},
        {0, 5, u"２点", u"Ｂ　患者の状況等"},
        {3, 6, u"２・３点", u"Ｂ　患者の状況等"},
        {3, 4, u"２点", u"Ｂ　患者の状況等"},
        {1, 6, u"２点", u"Ｂ　患者の状況等"},
        {2, 6, u"２点", u"Ｂ　患者の状況等"},
        {4, 6, u"２点", u"日常生活機能評価"},
        {4, 2, u"２点", u"日常生活機能評価"},
    };
    // Kinds 0 and 3 at index 6 caption the 2-point column "２・３点", and every other case "２点". Kind
    // 4 titles group B "日常生活機能評価".
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 index %2").arg(c.kind).arg(c.kptn).toStdString());
        auto p = newSheet();
        PrintSheetFromMasters(c.kind, *p, dateOfIndex(c.kptn));
        const print::Page &pg = page(*p);
        const QString two = QString::fromUtf16(c.twoPoints);
        const QString other = two == QStringLiteral("２点") ? QStringLiteral("２・３点") : QStringLiteral("２点");
        // Every group caption carries it, over the 2-point column, at 12 point.
        const auto caps = pg.findAll(two);
        // Three captions, one for each seeded group A, B and C.
        ASSERT_EQ(caps.size(), 3);
        for (const Op *op : caps) {
            // 1775 is the middle of the 2-point column, which runs from 1650 to 1900.
            EXPECT_NEAR(centreX(op), (1650 + 1900) / 2.0, 0.01);
            EXPECT_DOUBLE_EQ(op->font.size, 12);
        }
        // The other wording must not appear anywhere on the page.
        EXPECT_TRUE(pg.findAll(other).isEmpty());
        EXPECT_TRUE(pg.hasText(QString::fromUtf16(c.bTitle)));
        EXPECT_TRUE(pg.hasText(QStringLiteral("Ａ　モニタリング及び処置等")));
        EXPECT_TRUE(pg.hasText(QStringLiteral("Ｃ　手術等の医学的状況")));
        for (const char16_t *score : {u"Ａ得点", u"Ｂ得点", u"Ｃ得点"})
            EXPECT_TRUE(pg.hasText(QString::fromUtf16(score)));
    }
}

TEST_F(SheetTest, GroupsAreLaidOutFrom620AndEmptyGroupsSkipped)
{
    const QStringList yn{QStringLiteral("なし"), QStringLiteral("あり"), QString()};
    // Two A items, no B items and one C item, at index 5.
    seed(0, 0, {{QStringLiteral("創傷処置"), yn, {}}, {QStringLiteral("呼吸ケア"), yn, {}}});
    seed(0, 2, {{QStringLiteral("開頭手術"), yn, {}}});
    auto p = newSheet();
    PrintSheetFromMasters(0, *p, dateOfIndex(5));
    const print::Page &pg = page(*p);
    // A: caption 620..680, items 680..740 and 740..800, score box 800..860.
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("Ａ　モニタリング及び処置等"))), 650, 0.01);
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("創傷処置"))), 710, 0.01);
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("呼吸ケア"))), 770, 0.01);
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("Ａ得点"))), 830, 0.01);
    // The score text ends at 1630, 20 short of the 2-point column at 1650.
    EXPECT_NEAR(pg.findText(QStringLiteral("Ａ得点"))->right(), 1630, 0.01);
    EXPECT_TRUE(hasLine(pg, 200, 1900, 740, 740, 2));  // between two items: thin
    EXPECT_TRUE(hasLine(pg, 200, 1900, 800, 800, 3));  // under the group's last: heavy
    // No B items: C follows 120 below the end of A.
    EXPECT_FALSE(pg.hasText(QStringLiteral("Ｂ　患者の状況等")));
    // The C caption band runs 920 to 980, so its centre is 950.
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("Ｃ　手術等の医学的状況"))), 920 + 30, 0.01);
    // Item names from x 230, the struck 2-point cell bottom left to top right.
    EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("創傷処置"))->left, 230);
    // The first item's hidden 2-point cell, row 680 to 740, is struck from (1650, 740) to (1900,
    // 680).
    EXPECT_TRUE(hasLine(pg, 1650, 1900, 740, 680));
}

TEST_F(SheetTest, OptionLabelsOfSixAndSevenCharacters)
{
    seed(0, 0, {{QStringLiteral("テスト項目"),
                 {QStringLiteral("六文字の選択"), QStringLiteral("一二三四五六七"), QString()},
                 {}},
                {QStringLiteral("八文字"), {QStringLiteral("あいうえおかきく"), QStringLiteral("なし"), QStringLiteral("あり")}, {}}});
    auto p = newSheet();
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    const print::Page &pg = page(*p);
    // First item row 680..740.
    const Op *six = pg.findText(QStringLiteral("六文字の選択"));
    ASSERT_NE(six, nullptr);
    EXPECT_DOUBLE_EQ(six->font.size, 11);
    EXPECT_NEAR(centreX(six), 1275, 0.01);
    EXPECT_NEAR(centreY(six), 710, 0.01);
    // Seven characters split four over three at 8 point, centred at 1525 in the 1-point column
    // 1400 to 1650. The two lines are centred 15 above and 15 below the row's middle, 710.
    const Op *upper = pg.findText(QStringLiteral("一二三四"));
    const Op *lower = pg.findText(QStringLiteral("五六七"));
    ASSERT_TRUE(upper && lower);
    EXPECT_DOUBLE_EQ(upper->font.size, 8);
    EXPECT_DOUBLE_EQ(lower->font.size, 8);
    EXPECT_NEAR(centreX(upper), 1525, 0.01);
    EXPECT_NEAR(centreY(upper), 695, 0.01);
    EXPECT_NEAR(centreY(lower), 725, 0.01);
    EXPECT_FALSE(pg.hasText(QStringLiteral("一二三四五六七")));
    EXPECT_TRUE(hasLine(pg, 1650, 1900, 740, 680));  // no label at 2 points
    // Eight characters split four and four.
    EXPECT_TRUE(pg.hasText(QStringLiteral("あいうえ")));
    EXPECT_TRUE(pg.hasText(QStringLiteral("おかきく")));
}

TEST_F(SheetTest, SubItemsInRowsOfThree)
{
    // Eleven sub-items; the fifth (index 4) is made long enough to need a smaller font.
    QStringList subs;
    for (int i = 1; i <= 11; ++i)
        subs << QStringLiteral("内訳%1").arg(i);
    subs[4] = QStringLiteral("とても長い内訳の名前で幅に収まらないので小さく印刷される専門的な処置");
    const QStringList yn{QStringLiteral("なし"), QStringLiteral("あり"), QStringLiteral("あり")};
    seed(0, 0, {{QStringLiteral("創傷処置"), yn, {}}, {QStringLiteral("専門的な治療・処置"), yn, subs},
                {QStringLiteral("救急搬送後の入院"), yn, {}}});
    auto p = newSheet();
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    const print::Page &pg = page(*p);
    // Item 2 at 740..800; sub-item rows 800, 842, 884, 926 (four rows: 3, 3, 3, 2).
    const int xs[3] = {200, 766, 1332};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const Op *op = pg.findText(subs[i]);
        ASSERT_NE(op, nullptr);
        // For i = 10: column 10 % 3 = 1 gives left 776, and row 10 / 3 = 3 gives centre 800 + 126
        // + 21 = 947.
        EXPECT_DOUBLE_EQ(op->left, xs[i % 3] + 10);
        EXPECT_NEAR(centreY(op), 800 + 42 * (i / 3) + 21, 0.01);
        EXPECT_LE(op->font.size, 9);
        EXPECT_GE(op->font.size, 6);
    }
    // 9 point is the size for a name that fits.
    EXPECT_DOUBLE_EQ(pg.findText(subs[0])->font.size, 9);
    const Op *longOne = pg.findText(subs[4]);
    EXPECT_LT(longOne->font.size, 9);
    // The long name shrinks below 9 until it fits 556 (566 less the 10 of indent), stopping at 6
    // even if it still overflows.
    EXPECT_TRUE(longOne->width <= 556 || longOne->font.size == 6);
    // The row above is thin as sub-items follow; the block closes thin (not last).
    EXPECT_TRUE(hasLine(pg, 200, 1900, 800, 800, 2));
    // The sub-item block ends at 968 = 800 + 4 × 42, closed thin because another item follows.
    // Heavy verticals frame its last row, 926 to 968.
    EXPECT_TRUE(hasLine(pg, 200, 1900, 968, 968, 2));
    EXPECT_TRUE(hasLine(pg, 200, 200, 926, 968, 3));
    EXPECT_TRUE(hasLine(pg, 1900, 1900, 926, 968, 3));
    // The next item's row follows at 968 to 1028, centre 998.
    EXPECT_NEAR(centreY(pg.findText(QStringLiteral("救急搬送後の入院"))), 998, 0.01);
}

TEST_F(SheetTest, TableContinuesOnANewPageFrom200)
{
    // 40 A items: item k starts at 680 + 60 k; the first one beyond 2730 is
    // item 35 (2780), which starts page two at 200.
    QList<Item> items;
    const QStringList yn{QStringLiteral("なし"), QStringLiteral("あり"), QString()};
    for (int k = 0; k < 40; ++k)
        items << Item{QStringLiteral("項目%1").arg(k), yn, {}};
    QStringList subs;
    for (int i = 1; i <= 7; ++i)
        subs << QStringLiteral("内訳%1").arg(i);
    // Only the last item has sub-items, so they land on page two.
    items[39].subItems = subs;
    seed(0, 0, items);
    auto p = newSheet();
    // The header is drawn on page one so the test can check that page two does not repeat it.
    PrintSheetHeader(*p, 0, 0, dateOfIndex(6), QStringLiteral("３階東病棟"), QStringLiteral("301"),
                     QStringLiteral("12345"), QStringLiteral("看護　花子"), QStringLiteral("カンゴ　ハナコ"));
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    ASSERT_EQ(p->PageCount(), 2);
    const print::Page &p1 = page(*p, 0);
    const print::Page &p2 = page(*p, 1);
    EXPECT_TRUE(p1.hasText(QStringLiteral("項目34")));
    // Item 34, at 2720 to 2780 with centre 2750, is the last that starts within 2730.
    EXPECT_NEAR(centreY(p1.findText(QStringLiteral("項目34"))), 2750, 0.01);
    EXPECT_FALSE(p1.hasText(QStringLiteral("項目35")));
    // Page two: a heavy line at 200 first, then the items from 200 on.
    ASSERT_FALSE(p2.ops.isEmpty());
    const Op &first = p2.ops.first();
    EXPECT_EQ(first.kind, Op::Line);
    EXPECT_EQ(QList<int>({first.x1, first.x2, first.y1, first.y2, first.lineWidth}),
              QList<int>({200, 1900, 200, 200, 3}));
    // Items 35 to 39 restart at 200, 60 each: item 35 is centred at 230, and item 39 spans 440 to
    // 500 with centre 470.
    EXPECT_NEAR(centreY(p2.findText(QStringLiteral("項目35"))), 230, 0.01);
    EXPECT_NEAR(centreY(p2.findText(QStringLiteral("項目39"))), 470, 0.01);
    // No header and no group caption again.
    EXPECT_FALSE(p2.hasText(QStringLiteral("評価日時")));
    EXPECT_FALSE(p2.hasText(QStringLiteral("Ａ　モニタリング及び処置等")));
    EXPECT_TRUE(p1.hasText(QStringLiteral("評価日時")));
    // Sub-items of the last item under it, score box after them.
    EXPECT_NEAR(centreY(p2.findText(QStringLiteral("内訳7"))), 500 + 2 * 42 + 21, 0.01);
    // The score band runs 626 to 686, centre 656.
    EXPECT_NEAR(centreY(p2.findText(QStringLiteral("Ａ得点"))), 626 + 30, 0.01);
    EXPECT_TRUE(hasLine(p2, 200, 1900, 626, 626, 3));  // last item's block closes heavy
}

TEST_F(SheetTest, SubItemRowsBreakBetweenRows)
{
    // 34 items end at 2720 (y ≤ 2730): item 35 (index 34) starts at 2720 and
    // its sub-item rows run 2780, 2822 ... ; the second row (y 2822 > 2730)
    // moves to page two.
    QList<Item> items;
    const QStringList yn{QStringLiteral("なし"), QStringLiteral("あり"), QString()};
    for (int k = 0; k < 35; ++k)
        items << Item{QStringLiteral("項目%1").arg(k), yn, {}};
    items[34].subItems = {QStringLiteral("内訳1"), QStringLiteral("内訳2"), QStringLiteral("内訳3"),
                          QStringLiteral("内訳4"), QStringLiteral("内訳5")};
    seed(0, 0, items);
    auto p = newSheet();
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    ASSERT_EQ(p->PageCount(), 2);
    EXPECT_NEAR(centreY(page(*p, 0).findText(QStringLiteral("項目34"))), 2750, 0.01);
    // 内訳1 to 内訳3 fill the first sub-item row at 2780, centre 2801, still on page one.
    EXPECT_NEAR(centreY(page(*p, 0).findText(QStringLiteral("内訳3"))), 2801, 0.01);
    EXPECT_FALSE(page(*p, 0).hasText(QStringLiteral("内訳4")));
    // 内訳4 and 内訳5 make up the second row, now at 200 on page two: centre 221, with 内訳5 in the
    // second column at 766 + 10.
    EXPECT_NEAR(centreY(page(*p, 1).findText(QStringLiteral("内訳4"))), 221, 0.01);
    EXPECT_DOUBLE_EQ(page(*p, 1).findText(QStringLiteral("内訳5"))->left, 776);
    EXPECT_TRUE(hasLine(page(*p, 1), 200, 1900, 200, 200, 3));
}

TEST_F(SheetTest, EmptyMastersDrawNothing)
{
    // Nothing seeded: one page with no operations.
    auto p = newSheet();
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    EXPECT_EQ(p->PageCount(), 1);
    EXPECT_TRUE(page(*p).ops.isEmpty());
    // Items outside their validity are not read.
    seed(0, 0, {{QStringLiteral("古い項目"), {QStringLiteral("なし"), QStringLiteral("あり"), QString()}, {}}},
         QStringLiteral("2016-10-01"), QStringLiteral("2018-09-30"));
    // The same sheet is reused. Index 6 (2025-03-01) lies after the item's end, 2018-09-30, so
    // nothing is drawn; index 2 (2017-03-01) lies inside the range and the item appears.
    PrintSheetFromMasters(0, *p, dateOfIndex(6));
    EXPECT_TRUE(page(*p).ops.isEmpty());
    PrintSheetFromMasters(0, *p, dateOfIndex(2));
    EXPECT_TRUE(page(*p).hasText(QStringLiteral("古い項目")));
}

TEST_F(SheetTest, HeaderTitleOffsetAndFittedValues)
{
    struct Case {
        int kind;
        int kptn;
        int offset;
        const char16_t *title;
    } cases[] = {
        {0, 0, 0, u"一般病棟用の重症度・看護必要度に係る評価票"},
        {0, 1, 0, u"一般病棟用の重症度、医療・看護必要度に係る評価票"},
        {1, 0, 50, u"重症度・看護必要度に係る評価票"},
        {1, 6, 0, u"ハイケアユニット用の重症度、医療・看護必要度に係る評価票"},
        {2, 0, 0, u"重症度に係る評価票"},
        {2, 3, 0, u"特定集中治療室用の重症度、医療・看護必要度に係る評価票"},
        {3, 5, 0, u"重症度・看護必要度に係る評価票"},
        {4, 0, 50, u"重症度・看護必要度に係る評価票（Ａ項目）"},
    };
    const QString longWard = QStringLiteral("東病棟三階地域包括ケア病棟回復期");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 index %2").arg(c.kind).arg(c.kptn).toStdString());
        auto p = newSheet();
        // The year by index: 0 gives 2014, 1 gives 2015, 3 gives 2019, 5 gives 2023 and 6 gives
        // 2025, each on 1 April at 10:00.
        const QDateTime date(QDate(2014 + (c.kptn > 0 ? 2 * c.kptn - 1 : 0), 4, 1), QTime(10, 0));
        PrintSheetHeader(*p, c.kind, c.offset, date, longWard, QStringLiteral("301号室"), QStringLiteral("0012345"),
                         QStringLiteral("看護　花子"), QStringLiteral("カンゴ　ハナコ"));
        const print::Page &pg = page(*p);
        const Op *title = pg.findText(QString::fromUtf16(c.title));
        ASSERT_NE(title, nullptr);
        EXPECT_DOUBLE_EQ(title->font.size, 14);
        EXPECT_NEAR(centreX(title), 1050, 0.01);
        // An offset of 50 lifts every header element by 50: the title centre moves from 205 to
        // 155, the frame from 250..560 to 200..510.
        EXPECT_NEAR(centreY(title), 205 - c.offset, 0.01);
        // Month and day are padded with a space to two places, so 1 April shows as " 4月 1日".
        const Op *when = pg.findText(QStringLiteral("%1年 4月 1日").arg(date.date().year()));
        ASSERT_NE(when, nullptr);
        EXPECT_DOUBLE_EQ(when->left, 280);
        EXPECT_NEAR(centreY(when), 355 - c.offset, 0.01);
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("評価日時"))), 275 - c.offset, 0.01);
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("患者氏名"))), 435 - c.offset, 0.01);
        // The long ward name shrinks to fit 380 (not below 7).
        const Op *ward = pg.findText(longWard);
        EXPECT_LT(ward->font.size, 11);
        EXPECT_GE(ward->font.size, 7);
        EXPECT_TRUE(ward->width <= 380 || ward->font.size == 7);
        EXPECT_DOUBLE_EQ(ward->left, 210);
        // The number takes the size the room name left, right-aligned at 1130.
        const Op *room = pg.findText(QStringLiteral("301号室"));
        const Op *id = pg.findText(QStringLiteral("0012345"));
        EXPECT_DOUBLE_EQ(room->font.size, 11);
        EXPECT_DOUBLE_EQ(id->font.size, room->font.size);
        EXPECT_NEAR(id->right(), 1130, 0.01);
        const Op *name = pg.findText(QStringLiteral("看護　花子"));
        EXPECT_NEAR(centreY(name), 525 - c.offset, 0.01);
        const Op *kana = pg.findText(QStringLiteral("カンゴ　ハナコ"));
        EXPECT_DOUBLE_EQ(kana->font.size, 8);
        // The kana line sits above the name: its bottom is at 495, against the name's centre at
        // 525.
        EXPECT_NEAR(kana->bottom(), 495 - c.offset, 0.01);
        EXPECT_DOUBLE_EQ(kana->left, 1150);
        // Frame and bands.
        EXPECT_EQ(pg.ofKind(Op::Fill).size(), 2);
        EXPECT_EQ(pg.ofKind(Op::Fill)[0]->brushColor, QColor(192, 192, 192));
        const Op *frame = pg.ofKind(Op::Rect).value(0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(QList<int>({frame->x1, frame->x2, frame->y1, frame->y2, frame->lineWidth}),
                  QList<int>({200, 1900, 250 - c.offset, 560 - c.offset, 3}));
    }
}

TEST_F(SheetTest, FixedBodiesFollowTheOfficialLayout)
{
    // General before 2014: item 9 from 1280 to 1510 with its four lines,
    // the 1-point cell struck through, "あり" at 2 points.
    {
        auto p = newSheet();
        PrintSheetGeneralEra0(*p);
        const print::Page &pg = page(*p);
        const Op *item9 = pg.findText(QStringLiteral("専門的な治療・処置"));
        ASSERT_NE(item9, nullptr);
        EXPECT_NEAR(centreY(item9), 1315, 0.01);
        EXPECT_DOUBLE_EQ(item9->left, 300);
        const Op *no9 = pg.findText(QStringLiteral("9"));
        ASSERT_NE(no9, nullptr);
        EXPECT_NEAR(no9->right(), 270, 0.01);
        EXPECT_TRUE(hasLine(pg, 1400, 1650, 1510, 1280));
        EXPECT_TRUE(pg.hasText(QStringLiteral(" ⑦ ドレナージの管理)")));
        // B numbered 10 to 16 from 1660: "寝返り" is item 10 at 1730..1800.
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("寝返り"))), 1765, 0.01);
        EXPECT_TRUE(pg.hasText(QStringLiteral("16")));
        EXPECT_FALSE(pg.hasText(QStringLiteral("17")));
        // Two-line options at 9 in the general body.
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("何かにつかまれば"))->font.size, 9);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("できる"))->font.size, 11);
        // Notes from 2340, every 46; "注)" at x 200.
        const Op *note = pg.findText(QStringLiteral("注)"));
        EXPECT_DOUBLE_EQ(note->left, 200);
        EXPECT_DOUBLE_EQ(note->top, 2340);
        const Op *n4 = pg.findText(QStringLiteral("Ｂについては、評価日の状況に基づき判断した点数を合計して記載する。"));
        EXPECT_DOUBLE_EQ(n4->left, 300);
        // The fourth note line: 2340 + 3 × 46 = 2478.
        EXPECT_DOUBLE_EQ(n4->top, 2340 + 3 * 46);
        const Op *g0 = pg.findText(QStringLiteral("（Ｂ得点）が３点以上。"));
        // 2642 is the last line of the criteria block, as the line-by-line test below also lists.
        EXPECT_DOUBLE_EQ(g0->top, 2642);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("＜一般病棟用の重症度・看護必要度に係る基準＞"))->left, 250);
    }
    // HCU before 2014: two columns, B numbered 16 to 28, two-line options at 8.
    {
        auto p = newSheet();
        PrintSheetHcuEra0(*p);
        const print::Page &pg = page(*p);
        EXPECT_EQ(pg.findAll(QStringLiteral("２点")).size(), 1);  // only the B block
        const Op *special = pg.findText(QStringLiteral("(CHDF,IABP,PCPS,補助人工心臓,ICP測定)"));
        ASSERT_NE(special, nullptr);
        EXPECT_DOUBLE_EQ(special->font.size, 8);
        EXPECT_DOUBLE_EQ(special->left, 580);
        EXPECT_TRUE(pg.hasText(QStringLiteral(" 輸血や血液製剤の使用")));
        EXPECT_TRUE(pg.hasText(QStringLiteral("28")));
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("何かにつかまれば"))->font.size, 8);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("介助を要しない"))->font.size, 8);
        // A score box under the 1-point column (two-column block).
        const Op *a = pg.findText(QStringLiteral("Ａ得点"));
        EXPECT_NEAR(a->right(), 1380, 0.01);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("注)"))->top, 2510);
    }
    // HCU 2014: thirteen A items without 血圧測定 and 時間尿測定.
    {
        auto p = newSheet();
        PrintSheetHcuEra1(*p);
        const print::Page &pg = page(*p);
        EXPECT_FALSE(pg.hasText(QStringLiteral("血圧測定")));
        EXPECT_FALSE(pg.hasText(QStringLiteral("時間尿測定")));
        // The A caption band is 620 to 680, so the first item's row 680 to 740 is centred at 710.
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("創傷処置"))), 620 + 60 + 30, 0.01);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("７点以上。"))->top, 2784);
    }
    // Rehabilitation: A block from 620, item 7 from 1110 to 1480; the daily-life
    // table without numbers, scored "得点".
    {
        auto p = newSheet();
        PrintSheetRehab(*p);
        const print::Page &pg = page(*p);
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("専門的な治療・処置"))), 1145, 0.01);
        // Item 7 spans 1110 to 1480, and its 1-point cell is struck from bottom to top.
        EXPECT_TRUE(hasLine(pg, 1400, 1650, 1480, 1110));
        EXPECT_NEAR(centreY(pg.findText(QStringLiteral("日常生活機能評価表"))), 1660, 0.01);
        EXPECT_TRUE(pg.hasText(QStringLiteral("患者の状況等")));
        EXPECT_TRUE(pg.hasText(QStringLiteral("得点")));
        EXPECT_FALSE(pg.hasText(QStringLiteral("Ｂ得点")));
        EXPECT_FALSE(pg.hasText(QStringLiteral("14")));  // numbers 1..7 of the A block only
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("床上安静の指示"))->left, 230);
    }
}

TEST_F(SheetTest, TextsUnderTheFixedBodiesLineByLine)
{
    const QString n1a = QStringLiteral("Ａについては、評価日において実施されたモニタリング及び処置等の合計点数を記載する。");
    const QString n1b = QStringLiteral("Ｂについては、評価日の状況に基づき判断した点数を合計して記載する。");
    const QString g0a = QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が２点以上、かつ患者の状況等に係る得点");
    const QString g0b = QStringLiteral("（Ｂ得点）が３点以上。");
    struct Line {
        int x, y;
        QString text;
    };
    struct Case {
        const char *body;
        void (*print)(TplPrev &);
        QList<Line> lines;  // every text below the tables, top left corners
    } cases[] = {
        {"general before 2014", PrintSheetGeneralEra0,
         {{200, 2340, QStringLiteral("注)")},
          {300, 2340, QStringLiteral("一般病棟用の重症度・看護必要度に係る評価票の記入にあたっては、「一般病棟用の重症度・")},
          {300, 2386, QStringLiteral("看護必要度に係る評価票　評価の手引き」に基づき行うこと。")},
          {300, 2432, n1a},
          {300, 2478, n1b},
          {250, 2550, QStringLiteral("＜一般病棟用の重症度・看護必要度に係る基準＞")},
          {300, 2596, g0a},
          {300, 2642, g0b}}},
        {"HCU before 2014", PrintSheetHcuEra0,
         {{200, 2510, QStringLiteral("注)")},
          {280, 2510, QStringLiteral("重症度・看護必要度に係る評価票の記入にあたっては、「重症度・看護必要度に係る評価票　評価の")},
          {280, 2552, QStringLiteral("手引き」に基づき行うこと。")},
          {280, 2594, n1a},
          {280, 2636, n1b},
          {250, 2700, QStringLiteral("＜重症度・看護必要度に係る基準＞")},
          {280, 2742, QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、または患者の状況等に係る得点（Ｂ得点）")},
          {280, 2784, QStringLiteral("が７点以上。")}}},
        {"ICU before 2014", PrintSheetIcuEra0,
         {{200, 2100, QStringLiteral("注)")},
          {300, 2100, QStringLiteral("重症度に係る評価票の記入にあたっては、「重症度に係る評価票　評価の手引き」に基づ")},
          {300, 2160, QStringLiteral("き行うこと。")},
          {300, 2220, n1a},
          {300, 2280, n1b},
          {250, 2340, QStringLiteral("＜重症度に係る基準＞")},
          {300, 2400, QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、または患者の状況等に係る得点")},
          {300, 2460, QStringLiteral("（Ｂ得点）が３点以上。")}}},
        {"general 2014", PrintSheetGeneralEra1,
         {{250, 2550, QStringLiteral("＜一般病棟用の重症度、医療・看護必要度に係る基準＞")}, {300, 2596, g0a}, {300, 2642, g0b}}},
        {"HCU 2014", PrintSheetHcuEra1,
         {{250, 2700, QStringLiteral("＜ハイケアユニット用の重症度、医療・看護必要度に係る基準＞")},
          {280, 2742, QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、かつ患者の状況等に係る得点（Ｂ得点）が")},
          {280, 2784, QStringLiteral("７点以上。")}}},
        {"ICU 2014", PrintSheetIcuEra1,
         {{250, 2340, QStringLiteral("＜特定集中治療室用の重症度、医療・看護必要に係る基準＞")},
          {300, 2400, QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、かつ患者の状況等に係る得点")},
          {300, 2460, QStringLiteral("（Ｂ得点）が３点以上。")}}},
        {"community care", PrintSheetCommunityCare, {}},
        {"rehabilitation", PrintSheetRehab, {}},
    };
    // Only TextOut calls count, and each must be 11 point. The list must match in count, order,
    // text and top-left corner, so the community-care and rehabilitation bodies must draw no
    // TextOut at all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        auto p = newSheet();
        c.print(*p);
        QList<Line> drawn;
        for (const Op *op : page(*p).textOps())
            if (op->call.startsWith(QLatin1String("TextOut"))) {
                EXPECT_DOUBLE_EQ(op->font.size, 11) << op->text.toStdString();
                drawn << Line{int(op->left), int(op->top), op->text};
            }
        ASSERT_EQ(drawn.size(), c.lines.size());
        for (int i = 0; i < drawn.size(); ++i) {
            // Line spacing differs by body: 46 in the general body, 42 in HCU and 60 in ICU, as in
            // ICU's 2100, 2160, 2220, 2280.
            EXPECT_EQ(drawn[i].text, c.lines[i].text) << i;
            EXPECT_EQ(drawn[i].x, c.lines[i].x) << c.lines[i].text.toStdString();
            EXPECT_EQ(drawn[i].y, c.lines[i].y) << c.lines[i].text.toStdString();
        }
    }
}
