#pragma once
// The client's entry sequence up to the data module and the main menu: the
// settings folder, the stored data source and password (asking for them when
// no source is stored) and the single-instance test.

#include <QString>

class SingleInstance;

enum class TStartupResult {
    Proceed,          // create the data module and the main menu
    Cancelled,        // the data-source dialog was cancelled: end silently
    AnotherInstance   // another instance runs and was asked to come forward
};

// Title of the application (taskbar text of the main window).
QString ApplicationTitle();

// Steps 1 to 4 of the start: settings folder, "QALDB" PASS and SOURCE, the
// data-source dialog when no source is stored (its texts written back, PASS
// first), then the single-instance test on `instance`.
TStartupResult RunStartupSequence(SingleInstance &instance);
