// The data-import menu: its buttons, each opening its dialog and coming
// back, the EF button disabled until its import is registered, and its
// place on the main menu.

#include "CoreDbTest.h"
#include "CsvMenuLinks.h"
#include "FrmCsvMenuU.h"
#include "FrmImpNTdataU.h"
#include "FrmImpPeopleU.h"
#include "FrmImpShokinU.h"
#include "FrmMainMenuU.h"
#include "ui/Ui.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// stub swaps a registered menu opener for one that records its name in opened. saved keeps each
// replaced real opener so TearDown can put it back for later tests.
class CsvMenuTest : public testsupport::CoreDbTest {
protected:
    void TearDown() override
    {
        // Only names with a saved opener are re-registered. Other registrations are left as the
        // test left them.
        for (const QString &n : CsvMenuScreenNames()) {
            if (saved.contains(n))
                RegisterCsvMenuScreen(n, saved.value(n));
        }
        CoreDbTest::TearDown();
    }
    void stub(const QString &n)
    {
        // Only the first stub of a name saves, so stubbing twice never saves a stub over the real
        // opener.
        if (!saved.contains(n) && CsvMenuScreen(n))
            saved.insert(n, CsvMenuScreen(n));
        // The lambda captures this, so it must not be called after the fixture is gone, which
        // TearDown ensures by restoring the saved openers.
        RegisterCsvMenuScreen(n, [this, n](QWidget &) { opened << n; });
    }
    UiScript ui;
    QStringList opened;
    QHash<QString, TCsvMenuOpener> saved;
};

// Captions and hints follow the order of CsvMenuScreenNames, and so does the focus chain from each
// button to the next.
TEST_F(CsvMenuTest, ButtonsCaptionsAndHints)
{
    TFrmCsvMenu m;
    EXPECT_EQ(m.slblTitle->text(), QStringLiteral("データ取込メニュー"));
    const QStringList captions{QStringLiteral("患者情報CSV取込"), QStringLiteral("患者入院情報CSV取込"),
                               QStringLiteral("職員情報CSV取込"), QStringLiteral("職員配属CSV取込"),
                               QStringLiteral("ＥＦファイル取込")};
    const QStringList hints{QStringLiteral("患者情報のＣＳＶ取り込みを行います。"),
                            QStringLiteral("患者入院情報のＣＳＶ取り込みを行います。"),
                            QStringLiteral("職員情報のＣＳＶ取り込みを行います。"),
                            QStringLiteral("職員配属のＣＳＶ取り込みを行います。"),
                            QStringLiteral("ＥＦファイルの取り込みを行います。")};
    const QStringList names = CsvMenuScreenNames();
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(m.button(names[i])->text(), captions[i]);
        EXPECT_EQ(m.button(names[i])->toolTip(), hints[i]);
    }
    for (int i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ(m.button(names[i])->nextInFocusChain(), m.button(names[i + 1]));
}

TEST_F(CsvMenuTest, EachButtonOpensItsDialogAndComesBack)
{
    // The EF import is stubbed; the four CSV imports are the real dialogs.
    stub(QStringLiteral("bbtn05"));
    QStringList shown;
    // The hook records "dialog name:parent name" and returns 0 at once, so each dialog closes
    // immediately and the test sees that the menu is its parent.
    ui.onModal = [&shown](QDialog *d) {
        shown << d->objectName() + QLatin1Char(':') + d->parentWidget()->objectName();
        return 0;
    };
    TFrmCsvMenu m;
    for (const QString &n : CsvMenuScreenNames())
        m.button(n)->click();
    // The four real dialogs appear in button order. The stubbed EF button shows no dialog and
    // appears only in opened.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("FrmImpKanja:FrmCsvMenu"), QStringLiteral("FrmImpNTdata:FrmCsvMenu"),
                                  QStringLiteral("FrmImpShoku:FrmCsvMenu"), QStringLiteral("FrmImpShokin:FrmCsvMenu")}));
    EXPECT_EQ(opened, QStringList{QStringLiteral("bbtn05")});
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CsvMenuTest, ButtonWithoutDialogStaysDisabled)
{
    // The real opener is saved before unregistering, so TearDown registers it again.
    if (CsvMenuScreen(QStringLiteral("bbtn05")))
        saved.insert(QStringLiteral("bbtn05"), CsvMenuScreen(QStringLiteral("bbtn05")));
    UnregisterCsvMenuScreen(QStringLiteral("bbtn05"));
    TFrmCsvMenu m;
    EXPECT_FALSE(m.bbtn05->isEnabled());
    // Calling the click handler directly, bypassing the disabled button, still opens nothing.
    m.bbtn05Click();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CsvMenuTest, DialogErrorIsReportedAndTheMenuStays)
{
    // stub runs first only to save the real opener, which the throwing one then replaces. The
    // exception text must reach the user as a message.
    stub(QStringLiteral("bbtn01"));
    RegisterCsvMenuScreen(QStringLiteral("bbtn01"), [](QWidget &) { throw std::runtime_error("broken"); });
    TFrmCsvMenu m;
    m.bbtn01Click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("broken")});
}

TEST_F(CsvMenuTest, MainMenuButton05OpensTheMenu)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn05")));
    TFrmMainMenu menu;
    // The query must be set and the rights applied before the button is enabled.
    menu.ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    menu.ApplyUserRights();
    ASSERT_TRUE(menu.button(QStringLiteral("bbtn05"))->isEnabled());
    QString shown;
    ui.onModal = [&shown](QDialog *d) {
        shown = d->objectName();
        return 0;
    };
    menu.button(QStringLiteral("bbtn05"))->click();
    EXPECT_EQ(shown, QStringLiteral("FrmCsvMenu"));
}

}  // namespace
