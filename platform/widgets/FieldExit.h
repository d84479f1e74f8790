#pragma once

class QFocusEvent;

namespace widgets {

// Whether a focus event moves the keyboard between the controls of a window
// (Tab, Shift+Tab, Enter, a click, the program), rather than a message box,
// another window or a pop-up borrowing it for a while, after which the same
// field has the focus again. The date, month, time and number boxes emit
// exited() when the focus leaves them so, once they have read what was
// typed; every "…Exit" handler of a screen hangs on that signal.
bool changesField(const QFocusEvent *e);

// Gives every line edit that the program puts the focus into its whole text
// selected, as one entered by Tab is, so that the next code typed replaces
// the last one. A click still places the cursor. Called once at start.
void installSelectOnProgramFocus();

}  // namespace widgets
