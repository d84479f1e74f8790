// The wards folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmInpTaniU.h"
#include "FrmMnuCIU.h"
#include "FrmMnuKAIU.h"
#include "FrmOut49U.h"
#include "FrmOut49_23U.h"
#include "FrmOut49_56U.h"
#include "FrmOut50NU.h"
#include "FrmOut50TU.h"
#include "FrmOut50_3U.h"
#include "FrmOutChkKaiU.h"
#include "FrmTaniSelectU.h"

namespace fittest {

// Lists the wards screens; here TFrmTaniSelect is built through shown, while FillScreenTest opens
// it through ShowUnitDayList.
std::vector<ScreenCase> wardsScreens()
{
    // The names must be the exact class names, since ScreenTable compares them with the classes
    // found in the headers.
    return {
        {"TFrmInpTani", shown<TFrmInpTani>},
        {"TFrmMnuCI", shown<TFrmMnuCI>},
        {"TFrmMnuKAI", shown<TFrmMnuKAI>},
        {"TFrmOut49", shown<TFrmOut49>},
        {"TFrmOut49_23", shown<TFrmOut49_23>},
        {"TFrmOut49_56", shown<TFrmOut49_56>},
        {"TFrmOut50N", shown<TFrmOut50N>},
        {"TFrmOut50T", shown<TFrmOut50T>},
        {"TFrmOut50_3", shown<TFrmOut50_3>},
        {"TFrmOutChkKai", shown<TFrmOutChkKai>},
        {"TFrmTaniSelect", shown<TFrmTaniSelect>},
    };
}

}  // namespace fittest
