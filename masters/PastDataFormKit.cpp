/*
 * Widgets and run logic shared by the screens that move evaluations between the D_ and B_ tables.
 * These are the day pickers with their stepping, the notes with the execute button, the help
 * pop-up and the execution path. execMove runs the caller's check first, then the caller's run.
 * That run usually goes through runMove, which wraps the move in one transaction on
 * dmMAIN->ADOCPOST and reports each step on lblStep.
 */
#include "PastDataFormKit.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "FrmMsgU.h"
#include "FrmOBaseU.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"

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
    // Starts on the local clock's date; the 本日 button uses the server's date instead.
    auto *d = new TDatePicker(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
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
    // Inserting at the close button's index places 実行 just left of it.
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
    // Owned here, so the pop-up is released when the modal loop returns or throws.
    std::unique_ptr<TFrmMsg> f(new TFrmMsg(owner));
    f->FTitle = title;
    f->FMsg = text;
    f->move(QCursor::pos());
    Ui::execModal(f.get());
}

void showStep(QLabel *label, int step, int steps, const QString &what)
{
    label->setText(QStringLiteral("%1/%2　%3").arg(step).arg(steps).arg(what));
    // Lets the label repaint during the long transaction while user input is not processed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void stepDay(QDateEdit *picker, int days) { picker->setDate(picker->date().addDays(days)); }

void setToday(QWidget *owner, QDateEdit *picker)
{
    try {
        picker->setDate(GetServerNow().date());
    } catch (const db::DbError &e) {
        evalform::showFailure(e, owner);
    }
}

bool runMove(QLabel *lblStep, const std::function<void(db::Connection &, const pastdata::TStepReport &)> &move)
{
    evalform::WaitCursor wait;
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        move(conn, [lblStep](int step, int steps, const QString &what) { showStep(lblStep, step, steps, what); });
        tx.commit();
    } catch (const std::exception &) {
        lblStep->clear();
        return false;
    }
    lblStep->clear();
    return true;
}

void execMove(TFrmOBase *form, QPushButton *bbtnExec, const QString &caption, const std::function<bool()> &check,
              const std::function<bool()> &run, const QString &doneText, const QString &failText)
{
    try {
        if (!check())
            return;
    } catch (const db::DbError &e) {
        evalform::showFailure(e, form);
        return;
    }
    // Disabled while running, so the button cannot start a second move.
    bbtnExec->setEnabled(false);
    const bool ok = run();
    bbtnExec->setEnabled(true);
    if (ok) {
        Ui::info(doneText, caption, form);
        // A successful move closes the form as Accepted; after a failure the form stays open.
        form->done(QDialog::Accepted);
    } else {
        Ui::warn(FailureMessage(failText, dmMAIN->ADOCPOST), caption, form);
    }
}

}  // namespace pastdataform
