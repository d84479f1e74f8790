#pragma once
#include <QColor>

class QWidget;

namespace widgets {

// Light cyan that edit fields take while they have the focus.
inline QColor focusCyan() { return QColor(179, 251, 253); }

// Both below are served by one painter for the whole application, so that
// in every window exactly the control with the focus is coloured, whichever
// way the colour was asked for.

// Gives `w` the background `c` while it has the focus and its normal
// background otherwise.
void installFocusColor(QWidget *w, const QColor &c = focusCyan());

// Gives whichever edit, date or time edit or combo box of `form` has the
// focus the background `c`, and only that one; the others keep their own.
void installFormFocusColor(QWidget *form, const QColor &c = focusCyan());

// The control painted for the focused widget `w`: the edit itself, or the
// spin box or combo box that `w` is the inner edit of; null for other kinds.
QWidget *focusColorTarget(QWidget *w);

}  // namespace widgets
