/*
 * Runs a screen opener and shows any std::exception it throws as an error box under the owner.
 */
#include "ScreenOpenU.h"

#include "ui/Ui.h"

#include <QString>
#include <exception>

void RunScreenOpener(QWidget *owner, const std::function<void()> &open)
{
    try {
        open();
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), owner);
    }
}
