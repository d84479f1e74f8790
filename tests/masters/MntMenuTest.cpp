// The master menu: its buttons follow their openers and the rank, the ward
// tests of 07 and 08, and its place on the main menu.

#include "CoreDbTest.h"
#include "FrmMainMenuU.h"
#include "FrmMntMenuU.h"
#include "MntMenuLinks.h"
#include "ui/Ui.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// This is the warning a room screen gives when it is refused for lack of a ward. It is compared
// exactly, so its CR LF line break must match the screen's text.
const QString kNoWard = QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。");

class MntMenuTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Each name's real opener is saved before it is replaced by one that only records the name
        // in opened. A click can then be observed without building the real screen.
        for (const QString &n : MntMenuScreenNames()) {
            saved.insert(n, MntMenuScreen(n));
            RegisterMntMenuScreen(n, [this, n](QWidget &) { opened << n; });
        }
    }
    void TearDown() override
    {
        for (const QString &n : MntMenuScreenNames()) {
            // Each saved opener is put back, and a name that had none is unregistered. This keeps
            // a test that replaces or removes an opener from affecting later tests in the same
            // process.
            if (saved.value(n))
                RegisterMntMenuScreen(n, saved.value(n));
            else
                UnregisterMntMenuScreen(n);
        }
        CoreDbTest::TearDown();
    }
    void ward(int cd, int dspkbn)
    {
        // This writes through raw SQL, unlike the fixture helpers. Every ward gets the same name,
        // and only its code and DSPKBN vary.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BYOTO\" (\"BYOCD\", \"BYONM\", \"DSPKBN\") VALUES (%1, '病棟', %2)")
                 .arg(cd)
                 .arg(dspkbn));
    }
    QStringList enabled(TFrmMntMenu &m)
    {
        // The names are collected in MntMenuScreenNames order, so the result can be compared with
        // a whole expected list, and that comparison also checks the order.
        QStringList r;
        for (const QString &n : MntMenuScreenNames())
            if (m.button(n)->isEnabled())
                r << n;
        return r;
    }
    UiScript ui;
    QStringList opened;
    QHash<QString, TMntMenuOpener> saved;
};

TEST_F(MntMenuTest, ButtonsInTheirColumnsAndCaptions)
{
    TFrmMntMenu m;
    const QStringList captions{QStringLiteral("ユーザーメンテ"), QStringLiteral("機能権限メンテ"),
                               QStringLiteral("定義・基準・留意メンテ"), QStringLiteral("判断の根拠メンテ"),
                               QStringLiteral("診療科メンテ"), QStringLiteral("病棟メンテ"),
                               QStringLiteral("病室メンテ"), QStringLiteral("病室詳細メンテ"),
                               QStringLiteral("システム設定画面")};
    const QStringList names = MntMenuScreenNames();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(m.button(names[i])->text(), captions[i]) << names[i].toStdString();
    EXPECT_EQ(m.slblTitle->text(), QStringLiteral("基本マスタメンテメニュー"));
    // Tab order 01 .. 08, then 99.
    for (int i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ(m.button(names[i])->nextInFocusChain(), m.button(names[i + 1])) << names[i].toStdString();
}

TEST_F(MntMenuTest, AdministratorGetsEveryRegisteredButton)
{
    TFrmMntMenu m;
    // gintUserRank is left as the base fixture set it, and every registered name must come back
    // enabled, in order.
    EXPECT_EQ(enabled(m), MntMenuScreenNames());
}

TEST_F(MntMenuTest, ButtonWithoutOpenerStaysDisabled)
{
    // Removing an opener must disable its button at construction. Calling the click handler
    // directly must still open nothing, so the handler checks for an opener as well.
    UnregisterMntMenuScreen(QStringLiteral("bbtn03"));
    UnregisterMntMenuScreen(QStringLiteral("bbtn08"));
    TFrmMntMenu m;
    EXPECT_FALSE(m.bbtn03->isEnabled());
    EXPECT_FALSE(m.bbtn08->isEnabled());
    m.bbtn03Click();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MntMenuTest, UsersRightsAndSettingsForAdministratorsOnly)
{
    struct Case {
        const char *name;
        int rank;
        QStringList expected;
    };
    const QStringList lower{QStringLiteral("bbtn03"), QStringLiteral("bbtn04"), QStringLiteral("bbtn05"),
                            QStringLiteral("bbtn06"), QStringLiteral("bbtn07"), QStringLiteral("bbtn08")};
    // Ranks 0 and 1 get only bbtn03 to bbtn08, while rank 2 gets every name. The three restricted
    // buttons are then clicked directly. Three opens are expected only for rank 2, so the handlers
    // check the rank themselves and do not rely only on the disabled state.
    const Case cases[] = {
        {"general", 0, lower},
        {"updater", 1, lower},
        {"administrator", 2, MntMenuScreenNames()},
    };
    for (const Case &c : cases) {
        // The global rank is set before each menu is constructed, and opened is cleared at the end
        // of each pass so the count belongs to one rank.
        gintUserRank = c.rank;
        TFrmMntMenu m;
        EXPECT_EQ(enabled(m), c.expected) << c.name;
        m.bbtn01Click();
        m.bbtn02Click();
        m.bbtn99Click();
        EXPECT_EQ(opened.size(), c.rank == 2 ? 3 : 0) << c.name;
        opened.clear();
    }
}

TEST_F(MntMenuTest, UpdaterAllowedTheMenuStillCannotChangeRights)
{
    // Right 1 lowered to rank 1: an updater reaches the menu from the main menu.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BCTRL\" SET \"RANK\" = 1 WHERE \"GRP\" = 10 AND \"NO\" = 1"));
    gintUserRank = 1;
    TFrmMainMenu main;
    // ApplyUserRights is called only after ADOQ has been given a query on dmMAIN->ADOCPOST.
    main.ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    main.ApplyUserRights();
    ASSERT_TRUE(main.button(QStringLiteral("bbtn01"))->isEnabled());

    TFrmMntMenu *seen = nullptr;
    QStringList states;
    // The hook inspects the menu while it is being shown modally and returns Rejected in place of
    // a user's choice. states is captured there because the menu is gone once the click returns.
    ui.onModal = [&](QDialog *d) {
        seen = dynamic_cast<TFrmMntMenu *>(d);
        if (seen)
            states = enabled(*seen);
        return int(QDialog::Rejected);
    };
    main.bbtn01Click();
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(states.contains(QStringLiteral("bbtn01")));
    EXPECT_FALSE(states.contains(QStringLiteral("bbtn02")));
    EXPECT_FALSE(states.contains(QStringLiteral("bbtn99")));
    EXPECT_TRUE(states.contains(QStringLiteral("bbtn05")));
}

TEST_F(MntMenuTest, WardTestsOfRoomsAndRoomDetails)
{
    struct Case {
        const char *name;
        QList<int> wardsDspkbn;  // one ward per entry, its DSPKBN
        bool roomsOpen;
        bool detailsOpen;
    };
    // With no ward, both screens are refused with kNoWard. With only DSPKBN 1 wards, bbtn07 is
    // refused but bbtn08 opens. With one DSPKBN 0 ward, both open.
    const Case cases[] = {
        {"no ward", {}, false, false},
        {"only hidden wards", {1, 1}, false, true},
        {"a displayed ward", {1, 0}, true, true},
    };
    for (const Case &c : cases) {
        // The table is emptied so each case sees only the wards it writes, coded 1, 2 and so on.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
        for (int i = 0; i < c.wardsDspkbn.size(); ++i)
            ward(i + 1, c.wardsDspkbn[i]);
        TFrmMntMenu m;
        // The recorders are cleared after the menu is built, so only what the click itself
        // produces is checked.
        ui.clear();
        opened.clear();
        m.bbtn07Click();
        EXPECT_EQ(opened.contains(QStringLiteral("bbtn07")), c.roomsOpen) << c.name;
        EXPECT_EQ(ui.saw(kNoWard), !c.roomsOpen) << c.name;
        ui.clear();
        m.bbtn08Click();
        EXPECT_EQ(opened.contains(QStringLiteral("bbtn08")), c.detailsOpen) << c.name;
        EXPECT_EQ(ui.saw(kNoWard), !c.detailsOpen) << c.name;
        // For a refused case, the last message must be a Warning captioned RIV2.
        if (!c.detailsOpen) {
            ASSERT_NE(ui.last(), nullptr);
            EXPECT_EQ(ui.last()->kind, Ui::Kind::Warning);
            EXPECT_EQ(ui.last()->caption, QStringLiteral("RIV2"));
        }
    }
}

TEST_F(MntMenuTest, ScreenErrorIsReportedAndMenuStays)
{
    // The opener throws. Exactly one Error message is expected, and the button must stay enabled
    // afterwards, so one failing screen leaves the menu usable.
    RegisterMntMenuScreen(QStringLiteral("bbtn05"), [](QWidget &) { throw std::runtime_error("boom"); });
    TFrmMntMenu m;
    m.bbtn05Click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Error);
    EXPECT_TRUE(m.bbtn05->isEnabled());
}

TEST_F(MntMenuTest, OpenedModallyFromMainMenuButtonOne)
{
    // The main menu's bbtn01 needs a registered screen; without it the click below would open
    // nothing and shown would stay 0.
    ASSERT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn01")));
    TFrmMainMenu main;
    main.ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    main.ApplyUserRights();
    int shown = 0;
    ui.onModal = [&](QDialog *d) {
        if (auto *m = dynamic_cast<TFrmMntMenu *>(d)) {
            ++shown;
            // The menu is parented to the main menu window.
            EXPECT_EQ(m->parentWidget(), &main);
        }
        return int(QDialog::Rejected);
    };
    // Option 1 switched on while the menu was open: read again after it.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 1000"));
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\") VALUES (1000, 1)"));
    main.bbtn01Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(gblnOpt1);
}

}  // namespace
