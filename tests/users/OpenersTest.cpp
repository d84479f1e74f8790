// Where the people masters open from: main-menu buttons 03 and 04, master-menu
// button 01, and the masters' own history, output and search buttons.

#include "UsersFixture.h"

#include "FrmMainMenuU.h"
#include "FrmMntMenuU.h"
#include "FrmMntShokinU.h"
#include "FrmMntShokuU.h"
#include "FrmMntUserU.h"
#include "FrmOutShoHaiU.h"
#include "FrmOutShokuU.h"
#include "FrmOutUserU.h"
#include "FrmReShokuU.h"
#include "FrmReUserU.h"
#include "FrmSrcShokuU.h"
#include "MntMenuLinks.h"
#include "widgets/NumberEdit.h"

#include <QPushButton>

namespace users {
namespace {

// Adds nothing to UsersTest; the tests below only use its database seeding, the scripted ui and
// settle().
class OpenersTest : public UsersTest {};

TEST_F(OpenersTest, MenusOpenTheMasters)
{
    TFrmMainMenu main;
    // The main menu gets its query on dmMAIN's connection before ApplyUserRights runs, since the
    // test builds the form directly and skips whatever would otherwise set it up.
    main.ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    main.ApplyUserRights();
    QStringList seen;
    // Each modal dialog is recorded by class name and rejected, so every click returns at once.
    // When the master menu opens, its button 01 is pressed from inside the hook, so the user
    // master opens while the menu is still modal.
    ui.onModal = [&](QDialog *d) {
        seen << d->metaObject()->className();
        if (auto *m = dynamic_cast<TFrmMntMenu *>(d))
            m->bbtn01Click();
        return int(QDialog::Rejected);
    };
    main.bbtn03Click();
    main.bbtn04Click();
    main.bbtn01Click();
    // TFrmMntUser comes after TFrmMntMenu because it was opened from within the menu's modal call,
    // not by a click here.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("TFrmMntShoku"), QStringLiteral("TFrmMntShokin"),
                                 QStringLiteral("TFrmMntMenu"), QStringLiteral("TFrmMntUser")}));
}

TEST_F(OpenersTest, MastersOpenTheirHistoriesOutputsAndPicker)
{
    staff(6, QStringLiteral("六"), QStringLiteral("ろく"));
    QStringList seen;
    int historyCode = -1;
    // The staff picker is accepted with code 6 so each search button loads staff 6; every other
    // dialog is rejected. historyCode keeps the FintCD that the staff history screen holds when it
    // opens.
    ui.onModal = [&](QDialog *d) {
        seen << d->metaObject()->className();
        if (auto *h = dynamic_cast<TFrmReShoku *>(d))
            historyCode = h->FintCD;
        if (auto *p = dynamic_cast<TFrmSrcShoku *>(d)) {
            p->FintCD = 6;
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    TFrmMntUser u;
    u.show();
    settle();
    u.bbtnReClick();
    u.bbtnOutClick();
    u.sbSrcClick();
    EXPECT_EQ(u.nedtCD->value(), 6);
    TFrmMntShoku s;
    s.show();
    settle();
    s.sbSrcClick();
    EXPECT_EQ(s.nedtCD->value(), 6);
    EXPECT_EQ(s.edtName->text(), QStringLiteral("六"));
    s.bbtnReClick();
    s.bbtnOutClick();
    TFrmMntShokin k;
    k.show();
    settle();
    k.bbtnOutShoHaiClick();
    // The history opened with code 6 because the staff master had already loaded staff 6 through
    // the picker when bbtnReClick ran.
    EXPECT_EQ(historyCode, 6);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("TFrmReUser"), QStringLiteral("TFrmOutUser"), QStringLiteral("TFrmSrcShoku"),
                                 QStringLiteral("TFrmSrcShoku"), QStringLiteral("TFrmReShoku"),
                                 QStringLiteral("TFrmOutShoku"), QStringLiteral("TFrmOutShoHai")}));
}

}  // namespace
}  // namespace users
