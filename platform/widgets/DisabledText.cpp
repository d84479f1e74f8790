/*
 * Darkens the application palette's disabled text colour for labels, edits and buttons, leaving
 * every other palette entry as it was.
 */
#include "widgets/DisabledText.h"

#include <QApplication>
#include <QPalette>

namespace widgets {

void installReadableDisabledText()
{
    QPalette p = QApplication::palette();
    // Only the Disabled group is changed, so active and inactive text keep their colours.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, disabledGrey());
    QApplication::setPalette(p);
}

}  // namespace widgets
