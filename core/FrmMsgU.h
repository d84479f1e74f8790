#pragma once
// Help pop-up: a title and a text in a memo.

#include "FrmOBaseU.h"

class QPlainTextEdit;

class TFrmMsg : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMsg(QWidget *owner = nullptr);

    QString FTitle;
    QString FMsg;
    QPlainTextEdit *memMsg;

    void FormShow();

protected:
    void showEvent(QShowEvent *e) override;
};
