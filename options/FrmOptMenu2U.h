#pragma once
// The nursing-summary menu ("看護要約"): one patient's stays, the
// conditional list and the print control.

#include "OptMenuBaseU.h"

class TFrmOptMenu2 : public TFrmOptMenuBase {
    Q_OBJECT
public:
    explicit TFrmOptMenu2(QWidget *owner = nullptr);

    QPushButton *bbtnO1;  // 看護要約入出力
    QPushButton *bbtnO2;  // 看護要約入出力一覧
    QPushButton *bbtnO3;  // 看護要約印刷制御

protected:
    void showEvent(QShowEvent *e) override;
};
