// The evaluation folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmChkKyuhanU.h"
#include "FrmInpCU.h"
#include "FrmInpHyoukaU.h"
#include "FrmInpUFldU.h"
#include "FrmMainSelect2U.h"
#include "FrmMainSelectU.h"
#include "FrmMntJogaiU.h"
#include "FrmOutChkCU.h"
#include "FrmOutChkLstU.h"
#include "FrmSelHyoU.h"
#include "FrmSelInpCU.h"
#include "FrmSelInpU.h"
#include "FrmSetHyoU.h"
#include "FrmSetKakuteiU.h"
#include "FrmUpdAllCU.h"

namespace fittest {

// Lists the evaluation screens; TFrmMainSelect and TFrmMainSelect2 are also opened by
// FillScreenTest, which checks that their grids show their last columns.
std::vector<ScreenCase> evaluationScreens()
{
    // Each entry becomes one parameterised test named after the class, so a name may appear only
    // once in the whole table and must be the exact class that ScreenTable looks for.
    return {
        {"TFrmChkKyuhan", shown<TFrmChkKyuhan>},
        {"TFrmInpC", shown<TFrmInpC>},
        {"TFrmInpHyouka", shown<TFrmInpHyouka>},
        {"TFrmInpUFld", shown<TFrmInpUFld>},
        {"TFrmMainSelect", shown<TFrmMainSelect>},
        {"TFrmMainSelect2", shown<TFrmMainSelect2>},
        {"TFrmMntJogai", shown<TFrmMntJogai>},
        {"TFrmOutChkC", shown<TFrmOutChkC>},
        {"TFrmOutChkLst", shown<TFrmOutChkLst>},
        {"TFrmSelHyo", shown<TFrmSelHyo>},
        {"TFrmSelInp", shown<TFrmSelInp>},
        {"TFrmSelInpC", shown<TFrmSelInpC>},
        {"TFrmSetHyo", shown<TFrmSetHyo>},
        {"TFrmSetKakutei", shown<TFrmSetKakutei>},
        {"TFrmUpdAllC", shown<TFrmUpdAllC>},
    };
}

}  // namespace fittest
