#include "PastDataFormKit.h"

#include "FrmMsgU.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>
#include <memory>

namespace pastdataform {

QDateEdit *dayPicker(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    d->setMinimumWidth(130);
    return d;
}

QToolButton *helpButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("sbHelp"));
    b->setText(QStringLiteral("？"));
    b->setToolTip(QStringLiteral("説明"));
    b->setFixedSize(32, 32);
    return b;
}

void showHelp(QWidget *owner, const QString &title, const QString &text)
{
    std::unique_ptr<TFrmMsg> f(new TFrmMsg(owner));
    f->FTitle = title;
    f->FMsg = text;
    f->move(QCursor::pos());
    Ui::execModal(f.get());
}

void showStep(QLabel *label, int step, int steps, const QString &what)
{
    label->setText(QStringLiteral("%1/%2　%3").arg(step).arg(steps).arg(what));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pastdataform
