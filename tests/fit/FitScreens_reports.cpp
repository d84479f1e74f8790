// The reports folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmCust1_1U.h"
#include "FrmCust1_2U.h"
#include "FrmCust1_3U.h"
#include "FrmCustMenu1U.h"
#include "FrmOutBunpuU.h"
#include "FrmOutByoSyukeiU.h"
#include "FrmOutDayKanU.h"
#include "FrmOutJogaiListU.h"
#include "FrmOutKikanKanU.h"
#include "FrmOutKnjHyoukaU.h"
#include "FrmOutNTU.h"
#include "FrmOutNyuKanU.h"
#include "FrmOutTaiKanU.h"
#include "FrmOutTaiSyukeiU.h"

namespace fittest {

// Lists the reports screens; each one opens through shown with no arguments.
std::vector<ScreenCase> reportsScreens()
{
    // Each name must be the exact class it opens, because ScreenTable matches these names with the
    // classes found in the headers and the parameterised tests take their names from them, so
    // names must also stay unique.
    return {
        {"TFrmCust1_1", shown<TFrmCust1_1>},
        {"TFrmCust1_2", shown<TFrmCust1_2>},
        {"TFrmCust1_3", shown<TFrmCust1_3>},
        {"TFrmCustMenu1", shown<TFrmCustMenu1>},
        {"TFrmOutBunpu", shown<TFrmOutBunpu>},
        {"TFrmOutByoSyukei", shown<TFrmOutByoSyukei>},
        {"TFrmOutDayKan", shown<TFrmOutDayKan>},
        {"TFrmOutJogaiList", shown<TFrmOutJogaiList>},
        {"TFrmOutKikanKan", shown<TFrmOutKikanKan>},
        {"TFrmOutKnjHyouka", shown<TFrmOutKnjHyouka>},
        {"TFrmOutNT", shown<TFrmOutNT>},
        {"TFrmOutNyuKan", shown<TFrmOutNyuKan>},
        {"TFrmOutTaiKan", shown<TFrmOutTaiKan>},
        {"TFrmOutTaiSyukei", shown<TFrmOutTaiSyukei>},
    };
}

}  // namespace fittest
