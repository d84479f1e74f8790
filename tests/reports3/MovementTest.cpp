// The admission movements list: movement boxes OR-ed on the whole row, the
// stretches without a movement in the period, routes, both orders, the file
// and the pages; the screen driven headless.

#include "FrmMainMenuU.h"
#include "FrmOutNTU.h"
#include "NTStore.h"
#include "Reports3Fixture.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace reports3 {
namespace {

// Seeds five patients, all born 1980-11-04, and six stretches around November 2024, and reads them
// through LoadMovements on a new query per call.
class MovementTest : public ListTest {
protected:
    // Around November 2024:
    //  1: ward 1 since 10/01, open (no movement in November)
    //  2: ward 1 since 10/01 11:00, transferred out 12/05 (spans November)
    //  3: admitted 11/20, discharged 12/10 home
    //  4: admitted 11/02, died 11/08
    //  5: admitted 11/03, moved to ward 2 on 11/06, discharged 11/15 home
    void seedNovember()
    {
        seedMasters();
        for (int i = 1; i <= 5; ++i)
            patient(i, QStringLiteral("患者%1").arg(i), QStringLiteral("かな%1").arg(i), 0, QStringLiteral("1980-11-04"));
        stretch(Stay(1, 1, QStringLiteral("2024-10-01 10:00")));
        stretch(Stay(2, 2, QStringLiteral("2024-10-01 11:00")).at(1, 102).ends(QStringLiteral("2024-12-05 09:59:59"), 2));
        stretch(Stay(3, 3, QStringLiteral("2024-11-20 10:00")).at(2, 201).ends(QStringLiteral("2024-12-10 10:00"), 1), 0);
        stretch(Stay(4, 4, QStringLiteral("2024-11-02 10:00")).ends(QStringLiteral("2024-11-08 05:00"), 1), 990, 1);
        // Stretch 5 closes at 13:59:59 with kind 2, and stretch 6 opens at 14:00 chained to it, a
        // transfer into ward 2. The remark holds a comma and quotes for the CSV.
        stretch(Stay(5, 5, QStringLiteral("2024-11-03 10:00")).ends(QStringLiteral("2024-11-06 13:59:59"), 2), 0, 0, 0,
                QStringLiteral("車椅子, \"要介助\""));
        stretch(Stay(6, 5, QStringLiteral("2024-11-06 14:00")).chain(5).at(2, 201, 2).ends(QStringLiteral("2024-11-15 10:00"), 1),
                0);
    }
    // The whole of November; the movement boxes, zai and sort keep TNTCond's defaults until a test
    // sets them.
    static TNTCond november()
    {
        TNTCond c;
        c.from = QDate(2024, 11, 1);
        c.to = QDate(2024, 11, 30);
        return c;
    }
    QList<TNTRow> movements(const TNTCond &c)
    {
        db::Query q(conn());
        return LoadMovements(q, c);
    }
};

TEST_F(MovementTest, WhichStretches)
{
    seedNovember();
    struct Case {
        const char *name;
        bool nyu, tin, tout, tai, zai;
        int sort;
        QList<int> expected;
    };
    // By date, the order follows start time: 1 (10/01 10:00), 2 (10/01 11:00), 4 (11/02), 5
    // (11/03), 6 (11/06), 3 (11/20). By patient, 5 and 6 sit together as both belong to patient 5.
    // Turning zai off drops 1 and 2, which have no movement in November. Stretch 2 comes back
    // under transfers out only because zai is on, while stretch 1 stays out of the transfers-in
    // case even with zai on.
    const Case cases[] = {
        {"all, by date", true, true, true, true, true, 0, {1, 2, 4, 5, 6, 3}},
        {"all, by patient", true, true, true, true, true, 1, {1, 2, 3, 4, 5, 6}},
        {"without the spanning stretches", true, true, true, true, false, 0, {4, 5, 6, 3}},
        // Begun in the period and discharged after it: listed under 退院.
        {"discharges only", false, false, false, true, false, 0, {4, 6, 3}},
        {"transfers in only", false, true, false, false, true, 0, {6}},
        {"transfers out only, spanning too", false, false, true, false, true, 0, {2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNTCond k = november();
        k.nyu = c.nyu;
        k.tin = c.tin;
        k.tout = c.tout;
        k.tai = c.tai;
        k.zai = c.zai;
        k.sort = c.sort;
        EXPECT_EQ(fieldOf(movements(k), &TNTRow::NTKNO), c.expected);
    }
    TNTCond w = november();
    w.BYOCD = 2;
    // Only stretches placed in ward 2 remain: 6 after the transfer, and 3.
    EXPECT_EQ(fieldOf(movements(w), &TNTRow::NTKNO), (QList<int>{6, 3}));
}

TEST_F(MovementTest, RowsAndRoutes)
{
    seedNovember();
    const QList<TNTRow> rows = movements(november());
    ASSERT_EQ(rows.size(), 6);
    // In date order, stretch 4 sits at index 2, 5 at 3, 6 at 4 and 3 at 5.
    const TNTRow &death = rows[2];
    EXPECT_EQ(death.NTKNO, 4);
    EXPECT_EQ(death.ROUTE, QStringLiteral("死亡退院"));
    const TNTRow &out = rows[3];
    EXPECT_EQ(out.NTKNO, 5);
    // Stretch 5 ends by transfer, so it has no route; stretches 6 and 3 end with ZAIKBN 0 and show
    // route (1).
    EXPECT_TRUE(out.ROUTE.isEmpty());
    const TNTRow &home = rows[4];
    EXPECT_EQ(home.ROUTE, QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"));
    // Stretches of one stay share the stay's number and times.
    EXPECT_EQ(out.NNTKNO, 5);
    EXPECT_EQ(home.NNTKNO, 5);
    EXPECT_EQ(out.NYUIN, home.NYUIN);
    EXPECT_EQ(out.TAIIN, home.TAIIN);
    EXPECT_EQ(home.TAIIN.toString(QStringLiteral("yyyy/MM/dd HH:mm")), QStringLiteral("2024/11/15 10:00"));
    // Stretch 1 is still open, so its discharge time is invalid.
    EXPECT_FALSE(rows[0].TAIIN.isValid());
    // Age at the start of the stretch: 43 on 11/03, 44 from 11/04.
    EXPECT_EQ(out.AGE, 43);
    EXPECT_EQ(home.AGE, 44);
    EXPECT_EQ(rows[5].ROUTE, QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"));
}

TEST_F(MovementTest, FileAndPages)
{
    seedNovember();
    TNTCond c = november();
    // With tin off, the condition line and the page header list only the three checked boxes.
    c.tin = false;
    const QList<TNTRow> rows = movements(c);
    const QStringList lines = MovementCsvLines(rows, c);
    EXPECT_TRUE(matchesGolden(QStringLiteral("movements.csv"), csvBytes(lines)));
    EXPECT_EQ(lines[3], QStringLiteral("\"出力対象区分：\",\"入院\",\"転出\",\"退院\""));

    const print::Document doc =
        pages(poLandscape, [&](TplPrev &p) { DrawMovementList(p, rows, c, QStringLiteral("2024/12/01 09:00:00")); });
    EXPECT_TRUE(matchesGolden(QStringLiteral("movements_pages.txt"), dumpDocument(doc)));
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("[入院][転出][退院]")));
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("○")));
}

TEST_F(MovementTest, NewPagePastTheLimit)
{
    seedMasters();
    // Thirty patients, one admitted on each day from 11/01 to 11/30, all inside the November
    // period.
    for (int i = 1; i <= 30; ++i) {
        patient(i, QStringLiteral("患者%1").arg(i), QStringLiteral("かな"), 0, QStringLiteral("1980-01-01"));
        stretch(Stay(i, i, QStringLiteral("2024-11-%1 10:00").arg(i, 2, 10, QLatin1Char('0'))));
    }
    const TNTCond c = november();
    const QList<TNTRow> rows = movements(c);
    ASSERT_EQ(rows.size(), 30);
    const print::Document doc = pages(poLandscape, [&](TplPrev &p) { DrawMovementList(p, rows, c, QStringLiteral("t")); });
    // Rows from 380 every 60: the 26th starts at 1880 > 1830 on a new page.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("患者25")));
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("患者26")));
    // Continuation pages start the column header at y 150 and leave out the title.
    EXPECT_EQ(doc.pages[1].findText(QStringLiteral("患者番号"))->y1, 150);
    EXPECT_FALSE(doc.pages[1].hasText(QStringLiteral("入 退 出 情 報 一 覧")));
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("2頁")));
}

TEST_F(MovementTest, MovementScreen)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn18")));
    seedNovember();
    UiScript ui;
    TFrmOutNT f;
    f.FormShow();
    // This screen has no department combo; the four movement boxes, cbZai and date order are the
    // defaults.
    EXPECT_EQ(f.cmbKa, nullptr);
    EXPECT_TRUE(f.cbNYU->isChecked() && f.cbTIN->isChecked() && f.cbTOUT->isChecked() && f.cbTAI->isChecked());
    EXPECT_TRUE(f.cbZai->isChecked());
    EXPECT_EQ(f.rgSort->itemIndex(), 0);

    f.dtpFDte->setDate(QDate(2024, 11, 2));
    f.dtpTDte->setDate(QDate(2024, 11, 1));
    f.bbtnCSV->click();
    f.dtpFDte->setDate(QDate(2024, 11, 1));
    f.dtpTDte->setDate(QDate(2024, 11, 30));
    for (QCheckBox *b : {f.cbNYU, f.cbTIN, f.cbTOUT, f.cbTAI})
        b->setChecked(false);
    // Both refusals stop before any output, so neither a file nor a preview follows.
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定開始日が終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("入退出情報"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("入院・転入・転出・退院が全て未チェックです。"));
    EXPECT_EQ(ui.messages[1].caption, QStringLiteral("入退出情報"));
    EXPECT_TRUE(ui.previews.isEmpty());

    ui.clear();
    f.cbTIN->setChecked(true);
    // With only cbTIN checked, as in the transfers-in case, the open stretch 1 is not listed, so
    // February 2025 yields no rows.
    f.dtpFDte->setDate(QDate(2025, 2, 1));
    f.dtpTDte->setDate(QDate(2025, 2, 2));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("該当患者は存在しませんでした。"));

    ui.clear();
    // Restores tin off over November, the condition FileAndPages wrote movements.csv with.
    for (QCheckBox *b : {f.cbNYU, f.cbTOUT, f.cbTAI})
        b->setChecked(true);
    f.cbTIN->setChecked(false);
    f.dtpFDte->setDate(QDate(2024, 11, 1));
    f.dtpTDte->setDate(QDate(2024, 11, 30));
    expectOutputs(ui, f.bbtnCSV, f.bbtnPrint, QStringLiteral("入退出情報"), QStringLiteral("movements.csv"),
                  QStringLiteral("入退出情報"), print::Orientation::Landscape);
}

}  // namespace
}  // namespace reports3
