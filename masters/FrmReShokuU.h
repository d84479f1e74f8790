/*
 * Staff variant of the shared history screen: every method forwards to a TFrmRePeople step, and
 * FormShow passes FintCD to InitHistory.
 */
#pragma once
// Staff history ("職員メンテナンス履歴"); see FrmRePeopleU.h.

#include "FrmRePeopleU.h"

class TFrmReShoku : public TFrmRePeople {
    Q_OBJECT
public:
    explicit TFrmReShoku(QWidget *owner = nullptr);

    int FintCD = 0;
    TNumberEdit *nedtCD;

    void FormShow() override { InitStaffHistory(); }
    void InitStaffHistory() { InitHistory(FintCD); }
    void LoadStaffHistory() { LoadVersions(); }
    void ApplyStaffFilter() { ApplyCodeFilter(); }
};
