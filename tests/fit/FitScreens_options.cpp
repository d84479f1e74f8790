// The options folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmCopySummU.h"
#include "FrmInpKSKU.h"
#include "FrmInpSummU.h"
#include "FrmMntRoomkinU.h"
#include "FrmMntSummCtrlU.h"
#include "FrmOpt3MainU.h"
#include "FrmOptMenu1U.h"
#include "FrmOptMenu2U.h"
#include "FrmOutByoBedU.h"
#include "FrmOutByoShoU.h"
#include "FrmOutOpt3U.h"
#include "FrmSelSumm2U.h"
#include "FrmSelSummU.h"
#include "FrmSrcBedU.h"
#include "FrmSrcNkanjaU.h"

namespace fittest {

// Lists the options screens; TFrmSelSumm2 is also opened by FillScreenTest, which checks only its
// frame there.
std::vector<ScreenCase> optionsScreens()
{
    // Names are compared exactly with the header classes, so classes whose names share a stem,
    // like TFrmOutOpt3KR and TFrmOutOpt3SR or TFrmSelSumm and TFrmSelSumm2, each need an entry of
    // their own; a duplicate would give two tests the same name.
    return {
        {"TFrmCopySumm", shown<TFrmCopySumm>},
        {"TFrmInpKSK", shown<TFrmInpKSK>},
        {"TFrmInpSumm", shown<TFrmInpSumm>},
        {"TFrmMntRoomkin", shown<TFrmMntRoomkin>},
        {"TFrmMntSummCtrl", shown<TFrmMntSummCtrl>},
        {"TFrmOpt3Main", shown<TFrmOpt3Main>},
        {"TFrmOptMenu1", shown<TFrmOptMenu1>},
        {"TFrmOptMenu2", shown<TFrmOptMenu2>},
        {"TFrmOutByoBed", shown<TFrmOutByoBed>},
        {"TFrmOutByoSho", shown<TFrmOutByoSho>},
        {"TFrmOutOpt3KR", shown<TFrmOutOpt3KR>},
        {"TFrmOutOpt3SR", shown<TFrmOutOpt3SR>},
        {"TFrmSelSumm", shown<TFrmSelSumm>},
        {"TFrmSelSumm2", shown<TFrmSelSumm2>},
        {"TFrmSrcBed", shown<TFrmSrcBed>},
        {"TFrmSrcNkanja", shown<TFrmSrcNkanja>},
    };
}

}  // namespace fittest
