#pragma once
// zod総合病院　病棟別評価集計一覧出力: the per-ward summary counting the stays
// of one kind and judging them by evaluations of another (CustStore).

#include "CustStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmCust1_3 : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmCust1_3(QWidget *owner = nullptr);

    TRadioGroup *rgpBBKSYU;  // kind of the stays counted
    QCheckBox *cbSumOnly;
    QCheckBox *cbJogai;
    QCheckBox *cbTai;
    QCheckBox *cbNTai;

    int FCKBDSP = 0;
    TByoSyukeiResult aryOut;

    void FormShow() override;
    void InitConditions();
    bool CheckPeriod();
    TByoSyukeiCond Conditions() const;
    bool LoadWardSummary();
    void WriteCsv();
    void PrintSummary();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbTaiClick();
};
