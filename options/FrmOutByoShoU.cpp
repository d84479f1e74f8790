/*
 * Prints one line per bed for the rooms in use at a chosen moment and ward. The lines are
 * collected through the beds store into aryOut and then drawn with the conditions read again. The
 * shared dialog's CSV button is hidden, so printing is the only output.
 */
#include "FrmOutByoShoU.h"

#include "CommonU.h"
#include "print/PageFooter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("病室使用情報詳細");
}

TFrmOutByoSho::TFrmOutByoSho(QWidget *owner)
    : TFrmBedMomentDlg(owner, kTitle,
                       QStringLiteral("指定した条件で病室使用情報の詳細を出力します。\n"
                                      "※病室詳細メンテで登録されている病室のみが対象です。"))
{
    setObjectName(QStringLiteral("FrmOutByoSho"));
    buildMoment();
    buildWardDept(false);
    buildButtons();
    bbtnCSV->hide();  // print only
    resize(620, 300);
}

void TFrmOutByoSho::FormShow() { LoadRoomUseWards(); }

void TFrmOutByoSho::LoadRoomUseWards()
{
    SetUpPrinter(poLandscape);
    // The ward combo is refilled on each showing, before SetNow sets the moment.
    FillWardCombo();
    SetNow();
}

// The brace order follows TRoomUseCond's members: moment, ward code, ward text.
beds::TRoomUseCond TFrmOutByoSho::Conditions() const { return {Moment(), WardCode(), WardText()}; }

void TFrmOutByoSho::CollectRoomUse() { aryOut = beds::CollectRoomUse(dmMAIN->ADOCPOST, Conditions()); }

void TFrmOutByoSho::PrintRoomUse()
{
    const beds::TRoomUseCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kTitle;
    rpt::PrintDocument(plPrev1, [&] { beds::DrawRoomUse(plPrev1, aryOut, c, printTime); });
}

void TFrmOutByoSho::bbtnPrintClick()
{
    // The collect step always answers true, so unlike the ward-bed list, an empty collection still
    // goes on to print.
    RunOutput([this] {
        CollectRoomUse();
        return true;
    }, [this] { PrintRoomUse(); });
}
