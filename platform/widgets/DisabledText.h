#pragma once
#include <QColor>

namespace widgets {

// Grey of disabled text, as the Windows desktop draws it: 4.5 : 1 against
// the normal window, button and edit faces, where Qt's own light grey
// (190, 190, 190) is hardly readable.
inline QColor disabledGrey() { return QColor(109, 109, 109); }

// Gives the application palette disabledGrey() for disabled text of every
// kind; disabled controls keep the normal faces behind it. Called once at
// start, before any window.
void installReadableDisabledText();

}  // namespace widgets
