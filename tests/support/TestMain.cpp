// Entry point of every test binary: headless Qt set up as the programs set it
// (Japanese locale and texts, readable disabled text), Japan's time zone while the
// server runs in UTC, and a private settings folder.

#include "PgHarness.h"
#include "TestScreen.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <time.h>

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    QTemporaryDir config;
    QByteArray platform("offscreen");
    const QSize screen = testsupport::offscreenScreen();
    if (screen.isValid()) {
        QFile f(config.filePath(QStringLiteral("screen.json")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                                   " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                        .arg(screen.width())
                        .arg(screen.height())
                        .toUtf8());
            f.close();
            platform += ":configfile=" + f.fileName().toLocal8Bit();
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    Ui::prepareApplication();
    Ui::installPlainTextLabels();
    Ui::installKeyboardReturn();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    testsupport::PgHarness::instance().stop();
    return rc;
}
