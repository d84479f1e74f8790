#include "FrmMnuKAIU.h"

#include "FrmMainMenuU.h"
#include "FrmTaniSelectU.h"

QPointer<TFrmMnuKAI> FrmMnuKAI;

RIV2_MAIN_MENU_SCREEN(bbtn20, MainMenuModeless<TFrmMnuKAI>(FrmMnuKAI));

TFrmMnuKAI::TFrmMnuKAI(QWidget *owner) : TFrmWardMenu(owner, QStringLiteral("回復期リハ関係"))
{
    setObjectName(QStringLiteral("FrmMnuKAI"));
    const QString hint = QStringLiteral("回復期リハビリ病棟期間集計の出力を行います。");
    addButton("bbtn01", QStringLiteral("単位入力選択画面"), QString(), [this] { ShowUnitDayList(parentWidget(), 1); });
    addButton("bbtn02", QStringLiteral("単位入力"), QString(), [this] { openUnitInput(1); });
    addButton("bbtn03", QStringLiteral("評価入力確認リスト"), QString(), {});
    addButton("bbtn04", QStringLiteral("入院患者構成期間集計"), QStringLiteral("－　届出様式49用　－"), {});
    addButton("bbtn05", QStringLiteral("回復期病棟期間集計"), QStringLiteral("－　届出様式49の2.3.4用　－"), {}, hint);
    addButton("bbtn06", QStringLiteral("リハビリ提供単位数集計"), QStringLiteral("－　届出様式49の5.6用　－"), {}, hint);
}
