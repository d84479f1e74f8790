// Entry point of every test binary: headless Qt, Japan's time zone while the
// server runs in UTC, and a private settings folder.

#include "PgHarness.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <time.h>

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    Ui::installPlainTextLabels();
    Ui::installKeyboardReturn();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    testsupport::PgHarness::instance().stop();
    return rc;
}
