// Links between screens follow the right of the linked screen's own
// main-menu button: a user below it finds the link closed, and a screen left
// open across a login as a lower-ranked user refuses the link.

#include "MenuFixture.h"

#include "FrmInpTaniU.h"
#include "FrmMainSelect2U.h"
#include "FrmMainSelectU.h"
#include "FrmMntKanjaU.h"
#include "FrmMnuCIU.h"
#include "FrmMnuKAIU.h"
#include "FrmNTMainU.h"
#include "FrmOptMenu1U.h"
#include "FrmOptMenu2U.h"
#include "FrmOut49U.h"
#include "FrmOut49_23U.h"
#include "FrmOut49_56U.h"
#include "FrmOut50NU.h"
#include "FrmOut50TU.h"
#include "FrmOut50_3U.h"
#include "FrmOutChkKaiU.h"
#include "FrmSelInpCU.h"
#include "FrmSelSummU.h"
#include "FrmSrcBedU.h"
#include "FrmTaniSelectU.h"
#include "Seed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <type_traits>
#include <typeinfo>

using namespace startuptest;

namespace {

const QString kRefused = QStringLiteral("この機能を使用する権限がありません。");

class LinkRightsTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
        testsupport::insertRoom(conn(), 1, 101, QStringLiteral("101号室"));
        testsupport::insertDept(conn(), 1, QStringLiteral("内科"), QStringLiteral("内"));
    }
    void TearDown() override
    {
        closeAll();
        MenuTest::TearDown();
    }
    // A login through the dialog; every other modal screen is only noted.
    void logInAs(TFrmMainMenu &m, int rank, bool first)
    {
        logIn(m, rank, first);
        ui.onModal = [this](QDialog *d) {
            modals << QString::fromLatin1(typeid(*d).name());
            return int(QDialog::Rejected);
        };
    }
    // A screen of type `type` came up: modally, or as a window still shown.
    bool opened(const char *type) const
    {
        if (modals.contains(QString::fromLatin1(type)))
            return true;
        for (QWidget *w : QApplication::allWidgets())
            if (w->isWindow() && w->isVisible() && QString::fromLatin1(typeid(*w).name()) == QString::fromLatin1(type))
                return true;
        return false;
    }
    void closeAll()
    {
        for (QWidget *w : {static_cast<QWidget *>(FrmNTMain.data()), static_cast<QWidget *>(FrmTaniSelect.data()),
                           static_cast<QWidget *>(FrmMainSelect.data()), static_cast<QWidget *>(FrmMainSelect2.data())})
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modals.clear();
    }

    QStringList modals;
};

// A screen that holds links, opened as its opener would.
using THost = std::function<QWidget *(TFrmMainMenu &)>;

template <class TForm>
THost plainHost()
{
    return [](TFrmMainMenu &m) -> QWidget * {
        auto *f = new TForm(&m);
        f->show();
        return f;
    };
}

// A modeless single instance; the monthly grid starts after its first paint.
template <class TForm>
THost keptHost(QPointer<TForm> &instance)
{
    return [&instance](TFrmMainMenu &m) -> QWidget * {
        instance = new TForm(&m);
        instance->setWindowState(Qt::WindowNoState);
        instance->show();
        if constexpr (std::is_same_v<TForm, TFrmMainSelect2>) {
            EXPECT_TRUE(QTest::qWaitFor([&instance] { return instance->started(); }, 5000));
        }
        return instance.data();
    };
}

TEST_F(LinkRightsTest, EveryLinkFollowsTheRightOfItsScreensOwnButton)
{
    // The patient master's link calls its handler, as a keyboard shortcut
    // or a test would even while the button is disabled; the others click.
    using TUse = std::function<void(QWidget *host, QAbstractButton *link)>;
    const TUse click = [](QWidget *, QAbstractButton *b) { b->click(); };
    const TUse ntkan = [](QWidget *h, QAbstractButton *) { static_cast<TFrmMntKanja *>(h)->bbtnNTkanClick(); };
    const TUse inpC = [](QWidget *h, QAbstractButton *) { static_cast<TFrmMainSelect *>(h)->bbtnInpCClick(); };
    const TUse inpC2 = [](QWidget *h, QAbstractButton *) { static_cast<TFrmMainSelect2 *>(h)->bbtnInpCClick(); };
    struct Link {
        const char *name;
        THost host;
        const char *button;
        TUse use;
        int no;    // the linked screen's own main-menu button
        int rank;  // the rank its row asks for
        const char *target;
    };
    const QList<Link> links{
        {"patient master → 入退院管理", plainHost<TFrmMntKanja>(), "bbtnNTkan", ntkan, 7, 2, typeid(TFrmNTMain).name()},
        {"daily → Ｃ項目該当日入力", keptHost(FrmMainSelect), "bbtnInpC", inpC, 22, 1, typeid(TFrmSelInpC).name()},
        {"monthly → Ｃ項目該当日入力", keptHost(FrmMainSelect2), "bbtnInpC", inpC2, 22, 2, typeid(TFrmSelInpC).name()},
        {"地域包括ケア → 単位入力選択画面", plainHost<TFrmMnuCI>(), "bbtn01", click, 19, 1, typeid(TFrmTaniSelect).name()},
        {"地域包括ケア → 単位入力", plainHost<TFrmMnuCI>(), "bbtn02", click, 19, 2, typeid(TFrmInpTani).name()},
        {"地域包括ケア → 様式50 入院", plainHost<TFrmMnuCI>(), "bbtn03", click, 19, 1, typeid(TFrmOut50N).name()},
        {"地域包括ケア → 様式50 退院", plainHost<TFrmMnuCI>(), "bbtn04", click, 19, 2, typeid(TFrmOut50T).name()},
        {"地域包括ケア → 様式50の3", plainHost<TFrmMnuCI>(), "bbtn05", click, 19, 1, typeid(TFrmOut50_3).name()},
        {"回復期リハ → 単位入力選択画面", plainHost<TFrmMnuKAI>(), "bbtn01", click, 20, 2, typeid(TFrmTaniSelect).name()},
        {"回復期リハ → 単位入力", plainHost<TFrmMnuKAI>(), "bbtn02", click, 20, 1, typeid(TFrmInpTani).name()},
        {"回復期リハ → 評価入力確認リスト", plainHost<TFrmMnuKAI>(), "bbtn03", click, 20, 2, typeid(TFrmOutChkKai).name()},
        {"回復期リハ → 様式49", plainHost<TFrmMnuKAI>(), "bbtn04", click, 20, 1, typeid(TFrmOut49).name()},
        {"回復期リハ → 様式49の2.3.4", plainHost<TFrmMnuKAI>(), "bbtn05", click, 20, 2, typeid(TFrmOut49_23).name()},
        {"回復期リハ → 様式49の5.6", plainHost<TFrmMnuKAI>(), "bbtn06", click, 20, 1, typeid(TFrmOut49_56).name()},
    };
    for (const Link &l : links) {
        SCOPED_TRACE(l.name);
        setRights(shippedRights());
        setRight(l.no, l.rank);
        TFrmMainMenu m;
        auto linkOf = [&](QWidget *host) {
            auto *b = host->findChild<QAbstractButton *>(QString::fromLatin1(l.button));
            EXPECT_NE(b, nullptr);
            return b;
        };

        // One rank below: the link is closed and does nothing.
        logInAs(m, l.rank - 1, true);
        QWidget *host = l.host(m);
        QAbstractButton *link = linkOf(host);
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->isEnabled());
        ui.clear();
        l.use(host, link);
        EXPECT_FALSE(opened(l.target));
        EXPECT_FALSE(ui.saw(kRefused));
        delete host;
        closeAll();

        // At the rank: the link opens its screen.
        logInAs(m, l.rank, false);
        host = l.host(m);
        link = linkOf(host);
        EXPECT_TRUE(link->isEnabled());
        ui.clear();
        l.use(host, link);
        EXPECT_TRUE(opened(l.target));
        EXPECT_FALSE(ui.saw(kRefused));

        // The screen stays open while a lower-ranked user logs in: the link
        // refuses, says so and closes.
        modals.clear();
        if (QWidget *w = FrmNTMain.data(); w && w != host)
            delete w;
        if (QWidget *w = FrmTaniSelect.data(); w && w != host)
            delete w;
        logInAs(m, l.rank - 1, false);
        ui.clear();
        l.use(host, link);
        EXPECT_FALSE(opened(l.target));
        EXPECT_EQ(ui.messages.size(), 1);
        const UiScript::Message *said = ui.last();
        EXPECT_TRUE(said && said->kind == Ui::Kind::Warning && said->text == kRefused);
        EXPECT_FALSE(link->isEnabled());
        delete host;
        closeAll();
    }
}

TEST_F(LinkRightsTest, OptionSubMenusFollowTheirOptionSwitch)
{
    struct Case {
        const char *name;
        int code;
        std::function<TFrmOptMenuBase *(QWidget *)> menu;
        const char *target;  // of the first button
    };
    const QList<Case> cases{
        {"簡易病床管理", 1000, [](QWidget *o) -> TFrmOptMenuBase * { return new TFrmOptMenu1(o); },
         typeid(TFrmSrcBed).name()},
        {"看護要約", 2000, [](QWidget *o) -> TFrmOptMenuBase * { return new TFrmOptMenu2(o); },
         typeid(TFrmSelSumm).name()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmMainMenu m;
        logInAs(m, 2, true);
        auto buttons = [](TFrmOptMenuBase *menu) {
            return menu->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^bbtnO\\d$")));
        };

        // Switched on: every button opens.
        setSystem(c.code, QStringLiteral("1"));
        std::unique_ptr<TFrmOptMenuBase> menu(c.menu(&m));
        menu->show();
        const auto list = buttons(menu.get());
        ASSERT_FALSE(list.isEmpty());
        for (QAbstractButton *b : list)
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QAbstractButton *first = menu->findChild<QAbstractButton *>(QStringLiteral("bbtnO1"));
        first->click();
        EXPECT_TRUE(opened(c.target));

        // Switched off at another workstation while the menu is open.
        setSystem(c.code, QStringLiteral("0"));
        modals.clear();
        ui.clear();
        first->click();
        EXPECT_FALSE(opened(c.target));
        EXPECT_TRUE(ui.saw(kRefused));
        EXPECT_FALSE(first->isEnabled());

        // A menu shown while the option is off offers nothing.
        menu.reset(c.menu(&m));
        menu->show();
        for (QAbstractButton *b : buttons(menu.get()))
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        closeAll();
    }
}

}  // namespace
