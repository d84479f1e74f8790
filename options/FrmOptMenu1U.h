#pragma once
// The bed menu ("簡易病床管理") of the bed-management option.

#include "OptMenuBaseU.h"

class TFrmOptMenu1 : public TFrmOptMenuBase {
    Q_OBJECT
public:
    explicit TFrmOptMenu1(QWidget *owner = nullptr);

    QPushButton *bbtnO1;  // 空床検索
    QPushButton *bbtnO2;  // 入院患者所在検索
    QPushButton *bbtnO3;  // 病棟別病床情報一覧
    QPushButton *bbtnO4;  // 病室使用情報詳細
    QPushButton *bbtnO5;  // 病室詳細メンテ
};
