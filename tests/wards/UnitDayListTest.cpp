// The unit day list and the two ward sub-menus driven headless: rows of a
// day, marks, colours, buttons, overnight leave, settings and the mode.

#include "FrmInpTaniU.h"
#include "FrmMainMenuU.h"
#include "FrmMnuCIU.h"
#include "FrmMnuKAIU.h"
#include "FrmTaniSelectU.h"
#include "IniFile.h"
#include "WardsFixture.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace wardstest {
namespace {

class UnitDayListTest : public WardsTest {
protected:
    void SetUp() override
    {
        WardsTest::SetUp();
        patient(1, QStringLiteral("あ"), QStringLiteral("亜"));
        patient(2, QStringLiteral("い"), QStringLiteral("伊"), 1);
        patient(3, QStringLiteral("う"), QStringLiteral("宇"));
        patient(4, QStringLiteral("え"), QStringLiteral("江"));
        patient(5, QStringLiteral("お"), QStringLiteral("於"));
        // Stays 1 to 4 are kind 4 in ward 1 and stay 5 is kind 3 in ward 2, so a mode-1 list of
        // today holds stays 1, 3 and 2. Stay 2 is the only excluded one, and stay 4 shows only
        // when the list is moved back to yesterday.
        stay(Stay(1, 1, at(-5, "10:00")).kind(4).at(1, 101).entry(1));                      // units today
        stay(Stay(2, 2, at(0, "09:00")).kind(4).at(1, 102).entry(2).excluded());            // begins today
        stay(Stay(3, 3, at(-9, "10:00")).kind(4).at(1, 101).ends(at(0, "10:00"), 1).exit());  // leaves today
        stay(Stay(4, 4, at(-9, "10:00")).kind(4).at(1, 101).ends(at(-1, "10:00"), 1));      // left yesterday
        stay(Stay(5, 5, at(-3, "10:00")).kind(3).at(2, 201).entry());                        // community care
        // Only stay 1 has a unit row on today, with units 1 to 5. That row is why row 0 of the
        // list is white while stay 3, with no units, gets the pale yellow colour.
        units(UnitRow(1, 1, 4, at(0, "00:00"), {1, 2, 3, 4, 5}));
    }
    void TearDown() override
    {
        // Each test may have created these three single-instance forms. They are deleted here so
        // the next test's ShowUnitDayList and main menu build fresh ones; deleting a null pointer
        // does nothing.
        for (QWidget *w : {static_cast<QWidget *>(FrmTaniSelect.data()), static_cast<QWidget *>(FrmMnuKAI.data()),
                           static_cast<QWidget *>(FrmMnuCI.data())})
            delete w;
        WardsTest::TearDown();
    }
    // ShowUnitDayList returns nothing, so the form is reached through the global FrmTaniSelect.
    // Clearing the window state keeps it neither maximised nor minimised.
    TFrmTaniSelect *open(int mode)
    {
        ShowUnitDayList(nullptr, mode);
        FrmTaniSelect->setWindowState(Qt::WindowNoState);
        return FrmTaniSelect.data();
    }
    // Reads one field from every record in list order. Null values become empty strings, so an
    // empty entry in an expectation stands for a null or an empty value.
    QStringList column(TFrmTaniSelect *f, const char *field)
    {
        QStringList r;
        for (int i = 0; i < f->list().recordCount(); ++i)
        {
            const QVariant v = f->list().value(i, QString::fromLatin1(field));
            r << (v.isNull() ? QString() : v.toString());
        }
        return r;
    }
    // Makes current every record whose NTKNO matches, so the last match wins and an absent number
    // leaves the current row as it was. Tests call it again after each action that reloads the
    // list.
    void select(TFrmTaniSelect *f, int NTKNO)
    {
        for (int i = 0; i < f->list().recordCount(); ++i)
            if (f->list().value(i, QStringLiteral("NTKNO")).toInt() == NTKNO)
                f->dbgMei->setCurrentRecNo(i);
    }
    // Reads the background role of grid column 4 for a row. Expectations tell a row with units
    // (white) from one without (0xFF, 0xFF, 0xB3).
    QColor background(TFrmTaniSelect *f, int row)
    {
        return f->dbgMei->model()->index(row, 4).data(Qt::BackgroundRole).value<QColor>();
    }
};

TEST_F(UnitDayListTest, ListsTheKindsRowsOfTheDayWithUnitsMarksAndColours)
{
    TFrmTaniSelect *f = open(1);
    EXPECT_EQ(f->slblTitle->text(), QStringLiteral("回復期リハ単位入力選択画面"));
    EXPECT_EQ(f->dtpDte->date(), today);
    EXPECT_EQ(f->cmbKa->currentIndex(), -1);
    EXPECT_FALSE(f->cbJogai->isChecked());
    // Ordered by ward, room and kana; the first and the leaving day both listed.
    EXPECT_EQ(column(f, "NTKNO"), (QStringList{"1", "3", "2"}));
    EXPECT_EQ(column(f, "JOGMK"), (QStringList{"", "", "除"}));
    EXPECT_EQ(column(f, "SEXNM"), (QStringList{"男", "男", "女"}));
    EXPECT_EQ(column(f, "TAN5"), (QStringList{"5", "", ""}));
    EXPECT_EQ(column(f, "ROOMNM"), (QStringList{"101号", "101号", "102号"}));
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("3"));
    EXPECT_EQ(f->dbgMei->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("廃"));
    EXPECT_EQ(background(f, 0), QColor(Qt::white));
    EXPECT_EQ(background(f, 1), QColor(0xFF, 0xFF, 0xB3));

    // Checking the exclusion box drops stay 2, the only excluded stay, without changing the date.
    f->cbJogai->click();
    EXPECT_EQ(column(f, "NTKNO"), (QStringList{"1", "3"}));
    // One day back, stay 4 (left yesterday) appears and stay 2 (begins today) is gone. Two days
    // forward from there is tomorrow, where only stay 1, which has no end, remains.
    f->btnFBef->click();
    EXPECT_EQ(column(f, "NTKNO"), (QStringList{"1", "3", "4"}));
    f->btnFAft->click();
    f->btnFAft->click();
    EXPECT_EQ(column(f, "NTKNO"), (QStringList{"1"}));

    // Ward 2 holds only the kind-3 stay 5, so the mode-1 list is empty. An empty list blanks the
    // count, disables every row button and hides both leave actions.
    f->cmbByo->setCurrentIndex(f->cmbByo->findData(2));
    EXPECT_TRUE(f->list().isEmpty());
    EXPECT_TRUE(f->lblKENSU->text().isEmpty());
    for (QPushButton *b : {f->bbtnShosai, f->bbtnGai, f->bbtnBackGai, f->bbtnSelInp})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f->actGai->isVisible());
    EXPECT_FALSE(f->actGaiBack->isVisible());
}

TEST_F(UnitDayListTest, SetsAndCancelsALeaveDayAndOffersOnlyWhatTheRowAllows)
{
    // An evaluation on stay 1 today makes setting the leave ask two questions, about the
    // evaluation first and then about today's units.
    evaluation(1, 4, at(0, "08:00"));
    TFrmTaniSelect *f = open(1);
    select(f, 1);
    EXPECT_TRUE(f->bbtnGai->isEnabled());
    EXPECT_FALSE(f->bbtnBackGai->isEnabled());
    EXPECT_TRUE(f->bbtnSelInp->isEnabled());
    EXPECT_TRUE(f->actGai->isVisible());
    EXPECT_FALSE(f->actGaiBack->isVisible());

    // One queued answer per question, consumed in the order they are asked; both are yes, so both
    // deletions go ahead.
    ui.answers.enqueue(true);
    ui.answers.enqueue(true);
    f->bbtnGai->click();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("この患者は既に評価入力されています。評価が削除されますがよろしいですか？"),
                                       QStringLiteral("この日付で既に単位入力されています。入力単位が削除されますがよろしいですか？")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_INPTANI\" WHERE \"NKBN\" = 1"), 0);
    // No current unit row is left for stay 1, and a single leave row with GAI = 1 now exists in
    // D_INPDT.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1 AND \"NKBN\" = 1"), 1);
    // The leave reloads the list, so the row is selected again before its buttons are read.
    select(f, 1);
    EXPECT_EQ(f->currentValue(QStringLiteral("GAIMK")).toString(), QStringLiteral("外泊"));
    EXPECT_EQ(background(f, 0), QColor(Qt::white));
    EXPECT_FALSE(f->bbtnGai->isEnabled());
    EXPECT_TRUE(f->bbtnBackGai->isEnabled());
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());
    EXPECT_TRUE(f->actGaiBack->isVisible());

    // No unit input on a leave day, by button or double click.
    int modals = 0;
    // Every modal dialog is counted. On a leave day neither the button handler nor the
    // double-click handler may open the unit input.
    ui.onModal = [&](QDialog *) { ++modals; return 0; };
    f->bbtnSelInpClick();
    f->dbgMeiDblClick();
    EXPECT_EQ(modals, 0);

    ui.clear();
    // Cancelling the leave asks nothing and removes the GAI row, but it does not bring back the
    // deleted units.
    f->bbtnBackGai->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1 AND \"NKBN\" = 1"), 0);
    select(f, 1);
    EXPECT_EQ(f->currentValue(QStringLiteral("GAIHAKU")).toInt(), 0);
    EXPECT_EQ(background(f, 0), QColor(0xFF, 0xFF, 0xB3));  // the units stay deleted
}

TEST_F(UnitDayListTest, ClosedDayIsRefusedBeforeAnyQuestion)
{
    // Closing on today makes today a closed day. Stay 3 is chosen because its leaving day would
    // otherwise raise a question; the closed-day message must come before it, and nothing is
    // written.
    closingDate(day(0));
    TFrmTaniSelect *f = open(1);
    select(f, 3);  // its leaving day would ask a question
    f->actGaiExecute();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("確定日以前の情報は更新できません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("単位入力日別選択"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\""), 0);
}

TEST_F(UnitDayListTest, UnitInputFromARowOpensOnItsPatientAndDayAndReselectsIt)
{
    TFrmTaniSelect *f = open(1);
    select(f, 3);
    // The unit input runs as a modal, so the test acts inside the callback. It sets TAN2 (index 1)
    // to 2 and saves; after the dialog returns, the list has reloaded and stay 3 is current again.
    ui.onModal = [&](QDialog *d) {
        auto *in = qobject_cast<TFrmInpTani *>(d);
        EXPECT_NE(in, nullptr);
        if (in) {
            in->show();  // the screen starts on its show
            EXPECT_EQ(in->FCKKBN, 1);
            EXPECT_EQ(in->nedtID->value(), 3);
            EXPECT_EQ(in->day(), today);
            in->nedtTAN[1]->setValue(2);
            in->bbtnUpdate->click();
        }
        return 0;
    };
    f->bbtnSelInp->click();
    EXPECT_EQ(f->currentValue(QStringLiteral("NTKNO")).toInt(), 3);
    EXPECT_EQ(f->currentValue(QStringLiteral("TAN2")).toInt(), 2);
    EXPECT_EQ(background(f, f->dbgMei->currentRecNo()), QColor(Qt::white));
}

TEST_F(UnitDayListTest, SettingsFileSetsTheFiltersAndUnknownCodesChooseAll)
{
    struct Case {
        const char *name;
        int ka, byo, jogai;
        const char *kaText, *byoText;
        QStringList rows;
    } cases[] = {
        {"known ward, unknown department", 77, 1, 0, "全て", "回復病棟", {"1", "3", "2"}},
        {"unknown ward, excluded hidden", 1, 99, 1, "内科", "全て", {"1", "3"}},
    };
    for (const Case &c : cases) {
        // Settings are written after the previous case's form was only hidden. The second case's
        // expectations show that they are read again on the next open.
        WriteIniInt(QStringLiteral("TANISELECT"), QStringLiteral("KA"), c.ka);
        WriteIniInt(QStringLiteral("TANISELECT"), QStringLiteral("BYO"), c.byo);
        WriteIniInt(QStringLiteral("TANISELECT"), QStringLiteral("JOGAI"), c.jogai);
        TFrmTaniSelect *f = open(1);
        EXPECT_EQ(f->cmbKa->currentText(), QString::fromUtf8(c.kaText)) << c.name;
        EXPECT_EQ(f->cmbByo->currentText(), QString::fromUtf8(c.byoText)) << c.name;
        EXPECT_EQ(f->cbJogai->isChecked(), c.jogai == 1) << c.name;
        EXPECT_EQ(column(f, "NTKNO"), c.rows) << c.name;
        f->close();
        EXPECT_FALSE(FrmTaniSelect.isNull()) << c.name;  // only hidden
    }
}

TEST_F(UnitDayListTest, TheOtherSubMenuSwitchesAVisibleListToItsMode)
{
    TFrmTaniSelect *f = open(1);
    ASSERT_EQ(column(f, "NTKNO"), (QStringList{"1", "3", "2"}));
    // Opening in mode 0 while the list is shown returns the same form and switches its title, the
    // header of column 15 and its rows to the community-care stay 5.
    TFrmTaniSelect *g = open(0);
    EXPECT_EQ(g, f);
    EXPECT_EQ(f->slblTitle->text(), QStringLiteral("地域包括ケア単位入力選択画面"));
    EXPECT_EQ(f->dbgMei->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("が"));
    EXPECT_EQ(column(f, "NTKNO"), QStringList{"5"});
}

TEST_F(UnitDayListTest, SubMenusAreSingleInstancesThatClosingOnlyHides)
{
    struct Case {
        const char *button;
        const char *title;
        int mode;
    } cases[] = {{"bbtn20", "回復期リハ関係", 1}, {"bbtn19", "地域包括ケア関係", 0}};
    {
        // The menu lives in this block so it is destroyed before CreateCommonQueries runs below.
        TFrmMainMenu menu;
        menu.ApplyUserRights();
        for (const Case &c : cases) {
            ASSERT_TRUE(IsMainMenuScreenRegistered(QString::fromLatin1(c.button))) << c.button;
            menu.OpenScreen(QString::fromLatin1(c.button));
            TFrmWardMenu *m = c.mode == 1 ? static_cast<TFrmWardMenu *>(FrmMnuKAI.data())
                                          : static_cast<TFrmWardMenu *>(FrmMnuCI.data());
            ASSERT_NE(m, nullptr) << c.button;
            EXPECT_EQ(m->slblTitle->text(), QString::fromUtf8(c.title));
            EXPECT_TRUE(m->isVisible());
            // Closing only hides the sub-menu. Opening the same button again shows the same
            // instance rather than a new one.
            m->close();
            EXPECT_FALSE(m->isVisible());
            menu.OpenScreen(QString::fromLatin1(c.button));
            EXPECT_EQ(c.mode == 1 ? static_cast<TFrmWardMenu *>(FrmMnuKAI.data())
                                  : static_cast<TFrmWardMenu *>(FrmMnuCI.data()),
                      m);
            EXPECT_TRUE(m->isVisible());

            // Unit input in the menu's mode on today's date, with no patient.
            int modals = 0;
            // bbtn02 must open exactly one unit input in the menu's mode, on today, with patient
            // number 0.
            ui.onModal = [&](QDialog *d) {
                auto *in = qobject_cast<TFrmInpTani *>(d);
                EXPECT_NE(in, nullptr);
                if (in) {
                    in->show();
                    EXPECT_EQ(in->FCKKBN, c.mode);
                    EXPECT_EQ(in->day(), today);
                    EXPECT_EQ(in->nedtID->value(), 0);
                }
                ++modals;
                return 0;
            };
            m->button(QStringLiteral("bbtn02"))->click();
            EXPECT_EQ(modals, 1);
            // bbtn01 opens the day list in the menu's mode; it is closed before the next case so
            // the mode switch starts from a hidden list.
            m->button(QStringLiteral("bbtn01"))->click();
            ASSERT_FALSE(FrmTaniSelect.isNull());
            EXPECT_EQ(FrmTaniSelect->FCKKBN, c.mode);
            EXPECT_TRUE(FrmTaniSelect->isVisible());
            FrmTaniSelect->close();
        }
        delete FrmMnuKAI.data();
        delete FrmMnuCI.data();
        delete FrmTaniSelect.data();
    }
    CreateCommonQueries();  // the main menu frees them when it goes
}

}  // namespace
}  // namespace wardstest
