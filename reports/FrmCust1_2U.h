#pragma once
// 評価別得点別明細 (customised report): the evaluated patient-days of one
// kind whose A, B or C score lies in a range (Cust1_2Store does the work).

#include "Cust1_2Store.h"
#include "FrmReportDlgU.h"

class QCheckBox;
class QLabel;
class TNumberEdit;

class TFrmCust1_2 : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmCust1_2(QWidget *owner = nullptr);

    TRadioGroup *rgSel;
    TNumberEdit *nedtA, *nedtAT;
    TNumberEdit *nedtB, *nedtBT;
    TNumberEdit *nedtC;
    QLabel *lblA, *lblATo, *lblAPt;
    QLabel *lblB, *lblBTo, *lblBPt;
    QLabel *lblC, *lblCPt;
    QCheckBox *cbMihyo;
    QCheckBox *cbJogai;
    QCheckBox *cbTai;
    QCheckBox *cbNTai;

    QDate FdtmYSTR;
    TScoreDetailResult aryOut;

    void FormShow() override;
    void InitConditions();
    TScoreDetailCond Conditions() const;
    bool CheckConditions();
    bool LoadScoreDetails();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void rgSelClick();
    void nedtAChange();
    void nedtBChange();
    void cbTaiClick();

private:
    void run(bool csv);
};
