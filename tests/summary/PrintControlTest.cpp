// Nursing-summary print control: the layout rows as loaded, moving and
// marking groups on the screen, and the save that renumbers the groups in
// one transaction.

#include "SummaryFixture.h"

#include "FrmMntSummCtrlU.h"
#include "SummCtrlStore.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

namespace summarytest {
namespace {

// Drives the print-control screen TFrmMntSummCtrl against the M_SYSTEM rows. Code 2000 holds the
// title, font size, bold and layout. Code 2200 holds two comment lines and a flag. Codes 2100 to
// 2117 are one row per item group, with NUM2 as its position and DBL1 as the mark shown in column
// 1. Moving and marking change only the list; bbtnInsert asks, then renumbers NUM2 from the list
// order and stores every entry in one transaction. kFreshOrder is the group order a fresh system
// shows, which differs from code order.
const QStringList kFreshOrder{
    QStringLiteral("患者基本情報"), QStringLiteral("保険情報"), QStringLiteral("担当情報"), QStringLiteral("病名・既往歴"),
    QStringLiteral("術式"), QStringLiteral("血液・感染・アレルギー"), QStringLiteral("家族構成"), QStringLiteral("身体情報"),
    QStringLiteral("生活支援の必要性"), QStringLiteral("医療処置の必要性"), QStringLiteral("社会的介護力情報"),
    QStringLiteral("入院中の経過"), QStringLiteral("看護問題点"), QStringLiteral("病名・症状に対する説明と理解"),
    QStringLiteral("退院時処方"), QStringLiteral("特記事項"), QStringLiteral("作成日・作成者"), QStringLiteral("コメント")};

// Holds one screen at a time; open() replaces it so each case starts from the stored rows.
class PrintControl : public SummaryTest {
protected:
    TFrmMntSummCtrl *open()
    {
        screen = std::make_unique<TFrmMntSummCtrl>();
        screen->show();
        settle();
        return screen.get();
    }
    void TearDown() override
    {
        screen.reset();
        SummaryTest::TearDown();
    }
    // Collects the text of column c from every top-level line, top to bottom.
    QStringList column(int c)
    {
        QStringList out;
        for (int i = 0; i < screen->lstvSumm->topLevelItemCount(); ++i)
            out << screen->lstvSumm->topLevelItem(i)->text(c);
        return out;
    }
    void select(int line) { screen->lstvSumm->setCurrentItem(screen->lstvSumm->topLevelItem(line)); }
    int selected() { return screen->lstvSumm->indexOfTopLevelItem(screen->lstvSumm->currentItem()); }
    // "CODE:NUM2:DBL1" of the group rows in stored order.
    QString groupRows()
    {
        // Ordering by NUM2 and then CODE keeps the string deterministic even when groups share a
        // NUM2.
        return scalar(QStringLiteral("SELECT string_agg(\"CODE\" || ':' || \"NUM2\" || ':' || \"DBL1\", ',' ORDER BY \"NUM2\", \"CODE\")"
                                     " FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" BETWEEN 2100 AND 2117"));
    }
    QString row(int code)
    {
        // CONCAT_WS skips NULL arguments, so the string columns are coalesced to keep their place;
        // an empty STR1 shows as an empty field, as in "||0|0|0|0".
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(\"STR1\",'<null>'), COALESCE(\"STR2\",'<null>'),"
                                     " \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\") FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1")
                          .arg(code));
    }
    std::unique_ptr<TFrmMntSummCtrl> screen;
};

TEST_F(PrintControl, FreshSystemShowsTheCreatedLayout)
{
    open();
    EXPECT_EQ(column(0), kFreshOrder);
    // All 18 groups start unmarked, and the hidden column 2 holds each group's code, e.g. 2105 on
    // the second line.
    EXPECT_EQ(column(1), QStringList(QVector<QString>(18, QStringLiteral("対象")).toList()));
    EXPECT_EQ(column(2).first(), QStringLiteral("2100"));
    EXPECT_EQ(column(2)[1], QStringLiteral("2105"));
    EXPECT_TRUE(screen->lstvSumm->isColumnHidden(2));
    EXPECT_EQ(screen->edtTitle->text(), QStringLiteral("看護要約"));
    // A fresh 2000 row stores font size 0 (see NoToTheQuestionStoresNothing), yet the editor shows
    // 12; the first save writes that 12.
    EXPECT_EQ(screen->nedtFontSize->value(), 12);
    EXPECT_EQ(screen->cmbLayout->currentText(), QStringLiteral("左寄せ"));
    EXPECT_FALSE(screen->cbTitleBold->isChecked());
    EXPECT_EQ(screen->edtCOMM1->text(), QString());
    EXPECT_FALSE(screen->cbKazoFlg->isChecked());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PrintControl, StoredValuesLoad)
{
    // DBL2 2 selects the right-aligned layout and DBL1 1 ticks bold.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '退院サマリー', \"NUM2\" = 16, \"DBL1\" = 1, \"DBL2\" = 2 WHERE \"CODE\" = 2000"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '一行目', \"STR2\" = '二行目', \"NUM1\" = 1 WHERE \"CODE\" = 2200"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DBL1\" = 1 WHERE \"CODE\" = 2104"));
    open();
    EXPECT_EQ(screen->edtTitle->text(), QStringLiteral("退院サマリー"));
    EXPECT_EQ(screen->nedtFontSize->value(), 16);
    EXPECT_TRUE(screen->cbTitleBold->isChecked());
    EXPECT_EQ(screen->cmbLayout->currentText(), QStringLiteral("右寄せ"));
    EXPECT_EQ(screen->edtCOMM1->text(), QStringLiteral("一行目"));
    EXPECT_EQ(screen->edtCOMM2->text(), QStringLiteral("二行目"));
    EXPECT_TRUE(screen->cbKazoFlg->isChecked());
    EXPECT_EQ(column(1)[4], QStringLiteral("対象外"));  // 術式
}

// Moves past either end do nothing, and with no line selected nothing moves and no warning is
// raised. The selection follows the moved line, so a second click moves the same group again.
TEST_F(PrintControl, MovingAGroup)
{
    struct Case {
        const char *name;
        int line;  // -1: none selected
        bool up;
        int clicks;
        int selectedAfter;
        QStringList firstFour;
    };
    const QString a = kFreshOrder[0], b = kFreshOrder[1], c = kFreshOrder[2], d = kFreshOrder[3];
    const Case cases[] = {
        {"up on the first line", 0, true, 1, 0, {a, b, c, d}},
        {"down on the last line", 17, false, 1, 17, {a, b, c, d}},
        {"nothing selected", -1, true, 1, -1, {a, b, c, d}},
        {"up once", 2, true, 1, 1, {a, c, b, d}},
        {"down twice keeps moving the same group", 0, false, 2, 2, {b, c, a, d}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        open();
        if (k.line >= 0)
            select(k.line);
        for (int i = 0; i < k.clicks; ++i)
            (k.up ? screen->bbtnUp : screen->bbtnDown)->click();
        EXPECT_EQ(column(0).mid(0, 4), k.firstFour);
        EXPECT_EQ(column(0).last(), kFreshOrder.last());
        // With no selection there is no line to compare, so only the order is checked.
        if (k.selectedAfter >= 0) {
            EXPECT_EQ(selected(), k.selectedAfter);
        }
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

TEST_F(PrintControl, MarkingNeedsASelectedLine)
{
    open();
    // Marking without a selected line warns once and marks nothing.
    screen->bbtnGAI->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("項目グループが選択されていません。"));
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(column(1).count(QStringLiteral("対象外")), 0);

    select(3);
    screen->bbtnGAI->click();
    EXPECT_EQ(column(1)[3], QStringLiteral("対象外"));
    screen->bbtnTAI->click();
    EXPECT_EQ(column(1)[3], QStringLiteral("対象"));
    EXPECT_EQ(ui.messages.size(), 1);
    // Nothing is stored before the save.
    screen->bbtnGAI->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" BETWEEN 2100 AND 2117 AND \"DBL1\" <> 0")), 0);
}

TEST_F(PrintControl, SaveWithoutChangeRenumbersAndStoresSize12)
{
    open();
    screen->bbtnInsert->click();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"), QStringLiteral("更新しました。")}));
    // Groups are renumbered 0 to 17 in the screen's order, so code 2105, second in the list, gets
    // NUM2 1.
    EXPECT_EQ(groupRows(), QStringLiteral("2100:0:0,2105:1:0,2101:2:0,2102:3:0,2104:4:0,2103:5:0,2106:6:0,2107:7:0,"
                                          "2108:8:0,2109:9:0,2110:10:0,2111:11:0,2112:12:0,2113:13:0,2114:14:0,"
                                          "2115:15:0,2116:16:0,2117:17:0"));
    EXPECT_EQ(row(2000), QStringLiteral("看護要約|<null>|0|12|0|0"));
    EXPECT_EQ(row(2200), QStringLiteral("||0|0|0|0"));
    EXPECT_EQ(conn().inTransaction(), false);
    // The screen stays open after a save.
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(PrintControl, SaveStoresEveryEntry)
{
    open();
    select(0);
    screen->bbtnDown->click();  // 保険情報 first
    select(17);
    screen->bbtnGAI->click();
    screen->edtTitle->setText(QString());
    screen->nedtFontSize->setValue(20);
    screen->cbTitleBold->setChecked(true);
    screen->cmbLayout->setCurrentIndex(1);
    screen->edtCOMM1->setText(QStringLiteral("ご不明点は病棟まで"));
    screen->edtCOMM2->setText(QStringLiteral("内線123"));
    screen->cbKazoFlg->setChecked(true);
    screen->bbtnInsert->click();
    EXPECT_TRUE(ui.saw(QStringLiteral("更新しました。")));
    EXPECT_TRUE(groupRows().startsWith(QStringLiteral("2105:0:0,2100:1:0,2101:2:0,")));
    EXPECT_TRUE(groupRows().endsWith(QStringLiteral(",2117:17:1")));
    // An empty title is stored as an empty string, and layout index 1 is stored as DBL2 1.
    EXPECT_EQ(row(2000), QStringLiteral("|<null>|0|20|1|1"));
    EXPECT_EQ(row(2200), QStringLiteral("ご不明点は病棟まで|内線123|1|0|0|0"));
}

TEST_F(PrintControl, NoToTheQuestionStoresNothing)
{
    open();
    screen->edtTitle->setText(QStringLiteral("変更"));
    // Replying no leaves 2000 exactly as the fresh system had it.
    ui.answers.enqueue(false);
    screen->bbtnInsert->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新します。よろしいですか？")});
    EXPECT_EQ(row(2000), QStringLiteral("看護要約|<null>|0|0|0|0"));
}

TEST_F(PrintControl, FailingStatementChangesNoRowAndKeepsTheEntries)
{
    open();
    select(0);
    screen->bbtnDown->click();
    screen->edtTitle->setText(QStringLiteral("新タイトル"));
    screen->edtCOMM1->setText(QStringLiteral("コメント一"));
    const QString before = groupRows();
    refuseSystemRow(2200);  // the last statement of the save fails
    // Every earlier statement of the save is undone: group rows and 2000 match their state before
    // the save. The screen keeps its order and edited texts, so the retry below stores them.
    screen->bbtnInsert->click();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"),
                                       QStringLiteral("更新に失敗しました。再処理が必要です。")}));
    EXPECT_EQ(ui.last()->kind, Ui::Kind::Warning);
    EXPECT_EQ(groupRows(), before);
    EXPECT_EQ(row(2000), QStringLiteral("看護要約|<null>|0|0|0|0"));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(column(0)[0], kFreshOrder[1]);
    EXPECT_EQ(screen->edtTitle->text(), QStringLiteral("新タイトル"));
    EXPECT_EQ(screen->edtCOMM1->text(), QStringLiteral("コメント一"));

    allowSystemRows();
    ui.clear();
    screen->bbtnInsert->click();
    EXPECT_TRUE(ui.saw(QStringLiteral("更新しました。")));
    EXPECT_TRUE(groupRows().startsWith(QStringLiteral("2105:0:0,2100:1:0,")));
    EXPECT_EQ(row(2200), QStringLiteral("コメント一||0|0|0|0"));
}

TEST_F(PrintControl, SaveInsideAnOpenTransactionLeavesItToItsOwner)
{
    open();
    conn().beginTrans();
    screen->bbtnInsert->click();
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(row(2000), QStringLiteral("看護要約|<null>|0|0|0|0"));
}

}  // namespace
}  // namespace summarytest
