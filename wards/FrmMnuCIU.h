#pragma once
// 地域包括ケア関係: the community-care ward sub-menu (main-menu bbtn19): unit
// day list, unit input and forms 50.

#include "WardMenuKit.h"

#include <QPointer>

class TFrmMnuCI : public TFrmWardMenu {
    Q_OBJECT
public:
    explicit TFrmMnuCI(QWidget *owner = nullptr);
};

extern QPointer<TFrmMnuCI> FrmMnuCI;
