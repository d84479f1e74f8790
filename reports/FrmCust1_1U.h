#pragma once
// The customised daily list (日別患者評価一覧出力 of the customised menu):
// its own criterion judgement, movement notes and day totals (CustStore).

#include "CustStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmCust1_1 : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmCust1_1(QWidget *owner = nullptr);

    QCheckBox *cbYuko;
    QCheckBox *cbJogai;
    QCheckBox *cbTAI;
    QCheckBox *cbNTai;

    int FCKBDSP = 0;
    TCustDayResult aryOut;

    void FormShow() override;
    void InitConditions();
    TDayKanCond Conditions() const;
    bool LoadEvaluations();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbTAIClick();

private:
    void run(bool csv);
};
