#pragma once
#include <QColor>

class QWidget;

namespace widgets {

// Light cyan that edit fields take while they have the focus.
inline QColor focusCyan() { return QColor(179, 251, 253); }

// Gives `w` the background `c` while it has the focus and its normal
// background otherwise.
void installFocusColor(QWidget *w, const QColor &c = focusCyan());

}  // namespace widgets
