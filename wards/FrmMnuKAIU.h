#pragma once
// 回復期リハ関係: the convalescent-rehabilitation ward sub-menu (main-menu
// bbtn20): unit day list, unit input, the check list and forms 49.

#include "WardMenuKit.h"

#include <QPointer>

class TFrmMnuKAI : public TFrmWardMenu {
    Q_OBJECT
public:
    explicit TFrmMnuKAI(QWidget *owner = nullptr);
};

extern QPointer<TFrmMnuKAI> FrmMnuKAI;
