// The import folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmCsvMenuU.h"
#include "FrmImpEFU.h"
#include "FrmImpNTdataU.h"
#include "FrmImpPeopleU.h"
#include "FrmImpShokinU.h"

namespace fittest {

// Lists the import screens; each one opens through shown with no arguments.
std::vector<ScreenCase> importScreens()
{
    // The names must be the exact class names, since ScreenTable compares them with the classes
    // found in the headers.
    return {
        {"TFrmCsvMenu", shown<TFrmCsvMenu>},
        {"TFrmImpEF", shown<TFrmImpEF>},
        {"TFrmImpKanja", shown<TFrmImpKanja>},
        {"TFrmImpNTdata", shown<TFrmImpNTdata>},
        {"TFrmImpShokin", shown<TFrmImpShokin>},
        {"TFrmImpShoku", shown<TFrmImpShoku>},
    };
}

}  // namespace fittest
