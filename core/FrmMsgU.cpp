/*
 * Shows FTitle as the title and FMsg as the text of a read-only memo that fills the client area;
 * each show copies both again, so callers set them before showing.
 */
#include "FrmMsgU.h"

#include "widgets/ShadowLabel.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrmMsg::TFrmMsg(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMsg"));
    resize(480, 360);
    auto *l = new QVBoxLayout(pnlClient);
    l->setContentsMargins(0, 0, 0, 0);
    memMsg = new QPlainTextEdit(pnlClient);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setReadOnly(true);
    l->addWidget(memMsg);
}

void TFrmMsg::FormShow()
{
    setTitle(FTitle);
    memMsg->setPlainText(FMsg);
}

void TFrmMsg::showEvent(QShowEvent *e)
{
    FormShow();
    TFrmOBase::showEvent(e);
}
