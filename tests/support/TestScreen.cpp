/*
 * Holds the size in a function-local static, built on first use, so static initialisers may set it
 * before main.
 */
#include "TestScreen.h"

namespace testsupport {

namespace {
QSize &screenSize()
{
    static QSize s;
    return s;
}
}  // namespace

bool setOffscreenScreen(const QSize &size)
{
    screenSize() = size;
    return true;
}

QSize offscreenScreen() { return screenSize(); }

}  // namespace testsupport
