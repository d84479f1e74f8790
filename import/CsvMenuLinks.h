#pragma once
// Openers of the data-import menu's buttons (TFrmCsvMenu). Each import
// registers its opener under its button's name in its own .cpp:
//
//   RIV2_CSV_MENU_SCREEN(bbtn05, CsvMenuModal<TFrmImpEF>());
//
// Names: bbtn01 .. bbtn05. A button without an opener stays disabled.

#include "ui/Ui.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

// Opens one import dialog; `owner` is the import menu.
using TCsvMenuOpener = std::function<void(QWidget &owner)>;

// Registers the opener of button `name`; returns true so it can initialise a
// static. A second registration replaces the first.
bool RegisterCsvMenuScreen(const QString &name, TCsvMenuOpener opener);
void UnregisterCsvMenuScreen(const QString &name);
// The opener of `name`; empty when none is registered.
TCsvMenuOpener CsvMenuScreen(const QString &name);
// bbtn01 .. bbtn05.
QStringList CsvMenuScreenNames();

#define RIV2_CSV_MENU_SCREEN(name, opener) \
    static const bool riv2CsvMenuScreen_##name = RegisterCsvMenuScreen(QStringLiteral(#name), opener)

// Modal dialog: created with the menu as owner, shown modally, freed when it
// closes (also when showing it raises an error).
template <class TForm>
TCsvMenuOpener CsvMenuModal()
{
    return [](QWidget &owner) {
        std::unique_ptr<TForm> f(new TForm(&owner));
        Ui::execModal(f.get());
    };
}
