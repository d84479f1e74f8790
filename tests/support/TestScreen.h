#pragma once
// The size of the offscreen screen a test binary runs on. 800 x 800 (Qt's
// own) unless a test of the binary sets it before main runs, from the
// initialiser of a static:
//   static const bool wide = testsupport::setOffscreenScreen(QSize(1366, 768));

#include <QSize>

namespace testsupport {

bool setOffscreenScreen(const QSize &size);
QSize offscreenScreen();

}  // namespace testsupport
