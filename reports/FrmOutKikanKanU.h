#pragma once
// 患者評価一覧出力: every day, stay and evaluation of one kind over a
// period, as CSV only (KikanKanStore does the work).

#include "FrmReportDlgU.h"
#include "KikanKanStore.h"

class QCheckBox;

class TFrmOutKikanKan : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutKikanKan(QWidget *owner = nullptr);

    QCheckBox *cbYuko;
    QCheckBox *cbJogai;

    int FCKBDSP = 0;
    TKikanKanResult aryOut;

    void FormShow() override;
    void InitConditions();
    TKikanKanCond Conditions() const;
    bool CheckPeriod();
    bool LoadEvaluations();
    void WriteCsv();
    void bbtnCSVClick() override;
};
