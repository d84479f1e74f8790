#pragma once
// Openers of the master menu's buttons (TFrmMntMenu). The screens behind the
// menu live in several folders (users, settings, option modules); each
// registers its opener under the button's name in its own .cpp:
//
//   RIV2_MNT_MENU_SCREEN(bbtn01, MntMenuModal<TFrmMntUser>());
//
// Names: bbtn01 .. bbtn08 and bbtn99. A button without an opener stays
// disabled. The menu runs its ward tests (07, 08) and its rights before the
// opener, so an opener only creates and shows its screen.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/Ui.h"

// Opens one screen; `owner` is the master menu.
using TMntMenuOpener = std::function<void(QWidget &owner)>;

// Registers the opener of button `name`; returns true so it can initialise a
// static. A second registration replaces the first.
bool RegisterMntMenuScreen(const QString &name, TMntMenuOpener opener);
void UnregisterMntMenuScreen(const QString &name);
bool IsMntMenuScreenRegistered(const QString &name);
// The opener of `name`; empty when none is registered.
TMntMenuOpener MntMenuScreen(const QString &name);
// bbtn01 .. bbtn08, bbtn99 in tab order.
QStringList MntMenuScreenNames();

#define RIV2_MNT_MENU_SCREEN(name, opener) \
    static const bool riv2MntMenuScreen_##name = RegisterMntMenuScreen(QStringLiteral(#name), opener)

// Modal screen: created with the menu as owner, shown modally, freed when it
// closes (also when it raises an error).
template <class TForm>
TMntMenuOpener MntMenuModal()
{
    return [](QWidget &owner) {
        std::unique_ptr<TForm> f(new TForm(&owner));
        Ui::execModal(f.get());
    };
}
