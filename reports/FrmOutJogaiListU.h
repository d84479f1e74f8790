#pragma once
// 評価集計除外患者出力: the excluded stretches that overlap a period, with the
// reason. Opened from the exclusion screen, which hands over nothing.

#include "FrmReportDlgU.h"
#include "NyuKanStore.h"

class TFrmOutJogaiList : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutJogaiList(QWidget *owner = nullptr);

    QList<TNyuKanRow> aryPrn;

    void FormShow() override;
    void InitConditions();
    TNyuKanCond Conditions() const;
    bool CheckPeriod();
    bool LoadExcludedPatients();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
};
