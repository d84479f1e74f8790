// Item pages of the input form, built from the installer's shipped masters.

#include "EvalFixture.h"

#include <QFrame>

using namespace evaltest;

namespace {

// A day inside each revision index with the default revision dates.
QDate dayOfIndex(int idx)
{
    // One day inside each revision index from 0 to 6. The index must lie in that range.
    static const QDate days[7] = {QDate(2014, 9, 1),  QDate(2015, 6, 1), QDate(2017, 6, 1), QDate(2019, 6, 1),
                                  QDate(2021, 6, 1), QDate(2023, 6, 1), QDate(2025, 6, 1)};
    return days[idx];
}

// Expected number of rows in groups A, B and C.
struct Counts {
    int A, B, C;
};

// Rows of A, B and C per kind (rows) and revision index (columns), as the
// shipped item lists define the layouts.
const Counts kRows[5][7] = {
    {{9, 7, 0}, {7, 7, 0}, {8, 7, 7}, {8, 7, 7}, {8, 11, 9}, {7, 11, 9}, {7, 11, 9}},
    {{15, 13, 0}, {13, 13, 0}, {13, 7, 0}, {13, 7, 0}, {13, 11, 0}, {13, 11, 0}, {11, 11, 0}},
    {{9, 5, 0}, {9, 5, 0}, {9, 7, 0}, {9, 7, 0}, {9, 11, 0}, {8, 11, 0}, {7, 11, 0}},
    {{0, 0, 0}, {7, 0, 0}, {8, 0, 7}, {8, 7, 7}, {8, 11, 9}, {7, 11, 9}, {7, 11, 9}},
    {{7, 13, 0}, {7, 13, 0}, {8, 13, 0}, {0, 13, 0}, {0, 13, 0}, {0, 13, 0}, {0, 13, 0}},
};

// Counts labels until the first null. This is correct only while a group's labels have no gaps.
int rowCount(TFrmInpHyouka &f, int g)
{
    int n = 0;
    while (f.itemLabel(g, n))
        ++n;
    return n;
}

// One open stay from the beginning of 2014, so every day of dayOfIndex lies inside it. Each test
// passes the kind when it opens the form.
class PagesTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
        addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
    }
};

}  // namespace

TEST_F(PagesTest, RowsOfEveryKindAndRevisionIndex)
{
    for (int kind = 0; kind < 5; ++kind)
        for (int idx = 0; idx < 7; ++idx) {
            SCOPED_TRACE(QStringLiteral("kind %1 index %2").arg(kind).arg(idx).toStdString());
            auto f = openForm(10, 0, dayOfIndex(idx), kind);
            // FKptn is the revision index the form chose for the day.
            ASSERT_EQ(f->FKptn, idx);
            const Counts &want = kRows[kind][idx];
            const int got[3] = {rowCount(*f, 0), rowCount(*f, 1), rowCount(*f, 2)};
            EXPECT_EQ(got[0], want.A);
            EXPECT_EQ(got[1], want.B);
            EXPECT_EQ(got[2], want.C);
            QWidget *pages[3] = {f->tbsA, f->tbsB, f->tbsC};
            const int wantRows[3] = {want.A, want.B, want.C};
            for (int g = 0; g < 3; ++g) {
                ASSERT_EQ(f->FaryHelpFld[g].size(), got[g]);
                // Rows follow HYNO; no shipped layout skips a number.
                for (int i = 0; i < got[g]; ++i) {
                    // HYNO runs 10, 20, 30 and so on along the rows.
                    EXPECT_EQ(f->FaryHelpFld[g][i].HYNO, 10 * (i + 1));
                    EXPECT_NE(f->itemShape(g, i), nullptr);
                    EXPECT_NE(f->optionButton(g, i, 0), nullptr);
                    // Only B items have a basis combo.
                    if (g == 1) {
                        EXPECT_NE(f->basisCombo(i), nullptr);
                    }
                }
                // An empty group hides its tab; kind 3 without community-care
                // B items (the shipped setting) hides B from index 3 on too.
                const bool tabVisible = f->pcInp->isTabVisible(f->pcInp->indexOf(pages[g]));
                if (wantRows[g] == 0) {
                    EXPECT_FALSE(tabVisible);
                } else if (!(g == 1 && kind == 3 && idx >= 3)) {
                    EXPECT_TRUE(tabVisible);
                }
            }
            // The help combo lists every item of all three groups. For kind 0 at index 6 that is 7
            // + 11 + 9 = 27.
            EXPECT_EQ(f->cmbHFld->count(), want.A + want.B + want.C);
        }
}

TEST_F(PagesTest, OptionCaptionsOfTellingItems)
{
    struct Case {
        int kind, idx, group, item;
        const char16_t *label;
        const char16_t *captions[3];  // nullptr: hidden with an empty caption
    } cases[] = {
        {0, 6, 0, 0, u"創傷処置（褥瘡の処置を除く）", {u"なし", u"あり", nullptr}},
        {0, 6, 0, 5, u"専門的な治療・処置", {u"なし", nullptr, u"あり"}},
        {0, 0, 0, 1, u"血圧測定", {u"0から4回", u"5回以上", nullptr}},
        {2, 6, 0, 0, u"動脈圧測定（動脈ライン）", {u"なし", nullptr, u"あり"}},
        {0, 6, 1, 1, u"移乗（患者の状態）", {u"自立", u"一部介助", u"全介助"}},
        {0, 6, 1, 7, u"移乗（介助の実施）", {u"実施なし", u"実施あり", nullptr}},
        {0, 5, 0, 6, u"救急搬送後の入院（５日間）", {u"なし", nullptr, u"あり"}},
        {4, 6, 1, 0, u"床上安静の指示", {u"なし", u"あり", nullptr}},
        {0, 6, 2, 0, u"開頭手術（１１日間）", {u"なし", u"あり", nullptr}},
    };
    for (const Case &c : cases) {
        const QString label = QString::fromUtf16(c.label);
        SCOPED_TRACE(label.toStdString());
        auto f = openForm(10, 0, dayOfIndex(c.idx), c.kind);
        QLabel *lbl = f->itemLabel(c.group, c.item);
        ASSERT_NE(lbl, nullptr);
        EXPECT_EQ(lbl->text(), label);
        for (int p = 0; p < 3; ++p) {
            TShineSpeedButton *b = f->optionButton(c.group, c.item, p);
            ASSERT_NE(b, nullptr);
            if (c.captions[p]) {
                EXPECT_FALSE(b->isHidden());
                // Line breaks are removed because FitCaption may break a caption in two.
                EXPECT_EQ(b->text().remove(QLatin1Char('\n')), QString::fromUtf16(c.captions[p]));
            } else {
                EXPECT_TRUE(b->isHidden());
                EXPECT_TRUE(b->text().isEmpty());
            }
        }
        // Each item has exactly three option buttons.
        EXPECT_EQ(f->optionButton(c.group, c.item, 3), nullptr);
    }
}

TEST_F(PagesTest, SubItemOwnersCarryTheirEntryInTag)
{
    struct Case {
        int idx;
        QVector<QString> owners;  // CMPNM of FaryUFld in order
    } cases[] = {
        {1, {}},
        {3, {QStringLiteral("spbAFLD00_1"), QStringLiteral("spbAFLD06_2"), QStringLiteral("spbCFLD06_1")}},
        {5, {QStringLiteral("spbAFLD00_1"), QStringLiteral("spbAFLD05_2"), QStringLiteral("spbCFLD06_1")}},
        {6, {QStringLiteral("spbAFLD05_2"), QStringLiteral("spbCFLD06_1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idx);
        auto f = openForm(10, 0, dayOfIndex(c.idx), 0);
        ASSERT_EQ(f->FaryUFld.size(), c.owners.size());
        for (int i = 0; i < c.owners.size(); ++i) {
            EXPECT_EQ(f->FaryUFld[i].CMPNM, c.owners[i]);
            // The owner's Tag is its index in FaryUFld. At index 6, spbAFLD05_2 carries 0 and
            // spbCFLD06_1 carries 1.
            EXPECT_EQ(f->FindComponent(c.owners[i])->property("Tag").toInt(), i);
        }
        // Every other option carries -1.
        int others = 0;
        for (int g = 0; g < 3; ++g)
            for (int i = 0; f->itemLabel(g, i); ++i)
                for (int p = 0; TShineSpeedButton *b = f->optionButton(g, i, p); ++p)
                    if (!c.owners.contains(b->objectName())) {
                        EXPECT_EQ(b->property("Tag").toInt(), -1) << b->objectName().toStdString();
                        ++others;
                    }
        // Makes sure the loop checked at least one option and did not pass on empty pages.
        EXPECT_GT(others, 0);
    }
}

TEST_F(PagesTest, RowsAndButtonsFollowThePageSize)
{
    auto f = openForm(10, 0, dayOfIndex(6), 0);
    // A B item with three options on a page 800 pixels wide.
    f->tbsB->resize(800, 660);
    // The layout is only redone when called, so the resize alone would not move the controls.
    f->RelayoutItemControls();
    // 800 pixels give four columns of 200. The shape is 198 wide and the label 194.
    EXPECT_EQ(f->itemShape(1, 1)->width(), 198);
    EXPECT_EQ(f->itemLabel(1, 1)->width(), 194);
    const int h = 660 / 11;
    for (int p = 0; p < 3; ++p) {
        const QRect r = f->optionButton(1, 1, p)->geometry();
        // The three buttons share the middle 400 pixels in steps of 133, starting at 201: that
        // gives 201, 334 and 467.
        EXPECT_EQ(r.left(), 201 + 133 * p);
        EXPECT_EQ(r.width(), 131);
        // 660 pixels over 11 B rows gives 60 per row. Row 1 starts at 61 and is 58 high.
        EXPECT_EQ(r.top(), h * 1 + 1);
        EXPECT_EQ(r.height(), h - 2);
    }
    // The basis combo takes the last column, from 601.
    EXPECT_EQ(f->basisCombo(1)->x(), 601);
    EXPECT_EQ(f->basisCombo(1)->width(), 198);

    // Page C rows are at most 130 pixels high, also after a resize.
    f->tbsC->resize(600, 2000);
    f->RelayoutItemControls();
    // 2000 pixels over 9 C rows would give 222 per row. With the cap of 130, row 1 starts at 131
    // and is 128 high.
    EXPECT_EQ(f->itemShape(2, 1)->y(), 131);
    EXPECT_EQ(f->itemShape(2, 1)->height(), 128);
}

// The widths come from the button's own 11-point font. One pixel short at 11 points gives 10
// points. Too narrow even at 8 points gives 8 points and two lines, broken after 移動.
TEST(CaptionFit, ShrinksThenBreaks)
{
    TShineSpeedButton b;
    QFont f = b.font();
    f.setPointSize(11);
    b.setFont(f);
    const QString text = QStringLiteral("介助を要する移動（搬送を含む）");
    auto widthAt = [&](int pt) {
        QFont g = f;
        g.setPointSize(pt);
        return QFontMetrics(g).horizontalAdvance(text);
    };
    struct Case {
        int width;
        int wantPt;
        bool broken;
    } cases[] = {
        {widthAt(11), 11, false},     // fits as it is
        {widthAt(11) - 1, 10, false}, // fits one point smaller
        {widthAt(8) - 1, 8, true},    // does not fit at 8: two lines at 8
    };
    for (const Case &c : cases) {
        // Font and text are reset because FitCaption changes both.
        b.setFont(f);
        b.setText(text);
        b.resize(c.width, 40);
        TFrmInpHyouka::FitCaption(&b);
        EXPECT_EQ(b.font().pointSize(), c.wantPt) << c.width;
        EXPECT_EQ(b.text().contains(QLatin1Char('\n')), c.broken);
        if (c.broken) {
            EXPECT_EQ(b.text(), QStringLiteral("介助を要する移動\n（搬送を含む）"));
        }
    }
}

TEST_F(PagesTest, ColumnsFollowTheListWhereALayoutSkipsANumber)
{
    // A kind-4 layout of the 2014 revision without the item of HYNO 10.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 4 AND \"AB\" = 0 AND \"HYNO\" = 10"
                        " AND \"YDTESTR\" = '2014-10-01'"));
    // The shipped item of HYNO 10 is deleted, so the list starts at HYNO 20.
    auto f = openForm(10, 0, dayOfIndex(1), 4);
    ASSERT_EQ(f->FaryHelpFld[0].size(), 6);
    EXPECT_EQ(f->FaryHelpFld[0][0].HYNO, 20);
    EXPECT_EQ(f->itemLabel(0, 0)->text(), QStringLiteral("呼吸ケア（喀痰吸引の場合を除く）"));
    chooseAllZero(*f);
    choose(*f, 0, 0, 1);
    f->cmbSHO->setCurrentIndex(0);
    // The first row, although it has HYNO 20, is saved into column A01.
    f->bbtnUpdateClick();
    // On failure, prints every message text the script saw.
    EXPECT_EQ(f->result(), QDialog::Accepted) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"A01\" FROM \"RIV2\".\"D_INPDT\"")), QStringLiteral("1"));
}

TEST_F(PagesTest, NoValidItemsStillOpens)
{
    // Kind 3 before 2014 has options but no named items.
    auto f = openForm(10, 0, dayOfIndex(0), 3);
    EXPECT_TRUE(f->isVisible());
    // The form opens visible even though the kind has no rows in any group.
    EXPECT_EQ(rowCount(*f, 0) + rowCount(*f, 1) + rowCount(*f, 2), 0);
    EXPECT_EQ(f->cmbHFld->count(), 0);
}

// Each label, shape, option button and basis combo must be shown, because they are created after
// the form is already on screen.
TEST_F(PagesTest, RowsBuiltAfterShowingAreVisible)
{
    // The rows are made once the form is on screen; each must show itself.
    auto f = openForm(10, 0, dayOfIndex(6), 0);
    ASSERT_TRUE(f->isVisible());
    for (int g : {0, 1}) {
        ASSERT_NE(f->itemLabel(g, 0), nullptr);
        EXPECT_FALSE(f->itemLabel(g, 0)->isHidden()) << g;
        EXPECT_FALSE(f->itemShape(g, 0)->isHidden()) << g;
        EXPECT_FALSE(f->optionButton(g, 0, 0)->isHidden()) << g;
    }
    ASSERT_NE(f->basisCombo(0), nullptr);
    EXPECT_FALSE(f->basisCombo(0)->isHidden());
}
