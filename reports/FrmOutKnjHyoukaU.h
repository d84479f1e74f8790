#pragma once
// 指定患者看護必要度評価出力: one patient's evaluations over a period, one
// list per evaluation kind, as CSV or pages (KnjHyoukaStore does the work).

#include "FrmReportDlgU.h"
#include "KnjHyoukaStore.h"

class QCheckBox;
class QLabel;
class TDBGridEx;
class TNumberEdit;

class TFrmOutKnjHyouka : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutKnjHyouka(QWidget *owner = nullptr);

    TNumberEdit *nedtID;
    QPushButton *sbSrc;  // 患者検索
    QLabel *lblNAME, *lblKANA, *lblSEX, *lblBIRTH, *lblAGE;
    TDBGridEx *dbgMei;
    QCheckBox *cbYuko;
    QCheckBox *cbJogai;

    int FCKBDSP = 0;
    TKnjPatient FPatient;
    TKnjResult aryOut;

    void FormShow() override;
    void InitConditions();
    void LoadAdmissions();
    void nedtIDExit();
    void sbSrcClick();
    void ADOQMeiAfterScroll();
    TKnjCond Conditions() const;
    bool CheckConditions();
    bool LoadEvaluations();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;

private:
    void run(bool csv);
};
