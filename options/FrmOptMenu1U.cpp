#include "FrmOptMenu1U.h"

#include "FrmMainMenuU.h"
#include "FrmMntRoomkinU.h"
#include "FrmOutByoBedU.h"
#include "FrmOutByoShoU.h"
#include "FrmSrcBedU.h"
#include "FrmSrcNkanjaU.h"
#include "ui/Ui.h"

#include <QPushButton>

// Main-menu button of the bed-management option; the menu enables it while
// the option is switched on.
RIV2_MAIN_MENU_SCREEN(bbtnOpt1, MainMenuModal<TFrmOptMenu1>());

namespace {
// A screen opened modally after the bed menus' ward check.
template <class TForm>
TOptMenuOpener checkedModal(const QString &caption)
{
    return [caption](QWidget &owner) {
        if (BedWardCheck(&owner, caption))
            OptMenuModal<TForm>()(owner);
    };
}
}  // namespace

TFrmOptMenu1::TFrmOptMenu1(QWidget *owner)
    : TFrmOptMenuBase(owner, QStringLiteral("FrmOptMenu1"), QStringLiteral("簡易病床管理"),
                      QStringLiteral("bbtnOpt1"))
{
    // The searches check for a shown ward themselves.
    bbtnO1 = addButton(QStringLiteral("bbtnO1"), QStringLiteral("空床検索"), OptMenuModal<TFrmSrcBed>());
    bbtnO2 = addButton(QStringLiteral("bbtnO2"), QStringLiteral("入院患者所在検索"), OptMenuModal<TFrmSrcNkanja>());
    bbtnO3 = addButton(QStringLiteral("bbtnO3"), QStringLiteral("病棟別病床情報一覧"),
                       checkedModal<TFrmOutByoBed>(QStringLiteral("RIV2")));
    bbtnO4 = addButton(QStringLiteral("bbtnO4"), QStringLiteral("病室使用情報詳細"),
                       checkedModal<TFrmOutByoSho>(QStringLiteral("ROVⅡ")));
    bbtnO5 = addButton(QStringLiteral("bbtnO5"), QStringLiteral("病室詳細メンテ"),
                       [](QWidget &owner) { OpenRoomDetailMaint(owner); });
    finishButtons();
    resize(360, 380);
}
