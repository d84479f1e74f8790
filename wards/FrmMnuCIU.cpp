/*
 * Community-care sub-menu. Main-menu button bbtn19 opens it through MainMenuModeless and the
 * FrmMnuCI pointer. Its buttons open the unit day list and unit input in mode 0, and the form 50
 * summaries as modal screens.
 */
#include "FrmMnuCIU.h"

#include "FrmMainMenuU.h"
#include "FrmOut50NU.h"
#include "FrmOut50TU.h"
#include "FrmOut50_3U.h"
#include "FrmTaniSelectU.h"

// QPointer reads null once the menu is destroyed.
QPointer<TFrmMnuCI> FrmMnuCI;

RIV2_MAIN_MENU_SCREEN(bbtn19, MainMenuModeless<TFrmMnuCI>(FrmMnuCI));

TFrmMnuCI::TFrmMnuCI(QWidget *owner) : TFrmWardMenu(owner, QStringLiteral("地域包括ケア関係"), QStringLiteral("bbtn19"))
{
    setObjectName(QStringLiteral("FrmMnuCI"));
    addButton("bbtn01", QStringLiteral("単位入力選択画面"), QString(), [this] { ShowUnitDayList(parentWidget(), 0); });
    addButton("bbtn02", QStringLiteral("単位入力"), QString(), [this] { openUnitInput(0); });
    addButton("bbtn03", QStringLiteral("入院患者構成期間集計"), QStringLiteral("－　届出様式50用　－"), [this] { openModal<TFrmOut50N>(); });
    addButton("bbtn04", QStringLiteral("退院患者構成期間集計"), QStringLiteral("－　届出様式50用　－"), [this] { openModal<TFrmOut50T>(); });
    addButton("bbtn05", QStringLiteral("リハビリ提供単位数集計"), QStringLiteral("－　届出様式50の3用　－"), [this] { openModal<TFrmOut50_3>(); });
}
