// The option buttons as they are painted. A chosen option is aqua, told
// apart from the light cyan of the focused edit; on a locked page every
// button, chosen or not, shows readable grey text on the normal face (never
// grey on aqua), the chosen one still told by its frame.

#include "EvalFixture.h"
#include "Painted.h"
#include "RealKeys.h"
#include "widgets/FocusColor.h"

using namespace evaltest;
using testsupport::colourDistance;
using testsupport::paintedOf;

namespace {

class ChoiceColoursTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
        addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
    }
};

// The colour of the frame at the middle of the button's left edge, a pixel in.
QColor frameOf(QWidget *b)
{
    return b->window()->grab(QRect(b->mapTo(b->window(), QPoint(1, b->height() / 2)), QSize(1, 1))).toImage().pixel(0, 0);
}

}  // namespace

TEST_F(ChoiceColoursTest, LockedPageShowsItsChoicesReadably)
{
    // As shipped the C items are not entered by hand: their page is locked,
    // each item at its first option.
    auto f = openForm(10, 0, QDate(2021, 6, 1), 0);
    ASSERT_FALSE(f->tbsC->isEnabled());
    f->pcInp->setCurrentWidget(f->tbsC);
    testsupport::settleEvents();
    int chosen = 0;
    for (int i = 0; f->itemLabel(2, i); ++i) {
        SCOPED_TRACE(i);
        TShineSpeedButton *first = f->optionButton(2, i, 0);
        TShineSpeedButton *second = f->optionButton(2, i, 1);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->isDown());
        ++chosen;
        for (TShineSpeedButton *b : {first, second}) {
            const testsupport::Painted p = paintedOf(b);
            EXPECT_GE(p.contrast, 3.0) << b->text().toStdString() << ": ink " << p.ink.name().toStdString() << " on "
                                       << p.ground.name().toStdString();
            EXPECT_GT(colourDistance(p.ground, chosenAqua()), 60) << b->text().toStdString();
            EXPECT_GT(colourDistance(p.ground, widgets::focusCyan()), 60) << b->text().toStdString();
        }
        EXPECT_NE(frameOf(first), frameOf(second)) << "the chosen option looks like the other";
    }
    EXPECT_GT(chosen, 0);
}

TEST_F(ChoiceColoursTest, ChosenOptionIsAquaApartFromTheFocusColour)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310"));  // nothing locked
    auto f = openForm(10, 0, QDate(2021, 6, 1), 0);
    ASSERT_TRUE(testsupport::showActive(f.get()));
    f->pcInp->setCurrentWidget(f->tbsB);
    choose(*f, 1, 0, 1);
    testsupport::settleEvents();
    TShineSpeedButton *b = f->optionButton(1, 0, 1);
    ASSERT_TRUE(b->isDown());
    const testsupport::Painted chosen = paintedOf(b);
    EXPECT_EQ(chosen.ground, chosenAqua());
    EXPECT_GE(chosen.contrast, 3.0);
    const QColor chosenFace = chosen.ground;

    // The edit with the focus, painted beside it.
    f->pdeNtim->setFocus(Qt::MouseFocusReason);
    testsupport::settleEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->pdeNtim);
    QTest::keyClick(f->pdeNtim, Qt::Key_End);  // the time no longer selected
    const QColor focusFace = paintedOf(f->pdeNtim, 3).ground;
    EXPECT_EQ(focusFace, widgets::focusCyan());
    EXPECT_GT(colourDistance(chosenFace, focusFace), 100);
}
