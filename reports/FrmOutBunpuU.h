#pragma once
// 評価別得点分布表出力: patient-days of one kind by A and B score over a
// period (BunpuStore does the work).

#include "BunpuStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmOutBunpu : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutBunpu(QWidget *owner = nullptr);

    QCheckBox *cbMihyo;
    QCheckBox *cbJogai;
    QCheckBox *cbTai;
    QCheckBox *cbNTai;

    int FCKBDSP = 0;
    QDate FdtmYSTR;
    TBunpuResult aryOut;

    void FormShow() override;
    void InitConditions();
    TBunpuCond Conditions() const;
    bool CheckPeriod();
    bool LoadDistribution();
    // WriteCsvAB / WriteCsvA / WriteCsvB by the layout.
    void WriteCsv();
    // PrintAB / PrintA / PrintB by the layout.
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbTaiClick();

private:
    void run(bool csv);
};
