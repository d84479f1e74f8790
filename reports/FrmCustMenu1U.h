#pragma once
// カスタマイズメニュー: the customised reports, reached from the main menu
// while the customisation switch is set.

#include "FrmOBaseU.h"

class QPushButton;

class TFrmCustMenu1 : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmCustMenu1(QWidget *owner = nullptr);

    QPushButton *bbtnCust1;
    QPushButton *bbtnCust2;
    QPushButton *bbtnCust3;
    QPushButton *bbtnClose;

    void bbtnCust1Click();
    void bbtnCust2Click();
    void bbtnCust3Click();
    void bbtnCloseClick() { close(); }
};
