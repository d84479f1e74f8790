// prjRIV2: the client. Start-up sequence, data module, main menu, message loop.

#include "CommonU.h"
#include "DmMainU.h"
#include "Fonts.h"
#include "FrmMainMenuU.h"
#include "FrmVerU.h"
#include "SingleInstance.h"
#include "StartupU.h"
#include "ui/Ui.h"

#include <QApplication>
#include <exception>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("prjRIV2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RIV2_VERSION));
    Ui::installJapaneseTranslations();
    // Boxes without a caption of their own carry the title, not "prjRIV2".
    Ui::setApplicationTitle(ApplicationTitle());
    fonts::installSubstitutions();
    LoadVersionData();

    SingleInstance instance(QStringLiteral("prjRIV2"));
    try {
        if (RunStartupSequence(instance) != TStartupResult::Proceed)
            return 0;
    } catch (const std::exception &e) {
        // e.g. a settings file that cannot be written
        Ui::error(QString::fromUtf8(e.what()));
        return 1;
    }

    TdmMAIN dm;
    dmMAIN = &dm;
    int rc = 0;
    {
        TFrmMainMenu menu;
        menu.setWindowIconText(ApplicationTitle());
        QObject::connect(&instance, &SingleInstance::raiseRequested, &menu, &TFrmMainMenu::BringToFront);
        // Closing the main menu ends the program.
        QObject::connect(&menu, &QDialog::finished, &app, &QCoreApplication::quit);
        menu.show();
        rc = app.exec();
    }
    dmMAIN = nullptr;
    return rc;
}
