// The admissions folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmDispInfoU.h"
#include "FrmInpNyuU.h"
#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "FrmMntKanjaU.h"
#include "FrmNTMainU.h"
#include "FrmOutKanjaU.h"
#include "FrmReKanjaU.h"
#include "FrmSrcKanjaU.h"

namespace fittest {

// Lists the admissions screens; each one opens through shown, so the test owns a window built
// without an owner.
std::vector<ScreenCase> admissionsScreens()
{
    // Each name must be the exact class it opens, because ScreenTable matches these names against
    // the classes in the headers, and the test names are made from them.
    return {
        {"TFrmDispInfo", shown<TFrmDispInfo>},
        {"TFrmInpNyu", shown<TFrmInpNyu>},
        {"TFrmInpTai", shown<TFrmInpTai>},
        {"TFrmInpTen", shown<TFrmInpTen>},
        {"TFrmMntKanja", shown<TFrmMntKanja>},
        {"TFrmNTMain", shown<TFrmNTMain>},
        {"TFrmOutKanja", shown<TFrmOutKanja>},
        {"TFrmReKanja", shown<TFrmReKanja>},
        {"TFrmSrcKanja", shown<TFrmSrcKanja>},
    };
}

}  // namespace fittest
