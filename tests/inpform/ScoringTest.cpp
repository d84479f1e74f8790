// Live scores and criterion text of the input form.

#include "EvalFixture.h"

#include "FrmInpUFldU.h"

#include <QCheckBox>
#include <QPushButton>

using namespace evaltest;

namespace {

struct Click {
    int g, i, p;
};

class ScoringTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
        addStay(10, 1, 0, at(2014, 1, 1, 10, 0));
        // A and C by hand, so that no page is locked.
        setSystem(310, QStringLiteral("\"NUM1\" = 0, \"NUM2\" = 1"));
    }

    // Ticks the given sub-item boxes in the next sub-item dialog.
    void tickInDialog(QList<int> boxes)
    {
        ui->onModal = [boxes, this](QDialog *d) {
            auto *u = qobject_cast<TFrmInpUFld *>(d);
            EXPECT_NE(u, nullptr);
            u->show();
            for (int k = 1; u->checkBox(k); ++k)
                u->checkBox(k)->setChecked(boxes.contains(k));
            lastTitle = u->slblTitle->text();
            u->bbtnExec->click();
            return u->result();
        };
    }
    QString lastTitle;
};

}  // namespace

TEST_F(ScoringTest, TotalsAndCriterionFollowEveryClick)
{
    struct Case {
        const char *name;
        int kind;
        QDate day;
        QList<Click> clicks;  // after every item at position 0
        QList<int> subItems;  // ticked in the dialog of A06 position 2
        int A, B, C;
        const char16_t *text;
        bool green;
    } cases[] = {
        // 2014: A 2 and B 3 reach the thresholds (2, 3, both).
        {"2014 both thresholds", 0, QDate(2015, 6, 1), {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 1}}, {}, 2, 3, 0,
         u"基準以上", true},
        {"2014 B short", 0, QDate(2015, 6, 1), {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}}, {}, 2, 2, 0, u"", false},
        // 2022: the state of 移乗 counts only with assistance given.
        {"2022 assistance given", 0, QDate(2023, 6, 1), {{1, 1, 2}, {1, 7, 1}}, {}, 0, 2, 0, u"", false},
        {"2022 no assistance", 0, QDate(2023, 6, 1), {{1, 1, 2}}, {}, 0, 0, 0, u"", false},
        // 2024: 専門的な治療・処置 with a bonus sub-item scores one more.
        {"2024 bonus", 0, QDate(2025, 6, 1), {{0, 5, 2}}, {3}, 3, 0, 0, u"基準(1)以上", true},
        {"2024 without bonus", 0, QDate(2025, 6, 1), {{0, 5, 2}}, {10}, 2, 0, 0, u"基準(2)以上", true},
        // 2024 HCU: 中心静脈圧測定 is one of the criterion (1) items.
        {"2024 HCU", 1, QDate(2025, 6, 1), {{0, 6, 1}}, {}, 1, 0, 0, u"基準(1)以上", true},
        // A C item meets the general-ward criterion by itself.
        {"2020 C item", 0, QDate(2021, 6, 1), {{2, 0, 1}}, {}, 0, 0, 1, u"基準以上", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = openForm(10, 0, c.day, c.kind);
        chooseAllZero(*f);
        tickInDialog(c.subItems);
        std::array<int, 15> A{};
        std::array<int, 13> B{};
        std::array<int, 9> C{};
        std::array<int, 13> U{};
        for (const Click &k : c.clicks) {
            choose(*f, k.g, k.i, k.p);
            (k.g == 0 ? A[k.i] : k.g == 1 ? B[k.i] : C[k.i]) = k.p;
        }
        if (f->FKptn >= 6)
            for (int b : c.subItems)
                U[b - 1] = 1;
        TJudgeResult want;
        std::array<int, 15> judged = A;  // the judgement may raise A06
        JudgeCriteria(f->FKptn, c.kind, judged, B, C, U, GetKijun(c.kind, f->FdtmNDTE), want);

        EXPECT_EQ(f->lblAten->text().toInt(), c.A);
        EXPECT_EQ(f->lblBten->text().toInt(), c.B);
        EXPECT_EQ(f->lblCten->text().toInt(), c.C);
        EXPECT_EQ(want.A, c.A);
        EXPECT_EQ(want.B, c.B);
        EXPECT_EQ(want.C, c.C);
        EXPECT_EQ(f->lblKIJO->text(), QString::fromUtf16(c.text));
        EXPECT_EQ(f->lblKIJO->palette().color(QPalette::Window) != QColor(Qt::white), c.green);

        // The stored values keep the chosen position; only the score has the bonus.
        TItemValues v;
        f->CollectItemValues(v);
        EXPECT_EQ(v.A, A);
        EXPECT_EQ(v.B, B);
    }
}

TEST_F(ScoringTest, AHiddenPressedOptionCountsZero)
{
    auto f = openForm(10, 0, QDate(2025, 6, 1), 0);
    chooseAllZero(*f);
    // 創傷処置 has no position 2; pressing it anyway scores nothing.
    f->optionButton(0, 0, 2)->setDown(true);
    f->ShowTotals();
    EXPECT_EQ(f->lblAten->text(), QStringLiteral("0"));
}

TEST_F(ScoringTest, ZeroButtonsSetTheirGroup)
{
    auto f = openForm(10, 0, QDate(2023, 6, 1), 0);
    choose(*f, 1, 0, 2);
    f->bbtnBzero->click();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(down(*f, 1, i), 0) << i;
    EXPECT_EQ(f->lblBten->text(), QStringLiteral("0"));
    EXPECT_EQ(f->itemLabel(1, 3)->palette().color(QPalette::Window), QColor(192, 220, 192));
}
