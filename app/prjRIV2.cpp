// prjRIV2: the client. Start-up sequence, data module, main menu, message loop.

#include "CommonU.h"
#include "DmMainU.h"
#include "Fonts.h"
#include "FrmMainMenuU.h"
#include "FrmVerU.h"
#include "SingleInstance.h"
#include "StartupU.h"
#include "db/Db.h"
#include "ui/Ui.h"

#include <QApplication>
#include <exception>

namespace {

// The last guard against an error no screen caught (a database that went
// away between two clicks, say): the user is told and the program goes on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const db::DbError &e) {
            Ui::error(e.isConnectionLost() || e.isLockFailure()
                          ? e.text()
                          : QStringLiteral("処理中にデータベースのエラーが発生しました。\r\n") + e.text());
        } catch (const std::exception &e) {
            Ui::error(QStringLiteral("処理中にエラーが発生しました。\r\n") + QString::fromUtf8(e.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("prjRIV2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RIV2_VERSION));
    Ui::prepareApplication();
    Ui::installPlainTextLabels();
    Ui::installKeyboardReturn();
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
