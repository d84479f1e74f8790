#pragma once

class QWidget;

namespace widgets {

// Opens the window `w` maximised: it takes its screen's available area
// itself and asks the desktop to maximise it, so it fills the screen also
// where the desktop does not maximise windows, or before it answers.
void fillScreen(QWidget *w);

}  // namespace widgets
