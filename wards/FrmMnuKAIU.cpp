/*
 * Rehabilitation-ward sub-menu reached from main-menu button bbtn20. It opens the unit day list
 * and unit input in mode 1, and opens the input check list and the form 49 summaries as modal
 * screens.
 */
#include "FrmMnuKAIU.h"

#include "FrmMainMenuU.h"
#include "FrmOut49U.h"
#include "FrmOut49_23U.h"
#include "FrmOut49_56U.h"
#include "FrmOutChkKaiU.h"
#include "FrmTaniSelectU.h"

// Kept in a QPointer, so it reads null once the menu is destroyed.
QPointer<TFrmMnuKAI> FrmMnuKAI;

RIV2_MAIN_MENU_SCREEN(bbtn20, MainMenuModeless<TFrmMnuKAI>(FrmMnuKAI));

TFrmMnuKAI::TFrmMnuKAI(QWidget *owner) : TFrmWardMenu(owner, QStringLiteral("回復期リハ関係"), QStringLiteral("bbtn20"))
{
    setObjectName(QStringLiteral("FrmMnuKAI"));
    // Extra text passed only to the two period-summary buttons.
    const QString hint = QStringLiteral("回復期リハビリ病棟期間集計の出力を行います。");
    addButton("bbtn01", QStringLiteral("単位入力選択画面"), QString(), [this] { ShowUnitDayList(parentWidget(), 1); });
    addButton("bbtn02", QStringLiteral("単位入力"), QString(), [this] { openUnitInput(1); });
    addButton("bbtn03", QStringLiteral("評価入力確認リスト"), QString(), [this] { openModal<TFrmOutChkKai>(); });
    addButton("bbtn04", QStringLiteral("入院患者構成期間集計"), QStringLiteral("－　届出様式49用　－"), [this] { openModal<TFrmOut49>(); });
    addButton("bbtn05", QStringLiteral("回復期病棟期間集計"), QStringLiteral("－　届出様式49の2.3.4用　－"), [this] { openModal<TFrmOut49_23>(); }, hint);
    addButton("bbtn06", QStringLiteral("リハビリ提供単位数集計"), QStringLiteral("－　届出様式49の5.6用　－"), [this] { openModal<TFrmOut49_56>(); }, hint);
}
