// Defaults of a new evaluation and the two copy buttons.

#include "EvalFixture.h"

#include <QPushButton>

using namespace evaltest;

namespace {

// Window colour of an item label whose row has no option chosen. It is compared exactly, so any
// change of the form's palette for unchosen rows breaks these tests.
const QColor kYellow(255, 255, 179);
// Window colour of a row that has a chosen option, whether a default, a click or a copy pressed
// it.
const QColor kGreen(192, 220, 192);

// Reads the colour the form set in the label's palette for item i of group g, not painted pixels.
QColor rowColour(TFrmInpHyouka &f, int g, int i)
{
    return f.itemLabel(g, i)->palette().color(QPalette::Window);
}

// Every test here works on patient 1 and adds the stays it needs itself.
class DefaultsTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
    }
};

}  // namespace

TEST_F(DefaultsTest, EvaluationTimeFromReferenceOrLeaving)
{
    // One new evaluation per case; each case gets a stay of its own.
    struct Case {
        const char *name;
        const char *reference;  // DTM1 of code 20; nullptr deletes the row
        QDateTime leaving;      // end of the stretch
        // The text the time edit must show. Traced through the cases: reference 23:59 against
        // leaving 15:30:40 on the form's day gives 15:30, with the seconds dropped. Reference
        // 09:00 against 15:30 gives 09:00. A leaving on 11 May, after the form's day of 10 May,
        // keeps 23:59. Without the reference row the edit shows 00:00.
        const char *want;
    } cases[] = {
        {"reference 23:59, leaves 15:30", "1899-12-31 23:59:00", at(2024, 5, 10, 15, 30, 40), "15:30"},
        {"reference 09:00, leaves 15:30", "1899-12-31 09:00:00", at(2024, 5, 10, 15, 30), "09:00"},
        {"leaves the next day", "1899-12-31 23:59:00", at(2024, 5, 11, 1, 0), "23:59"},
        {"no reference row", nullptr, QDateTime(), "00:00"},
    };
    // Pre-incremented, so the cases use stays 11, 12, 13 and 14, and no case sees another's stay.
    int ntkno = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reference)
            setSystem(20, QStringLiteral("\"DTM1\" = '%1'").arg(QLatin1String(c.reference)));
        else
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 20"));
        // A stay with a leaving time gets TAIKBN 1. The invalid QDateTime of the last case gives
        // an open stay with TAIKBN 0.
        addStay(++ntkno, 1, 0, at(2024, 5, 1, 10, 0), c.leaving, c.leaving.isValid() ? 1 : 0);
        // Evaluation number 0 opens a new entry, so there is nothing to delete.
        auto f = openForm(ntkno, 0, QDate(2024, 5, 10), 0);
        EXPECT_EQ(f->pdeNtim->text(), QLatin1String(c.want));
        EXPECT_FALSE(f->bbtnDelete->isEnabled());
        // The evaluator defaults to the logged-in staff member the fixture sets, kStaff.
        EXPECT_EQ(f->cmbSHO->currentData().toInt(), kStaff);
    }
}

TEST_F(DefaultsTest, EmergencyAndCItemsOfANewEvaluation)
{
    struct Case {
        const char *name;
        QDateTime admitted;
        int khkbn;
        QDate day;
        // Index of the emergency item in group A: 6 in the 2022 layout, 7 in the 2018 one.
        int emergencyRow;
        int wantEmergency;  // position pressed
        int cFlagged;       // position of the C items
    } cases[] = {
        {"2022 flagged, in window", at(2023, 6, 9, 22, 0), 1, QDate(2023, 6, 10), 6, 2, 0},
        {"2022 not flagged", at(2023, 6, 9, 22, 0), 0, QDate(2023, 6, 10), 6, 0, 0},
        {"2022 window over", at(2023, 6, 1, 22, 0), 1, QDate(2023, 6, 10), 6, 0, 0},
        {"2018 flagged, in window", at(2019, 6, 9, 22, 0), 1, QDate(2019, 6, 10), 7, 2, 0},
    };
    int ntkno = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Room 301 and no earlier stay; only the KHKBN flag and the admission time differ between
        // cases.
        addStay(++ntkno, 1, 0, c.admitted, QDateTime(), 0, 301, 0, c.khkbn);
        auto f = openForm(ntkno, 0, c.day, 0);
        // Position 2 is pressed only when KHKBN is 1 and the day is near enough to admission.
        // Admitted 9 June at 22:00 and evaluated on 10 June presses it; admitted 1 June does not.
        EXPECT_EQ(down(*f, 0, c.emergencyRow), c.wantEmergency);
        // Green even when position 0 is pressed, because a default counts as a choice.
        EXPECT_EQ(rowColour(*f, 0, c.emergencyRow), kGreen);
        for (int i = 0; f->itemLabel(2, i); ++i)
            EXPECT_EQ(down(*f, 2, i), c.cFlagged) << "C" << i;
        // Rows nobody chose stay light yellow.
        EXPECT_EQ(down(*f, 0, 0), -1);
        EXPECT_EQ(rowColour(*f, 0, 0), kYellow);
    }
}

// Kind 3 on 1 June 2021 uses revision index 4. With the shipped setting its B tab is hidden, yet
// the form still builds the 11 B items and sets each to position 0.
TEST_F(DefaultsTest, CommunityCareWithoutBItemsHidesAndZeroesB)
{
    addStay(10, 1, 3, at(2021, 1, 1, 10, 0));
    auto f = openForm(10, 0, QDate(2021, 6, 1), 3);
    ASSERT_EQ(f->FKptn, 4);
    EXPECT_FALSE(f->pcInp->isTabVisible(f->pcInp->indexOf(f->tbsB)));
    EXPECT_FALSE(f->bbtnBzero->isEnabled());
    EXPECT_TRUE(f->lblBten->isHidden());
    ASSERT_EQ(f->FaryHelpFld[1].size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(down(*f, 1, i), 0) << i;
}

TEST_F(DefaultsTest, LocksOfPagesAndCopyButtons)
{
    // Shipped: method I, no hand entry of A and C.
    addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
    {
        // As shipped, the row of code 310 locks page C and both copy buttons.
        auto f = openForm(10, 0, QDate(2021, 6, 1), 0);
        EXPECT_TRUE(f->tbsA->isEnabled());
        EXPECT_FALSE(f->tbsC->isEnabled());
        EXPECT_FALSE(f->bbtnSet->isEnabled());
        EXPECT_FALSE(f->bbtnZenSet->isEnabled());
    }
    // Method II without hand entry on 2024 HCU: A locked, B first, copies allowed.
    setSystem(310, QStringLiteral("\"NUM1\" = 1, \"NUM2\" = 0"));
    {
        // Kind 2 on a 2025 day, with NUM1 1 and NUM2 0, locks page A. The form therefore opens on
        // page B, and its zero button is disabled.
        auto f = openForm(10, 0, QDate(2025, 6, 1), 2);
        EXPECT_FALSE(f->tbsA->isEnabled());
        EXPECT_FALSE(f->bbtnAzero->isEnabled());
        EXPECT_EQ(f->pcInp->currentWidget(), f->tbsB);
        EXPECT_TRUE(f->bbtnSet->isEnabled());
    }
    // Without the row of code 310 nothing is locked.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310"));
    {
        auto f = openForm(10, 0, QDate(2021, 6, 1), 0);
        EXPECT_TRUE(f->tbsA->isEnabled());
        EXPECT_TRUE(f->tbsC->isEnabled());
        EXPECT_TRUE(f->bbtnSet->isEnabled());
        EXPECT_TRUE(f->bbtnZenSet->isEnabled());
    }
}

// Room 302 is the fixture's room with CLRKBN 1.
TEST_F(DefaultsTest, CleanRoomMarksTheSpecialTreatment)
{
    addStay(10, 1, 0, at(2014, 1, 1, 10, 0), QDateTime(), 0, 302);
    {
        // On a 2019 day the clean room sets A item 6 to position 2. It also sets sub-item 10 of
        // that option's entry (the second in FaryUFld) to 1.
        auto f = openForm(10, 0, QDate(2019, 6, 1), 0);
        EXPECT_FALSE(f->lblCLRKBN->isHidden());
        EXPECT_EQ(down(*f, 0, 6), 2);
        ASSERT_GE(f->FaryUFld.size(), 2);
        EXPECT_EQ(f->FaryUFld[1].CMPNM, QStringLiteral("spbAFLD06_2"));
        EXPECT_EQ(f->FaryUFld[1].USTS.UFld[10], 1);
    }
    {
        // On a 2021 day the item is still pressed at 2, but the sub-item stays 0.
        auto f = openForm(10, 0, QDate(2021, 6, 1), 0);
        EXPECT_EQ(down(*f, 0, 6), 2);
        EXPECT_EQ(f->FaryUFld[1].USTS.UFld[10], 0);
    }
}

TEST_F(DefaultsTest, CopiesStayInsideTheItemVersion)
{
    // NUM2 1 leaves the copy buttons enabled.
    setSystem(310, QStringLiteral("\"NUM1\" = 0, \"NUM2\" = 1"));
    addStay(10, 1, 0, at(2024, 9, 1, 10, 0));
    // Stored on 30 September, before the item version in force on the form's day.
    Eval before;  // previous item version
    before.INPKNO = 1;
    before.NTKNO = 10;
    before.NDTM = at(2024, 9, 30, 23, 59);
    before.A[1] = 1;
    addEval(before);

    auto f = openForm(10, 0, QDate(2024, 10, 2), 0);
    // FdtmYstr is the day before the form's day, and the copy of the previous day reads from it.
    ASSERT_EQ(f->FdtmYstr.date(), QDate(2024, 10, 1));
    // Only the September evaluation exists, so the copy finds nothing, says so, and leaves A item
    // 1 unchosen at -1.
    f->bbtnSet->click();
    EXPECT_TRUE(ui->saw(QStringLiteral("今回入室後のこの評価種別の有効な入力がありませんでした。")));
    EXPECT_EQ(down(*f, 0, 1), -1);
    // The emergency item and the C items take their defaults all the same.
    EXPECT_EQ(down(*f, 0, 6), 0);
    EXPECT_EQ(down(*f, 2, 0), 0);

    // The copy on 1 October is inside the version. Its A is cleared so that only A item 0 and B
    // item 2 are 1.
    Eval inside = before;
    inside.INPKNO = 2;
    inside.NDTM = at(2024, 10, 1, 23, 59);
    inside.A = {};
    inside.A[0] = 1;
    inside.B[2] = 1;
    addEval(inside);
    // The basis text row for B03 belongs to evaluation 2, to match B[2] above.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"B03\") VALUES (2, 1, 10, 1, '清拭時に介助')"));
    ui->clear();
    // Answers Yes to the confirmation that the copy asks first.
    ui->answers.enqueue(true);
    f->bbtnZenSet->click();
    EXPECT_TRUE(ui->saw(QStringLiteral("前日最新評価をセットしますか？")));
    EXPECT_EQ(down(*f, 0, 0), 1);
    EXPECT_EQ(down(*f, 1, 2), 1);
    EXPECT_EQ(f->basisCombo(2)->currentText(), QStringLiteral("清拭時に介助"));
    // The time and evaluator of the entry stay.
    EXPECT_EQ(f->pdeNtim->text(), QStringLiteral("23:59"));
    // FintRNO stays 0, so the form still holds a new entry after the copy.
    EXPECT_EQ(f->FintRNO, 0);
    // A item 3 was copied as 0, and its row turns green like any chosen row.
    EXPECT_EQ(rowColour(*f, 0, 3), kGreen);

    // A "No" copies nothing.
    ui->clear();
    // Position 0 differs from the copied 1, so a refused copy would show.
    choose(*f, 0, 0, 0);
    ui->answers.enqueue(false);
    f->bbtnSet->click();
    EXPECT_TRUE(ui->saw(QStringLiteral("最新評価をセットしますか？")));
    EXPECT_EQ(down(*f, 0, 0), 0);
}
