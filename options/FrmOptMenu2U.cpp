/*
 * Builds the nursing-summary option menu: three buttons, each wired through OptMenuModal to open
 * its screen, laid out by the base class's addButton and finishButtons. Focus goes to the first
 * button each time the menu is shown.
 */
#include "FrmOptMenu2U.h"

#include "FrmMainMenuU.h"
#include "FrmMntSummCtrlU.h"
#include "FrmSelSumm2U.h"
#include "FrmSelSummU.h"

#include <QPushButton>

// Main-menu button of the nursing-summary option; the menu enables it while
// the option is switched on.
RIV2_MAIN_MENU_SCREEN(bbtnOpt2, MainMenuModal<TFrmOptMenu2>());

TFrmOptMenu2::TFrmOptMenu2(QWidget *owner)
    : TFrmOptMenuBase(owner, QStringLiteral("FrmOptMenu2"), QStringLiteral("看護要約"),
                      QStringLiteral("bbtnOpt2"))
{
    bbtnO1 = addButton(QStringLiteral("bbtnO1"), QStringLiteral("看護要約入出力"), OptMenuModal<TFrmSelSumm>(),
                       QStringLiteral("患者指定看護要約入出力を行います。"));
    bbtnO2 = addButton(QStringLiteral("bbtnO2"), QStringLiteral("看護要約入出力一覧"), OptMenuModal<TFrmSelSumm2>(),
                       QStringLiteral("条件指定一覧看護要約入出力を行います。"));
    bbtnO3 = addButton(QStringLiteral("bbtnO3"), QStringLiteral("看護要約印刷制御"), OptMenuModal<TFrmMntSummCtrl>(),
                       QStringLiteral("看護要約印刷制御を行います。"));
    finishButtons();
    setFixedSize(360, 300);
}

void TFrmOptMenu2::showEvent(QShowEvent *e)
{
    TFrmOptMenuBase::showEvent(e);
    // This runs after the base show handling, so this focus is the one that stands, and every
    // showing puts it back on the first button.
    bbtnO1->setFocus();
}
