#pragma once
// 病棟別評価集計一覧出力: per ward and day of a period, the patient-days of one
// evaluation kind, how many meet the criterion and the item sums, as CSV or
// on paper (ByoSyukeiStore does the counting).

#include "ByoSyukeiStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmOutByoSyukei : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutByoSyukei(QWidget *owner = nullptr);

    QCheckBox *cbSumOnly;
    QCheckBox *cbJogai;
    QCheckBox *cbTaiin;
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
    void cbTaiinClick();
    void cbTaiClick();
};
