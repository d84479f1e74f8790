// The core folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmDBSettingU.h"
#include "FrmDspErrLogU.h"
#include "FrmLoginU.h"
#include "FrmMainMenuU.h"
#include "FrmMsgU.h"
#include "FrmVerU.h"

namespace fittest {

// Lists the core screens; each is built with no arguments and shown offscreen by shown.
std::vector<ScreenCase> coreScreens()
{
    // The names are matched against the class names found in the headers, so a misspelt name
    // counts as a missing screen.
    return {
        {"TFrmDBSetting", shown<TFrmDBSetting>},
        {"TFrmDspErrLog", shown<TFrmDspErrLog>},
        {"TFrmLogin", shown<TFrmLogin>},
        {"TFrmMainMenu", shown<TFrmMainMenu>},
        {"TFrmMsg", shown<TFrmMsg>},
        {"TFrmVer", shown<TFrmVer>},
    };
}

}  // namespace fittest
