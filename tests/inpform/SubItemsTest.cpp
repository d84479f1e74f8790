// The sub-item dialog and its round trip through the input form.

#include "EvalFixture.h"

#include "FrmInpUFldU.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace evaltest;

namespace {

// Turns 1-based box numbers into the 13-slot flag array the dialog and form use: box k sets slot
// k-1 to 1. For example, flags({3, 5}) has ones at indexes 2 and 4 and zeros elsewhere, and
// flags({}) is all zeros. Callers pass numbers from 1 to 13.
std::array<int, 13> flags(QList<int> ticked)
{
    std::array<int, 13> f{};
    for (int k : ticked)
        f[k - 1] = 1;
    return f;
}

// Every test here works on stay 10 of patient 1, which starts 2014-01-01 10:00.
class SubItemsTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
        addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
    }

    // The next dialog: records its boxes, ticks exactly `ticked`, closes
    // with " 登 録" (or Esc when `escape`).
    void answerDialog(QList<int> ticked, bool escape = false)
    {
        // Captures by value, so each answerDialog call installs a fresh handler for the next modal
        // dialog the form opens. The boxes are read before they are changed, so seen and enabled
        // show what the dialog was given.
        ui->onModal = [=, this](QDialog *d) {
            auto *u = qobject_cast<TFrmInpUFld *>(d);
            EXPECT_NE(u, nullptr);
            u->show();
            seen.clear();
            enabled.clear();
            // Counts up from box 1 until checkBox returns null, so seen and enabled get one entry
            // per box; entry k-1 belongs to box k.
            for (int k = 1; u->checkBox(k); ++k) {
                seen << u->checkBox(k)->isChecked();
                enabled << u->checkBox(k)->isEnabled();
                u->checkBox(k)->setChecked(ticked.contains(k));
            }
            title = u->slblTitle->text();
            // Esc goes through reject after the boxes were already set, which lets the test check
            // what a cancelled dialog hands back.
            if (escape)
                u->reject();
            else
                u->bbtnExec->click();
            return u->result();
        };
    }
    QList<bool> seen, enabled;
    QString title;
};

}  // namespace

TEST_F(SubItemsTest, TicksComeBackAndPositionZeroClearsThem)
{
    auto f = openForm(10, 0, QDate(2025, 6, 1), 0);
    // The handler must be in place before choose, because choosing position 2 is what opens the
    // dialog.
    answerDialog({3, 5});
    choose(*f, 0, 5, 2);
    EXPECT_EQ(title, QStringLiteral("専門的な治療・処置内訳入力"));
    EXPECT_EQ(seen.size(), 11);
    // On the 2025 form, slot 0 of FaryUFld holds the ticks of this item.
    EXPECT_EQ(f->FaryUFld[0].USTS.UFld, flags({3, 5}));
    EXPECT_EQ(down(*f, 0, 5), 2);

    // Opening again shows the ticks it was given; Esc still hands them back.
    answerDialog({3, 7}, true);
    choose(*f, 0, 5, 2);
    // Entries 2, 4 and 6 are boxes 3, 5 and 7, so the dialog opened with the {3, 5} stored by the
    // first round.
    EXPECT_TRUE(seen[2] && seen[4] && !seen[6]);
    EXPECT_EQ(f->FaryUFld[0].USTS.UFld, flags({3, 7}));

    // Choosing position 0 empties the item's flags without opening a dialog.
    choose(*f, 0, 5, 0);
    EXPECT_EQ(f->FaryUFld[0].USTS.UFld, flags({}));
}

TEST_F(SubItemsTest, NoTickLeavesPositionZero)
{
    auto f = openForm(10, 0, QDate(2025, 6, 1), 0);
    answerDialog({});
    choose(*f, 0, 5, 2);
    // With nothing ticked the form shows this message, and the position falls back to 0, so the
    // item scores nothing.
    EXPECT_TRUE(ui->saw(QStringLiteral("チェック内訳がありません。\r\n評価は「なし」になります。")));
    EXPECT_EQ(ui->last()->caption, QStringLiteral("内訳入力"));
    EXPECT_EQ(down(*f, 0, 5), 0);
    EXPECT_EQ(f->lblAten->text(), QStringLiteral("0"));
}

TEST_F(SubItemsTest, DrugBoxesLockedOnThe2020RevisionWithoutHandEntry)
{
    struct Case {
        const char *name;
        const char *system310;  // nullptr deletes the row
        bool locked;
    } cases[] = {
        {"method I, no hand entry", "\"NUM1\" = 0, \"NUM2\" = 0", true},
        {"hand entry", "\"NUM1\" = 0, \"NUM2\" = 1", false},
        {"no row", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null text deletes row 310, so the last case checks a database without it.
        if (c.system310)
            setSystem(310, QLatin1String(c.system310));
        else
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310"));
        // The dialog is built directly, with no form around it, and starts with boxes 1 and 5
        // ticked.
        TFrmInpUFld dlg;
        dlg.FBKSYU = 0;
        dlg.FAB = 0;
        dlg.FHYNO = 70;
        dlg.FPOS = 2;
        dlg.FDTE = at(2021, 6, 1);
        dlg.FUFld.UFld = flags({1, 5});
        dlg.show();
        int boxes = 0;
        // When locked, only boxes 5, 10 and 11 stay enabled. Otherwise all 11 are.
        for (int k = 1; QCheckBox *cb = dlg.checkBox(k); ++k, ++boxes)
            EXPECT_EQ(cb->isEnabled(), !c.locked || k == 5 || k == 10 || k == 11) << k;
        EXPECT_EQ(boxes, 11);
        // A locked box keeps its tick against a click; a free one changes.
        QTest::mouseClick(dlg.checkBox(1), Qt::LeftButton);
        QTest::mouseClick(dlg.checkBox(10), Qt::LeftButton);
        dlg.accept();
        EXPECT_EQ(dlg.FUFld.UFld, c.locked ? flags({1, 5, 10}) : flags({5, 10}));
    }
}

TEST_F(SubItemsTest, FlagsBeyondTheBoxesComeBackZero)
{
    TFrmInpUFld dlg;
    dlg.FBKSYU = 0;
    dlg.FAB = 2;
    dlg.FHYNO = 70;
    dlg.FPOS = 1;
    dlg.FDTE = at(2025, 6, 1);
    // Only boxes 1 to 3 exist for this item. Flag 2 has a box, while flags 5 and 13 have none.
    dlg.FUFld.UFld = flags({2, 5, 13});
    dlg.show();
    EXPECT_EQ(dlg.slblTitle->text(), QStringLiteral("救命等に係る内科的治療（４日間）内訳入力"));
    EXPECT_NE(dlg.checkBox(3), nullptr);
    EXPECT_EQ(dlg.checkBox(4), nullptr);
    // The dialog shrinks to its three boxes.
    EXPECT_LT(dlg.height(), 551);
    dlg.reject();
    // Even after reject, the tick of box 2 comes back, and the flags without a box are cleared.
    EXPECT_EQ(dlg.FUFld.UFld, flags({2}));
}

TEST_F(SubItemsTest, PositionZeroOfWoundCareClearsItsSubItems)
{
    auto f = openForm(10, 0, QDate(2023, 6, 1), 0);
    // On the 2023 form, slot 0 belongs to the component spbAFLD00_1. This differs from the 2025
    // form above, where slot 0 held item 5.
    ASSERT_EQ(f->FaryUFld[0].CMPNM, QStringLiteral("spbAFLD00_1"));
    answerDialog({2});
    choose(*f, 0, 0, 1);
    EXPECT_EQ(f->FaryUFld[0].USTS.UFld, flags({2}));
    // Ticks of another item stay.
    answerDialog({11});
    choose(*f, 0, 5, 2);
    // Only slot 0 is cleared. The ticks of item 5 sit in slot 1 and survive.
    choose(*f, 0, 0, 0);
    EXPECT_EQ(f->FaryUFld[0].USTS.UFld, flags({}));
    EXPECT_EQ(f->FaryUFld[1].USTS.UFld, flags({11}));
}
