#pragma once
// Patient version history ("患者メンテナンス履歴"); see FrmRePeopleU.h.

#include "FrmRePeopleU.h"

class TFrmReKanja : public TFrmRePeople {
    Q_OBJECT
public:
    explicit TFrmReKanja(QWidget *owner = nullptr);

    // The number preset by the caller; 0 lists every patient.
    int FintID = 0;
    TNumberEdit *nedtID;

    void FormShow() override { InitHistoryForm(); }
    void InitHistoryForm() { InitHistory(FintID); }
    void LoadHistory() { LoadVersions(); }
    void ApplyPatientFilter() { ApplyCodeFilter(); }
};
