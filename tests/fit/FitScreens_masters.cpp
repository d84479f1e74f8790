// The masters folder's screens in the fit table.

#include "FitScreens.h"

#include "FrmBackDataU.h"
#include "FrmBackUpU.h"
#include "FrmMntByotoU.h"
#include "FrmMntHelpU.h"
#include "FrmMntHkonU.h"
#include "FrmMntKaU.h"
#include "FrmMntLebelU.h"
#include "FrmMntMenuU.h"
#include "FrmMntRoomU.h"
#include "FrmMntShokinU.h"
#include "FrmMntShokuU.h"
#include "FrmMntSystemU.h"
#include "FrmMntUserU.h"
#include "FrmOutByotoRoomU.h"
#include "FrmOutShoHaiU.h"
#include "FrmOutShokuU.h"
#include "FrmOutUserU.h"
#include "FrmReShokuU.h"
#include "FrmReUserU.h"
#include "FrmRestoreDataU.h"
#include "FrmRestoreU.h"
#include "FrmSrcShokuU.h"

namespace fittest {

// Lists the masters screens; each one opens through shown, which turns off delete-on-close, so the
// unique_ptr stays the window's only owner.
std::vector<ScreenCase> mastersScreens()
{
    // Each name is matched exactly against the class names found in the headers and becomes the
    // test's name. Names that differ only slightly, such as TFrmRestore and TFrmRestoreData or
    // TFrmBackUp and TFrmBackData, are separate classes and each needs its own entry; a class left
    // out makes ScreenTable fail.
    return {
        {"TFrmBackData", shown<TFrmBackData>},
        {"TFrmBackUp", shown<TFrmBackUp>},
        {"TFrmMntByoto", shown<TFrmMntByoto>},
        {"TFrmMntHelp", shown<TFrmMntHelp>},
        {"TFrmMntHkon", shown<TFrmMntHkon>},
        {"TFrmMntKa", shown<TFrmMntKa>},
        {"TFrmMntLebel", shown<TFrmMntLebel>},
        {"TFrmMntMenu", shown<TFrmMntMenu>},
        {"TFrmMntRoom", shown<TFrmMntRoom>},
        {"TFrmMntShokin", shown<TFrmMntShokin>},
        {"TFrmMntShoku", shown<TFrmMntShoku>},
        {"TFrmMntSystem", shown<TFrmMntSystem>},
        {"TFrmMntUser", shown<TFrmMntUser>},
        {"TFrmOutByotoRoom", shown<TFrmOutByotoRoom>},
        {"TFrmOutShoHai", shown<TFrmOutShoHai>},
        {"TFrmOutShoku", shown<TFrmOutShoku>},
        {"TFrmOutUser", shown<TFrmOutUser>},
        {"TFrmReShoku", shown<TFrmReShoku>},
        {"TFrmReUser", shown<TFrmReUser>},
        {"TFrmRestore", shown<TFrmRestore>},
        {"TFrmRestoreData", shown<TFrmRestoreData>},
        {"TFrmSrcShoku", shown<TFrmSrcShoku>},
    };
}

}  // namespace fittest
