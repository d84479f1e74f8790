#include "PastDataFormKit.h"

#include "FrmMsgU.h"
#include "FrmOBaseU.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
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

void notesAndExec(TFrmOBase *form, QVBoxLayout *root, const QString &what, QLabel *&lblStep, QPushButton *&bbtnExec)
{
    for (const QString &t : {what, QStringLiteral("※本処理後はシステム設定画面から「データベース不要領域回収」を実行してください。"),
                             QStringLiteral("※ＱＡＬ２が他で使用されていないことを確認後実行してください。")}) {
        auto *l = new QLabel(t, form->pnlClient);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    lblStep = new QLabel(form->pnlClient);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    root->addWidget(lblStep);
    root->addStretch(1);

    bbtnExec = obase::bottomButton(QStringLiteral(" 実 行"), "bbtnExec", QStringLiteral("退避処理を実行します。"), form->pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(form->pnlBottom->layout());
    bl->insertWidget(bl->indexOf(form->bbtnClose), bbtnExec, 0, Qt::AlignRight | Qt::AlignTop);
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
