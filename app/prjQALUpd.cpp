// prjQALUpd: the database installer and updater.
//   prjQALUpd                  the window
//   prjQALUpd --batch SERVICE  runs the update chain on the libpq service SERVICE
//                              without a window, one progress text per line

#include "FrmFstMainU.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

namespace {
void printLine(FILE *f, const QString &s)
{
    std::fputs(s.toUtf8().constData(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

int runBatch(const QString &service)
{
    TdmUpdMAIN dm;
    TFrmFstMain form(dm);
    form.edtOdbc->setText(service);
    UiScript answers;  // no window: messages go to the terminal
    QString last;
    QObject::connect(&form, &TFrmFstMain::progress, [&](const QString &t) {
        last = t;
        printLine(stdout, t);
    });
    const bool ok = form.ConnectDatabase() && form.RunDatabaseUpdate();
    for (const UiScript::Message &m : answers.messages)
        printLine(stderr, m.text);
    return ok && last == QStringLiteral("正常終了") ? 0 : 1;
}
}  // namespace

int main(int argc, char **argv)
{
    const bool batch = argc >= 3 && qstrcmp(argv[1], "--batch") == 0;
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Ui::prepareApplication();
    if (batch)
        return runBatch(QString::fromLocal8Bit(argv[2]));
    TdmUpdMAIN dm;
    TFrmFstMain form(dm);
    form.show();
    return app.exec();
}
