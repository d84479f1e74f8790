#pragma once
// The client's main form: login, the user strip, the buttons and menus that
// open every screen, enabled by rank, function rights (M_BCTRL) and option
// switches (M_SYSTEM).
//
// Screens of the later subsystems are not linked into core. Each registers
// its opener under the name of its button or menu item, in its own .cpp:
//
//   RIV2_MAIN_MENU_SCREEN(bbtn09, MainMenuModal<TFrmOutNyuKan>());
//
// A button or item without an opener stays disabled; with one it follows the
// rights. See MainMenuScreenNames() for the names.

#include "FrmOBaseU.h"
#include "db/Db.h"
#include "ui/Ui.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class TFrmMainMenu;
class TWakuLabel;

// Opens one screen; `menu` is its owner.
using TMainMenuOpener = std::function<void(TFrmMainMenu &menu)>;

// Registers the opener of the button or menu item `name`; returns true so it
// can initialise a static. A second registration replaces the first.
bool RegisterMainMenuScreen(const QString &name, TMainMenuOpener opener);
void UnregisterMainMenuScreen(const QString &name);
bool IsMainMenuScreenRegistered(const QString &name);
// Every name that takes an opener: bbtn01..bbtn24, bbtnCust, bbtnOpt1..3,
// N7, N8, N10, N11.
QStringList MainMenuScreenNames();

#define RIV2_MAIN_MENU_SCREEN(name, opener) \
    static const bool riv2MainMenuScreen_##name = RegisterMainMenuScreen(QStringLiteral(#name), opener)

class TFrmMainMenu : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmMainMenu(QWidget *parent = nullptr);
    ~TFrmMainMenu() override;

    // User strip.
    QWidget *pnlUser;
    TWakuLabel *lblUserRank;
    TWakuLabel *lblUserID;
    TWakuLabel *lblUserNm;

    QGroupBox *grpSettings;
    QGroupBox *grpDaily;
    QGroupBox *grpOutput;
    QGroupBox *grpOption;
    QGroupBox *grpWards;
    QPushButton *bbtnClose;
    QPushButton *bbtnCust;
    QPushButton *bbtnOpt1;
    QPushButton *bbtnOpt2;
    QPushButton *bbtnOpt3;

    QMenuBar *MainMenu1;
    QMenu *N1;
    QAction *miLogIn;
    QAction *miSU;
    QMenu *N2;
    QAction *N7;
    QAction *N8;
    QAction *N10;
    QAction *N11;
    QMenu *N3;
    QAction *N4;
    QAction *N6;

    std::unique_ptr<db::Query> ADOQ;
    // Folder searched for the help file (the program's own by default).
    QString FstrHelpDir;

    // A button "bbtn01".."bbtn24" (or any named button of the menu).
    QPushButton *button(const QString &name) const;
    QAction *menuItem(const QString &name) const;

    // First show: shared queries, login, switches and rights. False when the
    // login did not succeed and the main menu closed.
    bool InitMainMenu();
    void ApplyOptionSwitches();
    void ApplyUserRights();
    // Accounts for staff without one; true when the run was committed.
    bool GenerateUsersFromStaff();
    void FormClose();
    // A later start asked this instance to come forward.
    void BringToFront();

    // Handlers.
    void bbtn01Click();
    void bbtn02Click() { OpenScreen(QStringLiteral("bbtn02")); }
    void bbtn03Click() { OpenScreen(QStringLiteral("bbtn03")); }
    void bbtn04Click() { OpenScreen(QStringLiteral("bbtn04")); }
    void bbtn05Click() { OpenScreen(QStringLiteral("bbtn05")); }
    void BitBtn10Click() { OpenScreen(QStringLiteral("bbtn06")); }
    void bbtn24Click() { OpenScreen(QStringLiteral("bbtn24")); }
    void BitBtn6Click() { OpenScreen(QStringLiteral("bbtn08")); }
    void bbtn14Click() { OpenScreen(QStringLiteral("bbtn14")); }
    void BitBtn5Click() { OpenScreen(QStringLiteral("bbtn07")); }
    void bbtnCustClick() { OpenScreen(QStringLiteral("bbtnCust")); }
    void bbtn21Click() { OpenScreen(QStringLiteral("bbtn21")); }
    void bbtn22Click() { OpenScreen(QStringLiteral("bbtn22")); }
    void bbtn09Click() { OpenScreen(QStringLiteral("bbtn09")); }
    void bbtn10Click() { OpenScreen(QStringLiteral("bbtn10")); }
    void bbtn11Click() { OpenScreen(QStringLiteral("bbtn11")); }
    void bbtn12Click() { OpenScreen(QStringLiteral("bbtn12")); }
    void bbtn13Click() { OpenScreen(QStringLiteral("bbtn13")); }
    void bbtn15Click() { OpenScreen(QStringLiteral("bbtn15")); }
    void bbtn16Click() { OpenScreen(QStringLiteral("bbtn16")); }
    void bbtn17Click() { OpenScreen(QStringLiteral("bbtn17")); }
    void bbtn18Click() { OpenScreen(QStringLiteral("bbtn18")); }
    void bbtn23Click() { OpenScreen(QStringLiteral("bbtn23")); }
    void bbtnOpt1Click() { OpenScreen(QStringLiteral("bbtnOpt1")); }
    void bbtnOpt2Click() { OpenScreen(QStringLiteral("bbtnOpt2")); }
    void bbtnOpt3Click() { OpenScreen(QStringLiteral("bbtnOpt3")); }
    void bbtn19Click() { OpenScreen(QStringLiteral("bbtn19")); }
    void bbtn20Click() { OpenScreen(QStringLiteral("bbtn20")); }
    void bbtnCloseClick() { close(); }
    void miLogInClick();
    void miSUClick();
    void N7Click() { OpenScreen(QStringLiteral("N7")); }
    void N8Click() { OpenScreen(QStringLiteral("N8")); }
    void N10Click() { OpenScreen(QStringLiteral("N10")); }
    void N11Click() { OpenScreen(QStringLiteral("N11")); }
    void N4Click();
    void N6Click();

    // Runs the registered opener of `name` when the control is enabled;
    // an error of the screen is reported and the main menu stays.
    void OpenScreen(const QString &name);
    // The help file beside the program; empty when there is none.
    QString HelpFileName() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QPushButton *addButton(QWidget *group, const QString &name, const QString &caption);
    void setUserLabels();
    // Enables a control from its right and whether its screen exists.
    void refreshControl(const QString &name);
    void applyStaffToUserState();
    void createCustQueries();
    void freeCustQueries();

    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_items;
    // Rights and switches per control; a control without an entry is closed.
    QHash<QString, bool> m_allowed;
    bool m_initDone = false;
    bool m_closed = false;
};

// Modal screen: created with the main menu as owner, shown modally, freed
// when it closes (also when it raises an error).
template <class TForm>
TMainMenuOpener MainMenuModal()
{
    return [](TFrmMainMenu &menu) {
        std::unique_ptr<TForm> f(new TForm(&menu));
        Ui::execModal(f.get());
    };
}

// Modeless single instance kept in `instance`: created with the main menu as
// owner only when `instance` is empty, then prepared, shown and brought
// forward. A screen that frees itself on close empties `instance` by itself
// (QPointer).
template <class TForm>
TMainMenuOpener MainMenuModeless(QPointer<TForm> &instance, std::function<void(TForm &)> beforeShow = {})
{
    return [&instance, beforeShow](TFrmMainMenu &menu) {
        if (!instance)
            instance = new TForm(&menu);
        if (beforeShow)
            beforeShow(*instance);
        instance->show();
        instance->raise();
        instance->activateWindow();
    };
}
